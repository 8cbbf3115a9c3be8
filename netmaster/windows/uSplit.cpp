/*
 * Shows one cSplit as a row of labels and three lamps, and follows the split as its listener.
 * Split events only change stored state: the cached texts are marked stale, and the health and
 * lamp colours are stored. Each change then calls Changed, which asks the DisplayRefresh for a
 * later RefreshDisplay. RefreshDisplay copies that state into the labels, lays the row out again
 * when a text changed, and repaints only the lamps whose colour moved. paintEvent draws the border
 * and the lamps from the colours on screen. Mouse releases on the row or on its child widgets are
 * re-emitted as Click and as MouseUp in row coordinates.
 */
#include "netmaster/windows/uSplit.h"

#include "netmaster/windows/Renderer.h"
#include "netmaster/splits/cSplit.h"
#include "common/helpers/cqdDateFunctions.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
// Sizes in pixels: twips divided by 15, i.e. 96 dots per inch.
constexpr int LampSize = 15; // 225 twips
constexpr int LampGap = 4;   // 60 twips
constexpr int LabelGap = 6;  // 90 twips
constexpr int IconSize = 16; // 240 twips

// The font is set on the row, so every label inherits this bold 9.75-point Arial.
QFont RowFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9.75);
    font.setBold(true);
    return font;
}

// The health icons: "exclamation" (bad), "question" (pending), "tick" (good).
QPixmap DrawHealthIcon(int lHealth)
{
    // The icon is drawn at twice the pixel density but keeps a logical size of 16, so it stays
    // sharp on high-density screens.
    const qreal dpr = 2.0;
    QPixmap pixmap(int(IconSize * dpr), int(IconSize * dpr));
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Indexed by lHealth directly, in the order bad, pending, good. Callers must pass a value that
    // SetHealth has already range-checked.
    const QColor colours[] = {QColor(208, 52, 44), QColor(230, 160, 20), QColor(40, 160, 72)};
    painter.setPen(Qt::NoPen);
    painter.setBrush(colours[lHealth]);
    // A half-pixel inset keeps the antialiased edge inside the pixmap.
    painter.drawEllipse(QRectF(0.5, 0.5, IconSize - 1.0, IconSize - 1.0));
    QPen pen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    if (lHealth == shGood) {
        QPainterPath tick;
        tick.moveTo(4.3, 8.3);
        tick.lineTo(7.0, 11.0);
        tick.lineTo(11.8, 5.2);
        painter.drawPath(tick);
    } else if (lHealth == shBad) {
        painter.drawLine(QPointF(8, 3.8), QPointF(8, 9.0));
        painter.drawPoint(QPointF(8, 12.0));
    } else {
        QPainterPath question;
        question.moveTo(5.6, 6.0);
        question.cubicTo(5.6, 3.2, 10.6, 3.2, 10.4, 6.0);
        question.cubicTo(10.3, 7.6, 8.0, 7.8, 8.0, 9.6);
        painter.drawPath(question);
        painter.drawPoint(QPointF(8, 12.3));
    }
    return pixmap;
}

// Drawn once: every row shows the same three.
const QPixmap& HealthIcon(int lHealth)
{
    // A function-local cache shared by every row, each icon drawn on first use. It is not guarded
    // for threads, so it is used on the interface thread only.
    static QPixmap s_Icons[3];
    QPixmap& icon = s_Icons[lHealth];
    if (icon.isNull())
        icon = DrawHealthIcon(lHealth);
    return icon;
}

int QtButtonNumber(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    // Other buttons give 0.
    default: return 0;
    }
}

int ShiftState(Qt::KeyboardModifiers modifiers)
{
    // The modifiers are ORed bits; for example, Shift with Ctrl gives 3.
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
        (modifiers & Qt::AltModifier ? 4 : 0);
}
} // namespace

