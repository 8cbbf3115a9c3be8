/*
 * Derives regional values from a QLocale. FromLocale looks the territory up in a fixed
 * dialling-code table, takes the territory names from Qt, picks an ANSI code page from the
 * language and script, and maps that code page to a character-set number through
 * CharsetFromCodePage. Each of the three texts it stores passes through CutAtNul, so none of them
 * holds a NUL. The tables are constant, and the functions keep no state between calls.
 */
#include "common/localisation/LocaleValues.h"

#include <utility>

namespace {

struct TerritoryCode
{
    QLocale::Territory Territory;
    int32_t Code;
};

// Searched in order and the first match is taken. Territories may share a code: the United States
// and Canada both give 1. A territory not listed leaves CountryCode at the value LocaleValues
// starts with.
constexpr TerritoryCode kDiallingCodes[] = {
    {QLocale::UnitedStates, 1},
    {QLocale::Canada, 1},
    {QLocale::Russia, 7},
    {QLocale::Egypt, 20},
    {QLocale::SouthAfrica, 27},
    {QLocale::Greece, 30},
    {QLocale::Netherlands, 31},
    {QLocale::Belgium, 32},
    {QLocale::France, 33},
    {QLocale::Spain, 34},
    {QLocale::Hungary, 36},
    {QLocale::Italy, 39},
    {QLocale::Romania, 40},
    {QLocale::Switzerland, 41},
    {QLocale::Austria, 43},
    {QLocale::UnitedKingdom, 44},
    {QLocale::Denmark, 45},
    {QLocale::Sweden, 46},
    {QLocale::Norway, 47},
    {QLocale::Poland, 48},
    {QLocale::Germany, 49},
    {QLocale::Mexico, 52},
    {QLocale::Brazil, 55},
    {QLocale::Australia, 61},
    {QLocale::NewZealand, 64},
    {QLocale::Singapore, 65},
    {QLocale::Japan, 81},
    {QLocale::SouthKorea, 82},
    {QLocale::China, 86},
    {QLocale::Turkey, 90},
    {QLocale::India, 91},
    {QLocale::Portugal, 351},
    {QLocale::Luxembourg, 352},
    {QLocale::Ireland, 353},
    {QLocale::Finland, 358},
    {QLocale::Lithuania, 370},
    {QLocale::Latvia, 371},
    {QLocale::Estonia, 372},
    {QLocale::Ukraine, 380},
    {QLocale::Croatia, 385},
    {QLocale::Slovenia, 386},
    {QLocale::CzechRepublic, 420},
    {QLocale::Slovakia, 421},
    {QLocale::HongKong, 852},
    {QLocale::Taiwan, 886},
    {QLocale::SaudiArabia, 966},
    {QLocale::UnitedArabEmirates, 971},
    {QLocale::Israel, 972},
};

// Chooses by language alone, except for Chinese and Serbian, where the script decides. Any
// language not listed gets 1252.
QString CodePageOf(const QLocale& locale)
{
    switch (locale.language()) {
    case QLocale::Japanese: return QStringLiteral("932");
    case QLocale::Chinese:
        // Traditional Han script gives 950, and any other Chinese script gives 936.
        return locale.script() == QLocale::TraditionalHanScript ? QStringLiteral("950") : QStringLiteral("936");
    case QLocale::Korean: return QStringLiteral("949");
    case QLocale::Polish:
    case QLocale::Czech:
    case QLocale::Slovak:
    case QLocale::Hungarian:
    case QLocale::Slovenian:
    case QLocale::Croatian:
    case QLocale::Romanian:
    case QLocale::Albanian: return QStringLiteral("1250");
    case QLocale::Russian:
    case QLocale::Ukrainian:
    case QLocale::Belarusian:
    case QLocale::Bulgarian:
    case QLocale::Macedonian: return QStringLiteral("1251");
    case QLocale::Serbian:
        // Latin-script Serbian shares 1250 with the Central European languages; any other Serbian
        // script gives 1251.
        return locale.script() == QLocale::LatinScript ? QStringLiteral("1250") : QStringLiteral("1251");
    case QLocale::Greek: return QStringLiteral("1253");
    case QLocale::Turkish: return QStringLiteral("1254");
    case QLocale::Hebrew: return QStringLiteral("1255");
    case QLocale::Arabic:
    case QLocale::Persian:
    case QLocale::Urdu: return QStringLiteral("1256");
    case QLocale::Estonian:
    case QLocale::Latvian:
    case QLocale::Lithuanian: return QStringLiteral("1257");
    default: return QStringLiteral("1252");
    }
}

} // namespace

LocaleValues LocaleValues::FromLocale(const QLocale& locale)
{
    LocaleValues values;
    // The loop stops at the first entry whose territory equals the locale's.
    for (const TerritoryCode& entry : kDiallingCodes) {
        if (entry.Territory == locale.territory()) {
            values.CountryCode = entry.Code;
            break;
        }
    }
    values.CountryName = CutAtNul(QLocale::territoryToString(locale.territory()));
    values.NativeCountryName = CutAtNul(locale.nativeTerritoryName());
    values.AnsiCodePage = CutAtNul(CodePageOf(locale));
    // Derived from the code page after it has been cut, so the two fields always agree.
    values.CharacterSet = CharsetFromCodePage(values.AnsiCodePage);
    return values;
}

int16_t CharsetFromCodePage(const QString& strCodePage)
{
    // An exact text match on the code page string; for example, "1251" gives 204.
    static const std::pair<const char*, int16_t> kTable[] = {
        {"932", 128}, {"936", 134},  {"949", 129},  {"950", 136},  {"1250", 238}, {"1251", 204},
        {"1252", 0},  {"1253", 161}, {"1254", 162}, {"1255", 177}, {"1256", 178}, {"1257", 186},
    };
    for (const auto& entry : kTable) {
        if (strCodePage == QLatin1String(entry.first))
            return entry.second;
    }
    // An unknown code page gives 0, the same as "1252", so the result alone cannot tell them
    // apart.
    return 0;
}

QString CutAtNul(const QString& strText)
{
    // Keeps the text before the first NUL, so "ab\0c" becomes "ab". Text without a NUL is returned
    // whole.
    const int iNul = strText.indexOf(QChar(0));
    return iNul < 0 ? strText : strText.left(iNul);
}
