// The file reader and writer: what is written reads back, in the file's own
// format or converted; templates choose the WAVE coding; failures answer
// false with a description.
#include "audio/components/AudioFileComponent.h"
#include "AudioTestSupport.h"
#include "audio/components/FormatSettingsComponent.h"
#include "audio/components/MultimediaAPI.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <limits>
#include <sndfile.h>
#include <unistd.h>

namespace {
// Every test keeps its files in the one "files" folder under the test home, so names such as
// rate.wav are reused, and each test writes a file before it reads it.
QString PathOf(const char* name)
{
    return audiotest::TestFolder(QStringLiteral("files")) + QLatin1Char('/') + QString::fromLatin1(name);
}

// Reads until an empty part comes back, which the tests take as the end of the stream. The chunk
// counts frames, while each part holds interleaved samples. A failed read is flagged through gtest
// and returns what was gathered, so a reader that keeps failing cannot loop forever.
std::vector<int16_t> ReadAll(AudioFileComponent& reader, int32_t chunk = 1000)
{
    std::vector<int16_t> all;
    for (;;) {
        bool ok = false;
        const std::vector<int16_t> part = reader.ReadFrames(chunk, &ok);
        EXPECT_TRUE(ok) << reader.LastError().toStdString();
        // The empty check is what ends a good read at the end of the file; without it the loop
        // would never stop.
        if (!ok || part.empty())
            return all;
        all.insert(all.end(), part.begin(), part.end());
    }
}

// Stereo with different content per channel, so a swap or a mix shows.
std::vector<int16_t> TwoTones(int rate, int64_t frames)
{
    // Each Sine call is mono, so its index is the frame: the left side is 440 Hz at 0.4 of full
    // scale and the right is 1000 Hz at 0.2.
    std::vector<int16_t> left = audiotest::Sine(440, rate, 1, frames, 0.4);
    std::vector<int16_t> right = audiotest::Sine(1000, rate, 1, frames, 0.2);
    // Frame i goes to samples 2i and 2i+1, so 10000 frames give 20000 interleaved samples.
    std::vector<int16_t> out(size_t(frames) * 2);
    for (size_t i = 0; i < size_t(frames); ++i) {
        out[2 * i] = left[i];
        out[2 * i + 1] = right[i];
    }
    return out;
}

TEST(AudioFileTest, LosslessRoundTrips)
{
    struct Case
    {
        const char* name;
        int32_t writer;
    };
    // WAVE and FLAC keep 16-bit samples exactly, so the read-back below is compared sample for
    // sample with what was written.
    const Case cases[] = {{"trip.wav", awfWave}, {"trip.flac", awfFlac}};
    const std::vector<int16_t> audio = TwoTones(44100, 10000);
    for (const Case& c : cases) {
        AudioFileComponent writer;
        writer.SetFormat(44100, 2);
        // Only the FLAC writer gets encoder settings, and they must be set before CreateFile. The
        // compression level changes the file's size but not its samples, so the exact comparison
        // still holds.
        if (c.writer == awfFlac) {
            FormatSettingsComponent settings;
            settings.SetSampleRate(44100);
            settings.SetChannels(2);
            settings.SetCompressionLevel(8);
            ASSERT_TRUE(writer.SetupFlacEncoder(settings));
        }
        ASSERT_TRUE(writer.CreateFile(PathOf(c.name), c.writer)) << writer.LastError().toStdString();
        // In pieces of uneven size, as a recorder hands them over.
        ASSERT_TRUE(writer.WriteSamples(std::vector<int16_t>(audio.begin(), audio.begin() + 2 * 3333)));
        // Offsets are in samples, hence the factor 2: the second piece starts at frame 3333, so
        // the two pieces together are all 10000 frames with no gap or overlap.
        ASSERT_TRUE(writer.WriteSamples(std::vector<int16_t>(audio.begin() + 2 * 3333, audio.end())));
        // Closing finishes the file before a second component opens the same path for reading.
        writer.CloseFile();

        AudioFileComponent reader;
        ASSERT_TRUE(reader.OpenFile(PathOf(c.name), 0, 1)) << reader.LastError().toStdString();
        EXPECT_TRUE(reader.IsOpen());
        EXPECT_EQ(reader.TotalFrames(), 10000) << c.name;
        EXPECT_EQ(reader.SampleRate(), 44100);
        EXPECT_EQ(reader.Channels(), 2);
        // 10000 / 44100 s is 226.76 ms, so expecting 226 shows that LengthMs drops the fraction
        // rather than rounding.
        EXPECT_EQ(reader.LengthMs(), 226); // 10000 / 44100 s
        EXPECT_EQ(reader.OutputChannels(), 2);
        EXPECT_EQ(reader.OutputSampleRate(), 44100);
        // 777 does not divide 10000 (12 × 777 = 9324, leaving 676), so the last part is short, and
        // joining the parts must still give back the original exactly.
        EXPECT_EQ(ReadAll(reader, 777), audio) << c.name;

        // After the seek 1000 frames remain, which are 2000 interleaved samples starting at sample
        // 18000 of the original.
        ASSERT_EQ(reader.SeekFrame(9000, 3), 9000);
        // A request far past the end takes only what is there.
        const std::vector<int16_t> tail = reader.ReadFrames(std::numeric_limits<int32_t>::max());
        ASSERT_EQ(tail.size(), 2000u) << "fewer frames at the end";
        EXPECT_TRUE(std::equal(tail.begin(), tail.end(), audio.begin() + 18000));
        // Once the end is reached a further read is empty, the same signal ReadAll stops on.
        EXPECT_TRUE(reader.ReadFrames(10).empty());
        reader.CloseFile();
        // After CloseFile the component reports nothing open, so the same object can open another
        // file.
        EXPECT_FALSE(reader.IsOpen());
    }
}

// Vorbis is lossy, so only the frame count and the tone of each channel are checked, not the
// samples.
TEST(AudioFileTest, VorbisRoundTripKeepsTheTone)
{
    AudioFileComponent writer;
    writer.SetFormat(44100, 2);
    ASSERT_TRUE(writer.SetupVorbisEncoder(44100, 6, 2));
    ASSERT_TRUE(writer.CreateFile(PathOf("tone.ogg"), awfOggVorbis)) << writer.LastError().toStdString();
    ASSERT_TRUE(writer.WriteSamples(TwoTones(44100, 44100)));
    writer.CloseFile();
    AudioFileComponent reader;
    ASSERT_TRUE(reader.OpenFile(PathOf("tone.ogg")));
    // The frame count comes back exact even though the samples do not.
    EXPECT_EQ(reader.TotalFrames(), 44100);
    const std::vector<int16_t> back = ReadAll(reader);
    ASSERT_EQ(back.size(), 88200u);
    // The window of frames 2000 to 40000 leaves out both ends of the second. Channel 0 must
    // measure 440 Hz and channel 1 1000 Hz, so swapped channels fail both checks.
    EXPECT_NEAR(audiotest::ToneFrequency(back, 44100, 2, 0, 2000, 40000), 440.0, 1.0);
    EXPECT_NEAR(audiotest::ToneFrequency(back, 44100, 2, 1, 2000, 40000), 1000.0, 2.0);
}

TEST(AudioFileTest, ReadingConvertsToTheSetFormat)
{
    // The same 440 Hz tone on both channels at 48 kHz, read as mono 44.1 kHz.
    AudioFileComponent writer;
    // Sine with two channels puts the same value on both sides, so mixing them to mono should keep
    // the amplitude.
    writer.SetFormat(48000, 2);
    ASSERT_TRUE(writer.CreateFile(PathOf("48k.wav"), awfWave));
    ASSERT_TRUE(writer.WriteSamples(audiotest::Sine(440, 48000, 2, 48000, 0.4)));
    writer.CloseFile();

    AudioFileComponent reader;
    ASSERT_TRUE(reader.OpenFile(PathOf("48k.wav")));
    // SetFormat after OpenFile changes only the output. SampleRate still gives the file's own
    // rate, while every read comes out as 44.1 kHz mono.
    reader.SetFormat(44100, 1);
    EXPECT_EQ(reader.SampleRate(), 48000); // the file's own
    EXPECT_EQ(reader.OutputSampleRate(), 44100);
    EXPECT_EQ(reader.OutputChannels(), 1);
    const std::vector<int16_t> back = ReadAll(reader, 4096);
    // 48000 frames at 48 kHz is one second, which at 44.1 kHz is about 44100 mono samples. The
    // 5-sample slack allows for the converter's edges.
    EXPECT_NEAR(double(back.size()), 44100.0, 5.0);
    EXPECT_NEAR(audiotest::ToneFrequency(back, 44100, 1, 0, 1000, 43000), 440.0, 0.2);
    // The peak is taken away from the first and last 1000 samples. Averaging two equal channels
    // must keep 0.4 of full scale, within 1%.
    const int16_t peak = *std::max_element(back.begin() + 1000, back.end() - 1000);
    EXPECT_NEAR(peak, 0.4 * 32767, 0.01 * 32767);

    // Two channels become their average.
    std::vector<int16_t> levels;
    // Constant levels, 8000 on the left and -2000 on the right, make the channel mix exactly
    // predictable.
    for (int i = 0; i < 1000; ++i) {
        levels.push_back(8000);
        levels.push_back(-2000);
    }
    AudioFileComponent dc;
    dc.SetFormat(48000, 2);
    ASSERT_TRUE(dc.CreateFile(PathOf("dc.wav"), awfWave));
    ASSERT_TRUE(dc.WriteSamples(levels));
    dc.CloseFile();
    // The same reader is reused without CloseFile, and its output format is set again after the
    // open.
    ASSERT_TRUE(reader.OpenFile(PathOf("dc.wav")));
    reader.SetFormat(48000, 1);
    // The rate is unchanged, so only the mixing runs: (8000 + -2000) / 2 = 3000 for each of the
    // 1000 frames.
    EXPECT_EQ(ReadAll(reader), std::vector<int16_t>(1000, 3000));
}

TEST(AudioFileTest, WaveTemplateChoosesCodingRateAndChannels)
{
    // The template is made first. The writer then takes its coding, rate and channel count from
    // that file rather than from the SetFormat call above.
    ASSERT_TRUE(CreateAudioFile(PathOf("template.wav"), 22050, 1, 7)); // mu-law, mono, 22050 Hz
    AudioFileComponent writer;
    writer.SetFormat(44100, 2); // what the engine captures
    ASSERT_TRUE(writer.SetFormatFromTemplate(PathOf("template.wav"))) << writer.LastError().toStdString();
    ASSERT_TRUE(writer.CreateFile(PathOf("mulaw.wav"), awfWave));
    // Setting the input back to 44.1 kHz stereo after CreateFile means the writer converts each
    // sample to the template's 22050 Hz mono, as the data length below shows.
    writer.SetFormat(44100, 2);
    ASSERT_TRUE(writer.WriteSamples(TwoTones(44100, 44100)));
    writer.CloseFile();

    WaveFormatRecord format;
    int32_t dataLength = 0;
    // A result of 0 means the header was read; the call also fills in the data chunk's length in
    // bytes.
    ASSERT_EQ(ReadWaveFormat(PathOf("mulaw.wav"), format, dataLength), 0);
    EXPECT_EQ(format.FormatTag, 7);
    EXPECT_EQ(format.Channels, 1);
    EXPECT_EQ(format.SamplesPerSec, 22050u);
    // Mono at 22050 Hz with one byte a frame makes one second about 22050 bytes. The 30 bytes of
    // slack cover the converter's edges.
    EXPECT_NEAR(double(dataLength), 22050.0, 30.0); // one second, one byte a frame
}

TEST(AudioFileTest, FailuresAnswerFalseWithADescription)
{
    AudioFileComponent file;
    // A path that does not exist leaves the component closed, with an error text and a frame count
    // of 0.
    EXPECT_FALSE(file.OpenFile(PathOf("missing.wav")));
    EXPECT_FALSE(file.LastError().isEmpty());
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.TotalFrames(), 0);

