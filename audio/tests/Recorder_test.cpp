// The recorder control on the manual-clock capture device fed with known
// samples: the trigger level, the trim to the first frame above it, the
// length limit, saving and discarding (temporary file or straight to the
// destination), a failed save, a file system that fills up, the writer
// formats, delayed creation and the persisted properties.
#include "AudioTestSupport.h"
#include "PlayTestSupport.h"
#include "audio/components/AudioFileComponent.h"
#include "audio/controls/IniPropertyBag.h"
#include "audio/controls/uFluvRecorder3.h"
#include "audio/engines/cFluvRecord3.h"
#include "common/testsupport/ScriptedPrompter.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <cerrno>
#include <csignal>
#include <sys/resource.h>

namespace {

// 8 kHz mono, 50 ms buffers: one buffer is 400 frames.
constexpr int kBuffer = 400;

// Samples no two of which in a row are alike, over the whole 16-bit range.
std::vector<int16_t> Noise(size_t lCount, uint32_t uSeed = 1)
{
    std::vector<int16_t> out(lCount);
    for (size_t i = 0; i < lCount; ++i) {
        // A linear congruential step on the seed, whose top 16 bits become the sample. The same
        // seed always gives the same samples, so files can be compared with what was fed.
        uSeed = uSeed * 1664525u + 1013904223u;
        out[i] = int16_t(uSeed >> 16);
    }
    return out;
}

// Reads the whole file in chunks of up to 65536 frames until a read comes back empty. A file that
// cannot be opened gives an empty vector, and plRate, when given, receives the file's sample rate.
std::vector<int16_t> ReadAll(const QString& strFile, int32_t* plRate = nullptr)
{
    AudioFileComponent reader;
    if (!reader.OpenFile(strFile))
        return {};
    if (plRate)
        *plRate = reader.SampleRate();
    std::vector<int16_t> out;
    for (;;) {
        const std::vector<int16_t> chunk = reader.ReadFrames(65536);
        if (chunk.empty())
            break;
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    return out;
}

// 16-bit mono WAVE at 8000 Hz matches the sound-card format set in SetUp, which lets the lossless
// checks compare the file with the fed samples one to one.
AudioFormat WaveMono8k()
{
    AudioFormat format;
    format.SetFileType(aftWave);
    format.SetSampleRate(8000);
    format.SetChannels(1);
    format.SetBitsPerSample(16);
    format.SetFormatTag(1);
    return format;
}

class RecorderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestPrompter().Reset();
        recorder = std::make_unique<uFluvRecorder3>();
        recorder->InitProperties();
        // Every test captures 8 kHz mono, caches four buffers and uses eight device buffers.
        recorder->SetSoundcardFormat(8000, 1);
        recorder->SetNumberBuffersToCache(4);
        recorder->SetNumberWaveRecordBuffers(8);
        // Each signal only bumps a counter or records "code text", so tests check how often an
        // event was raised, not when.
        QObject::connect(recorder.get(), &uFluvRecorder3::RecordingEvent, [this] { ++recordingEvents; });
        QObject::connect(recorder.get(), &uFluvRecorder3::PausedEvent, [this] { ++pausedEvents; });
        QObject::connect(recorder.get(), &uFluvRecorder3::RecordingEndReachedEvent, [this] { ++endEvents; });
        QObject::connect(recorder.get(), &uFluvRecorder3::RecorderErrorEvent,
                         [this](int32_t lCode, const QString& strText) {
                             errors.push_back(QStringLiteral("%1 ").arg(lCode) + strText);
                         });
        // Each test gets a folder named after it, emptied and recreated, so Files sees only that
        // test's output.
        folder =
            audiotest::TestFolder(QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
    }
    void TearDown() override
    {
        // Disconnected first, so signals raised while the control is destroyed do not reach the
        // counters.
        if (recorder)
            QObject::disconnect(recorder.get(), nullptr, nullptr, nullptr);
        recorder.reset();
        playtest::Settle();
    }
    // Captures lBuffers buffers, running the position timer's routine after each.
    void Capture(int lBuffers)
    {
        for (int i = 0; i < lBuffers; ++i) {
            devices.Play(kBuffer, kBuffer);
            // Running the tick after every buffer keeps each status check in step with a known
            // count of fed samples.
            recorder->PositionTick();
        }
    }
    // Folders are listed too, so a leftover folder or temporary file fails an exact comparison.
    QStringList Files() const { return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot); }

