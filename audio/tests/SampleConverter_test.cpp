// The sample converter: a stream keeps its length ratio and its tones across
// arrays, channel counts are mapped, and formats it cannot make are refused.
#include "AudioTestSupport.h"
#include "audio/components/SampleConverterComponent.h"

#include <gtest/gtest.h>

namespace {
// Converts the whole signal in arrays of lChunk frames, then ends the stream.
std::vector<int16_t> ConvertInChunks(SampleConverterComponent& converter, const std::vector<int16_t>& input,
                                     int lChannels, size_t lChunk)
{
    // Collects the converted samples of every array in order, so the result can be compared as one
    // stream against the input.
    std::vector<int16_t> out;
    // The step is counted in samples, not frames, because the input is interleaved: with lChannels
    // 2 and lChunk 3 each pass takes 6 samples, and a 10-sample input is cut as 0..6 then 6..10.
    for (size_t i = 0; i < input.size(); i += lChunk * size_t(lChannels)) {
        // Clamping to the input size lets the last array be shorter than lChunk frames instead of
        // reading past the end.
        const size_t end = std::min(input.size(), i + lChunk * size_t(lChannels));
        const QByteArray bytes =
            converter.Convert(std::vector<int16_t>(input.begin() + ptrdiff_t(i), input.begin() + ptrdiff_t(end)));
        // Convert hands back raw bytes; they are read as native 16-bit samples, so the sample
        // count is the byte count halved.
        const auto* samples = reinterpret_cast<const int16_t*>(bytes.constData());
        out.insert(out.end(), samples, samples + bytes.size() / 2);
    }
    // Flush returns the frames the converter still holds at the end of the stream; without them
    // the output would come up short of the rate ratio.
    const std::vector<int16_t> rest = converter.Flush();
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

TEST(SampleConverterTest, KeepsLengthRatioAndToneFrequency)
{
    struct Case
    {
        int inRate, outRate;
        double hz;
    };
    // The cases go down, up, up by exactly 2 and down by exactly 4, each with a tone well below
    // the lower rate's limit.
    const Case cases[] = {{48000, 44100, 1000}, {44100, 48000, 3000}, {22050, 44100, 440}, {44100, 11025, 1500}};
    for (const Case& c : cases) {
        SampleConverterComponent converter;
        converter.SetInputFormat(c.inRate, 2);
        converter.SetOutputFormat(c.outRate, 2, 16);
        ASSERT_EQ(converter.Prepare(1), 0) << converter.LastError().toStdString();
        const int64_t inFrames = 2 * c.inRate; // two seconds
        const std::vector<int16_t> out =
            ConvertInChunks(converter, audiotest::Sine(c.hz, c.inRate, 2, inFrames), 2, 11025 / 4);
        // For 48000 to 44100: 96000 x 44100 / 48000 = 88200 frames expected, allowed off by 88.2
        // frames.
        const double expectedFrames = double(inFrames) * c.outRate / c.inRate;
        EXPECT_NEAR(double(out.size()) / 2, expectedFrames, expectedFrames * 0.001) << c.inRate << "->" << c.outRate;
        const int64_t outFrames = int64_t(out.size() / 2);
        // Only the middle 80 % is measured so the stream's start and end do not skew the estimate;
        // the allowance for 1000 Hz is 0.5 Hz.
        EXPECT_NEAR(audiotest::ToneFrequency(out, c.outRate, 2, 0, outFrames / 10, outFrames * 9 / 10), c.hz,
                    c.hz * 0.0005)
            << c.inRate << "->" << c.outRate;
        EXPECT_NEAR(audiotest::ToneFrequency(out, c.outRate, 2, 1, outFrames / 10, outFrames * 9 / 10), c.hz,
                    c.hz * 0.0005);
    }
}

TEST(SampleConverterTest, ArraysJoinWithoutAClick)
{
    // Converting in small arrays gives the same audio as one big array.
    const std::vector<int16_t> input = audiotest::Sine(997, 48000, 1, 48000);
    SampleConverterComponent whole, pieces;
    for (SampleConverterComponent* c : {&whole, &pieces}) {
        c->SetInputFormat(48000, 1);
        c->SetOutputFormat(44100, 1);
    }
    // One array of 48000 frames holds the whole second of input, while the next line feeds it as
    // 100 arrays of 480.
    const std::vector<int16_t> a = ConvertInChunks(whole, input, 1, 48000);
    const std::vector<int16_t> b = ConvertInChunks(pieces, input, 1, 480);
    ASSERT_EQ(a.size(), b.size());
    int maxDiff = 0;
    for (size_t i = 0; i < a.size(); ++i)
        maxDiff = std::max(maxDiff, std::abs(int(a[i]) - int(b[i])));
    // One step of difference is allowed for rounding; anything larger would mean the arrays do not
    // join seamlessly.
    EXPECT_LE(maxDiff, 1);
}

TEST(SampleConverterTest, ChannelsAreDuplicatedOrAveraged)
{
    SampleConverterComponent up;
    up.SetInputFormat(44100, 1);
    up.SetOutputFormat(44100, 2);
    // Three mono frames become three stereo frames of 2 bytes per sample: 3 x 2 x 2 = 12 bytes.
    const QByteArray stereo = up.Convert({100, -200, 300});
    ASSERT_EQ(stereo.size(), 12);
    const auto* s = reinterpret_cast<const int16_t*>(stereo.constData());
    EXPECT_EQ(std::vector<int16_t>(s, s + 6), (std::vector<int16_t>{100, 100, -200, -200, 300, 300}));

    SampleConverterComponent down;
    down.SetInputFormat(44100, 2);
    down.SetOutputFormat(44100, 1);
    // The pairs average to (100 + 300) / 2 = 200, then to -32768 with no overflow, then 32767 and
    // -32768 give -0.5, which must come out as 0.
    const QByteArray mono = down.Convert({100, 300, -32768, -32768, 32767, -32768});
    ASSERT_EQ(mono.size(), 6);
    const auto* m = reinterpret_cast<const int16_t*>(mono.constData());
    EXPECT_EQ(std::vector<int16_t>(m, m + 3), (std::vector<int16_t>{200, -32768, 0}));
}

TEST(SampleConverterTest, FormatsItCannotMakeAreRefused)
{
    SampleConverterComponent converter;
    converter.SetInputFormat(44100, 2);
    converter.SetOutputFormat(44100, 2, 24);
    // A 24-bit output is refused at Prepare with a non-zero code; Convert then yields nothing and
    // LastError explains why.
    EXPECT_NE(converter.Prepare(1), 0);
    EXPECT_TRUE(converter.Convert({1, 2}).isEmpty());
    EXPECT_FALSE(converter.LastError().isEmpty());
    // Six output channels and a rate of zero are refused the same way.
    converter.SetOutputFormat(44100, 6, 16);
    EXPECT_NE(converter.Prepare(1), 0);
    converter.SetOutputFormat(0, 2, 16);
    EXPECT_NE(converter.Prepare(1), 0);
}
} // namespace
