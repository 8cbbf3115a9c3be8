// The connection handling wired to the real split collection through the
// program's adapters (no sockets): the current on-air items are kept and
// given back exactly as a peer sent them, a length question whose asker
// has gone is forgotten, whichever kind of connection the asker was, and the
// day's communication-log file gets the lines of one event in the order they
// were asked for, whoever wrote them.
#include "netmaster/contracts/EventBatch.h"
#include "netmaster/network/serial/cSerialCommandTarget.h"
#include "netmaster/splits/cComLogFile.h"
#include "netmaster/splits/tests/comlog_fixture.h"
#include "netmaster/splits/cSplits.h"
#include "netmaster/app/cSplitsMembershipAdapter.h"
#include "netmaster/app/cSplitsNetworkAdapter.h"
#include "netmaster/network/settings/cSplitsSettingsAdapter.h"
#include "netmaster/network/tests/netwin_fakes.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

const QString kDay = QStringLiteral("2026-12-14T10:00:00");

// The real interpreter, connection handling, collection and adapters, with
// recorders for the links and the comm control.
struct CollectionRig
{
    RecordingLinks Links;
    NetworkMasterState State;
    RecordingComm Comm;
    cSettings Settings;
    cNetworkMessenger Messenger{Links, State};
    cSplitsSettingsAdapter SplitsSettings{Settings};
    cSplits Collection{SplitsServices{&Messenger, nullptr, nullptr, &SplitsSettings}};
    // No profile folder: nothing is written to disk.
    cComLogFile ComLog{[] { return std::optional<QString>(); }};
    cSplitsNetworkAdapter View{Collection};
    cSplitsMembershipAdapter Membership{Collection};
    cCommandInterpreter Interpreter{Messenger};
    cConnections Connections{State, Messenger, Comm};
    const cConnections::ClientTexts OnAir{QStringLiteral("ONAIR1"), QStringLiteral("Studio A"),
                                          QStringLiteral("10.0.0.5")};

    CollectionRig()
    {
        Settings.GUID = kOwnGuid;
        Settings.NetworkControl->MasterMode = mmNetworkMaster;
        Settings.NetworkControl->RespondLogPlayCommands = true;
        Settings.NetworkControl->RespondLogOtherCommands = true;
        View.SetComLog(&ComLog);
        Messenger.SetSplits(&View);
        Messenger.SetSettings(&Settings);
        Connections.SetInterpreter(&Interpreter);
        Connections.SetMembership(&Membership);
    }

    QStringList SentTo(int32_t reference) const
    {
        QStringList sent;
        for (const LinkSend& send : Links.Sends)
            if (send.Destination == reference)
                sent << send.Data;
        return sent;
    }
    // A line from a connection: -1 the on-air playout, 2 the master link, 3 and up incoming.
    void Receive(int32_t reference, const QString& line)
    {
        if (reference == -1)
            Connections.MessageReceived(line);
        else
            Connections.DataReceived(line + QStringLiteral("\r\n"), reference);
    }
    void Open(int32_t reference)
    {
        if (reference == -1)
            Connections.NetControlGranted(&OnAir);
        else if (reference == 2)
            Connections.LinkConnected();
        else {
            // An incoming peer is served once it has introduced itself.
            Connections.ConnectionAccepted(reference - 2, QStringLiteral("10.0.0.%1").arg(reference));
            Connections.DataReceived(QStringLiteral("+Connected AppName=\"Tester\" Version=\"1.0.0\" GUID=\"\"\r\n"),
                                     reference);
        }
    }
    void Close(int32_t reference)
    {
        if (reference == -1)
            Connections.NetControlEnded(&OnAir);
        else if (reference == 2)
            Connections.LinkClosed();
        else
            Connections.ConnectionClosed(reference - 2);
    }
    // A split service on connection 3.
    void JoinSplit()
    {
        Connections.ConnectionAccepted(1, QStringLiteral("10.0.0.3"));
        Connections.DataReceived(SplitHandshake(kSplitGuid), 3);
        ASSERT_EQ(Collection.NumberSplits(), 1);
    }
};

TEST(NetwinCollection, CurrentItemsAreKeptAndGivenBackAsReceived)
{
    CollectionRig net;
    net.JoinSplit();
    net.Open(-1);
    net.Open(2);

    // Nothing announced yet: the answer has no items.
    net.Links.Sends.clear();
    net.Receive(3, QStringLiteral("GET LOG CURRENTITEMS"));
    EXPECT_EQ(net.SentTo(3), QStringList{QStringLiteral("SET LOG CURRENTITEMS,\r\n")});

    // The peer's forms are its own: quoting, escapes, field order, number
    // forms, names this network master does not know and non-ASCII text.
    const QString items = QStringLiteral("Title=\"Caf\u00E9 {2C} Blend\" Type=song Extra=7 Length=205.50,"
                                         "Type=AD HDInEn=1.50 HDEnType=02 Mood=\"late \u2013 night\"");
    const QString report = QStringLiteral("SET LOG CURRENTITEMS,") + items;
    net.Links.Sends.clear();
    net.Receive(-1, report);
    // Relayed to every comm connection, never back to the on-air playout.
    EXPECT_EQ(net.Links.Sends, (std::vector<LinkSend>{{report + QStringLiteral("\r\n"), 0, -1}}));

    for (int32_t asker : {3, 2, -1}) {
        SCOPED_TRACE(asker);
        net.Links.Sends.clear();
        net.Receive(asker, QStringLiteral("GET LOG CURRENTITEMS"));
        const QString line = asker == -1 ? report : report + QStringLiteral("\r\n");
        EXPECT_EQ(net.SentTo(asker), QStringList{line});
    }

    // A later report replaces the items; one without items empties them.
    net.Receive(3, QStringLiteral("SET LOG CURRENTITEM"));
    net.Links.Sends.clear();
    net.Receive(2, QStringLiteral("GET LOG CURRENTITEMS"));
    EXPECT_EQ(net.SentTo(2), QStringList{QStringLiteral("SET LOG CURRENTITEMS,\r\n")});
}

