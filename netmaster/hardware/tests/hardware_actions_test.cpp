// The line-action vocabulary: names, info texts and automatic descriptions of
// every action code, the action and option lists with their first selection,
// and what choosing an action or option or typing a value stores.

#include "netmaster/hardware/HardwareActionLists.h"
#include "netmaster/hardware/HardwareLineEdits.h"
#include "netmaster/hardware/HardwareLineInfo.h"

#include <gtest/gtest.h>

namespace {

// Judging by what each pair unlocks below, the first flag enables the playout entries (IC, Log,
// On-Air) and the second the network ones (VelNet, Command, Cart Control); kNone shows which
// entries need neither.
const HardwareActionFlags kNetwork{false, true};
const HardwareActionFlags kPlayout{true, false};
const HardwareActionFlags kBoth{true, true};
const HardwareActionFlags kNone{false, false};

// Builds a line with just the fields the action vocabulary reads: the direction, the code, the two
// numbers in ActionData[1] and [2] and the text in StringData[1]; index 0 of both arrays is left
// at its default.
HWLine Line(int32_t type, int32_t action, int32_t data1 = 0, int32_t data2 = 0, const QString& text1 = {})
{
    HWLine line;
    line.Type = type;
    line.Action = action;
    line.ActionData[1] = data1;
    line.ActionData[2] = data2;
    line.StringData[1] = text1;
    return line;
}

// Reduces an option list to its display texts, in order, so a whole list can be compared with one
// EXPECT_EQ.
QStringList Texts(const HardwareOptionList& list)
{
    QStringList texts;
    for (const auto& entry : list)
        texts << entry.Text;
    return texts;
}

// Reduces an option list to its stored values, in order; these are what a line keeps, and they
// need not match positions.
std::vector<int32_t> Values(const HardwareOptionList& list)
{
    std::vector<int32_t> values;
    for (const auto& entry : list)
        values.push_back(entry.Value);
    return values;
}

} // namespace

