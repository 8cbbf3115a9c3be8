#include "netmaster/network/links/cConnections.h"

#include "netmaster/contracts/EventBatch.h"

#include "common/DebugLog.h"
#include "common/helpers/cqdGeneralFunctions.h"
#include "netmaster/network/protocol/CommLogLine.h"
#include "netmaster/network/protocol/Handshake.h"
#include "netmaster/network/links/ICommConnections.h"
#include "netmaster/network/protocol/INetworkMasterWindow.h"
#include "netmaster/contracts/ISplitCollection.h"
#include "netmaster/contracts/ISplitMembership.h"
#include "netmaster/network/protocol/NetworkMasterState.h"
#include "netmaster/network/links/SelfConnectCheck.h"
#include "netmaster/network/protocol/cCommandInterpreter.h"
#include "netmaster/network/protocol/cNetworkMessenger.h"
#include "netmaster/network/settings/cSettings.h"

#include <QCoreApplication>
#include <QTimer>
#include <QStringList>
#include <vector>

namespace {

const QLatin1String kLineEnd("\r\n");

// What a new split is asked at once, in this order.
const char* const kFirstQuestions[] = {
    "GET SPLITS NAMES", "GET CG INS,INUSE", "GET CGR INS", "GET CG STATUS", "GET LOG STATUS",
};

// "NetControl <event>:" with the client's three texts, or "(Unknown)" without
// a client. The grant puts two blanks before the texts.
QString ClientLogText(const char* event, const cConnections::ClientTexts* client, const char* gap = " ")
{
    const QString prefix = QStringLiteral("NetControl ") + QLatin1String(event) + QLatin1Char(':');
    if (!client)
        return prefix + QStringLiteral(" (Unknown)");
    // Name and detail come from the client: escaped, so they cannot make fields of their own.
    return prefix + QLatin1String(gap) + qdGeneralFunctions.EscapeText(client->Name) + QStringLiteral(", ") +
        qdGeneralFunctions.EscapeText(client->Detail) + QStringLiteral(", ") + client->Address;
}

QString DefaultVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    return Handshake::VersionText(version.isEmpty() ? QStringLiteral("3.0.0") : version);
}

} // namespace

cConnections::cConnections(NetworkMasterState& state, cNetworkMessenger& messenger, ICommConnections& comm)
    : m_State(state), m_Messenger(messenger), m_Comm(comm), m_AppName(Handshake::OwnAppName()),
      m_Version(DefaultVersion())
{ }

void cConnections::SetIdentity(const QString& appName, const QString& version)
{
    m_AppName = appName;
    m_Version = Handshake::VersionText(version);
}

QString cConnections::HandshakeMessage() const
{
    Handshake own;
    own.AppName = m_AppName;
    own.Version = m_Version;
    own.GUID = m_Messenger.Settings() ? m_Messenger.Settings()->GUID : QString();
    return own.Message();
}

QString cConnections::Tag(int32_t reference) const
{
    const ConnectionInfo* slot = m_State.Slot(reference);
    const QString name =
        slot && !slot->RemoteName.isEmpty() ? slot->RemoteName : cNetworkMessenger::FormatReference(reference);
    return QStringLiteral("[F:") + name + QLatin1Char(']');
}

void cConnections::UpdateCaption()
{
    if (m_Window)
        m_Window->UpdateNetMasterCaption();
}

LineFramer& cConnections::FramerOf(int32_t reference)
{
    auto it = m_Framers.find(reference);
    if (it == m_Framers.end()) {
        it = m_Framers.emplace(reference, LineFramer()).first;
        it->second.SetOverflowNotice([reference](const std::string& text) {
            WriteDebug(QStringLiteral("Connection %1: ").arg(cNetworkMessenger::FormatReference(reference)) +
                       QString::fromStdString(text));
        });
    }
    return it->second;
}

