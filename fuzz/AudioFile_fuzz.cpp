// A file of any content opened by the audio file reader and read through
// the converter to 44.1 kHz stereo.
#include "audio/components/AudioFileComponent.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::SetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString file = fuzz::InputFile(data, size, ".wav");
    AudioFileComponent reader;
    if (!reader.OpenFile(file))
        return 0;
    reader.SetFormat(44100, 2);
    bool ok = true;
    for (int i = 0; i < 4 && ok; ++i) {
        const std::vector<int16_t> frames = reader.ReadFrames(4096, &ok);
        if (frames.size() > size_t(4096) * 2)
            abort();
    }
    reader.CloseFile();
    return 0;
}
