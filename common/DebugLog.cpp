/*
 * Writes the debug log. WriteDebug drops messages above the process level held by
 * qdGeneralFunctions and tracks a per-thread indent. It picks a folder from the helper path, then
 * from the registry once per thread, then from the QuendraPaths default. It then appends a
 * time-stamped line to a per-module, per-day file. InitDebugLevel sets that level and routes the
 * helper objects' log messages into WriteDebug; SinkGuard withdraws that route at static
 * destruction. The clock can be replaced for tests.
 */
#include "common/DebugLog.h"

#include "common/CommandLine.h"
#include "common/ModuleIdentity.h"
#include "common/helpers/Prompter.h"
#include "common/helpers/QuendraPaths.h"
#include "common/helpers/cqdFileFunctions.h"
#include "common/helpers/cqdGeneralFunctions.h"
#include "common/helpers/cqdSettingsFunctions.h"
#include "common/helpers/cqdSystemFunctions.h"
#include <QCoreApplication>
#include <QFile>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {

const QString kQuendraKey = QStringLiteral("SOFTWARE\\Quendra");

// Per thread, as each creating thread of a library has its own module state.
thread_local int32_t t_lIndentDepth = 0;
// Stops a missing registry value from being read again on every line of this thread;
// ResetDebugLogState clears it.
thread_local bool t_bFolderLookedUp = false;

std::mutex g_clockMutex;
// Empty means the system clock; access goes through g_clockMutex because tests may swap it while
// other threads write.
std::function<QDateTime()> g_fnClock;

QDateTime Now()
{
    std::lock_guard<std::mutex> lock(g_clockMutex);
    return g_fnClock ? g_fnClock() : QDateTime::currentDateTime();
}

QString Two(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Removes this module's log sink from the helper objects when the module goes away.
struct SinkGuard
{
    ~SinkGuard() { qdGeneralFunctions.ClearLogSink(this); }
};
// Its address is the owner key passed both to SetLogSink and to ClearLogSink.
SinkGuard g_sinkGuard;

void InstallLogSink()
{
    qdGeneralFunctions.SetLogSink([](const QString& str) { WriteDebug(str, dbmStandard, qdNone); }, &g_sinkGuard, true);
}

QString DebugFolder()
{
    QString folder = qdGeneralFunctions.DebugPath();
    // Only when the helper has no path: a stored value gets a trailing "/" and becomes the
    // helper's path for every later call.
    if (folder.isEmpty() && !t_bFolderLookedUp) {
        t_bFolderLookedUp = true;
        QString stored =
            qdSettingsFunctions.ReadRegistryString(hkLocalMachine, kQuendraKey, QStringLiteral("DebugPath"), QString());
        if (!stored.isEmpty()) {
            if (!stored.endsWith(QLatin1Char('/')))
                stored += QLatin1Char('/');
            qdGeneralFunctions.SetDebugPath(stored);
            folder = stored;
        }
    }
    if (folder.isEmpty())
        folder = QuendraPaths::DebugFolder() + QLatin1Char('/');
    return folder;
}

} // namespace