    playtest::ManualDevices devices;
    std::unique_ptr<uFluvRecorder3> recorder;
    QString folder;
    int recordingEvents = 0;
    int pausedEvents = 0;
    int endEvents = 0;
    std::vector<QString> errors;
};

TEST_F(RecorderTest, WritingStartsOnlyWhenALevelRisesAboveTheTrigger)
{
    // Silence, then a square wave at 10 % of full scale: level 50.
    std::vector<int16_t> fed(3 * kBuffer, 0);
    // 3277 is lround(0.1 * 32768), the 10 % square wave that reads level 50.
    for (int i = 0; i < 10 * kBuffer; ++i)
        fed.push_back(i % 2 ? int16_t(3277) : int16_t(-3277));
    struct Case
    {
        int16_t trigger;
        bool starts;
    };
    // The level must rise strictly above the trigger. With a trigger of 49, level 50 starts
    // writing; with a trigger of 50, it never does.
    for (const Case c : {Case{49, true}, Case{50, false}}) {
        devices.Provider().SetCaptureSamples(fed);
        recordingEvents = 0;
        const AudioFormat format = WaveMono8k();
        ASSERT_EQ(recorder->RecordAudio(folder + QStringLiteral("/take.wav"), &format, c.trigger, 0, rfDefault), 0);
        EXPECT_EQ(recorder->Status(), rsWaitingLevel);
        EXPECT_TRUE(recorder->TriggerLevelActive());
        // Three silent buffers come first, then nine of the square wave.
        Capture(3);
        EXPECT_EQ(recorder->Status(), rsWaitingLevel) << "silence does not start it";
        Capture(9);
        EXPECT_EQ(recorder->Status(), c.starts ? rsRecording : rsWaitingLevel) << c.trigger;
        EXPECT_EQ(recordingEvents, c.starts ? 1 : 0) << c.trigger;
        EXPECT_EQ(recorder->FramesWritten() > 0, c.starts) << c.trigger;
        bool save = true;
        // When nothing was written, CloseRecording turns a requested save into false.
        recorder->CloseRecording(save);
        EXPECT_EQ(save, c.starts);
        EXPECT_EQ(recorder->TriggerLevel(), 0) << "closing resets the trigger level";
    }
}

TEST_F(RecorderTest, TheRecordedFileHoldsTheFedSamplesFromTheFirstFrameAboveTheTrigger)
{
    // Silence up to frame 1248 (in the fourth buffer), then noise that starts loud.
    constexpr int kOnset = 3 * kBuffer + 48;
    // kOnset is 3 * 400 + 48 = 1248, the 49th frame of the fourth buffer.
    std::vector<int16_t> fed(kOnset, 0);
    std::vector<int16_t> noise = Noise(40 * kBuffer);
    // The first noise sample is set to 20000 so that the onset frame itself passes the trigger of
    // 30, whatever the seed gives.
    noise[0] = 20000;
    fed.insert(fed.end(), noise.begin(), noise.end());
    devices.Provider().SetCaptureSamples(fed);
    const AudioFormat format = WaveMono8k();
    const QString file = folder + QStringLiteral("/take.wav");
    ASSERT_EQ(recorder->RecordAudio(file, &format, 30, 0, rfDefault), 0);
    Capture(24);
    bool save = true;
    ASSERT_EQ(recorder->CloseRecording(save), 0);
    ASSERT_TRUE(save);
    int32_t rate = 0;
    const std::vector<int16_t> recorded = ReadAll(file, &rate);
    EXPECT_EQ(rate, 8000);
    // Of the 24 buffers captured, at least 16 must be in the file.
    ASSERT_GE(recorded.size(), size_t(16 * kBuffer)) << "the cached blocks written";
    ASSERT_LE(recorded.size(), fed.size() - kOnset);
    // Matching from fed[kOnset] shows the file starts at that exact frame, not at the start of its
    // buffer, and drops nothing after it.
    EXPECT_TRUE(std::equal(recorded.begin(), recorded.end(), fed.begin() + kOnset))
        << "first recorded sample " << recorded[0] << ", expected " << fed[kOnset];
}

