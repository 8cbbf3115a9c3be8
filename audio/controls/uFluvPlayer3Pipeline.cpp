// The player's buffer pipeline: reading, converting and stretching the file
// one buffer at a time, feeding the engine's free buffers, the end of the
// audio, and the position clock that reads the engine's played time.
#include "audio/base/Fluvane3_FN.h"
#include "audio/base/FluvaneNumbers.h"
#include "audio/components/AudioFileComponent.h"
#include "audio/components/SampleConverterComponent.h"
#include "audio/components/TimeStretchComponent.h"
#include "audio/controls/uFluvPlayer3.h"
#include "audio/digigram/cFluvPlayDH3.h"
#include "audio/engines/_cFluvPlay3.h"

#include <algorithm>
#include <cmath>

namespace {
const QString kTag = QStringLiteral("FV3Play");
// Passed as the third argument to Log on Start lines, with kOutdent on the matching Finish and
// early-exit lines. Every exit after a kIndent line in this file logs with kOutdent, so the two
// stay paired.
constexpr int32_t kIndent = 1;
constexpr int32_t kOutdent = 2;
constexpr int kReadTries = 64;           // reads without output before a fill gives up
constexpr int32_t kEmptyFillLimit = 100; // posted fills in a row that queue nothing
} // namespace

// Readies the converter and empties the splitter and stretchers so the next buffer starts with no
// held audio. Clearing m_bStreamsFlushed lets FlushStreams drain them again. ReadBuffer calls this
// right after a loop rewind.
void uFluvPlayer3::ResetStreams()
{
    if (m_pConverter)
        m_pConverter->Prepare(1);
    for (auto* p : {&m_pSplitter, &m_pStretchLeft, &m_pStretchRight, &m_pStretchPlain})
        if (*p)
            (*p)->Clear();
    m_bStreamsFlushed = false;
}

// Drains the converter's remainder and, when this player stretches the audio itself, the
// stretcher's tail. It runs once per stream run: a second call returns an empty vector until
// ResetStreams clears the flag.
std::vector<int16_t> uFluvPlayer3::FlushStreams()
{
    std::vector<int16_t> rest;
    if (m_bStreamsFlushed)
        return rest;
    m_bStreamsFlushed = true;
    if (m_pConverter)
        rest = m_pConverter->Flush();
    // This matches ReadBuffer's stretchHere test, but also needs a splitter. An engine that
    // changes speed itself gets unstretched audio, so there is nothing of the stretchers' to
    // drain.
    const bool stretching =
        m_sTimeStretchRatio != 1.0f && m_pSplitter && !(m_pEngine && (m_pEngine->Flags() & epffSupportsSpeedChange));
    if (stretching) {
        // The converter's remainder goes through the stretcher first, so it is stretched like the
        // rest. The stretcher's own tail, flushed below, comes after it.
        if (!rest.empty())
            TimeStretchArray(rest);
        // The stretcher flushed must be the one TimeStretchArray fed. Pitch-preserving stereo goes
        // through the splitter, pitch-preserving mono through the left stretcher, and everything
        // else through the plain stretcher.
        if (m_iOutputChannels == 2 && m_bTimeStretchPreservePitch) {
            const std::vector<int16_t> tail = m_pSplitter->Flush();
            rest.insert(rest.end(), tail.begin(), tail.end());
        } else {
            TimeStretchComponent& stretcher =
                (m_iOutputChannels == 1 && m_bTimeStretchPreservePitch) ? *m_pStretchLeft : *m_pStretchPlain;
            const std::vector<int16_t> tail = stretcher.Flush();
            rest.insert(rest.end(), tail.begin(), tail.end());
        }
    }
    return rest;
}

