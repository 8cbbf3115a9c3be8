/*
 * Two recorders stand in for the real objects. RecordingLinks appends every comm and
 * control-server send to one ordered vector, and answers questions about the remote end from
 * public fields. RecordingSplits writes each command as one text line into Calls and returns a
 * result the test sets beforehand. Its read-only questions answer straight from public fields and
 * leave no record. Reports aimed at a connection are recorded, and succeed, only when that
 * connection reference is in SplitRefs, so tests control what the code sees by filling these
 * fields before each call.
 */
#pragma once
// Recorders that stand in for the network master window's links and for the
// split collection, so the sending logic and the interpreter run without
// sockets, widgets or splits.

#include "netmaster/network/links/INetworkLinks.h"
#include "netmaster/contracts/ISplitCollection.h"
#include "common/helpers/cqdDateFunctions.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <map>
#include <ostream>
#include <set>
#include <vector>

// One send on the comm control or the control server.
struct LinkSend
{
    // The text exactly as passed, including any CR/LF line ending; streaming shows those endings
    // visibly.
    QString Data;
    int32_t Destination = 0; // -1 for the control server
    // The exceptReference given to CommSend; control-server sends always store 0 here.
    int32_t Except = 0;

    // All three fields must match, so an expected send with the right text but the wrong
    // destination or exception fails the comparison.
    bool operator==(const LinkSend& other) const
    {
        return Data == other.Data && Destination == other.Destination && Except == other.Except;
    }
};

// Printer for assertion messages: CR and LF become <CR> and <LF>, so a send of "PLAY\r\n" to 3
// prints as {"PLAY<CR><LF>" to 3 except 0}. It works on a copy, and the chained replace acts on
// that copy because QString::replace returns a reference to it.
inline std::ostream& operator<<(std::ostream& os, const LinkSend& send)
{
    QString data = send.Data;
    data.replace(QLatin1String("\r"), QLatin1String("<CR>")).replace(QLatin1String("\n"), QLatin1String("<LF>"));
    return os << "{\"" << data.toStdString() << "\" to " << send.Destination << " except " << send.Except << "}";
}

class RecordingLinks : public INetworkLinks
{
public:
    std::vector<LinkSend> Sends;
    QString RemoteTarget;
    QString RemoteAddress;
    bool HasClient = false;
    QString ClientName;
    QString ClientAddress;

    // Nothing is filtered or merged: each call adds one entry, kept in call order alongside
    // control-server sends.
    void CommSend(const QString& data, int32_t destination, int32_t exceptReference) override
    {
        Sends.push_back({data, destination, exceptReference});
    }
    // Control-server messages share the same vector, marked with destination -1 and exception 0,
    // so a test can pick them out by destination.
    void ControlServerSend(const QString& message) override { Sends.push_back({message, -1, 0}); }
    QString CommRemoteTarget() const override { return RemoteTarget; }
    QString CommRemoteAddress() const override { return RemoteAddress; }
    // When HasClient is false the out parameters are left untouched; when true both pointers are
    // written, so callers must pass valid ones.
    bool ControlServerClient(QString* clientName, QString* clientAddress) const override
    {
        if (!HasClient)
            return false;
        *clientName = ClientName;
        *clientAddress = ClientAddress;
        return true;
    }
};

