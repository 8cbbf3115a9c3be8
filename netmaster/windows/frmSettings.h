#pragma once
// The network master's settings dialog, "General Settings:": whether splits
// and slave network masters may connect, how this network master meets its
// master, the custom serial control with its serial profile and port, and the
// priority split. Three tabs: "General", "Network Control", "Priority Split".
//
// The dialog fills itself from the settings objects when it is made and, on
// OK, writes the user's choices back into them (SettingsDialogRules); it
// writes no file. Cancel and the close box leave everything as it was
// (Cancelled stays true). Modal; user-interface thread only.

#include "netmaster/windows/SettingsDialogRules.h"

#include <QColor>
#include <QDialog>
#include <QStringList>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class cSettings;

class frmSettings : public QDialog
{
    Q_OBJECT
public:
    // backColour: the main window's renderer colour for the form and its tabs
    // (invalid: the style's own).
    explicit frmSettings(cSettings& settings, const QColor& backColour = QColor(), QWidget* parent = nullptr);
    ~frmSettings() override;

    // True after Cancel or the close box, false after a successful OK.
    bool Cancelled = true;

    // The port "Select Port" edits, saved by OK.
    int32_t ControlPort() const { return m_ControlPort; }

    // The controls' values as OK would take them.
    SettingsFormValues Values() const;

    // The handshaking choices, in the order of the stored codes 0 to 3.
    static QStringList HandshakingChoices();

public slots:
    void reject() override;

private:
    void Build();
    void FormLoad();
    void ApplyMasterRule();
    void ApplySerialRule();
    void ApplySerialOptionRule();
    void ApplyPriorityRule();
    void ChooseSerialProfile(int index);
    void SelectPort();
    void OK();
    bool eventFilter(QObject* watched, QEvent* event) override;

    cSettings& m_Settings;
    QColor m_BackColour;
    int32_t m_ControlPort = 0;
    QStringList listDataProfile; // file name of each comboDataProfile entry
    QString m_ProfileFolder;

    QTabWidget* tbsSettings = nullptr;
    QGroupBox* fraGeneral = nullptr;
    QTreeWidget* ctlSettings = nullptr;
    QTreeWidgetItem* m_ItemSlaves = nullptr;
    QTreeWidgetItem* m_ItemTCPControl = nullptr;
    QTreeWidgetItem* m_ItemCartGroups = nullptr;

    QGroupBox* fraNetworkMaster = nullptr;
    QButtonGroup* m_MasterOptions = nullptr;
    QRadioButton* optNetMasterNone = nullptr;
    QRadioButton* optNetMasterVelmar = nullptr;
    QPushButton* cmdNetMasterVelmarPort = nullptr;
    QRadioButton* optNetMasterVelNet = nullptr;
    QLineEdit* txtNetworkMaster = nullptr;
    QRadioButton* optNetMasterSerial = nullptr;
    QCheckBox* chkSerialEnabled = nullptr;
    QGroupBox* frameUseSerial = nullptr;
    QLabel* lblSerialProfileDesc = nullptr;
    QComboBox* comboDataProfile = nullptr;
    QButtonGroup* m_SerialOptions = nullptr;
    QRadioButton* optSerialRemoteTCP = nullptr;
    QLabel* lblSerialRemoteAddressDesc = nullptr;
    QLineEdit* txtSerialRemoteAddress = nullptr;
    QLabel* lblSerialRemoteAddressDesc2 = nullptr;
    QRadioButton* optSerialTCPPort = nullptr;
    QLabel* lblSerialTCPPort = nullptr;
    QLineEdit* txtSerialTCPPort = nullptr;
    QRadioButton* optSerialCOMMPort = nullptr;
    QLabel* lblSerialPortDesc = nullptr;
    QComboBox* comboSerialPort = nullptr;
    QLabel* lblSerialSettingsDesc = nullptr;
    QLineEdit* txtSerialSettings = nullptr;
    QLabel* lblSerialExample = nullptr;
    QLabel* lblSerialHandshakingDesc = nullptr;
    QComboBox* comboSerialHandshaking = nullptr;

    QGroupBox* praPrioritySplit = nullptr;
    QRadioButton* optNoPriority = nullptr;
    QRadioButton* optPrioritySplit = nullptr;
    QGroupBox* fraPrioritySplit = nullptr;
    QLabel* lblPriorityIPDesc = nullptr;
    QLineEdit* txtPriorityIP = nullptr;

    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
};
