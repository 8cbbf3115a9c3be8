// Runs a test program with its own empty QUENDRA_HOME, Qt's offscreen platform,
// an application object and the scripted prompter, so no test reaches the
// user's data, a display or a real message box.
#include "common/testsupport/ScriptedPrompter.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstdlib>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    setenv("QUENDRA_HOME", home.path().toLocal8Bit().constData(), 1);
    // Qt wants a private runtime folder; give it one inside the test's home.
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        const QByteArray runtime = home.path().toLocal8Bit() + "/runtime";
        if (QDir().mkpath(QString::fromLocal8Bit(runtime))) {
            QFile::setPermissions(QString::fromLocal8Bit(runtime),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            setenv("XDG_RUNTIME_DIR", runtime.constData(), 1);
        }
    }
    Prompter::Install(&TestPrompter());
    QApplication app(argc, argv);
    const int rc = RUN_ALL_TESTS();
    Prompter::Install(nullptr);
    return rc;
}
