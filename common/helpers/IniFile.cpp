#include "common/helpers/IniFile.h"

#include "common/helpers/TextCodec.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <utility>

namespace {

// The file as lines, with what a rewrite must keep.
struct IniText
{
    QStringList lines;
    QString lineEnd = QStringLiteral("\n");
    bool bom = false;
    bool exists = false;
};

IniText Load(const QString& strFile)
{
    IniText t;
    QFile f(strFile);
    if (!f.open(QIODevice::ReadOnly))
        return t;
    const QByteArray ba = f.readAll();
    t.exists = true;
    t.bom = ba.startsWith("\xEF\xBB\xBF");
    const QString str = TextCodec::DecodeFileText(ba);
    if (str.contains(QStringLiteral("\r\n")))
        t.lineEnd = QStringLiteral("\r\n");
    QString s = str;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.lines = s.split(QLatin1Char('\n'));
    // A final line end leaves one empty piece that is no line of the file.
    if (!t.lines.isEmpty() && t.lines.last().isEmpty())
        t.lines.removeLast();
    return t;
}

bool Save(const QString& strFile, const IniText& t)
{
    const QFileInfo fi(strFile);
    if (!fi.absoluteDir().exists() && !QDir().mkpath(fi.absolutePath()))
        return false;
    QSaveFile f(strFile);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray ba;
    if (t.bom)
        ba.append("\xEF\xBB\xBF");
    for (const QString& line : t.lines) {
        ba.append(line.toUtf8());
        ba.append(t.lineEnd.toLatin1());
    }
    if (f.write(ba) != ba.size())
        return false;
    return f.commit();
}

bool IsComment(const QString& strTrimmed)
{
    return strTrimmed.startsWith(QLatin1Char(';')) || strTrimmed.startsWith(QLatin1Char('#'));
}

// The section name of a header line, or a null text when the line is none.
QString SectionOf(const QString& strLine)
{
    const QString t = strLine.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return QString();
    int end = t.indexOf(QLatin1Char(']'));
    QString name = (end < 0 ? t.mid(1) : t.mid(1, end - 1)).trimmed();
    if (name.isNull())
        name = QLatin1String("");
    return name;
}

// Key and value of an entry line; false for blank lines, comments and headers.
bool EntryOf(const QString& strLine, QString* pstrKey, QString* pstrValue)
{
    const QString t = strLine.trimmed();
    if (t.isEmpty() || IsComment(t) || t.startsWith(QLatin1Char('[')))
        return false;
    const int eq = t.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    *pstrKey = t.left(eq).trimmed();
    *pstrValue = t.mid(eq + 1).trimmed();
    return true;
}

// [first, last] line index range of the section body; header index in *pHeader.
// Returns false when the section is missing.
bool FindSection(const IniText& t, const QString& strSection, int* pHeader, int* pEnd)
{
    for (int i = 0; i < t.lines.size(); ++i) {
        const QString name = SectionOf(t.lines[i]);
        if (!name.isNull() && name.compare(strSection.trimmed(), Qt::CaseInsensitive) == 0) {
            int j = i + 1;
            while (j < t.lines.size() && SectionOf(t.lines[j]).isNull())
                ++j;
            *pHeader = i;
            *pEnd = j; // one past the last line of the body
            return true;
        }
    }
    return false;
}

int FindKey(const IniText& t, int header, int end, const QString& strKey)
{
    for (int i = header + 1; i < end; ++i) {
        QString k, v;
        if (EntryOf(t.lines[i], &k, &v) && k.compare(strKey.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool HasLineBreak(const QString& str)
{
    return str.contains(QLatin1Char('\n')) || str.contains(QLatin1Char('\r'));
}

bool ValidNames(const QString& strSection, const QString& strKey)
{
    const QString k = strKey.trimmed();
    if (HasLineBreak(strSection) || strSection.contains(QLatin1Char(']')))
        return false;
    if (k.isEmpty() || HasLineBreak(k) || k.contains(QLatin1Char('=')) || k.startsWith(QLatin1Char('[')) ||
        IsComment(k))
        return false;
    return true;
}

// Deletes the lines [first, last) that fnRange picks in the section and
// rewrites the file; a missing file or section, or a first line below 0,
// leaves nothing to delete. A file that exists but cannot be read fails.
template <typename Range> bool DeleteLines(const QString& strFile, const QString& strSection, Range fnRange)
{
    IniText t = Load(strFile);
    if (!t.exists)
        return !QFileInfo::exists(strFile);
    int header = 0, end = 0;
    if (!FindSection(t, strSection, &header, &end))
        return true;
    const auto [first, last] = fnRange(t, header, end);
    if (first < 0)
        return true;
    t.lines.erase(t.lines.begin() + first, t.lines.begin() + last);
    return Save(strFile, t);
}

} // namespace

QString IniFile::ReadString(const QString& strFile, const QString& strSection, const QString& strKey,
                            const QString& strDefault)
{
    const IniText t = Load(strFile);
    int header = 0, end = 0;
    if (!t.exists || !FindSection(t, strSection, &header, &end))
        return strDefault;
    const int i = FindKey(t, header, end, strKey);
    if (i < 0)
        return strDefault;
    QString k, v;
    EntryOf(t.lines[i], &k, &v);
    return v;
}

bool IniFile::WriteString(const QString& strFile, const QString& strSection, const QString& strKey,
                          const QString& strValue)
{
    if (!ValidNames(strSection, strKey) || HasLineBreak(strValue))
        return false;
    IniText t = Load(strFile);
    if (!t.exists && QFileInfo::exists(strFile))
        return false; // present but unreadable: never overwrite it blindly
    int header = 0, end = 0;
    if (!FindSection(t, strSection, &header, &end)) {
        if (!t.lines.isEmpty() && !t.lines.last().trimmed().isEmpty())
            t.lines.append(QString());
        t.lines.append(QLatin1Char('[') + strSection.trimmed() + QLatin1Char(']'));
        t.lines.append(strKey.trimmed() + QLatin1Char('=') + strValue);
        return Save(strFile, t);
    }
    const int i = FindKey(t, header, end, strKey);
    if (i >= 0) {
        QString k, v;
        EntryOf(t.lines[i], &k, &v);
        t.lines[i] = k + QLatin1Char('=') + strValue;
        return Save(strFile, t);
    }
    // New key: after the last non-blank line of the section body.
    int at = end;
    while (at > header + 1 && t.lines[at - 1].trimmed().isEmpty())
        --at;
    t.lines.insert(at, strKey.trimmed() + QLatin1Char('=') + strValue);
    return Save(strFile, t);
}

bool IniFile::DeleteKey(const QString& strFile, const QString& strSection, const QString& strKey)
{
    return DeleteLines(strFile, strSection, [&strKey](const IniText& t, int header, int end) {
        const int i = FindKey(t, header, end, strKey);
        return std::pair(i, i + 1);
    });
}

bool IniFile::DeleteSection(const QString& strFile, const QString& strSection)
{
    return DeleteLines(strFile, strSection, [](const IniText&, int header, int end) { return std::pair(header, end); });
}

QList<QPair<QString, QString>> IniFile::ReadSection(const QString& strFile, const QString& strSection)
{
    QList<QPair<QString, QString>> lst;
    const IniText t = Load(strFile);
    int header = 0, end = 0;
    if (!t.exists || !FindSection(t, strSection, &header, &end))
        return lst;
    for (int i = header + 1; i < end; ++i) {
        QString k, v;
        if (EntryOf(t.lines[i], &k, &v))
            lst.append({k, v});
    }
    return lst;
}

QStringList IniFile::SectionNames(const QString& strFile)
{
    QStringList lst;
    const IniText t = Load(strFile);
    for (const QString& line : t.lines) {
        const QString name = SectionOf(line);
        if (!name.isNull())
            lst.append(name);
    }
    return lst;
}
