// The Digigram play engine through the engine interface, on the simulated
// card: outputs and streams, file checks, volume, speed and stretch held
// until start, levels, driver failures, and playing a file to its end.
#include "DigigramTestSupport.h"

#include "audio/digigram/DigigramHiCommon.h"
#include "audio/digigram/DigigramWindows.h"
#include "audio/engines/frmFluvPlay.h"
#include "audio/digigram/cFluvPlayDH3.h"

#include <QFile>
#include <memory>

using namespace digigramtest;

namespace {
// Fixture for the engine tests. Tests call InitialiseFluvane themselves, and the outcome is judged
// from Owner's recorded events, the simulated board's counters and the messages collected by
// TestPrompter.
class DigigramEngineTest : public SimCardTest
{
protected:
    // An engine set up as the player sets it up, initialised.
    std::unique_ptr<cFluvPlayDH3> Engine(int32_t lDevice = 1)
    {
        auto engine = std::make_unique<cFluvPlayDH3>();
        // The callback is set before anything else, so Owner hears everything the engine reports
        // from its first call on.
        engine->SetCallBack(&Owner);
        engine->SetWaveDeviceNumber(lDevice);
        return engine;
    }
    // Shared by every engine a test makes through Engine(), so events from several engines land in
    // one list; tests clear Events before the part they check.
    RecordingOwner Owner;
};

QString Sample(const QString& strName, double dSeconds = 0.5, int lChannels = 2, int lRate = 44100)
{
    return WriteWave(strName, lRate, lChannels, int64_t(dSeconds * lRate));
}
} // namespace

// The engine plays whole files itself, so the buffer-ring calls do nothing: AddArray returns 0,
// buffer counts and lengths read back 0 whatever was set, and FlushPlayback reports false.
TEST_F(DigigramEngineTest, ReportsAFilePlayingEngineWithoutABufferRing)
{
    auto engine = Engine();
    EXPECT_EQ(efetDigigramHigh, engine->EngineType());
    EXPECT_EQ(QStringLiteral("Digigram (High)"), engine->EngineName());
    EXPECT_EQ(10, engine->Flags());
    ASSERT_EQ(0, engine->InitialiseFluvane());
    EXPECT_EQ(0, engine->AddArray(std::vector<int16_t>(100, 1), 7));
    engine->SetNumberWaveBuffers(10);
    engine->SetWaveBufferLengthms(250);
    EXPECT_EQ(0, engine->NumberFreeBuffers());
    EXPECT_EQ(0, engine->NumberWaveBuffers());
    EXPECT_EQ(0, engine->WaveBufferLengthms());
    EXPECT_FALSE(engine->FlushPlayback());
    // Initialising again does nothing; terminating twice calls back once.
    EXPECT_EQ(0, engine->InitialiseFluvane());
    EXPECT_EQ(0, engine->TerminateFluvane());
    EXPECT_EQ(0, engine->TerminateFluvane());
    // Two initialisations and two terminations give exactly one event each.
    EXPECT_EQ((QStringList{"Initialised", "Terminated"}), Owner.Events);
}

