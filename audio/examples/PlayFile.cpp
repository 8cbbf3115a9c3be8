// A small host of the player control: plays one audio file onto the default
// sound device (or the simulated one) and prints the player's events.
//
//   fluvane_playfile [--sim [played.wav]] [--ratio R] [--volume V] FILE
//
// --sim plays in real time without a sound card (and writes what it played
// to played.wav when named); --ratio stretches time (0.5..1.5); --volume
// sets the player's volume (0..100).
#include "audio/controls/uFluvPlayer3.h"
#include "audio/device/AudioDeviceProvider.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTimer>
#include <cstdio>

namespace {
void Print(const QString& strText)
{
    // Converts to the local 8-bit encoding and flushes at once, so each event line shows up as it
    // happens even when stdout is a pipe and fully buffered.
    std::printf("%s\n", strText.toLocal8Bit().constData());
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // mid(1) drops the program path, leaving only the options and the file.
    QStringList args = app.arguments().mid(1);
    QString file;
    float ratio = 1.0f;
    // A negative value means --volume was not given, so the player keeps its own volume.
    float volume = -1.0f;
    bool sim = false;
    QString played;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--sim")) {
            sim = true;
            // The next argument is taken as the output file only if it is not an option and one
            // more argument follows it, so FILE is never consumed: "--sim out.wav in.mp3" takes
            // out.wav, while "--sim in.mp3" leaves in.mp3 as FILE.
            if (i + 1 < args.size() && !args.at(i + 1).startsWith(QLatin1String("--")) && i + 2 < args.size())
                played = args.at(++i);
        } else if (a == QLatin1String("--ratio") && i + 1 < args.size()) {
            ratio = args.at(++i).toFloat();
        } else if (a == QLatin1String("--volume") && i + 1 < args.size()) {
            volume = args.at(++i).toFloat();
        } else {
            // Any other argument becomes the file, a later one replacing an earlier one; an option
            // given without its value also lands here, so a trailing "--ratio" becomes the file
            // name.
            file = a;
        }
    }
    if (file.isEmpty()) {
        Print(QStringLiteral("usage: fluvane_playfile [--sim [played.wav]] [--ratio R] [--volume V] FILE"));
        return 2;
    }
    if (sim)
        AudioDeviceProvider::SetCurrent(std::make_shared<SimDeviceProvider>(played));

    uFluvPlayer3 player;
    player.InitProperties();
    QObject::connect(&player, &uFluvPlayer3::OpenedEvent, [] { Print(QStringLiteral("Opened")); });
    QObject::connect(&player, &uFluvPlayer3::PlayingEvent, [] { Print(QStringLiteral("Playing")); });
    QObject::connect(&player, &uFluvPlayer3::PausedEvent, [] { Print(QStringLiteral("Paused")); });
    QObject::connect(&player, &uFluvPlayer3::CuedEvent, [] { Print(QStringLiteral("Cued")); });
    QObject::connect(&player, &uFluvPlayer3::ClosedEvent, [] { Print(QStringLiteral("Closed")); });
    QObject::connect(&player, &uFluvPlayer3::VolumeChangedEvent,
                     [](int32_t v) { Print(QStringLiteral("VolumeChanged %1").arg(v)); });
    QObject::connect(&player, &uFluvPlayer3::TimeStretchRatioChangedEvent,
                     [](float r) { Print(QStringLiteral("TimeStretchRatioChanged %1").arg(double(r))); });
    QObject::connect(&player, &uFluvPlayer3::PlayerErrorEvent, [](int32_t code, const QString& text) {
        Print(QStringLiteral("PlayerError %1 %2").arg(code).arg(text));
    });
    QObject::connect(&player, &uFluvPlayer3::LevelChangedEvent,
                     [](int16_t l, int16_t r) { Print(QStringLiteral("LevelChanged %1 %2").arg(l).arg(r)); });
    // Position events may come many times a second; truncating to whole seconds prints one line
    // per second, e.g. 1.9 s gives 1 and nothing is printed until 2.0 s.
    int lastSecond = -1;
    QObject::connect(&player, &uFluvPlayer3::PositionChangedEvent, [&] {
        const int second = int(player.SecondsPlayed());
        if (second != lastSecond) {
            lastSecond = second;
            Print(QStringLiteral("Position %1 s of %2 s")
                      .arg(double(player.SecondsPlayed()), 0, 'f', 2)
                      .arg(double(player.TotalLength()), 0, 'f', 2));
        }
    });
    QObject::connect(&player, &uFluvPlayer3::AudioEndReachedEvent, [&] {
        Print(QStringLiteral("AudioEndReached"));
        // The zero-delay timer lets the end-of-audio handler return before the player is closed
        // and the loop quits.
        QTimer::singleShot(0, &app, [&] {
            player.CloseAudio();
            app.quit();
        });
    });

    player.SetReportErrors(false);
    if (ratio != 1.0f)
        player.SetTimeStretchRatio(ratio);
    // A nonzero answer from OpenAudio, or false from PlayAudio, ends the program with 1 before the
    // event loop runs.
    if (player.OpenAudio(file) != 0)
        return 1;
    Print(QStringLiteral("Device: %1").arg(player.WaveOutDeviceName()));
    if (volume >= 0)
        player.SetPlayVolume(volume);
    if (!player.PlayAudio())
        return 1;
    // The loop runs until the end-of-audio handler quits it, and its exit code is returned.
    return app.exec();
}
