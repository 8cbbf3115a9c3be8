// The player's timed volume changes and position notifications (ten slots
// each, walked by the position clock), and its loop members.
#include "audio/base/Fluvane3_FN.h"
#include "audio/base/FluvaneNumbers.h"
#include "audio/components/AudioFileComponent.h"
#include "audio/controls/uFluvPlayer3.h"
#include "audio/engines/_cFluvPlay3.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {
// Start logs pass kIndent and the matching Finish or Exit logs pass kOutdent as Log's lIndent, so
// each call's log lines come in pairs.
constexpr int32_t kIndent = 1;
constexpr int32_t kOutdent = 2;
// Booleans in the host structures are 16-bit with -1 for true, so flags this file sets use kTrue
// rather than 1.
constexpr int16_t kTrue = -1;
// The allowed gap on the 0..100 volume scale between the volume wanted and the one read back
// before RunVolumeChanges sets it again.
constexpr float kVolumeTolerance = 0.01f;

// Any nonzero 16-bit flag prints as True, so both -1 and 1 read as True in the log.
QString BoolText(int16_t b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

// The change's end in file time and the sort key for the volume slots. A free slot is all zeros,
// so its key is 0; a step's end is its start.
float EndOf(const tyVolChangeEvent& e)
{
    return float(e.StartTime + e.Duration);
}

// Copies the active event with reference among events to found; false when
// there is none.
template <typename Event, std::size_t N, typename Reference>
bool CopyActive(const Event (&events)[N], Reference reference, Event& found)
{
    // Slots are walked in their current order. Volume slots are re-sorted by end time, so the
    // match found is the one that sorts first, not the one added first.
    for (const Event& e : events) {
        if (e.Active && e.Reference == reference) {
            found = e;
            return true;
        }
    }
    return false;
}

// Empties the first active slot among events that match accepts; true when
// there was one.
template <typename Event, std::size_t N, typename Match> bool ClearFirst(Event (&events)[N], Match match)
{
    // Only the first match is emptied. Several changes added with reference 0 each take their own
    // slot, so removing reference 0 frees one per call.
    for (Event& e : events) {
        if (e.Active && match(e)) {
            e = Event{};
            return true;
        }
    }
    return false;
}

// The slot index (from 1) names when it holds an event not yet told
// (pNotified); otherwise null, with the reason given to logExit (strAlready
// when it was told).
template <typename Event, std::size_t N, typename LogExit>
Event* SlotToFinish(Event (&events)[N], int16_t index, int16_t Event::*pNotified, const QString& strAlready,
                    LogExit logExit)
{
    // Indexes count from 1, so 0 and anything above N (11 for ten slots) are refused rather than
    // read out of range.
    if (index < 1 || index > int16_t(N)) {
        logExit(QStringLiteral("Exit as Event not found"));
        return nullptr;
    }
    Event& slot = events[index - 1];
    if (!slot.Active) {
        logExit(QStringLiteral("Exit as not Active"));
        return nullptr;
    }
    // pNotified names the flag that marks the slot as told: NotifiedEnd for volume changes,
    // Notified for position notifications. Once it is set, a second finish of the same slot does
    // nothing until the flag is cleared.
    if (slot.*pNotified) {
        logExit(strAlready);
        return nullptr;
    }
    return &slot;
}
} // namespace

// ---- loops ------------------------------------------------------------------

float uFluvPlayer3::LoopStart() const
{
    // Stored in output samples and turned into seconds here; e.g. 88200 samples at 44100 Hz is 2.0
    // s. It is 0 while the engine plays files itself or no file is open.
    if (DirectFilePlay() || !m_pFile || !m_pFile->IsOpen() || m_pFile->OutputSampleRate() == 0)
        return 0;
    return float(double(m_lLoopStartSample) / double(m_pFile->OutputSampleRate()));
}

float uFluvPlayer3::LoopEnd() const
{
    if (DirectFilePlay() || !m_pFile || !m_pFile->IsOpen() || m_pFile->OutputSampleRate() == 0)
        return 0;
    return float(double(m_lLoopEndSample) / double(m_pFile->OutputSampleRate()));
}