TEST_F(DigigramEngineTest, OutputPairsAreLimitedByTheCardsOutputs)
{
    // Outputs is the board's output count, Asked the device number passed in, Kept what
    // WaveDeviceNumber reads afterwards, and Box whether a refusal message is expected.
    struct Case
    {
        int16_t Outputs;
        int32_t Asked;
        int32_t Kept; // the device number afterwards (it starts at 1)
        bool Box;
    };
    // Traces: with 4 outputs, device 2 is kept but device 3 is refused (Max 2) and 1 stays. The
    // fifth of 5 outputs and the third of 3 make no extra pair. Device 0 is refused. With a single
    // output, even device 1 is refused, Max is 0 and the number drops to 0.
    const Case cases[] = {
        {4, 2, 2, false}, {4, 3, 1, true}, {5, 2, 2, false}, {5, 3, 1, true},
        {3, 2, 2, false}, {4, 0, 1, true}, {1, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 outputs, device %2").arg(c.Outputs).arg(c.Asked).toStdString());
        SetOutputs(c.Outputs);
        // A fresh engine for each case, so the number always starts at 1. The prompter is cleared
        // after construction, so the list holds only what SetWaveDeviceNumber shows.
        cFluvPlayDH3 engine;
        TestPrompter().Reset();
        engine.SetWaveDeviceNumber(c.Asked);
        EXPECT_EQ(c.Kept, engine.WaveDeviceNumber());
        const int32_t max = c.Outputs == 1 ? 0 : 2; // 3, 4 and 5 outputs all make two pairs
        if (c.Box)
            EXPECT_EQ(
                QStringList{QStringLiteral("FluvPlay: Invalid Digigram Output Device Number Specified : %1\nMax = %2")
                                .arg(c.Asked)
                                .arg(max)},
                TestPrompter().MessageTexts());
        else
            EXPECT_TRUE(TestPrompter().MessageTexts().isEmpty());
    }
    // With one output there is no pair: the engine cannot open a pipe.
    SetOutputs(1);
    auto engine = Engine();
    EXPECT_EQ(0, engine->WaveDeviceNumber());
    // Device 0 names no pair, so initialisation returns -1 and no pipe is left allocated on the
    // board.
    EXPECT_EQ(-1, engine->InitialiseFluvane());
    EXPECT_EQ(0, OpenPipes());
}

TEST_F(DigigramEngineTest, PairTwoPlaysOnOutputThreeAndPairsShareTheirPipe)
{
    auto a = Engine(1);
    auto b = Engine(1);
    auto c = Engine(2);
    ASSERT_EQ(0, a->InitialiseFluvane());
    ASSERT_EQ(0, b->InitialiseFluvane());
    ASSERT_EQ(0, c->InitialiseFluvane());
    // Two engines on pair 1 get one pipe between them, on streams 1 and 2.
    EXPECT_EQ(a->PipeHandle(), b->PipeHandle());
    EXPECT_EQ(1, a->StreamNumber());
    EXPECT_EQ(2, b->StreamNumber());
    // Pair 2 is kept in the pool's record for output 3, which is the pipe engine c holds.
    EXPECT_EQ(c->PipeHandle(), DigigramPoolRecord(3).PipeHandle);
    const QString file = Sample(QStringLiteral("pair.wav"));
    ASSERT_TRUE(a->OpenAudioFile(file));
    ASSERT_TRUE(b->OpenAudioFile(file));
    // The stream masks follow the stream numbers: 1 for stream 1 and 2 for stream 2.
    EXPECT_EQ(1, a->StreamMask());
    EXPECT_EQ(2, b->StreamMask());
    a->TerminateFluvane();
    b->TerminateFluvane();
    c->TerminateFluvane();
    // Terminating all three engines frees both pipes: the shared one once its second user is gone.
    EXPECT_EQ(0, OpenPipes());
}

TEST_F(DigigramEngineTest, ANinthEngineOnAPipeIsRefusedAndGivesItsUseBack)
{
    std::vector<std::unique_ptr<cFluvPlayDH3>> engines;
    // A pipe has eight streams; each engine gets the next, numbered 1 to 8.
    for (int i = 1; i <= 8; ++i) {
        engines.push_back(Engine());
        ASSERT_EQ(0, engines.back()->InitialiseFluvane());
        EXPECT_EQ(i, engines.back()->StreamNumber());
    }
    Owner.Events.clear();
    auto ninth = Engine();
    // The refused engine ends up closed and reports the error followed by Terminated. The pipe's
    // use count stays at 8, so the failed attempt took no use, and with no pipe the engine cannot
    // open a file.
    EXPECT_EQ(-1, ninth->InitialiseFluvane());
    EXPECT_EQ(efsClosed, ninth->Status());
    EXPECT_EQ((QStringList{"PlayerError(-1,Couldn't Initialise Digigram Pipe)", "Terminated"}), Owner.Events);
    EXPECT_EQ(8, DigigramPoolRecord(1).UseCount);
    EXPECT_FALSE(ninth->OpenAudioFile(Sample(QStringLiteral("ninth.wav"))));

    // Once a stream is free again the same engine gets it.
    engines[4]->TerminateFluvane();
    ASSERT_EQ(0, ninth->InitialiseFluvane());
    EXPECT_EQ(5, ninth->StreamNumber());
    ninth->TerminateFluvane();
    for (auto& e : engines)
        e->TerminateFluvane();
    EXPECT_EQ(0, OpenPipes());
}

TEST_F(DigigramEngineTest, APipeIsGivenBackOnItsOwnOutputAfterTheDeviceChanged)
{
    auto engine = Engine(2);
    // Device 2 uses the record for output 3.
    ASSERT_EQ(0, engine->InitialiseFluvane());
    EXPECT_EQ(1, DigigramPoolRecord(3).UseCount);
    // Changing the device while initialised does not move the pipe already held; termination still
    // releases the output-3 pipe, as the zero open-pipe count shows.
    engine->SetWaveDeviceNumber(1);
    EXPECT_EQ(1, engine->WaveDeviceNumber());
    engine->TerminateFluvane();
    EXPECT_EQ(0, OpenPipes());
    // The next initialisation uses the new pair.
    ASSERT_EQ(0, engine->InitialiseFluvane());
    EXPECT_EQ(1, DigigramPoolRecord(1).UseCount);
    engine.reset(); // ending the engine terminates it
    EXPECT_EQ(0, OpenPipes());
}

TEST_F(DigigramEngineTest, AFailedPoolMakesInitialisationFailAndTerminate)
{
    // Pipe start fails once. Allocation then gives back what it set up, the owner gets the error
    // and Terminated, and the pool's own message box is the only one shown.
    FailCall("TOOLPipeStart", 0, 1);
    auto engine = Engine();
    EXPECT_EQ(-1, engine->InitialiseFluvane());
    EXPECT_EQ(efsClosed, engine->Status());
    EXPECT_EQ((QStringList{"PlayerError(-1,Couldn't Initialise Digigram Pipe)", "Terminated"}), Owner.Events);
    EXPECT_EQ(QStringList{"Fluvane failed to start the Digigram pipe"}, TestPrompter().MessageTexts());
    EXPECT_EQ(0, OpenPipes());
}

TEST_F(DigigramEngineTest, OnlyPcmWaveFilesOfATenthOfASecondAreOpened)
{
    const QString dir = audiotest::TestFolder(QStringLiteral("digigram"));
    // The target is removed first because QFile::copy will not overwrite an existing file.
    auto copyAs = [&](const QString& strFrom, const QString& strName) {
        const QString to = dir + QLatin1Char('/') + strName;
        QFile::remove(to);
        QFile::copy(strFrom, to);
        return to;
    };
    const QString wave = Sample(QStringLiteral("ok.wav"));
    // 17640 bytes are a tenth of a second of 44.1 kHz 16-bit stereo.
    const QString tenth = WriteWave(QStringLiteral("tenth.wav"), 44100, 2, 4410);
    QByteArray shortBytes = audiotest::ReadBytes(tenth);
    // One byte off the data and one off the size field at offset 40: 17640 is 0x44E8, whose low
    // byte is non-zero, so lowering it alone gives 17639, just under a tenth of a second.
    shortBytes.chop(1);
    shortBytes[40] = char(uint8_t(shortBytes[40]) - 1); // data size 17639
    const QString tooShort = dir + QStringLiteral("/short.wav");
    audiotest::WriteBytes(tooShort, shortBytes);
    QByteArray floatBytes = audiotest::ReadBytes(wave);
    // Offset 20 is the format tag of the 44-byte header; 3 marks float samples, which the engine
    // refuses.
    floatBytes[20] = 3; // format tag: float
    const QString floatFile = dir + QStringLiteral("/float.wav");
    audiotest::WriteBytes(floatFile, floatBytes);
    const QString text = dir + QStringLiteral("/text.mp3");
    audiotest::WriteBytes(text, QByteArray("ID3 not a wave file at all"));

    struct Case
    {
        QString File;
        bool Opens;
    };
    // The extension alone does not decide. Wave data named .MP3 or .mp2 opens, but named .aiff it
    // does not. The short, float, text and missing files are refused by their content or absence.
    const Case cases[] = {
        {wave, true},
        {copyAs(wave, QStringLiteral("named.MP3")), true},
        {copyAs(wave, QStringLiteral("named.mp2")), true},
        {copyAs(wave, QStringLiteral("named.aiff")), false},
        {tenth, true},
        {tooShort, false},
        {floatFile, false},
        {text, false},
        {dir + QStringLiteral("/missing.wav"), false},
    };
    auto engine = Engine();
    EXPECT_FALSE(engine->OpenAudioFile(wave)); // no pipe yet
    ASSERT_EQ(0, engine->InitialiseFluvane());
    // Each file is closed after its check, so every case starts with nothing open; the empty
    // message list afterwards shows that refusals are silent.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File.toStdString());
        EXPECT_EQ(c.Opens, engine->OpenAudioFile(c.File));
        engine->CloseAudioFile();
    }
    EXPECT_TRUE(TestPrompter().MessageTexts().isEmpty());
    engine->TerminateFluvane();
}