    // Text under a .wav name must be refused rather than read as audio.
    audiotest::WriteBytes(PathOf("text.wav"), QByteArray("just some words\n"));
    EXPECT_FALSE(file.OpenFile(PathOf("text.wav")));

    EXPECT_FALSE(file.CreateFile(PathOf("x.wma"), awfWma));
    // CreateFile does not make missing folders, so a path into a folder that does not exist fails.
    EXPECT_FALSE(file.CreateFile(PathOf("nofolder/x.wav"), awfWave));
    // Every create above failed, so nothing is open: writing answers false, and a read gives an
    // empty result with ok cleared.
    EXPECT_FALSE(file.WriteSamples(std::vector<int16_t>(10, 0)));
    bool ok = true;
    EXPECT_TRUE(file.ReadFrames(10, &ok).empty());
    EXPECT_FALSE(ok);
    // A template that is not a WAVE file is refused.
    EXPECT_FALSE(file.SetFormatFromTemplate(PathOf("text.wav")));
}

TEST(AudioFileTest, RatesOutsideWhatTheConverterServesAreAFormatError)
{
    // A header claiming 1 Hz once made a converting read run for minutes;
    // such files are refused at open, at once.
    struct Case
    {
        uint32_t rate;
        bool opens;
    };
    // 1000 and 768000 Hz are the edges that open. 999 and 800000, just outside them, are refused,
    // as is the 1 Hz header.
    const Case cases[] = {{1, false}, {999, false}, {800000, false}, {1000, true}, {8000, true}, {768000, true}};
    for (const Case& c : cases) {
        const QString path = PathOf("rate.wav");
        // Each case overwrites the same rate.wav with 2000 samples, which in stereo is 1000
        // frames.
        ASSERT_TRUE(audiotest::WriteBytes(path, audiotest::WaveBytes(c.rate, 2, std::vector<int16_t>(2000, 1000))));
        AudioFileComponent file;
        QElapsedTimer clock;
        clock.start();
        const bool opened = file.OpenFile(path);
        EXPECT_EQ(opened, c.opens) << c.rate;
        if (opened) {
            // Converting to 44.1 kHz stereo turns 1000 frames at rate r into 1000 × 44100 / r
            // frames. At 8000 Hz that is 5512.5, with a tolerance of 64 + 55.1.
            file.SetFormat(44100, 2);
            const std::vector<int16_t> all = ReadAll(file, 4410);
            // all.size() / 2 is integer division, turning interleaved samples into frames.
            EXPECT_NEAR(double(all.size() / 2), 1000.0 * 44100.0 / c.rate, 64.0 + 1000.0 * 44100.0 / c.rate * 0.01)
                << c.rate;
        } else {
            EXPECT_FALSE(file.LastError().isEmpty());
            bool ok = true;
            // A refused file leaves nothing open, so a read returns nothing and reports failure
            // instead of running the converter.
            EXPECT_TRUE(file.ReadFrames(44100, &ok).empty());
        }
        // Every case, whether refused or fully read, must finish within one second.
        EXPECT_LT(clock.elapsed(), 1000) << c.rate;
    }
}

