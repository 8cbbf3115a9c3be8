// The audio engine's settings dialog ("Quendra Fluvane Settings"): the sound
// card's rate and channels, the PCM fade mode, flushing at cue, and the two
// pipe levels of a card that plays files itself. Loading reads the settings
// again; OK saves them; Cancel keeps them.
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmSettings : public QDialog
{
    Q_OBJECT
public:
    explicit frmSettings(QWidget* pOwner = nullptr);

    QComboBox* comboSampleRate = nullptr;
    QComboBox* comboChannels = nullptr;
    QComboBox* comboFadeModePCM = nullptr;
    QCheckBox* chkFlushBuffers = nullptr;
    QLineEdit* txtDigigramAnalogLevel = nullptr;
    QLineEdit* txtDigigramDigitalLevel = nullptr;
    QLabel* lblVersion = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    // The version line for the library file at strPath.
    static QString VersionLine(const QString& strPath, bool* pbProblem);

public slots:
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void LoadSettings();
    void LevelBoxLeft(QLineEdit* pBox, double dMax);
};
