/*
 * Edits the hardware cards in a fixed-size dialog with one tab per card, numbered from 1: the card
 * type, its reference or serial port, and a grid of its lines. Each tab edits its own copy in
 * m_Cards, taken from gHWCards when the tab is built. A mouse release on the grid toggles a line's
 * direction or active-low flag, or opens one floating editor over the cell. Edits apply to every
 * line from the current row to m_lSelectionEnd, and m_bFilling stops an editor being filled from
 * storing. Apply validates, stores a copy, and only then replaces gHWCards; OK is Apply followed
 * by closing.
 */
#include "netmaster/windows/frmHardwareSettings3.h"

#include "netmaster/hardware/Hardware3_FN.h"
#include "netmaster/hardware/HardwareLineEdits.h"
#include "netmaster/hardware/HardwareLineInfo.h"
#include "netmaster/windows/SerialPortChoice.h"

#include "netmaster/windows/IHardwareManager.h"
#include "common/ModuleIdentity.h"
#include "common/helpers/Prompter.h"
#include "netmaster/windows/RenderServices.h"
#include "netmaster/windows/VelmarStartup.h"
#include "netmaster/windows/IPlayoutGeneral.h"
#include "common/helpers/cqdControlFunctions.h"
#include "common/helpers/cqdGeneralFunctions.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QAbstractItemView>
#include <algorithm>

namespace {

// Sizes in pixels (the window is laid out at 15 twips to the pixel).
constexpr int kWindowWidth = 710;  // 10650 twips
constexpr int kWindowHeight = 496; // 7440 twips
constexpr int kGridLeft = 8;
// The grid sits at kGridTop on each tab, just below the status label, which ends at 40 + 52 = 92
// pixels.
constexpr int kGridTop = 96;
constexpr int kGridWidth = 668;
constexpr int kGridHeight = 262;
// Column widths in the proportions of "Line" 400, "Type" 600, "L" 200,
// "Built-in Action" 2060, "Info 1" and "Info 2" 1900 twips, widened where the
// texts need it; "Info 3" and "Info 4" hidden. "Description" takes the rest.
constexpr std::array<int, frmHardwareSettings3::colCount> kColumnWidths{32, 48, 16, 0, 142, 130, 130, 0, 0};
constexpr int kGridFontPoints = 8;
// Longest description the floating description box accepts.
constexpr int kDescriptionLength = 20;
// Five characters, matching the five hex digits HexReference accepts.
constexpr int kReferenceLength = 5;

// One card-type choice: the combo's text and, as item data, the type stored in the card.
struct CardTypeEntry
{
    const char* Text;
    int32_t Type;
};
// Sets the combo order. A type outside this list gets an extra "(Unknown Card)" entry on its tab.
constexpr std::array<CardTypeEntry, 4> kCardTypes{{{"Disabled", hctDisabled},
                                                   {"RS232 based controller", hctRS232Controller},
                                                   {"Advantech Card (i.e. PCI 1750)", hctAdvantech},
                                                   {"Joystick Port", hctJoystick}}};

bool KnownCardType(int32_t type)
{
    return std::any_of(kCardTypes.begin(), kCardTypes.end(), [type](const CardTypeEntry& e) { return e.Type == type; });
}

// A device number as the reference box holds it: one to five hexadecimal
// digits, blanks around them ignored.
std::optional<int32_t> HexReference(const QString& text)
{
    // Anchored, and matched after trimming, so " 1a0 " matches while "1A0G" and "" do not. Five
    // digits at most keeps the value within FFFFF = 1048575; e.g. "1a0" gives 416.
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{1,5}$"));
    const QString trimmed = text.trimmed();
    if (!hex.match(trimmed).hasMatch())
        return std::nullopt;
    return int32_t(trimmed.toInt(nullptr, 16));
}

void SetCell(QTableWidget* grid, int row, int column, const QString& text)
{
    // Items are made once, without the editable flag, so cell text only changes through the
    // floating editors. An existing item's text is set only when it differs.
    QTableWidgetItem* item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem(text);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        if (column == frmHardwareSettings3::colLine) {
            item->setTextAlignment(Qt::AlignCenter);
            // The line-number column takes the button colour, like a row header.
            item->setBackground(grid->palette().button());
        } else if (column < frmHardwareSettings3::colDescription) {
            item->setTextAlignment(Qt::AlignCenter);
        } else {
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        }
        grid->setItem(row, column, item);
    } else if (item->text() != text) {
        item->setText(text);
    }
}

} // namespace

