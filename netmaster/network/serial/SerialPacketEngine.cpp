/*
 * Cuts the serial buffer into packets and carries each out on the command target. Profile mode 1
 * runs the code engine, which frames packets by start code, end code or fixed length and looks
 * each up in the profile's control string; mode 11 runs the XML engine, which handles "@" pairs,
 * fixed-length "Y" cue packets and "<Master" elements. Handled text is removed from
 * SerialDataBuffer as it goes, and an unfinished packet stays there until more text arrives.
 */
#include "netmaster/network/serial/SerialPacketEngine.h"

#include "common/GetParameterValue.h"
#include "netmaster/network/serial/ISerialCommandTarget.h"
#include "netmaster/network/serial/SerialCommand.h"
#include "netmaster/contracts/WireNumbers.h"
#include "common/helpers/cqdDateFunctions.h"
#include "common/helpers/cqdGeneralFunctions.h"

#include <cmath>

namespace {

constexpr Qt::CaseSensitivity kNoCase = Qt::CaseInsensitive;
// Fourteen characters: CueFromYPacket reads the time text at 2 to 9 and the break offset at 11 to
// 13.
constexpr qsizetype kYPacketLength = 14;

} // namespace

void SerialPacketEngine::ProcessSerialBuffer(const SerialEngineSettings& settings)
{
    // A nested call returns at once; the running loop still sees text appended meanwhile, because
    // it runs until the buffer is empty or holds only an incomplete packet.
    if (m_Processing)
        return;
    m_Processing = true;
    // Any other profile mode leaves the buffer untouched.
    if (settings.ProfileMode == 1)
        RunCodeEngine(settings);
    else if (settings.ProfileMode == 11)
        RunXmlEngine(settings);
    m_Processing = false;
}

void SerialPacketEngine::Discard(qsizetype count, const char* reason)
{
    // The discarded text and the reason go to the communication-log file before they are removed.
    m_Target.WriteToComLogFile(QStringLiteral("DISCARD : ") + SerialDataBuffer.left(count) +
                               QString::fromLatin1(reason));
    SerialDataBuffer.remove(0, count);
}

void SerialPacketEngine::RunCodeEngine(const SerialEngineSettings& settings)
{
    const QString& start = settings.StartCode;
    const QString& end = settings.EndCode;
    const int32_t length = settings.PacketLength;
    QString& buffer = SerialDataBuffer;

    while (!buffer.isEmpty()) {
        // Text before a start code is no packet.
        if (!start.isEmpty()) {
            const qsizetype at = buffer.indexOf(start, 0, kNoCase);
            // At 0 the buffer already starts with the start code; when no start code is found (-1)
            // the text is kept, since an end code may still frame it.
            if (at > 0)
                Discard(at, " : PREVALID START CODE");
        }

        qsizetype packetEnd = 0; // characters up to the end code's first one
        if (!end.isEmpty()) {
            qsizetype at = buffer.indexOf(end, 0, kNoCase);
            // No end code yet: wait for more text.
            if (at < 0)
                return;
            // A second start code before the end code: the packet before it
            // never got its end code.
            while (!start.isEmpty() && at >= 2) {
                // The search starts past the first start code, so the code at 0 is not found
                // again; e.g. "ST1ST2ED" with start "ST" and end "ED" discards "ST1" and leaves
                // the packet "ST2ED".
                const qsizetype again = buffer.left(at).indexOf(start, start.size(), kNoCase);
                if (again < 0)
                    break;
                Discard(again, " : NO END CODE");
                at = buffer.indexOf(end, 0, kNoCase);
            }
            // packetEnd counts up to and including the end code's first character; the packet size
            // below adds the end code's remaining characters.
            packetEnd = at + 1;
        } else if (length >= 1 && start.isEmpty()) {
            // Fixed length alone: packets follow one another.
            if (buffer.size() < length)
                return;
            packetEnd = length;
        } else if (length >= 1) {
            // Fixed length: the next start code must come right after it.
            const qsizetype next = buffer.indexOf(start, 1, kNoCase);
            if (next == length) {
                packetEnd = length;
            } else if (next > 0) {
                Discard(next, " : NOT IN PACKET");
                continue;
            } else if (buffer.size() == length) {
                packetEnd = length;
            } else if (buffer.size() < length) {
                return;
            } else {
                // More than one packet's length is buffered but no start code follows within it,
                // so the whole buffer is dropped without a log line.
                buffer.clear();
                return;
            }
        } else {
            // Neither an end code nor a length is set, so no packet can be framed and the text
            // stays.
            return;
        }

        const qsizetype packetSize = packetEnd + qMax<qsizetype>(0, end.size() - 1);
        const QString packet = buffer.left(packetSize);
        // A packet of at most one character up to the end code's first character, such as a lone
        // end code or a one-character fixed packet, is removed without being carried out.
        if (packetEnd > 1)
            CarryOutPacket(packet, settings);
        buffer.remove(0, packetSize);
    }
}

