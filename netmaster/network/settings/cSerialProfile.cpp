/*
 * Reads one serial profile file's general, logging and command-code keys and turns its
 * [IncomingSerialCodes] section into the compact code list the network control keeps. Read first
 * checks that the file has content, so a missing or empty file leaves every field as it was. Codes
 * are URL-decoded through DecodeCode. BuildIncomingCodeList walks the NUL-ended entries, decodes
 * each code with its "=", shortens the known action words to two-letter codes and appends group
 * and cart numbers through LeadingNumber and NumberText.
 */
#include "netmaster/network/settings/cSerialProfile.h"
#include "netmaster/network/settings/SerialProfiles.h"

#include "common/helpers/IniFile.h"
#include "common/internet/UrlCodecs.h"
#include "common/helpers/cqdFileFunctions.h"
#include "common/helpers/cqdSettingsFunctions.h"

#include <algorithm>
#include <cmath>

namespace {

// A whole number in plain decimal, anything else as its shortest text.
QString NumberText(double value)
{
    // The 1e15 bound keeps the int64_t cast in range and prints large whole values without an
    // exponent; 2.5 takes the 'g' branch and gives "2.5".
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<int64_t>(value));
    return QString::number(value, 'g', 15);
}

constexpr int kSectionLimit = 30000;

} // namespace

bool cSerialProfile::Read(const QString& FileName)
{
    // Written as a negation so that a length of 0 or any negative result counts as missing;
    // returning here leaves every field unchanged.
    if (!(qdFileFunctions.FileLength(FileName) > 0))
        return false;
    const QString general = QStringLiteral("General");
    ProfileName =
        IniFile::ReadString(FileName, general, QStringLiteral("ProfileName"), QStringLiteral("No Name Found"));
    ProfileMode = ReadIniInteger(FileName, general, QStringLiteral("ProfileMode"), 1);
    MonitorPort = ReadIniInteger(FileName, general, QStringLiteral("MonitorPort"), 0);
    IgnoreSectionCount = ReadIniInteger(FileName, QStringLiteral("Logging"), QStringLiteral("IgnoreSectionCount"), 0);
    const QString codes = QStringLiteral("CommandCodes");
    StartCode = DecodeCode(IniFile::ReadString(FileName, codes, QStringLiteral("StartCode"), QString()));
    EndCode = DecodeCode(IniFile::ReadString(FileName, codes, QStringLiteral("EndCode"), QString()));
    const int32_t packetLength = ReadIniInteger(FileName, codes, QStringLiteral("PacketLength"), 0);
    // A length that does not fit the 16-bit field is no length at all.
    PacketLength = (packetLength >= INT16_MIN && packetLength <= INT16_MAX) ? static_cast<int16_t>(packetLength) : 0;
    ControlString =
        BuildIncomingCodeList(qdSettingsFunctions.ReadIniSection(QStringLiteral("IncomingSerialCodes"), FileName));
    return true;
}

QString cSerialProfile::DecodeCode(const QString& text)
{
    return UrlDecodeText2(text);
}

// Trace: " 1 2.5x" skips both blanks, collects "12.5" and stops at "x", giving 12.5; "-" alone
// collects no digit and gives 0.
double cSerialProfile::LeadingNumber(const QString& text)
{
    QString digits;
    bool seenDigit = false, seenPoint = false, seenSign = false;
    for (const QChar c : text) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n'))
            continue;
        if (c.unicode() >= '0' && c.unicode() <= '9') {
            seenDigit = true;
        } else if (c == QLatin1Char('.') && !seenPoint) {
            seenPoint = true;
        } else if ((c == QLatin1Char('-') || c == QLatin1Char('+')) && !seenSign && !seenDigit && !seenPoint) {
            seenSign = true;
        } else {
            break;
        }
        digits += c;
    }
    if (!seenDigit)
        return 0;
    bool ok = false;
    const double value = digits.toDouble(&ok);
    return ok ? value : 0;
}

QString cSerialProfile::BuildIncomingCodeList(const QString& sectionEntries)
{
    const QString text = sectionEntries.left(kSectionLimit);
    QString list;
    int start = 0;
    while (start < text.size()) {
        // Each entry ends with a NUL; when none follows, the rest of the text is dropped.
        const int end = text.indexOf(QChar(0), start);
        if (end < 0)
            break; // an entry cut by the limit, or not ended, is not used
        const QString entry = text.mid(start, end - start);
        start = end + 1;
        // Two NULs in a row end the list, even if more entries follow.
        if (entry.isEmpty())
            break;
        const int equals = entry.indexOf(QLatin1Char('='));
        // A value of -1 (no "=") or 0 (nothing before the "=") skips the entry.
        if (equals <= 0)
            continue;
        list += DecodeCode(entry.left(equals + 1));
        const QString action = entry.mid(equals + 1);
        const QString word = action.left(4).toUpper();
        // "GROUP" has five letters, so the number is read from index 5, while "CART" reads from 4.
        // Example: the entry "A=Group 7" appends "A=GR7 ". The four-letter comparison ignores
        // case.
        if (word == QLatin1String("GROU"))
            list += QStringLiteral("GR") + NumberText(LeadingNumber(action.mid(5)));
        else if (word == QLatin1String("CART"))
            list += QStringLiteral("CA") + NumberText(LeadingNumber(action.mid(4)));
        else if (word == QLatin1String("BREA"))
            list += QStringLiteral("BR");
        else if (word == QLatin1String("KILL"))
            list += QStringLiteral("KI");
        else if (word == QLatin1String("TEST"))
            list += QStringLiteral("TE");
        else
            list += action;
        list += QLatin1Char(' ');
    }
    return list;
}