void cConnections::AddHistory(ConnectionInfo& slot, const QString& text, bool received)
{
    // One command fanned out to every split makes a burst of entries within
    // the same second: the date text is made once per second. Within one
    // event (one read, fanned out to every split) the clock is read once;
    // outside one, the system clock is read as a count, which costs no look
    // at the time zone.
    if (!EventBatch::Active() || EventBatch::Serial() != m_StampEvent || m_Stamp.isEmpty()) {
        m_StampEvent = EventBatch::Serial();
        const QDateTime now = m_Clock ? m_Clock() : QDateTime();
        const qint64 second = m_Clock ? now.toSecsSinceEpoch() : QDateTime::currentSecsSinceEpoch();
        if (second != m_StampSecond || m_Stamp.isEmpty()) {
            m_StampSecond = second;
            m_Stamp = (m_Clock ? now : QDateTime::fromSecsSinceEpoch(second))
                          .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss "));
        }
    }
    // The record may run past its limit by a little before it is cut, so the
    // cut (a copy of the whole record into room for the slack) comes once per
    // many entries and the entries in between need no new memory; what is
    // read of it is cut to the limit.
    QString& history = slot.History;
    history.append(m_Stamp).append(received ? QLatin1String("<-") : QLatin1String("->")).append(text);
    if (history.size() <= HistoryLimit + HistorySlack)
        return;
    CutHistory(history);
    QString room;
    room.reserve(HistoryLimit + HistorySlack + 1024);
    room.append(history);
    history.swap(room);
}

void cConnections::CutHistory(QString& history)
{
    if (history.size() <= HistoryLimit)
        return;
    history.remove(0, history.size() - HistoryLimit);
    // The cut leaves a partial entry at the start: drop it up to its line end.
    qsizetype end = history.indexOf(kLineEnd);
    if (end >= 0) {
        history.remove(0, end + 2);
        return;
    }
    end = history.indexOf(QLatin1Char('\r'));
    if (end >= 0)
        history.remove(0, end + 1);
}

// --- comm control events ------------------------------------------------

void cConnections::ConnectionAccepted(int32_t Index, const QString& RemoteName)
{
    const int32_t reference = Index + 2;
    m_State.GrowTo(reference);
    ConnectionInfo* accepted = m_State.Slot(reference);
    accepted->RemoteName = RemoteName;
    accepted->Serial = ++m_NextSerial;
    FramerOf(reference).Reset();
    // A peer is served only once it has shaken hands; one that never does is not kept.
    const quint64 serial = accepted->Serial;
    QTimer::singleShot(m_HandshakeWaitMs, &m_TimerOwner,
                       [this, reference, serial] { CloseWithoutHandshake(reference, serial); });

    m_Messenger.SendMessageToNetwork(HandshakeMessage(), reference, true);
    const QString name = RemoteName.isEmpty() ? cNetworkMessenger::FormatReference(reference) : RemoteName;
    m_Messenger.AddToCommLog(QStringLiteral("NewCon:[I:") + name + QLatin1Char(']'));
    UpdateCaption();
    m_Messenger.SendNetMasterConfig(reference);
}

void cConnections::DataReceived(const QString& Data, int32_t Reference)
{
    // What this read makes the program write to its files leaves in one
    // write when the read is handled.
    EventBatch::Scope event;
    if (Reference < 0)
        return;
    m_State.GrowTo(Reference);
    LineFramer& framer = FramerOf(Reference);
    const std::vector<std::string> lines = framer.Push(Data.toStdString());
    if (ConnectionInfo* slot = m_State.Slot(Reference))
        slot->ReceiveBuffer = QString::fromStdString(framer.Pending());

    for (const std::string& raw : lines) {
        // Nothing that came with a refused master's handshake is taken.
        if (Reference == 2 && m_MasterRefused)
            break;
        const QString line = QString::fromStdString(raw);
        // The line is handled first, so what it sends on (a report to the
        // master) does not wait for the record; its replies enter the record
        // later, with their DataSent, so the record keeps the line first.
        HandleLine(Reference, line);
        // The table may have grown inside the line's handling.
        if (ConnectionInfo* slot = m_State.Slot(Reference))
            AddHistory(*slot, line + kLineEnd, true);
    }
}