// SetLoopStart and SetLoopEnd call each other to keep start <= end. m_bLoopLetBusy makes the inner
// call skip its clamping and only store. Trace with range 0..10 and loop end 3: SetLoopStart(5)
// stays 5, which is past 3, so the inner SetLoopEnd(5) stores end 5 and then start 5 is stored.
void uFluvPlayer3::SetLoopStart(float v)
{
    if (DirectFilePlay() || !m_pFile || !m_pFile->IsOpen() || m_pFile->OutputSampleRate() == 0)
        return;
    if (!m_bLoopLetBusy) {
        m_bLoopLetBusy = true;
        // Written as a negated >= so that a NaN also falls back to AudioStart.
        if (!(v >= m_sAudioStart))
            v = m_sAudioStart;
        if (v > m_sAudioEnd)
            v = m_sAudioEnd;
        if (v > LoopEnd())
            SetLoopEnd(v);
        m_bLoopLetBusy = false;
    }
    // Rounded to the nearest sample; e.g. 1.5 s at 44100 Hz gives 66150.
    m_lLoopStartSample = int32_t(std::nearbyint(double(v) * double(m_pFile->OutputSampleRate())));
}

void uFluvPlayer3::SetLoopEnd(float v)
{
    if (DirectFilePlay() || !m_pFile || !m_pFile->IsOpen() || m_pFile->OutputSampleRate() == 0)
        return;
    if (!m_bLoopLetBusy) {
        m_bLoopLetBusy = true;
        if (!(v >= m_sAudioStart))
            v = m_sAudioStart;
        if (v > m_sAudioEnd)
            v = m_sAudioEnd;
        if (v < LoopStart())
            SetLoopStart(v);
        m_bLoopLetBusy = false;
    }
    m_lLoopEndSample = int32_t(std::nearbyint(double(v) * double(m_pFile->OutputSampleRate())));
}

void uFluvPlayer3::SetUseLoop(bool b)
{
    if (DirectFilePlay() || !m_pFile || !m_pFile->IsOpen() || m_pFile->OutputSampleRate() == 0)
        return;
    // The loop is only stored as on when its end lies after AudioStart; e.g. a loop end of 0 with
    // AudioStart 0 stores false. A real change of the stored value resets the loop count.
    const bool stored = LoopEnd() > m_sAudioStart ? b : false;
    if (stored != m_bUseLoop)
        m_iLoopCount = 0;
    m_bUseLoop = stored;
}

bool uFluvPlayer3::InLoop() const
{
    // The loop is the half-open range from LoopStart up to, but not including, LoopEnd, measured
    // against the clock's last SecondsPlayed.
    return m_bUseLoop && m_pFile && m_pFile->IsOpen() && m_sSecondsPlayed >= LoopStart() &&
        m_sSecondsPlayed < LoopEnd();
}

// Order matters here. The loop is switched off first so the pipeline does not wrap back. Buffers
// in the player and engine are cleared, playback resumes from the loop end, and the host is told.
// The clock runs before playback restarts.
void uFluvPlayer3::ExitLoop()
{
    if (!m_pFile || !m_pFile->IsOpen() || !InLoop())
        return;
    Log(QStringLiteral("Start ExitLoop"), 5, kIndent);
    // The file count is taken so that after each handler point a file opened or closed by a
    // handler ends the call without restarting the engine.
    const int32_t fileCount = m_lFileCount;
    m_bUseLoop = false;
    ClearBuffer(true, true);
    SeekSample(m_lLoopEndSample);
    emit LoopCompletedEvent();
    if (FileChangedSince(fileCount))
        return;
    PositionTick();
    if (FileChangedSince(fileCount))
        return;
    if (m_pEngine)
        m_pEngine->StartPlayback();
    Log(QStringLiteral("Finish ExitLoop"), 5, kOutdent);
}

// ---- volume changes -----------------------------------------------------------

