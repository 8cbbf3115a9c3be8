/*
 * Builds the about dialog by hand at a fixed size: a logo, the product name and version, support
 * links, a system-information button and OK. The constructor fills every empty Setup member with a
 * real default, so later methods use them unchecked. Clicks on the logo and the two link labels
 * arrive through eventFilter. The logo plays the .abt file beside the program, and the links open
 * the web address or a mailto with a subject. The sound is stopped in done and again in the
 * destructor.
 */
#include "common/about/frmAbout.h"

#include "common/about/AlsaClickSound.h"
#include "common/about/IProgramStarter.h"
#include "common/about/SystemInformation.h"
#include "common/helpers/QuendraPaths.h"
#include "common/widgets/NetworkEmblem.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QUrlQuery>
#include <QVersionNumber>

namespace {

// Design: 5850 x 7095 twips.
constexpr int kWidth = 390;
// The design size above divided by 15: 5850 / 15 = 390 and 7095 / 15 = 473.
constexpr int kHeight = 473;

QLabel* MakeLabel(QWidget* pParent, const QString& strName, const QString& strText, int iY, int iHeight = 18)
{
    QLabel* pLabel = new QLabel(strText, pParent);
    pLabel->setObjectName(strName);
    // Leaves 16 pixels of margin on each side; labels are placed absolutely rather than through a
    // layout.
    pLabel->setGeometry(16, iY, kWidth - 32, iHeight);
    return pLabel;
}

QLabel* MakeLink(QWidget* pParent, const QString& strName, const QString& strText, int iY)
{
    QLabel* pLabel = MakeLabel(pParent, strName, strText, iY);
    QFont font = pLabel->font();
    font.setUnderline(true);
    pLabel->setFont(font);
    QPalette palette = pLabel->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    pLabel->setPalette(palette);
    pLabel->setCursor(Qt::PointingHandCursor);
    // The indent sets each link 24 pixels in from its description label above.
    pLabel->setIndent(24);
    return pLabel;
}

QFrame* MakeLine(QWidget* pParent, int iY, const QColor& colour)
{
    QFrame* pLine = new QFrame(pParent);
    // A filled frame one pixel high; grey and white lines on adjacent rows draw the divider.
    pLine->setGeometry(8, iY, kWidth - 16, 1);
    pLine->setAutoFillBackground(true);
    QPalette palette = pLine->palette();
    palette.setColor(QPalette::Window, colour);
    pLine->setPalette(palette);
    return pLine;
}

// Restores the normal pointer when it goes out of scope.
struct WaitPointer
{
    // Shows the wait pointer for the duration of the blocking open or start call in the handlers.
    WaitPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitPointer() { QApplication::restoreOverrideCursor(); }
};

} // namespace