void cConnections::CloseWithoutHandshake(int32_t reference, quint64 serial)
{
    const ConnectionInfo* slot = m_State.Slot(reference);
    if (!slot || slot->Serial != serial || slot->Handshaken)
        return;
    WriteDebug(QStringLiteral("Connection %1 (%2) closed: no handshake within %3 s")
                   .arg(cNetworkMessenger::FormatReference(reference), CommLogLine::FileText(slot->RemoteName))
                   .arg(m_HandshakeWaitMs / 1000.0));
    m_Comm.CloseConnection(reference);
}

bool cConnections::TakeBeforeHandshake(int32_t reference, ConnectionInfo& slot, const QString& firstWord)
{
    // Only the handshake and the keep-alive question are taken before the handshake.
    if (firstWord == QLatin1String("+CONNECTED") || firstWord == QLatin1String("?"))
        return true;
    if (!slot.EarlyLinesLogged) {
        slot.EarlyLinesLogged = true;
        WriteDebug(QStringLiteral("Connection %1: lines before the handshake are not taken")
                       .arg(cNetworkMessenger::FormatReference(reference)));
    }
    return false;
}

bool cConnections::RefuseConfig(int32_t reference, const QString& line)
{
    WriteDebug(QStringLiteral("Connection %1: configuration refused, the peer is not the network director: %2")
                   .arg(cNetworkMessenger::FormatReference(reference), CommLogLine::FileText(line)));
    m_Messenger.SendMessageToNetwork(QStringLiteral("+FAIL ") + line, reference, true);
    return true;
}

void cConnections::HandleLine(int32_t reference, const QString& line)
{
    const QString tag = Tag(reference);
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    const QString firstWord = (blank < 0 ? line : line.left(blank)).toUpper();

    // Incoming connections: splits, slave network masters and the network director.
    if (reference >= 3) {
        ConnectionInfo* slot = m_State.Slot(reference);
        if (!slot)
            return;
        if (!slot->Handshaken && !TakeBeforeHandshake(reference, *slot, firstWord))
            return;
        if ((firstWord == QLatin1String("CFG") || firstWord == QLatin1String("CONFIG")) && !slot->IsDirector) {
            RefuseConfig(reference, line);
            return;
        }
    }

    if (firstWord == QLatin1String("+SUCCESS") || firstWord == QLatin1String("+OK")) {
        m_Messenger.AddToCommLog(QStringLiteral("RecMsg:") + tag + QLatin1Char(':') + line);
        return;
    }
    if (firstWord == QLatin1String("+FAILED") || firstWord == QLatin1String("+FAIL")) {
        m_Messenger.AddToCommLog(QStringLiteral("RecMsg:") + tag + QLatin1Char(':') + line);
        const QString failed = blank < 0 ? QString() : line.mid(blank + 1).trimmed();
        if (!failed.isEmpty() && m_Interpreter)
            m_Interpreter->ProcessMessage(tag + QStringLiteral("(FAIL)"), failed, true, reference, true);
        return;
    }
    if (firstWord == QLatin1String("+CONNECTED")) {
        m_Messenger.AddToCommLog(QStringLiteral("RecMsg:") + tag + QLatin1Char(':') + line);
        HandshakeReceived(reference, line);
        return;
    }
    const bool handled = m_Interpreter && m_Interpreter->ProcessMessage(tag, line, true, reference, false);
    if (!handled)
        m_Messenger.SendMessageToNetwork(QStringLiteral("+FAIL ") + line, reference, true);
}