TEST_F(DigigramEngineTest, AFileCutShortWhileBeingWrittenPlaysWhatItHolds)
{
    const QString full = Sample(QStringLiteral("whole.wav"), 1.0);
    QByteArray bytes = audiotest::ReadBytes(full);
    // 44 header bytes plus 22050 frames of 4 bytes (16-bit stereo): half of the 44100 frames the
    // header announces.
    bytes.truncate(44 + 22050 * 4); // half of the data the header announces
    const QString cut = audiotest::TestFolder(QStringLiteral("digigram")) + QStringLiteral("/cut.wav");
    audiotest::WriteBytes(cut, bytes);

    auto engine = Engine();
    ASSERT_EQ(0, engine->InitialiseFluvane());
    ASSERT_TRUE(engine->OpenAudioFile(cut));
    // Length comes from the bytes actually present: 22050 frames, or 0.5 s at 44.1 kHz.
    EXPECT_EQ(22050, engine->TotalSamples());
    EXPECT_NEAR(0.5, engine->FileLengthSeconds(), 0.001);
    engine->TerminateFluvane();
}

TEST_F(DigigramEngineTest, TheFileLengthGivesTheSampleRate)
{
    auto engine = Engine();
    ASSERT_EQ(0, engine->InitialiseFluvane());
    // 0.5 s at 22050 Hz is 11025 frames, and the engine gets back 22050 Hz from it.
    ASSERT_TRUE(engine->OpenAudioFile(Sample(QStringLiteral("r22.wav"), 0.5, 2, 22050)));
    EXPECT_EQ(22050, engine->SampleRate());
    EXPECT_EQ(11025, engine->TotalSamples());
    ASSERT_TRUE(engine->OpenAudioFile(Sample(QStringLiteral("r48.wav"), 0.5, 1, 48000)));
    EXPECT_EQ(48000, engine->SampleRate());
    // 12 frames a millisecond is no rate of the table: a box, the rate kept.
    ASSERT_TRUE(engine->OpenAudioFile(Sample(QStringLiteral("r12.wav"), 0.5, 2, 12000)));
    // Still 48000 from the previous file; the message gives the 6000 frames over 0.5 s that
    // matched no rate.
    EXPECT_EQ(48000, engine->SampleRate());
    EXPECT_EQ(QStringList{"There was problem calculating the Sample Rate - File Length=6000, Length=0.5"},
              TestPrompter().MessageTexts());
    engine->TerminateFluvane();
}