frmAbout::frmAbout(Setup Settings, QWidget* pOwner) : QDialog(pOwner), m_Setup(std::move(Settings))
{
    setObjectName(QStringLiteral("frmAbout"));
    // Defaults are filled before any widget is built, because the logo, the sound pointer and the
    // version text all read them.
    if (m_Setup.ProgramFolder.isEmpty())
        m_Setup.ProgramFolder = QuendraPaths::ProgramFolder();
    if (m_Setup.ProgramFileName.isEmpty())
        m_Setup.ProgramFileName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // about.bmp is used only when it exists as a file in the program folder.
    if (m_Setup.LogoFilename.isEmpty() && QFileInfo(m_Setup.ProgramFolder + QStringLiteral("/about.bmp")).isFile())
        m_Setup.LogoFilename = m_Setup.ProgramFolder + QStringLiteral("/about.bmp");
    if (!m_Setup.Sound)
        m_Setup.Sound = std::make_shared<AlsaClickSound>();
    if (!m_Setup.Starter)
        m_Setup.Starter = std::make_shared<QProcessStarter>();
    if (!m_Setup.OpenUrl)
        m_Setup.OpenUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };

    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(kWidth, kHeight);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Base));
    setPalette(palette);

    QPixmap logo;
    // Falls back to the painted built-in logo when no file is set, the file is missing, or it
    // fails to load; only a loaded file clears m_bBuiltInLogo.
    if (!m_Setup.LogoFilename.isEmpty() && QFileInfo(m_Setup.LogoFilename).isFile() &&
        logo.load(m_Setup.LogoFilename)) {
        m_bBuiltInLogo = false;
        // Only ever shrinks: a wider logo is scaled down to the dialog width keeping its
        // proportions; a narrower one is centred as it is.
        if (logo.width() > kWidth)
            logo = logo.scaledToWidth(kWidth, Qt::SmoothTransformation);
    } else {
        logo = BuiltInLogo();
    }
    m_pLogo = new QLabel(this);
    m_pLogo->setObjectName(QStringLiteral("picLogo"));
    m_pLogo->setPixmap(logo);
    m_pLogo->setAlignment(Qt::AlignCenter);
    // The logo area is at most 240 pixels high, and a taller image is centred within it.
    // Everything below is positioned from this height.
    m_pLogo->setGeometry(0, 0, kWidth, std::min(logo.height(), 240));
    m_pLogo->installEventFilter(this);
    // The hand pointer appears only when a non-empty sound file exists, the same test LogoClicked
    // uses.
    if (HasSound())
        m_pLogo->setCursor(Qt::PointingHandCursor);

    const QString strProduct = QCoreApplication::applicationName();
    setWindowTitle(QStringLiteral("About ") + strProduct);
    // Example with the 150-pixel built-in logo: the product name sits at 166, the version at 196
    // and the divider at 240.
    int iY = m_pLogo->height() + 16;
    m_pProductName = MakeLabel(this, QStringLiteral("lblProductNameDesc"), strProduct, iY, 24);
    QFont productFont = m_pProductName->font();
    productFont.setPointSizeF(productFont.pointSizeF() * 1.4);
    productFont.setBold(true);
    m_pProductName->setFont(productFont);
    m_pVersion = MakeLabel(this, QStringLiteral("lblVersion"), VersionText(), iY + 30);
    m_pVersion->setWordWrap(true);
    m_pVersion->setFixedHeight(34);

    iY += 74;
    MakeLine(this, iY, QColor(128, 128, 128));
    MakeLine(this, iY + 1, Qt::white);
    // With the built-in logo the support labels start at 252, 12 pixels below the divider.
    iY += 12;
    MakeLabel(this, QStringLiteral("lblSupportDesc"), QStringLiteral("Support Website:"), iY);
    m_pSupportWeb = MakeLink(this, QStringLiteral("lblSupportWeb"), m_Setup.SupportWeb, iY + 20);
    MakeLabel(this, QStringLiteral("lblSupportEmailDesc"), QStringLiteral("Support e-mail:"), iY + 48);
    m_pSupportEmail = MakeLink(this, QStringLiteral("lblSupportEmail"), m_Setup.SupportEmail, iY + 68);
    // The links are plain QLabels, so their clicks reach the dialog only through this filter.
    m_pSupportWeb->installEventFilter(this);
    m_pSupportEmail->installEventFilter(this);

    m_pSysInfo = new QPushButton(this);
    m_pSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    m_pSysInfo->setIcon(style()->standardIcon(QStyle::SP_ComputerIcon));
    m_pSysInfo->setIconSize(QSize(24, 24));
    m_pSysInfo->setToolTip(QStringLiteral("System Information"));
    // Both buttons sit 44 pixels above the bottom edge, at y 429.
    m_pSysInfo->setGeometry(12, kHeight - 44, 40, 32);
    connect(m_pSysInfo, &QPushButton::clicked, this, &frmAbout::StartSysInfo);
    m_pOK = new QPushButton(QStringLiteral("OK"), this);
    m_pOK->setObjectName(QStringLiteral("cmdOK"));
    m_pOK->setGeometry(kWidth - 100, kHeight - 44, 88, 32);
    // As the default button, OK is pressed by Enter and accepts the dialog.
    m_pOK->setDefault(true);
    connect(m_pOK, &QPushButton::clicked, this, &QDialog::accept);
}

frmAbout::~frmAbout()
{
    // Also stops a sound still playing when the dialog is destroyed without passing through done.
    if (m_Setup.Sound)
        m_Setup.Sound->Stop();
}