TEST(AudioFileTest, ConverterRefusesRatesItDoesNotServeAndWorksLinearly)
{
    SampleConverterComponent converter;
    // Prepare answers nonzero when it refuses a pair of formats; here the 1 Hz input is refused.
    converter.SetInputFormat(1, 2);
    converter.SetOutputFormat(44100, 2);
    EXPECT_NE(converter.Prepare(1), 0);

    // The largest step up the converter serves: the output of one call is
    // the input's length times the ratio, delivered without waste.
    converter.SetInputFormat(1000, 1);
    // 1000 Hz to 768000 Hz is a ratio of 768, the top of the range the open test accepts.
    converter.SetOutputFormat(768000, 1);
    ASSERT_EQ(converter.Prepare(1), 0);
    QElapsedTimer clock;
    clock.start();
    std::vector<int16_t> out;
    size_t total = 0;
    // One second of a 100 Hz tone at 1000 Hz is 1000 samples, at the default amplitude of 0.5.
    const std::vector<int16_t> in = audiotest::Sine(100, 1000, 1, 1000);
    ASSERT_TRUE(converter.ConvertSamples(in.data(), 1000, out));
    total += out.size();
    // Flush hands over what the converter still holds after the last call, so it is counted into
    // the total.
    total += converter.Flush().size();
    // 1000 samples × 768 = 768000; the slack of 768 is the output of a single input sample.
    EXPECT_NEAR(double(total), 768000.0, 768.0);
    EXPECT_LT(clock.elapsed(), 3000);
}

