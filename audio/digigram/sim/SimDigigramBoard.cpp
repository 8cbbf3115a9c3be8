/*
 * Holds the simulated board's state: call counts and armed failures, pipe and stream lookup, and
 * playback positions. Positions come from a steady clock rather than being advanced by a thread. A
 * running stream keeps the frame Position it had at Anchor, and PositionNow adds the elapsed
 * seconds times the pipe's frame rate. Start, Halt and Rescale fold the elapsed time into Position
 * before they change state. Schedule arms a single-shot Qt timer for the predicted end; CheckEnd
 * then either reschedules or marks the end and posts the stream's notice. Meter rereads the file
 * near the position to report peaks.
 */
#include "audio/digigram/sim/SimDigigramBoard.h"

#include "audio/digigram/DigigramDriverApi.h"

#include <QTimer>
#include <algorithm>
#include <cmath>
#include <fstream>

namespace {
constexpr float kSilenceDb = -110.0f;

// Example: an amplitude of 0.5 gives about -6.02 dB; zero, or anything below -110 dB, gives -110.
float ToDb(double dAmplitude)
{
    if (dAmplitude <= 0)
        return kSilenceDb;
    return std::max(kSilenceDb, float(20.0 * std::log10(dAmplitude)));
}

double Gain(float sDb)
{
    // The inverse of ToDb, with -110 dB or lower as total silence. Example: 0 dB gives 1 and -6 dB
    // gives about 0.501.
    return sDb <= kSilenceDb ? 0.0 : std::pow(10.0, double(sDb) / 20.0);
}
} // namespace

SimDigigramBoard& SimDigigramBoard::Instance()
{
    static SimDigigramBoard board;
    return board;
}

// NextPipe is not rewound here, so pipe handles from before a reset are never handed out again.
void SimDigigramBoard::Reset()
{
    Pipes.clear();
    Registrations.clear();
    NextRegistrationId = 100;
    Outputs = 8;
    FeatureWord = 7;
    LevelFeatures = true;
    ClockReadBack = 0;
    TimeUnit = 1;
    LastDisplayedError.clear();
    m_failures.clear();
    m_counts.clear();
    m_iLastError = 0;
}

void SimDigigramBoard::Attach(const DigigramHostServices* pServices)
{
    m_pServices = pServices;
}

bool SimDigigramBoard::Fails(const char* szFunction)
{
    const std::string name(szFunction);
    ++m_counts[name];
    const auto it = m_failures.find(name);
    if (it == m_failures.end())
        return false;
    Failure& f = it->second;
    // Skips are used up before any failure. Example: skip 2 and count 1 lets calls 1 and 2
    // through, fails call 3, and lets later calls through.
    if (f.Skip > 0) {
        --f.Skip;
        return false;
    }
    if (f.Count == 0)
        return false;
    // A negative count is never decremented, so the failure repeats for every later call.
    if (f.Count > 0)
        --f.Count;
    m_iLastError = 77; // a simulated failure
    return true;
}

void SimDigigramBoard::SetFailure(const std::string& strFunction, int32_t lSkip, int32_t lCount)
{
    if (lCount == 0)
        m_failures.erase(strFunction);
    else
        m_failures[strFunction] = Failure{std::max(0, lSkip), lCount};
}

int32_t SimDigigramBoard::CallCount(const std::string& strFunction) const
{
    const auto it = m_counts.find(strFunction);
    return it == m_counts.end() ? 0 : it->second;
}

int32_t SimDigigramBoard::Fail(int16_t iCode)
{
    m_iLastError = iCode;
    return 0;
}

SimDigigramBoard::Pipe* SimDigigramBoard::FindPipe(uint32_t uPipe)
{
    const auto it = Pipes.find(uPipe);
    return it == Pipes.end() ? nullptr : &it->second;
}

std::vector<SimDigigramBoard::Stream*> SimDigigramBoard::StreamsOf(uint32_t uPipe, int32_t lMask)
{
    std::vector<Stream*> out;
    Pipe* pipe = FindPipe(uPipe);
    // Masks outside 1 to 0xFF give an empty list; bit s picks stream slot s, so 0x05 yields slots
    // 0 and 2.
    if (!pipe || lMask <= 0 || lMask > 0xFF)
        return out;
    for (int s = 0; s < 8; ++s)
        if (lMask & (1 << s))
            out.push_back(&pipe->Streams[s]);
    return out;
}

double SimDigigramBoard::FrameRate(const Pipe& rPipe, const Stream& rStream) const
{
    // Example: 44100 Hz at speed 1 and stretch 2 advances 88200 file frames per real second.
    return double(rStream.Wave.SamplesPerSec) * double(rPipe.Speed) * double(rPipe.Stretch);
}

double SimDigigramBoard::PositionNow(const Pipe& rPipe, const Stream& rStream) const
{
    const double total = double(rStream.Wave.Frames());
    if (!rStream.Running)
        return std::min(rStream.Position, total);
    const double seconds = std::chrono::duration<double>(Clock::now() - rStream.Anchor).count();
    return std::min(total, rStream.Position + seconds * FrameRate(rPipe, rStream));
}

void SimDigigramBoard::Start(Pipe& rPipe, Stream& rStream)
{
    // Folds in the time already played when the stream was running, so restarting a running stream
    // does not jump back.
    rStream.Position = PositionNow(rPipe, rStream);
    rStream.Anchor = Clock::now();
    rStream.Running = true;
    // The slot index comes from the stream's offset in its pipe's array, so rStream must belong to
    // rPipe.
    Schedule(rPipe.Handle, int(&rStream - rPipe.Streams));
}