// The split collection as a recorder: every command is written as one text
// "Name(arg,arg,...)" with Booleans as 1/0 and dates in their text form.
class RecordingSplits : public ISplitCollection
{
public:
    QStringList Calls;
    QStringList ComLogFile;
    QStringList Names;           // split names, position 1 first
    // Decides the result of every Notify…Failed call, SetSplitHealth, each Report-based call and
    // SplitAddress.
    std::set<int32_t> SplitRefs; // connection references that carry a split
    SerialDate CurrentBreak;
    bool CommandResult = true; // what every command returns
    bool CueResult = true;     // what BreakCueSD returns
    enLogStatus Status = lsStopped;
    bool Near = false, Extro = false, Completed = false;
    // The accessors index this array directly by player number without a range check, so only 0 to
    // 2 may be asked for.
    CartGroupPlayer Players[3];      // [1] and [2]
    bool Running = false;            // LogRunning
    bool Priority = false;           // PriorityIsConnected
    SerialDate RangeStart, RangeEnd; // the requested break range
    // Merged lengths by break date text; a date not here leaves the lengths as passed in.
    QMap<QString, MergedBreak> BreakLengths;
    bool SpanAvailable = true;           // GetBreakLengthsRange gives a list
    std::vector<MergedBreak> SpanBreaks; // the list it gives (whatever the span)
    bool RequestResult = true;           // RequestBreaksRange and RequestSplitBreaksRange
    std::set<int16_t> GroupsInUse;
    // Merged lengths by cart group: shortest, longest, priority.
    std::map<int16_t, MergedBreak> GroupLengths;
    QString CurrentItems;                 // GetCurrentZorbaneItemsSerialisation
    std::map<int32_t, QString> Addresses; // split address by connection reference

    // Booleans become "1" or "0" in recorded calls, e.g. BreakPlay(true, 4) records
    // "BreakPlay(1,4)".
    static QString B(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }
    // The same date text is used both in recorded calls and as the BreakLengths key, so keys must
    // be written with this formatting.
    static QString D(const SerialDate& sd) { return qdDateFunctions.FormatSerialDate(sd, 2); }
    // Records unconditionally; the returned value is whatever the caller chose and does not depend
    // on the call.
    bool Record(const QString& call, bool result)
    {
        Calls << call;
        return result;
    }

    int16_t NumberSplits() const override { return int16_t(Names.size()); }
    // Positions count from 1: with Names {"A","B"}, SplitName(2) gives "B", while SplitName(0) and
    // SplitName(3) give an empty string.
    QString SplitName(int16_t n) const override { return n >= 1 && n <= Names.size() ? Names.at(n - 1) : QString(); }
    bool HasSplitOnCommRef(int32_t commRef) const override { return SplitRefs.count(commRef) > 0; }