TEST_F(DigigramEngineTest, VolumeIsSetInDecibelsOnTheStream)
{
    auto engine = Engine();
    ASSERT_EQ(0, engine->InitialiseFluvane());
    // The stored 50 is applied when the file opens, as the -16.56 dB read from the stream
    // afterwards shows.
    engine->SetPlayVolume(50); // no file yet: only stored
    EXPECT_EQ(50.0f, engine->PlayVolume());
    ASSERT_TRUE(engine->OpenAudioFile(Sample(QStringLiteral("vol.wav"))));
    EXPECT_NEAR(-16.56, StreamLevel(engine->PipeHandle(), engine->StreamMask()), 0.01);

    const struct
    {
        float Volume;
        double Db;
    } cases[] = {{100, 0}, {10, -55}, {1, -110}, {0.5f, -110}, {0, -110}, {200, 16.56}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Volume);
        engine->SetPlayVolume(c.Volume);
        EXPECT_EQ(c.Volume, engine->PlayVolume());
        EXPECT_NEAR(c.Db, StreamLevel(engine->PipeHandle(), engine->StreamMask()), 0.01);
    }
    engine->TerminateFluvane();
}

TEST_F(DigigramEngineTest, SpeedAndStretchWaitForStartWhereTheBoardHasThem)
{
    auto engine = Engine();
    ASSERT_EQ(0, engine->InitialiseFluvane());
    ASSERT_TRUE(engine->OpenAudioFile(Sample(QStringLiteral("speed.wav"), 2.0)));
    engine->SetPlaySpeed(1.2f);
    engine->SetTimeStretch(0.8f);
    EXPECT_FLOAT_EQ(1.2f, engine->PlaySpeed());
    EXPECT_FLOAT_EQ(0.8f, engine->TimeStretch());
    // Before start, both values are only stored: no speed or stretch call has reached the driver.
    EXPECT_EQ(0, CallCount("TOOLPipeSetSpeed"));
    EXPECT_EQ(0, CallCount("TOOLPipeSetStretch"));
    engine->StartPlayback();
    // Starting sends each exactly once.
    EXPECT_EQ(1, CallCount("TOOLPipeSetSpeed"));
    EXPECT_EQ(1, CallCount("TOOLPipeSetStretch"));
    // Read back from the pipe now: the stretch factor is the ratio's inverse.
    EXPECT_FLOAT_EQ(1.2f, engine->PlaySpeed());
    EXPECT_NEAR(0.8, engine->TimeStretch(), 1e-6);
    // While playing a ratio goes to the pipe at once.
    engine->SetTimeStretch(0.5f);
    float factor = 0;
    ASSERT_NE(0, CurrentDigigramDriver().TOOLPipeGetStretch(engine->PipeHandle(), factor));
    // A ratio of 0.5 reaches the pipe as a stretch factor of 2.0, and TimeStretch reads back the
    // ratio.
    EXPECT_FLOAT_EQ(2.0f, factor);
    EXPECT_FLOAT_EQ(0.5f, engine->TimeStretch());
    engine->TerminateFluvane();

    // A board without the features: nothing changes, both read 1.
    SetFeatures(0);
    auto plain = Engine();
    ASSERT_EQ(0, plain->InitialiseFluvane());
    plain->SetPlaySpeed(1.2f);
    plain->SetTimeStretch(0.5f);
    EXPECT_EQ(1.0f, plain->PlaySpeed());
    EXPECT_EQ(1.0f, plain->TimeStretch());
    plain->TerminateFluvane();
}

