// The network master's network layer in-process on loopback sockets: a
// higher network master and three splits play a break to its end, and each
// side gets exactly the lines the break's play is made of. Runs also with a
// split that leaves in the middle of the break and with a priority split,
// and the network's completion leaves in the same turn of the event loop
// as the read of the last split's report. The sends of one read reach the
// peers before any communication-log line of that read is written.
#include "netmaster/app/tests/e2e_rig.h"
#include "netmaster/contracts/ISplitListener.h"
#include "netmaster/splits/cSplit.h"
#include "netmaster/network/tests/accepted_socket_probe.h"
#include "netmaster/network/links/uComm3.h"

#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <vector>

namespace {

const QString kBreak = QStringLiteral("2026-12-14T10:00:00");

// The network master with its split collection, a higher network master and
// three splits, every split holding the break and the break cued.
class E2eBreak : public E2eNetworkMasterRig<3>
{
protected:
    // The master says "LOG GO"; true once every split has it.
    bool GoReachesEverySplit()
    {
        Master.Send(QStringLiteral("LOG GO"));
        for (LoopbackSplit& split : Splits) {
            if (!split.WaitForLine(QStringLiteral("LOG GO"))) {
                ADD_FAILURE() << split.Address().toStdString() << " did not get LOG GO";
                return false;
            }
        }
        return true;
    }
    void Start(const QString& priorityAddress)
    {
        Settings.SetPrioritySplitIPAddress(priorityAddress);
        ConfigureNetworkMaster(QStringLiteral("{11111111-2222-3333-4444-555555555555}"));
        JoinSplitCollection();
        RequestBreaksOfTheDay(*Collection, kBreak);

        ASSERT_TRUE(LinkToMaster());
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(JoinSplitHoldingBreak(
                Splits[i], SplitPort(), QStringLiteral("{0000000%1-0000-0000-0000-000000000000}").arg(i + 1), kBreak));
        ASSERT_TRUE(WaitFor([&] { return Collection->NumberSplits() == 3; }));

        ASSERT_TRUE(CueBreak(Master, *Collection, kBreak));
        Settle(300);
        ClearLines();
    }

