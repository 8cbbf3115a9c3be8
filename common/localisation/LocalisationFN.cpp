/*
 * Keeps the locale values and a table of language records read from the first folder that holds
 * language files, and tracks a current country code and the 1-based record chosen for it.
 * InitLocalisation reads the locale and, when asked, calls LoadLanguages. LoadLanguages fills the
 * table once per instance and ends with SetLanguage, after which InitLocalisation makes its own
 * choice for 44 or 1. InitLocalisation and SetLanguage both reset the current code to 44 and the
 * language to 0 before choosing.
 */
#include "common/localisation/LocalisationFN.h"

#include "common/DebugLog.h"
#include "common/helpers/QuendraPaths.h"
#include "common/localisation/LanguageFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString LanguageRecord::Text(int32_t lNumber) const
{
    const auto it = Texts.find(lNumber);
    // A number the file never gave yields an empty QString.
    return it == Texts.end() ? QString() : it->second;
}

cLocalisation::cLocalisation(QStringList Folders, std::function<LocaleValues()> fnLocale)
    : m_Folders(std::move(Folders)), m_fnLocale(std::move(fnLocale))
{ }

void cLocalisation::InitLocalisation(bool bLoad)
{
    m_lCurrentCode = 44;
    m_lCurrentLanguage = 0;
    // Without a locale function the values keep their defaults; either way the character set is
    // derived again from the code page text.
    m_Locale = m_fnLocale ? m_fnLocale() : LocaleValues();
    m_Locale.CountryName = CutAtNul(m_Locale.CountryName);
    m_Locale.NativeCountryName = CutAtNul(m_Locale.NativeCountryName);
    m_Locale.AnsiCodePage = CutAtNul(m_Locale.AnsiCodePage);
    m_Locale.CharacterSet = CharsetFromCodePage(m_Locale.AnsiCodePage);
    WriteDebug(QStringLiteral("Locale: country %1 (%2), code page %3, character set %4")
                   .arg(m_Locale.CountryCode)
                   .arg(m_Locale.CountryName)
                   .arg(m_Locale.AnsiCodePage)
                   .arg(m_Locale.CharacterSet));
    if (!bLoad)
        return;
    LoadLanguages();
    // With no code-44 record the code becomes 1 even when there is no code-1 record either, which
    // leaves language 0, as with an empty table.
    m_lCurrentLanguage = FindLanguage(44);
    if (m_lCurrentLanguage == 0) {
        m_lCurrentCode = 1;
        m_lCurrentLanguage = FindLanguage(1);
    }
}

// For each folder, the Languages subfolder's lang-*.txt files come first, then those in the folder
// itself, then a single language.txt; the first folder with any of them ends the search.
// pbSingleFile is true only for language.txt, and names sort by QDir::Name.
QStringList cLocalisation::LanguageFiles(bool* pbSingleFile) const
{
    *pbSingleFile = false;
    const QStringList pattern{QStringLiteral("lang-*.txt")};
    for (const QString& strFolder : m_Folders) {
        if (strFolder.isEmpty())
            continue;
        QStringList files;
        const QDir languages(strFolder + QStringLiteral("/Languages"));
        for (const QString& strName : languages.entryList(pattern, QDir::Files, QDir::Name))
            files << languages.filePath(strName);
        if (!files.isEmpty())
            return files;
        const QDir folder(strFolder);
        for (const QString& strName : folder.entryList(pattern, QDir::Files, QDir::Name))
            files << folder.filePath(strName);
        if (!files.isEmpty())
            return files;
        const QString strSingle = folder.filePath(QStringLiteral("language.txt"));
        if (QFileInfo::exists(strSingle)) {
            *pbSingleFile = true;
            return {strSingle};
        }
    }
    return {};
}

void cLocalisation::LoadLanguages()
{
    // The code is 0 only before any InitLocalisation; InitLocalisation(false) does not load, so
    // this cannot recurse.
    if (m_lCurrentCode == 0)
        InitLocalisation(false);
    if (m_bLoaded)
        return;
    // Set before reading, so a later call does not try the files again even if this pass stopped
    // early.
    m_bLoaded = true;

    bool bSingleFile = false;
    const QStringList files = LanguageFiles(&bSingleFile);
    for (const QString& strFile : files) {
        const QFileInfo info(strFile);
        if (!info.isFile() || info.size() <= 0)
            continue;
        if (info.size() > LanguageFile::MaxFileBytes) {
            WriteDebug(QStringLiteral("Language file '%1' is %2 bytes, more than %3; passed over")
                           .arg(strFile)
                           .arg(info.size())
                           .arg(LanguageFile::MaxFileBytes));
            continue;
        }
        QFile file(strFile);
        if (!file.open(QIODevice::ReadOnly)) {
            WriteDebug(QStringLiteral("Language file '%1' could not be opened; loading stopped").arg(strFile));
            // A file that cannot be opened ends loading; later files are not read, but records
            // already added stay.
            break;
        }
        const LanguageFileData data = LanguageFile::Parse(file.read(LanguageFile::MaxFileBytes), strFile);
        file.close();
        const int16_t iFileCode = LanguageFile::CodeFromFileName(info.fileName());
        for (int c = 0; c < data.Names.size(); ++c) {
            LanguageRecord record;
            record.Name = data.Names.at(c);
            // In language.txt each name carries its own code; otherwise every language in a file
            // gets the code from the file name.
            record.Code = bSingleFile ? LanguageFile::CodeFromLanguageName(record.Name) : iFileCode;
            record.File = strFile;
            record.Texts = data.Texts.at(size_t(c));
            record.TextCount = data.HighestTextNumber + 1;
            m_Languages.push_back(std::move(record));
        }
        WriteDebug(QStringLiteral("Language file '%1': %2 language(s), highest text %3")
                       .arg(strFile)
                       .arg(data.Names.size())
                       .arg(data.HighestTextNumber));
        if (bSingleFile)
            break;
    }
    SetLanguage(m_lCurrentCode);
}

void cLocalisation::SetLanguage(int32_t lCode)
{
    // With an empty table the code ends as 44 and the language as 0, whatever was asked. With
    // US=1, UK=44, DE=49, asking for 33 finds nothing, falls back to 44 and gives language 2 with
    // code 33.
    m_lCurrentCode = 44;
    m_lCurrentLanguage = 0;
    if (m_Languages.empty())
        return;
    m_lCurrentCode = lCode;
    m_lCurrentLanguage = FindLanguage(lCode);
    if (m_lCurrentLanguage == 0)
        m_lCurrentLanguage = FindLanguage(lCode == 44 ? 1 : 44);
}

int32_t cLocalisation::FindLanguage(int32_t lCode) const
{
    for (size_t i = 0; i < m_Languages.size(); ++i) {
        if (m_Languages[i].Code == lCode)
            return int32_t(i + 1);
    }
    return 0;
}

const LanguageRecord* cLocalisation::Language(int32_t lIndex) const
{
    if (lIndex < 1 || lIndex > int32_t(m_Languages.size()))
        return nullptr;
    return &m_Languages[size_t(lIndex - 1)];
}

cLocalisation& Localisation()
{
    // Built on the first call and kept for the process; the locale function reads
    // QLocale::system() each time InitLocalisation runs.
    static cLocalisation instance({QuendraPaths::ProgramFolder(), QuendraPaths::SharedDataFolder()},
                                  []() { return LocaleValues::FromLocale(QLocale::system()); });
    return instance;
}
