// The splash window: where the logo file is looked for, the service-pack
// text, the status line and the icon strip.

#include "common/helpers/QuendraPaths.h"
#include "common/widgets/frmSplash.h"
#include "netmaster/windows/tests/ui_fakes.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <gtest/gtest.h>

namespace {
// Creates an empty file at strPath, making any missing folders first. Only the file's existence
// matters here, so nothing is written, and the file closes when it leaves scope.
void Touch(const QString& strPath)
{
    QDir().mkpath(QFileInfo(strPath).path());
    QFile file(strPath);
    file.open(QIODevice::WriteOnly);
}
} // namespace

TEST(Splash, LogoFileIsTheFirstOfFivePlaces)
{
    const QString strBase = QuendraPaths::Root() + QStringLiteral("/splash");
    const QString strProgram = strBase + QStringLiteral("/bin");
    QDir().mkpath(strProgram);
    // With the program folder empty and no candidate present, the search is expected to return an
    // empty string.
    EXPECT_EQ(frmSplash::FindLogoFile(strProgram, QStringLiteral("VelmarNetMaster3")), QString());

    // Added from the last place to the first: each new one wins.
    const QStringList places = {
        strBase + QStringLiteral("/logo.bmp"),
        strBase + QStringLiteral("/tools.bmp"),
        strProgram + QStringLiteral("/logo.bmp"),
        strProgram + QStringLiteral("/tools.bmp"),
        strProgram + QStringLiteral("/VelmarNetMaster3.bmp"),
    };
    // Each pass creates the next file up in priority while every lower one still exists, so the
    // result must move to the file just made. The final order, highest first, is the program
    // folder's file named after the given name, then its tools.bmp and logo.bmp, then the same two
    // in the base folder.
    for (const QString& strPlace : places) {
        Touch(strPlace);
        EXPECT_EQ(frmSplash::FindLogoFile(strProgram, QStringLiteral("VelmarNetMaster3")), strPlace);
    }
}

TEST(Splash, ServicePackText)
{
    struct Case
    {
        QByteArray Record;
        const char* Expected;
    };
    // The expected text ends at the record's first NUL, and the second case also drops what
    // follows the comma. A record that starts with NUL, or has no NUL at all, gives empty text.
    const Case cases[] = {
        {QByteArray("Service Pack 3\0junk", 19), "Service Pack 3"},
        {QByteArray("6.1.0-18-amd64, build 2\0", 24), "6.1.0-18-amd64"},
        {QByteArray("\0Service Pack 1", 15), ""},
        {QByteArray("no terminator"), ""},
    };
    // The failure note prints the record's bytes up to its first NUL.
    for (const Case& c : cases)
        EXPECT_EQ(frmSplash::ServicePackText(c.Record), QString::fromLatin1(c.Expected)) << c.Record.constData();
}

TEST(Splash, StatusAndIconStrip)
{
    frmSplash splash;
    const int lHeight = splash.height();
    splash.SetCurrentAction(QStringLiteral("Loading Network Master..."));
    EXPECT_EQ(splash.CurrentAction(), QStringLiteral("Loading Network Master..."));

    // Three icons are expected to add 80 pixels to the window's height, and zero icons to restore
    // the height it had before.
    splash.SetNumberIcons(3);
    EXPECT_EQ(splash.height(), lHeight + 80);
    splash.SetIconInfo(2, QStringLiteral("playouton"), QStringLiteral("Playout"));
    EXPECT_EQ(splash.LastIconChangedIndex(), 2);
    // Indices 4 and 0 fall outside the three icons, so both calls are expected to be ignored and
    // leave the last changed index at 2.
    splash.SetIconInfo(4, QStringLiteral("local"), QStringLiteral("Out of range"));
    splash.SetIconInfo(0, QStringLiteral("local"), QStringLiteral("Out of range"));
    EXPECT_EQ(splash.LastIconChangedIndex(), 2);

    splash.SetNumberIcons(0);
    EXPECT_EQ(splash.height(), lHeight);
    splash.SetFloating(true);
    EXPECT_TRUE(splash.Floating());
    // Closing the window is expected to reset the last changed index to 0.
    splash.close();
    EXPECT_EQ(splash.LastIconChangedIndex(), 0);
}

// The platform line names the running system; its whole text must fit on the
// window, however long the system's name is.
TEST(Splash, PlatformLineIsNotCut)
{
    frmSplash splash;
    const QString strPlatform = splash.PlatformText();
    QLabel* pPlatform = nullptr;
    // The platform label is found by matching its text against PlatformText. If several labels
    // match, the last one wins.
    for (QLabel* pLabel : splash.findChildren<QLabel*>()) {
        if (pLabel->text() == strPlatform)
            pPlatform = pLabel;
    }
    ASSERT_NE(pPlatform, nullptr);
    pPlatform->setText(QStringLiteral("Debian GNU/Linux 12 (bookworm)"));
    // After the longer text is set, the label must be at least as wide as the rendered text, and
    // its right edge must stay inside the window.
    EXPECT_GE(pPlatform->width(), pPlatform->fontMetrics().horizontalAdvance(pPlatform->text()));
    EXPECT_LE(pPlatform->geometry().right(), splash.width());
}
