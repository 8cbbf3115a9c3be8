// The dialog of the input box. Its text mode is what GoodInputBox uses; the
// list modes (ReturnCombo ... ReturnMultiListNonSel) are part of the form for
// callers that fill its lists themselves. Geometry is in pixels, 15 twips to
// a pixel.
#pragma once

#include "inputbox/GoodInputBox.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class frmGoodInputBox : public QDialog
{
    Q_OBJECT
public:
    explicit frmGoodInputBox(InputBoxStyle style, QWidget* pOwner = nullptr);
    ~frmGoodInputBox() override;

    // Mode flags: the first set in this order wins; text mode otherwise.
    bool ReturnText = true;
    bool ReturnCombo = false;
    bool ReturnList = false;
    bool ReturnSortedList = false;
    bool ReturnMultiList = false;
    bool ReturnMultiListNonSel = false;

    QLabel* lblCaption = nullptr;
    QLineEdit* Text1 = nullptr;
    QComboBox* comboCombo = nullptr;
    QComboBox* comboList = nullptr;
    QComboBox* comboSortedList = nullptr;
    QListWidget* listMulti = nullptr;
    QListWidget* listMultiNonSel = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;

    // "1" (cancelled) from creation and after Cancel, "0" once OK is pressed.
    QString CancelL() const { return m_strCancel; }
    // The result OK put in for the caller.
    QString Tag() const { return m_strTag; }

    // The typing limit as text (empty or "0" = none); applied to the text box
    // at once, without cutting a longer text already in it.
    void SetTLength(const QString& strLength);
    int MaxLength() const { return m_lMaxLength; }
    // Masks the text box with ch (null: plain text).
    void SetPasswordChar(QChar ch);
    QChar PasswordChar() const { return m_chPassword; }

    // The handlers of the buttons (also reached by Enter and Escape in the
    // Database style, and a double click in the single-selection list).
    void OkClicked();
    void CancelClicked();

protected:
    void showEvent(QShowEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void reject() override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void Activate();
    void PlaceButtonsBelow(int lBottom);

    InputBoxStyle m_style;
    QString m_strCancel = QStringLiteral("1");
    QString m_strTag;
    int m_lMaxLength = 0;
    QChar m_chPassword;
    bool m_bArrowPushed = false;
};
