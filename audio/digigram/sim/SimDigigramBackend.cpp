// The simulator backend's exported functions: the driver functions the
// engine binds by name, and the test controls of SimDigigramControl.h.
#include "audio/digigram/DigigramDriverApi.h"
#include "audio/digigram/sim/SimDigigramBoard.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unistd.h>

// Exports the simulated driver's C entry points and the test controls, all acting on the one
// process-wide SimDigigramBoard. Each driver function takes the board's recursive lock through
// SIM_ENTER, which also counts the call by name and may force it to fail. It then checks its
// arguments and either records an error code with board.Fail and returns 0, or changes board state
// and returns 1; TOOLGetLastError reads that code afterwards. Playback goes: register, allocate a
// pipe on an output, load a file into one stream with TOOLPlayFile, then start, pause or stop
// streams by mask. The test controls reshape the board and read its state back.
#define SIM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// The board's lock; its end-of-file timers take it too.
std::recursive_mutex& g_mutex = SimDigigramBoard::Instance().Mutex;

// Error codes of the simulated driver.
enum : int16_t
{
    seBadPipe = 1,
    seBadOutput = 2,
    seNoFile = 3,
    seBadFormat = 4,
    seNoRoom = 5,
    seNotRegistered = 6,
    seBadValue = 7,
};

// Text that TOOLDisplayError appends after the code; 77 is the code SimDigigramBoard::Fails
// records for a forced failure.
const char* ErrorText(int16_t iCode)
{
    switch (iCode) {
    case seBadPipe: return "no such pipe or stream";
    case seBadOutput: return "no such output";
    case seNoFile: return "the file cannot be read";
    case seBadFormat: return "the file is not 16-bit PCM WAVE audio";
    case seNoRoom: return "no room for another pipe on the output";
    case seNotRegistered: return "the application is not registered";
    case seBadValue: return "a value is out of range";
    case 77: return "simulated failure";
    default: return "unknown error";
    }
}

// Locks, then counts the call under its name before any argument check, so CallCount includes
// calls that fail. When a failure is armed for this name, the function returns 0 at once with
// error 77 and skips its own checks.
#define SIM_ENTER(name)                                                                                                \
    const std::lock_guard<std::recursive_mutex> lock(g_mutex);                                                         \
    SimDigigramBoard& board = SimDigigramBoard::Instance();                                                            \
    if (board.Fails(name))                                                                                             \
    return 0

// The two rates a pipe plays at, each with its bit in the board's feature
// word.
struct PipeRate
{
    // Pointer to member, so one pair of helpers serves both Speed and Stretch.
    float SimDigigramBoard::Pipe::*Value;
    int32_t Feature;
};
// Speed needs feature bit 4 and stretch needs bit 1; the default FeatureWord of 7 has both.
const PipeRate kSpeed{&SimDigigramBoard::Pipe::Speed, 4};
const PipeRate kStretch{&SimDigigramBoard::Pipe::Stretch, 1};

int32_t GetPipeRate(SimDigigramBoard& board, uint32_t uPipe, const PipeRate& rate, float* psValue)
{
    SimDigigramBoard::Pipe* pipe = board.FindPipe(uPipe);
    // A null output pointer is also reported as seBadPipe.
    if (!pipe || !psValue)
        return board.Fail(seBadPipe);
    *psValue = pipe->*rate.Value;
    return 1;
}

// A new rate is taken when the board has its feature and it is above 0.1 and
// at most 10; the other rate stays.
int32_t SetPipeRate(SimDigigramBoard& board, uint32_t uPipe, const PipeRate& rate, float sValue)
{
    SimDigigramBoard::Pipe* pipe = board.FindPipe(uPipe);
    if (!pipe)
        return board.Fail(seBadPipe);
    // The negated comparison also rejects NaN. Example: 0.1 is refused, while 0.11 and 10.0 are
    // taken.
    if (!(board.FeatureWord & rate.Feature) || !(sValue > 0.1f && sValue <= 10.0f))
        return board.Fail(seBadValue);
    float speed = pipe->Speed;
    float stretch = pipe->Stretch;
    (rate.Value == kSpeed.Value ? speed : stretch) = sValue;
    board.Rescale(*pipe, speed, stretch);
    return 1;
}