bool cConnections::IsOwnGUID(const QString& guid) const
{
    const cSettings* settings = m_Messenger.Settings();
    return settings && SelfConnectCheck(QString(), QStringList(), 0, settings->GUID).IsOwnGUID(guid);
}

void cConnections::RefuseOwnMaster()
{
    m_MasterRefused = true;
    m_State.HasMaster = false;
    WriteDebug(QStringLiteral("The master on the client link answered with this network master's own GUID: "
                              "it is this network master itself; the link is closed and not connected again "
                              "until the links are reopened"));
    m_Comm.CloseConnection(2);
    if (m_OwnMasterHandler)
        m_OwnMasterHandler();
    UpdateCaption();
}

void cConnections::HandshakeReceived(int32_t reference, const QString& line)
{
    const Handshake peer = Handshake::Parse(line);
    if (reference == 2 && IsOwnGUID(peer.GUID)) {
        RefuseOwnMaster();
        return;
    }
    QString remoteName;
    bool becomesSplit = false;
    {
        ConnectionInfo* slot = m_State.Slot(reference);
        if (!slot)
            return;
        slot->AppName = peer.AppName;
        slot->Version = peer.Version;
        slot->GUID = peer.GUID;
        slot->IsNetworkPeer = false;
        slot->IsDirector = false;
        slot->Handshaken = true;
        remoteName = slot->RemoteName;
        if (reference >= 3) {
            if (peer.IsNetworkPeer()) {
                slot->IsNetworkPeer = true;
                becomesSplit = true;
            } else if (peer.IsDirector()) {
                slot->IsDirector = true;
            }
        }
    }

    if (becomesSplit) {
        // The same service or network master still on another connection is
        // a stale connection of this peer: close it, the new one takes over.
        const QString guid = peer.GUID.trimmed();
        if (!guid.isEmpty()) {
            for (int32_t other = 3; other <= m_State.HighestReference(); ++other) {
                ConnectionInfo* slot = m_State.Slot(other);
                if (other == reference || slot->GUID.trimmed().compare(guid, Qt::CaseInsensitive) != 0)
                    continue;
                WriteDebug(
                    QStringLiteral("Handshake on %1 carries the GUID of connection %2: closing %2")
                        .arg(cNetworkMessenger::FormatReference(reference), cNetworkMessenger::FormatReference(other)));
                slot->GUID.clear();
                m_Comm.CloseConnection(other);
            }
        }
        // A peer that shakes hands again on its connection stays one split.
        const ISplitCollection* splits = m_Messenger.Splits();
        if (m_Membership && !(splits && splits->HasSplitOnCommRef(reference))) {
            m_Membership->AddSplit(reference, remoteName, remoteName);
            for (const char* question : kFirstQuestions)
                m_Messenger.SendMessageToNetwork(QLatin1String(question), reference, true);
        }
    }

    m_Messenger.SendSplitCountsToMaster();
    UpdateCaption();
    if (m_Membership)
        m_Membership->SetSplitIdentity(reference, remoteName, remoteName);
}

void cConnections::DataSent(const QString& Data, int32_t Reference)
{
    if (Reference < 3)
        return;
    m_State.GrowTo(Reference);
    AddHistory(*m_State.Slot(Reference), Data, false);
}

void cConnections::ResetSlot(int32_t reference)
{
    if (ConnectionInfo* slot = m_State.Slot(reference))
        *slot = ConnectionInfo();
    FramerOf(reference).Reset();
}