void WriteDebug(const QString& strMessage, int32_t lLevel, int32_t lIndent)
{
    const int32_t lProcessLevel = qdGeneralFunctions.DebugMode();
    // Level 0 disables the log and -1 passes every message. Otherwise a message above the process
    // level is dropped, so a process at 5 drops level-10 lines.
    if (lProcessLevel == 0)
        return;
    if (lProcessLevel != -1) {
        const int32_t lMessageLevel = lLevel == -1 ? 5 : lLevel;
        if (lMessageLevel > lProcessLevel)
            return;
    }
    // Outdent happens before writing and indent after writing, at the end, so opening and closing
    // lines sit at the outer depth. The depth never goes below 0.
    if (lIndent == qdOutdent) {
        if (--t_lIndentDepth < 0)
            t_lIndentDepth = 0;
    } else if (lIndent == qdResetIndent) {
        t_lIndentDepth = 0;
    }

    const QString folder = DebugFolder();
    if (!qdFileFunctions.CreateFolder(folder)) {
        // Once per process: a missing folder would otherwise raise a box per line.
        if (qdGeneralFunctions.ClaimDebugFolderWarning())
            Prompter::Current().MessageBox(QStringLiteral("The Debug Files folder could not be created in '") + folder +
                                               QStringLiteral("'!"),
                                           ModuleTitle(), Prompter::Icon::Warning, Prompter::Buttons::Ok, false);
        return;
    }

    const QDateTime now = Now();
    const QTime t = now.time();
    QString line = Two(t.hour()) + QLatin1Char(':') + Two(t.minute()) + QLatin1Char(':') + Two(t.second());
    if (ModuleHundredths())
        line += QLatin1Char('.') + Two(t.msec() / 10);
    // At detail level 10 or more, two 10-wide memory columns are added, but only when the version
    // info reports platform id 2.
    if (lProcessLevel >= 10) {
        OSVersionInfo vi;
        qdSystemFunctions.GetVersionInfo(vi);
        if (vi.PlatformId == 2) {
            int32_t lWorkingSet = 0, lPageFile = 0;
            GetMemoryUsage(lWorkingSet, lPageFile);
            line += QLatin1Char(' ') + qdGeneralFunctions.PadLeft(QString::number(lWorkingSet), 10) + QLatin1Char(' ') +
                qdGeneralFunctions.PadLeft(QString::number(lPageFile), 10);
        }
    }
    line += QString(4 * t_lIndentDepth, QLatin1Char(' ')) + QLatin1Char(' ') + strMessage;

    // The date in the name comes from the same clock as the time stamp, so a new file starts each
    // day and a replaced clock picks the file.
    const QString file = folder + ModuleFileName() + QLatin1Char('.') +
        now.date().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".log");
    const QByteArray ba = line.toUtf8() + "\r\n";
    // Opened and closed per line with O_APPEND, so each line lands at the current end. An open or
    // write failure is silently dropped.
    const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) {
        [[maybe_unused]] const ssize_t n = ::write(fd, ba.constData(), static_cast<size_t>(ba.size()));
        ::close(fd);
    }

    if (lIndent == qdIndent)
        ++t_lIndentDepth;
}

void InitDebugLevel()
{
    qdGeneralFunctions.SetApp(QCoreApplication::instance());
    InstallLogSink();
    // A level already set, by an earlier call or a caller, is kept and the command line is not
    // consulted.
    if (qdGeneralFunctions.DebugMode() != 0)
        return;
    const QString strCommandLine = CommandLine();
    int32_t lLevel = 0;
    // A value of MAX, or any unknown value including none, gives 10; NORMAL or MEDIUM gives 5;
    // NONE or OFF gives 0. The value is upper-cased first, so "/debug=normal" gives 5.
    if (HasSwitch(strCommandLine, QStringLiteral("/DEBUG"))) {
        // The value of that same switch: a "/DEBUG=" inside a quoted value of
        // another switch is no switch.
        const QString value = SwitchValue(strCommandLine, QStringLiteral("/DEBUG")).trimmed().toUpper();
        if (value == QLatin1String("MAX"))
            lLevel = 10;
        else if (value == QLatin1String("NORMAL") || value == QLatin1String("MEDIUM"))
            lLevel = 5;
        else if (value == QLatin1String("NONE") || value == QLatin1String("OFF"))
            lLevel = 0;
        else
            lLevel = 10;
    } else {
        // Without the switch the machine value "DebugMode" is used, 0 when it is absent.
        lLevel = qdSettingsFunctions.ReadRegistryLong(hkLocalMachine, kQuendraKey, QStringLiteral("DebugMode"), 0);
    }
    qdGeneralFunctions.SetDebugMode(lLevel);
}

void GetMemoryUsage(int32_t& lWorkingSet, int32_t& lPageFile)
{
    int64_t ws = 0, pf = 0;
    if (!qdSystemFunctions.GetProcessMemory(&ws, &pf)) {
        lWorkingSet = 0;
        lPageFile = 0;
        return;
    }
    // Saturates rather than wrapping, so a 5 GB working set reads as INT32_MAX.
    lWorkingSet = static_cast<int32_t>(qMin<int64_t>(ws, INT32_MAX));
    lPageFile = static_cast<int32_t>(qMin<int64_t>(pf, INT32_MAX));
}

int32_t DebugIndentDepth()
{
    return t_lIndentDepth;
}

void SetDebugLogClock(std::function<QDateTime()> fnClock)
{
    std::lock_guard<std::mutex> lock(g_clockMutex);
    g_fnClock = std::move(fnClock);
}

// Affects only the calling thread's indent and folder flag.
void ResetDebugLogState()
{
    t_lIndentDepth = 0;
    t_bFolderLookedUp = false;
}
