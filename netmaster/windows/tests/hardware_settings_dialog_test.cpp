// The hardware settings dialog, offscreen: loading the cards, the Advantech
// preview, editing lines in the grid, checking the cards, Apply into the
// running hardware manager, a store that refuses the settings, and Cancel.

#include "netmaster/hardware/Hardware3_FN.h"
#include "netmaster/hardware/HardwareManager.h"
#include "netmaster/hardware/SimDioDriver.h"
#include "netmaster/hardware/SimJoystickDriver.h"
#include "netmaster/windows/SerialPortChoice.h"
#include "netmaster/windows/frmHardwareSettings3.h"

#include "netmaster/network/links/ComPortDevice.h"

#include "netmaster/windows/IHardwareManager.h"
#include "common/helpers/RegistryStore.h"
#include "common/testsupport/ScriptedPrompter.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QAbstractItemView>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// SetUp deletes the parent key under the machine hive, so every test starts with nothing stored
// under this key.
const QString kKey = QStringLiteral("SOFTWARE\\Quendra\\Hardware\\Profiles\\Test");

// Records ProcessHardware calls as "card-line".
class ProcessRecorder : public IHardware3Callback
{
public:
    void ProcessHardware(int16_t card, int16_t line) override { Calls << QStringLiteral("%1-%2").arg(card).arg(line); }
    QStringList Calls;
};

// The running manager as the dialog drives it; remembers what the live
// table held when it was told to reload.
class RecordingManager : public IHardwareManager
{
public:
    QStringList Calls;
    // Copied before the replacement callback runs, so a test can check that the live table was
    // still the old one when Reload began.
    std::array<HWCard, kHardwareCards + 1> TableBefore;   // the live table when Reload was asked for
    std::array<HWCard, kHardwareCards + 1> TableAtReload; // the table it reloads with
    void Load() override { Calls << "Load"; }
    void Unload() override { Calls << "Unload"; }
    // The dialog hands its replacement in as a callback. The global table changes only inside this
    // call, between the two copies.
    void Reload(const std::function<void()>& ReplaceSettings) override
    {
        Calls << "Reload";
        TableBefore = gHWCards;
        ReplaceSettings();
        TableAtReload = gHWCards;
    }
};

class HardwareSettingsDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Clears the stored settings, the live table, the drivers and the prompter's recorded
        // messages, so no test sees another test's state.
        RegistryStore().DeleteKey(RegistryHive::Machine, QStringLiteral("SOFTWARE\\Quendra"));
        gHWCards = {};
        dio = std::make_shared<SimDioDriver>();
        joystick = std::make_shared<SimJoystickDriver>();
        SetDioDriver(dio);
        SetJoystickDriver(joystick);
        TestPrompter().Reset();
    }
    void TearDown() override
    {
        // The dialog is destroyed first, while the simulated drivers it may use are still
        // installed.
        dialog.reset();
        SetDioDriver(nullptr);
        SetJoystickDriver(nullptr);
        gHWCards = {};
        TestPrompter().Reset();
    }

    // Opens the dialog as the main window does, shown so its editors work.
    frmHardwareSettings3& Open(const QString& key = kKey)
    {
        dialog = std::make_unique<frmHardwareSettings3>(&manager, key, QStringList{"Start", "Stop"});
        dialog->SetEnableVelmarSettings(false);
        dialog->SetEnableVelmarNetworkSettings(true);
        // The dialog is shown so that its line editors can become visible; several tests check
        // isVisible.
        dialog->show();
        return *dialog;
    }

    void SelectType(int i, int32_t type)
    {
        QComboBox* box = dialog->comboCardType[i];
        // Picks the entry by its card-type data, so the test does not depend on the order of the
        // list.
        box->setCurrentIndex(box->findData(type));
    }

    // Picks an entry of the open option list as a click does.
    void Choose(int i, const QString& text)
    {
        QComboBox* list = dialog->comboOptions[i];
        ASSERT_TRUE(list->isVisible());
        const int index = list->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        list->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, the signal a user's pick sends, so the
        // test emits it by hand.
        emit list->activated(index);
    }

    QString Cell(int i, int line, int column) const
    {
        const QTableWidgetItem* item = dialog->gridUsage[i]->item(line - 1, column);
        return item ? item->text() : QString();
    }

    SimDioDriver::Device Advantech(int16_t inputs, int16_t outputs)
    {
        SimDioDriver::Device device;
        device.Features.BoardID = 20;
        device.Features.MaxDIChannels = inputs;
        device.Features.MaxDOChannels = outputs;
        return device;
    }

    // Keeps only the driver's Open calls, in order, so a test can see which device numbers were
    // looked up.
    std::vector<QString> Opened() const
    {
        std::vector<QString> opened;
        for (const QString& call : dio->Calls)
            if (call.startsWith(QStringLiteral("Open")))
                opened.push_back(call);
        return opened;
    }

    std::shared_ptr<SimDioDriver> dio;
    std::shared_ptr<SimJoystickDriver> joystick;
    RecordingManager manager;
    std::unique_ptr<frmHardwareSettings3> dialog;
};

} // namespace

