#include "common/widgets/frmSplash.h"

#include "common/ModuleIdentity.h"
#include "common/helpers/cqdFileFunctions.h"
#include "common/helpers/cqdSystemFunctions.h"
#include "common/helpers/QuendraPaths.h"
#include "common/widgets/NetworkEmblem.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QPainter>
#include <QSysInfo>
#include <QVersionNumber>

namespace {
constexpr int WindowWidth = 400; // 6000 twips
constexpr int StripHeight = 80;  // 1200 twips
constexpr int IconSize = 32;     // 480 twips
constexpr int CaptionHeight = 28;

// The point size may be fractional; italic is off unless asked for.
QFont ArialFont(double dPoints, bool bBold, bool bItalic = false)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(dPoints);
    font.setBold(bBold);
    font.setItalic(bItalic);
    return font;
}

// The label belongs to pParent; its text colour is set through the WindowText role of its own
// palette.
QLabel* MakeLabel(QWidget* pParent, const QFont& font, const QColor& colour, Qt::Alignment align)
{
    auto* pLabel = new QLabel(pParent);
    pLabel->setFont(font);
    QPalette pal = pLabel->palette();
    pal.setColor(QPalette::WindowText, colour);
    pLabel->setPalette(pal);
    pLabel->setAlignment(align);
    return pLabel;
}
} // namespace

// The window is non-modal, so the caller keeps running while it shows.
frmSplash::frmSplash(QWidget* pOwner) : QDialog(pOwner, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setModal(false);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    // Filling with the black palette colours whatever the picture does not cover, such as the icon
    // strip.
    setAutoFillBackground(true);

    m_strLogoFile = FindLogoFile(QuendraPaths::ProgramFolder(), ModuleFileName());
    m_Picture = BuiltInPicture();
    // If no logo is found, or it fails to load, the built-in picture stays. A loaded logo is
    // scaled to the window width with its aspect kept, so its height can differ from the built-in
    // 260.
    if (!m_strLogoFile.isEmpty() && qdFileFunctions.FileExists(m_strLogoFile)) {
        QPixmap logo;
        if (logo.load(m_strLogoFile))
            m_Picture = logo.scaledToWidth(WindowWidth, Qt::SmoothTransformation);
    }
    m_pPicture = new QLabel(this);
    m_pPicture->setPixmap(m_Picture);
    m_pPicture->setGeometry(0, 0, WindowWidth, m_Picture.height());

    // Every lower label is placed from the picture's bottom: with the built-in 260 the version row
    // starts at y 152 and the platform row at 204.
    const int h = m_Picture.height();
    m_pCompany = MakeLabel(this, ArialFont(18, true), Qt::white, Qt::AlignLeft | Qt::AlignVCenter);
    m_pCompany->setGeometry(16, 12, 250, 32);
    m_pVersion = MakeLabel(this, ArialFont(15.75, true), QColor(220, 230, 240), Qt::AlignRight | Qt::AlignVCenter);
    m_pVersion->setGeometry(WindowWidth - 236, h - 108, 220, 28);
    m_pLegal = MakeLabel(this, ArialFont(8.25, false, true), QColor(190, 200, 210), Qt::AlignRight | Qt::AlignVCenter);
    m_pLegal->setGeometry(16, h - 78, WindowWidth - 32, 18);
    m_pPlatform = MakeLabel(this, ArialFont(12, true), QColor(220, 230, 240), Qt::AlignLeft | Qt::AlignVCenter);
    // The platform line has its row to itself; a long OS name must not be cut.
    m_pPlatform->setGeometry(16, h - 56, WindowWidth - 32, 22);
    m_pPlatform->setText(QStringLiteral("Platform"));
    m_pPlatformSP = MakeLabel(this, ArialFont(12, true), QColor(220, 230, 240), Qt::AlignLeft | Qt::AlignVCenter);
    m_pPlatformSP->setGeometry(16, h - 34, 250, 22);
    m_pPlatformSP->setText(QStringLiteral("Service Pack"));
    m_pStatus = MakeLabel(this, ArialFont(8.25, false), Qt::white, Qt::AlignRight | Qt::AlignVCenter);
    m_pStatus->setGeometry(180, h - 30, WindowWidth - 196, 18);
    m_pStatus->setText(QStringLiteral("Loading"));

    QString strCompany = QCoreApplication::organizationName();
    // A fixed name stands in when the application sets no organisation name.
    if (strCompany.isEmpty())
        strCompany = QStringLiteral("Quendra");
    m_pCompany->setText(strCompany + QLatin1Char(' '));
    m_pVersion->setText(VersionText());
    m_pLegal->setText(QStringLiteral("Copyright \u00A9 ") + strCompany + QStringLiteral(". All rights reserved."));
    m_pPlatform->setText(PlatformText());
    OSVersionInfo info;
    // The placeholder stays when GetVersionInfo fails. The appended NUL is the end ServicePackText
    // searches for; without it, indexOf gives -1 and the text would come out empty.
    if (qdSystemFunctions.GetVersionInfo(info)) {
        QByteArray abRecord = info.ServicePack.toLocal8Bit();
        abRecord.append('\0');
        m_pPlatformSP->setText(ServicePackText(abRecord));
    }
    // The width and, through SetNumberIcons(0), the height are fixed before centring, so rect()
    // already has its final size.
    setFixedWidth(WindowWidth);
    SetNumberIcons(0);
    // Centres on the owner, else the primary screen, else stays put. With an 800×600 owner at 0,0
    // and a 400×260 window, the move goes to (399,299) − (199,129) = (200,170).
    const QRect rcCentre = pOwner
        ? pOwner->geometry()
        : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect());
    if (rcCentre.isValid())
        move(rcCentre.center() - rect().center());
}