bool uFluvPlayer3::AddVolumeChangeEvent(tyVolChangeEvent& e)
{
    Log(QStringLiteral("Start AddVolumeChangeEvent:%1,").arg(e.Reference) + FloatText(e.StartTime) + QLatin1Char(',') +
            FloatText(e.Duration) + QLatin1Char(',') + FloatText(e.StartVolume) + QLatin1Char(',') +
            FloatText(e.EndVolume) + QLatin1Char(',') + FloatText(e.NotifyVolume) + QLatin1Char(',') +
            BoolText(e.RemoveWhenComplete) + QLatin1Char(',') + BoolText(e.SetVolumePermanently),
        5, kIndent);
    // Without an engine that plays files itself or an open file, no change is stored and the call
    // answers false.
    if (!HasAudioFile(QStringLiteral("Exit as no File Object"), QStringLiteral("Exit as no File open"), kOutdent))
        return false;
    // A slot is free while it holds no change: one added with reference 0 is
    // in use all the same, and is never handed out again.
    int slot = -1;
    // The first free slot is kept as a fallback. An active slot with the same nonzero reference
    // wins and is overwritten, so re-adding a reference replaces its change.
    for (int i = 0; i < kEventSlots; ++i) {
        if (slot < 0 && !m_volumeEvents[i].Active)
            slot = i;
        if (e.Reference != 0 && m_volumeEvents[i].Active && m_volumeEvents[i].Reference == e.Reference) {
            slot = i;
            break;
        }
    }
    // All ten slots are in use and none has the reference, so nothing is added.
    if (slot < 0) {
        Log(QStringLiteral("Finish AddVolumeChangeEvent"), 5, kOutdent);
        return false;
    }
    // A start after AudioEnd is refused before clamping. A start before AudioStart is instead
    // pulled up to AudioStart on the next line.
    if (e.StartTime > m_sAudioEnd) {
        Log(QStringLiteral("Exit as start is after AudioEnd"), 5, kOutdent);
        return false;
    }
    // e is the caller's own structure, so the normalised values are written back to the host as
    // well as into the slot.
    e.Active = kTrue;
    e.StartTime = float(std::clamp(double(e.StartTime), double(m_sAudioStart), double(m_sAudioEnd)));
    // A negative or NaN duration becomes 0, which makes the change a step.
    if (!(e.Duration >= 0))
        e.Duration = 0;
    e.StartVolume = std::clamp(e.StartVolume, 0.0f, 100.0f);
    e.EndVolume = std::clamp(e.EndVolume, 0.0f, 100.0f);
    // Only an upper limit is set; a negative NotifyVolume stays negative and means no volume
    // notice.
    if (e.NotifyVolume > 100)
        e.NotifyVolume = 100;
    // The told flags are cleared, so a replaced change is announced again from its start.
    e.Notified = e.NotifiedStart = e.NotifiedEnd = 0;
    m_volumeEvents[slot] = e;
    // This also re-sorts the slots by end time, so the change may not stay in the slot chosen
    // above.
    UpdateVolumeChangeEventTimes();
    // Lets the clock run at the new change's start or end if that comes before the next 50 ms
    // step.
    ScheduleClock();
    Log(QStringLiteral("Finish AddVolumeChangeEvent"), 5, kOutdent);
    return true;
}

bool uFluvPlayer3::RemoveVolumeChangeEvent(int16_t ReferenceNumber)
{
    Log(QStringLiteral("Start RemoveVolumeChangeEvent:%1").arg(ReferenceNumber), 5, kIndent);
    const bool removed =
        ClearFirst(m_volumeEvents, [&](const tyVolChangeEvent& e) { return e.Reference == ReferenceNumber; });
    UpdateVolumeChangeEventTimes();
    // When no change with a start time remains, the volume returns to the stored play volume if a
    // change had left it elsewhere.
    if (m_sFirstVolumeChangeEventTime == -1 && PlayVolume() != m_sStoredVolume)
        SetAudioVolume(m_sStoredVolume);
    Log(QStringLiteral("Finish RemoveVolumeChangeEvent"), 5, kOutdent);
    return removed;
}

bool uFluvPlayer3::GetVolumeChangeEvent(int16_t ReferenceNumber, tyVolChangeEvent& VolChangeEvent) const
{
    return CopyActive(m_volumeEvents, ReferenceNumber, VolChangeEvent);
}

// While a walk over the slots is busy, nothing is recomputed or moved, so the walk's indexes stay
// valid. The walk updates the times itself when it ends. First is the earliest start and last the
// latest end, -1 when none; e.g. 2 s + 3 s and 4 s + 0 s give 2 and 5.
void uFluvPlayer3::UpdateVolumeChangeEventTimes()
{
    if (m_bVolumeEventsBusy)
        return;
    m_sFirstVolumeChangeEventTime = m_sLastVolumeChangeEventTime = -1;
    for (const tyVolChangeEvent& e : m_volumeEvents) {
        if (!e.Active)
            continue;
        if (e.StartTime >= 0 && (m_sFirstVolumeChangeEventTime == -1 || e.StartTime < m_sFirstVolumeChangeEventTime))
            m_sFirstVolumeChangeEventTime = e.StartTime;
        if (EndOf(e) > m_sLastVolumeChangeEventTime)
            m_sLastVolumeChangeEventTime = EndOf(e);
    }
    SortVolumeChangeEvents();
}

