// The network master's about box: the logo (about.bmp beside the program, or
// the built-in one), the product name, the version with the program file's
// build date, links to the support web page and a support e-mail, a button
// that starts the system-information program and OK. Clicking the logo plays
// the program's ".abt" sound file without waiting; closing stops it.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

class IClickSound;
class IProgramStarter;
class QLabel;
class QPushButton;
class QUrl;

// What the about box shows and uses; empty entries take the defaults.
struct AboutSetup
{
    QString ProgramFolder;   // default: the program's folder
    QString ProgramFileName; // default: the program file's name
    // default: about.bmp in the program folder when it exists
    QString LogoFilename;
    QString SupportWeb = QStringLiteral("https://quendra.example/support");
    QString SupportEmail = QStringLiteral("support@quendra.example");
    std::shared_ptr<IClickSound> Sound;       // default: ALSA
    std::shared_ptr<IProgramStarter> Starter; // default: QProcess
    std::function<bool(const QUrl&)> OpenUrl; // default: QDesktopServices
};

class frmAbout : public QDialog
{
    Q_OBJECT
public:
    using Setup = AboutSetup;

    explicit frmAbout(Setup Settings = Setup(), QWidget* pOwner = nullptr);
    ~frmAbout() override;

    // The program's sound file: folder, "/", file name and ".abt".
    QString SoundFile() const;
    bool HasSound() const;
    QString VersionText() const;

    // What the controls do, also for tests.
    void LogoClicked();
    void SupportWebClicked();
    void SupportEmailClicked();
    void StartSysInfo();

    QLabel* Logo() const { return m_pLogo; }
    bool ShowsBuiltInLogo() const { return m_bBuiltInLogo; }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void done(int iResult) override;

private:
    static QPixmap BuiltInLogo();

    Setup m_Setup;
    QLabel* m_pLogo = nullptr;
    QLabel* m_pProductName = nullptr;
    QLabel* m_pVersion = nullptr;
    QLabel* m_pSupportWeb = nullptr;
    QLabel* m_pSupportEmail = nullptr;
    QPushButton* m_pSysInfo = nullptr;
    QPushButton* m_pOK = nullptr;
    bool m_bBuiltInLogo = true;
};
