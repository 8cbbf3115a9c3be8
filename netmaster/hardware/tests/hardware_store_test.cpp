// The profile store of the card table: what survives a write and a read,
// what a write removes, and how bad keys and bad values are handled.

#include "netmaster/hardware/tests/HardwareTestSupport.h"

#include "common/helpers/RegistryStore.h"

#include <QStringList>

namespace {

// The key that HardwareProfileKey gives for the profile "Studio A"; every test here writes and
// reads under it.
const QString kKey = QStringLiteral("SOFTWARE\\Quendra\\Hardware\\Profiles\\Studio A");

// Gives a fresh store handle per call, used to look at the stored keys directly rather than
// through the card table.
RegistryStore Store()
{
    return RegistryStore();
}

// Builds the key of one line as Card<card>\Line<line> under the profile key.
bool LineKeyExists(int card, int line)
{
    return Store().KeyExists(RegistryHive::Machine, kKey + QStringLiteral("\\Card%1\\Line%2").arg(card).arg(line));
}

// Sets only the fields the round trip compares; every other field keeps HWLine's defaults.
HWLine MakeLine(int32_t type, const QString& description, int32_t action, int32_t data1 = 0, int16_t activeLow = 0,
                int32_t colour = 0, const QString& string1 = QString())
{
    HWLine line;
    line.Type = type;
    line.Description = description;
    line.Action = action;
    line.ActionData[1] = data1;
    line.ActiveLow = activeLow;
    line.Colour = colour;
    line.StringData[1] = string1;
    return line;
}

} // namespace

// One row per line of a saved profile: what is set before the write, whether
// its key is kept, and what a read gives back.
struct LineRoundTrip
{
    const char* name;
    int card;
    int line;
    HWLine written;
    // Whether the write leaves the line's own key in the store; a line with nothing beyond its
    // defaults gets none.
    bool keyKept;
    // What the table holds after it is cleared and read again; for a removed key this is the
    // card's default line.
    HWLine readBack;
};

TEST_F(HardwareTest, ProfileRoundTripKeepsWhatMattersAndRemovesEmptyLines)
{
    gHWCards[1].Type = hctRS232Controller;
    gHWCards[1].Reference = 4;
    gHWCards[2].Type = hctAdvantech;
    gHWCards[2].Reference = -1; // 32 lines, 16 in, 16 out, no driver
    gHWCards[3].Type = hctJoystick;
    gHWCards[3].Reference = 0; // the simulator has no joystick: 4 buttons

    const HWLine inputDefault = MakeLine(hltInput, {}, 0);
    const HWLine outputDefault = MakeLine(hltOutput, {}, 0);
    const std::vector<LineRoundTrip> rows = {
        {"serial line with description and action", 1, 1,
         MakeLine(hltOutput, "Heartbeat", haMiscOutput, 1, 0, 255, "x"), true,
         MakeLine(hltOutput, "Heartbeat", haMiscOutput, 1, 0, 255, "x")},
        {"serial line turned into an input, nothing else", 1, 2, MakeLine(hltInput, {}, 0), true,
         MakeLine(hltInput, {}, 0)},
        {"serial line with only colour and data", 1, 3, MakeLine(hltOutput, "  ", 0, 7, 0, 99, "kept?"), false,
         outputDefault},
        {"serial line active low only", 1, 4, MakeLine(hltOutput, {}, 0, 0, kHardwareTrue), true,
         MakeLine(hltOutput, {}, 0, 0, kHardwareTrue)},
        {"advantech line at its defaults (active low)", 2, 1, MakeLine(hltInput, {}, 0, 0, kHardwareTrue), false,
         MakeLine(hltInput, {}, 0, 0, kHardwareTrue)},
        {"advantech input with an action keeps its data", 2, 5,
         MakeLine(hltInput, {}, haNetPlayGroup, 12, kHardwareTrue), true,
         MakeLine(hltInput, {}, haNetPlayGroup, 12, kHardwareTrue)},
        {"advantech line 17 is an output whatever was set", 2, 17,
         MakeLine(hltInput, "Group 3", haNetGroupActive, 3, 0), true,
         MakeLine(hltOutput, "Group 3", haNetGroupActive, 3, 0)},
        {"joystick line turned into an output", 3, 2, MakeLine(hltOutput, {}, 0), true, MakeLine(hltOutput, {}, 0)},
        {"joystick line at its defaults", 3, 3, inputDefault, false, inputDefault},
        {"line beyond the card's lines", 1, 9, MakeLine(hltOutput, "beyond", haMiscOutput, 1), false, HWLine{}},
    };
    for (const auto& row : rows)
        gHWCards[row.card].Lines[row.line] = row.written;

    ASSERT_TRUE(WriteHardwareSettings(kKey));
    // Clearing the whole table makes the read restore every card and line from the store alone.
    gHWCards = {};
    ASSERT_TRUE(ReadHardwareSettings(kKey, true));

    EXPECT_EQ(gHWCards[1].Type, hctRS232Controller);
    EXPECT_EQ(gHWCards[1].Reference, 4);
    EXPECT_EQ(gHWCards[2].Reference, -1);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Key presence is checked in the store itself; the fields are checked in the table the
        // read filled.
        EXPECT_EQ(LineKeyExists(row.card, row.line), row.keyKept);
        const HWLine& got = gHWCards[row.card].Lines[row.line];
        EXPECT_EQ(got.Type, row.readBack.Type);
        EXPECT_EQ(got.Description, row.readBack.Description);
        EXPECT_EQ(got.Action, row.readBack.Action);
        EXPECT_EQ(got.ActionData[1], row.readBack.ActionData[1]);
        EXPECT_EQ(got.ActiveLow, row.readBack.ActiveLow);
        EXPECT_EQ(got.Colour, row.readBack.Colour);
        EXPECT_EQ(got.StringData[1], row.readBack.StringData[1]);
    }
}