TEST_F(HardwareSettingsDialog, AnAdvantechCardOpensInHexAndPreviewsEachTypedNumberSilently)
{
    dio->AddDevice(26, Advantech(8, 8));
    dio->AddDevice(1, Advantech(4, 4));
    gHWCards[1].Type = hctAdvantech;
    gHWCards[1].Reference = 26;
    Open();
    // Reference 26 is shown as hex "1A". Its eight inputs and eight outputs give 16 rows, with row
    // 8 the last input and row 9 the first output.
    EXPECT_EQ(dialog->txtReference[1]->text(), QStringLiteral("1A"));
    EXPECT_EQ(dialog->gridUsage[1]->rowCount(), 16);
    EXPECT_EQ(Cell(1, 8, frmHardwareSettings3::colType), QStringLiteral("Input"));
    EXPECT_EQ(Cell(1, 9, frmHardwareSettings3::colType), QStringLiteral("Output"));
    EXPECT_EQ(dialog->lblStatus[1]->text(), QStringLiteral("Device 1A (26): 8 inputs, 8 outputs"));

    dio->Calls.clear();
    dialog->txtReference[1]->clear();
    // Each keystroke previews the number typed so far. The empty field reads as 0, then "1" is
    // tried, then "1B", which is 27; this gives the three Open calls.
    QTest::keyClicks(dialog->txtReference[1], QStringLiteral("1B"));
    EXPECT_EQ(Opened(), (std::vector<QString>{"Open 0", "Open 1", "Open 27"}));
    // Device 27 is not there: no lines, the driver's problem in the tab, no box.
    EXPECT_EQ(dialog->gridUsage[1]->rowCount(), 0);
    EXPECT_TRUE(dialog->lblStatus[1]->text().contains(QStringLiteral("cannot be found")));
    // The missing device is reported only in the tab's status label. No message box is shown.
    EXPECT_TRUE(TestPrompter().MessageTexts().isEmpty());
}

TEST_F(HardwareSettingsDialog, ApplyRefusesCardsItCannotUseAndChangesNothing)
{
    struct Row
    {
        const char* name;
        int32_t type;
        QString reference;
        QString message; // empty: accepted
    };
    const std::vector<Row> rows = {
        {"ff with blanks", hctAdvantech, " ff ", ""},
        {"0", hctAdvantech, "0", ""},
        {"100", hctAdvantech, "100", "You must specify a Device Number from 0 to FF"},
        {"G1", hctAdvantech, "G1", "You must specify a Device Number from 0 to FF"},
        {"-1", hctAdvantech, "-1", "You must specify a Device Number from 0 to FF"},
        {"empty", hctAdvantech, "", "You must specify a Device Number from 0 to FF"},
        {"serial without port", hctRS232Controller, "", "You must specify a Serial Port to connect to"},
    };
    // Devices 0 and 255 exist, so both accepted references find a device.
    dio->AddDevice(0, Advantech(16, 16));
    dio->AddDevice(255, Advantech(16, 16));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        gHWCards = {};
        gHWCards[1].Type = hctRS232Controller;
        gHWCards[1].Reference = 2;
        manager.Calls.clear();
        TestPrompter().Reset();
        Open();
        // A pending edit on card 1 that a refused Apply must not let through.
        dialog->ClickGrid(1, 3, 3, frmHardwareSettings3::colActiveLow);
        SelectType(2, row.type);
        dialog->txtReference[2]->setText(row.reference);
        dialog->cmdOK_Click();
        if (row.message.isEmpty()) {
            EXPECT_TRUE(TestPrompter().MessageTexts().isEmpty());
            EXPECT_EQ(dialog->ApplyResult(), QStringLiteral("1"));
            // For an accepted row, the stored reference is the trimmed hex text, for example " ff
            // " stored as 255.
            EXPECT_EQ(gHWCards[2].Reference, row.reference.trimmed().toInt(nullptr, 16));
            continue;
        }
        EXPECT_EQ(TestPrompter().MessageTexts(), QStringList{row.message});
        EXPECT_EQ(dialog->ApplyResult(), QStringLiteral("0"));
        EXPECT_TRUE(dialog->isVisible()); // OK keeps the dialog open
        EXPECT_TRUE(manager.Calls.isEmpty());
        // A refused OK applies nothing: the pending edit on card 1 never reaches the table, card 2
        // stays disabled, and the manager gets no call.
        EXPECT_EQ(gHWCards[1].Lines[3].ActiveLow, 0);
        EXPECT_EQ(gHWCards[2].Type, hctDisabled);
    }
}

