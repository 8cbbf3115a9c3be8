// The sending logic over the window's real controls, with nothing connected:
// sends to nobody go nowhere without failing, and the master configuration
// says that no on-air client holds control.
#include "netmaster/network/protocol/NetworkMasterState.h"
#include "netmaster/network/settings/cNetworkControl.h"
#include "netmaster/network/links/cNetworkLinksAdapter.h"
#include "netmaster/network/protocol/cNetworkMessenger.h"
#include "netmaster/network/settings/cSettings.h"
#include "netmaster/network/tests/interp_fakes.h"
#include "netmaster/network/links/uComm3.h"
#include "netmaster/network/links/uNetControlServer.h"

#include <gtest/gtest.h>

TEST(SendingLinks, SendsWithoutAnyConnectionAreHarmless)
{
    uComm3 comm;
    uNetControlServer server;
    cNetworkLinksAdapter links(comm, server);
    NetworkMasterState state;
    RecordingSplits splits;
    cSettings settings;
    cNetworkMessenger messenger(links, state);
    messenger.SetSplits(&splits);
    messenger.SetSettings(&settings);
    settings.NetworkControl->MasterMode = mmOnAirConnects;

    EXPECT_TRUE(messenger.SendMessageToNetwork(QStringLiteral("LOG GO"), crAll, true));
    EXPECT_TRUE(messenger.SendMessageToNetwork(QStringLiteral("LOG GO"), 9, true));
    EXPECT_TRUE(messenger.SendMessageToMaster(QStringLiteral("CG EDITED")));
    EXPECT_TRUE(messenger.SendNetMasterConfig(crAll));

    EXPECT_EQ(splits.ComLogFile,
              (QStringList{"MsgOut:[T:All]:LOG GO", "MsgOut:[T:009]:LOG GO", "MsgOut:[T:Velmar]:CG EDITED",
                           "MsgOut:[T:All]:SET SYS NM,1,,"}));
}
