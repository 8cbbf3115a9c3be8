/*
 * Builds the input-box dialog in code and turns the way the user ends it into two strings: CancelL
 * ("1" or "0") and Tag (the typed text, the chosen item or the ticked positions). The constructor
 * places every widget at twip-derived pixel positions, with the combo boxes and lists hidden. The
 * mode flags, set before showing, are read by Activate on each show to decide which control
 * appears and takes focus; in the NetworkMaster style Activate also moves everything below the
 * prompt. OK and Cancel only hide the dialog and leave the results for the caller to read.
 */
#include "inputbox/frmGoodInputBox.h"

#include "common/helpers/Prompter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QValidator>

#include <cmath>

namespace {
// Twips to pixels at 96 dots per inch.
int Px(int lTwips)
{
    // Example: 3450 twips / 15 = 230 px, 120 twips = 8 px, 375 twips = 25 px.
    return int(std::lround(lTwips / 15.0));
}

// Refuses an edit that makes the text longer than the limit, but keeps a
// longer text that was put in before (a default text is shown whole).
class LengthLimit : public QValidator
{
public:
    // The validator reads the limit through a pointer, so a later SetTLength takes effect without
    // a new validator. Its parent is the line edit.
    LengthLimit(QLineEdit* pEdit, const int* plMax) : QValidator(pEdit), m_plMax(plMax)
    {
        // The length before an edit: the line edit already holds the edited
        // text while it asks.
        QObject::connect(pEdit, &QLineEdit::textChanged, this,
                         [this](const QString& strText) { m_lLastLength = strText.size(); });
    }
    State validate(QString& strInput, int&) const override
    {
        const int lMax = *m_plMax;
        // Refuses only an edit that both exceeds a positive limit and makes the text longer. With
        // a limit of 5 and an 8-character default, appending two characters gives 10 > 8 and is
        // refused. Deleting one gives 7, which is not above the last length 8, so it passes.
        if (lMax > 0 && strInput.size() > lMax && strInput.size() > m_lLastLength)
            return Invalid;
        return Acceptable;
    }

private:
    const int* m_plMax;
    // Stays 0 until the first textChanged, so at first any text longer than the limit is refused.
    qsizetype m_lLastLength = 0;
};
} // namespace

