#pragma once
// A rule that cuts one field out of a text: a serial message, a line of the
// on-air information file or a whole HTML page. The steps, in order: the n-th
// HTML table cell, the n-th line, a start column, the text after a prefix, a
// length, the text before a suffix; then configured character sequences are
// replaced by blanks, HTML is turned into the plain text a browser would show,
// and the case is corrected. A rule is stored in an INI section under a key
// prefix ("Title.Start", "Title.Prefix"...), so one section holds several.
//
// Positions and counts are 1-based; 0 or less switches a step off. Prefix,
// suffix and replacement texts may carry brace escapes ("{2C}" for a comma),
// decoded when used. Text searches ignore case. User-interface thread only
// (the HTML conversion uses Qt's document classes).

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

class QTextDocument;

class cTextField
{
public:
    cTextField();
    ~cTextField();
    cTextField(const cTextField&) = delete;
    cTextField& operator=(const cTextField&) = delete;

    int32_t Start = 0;          // first character of the field
    int32_t Length = 0;         // the field's length at most
    int32_t LineNumber = 0;     // line (ended by LF) at which the field starts
    int32_t HTMLCellNumber = 0; // HTML table cell holding the field, counted by opening tags
    int32_t CorrectCase = 0;    // 0 unchanged, 1 upper, 2 lower, 3 each word capitalised

    QString Prefix() const { return m_strPrefix; } // escapes decoded
    QString Suffix() const { return m_strSuffix; }
    QString RawPrefix() const { return m_strRawPrefix; } // as configured
    void SetRawPrefix(const QString& NewValue);
    QString RawSuffix() const { return m_strRawSuffix; }
    void SetRawSuffix(const QString& NewValue);

    // The field cut out of Source, or Default when the rule finds none. A rule
    // with only a length or a suffix finds nothing. The field is not trimmed.
    QString GetField(const QString& Source, const QString& Default);
    // True when the rule has a cell, line, start, prefix, length or suffix step.
    bool HasSettings() const;
    // Where the last extracted field started and ended, as the steps added
    // them up (Start 3 alone on "ABCDEF" gives 3 and 7); 0 after a miss.
    int32_t LastStartPosition() const { return m_lLastStart; }
    int32_t LastEndPosition() const { return m_lLastEnd; }

    // Reads the keys <prefix>.LineNumber, .Start, .Length, .CorrectCase,
    // .HTMLCellNumber, .Prefix, .Suffix and .ReplaceWithSpaces (comma-separated)
    // of the section. Only keys with a number above 0 or a text that is not
    // empty change the rule; nothing is cleared. Nothing happens when any
    // argument is empty.
    void ReadFromConfigFile(const QString& ConfigFileName, const QString& INISection, const QString& IniValuePrefix);
    // Writes the same keys; a number of 0 or an empty text removes its key.
    void WriteToConfigFile(const QString& ConfigFileName, const QString& INISection,
                           const QString& IniValuePrefix) const;

    // The classic INI integer read: the number the trimmed value starts with
    // (optional sign, decimal digits; none gives 0), or lDefault when the key
    // is missing.
    static int32_t ReadIniInteger(const QString& strFile, const QString& strSection, const QString& strKey,
                                  int32_t lDefault);

private:
    QString HtmlToPlainText(const QString& strHtml);

    QString m_strRawPrefix;
    QString m_strPrefix;
    QString m_strRawSuffix;
    QString m_strSuffix;
    QStringList m_lstReplacements; // as configured, escapes not yet decoded
    int32_t m_lLastStart = 0;
    int32_t m_lLastEnd = 0;
    std::unique_ptr<QTextDocument> m_pDocument; // made on first use, then reused
};
