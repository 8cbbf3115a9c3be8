// The fixture of the Digigram tests: the simulated card as the configured
// backend, reset before each test, with its test controls bound; a recording
// owner; WAVE files for the card to play.
#pragma once

#include "audio/digigram/DigigramDriver.h"
#include "audio/digigram/DigigramPipePool.h"
#include "audio/digigram/sim/SimDigigramControl.h"
#include "audio/tests/AudioTestSupport.h"

#include "audio/base/Fluvane3_FN.h"
#include "audio/engines/IFluvPlayCallback.h"
#include "common/helpers/cqdSettingsFunctions.h"
#include "common/testsupport/ScriptedPrompter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <gtest/gtest.h>

namespace digigramtest {

inline void SetBackendPath(const QString& strPath)
{
    qdSettingsFunctions.WriteRegistryString(hkLocalMachine, QString::fromLatin1(kFluvaneSettingsKey),
                                            QString::fromLatin1(kDigigramDriverLibraryValue), strPath);
    CurrentDigigramDriver().Forget();
}

inline QString SimPath()
{
    return QString::fromLocal8Bit(QDFLUVANE_DIGIGRAM_SIM_FILE);
}

class SimCardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetBackendPath(SimPath());
        ASSERT_TRUE(CurrentDigigramDriver().Load());
        Reset = Bind<SimDigigramResetFn>("SimDigigramReset");
        SetOutputs = Bind<SimDigigramSetOutputsFn>("SimDigigramSetOutputs");
        SetFeatures = Bind<SimDigigramSetFeaturesFn>("SimDigigramSetFeatures");
        SetClockReadBack = Bind<SimDigigramSetClockReadBackFn>("SimDigigramSetClockReadBack");
        FailCall = Bind<SimDigigramFailCallFn>("SimDigigramFailCall");
        CallCount = Bind<SimDigigramCallCountFn>("SimDigigramCallCount");
        AddRegistration = Bind<SimDigigramAddRegistrationFn>("SimDigigramAddRegistration");
        RegistrationCount = Bind<SimDigigramRegistrationCountFn>("SimDigigramRegistrationCount");
        OpenPipes = Bind<SimDigigramOpenPipesFn>("SimDigigramOpenPipes");
        StreamLevel = Bind<SimDigigramStreamLevelFn>("SimDigigramStreamLevel");
        PipeSetting = Bind<SimDigigramPipeSettingFn>("SimDigigramPipeSetting");
        ASSERT_TRUE(PipeSetting && Reset && SetOutputs && SetFeatures && SetClockReadBack && FailCall && CallCount &&
                    AddRegistration && RegistrationCount && OpenPipes && StreamLevel);
        Reset();
        ReadEngineSettings();
        TestPrompter().Reset();
    }

    void TearDown() override
    {
        // Every test gives back what it took: nothing may leak into the next.
        EXPECT_EQ(0, DigigramPoolSize());
        EXPECT_FALSE(DigigramPoolRegistered());
    }

    template <typename Fn> Fn Bind(const char* szName)
    {
        return reinterpret_cast<Fn>(CurrentDigigramDriver().Symbol(szName));
    }

    int32_t Registrations() { return RegistrationCount(kDigigramApplicationName); }

    SimDigigramResetFn Reset = nullptr;
    SimDigigramSetOutputsFn SetOutputs = nullptr;
    SimDigigramSetFeaturesFn SetFeatures = nullptr;
    SimDigigramSetClockReadBackFn SetClockReadBack = nullptr;
    SimDigigramFailCallFn FailCall = nullptr;
    SimDigigramCallCountFn CallCount = nullptr;
    SimDigigramAddRegistrationFn AddRegistration = nullptr;
    SimDigigramRegistrationCountFn RegistrationCount = nullptr;
    SimDigigramOpenPipesFn OpenPipes = nullptr;
    SimDigigramStreamLevelFn StreamLevel = nullptr;
    SimDigigramPipeSettingFn PipeSetting = nullptr;
};

// An owner that writes down every call, in order.
class RecordingOwner : public IFluvPlayCallback
{
public:
    void BufferAvailable(int32_t lUserData) override { Events << QStringLiteral("BufferAvailable(%1)").arg(lUserData); }
    void Terminated() override { Events << QStringLiteral("Terminated"); }
    void Initialised() override { Events << QStringLiteral("Initialised"); }
    void Playing() override { Events << QStringLiteral("Playing"); }
    void Paused() override { Events << QStringLiteral("Paused"); }
    void LevelUpdate(int16_t& iLeft, int16_t& iRight) override
    {
        Events << QStringLiteral("LevelUpdate(%1,%2)").arg(iLeft).arg(iRight);
    }
    void PlayerError(int32_t lCode, const QString& strText) override
    {
        Events << QStringLiteral("PlayerError(%1,%2)").arg(lCode).arg(strText);
    }
    QStringList Events;
};

// Runs the event loop until bDone() or lMs pass; answers bDone().
template <typename Pred> bool WaitFor(Pred bDone, int lMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!bDone() && timer.elapsed() < lMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return bDone();
}

// A 16-bit PCM WAVE file in the test's home: a 1 kHz tone of dAmplitude on
// the left channel, silence on the right (mono: the tone).
inline QString WriteWave(const QString& strName, int lRate, int lChannels, int64_t lFrames, double dAmplitude = 0.5)
{
    const std::vector<int16_t> tone = audiotest::Sine(1000.0, lRate, 1, lFrames, dAmplitude);
    std::vector<int16_t> samples;
    samples.reserve(size_t(lFrames) * size_t(lChannels));
    for (int16_t v : tone) {
        samples.push_back(v);
        if (lChannels == 2)
            samples.push_back(0);
    }
    const QString path = audiotest::TestFolder(QStringLiteral("digigram")) + QLatin1Char('/') + strName;
    audiotest::WriteBytes(path, audiotest::WaveBytes(uint32_t(lRate), uint16_t(lChannels), samples));
    return path;
}

} // namespace digigramtest
