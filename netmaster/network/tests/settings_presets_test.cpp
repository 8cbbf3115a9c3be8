// Master presets: chosen by the BCD input lines of hardware card 1 or by a
// master name, applied to the master and serial settings, saved, and
// announced through ConfigurationChanged before the call returns.

#include "netmaster/network/settings/cSettings.h"

#include "netmaster/hardware/HWCards.h"
#include "common/helpers/QuendraPaths.h"

#include <gtest/gtest.h>

namespace {

// Each test gets its own settings profile, named after the test, and a signal counter.
class PresetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // gHWCards is global, so it is cleared before and after each test so that no line state
        // carries over.
        gHWCards = {};
        // Each test its own profile: presets saved by one must not reach another.
        profile = QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_TRUE(settings.ReadSettings(profile));
        // nc points into settings and stays valid only while the fixture lives.
        nc = settings.NetworkControl.get();
        // The handler runs during the emit, so it records MasterMode as it stands when the signal
        // fires. That shows whether the mode was set before the announcement.
        QObject::connect(nc, &cNetworkControl::ConfigurationChanged, [this] {
            ++changes;
            // What the network master window would see when it reopens its links.
            modeSeenBySignal = nc->MasterMode;
        });
    }
    void TearDown() override { gHWCards = {}; }

    // Sets one line of a card (card 1 by default); on gives kHardwareTrue and off gives 0.
    void BcdLine(int line, int32_t type, int32_t action, bool on, int card = 1)
    {
        HWLine& l = gHWCards[card].Lines[line];
        l.Type = type;
        l.Action = action;
        l.State = on ? kHardwareTrue : 0;
    }

    // A fresh read of the saved profile.
    std::unique_ptr<cSettings> Reread()
    {
        // EXPECT is used instead of ASSERT because gtest ASSERT macros cannot be used in a
        // function that returns a value. The new object sees only what was saved to disk.
        auto again = std::make_unique<cSettings>();
        EXPECT_TRUE(again->ReadSettings(profile));
        return again;
    }

    QString profile;
    cSettings settings;
    cNetworkControl* nc = nullptr;
    int changes = 0;
    int32_t modeSeenBySignal = -1;
};

} // namespace

// Qualifying lines form a binary number with the first line as bit 0. {on, off, on} gives 1 + 4 =
// 5, and eight lines all on give 255. A value of 0 returns false and changes nothing.
TEST_F(PresetTest, BcdLinesFormThePresetNumber)
{
    // Every preset gets its own address, so MasterAddress shows which preset number was chosen.
    for (int i = 1; i <= kMasterPresets; ++i) {
        nc->SetMasterHWBCDMode(i, mmNetworkMaster);
        nc->SetMasterHWBCDAddress(i, QStringLiteral("master%1").arg(i));
    }
    gHWCards[1].Type = hctRS232Controller;
    gHWCards[1].TotalLines = 8;
    gHWCards[2].Type = hctRS232Controller;
    gHWCards[2].TotalLines = 8;

    struct Row
    {
        const char* name;
        std::vector<bool> bits;
        bool result;
        QString address;
    };
    const std::vector<Row> rows = {
        {"first and third of three set: 5", {true, false, true}, true, "master5"},
        {"only the first: 1", {true, false, false}, true, "master1"},
        {"eight lines all set: 255", {true, true, true, true, true, true, true, true}, true, "master255"},
        {"none set", {false, false, false}, false, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (int n = 1; n <= 8; ++n)
            gHWCards[1].Lines[n] = HWLine{};
        for (size_t k = 0; k < row.bits.size(); ++k)
            BcdLine(static_cast<int>(k) + 1, hltInput, haNetSelectMasterBCD, row.bits[k]);
        nc->MasterAddress = QStringLiteral("before");
        changes = 0;
        EXPECT_EQ(nc->CheckHardwareNMBCD(), row.result);
        EXPECT_EQ(nc->MasterAddress, row.result ? row.address : QStringLiteral("before"));
        EXPECT_EQ(changes, row.result ? 1 : 0);
    }
}

TEST_F(PresetTest, OnlyInputLinesOfCardOneWithTheBcdActionCount)
{
    nc->SetMasterHWBCDMode(1, mmNetworkMaster);
    nc->SetMasterHWBCDAddress(1, QStringLiteral("one"));
    nc->SetMasterHWBCDMode(2, mmNetworkMaster);
    nc->SetMasterHWBCDAddress(2, QStringLiteral("two"));
    gHWCards[1].Type = hctRS232Controller;
    gHWCards[1].TotalLines = 8;
    BcdLine(1, hltOutput, haNetSelectMasterBCD, true);   // an output is no bit
    BcdLine(2, hltInput, haNetPlayGroup, true);          // another action is no bit
    BcdLine(3, hltInput, haNetSelectMasterBCD, false);   // bit 0
    BcdLine(4, hltInput, haNetSelectMasterBCD, true);    // bit 1
    BcdLine(9, hltInput, haNetSelectMasterBCD, true);    // beyond the card's lines
    BcdLine(1, hltInput, haNetSelectMasterBCD, true, 2); // card 2 takes no part
    EXPECT_TRUE(nc->CheckHardwareNMBCD());
    EXPECT_EQ(nc->MasterAddress, QStringLiteral("two"));
}

// With 32 lines the ninth still counts. Only bit 8 is set, which gives 256, above the highest
// preset, so the call returns false and sends no signal.
TEST_F(PresetTest, NoBcdLinesOrANumberAbove255ChangesNothing)
{
    gHWCards[1].Type = hctAdvantech;
    gHWCards[1].TotalLines = 32;
    nc->MasterMode = mmOnAirConnects;
    EXPECT_FALSE(nc->CheckHardwareNMBCD());

    for (int n = 1; n <= 9; ++n)
        BcdLine(n, hltInput, haNetSelectMasterBCD, n == 9); // 256
    EXPECT_FALSE(nc->CheckHardwareNMBCD());
    EXPECT_EQ(nc->MasterMode, mmOnAirConnects);
    EXPECT_EQ(changes, 0);
}

// Preset 1 was never set up, so choosing it clears the mode and the address. The change is
// announced once and saved.
TEST_F(PresetTest, PresetNotInUseClearsTheMaster)
{
    gHWCards[1].Type = hctRS232Controller;
    gHWCards[1].TotalLines = 8;
    BcdLine(1, hltInput, haNetSelectMasterBCD, true);
    nc->MasterMode = mmNetworkMaster;
    nc->MasterAddress = QStringLiteral("old");
    EXPECT_TRUE(nc->CheckHardwareNMBCD());
    EXPECT_EQ(nc->MasterMode, mmNone);
    EXPECT_EQ(nc->MasterAddress, QString());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Reread()->NetworkControl->MasterMode, mmNone);
}

