// The line counts of each card type, with the Advantech and joystick drivers
// simulated, and the driver error text.

#include "netmaster/hardware/tests/HardwareTestSupport.h"

#include "common/testsupport/ScriptedPrompter.h"

namespace {

// Builds a simulated device whose features report the given board ID and input and output channel
// counts; port codes default to all zeros.
SimDioDriver::Device Board(int16_t boardId, int16_t di, int16_t doCount, std::array<int16_t, 10> ports = {})
{
    SimDioDriver::Device device;
    device.Features.BoardID = boardId;
    device.Features.MaxDIChannels = di;
    device.Features.MaxDOChannels = doCount;
    device.PortCodes = ports;
    return device;
}

// Expected TotalLines, Inputs, PovLines and Outputs of a card after counting.
struct Counts
{
    int16_t total, inputs, pov, outputs;
};

} // namespace

struct AdvantechCase
{
    const char* name;
    int32_t reference;
    bool addDevice;
    SimDioDriver::Device device;
    bool result;
    Counts counts;
};

TEST_F(HardwareTest, AdvantechLineCounts)
{
    // Returns a copy of the device with one call made to fail with code 4122: 0 the open, 1 the
    // features query, 2 the port configuration, anything else the close.
    auto failing = [](SimDioDriver::Device d, int which) {
        (which == 0 ? d.OpenCode : which == 1 ? d.FeaturesCode : which == 2 ? d.ConfigCode : d.CloseCode) = 4122;
        return d;
    };
    // A negative device number skips the driver and keeps the defaults of 32 lines, 16 in and 16
    // out, as does any failure before the counts are found. Another board type takes its channel
    // counts, so 16 in and 8 out give 24 lines. Outputs are held to 48 and lines to 100, with
    // inputs counted first, so 120 inputs give 100 in and 0 out. A failing close still reports
    // false, but the counts read before it stay.
    const std::vector<AdvantechCase> cases = {
        {"negative device number asks no driver", -1, false, {}, true, {32, 16, 0, 16}},
        {"board 8 with port codes 0, 3, 2", 0, true, Board(8, 0, 0, {0, 3, 2}), true, {24, 12, 0, 4}},
        {"board 6 with ports in, out, out", 0, true, Board(6, 0, 0, {0, 1, 1}), true, {24, 8, 0, 16}},
        {"other board takes the channel counts", 0, true, Board(2, 16, 8), true, {24, 16, 0, 8}},
        {"a board claiming 64 outputs is held to 48", 0, true, Board(2, 16, 64), true, {64, 16, 0, 48}},
        {"a board claiming 120 inputs is held to 100 lines", 0, true, Board(2, 120, 16), true, {100, 100, 0, 0}},
        {"device not found", 5, false, {}, false, {32, 16, 0, 16}},
        {"features fail", 0, true, failing(Board(2, 8, 8), 1), false, {32, 16, 0, 16}},
        {"port configuration fails", 0, true, failing(Board(8, 0, 0, {0, 0, 1}), 2), false, {32, 16, 0, 16}},
        {"only the close fails: counts already found", 0, true, failing(Board(2, 8, 8), 3), false, {16, 8, 0, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new simulator per case means no device or recorded call carries over from the previous
        // case. It must be installed again because the counting reads the driver from the global
        // slot.
        dio = std::make_shared<SimDioDriver>();
        SetDioDriver(dio);
        if (c.addDevice)
            dio->AddDevice(c.reference, c.device);
        HWCard card;
        card.Type = hctAdvantech;
        card.Reference = c.reference;
        EXPECT_EQ(GetNumberHardwareLines(card, true), c.result);
        EXPECT_EQ(card.TotalLines, c.counts.total);
        EXPECT_EQ(card.Inputs, c.counts.inputs);
        EXPECT_EQ(card.Outputs, c.counts.outputs);
        if (c.reference < 0)
            EXPECT_TRUE(dio->Calls.empty());
        // Only the failing close may leave the device open.
        if (c.device.CloseCode == 0)
            EXPECT_EQ(dio->OpenHandles(), 0);
    }
}

// When the driver cannot be loaded the count fails before any device call and the card keeps the
// default 32 lines.
TEST_F(HardwareTest, DriverThatCannotBeLoadedIsReportedWithoutDeviceCalls)
{
    dio->SetLoadError(53);
    HWCard card;
    card.Type = hctAdvantech;
    card.Reference = 0;
    EXPECT_FALSE(GetNumberHardwareLines(card, true));
    EXPECT_TRUE(dio->Calls.empty());
    EXPECT_EQ(card.TotalLines, 32);
}

// The second argument silences the failure message: true shows nothing, false shows exactly one
// message that names the card and adds the hint for code 4122.
TEST_F(HardwareTest, DriverFailureIsShownUnlessSilent)
{
    TestPrompter().Reset();
    HWCard card;
    card.Type = hctAdvantech;
    card.Reference = 7; // no such device: 4122
    dio->SetErrorMessage(4122, QStringLiteral("Device not found"));
    EXPECT_FALSE(GetNumberHardwareLines(card, true));
    EXPECT_TRUE(TestPrompter().MessageTexts().isEmpty());

    EXPECT_FALSE(GetNumberHardwareLines(card, false));
    ASSERT_EQ(TestPrompter().MessageTexts().size(), 1);
    const QString text = TestPrompter().MessageTexts().front();
    EXPECT_TRUE(text.startsWith(QStringLiteral("There was a problem connecting to the Advantech Card")));
    EXPECT_TRUE(text.contains(QStringLiteral("(this usually means the Advantech card cannot be found)")));
    TestPrompter().Reset();
}

// The driver's message is cut at the first zero character and trimmed; only code 4122 gets the
// hint appended after a blank.
TEST_F(HardwareTest, AdvantechErrorTextStopsAtTheZeroAndHintsAt4122)
{
    dio->SetErrorMessage(4122, QStringLiteral("  Board not present ") + QChar(0) + QStringLiteral("junk"));
    dio->SetErrorMessage(1, QStringLiteral("Invalid handle"));
    EXPECT_EQ(GetAdvantechErrorText(4122),
              QStringLiteral("Board not present (this usually means the Advantech card cannot be found)"));
    EXPECT_EQ(GetAdvantechErrorText(1), QStringLiteral("Invalid handle"));
}

struct OtherCardCase
{
    const char* name;
    int32_t type;
    bool addJoystick;
    SimJoystickDriver::Joystick joystick;
    bool result;
    Counts counts;
};

// A joystick counts its buttons as inputs and, when it reports a four-direction point of view,
// adds 4 POV lines, so 6 buttons give 10 lines. When the capabilities cannot be read or no
// joystick is present, the card keeps 4 inputs. Lines are held to 100 with the POV lines kept, so
// 500 buttons give 96 inputs. The RS232 controller reports 8 lines with 8 in and 8 out, and an
// unknown type fails with zeros.
TEST_F(HardwareTest, SerialJoystickDisabledAndUnknownCardCounts)
{
    SimJoystickDriver::Joystick sixWithPov;
    sixWithPov.Caps.NumButtons = 6;
    sixWithPov.Caps.Caps = kJoyCapsPov4Dir;
    SimJoystickDriver::Joystick twelveNoPov;
    twelveNoPov.Caps.NumButtons = 12;
    SimJoystickDriver::Joystick broken = sixWithPov;
    broken.CapsCode = 165;
    SimJoystickDriver::Joystick huge = sixWithPov;
    huge.Caps.NumButtons = 500;

    const std::vector<OtherCardCase> cases = {
        {"disabled", hctDisabled, false, {}, true, {0, 0, 0, 0}},
        {"RS232 line controller", hctRS232Controller, false, {}, true, {8, 8, 0, 8}},
        {"joystick, 6 buttons and a point of view", hctJoystick, true, sixWithPov, true, {10, 6, 4, 0}},
        {"joystick, 12 buttons", hctJoystick, true, twelveNoPov, true, {12, 12, 0, 0}},
        {"joystick whose capabilities fail keeps 4", hctJoystick, true, broken, true, {4, 4, 0, 0}},
        {"unplugged joystick keeps 4", hctJoystick, false, {}, true, {4, 4, 0, 0}},
        {"joystick claiming 500 buttons is held to 100 lines", hctJoystick, true, huge, true, {100, 96, 4, 0}},
        {"unknown type", 9, false, {}, false, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        joystick = std::make_shared<SimJoystickDriver>();
        SetJoystickDriver(joystick);
        if (c.addJoystick)
            joystick->AddJoystick(0, c.joystick);
        HWCard card;
        card.Type = c.type;
        EXPECT_EQ(GetNumberHardwareLines(card, true), c.result);
        EXPECT_EQ(card.TotalLines, c.counts.total);
        EXPECT_EQ(card.Inputs, c.counts.inputs);
        EXPECT_EQ(card.PovLines, c.counts.pov);
        EXPECT_EQ(card.Outputs, c.counts.outputs);
    }
}

TEST_F(HardwareTest, AdvantechDirectionFollowsTheInputCountNotTheStore)
{
    SimDioDriver::Device device = Board(2, 16, 16);
    dio->AddDevice(3, device);
    gHWCards[1].Type = hctAdvantech;
    gHWCards[1].Reference = 3;
    gHWCards[1].Lines[16] = HWLine{};
    gHWCards[1].Lines[16].Type = hltOutput;
    gHWCards[1].Lines[16].Description = QStringLiteral("wants out");
    gHWCards[1].Lines[17].Type = hltInput;
    gHWCards[1].Lines[17].Description = QStringLiteral("wants in");
    const QString key = QStringLiteral("SOFTWARE\\Quendra\\Hardware\\Profiles\\Adv");
    ASSERT_TRUE(WriteHardwareSettings(key));
    gHWCards = {};
    ASSERT_TRUE(ReadHardwareSettings(key, true));
    EXPECT_EQ(gHWCards[1].Lines[16].Type, hltInput);
    EXPECT_EQ(gHWCards[1].Lines[17].Type, hltOutput);
    EXPECT_EQ(gHWCards[1].Lines[17].Description, QStringLiteral("wants in"));
}
