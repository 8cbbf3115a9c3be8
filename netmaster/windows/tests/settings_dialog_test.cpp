// The settings dialog, offscreen: what it shows for the stored settings, its
// enabling rules, every check on OK, Cancel and the close box, "Select Port",
// the serial profile choice, and a round trip through Settings.ini.
#include "common/testsupport/ScriptedPrompter.h"
#include "netmaster/network/settings/cSettings.h"
#include "common/helpers/IniFile.h"
#include "netmaster/windows/frmSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The counter gives each Profile a distinct name, so each test reads its own settings and its own
// serial profile folder.
int g_ProfileNumber = 0;

// A fresh profile with two serial profiles in its folder.
struct Profile
{
    // The counter is incremented first, so the first Profile is named "Dialog1".
    QString name = QStringLiteral("Dialog%1").arg(++g_ProfileNumber);
    cSettings settings;

    Profile()
    {
        // The shared prompter is reset, so MessageTexts and ShownItems hold only what this test's
        // dialog shows.
        TestPrompter().Reset();
        const QString folder = cNetworkControl::SerialProfileFolderOf(name);
        QDir().mkpath(folder);
        // Alpha carries line settings and handshaking code 2, while Bravo carries neither. The
        // profile choice tests rely on that difference.
        WriteProfile(folder + "/alpha.ns3", "Alpha Codes", "19200,e,7,1", "2");
        WriteProfile(folder + "/bravo.ns3", "Bravo XML", QString(), QString());
        // The settings are read after the profile files are written, so the dialog can list both
        // profiles.
        EXPECT_TRUE(settings.ReadSettings(name));
    }
    static void WriteProfile(const QString& file, const QString& title, const QString& line, const QString& hand)
    {
        IniFile::WriteString(file, "General", "ProfileName", title);
        IniFile::WriteString(file, "General", "ProfileMode", "1");
        // An empty line or hand value means the key is left out entirely, not written blank.
        if (!line.isEmpty())
            IniFile::WriteString(file, "Serial", "Settings", line);
        if (!hand.isEmpty())
            IniFile::WriteString(file, "Serial", "Handshaking", hand);
    }
    cNetworkControl& nc() { return *settings.NetworkControl; }
};