TEST_F(RecorderTest, TheLengthLimitPausesAndRaisesRecordingEndReachedOnce)
{
    devices.Provider().SetCaptureSamples(Noise(60 * kBuffer));
    const AudioFormat format = WaveMono8k();
    // A 0.5 s limit at 8000 Hz is 4000 frames, ten buffers. Thirty are fed so the limit is reached
    // well before the samples run out.
    ASSERT_EQ(recorder->RecordAudio(folder + QStringLiteral("/take.wav"), &format, 0, 0.5f, rfDefault), 0);
    EXPECT_FLOAT_EQ(recorder->AudioLength(), 0.5f) << "shorter than the free space";
    EXPECT_EQ(recorder->Status(), rsRecording);
    Capture(30);
    EXPECT_EQ(endEvents, 1);
    EXPECT_EQ(recorder->Status(), rsPaused);
    EXPECT_FLOAT_EQ(recorder->TotalSecondsRecorded(), 0.5f);
    EXPECT_FLOAT_EQ(recorder->TotalPercentageRecorded(), 100.0f);
    // Between 4000 and 4400 frames: the limit is kept to within one buffer.
    EXPECT_GE(recorder->FramesWritten(), 4000);
    EXPECT_LE(recorder->FramesWritten(), 4000 + kBuffer);
    // Resumed at the limit, it pauses again at the next tick.
    EXPECT_TRUE(recorder->ResumeRecording());
    Capture(1);
    EXPECT_EQ(recorder->Status(), rsPaused);
    bool save = true;
    recorder->CloseRecording(save);
}

TEST_F(RecorderTest, SavingDiscardingAndEmptyRecordings)
{
    enum Expect
    {
        Absent,
        Old,
        New
    };
    struct Case
    {
        const char* name;
        int32_t flags;
        bool save;
        bool capture;
        bool existed;
        Expect destination;
        bool saved;
    };
    // The columns are the flags, the save request, whether buffers are captured, whether the
    // destination already holds a file, what the destination holds afterwards and what
    // CloseRecording leaves in save.
    const Case cases[] = {
        {"temporary, saved, replaces", rfDefault, true, true, true, New, true},
        {"temporary, saved, new", rfDefault, true, true, false, New, true},
        {"temporary, discarded, keeps the old", rfDefault, false, true, true, Old, false},
        {"temporary, empty, keeps the old", rfDefault, true, false, true, Old, false},
        {"temporary, empty, nothing", rfDefault, true, false, false, Absent, false},
        {"direct, saved", rfRecordDirectToDestination, true, true, true, New, true},
        {"direct, discarded, deleted", rfRecordDirectToDestination, false, true, true, Absent, false},
        {"direct, empty, deleted", rfRecordDirectToDestination, true, false, false, Absent, false},
    };
    // Plain text rather than audio, so a kept old file is recognised byte for byte.
    const QByteArray oldBytes("old recording");
    for (const Case& c : cases) {
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        const QString file = folder + QStringLiteral("/take.wav");
        if (c.existed) {
            ASSERT_TRUE(audiotest::WriteBytes(file, oldBytes));
        }
        devices.Provider().SetCaptureSamples(Noise(20 * kBuffer));
        const AudioFormat format = WaveMono8k();
        ASSERT_EQ(recorder->RecordAudio(file, &format, 0, 0, c.flags), 0) << c.name;
        // With a temporary file, the destination keeps its old bytes until the close.
        if (c.flags == rfDefault && c.existed) {
            EXPECT_EQ(audiotest::ReadBytes(file), oldBytes) << c.name << ": kept while recording";
        }
        // Without capture nothing is written, and save comes back false even when true was asked.
        if (c.capture)
            Capture(10);
        bool save = c.save;
        EXPECT_EQ(recorder->CloseRecording(save), 0) << c.name;
        EXPECT_EQ(save, c.saved) << c.name;
        switch (c.destination) {
        case Absent: EXPECT_EQ(Files(), QStringList()) << c.name; break;
        case Old:
            EXPECT_EQ(Files(), QStringList{QStringLiteral("take.wav")}) << c.name;
            EXPECT_EQ(audiotest::ReadBytes(file), oldBytes) << c.name;
            break;
        case New:
            EXPECT_EQ(Files(), QStringList{QStringLiteral("take.wav")}) << c.name << ": no temporary file left";
            // At least four of the ten captured buffers are in the new file.
            EXPECT_GE(ReadAll(file).size(), size_t(4 * kBuffer)) << c.name;
            break;
        }
        EXPECT_EQ(recorder->Status(), rsClosed);
        EXPECT_TRUE(recorder->AudioFileName().isEmpty());
    }
}