void SerialPacketEngine::CarryOutPacket(const QString& packet, const SerialEngineSettings& settings)
{
    QString report = QStringLiteral(" DATA: ") + packet + QStringLiteral(" ACTION: ");
    // The whole packet, start and end codes included, is looked up as "<packet>=" in the control
    // string, without regard to case.
    const QString key = packet + QLatin1Char('=');
    const qsizetype place = settings.ControlString.indexOf(key, 0, kNoCase);
    if (place < 0) {
        m_Target.Report(report + QStringLiteral(" COMMAND NOT FOUND"));
        return;
    }
    // The action code runs from after "<packet>=" to the blank that ends the entry.
    const qsizetype from = place + key.size();
    // The action ends at the next blank, so an entry with no blank after it has no action.
    const qsizetype blank = settings.ControlString.indexOf(QLatin1Char(' '), from);
    if (blank < 0) {
        m_Target.Report(report + QStringLiteral(" COMMAND OK, BUT NO ACTION FOUND"));
        return;
    }
    // An ignored packet is still looked up first, so the report shows whether the command exists.
    if (settings.IgnoreCommands) {
        m_Target.Report(report + QStringLiteral(" IGNORED ON PURPOSE"));
        return;
    }
    m_Target.Report(report + PerformSerialCommand(settings.ControlString.mid(from, blank - from), m_Target));
}

void SerialPacketEngine::RunXmlEngine(const SerialEngineSettings& settings)
{
    QString& buffer = SerialDataBuffer;
    while (!buffer.isEmpty()) {
        const QChar first = buffer.at(0);
        if (first == QLatin1Char('@')) {
            // An "@" and the character after it are dropped together; a lone "@" waits for its
            // partner.
            if (buffer.size() < 2)
                return;
            buffer.remove(0, 2);
        } else if (first == QLatin1Char('Y') || first == QLatin1Char('y')) {
            if (buffer.size() < kYPacketLength)
                return;
            const QString packet = buffer.left(kYPacketLength);
            buffer.remove(0, kYPacketLength);
            // A Y packet is removed from the buffer even when it is ignored.
            if (settings.IgnoreCommands)
                m_Target.Report(QStringLiteral("Command: ") + packet + QStringLiteral(" IGNORED ON PURPOSE"));
            else
                CueFromYPacket(packet);
        } else if (first == QLatin1Char('\r')) {
            buffer.remove(0, 1);
        } else if (first == QLatin1Char('<')) {
            // An element runs to the first ">", and its first word in upper case decides how it is
            // handled.
            const qsizetype close = buffer.indexOf(QLatin1Char('>'));
            if (close < 0)
                return;
            const QString element = buffer.left(close + 1);
            buffer.remove(0, close + 1);
            const qsizetype blank = element.indexOf(QLatin1Char(' '));
            const QString word = (blank < 0 ? element : element.left(blank)).toUpper();
            if (word == QLatin1String("<MASTER")) {
                m_Target.Report(QStringLiteral("Command: ") + element);
                m_Target.MasterIdentified(GetParameterValueEx(element, QStringLiteral("UID"), QStringLiteral("="),
                                                              false, QStringLiteral(" "), true));
            } else {
                m_Target.Report(QStringLiteral("Command: ") + element + QStringLiteral(" COMMAND NOT FOUND"));
            }
        } else {
            // Any other character is dropped one at a time, so junk between packets never blocks
            // the buffer.
            buffer.remove(0, 1);
        }
    }
}

void SerialPacketEngine::CueFromYPacket(const QString& packet)
{
    double seconds = qdGeneralFunctions.TimeTextToSeconds(packet.mid(2, 8), 2);
    const double offset = WireNumbers::LeadingNumberValue(QStringView(packet).mid(11, 3));
    // A positive offset moves the cue that many breaks past the break at the packet's time on the
    // first split, e.g. break 4 with offset 2 cues break 6's time; with no break at that time
    // (index 0) or no split, the packet's own time is cued.
    if (offset > 0 && m_Target.HasSplit()) {
        const int16_t index = m_Target.FirstSplitBreakIndexByTime(static_cast<float>(seconds));
        if (index > 0) {
            // An index past the list (or past 16 bits) names no break: time 0.
            const std::optional<int16_t> target = WireNumbers::ToInt16(index + offset);
            const double time = target ? m_Target.FirstSplitBreakTime(*target) : 0.0;
            // An out-of-range index gives time 0, which passes this check, so such a packet cues
            // midnight.
            if (time >= 0)
                seconds = time;
        }
    }
    // The cue is always dated today, at the chosen seconds.
    const SerialDate sdBreak = qdDateFunctions.MakeSerialDate(m_Target.Today(), seconds);
    const bool cued = m_Target.BreakCue(sdBreak);
    // The report repeats the packet from its time text onward, followed by the result of the cue.
    m_Target.Report(QStringLiteral("Set Current Break to ") + packet.mid(2, 12) +
                    (cued ? QStringLiteral(" Success") : QStringLiteral(" Failed")));
}