frmGoodInputBox::frmGoodInputBox(InputBoxStyle style, QWidget* pOwner) : QDialog(pOwner), m_style(style)
{
    setObjectName(QStringLiteral("frmGoodInputBox"));
    // Stays on top with a fixed size and no maximise; the close box is kept, and closeEvent turns
    // it into a cancel.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    // 230 by 138 pixels; Activate later resets only the height, through PlaceButtonsBelow.
    setFixedSize(Px(3450), Px(2070));

    lblCaption = new QLabel(this);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    lblCaption->setWordWrap(true);
    lblCaption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblCaption->setAttribute(Qt::WA_TranslucentBackground);
    // Database gives the prompt a fixed 69-pixel box above the text box at y 80. NetworkMaster
    // starts it at 13 px, and Activate grows it.
    if (m_style == InputBoxStyle::Database)
        lblCaption->setGeometry(Px(180), Px(120), Px(3075), Px(1035));
    else
        lblCaption->setGeometry(Px(180), Px(120), Px(3075), Px(195));

    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(Px(180), Px(1200), Px(3075), Px(345));
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9.75);
    Text1->setFont(font);
    // Passes the address of m_lMaxLength, which lives as long as the dialog that owns Text1 and
    // the validator.
    Text1->setValidator(new LengthLimit(Text1, &m_lMaxLength));
    // Lets eventFilter select the whole text whenever the box gets focus.
    Text1->installEventFilter(this);

    // Each combo box takes the text box's place and starts hidden; Activate shows at most one of
    // them.
    auto makeCombo = [this](const char* szName, bool bEditable) {
        auto* p = new QComboBox(this);
        p->setObjectName(QLatin1String(szName));
        p->setEditable(bEditable);
        p->setGeometry(Px(180), Px(1200), Px(3075), Px(315));
        p->hide();
        return p;
    };
    comboCombo = makeCombo("comboCombo", true);
    comboList = makeCombo("comboList", false);
    comboSortedList = makeCombo("comboSortedList", false);
    comboSortedList->setInsertPolicy(QComboBox::InsertAlphabetically);
    listMulti = new QListWidget(this);
    listMulti->setObjectName(QStringLiteral("listMulti"));
    listMulti->setGeometry(Px(180), Px(1200), Px(3075), Px(2760));
    listMulti->hide();
    listMultiNonSel = new QListWidget(this);
    listMultiNonSel->setObjectName(QStringLiteral("listMultiNonSel"));
    listMultiNonSel->setGeometry(Px(180), Px(1200), Px(3075), Px(2595));
    listMultiNonSel->addItem(QStringLiteral("listMultiNonSel"));
    listMultiNonSel->hide();
    // A double click in this list goes through OkClicked, including its check that an item is
    // selected.
    connect(listMultiNonSel, &QListWidget::itemDoubleClicked, this, [this]() { OkClicked(); });

    cmdOk = new QPushButton(QStringLiteral("OK"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    if (m_style == InputBoxStyle::Database) {
        cmdOk->setGeometry(Px(2160), Px(1620), Px(1155), Px(375));
        cmdCancel->setGeometry(Px(120), Px(1620), Px(1155), Px(375));
        // Enter reaches cmdOk as the default button; Escape goes to reject, which cancels.
        cmdOk->setDefault(true);
    } else {
        cmdOk->setGeometry(Px(2040), Px(1605), Px(1215), Px(375));
        cmdCancel->setGeometry(Px(180), Px(1605), Px(1215), Px(375));
        // Without auto-default, a focused button does not take Enter; keyPressEvent also swallows
        // Enter and Escape.
        cmdOk->setAutoDefault(false);
        cmdCancel->setAutoDefault(false);
    }
    connect(cmdOk, &QPushButton::clicked, this, &frmGoodInputBox::OkClicked);
    connect(cmdCancel, &QPushButton::clicked, this, &frmGoodInputBox::CancelClicked);
    // Tab goes from the text box to Cancel and then OK, left to right as the buttons are placed.
    setTabOrder(Text1, cmdCancel);
    setTabOrder(cmdCancel, cmdOk);
}

frmGoodInputBox::~frmGoodInputBox()
{
    // Pops the arrow pointer that Activate pushed, at most once, so the caller's own pointer comes
    // back.
    if (m_bArrowPushed)
        QGuiApplication::restoreOverrideCursor();
}

void frmGoodInputBox::SetTLength(const QString& strLength)
{
    bool bOk = false;
    const int lValue = strLength.trimmed().toInt(&bOk);
    // Text that does not parse, or is not positive, means no limit: " 12 " gives 12, while "abc",
    // "0" and "-3" give 0.
    m_lMaxLength = bOk && lValue > 0 ? lValue : 0;
}

void frmGoodInputBox::SetPasswordChar(QChar ch)
{
    m_chPassword = ch;
    if (ch.isNull()) {
        Text1->setEchoMode(QLineEdit::Normal);
        Text1->setStyleSheet(QString());
        return;
    }
    Text1->setEchoMode(QLineEdit::Password);
    // The style sheet takes the character's code point, so '*' becomes 42.
    Text1->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: %1; }").arg(ch.unicode()));
}

void frmGoodInputBox::OkClicked()
{
    // The flags are checked in the header's order, so the first one set decides what Tag holds.
    m_strCancel = QStringLiteral("0");
    if (ReturnCombo) {
        m_strTag = comboCombo->currentText();
    } else if (ReturnList) {
        // currentIndex is -1 when nothing is chosen, and Tag is then empty.
        m_strTag = comboList->currentIndex() >= 0 ? comboList->currentText() : QString();
    } else if (ReturnSortedList) {
        m_strTag = comboSortedList->currentIndex() >= 0 ? comboSortedList->currentText() : QString();
    } else if (ReturnMultiList) {
        QStringList ticked;
        for (int i = 0; i < listMulti->count(); ++i) {
            if (listMulti->item(i)->checkState() == Qt::Checked)
                ticked << QString::number(i + 1);
        }
        m_strTag = ticked.join(QLatin1Char(','));
    } else if (ReturnMultiListNonSel) {
        // A current item counts only if it is also selected; otherwise the row is -1.
        const int lRow = listMultiNonSel->currentItem() && listMultiNonSel->currentItem()->isSelected()
            ? listMultiNonSel->currentRow()
            : -1;
        if (lRow < 0) {
            // Database warns through the current prompter and leaves the dialog open.
            // NetworkMaster accepts and reports "0".
            if (m_style == InputBoxStyle::Database) {
                Prompter::Current().MessageBox(QStringLiteral("You must select an item before clicking 'OK'"),
                                               windowTitle(), Prompter::Icon::Warning, Prompter::Buttons::Ok, true,
                                               this);
                return;
            }
            m_strTag = QStringLiteral("0");
        } else {
            // Row 0 is reported as "1", which keeps "0" for no selection.
            m_strTag = QString::number(lRow + 1);
        }
    } else {
        m_strTag = Text1->text();
    }
    // Only hides: the dialog stays alive so the caller can read CancelL and Tag.
    hide();
}