frmHardwareSettings3::frmHardwareSettings3(IHardwareManager* pManager, const QString& ProfileKey,
                                           const QStringList& Commands, QWidget* pOwner)
    : QDialog(pOwner), m_pManager(pManager), m_strProfileKey(ProfileKey), m_Commands(Commands)
{
    setObjectName(QStringLiteral("frmHardwareSettings3"));
    setWindowTitle(QStringLiteral("Hardware Settings"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(kWindowWidth, kWindowHeight);
    // The machine's ports are read once; every tab's port list, Validate and Apply all use this
    // same list.
    m_MachinePorts = SerialPortChoice::MachineDevices();

    tbsSettings = new QTabWidget(this);
    tbsSettings->setObjectName(QStringLiteral("tbsSettings"));
    // The tabs end 40 pixels below the grid: 96 + 262 + 40 = 398 pixels high and 694 wide.
    tbsSettings->setGeometry(8, 8, kWindowWidth - 16, kGridTop + kGridHeight + 40);

    lblDescription = new QLabel(this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setText(
        QStringLiteral("The \"L\" column is for 'Active Low' - this allows you to flip the logic of "
                       "the line. e.g. when it is actually ON. it is registered as OFF"));
    lblDescription->setAlignment(Qt::AlignCenter);
    lblDescription->setWordWrap(true);
    lblDescription->setFrameShape(QFrame::StyledPanel);
    lblDescription->setGeometry(8, tbsSettings->geometry().bottom() + 6, kWindowWidth - 16, 40);

    // The buttons sit at y 460, each 90 wide with 8-pixel gaps. From the right: Apply at 612,
    // Cancel at 514 and OK at 416.
    const int buttonTop = kWindowHeight - 36;
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdApply = new QPushButton(QStringLiteral("Apply"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdApply->setObjectName(QStringLiteral("cmdApply"));
    cmdApply->setGeometry(kWindowWidth - 8 - 90, buttonTop, 90, 28);
    cmdCancel->setGeometry(kWindowWidth - 8 - 2 * 90 - 8, buttonTop, 90, 28);
    cmdOK->setGeometry(kWindowWidth - 8 - 3 * 90 - 16, buttonTop, 90, 28);
    // No button becomes default when it gets the focus, so Return on its own does not press OK or
    // Apply.
    cmdOK->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);
    cmdApply->setAutoDefault(false);
    connect(cmdOK, &QPushButton::clicked, this, &frmHardwareSettings3::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmHardwareSettings3::cmdCancel_Click);
    connect(cmdApply, &QPushButton::clicked, this, &frmHardwareSettings3::cmdApply_Click);

    // The colours of a new render services object's renderer.
    {
        RenderServices services;
        // Item 1's back colour when the renderer has an item 1, otherwise the dialog's own window
        // colour.
        const QColor back = services.Item(1) ? services.Item(1)->BackColour() : palette().window().color();
        QPalette pal = palette();
        pal.setColor(QPalette::Window, back);
        setPalette(pal);
        setAutoFillBackground(true);
        tbsSettings->setPalette(pal);
        tbsSettings->setAutoFillBackground(true);
    }

    // Card arrays are indexed 1 to kHardwareCards; index 0 stays unused, and TabOf uses 0 to mean
    // "no tab".
    for (int i = 1; i <= kHardwareCards; ++i)
        BuildTab(i);
    tbsSettings->setCurrentIndex(0);
}

frmHardwareSettings3::~frmHardwareSettings3() = default;

void frmHardwareSettings3::ShowModal(IHardwareManager* pManager, QWidget* pOwner)
{
    // Without a playout interface the option lists get an empty command list.
    const QStringList commands = gPlayoutGeneral ? gPlayoutGeneral->CommandList() : QStringList();
    frmHardwareSettings3 dialog(pManager, HardwareProfileKey(gProfileName), commands, pOwner);
    // Shown from the network master, so the network settings are on and the other set is off.
    dialog.SetEnableVelmarSettings(false);
    dialog.SetEnableVelmarNetworkSettings(true);
    dialog.exec();
}

void frmHardwareSettings3::BuildTab(int i)
{
    // Builds tab i's controls at fixed positions, loads card i's copy and sets the controls from
    // it. The order of the last steps matters, because setting the controls fires their change
    // handlers.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tab%1").arg(i));
    page->setAutoFillBackground(true);
    page->setPalette(palette());
    tbsSettings->addTab(page, QStringLiteral("Hardware Card %1").arg(i));

    auto* lblCardType = new QLabel(QStringLiteral("Type:"), page);
    lblCardType->setGeometry(10, 12, 80, 22);
    comboCardType[i] = new QComboBox(page);
    comboCardType[i]->setObjectName(QStringLiteral("comboCardType%1").arg(i));
    comboCardType[i]->setGeometry(96, 10, 230, 26);

    lblReferenceDesc[i] = new QLabel(QStringLiteral("Base Address (Hex):"), page);
    lblReferenceDesc[i]->setGeometry(350, 12, 150, 22);
    txtReference[i] = new QLineEdit(page);
    txtReference[i]->setObjectName(QStringLiteral("txtReference%1").arg(i));
    txtReference[i]->setMaxLength(kReferenceLength);
    txtReference[i]->setGeometry(506, 10, 80, 26);

    lblCommPortDesc[i] = new QLabel(QStringLiteral("Attached to:"), page);
    lblCommPortDesc[i]->setGeometry(10, 46, 80, 22);
    comboCommPort[i] = new QComboBox(page);
    comboCommPort[i]->setObjectName(QStringLiteral("comboCommPort%1").arg(i));
    comboCommPort[i]->setEditable(true);
    comboCommPort[i]->setInsertPolicy(QComboBox::NoInsert);
    comboCommPort[i]->setGeometry(96, 44, 230, 26);

    lblStatus[i] = new QLabel(page);
    lblStatus[i]->setObjectName(QStringLiteral("lblStatus%1").arg(i));
    lblStatus[i]->setGeometry(350, 40, kGridWidth - 342, 52);
    lblStatus[i]->setWordWrap(true);
    lblStatus[i]->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    QTableWidget* grid = gridUsage[i] = new QTableWidget(page);
    grid->setObjectName(QStringLiteral("gridUsage%1").arg(i));
    grid->setGeometry(kGridLeft, kGridTop, kGridWidth, kGridHeight);
    QFont gridFont = grid->font();
    gridFont.setPointSize(kGridFontPoints);
    grid->setFont(gridFont);
    // Updates stay off while columns and headers are set up, and are turned back on at the end.
    grid->setUpdatesEnabled(false);
    grid->setColumnCount(colCount);
    grid->setRowCount(0);
    grid->setHorizontalHeaderLabels({QStringLiteral("Line"), QStringLiteral("Type"), QStringLiteral("L"),
                                     QStringLiteral("Description"), QStringLiteral("Built-in Action"),
                                     QStringLiteral("Info 1"), QStringLiteral("Info 2"), QStringLiteral("Info 3"),
                                     QStringLiteral("Info 4")});
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->horizontalHeaderItem(colLine)->setTextAlignment(Qt::AlignCenter);
    for (int c = colDescription + 1; c < colCount; ++c)
        grid->horizontalHeaderItem(c)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid->horizontalHeaderItem(colDescription)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // others sums the fixed columns: 32+48+16+142+130+130 = 498. A width of zero hides Info 3 and
    // Info 4.
    int others = 0;
    for (int c = 0; c < colCount; ++c) {
        if (c == colDescription)
            continue;
        others += kColumnWidths[c];
        if (kColumnWidths[c] == 0)
            grid->setColumnHidden(c, true);
        else
            grid->setColumnWidth(c, kColumnWidths[c]);
    }
    // What the grid keeps free beside its columns: its frame and the vertical scroll bar.
    const int margins = 2 * grid->frameWidth() + grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2;
    // e.g. a 1-pixel frame and a 16-pixel scroll bar give margins of 20, so Description gets 668 -
    // 20 - 498 = 150.
    grid->setColumnWidth(colDescription, kGridWidth - margins - others);
    // The columns fill the grid exactly, so no horizontal scroll bar is needed.
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Cells never edit in place; the floating editors do all the editing.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setWordWrap(false);
    grid->setUpdatesEnabled(true);
    // Mouse releases on the viewport drive gridUsage_MouseUp through eventFilter.
    grid->viewport()->installEventFilter(this);
    // The editors sit at fixed positions over a cell, so scrolling hides them rather than leave
    // them over another row.
    connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, i]() {
        comboOptions[i]->hide();
        txtDescription[i]->hide();
    });

    comboOptions[i] = new QComboBox(page);
    comboOptions[i]->setObjectName(QStringLiteral("comboOptions%1").arg(i));
    comboOptions[i]->setMaxVisibleItems(16);
    comboOptions[i]->hide();
    comboOptions[i]->installEventFilter(this);
    // Kept so that TabOf and eventFilter can recognise the drop-down list.
    m_OptionViews[i] = comboOptions[i]->view();
    m_OptionViews[i]->installEventFilter(this); // Escape in the dropped-down list
    // A choice made in the list stores it and hides the combo.
    connect(comboOptions[i], &QComboBox::activated, this, [this, i]() { comboOptions_Change(i, true); });
    // Arrow keys on the visible combo store each new item but leave the combo open. Filling the
    // combo stores nothing.
    connect(comboOptions[i], &QComboBox::currentIndexChanged, this, [this, i]() {
        if (!m_bFilling[i] && comboOptions[i]->isVisible())
            comboOptions_Change(i, false);
    });

    txtDescription[i] = new QLineEdit(page);
    txtDescription[i]->setObjectName(QStringLiteral("txtDescription%1").arg(i));
    txtDescription[i]->setMaxLength(kDescriptionLength);
    txtDescription[i]->hide();
    txtDescription[i]->installEventFilter(this);
    connect(txtDescription[i], &QLineEdit::textChanged, this,
            [this, i](const QString& text) { txtDescription_Change(i, text); });

    txtInfo[i] = new QLineEdit(page);
    txtInfo[i]->setObjectName(QStringLiteral("txtInfo%1").arg(i));
    txtInfo[i]->hide();
    txtInfo[i]->installEventFilter(this);
    connect(txtInfo[i], &QLineEdit::textChanged, this, [this, i](const QString& text) { txtInfo_Change(i, text); });

    // The card as the live table has it.
    m_Cards[i] = gHWCards[i];
    const HWCard& card = m_Cards[i];

    for (const CardTypeEntry& entry : kCardTypes)
        comboCardType[i]->addItem(QString::fromLatin1(entry.Text), entry.Type);
    if (!KnownCardType(card.Type)) // a type this program does not know is kept as it is
        comboCardType[i]->addItem(QStringLiteral("(Unknown Card)"), card.Type);
    FillPortList(i);

    // Connected only after the list is filled. The first addItem makes index 0 current, which
    // would otherwise run the type handler on a half-built tab.
    connect(comboCardType[i], &QComboBox::currentIndexChanged, this, [this, i]() { comboCardType_Change(i); });
    // For the hex device-number type, every change to the reference text previews the lines again.
    connect(txtReference[i], &QLineEdit::textChanged, this, [this, i]() {
        if (SelectedCardType(i) == hctAdvantech)
            comboCardType_Change(i);
    });

    // Index -1 first, so the next line always emits a change and previews the lines. This holds
    // even when the card's type is at index 0, which addItem has already made current.
    comboCardType[i]->setCurrentIndex(-1);
    comboCardType[i]->setCurrentIndex(qdControlFunctions.FindItemData(comboCardType[i], card.Type));
    // Joystick numbers are shown in decimal and all others in upper-case hex; e.g. 416 shows as
    // "1A0". The preview run by the line above read this box while it was still empty; for the
    // device-number type, this setText previews again with the real number.
    txtReference[i]->setText(card.Type == hctJoystick ? QString::number(card.Reference)
                                                      : QString::number(uint32_t(card.Reference), 16).toUpper());
    // A port from kLowestPort to kHighestPort is selected by position, port n at index n - 1; any
    // other reference leaves the box blank.
    if (card.Type == hctRS232Controller && card.Reference >= SerialPortChoice::kLowestPort &&
        card.Reference <= SerialPortChoice::kHighestPort)
        comboCommPort[i]->setCurrentIndex(card.Reference - 1);
    else {
        comboCommPort[i]->setCurrentIndex(-1);
        comboCommPort[i]->setEditText(QString());
    }
}

void frmHardwareSettings3::FillPortList(int i)
{
    // Each entry carries its port number as item data.
    for (const SerialPortEntry& entry : SerialPortChoice::Entries(m_MachinePorts))
        comboCommPort[i]->addItem(entry.Text, entry.Port);
}

// Both flags change what GetGridinfo shows, so every tab's grid is redrawn.
void frmHardwareSettings3::SetEnableVelmarSettings(bool bNewValue)
{
    m_Flags.EnableVelmarSettings = bNewValue;
    for (int i = 1; i <= kHardwareCards; ++i)
        UpdateGridDisplay(i);
}

void frmHardwareSettings3::SetEnableVelmarNetworkSettings(bool bNewValue)
{
    m_Flags.EnableVelmarNetworkSettings = bNewValue;
    for (int i = 1; i <= kHardwareCards; ++i)
        UpdateGridDisplay(i);
}

int32_t frmHardwareSettings3::SelectedCardType(int i) const
{
    const QVariant data = comboCardType[i]->currentData();
    // No selection counts as disabled.
    return data.isValid() ? data.toInt() : hctDisabled;
}

void frmHardwareSettings3::comboCardType_Change(int i)
{
    const int32_t type = SelectedCardType(i);
    const bool known = KnownCardType(type);
    // Open editors are closed first, since the rows under them may change.
    CloseEditors(i);
    switch (type) {
    case hctRS232Controller: lblReferenceDesc[i]->setText(QStringLiteral("Not Used")); break;
    case hctAdvantech: lblReferenceDesc[i]->setText(QStringLiteral("Device Number(Hex)")); break;
    case hctJoystick: lblReferenceDesc[i]->setText(QStringLiteral("Joystick Number")); break;
    default: break; // disabled: the caption stays
    }
    // The reference caption is enabled only for the device-number type, though the box also takes
    // a joystick number.
    lblReferenceDesc[i]->setEnabled(type == hctAdvantech);
    qdControlFunctions.SetControlEnabled(txtReference[i], type == hctAdvantech || type == hctJoystick);
    qdControlFunctions.SetControlEnabled(comboCommPort[i], type == hctRS232Controller);
    lblCommPortDesc[i]->setEnabled(type == hctRS232Controller);
    // The grid stays usable for unknown types, which keep their own lines.
    qdControlFunctions.SetControlEnabled(gridUsage[i], type != hctDisabled || !known);
    PreviewLines(i, type);
    UpdateGridDisplay(i);
}

// Sets the grid's row count and, for the device-number and joystick types, the copy's line
// directions as the device reports them. Type and reference reach the copy only at Apply.
void frmHardwareSettings3::PreviewLines(int i, int32_t type)
{
    HWCard& card = m_Cards[i];
    lblStatus[i]->clear();
    switch (type) {
    case hctDisabled: SetShownLines(i, 0); break;
    case hctRS232Controller: SetShownLines(i, 8); break;
    case hctAdvantech: {
        // A scratch card asks for the device's line counts without touching the copy's own counts.
        HWCard scratch;
        scratch.Type = hctAdvantech;
        const std::optional<int32_t> reference = HexReference(txtReference[i]->text());
        // Text that is not one to five hex digits asks for device 0.
        scratch.Reference = reference.value_or(0);
        QString problem;
        // Silent: a box per keystroke helps nobody; the outcome is shown in the tab.
        if (!GetNumberHardwareLines(scratch, true, &problem)) {
            SetShownLines(i, 0);
            // simplified() puts a multi-line problem text on one line in the status label.
            lblStatus[i]->setText(problem.simplified());
            break;
        }
        const int total = std::min<int>(scratch.TotalLines, kHardwareLinesPerCard);
        int n = 1;
        for (int k = 0; k < scratch.Inputs && n <= kHardwareLinesPerCard; ++k)
            card.Lines[n++].Type = hltInput;
        for (int k = 0; k < scratch.Outputs && n <= kHardwareLinesPerCard; ++k)
            card.Lines[n++].Type = hltOutput;
        SetShownLines(i, total);
        // Shows the reference in hex and in decimal, e.g. "Device 1A (26): 8 inputs, 8 outputs".
        lblStatus[i]->setText(QStringLiteral("Device %1 (%2): %3 inputs, %4 outputs")
                                  .arg(QString::number(scratch.Reference, 16).toUpper())
                                  .arg(scratch.Reference)
                                  .arg(scratch.Inputs)
                                  .arg(scratch.Outputs));
        break;
    }
    case hctJoystick: {
        HWCard scratch;
        scratch.Type = hctJoystick;
        scratch.Reference = 0; // the grid shows the first joystick's lines
        // Every line the first joystick reports becomes an input.
        GetNumberHardwareLines(scratch, true);
        const int total = std::min<int>(scratch.TotalLines, kHardwareLinesPerCard);
        for (int n = 1; n <= total; ++n)
            card.Lines[n].Type = hltInput;
        SetShownLines(i, total);
        break;
    }
    // An unknown type shows its stored line count, kept between 0 and kHardwareLinesPerCard.
    default: SetShownLines(i, std::clamp<int>(card.TotalLines, 0, kHardwareLinesPerCard)); break;
    }
}

void frmHardwareSettings3::SetShownLines(int i, int lines)
{
    gridUsage[i]->setRowCount(lines);
}

void frmHardwareSettings3::UpdateGridDisplay(int i)
{
    QTableWidget* grid = gridUsage[i];
    if (!grid)
        return;
    grid->setUpdatesEnabled(false);
    // Grid row r - 1 shows line r of the copy; lines are numbered from 1.
    for (int r = 1; r <= grid->rowCount(); ++r) {
        HWLine& line = m_Cards[i].Lines[r];
        const int row = r - 1;
        SetCell(grid, row, colLine, QString::number(r));
        SetCell(grid, row, colType, line.Type == hltInput ? QStringLiteral("Input") : QStringLiteral("Output"));
        // Any nonzero ActiveLow shows "Y".
        SetCell(grid, row, colActiveLow, line.ActiveLow != 0 ? QStringLiteral("Y") : QString());
        // The remaining texts depend on the line and on m_Flags.
        const HardwareLineInfo info = GetGridinfo(line, m_Flags);
        SetCell(grid, row, colDescription, info.Description);
        SetCell(grid, row, colAction, info.Action);
        SetCell(grid, row, colInfo1, info.Info1);
        SetCell(grid, row, colInfo2, info.Info2);
        SetCell(grid, row, colInfo3, QString());
        SetCell(grid, row, colInfo4, QString());
    }
    grid->setUpdatesEnabled(true);
}

int frmHardwareSettings3::CurrentRow(int i) const
{
    return std::max(gridUsage[i]->currentRow(), 0) + 1;
}

int frmHardwareSettings3::CurrentColumn(int i) const
{
    return gridUsage[i]->currentColumn();
}

std::vector<HWLine*> frmHardwareSettings3::SelectedLines(int i)
{
    std::vector<HWLine*> lines;
    const int rows = gridUsage[i]->rowCount();
    if (rows < 1)
        return lines;
    const int from = std::clamp(CurrentRow(i), 1, rows);
    const int to = std::clamp(m_lSelectionEnd[i], 1, rows);
    const int step = to >= from ? 1 : -1;
    for (int r = from;; r += step) {
        lines.push_back(&m_Cards[i].Lines[r]);
        if (r == to)
            break;
    }
    return lines;
}

void frmHardwareSettings3::ClickGrid(int i, int FromRow, int ToRow, int Column)
{
    QTableWidget* grid = gridUsage[i];
    // Makes FromRow current without touching the selection, then selects FromRow to ToRow in
    // Column as a drag there would, and runs the release handler at once.
    grid->setCurrentCell(FromRow - 1, Column, QItemSelectionModel::NoUpdate);
    m_lSelectionEnd[i] = ToRow;
    grid->clearSelection();
    grid->setRangeSelected(
        QTableWidgetSelectionRange(std::min(FromRow, ToRow) - 1, Column, std::max(FromRow, ToRow) - 1, Column), true);
    gridUsage_MouseUp(i);
}

void frmHardwareSettings3::CloseEditors(int i)
{
    if (!comboOptions[i])
        return;
    // Filling is switched on so that clearing the combo and the info box stores nothing into the
    // lines.
    m_bFilling[i] = true;
    comboOptions[i]->hidePopup();
    comboOptions[i]->hide();
    // With no target, no later change of the combo can store anything.
    m_lOptionTarget[i] = kTargetNone;
    comboOptions[i]->clear();
    m_Options[i].clear();
    txtDescription[i]->hide();
    txtInfo[i]->hide();
    txtInfo[i]->clear();
    m_bInfoIsNumber[i] = true;
    m_bFilling[i] = false;
}

void frmHardwareSettings3::gridUsage_MouseUp(int i)
{
    CloseEditors(i);
    if (gridUsage[i]->rowCount() < 1)
        return;
    const int column = CurrentColumn(i);
    const int row = CurrentRow(i);
    HWLine& line = m_Cards[i].Lines[row];
    const int32_t cardType = SelectedCardType(i);

    switch (column) {
    case colType: {
        if (cardType == hctAdvantech || cardType == hctJoystick)
            return; // the device decides the directions
        // The clicked line decides the new direction for every selected line, so a mixed selection
        // ends up all alike; e.g. a clicked Input makes every selected line an Output.
        const int32_t turnedTo = line.Type == hltInput ? hltOutput : hltInput;
        for (HWLine* selected : SelectedLines(i))
            selected->Type = turnedTo;
        break;
    }
    case colActiveLow:
        for (HWLine* selected : SelectedLines(i))
            selected->ActiveLow = selected->ActiveLow != 0 ? 0 : kHardwareTrue;
        break;
    case colDescription:
        // Filled under m_bFilling, so setting the text does not overwrite the lines; the text is
        // shown trimmed.
        m_bFilling[i] = true;
        txtDescription[i]->setText(line.Description.trimmed());
        m_bFilling[i] = false;
        PlaceOverCell(i, txtDescription[i], row, column);
        txtDescription[i]->show();
        txtDescription[i]->setFocus();
        txtDescription[i]->selectAll();
        break;
    case colAction: {
        const HardwareOptionList list = HardwareActionLists::ActionList(line.Type, m_Flags);
        // The list depends on the line's direction and on m_Flags; the selection is the line's
        // current action.
        ShowOptionList(i, list, HardwareActionLists::ActionListSelection(list, line.Action), kTargetAction);
        break;
    }
    case colInfo1:
    case colInfo2: {
        // Info 1 edits item 1 and Info 2 edits item 2 of the line's action data.
        const int item = column == colInfo1 ? 1 : 2;
        switch (HardwareActionLists::InfoEditor(line.Action, item)) {
        // The editors that are not lists return without redrawing, as nothing has changed yet.
        case HardwareInfoEditor::None: return;
        case HardwareInfoEditor::Number: ShowInfoBox(i, true, QString::number(line.ActionData[item])); return;
        case HardwareInfoEditor::Text: ShowInfoBox(i, false, line.StringData[item]); return;
        case HardwareInfoEditor::List: {
            const HardwareOptionList list =
                HardwareActionLists::OptionList(line.Action, line.Type, item, m_Flags, m_Commands);
            ShowOptionList(i, list, HardwareActionLists::OptionListSelection(list, line, item), item);
            break;
        }
        }
        break;
    }
    default: break;
    }
    UpdateGridDisplay(i);
}

void frmHardwareSettings3::PlaceOverCell(int i, QWidget* pEditor, int Row, int Column)
{
    QTableWidget* grid = gridUsage[i];
    // Row is 1-based, hence Row - 1.
    const QRect cell = grid->visualRect(grid->model()->index(Row - 1, Column));
    // The cell is in viewport coordinates, but the editors are children of the tab page, which is
    // the grid's parent.
    const QPoint topLeft = grid->viewport()->mapTo(grid->parentWidget(), cell.topLeft());
    // At least the editor's own height, so it is not squeezed into a 20-pixel row.
    pEditor->setGeometry(topLeft.x(), topLeft.y(), cell.width(), std::max(cell.height(), pEditor->sizeHint().height()));
    pEditor->raise();
}

void frmHardwareSettings3::ShowOptionList(int i, const HardwareOptionList& List, int Selection, int Target)
{
    m_bFilling[i] = true;
    m_lOptionTarget[i] = kTargetNone; // the first selection stores nothing
    m_Options[i] = List;
    comboOptions[i]->clear();
    for (const HardwareOption& option : List)
        comboOptions[i]->addItem(option.Text, option.Value);
    // An empty list or a negative Selection leaves no item current; otherwise the selection is
    // kept within the list.
    comboOptions[i]->setCurrentIndex(
        List.empty() || Selection < 0 ? -1 : qdGeneralFunctions.ClampLong(Selection, 0, int32_t(List.size()) - 1));
    // The target is set only after filling, so only the user's later changes store.
    m_lOptionTarget[i] = Target;
    m_bFilling[i] = false;
    PlaceOverCell(i, comboOptions[i], CurrentRow(i), CurrentColumn(i));
    comboOptions[i]->show();
    comboOptions[i]->setFocus();
    // The list drops down at once.
    comboOptions[i]->showPopup();
}

void frmHardwareSettings3::ShowInfoBox(int i, bool bNumber, const QString& Text)
{
    // Decides whether txtInfo_Change stores the typed text as a number or as text.
    m_bInfoIsNumber[i] = bNumber;
    m_bFilling[i] = true;
    txtInfo[i]->setText(Text); // while hidden: filling it stores nothing
    m_bFilling[i] = false;
    PlaceOverCell(i, txtInfo[i], CurrentRow(i), CurrentColumn(i));
    txtInfo[i]->show();
    txtInfo[i]->setFocus();
    qdControlFunctions.SelectAllText(txtInfo[i]);
}

void frmHardwareSettings3::comboOptions_Change(int i, bool bHide)
{
    const int target = m_lOptionTarget[i];
    const int index = comboOptions[i]->currentIndex();
    // Only a valid index with filling off stores; kTargetNone stores nothing.
    if (!m_bFilling[i] && index >= 0 && index < int(m_Options[i].size())) {
        const HardwareOption option = m_Options[i][index];
        if (target == kTargetAction)
            HardwareLineEdits::ChooseAction(SelectedLines(i), option.Value);
        else if (target >= 1 && target <= 4)
            HardwareLineEdits::ChooseOption(SelectedLines(i), target, option);
    }
    // bHide is true for a choice made in the list and false for arrow-key changes.
    if (bHide)
        comboOptions[i]->hide();
    UpdateGridDisplay(i);
}

void frmHardwareSettings3::txtDescription_Change(int i, const QString& Text)
{
    // Each keystroke writes the text, untrimmed, to every selected line.
    if (m_bFilling[i] || !txtDescription[i]->isVisible())
        return;
    for (HWLine* line : SelectedLines(i))
        line->Description = Text;
    UpdateGridDisplay(i);
}

void frmHardwareSettings3::txtInfo_Change(int i, const QString& Text)
{
    if (m_bFilling[i] || !txtInfo[i]->isVisible())
        return;
    // The info column that is still current decides the item.
    const int item = CurrentColumn(i) == colInfo2 ? 2 : 1;
    if (m_bInfoIsNumber[i])
        HardwareLineEdits::TypeNumber(SelectedLines(i), item, Text);
    else
        HardwareLineEdits::TypeText(SelectedLines(i), item, Text);
    UpdateGridDisplay(i);
}

int frmHardwareSettings3::TabOf(QObject* pObject) const
{
    // Finds the tab an editor, drop-down list or grid viewport belongs to; 0 for any other object.
    for (int i = 1; i <= kHardwareCards; ++i)
        if (pObject == comboOptions[i] || (m_OptionViews[i] && pObject == m_OptionViews[i]) ||
            pObject == txtDescription[i] || pObject == txtInfo[i] ||
            (gridUsage[i] && pObject == gridUsage[i]->viewport()))
            return i;
    return 0;
}

bool frmHardwareSettings3::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    const int i = TabOf(pWatched);
    if (i == 0)
        return QDialog::eventFilter(pWatched, pEvent);
    if (pWatched == gridUsage[i]->viewport()) {
        if (pEvent->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(pEvent);
            // A release below the last row ends the selection at the last row.
            const int row = gridUsage[i]->rowAt(mouse->position().toPoint().y());
            m_lSelectionEnd[i] = row >= 0 ? row + 1 : gridUsage[i]->rowCount();
            // Queued, so the grid finishes its own handling of the release (current cell and
            // selection) before any editor is opened.
            QMetaObject::invokeMethod(
                this, [this, i]() { gridUsage_MouseUp(i); }, Qt::QueuedConnection);
        }
        // The event always goes on to the grid.
        return false;
    }
    if (pWatched == m_OptionViews[i]) {
        // Escape in the dropped-down list closes the editor, not only the list.
        if (pEvent->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(pEvent)->key() == Qt::Key_Escape) {
            comboOptions[i]->hidePopup();
            comboOptions[i]->hide();
            gridUsage[i]->setFocus();
            return true;
        }
        return false;
    }
    auto* editor = static_cast<QWidget*>(pWatched);
    if (pEvent->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(pEvent)->key();
        // Return or Enter only hides the editor, since every edit is already stored as it is
        // typed. The key is eaten so the dialog never sees it.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            editor->hide();
            gridUsage[i]->setFocus();
            return true;
        }
    } else if (pEvent->type() == QEvent::FocusOut) {
        // Losing focus to the combo's own drop-down list keeps the editor open; any other loss of
        // focus hides it.
        if (static_cast<QFocusEvent*>(pEvent)->reason() != Qt::PopupFocusReason)
            editor->hide();
    } else if (pEvent->type() == QEvent::FocusIn && pWatched != comboOptions[i]) {
        // Only the two line edits reach here; entering one selects all its text.
        qdControlFunctions.SelectAllText(static_cast<QLineEdit*>(editor));
    }
    return false;
}

