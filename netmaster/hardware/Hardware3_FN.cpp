// The card table's profile store and the line counts of each card type.

#include "netmaster/hardware/Hardware3_FN.h"
#include "netmaster/hardware/DioDriver.h"
#include "netmaster/hardware/HardwareReports.h"
#include "netmaster/hardware/JoystickDriver.h"

#include "common/DebugLog.h"
#include "common/ProblemReport.h"
#include "common/helpers/NameCheck.h"
#include "common/helpers/OverridePointer.h"
#include "common/helpers/RegistryStore.h"

#include <algorithm>
#include <optional>

namespace {

// Profile keys are built by appending the profile name directly to this prefix, which is why it
// ends in a backslash. CardKey and LineKey then nest under that, for example
// <prefix>Studio\Card1\Line3.
const QString kProfilesKey = QStringLiteral("SOFTWARE\\Quendra\\Hardware\\Profiles\\");

// Spells a flag for the opening log line of ReadHardwareSettings.
QString BoolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// Store access that never lets a bad value or a failed write pass silently:
// a stored value that cannot be read gives the default with a log line; a
// failed write is logged and remembered.
class ProfileStore
{
public:
    // Reads the value twice. The string read tells an absent value apart from one that is present
    // but not a number. An absent value gives the default silently; a stored "abc" gives the
    // default and a log line that quotes the raw text.
    int32_t ReadLong(const QString& key, const QString& name, int32_t defaultValue) const
    {
        const std::optional<QString> raw = m_Store.ReadString(RegistryHive::Machine, key, name);
        if (!raw)
            return defaultValue;
        const std::optional<int32_t> value = m_Store.ReadLong(RegistryHive::Machine, key, name);
        if (!value) {
            WriteDebug(QStringLiteral("Hardware setting %1\\%2 unreadable (\"%3\"), using %4")
                           .arg(key, name, *raw)
                           .arg(defaultValue));
            return defaultValue;
        }
        return *value;
    }

    // An absent value reads as an empty string and is not logged.
    QString ReadString(const QString& key, const QString& name) const
    {
        return m_Store.ReadString(RegistryHive::Machine, key, name).value_or(QString());
    }

    // A failed write does not stop the caller's sequence: the rest are still tried, and the
    // failure shows only through AllWritten.
    void WriteLong(const QString& key, const QString& name, int32_t value)
    {
        if (!m_Store.WriteLong(RegistryHive::Machine, key, name, value))
            Failed(key, name);
    }

    void WriteString(const QString& key, const QString& name, const QString& value)
    {
        if (!m_Store.WriteString(RegistryHive::Machine, key, name, value))
            Failed(key, name);
    }

    // Removes the key together with everything stored under it. A failure is logged with "(key)"
    // in place of a value name.
    void DeleteKey(const QString& key)
    {
        if (!m_Store.DeleteKey(RegistryHive::Machine, key))
            Failed(key, QStringLiteral("(key)"));
    }

    // Once any write or delete has failed, this stays false for the store's lifetime.
    // WriteHardwareSettings makes one store per call, so it reports that call alone.
    bool AllWritten() const { return m_AllWritten; }

private:
    void Failed(const QString& key, const QString& name)
    {
        m_AllWritten = false;
        WriteDebug(QStringLiteral("Hardware setting %1\\%2 could not be written").arg(key, name));
    }