void uFluvPlayer3::SortVolumeChangeEvents()
{
    if (m_bVolumeEventsBusy)
        return;
    // Shell sort by end time, gaps 5, 2, 1; an entry meeting an equal key
    // moves in front of it. Free slots (key 0) come first.
    tyVolChangeEvent* a = m_volumeEvents;
    // kEventSlots / 2 = 5, then 2, then 1. Because free slots sort to the front, active changes
    // end up at the back in rising end time, so walks meet the latest-ending change last.
    for (int gap = kEventSlots / 2; gap >= 1; gap /= 2) {
        for (int i = gap; i < kEventSlots; ++i) {
            const tyVolChangeEvent aside = a[i];
            const float key = EndOf(aside);
            int j = i - gap;
            while (j >= 0 && EndOf(a[j]) >= key) {
                a[j + gap] = a[j];
                j -= gap;
            }
            a[j + gap] = aside;
        }
    }
}

bool uFluvPlayer3::SlotWalkLeftForNewFile(int32_t lFileCount, bool& bBusy, void (uFluvPlayer3::*pUpdate)())
{
    // An unchanged count lets the walk go on.
    if (lFileCount == m_lFileCount)
        return false;
    // Busy has to be cleared before pUpdate runs, or the update would return at once and leave
    // stale first and last times.
    bBusy = false;
    (this->*pUpdate)();
    Log(QStringLiteral("Exit as file has changed"), 10);
    return true;
}

bool uFluvPlayer3::FinishEverySlot(int32_t lFileCount, bool& bBusy, void (uFluvPlayer3::*pFinish)(int16_t),
                                   void (uFluvPlayer3::*pUpdate)())
{
    // Busy stays set while each slot is finished, so a removal inside a finish
    // (RemoveWhenComplete) frees the slot without re-sorting under the loop. The times are then
    // brought up to date once at the end.
    bBusy = true;
    for (int16_t i = 1; i <= kEventSlots; ++i) {
        (this->*pFinish)(i);
        if (SlotWalkLeftForNewFile(lFileCount, bBusy, pUpdate))
            return false;
    }
    bBusy = false;
    (this->*pUpdate)();
    return true;
}

void uFluvPlayer3::FinishedVolumeChangeEvent(int16_t Index)
{
    Log(QStringLiteral("Start FinishedVolumeChangeEvent(%1)").arg(Index), 5, kIndent);
    tyVolChangeEvent* pSlot = SlotToFinish(m_volumeEvents, Index, &tyVolChangeEvent::NotifiedEnd,
                                           QStringLiteral("Exit as already NotifiedEnd"),
                                           [this](const QString& strText) { Log(strText, 5, kOutdent); });
    if (!pSlot)
        return;
    tyVolChangeEvent& slot = *pSlot;
    // Taken before the handler runs, because the handler receives the slot itself and may change
    // its Reference.
    const int16_t reference = slot.Reference;
    const int32_t fileCount = m_lFileCount;
    // Marked before the emit, so a handler that re-enters the clock does not announce the same end
    // twice.
    slot.NotifiedEnd = kTrue;
    Log(QStringLiteral("Raise event VolumeChangeEndNotify(%1)").arg(reference));
    emit VolumeChangeEndNotifyEvent(slot);
    if (fileCount != m_lFileCount) {
        Log(QStringLiteral("Exit as file has changed"), 5, kOutdent);
        return;
    }
    // These flags are read after the handler, so a handler's edits to them take effect.
    if (slot.SetVolumePermanently)
        SetPlayVolume(slot.EndVolume);
    if (slot.RemoveWhenComplete)
        RemoveVolumeChangeEvent(reference);
    Log(QStringLiteral("Finish FinishedVolumeChangeEvent"), 5, kOutdent);
}