    SerialDate GetCurrentBreakDate() const override { return CurrentBreak; }
    bool BreakCueSD(const SerialDate& sd, bool ExactTime, bool ForceSet, bool NotifyNetwork, bool bUpdateDisplay,
                    int32_t CommReference, bool QueueIfLogRunning) override
    {
        // The five strings fill %1 to %5 in one multi-argument arg call, then CommReference fills
        // %6 and the queue flag %7. An example record is "BreakCueSD(<date>,1,0,0,1,7,0)".
        return Record(QStringLiteral("BreakCueSD(%1,%2,%3,%4,%5,%6,%7)")
                          .arg(D(sd), B(ExactTime), B(ForceSet), B(NotifyNetwork), B(bUpdateDisplay))
                          .arg(CommReference)
                          .arg(B(QueueIfLogRunning)),
                      CueResult);
    }
    bool BreakPlay(bool n, int32_t r) override
    {
        return Record(QStringLiteral("BreakPlay(%1,%2)").arg(B(n)).arg(r), CommandResult);
    }
    bool BreakReCueCurrent(bool n, int32_t r) override
    {
        return Record(QStringLiteral("BreakReCueCurrent(%1,%2)").arg(B(n)).arg(r), CommandResult);
    }
    bool BreakCuePrevious(bool n, int32_t r) override
    {
        return Record(QStringLiteral("BreakCuePrevious(%1,%2)").arg(B(n)).arg(r), CommandResult);
    }
    bool BreakDump(bool n, bool cueNext, int32_t r) override
    {
        return Record(QStringLiteral("BreakDump(%1,%2,%3)").arg(B(n), B(cueNext)).arg(r), CommandResult);
    }
    bool BreakCueInPlayers(bool n, int32_t r) override
    {
        return Record(QStringLiteral("BreakCueInPlayers(%1,%2)").arg(B(n)).arg(r), CommandResult);
    }
    bool CartGroupPlay(int16_t g, bool n, int32_t r) override
    {
        return Record(QStringLiteral("CartGroupPlay(%1,%2,%3)").arg(g).arg(B(n)).arg(r), CommandResult);
    }
    bool CartGroupCue(int16_t g, bool n, int32_t r) override
    {
        return Record(QStringLiteral("CartGroupCue(%1,%2,%3)").arg(g).arg(B(n)).arg(r), CommandResult);
    }
    bool CartGroupDump(int16_t g, bool n, int32_t r) override
    {
        return Record(QStringLiteral("CartGroupDump(%1,%2,%3)").arg(g).arg(B(n)).arg(r), CommandResult);
    }
    bool CartGroupDumpAll(bool n, int32_t r) override
    {
        return Record(QStringLiteral("CartGroupDumpAll(%1,%2)").arg(B(n)).arg(r), CommandResult);
    }
    bool CartGroupDumpAllCued(bool n, int32_t r) override
    {
        return Record(QStringLiteral("CartGroupDumpAllCued(%1,%2)").arg(B(n)).arg(r), CommandResult);
    }
    bool NotifyBreakPlayFailed(int32_t ref, const SerialDate& sd) override
    {
        // Always recorded, whether or not a split is there, but the result reports whether the
        // reference carries a split.
        return Record(QStringLiteral("NotifyBreakPlayFailed(%1,%2)").arg(ref).arg(D(sd)), HasSplitOnCommRef(ref));
    }
    bool NotifyBreakCueFailed(int32_t ref, const SerialDate& sd) override
    {
        return Record(QStringLiteral("NotifyBreakCueFailed(%1,%2)").arg(ref).arg(D(sd)), HasSplitOnCommRef(ref));
    }
    bool NotifyCartGroupPlayFailed(int32_t ref, int16_t g) override
    {
        return Record(QStringLiteral("NotifyCartGroupPlayFailed(%1,%2)").arg(ref).arg(g), HasSplitOnCommRef(ref));
    }
    bool NotifyCartGroupCueFailed(int32_t ref, int16_t g) override
    {
        return Record(QStringLiteral("NotifyCartGroupCueFailed(%1,%2)").arg(ref).arg(g), HasSplitOnCommRef(ref));
    }
    bool SetSplitHealth(int32_t ref, enSplitHealth h) override
    {
        // The health value is recorded as its integer value, not a name.
        return Record(QStringLiteral("SetSplitHealth(%1,%2)").arg(ref).arg(int(h)), HasSplitOnCommRef(ref));
    }
    bool KillAllOutput(bool n, int32_t r) override
    {
        return Record(QStringLiteral("KillAllOutput(%1,%2)").arg(B(n)).arg(r), CommandResult);
    }
    bool LogRunning() const override { return Running; }

