// The player with the Digigram engine chosen, on the simulated card: the
// file plays to its end through the card with the player's events in order,
// the ratio reaches the card, and the engine choice falls back when the
// card's backend does not load.
#include "DigigramTestSupport.h"

#include "audio/controls/uFluvPlayer3.h"
#include "audio/digigram/cFluvPlayDH3.h"

#include <QElapsedTimer>
#include <memory>

using namespace digigramtest;

namespace {
class DigigramPlayerTest : public SimCardTest
{
protected:
    void SetUp() override
    {
        SimCardTest::SetUp();
        player = std::make_unique<uFluvPlayer3>();
        player->InitProperties();
        QObject::connect(player.get(), &uFluvPlayer3::PlayingEvent, [this] { events << QStringLiteral("Playing"); });
        QObject::connect(player.get(), &uFluvPlayer3::PausedEvent, [this] { events << QStringLiteral("Paused"); });
        QObject::connect(player.get(), &uFluvPlayer3::CuedEvent, [this] { events << QStringLiteral("Cued"); });
        QObject::connect(player.get(), &uFluvPlayer3::OpenedEvent, [this] { events << QStringLiteral("Opened"); });
        QObject::connect(player.get(), &uFluvPlayer3::ClosedEvent, [this] { events << QStringLiteral("Closed"); });
        QObject::connect(player.get(), &uFluvPlayer3::AudioEndReachedEvent,
                         [this] { events << QStringLiteral("End"); });
        QObject::connect(player.get(), &uFluvPlayer3::PlayerErrorEvent, [this](int32_t code, const QString& text) {
            events << QStringLiteral("Error %1 ").arg(code) + text;
        });
        QObject::connect(player.get(), &uFluvPlayer3::LevelChangedEvent,
                         [this](int16_t left, int16_t) { maxLeft = std::max<int>(maxLeft, left); });
    }
    void TearDown() override
    {
        player.reset();
        SimCardTest::TearDown();
    }
    bool WaitForEnd(int lMs)
    {
        return WaitFor([this] { return events.contains(QStringLiteral("End")); }, lMs);
    }

    std::unique_ptr<uFluvPlayer3> player;
    QStringList events;
    int maxLeft = 0;
};
} // namespace

TEST_F(DigigramPlayerTest, PlaysAFileToItsEndThroughTheCard)
{
    player->SetEngineType(efetDigigramHigh);
    ASSERT_EQ(efetDigigramHigh, player->EngineType());
    EXPECT_EQ(QStringLiteral("Digigram (High)"), player->EngineName());
    EXPECT_EQ(10, player->Flags());
    ASSERT_NE(nullptr, player->DHEngine());
    // Output pairs count from 1, whatever the player's own device number.
    EXPECT_EQ(0, player->WaveOutDeviceNumber() - player->DHEngine()->WaveDeviceNumber());
    EXPECT_EQ(1, player->DHEngine()->WaveDeviceNumber());

    const QString file = WriteWave(QStringLiteral("player.wav"), 44100, 2, 17640); // 0.4 s
    ASSERT_EQ(0, player->OpenAudio(file));
    EXPECT_EQ(psCued, player->Status());
    EXPECT_NEAR(0.4, player->TotalLength(), 0.001);
    EXPECT_NEAR(0.4, player->AudioEnd(), 0.001);
    EXPECT_EQ(1, OpenPipes());

    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(player->PlayAudio());
    EXPECT_EQ(psPlaying, player->Status());
    ASSERT_TRUE(WaitForEnd(3000));
    EXPECT_GE(clock.elapsed(), 380);
    WaitFor([] { return false; }, 60); // nothing more is to come
    // Opening closes what was open first; with a card engine that is always announced.
    EXPECT_EQ((QStringList{"Closed", "Opened", "Playing", "End", "Paused"}), events);
    EXPECT_NEAR(0.4, player->SecondsPlayed(), 0.001);
    EXPECT_NEAR(100.0, player->PercentPlayed(), 0.01);
    EXPECT_EQ(psPaused, player->Status());
    // The level meter was read while it played: a -6 dB tone is about 94.
    EXPECT_GT(maxLeft, 85);

    ASSERT_TRUE(player->CloseAudio());
    EXPECT_EQ(psClosed, player->Status());
    EXPECT_EQ(0, OpenPipes());
    EXPECT_EQ((QStringList{"Closed", "Opened", "Playing", "End", "Paused", "Closed"}), events);
}