// A registration counts only when its owner pid is this process's, so registrations added by test
// controls under other pids do not allow allocation.
bool Registered(const SimDigigramBoard& board)
{
    const int32_t pid = int32_t(getpid());
    return std::any_of(board.Registrations.begin(), board.Registrations.end(),
                       [&](const SimDigigramBoard::Registration& r) { return r.OwnerPid == pid; });
}
} // namespace

SIM_EXPORT int32_t DigigramBackendAttach(const DigigramHostServices* pServices)
{
    // The board stores the services pointer itself, not a copy, so the host's structure must stay
    // valid while the backend is in use.
    if (!pServices || pServices->Version != DIGIGRAM_HOST_SERVICES_VERSION)
        return 0;
    const std::lock_guard<std::recursive_mutex> lock(g_mutex);
    SimDigigramBoard::Instance().Attach(pServices);
    return 1;
}

// --- Registration ---

SIM_EXPORT int32_t TOOLGetApplicationList(int16_t* piCount, char* szNames, int32_t lNamesChars, int32_t* alIds,
                                          int32_t* alOwners)
{
    SIM_ENTER("TOOLGetApplicationList");
    // On entry *piCount is the capacity of alIds and alOwners; on return it is the total count.
    if (!piCount || !szNames || lNamesChars <= 0)
        return board.Fail(seBadValue);
    const int room = std::max<int>(0, *piCount);
    int32_t used = 0;
    int listed = 0;
    // Zeroing the buffer first leaves a second NUL after the last name whenever room remains.
    // Example: names "a" and "bc" with 6 chars give "a\0bc\0\0".
    std::memset(szNames, 0, size_t(lNamesChars));
    for (const auto& r : board.Registrations) {
        const int32_t need = int32_t(r.Name.size()) + 1;
        // Stops at the first name that doesn't fit, rather than skipping to later, shorter names,
        // so listed entries stay a prefix of the list in order.
        if (listed >= room || used + need > lNamesChars)
            break;
        std::memcpy(szNames + used, r.Name.c_str(), r.Name.size() + 1);
        used += need;
        if (alIds)
            alIds[listed] = r.Id;
        if (alOwners)
            alOwners[listed] = r.OwnerPid;
        ++listed;
    }
    // The count is the driver's whole list, which may be more than fitted.
    *piCount = int16_t(std::min<size_t>(board.Registrations.size(), 32767));
    return 1;
}

SIM_EXPORT int32_t TOOLKillPublicApplication(const char* szName, int32_t lId)
{
    SIM_ENTER("TOOLKillPublicApplication");
    auto& regs = board.Registrations;
    const auto it = std::find_if(regs.begin(), regs.end(), [&](const SimDigigramBoard::Registration& r) {
        // Both the id and the name must match; a null name never matches and gives seBadValue.
        // Only the first match is removed.
        return r.Id == lId && szName && r.Name == szName;
    });
    if (it == regs.end())
        return board.Fail(seBadValue);
    regs.erase(it);
    return 1;
}

SIM_EXPORT int32_t TOOLRegister(int32_t, const char* szName, int32_t, int32_t)
{
    SIM_ENTER("TOOLRegister");
    if (!szName || !*szName)
        return board.Fail(seBadValue);
    // The other arguments are ignored. Repeated names are allowed, and each registration gets a
    // fresh id from NextRegistrationId (100, 101, ... after Reset).
    board.Registrations.push_back({szName, board.NextRegistrationId++, int32_t(getpid())});
    return 1;
}

SIM_EXPORT int32_t TOOLUnregister()
{
    SIM_ENTER("TOOLUnregister");
    auto& regs = board.Registrations;
    const int32_t pid = int32_t(getpid());
    // Scans from the back, so the process's most recent registration is removed first.
    for (auto it = regs.rbegin(); it != regs.rend(); ++it) {
        if (it->OwnerPid == pid) {
            // std::next(it).base() is the forward iterator to the element the reverse iterator
            // points at.
            regs.erase(std::next(it).base());
            return 1;
        }
    }
    return board.Fail(seNotRegistered);
}

