// The public settings object: hosts read the engine settings through it, show
// the settings dialog and set the process-wide debug level. It holds no state
// of its own; creating one reads the settings from the store again.
#pragma once

#include "audio/base/FluvaneEnums.h"
#include "audio/base/FluvaneExport.h"
#include "audio/base/FluvaneObjectCount.h"
#include <cstdint>

class QWidget;

class QDFLUVANE_EXPORT cFluvSettings
{
public:
    cFluvSettings();

    // Shows the settings dialog modally (one dialog per thread; a call while
    // it is open brings it forward) and returns when it closes.
    void DisplaySettings(QWidget* pOwner = nullptr);
    bool FlushBuffers() const;
    int32_t SampleRate() const;
    int32_t Channels() const;
    enFadeMode FadeModePCM() const;
    int32_t PlayBufferLengthMS() const;
    int32_t TotalPlayBufferLengthMS() const;
    // The process debug level: 0 off, 5 normal, 10 detail, -1 everything.
    int32_t DebugMode() const;
    void SetDebugMode(int32_t lMode);

private:
    FluvaneObjectToken m_token;
};