frmSplash::~frmSplash() = default;

// Missing parts read as 0, so "3.1" shows as "Version 3.1.0".
QString frmSplash::VersionText() const
{
    const QVersionNumber version = QVersionNumber::fromString(QCoreApplication::applicationVersion());
    return QStringLiteral("Version %1.%2.%3")
        .arg(version.majorVersion())
        .arg(version.minorVersion())
        .arg(version.microVersion());
}

QString frmSplash::PlatformText() const
{
    const QString strName = QSysInfo::prettyProductName();
    return strName.isEmpty() ? QStringLiteral("Platform") : strName;
}

// Takes the bytes before the first NUL as Latin-1 and keeps what comes before the first comma,
// e.g. "Build 1, x\0" gives "Build 1". No NUL at all, or a NUL in first place, gives empty text.
QString frmSplash::ServicePackText(const QByteArray& abRecord)
{
    const int lNul = abRecord.indexOf('\0');
    if (lNul <= 0)
        return QString();
    QString strText = QString::fromLatin1(abRecord.left(lNul));
    const int lComma = strText.indexOf(QLatin1Char(','));
    if (lComma >= 0)
        strText = strText.left(lComma);
    return strText;
}

// The candidates are tried in order: the program-title bitmap, tools and logo in the program
// folder, then tools and logo in its parent; the first that exists wins, otherwise the result is
// empty.
QString frmSplash::FindLogoFile(const QString& strProgramFolder, const QString& strProgramTitle)
{
    const QString strParent = qdFileFunctions.GetParentFolder(strProgramFolder);
    const QStringList lstCandidates = {
        strProgramFolder + QLatin1Char('/') + strProgramTitle + QStringLiteral(".bmp"),
        strProgramFolder + QStringLiteral("/tools.bmp"),
        strProgramFolder + QStringLiteral("/logo.bmp"),
        strParent + QStringLiteral("/tools.bmp"),
        strParent + QStringLiteral("/logo.bmp"),
    };
    for (const QString& strFile : lstCandidates) {
        if (qdFileFunctions.FileExists(strFile))
            return strFile;
    }
    return QString();
}

