/*
 * Exposes the engine settings held by the module, the settings dialog and the shared debug level.
 * The constructor rereads the settings, and each getter reads the current in-memory copy.
 */
#include "audio/module/cFluvSettings.h"

#include "audio/base/Fluvane3_FN.h"
#include "audio/base/FluvaneModule.h"
#include "common/helpers/cqdGeneralFunctions.h"
#include "audio/module/frmSettings.h"

#include <QPointer>

namespace {
// One dialog pointer per thread. QPointer turns null when the dialog is destroyed, so the next
// call opens a new one.
thread_local QPointer<frmSettings> t_dialog;
}

cFluvSettings::cFluvSettings()
{
    EnsureFluvaneIdentity();
    ReadEngineSettings();
}

void cFluvSettings::DisplaySettings(QWidget* pOwner)
{
    if (t_dialog) {
        t_dialog->raise();
        t_dialog->activateWindow();
        return;
    }
    // The dialog lives on this stack frame for as long as exec runs. The guarded pointer is
    // cleared when it goes out of scope.
    frmSettings dialog(pOwner);
    t_dialog = &dialog;
    dialog.exec();
}

bool cFluvSettings::FlushBuffers() const
{
    return EngineSettings().FlushBuffers;
}
int32_t cFluvSettings::SampleRate() const
{
    return EngineSettings().SampleRate;
}
int32_t cFluvSettings::Channels() const
{
    return EngineSettings().Channels;
}
enFadeMode cFluvSettings::FadeModePCM() const
{
    return enFadeMode(EngineSettings().FadeModePCM);
}
int32_t cFluvSettings::PlayBufferLengthMS() const
{
    return GetPlayBufferLengthMS();
}
int32_t cFluvSettings::TotalPlayBufferLengthMS() const
{
    return GetTotalPlayBufferLengthMS();
}
int32_t cFluvSettings::DebugMode() const
{
    return qdGeneralFunctions.DebugMode();
}
void cFluvSettings::SetDebugMode(int32_t lMode)
{
    qdGeneralFunctions.SetDebugMode(lMode);
}
