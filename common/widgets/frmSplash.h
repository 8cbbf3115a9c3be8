// The start-up splash window: the product picture with the version, the
// company, the legal notice, the platform, a one-line status of the current
// start-up step and an optional strip of icons with captions along the
// bottom. Sizes are pixels: twips divided by 15, i.e. 96 dots per inch.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <QString>
#include <QVector>
#include <cstdint>

class QLabel;

class frmSplash : public QDialog
{
    Q_OBJECT
public:
    explicit frmSplash(QWidget* pOwner = nullptr);
    ~frmSplash() override;

    // Shows the text as the status and repaints at once, so it is visible
    // while start-up goes on without the event loop.
    void SetCurrentAction(const QString& strAction);
    QString CurrentAction() const;

    // True keeps the window above all others; never activates, moves or resizes it.
    bool Floating() const { return m_bFloating; }
    void SetFloating(bool bFloating);

    // Icons in the strip along the bottom (0: no strip).
    int16_t NumberIcons() const { return m_iNumberIcons; }
    void SetNumberIcons(int16_t iNumber);
    // Puts the picture keyed strIconReference ("playouton", "validateon",
    // "security", "securityon", "local", "localon", "opendatabase",
    // "opendatabaseon", "playout", "validate", "lt") and its caption into icon
    // iIconIndex (1 to NumberIcons); other indexes do nothing.
    void SetIconInfo(int16_t iIconIndex, const QString& strIconReference, const QString& strIconDescription);
    int16_t LastIconChangedIndex() const { return m_iLastIconChangedIndex; }
    void SetLastIconChangedIndex(int16_t iIndex) { m_iLastIconChangedIndex = iIndex; }

    // The logo file found beside the program (empty when none).
    QString LogoFile() const { return m_strLogoFile; }
    // The first existing file of the logo places below the program folder.
    static QString FindLogoFile(const QString& strProgramFolder, const QString& strProgramTitle);
    // The service-pack text as shown: up to the first NUL, cut before the
    // first comma; empty when there is no NUL or nothing before it.
    static QString ServicePackText(const QByteArray& abRecord);

    QString VersionText() const;
    QString PlatformText() const;

protected:
    void closeEvent(QCloseEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;

private:
    static QPixmap BuiltInPicture();
    static QPixmap IconPicture(const QString& strKey);
    void LayoutStrip();

    QPixmap m_Picture;
    QLabel* m_pPicture;
    QLabel* m_pCompany;
    QLabel* m_pVersion;
    QLabel* m_pLegal;
    QLabel* m_pPlatform;
    QLabel* m_pPlatformSP;
    QLabel* m_pStatus;
    QVector<QLabel*> m_Icons;
    QVector<QLabel*> m_IconCaptions;
    QString m_strLogoFile;
    bool m_bFloating = false;
    int16_t m_iNumberIcons = 0;
    int16_t m_iLastIconChangedIndex = 0;
};