// Returns true when at least one frame was read. The output replaces aryBuffer only when
// non-empty, so a true return can still leave the buffer empty while the stretchers fill.
// lUserData is -1 for an ordinary buffer, the loop start sample when this buffer ends at the loop
// end and the file rewinds, and -2 when the loop count is used up.
bool uFluvPlayer3::ReadBuffer(std::vector<int16_t>& aryBuffer, int32_t& lUserData)
{
    lUserData = -1;
    if (DirectFilePlay()) {
        Log(QStringLiteral("Exit: Using Direct File Play"), 10);
        return false;
    }
    if (!m_pFile) {
        Log(QStringLiteral("Exit: No file object"), 10);
        return false;
    }
    if (!m_pFile->IsOpen()) {
        Log(QStringLiteral("Exit: No file open"), 10);
        return false;
    }
    Log(QStringLiteral("Start ReadBuffer"), 10, kIndent);
    // TestForFinish can raise events whose handlers load another file. A changed m_lFileCount
    // afterwards means this call must stop touching player state.
    const int32_t fileCount = m_lFileCount;
    const int32_t samplesRemain = m_lTotalFileSamples - m_lFilePCMCurSample;
    if (samplesRemain <= 0) {
        m_bFileFinished = true;
        TestForFinish();
        if (fileCount != m_lFileCount) {
            Log(QStringLiteral("Exit: File Changed"), 10, kOutdent);
            return false;
        }
        Log(QStringLiteral("Exit: No more samples"), 10, kOutdent);
        return false;
    }
    const bool stretchHere = !(m_pEngine && (m_pEngine->Flags() & epffSupportsSpeedChange));
    // The file time read per buffer is the buffer length divided by the ratio when stretching
    // happens here. With 500 ms buffers, ratio 2.0 and 44100 Hz, 0.25 s is read, which is 11025
    // frames. With ratio 0.5, 1.0 s is read, which is 44100 frames.
    float duration = float(m_lWaveBufferLengthms) / 1000.0f;
    if (stretchHere)
        duration *= 1.0f / m_sTimeStretchRatio;
    int32_t samplesToRead = int32_t(std::nearbyint(double(duration) * double(m_pFile->OutputSampleRate())));
    bool rewind = false;
    // The loop start itself counts as inside the loop: after a rewind a loop
    // shorter than one buffer is cut at its end again (reading one whole
    // buffer from the start would play past the loop end and leave the
    // restart without its tag, so the clock would run on past the end).
    if (m_bUseLoop && m_lFilePCMCurSample >= m_lLoopStartSample &&
        m_lFilePCMCurSample + samplesToRead >= m_lLoopEndSample) {
        // Each time a buffer reaches the loop end the count rises, and rewinding goes on while it
        // is at most m_iMaxLoopCount. With a maximum of 2, the third arrival tags -2 and turns
        // looping off. Either way the read is cut at the loop end.
        ++m_iLoopCount;
        // When the position already sits at the loop end this is 0. Nothing is read, but the
        // rewind below still happens, so the call returns false with no output.
        samplesToRead = m_lLoopEndSample - m_lFilePCMCurSample;
        if (m_iLoopCount <= m_iMaxLoopCount) {
            lUserData = m_lLoopStartSample;
            rewind = true;
        } else {
            Log(QStringLiteral("Reached Loop Max Count - ending looping"), 10);
            lUserData = -2;
            m_bUseLoop = false;
            m_iLoopCount = 0;
        }
    }
    samplesToRead = std::min(samplesToRead, samplesRemain);
    bool result = false;
    if (samplesToRead >= 1) {
        bool ok = false;
        std::vector<int16_t> read = m_pFile->ReadFrames(samplesToRead, &ok);
        // A failed read marks the file finished, but any frames that came back are still converted
        // and queued.
        if (!ok) {
            Log(QStringLiteral("Error reading: ") + m_pFile->LastError(), 10);
            m_bFileFinished = true;
            TestForFinish();
            if (fileCount != m_lFileCount) {
                Log(QStringLiteral("Exit: File Changed"), 10, kOutdent);
                return false;
            }
        }
        const int32_t outChannels = std::max(m_pFile->OutputChannels(), 1);
        // The read is interleaved, so frames are samples divided by channels. The max of 1 keeps a
        // zero channel count from dividing by zero.
        const int32_t framesRead = int32_t(read.size()) / outChannels;
        // Zero frames ends the file even if the sample count says audio remains.
        if (framesRead == 0) {
            m_bFileFinished = true;
            TestForFinish();
        }
        m_lFilePCMCurSample += framesRead;
        if (framesRead >= 1) {
            std::vector<int16_t> converted;
            // A conversion failure is only logged. Whatever converted holds still goes on.
            if (!m_pConverter->ConvertSamples(read.data(), size_t(framesRead), converted))
                Log(QStringLiteral("Error converting: ") + m_pConverter->LastError(), 10);
            if (!converted.empty() && m_sTimeStretchRatio != 1.0f && stretchHere)
                TimeStretchArray(converted);
            // At the end of the file (and where a loop rewinds) the converter
            // and the stretchers give up what they still hold, so no audio of
            // the file is lost and none leaks across the rewind.
            if (m_lFilePCMCurSample >= m_lTotalFileSamples || rewind) {
                const std::vector<int16_t> tail = FlushStreams();
                converted.insert(converted.end(), tail.begin(), tail.end());
            }
            if (!converted.empty())
                aryBuffer = std::move(converted);
            result = true;
        }
    }
    if (rewind) {
        Log(QStringLiteral("Seeking to Loop Begin %1").arg(m_lLoopStartSample), 10);
        // The seek follows the flush, so the flushed tail is audio from before the loop end.
        // ResetStreams then starts the loop's beginning with empty stretchers.
        m_pFile->SeekFrame(m_lLoopStartSample, 3);
        m_lFilePCMCurSample = m_lLoopStartSample;
        ResetStreams();
    }
    Log(QStringLiteral("Finish ReadBuffer"), 10, kOutdent);
    return result;
}