TEST_F(HardwareTest, SavingADisabledCardRemovesItsWholeKey)
{
    gHWCards[2].Type = hctRS232Controller;
    // A line with an action gives card 2 a stored line key.
    gHWCards[2].Lines[1] = MakeLine(hltOutput, "Tally", haMiscOutput, 1);
    ASSERT_TRUE(WriteHardwareSettings(kKey));
    ASSERT_TRUE(LineKeyExists(2, 1));

    // Writing again with the card disabled removes the whole Card2 key, not just its lines.
    gHWCards[2].Type = hctDisabled;
    ASSERT_TRUE(WriteHardwareSettings(kKey));
    EXPECT_FALSE(Store().KeyExists(RegistryHive::Machine, kKey + QStringLiteral("\\Card2")));

    gHWCards = {};
    ASSERT_TRUE(ReadHardwareSettings(kKey, true));
    // Reading back gives a disabled card with no lines and cleared line settings.
    EXPECT_EQ(gHWCards[2].Type, hctDisabled);
    EXPECT_EQ(gHWCards[2].TotalLines, 0);
    EXPECT_EQ(gHWCards[2].Lines[1].Action, 0);
}

TEST_F(HardwareTest, EmptyKeyIsRefusedAndLeavesTheTableAlone)
{
    gHWCards[1].Type = hctRS232Controller;
    gHWCards[1].Lines[1].Description = QStringLiteral("untouched");
    // An empty key makes both the read and the write fail, and neither touches the table.
    EXPECT_FALSE(ReadHardwareSettings(QString(), false));
    EXPECT_FALSE(WriteHardwareSettings(QString()));
    EXPECT_EQ(gHWCards[1].Type, hctRS232Controller);
    EXPECT_EQ(gHWCards[1].Lines[1].Description, QStringLiteral("untouched"));
}

TEST_F(HardwareTest, ProfileNamesThatCannotBeStoreKeysGiveNoKey)
{
    EXPECT_EQ(HardwareProfileKey(QStringLiteral("Studio A")), kKey);
    // Empty names, dot-dot, either path separator, a climb up the tree and control characters all
    // give an empty key, which the read and the write then refuse.
    for (const char* bad : {"", "..", "a\\b", "a/b", "..\\..\\SOFTWARE", "tab\there"}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(HardwareProfileKey(QString::fromUtf8(bad)).isEmpty());
    }
}

TEST_F(HardwareTest, UnreadableStoredNumberGivesItsDefault)
{
    RegistryStore store;
    const QString card = kKey + QStringLiteral("\\Card1");
    // Type and Action are stored as strings where numbers are expected.
    ASSERT_TRUE(store.WriteLong(RegistryHive::Machine, card, QStringLiteral("Type"), hctRS232Controller));
    ASSERT_TRUE(store.WriteString(RegistryHive::Machine, card + QStringLiteral("\\Line1"), QStringLiteral("Type"),
                                  QStringLiteral("input")));
    ASSERT_TRUE(store.WriteString(RegistryHive::Machine, card + QStringLiteral("\\Line1"), QStringLiteral("Action"),
                                  QStringLiteral("junk")));
    // The read still succeeds, and each unreadable number falls back to its default.
    ASSERT_TRUE(ReadHardwareSettings(kKey, true));
    EXPECT_EQ(gHWCards[1].Lines[1].Type, hltOutput); // the serial card's default
    EXPECT_EQ(gHWCards[1].Lines[1].Action, 0);
}

TEST_F(HardwareTest, FailedStoreWriteIsReported)
{
    // Card 1 is enabled, so the write has a card key to create under the bad name.
    gHWCards[1].Type = hctRS232Controller;
    // A key name with a control character cannot be stored.
    EXPECT_FALSE(WriteHardwareSettings(kKey + QStringLiteral("\\bad\x01name")));
}
