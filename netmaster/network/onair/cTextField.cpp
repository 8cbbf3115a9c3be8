/*
 * Extracts one field from a block of text through a chain of optional steps, and keeps those steps
 * in an INI file. GetField narrows the source in a fixed order: HTML table cell, line, start
 * column, then the text after a prefix. It then cuts by length and before a suffix, adding up
 * offsets into m_lLastStart and m_lLastEnd, and finally applies replacements, HTML to plain text
 * and case. ReadFromConfigFile and WriteToConfigFile use keys of the form "<prefix>.Name". Zero or
 * empty values delete their key, and reading applies only positive numbers and non-empty text.
 */
#include "netmaster/network/onair/cTextField.h"

#include "common/CommonModule.h"

#include <QTextDocument>
#include <limits>

namespace {

// The classic profile read gives at most 255 characters of a value.
constexpr qsizetype kIniTextLimit = 255;

// A longer stored value is cut to its first 255 characters.
QString ReadIniText(const QString& strFile, const QString& strSection, const QString& strKey)
{
    return qdSettingsFunctions.ReadIniString(strSection, strKey, QString(), strFile).left(kIniTextLimit);
}

// Content of the n-th cell (1-based) of t, searching without regard to case;
// lContentStart gets its 1-based position. False when there is no such cell.
bool FindCell(const QString& t, int32_t n, QString& strContent, qsizetype& lContentStart)
{
    int32_t lCount = 0;
    qsizetype lSearch = 0;
    for (;;) {
        const qsizetype lOpen = t.indexOf(QLatin1String("<td"), lSearch, Qt::CaseInsensitive);
        if (lOpen < 0)
            return false;
        // The opening tag ends at the first '>' after "<td", so attributes are skipped: in "<td
        // class=x>ab</td>" the content is "ab".
        const qsizetype lClose = t.indexOf(QLatin1Char('>'), lOpen + 3);
        if (lClose < 0)
            return false;
        const qsizetype lStart = lClose + 1;
        lSearch = lStart;
        ++lCount;
        const qsizetype lEnd = t.indexOf(QLatin1String("</td"), lStart, Qt::CaseInsensitive);
        if (lEnd < 0)
            return false;
        if (lCount == n) {
            strContent = t.mid(lStart, lEnd - lStart);
            // Converts to 1-based: content at index 12 gives 13.
            lContentStart = lStart + 1;
            return true;
        }
    }
}

// Adds in 64 bits and caps at INT32_MAX: 2147483640 + 20 gives 2147483647.
int32_t AddPosition(int32_t lValue, qsizetype lAdd)
{
    const qint64 lSum = static_cast<qint64>(lValue) + lAdd;
    return static_cast<int32_t>(std::min<qint64>(lSum, std::numeric_limits<int32_t>::max()));
}

// A deleted key reads back as not positive, which ReadFromConfigFile ignores, so the field keeps
// its value.
void WriteIntegerKey(const QString& strFile, const QString& strSection, const QString& strKey, int32_t lValue)
{
    if (lValue == 0)
        qdSettingsFunctions.DeleteIniKey(strSection, strKey, strFile);
    else
        qdSettingsFunctions.WriteIniString(strSection, strKey, QString::number(lValue), strFile);
}

// An empty value deletes the key; on reading, empty text leaves the field as it was.
void WriteTextKey(const QString& strFile, const QString& strSection, const QString& strKey, const QString& strValue)
{
    if (strValue.isEmpty())
        qdSettingsFunctions.DeleteIniKey(strSection, strKey, strFile);
    else
        qdSettingsFunctions.WriteIniString(strSection, strKey, strValue, strFile);
}

} // namespace

cTextField::cTextField() = default;

cTextField::~cTextField() = default;

// The raw form is what is saved; the decoded form is what GetField searches for.
void cTextField::SetRawPrefix(const QString& NewValue)
{
    m_strRawPrefix = NewValue;
    m_strPrefix = DecodeEscapes(NewValue);
}

void cTextField::SetRawSuffix(const QString& NewValue)
{
    m_strRawSuffix = NewValue;
    m_strSuffix = DecodeEscapes(NewValue);
}

// CorrectCase and the replacements are not counted.
bool cTextField::HasSettings() const
{
    return !m_strPrefix.isEmpty() || Start > 0 || Length > 0 || !m_strSuffix.isEmpty() || HTMLCellNumber > 0 ||
        LineNumber > 0;
}