int32_t uFluvPlayer3::HandToEngine(const std::vector<int16_t>& aryBuffer, int32_t lUserData)
{
    // An engine buffer holds at most m_lEngineBufferSamples: more (a longer
    // buffer length set while open, a flushed tail) waits for the next buffer,
    // which then carries the tag.
    std::vector<int16_t> part = aryBuffer;
    const size_t channels = size_t(std::max<int16_t>(m_iOutputChannels, 1));
    // The limit is rounded down to whole frames. With 4097 samples and 2 channels it becomes 4096.
    const size_t limit = m_lEngineBufferSamples > 0 ? size_t(m_lEngineBufferSamples) / channels * channels : 0;
    int32_t tag = lUserData;
    if (limit > 0 && part.size() > limit) {
        // Only one overflow is kept. The tag moves to this remainder, which holds the buffer's
        // end, so it is reported only when the part with the loop end has played.
        m_overflow.assign(part.begin() + ptrdiff_t(limit), part.end());
        m_lOverflowTag = lUserData;
        part.resize(limit);
        tag = -1;
    }
    const int32_t rc = m_pEngine->AddArray(part, tag);
    // Frames count toward the clock only when AddArray returns 0.
    if (rc == 0) {
        const int64_t frames = int64_t(part.size() / channels);
        const bool stretched = !(m_pEngine->Flags() & epffSupportsSpeedChange);
        const double ratio = stretched ? double(m_sTimeStretchRatio) : 1.0;
        m_lHandedFrames += frames;
        // EndFrame is a running total of handed frames, and neighbouring buffers with the same
        // ratio share one span. Three 1000-frame buffers at 1.5 make one span ending at 3000. A
        // buffer at 1.0 then opens a new span.
        if (!m_handed.empty() && m_handed.back().Ratio == ratio)
            m_handed.back().EndFrame = m_lHandedFrames;
        else
            m_handed.push_back(HandedSpan{m_lHandedFrames, ratio});
    }
    return rc;
}

// Clearing the spans along with the engine's buffers restarts the handed-frame count at 0.
void uFluvPlayer3::ForgetHandedBuffers()
{
    m_handed.clear();
    m_lHandedFrames = 0;
}