// A null pRefresh falls back to the shared refresh.
uSplit::uSplit(Renderer* pRenderer, QWidget* pParent, DisplayRefresh* pRefresh)
    : QFrame(pParent), m_pRenderer(pRenderer), m_pRefresh(pRefresh ? pRefresh : &DisplayRefresh::Shared())
{
    setObjectName(QStringLiteral("uSplit"));
    setFont(RowFont());
    m_pStatus = new QLabel(this);
    m_pStatus->setGeometry(2, 2, IconSize, IconSize);
    m_pName = new QLabel(this);
    m_pBreakRange = new QLabel(this);
    m_pBreakRange->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pCartGroups = new QLabel(this);
    m_pCartGroups->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pCartGroups->setFixedWidth(25); // 375 twips
    m_pBreakLamp = new QWidget(this);
    m_pBreakLamp->setObjectName(QStringLiteral("picBreak"));
    m_pBreakLamp->setToolTip(QStringLiteral("Break"));
    for (int i = 0; i < 2; ++i) {
        m_pGroupLamps[i] = new QWidget(this);
        m_pGroupLamps[i]->setObjectName(QStringLiteral("picGroup%1").arg(i + 1));
        m_pGroupLamps[i]->setToolTip(QStringLiteral("Cart group player %1").arg(i + 1));
    }
    // The row watches every child except the status icon, so releases on those children reach
    // eventFilter.
    for (QWidget* pPart : {static_cast<QWidget*>(m_pName), static_cast<QWidget*>(m_pBreakRange),
                           static_cast<QWidget*>(m_pCartGroups), m_pBreakLamp, m_pGroupLamps[0], m_pGroupLamps[1]})
        pPart->installEventFilter(this);

    // Without a renderer the lamps use a fixed grey, the same one SetLamp uses.
    const QColor idle = m_pRenderer ? m_pRenderer->IdleLampColour() : QColor(150, 156, 164);
    m_BreakLamp = idle;
    m_GroupLamps[0] = m_GroupLamps[1] = idle;
    if (m_pRenderer)
        connect(m_pRenderer, &Renderer::FactorsChanged, this, &uSplit::ApplyColours);
    // m_LampsOnScreen starts as invalid colours, so the first RefreshDisplay finds all three lamps
    // changed and paints them.
    ApplyColours();
    // UpdateDisplay sets bad health because there is no split yet, and it requests a refresh. The
    // RefreshDisplay that follows then withdraws that request, so the row is not set twice.
    UpdateDisplay();
    // A new row starts out showing its state.
    RefreshDisplay();
}

uSplit::~uSplit()
{
    // Stops listening, so the split never calls back into a row that is being destroyed.
    if (m_pSplit)
        m_pSplit->RemoveListener(this);
}

void uSplit::SetSplit(std::shared_ptr<cSplit> pSplit)
{
    // The same split just shows again; no listener is added twice.
    if (pSplit == m_pSplit) {
        UpdateDisplay();
        return;
    }
    // The row leaves the old split before joining the new one, so old events stop reaching it. A
    // null split is allowed and shows empty texts with bad health.
    if (m_pSplit)
        m_pSplit->RemoveListener(this);
    m_pSplit = std::move(pSplit);
    if (m_pSplit)
        m_pSplit->AddListener(this);
    UpdateDisplay();
}

// Rebuilds the cached texts only after UpdateDisplay marked them stale; otherwise it returns the
// cache. The members are mutable so const accessors can fill it.
const uSplit::Texts& uSplit::CurrentTexts() const
{
    if (!m_bTextsStale)
        return m_Texts;
    m_bTextsStale = false;
    if (!m_pSplit) {
        m_Texts = Texts();
        return m_Texts;
    }
    m_Texts.Name = m_pSplit->SplitAddress() + QLatin1Char(' ') + m_pSplit->SplitName();
    const int16_t lBreaks = m_pSplit->NumberBreaks();
    if (m_pSplit->BreaksRequested) {
        m_Texts.BreakRange = QStringLiteral("(Requesting...)");
    } else if (lBreaks <= 0) {
        m_Texts.BreakRange = QStringLiteral(" (No Breaks)");
    } else {
        // The break range runs from break 1 to break lBreaks, which is 1-based. Two breaks at
        // 10:00 and 11:00 on 10 Mar 2026 give " 10 Mar 2026 10:00:00 -> 10 Mar 2026 11:00:00 (2)".
        m_Texts.BreakRange = QStringLiteral(" ") +
            qdDateFunctions.SerialDateToText(m_pSplit->GetBreakInfo(1).BreakDate, 4) + QStringLiteral(" -> ") +
            qdDateFunctions.SerialDateToText(m_pSplit->GetBreakInfo(lBreaks).BreakDate, 4) + QStringLiteral(" (") +
            QString::number(lBreaks) + QStringLiteral(")");
    }
    m_Texts.CartGroups = QString::number(m_pSplit->NumberCartGroups());
    return m_Texts;
}

QString uSplit::NameText() const
{
    return CurrentTexts().Name;
}
QString uSplit::BreakRangeText() const
{
    return CurrentTexts().BreakRange;
}
QString uSplit::CartGroupsText() const
{
    return CurrentTexts().CartGroups;
}