// --- Board, outputs and pipes ---

SIM_EXPORT int32_t TOOLHowManyTotalOutputs(int16_t* piCount)
{
    SIM_ENTER("TOOLHowManyTotalOutputs");
    if (!piCount)
        return board.Fail(seBadValue);
    *piCount = board.Outputs;
    return 1;
}

SIM_EXPORT int32_t TOOLAllocatePipe(int32_t, int16_t* piOutput, int32_t lStreams, int32_t, int32_t, int32_t,
                                    uint32_t* puPipe)
{
    SIM_ENTER("TOOLAllocatePipe");
    if (!Registered(board))
        return board.Fail(seNotRegistered);
    if (!piOutput || !puPipe || *piOutput < 1 || *piOutput > board.Outputs)
        return board.Fail(seBadOutput);
    // lStreams is only range-checked; every pipe has eight stream slots.
    if (lStreams < 1 || lStreams > 8)
        return board.Fail(seBadValue);
    // An output holds at most one pipe, so a second allocation on it gives seNoRoom until that
    // pipe is released.
    for (const auto& [handle, pipe] : board.Pipes)
        if (pipe.Output == *piOutput)
            return board.Fail(seNoRoom);
    // Handles keep counting from 0x10, and Reset does not rewind NextPipe, so a handle is not
    // reused within the process.
    const uint32_t handle = board.NextPipe++;
    SimDigigramBoard::Pipe& pipe = board.Pipes[handle];
    pipe.Handle = handle;
    pipe.Output = *piOutput;
    *puPipe = handle;
    return 1;
}

SIM_EXPORT int32_t TOOLReleasePipe(uint32_t uPipe, int32_t)
{
    SIM_ENTER("TOOLReleasePipe");
    // Erasing the pipe destroys its streams and their end timers; a timeout already queued finds
    // no pipe in CheckEnd and does nothing.
    if (board.Pipes.erase(uPipe) == 0)
        return board.Fail(seBadPipe);
    return 1;
}

// No SIM_ENTER here: this call is neither counted nor made to fail. The code is not cleared by
// successful calls, so it reports the most recent failure.
SIM_EXPORT int16_t TOOLGetLastError(int32_t, int32_t)
{
    const std::lock_guard<std::recursive_mutex> lock(g_mutex);
    return SimDigigramBoard::Instance().LastError();
}

SIM_EXPORT int32_t TOOLGetLevelFeatures(int16_t iOutput, int32_t, int32_t, int32_t* plMin, int32_t* plMax,
                                        int32_t* plStep, int32_t* plFlags)
{
    SIM_ENTER("TOOLGetLevelFeatures");
    // With LevelFeatures off, every output reports seBadOutput.
    if (iOutput < 1 || iOutput > board.Outputs || !board.LevelFeatures)
        return board.Fail(seBadOutput);
    if (plMin)
        *plMin = -110;
    if (plMax)
        *plMax = 0;
    if (plStep)
        *plStep = 1;
    if (plFlags)
        *plFlags = 1;
    return 1;
}

SIM_EXPORT int32_t TOOLPipeSetLevel(uint32_t uPipe, int32_t, int32_t lWhich, float sLeftDb, float)
{
    SIM_ENTER("TOOLPipeSetLevel");
    SimDigigramBoard::Pipe* pipe = board.FindPipe(uPipe);
    if (!pipe)
        return board.Fail(seBadPipe);
    (lWhich == 0 ? pipe->Analog : pipe->Digital) = sLeftDb;
    return 1;
}

