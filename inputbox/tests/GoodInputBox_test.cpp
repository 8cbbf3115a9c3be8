// The input box driven as a user would: typing, keys, the buttons and the
// close box, in both looks, modal and modeless.
#include "inputbox/GoodInputBox.h"
#include "inputbox/InputBoxPrompter.h"
#include "inputbox/frmGoodInputBox.h"

#include "common/DebugLog.h"
#include "common/testsupport/DebugLogCapture.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {
// Finds the dialog among the top-level widgets. Only a visible one counts, so a box that is hidden
// but not yet deleted is not returned.
frmGoodInputBox* OpenBox()
{
    for (QWidget* p : QApplication::topLevelWidgets()) {
        if (auto* pBox = qobject_cast<frmGoodInputBox*>(p); pBox && pBox->isVisible())
            return pBox;
    }
    return nullptr;
}

struct Outcome
{
    // Seen stays false if no visible box was found when the user step ran, which tells a box that
    // never opened apart from a cancelled one.
    bool Cancelled = false;
    QString Text;
    QString DisplayedBefore; // the text box's contents when the user started
    bool Seen = false;
};

// Runs GoodInputBox while fnUser acts on the open dialog.
Outcome RunBox(const std::function<void(frmGoodInputBox*)>& fnUser, const QString& strDefault = QString(),
               int lMaxLength = 0, const QString& strMask = QString(), bool bModal = true,
               InputBoxStyle style = InputBoxStyle::Database, QWidget* pOwner = nullptr,
               const QString& strPrompt = QStringLiteral("  Name?  "))
{
    Outcome out;
    // The zero-delay timer fires inside the event loop that GoodInputBox runs while it waits, so
    // fnUser acts on the open dialog. The reference captures stay valid because GoodInputBox
    // returns only after the dialog closes.
    QTimer::singleShot(0, [&]() {
        frmGoodInputBox* pBox = OpenBox();
        if (!pBox)
            return;
        out.Seen = true;
        out.DisplayedBefore = pBox->Text1->text();
        fnUser(pBox);
    });
    // Whatever the test does, the dialog goes within a bounded time.
    QTimer guard;
    guard.setSingleShot(true);
    // Cancels any box still open after 5 seconds, so a failing step cannot hang the run. The
    // QTimer destructor stops the guard when RunBox returns.
    QObject::connect(&guard, &QTimer::timeout, []() {
        if (frmGoodInputBox* p = OpenBox())
            p->CancelClicked();
    });
    guard.start(5000);
    out.Cancelled = GoodInputBox(strPrompt, QStringLiteral(" Title "), strDefault, lMaxLength, out.Text, pOwner,
                                 strMask, bModal, kColourButtonFace, QIcon(), style);
    return out;
}

void Type(frmGoodInputBox* pBox, const QString& strText)
{
    // When focus moves in, the dialog selects all, so the keys replace a default text instead of
    // adding to it.
    pBox->Text1->setFocus();
    QTest::keyClicks(pBox->Text1, strText);
}

