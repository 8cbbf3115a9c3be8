// A peer's "+Connected" line read into its three values.
#include "netmaster/network/protocol/Handshake.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString line = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const Handshake peer = Handshake::Parse(line);
    // What is read must make a handshake of its own without trouble.
    const QString again = peer.Message();
    if (!again.startsWith(QLatin1String("+Connected")))
        abort();
    (void)peer.IsNetworkPeer();
    (void)peer.IsNetworkMaster();
    (void)peer.IsDirector();
    (void)Handshake::VersionText(peer.Version);
    return 0;
}
