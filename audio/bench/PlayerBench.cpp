// Figures of the player control on the simulated (real-time) device and on
// the manual-clock device:
//   - start latency from PlayAudio to the first frame the device consumed,
//     with the cue flushed;
//   - how late position notifications and volume-change starts fire
//     (median, 99th percentile, worst), against the frames heard;
//   - the longest stall of the host's event loop survived without an underrun;
//   - processor time per stream for a plain WAVE file, a 48 -> 44.1 kHz
//     conversion and a stretch, against sox and soundstretch doing the same
//     work on the same file in the same run;
//   - how many players one thread holds before a buffer's processing takes
//     half its length.
//
//   audio_player_bench [folder for its files, default a temporary folder]
#include "audio/base/Fluvane3_FN.h"
#include "audio/controls/uFluvPlayer3.h"
#include "audio/device/AudioDeviceProvider.h"
#include "audio/device/ManualAudioDevice.h"
#include "audio/device/QueuedAudioDevice.h"
#include "audio/engines/cFluvPlay3.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Only children that have been waited for are counted, so RunTool reads this before the fork and
// after waitpid.
double ChildCpuSeconds()
{
    rusage ru{};
    getrusage(RUSAGE_CHILDREN, &ru);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// Runs a program and answers the processor time it used (-1 when it failed).
double RunTool(const std::vector<std::string>& args)
{
    const double before = ChildCpuSeconds();
    // The child's freopen flushes stdout, which would print the parent's unwritten text a second
    // time.
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        execvp(argv[0], argv.data());
        // Reached only when exec fails; _exit skips stdio flushing, and the status 127 gives -1
        // below.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A tool that is missing, killed or failing gives -1, which callers report as not available.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return ChildCpuSeconds() - before;
}

// Programme-like material: two tones and a little noise per channel.
void WriteMaterial(const QString& strPath, int lRate, int lSeconds)
{
    std::vector<int16_t> out(size_t(lRate) * size_t(lSeconds) * 2);
    unsigned seed = 12345;
    for (size_t i = 0; i < out.size() / 2; ++i) {
        seed = seed * 1103515245u + 12345u;
        const double noise = (double((seed >> 16) & 0x7FFF) / 32768.0 - 0.5) * 0.05;
        const double t = double(i) / lRate;
        out[2 * i] = int16_t(
            std::lround((0.3 * std::sin(2 * M_PI * 220 * t) + 0.2 * std::sin(2 * M_PI * 1760 * t) + noise) * 32767));
        out[2 * i + 1] = int16_t(
            std::lround((0.3 * std::sin(2 * M_PI * 330 * t) + 0.1 * std::sin(2 * M_PI * 2500 * t) + noise) * 32767));
    }
    QByteArray b;
    auto put32 = [&b](uint32_t v) {
        for (int k = 0; k < 4; ++k)
            b.append(char((v >> (8 * k)) & 0xff));
    };
    auto put16 = [&b](uint16_t v) {
        b.append(char(v & 0xff));
        b.append(char(v >> 8));
    };
    // A 44-byte PCM WAVE header: RIFF size 36 plus the data, a 16-byte format chunk, format 1, 2
    // channels, bytes per second rate times 4, block 4, 16 bits; 30 s at 44100 Hz is 5292000 data
    // bytes.
    const uint32_t bytes = uint32_t(out.size() * 2);
    b.append("RIFF");
    put32(36 + bytes);
    b.append("WAVEfmt ");
    put32(16);
    put16(1);
    put16(2);
    put32(uint32_t(lRate));
    put32(uint32_t(lRate) * 4);
    put16(4);
    put16(16);
    b.append("data");
    put32(bytes);
    b.append(reinterpret_cast<const char*>(out.data()), qsizetype(bytes));
    QFile f(strPath);
    // When the file cannot be written, OpenAudio fails later and each measure returns without
    // output.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(b);
}

struct Stats
{
    double median = 0, p99 = 0, worst = 0;
    size_t count = 0;
};

// Takes a copy because it sorts. For 30 values the median is index 15, and ceil(0.99 * 30) = 30
// makes the 99th percentile index 29, the worst.
Stats Summarise(std::vector<double> v)
{
    Stats s;
    s.count = v.size();
    if (v.empty())
        return s;
    std::sort(v.begin(), v.end());
    s.median = v[v.size() / 2];
    s.p99 = v[std::min(v.size() - 1, size_t(std::ceil(0.99 * double(v.size()))) - 1)];
    s.worst = v.back();
    return s;
}

QueuedAudioDevice* DeviceOf(uFluvPlayer3& player)
{
    // Null when the player has no PCM engine or its device is not a queued one; Heard then answers
    // 0.
    return player.PCMEngine() ? dynamic_cast<QueuedAudioDevice*>(player.PCMEngine()->Device()) : nullptr;
}

// Frames the device has consumed, its clock brought up to date.
int64_t Heard(uFluvPlayer3& player)
{
    QueuedAudioDevice* d = DeviceOf(player);
    if (!d)
        return 0;
    int32_t delay = 0;
    // The delay is thrown away; the call is made only so PlayedFrames is current.
    d->Delay(&delay);
    return d->PlayedFrames();
}

void RunFor(double dSeconds)
{
    QElapsedTimer t;
    t.start();
    // Runs the event loop instead of sleeping, so the player's timers and device work go on.
    while (double(t.nsecsElapsed()) / 1e9 < dSeconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

std::unique_ptr<uFluvPlayer3> NewPlayer()
{
    auto p = std::make_unique<uFluvPlayer3>();
    // Every player here is 44100 Hz stereo, which the 44100.0 divisions of frames into seconds
    // rely on.
    p->InitProperties();
    p->SetReportErrors(false);
    p->SetSoundcardFormat(44100, 2);
    return p;
}

void StartLatency(const QString& strFile)
{
    std::vector<double> ms;
    // This thread's flag, read by the player at each cue, so every start measured comes after a
    // flush.
    EngineSettings().FlushBuffers = true;
    auto player = NewPlayer();
    if (player->OpenAudio(strFile) != 0)
        return;
    RunFor(0.2);
    for (int i = 0; i < 30; ++i) {
        player->CueAudio();
        RunFor(0.05);
        const int64_t before = Heard(*player);
        QElapsedTimer t;
        t.start();
        player->PlayAudio();
        // Polls in 1 ms steps until the consumed count moves; after 2 s the sample is about 2000
        // ms rather than a hang.
        while (Heard(*player) == before && t.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        RunFor(0.1);
        // Each start is paused again and cued at the top of the next pass.
        player->PauseAudio();
    }
    const Stats s = Summarise(ms);
    std::printf("start latency PlayAudio -> first frame consumed (cue flushed, %zu starts): median %.2f ms, p99 %.2f "
                "ms, worst %.2f ms\n",
                s.count, s.median, s.p99, s.worst);
}

void EventLateness(const QString& strFile)
{
    std::vector<double> notifyMs, rampMs;
    for (int run = 0; run < 4; ++run) {
        auto player = NewPlayer();
        if (player->OpenAudio(strFile) != 0)
            return;
        // Offsets of 0, 0.137, 0.274 and 0.411 s shift every event time in a run.
        const double offset = 0.137 * run; // positions that fall between clock steps
        int64_t startFrames = 0;
        // Lateness is seconds heard since the start minus the event's time, in ms; positive means
        // late. startFrames is captured by reference and set just before PlayAudio.
        QObject::connect(player.get(), &uFluvPlayer3::PositionNotifyEvent, [&](tyPositionNotifyEvent& e) {
            notifyMs.push_back((double(Heard(*player) - startFrames) / 44100.0 - double(e.Position)) * 1000.0);
        });
        QObject::connect(player.get(), &uFluvPlayer3::VolumeChangeStartNotifyEvent, [&](tyVolChangeEvent& e) {
            rampMs.push_back((double(Heard(*player) - startFrames) / 44100.0 - double(e.StartTime)) * 1000.0);
        });
        for (int k = 0; k < 10; ++k) {
            tyPositionNotifyEvent n;
            n.Reference = k + 1;
            // Notifications fall at 0.3 to 4.35 s and ramps at 0.52 to 4.57 s plus the offset; the
            // last ramp ends by 5.181 s, inside the 5.4 s played.
            n.Position = float(0.3 + 0.45 * k + offset);
            player->AddPositionNotifyEvent(n);
            tyVolChangeEvent v;
            v.Reference = int16_t(k + 1);
            v.StartTime = float(0.52 + 0.45 * k + offset);
            v.Duration = 0.2f;
            v.StartVolume = 100;
            v.EndVolume = 60;
            v.NotifyVolume = -1;
            player->AddVolumeChangeEvent(v);
        }
        RunFor(0.1);
        startFrames = Heard(*player);
        player->PlayAudio();
        RunFor(5.4);
        player->CloseAudio();
    }
    const Stats n = Summarise(notifyMs);
    const Stats r = Summarise(rampMs);
    std::printf("position notification lateness (%zu): median %.2f ms, p99 %.2f ms, worst %.2f ms\n", n.count, n.median,
                n.p99, n.worst);
    std::printf("ramp start lateness (%zu): median %.2f ms, p99 %.2f ms, worst %.2f ms\n", r.count, r.median, r.p99,
                r.worst);
}

void StallSurvived(const QString& strFile)
{
    int survived = 0;
    // Stalls rise in order and the first underrun stops the loop, so the result is the longest
    // stall before it, or 0 if 10 ms already failed.
    for (int stallMs : {10, 20, 30, 35, 40, 50, 75, 100, 200, 500, 1000, 2000}) {
        auto player = NewPlayer();
        if (player->OpenAudio(strFile) != 0)
            return;
        player->PlayAudio();
        RunFor(0.5);
        const int64_t before = player->PCMEngine()->Device()->UnderrunCount();
        // usleep blocks the thread, so no events run; the following RunFor lets the engine catch
        // up and the count change.
        usleep(useconds_t(stallMs) * 1000);
        RunFor(0.2);
        const bool underrun = player->PCMEngine()->Device()->UnderrunCount() != before;
        player->CloseAudio();
        if (underrun)
            break;
        survived = stallMs;
    }
    std::printf("longest host-loop stall survived without an underrun: %d ms (device buffer %d ms)\n", survived,
                cFluvPlay3().DeviceBufferLengthms());
}

// Plays the file through a player on the manual-clock device as fast as it
// can take it; answers the processor time used and the buffers handed over.
double PlayThrough(const QString& strFile, float sRatio, int* pBuffers)
{
    auto provider = std::make_shared<ManualDeviceProvider>(2);
    // Installed before NewPlayer so the player's device comes from this provider.
    AudioDeviceProvider::SetCurrent(provider);
    auto player = NewPlayer();
    float ratio = sRatio;
    player->SetTimeStretchPreservePitch(true);
    player->SetTimeStretchRatio(ratio);
    bool ended = false;
    QObject::connect(player.get(), &uFluvPlayer3::AudioEndReachedEvent, [&ended] { ended = true; });
    int buffers = 0;
    const double start = CpuSeconds();
    if (player->OpenAudio(strFile) != 0)
        return -1;
    player->PlayAudio();
    // Frames in one wave buffer: 250 ms gives 11025.
    const int64_t step = 44100 * player->WaveBufferLengthms() / 1000;
    while (!ended) {
        // Moves the manual clock one buffer on, then gives the player four event passes to refill
        // before the next step.
        provider->LastDevice()->Advance(step);
        ++buffers;
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            QCoreApplication::sendPostedEvents();
        }
    }
    const double used = CpuSeconds() - start;
    // The player goes before the provider is cleared, so its device is released while the provider
    // is still current.
    player.reset();
    AudioDeviceProvider::SetCurrent(nullptr);
    *pBuffers = buffers;
    return used;
}

void CpuPerStream(const QString& strFolder, const QString& strFile44, const QString& strFile48, int lSeconds)
{
    struct Case
    {
        const char* name;
        QString file;
        float ratio;
        std::vector<std::string> tool;
        const char* toolName;
    };
    const std::string out = (strFolder + QStringLiteral("/tool-out.wav")).toStdString();
    const std::string in44 = strFile44.toStdString();
    const std::string in48 = strFile48.toStdString();
    // The tool's -tempo=-20 plays at 0.8 speed, a length of 1/0.8 = 1.25 times, the same as the
    // player's ratio.
    const Case cases[] = {
        {"plain WAVE 44.1 kHz", strFile44, 1.0f, {"sox", in44, out}, "sox copy"},
        {"48 -> 44.1 kHz conversion", strFile48, 1.0f, {"sox", in48, out, "rate", "-h", "44100"}, "sox rate -h"},
        {"stretch x1.25 keeping pitch",
         strFile44,
         1.25f,
         {"soundstretch", in44, out, "-tempo=-20"},
         "soundstretch -tempo=-20"},
    };
    double worstPerBuffer = 0;
    double plainPerBuffer = 0;
    int bufferMs = 0;
    for (const Case& c : cases) {
        int buffers = 0;
        const double player = PlayThrough(c.file, c.ratio, &buffers);
        const double tool = RunTool(c.tool);
        // Milliseconds of processor time per second of source audio, the same base as the tool's
        // figure.
        const double perSecond = player / lSeconds * 1000.0;
        if (tool > 0)
            std::printf("CPU per stream, %s: player %.2f ms per s of audio; %s %.2f ms per s (player / tool = %.2f)\n",
                        c.name, perSecond, c.toolName, tool / lSeconds * 1000.0, player / tool);
        else
            std::printf("CPU per stream, %s: player %.2f ms per s of audio; %s not available\n", c.name, perSecond,
                        c.toolName);
        // A fresh player's buffer length, the default that the count of players is measured
        // against.
        bufferMs = NewPlayer()->WaveBufferLengthms();
        // At least 1, so a run that failed at once does not divide by zero.
        const double perBuffer = player / std::max(buffers, 1);
        worstPerBuffer = std::max(worstPerBuffer, perBuffer);
        // The plain case is the one at ratio 1 on the 44.1 kHz file.
        if (c.ratio == 1.0f && c.file == strFile44)
            plainPerBuffer = perBuffer;
    }
    // Half a buffer in seconds over the processor time per buffer: a 250 ms buffer gives 0.125 s,
    // and 0.5 ms per buffer gives 250 players.
    const double half = double(bufferMs) / 1000.0 / 2.0;
    std::printf("players one thread holds before a %d ms buffer's processing takes half its length: %d plain, %d with "
                "the heaviest case (%.3f / %.3f ms per buffer per player)\n",
                bufferMs, int(half / plainPerBuffer), int(half / worstPerBuffer), plainPerBuffer * 1000.0,
                worstPerBuffer * 1000.0);
}

} // namespace

int main(int argc, char** argv)
{
    // Set before QApplication exists, so the bench runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir temp;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    // Set to the bench folder only when it is not already set, and before QApplication is made.
    if (qEnvironmentVariableIsEmpty("QUENDRA_HOME"))
        qputenv("QUENDRA_HOME", QFile::encodeName(folder));
    QApplication app(argc, argv);
    QDir().mkpath(folder);
    const int seconds = 30;
    const QString file44 = folder + QStringLiteral("/bench44.wav");
    const QString file48 = folder + QStringLiteral("/bench48.wav");
    WriteMaterial(file44, 44100, seconds);
    WriteMaterial(file48, 48000, seconds);

    std::printf("player benchmark (simulated real-time device, then the manual-clock device)\n");
    // The first three measures run on the simulated real-time device; it is cleared afterwards
    // because CpuPerStream installs a manual-clock provider for each case.
    AudioDeviceProvider::SetCurrent(std::make_shared<SimDeviceProvider>());
    StartLatency(file44);
    EventLateness(file44);
    StallSurvived(file44);
    AudioDeviceProvider::SetCurrent(nullptr);
    CpuPerStream(folder, file44, file48, seconds);
    return 0;
}