TEST_F(DigigramEngineTest, LevelsComeFromTheSamplesAndAFailedReadKeepsThem)
{
    auto engine = Engine();
    ASSERT_EQ(0, engine->InitialiseFluvane());
    // A tone at half of full scale (-6 dB) on the left, silence on the right.
    ASSERT_TRUE(engine->OpenAudioFile(Sample(QStringLiteral("vu.wav"), 2.0)));
    engine->SetPlayVolume(100);
    engine->StartPlayback();
    // Lets 100 ms of playback pass so the VU meter has samples to report.
    WaitFor([] { return false; }, 100);
    Owner.Events.clear();
    engine->UpdateLevels();
    // (-6.02 + 110) / 110 x 100 = 94.5
    EXPECT_NEAR(94.5, engine->LeftLevel(), 1.0);
    EXPECT_EQ(0, engine->RightLevel());
    const int16_t left = engine->LeftLevel();
    FailCall("TOOLStreamGetVuMeter", 0, 1);
    // The read fails once; the previous left level and the silent right channel stay as they were.
    engine->UpdateLevels();
    EXPECT_EQ(left, engine->LeftLevel());
    EXPECT_EQ(0, engine->RightLevel());
    // The owner hears of every reading.
    EXPECT_EQ(
        (QStringList{QStringLiteral("LevelUpdate(%1,0)").arg(left), QStringLiteral("LevelUpdate(%1,0)").arg(left)}),
        Owner.Events);
    engine->TerminateFluvane();
    // Termination zeroes the levels.
    EXPECT_EQ(0, engine->LeftLevel());
}

