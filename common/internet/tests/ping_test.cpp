// Ping through ICMP sockets, only ever to this computer.
#include "common/internet/IcmpEcho.h"
#include "common/internet/cWinINET.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

TEST(InternetPing, LoopbackAnswersWithATime)
{
    // Skips rather than fails where the system allows neither unprivileged ICMP sockets nor raw
    // ones.
    if (!IcmpSocketsPermitted())
        GTEST_SKIP() << "no ICMP socket may be opened here (net.ipv4.ping_group_range excludes this group and "
                        "raw sockets need root)";
    cWinINET inet;
    const int32_t lResult = inet.PingComputer(QStringLiteral("127.0.0.1"));
    // A result from 0 up to just below kPingTimeoutMs is taken as a reply time. The name localhost
    // must resolve and answer as well.
    EXPECT_GE(lResult, 0);
    EXPECT_LT(lResult, cWinINET::kPingTimeoutMs);
    EXPECT_GE(inet.PingComputer(QStringLiteral("localhost")), 0);
}

TEST(InternetPing, NamesThatDoNotResolveAreNotPinged)
{
    cWinINET inet;
    // An empty name, 300 letters, a name with a blank in it, and one under the reserved .invalid
    // top-level name, which never resolves. Each may give either -255 or -1.
    const QString names[] = {
        QString(),
        QString(300, QLatin1Char('a')),
        QStringLiteral("no such host"),
        QStringLiteral("quendra-test-host.invalid"),
    };
    for (const QString& strName : names) {
        const int32_t lResult = inet.PingComputer(strName);
        EXPECT_TRUE(lResult == -255 || lResult == -1) << strName.left(40).toStdString() << " gave " << lResult;
    }
}

} // namespace
