// A server program that a test starts on 127.0.0.1 (a free port), waits for
// until it accepts connections, and kills when the object goes.
#pragma once

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

class LoopbackServer
{
public:
    // Folder of the test sources, where the fixture scripts live.
    static QString FixtureFolder() { return QStringLiteral(QUENDRA_TEST_SOURCE_DIR); }

    static quint16 FreePort()
    {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return 0;
        return probe.serverPort();
    }

    ~LoopbackServer() { Stop(); }

    // Starts /usr/bin/python3 <script> <port> <arguments...> (no shell) and
    // waits up to lTimeoutMs for the port to accept a connection.
    bool Start(const QString& strScript, const QStringList& lstArguments, int lTimeoutMs = 10000)
    {
        m_port = FreePort();
        if (m_port == 0)
            return false;
        m_process.setProgram(QStringLiteral("/usr/bin/python3"));
        m_process.setArguments(QStringList{FixtureFolder() + QLatin1Char('/') + strScript, QString::number(m_port)} +
                               lstArguments);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start();
        if (!m_process.waitForStarted(lTimeoutMs))
            return false;
        QDeadlineTimer deadline(lTimeoutMs);
        while (!deadline.hasExpired()) {
            if (m_process.state() != QProcess::Running)
                return false;
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, m_port);
            if (probe.waitForConnected(200)) {
                probe.disconnectFromHost();
                return true;
            }
            QThread::msleep(50);
        }
        return false;
    }

    void Stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    quint16 Port() const { return m_port; }

private:
    QProcess m_process;
    quint16 m_port = 0;
};