SIM_EXPORT int32_t TOOLGetBoardFeaturesInfo(int16_t iOutput, int32_t, int32_t* alInfo)
{
    SIM_ENTER("TOOLGetBoardFeaturesInfo");
    if (!alInfo || iOutput < 1 || iOutput > board.Outputs)
        return board.Fail(seBadOutput);
    // The caller's array must hold at least nine entries. Entry 0 gets the output count and entry
    // 4 the feature word; the rest are zero.
    for (int i = 0; i < 9; ++i)
        alInfo[i] = 0;
    alInfo[0] = board.Outputs;
    alInfo[4] = board.FeatureWord;
    return 1;
}

SIM_EXPORT int32_t TOOLPipeSetClock(uint32_t uPipe, int32_t, int32_t lHz)
{
    SIM_ENTER("TOOLPipeSetClock");
    SimDigigramBoard::Pipe* pipe = board.FindPipe(uPipe);
    if (!pipe)
        return board.Fail(seBadPipe);
    if (lHz < 8000 || lHz > 192000)
        return board.Fail(seBadValue);
    pipe->ClockHz = lHz;
    return 1;
}

SIM_EXPORT int32_t TOOLPipeGetClock(uint32_t uPipe, int32_t, int16_t* piSource, int32_t* plFlags, int32_t* plHz)
{
    SIM_ENTER("TOOLPipeGetClock");
    SimDigigramBoard::Pipe* pipe = board.FindPipe(uPipe);
    if (!pipe || !plHz)
        return board.Fail(seBadPipe);
    if (piSource)
        *piSource = 0;
    if (plFlags)
        *plFlags = 0;
    *plHz = board.ClockReadBack != 0 ? board.ClockReadBack : pipe->ClockHz;
    return 1;
}

SIM_EXPORT int32_t TOOLPipeStart(uint32_t uPipe, int32_t)
{
    SIM_ENTER("TOOLPipeStart");
    SimDigigramBoard::Pipe* pipe = board.FindPipe(uPipe);
    if (!pipe)
        return board.Fail(seBadPipe);
    // Only marks the pipe; streams play from TOOLStreamStart, and the shown board code doesn't
    // read this flag.
    pipe->Started = true;
    return 1;
}

SIM_EXPORT int32_t TOOLPipeGetSpeed(uint32_t uPipe, float* psSpeed)
{
    SIM_ENTER("TOOLPipeGetSpeed");
    return GetPipeRate(board, uPipe, kSpeed, psSpeed);
}

SIM_EXPORT int32_t TOOLPipeSetSpeed(uint32_t uPipe, float sSpeed)
{
    SIM_ENTER("TOOLPipeSetSpeed");
    return SetPipeRate(board, uPipe, kSpeed, sSpeed);
}

SIM_EXPORT int32_t TOOLPipeGetStretch(uint32_t uPipe, float* psFactor)
{
    SIM_ENTER("TOOLPipeGetStretch");
    return GetPipeRate(board, uPipe, kStretch, psFactor);
}

SIM_EXPORT int32_t TOOLPipeSetStretch(uint32_t uPipe, float sFactor)
{
    SIM_ENTER("TOOLPipeSetStretch");
    return SetPipeRate(board, uPipe, kStretch, sFactor);
}

// --- Streams ---

SIM_EXPORT int32_t TOOLSetTimeUnit(int32_t lUnit)
{
    SIM_ENTER("TOOLSetTimeUnit");
    // 0 reports positions in milliseconds; any other value becomes 1, which reports file frames.
    board.TimeUnit = lUnit == 0 ? 0 : 1;
    return 1;
}

