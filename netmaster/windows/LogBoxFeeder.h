#pragma once
// Feeds communication-log lines into a log box without holding up the
// network: lines are gathered and added to the box at most once per
// interval (100 ms by default), all that arrived in between in one append,
// and the box keeps at most a set number of lines, dropping the oldest.
// Nothing is laid out again but the lines added: the oldest lines are cut
// here, not by the box's own bound, which lays out every line it drops, and
// the cut and the append are one edit, so a full box that stays at its end
// does not move (or paint) its scroll bar.
//
// User-interface thread only. The box is not owned and must outlive the
// feeder, or be cleared with SetBox(nullptr) first.

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

class QPlainTextEdit;

class LogBoxFeeder : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultIntervalMs = 100;
    static constexpr int DefaultMaxLines = 1000;

    explicit LogBoxFeeder(QPlainTextEdit* pBox, int lIntervalMs = DefaultIntervalMs, int lMaxLines = DefaultMaxLines,
                          QObject* pParent = nullptr);

    void SetBox(QPlainTextEdit* pBox);
    // One screen line, ending with CR LF (or not).
    void Append(const QString& strScreenLine);
    // Adds what is waiting now (also run by the timer).
    void Flush();
    // Called after each append to the box with the text added (lines
    // separated by "\n", no final line end).
    void SetFlushedHandler(std::function<void(const QString&)> handler) { m_fnFlushed = std::move(handler); }

    int MaxLines() const { return m_lMaxLines; }
    bool HasPending() const { return !m_strPending.isEmpty(); }

    // Appends strLines (lines separated by "\n", no final line end) to pBox
    // so that it holds at most lMaxLines lines afterwards: of the text only
    // its last lMaxLines lines are added, and the oldest lines of the box
    // are removed first.
    static void AppendBounded(QPlainTextEdit* pBox, const QString& strLines, int lMaxLines);

private:
    QPlainTextEdit* m_pBox = nullptr;
    int m_lMaxLines;
    QTimer m_Timer;
    QString m_strPending;
    int m_lPendingLines = 0;
    std::function<void(const QString&)> m_fnFlushed;
};
