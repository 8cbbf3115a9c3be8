// The two Settings.ini files of a profile: defaults of a new profile, the
// GUID, what a write keeps and removes, and what a read gives back.

#include "netmaster/network/settings/cSettings.h"

#include "common/helpers/IniFile.h"
#include "common/helpers/QuendraPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Path of the file that cSettings itself writes, which holds the GUID and the priority split
// address.
QString GeneralFile(const QString& profile)
{
    return QuendraPaths::CommonAppData() + "/Quendra/Velmar Network v3/Tools/Master/Profiles/" + profile +
        "/Settings.ini";
}

// Path of the network-control file, in a separate tree from the general file.
QString NetworkFile(const QString& profile)
{
    return QuendraPaths::CommonAppData() + "/Quendra/Velmar Network v3/Profiles/" + profile + "/Settings.ini";
}

// Default for reads, so that an absent key can be told apart from a key with an empty value.
const QString kMissing = QStringLiteral("<missing>");

QString Key(const QString& file, const char* section, const QString& key)
{
    return IniFile::ReadString(file, QString::fromLatin1(section), key, kMissing);
}

} // namespace

// A new profile also gets a GUID in braces, 8-4-4-4-12 uppercase hex, and it is written at once to
// the general file.
TEST(SettingsRead, NewProfileGivesTheDefaultsAndMakesAGuid)
{
    cSettings settings;
    ASSERT_TRUE(settings.ReadSettings(QStringLiteral("Fresh")));
    const cNetworkControl& nc = *settings.NetworkControl;
    EXPECT_EQ(nc.SlaveConnectionPort, 6931);
    EXPECT_EQ(nc.MasterVelmarControlPort, 6969);
    EXPECT_EQ(nc.MasterMode, 0);
    EXPECT_TRUE(nc.RespondLogPlayCommands);
    EXPECT_TRUE(nc.RespondLogOtherCommands);
    EXPECT_FALSE(nc.AllowSlaveConnections);
    EXPECT_FALSE(nc.AllowTCPControl);
    EXPECT_FALSE(nc.SendPlayFromHardware);
    EXPECT_TRUE(nc.ZorbaneOnAirShowAdvertsNow);
    EXPECT_FALSE(nc.ZorbaneOnAirShowGroupsNow);
    EXPECT_FALSE(nc.SerialEnabled);
    EXPECT_EQ(nc.SerialCommSettings, QStringLiteral("9600,n,8,1"));
    EXPECT_EQ(nc.SerialProfileName, QString());
    EXPECT_EQ(settings.PrioritySplitIPAddress(), QString());
    EXPECT_EQ(nc.ListenBindAddress, QString());
    EXPECT_EQ(nc.AllowedPeerAddresses, QStringList());

    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$"))
                    .match(settings.GUID)
                    .hasMatch())
        << settings.GUID.toStdString();
    EXPECT_EQ(Key(GeneralFile("Fresh"), "General", "GUID"), settings.GUID);
    EXPECT_EQ(settings.IniFile, GeneralFile("Fresh"));
    EXPECT_EQ(nc.IniFile(), NetworkFile("Fresh"));
}

// The GUID is stable across reads. Once its key is deleted, the next read makes a different GUID
// and stores it.
TEST(SettingsRead, GuidIsKeptUntilItsKeyIsRemoved)
{
    cSettings first;
    ASSERT_TRUE(first.ReadSettings(QStringLiteral("Keeper")));
    cSettings second;
    ASSERT_TRUE(second.ReadSettings(QStringLiteral("Keeper")));
    EXPECT_EQ(second.GUID, first.GUID);

    ASSERT_TRUE(IniFile::DeleteKey(GeneralFile("Keeper"), QStringLiteral("General"), QStringLiteral("GUID")));
    cSettings third;
    ASSERT_TRUE(third.ReadSettings(QStringLiteral("Keeper")));
    EXPECT_FALSE(third.GUID.isEmpty());
    EXPECT_NE(third.GUID, first.GUID);
    EXPECT_EQ(Key(GeneralFile("Keeper"), "General", "GUID"), third.GUID);
}