    RegistryStore m_Store;
    // Cleared by Failed and never set back to true.
    bool m_AllWritten = true;
};

// Key "K" with card 2 gives "K\Card2".
QString CardKey(const QString& key, int card)
{
    return key + QStringLiteral("\\Card") + QString::number(card);
}

QString LineKey(const QString& cardKey, int line)
{
    return cardKey + QStringLiteral("\\Line") + QString::number(line);
}

// Joystick lines default to input and every other card type to output. The read uses this as its
// default and the write uses it in its "carries nothing" test, so a line left at the default
// survives a save and a reload unchanged.
int32_t DefaultLineType(int32_t cardType)
{
    return cardType == hctJoystick ? hltInput : hltOutput;
}

// Advantech lines default to active low. The read and the write both use this test, for the same
// round-trip reason as DefaultLineType.
bool DefaultActiveLow(int32_t cardType)
{
    return cardType == hctAdvantech;
}

// Used on read for lines beyond TotalLines, so no values from an earlier profile stay in them.
// Indices 1 to 4 are cleared; element 0 of ActionData and StringData is left as it was.
void ClearLine(HWLine& line)
{
    line.Type = hltNotInUse;
    line.ActiveLow = 0;
    line.Colour = 0;
    line.Description.clear();
    line.Action = haNotAssigned;
    for (int k = 1; k <= 4; ++k) {
        line.ActionData[k] = 0;
        line.StringData[k].clear();
    }
}

// Keeps the counts inside the line table (100 lines) and the output
// bookkeeping (kHardwareOutputBytes bytes).
void BoundLineCounts(HWCard& card)
{
    // Inputs is bounded first because the PovLines limit uses it. For example, Inputs 98 with 4
    // POV lines leaves PovLines at 2. Outputs is limited to 8 lines per output byte. TotalLines is
    // not checked against the sum of the other counts.
    card.Inputs = static_cast<int16_t>(std::clamp<int>(card.Inputs, 0, kHardwareLinesPerCard));
    card.PovLines = static_cast<int16_t>(std::clamp<int>(card.PovLines, 0, kHardwareLinesPerCard - card.Inputs));
    card.Outputs = static_cast<int16_t>(std::clamp<int>(card.Outputs, 0, 8 * kHardwareOutputBytes));
    card.TotalLines = static_cast<int16_t>(std::clamp<int>(card.TotalLines, 0, kHardwareLinesPerCard));
}

// Joins the phrase and the driver text with a blank line. Each call overwrites problem, so the
// last reported problem is the one that remains.
void ReportDriverCode(const QString& phrase, int32_t code, bool silent, QString& problem)
{
    problem = ReportErrorNumber(phrase + QStringLiteral("\n\n") + GetAdvantechErrorText(code), 0, silent);
}

bool AdvantechLineCounts(HWCard& card, bool silent, QString& problem)
{
    DioDriver& driver = CurrentDioDriver();
    // A driver that failed to load is reported under the same "dio-open" key as a failed open. For
    // one card, these two failures therefore give one report between them.
    if (const int32_t loadError = driver.LoadError()) {
        HardwareReportOnce(QStringLiteral("dio-open %1").arg(card.Reference),
                           QStringLiteral("Calling the Advantech Driver"), QStringLiteral("error %1").arg(loadError),
                           silent);
        problem = QStringLiteral("There was a problem Calling the Advantech Driver (error %1)").arg(loadError);
        return false;
    }
    // A handle of 0 means nothing is open, and the close below is then skipped.
    int32_t handle = 0;
    int32_t code = driver.DeviceOpen(card.Reference, handle);
    // An absent card is reported once, here or by the hardware manager's
    // opening, not by both and not again until it has been found.
    const QString openKey = QStringLiteral("dio-open %1").arg(card.Reference);
    if (code != 0) {
        const QString context = QStringLiteral("connecting to the Advantech Card, and the error message was:\n\n") +
            GetAdvantechErrorText(code);
        HardwareReportOnce(openKey, context, QString(), silent);
        problem = QStringLiteral("There was a problem ") + context.trimmed();
        return false;
    }
    // Ends the absence report once the card has opened, so a later absence is reported again.
    HardwareReportEnded(openKey);

    bool result = true;
    DioFeatures features;
    code = driver.DeviceGetFeatures(handle, features);
    if (code != 0) {
        ReportDriverCode(QStringLiteral("getting information about the Advantech Card, and the error message was:"),
                         code, silent, problem);
        result = false;
    } else if (DioBoardUsesPortConfig(features.BoardID)) {
        std::array<int16_t, 10> ports{};
        code = driver.DioGetConfig(handle, ports);
        if (code != 0) {
            ReportDriverCode(QStringLiteral("getting information about the Advantech Card, and the error message was:"),
                             code, silent, problem);
            result = false;
        } else {
            int total = 0, inputs = 0, outputs = 0;
            for (int port = 0; port <= 2; ++port) {
                total += 8;
                switch (ports[port]) {
                case 0: inputs += 8; break;
                case 1: outputs += 8; break;
                case 3:
                case 4:
                    inputs += 4;
                    outputs += 4;
                    break;
                default: break; // 2 and unknown codes: the port is not used
                }
            }
            // The counts are changed only on success. After any driver failure the card keeps the
            // defaults that GetNumberHardwareLines set.
            card.TotalLines = static_cast<int16_t>(total);
            card.Inputs = static_cast<int16_t>(inputs);
            card.Outputs = static_cast<int16_t>(outputs);
        }
    } else {
        // Outputs are limited to the room left after inputs and to the output bytes. For example,
        // MaxDI 64 and MaxDO 64 give inputs 64, outputs min(64, min(48, 36)) = 36, and total 100.
        const int inputs = std::clamp<int>(features.MaxDIChannels, 0, kHardwareLinesPerCard);
        const int outputs = std::clamp<int>(features.MaxDOChannels, 0,
                                            std::min(8 * kHardwareOutputBytes, kHardwareLinesPerCard - inputs));
        card.Inputs = static_cast<int16_t>(inputs);
        card.Outputs = static_cast<int16_t>(outputs);
        card.TotalLines = static_cast<int16_t>(inputs + outputs);
    }

    // The close runs even after a features or config failure, so an opened handle is released. A
    // failed close replaces the problem text and makes the result false.
    if (handle != 0) {
        code = driver.DeviceClose(handle);
        if (code != 0) {
            ReportDriverCode(QStringLiteral("disconnecting from the Advantech Card, and the error message was:"), code,
                             silent, problem);
            result = false;
        }
    }
    return result;
}

} // namespace