TEST_F(HardwareSettingsDialog, ApplyHandsTheNewLinesToTheRunningManagerAndTheStore)
{
    gHWCards[1].Type = hctRS232Controller;
    gHWCards[1].Reference = 2;
    // Reading an empty store resets the table, so the serial card is selected again below.
    ReadHardwareSettings(kKey, true); // nothing stored yet: disabled cards
    Open();
    SelectType(1, hctRS232Controller);
    // Ports count from 1, so list index 2 is port 3. The test checks this below as Reference 3.
    dialog->comboCommPort[1]->setCurrentIndex(2);              // port 3
    dialog->ClickGrid(1, 2, 2, frmHardwareSettings3::colType); // line 2 (an output) becomes an input
    dialog->ClickGrid(1, 2, 2, frmHardwareSettings3::colAction);
    Choose(1, QStringLiteral("VelNet:Play Group"));
    dialog->ClickGrid(1, 2, 2, frmHardwareSettings3::colInfo1);
    Choose(1, QStringLiteral("Group : 12"));
    dialog->cmdApply_Click();

    EXPECT_EQ(dialog->ApplyResult(), QStringLiteral("1"));
    EXPECT_TRUE(dialog->isVisible()); // Apply leaves the dialog open
    EXPECT_EQ(manager.Calls, QStringList{"Reload"});
    // The old action is still in the live table when Reload starts, so the dialog replaced the
    // table only inside the reload.
    EXPECT_EQ(manager.TableBefore[1].Lines[2].Action, haNotAssigned); // replaced only inside the reload
    const HWLine& live = manager.TableAtReload[1].Lines[2];
    EXPECT_EQ(manager.TableAtReload[1].Type, hctRS232Controller);
    EXPECT_EQ(manager.TableAtReload[1].Reference, 3);
    EXPECT_EQ(live.Type, hltInput);
    EXPECT_EQ(live.Action, haNetPlayGroup);
    EXPECT_EQ(live.ActionData[1], 12);
    // The dialog generates the description from the chosen action's name followed by the group
    // number.
    EXPECT_EQ(live.Description, QStringLiteral("VelNet:Play Group 12"));

    // The store holds what the manager took.
    gHWCards = {};
    ASSERT_TRUE(ReadHardwareSettings(kKey, true));
    EXPECT_EQ(gHWCards[1].Reference, 3);
    EXPECT_EQ(gHWCards[1].Lines[2].Action, haNetPlayGroup);
    EXPECT_EQ(gHWCards[1].Lines[2].ActionData[1], 12);
    EXPECT_EQ(gHWCards[1].Lines[2].Type, hltInput);

    // Cancel after Apply keeps what Apply stored.
    dialog->cmdCancel_Click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(gHWCards[1].Lines[2].Action, haNetPlayGroup);
}

TEST_F(HardwareSettingsDialog, AStoreThatRefusesTheSettingsLeavesTheLiveTableAndIsReported)
{
    gHWCards[1].Type = hctRS232Controller;
    gHWCards[1].Reference = 2;
    gHWCards[1].TotalLines = 8;
    // With an empty key the settings cannot be stored. OK is then refused before the manager is
    // called, and one message reports the failure.
    Open(QString()); // no store key: nothing can be stored
    dialog->ClickGrid(1, 1, 1, frmHardwareSettings3::colAction);
    Choose(1, QStringLiteral("VelNet:Group Active"));
    dialog->cmdOK_Click();

    EXPECT_EQ(dialog->ApplyResult(), QStringLiteral("0"));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(manager.Calls.isEmpty()); // the running manager is not disturbed
    EXPECT_EQ(gHWCards[1].Lines[1].Action, haNotAssigned);
    ASSERT_EQ(TestPrompter().MessageTexts().size(), 1);
    EXPECT_TRUE(
        TestPrompter().MessageTexts()[0].startsWith(QStringLiteral("The hardware settings could not be stored")));
}

