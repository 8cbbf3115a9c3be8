/*
 * Holds process-wide settings (debug mode, debug path, startup options, the application object and
 * a log sink) next to stateless text and number helpers. The debug mode and the folder-warning
 * flag are atomics and the other settings share one mutex, so every getter and setter may be
 * called from any thread. Log lines go to whatever sink SetLogSink installed, tagged by an owner
 * pointer that ClearLogSink must match. EscapeText writes reserved and control characters as {XX}
 * in hex; AddParameterValue relies on it, and UnescapeText (and CleanText through it) reverses it.
 */
#include "common/helpers/cqdGeneralFunctions.h"

#include "common/helpers/HexDigitValue.h"

#include <QFile>
#include <QFontMetricsF>
#include <QUuid>
#include <fcntl.h>
#include <unistd.h>

cqdGeneralFunctions qdGeneralFunctions;

int32_t cqdGeneralFunctions::DebugMode() const
{
    return m_lDebugMode.load();
}
void cqdGeneralFunctions::SetDebugMode(int32_t lMode)
{
    m_lDebugMode.store(lMode);
}

QString cqdGeneralFunctions::DebugPath() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_strDebugPath;
}

void cqdGeneralFunctions::SetDebugPath(const QString& strPath)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_strDebugPath = strPath;
}

QString cqdGeneralFunctions::StartupOptions() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_strStartupOptions;
}

void cqdGeneralFunctions::SetStartupOptions(const QString& strOptions)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_strStartupOptions = strOptions;
}

void cqdGeneralFunctions::SetApp(QObject* pApp)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pApp = pApp;
}

QObject* cqdGeneralFunctions::App() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pApp;
}

void cqdGeneralFunctions::SetLogSink(LogSink fnSink, const void* pOwner, bool bOnlyIfUnset)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // With bOnlyIfUnset a sink already in place is kept, so the first such caller wins.
    if (bOnlyIfUnset && m_fnLogSink)
        return;
    m_fnLogSink = std::move(fnSink);
    m_pLogSinkOwner = pOwner;
}

void cqdGeneralFunctions::ClearLogSink(const void* pOwner)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only the owner that installed the sink can remove it; a clear from any other owner is
    // ignored.
    if (m_pLogSinkOwner != pOwner)
        return;
    m_fnLogSink = nullptr;
    m_pLogSinkOwner = nullptr;
}

void cqdGeneralFunctions::LogLine(const QString& strText) const
{
    LogSink fn;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The sink is copied under the lock and called after the lock is released, so a sink may
        // itself log or replace the sink without deadlocking on the non-recursive mutex; with no
        // sink the line is dropped.
        fn = m_fnLogSink;
    }
    if (fn)
        fn(strText);
}

bool cqdGeneralFunctions::ClaimDebugFolderWarning()
{
    // exchange returns the previous flag, so only the first caller in the process gets true.
    return !m_bFolderWarned.exchange(true);
}