SIM_EXPORT int32_t TOOLStreamGetPosition(uint32_t uPipe, int32_t, int32_t lMask, int32_t* plPlayed,
                                         int32_t* plRemaining)
{
    SIM_ENTER("TOOLStreamGetPosition");
    const auto streams = board.StreamsOf(uPipe, lMask);
    // The mask must name exactly one stream, and that stream must have a file loaded.
    if (streams.size() != 1 || !streams[0]->HasFile || !plPlayed || !plRemaining)
        return board.Fail(seBadPipe);
    const SimDigigramBoard::Stream& s = *streams[0];
    const double total = double(s.Wave.Frames());
    const double played = board.PositionNow(*board.FindPipe(uPipe), s);
    if (board.TimeUnit == 1) {
        *plPlayed = int32_t(std::floor(played));
        *plRemaining = int32_t(total) - *plPlayed;
    } else {
        // Example: 88200 frames at 44100 Hz give totalMs 2000; at frame 22050, played is 500 and
        // remaining 1500. Played is capped at totalMs, so rounding never makes remaining negative.
        const double rate = double(s.Wave.SamplesPerSec);
        const auto totalMs = int32_t(std::min<double>(std::llround(total * 1000.0 / rate), INT32_MAX));
        *plPlayed = int32_t(std::min<double>(totalMs, std::floor(played * 1000.0 / rate)));
        *plRemaining = totalMs - *plPlayed;
    }
    return 1;
}

SIM_EXPORT int32_t TOOLPlayFile(uint32_t uPipe, int32_t lMask, const char* szFile, int32_t, int32_t, int32_t, int32_t,
                                int32_t lMode, int32_t lStartMs, int32_t, int32_t, int32_t, int32_t, int32_t, float,
                                int32_t)
{
    SIM_ENTER("TOOLPlayFile");
    const auto streams = board.StreamsOf(uPipe, lMask);
    if (streams.size() != 1)
        return board.Fail(seBadPipe);
    // Only modes 2 and 10 are accepted.
    if (!szFile || (lMode != 2 && lMode != 10) || lStartMs < 0)
        return board.Fail(seBadValue);
    PlayableWave wave;
    if (ReadPlayableWave(szFile, wave) != pwOk)
        return board.Fail(seNoFile);
    // Only uncompressed 16-bit mono or stereo with matching BlockAlign at 1000 to 192000 Hz gets
    // through, which is what Meter and the position maths expect.
    if (wave.FormatTag != 1 || wave.BitsPerSample != 16 || wave.Channels < 1 || wave.Channels > 2 ||
        wave.BlockAlign != wave.Channels * 2 || wave.SamplesPerSec < 1000 || wave.SamplesPerSec > 192000)
        return board.Fail(seBadFormat);
    SimDigigramBoard::Pipe& pipe = *board.FindPipe(uPipe);
    SimDigigramBoard::Stream& s = *streams[0];
    // Halting first cancels any pending end timer of the previous file. The new file is loaded
    // stopped and waits for TOOLStreamStart.
    board.Halt(pipe, s);
    s.HasFile = true;
    s.File = szFile;
    s.Wave = wave;
    // Example: lStartMs 500 at 44100 Hz starts at frame 22050; a start past the end is capped at
    // the last frame.
    s.Position = std::min(double(wave.Frames()), double(lStartMs) * wave.SamplesPerSec / 1000.0);
    return 1;
}

SIM_EXPORT int32_t TOOLSetMsgNotifyHWnd(uint32_t uPipe, int32_t, int32_t lMask, int32_t, int32_t, int32_t lMessage,
                                        uintptr_t uWindow)
{
    SIM_ENTER("TOOLSetMsgNotifyHWnd");
    const auto streams = board.StreamsOf(uPipe, lMask);
    if (streams.empty())
        return board.Fail(seBadPipe);
    for (auto* s : streams) {
        s->NotifyMessage = lMessage;
        // A zero message clears the window as well, and CheckEnd posts nothing for a stream whose
        // message is 0.
        s->NotifyWindow = lMessage != 0 ? uWindow : 0;
    }
    return 1;
}

SIM_EXPORT int32_t TOOLStreamStart(uint32_t uPipe, int32_t, int32_t lMask)
{
    SIM_ENTER("TOOLStreamStart");
    const auto streams = board.StreamsOf(uPipe, lMask);
    if (streams.empty())
        return board.Fail(seBadPipe);
    SimDigigramBoard::Pipe& pipe = *board.FindPipe(uPipe);
    // Every stream is checked for a file before any is started, so a failure leaves all of them as
    // they were.
    for (auto* s : streams) {
        if (!s->HasFile)
            return board.Fail(seNoFile);
    }
    for (auto* s : streams)
        board.Start(pipe, *s);
    return 1;
}