QColor uSplit::GroupLampColour(int lPlayer) const
{
    // Player 1 maps to index 0 and player 2 to index 1. Any other player gives an invalid QColor.
    return lPlayer == 1 || lPlayer == 2 ? m_GroupLamps[lPlayer - 1] : QColor();
}

void uSplit::Changed()
{
    // Only queues this row. The burst test expects many calls before one refresh to set the
    // widgets only once.
    m_pRefresh->Request(this);
}

void uSplit::UpdateDisplay()
{
    // The texts are made when the refresh (or an accessor) needs them.
    m_bTextsStale = true;
    // Health falls back to pending until the split's next health report. Changed is called either
    // way, because SetHealth returns early when the health is unchanged, and the texts must still
    // be refreshed.
    SetHealth(m_pSplit ? shPending : shBad);
    Changed();
}

void uSplit::CartGroupUpdated(int16_t)
{
    UpdateDisplay();
}

void uSplit::CartGroupPlayStatusChange(int16_t Player, int16_t, enSplitPlayStatus NewStatus)
{
    // The group number is ignored, and players outside 1 to 2 are dropped.
    if (Player == 1 || Player == 2)
        SetLamp(m_GroupLamps[Player - 1], NewStatus);
}

void uSplit::BreakPlayStatusChange(enSplitPlayStatus NewStatus)
{
    SetLamp(m_BreakLamp, NewStatus);
}

void uSplit::SplitHealthStatusUpdate(enSplitHealth NewStatus)
{
    SetHealth(NewStatus);
}

void uSplit::SetHealth(int lHealth)
{
    // Repeats are ignored, and so are values outside shBad to shGood, such as 3. This keeps
    // HealthIcon's index in range.
    if (lHealth == m_lHealth || lHealth < shBad || lHealth > shGood)
        return;
    m_lHealth = lHealth;
    Changed();
}

void uSplit::SetLamp(QColor& rStored, enSplitPlayStatus NewStatus)
{
    QColor colour;
    switch (NewStatus) {
    case spsIdle:
    // Completed and idle share the idle lamp colour.
    case spsCompleted: colour = m_pRenderer ? m_pRenderer->IdleLampColour() : QColor(150, 156, 164); break;
    case spsCued: colour = QColor(255, 255, 0); break;
    case spsPlaying: colour = QColor(0, 0, 255); break;
    case spsNearEnd: colour = QColor(0, 255, 0); break;
    case spsReachedExtro: colour = QColor(255, 0, 255); break;
    case spsFailed: colour = QColor(255, 0, 0); break;
    // An unknown status leaves the lamp as it was.
    default: return;
    }
    // An unchanged colour requests no refresh.
    if (colour == rStored)
        return;
    rStored = colour;
    Changed();
}

void uSplit::RefreshDisplay()
{
    ++m_lWidgetRefreshes;
    // When the constructor calls this directly, the request still pending is withdrawn, so the
    // refresh does not set the widgets a second time.
    if (RefreshPending())
        m_pRefresh->Withdraw(this);
    const Texts& texts = CurrentTexts();
    bool bLayout = false;
    for (auto [pLabel, pText] : {std::pair{m_pName, &texts.Name}, std::pair{m_pBreakRange, &texts.BreakRange},
                                 std::pair{m_pCartGroups, &texts.CartGroups}}) {
        // Only changed texts are set. A change triggers a relayout, because label widths follow
        // their text.
        if (pLabel->text() != *pText) {
            pLabel->setText(*pText);
            bLayout = true;
        }
    }
    if (bLayout)
        LayoutRow();
    // The range check keeps the -1 start value out of HealthIcon.
    if (m_lHealth != m_lHealthOnScreen && m_lHealth >= shBad && m_lHealth <= shGood) {
        m_pStatus->setPixmap(HealthIcon(m_lHealth));
        m_pStatus->setToolTip(m_lHealth == shGood          ? QStringLiteral("Connection good")
                                  : m_lHealth == shPending ? QStringLiteral("Answer pending")
                                                           : QStringLiteral("No answer"));
        m_lHealthOnScreen = m_lHealth;
    }
    const QColor* lamps[3] = {&m_BreakLamp, &m_GroupLamps[0], &m_GroupLamps[1]};
    QWidget* parts[3] = {m_pBreakLamp, m_pGroupLamps[0], m_pGroupLamps[1]};
    for (int i = 0; i < 3; ++i) {
        // Each lamp is compared with the colour on screen, and only a lamp that changed gets its
        // rectangle repainted.
        if (m_LampsOnScreen[i] == *lamps[i])
            continue;
        m_LampsOnScreen[i] = *lamps[i];
        // The row paints the lamps: only the lamp's place is painted again.
        update(parts[i]->geometry());
    }
}