TEST(AudioFileTest, AStreamOfUnknownLengthReadsToItsEnd)
{
    // A FLAC stream written through a pipe cannot go back to note its length:
    // its header says "unknown", which the file library gives as the largest
    // count there is.
    int fds[2];
    // fds[0] is the pipe's reading end and fds[1] its writing end.
    ASSERT_EQ(::pipe(fds), 0);
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    // libsndfile cannot seek back on a pipe, so the FLAC header keeps its length unknown. The last
    // argument hands the descriptor to libsndfile to close.
    SNDFILE* stream = sf_open_fd(fds[1], SFM_WRITE, &info, 1);
    ASSERT_NE(stream, nullptr) << sf_strerror(nullptr);
    const std::vector<int16_t> tone = audiotest::Sine(440, 8000, 1, 8000, 0.3);
    // sf_writef_short counts frames; in mono the 8000 frames are 8000 samples.
    EXPECT_EQ(sf_writef_short(stream, tone.data(), 8000), 8000);
    sf_close(stream); // closes the pipe's writing end; one second of tone fits its buffer
    QByteArray bytes;
    char buffer[4096];
    // Reads until read returns 0 at the end or below 0 on error. The end comes because sf_close
    // has closed the writing end.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, qsizetype(n));
    ::close(fds[0]);
    ASSERT_TRUE(audiotest::WriteBytes(PathOf("stream.flac"), bytes));

    AudioFileComponent reader;
    ASSERT_TRUE(reader.OpenFile(PathOf("stream.flac"))) << reader.LastError().toStdString();
    // The unknown length is given as the largest count, and it must not turn into a negative
    // length. At least the real 1000 ms must be reported.
    EXPECT_GE(reader.LengthMs(), 1000) << "a length unknown is not a negative one";
    EXPECT_GE(reader.TotalFrames(), 8000);
    // Its end is found by running into it, whatever the steps of reading.
    for (int32_t chunk : {1000, 3000, 100000}) {
        SCOPED_TRACE(chunk);
        ASSERT_EQ(reader.SeekFrame(0), 0);
        // FLAC is lossless, so the stream must match the written tone exactly, whichever chunk
        // size is used.
        EXPECT_EQ(ReadAll(reader, chunk), tone);
    }
    // 8 kHz mono read as 16 kHz stereo: 8000 frames become about 16000 frames, or 32000 samples,
    // hence the division by 2.
    reader.SetFormat(16000, 2);
    ASSERT_EQ(reader.SeekFrame(0), 0);
    EXPECT_NEAR(double(ReadAll(reader).size()) / 2, 16000.0, 16.0) << "converted to twice the rate";
}

