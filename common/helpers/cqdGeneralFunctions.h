// General text functions and the process-wide debug state, reached through the
// global object qdGeneralFunctions. The debug level and folder live here, in
// the shared library, so every component of a process sees the same values.
// Positions in texts are 1-based as in the protocol descriptions; 0 = none.
#pragma once

#include "common/helpers/qdHelpersExport.h"
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

class QObject;
class QFontMetricsF;

class QDHELPERS_EXPORT cqdGeneralFunctions
{
public:
    // Process debug level: 0 off, -1 everything, else the highest message level written.
    int32_t DebugMode() const;
    void SetDebugMode(int32_t lMode);

    // Debug folder, ending in "/" once set; empty until set.
    QString DebugPath() const;
    void SetDebugPath(const QString& strPath);

    // A blank and the command line in capitals, stored at start-up.
    QString StartupOptions() const;
    void SetStartupOptions(const QString& strOptions);

    // The host's application object; given by each component, never read back
    // by the suite.
    void SetApp(QObject* pApp);
    QObject* App() const;

    // Where texts go that the helper objects themselves need logged (the
    // default prompter without widgets, SyncClock). The common module of the
    // first component that starts installs its debug-log writer here, naming
    // itself by pOwner, and clears it (ClearLogSink) when it is unloaded.
    using LogSink = std::function<void(const QString&)>;
    void SetLogSink(LogSink fnSink, const void* pOwner, bool bOnlyIfUnset);
    void ClearLogSink(const void* pOwner);
    void LogLine(const QString& strText) const;

    // True the first time it is called in the process, false afterwards: lets
    // the debug-log writer warn only once that its folder cannot be made.
    bool ClaimDebugFolderWarning();

    // Appends strText to the file (created when missing) with O_APPEND; with
    // bAddLineEnd a CR LF follows, so each call's text is a line of its own.
    bool AppendToFile(const QString& strFile, bool bAddLineEnd, const QString& strText) const;

    // Character classes: 0 decimal digit; 1 letter or digit (ASCII);
    // 2 stays unencoded in a URL (ASCII letters, digits, "-", "_", ".", "~");
    // 3 blank or tab. Other classes: false.
    bool CharInClass(QChar ch, int32_t lClass) const;

    // Seconds named by a time text. Format 2 (and any other): fields separated
    // by ":", the last the seconds (with any fraction), then minutes, then
    // hours ("hh:nn:ss", "nn:ss", "ss.ff", "00003:25" = 205); each field is read
    // by its leading number (junk gives 0). A leading "-" makes it negative.
    double TimeTextToSeconds(const QString& strText, int32_t lFormat = 2) const;

    // A new GUID, upper case, in braces when bBraces.
    QString NewGUID(bool bBraces = true) const;

    // The longest start of strText that fits dWidth in the metrics' units; when
    // cut it ends in "..." (which counts towards the width).
    QString FitTextToWidth(const QFontMetricsF& fm, const QString& strText, double dWidth) const;

    // strText brought to lWidth characters: padded on the right with chPad, or
    // cut to lWidth when longer.
    QString PadText(const QString& strText, int32_t lWidth, QChar chPad = QLatin1Char(' ')) const;
    // strText padded on the left with chPad to lWidth; a longer text is kept whole.
    QString PadLeft(const QString& strText, int32_t lWidth, QChar chPad = QLatin1Char(' ')) const;

    int32_t MinLong(int32_t a, int32_t b) const { return a < b ? a : b; }
    int32_t MaxLong(int32_t a, int32_t b) const { return a > b ? a : b; }
    double MinDouble(double a, double b) const { return a < b ? a : b; }
    double MaxDouble(double a, double b) const { return a > b ? a : b; }
    // The value limited to [lMin, lMax] (lMin wins when the bounds cross).
    int32_t ClampLong(int32_t lValue, int32_t lMin, int32_t lMax) const;
    double ClampDouble(double dValue, double dMin, double dMax) const;

    // Upper-case hexadecimal, padded with "0" on the left to lWidth digits.
    QString HexText(int64_t lValue, int32_t lWidth = 2) const;

    // The text from position lStart (1-based) up to the delimiter, or to the
    // end when no delimiter follows. *plNext is the position of that delimiter,
    // 0 when none. bIgnoreCase: the delimiter is found without regard to case.
    // bSkipRepeats: a run of the delimiter counts as one, *plNext being the
    // position of its last delimiter, so the next token starts after the run.
    QString ExtractToken(const QString& strText, int32_t lStart, const QString& strDelimiter, int32_t* plNext,
                         bool bIgnoreCase = true, bool bSkipRepeats = true) const;

    // The cleaning of named-parameter values: the escapes of EscapeText undone.
    QString CleanText(const QString& strText) const;

    // strText with strDelimiter (left out when strText is empty), the name, the
    // separator and the escaped value appended. The value is put in double
    // quotes when it is empty, holds the delimiter or a blank, or when bit 0
    // of lOption is set. GetParameterValue(Ex) with cleaning on reads the same
    // value back.
    QString AddParameterValue(const QString& strText, const QString& strName, const QString& strValue,
                              const QString& strSeparator = QStringLiteral("="), int32_t lOption = 0,
                              const QString& strDelimiter = QStringLiteral(" ")) const;

    // "{XX}" (two upper-case hex digits of the character code) for , | " = { }
    // and control characters (below 32, and 127); everything else unchanged.
    QString EscapeText(const QString& strText) const;
    // One left-to-right pass turning each "{XX}" (hex digits of either case)
    // back into its character; anything else is kept as it is.
    QString UnescapeText(const QString& strText) const;

    // For a box that takes a number: returns the key code to keep and stores
    // it back; 0 drops the key. Digits and control keys (below 32) are kept;
    // lOption 2 also keeps "." and "-".
    int32_t FilterNumericKey(int32_t& lKeyCode, int32_t lOption = 1) const;

private:
    std::atomic<int32_t> m_lDebugMode{0};
    std::atomic<bool> m_bFolderWarned{false};
    mutable std::mutex m_mutex;
    QString m_strDebugPath;
    QString m_strStartupOptions;
    QObject* m_pApp = nullptr;
    LogSink m_fnLogSink;
    const void* m_pLogSinkOwner = nullptr;
};

extern QDHELPERS_EXPORT cqdGeneralFunctions qdGeneralFunctions;
