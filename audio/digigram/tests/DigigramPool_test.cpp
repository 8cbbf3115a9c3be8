// The pipe pool on the simulated card: sharing a pipe between engines,
// separate pipes per output, every failing set-up step giving back what it
// took, and the clearing of registrations left by programs that are gone.
#include "DigigramTestSupport.h"

#include <sys/wait.h>
#include <unistd.h>

using namespace digigramtest;

namespace {
using DigigramPoolTest = SimCardTest;

// A process id that is certainly gone: a child that has exited and been reaped.
int32_t GonePid()
{
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    return int32_t(child);
}
} // namespace

TEST_F(DigigramPoolTest, EnginesOnOneOutputShareOnePipeOnTheirOwnStreams)
{
    int16_t first = 0, second = 0;
    const uint32_t pipe = AllocateDigigramPipe(1, first);
    ASSERT_NE(0u, pipe);
    EXPECT_EQ(1, first);
    EXPECT_TRUE(DigigramPoolRegistered());
    EXPECT_EQ(1, Registrations());
    EXPECT_EQ(1, CallCount("TOOLPipeStart"));

    EXPECT_EQ(pipe, AllocateDigigramPipe(1, second));
    EXPECT_EQ(2, second);
    // The second engine joins without asking the driver for anything.
    EXPECT_EQ(1, CallCount("TOOLAllocatePipe"));
    EXPECT_EQ(1, CallCount("TOOLRegister"));
    EXPECT_EQ(2, GetDigigramPipeInfo(pipe).UseCount);

    ReleaseDigigramPipe(1, first);
    EXPECT_EQ(1, OpenPipes());
    EXPECT_FALSE(GetDigigramPipeInfo(pipe).StreamInUse[1]);
    EXPECT_TRUE(GetDigigramPipeInfo(pipe).StreamInUse[2]);
    // A freed slot is the next one given.
    int16_t third = 0;
    EXPECT_EQ(pipe, AllocateDigigramPipe(1, third));
    EXPECT_EQ(1, third);
    ReleaseDigigramPipe(1, third);

    ReleaseDigigramPipe(1, second);
    EXPECT_EQ(0, OpenPipes());
    EXPECT_EQ(0, DigigramPoolSize());
    EXPECT_FALSE(DigigramPoolRegistered());
    EXPECT_EQ(0, Registrations());
}

TEST_F(DigigramPoolTest, EachOutputHasItsOwnPipeWithTheBoardsFeatures)
{
    SetFeatures(4 | 2); // speed, no stretch
    int16_t s1 = 0, s3 = 0;
    const uint32_t pipe1 = AllocateDigigramPipe(1, s1);
    const uint32_t pipe3 = AllocateDigigramPipe(3, s3);
    ASSERT_NE(0u, pipe1);
    ASSERT_NE(0u, pipe3);
    EXPECT_NE(pipe1, pipe3);
    EXPECT_EQ(1, s1);
    EXPECT_EQ(1, s3);
    EXPECT_EQ(3, DigigramPoolSize());
    EXPECT_EQ(0u, DigigramPoolRecord(2).PipeHandle);
    EXPECT_EQ(0, DigigramPoolRecord(2).UseCount);
    const DigigramPipe info = GetDigigramPipeInfo(pipe3);
    EXPECT_TRUE(info.SpeedSupported);
    EXPECT_TRUE(info.FeatureBit2);
    EXPECT_FALSE(info.StretchSupported);
    EXPECT_EQ(2, OpenPipes());

    ReleaseDigigramPipe(1, s1);
    EXPECT_TRUE(DigigramPoolRegistered()); // output 3 still plays
    ReleaseDigigramPipe(3, s3);
    EXPECT_EQ(0, OpenPipes());
}

TEST_F(DigigramPoolTest, APipeTakesItsLevelsAndClockFromTheEngineSettings)
{
    EngineSettings().DigigramAnalogPipeLevel = -20.5f;
    EngineSettings().DigigramDigitalPipeLevel = 6.0f;
    EngineSettings().SampleRate = 48000;
    int16_t stream = 0;
    const uint32_t pipe = AllocateDigigramPipe(2, stream);
    ASSERT_NE(0u, pipe);
    EXPECT_EQ(-20.5f, PipeSetting(pipe, 0));
    EXPECT_EQ(6.0f, PipeSetting(pipe, 1));
    EXPECT_EQ(48000.0f, PipeSetting(pipe, 2));
    ReleaseDigigramPipe(2, stream);
    ReadEngineSettings();
}

TEST_F(DigigramPoolTest, ReleasingOutsideTheSlotsOrAnEmptyPoolTakesOnlyTheUse)
{
    ReleaseDigigramPipe(1, 1); // empty pool: nothing happens
    EXPECT_EQ(0, CallCount("TOOLReleasePipe"));
    EXPECT_EQ(0, CallCount("TOOLUnregister"));

    int16_t a = 0, b = 0, c = 0;
    const uint32_t pipe = AllocateDigigramPipe(1, a);
    AllocateDigigramPipe(1, b);
    AllocateDigigramPipe(1, c);
    ReleaseDigigramPipe(1, 0);
    ReleaseDigigramPipe(1, 9);
    const DigigramPipe info = GetDigigramPipeInfo(pipe);
    EXPECT_EQ(1, info.UseCount);
    EXPECT_TRUE(info.StreamInUse[1] && info.StreamInUse[2] && info.StreamInUse[3]);
    ReleaseDigigramPipe(1, a);
    EXPECT_EQ(0, OpenPipes());

    // A handle no record holds reads as an empty record.
    const DigigramPipe none = GetDigigramPipeInfo(pipe);
    EXPECT_EQ(0u, none.PipeHandle);
    EXPECT_EQ(0, none.UseCount);
}

