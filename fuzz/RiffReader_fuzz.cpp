// A file of any content walked as a RIFF wave file: form, format and data chunks.
#include "audio/components/RiffReader.h"
#include "fuzz/FuzzSupport.h"

#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::SetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString file = fuzz::InputFile(data, size, ".wav");
    RiffReader reader;
    // A nonzero result means the file could not be opened as RIFF, and the input is skipped.
    if (reader.Open(file) != 0)
        return 0;
    RiffChunk riff;
    if (reader.FindRiff("WAVE", riff) == 0) {
        std::vector<uint8_t> buffer(4096);
        // Each chunk is looked up within the WAVE form, and a missing chunk is skipped. At most
        // 4096 bytes go into the shared buffer.
        auto readChunk = [&](const char(&id)[5]) {
            RiffChunk chunk;
            if (reader.FindChunk(riff, id, chunk) != 0)
                return;
            int32_t got = 0;
            reader.ReadData(chunk, buffer.data(), int32_t(buffer.size()), &got);
            // A byte count outside the buffer aborts, which the fuzzer reports as a crash.
            if (got < 0 || got > int32_t(buffer.size()))
                abort();
        };
        readChunk("fmt ");
        readChunk("data");
        readChunk("LIST");
    }
    reader.Close();
    return 0;
}