TEST_F(HardwareSettingsDialog, CancelDropsEveryEdit)
{
    gHWCards[1].Type = hctRS232Controller;
    gHWCards[1].Reference = 2;
    gHWCards[1].TotalLines = 8;
    Open();
    dialog->ClickGrid(1, 1, 4, frmHardwareSettings3::colActiveLow);
    SelectType(3, hctJoystick);
    // Escape on the grid, with no editor open, cancels the dialog. Neither the active-low edit nor
    // card 3's new type reaches gHWCards.
    QTest::keyClick(dialog->gridUsage[1], Qt::Key_Escape); // Escape outside an editor cancels
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(manager.Calls.isEmpty());
    EXPECT_EQ(gHWCards[1].Lines[1].ActiveLow, 0);
    EXPECT_EQ(gHWCards[3].Type, hctDisabled);
}

TEST_F(HardwareSettingsDialog, ADragUpwardsNumbersTheDefaultsFromTheClickedRow)
{
    gHWCards[1].Type = hctRS232Controller;
    gHWCards[1].Reference = 1;
    Open();
    // Each one-line click on the type column flips that line, so all eight lines end up as inputs.
    for (int n = 1; n <= 8; ++n) // make all eight inputs, then drag from 8 up to 5
        dialog->ClickGrid(1, n, n, frmHardwareSettings3::colType);
    dialog->ClickGrid(1, 8, 5, frmHardwareSettings3::colAction);
    Choose(1, QStringLiteral("Player Control"));
    // Choosing an entry closes the option list.
    EXPECT_FALSE(dialog->comboOptions[1]->isVisible());
    const HWCard& card = dialog->WorkingCard(1);
    EXPECT_EQ(card.Lines[8].ActionData[1], 1);
    EXPECT_EQ(card.Lines[7].ActionData[1], 2);
    EXPECT_EQ(card.Lines[6].ActionData[1], 3);
    EXPECT_EQ(card.Lines[5].ActionData[1], 4);
    EXPECT_EQ(card.Lines[4].Action, haNotAssigned);
    EXPECT_EQ(Cell(1, 6, frmHardwareSettings3::colInfo1), QStringLiteral("Cart Player 3"));
    EXPECT_EQ(Cell(1, 6, frmHardwareSettings3::colDescription), QStringLiteral("Play Player 3"));
}

TEST_F(HardwareSettingsDialog, TypeAndActiveLowColumnsFollowTheCard)
{
    gHWCards[1].Type = hctRS232Controller;
    gHWCards[1].Reference = 1;
    gHWCards[2].Type = hctJoystick;
    Open();
    // Serial: the clicked line is an output, so the selection becomes inputs.
    dialog->ClickGrid(1, 2, 4, frmHardwareSettings3::colType);
    for (int n = 2; n <= 4; ++n)
        EXPECT_EQ(dialog->WorkingCard(1).Lines[n].Type, hltInput);
    dialog->ClickGrid(1, 3, 1, frmHardwareSettings3::colType); // line 3 is an input now
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(dialog->WorkingCard(1).Lines[n].Type, hltOutput);
    dialog->ClickGrid(1, 1, 2, frmHardwareSettings3::colActiveLow);
    EXPECT_EQ(Cell(1, 1, frmHardwareSettings3::colActiveLow), QStringLiteral("Y"));
    EXPECT_EQ(Cell(1, 2, frmHardwareSettings3::colActiveLow), QStringLiteral("Y"));
    EXPECT_EQ(Cell(1, 3, frmHardwareSettings3::colActiveLow), QString());

    // Joystick: the directions are the device's.
    ASSERT_EQ(dialog->gridUsage[2]->rowCount(), 4);
    dialog->ClickGrid(2, 1, 4, frmHardwareSettings3::colType);
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(dialog->WorkingCard(2).Lines[n].Type, hltInput);
}