void frmHardwareSettings3::keyPressEvent(QKeyEvent* pEvent)
{
    // Escape in a floating editor hides it and gives the focus to the current tab's grid; anywhere
    // else it cancels the dialog.
    if (pEvent->key() == Qt::Key_Escape) {
        const int i = TabOf(focusWidget());
        if (i != 0 && focusWidget() != gridUsage[i]->viewport()) {
            focusWidget()->hide();
            gridUsage[tbsSettings->currentIndex() + 1]->setFocus();
        } else {
            cmdCancel_Click();
        }
        return;
    }
    QDialog::keyPressEvent(pEvent);
}

void frmHardwareSettings3::Inform(const QString& Text)
{
    Prompter::Current().MessageBox(Text, ModuleTitle(), Prompter::Icon::Information, Prompter::Buttons::Ok, true, this);
}

bool frmHardwareSettings3::Validate()
{
    // Ports taken by earlier serial cards are passed to each later Read.
    std::vector<int32_t> usedPorts;
    for (int i = 1; i <= kHardwareCards; ++i) {
        switch (SelectedCardType(i)) {
        case hctRS232Controller: {
            const SerialPortPick pick =
                SerialPortChoice::Read(comboCommPort[i]->currentText(), m_MachinePorts, usedPorts);
            // Port 0 means no usable port was read.
            if (pick.Port == 0) {
                Inform(QStringLiteral("You must specify a Serial Port to connect to"));
                return false;
            }
            usedPorts.push_back(pick.Port);
            break;
        }
        case hctAdvantech: {
            const std::optional<int32_t> reference = HexReference(txtReference[i]->text());
            // The box takes up to FFFFF, but only 0 to FF is accepted here.
            if (!reference || *reference > 0xFF) {
                Inform(QStringLiteral("You must specify a Device Number from 0 to FF"));
                return false;
            }
            break;
        }
        default: break;
        }
    }
    return true;
}