// Turns the engine's played output frames into seconds of the file. An engine that changes speed
// itself reports file time directly. Otherwise each span's played frames are divided by the rate
// and by that span's ratio. At 48000 Hz with spans {48000, 2.0} and {96000, 1.0} and 72000 frames
// played, this gives 0.5 s + 0.5 s = 1.0 s.
double uFluvPlayer3::EngineFileSeconds()
{
    if (!m_pEngine)
        return 0;
    const double rate = m_pEngine->SampleRate();
    if (m_pEngine->Flags() & epffSupportsSpeedChange)
        return m_pEngine->SecondsPlayed();
    if (rate <= 0)
        return 0;
    const double played = m_pEngine->SamplesPlayed();
    double seconds = 0;
    double from = 0;
    for (const HandedSpan& span : m_handed) {
        const double upTo = std::min(played, double(span.EndFrame));
        // Spans are in play order, so once the played count falls before a span's start, no later
        // span has played either.
        if (upTo <= from)
            break;
        seconds += (upTo - from) / rate / span.Ratio;
        from = double(span.EndFrame);
    }
    // Frames played beyond every recorded span are counted at the current ratio.
    if (played > from)
        seconds += (played - from) / rate / double(m_sTimeStretchRatio);
    return seconds;
}

// The number of passes is fixed by the free buffers at entry. Each pass queues the pending
// overflow first, so a split buffer's tagged end goes out before new audio. The preloaded buffer
// comes next, and only then a fresh read.
void uFluvPlayer3::FillPlaybackBuffers()
{
    if (DirectFilePlay()) {
        Log(QStringLiteral("Exit: Using Direct File Play"), 10);
        return;
    }
    if (!m_pFile) {
        Log(QStringLiteral("Exit: No file object"), 10);
        return;
    }
    if (!m_pFile->IsOpen()) {
        Log(QStringLiteral("Exit: No file open"), 10);
        return;
    }
    Log(QStringLiteral("Start FillPlaybackBuffers"), 10, kIndent);
    const int32_t fileCount = m_lFileCount;
    const int32_t passes = m_pEngine->NumberFreeBuffers();
    for (int32_t i = 0; i < passes; ++i) {
        if (!m_overflow.empty()) {
            const std::vector<int16_t> rest = std::move(m_overflow);
            m_overflow.clear();
            HandToEngine(rest, m_lOverflowTag);
        } else if (!m_preloadBuffer.empty()) {
            const std::vector<int16_t> first = std::move(m_preloadBuffer);
            m_preloadBuffer.clear();
            HandToEngine(first, -1);
        } else {
            std::vector<int16_t> buffer;
            int32_t tag = -1;
            ReadBuffer(buffer, tag);
            // A read may give nothing and still not be at the end: a
            // stretcher's first input or two, a loop shorter than a buffer
            // that met its end and rewound. Read on until there is output or
            // the file is done, rather than leave the engine without a buffer.
            for (int tries = 0; buffer.empty() && !m_bFileFinished && fileCount == m_lFileCount && m_pFile->IsOpen() &&
                 tries < kReadTries;
                 ++tries)
                ReadBuffer(buffer, tag);
            if (fileCount != m_lFileCount) {
                Log(QStringLiteral("Exit: File Changed"), 10, kOutdent);
                return;
            }
            // Nothing could be read within the tries, so the rest of the free buffers stay empty.
            if (buffer.empty())
                break;
            HandToEngine(buffer, tag);
        }
        // Filling stops once the file is done and no overflow waits. An overflow left by a split
        // still gets a later pass.
        if (m_bFileFinished && m_overflow.empty())
            break;
    }
    // Nothing queued and the file not done: no buffer will come back to ask
    // for more, so filling is asked for again from the event loop.
    if (m_pEngine->NumberFreeBuffers() >= m_iAllocatedBuffers && !m_bFileFinished && m_bReturnBuffers &&
        m_pFile->IsOpen()) {
        // The count runs over consecutive fills that queue nothing. With a limit of 100, the 101st
        // such fill in a row takes the file as ended. Any fill that leaves a buffer queued resets
        // it below.
        if (++m_lEmptyFills > kEmptyFillLimit) {
            Log(QStringLiteral("Nothing more could be read - taken as the end of the file"), 10);
            m_bFileFinished = true;
            TestForFinish();
        } else {
            PostFill();
        }
    } else {
        m_lEmptyFills = 0;
    }
    Log(QStringLiteral("Finish FillPlaybackBuffers"), 10, kOutdent);
}