bool uFluvPlayer3::RunVolumeChanges()
{
    const int32_t fileCount = m_lFileCount;
    float target = -1;
    const float current = PlayVolume();
    const float pos = m_sSecondsPlayed;
    auto fileChanged = [this, fileCount] {
        return SlotWalkLeftForNewFile(fileCount, m_bVolumeEventsBusy, &uFluvPlayer3::UpdateVolumeChangeEventTimes);
    };
    // There are three cases: past the last change's end, between the first start and that end, and
    // before the first start. With no changes both times are -1, so any position of 0 or more
    // takes the first branch and ends at the stored volume.
    if (pos > m_sLastVolumeChangeEventTime) {
        // Slots are only finished when the position moved since the last run, so a paused clock
        // does not walk them again.
        if (pos != m_sLastSecondsPlayed &&
            !FinishEverySlot(fileCount, m_bVolumeEventsBusy, &uFluvPlayer3::FinishedVolumeChangeEvent,
                             &uFluvPlayer3::UpdateVolumeChangeEventTimes))
            return false;
        target = m_sStoredVolume;
    } else if (pos >= m_sFirstVolumeChangeEventTime) {
        m_bVolumeEventsBusy = true;
        for (int16_t i = 1; i <= kEventSlots; ++i) {
            // The handlers get this copy (see the signals). Every told flag is written to both the
            // copy and the slot, so the flag both persists and shows in what the handler sees.
            tyVolChangeEvent c = m_volumeEvents[i - 1];
            if (!c.Active)
                continue;
            // A change not yet reached is re-armed, so after a seek back its notices come again.
            if (pos < c.StartTime) {
                tyVolChangeEvent& slot = m_volumeEvents[i - 1];
                slot.NotifiedStart = slot.NotifiedEnd = slot.Notified = 0;
                continue;
            }
            if (!c.NotifiedStart) {
                m_volumeEvents[i - 1].NotifiedStart = c.NotifiedStart = kTrue;
                emit VolumeChangeStartNotifyEvent(c);
                if (fileChanged())
                    return false;
            }
            // A step, or a change whose end has passed, sets its end volume and is finished. This
            // is also why the division below never meets a zero duration.
            if (c.Duration == 0 || EndOf(c) <= pos) {
                target = c.EndVolume;
                FinishedVolumeChangeEvent(i);
                if (fileChanged())
                    return false;
                continue;
            }
            const float f = (pos - c.StartTime) / c.Duration;
            // This is a linear ramp. E.g. start 2 s, duration 4 s, 100 to 20, at 3 s: f = 0.25,
            // target = 100 - 80 * 0.25 = 80. Later slots overwrite target, so the latest-ending
            // change decides.
            target = c.StartVolume + (c.EndVolume - c.StartVolume) * f;
            if (c.NotifyVolume >= 0 && !c.Notified) {
                const bool falls = c.StartVolume > c.EndVolume;
                // The direction of travel decides the crossing test. E.g. falling 100 to 20 with
                // notify 50 fires once the target reaches 50, at 4.5 s in the example above.
                if ((falls && target <= c.NotifyVolume) || (!falls && target >= c.NotifyVolume)) {
                    m_volumeEvents[i - 1].Notified = c.Notified = kTrue;
                    emit VolumeChangeNotifyEvent(c);
                    if (fileChanged())
                        return false;
                }
            }
        }
        // Busy is cleared before the update so the times and sort order are recomputed after any
        // removals made during the walk.
        m_bVolumeEventsBusy = false;
        UpdateVolumeChangeEventTimes();
    } else {
        // Before the first change, every told flag is cleared, but only when the position moved,
        // so a seek back re-arms all changes.
        if (pos != m_sLastSecondsPlayed)
            for (tyVolChangeEvent& e : m_volumeEvents)
                e.Notified = e.NotifiedStart = e.NotifiedEnd = 0;
        target = m_sStoredVolume;
    }
    // The engine keeps the volume as a 16-bit word, so what it reads back is
    // within a word's step of what was set: that is no change to make again.
    m_bVolumeLeftByChange = target >= 0 && m_sFirstVolumeChangeEventTime < 0;
    if (target >= 0 && std::abs(target - current) > kVolumeTolerance) {
        SetAudioVolume(target);
        // Setting the volume is one more point after which a changed file count ends the run with
        // false.
        if (fileCount != m_lFileCount)
            return false;
    }
    return true;
}

// ---- position notifications -----------------------------------------------------