void uSplit::ApplyColours()
{
    // Without a renderer the default palette stays. The renderer's FactorsChanged signal calls
    // this again.
    if (!m_pRenderer)
        return;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, m_pRenderer->BackColour());
    pal.setColor(QPalette::WindowText, m_pRenderer->TextColour());
    setPalette(pal);
    setAutoFillBackground(true);
    for (QLabel* pLabel : {m_pName, m_pBreakRange, m_pCartGroups})
        pLabel->setPalette(pal);
    update();
}

void uSplit::LayoutRow()
{
    // Lays the row out from right to left. At width 600 the lamps sit at x 581, 562 and 543, the
    // cart groups at 512 (543 minus 6 minus 25), and the break range ends 6 pixels before that.
    // The name starts at 22, after the 16-pixel icon at x 2.
    const int lHeight = height();
    // At height 19 the lamps are 13 pixels high, starting at y 2. The result never falls below 1.
    const int lLampHeight = qMax(1, lHeight - 6);
    const int lGroup2 = width() - LampGap - LampSize;
    const int lGroup1 = lGroup2 - LampGap - LampSize;
    const int lBreak = lGroup1 - LampGap - LampSize;
    m_pGroupLamps[1]->setGeometry(lGroup2, 2, LampSize, lLampHeight);
    m_pGroupLamps[0]->setGeometry(lGroup1, 2, LampSize, lLampHeight);
    m_pBreakLamp->setGeometry(lBreak, 2, LampSize, lLampHeight);
    m_pCartGroups->setGeometry(lBreak - LabelGap - m_pCartGroups->width(), 0, m_pCartGroups->width(), lHeight);
    m_pBreakRange->adjustSize();
    m_pBreakRange->setGeometry(m_pCartGroups->x() - LabelGap - m_pBreakRange->width(), 0, m_pBreakRange->width(),
                               lHeight);
    // Centres the icon vertically: (19 - 16) / 2 gives y 1.
    m_pStatus->move(2, qMax(0, (lHeight - IconSize) / 2));
    m_pName->adjustSize();
    m_pName->setGeometry(22, 0, m_pName->width(), lHeight);
}

void uSplit::resizeEvent(QResizeEvent* pEvent)
{
    QFrame::resizeEvent(pEvent);
    // Positions are measured from the right edge, so every resize lays the row out again.
    LayoutRow();
}

void uSplit::paintEvent(QPaintEvent* pEvent)
{
    // The lamp children are plain QWidgets that paint nothing, so the colours the row paints at
    // their geometry show through them.
    QFrame::paintEvent(pEvent);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor border = m_pRenderer ? m_pRenderer->PanelColour().darker(115) : QColor(180, 184, 190);
    painter.setPen(border);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    auto drawLamp = [&](QWidget* pLamp, const QColor& colour) {
        // A half-pixel inset puts the one-pixel outline on whole pixels.
        const QRectF rc = QRectF(pLamp->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(colour.darker(150));
        painter.setBrush(colour);
        painter.drawRoundedRect(rc, 3, 3);
    };
    drawLamp(m_pBreakLamp, m_LampsOnScreen[0]);
    drawLamp(m_pGroupLamps[0], m_LampsOnScreen[1]);
    drawLamp(m_pGroupLamps[1], m_LampsOnScreen[2]);
}

void uSplit::RaiseMouseUp(QWidget* pSource, QMouseEvent* pEvent)
{
    // A child's local point is moved into row coordinates. A click at (3, 5) on the name label at
    // x 22 gives (25, 5).
    const QPointF pos = pSource ? QPointF(pSource->pos()) + pEvent->position() : pEvent->position();
    emit MouseUp(QtButtonNumber(pEvent->button()), ShiftState(pEvent->modifiers()), float(pos.x()), float(pos.y()));
}

void uSplit::mouseReleaseEvent(QMouseEvent* pEvent)
{
    emit Click();
    RaiseMouseUp(nullptr, pEvent);
}

bool uSplit::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pEvent->type() == QEvent::MouseButtonRelease) {
        emit Click();
        // Returning true consumes the release, so the child does not handle it as well. Other
        // events go on to the default handling.
        RaiseMouseUp(static_cast<QWidget*>(pWatched), static_cast<QMouseEvent*>(pEvent));
        return true;
    }
    return QFrame::eventFilter(pWatched, pEvent);
}
