// The test-command window of the custom serial control.
#include "netmaster/windows/CommTestWindow.h"
#include "netmaster/windows/frmCommTest.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

TEST(CommTestWindow, CountsTestCommandsAndStartsAgainAfterClosing)
{
    CommTestWindow window;
    // The first test command creates the window, and it counts that first command.
    window.TestCommandReceived();
    ASSERT_NE(window.Window(), nullptr);
    EXPECT_EQ(window.Window()->windowTitle(), QStringLiteral("Test Command Recieved"));
    EXPECT_FALSE(window.Window()->isModal());
    EXPECT_EQ(window.Window()->CountText(), QStringLiteral("1"));
    window.TestCommandReceived();
    window.TestCommandReceived();
    EXPECT_EQ(window.Window()->CountText(), QStringLiteral("3"));

    // OK destroys the window and sets Window back to null, so the next command starts a new one.
    window.Window()->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    EXPECT_EQ(window.Window(), nullptr);
    window.TestCommandReceived();
    ASSERT_NE(window.Window(), nullptr);
    EXPECT_EQ(window.Window()->CountText(), QStringLiteral("1"));

    // Escape (the cancel button's key) and the close box close it the same way.
    window.Window()->reject();
    window.TestCommandReceived();
    EXPECT_EQ(window.Window()->CountText(), QStringLiteral("1"));
    // The close box goes the same way as reject and OK.
    window.Window()->close();
    EXPECT_EQ(window.Window(), nullptr);
}

TEST(CommTestWindow, ShowsItsTextsInAFixedWindow)
{
    frmCommTest window;
    bool found = false;
    for (const QLabel* label : window.findChildren<QLabel*>())
        found = found || label->text() == QStringLiteral("Number of Test Commands Received:");
    EXPECT_TRUE(found);
    EXPECT_EQ(window.CountText(), QStringLiteral("0"));
    // The minimum size equals the maximum size, so the window cannot be resized.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
}