// The QTextDocument is created on first use and reused by later calls.
QString cTextField::HtmlToPlainText(const QString& strHtml)
{
    if (!m_pDocument)
        m_pDocument = std::make_unique<QTextDocument>();
    m_pDocument->setHtml(strHtml);
    return m_pDocument->toPlainText();
}

// Each step works on what the previous one left; a missing match or an empty remainder returns
// Default, and so does a setup with no cell, line, start or prefix, even when Length or Suffix is
// set.
QString cTextField::GetField(const QString& Source, const QString& Default)
{
    m_lLastStart = 0;
    m_lLastEnd = 0;
    if (Source.isEmpty())
        return Default;
    QString s = Source;
    bool bStepApplied = false;

    if (HTMLCellNumber > 0) {
        bStepApplied = true;
        QString strContent;
        qsizetype lContentStart = 0;
        if (!FindCell(s, HTMLCellNumber, strContent, lContentStart) || strContent.isEmpty()) {
            m_lLastStart = 0;
            return Default;
        }
        s = strContent;
        m_lLastStart = AddPosition(m_lLastStart, lContentStart);
    }

    if (LineNumber > 0) {
        bStepApplied = true;
        qsizetype lLineStart = 0; // 0-based
        // Skips LineNumber - 1 line feeds: LineNumber 3 on "a\nb\nc" stops at offset 4 and leaves
        // "c".
        for (int32_t i = 1; i < LineNumber; ++i) {
            const qsizetype lFeed = s.indexOf(QLatin1Char('\n'), lLineStart);
            if (lFeed < 0) {
                m_lLastStart = 0;
                return Default;
            }
            lLineStart = lFeed + 1;
        }
        s = s.mid(lLineStart);
        if (s.isEmpty())
            return Default;
        m_lLastStart = AddPosition(m_lLastStart, lLineStart + 1);
    }

    if (Start > 0) {
        bStepApplied = true;
        m_lLastStart = AddPosition(m_lLastStart, Start);
        // Start is 1-based: Start 3 drops the first two characters.
        s = s.mid(static_cast<qsizetype>(Start) - 1);
        if (s.isEmpty())
            return Default;
    }

    if (!m_strPrefix.isEmpty()) {
        bStepApplied = true;
        // The first match wins, ignoring case, and the prefix itself is dropped: prefix "Title:"
        // in "x Title: Song" leaves " Song".
        const qsizetype lFound = s.indexOf(m_strPrefix, 0, Qt::CaseInsensitive);
        if (lFound < 0)
            return Default;
        s = s.mid(lFound + m_strPrefix.size());
        if (s.isEmpty())
            return Default;
        m_lLastStart = AddPosition(m_lLastStart, lFound + 1 + m_strPrefix.size());
    }

    if (!bStepApplied)
        return Default;

    // Length counts from after the prefix, or from whatever the last applied step left.
    if (Length > 0)
        s = s.left(Length);

    if (!m_strSuffix.isEmpty()) {
        const qsizetype lFound = s.indexOf(m_strSuffix, 0, Qt::CaseInsensitive);
        if (lFound < 0)
            return Default;
        // Keeps the text before the first suffix match; a suffix at offset 0 leaves nothing, which
        // gives Default.
        s = s.left(lFound);
        if (s.isEmpty())
            return Default;
    }

    // The end covers the text before replacements, HTML conversion and case change.
    m_lLastEnd = AddPosition(m_lLastStart, s.size());

    for (const QString& strReplacement : m_lstReplacements) {
        // Each entry is decoded again on every call, and an entry that decodes to empty is
        // skipped.
        const QString strDecoded = DecodeEscapes(strReplacement);
        if (!strDecoded.isEmpty())
            s.replace(strDecoded, QStringLiteral(" "), Qt::CaseInsensitive);
    }

    // Only text that holds a closing tag "</" is treated as HTML.
    if (s.contains(QLatin1String("</")))
        s = HtmlToPlainText(s);

    // 1 is upper case, 2 is lower case, 3 is ProperCase; any other value leaves the text as it is.
    switch (CorrectCase) {
    case 1: s = s.toUpper(); break;
    case 2: s = s.toLower(); break;
    case 3: s = ProperCase(s); break;
    default: break;
    }
    return s;
}