// Applying one preset, one row per kind of preset.
TEST_F(PresetTest, ApplyingAPresetSetsMasterAndSerialTarget)
{
    struct Row
    {
        const char* name;
        int32_t mode;
        QString address;
        int32_t masterMode;
        QString masterAddress;
        int32_t serialMode;
        int32_t serialPort;
        QString remote;
        QString onAirFile;
    };
    const std::vector<Row> rows = {
        {"network master", mmNetworkMaster, "nm2", mmNetworkMaster, "nm2", serRemoteTCP, 0, "", "keep"},
        {"on-air connects keeps the address", mmOnAirConnects, "ignored", mmOnAirConnects, "previous", serRemoteTCP, 0,
         "", "keep"},
        {"serial COM port 12", mmSerial, "12", mmSerial, "previous", serCOMMPort, 12, "", "/p.txt"},
        {"serial TCP port 16", mmSerial, "16", mmSerial, "previous", serTCPPort, 16, "", "/p.txt"},
        {"serial rounded 15.6 listens on 16", mmSerial, "15.6", mmSerial, "previous", serTCPPort, 16, "", "/p.txt"},
        {"serial remote host", mmSerial, "studio:1234", mmSerial, "previous", serRemoteTCP, 0, "studio:1234", "/p.txt"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // nc is shared by all rows, so every field under test is put back to a known value first.
        nc->MasterMode = mmNone;
        nc->MasterAddress = QStringLiteral("previous");
        nc->SerialMode = serRemoteTCP;
        nc->SerialPortNumber = 0;
        nc->SerialRemoteAddress.clear();
        nc->SetOnAirFileLocation(QStringLiteral("keep"));
        nc->SetMasterHWBCDMode(7, row.mode);
        nc->SetMasterHWBCDAddress(7, row.address);
        nc->SetMasterHWBCDZorbaneSource(7, QStringLiteral("/p.txt"));
        changes = 0;
        // The preset is found by its address text, which also works for the on-air row whose
        // address is not applied.
        ASSERT_TRUE(nc->SetMasterByName(row.address));
        EXPECT_EQ(nc->MasterMode, row.masterMode);
        EXPECT_EQ(nc->MasterAddress, row.masterAddress);
        EXPECT_EQ(nc->SerialMode, row.serialMode);
        EXPECT_EQ(nc->SerialPortNumber, row.serialPort);
        EXPECT_EQ(nc->SerialRemoteAddress, row.remote);
        EXPECT_EQ(nc->OnAirFileLocation(), row.onAirFile);
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(modeSeenBySignal, row.masterMode);
        // Saved before the event.
        auto again = Reread();
        EXPECT_EQ(again->NetworkControl->MasterMode, row.masterMode);
        EXPECT_EQ(again->NetworkControl->SerialPortNumber, row.serialPort);
    }
}

// Matching ignores case and skips presets with mode 0. Of presets 9 and 10, the lower number wins.
TEST_F(PresetTest, SetMasterByNameIgnoresCaseAndPresetsNotInUse)
{
    nc->SetMasterHWBCDAddress(3, QStringLiteral("master2"));
    nc->SetMasterHWBCDMode(3, 0); // not in use: skipped
    nc->SetMasterHWBCDAddress(9, QStringLiteral("master2"));
    nc->SetMasterHWBCDMode(9, mmNetworkMaster);
    nc->SetMasterHWBCDAddress(10, QStringLiteral("MASTER2"));
    nc->SetMasterHWBCDMode(10, mmSerial);
    EXPECT_TRUE(nc->SetMasterByName(QStringLiteral("MASTER2")));
    EXPECT_EQ(nc->MasterMode, mmNetworkMaster); // preset 9, the first in use
    EXPECT_EQ(nc->MasterAddress, QStringLiteral("master2"));

    changes = 0;
    nc->MasterMode = mmOnAirConnects;
    // An unknown name returns false, leaves the mode alone and sends no signal.
    EXPECT_FALSE(nc->SetMasterByName(QStringLiteral("nobody")));
    EXPECT_EQ(nc->MasterMode, mmOnAirConnects);
    EXPECT_EQ(changes, 0);
}
