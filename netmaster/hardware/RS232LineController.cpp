/*
 * Drives an eight-line serial I/O controller for card m_lCard of gHWCards. Open checks the port
 * number, and OpenLine gets the line from the factory, hooks its callbacks and sends "!C" with the
 * input mask. Poll, called by the host's poll, reopens a lost line once kReopenIntervalMs has
 * passed. It writes "!W" when the output pattern changed and sends "!R" when input lines need
 * reading. The line's receive callback enters OnReceive, which cuts replies running from "!" to
 * CR. TakeInputs applies "!I" values to the input lines and calls back for each line that changed.
 */
#include "netmaster/hardware/RS232LineController.h"
#include "netmaster/hardware/HWCards.h"
#include "netmaster/hardware/HardwareCardHost.h"
#include "netmaster/hardware/HardwareClock.h"
#include "netmaster/hardware/HardwareReports.h"
#include "netmaster/hardware/IHardware3Callback.h"

#include "common/DebugLog.h"

namespace {
constexpr char kCR = '\r';
constexpr int kControllerLines = 8;
} // namespace

RS232LineController::RS232LineController(int Card, HardwareCardHost& Host, SerialLineFactory Factory)
    : m_lCard(Card), m_rHost(Host), m_Factory(std::move(Factory))
{ }

RS232LineController::~RS232LineController()
{
    Close();
}

int RS232LineController::InputMask(int Card)
{
    int mask = 0;
    for (int n = 1; n <= kControllerLines; ++n) {
        if (gHWCards[Card].Lines[n].Type == hltInput)
            mask |= 1 << (n - 1);
    }
    return mask;
}

QString RS232LineController::PortText() const
{
    return QString::number(gHWCards[m_lCard].Reference).trimmed();
}

QString RS232LineController::ReportKey() const
{
    return QStringLiteral("serial %1").arg(gHWCards[m_lCard].Reference);
}

bool RS232LineController::Open()
{
    // Drops any earlier line and clears m_bWanted before checking the port.
    Close();
    const int32_t port = gHWCards[m_lCard].Reference;
    // Only ports 1 to 16 are served; any other leaves the card closed and not retried.
    if (port < 1 || port > 16)
        return false;
    // True even when OpenLine below fails: m_bWanted makes Poll retry after kReopenIntervalMs.
    m_bWanted = true;
    OpenLine(false);
    return true;
}

bool RS232LineController::OpenLine(bool Reopening)
{
    m_pLine = m_Factory ? m_Factory(gHWCards[m_lCard].Reference) : nullptr;
    // Stays the error text when there is no factory or it gives no line; Open overwrites it
    // otherwise.
    QString error = QStringLiteral("no serial line");
    if (!m_pLine || !m_pLine->Open(error)) {
        m_pLine.reset();
        // Sets when Poll may try again.
        m_lNextReopenMs = HardwareMonotonicMs() + kReopenIntervalMs;
        const QString context =
            QStringLiteral("opening Serial Port ") + PortText() + QStringLiteral(" for serial I/O card");
        // Retries of a port that is still missing only go to the log.
        if (Reopening && HardwareReportRunning(ReportKey()))
            WriteDebug(QStringLiteral("Serial Port %1 for hardware card %2 still not available: %3")
                           .arg(PortText())
                           .arg(m_lCard)
                           .arg(error),
                       dbmDetail);
        else
            HardwareReportOnce(ReportKey(), context, error, m_rHost.Silent());
        return false;
    }
    // A successful open ends the episode, so a later failure shows a box again.
    HardwareReportEnded(ReportKey());
    if (Reopening)
        WriteDebug(QStringLiteral("Serial Port %1 for hardware card %2 is back").arg(PortText()).arg(m_lCard));
    // Drops partial replies from before, so they cannot join the new line's data.
    m_Buffer.clear();
    m_pLine->OnReceive = [this] { OnReceive(); };
    // m_pLine is kept, and IsOpen turns false once the line has closed itself. Poll then reopens
    // it after the interval set here.
    m_pLine->OnLost = [this](const QString& reason) {
        WriteDebug(
            QStringLiteral("Serial Port %1 for hardware card %2 lost: %3").arg(PortText()).arg(m_lCard).arg(reason));
        HardwareReportOnce(ReportKey(),
                           QStringLiteral("reading Serial Port ") + PortText() +
                               QStringLiteral(" for serial I/O card; it will be opened again when it is back"),
                           reason, m_rHost.Silent());
        m_lNextReopenMs = HardwareMonotonicMs() + kReopenIntervalMs;
    };
    // Makes the next Poll resend the outputs, which the controller may have lost.
    m_bReopened = true;
    // The mask, which tells the controller which lines are inputs, is sent again on every opening.
    Send(QByteArrayLiteral("!C") + QByteArray::number(InputMask(m_lCard)));
    return true;
}