TEST_F(DigigramPoolTest, EachFailingSetUpStepGivesBackWhatTheAllocationTook)
{
    struct Case
    {
        const char* Function; // the driver call made to fail (nullptr: the clock reads back wrong)
        const char* Box;
    };
    const Case cases[] = {
        {"TOOLRegister", "Fluvane could not register with the Digigram driver!"},
        {"TOOLAllocatePipe", "Fluvane could not allocate the Digigram pipe"},
        {"TOOLPipeSetLevel", "Fluvane could not set the volume of the Digigram pipe!"},
        {"TOOLPipeSetClock", "Fluvane failed to set the clock speed of the Digigram pipe"},
        {"TOOLPipeGetClock", "Fluvane failed to read back the clock speed of the Digigram pipe"},
        {nullptr, "Fluvane failed to change the Digigram pipe Clock Speed to 44100"},
        {"TOOLPipeStart", "Fluvane failed to start the Digigram pipe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Box);
        for (const bool otherPipeInUse : {false, true}) {
            SCOPED_TRACE(otherPipeInUse ? "with a pipe on output 1 in use" : "with an empty pool");
            if (std::string(c.Function ? c.Function : "") == "TOOLRegister" && otherPipeInUse)
                continue; // registering happens only in an empty pool
            Reset();
            TestPrompter().Reset();
            int16_t held = 0;
            if (otherPipeInUse)
                ASSERT_NE(0u, AllocateDigigramPipe(1, held));
            if (c.Function)
                FailCall(c.Function, 0, 1);
            else
                SetClockReadBack(48000);

            int16_t stream = 5;
            EXPECT_EQ(0u, AllocateDigigramPipe(3, stream));
            EXPECT_EQ(5, stream);
            EXPECT_EQ(QStringList{QString::fromLatin1(c.Box)}, TestPrompter().MessageTexts());
            EXPECT_EQ(0u, DigigramPoolRecord(3).PipeHandle);
            EXPECT_EQ(0, DigigramPoolRecord(3).UseCount);
            EXPECT_EQ(otherPipeInUse ? 1 : 0, OpenPipes());
            EXPECT_EQ(otherPipeInUse ? 1 : 0, Registrations());
            EXPECT_EQ(otherPipeInUse, DigigramPoolRegistered());

            // The next try on the output starts afresh and succeeds.
            SetClockReadBack(0);
            int16_t again = 0;
            const uint32_t pipe = AllocateDigigramPipe(3, again);
            EXPECT_NE(0u, pipe);
            EXPECT_EQ(1, again);
            ReleaseDigigramPipe(3, again);
            if (otherPipeInUse)
                ReleaseDigigramPipe(1, held);
            EXPECT_EQ(0, OpenPipes());
            EXPECT_EQ(0, Registrations());
        }
    }
}

TEST_F(DigigramPoolTest, OutputsWithoutLevelControlAndSilentStepsDoNotStopTheSetUp)
{
    // Digital level, board features and the registration list report nothing.
    FailCall("TOOLGetLevelFeatures", 0, -1);
    FailCall("TOOLGetBoardFeaturesInfo", 0, -1);
    FailCall("TOOLGetApplicationList", 0, -1);
    FailCall("TOOLPipeSetLevel", 0, -1); // only the digital level is set, and it is not examined
    int16_t stream = 0;
    const uint32_t pipe = AllocateDigigramPipe(1, stream);
    EXPECT_NE(0u, pipe);
    EXPECT_TRUE(TestPrompter().MessageTexts().isEmpty());
    EXPECT_FALSE(GetDigigramPipeInfo(pipe).SpeedSupported);
    ReleaseDigigramPipe(1, stream);
}

TEST_F(DigigramPoolTest, OnlyRegistrationsWhoseOwnerIsGoneAreCleared)
{
    const int32_t gone = GonePid();
    AddRegistration(kDigigramApplicationName, gone);               // left by a program that ended
    AddRegistration(kDigigramApplicationName, int32_t(getppid())); // another program still running
    AddRegistration("fluvane3", gone);                             // another name (case counts)
    AddRegistration("Player", gone);
    int16_t stream = 0;
    ASSERT_NE(0u, AllocateDigigramPipe(1, stream));
    EXPECT_EQ(1, CallCount("TOOLKillPublicApplication"));
    // The running program's registration and this one's.
    EXPECT_EQ(2, Registrations());
    EXPECT_EQ(1, RegistrationCount("fluvane3"));
    EXPECT_EQ(1, RegistrationCount("Player"));
    ReleaseDigigramPipe(1, stream);
    EXPECT_EQ(1, Registrations());
}

TEST_F(DigigramPoolTest, AListLongerThanItsRoomIsReadOnlyAsFarAsItGoes)
{
    // Eleven names before the stale one: the list gives the driver's whole
    // count but holds only what fits; nothing past it is read or cleared.
    const int32_t gone = GonePid();
    for (int i = 0; i < 11; ++i)
        AddRegistration("AnotherProgram", gone);
    AddRegistration(kDigigramApplicationName, gone);
    int16_t stream = 0;
    ASSERT_NE(0u, AllocateDigigramPipe(1, stream));
    EXPECT_EQ(0, CallCount("TOOLKillPublicApplication"));
    ReleaseDigigramPipe(1, stream);
}