QPixmap frmSplash::BuiltInPicture()
{
    QPixmap pixmap(WindowWidth, 260);
    QPainter painter(&pixmap);
    // The master sits at (70,130) with radius 12; five splits at x 150 run from y 70 to 190 in
    // steps of 30, with links at alpha 160. The two text lines start at x 175, right of the fan.
    PaintNetworkEmblem(painter, pixmap.size(), {QPointF(70, 130), 12, 150, 70, 30, 160});
    painter.setPen(Qt::white);
    painter.setFont(ArialFont(20, true));
    painter.drawText(QRectF(175, 75, 220, 34), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Velmar"));
    painter.setFont(ArialFont(13, false));
    painter.drawText(QRectF(175, 105, 220, 26), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Network Master"));
    return pixmap;
}

// Only the listed keys get a picture; any other key gives a null pixmap, which SetIconInfo leaves
// unused.
QPixmap frmSplash::IconPicture(const QString& strKey)
{
    static const QStringList lstKeys = {QStringLiteral("playouton"),
                                        QStringLiteral("validateon"),
                                        QStringLiteral("security"),
                                        QStringLiteral("securityon"),
                                        QStringLiteral("local"),
                                        QStringLiteral("localon"),
                                        QStringLiteral("opendatabase"),
                                        QStringLiteral("opendatabaseon"),
                                        QStringLiteral("playout"),
                                        QStringLiteral("validate"),
                                        QStringLiteral("lt")};
    if (!lstKeys.contains(strKey))
        return QPixmap();
    QPixmap pixmap(IconSize, IconSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // A key ending in "on" is drawn green and any other grey, each with its first letter in
    // capitals: "playouton" gives a green "P", "lt" a grey "L".
    const bool bOn = strKey.endsWith(QStringLiteral("on"));
    painter.setBrush(bOn ? QColor(80, 200, 120) : QColor(110, 120, 135));
    painter.setPen(QPen(Qt::white, 1.5));
    painter.drawRoundedRect(QRectF(3, 3, IconSize - 6, IconSize - 6), 6, 6);
    painter.setFont(ArialFont(10, true));
    painter.drawText(pixmap.rect(), Qt::AlignCenter, strKey.left(1).toUpper());
    return pixmap;
}

void frmSplash::SetCurrentAction(const QString& strAction)
{
    m_pStatus->setText(strAction);
    // repaint paints at once, unlike update, so the text shows even while the caller keeps the
    // event loop busy.
    m_pStatus->repaint();
}

QString frmSplash::CurrentAction() const
{
    return m_pStatus->text();
}

// Changing a window flag hides a visible widget in Qt. The geometry is therefore saved first and
// the window shown again at the same place, and WA_ShowWithoutActivating keeps that new show from
// taking focus.
void frmSplash::SetFloating(bool bFloating)
{
    m_bFloating = bFloating;
    const bool bVisible = isVisible();
    const QRect rc = geometry();
    setWindowFlag(Qt::WindowStaysOnTopHint, bFloating);
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    if (bVisible) {
        setGeometry(rc);
        show();
    }
}

void frmSplash::SetNumberIcons(int16_t iNumber)
{
    // A negative count is treated as 0.
    m_iNumberIcons = iNumber < 0 ? 0 : iNumber;
    LayoutStrip();
}

// With N at 0 the icons are cleared and hidden, and the window shrinks to the picture. Otherwise
// the strip is added and 392 pixels are split into N slots. For N = 4, S = 98: the first icon's
// left edge is 4 + 33 = 37 at y H + 14, and its caption is 94 wide at x 6, y H + 46.
void frmSplash::LayoutStrip()
{
    const int H = m_Picture.height();
    const int N = m_iNumberIcons;
    if (N == 0) {
        for (int i = 0; i < m_Icons.size(); ++i) {
            m_Icons[i]->clear();
            m_Icons[i]->hide();
            m_IconCaptions[i]->clear();
            m_IconCaptions[i]->hide();
        }
        setFixedHeight(H);
        return;
    }
    setFixedHeight(H + StripHeight);
    const int S = int(std::lround((WindowWidth - 8) / double(N)));
    for (int i = 1; i <= N; ++i) {
        // Labels are made on demand and kept, so a larger N only adds the ones not yet made.
        if (m_Icons.size() < i) {
            auto* pIcon = new QLabel(this);
            pIcon->setFixedSize(IconSize, IconSize);
            m_Icons.push_back(pIcon);
            auto* pCaption = MakeLabel(this, ArialFont(7.5, false), Qt::white, Qt::AlignHCenter | Qt::AlignTop);
            pCaption->setWordWrap(true);
            m_IconCaptions.push_back(pCaption);
        }
        QLabel* pIcon = m_Icons[i - 1];
        QLabel* pCaption = m_IconCaptions[i - 1];
        const int lIconLeft = 4 + (i - 1) * S + (S - IconSize) / 2;
        pIcon->move(lIconLeft, H + StripHeight - 6 - IconSize - CaptionHeight);
        pIcon->show();
        const int lCaptionWidth = qMax(1, S - 4);
        pCaption->setGeometry(lIconLeft + (IconSize - lCaptionWidth) / 2, H + StripHeight - 6 - CaptionHeight,
                              lCaptionWidth, CaptionHeight);
        pCaption->show();
    }
    // Icons beyond N are cleared and hidden, but are kept for later use.
    for (int i = N; i < m_Icons.size(); ++i) {
        m_Icons[i]->clear();
        m_Icons[i]->hide();
        m_IconCaptions[i]->hide();
    }
}

void frmSplash::SetIconInfo(int16_t iIconIndex, const QString& strIconReference, const QString& strIconDescription)
{
    // Indexes run from 1 to the current count, and any other index is ignored.
    if (iIconIndex <= 0 || iIconIndex > m_iNumberIcons)
        return;
    const QPixmap picture = IconPicture(strIconReference);
    // An unknown reference keeps the previous pixmap, but the caption is still replaced.
    if (!picture.isNull())
        m_Icons[iIconIndex - 1]->setPixmap(picture);
    m_Icons[iIconIndex - 1]->repaint();
    m_IconCaptions[iIconIndex - 1]->setText(strIconDescription);
    m_iLastIconChangedIndex = iIconIndex;
}

void frmSplash::showEvent(QShowEvent* pEvent)
{
    QDialog::showEvent(pEvent);
    // Let the window paint before start-up goes on.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void frmSplash::closeEvent(QCloseEvent* pEvent)
{
    // Emptying the strip on close means a reopened splash starts with no icons and no last changed
    // index.
    SetNumberIcons(0);
    m_iLastIconChangedIndex = 0;
    QDialog::closeEvent(pEvent);
}