// Every code of the vocabulary (and two outside it): the action column, the
// two info columns and the description a blank line gets.
TEST(HardwareActionInfo, EveryCodeDrawsItsTextsAndDescription)
{
    // One line drawn in the grid: what the action column and the two info columns show, and the
    // description produced when the line has none.
    struct Row
    {
        const char* name;
        HWLine line;
        HardwareActionFlags flags;
        QString action, info1, info2, description;
    };
    // Codes outside the vocabulary, such as 7 and 999, draw as not assigned. Code 5 depends on the
    // flags: playout alone or both draw Log - Other, network alone draws the VelNet adverts entry,
    // and no flags leave every column blank. Player display states are found by value, not
    // position: 4 draws the fourth text and 5 the second. Data outside an option list, like player
    // control 9, leaves its info column blank. Set Time always describes itself as Set Time, and a
    // blank Sel Master text gives "Master:" with no trailing blank.
    const std::vector<Row> rows = {
        {"not assigned", Line(hltInput, 0, 3, 4), kNetwork, "(Not assigned)", "", "", ""},
        {"unknown code", Line(hltInput, 7, 1, 1), kNetwork, "(Not assigned)", "", "", ""},
        {"unknown high code", Line(hltOutput, 999, 1), kBoth, "(Not assigned)", "", "", ""},
        {"IC trigger", Line(hltInput, 1, 4), kPlayout, "IC Trigger", "Instant Cart 4", "", "IC Trigger 4"},
        {"IC display", Line(hltOutput, 2, 10), kPlayout, "IC Display", "Instant Cart 10", "", "IC Display 10"},
        {"player control pause", Line(hltInput, 3, 3, 1), kNetwork, "Player Control", "Cart Player 3", "Pause",
         "Pause Player 3"},
        {"player control forward", Line(hltInput, 3, 2, 4), kNetwork, "Player Control", "Cart Player 2", "Forward",
         "Forward Player 2"},
        {"player control rewind", Line(hltInput, 3, 2, 5), kNetwork, "Player Control", "Cart Player 2", "Rewind",
         "Rewind Player 2"},
        {"player control preview", Line(hltInput, 3, 1, 240), kNetwork, "Player Control", "Cart Player 1",
         "Preview Mode", "Preview Mode Player 1"},
        {"player control off list", Line(hltInput, 3, 3, 9), kNetwork, "Player Control", "Cart Player 3", "",
         "Player 3"},
        {"player display playing", Line(hltOutput, 4, 2, 0), kNetwork, "Player Display", "Cart Player 2", "Playing",
         "Player 2 Playing"},
        {"player display extro", Line(hltOutput, 4, 5, 4), kNetwork, "Player Display", "Cart Player 5",
         "Cued/Paused/Extro flashing", "Player 5 Cued/Paused/Extro flashing"},
        {"player display 5", Line(hltOutput, 4, 1, 5), kNetwork, "Player Display", "Cart Player 1",
         "Playing/Extro flashing", "Player 1 Playing/Extro flashing"},
        {"log other, playout", Line(hltInput, 5, 1), kPlayout, "Log - Other", "Log - Go", "", "Log - Go"},
        {"log other, both", Line(hltInput, 5, 1), kBoth, "Log - Other", "Log - Go", "", "Log - Go"},
        {"log other, network", Line(hltInput, 5, 1), kNetwork, "VelNet:Adverts", "VelNet:Play Adverts", "",
         "VelNet:Play Adverts"},
        {"log other 2, network", Line(hltInput, 5, 2), kNetwork, "VelNet:Adverts", "", "", ""},
        {"log other 3, playout", Line(hltInput, 5, 3), kPlayout, "Log - Other", "Log - Jump Home", "",
         "Log - Jump Home"},
        {"log other, no flags", Line(hltInput, 5, 1), kNone, "", "", "", ""},
        {"set time on activate", Line(hltInput, 6, -30, 0), kNetwork, "Set Time", "offset: -30", "Set on Activate",
         "Set Time"},
        {"set time on clear", Line(hltInput, 6, 5, 7), kNetwork, "Set Time", "offset: 5", "Set on Clear", "Set Time"},
        {"cart control cue", Line(hltInput, 64, 2, 7), kNetwork, "Cart Control", "Cue Cart", "Cart: 7", "Cue Cart 7"},
        {"cart control play", Line(hltInput, 64, 0, 12), kNetwork, "Cart Control", "Play Cart", "Cart: 12",
         "Play Cart 12"},
        {"on-air take", Line(hltInput, 80, 1), kPlayout, "On-Air Control", "Take Control", "", "Take Control"},
        {"on-air release", Line(hltInput, 80, 2), kPlayout, "On-Air Control", "Release Control", "", "Release Control"},
        {"on-air has control", Line(hltOutput, 80, 1), kPlayout, "On-Air Control", "Has Control", "", "Has Control"},
        {"on-air output 2", Line(hltOutput, 80, 2), kPlayout, "On-Air Control", "", "", ""},
        {"log mode input", Line(hltInput, 96, 255), kPlayout, "Log - Set Mode", "Use Log Mode", "",
         "Log - Use Log Mode"},
        {"log mode output", Line(hltOutput, 96, 255), kPlayout, "Disp Log Mode", "Running", "", "Log - Running"},
        {"log mode auto-fade", Line(hltOutput, 96, 4), kPlayout, "Disp Log Mode", "Auto-Fade", "", "Log - Auto-Fade"},
        {"command", Line(hltInput, 112, 0, 0, "NEXT"), kNetwork, "Command", "NEXT", "", "Command: NEXT"},
        {"accessibility step", Line(hltInput, 128, 5, 0), kNetwork, "Accessibility", "Auralith Step Forward", "",
         "Auralith Step Forward"},
        {"accessibility scan", Line(hltInput, 128, 1, 250), kNetwork, "Accessibility", "Auralith AutoScan", "250 ms",
         "Auralith AutoScan"},
        {"misc ignore", Line(hltInput, 144, 3), kNone, "Miscellaneous", "VelNet:Ignore RS232 Cmds", "",
         "VelNet:Ignore RS232 Cmds"},
        {"misc tag", Line(hltInput, 144, 4), kNetwork, "Miscellaneous", "'Tag' all Playing Audio", "",
         "'Tag' all Playing Audio"},
        {"velmar master", Line(hltInput, 148, 3), kNetwork, "VelNet:Velmar Master", "", "", "VelNet:Velmar Master"},
        {"select master", Line(hltInput, 149, 0, 0, "studio2"), kNetwork, "VelNet:Sel Master", "studio2", "",
         "Master: studio2"},
        {"select master blank", Line(hltInput, 149), kNetwork, "VelNet:Sel Master", "", "", "Master:"},
        {"bcd", Line(hltInput, 150, 2), kNetwork, "VelNet:Sel Master (BCD)", "", "", "VelNet:Sel Master (BCD)"},
        {"heartbeat", Line(hltOutput, 151, 1), kNetwork, "Miscellaneous", "Heartbeat Pulse", "", "Heartbeat Pulse"},
        {"run ended", Line(hltOutput, 151, 2), kNetwork, "Miscellaneous", "Audio Run Ended", "", "Audio Run Ended"},
        {"audio running", Line(hltOutput, 151, 3), kNone, "Miscellaneous", "Audio Running", "", "Audio Running"},
        {"play group", Line(hltInput, 257, 17), kNetwork, "VelNet:Play Group", "Group : 17", "",
         "VelNet:Play Group 17"},
        {"group active", Line(hltOutput, 258, 12), kNetwork, "VelNet:Group Active", "Group : 12", "",
         "VelNet:Group 12 Active"},
        {"kill all", Line(hltInput, 272, 1), kNetwork, "VelNet:Kill all Audio", "", "", "VelNet:Kill all Audio"},
    };
    // One TEST covers every row, so SCOPED_TRACE tags each failure with the row's name.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // GetGridinfo takes the line by reference and can write to it, storing a built description
        // or a normalised wait, so each row is read through a copy of the const table entry.
        HWLine line = row.line;
        const HardwareLineInfo info = GetGridinfo(line, row.flags);
        EXPECT_EQ(info.Action, row.action);
        EXPECT_EQ(info.Info1, row.info1);
        EXPECT_EQ(info.Info2, row.info2);
        EXPECT_EQ(info.Description, row.description);
    }
}