void frmHardwareSettings3::cmdApply_Click()
{
    // Stays "0" unless every step below succeeds; cmdOK_Click reads it.
    m_strApplyResult = QStringLiteral("0");
    if (!Validate())
        return;

    bool stored = true;
    // Rebuilt in the same order as in Validate, so each Read sees the same earlier ports.
    std::vector<int32_t> usedPorts;
    for (int i = 1; i <= kHardwareCards; ++i) {
        HWCard& card = m_Cards[i];
        const int32_t type = SelectedCardType(i);
        switch (type) {
        case hctRS232Controller: {
            const SerialPortPick pick =
                SerialPortChoice::Read(comboCommPort[i]->currentText(), m_MachinePorts, usedPorts);
            usedPorts.push_back(pick.Port);
            // A new device name is stored for its port. A failure is remembered and the loop still
            // sets every card, but nothing is written to the store below.
            if (!pick.NewDevice.isEmpty() && !SerialPortChoice::StoreDevice(pick.Port, pick.NewDevice))
                stored = false;
            card.Reference = pick.Port;
            break;
        }
        case hctAdvantech: card.Reference = HexReference(txtReference[i]->text()).value_or(0); break;
        // Joystick numbers are read as typed numbers, not as hex.
        case hctJoystick: card.Reference = HardwareLineEdits::TypedNumber(txtReference[i]->text()); break;
        default: break; // a disabled or unknown card keeps its reference
        }
        // The selected type goes into the copy, whether it is known or not.
        card.Type = type;
    }

    // The live table changes only once the store holds the new settings, so
    // the running program and the profile never disagree. Storing a copy
    // leaves the live table alone; the poll goes on meanwhile.
    std::array<HWCard, kHardwareCards + 1> cards = m_Cards;
    // The copy is written only when every new device name was stored.
    if (stored)
        stored = WriteHardwareSettings(m_strProfileKey, cards);
    if (!stored) {
        Prompter::Current().MessageBox(
            QStringLiteral("The hardware settings could not be stored, so they were not applied.\n\n"
                           "The hardware lines keep working with the settings they had."),
            ModuleTitle(), Prompter::Icon::Warning, Prompter::Buttons::Ok, true, this);
        return;
    }
    // The running manager switches its checking off, lets the table be
    // replaced and read back, and reopens the cards.
    const auto replace = [this]() {
        for (int i = 1; i <= kHardwareCards; ++i)
            gHWCards[i] = m_Cards[i];
        ReadHardwareSettings(m_strProfileKey, false);
    };
    // Without a manager the table is replaced directly.
    if (m_pManager)
        m_pManager->Reload(replace);
    else
        replace();
    m_strApplyResult = QStringLiteral("1");
}

void frmHardwareSettings3::cmdOK_Click()
{
    cmdApply_Click();
    // A failed check or store leaves the dialog open with its edits.
    if (m_strApplyResult != QStringLiteral("0"))
        accept();
}

void frmHardwareSettings3::cmdCancel_Click()
{
    reject();
}
