// The time-stretcher: the output lasts the input x 100 / tempo within 1 %,
// with the pitch kept for a tempo change and following the speed otherwise;
// stereo channels stay in step.
#include "AudioTestSupport.h"
#include "audio/components/TimeStretchComponent.h"

#include <gtest/gtest.h>

namespace {
std::vector<int16_t> StretchInChunks(TimeStretchComponent& stretcher, const std::vector<int16_t>& input, int lChannels,
                                     double dTempo, bool bKeepPitch)
{
    std::vector<int16_t> out;
    // For stereo this is 5512 samples, that is 2756 frames per call.
    const size_t chunk = 11025 * size_t(lChannels) / 4;
    for (size_t i = 0; i < input.size(); i += chunk) {
        std::vector<int16_t> part(input.begin() + ptrdiff_t(i),
                                  input.begin() + ptrdiff_t(std::min(input.size(), i + chunk)));
        // Both calls replace part in place with the stretched audio, which is then appended.
        const bool ok = bKeepPitch ? stretcher.StretchKeepingPitch(part, dTempo) : stretcher.Stretch(part, dTempo);
        EXPECT_TRUE(ok);
        out.insert(out.end(), part.begin(), part.end());
    }
    // Flush returns the audio still held when the stream ends, which the length check needs.
    const std::vector<int16_t> rest = stretcher.Flush();
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

TEST(TimeStretchTest, LengthFollowsTheRatioAndPitchIsKeptOrShifted)
{
    struct Case
    {
        double ratio; // wanted output duration / input duration
        bool keepPitch;
        double expectedHz;
    };
    const double hz = 440;
    // The tempo is 100 / ratio, so 0.8 means tempo 125; without pitch keeping, the tone moves to
    // 440 / 0.8 = 550 Hz.
    const Case cases[] = {
        {0.8, true, hz}, {1.2, true, hz}, {1.0, true, hz}, {0.8, false, hz / 0.8}, {1.25, false, hz / 1.25},
    };
    const int rate = 44100;
    const int64_t inFrames = 4 * rate;
    const std::vector<int16_t> input = audiotest::Sine(hz, rate, 2, inFrames, 0.5);
    for (const Case& c : cases) {
        TimeStretchComponent stretcher;
        stretcher.SetSampleRate(rate);
        stretcher.SetChannels(2);
        const std::vector<int16_t> out = StretchInChunks(stretcher, input, 2, 100.0 / c.ratio, c.keepPitch);
        const double outFrames = double(out.size()) / 2;
        // For ratio 1.2 the output should be 211680 frames, give or take 2116.8.
        EXPECT_NEAR(outFrames, inFrames * c.ratio, inFrames * c.ratio * 0.01)
            << "ratio " << c.ratio << (c.keepPitch ? " keeping pitch" : " plain");
        const auto frames = int64_t(outFrames);
        // Only the middle three quarters is measured, away from the edges of the stream.
        const double left = audiotest::ToneFrequency(out, rate, 2, 0, frames / 8, frames * 7 / 8);
        const double right = audiotest::ToneFrequency(out, rate, 2, 1, frames / 8, frames * 7 / 8);
        EXPECT_NEAR(left, c.expectedHz, c.expectedHz * 0.01)
            << "ratio " << c.ratio << (c.keepPitch ? " keeping pitch" : " plain");
        EXPECT_NEAR(right, left, 0.01);
    }
}

TEST(TimeStretchTest, StereoChannelsStayInStep)
{
    // Left a sine, right the same sine inverted: after stretching the right
    // must still be the left inverted, sample for sample.
    std::vector<int16_t> input = audiotest::Sine(300, 44100, 2, 44100, 0.5);
    // Odd indices are the right channel of each interleaved pair.
    for (size_t i = 1; i < input.size(); i += 2)
        input[i] = int16_t(-input[i]);
    TimeStretchComponent stretcher;
    stretcher.SetSampleRate(44100);
    stretcher.SetChannels(2);
    const std::vector<int16_t> out = StretchInChunks(stretcher, input, 2, 100.0 / 1.2, true);
    ASSERT_GT(out.size(), 40000u);
    int maxDiff = 0;
    // The first and last 4000 samples are skipped; elsewhere each left and right pair should sum
    // to about zero.
    for (size_t i = 4000; i + 1 < out.size() - 4000; i += 2)
        maxDiff = std::max(maxDiff, std::abs(int(out[i]) + int(out[i + 1])));
    EXPECT_LE(maxDiff, 2);
}

TEST(TimeStretchTest, SplitAndMergeAndRefusals)
{
    const std::vector<int16_t> stereo{1, -1, 2, -2, 3, -3};
    EXPECT_EQ(TimeStretchComponent::SplitLeft(stereo), (std::vector<int16_t>{1, 2, 3}));
    EXPECT_EQ(TimeStretchComponent::SplitRight(stereo), (std::vector<int16_t>{-1, -2, -3}));
    EXPECT_EQ(TimeStretchComponent::Merge({1, 2, 3}, {-1, -2, -3}), stereo);

    TimeStretchComponent stretcher;
    std::vector<int16_t> kept = stereo;
    // A tempo of zero or below is refused, and the samples passed in are left untouched.
    EXPECT_FALSE(stretcher.Stretch(kept, 0));
    EXPECT_FALSE(stretcher.StretchKeepingPitch(kept, -50));
    EXPECT_EQ(kept, stereo);
}
} // namespace
