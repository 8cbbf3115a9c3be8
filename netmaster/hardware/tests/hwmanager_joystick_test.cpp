// The joystick port: the device's event records decoded into buttons and
// point of view, read through a pipe that stands in for /dev/input/js*,
// reopened when it comes back, and the poll's button and direction lines.

#include "netmaster/hardware/tests/HardwareManagerTestSupport.h"
#include "netmaster/hardware/JoystickEventDecoder.h"
#include "netmaster/hardware/LinuxJoystickDriver.h"

#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

using D = JoystickEventDecoder;

TEST(JoystickDecoder, ButtonsAndHatGiveTheDirectionsOfTheCard)
{
    D decoder;
    decoder.SetHatAxes(4, 5);
    struct Step
    {
        QByteArray records;
        uint32_t buttons;
        uint32_t pov;
    };
    const Step steps[] = {
        // The state at opening arrives flagged; it counts the same.
        {D::Record(1, 1, D::kButton | D::kInitial, 0) + D::Record(1, 0, D::kAxis | D::kInitial, 4), 0x1, 0xFFFF},
        {D::Record(2, 1, D::kButton, 5), 0x21, 0xFFFF},
        {D::Record(3, 0, D::kButton, 0), 0x20, 0xFFFF},
        {D::Record(4, -32767, D::kAxis, 5), 0x20, 0},                                    // up: forward
        {D::Record(5, 32767, D::kAxis, 4), 0x20, 4500},                                  // up and right: diagonal
        {D::Record(6, 0, D::kAxis, 5), 0x20, 9000},                                      // right
        {D::Record(7, 32767, D::kAxis, 5), 0x20, 13500},                                 // down and right
        {D::Record(8, 0, D::kAxis, 4), 0x20, 18000},                                     // backward
        {D::Record(9, -32767, D::kAxis, 4) + D::Record(9, 0, D::kAxis, 5), 0x20, 27000}, // left
        {D::Record(10, 0, D::kAxis, 4), 0x20, 0xFFFF},                                   // centred
        {D::Record(11, 12345, D::kAxis, 0), 0x20, 0xFFFF},                               // another axis changes nothing
    };
    for (const Step& step : steps) {
        decoder.Feed(step.records);
        EXPECT_EQ(decoder.Position().Buttons, step.buttons);
        EXPECT_EQ(decoder.Position().Pov, step.pov);
    }
}

TEST(JoystickDecoder, RecordsInPiecesAreJoined)
{
    D decoder;
    const QByteArray record = D::Record(1, 1, D::kButton, 2);
    decoder.Feed(record.left(3));
    EXPECT_EQ(decoder.Position().Buttons, 0u);
    decoder.Feed(record.mid(3) + D::Record(2, 1, D::kButton, 40)); // beyond 32 buttons: ignored
    EXPECT_EQ(decoder.Position().Buttons, 0x4u);
    EXPECT_EQ(decoder.Position().Pov, 0xFFFFu); // no hat
}

// A named pipe in place of /dev/input/js0.
class JoystickPipeTest : public HardwareTest
{
protected:
    void SetUp() override
    {
        HardwareTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        path = folder.filePath(QStringLiteral("js0"));
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        driver = std::make_shared<LinuxJoystickDriver>(
            [this](int32_t id) { return id == 0 ? path : folder.filePath(QStringLiteral("none")); });
        SetJoystickDriver(driver);
    }
    void TearDown() override
    {
        CloseWriter();
        HardwareTest::TearDown();
    }
    // The test's end of the pipe; read-write so that opening never waits.
    void OpenWriter() { writer = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK); }
    void CloseWriter()
    {
        if (writer >= 0)
            ::close(writer);
        writer = -1;
    }
    void Send(const QByteArray& records) { (void)!::write(writer, records.constData(), size_t(records.size())); }

    QTemporaryDir folder;
    QString path;
    int writer = -1;
    std::shared_ptr<LinuxJoystickDriver> driver;
};

