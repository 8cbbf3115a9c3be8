#pragma once
// What every fuzz target needs before its first input: an empty home of its
// own, Qt's offscreen platform, an application object and a prompter that
// never opens a box.
#include "common/testsupport/ScriptedPrompter.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace fuzz {

inline QString& HomeFolder()
{
    static QString folder;
    return folder;
}

inline void SetUp()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char pattern[] = "/tmp/quendra-fuzz-XXXXXX";
    if (char* made = mkdtemp(pattern))
        HomeFolder() = QString::fromLocal8Bit(made);
    setenv("QUENDRA_HOME", HomeFolder().toLocal8Bit().constData(), 1);
    const QByteArray runtime = HomeFolder().toLocal8Bit() + "/runtime";
    QDir().mkpath(QString::fromLocal8Bit(runtime));
    QFile::setPermissions(QString::fromLocal8Bit(runtime),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setenv("XDG_RUNTIME_DIR", runtime.constData(), 1);
    Prompter::Install(&TestPrompter());
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
}

// The input written to one file of the home folder, for readers that take a file name.
inline QString InputFile(const uint8_t* data, size_t size, const char* suffix)
{
    const QString name = HomeFolder() + QStringLiteral("/input") + QLatin1String(suffix);
    QFile file(name);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    return name;
}

} // namespace fuzz
