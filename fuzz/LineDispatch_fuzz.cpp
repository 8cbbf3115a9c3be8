// Received bytes cut into lines and each line handed to the command
// interpreter, as a peer's data on a comm link is.
#include "fuzz/FuzzSupport.h"
#include "netmaster/network/protocol/LineFramer.h"
#include "netmaster/network/tests/interp_fixture.h"

#include <memory>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::SetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte picks the sending connection: the on-air program, the
    // master link, or an incoming peer.
    if (size == 0)
        return 0;
    static const int32_t sources[] = {-1, 2, 3, 4};
    const int32_t source = sources[data[0] % 4];
    static std::unique_ptr<InterpNetwork> net;
    if (!net)
        net = std::make_unique<InterpNetwork>();
    LineFramer framer;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    for (const std::string& line : framer.Push(bytes))
        net->Process(QString::fromUtf8(line.data(), qsizetype(line.size())), source, (data[0] & 0x80) != 0);
    // What went out is not kept between inputs.
    net->Links.Sends.clear();
    net->Splits.Calls.clear();
    net->Splits.ComLogFile.clear();
    return 0;
}