TEST_F(RecorderTest, AControlDestroyedWhileRecordingKeepsTheRecording)
{
    const std::vector<int16_t> fed = Noise(20 * kBuffer);
    devices.Provider().SetCaptureSamples(fed);
    const AudioFormat format = WaveMono8k();
    const QString file = folder + QStringLiteral("/take.wav");
    ASSERT_EQ(recorder->RecordAudio(file, &format, 0, 0, rfDefault), 0);
    Capture(10);
    // The control is destroyed without CloseRecording. Only take.wav remains, holding at least
    // eight of the ten buffers, identical to the noise from its first sample.
    recorder.reset();
    EXPECT_EQ(Files(), QStringList{QStringLiteral("take.wav")});
    const std::vector<int16_t> recorded = ReadAll(file);
    ASSERT_GE(recorded.size(), size_t(8 * kBuffer)) << "the cache still held is written too";
    EXPECT_TRUE(std::equal(recorded.begin(), recorded.end(), fed.begin()));
}

TEST_F(RecorderTest, AFailedSaveIsReportedAndKeepsTheAudioInTheTemporaryFile)
{
    // A folder of the destination's name: the recording cannot become it.
    const QString file = folder + QStringLiteral("/take.wav");
    // A subfolder makes the destination a non-empty folder, which the recording cannot be saved
    // over.
    QDir().mkpath(file + QStringLiteral("/inside"));
    devices.Provider().SetCaptureSamples(Noise(20 * kBuffer));
    const AudioFormat format = WaveMono8k();
    ASSERT_EQ(recorder->RecordAudio(file, &format, 0, 0, rfDefault), 0);
    // RecordingFileName gives the file actually being written, here a temporary apart from the
    // destination.
    const QString temporary = recorder->RecordingFileName();
    ASSERT_NE(temporary, file);
    Capture(10);
    bool save = true;
    const int32_t result = recorder->CloseRecording(save);
    EXPECT_NE(result, 0);
    ASSERT_FALSE(errors.empty());
    // The error names the temporary file, and that file still holds the audio.
    EXPECT_TRUE(errors.back().contains(temporary)) << errors.back().toStdString();
    EXPECT_GE(ReadAll(temporary).size(), size_t(4 * kBuffer)) << "the audio stays in the temporary file";
}

TEST_F(RecorderTest, AFileSystemThatFillsUpFailsCleanlyAndKeepsWhatWasWritten)
{
    const std::vector<int16_t> fed = Noise(80 * kBuffer);
    devices.Provider().SetCaptureSamples(fed);
    const AudioFormat format = WaveMono8k();
    const QString file = folder + QStringLiteral("/take.wav");
    ASSERT_EQ(recorder->RecordAudio(file, &format, 0, 0, rfDefault), 0);

    // Files of this process may grow to 40000 bytes (1.25 s of audio).
    struct sigaction ignore
    { };
    // SIGXFSZ is ignored so that passing the file-size limit makes the write fail with EFBIG
    // instead of ending the process.
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous
    { };
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Only the soft limit is lowered, so the old limits can be put back afterwards.
    small.rlim_cur = 40000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    Capture(60);
    // Status and frame count are read while the limit holds. The limit and signal handler are then
    // restored before any assertion, so a failing check cannot leave them in force.
    const int64_t written = recorder->FramesWritten();
    const enRecorderStatus status = recorder->Status();
    setrlimit(RLIMIT_FSIZE, &old);
    sigaction(SIGXFSZ, &previous, nullptr);

    ASSERT_FALSE(errors.empty()) << "the failed write is reported";
    EXPECT_TRUE(errors.front().startsWith(QString::number(EFBIG) + QLatin1Char(' '))) << errors.front().toStdString();
    EXPECT_EQ(status, rsPaused) << "writing stopped";
    // More than eight buffers were written before the failure.
    EXPECT_GT(written, 8 * kBuffer);
    bool save = true;
    EXPECT_EQ(recorder->CloseRecording(save), 0);
    EXPECT_TRUE(save);
    const std::vector<int16_t> recorded = ReadAll(file);
    // Closing saves what was written: the file holds at least FramesWritten frames, all matching
    // the fed noise from the start.
    ASSERT_GE(int64_t(recorded.size()), written) << "nothing written is lost";
    EXPECT_TRUE(std::equal(recorded.begin(), recorded.end(), fed.begin()));
}