SIM_EXPORT int32_t TOOLStreamPause(uint32_t uPipe, int32_t, int32_t lMask, int32_t lPause)
{
    SIM_ENTER("TOOLStreamPause");
    const auto streams = board.StreamsOf(uPipe, lMask);
    if (streams.empty())
        return board.Fail(seBadPipe);
    SimDigigramBoard::Pipe& pipe = *board.FindPipe(uPipe);
    for (auto* s : streams) {
        // Streams without a file are skipped silently, not reported.
        if (!s->HasFile)
            continue;
        if (lPause != 0)
            board.Halt(pipe, *s);
        else if (!s->Running)
            board.Start(pipe, *s);
    }
    return 1;
}

SIM_EXPORT int32_t TOOLStreamStop(uint32_t uPipe, int32_t, int32_t lMask, int32_t)
{
    SIM_ENTER("TOOLStreamStop");
    const auto streams = board.StreamsOf(uPipe, lMask);
    if (streams.empty())
        return board.Fail(seBadPipe);
    SimDigigramBoard::Pipe& pipe = *board.FindPipe(uPipe);
    for (auto* s : streams) {
        board.Halt(pipe, *s);
        // Unlike a pause, a stop unloads the file and rewinds, so a later start fails with
        // seNoFile until TOOLPlayFile is called again.
        s->HasFile = false;
        s->File.clear();
        s->Position = 0;
    }
    return 1;
}

SIM_EXPORT int32_t TOOLStreamSetPanLevel(uint32_t uPipe, int32_t lMask, float sLL, float sLR, float sRL, float sRR)
{
    SIM_ENTER("TOOLStreamSetPanLevel");
    const auto streams = board.StreamsOf(uPipe, lMask);
    if (streams.empty())
        return board.Fail(seBadPipe);
    for (auto* s : streams) {
        const float levels[4] = {sLL, sLR, sRL, sRR};
        for (int i = 0; i < 4; ++i)
            s->Pan[i] = std::clamp(levels[i], -110.0f, 18.0f);
        // PanSet lets SimDigigramStreamLevel tell levels that were set from the defaults.
        s->PanSet = true;
    }
    return 1;
}

SIM_EXPORT int32_t TOOLStreamGetVuMeter(uint32_t uPipe, int32_t, int32_t lMask, float* psLeft, float* psRight,
                                        float* psLeftPeak, float* psRightPeak, int32_t*, int32_t*)
{
    SIM_ENTER("TOOLStreamGetVuMeter");
    const auto streams = board.StreamsOf(uPipe, lMask);
    if (streams.size() != 1 || !psLeft || !psRight)
        return board.Fail(seBadPipe);
    board.Meter(*board.FindPipe(uPipe), *streams[0], *psLeft, *psRight);
    if (psLeftPeak)
        *psLeftPeak = *psLeft;
    if (psRightPeak)
        *psRightPeak = *psRight;
    return 1;
}

SIM_EXPORT int32_t TOOLDisplayError(int16_t iCode, const char* szText, int32_t, int32_t)
{
    SIM_ENTER("TOOLDisplayError");
    // Example: code 3 with text "Open" gives "Open", a blank line, then "Digigram driver error 3:
    // the file cannot be read".
    std::string text = szText ? szText : "";
    text += "\n\nDigigram driver error ";
    text += std::to_string(iCode);
    text += ": ";
    text += ErrorText(iCode);
    board.LastDisplayedError = text;
    if (board.Services() && board.Services()->ShowError)
        board.Services()->ShowError(text.c_str());
    return 1;
}

// --- Test controls ---

SIM_EXPORT void SimDigigramReset()
{
    const std::lock_guard<std::recursive_mutex> lock(g_mutex);
    SimDigigramBoard::Instance().Reset();
}

SIM_EXPORT void SimDigigramSetOutputs(int16_t iOutputs)
{
    const std::lock_guard<std::recursive_mutex> lock(g_mutex);
    // A negative count becomes 0, which makes every output number invalid.
    SimDigigramBoard::Instance().Outputs = std::max<int16_t>(0, iOutputs);
}