    // Questions read the tables above and are not recorded.
    SerialDate BreaksRangeStartDate() const override { return RangeStart; }
    SerialDate BreaksRangeEndDate() const override { return RangeEnd; }
    void GetBreakLengths(const SerialDate& sd, float& s, float& l, float& p) override
    {
        // Looked up by the formatted date text. A miss leaves s, l and p as the caller set them,
        // so tests can see the caller's defaults pass through.
        const auto it = BreakLengths.find(D(sd));
        if (it == BreakLengths.end())
            return;
        s = it->Shortest;
        l = it->Longest;
        p = it->Priority;
    }
    // Both dates are ignored: the same SpanBreaks list comes back for any span, unless
    // SpanAvailable is false, in which case breaks is left untouched.
    bool GetBreakLengthsRange(const SerialDate&, const SerialDate&, std::vector<MergedBreak>& breaks) override
    {
        if (!SpanAvailable)
            return false;
        breaks = SpanBreaks;
        return true;
    }
    void SetLastRequestedBreaks(const QStringList& items, bool range, int32_t source) override
    {
        // Items are joined with ';' and the range flag is recorded as 1/0. The result passed to
        // Record is discarded, since this call returns nothing.
        Record(
            QStringLiteral("SetLastRequestedBreaks(%1,%2,%3)").arg(items.join(QLatin1Char(';')), B(range)).arg(source),
            true);
    }
    bool RequestBreaksRange(const SerialDate& start, const SerialDate& end) override
    {
        return Record(QStringLiteral("RequestBreaksRange(%1,%2)").arg(D(start), D(end)), RequestResult);
    }
    // The second argument is ignored; only membership in GroupsInUse counts.
    bool IsCartGroupInUse(int16_t g, bool) const override { return GroupsInUse.count(g) > 0; }
    void GetCartGroupLength(int16_t g, float& s, float& l, float& p, bool) override
    {
        const auto it = GroupLengths.find(g);
        if (it == GroupLengths.end())
            return;
        s = it->second.Shortest;
        l = it->second.Longest;
        p = it->second.Priority;
    }
    QString GetCurrentZorbaneItemsSerialisation() const override { return CurrentItems; }
    void SetCurrentZorbaneItems(const QString& text) override
    {
        Record(QStringLiteral("SetCurrentZorbaneItems(%1)").arg(text), true);
    }
    bool PriorityIsConnected() const override { return Priority; }