TEST_F(HardwareSettingsDialog, AMouseClickOnACellEditsThatLine)
{
    gHWCards[1].Type = hctRS232Controller;
    gHWCards[1].Reference = 1;
    Open();
    QTableWidget* grid = dialog->gridUsage[1];
    const QRect cell = grid->visualRect(grid->model()->index(2, frmHardwareSettings3::colActiveLow));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    // The mouse-up is handled after the click itself, so the test waits before checking.
    QTest::qWait(20); // the mouse-up runs once the click has been handled
    EXPECT_EQ(dialog->WorkingCard(1).Lines[3].ActiveLow, kHardwareTrue);
    EXPECT_EQ(dialog->WorkingCard(1).Lines[2].ActiveLow, 0);
    EXPECT_EQ(Cell(1, 3, frmHardwareSettings3::colActiveLow), QStringLiteral("Y"));
}

TEST_F(HardwareSettingsDialog, TheEditorsStoreIntoTheSelection)
{
    gHWCards[1].Type = hctRS232Controller;
    gHWCards[1].Reference = 1;
    Open();
    dialog->ClickGrid(1, 1, 3, frmHardwareSettings3::colType); // inputs

    // A description is stored for every selected line, at most 20 characters, blanks kept.
    dialog->ClickGrid(1, 1, 2, frmHardwareSettings3::colDescription);
    ASSERT_TRUE(dialog->txtDescription[1]->isVisible());
    // The typed text is 27 characters. Every selected line keeps its first 20, leading blank
    // included: " Studio door contact".
    QTest::keyClicks(dialog->txtDescription[1], QStringLiteral(" Studio door contact sensor"));
    EXPECT_EQ(dialog->WorkingCard(1).Lines[1].Description, QStringLiteral(" Studio door contact"));
    EXPECT_EQ(dialog->WorkingCard(1).Lines[2].Description, QStringLiteral(" Studio door contact"));
    // Return closes the description editor.
    QTest::keyClick(dialog->txtDescription[1], Qt::Key_Return);
    EXPECT_FALSE(dialog->txtDescription[1]->isVisible());

    // "Set Time": a typed offset, kept to what the clock action takes.
    dialog->ClickGrid(1, 3, 3, frmHardwareSettings3::colAction);
    Choose(1, QStringLiteral("Set Time"));
    dialog->ClickGrid(1, 3, 3, frmHardwareSettings3::colInfo1);
    ASSERT_TRUE(dialog->txtInfo[1]->isVisible());
    EXPECT_EQ(dialog->txtInfo[1]->text(), QStringLiteral("0"));
    dialog->txtInfo[1]->selectAll();
    // A value too large for a 16-bit number is held at 32767. The cell then shows it as an offset.
    QTest::keyClicks(dialog->txtInfo[1], QStringLiteral("99999"));
    EXPECT_EQ(dialog->WorkingCard(1).Lines[3].ActionData[1], 32767);
    EXPECT_EQ(Cell(1, 3, frmHardwareSettings3::colInfo1), QStringLiteral("offset: 32767"));
    dialog->txtInfo[1]->selectAll();
    QTest::keyClicks(dialog->txtInfo[1], QStringLiteral("2.5"));
    // Typing "2.5" stores 2.
    EXPECT_EQ(dialog->WorkingCard(1).Lines[3].ActionData[1], 2);
    dialog->ClickGrid(1, 3, 3, frmHardwareSettings3::colInfo2);
    // "Set on Clear" stores 1 in data slot 2.
    Choose(1, QStringLiteral("Set on Clear"));
    EXPECT_EQ(dialog->WorkingCard(1).Lines[3].ActionData[2], 1);

    // "(Not assigned)" clears the numbers and leaves the texts empty.
    dialog->ClickGrid(1, 3, 3, frmHardwareSettings3::colAction);
    // "(Not assigned)" sets both number slots to 0 and clears text slot 1.
    Choose(1, QStringLiteral("(Not assigned)"));
    const HWLine& cleared = dialog->WorkingCard(1).Lines[3];
    EXPECT_EQ(cleared.ActionData[1], 0);
    EXPECT_EQ(cleared.ActionData[2], 0);
    EXPECT_EQ(cleared.StringData[1], QString());

    // A column with nothing to edit opens no editor.
    dialog->ClickGrid(1, 3, 3, frmHardwareSettings3::colInfo1);
    EXPECT_FALSE(dialog->comboOptions[1]->isVisible());
    EXPECT_FALSE(dialog->txtInfo[1]->isVisible());
}

