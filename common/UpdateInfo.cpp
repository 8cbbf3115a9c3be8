#include "common/UpdateInfo.h"

#include "common/FormatIsoDateTime.h"
#include "common/helpers/cqdDateFunctions.h"
#include "common/helpers/cqdFileFunctions.h"
#include "common/helpers/cqdSettingsFunctions.h"
#include <QLocale>

namespace {

const QString kValueName = QStringLiteral("UpdateInformationFileDateUTC");

// The file's local modification time; invalid when the file is missing.
QDateTime FileDate(const QString& strFile)
{
    FileTimes times;
    if (!qdFileFunctions.FileExists(strFile) || !qdFileFunctions.GetFileTimes(strFile, times))
        return QDateTime();
    return qdDateFunctions.FileTimeToDate(times.Modified);
}

// The UTC text that MarkUpdateInfoRead stores for a local file time.
QString StoredTextOf(const QDateTime& dtLocal)
{
    return FormatIsoDateTime(qdDateFunctions.DateToSerialDate(qdDateFunctions.LocalToUTC(dtLocal)));
}

// A date-time in the computer's own date format, as older versions stored it.
QDateTime LocalFormatDate(const QString& strText)
{
    const QLocale locale = QLocale::system();
    for (QLocale::FormatType type : {QLocale::ShortFormat, QLocale::LongFormat}) {
        QDateTime dt = locale.toDateTime(strText, type);
        if (dt.isValid())
            return dt;
        const QDate d = locale.toDate(strText, type);
        if (d.isValid())
            return QDateTime(d, QTime(0, 0), Qt::LocalTime);
    }
    return QDateTime();
}

} // namespace

bool IsUpdateInfoNew(const QString& strFile, const QString& strRegistryKey)
{
    const QDateTime fileDate = FileDate(strFile);
    if (!fileDate.isValid())
        return false;
    const QString stored =
        qdSettingsFunctions.ReadRegistryString(hkCurrentUser, strRegistryKey, kValueName, QString()).trimmed();
    if (stored.isEmpty())
        return true;

    // The text form (universal time) is what MarkUpdateInfoRead stores. Both
    // sides are compared in that form, so a file that was marked read compares
    // equal to the hundredth whatever the file system's finer time stamp.
    const SerialDate last = qdDateFunctions.TextToSerialDate(stored);
    if (last.Date > 0) {
        const SerialDate file = qdDateFunctions.TextToSerialDate(StoredTextOf(fileDate));
        return qdDateFunctions.IsLater(file, last);
    }
    const QDateTime localForm = LocalFormatDate(stored);
    if (localForm.isValid())
        return fileDate > localForm;
    return true;
}

void MarkUpdateInfoRead(const QString& strFile, const QString& strRegistryKey)
{
    const QDateTime fileDate = FileDate(strFile);
    if (!fileDate.isValid())
        return;
    qdSettingsFunctions.WriteRegistryString(hkCurrentUser, strRegistryKey, kValueName, StoredTextOf(fileDate));
}
