/*
 * Puts the network links of cNetworkMaster on screen and forwards calls to them. The messenger's
 * log lines go into the log feeder, which later adds them in a batch to the log box. After each
 * batch the feeder's handler passes the same text to the main window, brings this window to the
 * front if it is visible, and then reports that the log was shown. Loop reports show or hide the
 * centred loop panel. The window hides rather than closes until Unload has run, and Unload closes
 * the links only once.
 */
#include "netmaster/windows/frmNetworkMaster.h"

#include "netmaster/network/links/cConnections.h"
#include "netmaster/network/protocol/cNetworkMessenger.h"

#include <QCloseEvent>
#include <algorithm>
#include <QFont>
#include <QLabel>
#include <QPlainTextEdit>
#include <QResizeEvent>

namespace {
// Twips to pixels at 96 dots per inch.
int Px(int twips)
{
    // Integer division rounds down, so 8655 twips give 577 pixels and 4000 give 266.
    return twips / 15;
}
} // namespace

frmNetworkMaster::frmNetworkMaster(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), txtLog(new QPlainTextEdit(this)),
      pnlLoop(new QLabel(QStringLiteral("Network Disabled - Loop Detected!"), this)), m_LogFeeder(txtLog)
{
    setWindowTitle(QStringLiteral("Velmar Network Master"));
    resize(Px(8655), Px(6705));
    setMinimumSize(Px(4000), Px(4000));
    setAttribute(Qt::WA_ShowWithoutActivating);

    txtLog->setReadOnly(true);
    txtLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtLog->setFont(QFont(QStringLiteral("Courier New"), 8));

    QFont loopFont(QStringLiteral("Arial"), 12);
    loopFont.setBold(true);
    pnlLoop->setFont(loopFont);
    pnlLoop->setAlignment(Qt::AlignCenter);
    pnlLoop->setFrameShape(QFrame::Panel);
    pnlLoop->setAutoFillBackground(true);
    pnlLoop->hide();

    // The lines go to the main window's handler first and the shown handler runs last. Either
    // handler may be empty.
    m_LogFeeder.SetFlushedHandler([this](const QString& text) {
        if (m_LogLines)
            m_LogLines(text);
        if (isVisible())
            raise();
        if (m_LogShown)
            m_LogShown();
    });
    // Each screen line only waits in the feeder here, so sending on the network never waits for
    // the log box.
    m_Network.Messenger().SetLogChangedHandler([this](const QString& screenLine) { m_LogFeeder.Append(screenLine); });
    m_Network.SetLoopPanelHandler([this](bool shown) { ShowLoopPanel(shown); });
}

frmNetworkMaster::~frmNetworkMaster()
{
    // The handlers are cleared first, so lines or loop reports raised while the links close reach
    // neither the feeder nor the panel.
    m_Network.Messenger().SetLogChangedHandler({});
    m_Network.SetLoopPanelHandler({});
    Unload();
}

bool frmNetworkMaster::SendMessageToNetwork(const QString& strMessage, int32_t Destination, bool AddToLog)
{
    return m_Network.Messenger().SendMessageToNetwork(strMessage, Destination, AddToLog);
}

bool frmNetworkMaster::SendMessageToMaster(const QString& strMessage)
{
    return m_Network.Messenger().SendMessageToMaster(strMessage);
}

void frmNetworkMaster::AddToCommLog(const QString& RawMessage)
{
    m_Network.Messenger().AddToCommLog(RawMessage);
}

ConnectionInfo frmNetworkMaster::GetConnectionInfo(int32_t Reference) const
{
    // The getters are const, but the network's accessors are not, so const is cast away to reach
    // them.
    return const_cast<cNetworkMaster&>(m_Network).Connections().GetConnectionInfo(Reference);
}

int16_t frmNetworkMaster::GetNumberSplitsConnected(bool IncludeOwn) const
{
    return int16_t(const_cast<cNetworkMaster&>(m_Network).Messenger().GetNumberSplitsConnected(IncludeOwn));
}

int16_t frmNetworkMaster::GetNumberSlavesConnected() const
{
    return int16_t(const_cast<cNetworkMaster&>(m_Network).Messenger().GetNumberSlavesConnected());
}

int32_t frmNetworkMaster::GetHighestConnectionReference() const
{
    return const_cast<cNetworkMaster&>(m_Network).Connections().GetHighestConnectionReference();
}

void frmNetworkMaster::Unload()
{
    // A second call, including the one made by the destructor after an explicit Unload, does
    // nothing.
    if (m_Unloading)
        return;
    // Setting the flag also lets closeEvent accept the close from now on.
    m_Unloading = true;
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    m_Network.Unload();
}

void frmNetworkMaster::ShowLoopPanel(bool shown)
{
    pnlLoop->setVisible(shown);
    if (!shown)
        return;
    pnlLoop->raise();
    // The panel alone would not be seen while the window is hidden or minimised, so the window is
    // restored and brought forward.
    showNormal();
    raise();
}

void frmNetworkMaster::closeEvent(QCloseEvent* event)
{
    // The close box hides the window; only the program's shut-down unloads it.
    if (!m_Unloading) {
        event->ignore();
        hide();
        return;
    }
    QWidget::closeEvent(event);
}

void frmNetworkMaster::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A minimised window skips the layout, so its last normal geometry is kept.
    if (isMinimized())
        return;
    // Top 45 + 4 = 49 px and margins of 8 px. A 577×447 window gives a log of 561×390 at (8, 49).
    const int top = Px(675) + Px(60);
    const int left = Px(120);
    txtLog->setGeometry(left, top, std::max(0, width() - 2 * left), std::max(0, height() - Px(120) - top));
    // The panel is 400×60, or narrower when the log is. With the 561×390 log above it sits at (88,
    // 214).
    const QSize panel(std::min(txtLog->width(), 400), 60);
    pnlLoop->setGeometry(txtLog->x() + (txtLog->width() - panel.width()) / 2,
                         txtLog->y() + (txtLog->height() - panel.height()) / 2, panel.width(), panel.height());
}
