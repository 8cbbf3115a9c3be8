/*
 * Starts a system-information program through an IProgramStarter, so the starter can be replaced.
 * The configured command is tried first, then each known program on the search path in order. The
 * first successful start ends the search, and the warning box appears only when every attempt
 * fails.
 */
#include "common/about/SystemInformation.h"

#include "common/DebugLog.h"
#include "common/ModuleIdentity.h"
#include "common/about/IProgramStarter.h"
#include "common/helpers/Prompter.h"
#include "common/helpers/qdHelpers.h"

#include <QProcess>

QStringList SystemInformation::KnownPrograms()
{
    return {QStringLiteral("hardinfo2"), QStringLiteral("hardinfo"), QStringLiteral("kinfocenter"),
            QStringLiteral("lshw-gtk"), QStringLiteral("gnome-system-monitor")};
}

bool SystemInformation::Start(IProgramStarter& Starter)
{
    const QString strCommand = qdSettingsFunctions
                                   .ReadRegistryString(hkLocalMachine, QString::fromLatin1(RegistryKey),
                                                       QString::fromLatin1(CommandValue), QString())
                                   .trimmed();
    if (!strCommand.isEmpty()) {
        // splitCommand honours quotes, so a quoted path containing spaces stays one word; the
        // first word is the program and the rest are its arguments.
        QStringList parts = QProcess::splitCommand(strCommand);
        if (!parts.isEmpty()) {
            const QString strProgram = parts.takeFirst();
            if (Starter.IsExecutable(strProgram) && Starter.StartDetached(strProgram, parts))
                return true;
            // Only logged; the known programs are still tried afterwards.
            WriteDebug(
                QStringLiteral("The configured system-information program '%1' could not be started").arg(strProgram));
        }
    }
    for (const QString& strName : KnownPrograms()) {
        const QString strPath = Starter.FindExecutable(strName);
        // A program not on the search path gives an empty path and is skipped; a found program
        // that fails to start moves the search on to the next.
        if (!strPath.isEmpty() && Starter.StartDetached(strPath, {}))
            return true;
    }
    Prompter::Current().MessageBox(QString::fromLatin1(UnavailableText), ModuleTitle(), Prompter::Icon::Warning,
                                   Prompter::Buttons::Ok);
    return false;
}
