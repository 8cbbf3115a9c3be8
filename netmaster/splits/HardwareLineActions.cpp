/*
 * Carries out the action set on a hardware input line when the hardware services report a change,
 * reading the line from the card table and calling the targets interface. ProcessHardware checks
 * the card and line numbers, copies the line and branches on its state to ActOnSet or ActOnClear.
 * BCD master selection is batched: ScheduleMasterBCD posts one deferred CheckMasterBCD for a burst
 * of changes, and that check reads all BCD lines of card 1 at once. The shared m_pAlive cell,
 * cleared by the destructor, makes a deferred check that runs after destruction do nothing.
 */
#include "netmaster/splits/HardwareLineActions.h"

#include "common/CommonModule.h"
#include "netmaster/contracts/MasterMode.h"

#include <QTimer>
#include <algorithm>
#include <limits>
#include <optional>

namespace {

// Names the entry point in the debug lines written below.
const QString kProcessHardware = QStringLiteral("frmMain:IHardware3Callback_ProcessHardware");

// Action data on which the main window acts.
constexpr int32_t kPlayAdverts = 1;     // haLogOther: "VelNet:Play Adverts"
// Chooses the edge for haSetTime: 0 syncs when the line is set, any other value when it is
// cleared.
constexpr int32_t kSetOnActivate = 0;   // haSetTime, ActionData(2)
constexpr int32_t kIgnoreRS232Cmds = 3; // haMiscInput: "VelNet:Ignore RS232 Cmds"

// A line's number as the 16-bit value the action takes; a value outside
// that range is refused rather than wrapped (65548 must not become 12).
std::optional<int16_t> ToInt16(int32_t lValue)
{
    if (lValue < std::numeric_limits<int16_t>::min() || lValue > std::numeric_limits<int16_t>::max())
        return std::nullopt;
    return static_cast<int16_t>(lValue);
}

} // namespace

// m_pAlive holds this object's address; deferred tasks keep only a weak reference to it.
HardwareLineActions::HardwareLineActions(IHardwareActionTargets& rTargets, CardTable& rCards, Defer fnDefer)
    : m_rTargets(rTargets), m_rCards(rCards), m_fnDefer(std::move(fnDefer)),
      m_pAlive(std::make_shared<HardwareLineActions*>(this))
{ }

HardwareLineActions::~HardwareLineActions()
{
    *m_pAlive = nullptr;
}

void HardwareLineActions::ProcessHardware(int16_t CardNumber, int16_t LineNumber)
{
    WriteDebug(QStringLiteral("Start ") + kProcessHardware + QStringLiteral(" Card=") + QString::number(CardNumber) +
                   QStringLiteral(",Line=") + QString::number(LineNumber),
               dbmDetail, qdIndent);
    // Card and line numbers are 1-based, so index 0 of the card table is never read here.
    if (CardNumber < 1 || CardNumber > kHardwareCards) {
        WriteDebug(QStringLiteral("Exit ") + kProcessHardware + QStringLiteral(" - Invalid HW Card"), dbmDetail,
                   qdOutdent);
        return;
    }
    if (LineNumber < 1 || LineNumber > kHardwareLinesPerCard) {
        WriteDebug(QStringLiteral("Exit ") + kProcessHardware + QStringLiteral(" - Invalid Line"), dbmDetail,
                   qdOutdent);
        return;
    }

    // A copy: an action may set lines, and so change the table, before it ends.
    const HWLine line = m_rCards[CardNumber].Lines[LineNumber];
    // Any nonzero state counts as set.
    if (line.State != 0) {
        WriteDebug(QStringLiteral("Hardware Line is SET"), dbmDetail);
        ActOnSet(line);
    } else {
        WriteDebug(QStringLiteral("Hardware Line is CLEAR"), dbmDetail);
        ActOnClear(line);
    }
    WriteDebug(QStringLiteral("Finish ") + kProcessHardware, dbmDetail, qdOutdent);
}

void HardwareLineActions::ActOnSet(const HWLine& line)
{
    switch (line.Action) {
    case haLogOther:
        if (line.ActionData[1] == kPlayAdverts) {
            WriteDebug(QStringLiteral("Log Go"), dbmDetail);
            m_rTargets.PlayCurrentBreak();
        }
        break;
    case haSetTime:
        if (line.ActionData[2] == kSetOnActivate)
            SyncClockByOffset(line.ActionData[1]);
        break;
    case haMiscInput:
        if (line.ActionData[1] == kIgnoreRS232Cmds) {
            WriteDebug(QStringLiteral("Ignore RS232 ON"), dbmDetail);
            m_rTargets.SetSerialIgnoreCommands(true);
        }
        break;
    case haNetOnAirMaster:
        WriteDebug(QStringLiteral("Set to VelmarMaster"), dbmDetail);
        m_rTargets.SetMaster(mmOnAirConnects, QString());
        m_rTargets.SaveNetworkSettings();
        m_rTargets.ReopenNetworkLinks();
        break;
    case haNetSelectMaster:
        WriteDebug(QStringLiteral("Set to VelmarNetwork Master"), dbmDetail);
        SelectMasterByName(line.StringData[1]);
        break;
    case haNetSelectMasterBCD:
        WriteDebug(QStringLiteral("Set Master By BCD"), dbmDetail);
        ScheduleMasterBCD();
        break;
    case haNetPlayGroup:
        WriteDebug(QStringLiteral("Cart Group Play ") + QString::number(line.ActionData[1]), dbmDetail);
        // A group number outside 16 bits is not played at all; 70000 is refused rather than
        // wrapped to 4464.
        if (const auto group = ToInt16(line.ActionData[1]))
            m_rTargets.PlayCartGroup(*group);
        break;
    default: break;
    }
}

