// The hardware manager's window: its rows and colours, switching a line by
// hand, card rows that cannot be checked, the status column, and the close
// box that only puts the window out of sight. With QUENDRA_SCREENSHOT set
// the restored window is also saved there as a picture.

#include "netmaster/hardware/tests/HardwareManagerTestSupport.h"
#include "netmaster/hardware/frmHardwareManager3.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <QTreeWidget>

namespace {

// Sets up card 1 as a simulated Advantech card and card 3 as a 4-button joystick, with card 2 left
// unused. The manager and window are built over the global card table.
class WindowTest : public HardwareTest
{
protected:
    void SetUp() override
    {
        HardwareTest::SetUp();
        // Card 1: Advantech (simulated, 8 in, 8 out); card 2 not in use;
        // card 3: joystick with 4 buttons.
        SimDioDriver::Device device;
        // One simulated DIO device at index 0, with board ID 8 and three port codes;
        // GetNumberHardwareLines then reads the card's line counts, which the listing test expects
        // to be 24 lines for card 1.
        device.Features.BoardID = 8;
        device.PortCodes = {0, 1, 2};
        dio->AddDevice(0, device);
        gHWCards[1].Type = hctAdvantech;
        GetNumberHardwareLines(gHWCards[1], true);
        const char* descriptions[] = {
            "Play break",      "Play cart group 3", "Select master: on-air", "", "", "", "", "", "Heartbeat",
            "Audio Run Ended", "Group 3 active",    "Group 4 active"};
        // Lines up to Inputs become inputs and the rest outputs. Only the first 12 lines get a
        // description, and a line with an empty description stays haNotAssigned while any other
        // becomes haMiscOutput.
        for (int n = 1; n <= gHWCards[1].TotalLines; ++n) {
            HWLine& line = gHWCards[1].Lines[n];
            line.Type = n <= gHWCards[1].Inputs ? hltInput : hltOutput;
            if (n <= 12)
                line.Description = QString::fromLatin1(descriptions[n - 1]);
            line.Action = line.Description.isEmpty() ? haNotAssigned : haMiscOutput;
        }
        gHWCards[3].Type = hctJoystick;
        GetNumberHardwareLines(gHWCards[3], true);
        for (int n = 1; n <= 4; ++n)
            gHWCards[3].Lines[n].Type = hltInput;

        // An empty serial factory, since no card here uses a serial port.
        manager = std::make_unique<HardwareManager>(SerialLineFactory{});
        // A one-hour poll interval, 3600 × 1000 ms, keeps the poll timer from firing during a
        // test.
        manager->SetPollIntervalMs(3600 * 1000);
        // The window is given a reference to the manager, so it must be destroyed before the
        // manager is.
        window = std::make_unique<frmHardwareManager3>(*manager);
        window->Load();
        // Load fills the list, and Restore brings the window into view.
        window->Restore();
    }
    void TearDown() override
    {
        // The window is unloaded and destroyed before the manager it refers to.
        window->Unload();
        window.reset();
        manager.reset();
        HardwareTest::TearDown();
    }
    // Cards and lines are all top-level rows in one flat list, so row n of card 1 is line n.
    QTreeWidgetItem* Row(int i) const { return window->lvwHardware()->topLevelItem(i); }

    std::unique_ptr<HardwareManager> manager;
    std::unique_ptr<frmHardwareManager3> window;
};

TEST_F(WindowTest, ListsCardsAndLinesWithTheirTexts)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quendra Hardware Manager v3"));
    EXPECT_EQ(window->TrayIcon()->toolTip(), QStringLiteral("Quendra Hardware Manager"));
    QTreeWidget* list = window->lvwHardware();
    // Card 1 and its 24 lines, card 2, card 3 and its 4 lines.
    ASSERT_EQ(list->topLevelItemCount(), 1 + 24 + 1 + 1 + 4);
    EXPECT_EQ(Row(0)->text(1), QStringLiteral("(Card 1)"));
    EXPECT_EQ(Row(0)->text(2), QStringLiteral("(Advantech Card)"));
    EXPECT_EQ(Row(1)->text(0), QStringLiteral("1"));
    EXPECT_EQ(Row(1)->text(2), QStringLiteral("Play break"));
    EXPECT_EQ(Row(1)->text(3), QStringLiteral("Yes"));
    EXPECT_EQ(Row(4)->text(3), QStringLiteral("No"));
    EXPECT_EQ(Row(1)->foreground(0).color(), QColor(255, 0, 0));
    EXPECT_NE(Row(9)->foreground(0).color(), QColor(255, 0, 0));
    EXPECT_EQ(Row(25)->text(2), QStringLiteral("(Not in use)"));
    EXPECT_EQ(Row(26)->text(2), QStringLiteral("(Joystick/Gameport)"));
    // The first joystick line shows 201 in the number column.
    EXPECT_EQ(Row(27)->text(0), QStringLiteral("201"));
}

TEST_F(WindowTest, CheckingALineSetsItAndACardRowStaysClear)
{
    ProcessRecorder recorder;
    gHWCallback = &recorder;
    Row(10)->setCheckState(0, Qt::Checked); // line 10
    EXPECT_EQ(gHWCards[1].Lines[10].State, kHardwareTrue);
    EXPECT_EQ(Row(10)->text(1), QStringLiteral("On"));
    EXPECT_EQ(recorder.Calls, QStringList{"1-10"});
    Row(10)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(gHWCards[1].Lines[10].State, 0);

    Row(0)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(Row(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(recorder.Calls.size(), 2);
    // The recorder is local, so the global callback is cleared before the recorder goes out of
    // scope.
    gHWCallback = nullptr;
}

TEST_F(WindowTest, StatusShowsFlashPulseAndOn)
{
    SetHardware(9, hlvFlash);
    SetHardware(10, hlvPulse);
    SetHardware(11, hlvOn);
    window->UpdateDisplay();
    EXPECT_EQ(Row(9)->text(1), QStringLiteral("Flash"));
    EXPECT_EQ(Row(10)->text(1), QStringLiteral("Pulse"));
    EXPECT_EQ(Row(11)->text(1), QStringLiteral("On"));
    EXPECT_EQ(Row(11)->checkState(0), Qt::Checked);
    EXPECT_EQ(Row(12)->text(1), QString());

    // The picture is taken only when QUENDRA_SCREENSHOT names a folder.
    const QString shotFolder = qEnvironmentVariable("QUENDRA_SCREENSHOT");
    if (!shotFolder.isEmpty()) {
        // The 300 ms wait lets the window paint before it is grabbed.
        Settle(300);
        window->grab().save(shotFolder + QStringLiteral("/screenshot-hardware-manager.png"));
    }
}

TEST_F(WindowTest, CloseBoxOnlyPutsTheWindowOutOfSight)
{
    window->close();
    Settle(50);
    // Either hidden or minimized is accepted; both count as out of sight.
    EXPECT_TRUE(!window->isVisible() || window->isMinimized());
    // Still there to be restored.
    window->Restore();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMinimized());
}

TEST_F(WindowTest, IconIsIgnoredUntilTheViewIsEnabled)
{
    window->close();
    Settle(50);
    // While the view is disabled a tray click leaves the window out of sight; once it is enabled
    // again, the same click shows the window.
    window->SetViewEnabled(false);
    emit window->TrayIcon()->activated(QSystemTrayIcon::Trigger);
    Settle(50);
    EXPECT_TRUE(!window->isVisible() || window->isMinimized());
    window->SetViewEnabled(true);
    emit window->TrayIcon()->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(window->isVisible());
}

} // namespace