// EXPECT_NE is used rather than ASSERT, so a widget that is not found records a failure and
// returns nullptr instead of ending the test. Click skips a null button.
template <typename T> T* Find(QWidget& dialog, const char* name)
{
    T* widget = dialog.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

void Click(QWidget& dialog, const char* name)
{
    QAbstractButton* button = Find<QAbstractButton>(dialog, name);
    if (button)
        button->click();
}

void Type(QWidget& dialog, const char* name, const QString& text)
{
    QLineEdit* box = Find<QLineEdit>(dialog, name);
    box->setText(text);
}

void Choose(QWidget& dialog, const char* name, int index)
{
    QComboBox* box = Find<QComboBox>(dialog, name);
    // setCurrentIndex does not emit activated, which is the signal for a user's pick, so it is
    // emitted by hand. An index of -1 clears the selection.
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// Every value the dialog can change, to see that a refused OK changed none.
QString Snapshot(Profile& p)
{
    // The snapshot joins every field that the dialog can write, separated by '|'. A single string
    // compare then covers all of them at once.
    const cNetworkControl& n = p.nc();
    return QStringList{QString::number(n.MasterMode),
                       n.MasterAddress,
                       QString::number(n.MasterVelmarControlPort),
                       QString::number(n.AllowSlaveConnections),
                       QString::number(n.AllowTCPControl),
                       QString::number(n.SerialEnabled),
                       n.SerialProfileName,
                       QString::number(n.SerialMode),
                       n.SerialRemoteAddress,
                       QString::number(n.SerialPortNumber),
                       QString::number(n.SerialCommHandshaking),
                       n.SerialCommSettings,
                       p.settings.PrioritySplitIPAddress()}
        .join('|');
}

} // namespace

TEST(SettingsDialog, ShowsTheStoredSettingsWithTheirEnablingRules)
{
    Profile p;
    p.nc().MasterMode = mmNetworkMaster;
    // The stored address has spaces around it, and the box shows it trimmed, as checked below.
    p.nc().MasterAddress = QStringLiteral("  upstairs:6931 ");
    p.nc().AllowSlaveConnections = true;
    p.nc().SerialEnabled = false;
    p.nc().SerialMode = serCOMMPort;
    p.nc().SerialPortNumber = 3;
    p.nc().SerialCommHandshaking = 2;
    p.nc().SerialCommSettings = QStringLiteral("4800,n,8,1");
    // A stored split address makes the dialog check optPrioritySplit.
    p.settings.SetPrioritySplitIPAddress(QStringLiteral("10.0.0.4"));
    frmSettings dialog(p.settings);

    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("General Settings:"));
    QTabWidget* tabs = Find<QTabWidget>(dialog, "tbsSettings");
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("General"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Network Control"));
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("Priority Split"));

    QTreeWidget* list = Find<QTreeWidget>(dialog, "ctlSettings");
    ASSERT_EQ(list->topLevelItemCount(), 2);
    // Child 0 shows AllowSlaveConnections, which is set true above. Child 1 is the box the round
    // trip test ties to AllowTCPControl.
    EXPECT_EQ(list->topLevelItem(0)->child(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(list->topLevelItem(0)->child(1)->checkState(0), Qt::Unchecked);

    EXPECT_TRUE(Find<QRadioButton>(dialog, "optNetMasterVelNet")->isChecked());
    EXPECT_TRUE(Find<QLineEdit>(dialog, "txtNetworkMaster")->isEnabled());
    EXPECT_EQ(Find<QLineEdit>(dialog, "txtNetworkMaster")->text(), QStringLiteral("upstairs:6931"));
    EXPECT_FALSE(Find<QPushButton>(dialog, "cmdNetMasterVelmarPort")->isEnabled());

    // Serial control off: its options are off too, but keep their values.
    EXPECT_FALSE(Find<QGroupBox>(dialog, "frameUseSerial")->isEnabled());
    EXPECT_FALSE(Find<QRadioButton>(dialog, "optNetMasterSerial")->isEnabled());
    EXPECT_TRUE(Find<QRadioButton>(dialog, "optSerialCOMMPort")->isChecked());
    // The box has 16 entries and shows port number 3 as "Com 3". The round trip test shows that
    // index 2 is saved as port 3, so each index is one below its port.
    EXPECT_EQ(Find<QComboBox>(dialog, "comboSerialPort")->currentText(), QStringLiteral("Com 3"));
    EXPECT_EQ(Find<QComboBox>(dialog, "comboSerialPort")->count(), 16);
    // Handshaking code 2 selects the entry at index 2 of HandshakingChoices.
    EXPECT_EQ(Find<QComboBox>(dialog, "comboSerialHandshaking")->currentText(), QStringLiteral("Hardware (RTS/CTS)"));
    EXPECT_EQ(Find<QLineEdit>(dialog, "txtSerialSettings")->text(), QStringLiteral("4800,n,8,1"));

    // Turning serial control on enables its group. In COM port mode the remote address box stays
    // disabled until Remote TCP is chosen.
    Click(dialog, "chkSerialEnabled");
    EXPECT_TRUE(Find<QGroupBox>(dialog, "frameUseSerial")->isEnabled());
    EXPECT_TRUE(Find<QComboBox>(dialog, "comboSerialPort")->isEnabled());
    EXPECT_FALSE(Find<QLineEdit>(dialog, "txtSerialRemoteAddress")->isEnabled());
    Click(dialog, "optSerialRemoteTCP");
    EXPECT_FALSE(Find<QComboBox>(dialog, "comboSerialPort")->isEnabled());
    EXPECT_TRUE(Find<QLineEdit>(dialog, "txtSerialRemoteAddress")->isEnabled());

    // Velmar mode swaps which of the two is enabled: the address box turns off and the port button
    // turns on.
    Click(dialog, "optNetMasterVelmar");
    EXPECT_FALSE(Find<QLineEdit>(dialog, "txtNetworkMaster")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(dialog, "cmdNetMasterVelmarPort")->isEnabled());

    EXPECT_TRUE(Find<QRadioButton>(dialog, "optPrioritySplit")->isChecked());
    EXPECT_TRUE(Find<QLineEdit>(dialog, "txtPriorityIP")->isEnabled());
    Click(dialog, "optNoPriority");
    EXPECT_FALSE(Find<QLineEdit>(dialog, "txtPriorityIP")->isEnabled());
}

TEST(SettingsDialog, HandshakingChoicesSayWhatTheyDoAndKeepTheirStoredCodes)
{
    EXPECT_EQ(frmSettings::HandshakingChoices(),
              (QStringList{"None", "Software (XON/XOFF)", "Hardware (RTS/CTS)",
                           "Hardware (RTS/CTS) and Software (XON/XOFF)"}));
    Profile p;
    frmSettings dialog(p.settings);
    Click(dialog, "chkSerialEnabled");
    // A profile must be chosen for OK to pass. It is chosen before the handshaking because picking
    // Alpha sets handshaking to 2, which would overwrite the 3 chosen next.
    Choose(dialog, "comboDataProfile", 0);
    Click(dialog, "optSerialCOMMPort");
    Choose(dialog, "comboSerialPort", 0);
    Choose(dialog, "comboSerialHandshaking", 3);
    Click(dialog, "cmdOK");
    EXPECT_FALSE(dialog.Cancelled);
    EXPECT_EQ(p.nc().SerialCommHandshaking, 3);
}

TEST(SettingsDialog, EveryCheckShowsItsTabAndWarningAndChangesNothing)
{
    struct Row
    {
        // Each row holds a trace name, the steps that break one rule, the tab that must come
        // forward and the single warning expected.
        const char* name;
        std::function<void(QWidget&)> set;
        int tab;
        const char* text;
    };
    // This helper switches serial control on and picks Alpha, so only the rule under test fails.
    auto serialOn = [](QWidget& d) {
        Click(d, "chkSerialEnabled");
        Choose(d, "comboDataProfile", 0);
    };
    const Row rows[] = {
        {"NetworkMasterAddressBlank",
         [](QWidget& d) {
             Click(d, "optNetMasterVelNet");
             Type(d, "txtNetworkMaster", "   ");
         },
         1, "You must enter the name or address of the Network Master computer running 'Velmar Network'"},
        {"SerialMasterWithoutSerialControl",
         [](QWidget& d) {
             // Serial control is switched on so the serial master option can be picked. It is then
             // switched off again, leaving a serial master without serial control.
             Click(d, "chkSerialEnabled");
             Click(d, "optNetMasterSerial");
             Click(d, "chkSerialEnabled");
         },
         1, "You must configure the Serial options to use it as the Network Controller"},
        {"NoSerialProfile",
         [](QWidget& d) {
             Click(d, "chkSerialEnabled");
             Choose(d, "comboDataProfile", -1);
         },
         1, "You must select the Serial Profile to use for Serial Control"},
        {"RemoteAddressBlank",
         [&](QWidget& d) {
             serialOn(d);
             Click(d, "optSerialRemoteTCP");
             Type(d, "txtSerialRemoteAddress", "");
         },
         1, "You must enter the Name/IP address to connect to for Serial Control"},
        {"TcpPortNotANumber",
         [&](QWidget& d) {
             serialOn(d);
             Click(d, "optSerialTCPPort");
             Type(d, "txtSerialTCPPort", "port");
         },
         1, "You must enter the TCP/IP Port Number to listen for Serial Control"},
        {"TcpPortAbove65535",
         [&](QWidget& d) {
             serialOn(d);
             Click(d, "optSerialTCPPort");
             // A number above 65535 gets the same warning as a value that is not a number.
             Type(d, "txtSerialTCPPort", "70000");
         },
         1, "You must enter the TCP/IP Port Number to listen for Serial Control"},
        {"NoComPort",
         [&](QWidget& d) {
             serialOn(d);
             Click(d, "optSerialCOMMPort");
             Choose(d, "comboSerialPort", -1);
         },
         1, "You must select the Serial Port to use for Serial Control"},
        {"NoHandshaking",
         [&](QWidget& d) {
             Click(d, "chkSerialEnabled");
             // Bravo brings no line settings of its own, so the missing handshaking stays the only
             // thing wrong.
             Choose(d, "comboDataProfile", 1); // a profile without line settings
             Click(d, "optSerialCOMMPort");
             Choose(d, "comboSerialPort", 2);
             Choose(d, "comboSerialHandshaking", -1);
         },
         1, "You must select the type of Serial Handshaking to use for Serial Control"},
        {"NoLineSettings",
         [&](QWidget& d) {
             serialOn(d);
             Click(d, "optSerialCOMMPort");
             Choose(d, "comboSerialPort", 2);
             Choose(d, "comboSerialHandshaking", 0);
             // Settings without a leading baud rate are refused.
             Type(d, "txtSerialSettings", "n,8,1");
         },
         1, "You must enter the Serial Port Settings for Serial Control"},
        {"PrioritySplitWithoutAddress",
         [](QWidget& d) {
             Click(d, "optPrioritySplit");
             Type(d, "txtPriorityIP", "");
         },
         2, "You must enter the IP Address of the Priority Network Split"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a fresh profile, which also resets the prompter, and a fresh dialog, so no
        // row sees another row's changes.
        Profile p;
        const QString before = Snapshot(p);
        frmSettings dialog(p.settings);
        dialog.show();
        row.set(dialog);
        Click(dialog, "cmdOK");
        // Exactly one warning must be shown, carrying the row's text.
        EXPECT_EQ(TestPrompter().MessageTexts(), QStringList{QString::fromUtf8(row.text)});
        ASSERT_FALSE(TestPrompter().ShownItems().isEmpty());
        EXPECT_EQ(TestPrompter().ShownItems().front().icon, Prompter::Icon::Warning);
        // A refused OK brings forward the tab holding the bad field, keeps the dialog open with
        // Cancelled still true and writes nothing.
        EXPECT_EQ(Find<QTabWidget>(dialog, "tbsSettings")->currentIndex(), row.tab);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.Cancelled);
        EXPECT_EQ(Snapshot(p), before);
    }
}

TEST(SettingsDialog, CancelAndCloseBoxChangeNothing)
{
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Cancel");
        Profile p;
        const QString before = Snapshot(p);
        frmSettings dialog(p.settings);
        dialog.show();
        // These changes are made and then dropped, so the snapshot must not move.
        Click(dialog, "optNetMasterVelmar");
        Click(dialog, "optPrioritySplit");
        Type(dialog, "txtPriorityIP", "10.1.1.1");
        if (closeBox)
            dialog.close();
        else
            Click(dialog, "cmdCancel");
        EXPECT_TRUE(dialog.Cancelled);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(Snapshot(p), before);
    }
}

TEST(SettingsDialog, SelectPortTakesOnlyAPortAndOnlyOkSavesIt)
{
    struct Row
    {
        bool confirmed;
        const char* answer;
        int32_t port;
    };
    // A confirmed 7000 and the top value 65535 are taken. An answer of 0, a non-number, 70000 or a
    // cancelled prompt each leave the default 6969.
    const Row rows[] = {{true, "7000", 7000},  {true, "0", 6969},     {true, "abc", 6969},
                        {false, "7000", 6969}, {true, "70000", 6969}, {true, "65535", 65535}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.answer);
        Profile p;
        frmSettings dialog(p.settings);
        Click(dialog, "optNetMasterVelmar");
        // The answer is queued before the click, so the prompter supplies it when the dialog asks
        // for input.
        TestPrompter().QueueInput(row.confirmed, QString::fromLatin1(row.answer));
        Click(dialog, "cmdNetMasterVelmarPort");
        ASSERT_EQ(TestPrompter().ShownItems().size(), 1);
        EXPECT_EQ(TestPrompter().ShownItems().front().title, QStringLiteral("Select Velmar Control Port"));
        EXPECT_EQ(TestPrompter().ShownItems().front().text,
                  QStringLiteral("Enter the TCP/IP Port number used to accept connections from Velmar:\n\n(Default is "
                                 "6969)"));
        // ControlPort holds the dialog's pending value, while the stored port stays at 6969 until
        // OK.
        EXPECT_EQ(dialog.ControlPort(), row.port);
        EXPECT_EQ(p.nc().MasterVelmarControlPort, 6969);
        Click(dialog, "cmdOK");
        EXPECT_EQ(p.nc().MasterVelmarControlPort, row.port);
        // On OK, the Velmar option is saved as mmOnAirConnects.
        EXPECT_EQ(p.nc().MasterMode, mmOnAirConnects);
    }
}

