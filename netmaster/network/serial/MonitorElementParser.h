#pragma once
// The receive side of one monitor-port connection: cuts the text a
// controlling system sends into "<Control ... />" elements.
//
// An element starts at "<" and ends at the next "/>". What comes between two
// elements (line ends, blanks, junk) is dropped; so is an element that is not
// a "<Control " element (compared without regard to case) and the start of an
// element that another "<" interrupts before its end. CR LF, LF and CR are
// all just characters between elements, and a backspace deletes the
// character before it, as on the other links.
//
// The buffer is bounded: an element still open after MaxElementLength
// characters is dropped with one debug-log line, and the rest of it is skipped
// up to its "/>" (or to the next "<"), so a peer that never ends an element
// cannot grow the buffer or wedge the port. Plain logic.

#include <QString>
#include <vector>

struct MonitorElement
{
    QString Text; // from "<" up to, not including, "/>"
    QString Cmd;  // the "cmd" value, as written
    QString Host; // the "host" value
    QString Port; // the "port" value
};

class MonitorElementParser
{
public:
    static constexpr qsizetype MaxElementLength = 4096;

    // Takes the next piece of received text and returns the complete
    // "<Control" elements it finished, in order.
    std::vector<MonitorElement> Feed(const QString& data);

    // Text of the element in progress (empty between elements).
    const QString& Pending() const { return m_Pending; }

private:
    void Take(QChar c, std::vector<MonitorElement>& done);
    void Finish(std::vector<MonitorElement>& done);

    QString m_Pending;
    bool m_Skipping = false; // inside an oversized element
    bool m_SawSlash = false; // last character while skipping was "/"
};