// A generated description is written into the line only when its description is empty; the
// returned text is trimmed, while the stored one keeps the leading blank. A description already
// present is returned trimmed and left as typed. An unassigned line, whose generated description
// is empty, stays empty.
TEST(HardwareActionInfo, ADescriptionIsBuiltOnlyWhileBlankAndKeepsItsLeadingBlank)
{
    HWLine line = Line(hltInput, haPlayerControl, 3, 9);
    EXPECT_EQ(GetGridinfo(line, kNetwork).Description, QStringLiteral("Player 3"));
    EXPECT_EQ(line.Description, QStringLiteral(" Player 3")); // stored with the blank column in front

    HWLine typed = Line(hltInput, haPlayerControl, 3, 1);
    typed.Description = QStringLiteral("  Studio A  ");
    EXPECT_EQ(GetGridinfo(typed, kNetwork).Description, QStringLiteral("Studio A"));
    EXPECT_EQ(typed.Description, QStringLiteral("  Studio A  "));

    HWLine unassigned = Line(hltInput, haNotAssigned);
    GetGridinfo(unassigned, kNetwork);
    EXPECT_TRUE(unassigned.Description.isEmpty());
}

// Drawing an accessibility line rewrites its wait in ActionData[2]. For every kind, a wait above
// 30000 becomes 30000. A scan kind (1 and 2 here) with no wait gets 1000, and the step kinds (5
// and 6) keep 0 and show no wait text. The rows check both the drawn text and the number left in
// the line.
TEST(HardwareActionInfo, AccessibilityWaitsAreNormalisedInTheLine)
{
    struct Row
    {
        const char* name;
        int32_t data1, data2, keptData2;
        QString info2;
    };
    const std::vector<Row> rows = {
        {"scan without wait gets 1000", 2, 0, 1000, "1000 ms"},
        {"wait above 30000 is cut", 1, 45000, 30000, "30000 ms"},
        {"step keeps 0", 5, 0, 0, ""},
        {"step above 30000 is cut too", 6, 40000, 30000, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        HWLine line = Line(hltInput, haAccessibility, row.data1, row.data2);
        EXPECT_EQ(GetGridinfo(line, kNetwork).Info2, row.info2);
        EXPECT_EQ(line.ActionData[2], row.keptData2);
    }
}

// Action lists are built from the line direction and the flags, start with the not-assigned entry
// at code 0 and follow a fixed display order rather than code order: Command (112) precedes Cart
// Control (64) and Player Control (3). Output lists with no flags still carry Player Display and
// Miscellaneous, so those entries need neither flag.
TEST(HardwareActionLists, ActionListsFollowDirectionAndFlags)
{
    EXPECT_EQ(Texts(HardwareActionLists::ActionList(hltInput, kNetwork)),
              QStringList({"(Not assigned)", "Command", "Cart Control", "Player Control", "VelNet:Velmar Master",
                           "VelNet:Sel Master", "VelNet:Sel Master (BCD)", "VelNet:Adverts", "VelNet:Play Group",
                           "VelNet:Kill all Audio", "Set Time", "Accessibility", "Miscellaneous"}));
    EXPECT_EQ(Values(HardwareActionLists::ActionList(hltInput, kNetwork)),
              std::vector<int32_t>({0, 112, 64, 3, 148, 149, 150, 5, 257, 272, 6, 128, 144}));
    EXPECT_EQ(Texts(HardwareActionLists::ActionList(hltInput, kBoth)),
              QStringList({"(Not assigned)", "IC Trigger", "Command", "Cart Control", "Player Control",
                           "Log - Set Mode", "Log - Other", "On-Air Control", "VelNet:Velmar Master",
                           "VelNet:Sel Master", "VelNet:Sel Master (BCD)", "VelNet:Adverts", "VelNet:Play Group",
                           "VelNet:Kill all Audio", "Set Time", "Accessibility", "Miscellaneous"}));
    EXPECT_EQ(Texts(HardwareActionLists::ActionList(hltOutput, kBoth)),
              QStringList({"(Not assigned)", "IC Display", "Player Display", "Disp Log Mode", "On-Air Control",
                           "VelNet:Group Active", "Miscellaneous"}));
    EXPECT_EQ(Values(HardwareActionLists::ActionList(hltOutput, kBoth)),
              std::vector<int32_t>({0, 2, 4, 96, 80, 258, 151}));
    EXPECT_EQ(Texts(HardwareActionLists::ActionList(hltOutput, kNone)),
              QStringList({"(Not assigned)", "Player Display", "Miscellaneous"}));

    // Code 5 is listed twice with both flags; a line with code 5 opens at the first.
    const auto both = HardwareActionLists::ActionList(hltInput, kBoth);
    // ActionListSelection returns the index of the first entry with the line's code, so Log -
    // Other wins over VelNet:Adverts, which carries code 5 as well.
    EXPECT_EQ(both[HardwareActionLists::ActionListSelection(both, haLogOther)].Text, QStringLiteral("Log - Other"));
    // A code that no entry carries selects index 0, the not-assigned entry.
    EXPECT_EQ(HardwareActionLists::ActionListSelection(both, 999), 0);
}

// Each row builds the list for one info column (item 1 or 2) of an action and checks which entry a
// line opens at. In the numbered lists the entry at index n carries value n+1, so IC 4 opens at 3,
// cart player 12 at 11 and group 400 at 399. A value with no entry opens at 0, while an empty
// list, such as Kill all Audio or an unknown code, opens at -1.
TEST(HardwareActionLists, OptionListsAndTheirFirstSelection)
{
    using namespace HardwareActionLists;
    // Command texts come from the caller and appear unchanged; a command line matches them
    // ignoring case and opens at the last match. So "Next" matches "next" and "NEXT" and opens at
    // 3, while "Pause" matches none and opens at 0.
    const QStringList commands{"Start", "next", "Stop", "NEXT"};
    struct Row
    {
        const char* name;
        HWLine line;
        int item;
        HardwareActionFlags flags;
        QStringList texts; // empty: check only the count and selection
        size_t count;
        // The index the line opens at, or -1 when the list is empty.
        int selection;
    };
    // Flags change list contents: log other with network alone has only the adverts entry and with
    // no flags nothing, the playout misc list drops the RS232 entry, and the playout misc output
    // list drops Audio Running. The two log mode lists share their texts but not their values:
    // input 255 opens at Use Log Mode (1), output 4 at Auto-Fade (4).
    const std::vector<Row> rows = {
        {"IC list", Line(hltInput, 1, 4), 1, kPlayout, {}, 10, 3},
        {"cart players", Line(hltInput, 3, 12), 1, kNetwork, {}, 12, 11},
        {"player controls",
         Line(hltInput, 3, 1, 4),
         2,
         kNetwork,
         {"Play", "Pause", "Cue", "Eject", "Rewind", "Forward", "Preview Mode"},
         7,
         5},
        {"player display states",
         Line(hltOutput, 4, 1, 9),
         2,
         kNetwork,
         {"Playing", "Playing/Extro flashing", "Cued/Paused", "Cued/Paused/Extro flashing", "During Intro",
          "After Extro"},
         6,
         0},
        {"log other playout", Line(hltInput, 5, 3), 1, kBoth, {"Log Go", "Log SegEdit", "Log Jump Home"}, 3, 2},
        {"log other network", Line(hltInput, 5, 1), 1, kNetwork, {"VelNet:Play Adverts"}, 1, 0},
        {"log other no flags", Line(hltInput, 5, 1), 1, kNone, {}, 0, -1},
        {"set time clear", Line(hltInput, 6, 0, 7), 2, kNetwork, {"Set on Activate", "Set on Clear"}, 2, 1},
        {"set time activate", Line(hltInput, 6, 0, 0), 2, kNetwork, {}, 2, 0},
        {"cart control", Line(hltInput, 64, 2), 1, kNetwork, {"Play Cart", "Cue Cart"}, 2, 1},
        {"on-air input", Line(hltInput, 80, 2), 1, kPlayout, {"Take Control", "Release Control"}, 2, 1},
        {"on-air output", Line(hltOutput, 80, 2), 1, kPlayout, {"Has Control"}, 1, 0},
        {"log mode input",
         Line(hltInput, 96, 255),
         1,
         kPlayout,
         {"Standby", "Use Log Mode", "Live Assist", "Auto-Mation", "Auto-Fade"},
         5,
         1},
        {"log mode output",
         Line(hltOutput, 96, 4),
         1,
         kPlayout,
         {"Standby", "Running", "Live Assist", "Auto-Mation", "Auto-Fade"},
         5,
         4},
        {"command, last equal text", Line(hltInput, 112, 0, 0, "Next"), 1, kNetwork, commands, 4, 3},
        {"command, unknown text", Line(hltInput, 112, 0, 0, "Pause"), 1, kNetwork, commands, 4, 0},
        {"accessibility",
         Line(hltInput, 128, 6),
         1,
         kNetwork,
         {"Auralith AutoScan", "Auralith UserScan", "Auralith UserScan Scan", "Auralith UserScan Play",
          "Auralith Step Forward", "Auralith Step Backward"},
         6,
         5},
        {"misc network",
         Line(hltInput, 144, 4),
         1,
         kNetwork,
         {"Exit Looping Carts", "Generate Rec Logs", "VelNet:Ignore RS232 Cmds", "'Tag' all Playing Audio"},
         4,
         3},
        {"misc playout",
         Line(hltInput, 144, 3),
         1,
         kPlayout,
         {"Exit Looping Carts", "Generate Rec Logs", "'Tag' all Playing Audio"},
         3,
         0},
        {"misc output network",
         Line(hltOutput, 151, 2),
         1,
         kNetwork,
         {"Heartbeat pulse", "Audio Running", "Audio Run Ended"},
         3,
         2},
        {"misc output playout", Line(hltOutput, 151, 2), 1, kPlayout, {"Heartbeat pulse", "Audio Run Ended"}, 2, 1},
        {"groups", Line(hltInput, 257, 400), 1, kNetwork, {}, 400, 399},
        {"group out of list", Line(hltOutput, 258, 401), 1, kNetwork, {}, 400, 0},
        {"kill all", Line(hltInput, 272), 1, kNetwork, {}, 0, -1},
        {"unknown code column 5", Line(hltInput, 7, 1), 1, kBoth, {}, 0, -1},
        {"unknown code column 6", Line(hltInput, 7, 1), 2, kBoth, {}, 0, -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto list = OptionList(row.line.Action, row.line.Type, row.item, row.flags, commands);
        if (!row.texts.isEmpty()) {
            EXPECT_EQ(Texts(list), row.texts);
        }
        EXPECT_EQ(list.size(), row.count);
        EXPECT_EQ(OptionListSelection(list, row.line, row.item), row.selection);
    }
    // Numbered lists carry their numbers as values.
    const auto groups = OptionList(haNetPlayGroup, hltInput, 1, kNetwork, {});
    EXPECT_EQ(groups.back(), (HardwareOption{QStringLiteral("Group : 400"), 400}));
    // Player control values are not their positions: Rewind is listed fifth with value 5 and
    // Forward sixth with value 4, and Preview Mode stores 240.
    EXPECT_EQ(Values(OptionList(haPlayerControl, hltInput, 2, kNetwork, {})),
              std::vector<int32_t>({0, 1, 2, 3, 5, 4, 240}));
    // With the network flag the misc output list is ordered Heartbeat, Audio Running, Audio Run
    // Ended, so its values run 1, 3, 2.
    EXPECT_EQ(Values(OptionList(haMiscOutput, hltOutput, 1, kNetwork, {})), std::vector<int32_t>({1, 3, 2}));
}

// InfoEditor says how each info column of an action is edited: from a list, as a typed number, as
// typed text, or not at all.
TEST(HardwareActionLists, WhatEachInfoColumnEdits)
{
    using E = HardwareInfoEditor;
    struct Row
    {
        int32_t action;
        E item1, item2;
    };
    // Set Time edits its offset as a number in column 1 and picks activate or clear from a list in
    // column 2. Cart Control and Accessibility edit a number in column 2, Sel Master takes text,
    // and Velmar Master and the BCD entry edit nothing. An unknown code such as 99 gets a list in
    // both columns.
    const std::vector<Row> rows = {
        {0, E::None, E::None},   {1, E::List, E::None},   {2, E::List, E::None},   {3, E::List, E::List},
        {4, E::List, E::List},   {5, E::List, E::None},   {6, E::Number, E::List}, {64, E::List, E::Number},
        {80, E::List, E::None},  {96, E::List, E::None},  {112, E::List, E::None}, {128, E::List, E::Number},
        {144, E::List, E::None}, {148, E::None, E::None}, {149, E::Text, E::None}, {150, E::None, E::None},
        {151, E::List, E::None}, {257, E::List, E::None}, {258, E::List, E::None}, {272, E::List, E::None},
        {99, E::List, E::List},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.action);
        EXPECT_EQ(HardwareActionLists::InfoEditor(row.action, 1), row.item1);
        EXPECT_EQ(HardwareActionLists::InfoEditor(row.action, 2), row.item2);
    }
}

// ChooseAction applies the code to every selected line, empties its description and gives each
// line a default number that depends on its place in the selection.
TEST(HardwareLineEdits, ChoosingAnActionSetsItsDefaultsByPosition)
{
    std::vector<HWLine> lines(12);
    lines[3].ActionData[1] = 7; // already set: kept, still counts as a position
    HardwareSelection selection;
    for (auto& line : lines) {
        line.Type = hltInput;
        line.Description = QStringLiteral("old");
        selection.push_back(&line);
    }
    HardwareLineEdits::ChooseAction(selection, haICTrigger);
    std::vector<int32_t> got;
    for (const auto& line : lines) {
        got.push_back(line.ActionData[1]);
        EXPECT_EQ(line.Action, haICTrigger);
        EXPECT_TRUE(line.Description.isEmpty());
    }
    // IC Trigger numbers wrap after 10, the size of the IC list, so the 11th and 12th lines get 1
    // and 2. The 4th line keeps its 7, yet the 5th still gets 5 because positions count every
    // line.
    EXPECT_EQ(got, std::vector<int32_t>({1, 2, 3, 7, 5, 6, 7, 8, 9, 10, 1, 2}));
}

// Each row puts one line at a given place in a selection and checks all five ActionData slots and
// the four texts after choosing an action. Numbered actions wrap: player control's 13th line gets
// 1, groups' 401st gets 1, and log mode's 5th gets 1 while its 3rd gets 3. Log other turns 0 and
// any value above 1 into 1 but keeps a negative one. Cart Control fills slot 2 only when it is 0,
// and Set Time zeroes every number. Among these rows only not assigned empties the texts.
TEST(HardwareLineEdits, DefaultsOfEachAction)
{
    struct Row
    {
        const char* name;
        int32_t action;
        int position; // the line's place in a selection
        std::array<int32_t, 5> before;
        std::array<int32_t, 5> after;
        bool textsEmptied;
    };
    const std::vector<Row> rows = {
        {"not assigned clears all", 0, 1, {0, 4, 5, 6, 7}, {0, 0, 0, 0, 0}, true},
        {"player control 13th gets 1", 3, 13, {0, 0, 2, 0, 0}, {0, 1, 2, 0, 0}, false},
        {"player display 12th gets 12", 4, 12, {0, 0, 0, 0, 0}, {0, 12, 0, 0, 0}, false},
        {"log other above 1 becomes 1", 5, 1, {0, 3, 0, 0, 0}, {0, 1, 0, 0, 0}, false},
        {"log other unset becomes 1", 5, 2, {0, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, false},
        {"log other negative kept", 5, 1, {0, -2, 0, 0, 0}, {0, -2, 0, 0, 0}, false},
        {"set time clears numbers", 6, 1, {0, 9, 8, 7, 6}, {0, 0, 0, 0, 0}, false},
        {"cart control sets cart 1", 64, 1, {0, 2, 0, 0, 0}, {0, 2, 1, 0, 0}, false},
        {"cart control keeps cart", 64, 1, {0, 0, 9, 0, 0}, {0, 0, 9, 0, 0}, false},
        {"on-air unset becomes 1", 80, 3, {0, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, false},
        {"log mode 5th gets 1", 96, 5, {0, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, false},
        {"log mode 3rd gets 3", 96, 3, {0, 0, 0, 0, 0}, {0, 3, 0, 0, 0}, false},
        {"accessibility unset 1", 128, 2, {0, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, false},
        {"misc input unset 1", 144, 2, {0, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, false},
        {"misc output keeps 2", 151, 1, {0, 2, 0, 0, 0}, {0, 2, 0, 0, 0}, false},
        {"play group 401st gets 1", 257, 401, {0, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, false},
        {"group active 400th gets 400", 258, 400, {0, 0, 0, 0, 0}, {0, 400, 0, 0, 0}, false},
        {"command keeps data", 112, 1, {0, 5, 6, 0, 0}, {0, 5, 6, 0, 0}, false},
        {"select master keeps data", 149, 1, {0, 5, 0, 0, 0}, {0, 5, 0, 0, 0}, false},
        {"kill all keeps data", 272, 1, {0, 5, 0, 0, 0}, {0, 5, 0, 0, 0}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The line under test is the last of position default lines, so its place in the selection
        // equals position.
        std::vector<HWLine> lines(row.position);
        HardwareSelection selection;
        for (auto& line : lines)
            selection.push_back(&line);
        HWLine& line = lines.back();
        line.ActionData = row.before;
        // Every text starts non-empty so the row can see whether choosing the action empties it.
        for (int k = 1; k <= 4; ++k)
            line.StringData[k] = QStringLiteral("text");
        HardwareLineEdits::ChooseAction(selection, row.action);
        EXPECT_EQ(line.Action, row.action);
        EXPECT_EQ(line.ActionData, row.after);
        for (int k = 1; k <= 4; ++k)
            EXPECT_EQ(line.StringData[k], row.textsEmptied ? QString() : QStringLiteral("text"));
    }
}

// ChooseOption hands the chosen entry to each selected line, which reads it by its own action. The
// group line stores the value 12 in ActionData[1], while the command line stores the text in
// StringData[1] and leaves its number at 0. Both typed descriptions are emptied.
TEST(HardwareLineEdits, AnOptionGoesToEverySelectedLineByItsOwnAction)
{
    HWLine command = Line(hltInput, haCommand);
    HWLine group = Line(hltInput, haNetPlayGroup, 3);
    command.Description = group.Description = QStringLiteral("typed");
    HardwareLineEdits::ChooseOption({&group, &command}, 1, {QStringLiteral("Group : 12"), 12});
    EXPECT_EQ(group.ActionData[1], 12);
    EXPECT_EQ(command.StringData[1], QStringLiteral("Group : 12"));
    EXPECT_EQ(command.ActionData[1], 0);
    EXPECT_TRUE(group.Description.isEmpty());
    EXPECT_TRUE(command.Description.isEmpty());

    HardwareLineEdits::ChooseOption({&group}, 5, {QStringLiteral("x"), 9}); // no such item
    EXPECT_EQ(group.ActionData[1], 12);
}

TEST(HardwareLineEdits, TypedNumbersAreTheLeadingNumberRoundedHalfToEven)
{
    struct Row
    {
        const char* text;
        int32_t value;
    };
    const std::vector<Row> rows = {
        {"2.5", 2},
        {"3.5", 4},
        {"abc", 0},
        {"", 0},
        {"  42", 42},
        {"-7", -7},
        {"+8", 8},
        {"-2.5", -2},
        {"2.51", 3},
        {"12abc", 12},
        {".5", 0},
        {"1.5", 2},
        {"1e3", 1000},
        {"1e", 1},
        {"-", 0},
        {"99999999999", INT32_MAX},
        {"-99999999999", INT32_MIN},
        {"1e999", INT32_MAX},
        {"1e-999", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(HardwareLineEdits::TypedNumber(QString::fromLatin1(row.text)), row.value);
    }
}

// TypeNumber stores the number into the given column of every selected line. Only Set Time offsets
// are held to -32768..32767, so 100000 becomes 32767 and -40000 becomes -32768, while Cart Control
// keeps 100000 and 70000. TypeText trims the text before storing it and empties the typed
// description.
TEST(HardwareLineEdits, TypingStoresIntoTheSelectionAndBoundsTheSetTimeOffset)
{
    HWLine setTime = Line(hltInput, haSetTime);
    HWLine cart = Line(hltInput, haCartControl);
    HardwareLineEdits::TypeNumber({&setTime, &cart}, 1, u"100000");
    EXPECT_EQ(setTime.ActionData[1], 32767);
    EXPECT_EQ(cart.ActionData[1], 100000);
    HardwareLineEdits::TypeNumber({&setTime}, 1, u"-40000");
    EXPECT_EQ(setTime.ActionData[1], -32768);
    HardwareLineEdits::TypeNumber({&setTime}, 1, u"-90");
    EXPECT_EQ(setTime.ActionData[1], -90);
    HardwareLineEdits::TypeNumber({&cart}, 2, u"70000");
    EXPECT_EQ(cart.ActionData[2], 70000);

    HWLine master = Line(hltInput, haNetSelectMaster);
    master.Description = QStringLiteral("typed");
    HardwareLineEdits::TypeText({&master}, 1, QStringLiteral("  studio 2 "));
    EXPECT_EQ(master.StringData[1], QStringLiteral("studio 2"));
    EXPECT_TRUE(master.Description.isEmpty());
}