TEST(SettingsDialog, ChoosingASerialProfileTakesItsLineSettingsOrKeepsThem)
{
    Profile p;
    p.nc().SerialMode = serCOMMPort;
    p.nc().SerialCommSettings = QStringLiteral("2400,n,8,1");
    p.nc().SerialCommHandshaking = 1;
    frmSettings dialog(p.settings);
    QComboBox* profiles = Find<QComboBox>(dialog, "comboDataProfile");
    // Both profiles are listed by their ProfileName titles, not by file name, and neither is
    // selected at first.
    ASSERT_EQ(profiles->count(), 2);
    EXPECT_EQ(profiles->itemText(0), QStringLiteral("Alpha Codes"));
    EXPECT_EQ(profiles->currentIndex(), -1);
    // Bravo has no Serial keys, so the stored 2400,n,8,1 and handshaking 1 stay as they are.
    Choose(dialog, "comboDataProfile", 1);
    EXPECT_EQ(Find<QLineEdit>(dialog, "txtSerialSettings")->text(), QStringLiteral("2400,n,8,1"));
    EXPECT_EQ(Find<QComboBox>(dialog, "comboSerialHandshaking")->currentIndex(), 1);
    // Alpha brings its own 19200,e,7,1 and handshaking 2.
    Choose(dialog, "comboDataProfile", 0);
    EXPECT_EQ(Find<QLineEdit>(dialog, "txtSerialSettings")->text(), QStringLiteral("19200,e,7,1"));
    EXPECT_EQ(Find<QComboBox>(dialog, "comboSerialHandshaking")->currentIndex(), 2);
}