TEST(NetwinCollection, LengthQuestionOfAnAskerThatHasGoneIsForgotten)
{
    struct Case
    {
        const char* Name;
        int32_t Asker;
        bool Leaves;
    };
    const Case cases[] = {
        {"on-air playout stays", -1, false}, {"on-air control ends", -1, true},  {"master link stays", 2, false},
        {"master link closes", 2, true},     {"incoming asker stays", 4, false}, {"incoming asker closes", 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        CollectionRig net;
        net.JoinSplit();
        net.Open(c.Asker);
        net.Links.Sends.clear();

        // Outside the range the splits were asked for: the split is asked
        // first and the answer waits for its break list.
        net.Receive(c.Asker, QStringLiteral("GET LOG BLS,") + kDay);
        ASSERT_TRUE(net.SentTo(3).filter(QStringLiteral("GET LOG BLSR,")).size() == 1);
        ASSERT_TRUE(net.SentTo(c.Asker).filter(QStringLiteral("SET LOG BLS")).isEmpty());

        if (c.Leaves)
            net.Close(c.Asker);
        net.Links.Sends.clear();
        net.Receive(3, QStringLiteral("SET LOG BLS,") + kDay + QStringLiteral("|30|32|-1"));

        const QStringList answers = net.SentTo(c.Asker).filter(QStringLiteral("SET LOG BLS"));
        if (c.Leaves) {
            EXPECT_TRUE(answers.isEmpty()) << "the reference may belong to another peer by now";
        } else {
            const QString answer = QStringLiteral("SET LOG BLS,") + kDay + QStringLiteral("|30|32|-1");
            EXPECT_EQ(answers, QStringList{c.Asker == -1 ? answer : answer + QStringLiteral("\r\n")});
        }
    }
}

// The messenger and the serial control write the same day's file through
// the collection's view, as the program joins them.
class NetwinCommLogFile : public ComLogFixture
{
protected:
    RecordingLinks Links;
    NetworkMasterState State;
    cSettings Settings;
    cNetworkMessenger Messenger{Links, State};
    cSplitsSettingsAdapter SplitsSettings{Settings};
    cSplits Collection{SplitsServices{&Messenger, nullptr, nullptr, &SplitsSettings}};
    cSplitsNetworkAdapter View{Collection};
    cSerialCommandTarget Serial{cSerialCommandTarget::Hooks{}};

    void SetUp() override
    {
        ComLogFixture::SetUp();
        View.SetComLog(&Log);
        View.SetMessenger(&Messenger);
        Messenger.SetSplits(&View);
        Serial.SetSplits(&View);
        State.GrowTo(3);
        State.Slot(3)->RemoteName = QStringLiteral("10.0.0.3");
    }
    void TearDown() override { View.SetMessenger(nullptr); }
};

TEST_F(NetwinCommLogFile, AnotherWritersLineKeepsItsPlaceAmongTheMessengersLinesOfTheEvent)
{
    const QString file = DayFile("2026-12-14");
    {
        EventBatch::Scope event;
        Messenger.AddToCommLog(QStringLiteral("Msg-In:[F:Serial]GR5"));
        Messenger.SendMessageToNetwork(QStringLiteral("CG PLAY 5"), 3, true);
        Serial.WriteToComLogFile(QStringLiteral("DISCARD : x\ty"));
        Messenger.SendMessageToNetwork(QStringLiteral("CG PLAY 5"), 0, true);
        EXPECT_EQ(Links.Sends.size(), 2u);
        EXPECT_EQ(ReadAll(file), QByteArray()) << "written before the event ended";
    }
    QByteArray expected("Msg-In:[F:Serial]GR5\r\nMsgOut:[T:10.0.0.3]:CG PLAY 5\r\nDISCARD : x{09}y\r\n"
                        "MsgOut:[T:All]:CG PLAY 5\r\n");
    EXPECT_EQ(ReadAll(file), expected);

    // Outside an event each line is in the file once it is asked for.
    Serial.WriteToComLogFile(QStringLiteral("DISCARD : z"));
    expected += "DISCARD : z\r\n";
    EXPECT_EQ(ReadAll(file), expected);
    Messenger.SendMessageToNetwork(QStringLiteral("?"), 3, true);
    expected += "MsgOut:[T:10.0.0.3]:?\r\n";
    EXPECT_EQ(ReadAll(file), expected);
}

} // namespace