void cConnections::ConnectionClosed(int32_t Index)
{
    const int32_t reference = Index + 2;
    m_State.GrowTo(reference);
    if (m_Membership)
        m_Membership->ConnectionClosed(reference);

    const ConnectionInfo* slot = m_State.Slot(reference);
    const bool wasPeer = slot->IsNetworkPeer;
    const bool hadCounts = slot->NumberSlaves > 0 || slot->NumberSplits > 0;
    ResetSlot(reference);
    if (m_State.LoopDetected && m_State.LoopSource == reference) {
        // The loop was reported by this connection alone: it has gone.
        m_State.LoopDetected = false;
        m_State.LoopSource = 0;
        WriteDebug(QStringLiteral("The connection %1 that reported the network loop closed: the loop state ends")
                       .arg(cNetworkMessenger::FormatReference(reference)));
    }

    if (hadCounts)
        m_Messenger.SendSplitCountsToMaster();
    if (wasPeer && m_Messenger.GetNumberSlavesConnected() == 0) {
        m_Messenger.SendMessageToMaster(QStringLiteral("CG EDITED"));
        if (m_Membership)
            m_Membership->NotifyMasterBreaksChanged();
    }
    UpdateCaption();
}

void cConnections::LinkConnected()
{
    m_MasterRefused = false;
    m_State.GrowTo(2);
    FramerOf(2).Reset();
    m_Messenger.SendMessageToNetwork(HandshakeMessage(), 2, true);
    m_State.HasMaster = true;
    m_Messenger.SendMessageToNetwork(QStringLiteral("GET LOG CURRENTITEMS"), 2, true);
    UpdateCaption();
    m_Messenger.SendNetMasterConfig(0);
}

void cConnections::LinkClosed()
{
    m_State.HasMaster = false;
    if (m_Membership)
        m_Membership->ConnectionClosed(2);
    UpdateCaption();
}

// --- control server events ----------------------------------------------

void cConnections::NetControlGranted(const ClientTexts* client)
{
    m_State.HasMaster = true;
    m_Messenger.AddToCommLog(ClientLogText("Granted", client, "  "));
    m_Messenger.SendSplitCountsToMaster();
    UpdateCaption();
    m_Messenger.SendMessageToNetwork(QStringLiteral("GET LOG CURRENTITEMS"), -1, true);
}

void cConnections::NetControlDenied(const ClientTexts* client)
{
    m_Messenger.AddToCommLog(ClientLogText("Denied", client));
    UpdateCaption();
}

void cConnections::NetControlEnded(const ClientTexts* client)
{
    m_Messenger.AddToCommLog(ClientLogText("Ended", client));
    if (ISplitCollection* splits = m_Messenger.Splits())
        splits->CartGroupDumpAllCued(true, -1);
    if (m_Membership)
        m_Membership->ConnectionClosed(-1);
    m_State.HasMaster = false;
    UpdateCaption();
}

void cConnections::MessageReceived(const QString& Text)
{
    EventBatch::Scope event;
    if (m_Interpreter)
        m_Interpreter->ProcessMessage(QStringLiteral("[F:Velmar]"), Text, true, -1, false);
}

QString cConnections::StatusText() const
{
    const ISplitCollection* splits = m_Messenger.Splits();
    const int16_t count = splits ? splits->NumberSplits() : 0;
    QString text = QStringLiteral("-Number Splits : ") + QString::number(count) + kLineEnd;
    for (int16_t i = 1; i <= count; ++i) {
        text += QStringLiteral("-Split ") + QString::number(i) + QStringLiteral(" - ") + kLineEnd;
        text += QStringLiteral("-Service Name       : ") + splits->SplitName(i) + kLineEnd;
    }
    text += QStringLiteral("-Number Slaves      : ") + QString::number(m_Comm.ConnectionCount()) + kLineEnd;
    return text;
}

// --- lookups --------------------------------------------------------------

ConnectionInfo cConnections::GetConnectionInfo(int32_t Reference) const
{
    if (Reference < 1)
        return ConnectionInfo();
    const ConnectionInfo* slot = m_State.Slot(Reference);
    if (!slot)
        return ConnectionInfo();
    ConnectionInfo info = *slot;
    CutHistory(info.History);
    return info;
}

int32_t cConnections::GetHighestConnectionReference() const
{
    return m_State.HighestReference();
}

void cConnections::Clear()
{
    m_State.Connections = ConnectionTable(1);
    m_Framers.clear();
}