TEST_F(RecorderTest, EveryWriterFormatTheFileLibraryCanWrite)
{
    struct Case
    {
        int32_t fileType;
        int32_t value;
        const char* name;
        bool lossless;
    };
    std::vector<Case> cases = {
        {aftWave, 0, "take.wav", true}, {aftFlac, 5, "take.flac", true}, {aftOggVorbis, 5, "take.ogg", false}};
    // MP3 is tried only when the file library can write it.
    if (AudioFileComponent::CanWriteMp3())
        cases.push_back({aftMp3, 128, "take.mp3", false});
    const std::vector<int16_t> tone = audiotest::Sine(440, 8000, 1, 40 * kBuffer, 0.5);
    for (const Case& c : cases) {
        devices.Provider().SetCaptureSamples(tone);
        AudioFormat format = WaveMono8k();
        format.SetFileType(c.fileType);
        format.SetEncoderValue(c.value);
        const QString file = folder + QLatin1Char('/') + QLatin1String(c.name);
        ASSERT_EQ(recorder->RecordAudio(file, &format, 0, 0, rfDefault), 0) << c.name;
        Capture(10);
        bool save = true;
        ASSERT_EQ(recorder->CloseRecording(save), 0) << c.name;
        int32_t rate = 0;
        const std::vector<int16_t> recorded = ReadAll(file, &rate);
        EXPECT_EQ(rate, 8000) << c.name;
        EXPECT_GE(recorded.size(), size_t(6 * kBuffer)) << c.name;
        // Lossless files are compared sample for sample. Lossy ones pass if the measured tone is
        // within 5 Hz of 440.
        if (c.lossless && !recorded.empty()) {
            EXPECT_TRUE(std::equal(recorded.begin(), recorded.end(), tone.begin())) << c.name;
        } else if (!recorded.empty()) {
            EXPECT_NEAR(audiotest::ToneFrequency(recorded, 8000, 1, 0, 1000, int64_t(recorded.size())), 440, 5)
                << c.name;
        }
    }

    // The WMA type has no writer: nothing is made, and the recorder says closed.
    AudioFormat wma = WaveMono8k();
    wma.SetFileType(aftWma);
    // The folder is emptied so the final Files check sees only what the WMA attempt made.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    // RecordAudio still returns 0, but the closed status, refused pause and resume and empty
    // folder show that nothing started.
    EXPECT_EQ(recorder->RecordAudio(folder + QStringLiteral("/take.wma"), &wma, 0, 0, rfDefault), 0);
    EXPECT_EQ(recorder->Status(), rsClosed);
    EXPECT_FALSE(recorder->ResumeRecording());
    EXPECT_FALSE(recorder->PauseRecording());
    bool save = true;
    recorder->CloseRecording(save);
    EXPECT_EQ(Files(), QStringList());
}

TEST_F(RecorderTest, DelayedCreationMakesNoFileUntilResumed)
{
    // Silence: no level rises above 0 to start writing by itself.
    devices.Provider().SetCaptureSamples(std::vector<int16_t>(20 * kBuffer, 0));
    const AudioFormat format = WaveMono8k();
    const QString file = folder + QStringLiteral("/take.wav");
    // With silence and a trigger of 0, the control waits for a level, and this flag keeps it from
    // making a file meanwhile.
    ASSERT_EQ(recorder->RecordAudio(file, &format, 0, 0, rfDelayCreateFileUntilResume), 0);
    Capture(2);
    EXPECT_EQ(recorder->Status(), rsWaitingLevel);
    EXPECT_EQ(Files(), QStringList());
    EXPECT_TRUE(recorder->ResumeRecording());
    EXPECT_EQ(recorder->Status(), rsRecording);
    // ResumeRecording starts writing at once and creates one file.
    EXPECT_EQ(Files().size(), 1);
    Capture(6);
    // Discarding removes that file, leaving the folder empty.
    bool save = false;
    recorder->CloseRecording(save);
    EXPECT_EQ(Files(), QStringList());
}

