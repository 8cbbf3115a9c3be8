#pragma once
// Everything the network master sends, and every line of its communication
// log, passes through here: one message to a connection reference or to all,
// one message to this network master's own master (as the master mode says),
// the status reports the network master sends on its own or on request, and
// the communication-log lines (to the day's file and to the two log boxes).
//
// Plain logic over narrow interfaces: the links (comm control and control
// server), the split collection, the profile settings. The network master
// window owns one and shows the log texts; tests drive it with recorders.
// User-interface thread only. Sends go out at once, and a send never closes a
// connection or removes a split.
//
// Inside an event (EventBatch) the communication-log lines are held, as the
// pieces they are made of, and put together and written in order when the
// event ends, so no line stands between two sends of a fan-out. Every other
// writer of the communication log calls FlushDeferredLog before its own line.
// Outside an event, and while there is no split collection, each line is
// written at once.

#include "netmaster/network/protocol/CommLogText.h"
#include "netmaster/contracts/INetworkSender.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class INetworkLinks;
class ISplitCollection;
class cSettings;
class cNetworkControl;
struct NetworkMasterState;

class cNetworkMessenger : public INetworkSender
{
public:
    cNetworkMessenger(INetworkLinks& links, NetworkMasterState& state);
    // Writes the lines it still holds (to the file, not to a window).
    ~cNetworkMessenger() override;
    cNetworkMessenger(const cNetworkMessenger&) = delete;
    cNetworkMessenger& operator=(const cNetworkMessenger&) = delete;

    // The split collection and the profile settings; null while they do not
    // exist (before start-up made them, after shut-down released them). The
    // lines held so far go to the collection they were made under.
    void SetSplits(ISplitCollection* splits);
    void SetSettings(cSettings* settings) { m_Settings = settings; }
    ISplitCollection* Splits() const { return m_Splits; }
    cSettings* Settings() const { return m_Settings; }
    cNetworkControl* NetworkControl() const;
    INetworkLinks& Links() const { return m_Links; }
    NetworkMasterState& State() const { return m_State; }

    // -1: the message unchanged to the control server, logged with the tag
    // "Velmar". Any other destination: the message and CR LF on the comm
    // control, logged with the tag "All" (0), the link target and "(CM)" (1)
    // or "(NM)" (2), or the connection's remote name (3 and above; its
    // reference as "007" while it has none). Always true.
    bool SendMessageToNetwork(const QString& strMessage, int32_t Destination, bool AddToLog) override;

    // By the master mode: none sends nothing (true); on-air playout to -1 and
    // higher network master to 2 (the send's result, logged); serial control
    // and unknown modes send nothing (false). False as well, sending nothing,
    // while a network loop is detected or the split collection is missing.
    bool SendMessageToMaster(const QString& strMessage) override;

    // One communication-log line: the escaped text to the day's file (or the
    // debug log while there is no split collection), the time and the raw
    // message to both log boxes.
    void AddToCommLog(const QString& RawMessage);
    // Writes the lines held in the present event now, in order (nothing when
    // none are held, or while they are being written).
    void FlushDeferredLog();

    // --- Status reports --------------------------------------------------
    // "SET SPLITS COUNTALL,<splits>,<slaves>" to the master and to every
    // network director; then "SET SLAVES GUIDS,<guid> <guid>..." (the
    // SlaveGUIDList) to the master, when it is not empty. Result: that of the
    // count sent to the master.
    bool SendSplitCountsToMaster();
    // The GUIDs of every network master below this one: each network peer's
    // own GUID followed by the GUIDs it reported below itself, in connection
    // order, separated by blanks, each once (case ignored). The network
    // director is not below and is left out. The list stops before the
    // "SET SLAVES GUIDS," line with its CR LF would pass kMaxGUIDLine.
    QString SlaveGUIDList() const;
    static constexpr qsizetype kMaxGUIDLine = 65536;
    // "SET SPLITS NAMES,<name>,<name>..." to the master.
    bool SendSplitNamesToMaster();
    // "SET SYS NM,<mode>[,...]" describing this network master's own master.
    bool SendNetMasterConfig(int32_t Destination);
    // "SET LOG STATUS,..." to the master as the master mode says.
    bool SendLogStatusToMaster();
    // "SET LOG STATUS,<status>,<current break>,<near end>,<extro>,<completed>".
    bool SendLogStatus(int32_t Destination);
    // "SET CG STATUS,<player>,<status>,<group>,<near end>,<extro>,<completed>"
    // for player 1, then player 2; the result of the second send.
    bool SendCartGroupStatus(int32_t Destination);

    // --- Counts of the connection table ------------------------------------
    // Splits reported behind the connections (3 and up, with a handshake),
    // plus this network master's own splits when IncludeOwn.
    int32_t GetNumberSplitsConnected(bool IncludeOwn) const;
    // Network peers with a handshake (3 and up), each with the slaves it reports.
    int32_t GetNumberSlavesConnected() const;

    // A connection reference as the log writes it when the connection has no
    // name: at least three digits ("007"), a negative value as "-" and two.
    static QString FormatReference(int32_t reference);

    // --- Log boxes --------------------------------------------------------
    // The texts of the network master window's log box and of the main
    // window's log box.
    CommLogText& NetworkLogText() { return m_NetworkLogText; }
    CommLogText& MainLogText() { return m_MainLogText; }
    // Called after each log line was added to both texts: the window shows
    // them and, while it is visible, comes to the front.
    void SetLogChangedHandler(std::function<void(const QString& screenLine)> handler)
    {
        m_LogChanged = std::move(handler);
    }
    // Seconds since local midnight for the time of a screen line (tests).
    void SetClock(std::function<double()> secondsSinceMidnight) { m_Clock = std::move(secondsSinceMidnight); }

private:
    // One line of the log as it was asked for; its text is put together when
    // it is written.
    struct LogLine
    {
        enum class Kind : uint8_t
        {
            Raw,     // Message is the whole line
            OnAir,   // a message to the on-air playout
            Network, // a message on the comm control to Destination
        };
        Kind What = Kind::Raw;
        int32_t Destination = 0;
        // Network: the link target (1, 2) or the connection's remote name (3
        // and above) at the time of the send.
        QString Name;
        QString Message;
    };
    void Log(LogLine line);
    LogLine SentLine(const QString& message, int32_t destination) const;
    static QString LineText(const LogLine& line);
    void WriteLine(const QString& rawMessage);
    // The time text of a screen line now; put together again only when the
    // text can differ from the last one (a burst of lines shares it).
    const QString& ScreenTime();

    INetworkLinks& m_Links;
    NetworkMasterState& m_State;
    ISplitCollection* m_Splits = nullptr;
    cSettings* m_Settings = nullptr;
    CommLogText m_NetworkLogText;
    CommLogText m_MainLogText;
    std::function<void(const QString&)> m_LogChanged;
    std::function<double()> m_Clock;
    std::vector<LogLine> m_Held; // the lines of the present event
    QString m_LastMessage;       // the message sent last and its line with the line end
    QString m_LastLine;
    bool m_Flushing = false;
    struct ScreenTimeCache
    {
        bool Valid = false;
        double Key = 0.0;
        int32_t DebugLevel = 0;
        QString Text;
    } m_ScreenTime;
};