TEST_F(HardwareSettingsDialog, EscapeInAnEditorOnlyClosesIt)
{
    gHWCards[1].Type = hctRS232Controller;
    gHWCards[1].Reference = 1;
    Open();
    dialog->ClickGrid(1, 1, 1, frmHardwareSettings3::colAction);
    ASSERT_TRUE(dialog->comboOptions[1]->isVisible());
    // The key goes to the dropped-down list's view. It closes only the list, unlike Escape on the
    // grid, which cancels the dialog.
    QTest::keyClick(dialog->comboOptions[1]->view(), Qt::Key_Escape); // the list is dropped down
    EXPECT_FALSE(dialog->comboOptions[1]->isVisible());
    EXPECT_TRUE(dialog->isVisible());

    dialog->ClickGrid(1, 1, 1, frmHardwareSettings3::colDescription);
    ASSERT_TRUE(dialog->txtDescription[1]->isVisible());
    QTest::keyClick(dialog->txtDescription[1], Qt::Key_Escape);
    EXPECT_FALSE(dialog->txtDescription[1]->isVisible());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(HardwareSettingsDialog, SwitchingACardOffAndOnKeepsItsLines)
{
    gHWCards[1].Type = hctRS232Controller;
    gHWCards[1].Reference = 1;
    gHWCards[1].Lines[5].Description = QStringLiteral("Mic live");
    Open();
    SelectType(1, hctDisabled);
    EXPECT_EQ(dialog->gridUsage[1]->rowCount(), 0);
    EXPECT_FALSE(dialog->gridUsage[1]->isEnabled());
    SelectType(1, hctRS232Controller);
    EXPECT_EQ(dialog->gridUsage[1]->rowCount(), 8);
    EXPECT_EQ(Cell(1, 5, frmHardwareSettings3::colDescription), QStringLiteral("Mic live"));
}

TEST_F(HardwareSettingsDialog, AJoystickNumberIsStoredAndShownInDecimal)
{
    gHWCards[3].Type = hctJoystick;
    Open();
    // Joystick numbers are decimal, so "12" is stored as 12 and not read as hex 0x12.
    dialog->txtReference[3]->setText(QStringLiteral("12"));
    dialog->cmdApply_Click();
    ASSERT_EQ(dialog->ApplyResult(), QStringLiteral("1"));
    EXPECT_EQ(gHWCards[3].Reference, 12);
    // A new dialog reads the applied table, so it shows the number in decimal as it was typed.
    dialog.reset();
    Open();
    EXPECT_EQ(dialog->txtReference[3]->text(), QStringLiteral("12"));
    EXPECT_EQ(dialog->gridUsage[3]->rowCount(), 4); // joystick 0's lines whatever the number
}

TEST_F(HardwareSettingsDialog, AStoredCardTypeThisProgramDoesNotKnowIsKept)
{
    // The unrecognised type and its reference pass through Apply unchanged.
    gHWCards[2].Type = 9;
    gHWCards[2].Reference = 44;
    Open();
    EXPECT_EQ(dialog->comboCardType[2]->currentText(), QStringLiteral("(Unknown Card)"));
    dialog->cmdApply_Click();
    EXPECT_EQ(dialog->ApplyResult(), QStringLiteral("1"));
    EXPECT_EQ(gHWCards[2].Type, 9);
    EXPECT_EQ(gHWCards[2].Reference, 44);
}

TEST(SerialPortChoice, ThePortBoxTakesNumbersListEntriesAndDevicePaths)
{
    // Deletes the stored mapping from port numbers to devices, so only the default names apply.
    RegistryStore().DeleteKey(RegistryHive::Machine, QString::fromLatin1(kComPortsRegistryKey));
    const QStringList machine{"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyUSB0"};
    struct Row
    {
        const char* name;
        QString text;
        std::vector<int32_t> used;
        int32_t port;
        QString newDevice;
    };
    const std::vector<Row> rows = {
        {"a number", "3", {}, 3, ""},
        {"a list entry", SerialPortChoice::PortText(16), {}, 16, ""},
        {"17 is no port", "17", {}, 0, ""},
        {"a device a number names", "/dev/ttyS4", {}, 5, ""},
        {"a new device gets the first number whose device is absent", "/dev/ttyUSB0", {}, 3, "/dev/ttyUSB0"},
        {"numbers other cards use are skipped", "/dev/ttyUSB0", {3, 4}, 5, "/dev/ttyUSB0"},
        {"only devices below /dev", "/tmp/x", {}, 0, ""},
        {"no climbing out of /dev", "/dev/../etc/passwd", {}, 0, ""},
        {"words are no port", "COM1", {}, 0, ""},
        {"empty", "", {}, 0, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const SerialPortPick pick = SerialPortChoice::Read(row.text, machine, row.used);
        EXPECT_EQ(pick.Port, row.port);
        EXPECT_EQ(pick.NewDevice, row.newDevice);
    }

    // The machine's devices that no number names are offered after the sixteen numbers.
    const auto entries = SerialPortChoice::Entries(machine);
    ASSERT_EQ(entries.size(), 17u);
    EXPECT_EQ(entries[0].Text, QStringLiteral("1  (/dev/ttyS0)"));
    EXPECT_EQ(entries[16].Text, QStringLiteral("/dev/ttyUSB0"));

    // Once port 3 is stored as ttyUSB0, reading that device gives 3. The extra entry then
    // disappears, leaving 16.
    ASSERT_TRUE(SerialPortChoice::StoreDevice(3, QStringLiteral("/dev/ttyUSB0")));
    EXPECT_EQ(ComPortDevicePath(3), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(SerialPortChoice::Read(QStringLiteral("/dev/ttyUSB0"), machine, {}).Port, 3);
    EXPECT_EQ(SerialPortChoice::Entries(machine).size(), 16u);
}

// The whole road: the dialog applies into the hardware manager that is
// running, which then acts on the new lines without being restarted.
TEST_F(HardwareSettingsDialog, TheRunningManagerTakesTheNewLinesWithoutARestart)
{
    SimDioDriver::Device card = Advantech(16, 16);
    // All input bytes are zero and the lines are active high, so every input reads as off until a
    // byte is set.
    card.InputBytes.fill(0); // every input off (the lines were stored active high)
    dio->AddDevice(0, card);
    gHWCards[1].Type = hctAdvantech;
    gHWCards[1].Reference = 0;
    // Writing the table and reading it back gives the store and the live table the same cards
    // before the manager loads.
    ASSERT_TRUE(WriteHardwareSettings(kKey));
    ASSERT_TRUE(ReadHardwareSettings(kKey, true));

    HardwareManager running({});
    running.LoadSettings(true);
    // Adapter forwards only Reload to the real manager. Load and Unload do nothing, so the dialog
    // cannot restart it.
    struct Adapter : IHardwareManager
    {
        HardwareManager& Manager;
        explicit Adapter(HardwareManager& m) : Manager(m) { }
        void Load() override { }
        void Unload() override { }
        void Reload(const std::function<void()>& Replace) override { Manager.Reload(Replace); }
    } adapter(running);
    ProcessRecorder recorder;
    // The global callback receives ProcessHardware calls from the manager. It is cleared before
    // the recorder goes out of scope.
    gHWCallback = &recorder;

    dialog = std::make_unique<frmHardwareSettings3>(&adapter, kKey, QStringList{});
    dialog->SetEnableVelmarNetworkSettings(true);
    dialog->show();
    dialog->ClickGrid(1, 1, 1, frmHardwareSettings3::colAction);
    Choose(1, QStringLiteral("VelNet:Play Group"));
    dialog->ClickGrid(1, 17, 17, frmHardwareSettings3::colAction); // the first output
    Choose(1, QStringLiteral("Miscellaneous"));                    // heartbeat by default
    dialog->cmdApply_Click();
    ASSERT_EQ(dialog->ApplyResult(), QStringLiteral("1"));

    // The heartbeat line flashes as soon as the manager has reloaded.
    EXPECT_NE(gHWCards[1].Lines[17].State, 0);
    EXPECT_NE(gHWCards[1].Lines[17].Flash, 0);
    // The input line now carries its action and reaches the callback when it changes.
    recorder.Calls.clear();
    dio->FindDevice(0)->InputBytes[0] = 0x01; // line 1 on
    running.UpdateHardware(1);
    EXPECT_EQ(recorder.Calls, QStringList{"1-1"});
    EXPECT_EQ(gHWCards[1].Lines[1].Action, haNetPlayGroup);
    EXPECT_NE(gHWCards[1].Lines[1].State, 0);
    gHWCallback = nullptr;
    // The dialog holds a pointer to the adapter, which refers to the running manager, so the
    // dialog is destroyed before the manager unloads.
    dialog.reset();
    running.Unload();
}