QString frmAbout::SoundFile() const
{
    // Example: folder /opt/app and program file app give /opt/app/app.abt; any extension of the
    // program file is kept before .abt.
    return m_Setup.ProgramFolder + QLatin1Char('/') + m_Setup.ProgramFileName + QStringLiteral(".abt");
}

bool frmAbout::HasSound() const
{
    // A missing file also reports size 0, so this single test covers both a missing and an empty
    // file.
    return QFileInfo(SoundFile()).size() > 0;
}

QString frmAbout::VersionText() const
{
    // Missing version parts come out as 0; for example, "2.1" is shown as Version 2.1.0.
    const QVersionNumber version = QVersionNumber::fromString(QCoreApplication::applicationVersion());
    QString strText = QStringLiteral("Version %1.%2.%3")
                          .arg(version.majorVersion())
                          .arg(version.minorVersion())
                          .arg(version.microVersion());
    const QFileInfo program(m_Setup.ProgramFolder + QLatin1Char('/') + m_Setup.ProgramFileName);
    // The build date is the program file's modification time in the system's short format; it is
    // left out when that file is not found.
    if (program.isFile())
        strText += QStringLiteral(" (Build Date: ") +
            QLocale::system().toString(program.lastModified(), QLocale::ShortFormat) + QLatin1Char(')');
    return strText;
}

void frmAbout::LogoClicked()
{
    // Play stops any sound already playing, so each click restarts it.
    if (HasSound())
        m_Setup.Sound->Play(SoundFile());
}

void frmAbout::SupportWebClicked()
{
    WaitPointer wait;
    // The label's own text is the address opened.
    m_Setup.OpenUrl(QUrl(m_pSupportWeb->text()));
}

void frmAbout::SupportEmailClicked()
{
    WaitPointer wait;
    QUrl url(QStringLiteral("mailto:") + m_pSupportEmail->text());
    QUrlQuery query;
    // The subject is the product name followed by the whole version line, build date included.
    query.addQueryItem(QStringLiteral("subject"),
                       QCoreApplication::applicationName() + QLatin1Char(' ') + m_pVersion->text());
    url.setQuery(query);
    m_Setup.OpenUrl(url);
}

void frmAbout::StartSysInfo()
{
    bool bStarted = false;
    {
        // The scope ends the wait pointer as soon as Start returns.
        WaitPointer wait;
        bStarted = SystemInformation::Start(*m_Setup.Starter);
    }
    (void)bStarted;
}

bool frmAbout::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // A click counts on release of the left button; other buttons and presses are ignored here.
    if (pEvent->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(pEvent)->button() == Qt::LeftButton) {
        if (pWatched == m_pLogo)
            LogoClicked();
        else if (pWatched == m_pSupportWeb)
            SupportWebClicked();
        else if (pWatched == m_pSupportEmail)
            SupportEmailClicked();
    }
    // The event is always passed on, so the labels still receive it.
    return QDialog::eventFilter(pWatched, pEvent);
}

void frmAbout::done(int iResult)
{
    // OK, Escape and the close button all pass through done, so the sound stops whenever the
    // dialog is closed in any of these ways.
    if (m_Setup.Sound)
        m_Setup.Sound->Stop();
    QDialog::done(iResult);
}

QPixmap frmAbout::BuiltInLogo()
{
    // The built-in logo is 150 pixels high, which sets where the labels below it begin.
    QPixmap pixmap(kWidth, 150);
    QPainter painter(&pixmap);
    PaintNetworkEmblem(painter, pixmap.size(), {QPointF(60, 75), 11, 140, 27, 24, 170});
    painter.setPen(Qt::white);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(26);
    font.setBold(true);
    painter.setFont(font);
    // Both text lines start at x 170, and their width kWidth - 180 ends them 10 pixels short of
    // the right edge.
    painter.drawText(QRectF(170, 40, kWidth - 180, 34), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Velmar"));
    font.setPixelSize(16);
    font.setBold(false);
    painter.setFont(font);
    painter.setPen(QColor(190, 210, 230));
    painter.drawText(QRectF(170, 76, kWidth - 180, 24), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Network Master"));
    return pixmap;
}
