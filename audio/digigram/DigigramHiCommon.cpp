#include "audio/digigram/DigigramHiCommon.h"

#include "audio/digigram/DigigramDriver.h"
#include "audio/digigram/DigigramPipePool.h"

#include "audio/base/Fluvane3_FN.h"
#include "audio/base/FluvaneModule.h"
#include "common/helpers/Prompter.h"

bool LoadDigigramDriver(const bool& bSilent)
{
    DigigramDriver& driver = CurrentDigigramDriver();
    QString why;
    // A binding to a backend no longer configured is dropped first (while no
    // pipe of it is in use), so the answer is about the library the settings
    // name now.
    if (driver.IsLoaded() && driver.LibraryPath() != DigigramDriverPath() && DigigramPoolSize() == 0)
        driver.Forget();
    if (driver.Load(&why))
        return true;
    const QString path = DigigramDriverPath();
    EngineLog(QStringLiteral("DHPlay"), 0, QStringLiteral("Digigram driver not loaded (%1): %2").arg(path, why));
    if (!bSilent)
        Prompter::Current().MessageBox(QStringLiteral("The Digigram Driver Library '") + path +
                                           QStringLiteral("' could not be loaded!"),
                                       FluvaneAppTitle(), Prompter::Icon::Warning, Prompter::Buttons::Ok, false);
    return false;
}

void FreeDigigramDriver()
{
    // Nothing to do: the library stays bound for the engines of this thread
    // (a backend may have notices queued on the event loop).
}
