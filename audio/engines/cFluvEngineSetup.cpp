/*
 * Implements the checked setters and take-down helpers that the PCM play and record engines share.
 * Each engine builds a cFluvEngineSetup around its own log and warning functions and calls a
 * setter with a reference to its own member. The setter either stores the value or refuses it with
 * a warning and leaves the member unchanged. The release helpers detach the device watcher and the
 * mailbox and leave their deletion to the event loop. Deleting them later keeps them alive while
 * one of their own calls may still be running.
 */
#include "audio/engines/cFluvEngineSetup.h"

#include "audio/device/AudioDeviceWatcher.h"
#include "audio/engines/cFluvMailbox.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {
// Indent values passed to the engine log. A start line opens a nested block with kIndent, and the
// matching finish or exit line closes it with kOutdent.
constexpr int32_t kIndent = 1;
constexpr int32_t kOutdent = 2;

// Formats a flag for log lines as "True" or "False".
QString BoolText(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}
} // namespace

cFluvEngineSetup::cFluvEngineSetup(LogFunction log, WarnFunction warn) : m_log(std::move(log)), m_warn(std::move(warn))
{ }

// Accepts only 1 or 2. Any other value, such as 0 or 6, gets a warning and an exit line, and
// iChannels keeps its old value.
void cFluvEngineSetup::SetChannels(int16_t& iChannels, int16_t iNew) const
{
    m_log(QStringLiteral("Start Set Channels: %1").arg(iNew), 5, kIndent);
    if (iNew != 1 && iNew != 2) {
        m_warn(QStringLiteral("Invalid Channels Specified : \nMax = 2"));
        m_log(QStringLiteral("Exit as invalid Channels specified"), 5, kOutdent);
        return;
    }
    iChannels = iNew;
    m_log(QStringLiteral("Finish Set Channels"), 5, kOutdent);
}

// Accepts values from 1 to iMax inclusive. The play engine passes 250, so it refuses 0 with the
// "at least 1" warning and 251 with the "more than 250" warning. In both cases iCount is left as
// it was.
void cFluvEngineSetup::SetNumberWaveBuffers(int16_t& iCount, int16_t iNew, int16_t iMax) const
{
    m_log(QStringLiteral("Start Set NumberWaveBuffers: %1").arg(iNew), 5, kIndent);
    if (iNew < 1) {
        m_warn(QStringLiteral("You must have at least 1 Wave Buffer"));
        m_log(QStringLiteral("Exit as specified NumberWaveBuffers<1"), 5, kOutdent);
        return;
    }
    if (iNew > iMax) {
        m_warn(QStringLiteral("You cannot have more than %1 Wave Buffers").arg(iMax));
        m_log(QStringLiteral("Exit as specified NumberWaveBuffers>%1").arg(iMax), 5, kOutdent);
        return;
    }
    iCount = iNew;
    m_log(QStringLiteral("Finish Set NumberWaveBuffers"), 5, kOutdent);
}

// Accepts only the exact rates in kRates; nearby values are not rounded to them. For example,
// 96000 or 44000 is refused and the previous rate stays.
void cFluvEngineSetup::SetSampleRate(int32_t& lSampleRate, int32_t lNew) const
{
    m_log(QStringLiteral("Start SampleRate: %1").arg(lNew), 5, kIndent);
    static const int32_t kRates[] = {8000, 11025, 16000, 22050, 32000, 33075, 44100, 48000};
    if (std::find(std::begin(kRates), std::end(kRates), lNew) == std::end(kRates)) {
        m_warn(QStringLiteral("Invalid SampleRate Specified, must be 8000, 11025, 16000, 22050, 32000, 44100, 48000"));
        m_log(QStringLiteral("Exit as invalid samplerate"), 5, kOutdent);
        return;
    }
    lSampleRate = lNew;
    m_log(QStringLiteral("Finish SampleRate"), 5, kOutdent);
}

// Any length of 1 ms or more is stored, with no upper bound. Zero and negative values are refused.
void cFluvEngineSetup::SetWaveBufferLengthms(int32_t& lLength, int32_t lNew) const
{
    m_log(QStringLiteral("Start WaveBufferLengthms: %1").arg(lNew), 5, kIndent);
    if (lNew < 1) {
        m_warn(QStringLiteral("Invalid Buffer Length Specified"));
        m_log(QStringLiteral("Exit as invalid BufferLength specified"), 5, kOutdent);
        return;
    }
    lLength = lNew;
    m_log(QStringLiteral("Finish WaveBufferLengthms"), 5, kOutdent);
}

// Never refuses a value; the change is only logged.
void cFluvEngineSetup::SetReportErrors(bool& bReportErrors, bool bNew) const
{
    m_log(QStringLiteral("Start Set ReportErrors: ") + BoolText(bNew), 5, kIndent);
    bReportErrors = bNew;
    m_log(QStringLiteral("Finish Set ReportErrors"), 5, kOutdent);
}

// Calls store between the start and finish log lines, so the stored pointer changes inside that
// logged block. The flag only chooses the text the log shows.
void cFluvEngineSetup::SetCallBack(bool bCallBack, const std::function<void()>& store) const
{
    m_log(QStringLiteral("Start Set Callback: (") +
              (bCallBack ? QStringLiteral("<Callback>") : QStringLiteral("Nothing")) + QStringLiteral(")"),
          5, kIndent);
    store();
    m_log(QStringLiteral("Finish Set Callback"), 5, kOutdent);
}

// Detaches the watcher first so it makes no further calls. Then release() hands the object to Qt's
// deferred deletion and leaves pWatcher null. An empty pointer is a no-op, so calling this twice
// does no harm.
void cFluvEngineSetup::ReleaseWatcher(std::unique_ptr<AudioDeviceWatcher>& pWatcher)
{
    if (!pWatcher)
        return;
    pWatcher->Detach();
    pWatcher.release()->deleteLater();
}

// The steps run in a fixed order. First clearHandler cuts the mailbox from the engine, then Unload
// runs its logged steps. Last, deleteLater defers deletion until control is back in the event
// loop. Qt discards events still posted to the object once it is deleted. Every line is logged at
// level 5 with indent 0.
void cFluvEngineSetup::ReleaseMailbox(cFluvMailbox* pMailbox, const QString& strMailbox, const QString& strHandler,
                                      const std::function<void()>& clearHandler) const
{
    m_log(QStringLiteral("Set ") + strMailbox + QLatin1Char('.') + strHandler + QStringLiteral("=Nothing"), 5, 0);
    clearHandler();
    m_log(QStringLiteral("Unload ") + strMailbox, 5, 0);
    pMailbox->Unload();
    m_log(QStringLiteral("Set ") + strMailbox + QStringLiteral("=nothing"), 5, 0);
    pMailbox->deleteLater();
}
