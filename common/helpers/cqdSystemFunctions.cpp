/*
 * Gets system facts directly from the operating system: the host name from gethostname, the kernel
 * release from uname, and this process's memory figures from /proc/self/status. Each function
 * stands alone and shares no state.
 */
#include "common/helpers/cqdSystemFunctions.h"

#include <QFile>
#include <QRegularExpression>
#include <sys/utsname.h>
#include <unistd.h>

cqdSystemFunctions qdSystemFunctions;

QString cqdSystemFunctions::ComputerName() const
{
    char buffer[256] = {};
    // One byte is held back from gethostname, so the zero-filled buffer still ends in a NUL even
    // when the name is cut short.
    if (::gethostname(buffer, sizeof buffer - 1) != 0)
        return QString();
    QString name = QString::fromLocal8Bit(buffer);
    const int dot = name.indexOf(QLatin1Char('.'));
    // Only the part before the first dot is kept, so "studio.lan" gives "studio"; a name with no
    // dot, or one starting with a dot, is returned whole.
    return dot > 0 ? name.left(dot) : name;
}

bool cqdSystemFunctions::GetVersionInfo(OSVersionInfo& viInfo) const
{
    // The record is reset first, so after a failure or an unmatched release the numbers stay 0 and
    // PlatformId stays 2.
    viInfo = OSVersionInfo();
    struct utsname u;
    if (::uname(&u) != 0)
        return false;
    viInfo.ServicePack = QString::fromLocal8Bit(u.release);
    // For a release such as "6.8.0-45-generic" this gives 6, 8 and 0; with no third field
    // captured(3) is empty and BuildNumber becomes 0.
    static const QRegularExpression re(QStringLiteral("^(\\d+)\\.(\\d+)(?:\\.(\\d+))?"));
    const QRegularExpressionMatch m = re.match(viInfo.ServicePack);
    if (m.hasMatch()) {
        viInfo.MajorVersion = m.captured(1).toInt();
        viInfo.MinorVersion = m.captured(2).toInt();
        viInfo.BuildNumber = m.captured(3).toInt();
    }
    return true;
}

bool cqdSystemFunctions::GetProcessMemory(int64_t* plWorkingSet, int64_t* plPageFile) const
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    int64_t rss = -1, data = -1;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray& line : lines) {
        // Lines like "VmRSS:     1234 kB".
        auto kib = [&line](const char* pszName) -> int64_t {
            const QByteArray rest = line.mid(static_cast<int>(qstrlen(pszName))).trimmed();
            // The first number after the label is read as kB and turned into bytes: "VmRSS:   1234
            // kB" gives 1234 * 1024 = 1263616.
            return rest.left(rest.indexOf(' ')).toLongLong() * 1024;
        };
        if (line.startsWith("VmRSS:"))
            rss = kib("VmRSS:");
        else if (line.startsWith("VmData:"))
            data = kib("VmData:");
    }
    // If either line is missing, false is returned and neither output is written; a null output
    // pointer is simply skipped.
    if (rss < 0 || data < 0)
        return false;
    if (plWorkingSet)
        *plWorkingSet = rss;
    if (plPageFile)
        *plPageFile = data;
    return true;
}