TEST(GoodInputBox, EveryWayOfEndingGivesItsResult)
{
    struct Case
    {
        const char* name;
        std::function<void(frmGoodInputBox*)> user;
        bool cancelled;
        QString text;
    };
    const Case cases[] = {
        {"OK keeps the typed text untrimmed",
         [](frmGoodInputBox* p) {
             // Leading and trailing spaces survive, because only the prompt and title are trimmed.
             Type(p, " ab c ");
             p->cmdOk->click();
         },
         false, QStringLiteral(" ab c ")},
        {"Enter is OK",
         [](frmGoodInputBox* p) {
             Type(p, "xyz");
             // Return reaches OK as the default button of the Database look.
             QTest::keyClick(p->Text1, Qt::Key_Return);
         },
         false, QStringLiteral("xyz")},
        {"OK on an empty box", [](frmGoodInputBox* p) { p->cmdOk->click(); }, false, QString()},
        {"Cancel",
         [](frmGoodInputBox* p) {
             Type(p, "typed");
             p->cmdCancel->click();
         },
         true, QString()},
        {"Escape",
         [](frmGoodInputBox* p) {
             Type(p, "typed");
             QTest::keyClick(p->Text1, Qt::Key_Escape);
         },
         true, QString()},
        {"close box",
         [](frmGoodInputBox* p) {
             Type(p, "typed");
             // close() from code is not spontaneous, so it goes through QDialog's close handling
             // and reject.
             p->close();
         },
         true, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case opens a new dialog in the Database look, modal, with no default text and no
        // limit.
        const Outcome out = RunBox(c.user);
        ASSERT_TRUE(out.Seen);
        EXPECT_EQ(out.Cancelled, c.cancelled);
        EXPECT_EQ(out.Text, c.text);
        // OpenBox looks only at visible boxes, so this checks that none is left showing.
        EXPECT_EQ(OpenBox(), nullptr) << "the dialog is gone when the call returns";
    }
}

TEST(GoodInputBox, PromptAndTitleAreTrimmedAndDefaultIsSelected)
{
    QString strTitle, strPrompt, strSelected;
    RunBox(
        [&](frmGoodInputBox* p) {
            strTitle = p->windowTitle();
            strPrompt = p->lblCaption->text();
            p->Text1->setFocus();
            // Lets the focus-in select-all run before the selection is read.
            QApplication::processEvents();
            strSelected = p->Text1->selectedText();
            p->cmdCancel->click();
        },
        QStringLiteral("Station"));
    EXPECT_EQ(strTitle, QStringLiteral("Title"));
    EXPECT_EQ(strPrompt, QStringLiteral("Name?"));
    EXPECT_EQ(strSelected, QStringLiteral("Station")) << "typing replaces the default";
}

TEST(GoodInputBox, LengthLimitStopsTypingButKeepsALongerDefaultWhole)
{
    // A default of 8 characters with a limit of 5: shown whole; typing at its
    // end adds nothing; after clearing, only 5 characters go in.
    const Outcome out = RunBox(
        [](frmGoodInputBox* p) {
            // The default arrives selected. Deselecting and moving to the end makes "zz" an
            // append, which is refused because 10 > 5 and 10 > 8.
            p->Text1->deselect();
            p->Text1->end(false);
            QTest::keyClicks(p->Text1, "zz");
            p->Text1->selectAll();
            // Clearing brings the last length to 0, so keys from the sixth on are refused:
            // "1234567" leaves "12345".
            QTest::keyClick(p->Text1, Qt::Key_Delete);
            QTest::keyClicks(p->Text1, "1234567");
            p->cmdOk->click();
        },
        QStringLiteral("ABCDEFGH"), 5);
    EXPECT_EQ(out.DisplayedBefore, QStringLiteral("ABCDEFGH"));
    EXPECT_EQ(out.Text, QStringLiteral("12345"));

    // Left untouched, the over-long default passes through OK whole.
    const Outcome untouched = RunBox([](frmGoodInputBox* p) { p->cmdOk->click(); }, QStringLiteral("ABCDEFGH"), 5);
    EXPECT_EQ(untouched.Text, QStringLiteral("ABCDEFGH"));

    const Outcome unlimited = RunBox(
        [](frmGoodInputBox* p) {
            // All 300 keystrokes go in, because a limit of 0 turns off the validator's check.
            Type(p, QString(300, QLatin1Char('x')));
            p->cmdOk->click();
        },
        QString(), 0);
    EXPECT_EQ(unlimited.Text.size(), 300) << "0 means no limit";
}

TEST(GoodInputBox, MaskedInputShowsTheMaskAndNeverReachesTheLog)
{
    DebugLogCapture log;
    QChar chMask;
    QLineEdit::EchoMode mode = QLineEdit::Normal;
    int lStyleChar = 0;
    const Outcome out = RunBox(
        [&](frmGoodInputBox* p) {
            chMask = p->PasswordChar();
            mode = p->Text1->echoMode();
            QStyleOptionFrame opt;
            opt.initFrom(p->Text1);
            // Reads the mask character as the widget's style reports it, which the dialog's style
            // sheet sets.
            lStyleChar = p->Text1->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, &opt, p->Text1);
            Type(p, "s3cret-pass");
            p->cmdOk->click();
        },
        QString(), 0, QStringLiteral("*#"));
    EXPECT_EQ(out.Text, QStringLiteral("s3cret-pass"));
    EXPECT_EQ(chMask, QLatin1Char('*')) << "the first character of the argument masks";
    EXPECT_EQ(mode, QLineEdit::Password);
    EXPECT_EQ(lStyleChar, int('*'));
    // DebugLogCapture collects the log for the whole test, so both runs are checked against one
    // text.
    EXPECT_FALSE(log.Text().contains(QStringLiteral("s3cret"))) << log.Text().toStdString();
    EXPECT_TRUE(log.Text().contains(QStringLiteral("masked"))) << "the answer itself is logged as masked";

    const Outcome plain = RunBox([](frmGoodInputBox* p) {
        Type(p, "visible");
        p->cmdOk->click();
    });
    // The plain answer reaching the same capture shows the log was written while the masked answer
    // was absent.
    EXPECT_TRUE(log.Text().contains(QStringLiteral("visible"))) << "plain answers are logged";
}

TEST(GoodInputBox, ModelessCallReturnsOnlyWhenTheDialogCloses)
{
    bool bStillOpenLater = false;
    const Outcome out = RunBox(
        [&](frmGoodInputBox* p) {
            EXPECT_FALSE(p->isModal());
            Type(p, "later");
            // Schedules OK 100 ms later from inside the modeless wait; the flag is true only if
            // the box was still showing then.
            QTimer::singleShot(100, [&bStillOpenLater]() {
                frmGoodInputBox* pLater = OpenBox();
                bStillOpenLater = pLater != nullptr;
                if (pLater)
                    pLater->cmdOk->click();
            });
        },
        QString(), 0, QString(), false);
    EXPECT_TRUE(bStillOpenLater) << "the call was still waiting 100 ms later";
    EXPECT_FALSE(out.Cancelled);
    EXPECT_EQ(out.Text, QStringLiteral("later"));
}