TEST(SettingsDialog, AddressBoxesRefuseBlanks)
{
    Profile p;
    frmSettings dialog(p.settings);
    dialog.show();
    Click(dialog, "optNetMasterVelNet");
    QLineEdit* box = Find<QLineEdit>(dialog, "txtNetworkMaster");
    box->setFocus();
    // The space is typed like any other key, and the box refuses it, leaving "upstairs".
    QTest::keyClicks(box, "up stairs");
    EXPECT_EQ(box->text(), QStringLiteral("upstairs"));
}

TEST(SettingsDialog, SerialControlOffStillSavesItsModeAndValues)
{
    Profile p;
    frmSettings dialog(p.settings);
    Click(dialog, "chkSerialEnabled");
    Choose(dialog, "comboDataProfile", 1);
    Click(dialog, "optSerialTCPPort");
    Type(dialog, "txtSerialTCPPort", "5100");
    // The second click turns serial control off again. The TCP mode, port and profile entered
    // while it was on are still saved.
    Click(dialog, "chkSerialEnabled");
    Click(dialog, "cmdOK");
    EXPECT_FALSE(dialog.Cancelled);
    EXPECT_FALSE(p.nc().SerialEnabled);
    EXPECT_EQ(p.nc().SerialMode, serTCPPort);
    EXPECT_EQ(p.nc().SerialPortNumber, 5100);
    // The profile is saved by its file name, not by its title.
    EXPECT_EQ(p.nc().SerialProfileName, QStringLiteral("bravo.ns3"));
}

