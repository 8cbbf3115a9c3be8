/*
 * cNetworkMessenger sends text lines over the network links: to a connection, to all connections,
 * to the higher network master or to the on-air control server. It also writes what it sends to
 * the comm log. Each log line goes to the split collection's comm log file, or to the debug log
 * when there is none, and to the network and main screen texts and the change callback. While an
 * event batch is active and a split collection is set, log lines are held and flushed once at the
 * end of the batch, keeping their order. On top of sending, it builds the status lines reported
 * upward (split counts, slave GUIDs, split names, configuration, log status and cart-group
 * status), routed by the master mode in the network settings.
 */
#include "netmaster/network/protocol/cNetworkMessenger.h"

#include "netmaster/network/protocol/CommLogLine.h"
#include "netmaster/network/protocol/CommandMessage.h"
#include "common/DebugLog.h"
#include "common/FormatIsoDateTime.h"
#include "netmaster/network/links/INetworkLinks.h"
#include "netmaster/contracts/EventBatch.h"
#include "netmaster/contracts/ISplitCollection.h"
#include "netmaster/network/protocol/NetworkMasterState.h"
#include "netmaster/network/settings/cNetworkControl.h"
#include "netmaster/network/settings/cSettings.h"
#include "common/helpers/cqdGeneralFunctions.h"

#include <QDateTime>

#include <cmath>
#include <limits>

namespace {

// The port of a higher network master's listening port when its address names none.
constexpr int kDefaultSlavePort = 6931;

// This CR LF ends every line handed to CommSend.
const QLatin1String kLineEnd("\r\n");

// Flags are sent as "1" or "0" inside comma-separated fields.
QString Flag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// Reading the local time makes the C library look at the time-zone file
// again (a file-system call); a burst of log lines would pay that per line.
// The offset from UTC is read once per second of the clock instead: a change
// of summer time or of the time zone, which falls on a whole second, shows
// from that second on.
double LocalSecondsSinceMidnight()
{
    constexpr qint64 kDayMs = 86400000;
    // Each thread keeps its own cache. The minimum start value makes the first call read the
    // offset.
    thread_local qint64 tCheckedSecond = std::numeric_limits<qint64>::min();
    thread_local qint64 tOffsetMs = 0;
    const qint64 utcMs = QDateTime::currentMSecsSinceEpoch();
    // This is floor division, so an instant before the epoch falls in its own second. For example,
    // −1 ms becomes second −1, not 0.
    const qint64 second = utcMs >= 0 ? utcMs / 1000 : (utcMs - 999) / 1000;
    if (second != tCheckedSecond) {
        tCheckedSecond = second;
        tOffsetMs = qint64(QDateTime::fromMSecsSinceEpoch(second * 1000).offsetFromUtc()) * 1000;
    }
    // The double modulo keeps the result in [0, 86400) even when the local milliseconds are
    // negative. For example, −1000 ms becomes 86399000 ms, which is 86399.0 seconds.
    return double(((utcMs + tOffsetMs) % kDayMs + kDayMs) % kDayMs) / 1000.0;
}

} // namespace

cNetworkMessenger::cNetworkMessenger(INetworkLinks& links, NetworkMasterState& state)
    : m_Links(links), m_State(state), m_Clock(LocalSecondsSinceMidnight)
{ }

// The callback is cleared before the flush, so held lines reach only the file and the stored
// texts. The deferred flush is then cancelled, so that the end of a batch does not call back into
// this object.
cNetworkMessenger::~cNetworkMessenger()
{
    // The window that showed the lines may be going away with the messenger;
    // the file must still get them.
    m_LogChanged = nullptr;
    FlushDeferredLog();
    EventBatch::Cancel(this);
}

// The result is null while no settings are attached. Callers treat that as having no master mode.
cNetworkControl* cNetworkMessenger::NetworkControl() const
{
    return m_Settings ? m_Settings->NetworkControl.get() : nullptr;
}