bool cqdGeneralFunctions::AppendToFile(const QString& strFile, bool bAddLineEnd, const QString& strText) const
{
    QByteArray ba = strText.toUtf8();
    if (bAddLineEnd)
        ba.append("\r\n");
    // O_APPEND puts each write at the end of the file even with other writers; a new file gets
    // mode 0644 before the umask.
    const int fd = ::open(QFile::encodeName(strFile).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const ssize_t n = ::write(fd, ba.constData(), static_cast<size_t>(ba.size()));
    ::close(fd);
    // True only when every byte, line end included, went out in the one write.
    return n == ba.size();
}

bool cqdGeneralFunctions::CharInClass(QChar ch, int32_t lClass) const
{
    const char16_t u = ch.unicode();
    const bool digit = u >= '0' && u <= '9';
    const bool letter = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
    switch (lClass) {
    case 0: return digit;
    case 1: return digit || letter;
    // Class 2 adds -, _, . and ~, the unreserved characters of URIs; unknown classes match
    // nothing.
    case 2: return digit || letter || u == '-' || u == '_' || u == '.' || u == '~';
    case 3: return u == ' ' || u == '\t';
    default: return false;
    }
}

namespace {
// The leading number of a text: optional blanks, digits, "." and digits; junk gives 0.
double LeadingNumber(const QString& str)
{
    const QString t = str.trimmed();
    int n = 0;
    // Examples: 12.5s gives 12.5, .5 gives 0.5, and abc leaves an empty prefix whose failed
    // conversion yields 0.
    while (n < t.size() && t[n] >= QLatin1Char('0') && t[n] <= QLatin1Char('9'))
        ++n;
    if (n < t.size() && t[n] == QLatin1Char('.')) {
        ++n;
        while (n < t.size() && t[n] >= QLatin1Char('0') && t[n] <= QLatin1Char('9'))
            ++n;
    }
    bool ok = false;
    const double d = t.left(n).toDouble(&ok);
    return ok ? d : 0.0;
}
} // namespace

double cqdGeneralFunctions::TimeTextToSeconds(const QString& strText, int32_t) const
{
    QString t = strText.trimmed();
    bool negative = false;
    if (t.startsWith(QLatin1Char('-'))) {
        negative = true;
        t = t.mid(1);
    }
    const QStringList fields = t.split(QLatin1Char(':'));
    double seconds = 0.0;
    double scale = 1.0;
    // Fields are read from the right as seconds, minutes and hours, at most three: 1:02:03.5 gives
    // 3723.5 s, and any fourth field on the left is ignored.
    for (int i = fields.size() - 1, k = 0; i >= 0 && k < 3; --i, ++k) {
        seconds += LeadingNumber(fields[i]) * scale;
        scale *= 60.0;
    }
    return negative ? -seconds : seconds;
}

QString cqdGeneralFunctions::NewGUID(bool bBraces) const
{
    QString str = QUuid::createUuid().toString(bBraces ? QUuid::WithBraces : QUuid::WithoutBraces);
    // QUuid writes lower-case hex; the result is turned to upper case.
    return str.toUpper();
}

QString cqdGeneralFunctions::FitTextToWidth(const QFontMetricsF& fm, const QString& strText, double dWidth) const
{
    if (fm.horizontalAdvance(strText) <= dWidth)
        return strText;
    const QString ellipsis = QStringLiteral("...");
    QString str = strText;
    // Characters are chopped from the end until the text plus ... fits; when even ... alone is too
    // wide, the result is empty.
    while (!str.isEmpty() && fm.horizontalAdvance(str + ellipsis) > dWidth)
        str.chop(1);
    if (str.isEmpty() && fm.horizontalAdvance(ellipsis) > dWidth)
        return QString();
    return str + ellipsis;
}

QString cqdGeneralFunctions::PadText(const QString& strText, int32_t lWidth, QChar chPad) const
{
    if (lWidth <= 0)
        return QString();
    // Truncates or right-pads to exactly lWidth characters, whereas PadLeft never truncates.
    if (strText.size() >= lWidth)
        return strText.left(lWidth);
    return strText + QString(lWidth - strText.size(), chPad);
}

QString cqdGeneralFunctions::PadLeft(const QString& strText, int32_t lWidth, QChar chPad) const
{
    if (strText.size() >= lWidth)
        return strText;
    return QString(lWidth - strText.size(), chPad) + strText;
}

int32_t cqdGeneralFunctions::ClampLong(int32_t lValue, int32_t lMin, int32_t lMax) const
{
    if (lValue > lMax)
        lValue = lMax;
    if (lValue < lMin)
        lValue = lMin;
    return lValue;
}

double cqdGeneralFunctions::ClampDouble(double dValue, double dMin, double dMax) const
{
    if (dValue > dMax)
        dValue = dMax;
    if (dValue < dMin)
        dValue = dMin;
    return dValue;
}

QString cqdGeneralFunctions::HexText(int64_t lValue, int32_t lWidth) const
{
    // The cast shows negative values as two's complement: -1 gives sixteen F digits.
    const QString str = QString::number(static_cast<qulonglong>(lValue), 16).toUpper();
    return PadLeft(str, lWidth, QLatin1Char('0'));
}

QString cqdGeneralFunctions::ExtractToken(const QString& strText, int32_t lStart, const QString& strDelimiter,
                                          int32_t* plNext, bool bIgnoreCase, bool bSkipRepeats) const
{
    // lStart counts from 1; values below 1 start at the beginning.
    const int start = lStart < 1 ? 0 : lStart - 1;
    // An empty delimiter or a start past the end gives the rest of the text (or empty) and sets
    // plNext to 0.
    if (start >= strText.size() || strDelimiter.isEmpty()) {
        if (plNext)
            *plNext = 0;
        return start >= strText.size() ? QString() : strText.mid(start);
    }
    const Qt::CaseSensitivity cs = bIgnoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    int at = strText.indexOf(strDelimiter, start, cs);
    if (at < 0) {
        if (plNext)
            *plNext = 0;
        return strText.mid(start);
    }
    const QString token = strText.mid(start, at - start);
    if (bSkipRepeats) {
        // With bSkipRepeats a run of delimiters counts as one: in a,,,b the position moves on to
        // the last comma.
        while (strText.mid(at + strDelimiter.size(), strDelimiter.size()).compare(strDelimiter, cs) == 0)
            at += strDelimiter.size();
    }
    if (plNext)
        *plNext = at + 1;
    return token;
}

QString cqdGeneralFunctions::CleanText(const QString& strText) const
{
    return UnescapeText(strText);
}

QString cqdGeneralFunctions::AddParameterValue(const QString& strText, const QString& strName, const QString& strValue,
                                               const QString& strSeparator, int32_t lOption,
                                               const QString& strDelimiter) const
{
    QString value = EscapeText(strValue);
    // Quotes when option bit 1 is set or the escaped value is empty, has a blank or contains the
    // delimiter: name k, separator = and value a b give k="a b".
    const bool quote = (lOption & 1) || value.isEmpty() || value.contains(QLatin1Char(' ')) ||
        (!strDelimiter.isEmpty() && value.contains(strDelimiter));
    if (quote)
        value = QLatin1Char('"') + value + QLatin1Char('"');
    QString str = strText;
    // Pairs are joined with strDelimiter, with none before the first.
    if (!str.isEmpty())
        str += strDelimiter;
    return str + strName + strSeparator + value;
}

QString cqdGeneralFunctions::EscapeText(const QString& strText) const
{
    QString out;
    out.reserve(strText.size());
    for (QChar ch : strText) {
        const char16_t u = ch.unicode();
        // Every escaped code is below 128, so it always fills exactly two hex digits: a,b becomes
        // a{2C}b; braces are escaped too, so a literal { is never read back as a code.
        if (u < 32 || u == 127 || u == ',' || u == '|' || u == '"' || u == '=' || u == '{' || u == '}')
            out += QStringLiteral("{%1}").arg(static_cast<uint>(u), 2, 16, QLatin1Char('0')).toUpper();
        else
            out += ch;
    }
    return out;
}

QString cqdGeneralFunctions::UnescapeText(const QString& strText) const
{
    QString out;
    out.reserve(strText.size());
    for (int i = 0; i < strText.size(); ++i) {
        // Any brace, two hex digits and closing brace decode, even in text that EscapeText did not
        // produce; other braces are copied as they stand.
        if (strText[i] == QLatin1Char('{') && i + 3 < strText.size() && strText[i + 3] == QLatin1Char('}')) {
            const int hi = HexDigitValue(strText[i + 1]);
            const int lo = HexDigitValue(strText[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += QChar(char16_t(hi * 16 + lo));
                i += 3;
                continue;
            }
        }
        out += strText[i];
    }
    return out;
}

int32_t cqdGeneralFunctions::FilterNumericKey(int32_t& lKeyCode, int32_t lOption) const
{
    const int32_t k = lKeyCode;
    // Codes below 32 (editing keys such as backspace) and digits pass, option 2 also passes . and
    // -; any other key is zeroed in place and 0 returned.
    const bool keep = (k >= 0 && k < 32) || (k >= '0' && k <= '9') || (lOption == 2 && (k == '.' || k == '-'));
    if (!keep)
        lKeyCode = 0;
    return lKeyCode;
}