TEST(AudioFileTest, Mp3WhereTheLibraryEncodesIt)
{
    // CanWriteMp3 is asked before any file is made, so the test is skipped instead of failing
    // where the encoder is missing.
    if (!AudioFileComponent::CanWriteMp3())
        GTEST_SKIP() << "the file library here has no MP3 encoder";
    AudioFileComponent writer;
    writer.SetFormat(44100, 2);
    ASSERT_TRUE(writer.SetupMp3Encoder(44100, 2, 128, 0, 0, true));
    ASSERT_TRUE(writer.CreateFile(PathOf("tone.mp3"), awfMp3)) << writer.LastError().toStdString();
    ASSERT_TRUE(writer.WriteSamples(TwoTones(44100, 44100)));
    writer.CloseFile();
    AudioFileComponent reader;
    ASSERT_TRUE(reader.OpenFile(PathOf("tone.mp3"))) << reader.LastError().toStdString();
    const std::vector<int16_t> back = ReadAll(reader);
    // The length is checked in frames with wide slack, because the encoder adds padding.
    EXPECT_NEAR(double(back.size()) / 2, 44100.0, 2500.0); // encoder padding
    // Only channel 0 is measured, between frames 5000 and 35000, away from the padded ends.
    EXPECT_NEAR(audiotest::ToneFrequency(back, 44100, 2, 0, 5000, 35000), 440.0, 2.0);
}
} // namespace