void SimDigigramBoard::Halt(Pipe& rPipe, Stream& rStream)
{
    // The position must be captured while Running is still true, or the time played since Anchor
    // would be lost.
    rStream.Position = PositionNow(rPipe, rStream);
    rStream.Running = false;
    // Dropping the timer cancels the pending end notice.
    rStream.EndTimer.reset();
}

void SimDigigramBoard::Rescale(Pipe& rPipe, float sSpeed, float sStretch)
{
    for (Stream& s : rPipe.Streams) {
        if (s.Running) {
            // Re-anchors under the old rate first, so time already played counts at the speed it
            // was played at. Example: 2 s at 44100 frames/s becomes Position 88200 before the new
            // rate applies from now.
            s.Position = PositionNow(rPipe, s);
            s.Anchor = Clock::now();
        }
    }
    rPipe.Speed = sSpeed;
    rPipe.Stretch = sStretch;
    // The end moved with the new rate, so each running stream gets a fresh timer; the old one is
    // dropped when EndTimer is replaced.
    for (int i = 0; i < 8; ++i)
        if (rPipe.Streams[i].Running)
            Schedule(rPipe.Handle, i);
}

void SimDigigramBoard::Schedule(uint32_t uPipe, int iSlot)
{
    Pipe* pipe = FindPipe(uPipe);
    if (!pipe)
        return;
    Stream& stream = pipe->Streams[iSlot];
    const double rate = FrameRate(*pipe, stream);
    const double left = double(stream.Wave.Frames()) - PositionNow(*pipe, stream);
    // Example: 44100 frames left at 88200 frames/s gives 500 ms, armed as 501 ms. A zero rate just
    // rechecks after one second.
    const double ms = rate > 0 ? std::max(0.0, left / rate * 1000.0) : 1000.0;
    auto* timer = new QTimer;
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    // The extra millisecond arms the timer just past the predicted end. The one-hour cap keeps the
    // value within int range; CheckEnd reschedules if the end isn't reached yet.
    timer->setInterval(int(std::min(ms + 1.0, 3600000.0)));
    QObject::connect(timer, &QTimer::timeout, [this, uPipe, iSlot] { CheckEnd(uPipe, iSlot); });
    // Deleted later: the timer may be dropped from inside its own timeout.
    stream.EndTimer = std::shared_ptr<QTimer>(timer, [](QTimer* t) {
        t->stop();
        t->deleteLater();
    });
    timer->start();
}

void SimDigigramBoard::CheckEnd(uint32_t uPipe, int iSlot)
{
    // Timers fire from the event loop outside any backend call, so they must take the lock
    // themselves.
    const std::lock_guard<std::recursive_mutex> lock(Mutex);
    Pipe* pipe = FindPipe(uPipe);
    if (!pipe)
        return;
    Stream& stream = pipe->Streams[iSlot];
    if (!stream.Running)
        return;
    // The timer can fire before the end when a rate change or the one-hour cap moved it, so the
    // remaining time is rescheduled.
    if (PositionNow(*pipe, stream) < double(stream.Wave.Frames())) {
        Schedule(uPipe, iSlot); // a speed change moved the end
        return;
    }
    stream.Position = double(stream.Wave.Frames());
    stream.Running = false;
    stream.EndTimer.reset();
    // The notice goes out only when a message was set and the host supplied PostNotice.
    if (stream.NotifyMessage != 0 && m_pServices && m_pServices->PostNotice)
        m_pServices->PostNotice(stream.NotifyWindow, stream.NotifyMessage);
}

void SimDigigramBoard::Meter(const Pipe& rPipe, const Stream& rStream, float& sLeft, float& sRight) const
{
    sLeft = sRight = kSilenceDb;
    const PlayableWave& w = rStream.Wave;
    if (!rStream.HasFile || !rStream.Running || w.BitsPerSample != 16 || w.Channels == 0 || w.Channels > 2)
        return;
    // The peak of the 50 ms before the playing position.
    const int64_t frames = w.Frames();
    const int64_t at = int64_t(PositionNow(rPipe, rStream));
    // Example: at 44100 Hz the window is 2205 frames. At frame 10000 it reads frames 7795 to
    // 10000; at frame 100 it reads 0 to 2205, so the start of the file is not metered as silence.
    const int64_t window = std::max<int64_t>(1, int64_t(w.SamplesPerSec) / 20);
    const int64_t from = std::clamp<int64_t>(at - window, 0, frames);
    const int64_t to = std::clamp<int64_t>(std::max(at, from + window), 0, frames);
    if (to <= from)
        return;
    std::ifstream file(rStream.File, std::ios::binary);
    if (!file)
        return;
    std::vector<int16_t> samples(size_t(to - from) * w.Channels);
    file.seekg(w.DataOffset + from * w.BlockAlign);
    file.read(reinterpret_cast<char*>(samples.data()), std::streamsize(samples.size() * sizeof(int16_t)));
    // Works from what was actually read, so a short file or a failed read meters only the samples
    // it got.
    const size_t got = size_t(file.gcount()) / sizeof(int16_t);
    double peak[2] = {0, 0};
    for (size_t i = 0; i < got; ++i) {
        const int c = w.Channels == 2 ? int(i % 2) : 0;
        peak[c] = std::max(peak[c], std::abs(double(samples[i])) / 32768.0);
    }
    if (w.Channels == 1)
        peak[1] = peak[0];
    // Each output takes the louder of the input channels after that channel's pan gain. With the
    // default pans (LL and RR at 0 dB, the cross terms silent), left shows the left channel and
    // right the right one.
    const double left = std::max(peak[0] * Gain(rStream.Pan[0]), peak[1] * Gain(rStream.Pan[2]));
    const double right = std::max(peak[0] * Gain(rStream.Pan[1]), peak[1] * Gain(rStream.Pan[3]));
    sLeft = ToDb(left);
    sRight = ToDb(right);
}