void RS232LineController::Close()
{
    // Without m_bWanted, Poll no longer reopens the line.
    m_bWanted = false;
    if (m_pLine) {
        // Callbacks are detached before closing, so closing cannot call back into this controller.
        m_pLine->OnReceive = nullptr;
        m_pLine->OnLost = nullptr;
        m_pLine->Close();
        m_pLine.reset();
    }
    m_Buffer.clear();
}

bool RS232LineController::IsOpen() const
{
    return m_pLine && m_pLine->IsOpen();
}

void RS232LineController::Send(const QByteArray& Message)
{
    if (!IsOpen())
        return;
    WriteDebug(QStringLiteral("Serial I/O card %1 send: %2").arg(m_lCard).arg(QString::fromLatin1(Message)), dbmDetail);
    // Each message ends with CR. Nothing is sent while the line is closed.
    m_pLine->Write(Message + kCR);
}

void RS232LineController::Poll(int DoHardware, int16_t& LastOutput)
{
    if (!IsOpen()) {
        // A closed line is retried only while wanted and only once kReopenIntervalMs has passed
        // since the last failure.
        if (!m_bWanted || HardwareMonotonicMs() < m_lNextReopenMs)
            return;
        if (!OpenLine(true))
            return;
    }
    if (gHWCards[m_lCard].Reference <= 0)
        return;
    if (m_bReopened) {
        // The controller may have lost its outputs with the line.
        LastOutput = -1;
        m_bReopened = false;
    }

    int bits = 0;
    bool needRequest = false;
    for (int n = 1; n <= kControllerLines; ++n) {
        const int32_t type = gHWCards[m_lCard].Lines[n].Type;
        if (type == hltInput && (DoHardware & 1))
            needRequest = true;
        else if (type == hltOutput && (DoHardware & 2) && m_rHost.OutputBit(m_lCard, n))
            bits |= 1 << (n - 1);
    }
    if ((DoHardware & 2) && bits != LastOutput)
        Send(QByteArrayLiteral("!W") + QByteArray::number(bits));
    if (needRequest && (DoHardware & 1))
        Send(QByteArrayLiteral("!R"));
    // Kept as the pattern to compare against on the next poll, so an unchanged pattern is not sent
    // again.
    LastOutput = static_cast<int16_t>(bits);
}

