// One language file read into memory: the language names of its first line and
// the texts of its text lines by column. Tab-separated; a text line starts with
// a text number above 0 (blanks and tabs before it are passed over); any other
// line is not read. The reader treats the file as hostile: its size is checked
// before it is read, texts are kept sparsely by number (a huge text number
// costs nothing), and a line that starts like a text line but whose number is
// not a whole number in range is skipped with one debug-log line.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <vector>

struct LanguageFileData
{
    QStringList Names; // one per language column, from the first line
    // Texts[c] holds column c's texts by text number; absent numbers are empty.
    std::vector<std::map<int32_t, QString>> Texts;
    int32_t HighestTextNumber = 0;
    int32_t SkippedLines = 0; // malformed text lines
};

class LanguageFile
{
public:
    // Files larger than this are not read (bytes).
    static constexpr qint64 MaxFileBytes = 16 * 1024 * 1024;
    // Text numbers run from 1 to this.
    static constexpr int32_t MaxTextNumber = 1000000;
    // Language columns read from one file; further names are ignored.
    static constexpr int MaxLanguages = 256;

    // Parses a file's bytes (UTF-8 when valid, else Windows-1252). strName names
    // the file in log lines.
    static LanguageFileData Parse(const QByteArray& baBytes, const QString& strName);

    // The country code of a "lang-" file from its file name: the number after
    // "lang-" up to a further "-" or the end of the name (the ".txt" aside); 1
    // when missing, not a number or not in 1..32767.
    static int16_t CodeFromFileName(const QString& strFileName);
    // The country code of a language of "language.txt" from its name: the number
    // between "(" and ")"; 1 when missing, not a number or not in 1..32767.
    static int16_t CodeFromLanguageName(const QString& strName);
};