// At most one fill is pending at a time. The flag is cleared when the queued call runs, so that
// fill can post the next one. The captured file count drops the call if another file was loaded
// meanwhile, and it is also dropped while the engine is loading or buffers may not be returned.
void uFluvPlayer3::PostFill()
{
    if (m_bFillPosted)
        return;
    m_bFillPosted = true;
    const int32_t fileCount = m_lFileCount;
    QMetaObject::invokeMethod(
        this,
        [this, fileCount] {
            m_bFillPosted = false;
            if (fileCount != m_lFileCount || m_bLoadingEngine || !m_bReturnBuffers || !m_pEngine)
                return;
            FillPlaybackBuffers();
            if (fileCount == m_lFileCount)
                TestForFinish();
        },
        Qt::QueuedConnection);
}

void uFluvPlayer3::ClearBuffer(bool bClearEngine, bool bPausePlaying)
{
    if (!m_pEngine) {
        Log(QStringLiteral("Exit as no FluvPlay AudioEngine"));
        return;
    }
    // With playback running and a pause asked for, this only pauses: no buffer is cleared.
    if (m_pEngine->Playing() && bPausePlaying) {
        PausePlaybackStream(false);
        return;
    }
    m_preloadBuffer.clear();
    m_overflow.clear();
    if (bClearEngine) {
        // The spans are forgotten with the engine's buffers so the clock does not count frames
        // that will never play.
        m_pEngine->Clearbuffers();
        ForgetHandedBuffers();
    }
}

void uFluvPlayer3::BufferAvailable(int32_t lUserData)
{
    Log(QStringLiteral("Start BufferAvailable: %1").arg(lUserData), 10, kIndent);
    if (!m_pEngine) {
        Log(QStringLiteral("Exit as no FluvPlay AudioEngine"), 10, kOutdent);
        return;
    }
    // On this engine the card plays the file itself, so loop tags and filling do not apply.
    if (m_lEngineType == efetDigigramHigh) {
        // The card plays the file itself: -1 is its report of the file's end.
        if (lUserData == -1)
            SetFinished(true);
        Log(QStringLiteral("Finish BufferAvailable"), 10, kOutdent);
        return;
    }
    // Read here, as the buffer comes back, so a loop tag's base time uses the played time at that
    // moment.
    const double engineSeconds = EngineFileSeconds();
    if (m_bLoadingEngine) {
        Log(QStringLiteral("Exit as loading AudioEngine"), 10, kOutdent);
        return;
    }
    if (!m_bReturnBuffers) {
        Log(QStringLiteral("Exit as not allowed to fill buffers"), 10, kOutdent);
        return;
    }
    const int32_t fileCount = m_lFileCount;
    if (lUserData != -1 && m_lTotalFileSamples > 0) {
        if (lUserData == -2) {
            emit LoopCompletedEvent();
        } else if (lUserData >= 0) {
            // The base time makes the position, engine seconds plus base, equal the loop start.
            // With 441000 samples over 10 s and tag 110250, the start is 2.5 s. With 7.0 engine
            // seconds the base becomes -4.5, so the position reads 2.5. The total-samples check
            // above keeps this from dividing by zero.
            m_sBaseTime =
                float(double(lUserData) / double(m_lTotalFileSamples) * double(m_sTotalLength) - engineSeconds);
            Log(QStringLiteral("Buffer Received causing Base Time change - changed to ") + FloatText(m_sBaseTime), 10);
            PositionTick();
            if (fileCount == m_lFileCount)
                emit LoopRestartEvent();
        }
        if (fileCount != m_lFileCount) {
            Log(QStringLiteral("Exit: File Changed"), 10, kOutdent);
            return;
        }
    }
    FillPlaybackBuffers();
    if (fileCount == m_lFileCount)
        TestForFinish();
    Log(QStringLiteral("Finish BufferAvailable"), 10, kOutdent);
}

void uFluvPlayer3::TestForFinish()
{
    const int32_t fileCount = m_lFileCount;
    // The end is reached only when the file is read out, no overflow waits and every allocated
    // buffer is back free, meaning all queued audio has played.
    if (!m_pEngine || !m_bFileFinished || m_bAudioFinished || !m_overflow.empty())
        return;
    if (m_pEngine->NumberFreeBuffers() != m_iAllocatedBuffers)
        return;
    // Times are updated here first so SetFinished is told not to repeat it.
    UpdateAudioTimes(false);
    if (fileCount != m_lFileCount) {
        Log(QStringLiteral("Exit: File Changed"));
        return;
    }
    SetFinished(false);
}