TEST_F(JoystickPipeTest, EventsThroughThePipeReachTheButtonLines)
{
    OpenWriter();
    gHWCards[1].Type = hctJoystick;
    gHWCards[1].Reference = 0;
    GetNumberHardwareLines(gHWCards[1], true);
    // A pipe answers no joystick questions: the card keeps 4 button lines.
    EXPECT_EQ(gHWCards[1].Inputs, 4);
    for (int n = 1; n <= 4; ++n)
        gHWCards[1].Lines[n].Type = hltInput;

    HardwareManager manager{SerialLineFactory{}};
    manager.SetPollIntervalMs(3600 * 1000);
    manager.LoadSettings(true);
    EXPECT_TRUE(manager.PollRunning());
    ProcessRecorder recorder;
    gHWCallback = &recorder;

    Send(D::Record(1, 1, D::kButton | D::kInitial, 1) + D::Record(2, 1, D::kButton, 3));
    manager.UpdateHardware(1);
    EXPECT_EQ(recorder.Calls, (QStringList{"1-2", "1-4"}));
    recorder.Calls.clear();
    Send(D::Record(3, 0, D::kButton, 1));
    manager.UpdateHardware(1);
    EXPECT_EQ(recorder.Calls, QStringList{"1-2"});
    EXPECT_EQ(gHWCards[1].Lines[4].State, kHardwareTrue);
    gHWCallback = nullptr;
}

TEST_F(JoystickPipeTest, GoneDeviceIsReopenedWhenItComesBack)
{
    JoystickPosition position;
    EXPECT_EQ(driver->GetPosEx(1, position), LinuxJoystickDriver::kUnplugged);

    OpenWriter();
    Send(D::Record(1, 1, D::kButton, 0));
    ASSERT_EQ(driver->GetPosEx(0, position), 0u);
    EXPECT_EQ(position.Buttons, 0x1u);

    // Unplugged: the device ends; the driver lets go of it.
    CloseWriter();
    EXPECT_EQ(driver->GetPosEx(0, position), LinuxJoystickDriver::kUnplugged);
    EXPECT_EQ(driver->GetPosEx(0, position), LinuxJoystickDriver::kUnplugged);

    // Back, with its state at opening.
    OpenWriter();
    Send(D::Record(5, 1, D::kButton | D::kInitial, 2));
    ASSERT_EQ(driver->GetPosEx(0, position), 0u);
    EXPECT_EQ(position.Buttons, 0x4u);
}

TEST_F(JoystickPipeTest, PovLinesFollowTheHatDirections)
{
    // The poll's direction lines, with a simulated stick that has a hat.
    SimJoystickDriver::Joystick stick;
    stick.Caps.NumButtons = 2;
    stick.Caps.Caps = kJoyCapsPov4Dir;
    joystick->AddJoystick(0, stick);
    joystick->SetNumDevs(16);
    SetJoystickDriver(joystick);
    gHWCards[1].Type = hctJoystick;
    GetNumberHardwareLines(gHWCards[1], true);
    ASSERT_EQ(gHWCards[1].TotalLines, 6);
    HardwareManager manager{SerialLineFactory{}};
    manager.SetPollIntervalMs(3600 * 1000);
    manager.LoadSettings(true);
    const struct
    {
        uint32_t pov;
        QString lines; // states of lines 3-6: forward, backward, left, right
    } cases[] = {{0, "1000"}, {18000, "0100"}, {27000, "0010"}, {9000, "0001"}, {4500, "0000"}, {0xFFFF, "0000"}};
    for (const auto& c : cases) {
        joystick->FindJoystick(0)->Position.Pov = c.pov;
        manager.UpdateHardware(1);
        QString lines;
        for (int n = 3; n <= 6; ++n)
            lines += gHWCards[1].Lines[n].State ? QLatin1Char('1') : QLatin1Char('0');
        EXPECT_EQ(lines, c.lines) << c.pov;
    }
}

} // namespace