// Missing key gives lDefault. Otherwise it trims, takes an optional sign, then leading digits up
// to the first non-digit, so "12px" gives 12 and "abc" gives 0; a magnitude above INT32_MAX gives
// 0, so "-2147483648" also gives 0.
int32_t cTextField::ReadIniInteger(const QString& strFile, const QString& strSection, const QString& strKey,
                                   int32_t lDefault)
{
    // A value that no key can hold marks a missing key.
    static const QString kMissing = QStringLiteral("\x01missing");
    const QString strValue = qdSettingsFunctions.ReadIniString(strSection, strKey, kMissing, strFile);
    if (strValue == kMissing)
        return lDefault;
    const QString strTrimmed = strValue.trimmed();
    qsizetype i = 0;
    bool bNegative = false;
    if (i < strTrimmed.size() && (strTrimmed.at(i) == QLatin1Char('-') || strTrimmed.at(i) == QLatin1Char('+'))) {
        bNegative = strTrimmed.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 lValue = 0;
    for (; i < strTrimmed.size() && strTrimmed.at(i).unicode() >= u'0' && strTrimmed.at(i).unicode() <= u'9'; ++i) {
        lValue = lValue * 10 + (strTrimmed.at(i).unicode() - u'0');
        if (lValue > std::numeric_limits<int32_t>::max())
            return 0; // out of range is refused, never wrapped
    }
    return static_cast<int32_t>(bNegative ? -lValue : lValue);
}

void cTextField::ReadFromConfigFile(const QString& ConfigFileName, const QString& INISection,
                                    const QString& IniValuePrefix)
{
    // If any argument is empty, nothing is read.
    if (ConfigFileName.isEmpty() || INISection.isEmpty() || IniValuePrefix.isEmpty())
        return;
    const QString p = IniValuePrefix + QLatin1Char('.');
    // Only a positive value overwrites a field, so a missing, zero, negative or unparsable key
    // keeps the current setting.
    auto ReadPositive = [&](const char* pszName, int32_t& lField) {
        const int32_t lValue = ReadIniInteger(ConfigFileName, INISection, p + QLatin1String(pszName), 0);
        if (lValue > 0)
            lField = lValue;
    };
    ReadPositive("LineNumber", LineNumber);
    ReadPositive("Start", Start);
    ReadPositive("Length", Length);
    ReadPositive("CorrectCase", CorrectCase);
    ReadPositive("HTMLCellNumber", HTMLCellNumber);
    const QString strPrefix = ReadIniText(ConfigFileName, INISection, p + QStringLiteral("Prefix"));
    if (!strPrefix.isEmpty())
        SetRawPrefix(strPrefix);
    const QString strSuffix = ReadIniText(ConfigFileName, INISection, p + QStringLiteral("Suffix"));
    if (!strSuffix.isEmpty())
        SetRawSuffix(strSuffix);
    const QString strReplace = ReadIniText(ConfigFileName, INISection, p + QStringLiteral("ReplaceWithSpaces"));
    if (!strReplace.isEmpty())
        m_lstReplacements = strReplace.split(QLatin1Char(','));
}

void cTextField::WriteToConfigFile(const QString& ConfigFileName, const QString& INISection,
                                   const QString& IniValuePrefix) const
{
    // Uses the same key names as ReadFromConfigFile; the raw prefix and suffix are written, so
    // their escapes come back intact when read.
    if (ConfigFileName.isEmpty() || INISection.isEmpty() || IniValuePrefix.isEmpty())
        return;
    const QString p = IniValuePrefix + QLatin1Char('.');
    WriteIntegerKey(ConfigFileName, INISection, p + QStringLiteral("LineNumber"), LineNumber);
    WriteIntegerKey(ConfigFileName, INISection, p + QStringLiteral("Start"), Start);
    WriteIntegerKey(ConfigFileName, INISection, p + QStringLiteral("Length"), Length);
    WriteIntegerKey(ConfigFileName, INISection, p + QStringLiteral("CorrectCase"), CorrectCase);
    WriteTextKey(ConfigFileName, INISection, p + QStringLiteral("ReplaceWithSpaces"),
                 m_lstReplacements.join(QLatin1Char(',')));
    WriteIntegerKey(ConfigFileName, INISection, p + QStringLiteral("HTMLCellNumber"), HTMLCellNumber);
    WriteTextKey(ConfigFileName, INISection, p + QStringLiteral("Prefix"), m_strRawPrefix);
    WriteTextKey(ConfigFileName, INISection, p + QStringLiteral("Suffix"), m_strRawSuffix);
}