SIM_EXPORT void SimDigigramSetFeatures(int32_t lFeatureWord)
{
    const std::lock_guard<std::recursive_mutex> lock(g_mutex);
    SimDigigramBoard::Instance().FeatureWord = lFeatureWord;
}

SIM_EXPORT void SimDigigramSetClockReadBack(int32_t lHz)
{
    const std::lock_guard<std::recursive_mutex> lock(g_mutex);
    SimDigigramBoard::Instance().ClockReadBack = lHz;
}

SIM_EXPORT void SimDigigramFailCall(const char* szFunction, int32_t lSkip, int32_t lCount)
{
    const std::lock_guard<std::recursive_mutex> lock(g_mutex);
    // lCount 0 removes the armed failure, and a negative count fails every call once the skips are
    // used up.
    if (szFunction)
        SimDigigramBoard::Instance().SetFailure(szFunction, lSkip, lCount);
}

SIM_EXPORT int32_t SimDigigramCallCount(const char* szFunction)
{
    const std::lock_guard<std::recursive_mutex> lock(g_mutex);
    return szFunction ? SimDigigramBoard::Instance().CallCount(szFunction) : 0;
}

SIM_EXPORT void SimDigigramAddRegistration(const char* szName, int32_t lOwnerPid)
{
    const std::lock_guard<std::recursive_mutex> lock(g_mutex);
    SimDigigramBoard& board = SimDigigramBoard::Instance();
    if (szName)
        board.Registrations.push_back({szName, board.NextRegistrationId++, lOwnerPid});
}

SIM_EXPORT int32_t SimDigigramRegistrationCount(const char* szName)
{
    const std::lock_guard<std::recursive_mutex> lock(g_mutex);
    const auto& regs = SimDigigramBoard::Instance().Registrations;
    return int32_t(std::count_if(regs.begin(), regs.end(),
                                 [&](const SimDigigramBoard::Registration& r) { return szName && r.Name == szName; }));
}

SIM_EXPORT int32_t SimDigigramOpenPipes()
{
    const std::lock_guard<std::recursive_mutex> lock(g_mutex);
    return int32_t(SimDigigramBoard::Instance().Pipes.size());
}

SIM_EXPORT float SimDigigramPipeSetting(uint32_t uPipe, int32_t lWhich)
{
    const std::lock_guard<std::recursive_mutex> lock(g_mutex);
    const SimDigigramBoard::Pipe* pipe = SimDigigramBoard::Instance().FindPipe(uPipe);
    // 1.0 for an unknown pipe. lWhich 0 reads the analog level, 1 the digital level, and any other
    // value the clock in Hz.
    if (!pipe)
        return 1.0f;
    switch (lWhich) {
    case 0: return pipe->Analog;
    case 1: return pipe->Digital;
    default: return float(pipe->ClockHz);
    }
}

SIM_EXPORT float SimDigigramStreamLevel(uint32_t uPipe, int32_t lMask)
{
    const std::lock_guard<std::recursive_mutex> lock(g_mutex);
    const auto streams = SimDigigramBoard::Instance().StreamsOf(uPipe, lMask);
    // 1.0 unless the mask names exactly one stream whose levels were set; otherwise it returns the
    // left-to-left level.
    if (streams.size() != 1 || !streams[0]->PanSet)
        return 1.0f;
    return streams[0]->Pan[0];
}

SIM_EXPORT void SimDigigramLastDisplayedError(char* szText, int32_t lChars)
{
    const std::lock_guard<std::recursive_mutex> lock(g_mutex);
    if (!szText || lChars <= 0)
        return;
    const std::string& text = SimDigigramBoard::Instance().LastDisplayedError;
    // Truncates to lChars - 1 characters so there is always room for the terminating NUL.
    const size_t n = std::min(text.size(), size_t(lChars - 1));
    std::memcpy(szText, text.data(), n);
    szText[n] = '\0';
}