// The empty key returned on refusal is what makes ReadHardwareSettings and WriteHardwareSettings
// return false.
QString HardwareProfileKey(const QString& ProfileName)
{
    QString reason;
    if (!IsSafeName(ProfileName, &reason)) {
        WriteDebug(QStringLiteral("HardwareProfileKey: refused profile name \"%1\": %2").arg(ProfileName, reason));
        return QString();
    }
    return kProfilesKey + ProfileName;
}

bool ReadHardwareSettings(const QString& Key, bool Silent)
{
    WriteDebug(QStringLiteral("Start ReadHardwareSettings: ") + Key + QStringLiteral(",") + BoolText(Silent),
               dbmStandard, qdIndent);
    if (Key.isEmpty()) {
        WriteDebug(QStringLiteral("Exit ReadHardwareSettings : No RegistryKey"), dbmStandard, qdOutdent);
        return false;
    }
    ProfileStore store;
    // Cards run from 1 to kHardwareCards; element 0 of the table is not used.
    for (int c = 1; c <= kHardwareCards; ++c) {
        HWCard& card = gHWCards[c];
        const QString cardKey = CardKey(Key, c);
        card.Type = store.ReadLong(cardKey, QStringLiteral("Type"), 0);
        card.Reference = store.ReadLong(cardKey, QStringLiteral("Reference"), 0);
        WriteDebug(QStringLiteral("HWCard %1: %2,%3").arg(c).arg(card.Type).arg(card.Reference));
        // Must run before the lines are read, because TotalLines and Inputs decide which lines are
        // read and, for Advantech cards, their direction. Its result is not checked, so a card
        // whose driver fails is still read using the counts it left.
        GetNumberHardwareLines(card, Silent);

        for (int n = 1; n <= kHardwareLinesPerCard; ++n) {
            HWLine& line = card.Lines[n];
            if (n > card.TotalLines) {
                ClearLine(line);
                continue;
            }
            const QString lineKey = LineKey(cardKey, n);
            if (card.Type == hctAdvantech)
                line.Type = n <= card.Inputs ? hltInput : hltOutput;
            else
                line.Type = store.ReadLong(lineKey, QStringLiteral("Type"), DefaultLineType(card.Type));
            line.Description = store.ReadString(lineKey, QStringLiteral("Description"));
            // Any nonzero stored value becomes kHardwareTrue. An absent value takes the card's
            // default, so an absent value on an Advantech line reads as active low.
            line.ActiveLow =
                store.ReadLong(lineKey, QStringLiteral("ActiveLow"), DefaultActiveLow(card.Type) ? 1 : 0) != 0
                ? kHardwareTrue
                : 0;
            line.Colour = store.ReadLong(lineKey, QStringLiteral("Colour"), 0);
            line.Action = store.ReadLong(lineKey, QStringLiteral("Action"), 0);
            for (int k = 1; k <= 4; ++k) {
                line.ActionData[k] = store.ReadLong(lineKey, QStringLiteral("ActionData%1").arg(k), 0);
                line.StringData[k] = store.ReadString(lineKey, QStringLiteral("StringData%1").arg(k));
            }
        }
    }
    WriteDebug(QStringLiteral("Finish ReadHardwareSettings"), dbmStandard, qdOutdent);
    return true;
}

