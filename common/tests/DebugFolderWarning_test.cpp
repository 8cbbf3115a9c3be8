// A debug folder that cannot be made is reported once per process, and no
// line is written.
#include "common/DebugLog.h"
#include "common/ModuleIdentity.h"
#include "common/testsupport/ScriptedPrompter.h"
#include "common/helpers/cqdGeneralFunctions.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(DebugFolder, CannotBeMadeWarnsOnceAndWritesNothing)
{
    SetModuleIdentity(QStringLiteral("VelmarNetMaster3"), QStringLiteral("Velmar Network Master"), true);
    QTemporaryDir dir;
    // A plain file stands where a folder would go, so the debug folder below it ("file/logs/") can
    // never be created.
    const QString blocker = dir.filePath(QStringLiteral("file"));
    QFile(blocker).open(QIODevice::WriteOnly);
    const QString folder = blocker + QStringLiteral("/logs/");
    qdGeneralFunctions.SetDebugPath(folder);
    // Level 5 would write all three lines, so only the failing folder keeps them out.
    qdGeneralFunctions.SetDebugMode(5);
    TestPrompter().Reset();
    WriteDebug(QStringLiteral("first"), 5, qdIndent);
    WriteDebug(QStringLiteral("second"), 5, qdIndent);
    WriteDebug(QStringLiteral("third"));
    // Three writes give one warning, carrying the folder path in its text and the warning icon.
    ASSERT_EQ(TestPrompter().ShownItems().size(), 1);
    EXPECT_EQ(TestPrompter().ShownItems()[0].text,
              QStringLiteral("The Debug Files folder could not be created in '") + folder + QStringLiteral("'!"));
    EXPECT_EQ(TestPrompter().ShownItems()[0].icon, Prompter::Icon::Warning);
    // Lines that were not written do not indent.
    EXPECT_EQ(DebugIndentDepth(), 0);
    // The level and folder are global, so they are put back for the tests that run after this one.
    qdGeneralFunctions.SetDebugMode(0);
    qdGeneralFunctions.SetDebugPath(QString());
}
