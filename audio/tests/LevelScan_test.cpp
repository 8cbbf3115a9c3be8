// The core level scans and the audio-format object's text form.
#include "audio/components/AudioFormat.h"
#include "audio/components/qdAudio.h"

#include <gtest/gtest.h>
#include <vector>

namespace {
// One frame is looked at every step bytes, and its peak is given as a percent of full scale. With
// stereo's 4-byte frames and a 48-byte step, frames 0, 12, 24, 36 and so on are read, so 16384 at
// frame 24 gives 50 %. Mono reads every 24th sample, so -8192 at sample 48 gives 25 % on both
// sides.
TEST(LevelScanTest, PeaksPerChannelInPercent)
{
    std::vector<int16_t> stereo(2 * 240, 0);
    stereo[2 * 24] = 16384;      // left, frame 24: looked at (every 48 bytes = 12 frames)
    stereo[2 * 36 + 1] = -32768; // right, frame 36: full scale
    stereo[2 * 5] = 32767;       // left, frame 5: between the frames looked at
    float left = -1, right = -1;
    EXPECT_EQ(AudioScanBufferForMaxLevel(stereo.data(), int32_t(stereo.size() * 2), 2, left, right, 48), 0);
    EXPECT_FLOAT_EQ(left, 50.0f);
    EXPECT_FLOAT_EQ(right, 100.0f);

    std::vector<int16_t> mono(256, 0);
    mono[48] = -8192;
    EXPECT_EQ(AudioScanBufferForMaxLevel(mono.data(), 512, 1, left, right, 48), 0);
    EXPECT_FLOAT_EQ(left, 25.0f);
    EXPECT_FLOAT_EQ(right, 25.0f);

    EXPECT_EQ(AudioScanBufferForMaxLevel(nullptr, 512, 2, left, right, 48), -1);
    EXPECT_EQ(AudioScanBufferForMaxLevel(mono.data(), 512, 3, left, right, 48), -1);
    // A 6-byte step with two channels is refused as well. A refused call leaves left at 0.
    EXPECT_EQ(AudioScanBufferForMaxLevel(mono.data(), 512, 2, left, right, 6), -1);
    EXPECT_EQ(left, 0.0f);
}

// The return value is the byte offset of the first looked-at frame above the threshold, or 0 if
// there is none. Level 98 is 96^0.98, about 87.6 %, so only 30000 passes it. Level 101 lies above
// full scale.
TEST(LevelScanTest, FirstFrameAboveTheThresholdOnTheEngineScale)
{
    // Level 50 on the engine's scale is 96^0.5 = 9.8 % of full scale.
    std::vector<int16_t> stereo(2 * 1200, 0);
    stereo[2 * 120] = 3000;      // 9.16 %: below
    stereo[2 * 240 + 1] = -3400; // 10.4 %: above, right channel
    stereo[2 * 480] = 30000;
    // Frame 240 times 4 bytes per stereo frame gives 960.
    EXPECT_EQ(AudioScanBufferForSampleAboveThreshold(stereo.data(), 4800, 2, 50.0f, 48, 0), 240 * 4);
    EXPECT_EQ(AudioScanBufferForSampleAboveThreshold(stereo.data(), 4800, 2, 98.0f, 48, 0), 480 * 4);
    EXPECT_EQ(AudioScanBufferForSampleAboveThreshold(stereo.data(), 4800, 2, 101.0f, 48, 0), 0);
    EXPECT_EQ(AudioScanBufferForSampleAboveThreshold(stereo.data(), 4800, 2, 50.0f, 48, 1), 0);
}

// BytesPerSecond for wave is 44100 × 2 channels × 2 bytes = 176400, and for mp3 at 192 it is
// 192000 / 8 = 24000. Parsing ignores key case and spaces, keeps defaults for keys it is not
// given, and leaves the format unchanged on any refusal.
TEST(AudioFormatTest, TextFormRoundTripsAndRefusesJunk)
{
    AudioFormat format;
    EXPECT_EQ(format.FormatText(),
              QStringLiteral("FileType=2,SampleRate=44100,Channels=2,BitsPerSample=16,FormatTag=1,"
                             "EncoderValue=0,Profile=,ProfileValue=0"));
    EXPECT_EQ(format.BytesPerSecond(), 176400);
    format.SetFileType(aftMp3);
    format.SetEncoderValue(192);
    format.SetProfileText(QStringLiteral("a,b=c"));
    // A profile text containing a comma and an equals sign still survives the round trip below.
    EXPECT_EQ(format.BytesPerSecond(), 24000);

    AudioFormat copy;
    ASSERT_TRUE(copy.SetFormatText(format.FormatText()));
    EXPECT_EQ(copy.FormatText(), format.FormatText());
    EXPECT_EQ(copy.ProfileText(), QStringLiteral("a,b=c"));

    AudioFormat partial;
    ASSERT_TRUE(partial.SetFormatText(QStringLiteral("samplerate=22050, channels=1")));
    EXPECT_EQ(partial.SampleRate(), 22050);
    EXPECT_EQ(partial.Channels(), 1);
    EXPECT_EQ(partial.FileType(), aftWave);
    EXPECT_EQ(partial.BytesPerSecond(), 44100);

    const QString before = partial.FormatText();
    EXPECT_FALSE(partial.SetFormatText(QStringLiteral("SampleRate=fast,Channels=2")));
    EXPECT_FALSE(partial.SetFormatText(QStringLiteral("SampleRate=99999999999")));
    EXPECT_FALSE(partial.SetFormatText(QStringLiteral("nothing here")));
    EXPECT_FALSE(partial.SetFormatText(QString()));
    EXPECT_EQ(partial.FormatText(), before);
}
} // namespace