void uFluvPlayer3::SetFinished(bool bUpdateTimes)
{
    const int32_t fileCount = m_lFileCount;
    // Runs once: later calls return while m_bAudioFinished stays set.
    if (m_bAudioFinished)
        return;
    m_bAudioFinished = true;
    if (bUpdateTimes)
        UpdateAudioTimes(false);
    Log(QStringLiteral("Raise event AudioEndReached"));
    emit AudioEndReachedEvent();
    if (fileCount == m_lFileCount)
        PausePlaybackStream(false);
    else
        Log(QStringLiteral("Exit: File Changed"));
}

void uFluvPlayer3::PositionTick()
{
    const int32_t fileCount = m_lFileCount;
    UpdateAudioTimes(true);
    if (fileCount != m_lFileCount)
        return;
    if (m_lEngineType == efetDigigramHigh && m_bIsPlaying && m_pDHEngine) {
        m_pDHEngine->UpdateLevels();
        if (fileCount != m_lFileCount)
            return;
    }
    // Playback can end at m_sAudioEnd before the file's own end, and this is checked on each tick.
    if (!m_strAudioFileName.isEmpty() && m_sSecondsPlayed >= m_sAudioEnd)
        SetFinished(false);
}

void uFluvPlayer3::UpdateAudioTimes(bool bFromTimer)
{
    Log(QStringLiteral("Start UpdateAudioTimes FromTimer:") +
            (bFromTimer ? QStringLiteral("True") : QStringLiteral("False")),
        10);
    if (m_strAudioFileName.isEmpty()) {
        Log(QStringLiteral("Exit as no open Filename"), 10);
        return;
    }
    const int32_t fileCount = m_lFileCount;
    float position = 0;
    // After the end the position is pinned at the audio end, capped at the total length, rather
    // than read from the engine.
    if (m_bAudioFinished)
        position = std::min(m_sAudioEnd, m_sTotalLength);
    else
        position = float(EngineFileSeconds()) + m_sBaseTime;
    if (m_sTotalLength > 0) {
        m_sPercentPlayed = std::clamp(position / m_sTotalLength * 100.0f, 0.0f, 100.0f);
        // std::clamp passes a NaN through, so this catches it. Seconds played and remaining are
        // not clamped and can pass the total or go negative.
        if (!(m_sPercentPlayed >= 0))
            m_sPercentPlayed = 0;
        m_sSecondsPlayed = position;
        m_sSecondsRemain = m_sTotalLength - position;
    } else {
        m_sPercentPlayed = m_sSecondsPlayed = m_sSecondsRemain = 0;
    }
    if (m_sFirstVolumeChangeEventTime >= 0) {
        // A false return ends this update before the position event, the stored last position and
        // the clock rescheduling.
        if (!RunVolumeChanges())
            return;
    } else if (m_pEngine && m_bVolumeLeftByChange) {
        // The last change was removed during a clock run (by a handler or
        // when complete): the volume goes back to the stored one now.
        m_bVolumeLeftByChange = false;
        if (std::abs(PlayVolume() - m_sStoredVolume) > 0.01f) {
            SetAudioVolume(m_sStoredVolume);
            if (fileCount != m_lFileCount)
                return;
        }
    }
    // The event is raised only when the position moved since the last completed update. An update
    // that returns early leaves m_sLastSecondsPlayed as it was, so the next update raises it
    // again.
    if (m_sSecondsPlayed != m_sLastSecondsPlayed) {
        Log(QStringLiteral("RaiseEvent AudioPositionChanged"), 10);
        emit PositionChangedEvent();
        if (fileCount != m_lFileCount) {
            Log(QStringLiteral("Exit as file has changed"), 10);
            return;
        }
    }
    if (m_sFirstPositionNotifyEventTime >= 0 && !RunPositionNotifies())
        return;
    m_sLastSecondsPlayed = m_sSecondsPlayed;
    Log(QStringLiteral("Finish UpdateAudioTimes - ") + FloatText(m_sSecondsPlayed), 10);
    // Every early return above skips this rescheduling.
    ScheduleClock();
}