TEST_F(DigigramEngineTest, DriverFailuresReachTheOwnerAndTheDriversDisplay)
{
    struct Case
    {
        const char* Function;
        QString Error;
        QString Display;
    };
    // The owner's error text and the driver display differ in wording for the level and stop
    // failures, so both are checked separately.
    const Case cases[] = {
        {"TOOLStreamStart", "Couldn't start Digigram Playing", "Couldn't start Digigram Playing"},
        {"TOOLStreamSetPanLevel", "Couldn't set Digigram Level", "Couldn't change Digigram Level"},
        {"TOOLStreamStop", "Couldn't stop Digigram Stream", "Couldn't stop Digigram stream"},
        {"TOOLPlayFile", "Couldn't Open Digigram Stream", "Couldn't Open Digigram Stream"},
    };
    const QString file = Sample(QStringLiteral("fail.wav"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Function);
        auto engine = Engine();
        ASSERT_EQ(0, engine->InitialiseFluvane());
        // A TOOLPlayFile failure has to strike while opening, so no file is opened first for that
        // case; every other case needs an open file.
        const bool opening = QLatin1String(c.Function) == QLatin1String("TOOLPlayFile");
        if (!opening)
            ASSERT_TRUE(engine->OpenAudioFile(file));
        TestPrompter().Reset();
        Owner.Events.clear();
        if (opening) {
            FailCall(c.Function, 0, 1);
            EXPECT_FALSE(engine->OpenAudioFile(file));
            EXPECT_EQ(0, engine->StreamMask()); // no file open
        } else {
            FailCall(c.Function, 0, 1);
            if (QLatin1String(c.Function) == QLatin1String("TOOLStreamStart"))
                engine->StartPlayback();
            else if (QLatin1String(c.Function) == QLatin1String("TOOLStreamSetPanLevel"))
                engine->SetPlayVolume(80);
            else
                EXPECT_TRUE(engine->CloseAudioFile());
        }
        EXPECT_EQ(QStringList{QStringLiteral("PlayerError(-1,%1)").arg(c.Error)}, Owner.Events);
        ASSERT_EQ(1, TestPrompter().MessageTexts().size());
        // The display starts with the text and a blank line; anything after it is not checked.
        EXPECT_TRUE(TestPrompter().MessageTexts()[0].startsWith(c.Display + QStringLiteral("\n\n")));
        EXPECT_FALSE(engine->Playing());

        // Without ReportErrors only the owner hears of it.
        if (!opening) {
            engine->SetReportErrors(false);
            TestPrompter().Reset();
            // With reporting off, a failed start on a reopened file must raise no message box.
            FailCall("TOOLStreamStart", 0, 1);
            engine->OpenAudioFile(file);
            engine->StartPlayback();
            EXPECT_TRUE(TestPrompter().MessageTexts().isEmpty());
        }
        engine->TerminateFluvane();
    }
}