    // Reports to the split on a connection: recorded when a split is there,
    // refused (and not recorded: nothing changes) otherwise.
    bool Report(const QString& call, int32_t ref)
    {
        // A refused report returns false and adds nothing to Calls, so a test can tell an
        // unrecorded report from a recorded one.
        if (!HasSplitOnCommRef(ref))
            return false;
        Calls << call;
        return true;
    }
    // Formats through double with QString::number's default format, so 12.5 records as "12.5" and
    // 30 as "30".
    static QString L(float value) { return QString::number(double(value)); }
    bool SetLogStatus(int32_t ref, const QStringList& items) override
    {
        return Report(QStringLiteral("SetLogStatus(%1,%2)").arg(ref).arg(items.join(QLatin1Char(';'))), ref);
    }
    bool SetBreaksRange(int32_t ref, const QStringList& items) override
    {
        return Report(QStringLiteral("SetBreaksRange(%1,%2)").arg(ref).arg(items.join(QLatin1Char(';'))), ref);
    }
    bool RequestSplitBreaksRange(int32_t ref, const SerialDate& start, const SerialDate& end) override
    {
        // Report runs first, so with a split present the call is recorded even when RequestResult
        // is false. With no split, && stops there and RequestResult is not consulted.
        return Report(QStringLiteral("RequestSplitBreaksRange(%1,%2,%3)").arg(ref).arg(D(start), D(end)), ref) &&
            RequestResult;
    }
    bool NotifyBreakNearEnd(int32_t ref, const SerialDate& sd, float secs) override
    {
        return Report(QStringLiteral("NotifyBreakNearEnd(%1,%2,%3)").arg(ref).arg(D(sd), L(secs)), ref);
    }
    bool NotifyBreakReachedExtro(int32_t ref, const SerialDate& sd) override
    {
        return Report(QStringLiteral("NotifyBreakReachedExtro(%1,%2)").arg(ref).arg(D(sd)), ref);
    }
    bool NotifyBreakPlayCompleted(int32_t ref, const SerialDate& sd) override
    {
        return Report(QStringLiteral("NotifyBreakPlayCompleted(%1,%2)").arg(ref).arg(D(sd)), ref);
    }
    bool SetCGStatus(int32_t ref, const QStringList& items) override
    {
        return Report(QStringLiteral("SetCGStatus(%1,%2)").arg(ref).arg(items.join(QLatin1Char(';'))), ref);
    }
    bool ClearCartGroupInfo(int32_t ref) override
    {
        return Report(QStringLiteral("ClearCartGroupInfo(%1)").arg(ref), ref);
    }
    bool SetCartGroupInfo(int32_t ref, int16_t g, const QString& title, float s, float l, float p) override
    {
        return Report(
            QStringLiteral("SetCartGroupInfo(%1,%2,%3,%4,%5,%6)").arg(ref).arg(g).arg(title, L(s), L(l), L(p)), ref);
    }
    bool SetCartGroupRange(int32_t ref, int16_t range, const QString& title) override
    {
        // The 20 clearing calls before a range list are not recorded.
        if (title.isEmpty())
            return HasSplitOnCommRef(ref);
        return Report(QStringLiteral("SetCartGroupRange(%1,%2,%3)").arg(ref).arg(range).arg(title), ref);
    }
    bool NotifyCartGroupNearEnd(int32_t ref, int16_t g, float secs) override
    {
        return Report(QStringLiteral("NotifyCartGroupNearEnd(%1,%2,%3)").arg(ref).arg(g).arg(L(secs)), ref);
    }
    bool NotifyCartGroupReachedExtro(int32_t ref, int16_t g) override
    {
        return Report(QStringLiteral("NotifyCartGroupReachedExtro(%1,%2)").arg(ref).arg(g), ref);
    }
    bool NotifyCartGroupPlayCompleted(int32_t ref, int16_t g) override
    {
        return Report(QStringLiteral("NotifyCartGroupPlayCompleted(%1,%2)").arg(ref).arg(g), ref);
    }
    bool NotifyCartGroupDumped(int32_t ref, int16_t g) override
    {
        return Report(QStringLiteral("NotifyCartGroupDumped(%1,%2)").arg(ref).arg(g), ref);
    }
    bool NotifyCartGroupDumpedAll(int32_t ref) override
    {
        return Report(QStringLiteral("NotifyCartGroupDumpedAll(%1)").arg(ref), ref);
    }
    bool NotifyCartGroupDumpedAllCued(int32_t ref) override
    {
        return Report(QStringLiteral("NotifyCartGroupDumpedAllCued(%1)").arg(ref), ref);
    }
    QString SplitAddress(int32_t ref) const override
    {
        const auto it = Addresses.find(ref);
        // An address comes back only when the reference carries a split and also has an entry;
        // either missing gives an empty string.
        return HasSplitOnCommRef(ref) && it != Addresses.end() ? it->second : QString();
    }
    bool SetSplitNumberSplits(int32_t ref, int16_t n) override
    {
        return Report(QStringLiteral("SetSplitNumberSplits(%1,%2)").arg(ref).arg(n), ref);
    }
    bool SetSplitName(int32_t ref, const QString& name) override
    {
        return Report(QStringLiteral("SetSplitName(%1,%2)").arg(ref).arg(name), ref);
    }

    enLogStatus LogStatus() const override { return Status; }
    bool NearEnd() const override { return Near; }
    bool ReachedExtro() const override { return Extro; }
    bool AudioCompleted() const override { return Completed; }
    // Each player question reads the matching field of Players[p], so tests set per-player state
    // there.
    enLogStatus CGStatus(int16_t p) const override { return Players[p].Status; }
    int16_t CGActive(int16_t p) const override { return Players[p].GroupNo; }
    bool CGNearEnd(int16_t p) const override { return Players[p].NearEnd; }
    bool CGReachedExtro(int16_t p) const override { return Players[p].ReachedExtro; }
    bool CGAudioCompleted(int16_t p) const override { return Players[p].AudioCompleted; }

    // Lines written to the communication log are collected in order for tests to inspect; they
    // never reach Calls.
    void WriteToComLogFile(const QString& strComLog) override { ComLogFile << strComLog; }
};
