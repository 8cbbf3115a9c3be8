/*
 * Turns a cDBInfo record into one line of named values and back, and reports each record's
 * creation and destruction to the module. Serialisation appends the fields one by one through
 * AddParameterValue. SetSerialisation reads each one back through GetParameterValue. Numeric texts
 * go through LeadingNumber, which reads only a leading decimal number with "." as the mark. The
 * float version is written by FloatText and read back as a double, then narrowed to float.
 */
#include "database/engine/cDBInfo.h"

#include "database/engine/DbModule.h"

#include "common/FormatIsoDateTime.h"
#include "common/GetParameterValue.h"
#include "common/helpers/cqdDateFunctions.h"
#include "common/helpers/cqdGeneralFunctions.h"

#include <cmath>
#include <cstdio>

namespace {
// The number at the start of a text ("." the only decimal mark; blanks before
// it skipped; 0 when none).
double LeadingNumber(const QString& strText)
{
    const QByteArray ba = strText.trimmed().toLatin1();
    qsizetype i = 0;
    // An optional sign comes first. The digits are counted from after the sign, so a lone "+" or
    // "-" gives 0.
    if (i < ba.size() && (ba[i] == '-' || ba[i] == '+'))
        ++i;
    const qsizetype lDigitsStart = i;
    while (i < ba.size() && ba[i] >= '0' && ba[i] <= '9')
        ++i;
    // The parse stops at the first character that is not part of a number. For example "12.5kg"
    // reads as 12.5 and "1e5" reads as 1, since an exponent is never read.
    if (i < ba.size() && ba[i] == '.') {
        ++i;
        while (i < ba.size() && ba[i] >= '0' && ba[i] <= '9')
            ++i;
    }
    // This rejects text with no digits at all, such as "abc" or ".". A text like "-.5" still
    // passes and gives -0.5.
    if (i == lDigitsStart || (i == lDigitsStart + 1 && ba[lDigitsStart] == '.'))
        return 0;
    bool bOk = false;
    const double d = QString::fromLatin1(ba.left(i)).toDouble(&bOk);
    return bOk ? d : 0;
}

// A 32-bit float in its shortest form of at most seven significant digits.
QString FloatText(float f)
{
    char sz[32];
    // The %g form drops trailing zeros. For example 1.1f, which is stored as 1.10000002, rounds at
    // seven digits to "1.1".
    std::snprintf(sz, sizeof(sz), "%.7g", double(f));
    return QString::fromLatin1(sz);
}

QString Field(const QString& strText, const char* szKey)
{
    return GetParameterValue(strText, QLatin1String(szKey), QStringLiteral("="), true, QStringLiteral(" "));
}
} // namespace

cDBInfo::cDBInfo()
{
    DbObjectCreated();
}

// Copying also reports a created object, so that each destructor's DbObjectDestroyed has a
// matching DbObjectCreated.
cDBInfo::cDBInfo(const cDBInfo& other)
    : DBLocation(other.DBLocation), DBConnect(other.DBConnect), DBName(other.DBName), DBFilename(other.DBFilename),
      Description(other.Description), DBVersion(other.DBVersion), QDRVersion(other.QDRVersion),
      QDRDBType(other.QDRDBType), LastAccessed(other.LastAccessed), LastAccessedSoftware(other.LastAccessedSoftware),
      LastBackup(other.LastBackup), ISSqlServer(other.ISSqlServer)
{
    DbObjectCreated();
}

cDBInfo::~cDBInfo()
{
    DbObjectDestroyed();
}

QString cDBInfo::Serialisation() const
{
    QString str;
    auto add = [&str](const char* szKey, const QString& strValue) {
        str = qdGeneralFunctions.AddParameterValue(str, QLatin1String(szKey), strValue, QStringLiteral("="), 1,
                                                   QStringLiteral(" "));
    };
    add("DBLocation", DBLocation);
    add("DBConnect", DBConnect);
    add("DBName", DBName);
    add("DBFileName", DBFilename);
    add("description", Description);
    add("DBVersion", DBVersion);
    // The type is written as its plain integer value, for example "11".
    add("QDRDBType", QString::number(int32_t(QDRDBType)));
    add("QDRVersion", FloatText(QDRVersion));
    // LastAccessed is held as an OLE date but goes to text through a serial date.
    add("LastAccessed", FormatIsoDateTime(qdDateFunctions.OleDateToSerialDate(LastAccessed)));
    add("LastAccessedSoftware", LastAccessedSoftware);
    add("LastBackup", LastBackup);
    add("ISSqlServer", ISSqlServer ? QStringLiteral("1") : QStringLiteral("0"));
    return str;
}

void cDBInfo::SetSerialisation(const QString& strText)
{
    DBLocation = Field(strText, "DBLocation");
    DBConnect = Field(strText, "DBConnect");
    DBName = Field(strText, "DBName");
    DBFilename = Field(strText, "DBFileName");
    Description = Field(strText, "description");
    DBVersion = Field(strText, "DBVersion");
    // Halves go to the even neighbour.
    QDRDBType = enDatabaseType(int32_t(std::nearbyint(LeadingNumber(Field(strText, "QDRDBType")))));
    const double dVersion = LeadingNumber(Field(strText, "QDRVersion"));
    // A missing, zero or negative version is stored as 0. For example "-2" gives 0.
    QDRVersion = dVersion > 0 ? float(dVersion) : 0.0f;
    const SerialDate sd = qdDateFunctions.TextToSerialDate(Field(strText, "LastAccessed"));
    // If the parsed date is not positive, LastAccessed stays 0, the zero date.
    LastAccessed = sd.Date > 0 ? qdDateFunctions.SerialDateToOleDate(sd) : 0;
    LastAccessedSoftware = Field(strText, "LastAccessedSoftware");
    LastBackup = Field(strText, "LastBackup");
    // Any nonzero leading number sets the flag, for example "1" or "2". Text that does not start
    // with a number clears it.
    ISSqlServer = LeadingNumber(Field(strText, "ISSqlServer")) != 0;
}
