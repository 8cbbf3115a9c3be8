/*
 * Builds the grid texts for one line from its action and numbers, and fills in a blank
 * description. GetGridinfo first normalises accessibility waits, then takes the action column's
 * text from HardwareActionLists. Next, one switch over the action sets Info1 and Info2 from the
 * line's data through the small name tables here, and forms an automatic description. Only when
 * the line's description is blank does that automatic text get written back into the line.
 */
#include "netmaster/hardware/HardwareLineInfo.h"

#include <optional>

namespace {

// Wait limits, in milliseconds, for the accessibility scan actions.
constexpr int32_t kAccessibilityMaxWait = 30000;
constexpr int32_t kAccessibilityDefaultWait = 1000;

QString Num(int32_t value)
{
    return QString::number(value);
}

// Any other value gives an empty text, so Info2 is blank and the automatic description begins with
// a blank, as in " Player 3".
QString PlayerControlText(int32_t value)
{
    switch (value) {
    case 0: return QStringLiteral("Play");
    case 1: return QStringLiteral("Pause");
    case 2: return QStringLiteral("Cue");
    case 3: return QStringLiteral("Eject");
    case 4: return QStringLiteral("Forward");
    case 5: return QStringLiteral("Rewind");
    case 240: return QStringLiteral("Preview Mode");
    default: return QString();
    }
}

// Any other value gives an empty Info2 and a description with a trailing blank, such as "Player 3
// ".
QString PlayerDisplayText(int32_t value)
{
    switch (value) {
    case 0: return QStringLiteral("Playing");
    case 1: return QStringLiteral("Cued/Paused");
    case 2: return QStringLiteral("During Intro");
    case 3: return QStringLiteral("After Extro");
    case 4: return QStringLiteral("Cued/Paused/Extro flashing");
    case 5: return QStringLiteral("Playing/Extro flashing");
    default: return QString();
    }
}

// Values outside 1 to 6 give an empty Info1 and an empty automatic description.
QString AccessibilityText(int32_t value)
{
    switch (value) {
    case 1: return QStringLiteral("Auralith AutoScan");
    case 2: return QStringLiteral("Auralith UserScan");
    case 3: return QStringLiteral("Auralith UserScan Scan");
    case 4: return QStringLiteral("Auralith UserScan Play");
    case 5: return QStringLiteral("Auralith Step Forward");
    case 6: return QStringLiteral("Auralith Step Backward");
    default: return QString();
    }
}

// Values 1 to 3 are the scan modes that use the wait in ActionData(2); values 4 to 6 show no wait.
bool ScansWithWait(int32_t value)
{
    return value >= 1 && value <= 3;
}

void NormaliseAccessibility(HWLine& line)
{
    // The cap runs first and the default second. Example: (2, 0) becomes (2, 1000), (2, 50000)
    // becomes (2, 30000), and (5, 0) stays as it is.
    if (line.ActionData[2] > kAccessibilityMaxWait)
        line.ActionData[2] = kAccessibilityMaxWait;
    if (ScansWithWait(line.ActionData[1]) && line.ActionData[2] == 0)
        line.ActionData[2] = kAccessibilityDefaultWait;
}

} // namespace

