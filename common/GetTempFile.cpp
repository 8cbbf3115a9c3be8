/*
 * Creates a new, empty, owner-only temporary file and returns its path. The folder is the given
 * one trimmed, or else the system temporary path. The name is up to three ASCII letters or digits
 * of the upper-cased module title, then four upper-case hexadecimal digits and the extension.
 * Numbers are tried from a random start, wrapping round, and the first name that exclusive
 * creation accepts is kept. An empty result means there is no folder, every name is taken, or
 * creation failed for a reason other than an existing file.
 */
#include "common/GetTempFile.h"

#include "common/DebugLog.h"
#include "common/ModuleIdentity.h"
#include "common/helpers/Prompter.h"
#include "common/helpers/StripFinalSlash.h"
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

QString GetTempFile(const QString& strFolder, const QString& strExtension)
{
    WriteDebug(QStringLiteral("Start GetTempFile"), 5, qdIndent);
    WriteDebug(QStringLiteral("Assign a string"), -1);

    QString folder = strFolder.trimmed();
    if (folder.isEmpty()) {
        WriteDebug(QStringLiteral("Get the user's temp path"), -1);
        folder = QDir::tempPath().trimmed();
        if (folder.isEmpty()) {
            // Reached only when both the given folder and the system temporary path are blank; the
            // number in the text is ENOENT.
            Prompter::Current().MessageBox(QStringLiteral("Error getting a temporary file name :") +
                                               QString::number(ENOENT),
                                           ModuleTitle(), Prompter::Icon::Critical, Prompter::Buttons::Ok);
            WriteDebug(QStringLiteral("End GetTempFile"), 5, qdOutdent);
            return QString();
        }
    }
    folder = StripFinalSlash(folder);

    WriteDebug(QStringLiteral("AlphaNum the app.title"), -1);
    // Only letters and digits, so the title can never add a path separator.
    QString prefix;
    for (QChar ch : ModuleTitle().toUpper())
        if (ch.isLetterOrNumber() && ch.unicode() < 128)
            prefix += ch;
    // At most three characters; a title with no ASCII letters or digits leaves the prefix empty,
    // and the name then starts with the hexadecimal digits.
    prefix = prefix.left(3);

    // Any capitalisation of TMP becomes upper-case TMP; other extensions are kept exactly as
    // given.
    const QString extension =
        strExtension.isEmpty() || strExtension.compare(QLatin1String("TMP"), Qt::CaseInsensitive) == 0
        ? QStringLiteral("TMP")
        : strExtension;

    WriteDebug(QStringLiteral("Call GetTempFilename"), -1);
    // The final name is created exclusively (O_EXCL, owner-only), so no other
    // process can have or take it between here and the caller's use.
    const quint32 start = QRandomGenerator::global()->bounded(0x10000u);
    QString name;
    for (quint32 i = 0; i < 0x10000u; ++i) {
        // Example: start 0xFFFE with i 3 gives 0x10001, masked to 0x0001, so the name part is
        // "0001" and the search wraps while keeping four digits.
        const quint32 number = (start + i) & 0xFFFFu;
        const QString candidate = folder + QLatin1Char('/') + prefix +
            QStringLiteral("%1").arg(number, 4, 16, QLatin1Char('0')).toUpper() + QLatin1Char('.') + extension;
        const int fd = ::open(QFile::encodeName(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            name = candidate;
            break;
        }
        // A failure other than an existing name, such as a missing folder or no permission, would
        // repeat for every number, so the search stops at once.
        if (errno != EEXIST)
            break;
    }
    if (name.isEmpty()) {
        WriteDebug(QStringLiteral("End GetTempFile"), 5, qdOutdent);
        return QString();
    }

    WriteDebug(QStringLiteral("Process the return"), -1);
    WriteDebug(QStringLiteral("End GetTempFile"), 5, qdOutdent);
    return name;
}
