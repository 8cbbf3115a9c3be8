/*
 * Adapts QSerialPort to the SerialLine interface. Received data and the loss of the device reach
 * the owner through the OnReceive and OnLost callbacks, which Close leaves in place and the
 * destructor clears. Open applies the controller's fixed line settings only once the port has
 * opened.
 */
#include "netmaster/hardware/QtSerialLine.h"

QtSerialLine::QtSerialLine(const QString& DevicePath) : m_strDevicePath(DevicePath)
{
    m_Port.setPortName(DevicePath);
    // The empty check lets data arrive while no owner has set OnReceive.
    connect(&m_Port, &QSerialPort::readyRead, this, [this] {
        if (OnReceive)
            OnReceive();
    });
    connect(&m_Port, &QSerialPort::errorOccurred, this, &QtSerialLine::OnError);
}

QtSerialLine::~QtSerialLine()
{
    // Cleared before the port closes, so nothing closing here calls back into an owner that may
    // already be gone.
    OnReceive = nullptr;
    OnLost = nullptr;
    m_Port.close();
}

bool QtSerialLine::Open(QString& ErrorText)
{
    // An open port is left as it is, without reapplying the settings.
    if (m_Port.isOpen())
        return true;
    if (m_strDevicePath.isEmpty()) {
        ErrorText = QStringLiteral("no device for this port");
        return false;
    }
    if (!m_Port.open(QIODevice::ReadWrite)) {
        ErrorText = QStringLiteral("%1: %2").arg(m_strDevicePath, m_Port.errorString());
        return false;
    }
    m_Port.setBaudRate(QSerialPort::Baud9600);
    m_Port.setDataBits(QSerialPort::Data8);
    m_Port.setParity(QSerialPort::NoParity);
    m_Port.setStopBits(QSerialPort::OneStop);
    m_Port.setFlowControl(QSerialPort::NoFlowControl);
    return true;
}

void QtSerialLine::Close()
{
    m_Port.close();
}

bool QtSerialLine::IsOpen() const
{
    return m_Port.isOpen();
}

bool QtSerialLine::Write(const QByteArray& Data)
{
    if (!m_Port.isOpen())
        return false;
    // True only when every byte was queued in one write.
    return m_Port.write(Data) == Data.size();
}

int64_t QtSerialLine::BytesWaiting() const
{
    return m_Port.isOpen() ? m_Port.bytesAvailable() : 0;
}

QByteArray QtSerialLine::TakeWaiting()
{
    return m_Port.isOpen() ? m_Port.readAll() : QByteArray();
}

void QtSerialLine::OnError(QSerialPort::SerialPortError Error)
{
    // Only a vanished device ends the line; the others are passing conditions.
    if (Error != QSerialPort::ResourceError || !m_Port.isOpen())
        return;
    // The reason is read before closing, so OnLost gets the text of the failure.
    const QString reason = m_Port.errorString();
    m_Port.close();
    if (OnLost)
        OnLost(reason);
}