HardwareLineInfo GetGridinfo(HWLine& Line, const HardwareActionFlags& Flags)
{
    // The line itself is changed before any text is read, so Info2 shows the corrected wait.
    if (Line.Action == haAccessibility)
        NormaliseAccessibility(Line);

    // Any type other than input counts as output in the texts below.
    const bool input = Line.Type == hltInput;
    const int32_t data1 = Line.ActionData[1];
    const int32_t data2 = Line.ActionData[2];
    HardwareLineInfo info;
    info.Action = HardwareActionLists::ActionText(Line.Action, Line.Type, Flags);
    // Left unset only for "(Not assigned)" and for codes outside the vocabulary, so their
    // descriptions are never filled in.
    std::optional<QString> automatic;

    switch (Line.Action) {
    case haICTrigger:
    case haICDisplay:
        info.Info1 = QStringLiteral("Instant Cart ") + Num(data1);
        automatic =
            (Line.Action == haICTrigger ? QStringLiteral("IC Trigger ") : QStringLiteral("IC Display ")) + Num(data1);
        break;
    case haPlayerControl:
        info.Info1 = QStringLiteral("Cart Player ") + Num(data1);
        info.Info2 = PlayerControlText(data2);
        automatic = info.Info2 + QStringLiteral(" Player ") + Num(data1);
        break;
    case haPlayerDisplay:
        info.Info1 = QStringLiteral("Cart Player ") + Num(data1);
        info.Info2 = PlayerDisplayText(data2);
        automatic = QStringLiteral("Player ") + Num(data1) + QStringLiteral(" ") + info.Info2;
        break;
    case haLogOther:
        // The playout flag is tested first, so with both flags set a value of 1 reads as "Log -
        // Go". Unmatched values leave Info1 empty, and the automatic description is then empty
        // too.
        if (data1 == 1 && Flags.EnableVelmarSettings)
            info.Info1 = QStringLiteral("Log - Go");
        else if (data1 == 1 && Flags.EnableVelmarNetworkSettings)
            info.Info1 = QStringLiteral("VelNet:Play Adverts");
        else if (data1 == 2 && Flags.EnableVelmarSettings)
            info.Info1 = QStringLiteral("Log - SegEdit");
        else if (data1 == 3 && Flags.EnableVelmarSettings)
            info.Info1 = QStringLiteral("Log - Jump Home");
        automatic = info.Info1;
        break;
    case haSetTime:
        info.Info1 = QStringLiteral("offset: ") + Num(data1);
        info.Info2 = data2 != 0 ? QStringLiteral("Set on Clear") : QStringLiteral("Set on Activate");
        automatic = QStringLiteral("Set Time");
        break;
    case haCartControl:
        // Only 0 and 2 have names. Any other value leaves Info1 empty, so the description begins
        // with a blank, such as " 17".
        info.Info1 = data1 == 0 ? QStringLiteral("Play Cart") : data1 == 2 ? QStringLiteral("Cue Cart") : QString();
        info.Info2 = QStringLiteral("Cart: ") + Num(data2);
        automatic = info.Info1 + QStringLiteral(" ") + Num(data2);
        break;
    case haOnAirControl:
        // Value 1 has a text in both directions and value 2 only on inputs; anything else stays
        // blank.
        if (data1 == 1)
            info.Info1 = input ? QStringLiteral("Take Control") : QStringLiteral("Has Control");
        else if (data1 == 2 && input)
            info.Info1 = QStringLiteral("Release Control");
        automatic = info.Info1;
        break;
    case haLogSetMode:
        switch (data1) {
        case 1: info.Info1 = QStringLiteral("Standby"); break;
        case 2: info.Info1 = QStringLiteral("Live Assist"); break;
        case 3: info.Info1 = QStringLiteral("Auto-Mation"); break;
        case 4: info.Info1 = QStringLiteral("Auto-Fade"); break;
        // 255 reads differently by direction: a command on an input and a state on an output.
        case 255: info.Info1 = input ? QStringLiteral("Use Log Mode") : QStringLiteral("Running"); break;
        default: break;
        }
        // An unknown mode still gives "Log - " with nothing after it.
        automatic = QStringLiteral("Log - ") + info.Info1;
        break;
    case haCommand:
        info.Info1 = Line.StringData[1];
        automatic = QStringLiteral("Command: ") + info.Info1;
        break;
    case haAccessibility:
        info.Info1 = AccessibilityText(data1);
        if (ScansWithWait(data1))
            info.Info2 = Num(data2) + QStringLiteral(" ms");
        automatic = info.Info1;
        break;
    case haMiscInput:
        switch (data1) {
        case 1: info.Info1 = QStringLiteral("Exit Looping Carts"); break;
        case 2: info.Info1 = QStringLiteral("Generate Rec Logs"); break;
        case 3: info.Info1 = QStringLiteral("VelNet:Ignore RS232 Cmds"); break;
        case 4: info.Info1 = QStringLiteral("'Tag' all Playing Audio"); break;
        default: break;
        }
        automatic = info.Info1;
        break;
    // These actions have no info texts; only their description is set.
    case haNetOnAirMaster: automatic = QStringLiteral("VelNet:Velmar Master"); break;
    case haNetSelectMaster:
        info.Info1 = Line.StringData[1];
        automatic = QStringLiteral("Master: ") + info.Info1;
        break;
    case haNetSelectMasterBCD: automatic = QStringLiteral("VelNet:Sel Master (BCD)"); break;
    case haMiscOutput:
        switch (data1) {
        case 1: info.Info1 = QStringLiteral("Heartbeat Pulse"); break;
        case 2: info.Info1 = QStringLiteral("Audio Run Ended"); break;
        case 3: info.Info1 = QStringLiteral("Audio Running"); break;
        default: break;
        }
        automatic = info.Info1;
        break;
    case haNetPlayGroup:
        info.Info1 = QStringLiteral("Group : ") + Num(data1);
        automatic = QStringLiteral("VelNet:Play Group ") + Num(data1);
        break;
    case haNetGroupActive:
        info.Info1 = QStringLiteral("Group : ") + Num(data1);
        automatic = QStringLiteral("VelNet:Group ") + Num(data1) + QStringLiteral(" Active");
        break;
    case haNetKillAllAudio: automatic = QStringLiteral("VelNet:Kill all Audio"); break;
    default: break; // "(Not assigned)" and codes outside the vocabulary
    }

    // A description made only of blanks counts as blank and is replaced; any other description is
    // kept.
    if (automatic && Line.Description.trimmed().isEmpty())
        Line.Description = *automatic;
    // The stored description may keep surrounding blanks, but the grid always gets it trimmed.
    info.Description = Line.Description.trimmed();
    return info;
}