void frmGoodInputBox::CancelClicked()
{
    m_strCancel = QStringLiteral("1");
    // Clearing Tag means text typed before Cancel never comes back as a result.
    m_strTag.clear();
    hide();
}

void frmGoodInputBox::reject()
{
    // Escape: the cancel button in the Database style, nothing otherwise.
    if (m_style == InputBoxStyle::Database)
        CancelClicked();
}

void frmGoodInputBox::keyPressEvent(QKeyEvent* pEvent)
{
    const int lKey = pEvent->key();
    // In NetworkMaster, Enter and Escape are consumed here, before QDialog can press a default
    // button or call reject.
    if (m_style == InputBoxStyle::NetworkMaster &&
        (lKey == Qt::Key_Return || lKey == Qt::Key_Enter || lKey == Qt::Key_Escape)) {
        pEvent->accept();
        return;
    }
    QDialog::keyPressEvent(pEvent);
}

void frmGoodInputBox::closeEvent(QCloseEvent* pEvent)
{
    // The close box hides the dialog; the cancel state stays as it is ("1"
    // unless OK was pressed), so it counts as cancelled.
    if (pEvent->spontaneous()) {
        pEvent->ignore();
        hide();
        return;
    }
    // A close from code goes through QDialog, which calls reject: that cancels in the Database
    // style and does nothing in NetworkMaster.
    QDialog::closeEvent(pEvent);
}

bool frmGoodInputBox::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == Text1 && pEvent->type() == QEvent::FocusIn) {
        // Runs on every focus-in, tabbing back included, so typing after any focus change replaces
        // the whole text.
        Text1->setCursorPosition(0);
        Text1->selectAll();
    }
    // Never consumes the event, so the line edit still does its own focus handling.
    return QDialog::eventFilter(pWatched, pEvent);
}

void frmGoodInputBox::showEvent(QShowEvent* pEvent)
{
    QDialog::showEvent(pEvent);
    // Runs on every show, so mode flags changed between shows take effect; the arrow pointer is
    // still pushed only once.
    Activate();
}

void frmGoodInputBox::PlaceButtonsBelow(int lBottom)
{
    // Example: Text1 at y 80 with height 23 puts the buttons at 111, and the dialog height becomes
    // 111 + 25 + 8 = 144.
    const int lTop = lBottom + Px(120);
    cmdOk->move(cmdOk->x(), lTop);
    cmdCancel->move(cmdCancel->x(), lTop);
    setFixedHeight(lTop + cmdOk->height() + Px(120));
}

void frmGoodInputBox::Activate()
{
    if (m_style == InputBoxStyle::NetworkMaster) {
        // The prompt box grows to fit its text; everything below moves down.
        const QRect rcText = lblCaption->fontMetrics().boundingRect(QRect(0, 0, lblCaption->width(), 100000),
                                                                    Qt::TextWordWrap, lblCaption->text());
        // Never shorter than the 13-pixel line the style starts with.
        lblCaption->setFixedHeight(std::max(Px(195), rcText.height()));
        // Every input control moves to 8 px below the prompt, whichever one is shown.
        const int lTop = lblCaption->y() + lblCaption->height() + Px(120);
        for (QWidget* p :
             std::initializer_list<QWidget*>{comboCombo, comboList, comboSortedList, listMulti, listMultiNonSel, Text1})
            p->move(p->x(), lTop);
    }
    if (ReturnCombo) {
        comboCombo->show();
        comboCombo->setFocus();
    } else if (ReturnList) {
        comboList->show();
        comboList->setFocus();
    } else if (ReturnSortedList) {
        comboSortedList->show();
        comboSortedList->setFocus();
    } else if (ReturnMultiList || ReturnMultiListNonSel) {
        QListWidget* pList = ReturnMultiList ? listMulti : listMultiNonSel;
        // The lists replace the text box and reach below the fixed button row, so the buttons
        // follow the list's bottom. listMulti at 80 + 184 puts them at 272.
        Text1->hide();
        pList->show();
        PlaceButtonsBelow(pList->y() + pList->height());
        pList->setFocus();
    } else {
        if (Text1->isVisible())
            Text1->setFocus();
        // Only NetworkMaster moves the buttons in text mode; the Database layout keeps its fixed
        // positions.
        if (m_style == InputBoxStyle::NetworkMaster)
            PlaceButtonsBelow(Text1->y() + Text1->height());
    }
    // A busy pointer the caller set does not show over the dialog.
    if (!m_bArrowPushed) {
        // Pushed once per dialog and popped in the destructor.
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
        m_bArrowPushed = true;
    }
}
