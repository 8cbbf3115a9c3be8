// Localisation of the network master: the system's locale values, the language
// tables from the language files beside the program and the current language,
// chosen by country code. One instance serves the process (Localisation());
// tests make their own with a folder and a locale of their choosing.
// User-interface thread only.
#pragma once

#include "common/localisation/LocaleValues.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

struct LanguageRecord
{
    QString Name;
    int16_t Code = 1; // the country code that selects it, at least 1
    QString File;     // full name of the file it came from
    // Texts by number; an absent number is an empty text.
    std::map<int32_t, QString> Texts;
    // One more than the highest text number of its file.
    int32_t TextCount = 0;

    QString Text(int32_t lNumber) const;
};

class cLocalisation
{
public:
    // strFolders: the folders "beside the program", searched in order; the
    // first that holds any language file is used. fnLocale: the system locale.
    cLocalisation(QStringList Folders, std::function<LocaleValues()> fnLocale);

    // Reads the locale values; with bLoad, loads the languages and chooses the
    // language of code 44, else of code 1 (the current code then becomes 1).
    void InitLocalisation(bool bLoad);
    // Reads the language files once per instance.
    void LoadLanguages();
    // Chooses the language for a country code: its first record, else for 44
    // the language of code 1, for any other code the language of 44. The
    // current code stays the given one.
    void SetLanguage(int32_t lCode);
    // The number (1-based) of the first record with the code; 0 for none.
    int32_t FindLanguage(int32_t lCode) const;

    const LocaleValues& Locale() const { return m_Locale; }
    int32_t CurrentLanguageCode() const { return m_lCurrentCode; }
    int32_t CurrentLanguage() const { return m_lCurrentLanguage; }
    bool Loaded() const { return m_bLoaded; }
    int32_t NumberLanguages() const { return int32_t(m_Languages.size()); }
    // Record lIndex (1-based); nullptr outside the table.
    const LanguageRecord* Language(int32_t lIndex) const;

private:
    QStringList LanguageFiles(bool* pbSingleFile) const;

    QStringList m_Folders;
    std::function<LocaleValues()> m_fnLocale;
    LocaleValues m_Locale;
    std::vector<LanguageRecord> m_Languages;
    int32_t m_lCurrentCode = 0;
    int32_t m_lCurrentLanguage = 0;
    bool m_bLoaded = false;
};

// The process's localisation: the program's folder, then the shared data
// folder; the system locale.
cLocalisation& Localisation();
