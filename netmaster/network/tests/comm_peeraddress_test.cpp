// Numeric peer addresses and the peer list of a listening socket.
#include "netmaster/network/links/PeerAddress.h"

#include <gtest/gtest.h>

namespace {

// Mapped IPv4 is reduced to dotted form, and the IPv6 scope suffix is dropped. A null address
// gives an empty string rather than any placeholder text.
TEST(CommPeerAddress, IsWrittenNumericallyWithMappedIpv4AsIpv4)
{
    EXPECT_EQ(PeerAddressText(QHostAddress(QStringLiteral("10.1.2.3"))), QStringLiteral("10.1.2.3"));
    EXPECT_EQ(PeerAddressText(QHostAddress(QStringLiteral("::ffff:10.1.2.3"))), QStringLiteral("10.1.2.3"));
    EXPECT_EQ(PeerAddressText(QHostAddress(QStringLiteral("fe80::1%eth0"))), QStringLiteral("fe80::1"));
    EXPECT_EQ(PeerAddressText(QHostAddress(QStringLiteral("::1"))), QStringLiteral("::1"));
    EXPECT_EQ(PeerAddressText(QHostAddress()), QString());
}

// One row: the peer address text, the allowed-list entries, and the verdict expected from
// IsPeerAllowed.
struct PeerListCase
{
    const char* name;
    const char* peer;
    QStringList allowed;
    bool expected;
};

std::ostream& operator<<(std::ostream& out, const PeerListCase& c)
{
    return out << c.name;
}

class CommPeerList : public ::testing::TestWithParam<PeerListCase>
{ };

TEST_P(CommPeerList, LetsInOnlyListedPeers)
{
    const PeerListCase& c = GetParam();
    EXPECT_EQ(IsPeerAllowed(QHostAddress(QString::fromLatin1(c.peer)), c.allowed), c.expected) << c.name;
}

// A list of only blank entries counts as no list. Entries are trimmed. Plain and mapped IPv4 match
// in either direction, and IPv6 matches regardless of letter case. Host names and invalid text
// match nothing, so a list whose only entry is mistyped refuses every peer instead of letting all
// in.
const PeerListCase kPeerLists[] = {
    {"EmptyListLetsEveryoneIn", "203.0.113.9", {}, true},
    {"BlankEntriesCountAsNoList", "203.0.113.9", {"", "  "}, true},
    {"ListedPeer", "10.0.0.5", {"10.0.0.4", "10.0.0.5"}, true},
    {"UnlistedPeer", "10.0.0.6", {"10.0.0.4", "10.0.0.5"}, false},
    {"EntryWithBlanksAround", "10.0.0.5", {" 10.0.0.5 "}, true},
    {"MappedPeerMatchesIpv4Entry", "::ffff:10.0.0.5", {"10.0.0.5"}, true},
    {"Ipv4PeerMatchesMappedEntry", "10.0.0.5", {"::ffff:10.0.0.5"}, true},
    {"Ipv6Peer", "2001:db8::7", {"2001:DB8::7"}, true},
    {"NameIsNoAddressAndMatchesNothing", "127.0.0.1", {"localhost"}, false},
    {"MistypedEntryKeepsStrangersOut", "10.0.0.5", {"10.0.0.300"}, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, CommPeerList, ::testing::ValuesIn(kPeerLists),
                         [](const ::testing::TestParamInfo<PeerListCase>& info) { return info.param.name; });

TEST(CommBindAddress, EmptyMeansEveryAddressAndANameIsRefused)
{
    QHostAddress bound(QStringLiteral("10.0.0.1"));
    ASSERT_TRUE(ParseBindAddress(QStringLiteral("  "), bound));
    EXPECT_EQ(bound, QHostAddress(QHostAddress::Any));
    ASSERT_TRUE(ParseBindAddress(QStringLiteral("127.0.0.1"), bound));
    EXPECT_EQ(bound, QHostAddress(QHostAddress::LocalHost));
    EXPECT_FALSE(ParseBindAddress(QStringLiteral("studio-pc"), bound));
    EXPECT_EQ(bound, QHostAddress(QHostAddress::LocalHost)) << "a refused text changed the address";
}

} // namespace