TEST_F(DigigramPlayerTest, TheRatioReachesTheCardAndPlaysTheFileFaster)
{
    player->SetEngineType(efetDigigramHigh);
    QList<float> ratios;
    QObject::connect(player.get(), &uFluvPlayer3::TimeStretchRatioChangedEvent, [&](float r) { ratios << r; });
    float ratio = 0.5f;
    player->SetTimeStretchRatio(ratio);
    player->SetTimeStretchRatio(ratio);
    EXPECT_EQ((QList<float>{0.5f, 0.5f}), ratios) << "every let is announced with the card's engine";
    // Before a pipe is held the board's features are unknown: the card takes
    // the ratio when the file is cued.
    EXPECT_EQ(1.0f, player->TimeStretchRatio());

    const QString file = WriteWave(QStringLiteral("fast.wav"), 44100, 2, 26460); // 0.6 s
    ASSERT_EQ(0, player->OpenAudio(file));
    ASSERT_TRUE(player->CueAudio());
    EXPECT_EQ(0.5f, player->TimeStretchRatio());
    // Twice as fast: the position runs at 2 s of file a second of real time.
    QElapsedTimer before;
    before.start();
    ASSERT_TRUE(player->PlayAudio());
    QElapsedTimer after;
    after.start();
    WaitFor([] { return false; }, 60);
    const double least = double(after.elapsed()) / 1000.0 * 2.0;
    const double played = player->DHEngine()->SecondsPlayed();
    const double most = double(before.elapsed()) / 1000.0 * 2.0;
    if (most < 0.6) {
        EXPECT_GE(played, least - 0.002);
        EXPECT_LE(played, most + 0.002);
    }
    ASSERT_TRUE(WaitForEnd(3000));
    EXPECT_GE(before.elapsed(), 295);
    EXPECT_EQ(0.5f, player->TimeStretchRatio());

    // A seek while paused puts the file back on the card where asked.
    ASSERT_TRUE(player->SeekTime(0.3f));
    EXPECT_NEAR(0.3, player->SecondsPlayed(), 0.002);
    EXPECT_EQ(psPaused, player->Status());
    player->CloseAudio();
}

TEST_F(DigigramPlayerTest, WithoutALoadableBackendThePlayerKeepsItsEngine)
{
    SetBackendPath(audiotest::TestFolder(QStringLiteral("backends")) + QStringLiteral("/none.so"));
    player->SetEngineType(efetDigigramHigh);
    EXPECT_EQ(efetPCMWave, player->EngineType());
    EXPECT_EQ(QStringLiteral("FluvPlay3 (PCM)"), player->EngineName());
    EXPECT_EQ(nullptr, player->DHEngine());
    ASSERT_EQ(1, TestPrompter().MessageTexts().size());
    EXPECT_TRUE(TestPrompter().MessageTexts()[0].startsWith(QStringLiteral("The Digigram Driver Library '")));

    // Once the card is there the same player takes it, and going back to the
    // PCM engine reuses the one it had.
    SetBackendPath(SimPath());
    auto* pcm = player->Engine();
    player->SetEngineType(efetDigigramHigh);
    EXPECT_EQ(efetDigigramHigh, player->EngineType());
    player->SetEngineType(efetPCMWave);
    EXPECT_EQ(pcm, player->Engine());
}