bool uFluvPlayer3::AddPositionNotifyEvent(tyPositionNotifyEvent& e)
{
    Log(QStringLiteral("Start AddPositionNotifyEvent:%1,").arg(e.Reference) + FloatText(e.Position) +
            QStringLiteral(",%1").arg(e.UserData),
        5, kIndent);
    if (!HasAudioFile(QStringLiteral("Exit as no File Object"), QStringLiteral("Exit as no File open"), kOutdent))
        return false;
    int slot = -1;
    for (int i = 0; i < kEventSlots; ++i) {
        const tyPositionNotifyEvent& s = m_positionEvents[i];
        if (slot < 0 && !s.Active)
            slot = i;
        // Both the reference and UserData must match to replace a slot; reference 0 always takes a
        // free slot.
        if (e.Reference != 0 && s.Active && s.Reference == e.Reference && s.UserData == e.UserData) {
            slot = i;
            break;
        }
    }
    if (slot < 0) {
        Log(QStringLiteral("Finish AddPositionNotifyEvent"), 5, kOutdent);
        return false;
    }
    // A position after AudioEnd is refused. One before AudioStart is moved up to AudioStart.
    if (e.Position > m_sAudioEnd) {
        Log(QStringLiteral("Exit as start is after AudioEnd"), 5, kOutdent);
        return false;
    }
    e.Active = kTrue;
    e.Position = float(std::clamp(double(e.Position), double(m_sAudioStart), double(m_sAudioEnd)));
    e.Notified = 0;
    m_positionEvents[slot] = e;
    // Position slots are not sorted, so a notification keeps the slot it was given here.
    UpdatePositionNotifyEventTimes();
    ScheduleClock();
    Log(QStringLiteral("Finish AddPositionNotifyEvent"), 5, kOutdent);
    return true;
}

bool uFluvPlayer3::RemovePositionNotifyEvent(int32_t Reference, int32_t UserData)
{
    Log(QStringLiteral("Start RemovePositionNotifyEvent:%1, %2").arg(Reference).arg(UserData), 5, kIndent);
    // Both the reference and UserData must match; only the first such slot is freed.
    const bool removed = ClearFirst(m_positionEvents, [&](const tyPositionNotifyEvent& e) {
        return e.Reference == Reference && e.UserData == UserData;
    });
    UpdatePositionNotifyEventTimes();
    Log(QStringLiteral("Finish RemovePositionNotifyEvent"), 5, kOutdent);
    return removed;
}

bool uFluvPlayer3::GetPositionNotifyEvent(int16_t ReferenceNumber, tyPositionNotifyEvent& PositionNotifyEvent) const
{
    return CopyActive(m_positionEvents, ReferenceNumber, PositionNotifyEvent);
}

void uFluvPlayer3::UpdatePositionNotifyEventTimes()
{
    // Skipped while the notification walk is busy; the walk recomputes the times when it ends.
    if (m_bNotifyEventsBusy)
        return;
    m_sFirstPositionNotifyEventTime = m_sLastPositionNotifyEventTime = -1;
    for (const tyPositionNotifyEvent& e : m_positionEvents) {
        if (m_sFirstPositionNotifyEventTime == -1 || e.Position < m_sFirstPositionNotifyEventTime)
            m_sFirstPositionNotifyEventTime = e.Position;
        if (e.Position > m_sLastPositionNotifyEventTime)
            m_sLastPositionNotifyEventTime = e.Position;
    }
}

void uFluvPlayer3::FinishedPositionNotifyEvent(int16_t Index)
{
    Log(QStringLiteral("Start FinishedPositionNotifyEvent(%1)").arg(Index), 5, kIndent);
    tyPositionNotifyEvent* pSlot = SlotToFinish(m_positionEvents, Index, &tyPositionNotifyEvent::Notified,
                                                QStringLiteral("Exit as already Notified"),
                                                [this](const QString& strText) { Log(strText, 5, kOutdent); });
    if (!pSlot)
        return;
    tyPositionNotifyEvent& slot = *pSlot;
    const int32_t fileCount = m_lFileCount;
    // Marked before the emit so a re-entering clock does not fire it twice. The handler gets the
    // slot itself and may change it.
    slot.Notified = kTrue;
    Log(QStringLiteral("Raise event PositionNotifyEndNotify(%1)").arg(slot.Reference));
    emit PositionNotifyEvent(slot);
    if (fileCount != m_lFileCount) {
        Log(QStringLiteral("Exit as file has changed"), 5, kOutdent);
        return;
    }
    Log(QStringLiteral("Finish FinishedPositionNotifyEvent"), 5, kOutdent);
}