void RS232LineController::OnReceive()
{
    // A call made while a reply is being handled (a callback running the event loop) only flags
    // more data. The outer call then loops again to read it.
    if (m_bInHandler) {
        m_bMoreArrived = true;
        return;
    }
    m_bInHandler = true;
    do {
        m_bMoreArrived = false;
        for (;;) {
            if (!IsOpen())
                break;
            const bool bytesWaiting = m_pLine->BytesWaiting() > 0;
            if (bytesWaiting) {
                // Upper case, so replies match "!I" whatever case the controller uses.
                const QByteArray data = m_pLine->TakeWaiting().toUpper();
                // While checking is off the replies are not wanted: drop them
                // rather than let the buffer grow.
                if (m_rHost.CheckingEnabled())
                    m_Buffer += data;
            }
            const int bang = m_Buffer.indexOf('!');
            // Drops everything before the first "!", or the whole buffer when there is none. For
            // example, "xx!I5\r!A" becomes "!I5\r!A".
            m_Buffer.remove(0, bang < 0 ? m_Buffer.size() : bang);

            int cr = m_Buffer.indexOf(kCR);
            // A reply still without CR and already longer than the limit can never be taken. It is
            // cut at the next "!" after the first byte, or the whole buffer is dropped.
            if (cr < 0 && m_Buffer.size() > kMaxReplyLength) {
                WriteDebug(
                    QStringLiteral("Serial I/O card %1: reply too long, dropped up to the next \"!\"").arg(m_lCard));
                const int next = m_Buffer.indexOf('!', 1);
                m_Buffer.remove(0, next < 0 ? m_Buffer.size() : next);
                continue;
            }
            // While checking is off, complete replies stay in the buffer.
            if (m_rHost.CheckingEnabled() && cr >= 0) {
                if (cr > kMaxReplyLength) {
                    // An overlong reply: resynchronise on the next "!".
                    WriteDebug(QStringLiteral("Serial I/O card %1: reply too long, dropped").arg(m_lCard));
                    const int next = m_Buffer.indexOf('!', 1);
                    m_Buffer.remove(0, next < 0 ? m_Buffer.size() : next);
                    continue;
                }
                const QByteArray reply = m_Buffer.left(cr);
                // Removes the reply and its CR. In the example, "!I5" is taken and "!A" waits for
                // its CR.
                m_Buffer.remove(0, cr + 1);
                TakeReply(reply);
                continue;
            }
            // The loop goes on while a reply was taken, data was read or bytes were dropped. It
            // ends when nothing waits and no whole reply is left.
            if (!bytesWaiting)
                break;
        }
    } while (m_bMoreArrived);
    m_bInHandler = false;
    // Called once the handler has finished, after every reply in this round.
    m_rHost.LinesChanged();
}

void RS232LineController::TakeReply(const QByteArray& Reply)
{
    WriteDebug(QStringLiteral("Serial I/O card %1 reply: %2").arg(m_lCard).arg(QString::fromLatin1(Reply)), dbmDetail);
    if (!Reply.startsWith("!I"))
        return; // "!A", "!N" and anything else: no effect
    TakeInputs(Reply.mid(2));
}

void RS232LineController::TakeInputs(const QByteArray& Digits)
{
    int start = 0;
    // Leading spaces are skipped; the value is the run of digits after them, and anything after
    // that run is ignored.
    while (start < Digits.size() && Digits[start] == ' ')
        ++start;
    int end = start;
    while (end < Digits.size() && Digits[end] >= '0' && Digits[end] <= '9')
        ++end;
    int value = 0;
    // With no digits, the value is 0, which after ActiveLow can still turn lines on.
    if (end == start) {
        WriteDebug(QStringLiteral("Serial I/O card %1: input reply without a value, taken as 0").arg(m_lCard));
    } else {
        bool ok = false;
        value = Digits.mid(start, end - start).toInt(&ok);
        // More than five digits or a value above 32767 drops the whole reply, leaving every line
        // as it was.
        if (!ok || end - start > 5 || value > 32767) {
            WriteDebug(QStringLiteral("Serial I/O card %1: input value out of range, reply dropped").arg(m_lCard));
            return;
        }
    }

    HWCard& card = gHWCards[m_lCard];
    for (int k = 0; k < kControllerLines; ++k) {
        HWLine& line = card.Lines[k + 1];
        if (line.Type == hltInput)
            line.State = (((value >> k) & 1) != 0) != (line.ActiveLow != 0) ? kHardwareTrue : 0;
    }
    // Every state is set before the first callback runs.
    for (int n = 1; n <= kControllerLines; ++n) {
        HWLine& line = gHWCards[m_lCard].Lines[n];
        if (line.State == line.PrevState)
            continue;
        // PrevState is updated before the callback, so a nested poll or reply inside it does not
        // report the same change twice.
        line.PrevState = line.State;
        if (gHWCallback)
            gHWCallback->ProcessHardware(static_cast<int16_t>(m_lCard), static_cast<int16_t>(n));
    }
}