    // A split plays the break through: near end, extro, completion.
    void Report(int i, const char* stage, const QString& extra = QString())
    {
        Splits[i].Send(QStringLiteral("LOG ") + QLatin1String(stage) + QLatin1Char(' ') + kBreak + extra);
    }
    void PlayThrough(int i, const QString& secondsLeft)
    {
        Report(i, "PLAYENDING", QLatin1Char(',') + secondsLeft);
        Report(i, "PLAYED");
        Report(i, "PLAYCOMPLETE");
    }
    static QStringList Expected(const QString& secondsLeft)
    {
        return {QStringLiteral("LOG PLAYENDING ") + kBreak + QLatin1Char(',') + secondsLeft,
                QStringLiteral("LOG PLAYED ") + kBreak, QStringLiteral("LOG PLAYCOMPLETE ") + kBreak};
    }
};

TEST_F(E2eBreak, EverySplitPlaysTheBreakAndTheMasterHearsEachStageOnce)
{
    Start(QString());
    ASSERT_TRUE(GoReachesEverySplit());

    PlayThrough(0, QStringLiteral("12.5"));
    PlayThrough(1, QStringLiteral("10"));
    Settle(200);
    EXPECT_EQ(Master.Lines, QStringList());
    PlayThrough(2, QStringLiteral("9.5"));
    ASSERT_TRUE(Master.WaitForLine(QStringLiteral("LOG PLAYCOMPLETE ")));
    Settle(200);

    EXPECT_EQ(Master.Lines, Expected(QStringLiteral("9.5")));
    for (LoopbackSplit& split : Splits)
        EXPECT_EQ(split.Lines, QStringList{QStringLiteral("LOG GO")}) << split.Address().toStdString();
}

TEST_F(E2eBreak, CompletionGoesUpInTheTurnThatReadTheLastSplitsReport)
{
    Start(QString());
    ASSERT_TRUE(GoReachesEverySplit());
    PlayThrough(0, QStringLiteral("12.5"));
    PlayThrough(1, QStringLiteral("10"));
    Report(2, "PLAYENDING", QStringLiteral(",9.5"));
    Report(2, "PLAYED");
    ASSERT_TRUE(Master.WaitForLine(QStringLiteral("LOG PLAYED ")));

    // Runs right after the network master handled the read (it was
    // connected first), before the event loop runs again: the completion
    // must already be in the higher master's socket (loopback hands a
    // written line to the peer inside the write).
    const int masterFd = int(Master.Socket()->socketDescriptor());
    bool readSeen = false;
    QByteArray waitingUpward;
    QObject::connect(&Net.CommRemote(), &uComm3::DataReceived, [&](const QString& data, int32_t) {
        if (readSeen || !data.contains(QLatin1String("LOG PLAYCOMPLETE")))
            return;
        readSeen = true;
        pollfd waiting{masterFd, POLLIN, 0};
        if (::poll(&waiting, 1, 1000) != 1)
            return;
        char peeked[4096];
        const ssize_t n = ::recv(masterFd, peeked, sizeof peeked, MSG_PEEK | MSG_DONTWAIT);
        if (n > 0)
            waitingUpward = QByteArray(peeked, int(n));
    });
    Report(2, "PLAYCOMPLETE");
    ASSERT_TRUE(Master.WaitForLine(QStringLiteral("LOG PLAYCOMPLETE ")));
    ASSERT_TRUE(readSeen);
    EXPECT_TRUE(waitingUpward.contains("LOG PLAYCOMPLETE " + kBreak.toUtf8() + "\r\n"))
        << "in the master's socket when the read was handled: " << waitingUpward.constData();
}

// What waits in a peer's socket, not read yet (loopback hands a written
// line to the peer inside the write).
QByteArray Waiting(const LoopbackPeer& peer)
{
    char peeked[8192];
    const ssize_t n = ::recv(int(peer.Socket()->socketDescriptor()), peeked, sizeof peeked, MSG_PEEK | MSG_DONTWAIT);
    return n > 0 ? QByteArray(peeked, int(n)) : QByteArray();
}

// Looks into every split's socket when the first row is told a split plays.
struct FirstPlayingWatch : ISplitListener
{
    std::function<void()> Look;
    bool Seen = false;
    void BreakPlayStatusChange(enSplitPlayStatus status) override
    {
        if (status == spsPlaying && !Seen) {
            Seen = true;
            Look();
        }
    }
};

TEST_F(E2eBreak, APlayLeavesForEverySplitBeforeAnyIsShownPlaying)
{
    Start(QString());
    std::vector<QByteArray> waiting;
    FirstPlayingWatch watch;
    watch.Look = [&] {
        for (const LoopbackSplit& split : Splits)
            waiting.push_back(Waiting(split));
    };
    for (int16_t n = 1; n <= Collection->NumberSplits(); ++n)
        Collection->Split(n)->AddListener(&watch);

    ASSERT_TRUE(GoReachesEverySplit());
    for (int16_t n = 1; n <= Collection->NumberSplits(); ++n)
        Collection->Split(n)->RemoveListener(&watch);
    ASSERT_EQ(waiting.size(), Splits.size());
    for (std::size_t i = 0; i < Splits.size(); ++i)
        EXPECT_TRUE(waiting[i].contains("LOG GO\r\n"))
            << Splits[i].Address().toStdString() << " had, when the first row changed: " << waiting[i].constData();
}

TEST_F(E2eBreak, TheSendsOfAReadReachThePeersBeforeItsLogLinesAreWritten)
{
    Start(QString());
    // Where the program writes the day's file; at the first line of the read
    // looked at, what waits in the master's and each split's socket.
    QStringList written;
    QString watchFor;
    std::vector<QByteArray> waiting;
    CollectionView->SetComLogFileWriter([&](const QString& line) {
        if (!watchFor.isEmpty() && line.contains(watchFor)) {
            watchFor.clear();
            waiting = {Waiting(Master)};
            for (const LoopbackSplit& split : Splits)
                waiting.push_back(Waiting(split));
        }
        written << line;
    });

    watchFor = QStringLiteral("LOG GO");
    const qsizetype goFrom = written.size();
    ASSERT_TRUE(GoReachesEverySplit());
    ASSERT_EQ(waiting.size(), 4u);
    for (std::size_t i = 0; i < Splits.size(); ++i)
        EXPECT_TRUE(waiting[i + 1].contains("LOG GO\r\n"))
            << Splits[i].Address().toStdString()
            << " had, when the first line was written: " << waiting[i + 1].constData();
    // The read's lines, in the order they were asked for.
    const QStringList fanOut = written.mid(goFrom).filter(QStringLiteral("LOG GO"));
    ASSERT_EQ(fanOut.size(), 4) << fanOut.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(fanOut[0].startsWith(QStringLiteral("PrcMsg:[F:")) && fanOut[0].endsWith(QStringLiteral("]:LOG GO")))
        << fanOut[0].toStdString();
    EXPECT_EQ(fanOut.mid(1),
              (QStringList{QStringLiteral("MsgOut:[T:127.0.0.2]:LOG GO"), QStringLiteral("MsgOut:[T:127.0.0.3]:LOG GO"),
                           QStringLiteral("MsgOut:[T:127.0.0.4]:LOG GO")}));

    PlayThrough(0, QStringLiteral("12.5"));
    PlayThrough(1, QStringLiteral("10"));
    Report(2, "PLAYENDING", QStringLiteral(",9.5"));
    Report(2, "PLAYED");
    ASSERT_TRUE(Master.WaitForLine(QStringLiteral("LOG PLAYED ")));
    waiting.clear();
    watchFor = QStringLiteral("LOG PLAYCOMPLETE");
    const qsizetype completeFrom = written.size();
    Report(2, "PLAYCOMPLETE");
    ASSERT_TRUE(Master.WaitForLine(QStringLiteral("LOG PLAYCOMPLETE ")));
    ASSERT_EQ(waiting.size(), 4u);
    EXPECT_TRUE(waiting[0].contains("LOG PLAYCOMPLETE " + kBreak.toUtf8() + "\r\n"))
        << "the master had, when the first line was written: " << waiting[0].constData();
    const QStringList completion = written.mid(completeFrom).filter(QStringLiteral("LOG PLAYCOMPLETE"));
    ASSERT_EQ(completion.size(), 2) << completion.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(completion[0], QStringLiteral("PrcMsg:[F:127.0.0.4]:LOG PLAYCOMPLETE ") + kBreak);
    EXPECT_TRUE(completion[1].startsWith(QStringLiteral("MsgOut:[T:")) &&
                completion[1].endsWith(QStringLiteral("(NM)]:LOG PLAYCOMPLETE ") + kBreak))
        << completion[1].toStdString();
}

TEST_F(E2eBreak, EveryPeerLinkKeepsAliveAndSendsWithoutDelay)
{
    Start(QString());
    // The three splits' connections.
    const std::vector<AcceptedSocketOptions> accepted = AcceptedSocketsOn(SplitPort());
    EXPECT_EQ(accepted.size(), 3u);
    for (const AcceptedSocketOptions& options : accepted) {
        EXPECT_TRUE(options.KeepAlive);
        EXPECT_TRUE(options.NoDelay);
    }
    // The link to the higher master.
    int connected = 0;
    for (QTcpSocket* socket : Net.CommRemote().findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly)) {
        if (socket->state() != QAbstractSocket::ConnectedState)
            continue;
        ++connected;
        EXPECT_EQ(socket->socketOption(QAbstractSocket::KeepAliveOption).toInt(), 1);
        EXPECT_EQ(socket->socketOption(QAbstractSocket::LowDelayOption).toInt(), 1);
    }
    EXPECT_EQ(connected, 1);
}

