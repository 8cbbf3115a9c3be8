// The system's locale values that localisation keeps: the country code (the
// international dialling code), the country name in English and in its own
// language, the default ANSI code page and the font character set for it.
#pragma once

#include <QLocale>
#include <QString>
#include <cstdint>

struct LocaleValues
{
    int32_t CountryCode = 0;
    QString CountryName;
    QString NativeCountryName;
    QString AnsiCodePage;
    int16_t CharacterSet = 0;

    // The values of a locale. The dialling code comes from a table of the
    // territories the product is sold in (0 for others); the ANSI code page is
    // the Windows code page that the locale's language and script would have
    // (1252 when none is known).
    static LocaleValues FromLocale(const QLocale& locale);
};

// The font character set for a code page text ("1251" gives 204); 0 for a
// code page not in the table.
int16_t CharsetFromCodePage(const QString& strCodePage);

// The text up to its first NUL character (the whole text when it has none).
QString CutAtNul(const QString& strText);