TEST_F(RecorderTest, WithoutAFormatNothingStarts)
{
    // A null format returns -1, reports code -1 naming the destination and creates nothing.
    EXPECT_EQ(recorder->RecordAudio(folder + QStringLiteral("/take.wav"), nullptr, 0, 0, rfDefault), -1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], QStringLiteral("-1 No audio format specified for ") + folder + QStringLiteral("/take.wav"));
    EXPECT_EQ(recorder->Status(), rsClosed);
    EXPECT_EQ(Files(), QStringList());
}

TEST_F(RecorderTest, PersistedPropertiesComeBackAndTheOthersDoNot)
{
    recorder->SetWaveBufferLengthms(80);
    recorder->SetNumberWaveRecordBuffers(12);
    recorder->SetNumberBuffersToCache(7);
    recorder->SetWaveInDeviceNumber(1);
    recorder->SetReportErrors(false);
    // The trigger level and volume are set here too, yet the loaded control reads them as 0, so
    // they are not among the persisted values.
    recorder->SetTriggerLevel(40);
    recorder->SetRecordVolume(50);
    recorder->Format().SetFormatText(
        QStringLiteral("FileType=4,SampleRate=48000,Channels=1,BitsPerSample=16,FormatTag=1,EncoderValue=7"));
    // The bag is an ini file in the test folder with the section "Recorder", written by one
    // control and read by a second, freshly made one.
    IniPropertyBag bag(folder + QStringLiteral("/bag.ini"), QStringLiteral("Recorder"));
    recorder->WriteProperties(bag);

    uFluvRecorder3 loaded;
    loaded.ReadProperties(bag);
    EXPECT_EQ(loaded.WaveBufferLengthms(), 80);
    EXPECT_EQ(loaded.NumberWaveRecordBuffers(), 12);
    EXPECT_EQ(loaded.NumberBuffersToCache(), 7);
    EXPECT_EQ(loaded.WaveInDeviceNumber(), 1);
    EXPECT_FALSE(loaded.ReportErrors());
    EXPECT_EQ(loaded.Format().FormatText(), recorder->Format().FormatText());
    EXPECT_EQ(loaded.TriggerLevel(), 0);
    EXPECT_EQ(loaded.RecordVolume(), 0);
}

TEST_F(RecorderTest, TheSoundCardFormatIsCheckedTwice)
{
    recorder->SetSoundcardFormat(22050, 1);
    TestPrompter().Reset();
    // The control's list has 96000; the engine refuses it and keeps its rate.
    EXPECT_FALSE(recorder->SetSoundcardFormat(96000, 2));
    EXPECT_EQ(recorder->SampleRate(), 22050);
    EXPECT_EQ(recorder->Channels(), 2);
    EXPECT_EQ(TestPrompter().MessageTexts().size(), 1u) << "the engine's box";
    // The engine would take 16000; the control's list has it not.
    TestPrompter().Reset();
    // 16000 is turned away by the control's own list, with the message below.
    EXPECT_FALSE(recorder->SetSoundcardFormat(16000, 2));
    EXPECT_EQ(recorder->SampleRate(), 22050);
    ASSERT_EQ(TestPrompter().MessageTexts().size(), 1u);
    EXPECT_EQ(TestPrompter().MessageTexts()[0],
              QStringLiteral("Invalid SampleRate Specified, must be 8000, 11025, 22050, 33075, 44100, 48000,96000"));
    // Ignored without a word.
    recorder->SetWaveBufferLengthms(0);
    recorder->SetWaveBufferLengthms(-5);
    // Both lengths leave the value at 50, the one it had before.
    EXPECT_EQ(recorder->WaveBufferLengthms(), 50);
    EXPECT_FALSE(recorder->SetNumberWaveRecordBuffers(40000)) << "overflow";
}

} // namespace