TEST_F(E2eBreak, SplitLeavingMidBreakDoesNotHoldUpTheReports)
{
    Start(QString());
    ASSERT_TRUE(GoReachesEverySplit());

    Splits[2].Disconnect();
    ASSERT_TRUE(WaitFor([&] { return Collection->NumberSplits() == 2; }));
    PlayThrough(0, QStringLiteral("4"));
    PlayThrough(1, QStringLiteral("3"));
    ASSERT_TRUE(Master.WaitForLine(QStringLiteral("LOG PLAYCOMPLETE ")));
    Settle(200);

    EXPECT_EQ(Master.Lines, Expected(QStringLiteral("3")));
    EXPECT_EQ(Splits[0].Lines, QStringList{QStringLiteral("LOG GO")});
    EXPECT_EQ(Splits[1].Lines, QStringList{QStringLiteral("LOG GO")});
}

TEST_F(E2eBreak, PrioritySplitAloneDecidesTheReports)
{
    Start(QStringLiteral("127.0.0.3"));
    ASSERT_TRUE(GoReachesEverySplit());

    PlayThrough(0, QStringLiteral("7"));
    Settle(200);
    EXPECT_EQ(Master.Lines, QStringList());

    PlayThrough(1, QStringLiteral("6"));
    ASSERT_TRUE(Master.WaitForLine(QStringLiteral("LOG PLAYCOMPLETE ")));
    PlayThrough(2, QStringLiteral("5"));
    Settle(300);

    EXPECT_EQ(Master.Lines, Expected(QStringLiteral("6")));
    for (LoopbackSplit& split : Splits)
        EXPECT_EQ(split.Lines, QStringList{QStringLiteral("LOG GO")}) << split.Address().toStdString();
}

} // namespace