// Before any read, slave connections and TCP control are both true, while reading a new profile
// sets both to false. No cart groups exist until the first read.
TEST(SettingsRead, BeforeAnyReadTheDialogSeesSlaveAndTcpControlAllowed)
{
    cSettings settings;
    EXPECT_TRUE(settings.NetworkControl->AllowSlaveConnections);
    EXPECT_TRUE(settings.NetworkControl->AllowTCPControl);
    EXPECT_EQ(settings.CartGroup(1), nullptr);
}

// Every stored field set away from its default, written, and read back by a
// second object: one row per field.
TEST(SettingsWrite, EveryFieldSurvivesARoundTrip)
{
    // Every field is set to a value different from its default, so a field that is never written
    // or read shows up as a default in the second object.
    cSettings out;
    ASSERT_TRUE(out.ReadSettings(QStringLiteral("Round")));
    cNetworkControl& o = *out.NetworkControl;
    out.SetPrioritySplitIPAddress(QStringLiteral("10.0.0.7"));
    o.MasterMode = mmNetworkMaster;
    o.MasterAddress = QStringLiteral("master.example");
    o.MasterVelmarControlPort = 7001;
    o.AllowSlaveConnections = true;
    o.AllowTCPControl = true;
    o.SlaveConnectionPort = 7002;
    o.RespondLogPlayCommands = false;
    o.RespondLogOtherCommands = false;
    o.SendPlayFromHardware = true;
    o.ZorbaneOnAirShowAdvertsNow = false;
    o.ZorbaneOnAirShowGroupsNow = true;
    o.SerialEnabled = true;
    o.SerialMode = serCOMMPort;
    o.SerialRemoteAddress = QStringLiteral("host:1234");
    o.SetOnAirFileLocation(QStringLiteral("/data/onair.html"));
    o.SerialPortNumber = 3;
    o.SerialCommHandshaking = 2;
    o.SerialCommSettings = QStringLiteral("19200,e,7,2");
    o.SerialProfileName = QStringLiteral("none-such.ns3");
    o.ListenBindAddress = QStringLiteral("10.0.0.1");
    o.AllowedPeerAddresses = {QStringLiteral("10.0.0.2"), QStringLiteral("fe80::1")};
    o.SetMasterHWBCDAddress(1, QStringLiteral("alpha"));
    o.SetMasterHWBCDMode(1, mmNetworkMaster);
    o.SetMasterHWBCDZorbaneSource(1, QStringLiteral("/a.txt"));
    // Preset 255 is the highest valid preset. Its mode is set before its address, which shows the
    // order of the setters does not matter.
    o.SetMasterHWBCDMode(255, mmSerial);
    o.SetMasterHWBCDAddress(255, QStringLiteral("12"));
    ASSERT_TRUE(out.WriteSettings(QString())); // the profile of the last read

    cSettings in;
    ASSERT_TRUE(in.ReadSettings(QStringLiteral("Round")));
    const cNetworkControl& i = *in.NetworkControl;
    EXPECT_EQ(in.GUID, out.GUID);
    EXPECT_EQ(in.PrioritySplitIPAddress(), QStringLiteral("10.0.0.7"));
    EXPECT_EQ(i.MasterMode, mmNetworkMaster);
    EXPECT_EQ(i.MasterAddress, QStringLiteral("master.example"));
    EXPECT_EQ(i.MasterVelmarControlPort, 7001);
    EXPECT_TRUE(i.AllowSlaveConnections);
    EXPECT_TRUE(i.AllowTCPControl);
    EXPECT_EQ(i.SlaveConnectionPort, 7002);
    EXPECT_FALSE(i.RespondLogPlayCommands);
    EXPECT_FALSE(i.RespondLogOtherCommands);
    EXPECT_TRUE(i.SendPlayFromHardware);
    EXPECT_FALSE(i.ZorbaneOnAirShowAdvertsNow);
    EXPECT_TRUE(i.ZorbaneOnAirShowGroupsNow);
    EXPECT_TRUE(i.SerialEnabled);
    EXPECT_EQ(i.SerialMode, serCOMMPort);
    EXPECT_EQ(i.SerialRemoteAddress, QStringLiteral("host:1234"));
    EXPECT_EQ(i.OnAirFileLocation(), QStringLiteral("/data/onair.html"));
    EXPECT_EQ(i.SerialPortNumber, 3);
    EXPECT_EQ(i.SerialCommHandshaking, 2);
    EXPECT_EQ(i.SerialCommSettings, QStringLiteral("19200,e,7,2"));
    EXPECT_EQ(i.SerialProfileName, QStringLiteral("none-such.ns3"));
    EXPECT_EQ(i.ListenBindAddress, QStringLiteral("10.0.0.1"));
    EXPECT_EQ(i.AllowedPeerAddresses, (QStringList{QStringLiteral("10.0.0.2"), QStringLiteral("fe80::1")}));
    EXPECT_EQ(i.MasterHWBCDAddress(1), QStringLiteral("alpha"));
    EXPECT_EQ(i.MasterHWBCDMode(1), mmNetworkMaster);
    EXPECT_EQ(i.MasterHWBCDZorbaneSource(1), QStringLiteral("/a.txt"));
    EXPECT_EQ(i.MasterHWBCDMode(255), mmSerial);
    EXPECT_EQ(i.MasterHWBCDAddress(255), QStringLiteral("12"));
}