void HardwareLineActions::SyncClockByOffset(int32_t lOffsetSeconds)
{
    if (const auto offset = ToInt16(lOffsetSeconds))
        m_rTargets.SyncClock(*offset);
    else
        WriteDebug(QStringLiteral("Set Time offset out of range: ") + QString::number(lOffsetSeconds), dbmDetail);
}

void HardwareLineActions::ActOnClear(const HWLine& line)
{
    switch (line.Action) {
    case haSetTime:
        if (line.ActionData[2] != kSetOnActivate)
            SyncClockByOffset(line.ActionData[1]);
        break;
    case haMiscInput:
        if (line.ActionData[1] == kIgnoreRS232Cmds) {
            WriteDebug(QStringLiteral("Ignore RS232 OFF"), dbmDetail);
            m_rTargets.SetSerialIgnoreCommands(false);
        }
        break;
    case haNetSelectMasterBCD:
        // A bit going off changes the number as much as one going on.
        WriteDebug(QStringLiteral("Set Master By BCD"), dbmDetail);
        ScheduleMasterBCD();
        break;
    default: break;
    }
}

void HardwareLineActions::SelectMasterByName(const QString& strName)
{
    // The save happens here only on the two paths where the target has not already saved; links
    // are reopened on all three paths.
    if (strName.isEmpty()) {
        m_rTargets.SetMaster(mmNone, QString());
        m_rTargets.SaveNetworkSettings();
    } else if (!m_rTargets.SelectMasterByName(strName)) {
        m_rTargets.SetMaster(mmNetworkMaster, strName);
        m_rTargets.SaveNetworkSettings();
    }
    m_rTargets.ReopenNetworkLinks();
}

void HardwareLineActions::ScheduleMasterBCD()
{
    // One check for all the lines one poll changes.
    if (m_bBCDCheckPending)
        return;
    // Further changes before the check runs find the flag already set. CheckMasterBCD clears it,
    // so the next change schedules again.
    m_bBCDCheckPending = true;
    // The task keeps only a weak reference, so it does not keep the cell alive and does not call a
    // destroyed object.
    std::weak_ptr<HardwareLineActions*> wpAlive = m_pAlive;
    auto fnTask = [wpAlive]() {
        const auto pAlive = wpAlive.lock();
        if (pAlive && *pAlive)
            (*pAlive)->CheckMasterBCD();
    };
    // A given fnDefer takes precedence over the zero-delay single-shot timer.
    if (m_fnDefer)
        m_fnDefer(std::move(fnTask));
    else
        QTimer::singleShot(0, std::move(fnTask));
}

int32_t HardwareLineActions::BCDValue() const
{
    const HWCard& card = m_rCards[1];
    // Bounded by both the card's own line count and the array size.
    const int lines = std::min<int>(card.TotalLines, kHardwareLinesPerCard);
    int bit = 0;
    int64_t lValue = 0;
    for (int n = 1; n <= lines; ++n) {
        const HWLine& line = card.Lines[n];
        if (line.Type != hltInput || line.Action != haNetSelectMasterBCD)
            continue;
        if (line.State != 0)
            lValue |= bit < 31 ? (int64_t(1) << bit) : int64_t(std::numeric_limits<int32_t>::max());
        ++bit;
    }
    // The value never exceeds the int32 maximum, so the cast keeps it.
    return static_cast<int32_t>(std::min<int64_t>(lValue, std::numeric_limits<int32_t>::max()));
}

bool HardwareLineActions::CheckMasterBCD()
{
    // Cleared first so a change made during the selection below schedules a fresh check.
    m_bBCDCheckPending = false;
    const int32_t lValue = BCDValue();
    // When a batch clears and sets lines so that the pattern is back as it was, nothing is
    // selected.
    if (lValue == m_lLastBCD) {
        WriteDebug(QStringLiteral("Master BCD unchanged: ") + QString::number(lValue), dbmDetail);
        return false;
    }
    // Stored even when no preset matches, so returning to an earlier valid number still counts as
    // a change. Example: 3, then 0, then 3 selects preset 3 twice.
    m_lLastBCD = lValue;
    if (lValue < 1 || lValue > kMasterPresets) {
        WriteDebug(QStringLiteral("Master BCD selects no preset: ") + QString::number(lValue), dbmDetail);
        return false;
    }
    WriteDebug(QStringLiteral("Master BCD preset ") + QString::number(lValue), dbmDetail);
    // The number worked out here only decides whether the target is called.
    return m_rTargets.SelectMasterByBCD();
}
