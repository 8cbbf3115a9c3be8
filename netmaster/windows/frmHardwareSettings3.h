#pragma once
// The hardware settings dialog: the three cards of the profile and their
// lines. It edits a working copy of the hardware table; Apply (or OK) checks
// the cards, stores the copy under the profile's key, and only when the store
// took it makes it the live table, reads it back and reloads the running
// hardware manager. Cancel, Escape and the close box drop unapplied edits.
//
// Each tab shows one card: its type, its port (RS232 line controller) or
// device number (Advantech card, hexadecimal) or joystick number, and a grid
// of its lines. Clicking a cell of the grid edits the lines of the selection
// (from the row where the click or drag began to the row where it ended):
// "Type" turns them round, "L" inverts active-low, the other columns open an
// editor over the cell. The action vocabulary is HardwareActionLists,
// HardwareLineInfo and HardwareLineEdits.
//
// User-interface thread only. Nothing is shown in a message box from a
// keystroke: the Advantech preview writes its outcome in the tab.

#include "netmaster/hardware/HWCards.h"
#include "netmaster/hardware/HardwareActionLists.h"

#include <QDialog>
#include <QStringList>
#include <array>

class IHardwareManager;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

class frmHardwareSettings3 : public QDialog
{
    Q_OBJECT
public:
    // Grid columns.
    enum Column
    {
        colLine = 0,
        colType,
        colActiveLow,
        colDescription,
        colAction,
        colInfo1,
        colInfo2,
        colInfo3,
        colInfo4,
        colCount
    };
    // What the option list's choice stores (its target).
    static constexpr int kTargetNone = -1;
    static constexpr int kTargetAction = 0;

    // pManager is the running hardware manager (not owned; may be null); Apply
    // has it replace its table and reload. ProfileKey is the store key of
    // the profile's hardware settings (empty: Apply cannot store). Commands is
    // the playout's command list for the "Command" action.
    frmHardwareSettings3(IHardwareManager* pManager, const QString& ProfileKey, const QStringList& Commands,
                         QWidget* pOwner = nullptr);
    ~frmHardwareSettings3() override;

    // How the main window opens the dialog: modal over pOwner, with the
    // network actions offered and the playout's own actions not, for the
    // current profile and the playout's command list.
    static void ShowModal(IHardwareManager* pManager, QWidget* pOwner);

    bool EnableVelmarSettings() const { return m_Flags.EnableVelmarSettings; }
    void SetEnableVelmarSettings(bool bNewValue);
    bool EnableVelmarNetworkSettings() const { return m_Flags.EnableVelmarNetworkSettings; }
    void SetEnableVelmarNetworkSettings(bool bNewValue);

    // "0" while Apply runs and after a failed Apply, "1" after a successful one.
    QString ApplyResult() const { return m_strApplyResult; }

    // The working copy of card Index (1 to 3).
    const HWCard& WorkingCard(int Index) const { return m_Cards[Index]; }

    // Marks the grid's selection as a click or drag does: from FromRow (the
    // clicked row, a line number) to ToRow in Column, then runs the mouse-up.
    void ClickGrid(int Index, int FromRow, int ToRow, int Column);

    // Controls, by card index 1 to 3 (element 0 is unused).
    QTabWidget* tbsSettings = nullptr;
    std::array<QComboBox*, 4> comboCardType{};
    std::array<QLabel*, 4> lblReferenceDesc{};
    std::array<QLineEdit*, 4> txtReference{};
    std::array<QLabel*, 4> lblCommPortDesc{};
    std::array<QComboBox*, 4> comboCommPort{};
    std::array<QLabel*, 4> lblStatus{};
    std::array<QTableWidget*, 4> gridUsage{};
    std::array<QComboBox*, 4> comboOptions{};
    std::array<QLineEdit*, 4> txtDescription{};
    std::array<QLineEdit*, 4> txtInfo{};
    QLabel* lblDescription = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdApply = nullptr;

public slots:
    void cmdApply_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    void BuildTab(int Index);
    void FillPortList(int Index);
    void comboCardType_Change(int Index);
    void PreviewLines(int Index, int32_t Type);
    void SetShownLines(int Index, int Lines);
    void UpdateGridDisplay(int Index);
    void gridUsage_MouseUp(int Index);
    void CloseEditors(int Index);
    void ShowOptionList(int Index, const HardwareOptionList& List, int Selection, int Target);
    void ShowInfoBox(int Index, bool bNumber, const QString& Text);
    void PlaceOverCell(int Index, QWidget* pEditor, int Row, int Column);
    void comboOptions_Change(int Index, bool bHide);
    void txtDescription_Change(int Index, const QString& Text);
    void txtInfo_Change(int Index, const QString& Text);
    // The lines of the selection, from the current row towards the end row.
    std::vector<HWLine*> SelectedLines(int Index);
    int CurrentRow(int Index) const;
    int CurrentColumn(int Index) const;
    int32_t SelectedCardType(int Index) const;
    bool Validate();
    void Inform(const QString& Text);
    int TabOf(QObject* pObject) const;

    IHardwareManager* m_pManager = nullptr;
    QString m_strProfileKey;
    QStringList m_Commands;
    QStringList m_MachinePorts;
    HardwareActionFlags m_Flags;
    std::array<HWCard, kHardwareCards + 1> m_Cards;
    std::array<HardwareOptionList, 4> m_Options; // the entries comboOptions(i) holds
    std::array<QWidget*, 4> m_OptionViews{};     // the dropped-down list of comboOptions(i)
    std::array<int, 4> m_lOptionTarget{kTargetNone, kTargetNone, kTargetNone, kTargetNone};
    std::array<bool, 4> m_bInfoIsNumber{true, true, true, true};
    std::array<int, 4> m_lSelectionEnd{1, 1, 1, 1};
    std::array<bool, 4> m_bFilling{}; // an editor is being filled: its change stores nothing
    QString m_strApplyResult = QStringLiteral("0");
};
