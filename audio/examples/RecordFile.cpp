// A small host of the recorder control: records a few seconds from the
// default capture device (or the simulated one, fed from a file) into an
// audio file and prints the recorder's events.
//
//   fluvane_recordfile [--sim FEED] [--seconds S] [--trigger L] [--type wav|flac|ogg|mp3] OUT
//
// --sim captures in real time without a sound card, taking its input from
// FEED (any file the reader knows); --seconds is the maximum length (default
// 3); --trigger waits for a level above L (1..100) before writing; --type
// chooses the file type (default wav).
#include "audio/controls/uFluvRecorder3.h"
#include "audio/device/AudioDeviceProvider.h"
#include "audio/engines/cFluvRecord3.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTimer>
#include <cstdio>

namespace {
void Print(const QString& strText)
{
    std::printf("%s\n", strText.toLocal8Bit().constData());
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString file;
    QString feed;
    bool sim = false;
    float seconds = 3.0f;
    int trigger = 0;
    int32_t type = aftWave;
    int32_t value = 0;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--sim") && i + 1 < args.size()) {
            sim = true;
            feed = args.at(++i);
        } else if (a == QLatin1String("--seconds") && i + 1 < args.size()) {
            seconds = args.at(++i).toFloat();
        } else if (a == QLatin1String("--trigger") && i + 1 < args.size()) {
            trigger = args.at(++i).toInt();
        } else if (a == QLatin1String("--type") && i + 1 < args.size()) {
            const QString t = args.at(++i).toLower();
            if (t == QLatin1String("flac")) {
                type = aftFlac;
                value = 5;
            } else if (t == QLatin1String("ogg")) {
                type = aftOggVorbis;
                value = 5;
            } else if (t == QLatin1String("mp3")) {
                type = aftMp3;
                value = 128;
            }
        } else {
            file = a;
        }
    }
    if (file.isEmpty() || seconds <= 0) {
        Print(QStringLiteral(
            "usage: fluvane_recordfile [--sim FEED] [--seconds S] [--trigger L] [--type wav|flac|ogg|mp3] OUT"));
        return 2;
    }
    if (sim)
        AudioDeviceProvider::SetCurrent(std::make_shared<SimDeviceProvider>(QString(), feed));

    int exitCode = 0;
    uFluvRecorder3 recorder;
    recorder.InitProperties();
    QObject::connect(&recorder, &uFluvRecorder3::RecordOpenEvent, [] { Print(QStringLiteral("RecordOpen")); });
    QObject::connect(&recorder, &uFluvRecorder3::RecordingEvent, [] { Print(QStringLiteral("Recording")); });
    QObject::connect(&recorder, &uFluvRecorder3::PausedEvent, [] { Print(QStringLiteral("Paused")); });
    QObject::connect(&recorder, &uFluvRecorder3::ClosedEvent, [] { Print(QStringLiteral("Closed")); });
    QObject::connect(&recorder, &uFluvRecorder3::RecorderErrorEvent, [&](int32_t lCode, const QString& strText) {
        Print(QStringLiteral("RecorderError %1 ").arg(lCode) + strText);
        exitCode = 1;
    });
    QObject::connect(&recorder, &uFluvRecorder3::RecordingEndReachedEvent, [&] {
        Print(QStringLiteral("RecordingEndReached %1 s").arg(double(recorder.TotalSecondsRecorded())));
        QTimer::singleShot(0, &app, [&] {
            bool save = true;
            if (recorder.CloseRecording(save) != 0)
                exitCode = 1;
            Print(save ? QStringLiteral("Saved ") + file : QStringLiteral("Nothing recorded"));
            app.quit();
        });
    });
    AudioFormat format;
    format.SetFileType(type);
    format.SetEncoderValue(value);
    format.SetSampleRate(recorder.SampleRate());
    format.SetChannels(recorder.Channels());
    Print(QStringLiteral("Device: ") + recorder.WaveInDeviceName());
    const int32_t rc = recorder.RecordAudio(file, &format, int16_t(trigger), seconds, rfDefault);
    if (rc != 0) {
        Print(QStringLiteral("RecordAudio failed: %1").arg(rc));
        return 1;
    }
    if (recorder.Engine()->Status() != efsRunning) {
        bool save = false;
        recorder.CloseRecording(save);
        return 1;
    }
    // A trigger that never comes, or a device that gives nothing, still ends.
    QTimer::singleShot(int(seconds * 1000) + 10000, &app, [&] {
        Print(QStringLiteral("Timed out"));
        bool save = true;
        recorder.CloseRecording(save);
        exitCode = 1;
        app.quit();
    });
    app.exec();
    return exitCode;
}