// A negative reference is written as "-" followed by at least two digits (for example, −1 becomes
// "-01"). Any other reference gets at least three digits (5 becomes "005", while 1234 stays
// "1234"). The int64 negation keeps INT32_MIN from overflowing.
QString cNetworkMessenger::FormatReference(int32_t reference)
{
    if (reference < 0)
        return QStringLiteral("-%1").arg(-int64_t(reference), 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1").arg(reference, 3, 10, QLatin1Char('0'));
}

cNetworkMessenger::LogLine cNetworkMessenger::SentLine(const QString& message, int32_t destination) const
{
    // What the tag is made of is taken now: a handshake or a new link later
    // in the same event must not rename a send that went before it.
    LogLine line{LogLine::Kind::Network, destination, QString(), message};
    switch (destination) {
    case crAll: break;
    case crSerialPort:
    case crMasterLink: line.Name = m_Links.CommRemoteTarget(); break;
    default:
        if (const ConnectionInfo* slot = m_State.Slot(destination))
            line.Name = slot->RemoteName;
        break;
    }
    return line;
}

// Raw lines are written as they stand, and on-air lines get a fixed tag. A network line to a slot
// with no name falls back to the formatted reference, so a send to 7 reads "MsgOut:[T:007]:…".
QString cNetworkMessenger::LineText(const LogLine& line)
{
    switch (line.What) {
    case LogLine::Kind::Raw: return line.Message;
    case LogLine::Kind::OnAir: return QStringLiteral("MsgOut:[T:Velmar]:") + line.Message;
    case LogLine::Kind::Network: break;
    }
    QString tag;
    switch (line.Destination) {
    case crAll: tag = QStringLiteral("All"); break;
    case crSerialPort: tag = line.Name + QStringLiteral("(CM)"); break;
    case crMasterLink: tag = line.Name + QStringLiteral("(NM)"); break;
    default: tag = line.Name.isEmpty() ? FormatReference(line.Destination) : line.Name; break;
    }
    return QStringLiteral("MsgOut:[T:") + tag + QStringLiteral("]:") + line.Message;
}

// On-air lines go to the control server without a line end. Every path returns true.
bool cNetworkMessenger::SendMessageToNetwork(const QString& strMessage, int32_t Destination, bool AddToLog)
{
    if (Destination == crOnAirProgram) {
        if (AddToLog)
            Log(LogLine{LogLine::Kind::OnAir, Destination, QString(), strMessage});
        m_Links.ControlServerSend(strMessage);
        return true;
    }
    if (AddToLog)
        Log(SentLine(strMessage, Destination));
    // A line sent to every split in turn is put together once; a long text is
    // not kept.
    constexpr qsizetype kKeptMessageSize = 1024;
    // Long texts are joined with CR LF for this send only and do not replace the cached line.
    if (strMessage.size() > kKeptMessageSize) {
        m_Links.CommSend(strMessage + kLineEnd, Destination, crAll);
        return true;
    }
    // The cached line is rebuilt only when the text changes, so sending the same text to each
    // split in turn joins it once. The isNull test forces the first build, because a null and an
    // empty QString compare equal.
    if (strMessage != m_LastMessage || m_LastMessage.isNull()) {
        m_LastMessage = strMessage;
        m_LastLine = strMessage + kLineEnd;
    }
    m_Links.CommSend(m_LastLine, Destination, crAll);
    return true;
}

// The result is false when a loop has been detected, when there are no splits, when there is no
// network control, or when the mode is unknown. With mmNone the line is counted as sent without
// going anywhere.
bool cNetworkMessenger::SendMessageToMaster(const QString& strMessage)
{
    const cNetworkControl* control = NetworkControl();
    if (m_State.LoopDetected || !m_Splits || !control)
        return false;
    switch (control->MasterMode) {
    case mmNone: return true;
    case mmOnAirConnects: return SendMessageToNetwork(strMessage, crOnAirProgram, true);
    case mmNetworkMaster: return SendMessageToNetwork(strMessage, crMasterLink, true);
    default: return false;
    }
}

void cNetworkMessenger::AddToCommLog(const QString& RawMessage)
{
    Log(LogLine{LogLine::Kind::Raw, 0, QString(), RawMessage});
}

// Only the first held line schedules the flush, because the held list is empty at that point.
// Lines logged during a flush are appended and written by the running loop. Outside a batch, held
// lines are flushed first so that this line follows them.
void cNetworkMessenger::Log(LogLine line)
{
    // Lines asked for while the held ones are written come after them.
    if (m_Flushing || (m_Splits && EventBatch::Active())) {
        if (m_Held.empty() && !m_Flushing)
            EventBatch::Defer(this, [this] { FlushDeferredLog(); });
        m_Held.push_back(std::move(line));
        return;
    }
    FlushDeferredLog();
    WriteLine(LineText(line));
}

// An index loop is used because WriteLine's callback can append to m_Held, and the size is read
// again on each round. Each line is moved out to a local copy first, because an append may
// reallocate the vector while it is being written.
void cNetworkMessenger::FlushDeferredLog()
{
    if (m_Flushing || m_Held.empty())
        return;
    m_Flushing = true;
    // A line added while these are written (by a log box's handler) is
    // appended and written in the same pass.
    for (std::size_t i = 0; i < m_Held.size(); ++i) {
        const LogLine line = std::move(m_Held[i]);
        WriteLine(LineText(line));
    }
    m_Held.clear();
    m_Flushing = false;
}

// Held lines are written before the switch, so they reach the collection that was current when
// they were logged.
void cNetworkMessenger::SetSplits(ISplitCollection* splits)
{
    if (splits != m_Splits)
        FlushDeferredLog();
    m_Splits = splits;
}

void cNetworkMessenger::WriteLine(const QString& RawMessage)
{
    const QString fileText = CommLogLine::FileText(RawMessage);
    if (m_Splits)
        m_Splits->WriteToComLogFile(fileText);
    else
        WriteDebug(QStringLiteral("No Splits, so writing direct: ") + fileText, dbmNormal, qdNone);

    const QString screenLine = CommLogLine::ScreenLine(ScreenTime(), RawMessage);
    m_NetworkLogText.Append(screenLine);
    m_MainLogText.Append(screenLine);
    if (m_LogChanged)
        m_LogChanged(screenLine);
}

// The text is cached by a time key and the debug level. At debug level 0 the key is floored, so
// 12.3 and 12.8 share the text made for 12.3. A change of debug level always rebuilds the text.
const QString& cNetworkMessenger::ScreenTime()
{
    const double seconds = m_Clock();
    const int32_t debugLevel = qdGeneralFunctions.DebugMode();
    // Without the debug log the time shows whole seconds only.
    const double key = debugLevel == 0 && seconds >= 0.0 ? std::floor(seconds) : seconds;
    if (!m_ScreenTime.Valid || key != m_ScreenTime.Key || debugLevel != m_ScreenTime.DebugLevel) {
        m_ScreenTime.Text = CommLogLine::ScreenTime(seconds, debugLevel);
        m_ScreenTime.Key = key;
        m_ScreenTime.DebugLevel = debugLevel;
        m_ScreenTime.Valid = true;
    }
    return m_ScreenTime.Text;
}

// Slots from reference 3 up are counted only once their AppName is filled in. The collection's own
// splits are added only when IncludeOwn is set and a collection exists.
int32_t cNetworkMessenger::GetNumberSplitsConnected(bool IncludeOwn) const
{
    int32_t count = 0;
    for (int32_t ref = 3; ref <= m_State.HighestReference(); ++ref) {
        const ConnectionInfo& slot = m_State.Connections[size_t(ref)];
        if (!slot.AppName.isEmpty())
            count += slot.NumberSplits;
    }
    if (IncludeOwn && m_Splits)
        count += m_Splits->NumberSplits();
    return count;
}

// Each peer counts itself plus the slaves it reports, so a peer with NumberSlaves 2 adds 3.
int32_t cNetworkMessenger::GetNumberSlavesConnected() const
{
    int32_t count = 0;
    for (int32_t ref = 3; ref <= m_State.HighestReference(); ++ref) {
        const ConnectionInfo& slot = m_State.Connections[size_t(ref)];
        if (!slot.AppName.isEmpty() && slot.IsNetworkPeer)
            count += slot.NumberSlaves + 1;
    }
    return count;
}

// COUNTALL leaves out this network master's own splits. The counts also go to every named director
// connection, but only the master send decides the result. The GUID list is sent only when it is
// not empty, and its result is not returned.
bool cNetworkMessenger::SendSplitCountsToMaster()
{
    const QString counts = QStringLiteral("SET SPLITS COUNTALL,%1,%2")
                               .arg(GetNumberSplitsConnected(false))
                               .arg(GetNumberSlavesConnected());
    const bool result = SendMessageToMaster(counts);

    for (int32_t ref = 3; ref <= m_State.HighestReference(); ++ref) {
        // The slot is read again after each send rather than held.
        if (!m_State.Connections[size_t(ref)].AppName.isEmpty() && m_State.Connections[size_t(ref)].IsDirector)
            SendMessageToNetwork(counts, ref, true);
    }
    const QString guids = SlaveGUIDList();
    if (!guids.isEmpty())
        SendMessageToMaster(QStringLiteral("SET SLAVES GUIDS,") + guids);
    return result;
}

QString cNetworkMessenger::SlaveGUIDList() const
{
    // Every network master below this one, not only the next level: a ring of
    // any length then brings this network master's GUID back to it.
    static const QString kPrefix = QStringLiteral("SET SLAVES GUIDS,");
    QStringList guids;
    // With the 17-character prefix and CR LF, the length starts at 19. Each GUID then adds its own
    // length, plus 1 for the blank in front of every GUID after the first.
    qsizetype lineLength = kPrefix.size() + 2; // with CR LF
    bool full = false;
    auto add = [&](const QString& guid) {
        // Once one GUID has been cut, every later one is skipped, even a shorter one that would
        // fit. Duplicates are dropped regardless of letter case.
        if (guid.isEmpty() || full)
            return;
        for (const QString& known : std::as_const(guids)) {
            if (known.compare(guid, Qt::CaseInsensitive) == 0)
                return;
        }
        const qsizetype added = guid.size() + (guids.isEmpty() ? 0 : 1);
        if (lineLength + added > kMaxGUIDLine) {
            full = true;
            WriteDebug(QStringLiteral("SendSplitCountsToMaster: GUID list cut at %1 GUIDs to stay within one line")
                           .arg(guids.size()),
                       dbmNormal, qdNone);
            return;
        }
        lineLength += added;
        guids << guid;
    };
    for (int32_t ref = 3; ref <= m_State.HighestReference(); ++ref) {
        const ConnectionInfo& slot = m_State.Connections[size_t(ref)];
        // The director stands beside the network, not below it.
        if (!slot.IsNetworkPeer || slot.IsDirector)
            continue;
        add(CommandMessage::TrimBlanks(slot.GUID));
        for (const QString& guid : slot.SlaveGUIDs.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            add(guid);
    }
    return guids.join(QLatin1Char(' '));
}

// Split names from 1 to the count follow the header, each after a comma. Without splits the header
// goes alone.
bool cNetworkMessenger::SendSplitNamesToMaster()
{
    QString message = QStringLiteral("SET SPLITS NAMES");
    if (m_Splits) {
        const int16_t count = m_Splits->NumberSplits();
        for (int16_t i = 1; i <= count; ++i)
            message += QLatin1Char(',') + m_Splits->SplitName(i);
    }
    return SendMessageToMaster(message);
}

// The mode is read from the network control, or is mmNone when there is none. The fields after the
// mode depend on that mode. For the master mode, an address without a colon gets the default port,
// so "host" becomes "host:6931", and the same port is appended to the link's remote address. The
// serial fields are added only while serial is enabled.
bool cNetworkMessenger::SendNetMasterConfig(int32_t Destination)
{
    const cNetworkControl* control = NetworkControl();
    const int32_t mode = control ? control->MasterMode : int32_t(mmNone);
    QString message = QStringLiteral("SET SYS NM,") + QString::number(mode);

    if (control) {
        switch (mode) {
        case mmOnAirConnects: {
            QString name;
            QString address;
            if (m_Links.ControlServerClient(&name, &address))
                // The client names itself: a comma in its name must not make a field.
                message += QLatin1Char(',') + qdGeneralFunctions.EscapeText(name) + QLatin1Char(',') + address;
            else
                message += QStringLiteral(",,");
            break;
        }
        case mmNetworkMaster: {
            QString masterAddress = control->MasterAddress;
            QString port;
            const qsizetype colon = masterAddress.indexOf(QLatin1Char(':'));
            if (colon < 0) {
                port = QString::number(kDefaultSlavePort);
                masterAddress += QLatin1Char(':') + port;
            } else {
                port = masterAddress.mid(colon + 1);
            }
            message += QLatin1Char(',') + masterAddress + QLatin1Char(',') + m_Links.CommRemoteAddress() +
                QLatin1Char(':') + port;
            break;
        }
        case mmSerial:
            if (!control->SerialEnabled)
                break;
            switch (control->SerialMode) {
            case serRemoteTCP: message += QLatin1Char(',') + control->SerialRemoteAddress; break;
            case serTCPPort: message += QLatin1Char(',') + QString::number(control->SerialPortNumber); break;
            case serCOMMPort:
                message += QStringLiteral(",COM") + QString::number(control->SerialPortNumber) + QLatin1Char(',') +
                    qdGeneralFunctions.EscapeText(control->SerialCommSettings);
                break;
            default: break;
            }
            break;
        default: break;
        }
    }
    return SendMessageToNetwork(message, Destination, true);
}

// This routes by master mode without the loop and split checks of SendMessageToMaster.
// SendLogStatus itself returns false when there are no splits.
bool cNetworkMessenger::SendLogStatusToMaster()
{
    const cNetworkControl* control = NetworkControl();
    if (!control)
        return false;
    switch (control->MasterMode) {
    case mmNone: return true;
    case mmOnAirConnects: return SendLogStatus(crOnAirProgram);
    case mmNetworkMaster: return SendLogStatus(crMasterLink);
    default: return false;
    }
}

// The fields are, in order: log status, current break as ISO date-time, near end, reached extro,
// and audio completed.
bool cNetworkMessenger::SendLogStatus(int32_t Destination)
{
    if (!m_Splits)
        return false;
    const QString message = QStringLiteral("SET LOG STATUS,") + QString::number(int32_t(m_Splits->LogStatus())) +
        QLatin1Char(',') + FormatIsoDateTime(m_Splits->GetCurrentBreakDate()) + QLatin1Char(',') +
        Flag(m_Splits->NearEnd()) + QLatin1Char(',') + Flag(m_Splits->ReachedExtro()) + QLatin1Char(',') +
        Flag(m_Splits->AudioCompleted());
    return SendMessageToNetwork(message, Destination, true);
}

// A status line is sent for each of players 1 and 2. Only the last send's result is returned, and
// SendMessageToNetwork always gives true.
bool cNetworkMessenger::SendCartGroupStatus(int32_t Destination)
{
    if (!m_Splits)
        return false;
    bool result = false;
    for (int16_t player = 1; player <= 2; ++player) {
        const QString message = QStringLiteral("SET CG STATUS,") + QString::number(player) + QLatin1Char(',') +
            QString::number(int32_t(m_Splits->CGStatus(player))) + QLatin1Char(',') +
            QString::number(m_Splits->CGActive(player)) + QLatin1Char(',') + Flag(m_Splits->CGNearEnd(player)) +
            QLatin1Char(',') + Flag(m_Splits->CGReachedExtro(player)) + QLatin1Char(',') +
            Flag(m_Splits->CGAudioCompleted(player));
        result = SendMessageToNetwork(message, Destination, true);
    }
    return result;
}
