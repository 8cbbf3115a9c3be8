/*
 * Extends the in-memory simulated driver with a file and pipe interface. Device descriptions are
 * parsed once, at construction. Text commands from a non-blocking named pipe change the simulated
 * input bytes. Each input read drains the pipe first, so a command takes effect at the next poll.
 * After every accepted command and every output write, the input and output bytes of each device
 * are rewritten to the outputs file. Unplugging a device makes DeviceOpen fail and sets its read
 * and write codes to kNoSuchDevice until plug restores them.
 */
#include "netmaster/hardware/FifoDioDriver.h"

#include "common/DebugLog.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Longer lines are dropped, and a partial line longer than this is thrown away, which keeps the
// pending buffer small when junk is written to the pipe.
constexpr int kMaxCommandLength = 200;
constexpr int kMaxDevicesFileBytes = 64 * 1024;

// The low byte as eight binary digits, highest bit first: 5 gives 00000101.
QString Bits(int16_t value)
{
    return QStringLiteral("%1").arg(value & 0xFF, 8, 2, QLatin1Char('0'));
}
} // namespace

FifoDioDriver::FifoDioDriver(const QString& Folder) : m_strFolder(Folder)
{
    // The folder must exist before the pipe can be made in it.
    QDir().mkpath(Folder);
    ReadDevices();
    const QByteArray control = QFile::encodeName(ControlPath());
    struct stat info
    { };
    // The pipe is made only when nothing is at the path; a regular file there is left alone, and
    // then no pipe is opened and IsReady stays false.
    if (::stat(control.constData(), &info) != 0)
        ::mkfifo(control.constData(), 0600);
    if (::stat(control.constData(), &info) == 0 && S_ISFIFO(info.st_mode))
        // Read and write, so the pipe never reports an end between writers.
        m_Fd = ::open(control.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (m_Fd < 0)
        WriteDebug(QStringLiteral("Simulated I/O card: no control pipe at %1").arg(ControlPath()));
    else
        WriteDebug(QStringLiteral("Simulated I/O card: commands taken from %1").arg(ControlPath()));
    // Writes the outputs file at once so it shows the starting state before any output write.
    WriteOutputs();
}

FifoDioDriver::~FifoDioDriver()
{
    if (m_Fd >= 0)
        ::close(m_Fd);
}

QString FifoDioDriver::ControlPath() const
{
    return m_strFolder + QStringLiteral("/control");
}

QString FifoDioDriver::OutputsPath() const
{
    return m_strFolder + QStringLiteral("/outputs");
}

void FifoDioDriver::ReadDevices()
{
    QFile file(m_strFolder + QStringLiteral("/devices"));
    QString text;
    if (file.open(QIODevice::ReadOnly))
        text = QString::fromUtf8(file.read(kMaxDevicesFileBytes));
    else
        text = QStringLiteral("0 board=8 ports=0,1,2");
    // Device number of up to three digits, board id of up to four, then either three one-digit
    // port codes or input and output counts.
    static const QRegularExpression kLine(QStringLiteral(
        "^\\s*(\\d{1,3})\\s+board=(\\d{1,4})\\s+(?:ports=(\\d),(\\d),(\\d)|in=(\\d{1,3})\\s+out=(\\d{1,3}))\\s*$"));
    for (QString line : text.split(QLatin1Char('\n'))) {
        // Everything from "#" on is a comment.
        line = line.section(QLatin1Char('#'), 0, 0);
        if (line.trimmed().isEmpty())
            continue;
        const QRegularExpressionMatch m = kLine.match(line);
        if (!m.hasMatch()) {
            WriteDebug(QStringLiteral("Simulated I/O card: device line not understood: %1").arg(line));
            continue;
        }
        Device device;
        device.Features.BoardID = static_cast<int16_t>(m.captured(2).toInt());
        device.Features.DriverName = QStringLiteral("simulated");
        if (!m.captured(3).isEmpty()) {
            for (int p = 0; p < 3; ++p)
                device.PortCodes[p] = static_cast<int16_t>(m.captured(3 + p).toInt());
        } else {
            device.Features.MaxDIChannels = static_cast<int16_t>(m.captured(6).toInt());
            device.Features.MaxDOChannels = static_cast<int16_t>(m.captured(7).toInt());
        }
        AddDevice(m.captured(1).toInt(), device);
    }
}

void FifoDioDriver::TakeCommands()
{
    if (m_Fd < 0)
        return;
    char buffer[512];
    // Drains all bytes now in the pipe; the descriptor is non-blocking, so an empty pipe ends the
    // loop at once, and an interrupted read is retried.
    for (;;) {
        const ssize_t n = ::read(m_Fd, buffer, sizeof buffer);
        if (n > 0) {
            m_Pending.append(buffer, static_cast<qsizetype>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    int newline;
    // Only complete lines are applied; a partial line stays in m_Pending until the rest arrives
    // with a later read.
    while ((newline = m_Pending.indexOf('\n')) >= 0) {
        const QByteArray line = m_Pending.left(newline);
        m_Pending.remove(0, newline + 1);
        if (line.size() <= kMaxCommandLength)
            ApplyCommand(QString::fromUtf8(line));
    }
    if (m_Pending.size() > kMaxCommandLength)
        m_Pending.clear(); // not a command line
}

bool FifoDioDriver::ApplyCommand(const QString& Line)
{
    // Every word after the verb must be an integer, and one that is not clears ok, so the whole
    // line is refused.
    const QStringList words = Line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    bool ok = !words.isEmpty();
    std::vector<int> numbers;
    for (int i = 1; i < words.size() && ok; ++i)
        numbers.push_back(words[i].toInt(&ok));
    const QString verb = ok ? words[0].toLower() : QString();
    // The first number names the device, and an unknown device leaves this null, so the line is
    // refused.
    Device* device = ok && !numbers.empty() ? FindDevice(numbers[0]) : nullptr;
    if (device && verb == QLatin1String("bit") && numbers.size() == 4 && numbers[1] >= 0 && numbers[1] < 16 &&
        numbers[2] >= 0 && numbers[2] < 8 && (numbers[3] == 0 || numbers[3] == 1)) {
        int16_t& byte = device->InputBytes[numbers[1]];
        // Sets or clears one bit: byte 00000001 with bit 2 set to 1 becomes 00000101.
        byte = static_cast<int16_t>(numbers[3] ? (byte | (1 << numbers[2])) : (byte & ~(1 << numbers[2])));
    } else if (device && verb == QLatin1String("byte") && numbers.size() == 3 && numbers[1] >= 0 && numbers[1] < 16 &&
               numbers[2] >= 0 && numbers[2] <= 255) {
        device->InputBytes[numbers[1]] = static_cast<int16_t>(numbers[2]);
    } else if (device && verb == QLatin1String("unplug") && numbers.size() == 1) {
        // Recorded so that DeviceOpen refuses this device until a plug command.
        m_Unplugged[numbers[0]] = true;
        device->ReadCode = device->WriteCode = kNoSuchDevice;
    } else if (device && verb == QLatin1String("plug") && numbers.size() == 1) {
        m_Unplugged.erase(numbers[0]);
        device->ReadCode = device->WriteCode = 0;
    } else {
        WriteDebug(QStringLiteral("Simulated I/O card: command not understood: %1").arg(Line.left(80)));
        return false;
    }
    WriteDebug(QStringLiteral("Simulated I/O card: %1").arg(Line.simplified()));
    WriteOutputs();
    return true;
}

int32_t FifoDioDriver::DeviceOpen(int32_t DeviceNumber, int32_t& Handle)
{
    // An unplugged device is refused before the simulator is asked.
    if (m_Unplugged.count(DeviceNumber))
        return kNoSuchDevice;
    return SimDioDriver::DeviceOpen(DeviceNumber, Handle);
}

int32_t FifoDioDriver::DioReadPortByte(int32_t Handle, int16_t Port, int16_t& Value)
{
    // Draining the pipe first makes each poll see the latest commands.
    TakeCommands();
    return SimDioDriver::DioReadPortByte(Handle, Port, Value);
}

int32_t FifoDioDriver::DioWritePortByte(int32_t Handle, int16_t Port, int16_t Mask, int16_t State)
{
    const int32_t code = SimDioDriver::DioWritePortByte(Handle, Port, Mask, State);
    // The call record is for tests; a running program keeps only the latest.
    if (Calls.size() > 1000)
        Calls.erase(Calls.begin(), Calls.begin() + 500);
    WriteOutputs();
    return code;
}

void FifoDioDriver::WriteOutputs()
{
    QString text;
    // Only device numbers 0 to 255 are listed, and only ports 0 to 2 of each.
    for (int32_t number = 0; number < 256; ++number) {
        const Device* device = FindDevice(number);
        if (!device)
            continue;
        for (int p = 0; p < 3; ++p)
            text += QStringLiteral("device %1 port %2 in %3 out %4\n")
                        .arg(number)
                        .arg(p)
                        .arg(Bits(device->InputBytes[p]), Bits(device->OutputBytes[p]));
    }
    // QSaveFile writes to a temporary file and replaces the outputs file only on commit, so a
    // reader does not see a half-written file.
    QSaveFile file(OutputsPath());
    if (file.open(QIODevice::WriteOnly)) {
        file.write(text.toUtf8());
        file.commit();
    }
}
