// What the two PCM engines (play and record) share in their set-up and
// take-down: the checked setters and letting the mailbox go. Every line and
// warning goes through the engine's own log (its tag and reference) and its
// own warning box, so each engine's debug log reads as before.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class AudioDeviceWatcher;
class cFluvMailbox;

class cFluvEngineSetup
{
public:
    using LogFunction = std::function<void(const QString& strText, int32_t lLevel, int32_t lIndent)>;
    using WarnFunction = std::function<void(const QString& strText)>;

    cFluvEngineSetup(LogFunction log, WarnFunction warn);

    // Each setter logs its start and then either refuses the value, with a
    // warning and an exit line, or stores it in the engine's member and
    // logs its finish.
    void SetChannels(int16_t& iChannels, int16_t iNew) const;
    void SetNumberWaveBuffers(int16_t& iCount, int16_t iNew, int16_t iMax) const;
    void SetSampleRate(int32_t& lSampleRate, int32_t lNew) const;
    void SetWaveBufferLengthms(int32_t& lLength, int32_t lNew) const;
    void SetReportErrors(bool& bReportErrors, bool bNew) const;
    // Logs the change of the engine's callback around store, which sets it;
    // bCallBack: whether there is one now.
    void SetCallBack(bool bCallBack, const std::function<void()>& store) const;

    // Lets the engine's mailbox go: clearHandler cuts it from the engine, it
    // unloads, and the object itself goes once the event loop is back (the
    // engine may end inside one of its own notices). strMailbox and
    // strHandler are the names the log lines give them.
    void ReleaseMailbox(cFluvMailbox* pMailbox, const QString& strMailbox, const QString& strHandler,
                        const std::function<void()>& clearHandler) const;

    // Stops the device watcher, if any; the owner may end the device from
    // inside the watcher's own call (a failure reported from it), so the
    // watcher goes once that call is over.
    static void ReleaseWatcher(std::unique_ptr<AudioDeviceWatcher>& pWatcher);

private:
    LogFunction m_log;
    WarnFunction m_warn;
};