TEST(GoodInputBox, OwnerGivesItsIconAndIsShownAgain)
{
    QWidget owner;
    QPixmap pm(16, 16);
    pm.fill(Qt::red);
    owner.setWindowIcon(QIcon(pm));
    owner.show();
    bool bStaysOnTop = false, bIconFromOwner = false;
    RunBox(
        [&](frmGoodInputBox* p) {
            bStaysOnTop = p->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            // With a null icon passed, the owner's red 16-pixel icon should show through; the
            // centre pixel is compared.
            bIconFromOwner =
                !p->windowIcon().isNull() && p->windowIcon().pixmap(16).toImage().pixelColor(8, 8) == QColor(Qt::red);
            // Hiding the owner while the box is open checks that GoodInputBox shows it again
            // afterwards.
            owner.hide();
            p->cmdCancel->click();
        },
        QString(), 0, QString(), true, InputBoxStyle::Database, &owner);
    EXPECT_TRUE(bStaysOnTop);
    EXPECT_TRUE(bIconFromOwner);
    EXPECT_TRUE(owner.isVisible()) << "the owner is shown again";
}

TEST(GoodInputBox, NetworkMasterLookGrowsWithThePromptAndIgnoresEnterAndEscape)
{
    const QString strPrompt = QStringLiteral("Line one\nLine two\nLine three\nLine four\nLine five");
    int lLabelBottom = 0, lTextTop = 0, lTextBottom = 0, lButtonTop = 0, lHeight = 0;
    bool bOpenAfterKeys = false;
    const Outcome out = RunBox(
        [&](frmGoodInputBox* p) {
            lLabelBottom = p->lblCaption->geometry().bottom() + 1;
            lTextTop = p->Text1->y();
            lTextBottom = p->Text1->geometry().bottom() + 1;
            lButtonTop = p->cmdOk->y();
            lHeight = p->height();
            // Four digits fit within the limit of 5.
            Type(p, "6969");
            QTest::keyClick(p->Text1, Qt::Key_Return);
            QTest::keyClick(p->Text1, Qt::Key_Escape);
            // Enter and Escape are swallowed in this look, so the box should still be showing.
            bOpenAfterKeys = p->isVisible();
            p->cmdOk->click();
        },
        QString(), 5, QString(), true, InputBoxStyle::NetworkMaster, nullptr, strPrompt);
    EXPECT_TRUE(bOpenAfterKeys) << "Enter and Escape press nothing in this look";
    EXPECT_EQ(out.Text, QStringLiteral("6969"));
    // The prompt starts at 8 px, so a bottom beyond 8 + 4 × 13 = 60 means more than four 13-pixel
    // lines fit.
    EXPECT_GT(lLabelBottom, 8 + 13 * 4) << "five lines fit the prompt";
    // 8 px is 120 twips.
    EXPECT_EQ(lTextTop, lLabelBottom + 8) << "the text box 120 twips below the prompt";
    EXPECT_EQ(lButtonTop, lTextBottom + 8) << "the buttons 120 twips below the text box";
    // 25 px is the 375-twip button height and 8 px the margin below, as in PlaceButtonsBelow.
    EXPECT_EQ(lHeight, lButtonTop + 25 + 8);
}

TEST(GoodInputBox, ListModesReturnPositions)
{
    // Built directly, without GoodInputBox: a list mode is driven by filling the form and calling
    // OkClicked.
    frmGoodInputBox box(InputBoxStyle::Database);
    box.ReturnMultiList = true;
    for (const char* sz : {"a", "b", "c"}) {
        auto* pItem = new QListWidgetItem(QLatin1String(sz), box.listMulti);
        pItem->setCheckState(Qt::Unchecked);
    }
    box.listMulti->item(0)->setCheckState(Qt::Checked);
    box.listMulti->item(2)->setCheckState(Qt::Checked);
    // No show is needed, because OkClicked reads the ticks straight from the list.
    box.OkClicked();
    EXPECT_EQ(box.Tag(), QStringLiteral("1,3"));
    EXPECT_EQ(box.CancelL(), QStringLiteral("0"));
}

TEST(InputBoxPrompter, TakesOverTextInputOnlyFromTheDefaultPrompter)
{
    // The tests' scripted prompter is in charge: it stays so.
    InputBoxPrompter prompter(InputBoxStyle::Database);
    // The tests run under a scripted prompter, not a DefaultPrompter, so the constructor leaves it
    // in place.
    EXPECT_FALSE(prompter.IsInstalled());
    EXPECT_NE(&Prompter::Current(), static_cast<Prompter*>(&prompter));
}
} // namespace