bool WriteHardwareSettings(const QString& Key)
{
    // Stores the live table, and refreshes its line counts in the process.
    return WriteHardwareSettings(Key, gHWCards);
}

bool WriteHardwareSettings(const QString& Key, std::array<HWCard, kHardwareCards + 1>& Cards)
{
    WriteDebug(QStringLiteral("Start WriteHardwareSettings: ") + Key, dbmStandard, qdIndent);
    if (Key.isEmpty()) {
        WriteDebug(QStringLiteral("Exit WriteHardwareSettings : No RegistryKey"), dbmStandard, qdOutdent);
        return false;
    }
    // The busy pointer while the cards are written; the pointer is restored
    // before the outcome is logged.
    std::optional<OverridePointer> busy(std::in_place, OverridePointer::Shape::Busy);

    ProfileStore store;
    for (int c = 1; c <= kHardwareCards; ++c) {
        HWCard& card = Cards[c];
        const QString cardKey = CardKey(Key, c);
        // Removing the card key also drops the lines stored under it. The line counts of a
        // disabled card are not refreshed.
        if (card.Type == hctDisabled) {
            WriteDebug(QStringLiteral("HWCard %1: Disabled").arg(c));
            store.DeleteKey(cardKey);
            continue;
        }
        WriteDebug(QStringLiteral("HWCard %1: %2,%3").arg(c).arg(card.Type).arg(card.Reference));
        store.WriteLong(cardKey, QStringLiteral("Type"), card.Type);
        store.WriteLong(cardKey, QStringLiteral("Reference"), card.Reference);
        // Refreshes the counts from the hardware, with driver problems shown to the user, before
        // deciding which lines lie beyond TotalLines. This is why Cards is not const.
        GetNumberHardwareLines(card, false);

        for (int n = 1; n <= kHardwareLinesPerCard; ++n) {
            const HWLine& line = card.Lines[n];
            const QString lineKey = LineKey(cardKey, n);
            // A line carries nothing worth keeping when everything that tells
            // it apart reads back as its default. The direction counts too on
            // cards whose direction is stored, so a line turned against the
            // card's default survives a reload.
            const bool directionIsDefault = card.Type == hctAdvantech || line.Type == DefaultLineType(card.Type);
            // Colour, ActionData and StringData do not enter the test. A line whose only settings
            // are among these is removed, and it reads back with zeros and empty strings.
            const bool carriesNothing = (line.ActiveLow != 0) == DefaultActiveLow(card.Type) &&
                line.Action == haNotAssigned && line.Description.trimmed().isEmpty() && directionIsDefault;
            if (n > card.TotalLines || carriesNothing) {
                // A removed line key makes every value read back as its default on the next read.
                store.DeleteKey(lineKey);
                continue;
            }
            store.WriteLong(lineKey, QStringLiteral("Type"), line.Type);
            store.WriteString(lineKey, QStringLiteral("Description"), line.Description);
            // The store holds 0 or 1, and the read turns 1 back into kHardwareTrue.
            store.WriteLong(lineKey, QStringLiteral("ActiveLow"), line.ActiveLow != 0 ? 1 : 0);
            store.WriteLong(lineKey, QStringLiteral("Colour"), line.Colour);
            store.WriteLong(lineKey, QStringLiteral("Action"), line.Action);
            for (int k = 1; k <= 4; ++k)
                store.WriteLong(lineKey, QStringLiteral("ActionData%1").arg(k), line.ActionData[k]);
            for (int k = 1; k <= 4; ++k)
                store.WriteString(lineKey, QStringLiteral("StringData%1").arg(k), line.StringData[k]);
        }
    }

    // Restores the pointer before logging, as the comment above requires.
    busy.reset();
    if (!store.AllWritten())
        WriteDebug(QStringLiteral("WriteHardwareSettings: some settings were not stored"));
    WriteDebug(QStringLiteral("Finish WriteHardwareSettings"), dbmStandard, qdOutdent);
    // False when any write or delete failed, even though every other write was still attempted.
    return store.AllWritten();
}