TEST_F(DigigramEngineTest, PlaysAFileToItsEndAndReportsItAsAFreeBuffer)
{
    const QString file = Sample(QStringLiteral("end.wav"), 0.3);
    auto engine = Engine();
    ASSERT_EQ(0, engine->InitialiseFluvane());
    ASSERT_TRUE(engine->OpenAudioFile(file));
    // 0.3 s at 44.1 kHz is 13230 frames.
    EXPECT_EQ(13230, engine->TotalSamples());
    QElapsedTimer clock;
    clock.start();
    engine->StartPlayback();
    EXPECT_TRUE(engine->Playing());
    // The end of the file reaches the owner as a free buffer with index -1.
    ASSERT_TRUE(WaitFor([&] { return Owner.Events.contains("BufferAvailable(-1)"); }, 3000));
    const qint64 took = clock.elapsed();
    EXPECT_GE(took, 280);
    // At least 280 ms for 300 ms of audio, with room for scheduling delays on a slow machine.
    EXPECT_LT(took, 1500);
    EXPECT_EQ((QStringList{"Initialised", "Playing", "BufferAvailable(-1)"}), Owner.Events);
    // At the end the position equals the whole file.
    EXPECT_EQ(13230.0, engine->SamplesPlayed());
    EXPECT_NEAR(0.3, engine->SecondsPlayed(), 0.001);
    engine->TerminateFluvane();
}

TEST_F(DigigramEngineTest, StretchAndSpeedScaleTheCardsClock)
{
    // At ratio 0.5 and speed 1.5 the card plays 3 s of file a second: 0.6 s
    // of file in 0.2 s. The position is bounded by the real time measured
    // just after the start and just before it, whatever the machine's load.
    const QString file = Sample(QStringLiteral("fast.wav"), 0.6);
    auto engine = Engine();
    ASSERT_EQ(0, engine->InitialiseFluvane());
    ASSERT_TRUE(engine->OpenAudioFile(file));
    engine->SetTimeStretch(0.5f);
    engine->SetPlaySpeed(1.5f);
    QElapsedTimer before;
    before.start();
    engine->StartPlayback();
    QElapsedTimer after;
    after.start();
    WaitFor([] { return false; }, 60);
    // The after timer starts once StartPlayback has returned and the before timer before it, so
    // real time scaled by 3 bounds the position from below and above.
    const double least = double(after.elapsed()) / 1000.0 * 3.0;
    const double played = engine->SecondsPlayed();
    const double most = double(before.elapsed()) / 1000.0 * 3.0;
    if (most < 0.6) { // the read came before the end
        EXPECT_GE(played, least - 0.002);
        EXPECT_LE(played, most + 0.002);
    }
    ASSERT_TRUE(WaitFor([&] { return Owner.Events.contains("BufferAvailable(-1)"); }, 3000));
    // 0.6 s of file at three times speed takes 200 ms; 195 leaves 5 ms of timer slack.
    EXPECT_GE(before.elapsed(), 195);
    engine->TerminateFluvane();
}