// What the written files hold: the presets and the priority split address are
// removed at their defaults, every other key is always written.
TEST(SettingsWrite, FileKeysFollowTheRemovalRules)
{
    cSettings s;
    ASSERT_TRUE(s.ReadSettings(QStringLiteral("Keys")));
    cNetworkControl& nc = *s.NetworkControl;
    // Each preset key is removed on its own when it holds its default, so one preset can keep its
    // mode while losing its address and file.
    nc.SetMasterHWBCDMode(2, mmOnAirConnects);            // a mode but no address or file
    nc.SetMasterHWBCDAddress(3, QStringLiteral("gamma")); // an address, mode 0
    nc.SetMasterHWBCDMode(4, 0);                          // everything at its default
    ASSERT_TRUE(s.WriteSettings(QStringLiteral("Keys")));

    const QString net = NetworkFile("Keys");
    const QString gen = GeneralFile("Keys");
    struct Row
    {
        const char* name;
        QString file;
        const char* section;
        QString key;
        QString value;
    };
    // The other keys are written even at their defaults: flags as "0" or "1", empty texts as empty
    // values.
    const std::vector<Row> rows = {
        {"preset 2 mode", net, "Network", "MasterHWBCDMode2", "1"},
        {"preset 2 address removed", net, "Network", "MasterHWBCDAddress2", kMissing},
        {"preset 2 file removed", net, "Network", "MasterHWBCDZorbaneSource2", kMissing},
        {"preset 3 address", net, "Network", "MasterHWBCDAddress3", "gamma"},
        {"preset 3 mode 0 removed", net, "Network", "MasterHWBCDMode3", kMissing},
        {"preset 4 mode removed", net, "Network", "MasterHWBCDMode4", kMissing},
        {"preset 4 address removed", net, "Network", "MasterHWBCDAddress4", kMissing},
        {"empty master address still written", net, "Network", "MasterAddress", ""},
        {"control port at its default still written", net, "Network", "MasterVelmarControlPort", "6969"},
        {"master mode", net, "Network", "MasterMode", "0"},
        {"flag as 0", net, "Network", "AllowSlaveConnections", "0"},
        {"slave port", net, "Network", "SlaveConnectionPort", "6931"},
        {"flag as 1", net, "Network", "RespondLogPlayCommands", "1"},
        {"adverts flag", net, "Zorbane", "OnAirShowAdvertsNow", "1"},
        {"serial enabled", net, "Serial", "Enabled", "0"},
        {"serial mode", net, "Serial", "Mode", "0"},
        {"remote address", net, "Serial", "RemoteAddress", ""},
        {"on-air file", net, "Serial", "ZorbaneSource", ""},
        {"port number", net, "Serial", "PortNumber", "0"},
        {"handshaking", net, "Serial", "CommHandshaking", "0"},
        {"comm settings", net, "Serial", "CommSettings", "9600,n,8,1"},
        {"profile name", net, "Serial", "ProfileName", ""},
        {"empty bind address still written", net, "Network", "ListenBindAddress", ""},
        {"empty peer list still written", net, "Network", "AllowedPeerAddresses", ""},
        {"empty priority split removed", gen, "Network", "PrioritySplitIPAddress", kMissing},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Key(row.file, row.section, row.key), row.value);
    }

    // A priority split that is set and cleared again loses its key.
    s.SetPrioritySplitIPAddress(QStringLiteral("10.1.1.1"));
    ASSERT_TRUE(s.WriteSettings(QString()));
    EXPECT_EQ(Key(gen, "Network", "PrioritySplitIPAddress"), QStringLiteral("10.1.1.1"));
    s.SetPrioritySplitIPAddress(QString());
    ASSERT_TRUE(s.WriteSettings(QString()));
    EXPECT_EQ(Key(gen, "Network", "PrioritySplitIPAddress"), kMissing);
}

