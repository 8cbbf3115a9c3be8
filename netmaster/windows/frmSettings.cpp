/*
 * A modal dialog that edits the network settings on three tabs: General, Network Control and
 * Priority Split. The constructor builds the widgets first and then fills them from cSettings and
 * its cNetworkControl. User clicks on the radio buttons and check box run the Apply…Rule methods,
 * which enable only the fields that belong to the current choice. OK reads every widget into
 * SettingsFormValues and checks them with CheckSettingsForm. A failure keeps the dialog open on
 * the failing tab; a pass saves through SaveSettingsForm and accepts. Cancelled tells the caller
 * which way the dialog ended.
 */
#include "netmaster/windows/frmSettings.h"

#include "common/widgets/EnableControl.h"
#include "common/helpers/IniFile.h"
#include "common/ModuleIdentity.h"
#include "common/helpers/Prompter.h"
#include "netmaster/contracts/WireNumbers.h"
#include "netmaster/network/settings/cNetworkControl.h"
#include "netmaster/network/settings/cSettings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Appears only in the text of the port prompt.
constexpr int32_t kDefaultControlPort = 6969;
// The serial port list offers Com 1 to Com 16.
constexpr int kComPorts = 16;
// The item role that holds each tree entry's settings key.
constexpr int kKeyRole = Qt::UserRole + 1;

// Returns the widget it was given, so a control can be created, named and stored in one
// assignment.
template <typename T> T* Named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The entry can be ticked but not selected, and it keeps its settings key under kKeyRole.
QTreeWidgetItem* AddTickItem(QTreeWidgetItem* group, const char* key, const char* caption, bool ticked)
{
    auto* item = new QTreeWidgetItem(group, QStringList{QString::fromUtf8(caption)});
    item->setData(0, kKeyRole, QString::fromLatin1(key));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    return item;
}

// A bold heading with no check box, holding its own key under kKeyRole.
QTreeWidgetItem* AddGroup(QTreeWidget* list, const char* key, const char* caption)
{
    auto* group = new QTreeWidgetItem(list, QStringList{QString::fromUtf8(caption)});
    group->setData(0, kKeyRole, QString::fromLatin1(key));
    group->setFlags(Qt::ItemIsEnabled);
    QFont font = group->font(0);
    font.setBold(true);
    group->setFont(0, font);
    return group;
}

} // namespace

// The position in this list is the stored handshaking code. FormLoad, ChooseSerialProfile and
// Values all use the combo index as the code, so the order must not change.
QStringList frmSettings::HandshakingChoices()
{
    // Labelled for what each stored code does on the line.
    return {QStringLiteral("None"), QStringLiteral("Software (XON/XOFF)"), QStringLiteral("Hardware (RTS/CTS)"),
            QStringLiteral("Hardware (RTS/CTS) and Software (XON/XOFF)")};
}

