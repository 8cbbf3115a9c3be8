#pragma once
// The text of one on-screen communication-log box, held as a plain string so
// that the sending logic can keep it without a widget; a window shows it.
//
// The box keeps roughly the last 20000 characters: once the text is longer
// than that, the oldest 999 characters go, and with them the rest of the line
// they cut into (up to and including the next CR LF), before a line is added.

#include <QString>

class CommLogText
{
public:
    static constexpr qsizetype TrimThreshold = 20000;
    static constexpr qsizetype TrimChunk = 999;

    // Adds one screen line (which already ends with CR LF) at the end.
    void Append(const QString& screenLine);

    const QString& Text() const { return m_Text; }
    void SetText(const QString& text) { m_Text = text; }
    void Clear() { m_Text.clear(); }

private:
    QString m_Text;
};