bool GetNumberHardwareLines(HWCard& Card, bool Silent, QString* pstrProblem)
{
    QString problem;
    WriteDebug(QStringLiteral("Start GetNumberHardwareLines"), dbmStandard, qdIndent);
    bool result = true;
    switch (Card.Type) {
    case hctDisabled:
        WriteDebug(QStringLiteral("Hardware Card Type : Disabled"));
        // Every count is reset here, including PovLines.
        Card.TotalLines = Card.Inputs = Card.PovLines = Card.Outputs = 0;
        break;
    case hctRS232Controller:
        WriteDebug(QStringLiteral("Hardware Card Type : Serial"));
        Card.TotalLines = 8;
        Card.Inputs = 8;
        Card.Outputs = 8;
        break;
    case hctAdvantech:
        WriteDebug(QStringLiteral("Hardware Card Type : Advantech"));
        // These counts stand when Reference is negative, or when the driver fails before it
        // reports any counts.
        Card.TotalLines = 32;
        Card.Inputs = 16;
        Card.Outputs = 16;
        if (Card.Reference >= 0)
            result = AdvantechLineCounts(Card, Silent, problem);
        break;
    case hctJoystick: {
        WriteDebug(QStringLiteral("Hardware Card Type : Joystick"));
        // These four inputs stand when GetDevCaps returns nonzero. On success, a four-direction
        // POV adds 4 lines and the buttons are limited so the sum stays within the line table. For
        // example, 12 buttons with POV give Inputs 12, PovLines 4 and TotalLines 16.
        Card.TotalLines = 4;
        Card.Inputs = 4;
        Card.PovLines = 0;
        Card.Outputs = 0;
        JoystickCaps caps;
        if (CurrentJoystickDriver().GetDevCaps(Card.Reference, caps) == 0) {
            const int16_t povLines = (caps.Caps & kJoyCapsPov4Dir) ? 4 : 0;
            const int buttons = std::clamp<int>(caps.NumButtons, 0, kHardwareLinesPerCard - povLines);
            Card.Inputs = static_cast<int16_t>(buttons);
            Card.PovLines = povLines;
            Card.TotalLines = static_cast<int16_t>(buttons + povLines);
        }
        break;
    }
    // An unknown type's counts are not reset here; they are only bounded below.
    default: result = false; break;
    }
    // Applied on every branch, including those that set fixed counts.
    BoundLineCounts(Card);
    if (pstrProblem)
        *pstrProblem = problem;
    WriteDebug(QStringLiteral("Finish GetNumberHardwareLines"), dbmStandard, qdOutdent);
    return result;
}

QString GetAdvantechErrorText(int32_t ErrorCode)
{
    // At most 80 characters are taken, and anything from the first NUL onward is dropped before
    // trimming.
    QString text = CurrentDioDriver().GetErrorMessage(ErrorCode).left(80);
    const int nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    text = text.trimmed();
    if (ErrorCode == 4122)
        text += QStringLiteral(" (this usually means the Advantech card cannot be found)");
    return text;
}