// Build must come before FormLoad, because FormLoad fills widgets that Build creates.
frmSettings::frmSettings(cSettings& settings, const QColor& backColour, QWidget* parent)
    : QDialog(parent), m_Settings(settings), m_BackColour(backColour)
{
    setWindowTitle(QStringLiteral("General Settings:"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    Build();
    FormLoad();
}

frmSettings::~frmSettings() = default;

void frmSettings::Build()
{
    auto* outer = new QVBoxLayout(this);
    // The dialog takes the size of its layout and cannot be resized.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    tbsSettings = Named(new QTabWidget(this), "tbsSettings");
    outer->addWidget(tbsSettings);

    // --- tab 0: General ---------------------------------------------------------
    auto* page0 = new QWidget;
    // The pages have no parent when created; addTab reparents them into the tab widget.
    auto* layout0 = new QVBoxLayout(page0);
    fraGeneral = Named(new QGroupBox(QStringLiteral("General Settings"), page0), "fraGeneral");
    auto* generalLayout = new QVBoxLayout(fraGeneral);
    ctlSettings = Named(new QTreeWidget(fraGeneral), "ctlSettings");
    ctlSettings->setHeaderHidden(true);
    ctlSettings->setRootIsDecorated(false);
    ctlSettings->setMinimumSize(560, 300);
    generalLayout->addWidget(ctlSettings);
    layout0->addWidget(fraGeneral);
    tbsSettings->addTab(page0, QStringLiteral("General"));

    // --- tab 1: Network Control -------------------------------------------------
    auto* page1 = new QWidget;
    auto* layout1 = new QVBoxLayout(page1);
    fraNetworkMaster = Named(new QGroupBox(QStringLiteral("Network Control"), page1), "fraNetworkMaster");
    auto* master = new QGridLayout(fraNetworkMaster);
    m_MasterOptions = new QButtonGroup(this);
    optNetMasterNone = Named(new QRadioButton(QStringLiteral("Do not use a 'Network Master'")), "optNetMasterNone");
    optNetMasterVelmar = Named(new QRadioButton(QStringLiteral(
                                   "Allow Velmar v3.5 to connect to this computer as it's 'On-Air' 'Network Master'")),
                               "optNetMasterVelmar");
    cmdNetMasterVelmarPort = Named(new QPushButton(QStringLiteral("Select Port")), "cmdNetMasterVelmarPort");
    optNetMasterVelNet = Named(new QRadioButton(QStringLiteral("Connect to a computer running 'Velmar Network' :")),
                               "optNetMasterVelNet");
    txtNetworkMaster = Named(new QLineEdit, "txtNetworkMaster");
    optNetMasterSerial =
        Named(new QRadioButton(QStringLiteral("Use the Custom Serial Control (see below)")), "optNetMasterSerial");
    // These ids become MasterOption in Values through checkedId(), so they must stay 0 to 3 in
    // this order.
    m_MasterOptions->addButton(optNetMasterNone, 0);
    m_MasterOptions->addButton(optNetMasterVelmar, 1);
    m_MasterOptions->addButton(optNetMasterVelNet, 2);
    m_MasterOptions->addButton(optNetMasterSerial, 3);
    master->addWidget(optNetMasterNone, 0, 0, 1, 2);
    master->addWidget(optNetMasterVelmar, 1, 0);
    master->addWidget(cmdNetMasterVelmarPort, 1, 1);
    master->addWidget(optNetMasterVelNet, 2, 0);
    master->addWidget(txtNetworkMaster, 2, 1);
    master->addWidget(optNetMasterSerial, 3, 0, 1, 2);

    chkSerialEnabled =
        Named(new QCheckBox(QStringLiteral("Use Custom Serial Control from RS232 or TCP/IP")), "chkSerialEnabled");
    master->addWidget(chkSerialEnabled, 4, 0, 1, 2);

    frameUseSerial = Named(new QGroupBox(fraNetworkMaster), "frameUseSerial");
    auto* serial = new QGridLayout(frameUseSerial);
    serial->setColumnMinimumWidth(0, 24);
    lblSerialProfileDesc = Named(new QLabel(QStringLiteral("Serial Profile:")), "lblSerialProfileDesc");
    comboDataProfile = Named(new QComboBox, "comboDataProfile");
    m_SerialOptions = new QButtonGroup(this);
    optSerialRemoteTCP =
        Named(new QRadioButton(QStringLiteral("Connect to a remote TCP/IP address to recieve Commands")),
              "optSerialRemoteTCP");
    lblSerialRemoteAddressDesc = Named(new QLabel(QStringLiteral("TCP/IP Address:")), "lblSerialRemoteAddressDesc");
    txtSerialRemoteAddress = Named(new QLineEdit, "txtSerialRemoteAddress");
    lblSerialRemoteAddressDesc2 =
        Named(new QLabel(QStringLiteral("ie remotehost:1234")), "lblSerialRemoteAddressDesc2");
    optSerialTCPPort = Named(new QRadioButton(QStringLiteral("Commands will be sent to a TCP Port on this computer")),
                             "optSerialTCPPort");
    lblSerialTCPPort = Named(new QLabel(QStringLiteral("TCP/IP Port:")), "lblSerialTCPPort");
    txtSerialTCPPort = Named(new QLineEdit, "txtSerialTCPPort");
    optSerialCOMMPort =
        Named(new QRadioButton(QStringLiteral("Commands will be sent to a Serial Port on this computer")),
              "optSerialCOMMPort");
    lblSerialPortDesc = Named(new QLabel(QStringLiteral("Serial Port:")), "lblSerialPortDesc");
    comboSerialPort = Named(new QComboBox, "comboSerialPort");
    lblSerialSettingsDesc = Named(new QLabel(QStringLiteral("Settings:")), "lblSerialSettingsDesc");
    txtSerialSettings = Named(new QLineEdit, "txtSerialSettings");
    lblSerialExample = Named(new QLabel(QStringLiteral("ie 9600,n,8,1")), "lblSerialExample");
    lblSerialHandshakingDesc = Named(new QLabel(QStringLiteral("Handshaking:")), "lblSerialHandshakingDesc");
    comboSerialHandshaking = Named(new QComboBox, "comboSerialHandshaking");
    comboSerialHandshaking->addItems(HandshakingChoices());
    // No handshaking is shown until FormLoad or a chosen profile sets one.
    comboSerialHandshaking->setCurrentIndex(-1);
    // The ids 0 to 2 become SerialOption in Values.
    m_SerialOptions->addButton(optSerialRemoteTCP, 0);
    m_SerialOptions->addButton(optSerialTCPPort, 1);
    m_SerialOptions->addButton(optSerialCOMMPort, 2);
    // Ensures that one serial option is always checked, even when the stored mode matches none of
    // them.
    optSerialRemoteTCP->setChecked(true);

    serial->addWidget(lblSerialProfileDesc, 0, 0, 1, 2);
    serial->addWidget(comboDataProfile, 0, 2, 1, 2);
    serial->addWidget(optSerialRemoteTCP, 1, 0, 1, 4);
    serial->addWidget(lblSerialRemoteAddressDesc, 2, 1);
    serial->addWidget(txtSerialRemoteAddress, 2, 2);
    serial->addWidget(lblSerialRemoteAddressDesc2, 2, 3);
    serial->addWidget(optSerialTCPPort, 3, 0, 1, 4);
    serial->addWidget(lblSerialTCPPort, 4, 1);
    serial->addWidget(txtSerialTCPPort, 4, 2);
    serial->addWidget(optSerialCOMMPort, 5, 0, 1, 4);
    serial->addWidget(lblSerialPortDesc, 6, 1);
    serial->addWidget(comboSerialPort, 6, 2);
    serial->addWidget(lblSerialSettingsDesc, 7, 1);
    serial->addWidget(txtSerialSettings, 7, 2);
    serial->addWidget(lblSerialExample, 7, 3);
    serial->addWidget(lblSerialHandshakingDesc, 8, 1);
    serial->addWidget(comboSerialHandshaking, 8, 2, 1, 2);
    master->addWidget(frameUseSerial, 5, 0, 1, 2);
    layout1->addWidget(fraNetworkMaster);
    tbsSettings->addTab(page1, QStringLiteral("Network Control"));

    // --- tab 2: Priority Split -----------------------------------------------------
    auto* page2 = new QWidget;
    auto* layout2 = new QVBoxLayout(page2);
    praPrioritySplit =
        Named(new QGroupBox(QStringLiteral("Priority Velmar Network/Network Master:"), page2), "praPrioritySplit");
    auto* priority = new QVBoxLayout(praPrioritySplit);
    auto* priorityOptions = new QButtonGroup(this);
    optNoPriority = Named(new QRadioButton(QStringLiteral("Wait for All Splits to finish before notifying Master")),
                          "optNoPriority");
    optPrioritySplit =
        Named(new QRadioButton(QStringLiteral("Only wait for this specific Split to finish before notifying Master:")),
              "optPrioritySplit");
    // This group has no ids; Values reads optPrioritySplit->isChecked() instead.
    priorityOptions->addButton(optNoPriority);
    priorityOptions->addButton(optPrioritySplit);
    fraPrioritySplit = Named(new QGroupBox, "fraPrioritySplit");
    auto* ipRow = new QHBoxLayout(fraPrioritySplit);
    lblPriorityIPDesc = Named(new QLabel(QStringLiteral("TCP/IP Address:")), "lblPriorityIPDesc");
    txtPriorityIP = Named(new QLineEdit, "txtPriorityIP");
    ipRow->addWidget(lblPriorityIPDesc);
    ipRow->addWidget(txtPriorityIP, 1);
    priority->addWidget(optNoPriority);
    priority->addWidget(optPrioritySplit);
    priority->addWidget(fraPrioritySplit);
    priority->addStretch(1);
    layout2->addWidget(praPrioritySplit);
    tbsSettings->addTab(page2, QStringLiteral("Priority Split"));

    // --- buttons ----------------------------------------------------------------------
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cmdOK = Named(new QPushButton(QStringLiteral("OK")), "cmdOK");
    cmdCancel = Named(new QPushButton(QStringLiteral("Cancel")), "cmdCancel");
    // Enter in any box presses OK. Cancel is never the default button.
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    cmdCancel->setAutoDefault(false);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    outer->addLayout(buttons);

    // The filter drops spaces in all three address boxes and selects the whole text when the
    // master or priority box gets focus.
    for (QLineEdit* box : {txtNetworkMaster, txtPriorityIP, txtSerialRemoteAddress})
        box->installEventFilter(this);

    // clicked and idClicked fire only for user clicks, not for setChecked. FormLoad therefore runs
    // each rule itself after setting the states.
    connect(m_MasterOptions, &QButtonGroup::idClicked, this, [this] { ApplyMasterRule(); });
    connect(chkSerialEnabled, &QCheckBox::clicked, this, [this] { ApplySerialRule(); });
    connect(m_SerialOptions, &QButtonGroup::idClicked, this, [this] { ApplySerialOptionRule(); });
    connect(priorityOptions, &QButtonGroup::buttonClicked, this, [this] { ApplyPriorityRule(); });
    // activated fires only when the user picks an entry. FormLoad calls ChooseSerialProfile
    // directly for the stored profile.
    connect(comboDataProfile, &QComboBox::activated, this, [this](int index) { ChooseSerialProfile(index); });
    connect(cmdNetMasterVelmarPort, &QPushButton::clicked, this, [this] { SelectPort(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { OK(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { reject(); });

    // An invalid colour leaves the default palette in place.
    if (m_BackColour.isValid()) {
        for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(tbsSettings)}) {
            QPalette pal = w->palette();
            pal.setColor(QPalette::Window, m_BackColour);
            w->setPalette(pal);
        }
    }
}

void frmSettings::FormLoad()
{
    // NetworkControl is dereferenced without a check, so it must be set before the dialog is
    // built.
    cNetworkControl& control = *m_Settings.NetworkControl;

    QTreeWidgetItem* others =
        AddGroup(ctlSettings, "OTHERNET", "Connections with other Velmar Network/Monitor Computers");
    m_ItemSlaves =
        AddTickItem(others, "NetworkAllowSlaveConnections",
                    "Allow other Velmar Network Computers to connect to this computer", control.AllowSlaveConnections);
    m_ItemTCPControl = AddTickItem(others, "NetworkAllowTCPControl",
                                   "Allow Velmar Network to be controlled/monitored remotely using TCP/IP Connections",
                                   control.AllowTCPControl);
    QTreeWidgetItem* display = AddGroup(ctlSettings, "DISPLAY", "Display Settings");
    m_ItemCartGroups =
        AddTickItem(display, "ShowCartGroups", "Display Cart Groups At Startup", m_Settings.ShowCartGroups);
    ctlSettings->expandAll();

    // The control port has no box of its own; it is kept here, changed by SelectPort and read by
    // Values.
    m_ControlPort = control.MasterVelmarControlPort;

    // Any mode not listed, including no master, checks "Do not use a 'Network Master'".
    switch (control.MasterMode) {
    case mmOnAirConnects: optNetMasterVelmar->setChecked(true); break;
    case mmNetworkMaster: optNetMasterVelNet->setChecked(true); break;
    case mmSerial: optNetMasterSerial->setChecked(true); break;
    default: optNetMasterNone->setChecked(true); break;
    }
    txtNetworkMaster->setText(control.MasterAddress.trimmed());
    ApplyMasterRule();

    // Serial profiles, in the order of the folder listing.
    m_ProfileFolder = control.SerialProfileFolder();
    // With no folder set, the folder is derived from the profile name. With neither set, the list
    // stays empty.
    if (m_ProfileFolder.isEmpty() && !control.ProfileName().isEmpty())
        m_ProfileFolder = cNetworkControl::SerialProfileFolderOf(control.ProfileName());
    if (!m_ProfileFolder.isEmpty()) {
        // Only *.ns3 files are listed, sorted by name regardless of case. listDataProfile runs
        // parallel to the combo, so entry i shows file i.
        const QStringList files =
            QDir(m_ProfileFolder).entryList({QStringLiteral("*.ns3")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
        for (const QString& file : files) {
            // Each entry shows the [General] ProfileName of its file, or "No Name Found" when the
            // key is missing.
            const QString name =
                IniFile::ReadString(m_ProfileFolder + QLatin1Char('/') + file, QStringLiteral("General"),
                                    QStringLiteral("ProfileName"), QStringLiteral("No Name Found"));
            comboDataProfile->addItem(name);
            listDataProfile << file;
            // The stored file is matched regardless of case. Its settings and handshaking are
            // loaded here, before the serial mode switch below, so a stored COM mode can still
            // replace them.
            if (file.compare(control.SerialProfileName, Qt::CaseInsensitive) == 0) {
                comboDataProfile->setCurrentIndex(comboDataProfile->count() - 1);
                ChooseSerialProfile(comboDataProfile->count() - 1);
            }
        }
    }
    // Adding the first item to an empty combo selects it. When no file matched, for example files
    // a.ns3 and b.ns3 against a stored c.ns3, index 0 is still selected here and gets cleared.
    if (comboDataProfile->currentIndex() >= 0 &&
        listDataProfile.value(comboDataProfile->currentIndex())
                .compare(control.SerialProfileName, Qt::CaseInsensitive) != 0)
        comboDataProfile->setCurrentIndex(-1);

    comboSerialPort->clear();
    // Each entry holds its port number as data, so findData maps a stored number to its entry. A
    // number outside 1 to 16 gives -1, and no port is shown.
    for (int port = 1; port <= kComPorts; ++port)
        comboSerialPort->addItem(QStringLiteral("Com %1").arg(port), port);
    comboSerialPort->setCurrentIndex(-1);

    // Only the fields of the stored mode are filled; the other modes' boxes stay empty.
    switch (control.SerialMode) {
    case serRemoteTCP:
        optSerialRemoteTCP->setChecked(true);
        txtSerialRemoteAddress->setText(control.SerialRemoteAddress.trimmed());
        break;
    case serTCPPort:
        optSerialTCPPort->setChecked(true);
        txtSerialTCPPort->setText(QString::number(control.SerialPortNumber));
        break;
    case serCOMMPort:
        optSerialCOMMPort->setChecked(true);
        comboSerialPort->setCurrentIndex(comboSerialPort->findData(control.SerialPortNumber));
        // A stored code outside the list shows no handshaking.
        comboSerialHandshaking->setCurrentIndex(control.SerialCommHandshaking >= 0 &&
                                                        control.SerialCommHandshaking < comboSerialHandshaking->count()
                                                    ? control.SerialCommHandshaking
                                                    : -1);
        txtSerialSettings->setText(control.SerialCommSettings);
        break;
    default: break;
    }

    // setChecked emits no clicked signal, so the serial rule runs here, and it runs the option
    // rule as well.
    chkSerialEnabled->setChecked(control.SerialEnabled);
    ApplySerialRule();

    // An empty address means that no priority split is set.
    const QString priority = m_Settings.PrioritySplitIPAddress();
    if (priority.isEmpty()) {
        optNoPriority->setChecked(true);
        txtPriorityIP->clear();
    } else {
        optPrioritySplit->setChecked(true);
        txtPriorityIP->setText(priority);
    }
    ApplyPriorityRule();

    // The dialog always opens on the General tab.
    tbsSettings->setCurrentIndex(0);
}

// The address box is enabled only for the Velmar Network option, and the port button only for the
// Velmar on-air option.
void frmSettings::ApplyMasterRule()
{
    EnableControl(txtNetworkMaster, optNetMasterVelNet->isChecked());
    cmdNetMasterVelmarPort->setEnabled(optNetMasterVelmar->isChecked());
}

void frmSettings::ApplySerialRule()
{
    const bool on = chkSerialEnabled->isChecked();
    // With the check box off, the serial master option is disabled even if it stays checked, and
    // so is the whole serial frame.
    for (QWidget* w : std::initializer_list<QWidget*>{optNetMasterSerial, frameUseSerial, optSerialRemoteTCP,
                                                      optSerialTCPPort, optSerialCOMMPort, lblSerialProfileDesc})
        w->setEnabled(on);
    EnableControl(comboDataProfile, on);
    ApplySerialOptionRule();
}

void frmSettings::ApplySerialOptionRule()
{
    const bool on = chkSerialEnabled->isChecked();
    const bool remote = on && optSerialRemoteTCP->isChecked();
    const bool tcp = on && optSerialTCPPort->isChecked();
    // A field is on only when serial control is on and its own option is chosen. With COM chosen,
    // the port, settings and handshaking are enabled, and the remote address and TCP port are
    // disabled.
    const bool com = on && optSerialCOMMPort->isChecked();
    lblSerialRemoteAddressDesc->setEnabled(remote);
    lblSerialRemoteAddressDesc2->setEnabled(remote);
    EnableControl(txtSerialRemoteAddress, remote);
    lblSerialTCPPort->setEnabled(tcp);
    EnableControl(txtSerialTCPPort, tcp);
    for (QWidget* w : std::initializer_list<QWidget*>{lblSerialPortDesc, lblSerialSettingsDesc, lblSerialExample,
                                                      lblSerialHandshakingDesc})
        w->setEnabled(com);
    EnableControl(comboSerialPort, com);
    EnableControl(txtSerialSettings, com);
    EnableControl(comboSerialHandshaking, com);
}

// The address box and its label follow the "this specific Split" option.
void frmSettings::ApplyPriorityRule()
{
    const bool on = optPrioritySplit->isChecked();
    fraPrioritySplit->setEnabled(on);
    lblPriorityIPDesc->setEnabled(on);
    EnableControl(txtPriorityIP, on);
}

void frmSettings::ChooseSerialProfile(int index)
{
    // An index of -1, one past the list, or no folder leaves the boxes as they are.
    if (index < 0 || index >= listDataProfile.size() || m_ProfileFolder.isEmpty())
        return;
    const QString file = m_ProfileFolder + QLatin1Char('/') + listDataProfile.at(index);
    // A missing [Serial] Settings key keeps the text that is already in the box.
    txtSerialSettings->setText(
        IniFile::ReadString(file, QStringLiteral("Serial"), QStringLiteral("Settings"), txtSerialSettings->text()));
    // The current index is the default, so a file without a Handshaking key gives back the same
    // choice.
    const QString current = QString::number(comboSerialHandshaking->currentIndex());
    const QString stored = IniFile::ReadString(file, QStringLiteral("Serial"), QStringLiteral("Handshaking"), current);
    // Only the leading number of the stored text counts. A stored "2" becomes code 2, which is the
    // third entry in the list.
    const std::optional<int32_t> code = WireNumbers::ToInt32(WireNumbers::LeadingNumberValue(stored));
    // A code outside the list keeps the choice as it was.
    if (code && *code >= 0 && *code < comboSerialHandshaking->count())
        comboSerialHandshaking->setCurrentIndex(*code);
}

void frmSettings::SelectPort()
{
    const QString prompt = QStringLiteral("Enter the TCP/IP Port number used to accept connections from Velmar:") +
        QStringLiteral("\n\n(Default is %1)").arg(kDefaultControlPort);
    QString answer;
    // A cancelled prompt keeps the port unchanged.
    if (!Prompter::Current().InputText(prompt, QStringLiteral("Select Velmar Control Port"),
                                       QString::number(m_ControlPort), 5, QChar(), &answer, nullptr))
        return;
    // Only a port from 1 to 65535 is taken; anything else leaves the port as it was.
    const int32_t port = PortFromText(answer);
    if (port > 0)
        m_ControlPort = port;
}

SettingsFormValues frmSettings::Values() const
{
    SettingsFormValues v;
    v.AllowSlaveConnections = m_ItemSlaves->checkState(0) == Qt::Checked;
    v.AllowTCPControl = m_ItemTCPControl->checkState(0) == Qt::Checked;
    v.ControlPort = m_ControlPort;
    // checkedId() is -1 when no button is checked, and qMax turns that into option 0.
    v.MasterOption = qMax(0, m_MasterOptions->checkedId());
    v.NetworkMaster = txtNetworkMaster->text();
    v.SerialEnabled = chkSerialEnabled->isChecked();
    // With no profile chosen the index is -1, and value() then returns an empty file name.
    v.SerialProfileFile = listDataProfile.value(comboDataProfile->currentIndex());
    v.SerialOption = qMax(0, m_SerialOptions->checkedId());
    v.SerialRemoteAddress = txtSerialRemoteAddress->text();
    v.SerialTCPPort = txtSerialTCPPort->text();
    // -1 means that no port was chosen; otherwise this is the number stored with the entry.
    v.SerialComPort = comboSerialPort->currentIndex() >= 0 ? comboSerialPort->currentData().toInt() : -1;
    v.Handshaking = comboSerialHandshaking->currentIndex();
    v.SerialSettings = txtSerialSettings->text();
    v.PrioritySplit = optPrioritySplit->isChecked();
    v.PriorityIP = txtPriorityIP->text();
    return v;
}

void frmSettings::OK()
{
    const SettingsFormValues values = Values();
    // On a failure the dialog switches to the failing tab, shows a modal warning and stays open.
    if (const std::optional<SettingsCheckFailure> failure = CheckSettingsForm(values)) {
        tbsSettings->setCurrentIndex(failure->Tab);
        Prompter::Current().MessageBox(failure->Text, ModuleTitle(), Prompter::Icon::Warning, Prompter::Buttons::Ok,
                                       true, this);
        QWidget* focus = nullptr;
        if (failure->FocusTo == SettingsCheckFailure::Focus::NetworkMaster)
            focus = txtNetworkMaster;
        else if (failure->FocusTo == SettingsCheckFailure::Focus::SerialEnabled)
            focus = chkSerialEnabled;
        // Focus moves only to an enabled widget, so a field disabled by a rule keeps the focus
        // where it was.
        if (focus && focus->isEnabled())
            focus->setFocus();
        return;
    }
    // Saving comes before Cancelled and accept, so the caller finds the settings written once the
    // dialog returns.
    SaveSettingsForm(values, *m_Settings.NetworkControl, m_Settings);
    Cancelled = false;
    accept();
}

// The Cancel button, Escape and the close box all end here, so each of them marks the dialog as
// cancelled.
void frmSettings::reject()
{
    Cancelled = true;
    QDialog::reject();
}

bool frmSettings::eventFilter(QObject* watched, QEvent* event)
{
    // The filter is installed only on the three address boxes, so swallowing spaces affects no
    // other widget.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space)
        return true; // addresses hold no blanks
    // Focus events still go on to the base class, because the selection is only added, never
    // replacing the event.
    if (event->type() == QEvent::FocusIn && (watched == txtNetworkMaster || watched == txtPriorityIP)) {
        auto* box = static_cast<QLineEdit*>(watched);
        // The selection is deferred until after the line edit has handled focus, which would
        // otherwise reset the selection, for example when the box is clicked.
        QTimer::singleShot(0, box, [box] { box->selectAll(); });
    }
    return QDialog::eventFilter(watched, event);
}
