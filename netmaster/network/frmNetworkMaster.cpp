/*
 * Hosts the network master in a top-most window that shows its communication log and a loop
 * warning panel. The messenger's log-changed callback only starts a zero-interval single-shot
 * timer, so a burst of log changes leads to one ShowLog refresh once control returns to the event
 * loop. The network shows or hides the loop panel through a second handler. Both handlers are
 * cleared in the destructor before Unload, and until Unload has run the close box only hides the
 * window.
 */
#include "frmNetworkMaster.h"

#include "cConnections.h"
#include "cNetworkMessenger.h"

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
    // Integer division truncates; 8655 twips give 577 pixels and 6705 give 447.
    return twips / 15;
}
} // namespace

frmNetworkMaster::frmNetworkMaster(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
    , txtLog(new QPlainTextEdit(this))
    , pnlLoop(new QLabel(QStringLiteral("Network Disabled - Loop Detected!"), this))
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

    mLogRefresh.setSingleShot(true);
    mLogRefresh.setInterval(0);
    connect(&mLogRefresh, &QTimer::timeout, this, &frmNetworkMaster::ShowLog);
    mNetwork.Messenger().SetLogChangedHandler([this] {
        // A refresh that is already pending is left alone, so it is not pushed back by later
        // changes.
        if (!mLogRefresh.isActive())
            mLogRefresh.start();
    });
    mNetwork.SetLoopPanelHandler([this](bool shown) { ShowLoopPanel(shown); });
}

frmNetworkMaster::~frmNetworkMaster()
{
    mNetwork.Messenger().SetLogChangedHandler({});
    mNetwork.SetLoopPanelHandler({});
    Unload();
}

bool frmNetworkMaster::SendMessageToNetwork(const QString &strMessage, int32_t Destination, bool AddToLog)
{
    return mNetwork.Messenger().SendMessageToNetwork(strMessage, Destination, AddToLog);
}

bool frmNetworkMaster::SendMessageToMaster(const QString &strMessage)
{
    return mNetwork.Messenger().SendMessageToMaster(strMessage);
}

void frmNetworkMaster::AddToCommLog(const QString &RawMessage)
{
    mNetwork.Messenger().AddToCommLog(RawMessage);
}

ConnectionInfo frmNetworkMaster::GetConnectionInfo(int32_t Reference) const
{
    // mNetwork is const inside a const method; the cast lets its non-const accessors be called.
    // The next three methods do the same.
    return const_cast<cNetworkMaster &>(mNetwork).Connections().GetConnectionInfo(Reference);
}

int16_t frmNetworkMaster::GetNumberSplitsConnected(bool IncludeOwn) const
{
    return int16_t(const_cast<cNetworkMaster &>(mNetwork).Messenger().GetNumberSplitsConnected(IncludeOwn));
}

int16_t frmNetworkMaster::GetNumberSlavesConnected() const
{
    return int16_t(const_cast<cNetworkMaster &>(mNetwork).Messenger().GetNumberSlavesConnected());
}

int32_t frmNetworkMaster::GetHighestConnectionReference() const
{
    return const_cast<cNetworkMaster &>(mNetwork).Connections().GetHighestConnectionReference();
}

void frmNetworkMaster::Unload()
{
    // Unload runs once, whether it is called by the program or by the destructor, and afterwards
    // closeEvent accepts the close.
    if (mUnloading)
        return;
    mUnloading = true;
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    mNetwork.Unload();
}

void frmNetworkMaster::ShowLog()
{
    // The whole log text is replaced, then the cursor moves to the end so the newest lines are in
    // view.
    txtLog->setPlainText(mNetwork.Messenger().NetworkLogText().Text());
    txtLog->moveCursor(QTextCursor::End);
    if (isVisible())
        raise();
    // mLogShown is an optional callback run after each refresh.
    if (mLogShown)
        mLogShown();
}

void frmNetworkMaster::ShowLoopPanel(bool shown)
{
    pnlLoop->setVisible(shown);
    if (!shown)
        return;
    pnlLoop->raise();
    // A shown panel restores the window from minimised and brings it to the front so the warning
    // is seen.
    showNormal();
    raise();
}

void frmNetworkMaster::closeEvent(QCloseEvent *event)
{
    // The close box hides the window; only the program's shut-down unloads it.
    if (!mUnloading) {
        event->ignore();
        hide();
        return;
    }
    QWidget::closeEvent(event);
}

void frmNetworkMaster::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (isMinimized())
        return;
    // With Px truncating, top is 45 + 4 = 49 pixels and left is 8. The log fills the window less 8
    // pixels at each side, 49 at the top and 8 at the bottom, and std::max stops the sizes going
    // negative on a tiny window.
    const int top = Px(675) + Px(60);
    const int left = Px(120);
    txtLog->setGeometry(left, top, std::max(0, width() - 2 * left), std::max(0, height() - Px(120) - top));
    // The panel is at most 400 wide and 60 high, centred over the log.
    const QSize panel(std::min(txtLog->width(), 400), 60);
    pnlLoop->setGeometry(txtLog->x() + (txtLog->width() - panel.width()) / 2,
                         txtLog->y() + (txtLog->height() - panel.height()) / 2, panel.width(), panel.height());
}