TEST_F(DigigramEngineTest, PauseSeekAndCloseKeepTheEndNoticeTrue)
{
    const QString file = Sample(QStringLiteral("seek.wav"), 2.0);
    auto engine = Engine();
    ASSERT_EQ(0, engine->InitialiseFluvane());
    ASSERT_TRUE(engine->OpenAudioFile(file));
    engine->StartPlayback();
    WaitFor([] { return false; }, 60);
    engine->PausePlayback();
    EXPECT_FALSE(engine->Playing());
    const double at = engine->SecondsPlayed();
    // Some of the 60 ms played before the pause.
    EXPECT_GT(at, 0.03);
    WaitFor([] { return false; }, 60);
    EXPECT_EQ(at, engine->SecondsPlayed()); // paused where it stood

    // A notice that does not mark the end is ignored.
    engine->EndOfFile();
    // A seek within 5 ms is nothing to do; a seek further away is made.
    const int32_t plays = CallCount("TOOLPlayFile");
    // 4 ms from the current position is within 5 ms, so the file is not played again.
    EXPECT_TRUE(engine->SeekAudioFile(float(at) + 0.004f));
    EXPECT_EQ(plays, CallCount("TOOLPlayFile"));
    engine->StartPlayback();
    EXPECT_TRUE(engine->SeekAudioFile(1.9f));
    // A farther seek while playing calls TOOLPlayFile again and keeps playing; this is where the
    // second Playing event in the expected list comes from.
    EXPECT_EQ(plays + 1, CallCount("TOOLPlayFile"));
    EXPECT_TRUE(engine->Playing());
    ASSERT_TRUE(WaitFor([&] { return Owner.Events.contains("BufferAvailable(-1)"); }, 2000));
    EXPECT_EQ((QStringList{"Initialised", "Playing", "Paused", "Playing", "Playing", "BufferAvailable(-1)"}),
              Owner.Events);

    // An end notice still queued when the file is closed is dropped.
    ASSERT_TRUE(engine->OpenAudioFile(file));
    engine->StartPlayback();
    Owner.Events.clear();
    // Queues an end notice on the engine's message window, then closes before it is handled;
    // nothing may reach the owner.
    PostDigigramNotice(engine->MessageWindowHandle(), fnEndOfFile);
    engine->CloseAudioFile();
    WaitFor([] { return false; }, 50);
    EXPECT_TRUE(Owner.Events.isEmpty());
    engine->TerminateFluvane();
}

TEST(DigigramBackendTest, ABackendThatDoesNotLoadLeavesTheCardUnavailable)
{
    const QString dir = audiotest::TestFolder(QStringLiteral("backends"));
    const QString notALibrary = dir + QStringLiteral("/notalibrary.so");
    audiotest::WriteBytes(notALibrary, QByteArray("this is text"));
    struct Case
    {
        QString Path;
        QString Why;
    };
    const Case cases[] = {
        {QString(), "none configured"},
        {dir + QStringLiteral("/missing.so"), "missing file"},
        {notALibrary, "not a library"},
        // A library that loads but is not a backend (it has no attach entry).
        {QStringLiteral("libm.so.6"), "not a backend"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Why.toStdString());
        SetBackendPath(c.Path);
        TestPrompter().Reset();
        // Loading with false reports the failure with the configured path, empty for none. Loading
        // with true fails without a message.
        EXPECT_FALSE(LoadDigigramDriver(false));
        EXPECT_EQ(QStringList{QStringLiteral("The Digigram Driver Library '") + c.Path +
                              QStringLiteral("' could not be loaded!")},
                  TestPrompter().MessageTexts());
        TestPrompter().Reset();
        EXPECT_FALSE(LoadDigigramDriver(true));
        EXPECT_TRUE(TestPrompter().MessageTexts().isEmpty());

        // An engine made all the same finds no card.
        RecordingOwner owner;
        cFluvPlayDH3 engine;
        engine.SetCallBack(&owner);
        // Without a driver, loading the engine fails and initialisation gives the same error and
        // Terminated as a pipe failure.
        EXPECT_FALSE(engine.LoadAudioEngine());
        EXPECT_EQ(-1, engine.InitialiseFluvane());
        EXPECT_EQ(efsClosed, engine.Status());
        EXPECT_EQ((QStringList{"PlayerError(-1,Couldn't Initialise Digigram Pipe)", "Terminated"}), owner.Events);
        engine.SetCallBack(nullptr);
    }
    // Points back to the simulated backend for the tests that follow, and checks it loads before
    // freeing it.
    SetBackendPath(SimPath());
    EXPECT_TRUE(LoadDigigramDriver(false));
    FreeDigigramDriver();
}