bool uFluvPlayer3::RunPositionNotifies()
{
    const int32_t fileCount = m_lFileCount;
    const float pos = m_sSecondsPlayed;
    auto fileChanged = [this, fileCount] {
        return SlotWalkLeftForNewFile(fileCount, m_bNotifyEventsBusy, &uFluvPlayer3::UpdatePositionNotifyEventTimes);
    };
    // The three cases mirror RunVolumeChanges: past the last position, within the range, or before
    // the first position.
    if (pos > m_sLastPositionNotifyEventTime) {
        if (pos != m_sLastSecondsPlayed &&
            !FinishEverySlot(fileCount, m_bNotifyEventsBusy, &uFluvPlayer3::FinishedPositionNotifyEvent,
                             &uFluvPlayer3::UpdatePositionNotifyEventTimes))
            return false;
    } else if (pos >= m_sFirstPositionNotifyEventTime) {
        m_bNotifyEventsBusy = true;
        for (int16_t i = 1; i <= kEventSlots; ++i) {
            // Holding a reference to the slot across the handler is possible because position
            // slots never move.
            tyPositionNotifyEvent& slot = m_positionEvents[i - 1];
            if (!slot.Active)
                continue;
            if (pos >= slot.Position && !slot.Notified) {
                FinishedPositionNotifyEvent(i);
                if (fileChanged())
                    return false;
            }
            // A slot ahead of the position is re-armed, including one whose handler just moved its
            // Position past the clock.
            if (pos < slot.Position)
                slot.Notified = 0;
        }
        m_bNotifyEventsBusy = false;
        UpdatePositionNotifyEventTimes();
    } else if (pos != m_sLastSecondsPlayed) {
        for (tyPositionNotifyEvent& e : m_positionEvents)
            e.Notified = 0;
    }
    return true;
}

void uFluvPlayer3::ClearEventSlots()
{
    // All twenty slots are reset to their defaults, which marks them free and clears their told
    // flags.
    for (tyVolChangeEvent& e : m_volumeEvents)
        e = tyVolChangeEvent{};
    for (tyPositionNotifyEvent& e : m_positionEvents)
        e = tyPositionNotifyEvent{};
}

// ---- the clock's next appointment ---------------------------------------------------

void uFluvPlayer3::ScheduleClock()
{
    // Any earlier appointment is dropped first, so each early return leaves no timer pending.
    m_tmrDue.stop();
    if (!m_bIsPlaying || m_bAudioFinished || m_strAudioFileName.isEmpty() || !m_pEngine)
        return;
    const float pos = m_sSecondsPlayed;
    // The search starts at AudioEnd, so the play range's end is the latest appointment considered.
    float next = m_sAudioEnd;
    // Only times strictly after the clock's position count, and only if they beat the current
    // best.
    auto consider = [&next, pos](float t) {
        if (t > pos && t < next)
            next = t;
    };
    bool ramping = false;
    for (const tyVolChangeEvent& e : m_volumeEvents) {
        if (!e.Active)
            continue;
        if (!e.NotifiedStart)
            consider(e.StartTime);
        if (!e.NotifiedEnd)
            consider(EndOf(e));
        // A ramp is running when it has started, has not ended and has a nonzero duration.
        if (e.NotifiedStart && !e.NotifiedEnd && e.Duration > 0)
            ramping = true;
    }
    if (m_sFirstVolumeChangeEventTime >= 0)
        consider(m_sLastVolumeChangeEventTime + 1e-4f);
    for (const tyPositionNotifyEvent& e : m_positionEvents)
        if (e.Active && !e.Notified)
            consider(e.Position);
    // Nothing lies ahead, or the value is NaN, so no appointment is made.
    if (!(next > pos))
        return;
    // Seconds of engine time per second of file time.
    const double perFileSecond = (m_pEngine->Flags() & epffSupportsSpeedChange) ? 1.0 : double(m_sTimeStretchRatio);
    // Rounded up to whole milliseconds so the run lands at or after the moment. E.g. 0.02 s of
    // file time at ratio 1.25 gives 25 ms.
    double waitMs = std::ceil(double(next - pos) * perFileSecond * 1000.0);
    // Along a ramp the volume moves in steps of 10 ms rather than 50.
    if (ramping)
        waitMs = std::min(waitMs, 10.0);
    // The regular 50 ms timer already covers this; with a ramp the wait was capped at 10 ms, so a
    // ramp always gets an appointment.
    if (waitMs >= 50.0)
        return; // the regular clock run comes first
    // The wait is at least 1 ms, so a very near time still gets a timer.
    m_tmrDue.start(int(std::max(waitMs, 1.0)));
}