TEST(SettingsDialog, RoundTripThroughSettingsIniAndAFreshStart)
{
    Profile p;
    int reopened = 0;
    // ConfigurationChanged must fire once after the dialog is accepted.
    QObject::connect(&p.nc(), &cNetworkControl::ConfigurationChanged, [&] { ++reopened; });
    // The hook makes DisplaySettings run this scripted dialog. It returns whether OK was accepted.
    cSettings::SetSettingsDialog([](cSettings& settings) {
        frmSettings dialog(settings);
        dialog.show();
        QTreeWidget* list = dialog.findChild<QTreeWidget*>("ctlSettings");
        list->topLevelItem(0)->child(1)->setCheckState(0, Qt::Checked);
        // The first click does nothing, because a disabled button ignores click() and the serial
        // master option is disabled while serial control is off. The option is clicked again once
        // serial control is enabled.
        Click(dialog, "optNetMasterSerial");
        Click(dialog, "chkSerialEnabled");
        Click(dialog, "optNetMasterSerial");
        Choose(dialog, "comboDataProfile", 0);
        Click(dialog, "optSerialCOMMPort");
        // Index 2 is saved as port 3, as the reread below confirms.
        Choose(dialog, "comboSerialPort", 2);
        Choose(dialog, "comboSerialHandshaking", 3);
        Type(dialog, "txtSerialSettings", "38400,o,8,2");
        Click(dialog, "optPrioritySplit");
        Type(dialog, "txtPriorityIP", "10.0.0.9");
        Click(dialog, "cmdOK");
        return !dialog.Cancelled;
    });
    ASSERT_TRUE(p.settings.DisplaySettings());
    // Clearing the hook keeps later tests on the default dialog.
    cSettings::SetSettingsDialog(nullptr);
    EXPECT_EQ(reopened, 1);

    // A new cSettings reads Settings.ini again, proving the values were written to the file and
    // not just held in memory.
    cSettings fresh;
    ASSERT_TRUE(fresh.ReadSettings(p.name));
    const cNetworkControl& n = *fresh.NetworkControl;
    EXPECT_TRUE(n.AllowTCPControl);
    EXPECT_EQ(n.MasterMode, mmSerial);
    EXPECT_TRUE(n.SerialEnabled);
    EXPECT_EQ(n.SerialProfileName, QStringLiteral("alpha.ns3"));
    EXPECT_EQ(n.SerialMode, serCOMMPort);
    EXPECT_EQ(n.SerialPortNumber, 3);
    EXPECT_EQ(n.SerialCommHandshaking, 3);
    EXPECT_EQ(n.SerialCommSettings, QStringLiteral("38400,o,8,2"));
    EXPECT_EQ(fresh.PrioritySplitIPAddress(), QStringLiteral("10.0.0.9"));

    // The next showing selects the same port and profile again.
    frmSettings again(fresh);
    // Port 3 maps back to index 2.
    EXPECT_EQ(again.findChild<QComboBox*>("comboSerialPort")->currentIndex(), 2);
    EXPECT_EQ(again.findChild<QComboBox*>("comboDataProfile")->currentText(), QStringLiteral("Alpha Codes"));
    EXPECT_TRUE(again.findChild<QRadioButton*>("optNetMasterSerial")->isChecked());
}