TEST(SettingsRead, AllowedPeerAddressesAreSeparatedByCommasOrBlanks)
{
    struct Case
    {
        const char* Stored;
        QStringList Addresses;
    };
    const Case cases[] = {
        {"", {}},
        {"  ", {}},
        {"10.0.0.2", {"10.0.0.2"}},
        {"10.0.0.2,10.0.0.3", {"10.0.0.2", "10.0.0.3"}},
        {" 10.0.0.2 , ,10.0.0.3\t::1,", {"10.0.0.2", "10.0.0.3", "::1"}},
        {"10.0.0.2 192.168.1.9", {"10.0.0.2", "192.168.1.9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Stored);
        // The value is written straight to the file, so the test covers the parsing on read and
        // not the writer.
        ASSERT_TRUE(IniFile::WriteString(NetworkFile("Peers"), QStringLiteral("Network"),
                                         QStringLiteral("AllowedPeerAddresses"), QString::fromLatin1(c.Stored)));
        cSettings s;
        ASSERT_TRUE(s.ReadSettings(QStringLiteral("Peers")));
        EXPECT_EQ(s.NetworkControl->AllowedPeerAddresses, c.Addresses);
    }
}

TEST(SettingsWrite, ProfileNamesThatCannotBeFolderNamesAreRefused)
{
    // Names that are empty, "..", or contain a slash, a backslash or a control character are
    // refused by the reads and by the write.
    for (const char* bad : {"", "..", "../Escape", "a/b", "a\\b", "bell\a"}) {
        SCOPED_TRACE(bad);
        cSettings s;
        EXPECT_FALSE(s.ReadSettings(QString::fromUtf8(bad)));
        EXPECT_FALSE(s.WriteSettings(QString::fromUtf8(bad)));
        EXPECT_FALSE(s.NetworkControl->ReadSettings(QString::fromUtf8(bad)));
    }
    // "../Escape" would reach a folder beside Profiles; the check confirms no such folder was
    // created.
    EXPECT_FALSE(QFileInfo::exists(QuendraPaths::CommonAppData() + "/Quendra/Velmar Network v3/Escape"));
}

// An empty name means the profile of the last read, so with no read there is no profile to write
// and the write fails.
TEST(SettingsWrite, WriteWithoutANameNeedsAnEarlierRead)
{
    cSettings s;
    EXPECT_FALSE(s.WriteSettings(QString()));
    EXPECT_FALSE(s.NetworkControl->WriteSettings(QString()));
}

TEST(SettingsWrite, AFileThatCannotBeWrittenMakesTheWriteFail)
{
    cSettings s;
    ASSERT_TRUE(s.ReadSettings(QStringLiteral("Blocked")));
    // A folder where the network-control file should be.
    QFile::remove(NetworkFile("Blocked"));
    // A folder at the file's path makes opening it for writing fail.
    ASSERT_TRUE(QDir().mkpath(NetworkFile("Blocked")));
    EXPECT_FALSE(s.WriteSettings(QString()));
}

// Cart groups run from 1 to 400, and range names end at 20. Index 0 and index 21 give nothing, and
// setting 21 is ignored.
TEST(SettingsHolders, CartGroupsAndRangeNamesHaveTheirBounds)
{
    cSettings s;
    ASSERT_TRUE(s.ReadSettings(QStringLiteral("Holders")));
    EXPECT_EQ(s.CartGroup(0), nullptr);
    EXPECT_EQ(s.CartGroup(401), nullptr);
    ASSERT_NE(s.CartGroup(400), nullptr);
    s.CartGroup(400)->GroupName = QStringLiteral("Top of hour");
    s.SetCartGroupRangeName(20, QStringLiteral("Jingles"));
    s.SetCartGroupRangeName(21, QStringLiteral("ignored"));
    EXPECT_EQ(s.CartGroupRangeName(20), QStringLiteral("Jingles"));
    EXPECT_EQ(s.CartGroupRangeName(21), QString());
    EXPECT_EQ(s.CartGroupRangeName(0), QString());

    // Names are for the run only: a new read empties every group.
    ASSERT_TRUE(s.ReadSettings(QStringLiteral("Holders")));
    // A new read clears group names; they are not stored in the files.
    EXPECT_EQ(s.CartGroup(400)->GroupName, QString());
}

// Preset numbers outside 1 to 255 are ignored by the setters, and the getters return an empty
// string or 0.
TEST(SettingsHolders, PresetsOutsideTheirRangeGiveNothing)
{
    cNetworkControl nc;
    nc.SetMasterHWBCDAddress(256, QStringLiteral("x"));
    nc.SetMasterHWBCDMode(0, 2);
    EXPECT_EQ(nc.MasterHWBCDAddress(256), QString());
    EXPECT_EQ(nc.MasterHWBCDMode(0), 0);
    EXPECT_EQ(nc.MasterHWBCDZorbaneSource(-1), QString());
}

TEST(SettingsDialog, OkSavesAndRereadsTheSerialProfileCancelSavesNothing)
{
    cSettings s;
    ASSERT_TRUE(s.ReadSettings(QStringLiteral("Dialog")));
    const QString folder = s.NetworkControl->SerialProfileFolder();
    {
        QFile f(folder + "/Chosen.ns3");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[General]\nProfileMode=11\n");
    }

    // The installed callback is given the settings to edit. Returning false cancels, and
    // DisplaySettings then returns false.
    cSettings::SetSettingsDialog([](cSettings& edited) {
        edited.NetworkControl->MasterAddress = QStringLiteral("cancelled edit");
        return false;
    });
    EXPECT_FALSE(s.DisplaySettings());
    // The key is missing, so the cancelled edit wrote nothing to the network file.
    EXPECT_EQ(Key(NetworkFile("Dialog"), "Network", "MasterAddress"), kMissing);

    cSettings::SetSettingsDialog([](cSettings& edited) {
        edited.NetworkControl->MasterAddress = QStringLiteral("from dialog");
        edited.NetworkControl->SerialProfileName = QStringLiteral("Chosen.ns3");
        return true;
    });
    EXPECT_TRUE(s.DisplaySettings());
    EXPECT_EQ(Key(NetworkFile("Dialog"), "Network", "MasterAddress"), QStringLiteral("from dialog"));
    // Mode 11 comes from Chosen.ns3, which shows that a confirmed dialog saves and then reads the
    // chosen serial profile again.
    EXPECT_EQ(s.NetworkControl->SerialProfileMode, 11);

    // With no callback installed, DisplaySettings returns false.
    cSettings::SetSettingsDialog({});
    EXPECT_FALSE(s.DisplaySettings());
}
