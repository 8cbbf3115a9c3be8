// Path parts, lengths, times and special folders of qdFileFunctions, and the
// check of names that become paths or keys.
#include "common/helpers/NameCheck.h"
#include "common/helpers/QuendraPaths.h"
#include "common/helpers/cqdFileFunctions.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

TEST(PathParts, Table)
{
    // The rows cover a name with a blank, a name with several dots (only the last one starts the
    // extension), no extension, no folder (empty folder), and a file at the root (folder "/").
    const struct
    {
        const char* path;
        const char* extension;
        const char* fileName;
        const char* folder;
        const char* title;
        const char* withoutExtension;
    } cases[] = {
        {"/data/audio/Break 1.wav", "wav", "Break 1.wav", "/data/audio", "Break 1", "/data/audio/Break 1"},
        {"/data/db/Archive.2026.mdb", "mdb", "Archive.2026.mdb", "/data/db", "Archive.2026", "/data/db/Archive.2026"},
        {"/data/noext", "", "noext", "/data", "noext", "/data/noext"},
        {"plain.txt", "txt", "plain.txt", "", "plain", "plain"},
        {"/top.ini", "ini", "top.ini", "/", "top", "/top"},
    };
    for (const auto& c : cases) {
        const QString p = QString::fromUtf8(c.path);
        EXPECT_EQ(qdFileFunctions.GetExtension(p), QString::fromUtf8(c.extension)) << c.path;
        EXPECT_EQ(qdFileFunctions.GetFileName(p), QString::fromUtf8(c.fileName)) << c.path;
        // GetFolder is called with 0 as its second argument for every row.
        EXPECT_EQ(qdFileFunctions.GetFolder(p, 0), QString::fromUtf8(c.folder)) << c.path;
        EXPECT_EQ(qdFileFunctions.GetFileTitle(p), QString::fromUtf8(c.title)) << c.path;
        EXPECT_EQ(qdFileFunctions.RemoveExtension(p), QString::fromUtf8(c.withoutExtension)) << c.path;
    }
    // The trailing slash is ignored, so the parent of /opt/quendra/bin/ is /opt/quendra.
    EXPECT_EQ(qdFileFunctions.GetParentFolder(QStringLiteral("/opt/quendra/bin/")), QStringLiteral("/opt/quendra"));
}

TEST(FileFacts, LengthExistenceAndFolders)
{
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.txt"));
    const QString full = dir.filePath(QStringLiteral("full.txt"));
    // Makes a zero-length file; the temporary QFile closes it at the end of the statement.
    QFile(empty).open(QIODevice::WriteOnly);
    {
        QFile f(full);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("12345");
    }
    // FileLength gives -1 for a missing file, so 0 means an existing empty file.
    EXPECT_DOUBLE_EQ(qdFileFunctions.FileLength(dir.filePath(QStringLiteral("missing"))), -1.0);
    EXPECT_DOUBLE_EQ(qdFileFunctions.FileLength(empty), 0.0);
    EXPECT_DOUBLE_EQ(qdFileFunctions.FileLength(full), 5.0);
    EXPECT_TRUE(qdFileFunctions.FileExists(full));
    // FileExists is false for a folder; folders are answered by FolderExists.
    EXPECT_FALSE(qdFileFunctions.FileExists(dir.path()));
    EXPECT_TRUE(qdFileFunctions.FolderExists(dir.path()));
    // FreeSpace is given 2 as its second argument here; the test only requires a positive result.
    EXPECT_GT(qdFileFunctions.FreeSpace(dir.path(), 2), 0);

    const QString deep = dir.filePath(QStringLiteral("a/b/c"));
    // The missing folders a and b are created on the way to c.
    EXPECT_TRUE(qdFileFunctions.CreateFolder(deep, 0));
    EXPECT_TRUE(qdFileFunctions.FolderExists(deep));
    // A folder below a file cannot be made.
    EXPECT_FALSE(qdFileFunctions.CreateFolder(full + QStringLiteral("/sub"), 0));
}

TEST(FileFacts, SecondFileTimeIsTheModificationTime)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("UPDATES.RTF"));
    QFile(file).open(QIODevice::WriteOnly);
    struct timespec times[2];
    times[0].tv_sec = 1000000000; // access
    times[0].tv_nsec = 0;
    times[1].tv_sec = 1700000000; // modification
    times[1].tv_nsec = 0;
    // Access and modification are set to different known seconds, so a mix-up between the two
    // FileTimes fields would show.
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
    FileTimes ft;
    ASSERT_TRUE(qdFileFunctions.GetFileTimes(file, ft));
    // Each time is expected as its seconds times 10,000,000 plus 116444736000000000: 1700000000 s
    // gives 17000000000000000 + 116444736000000000 = 133444736000000000.
    EXPECT_EQ(ft.Modified, 1700000000LL * 10000000LL + 116444736000000000LL);
    EXPECT_EQ(ft.Accessed, 1000000000LL * 10000000LL + 116444736000000000LL);
    // A missing file makes GetFileTimes return false.
    EXPECT_FALSE(qdFileFunctions.GetFileTimes(dir.filePath(QStringLiteral("missing")), ft));
}

TEST(FileFacts, CopiesAndReadsText)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("Studio.ns3"));
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // ReadFileText must turn the lone byte 0xE9 into U+00E9 and keep the CR LF line ends.
        f.write("[Serial]\r\nName=Caf\xE9\r\n"); // Windows-1252
    }
    const QString folder = dir.filePath(QStringLiteral("profile"));
    ASSERT_TRUE(qdFileFunctions.CreateFolder(folder));
    // The copy keeps the source's file name, so it lands as profile/Studio.ns3; the caption and
    // 256 are passed as they stand.
    EXPECT_TRUE(qdFileFunctions.CopyFileToFolder(source, folder, QStringLiteral("Copying Serial Profiles"), 256));
    EXPECT_EQ(qdFileFunctions.ReadFileText(folder + QStringLiteral("/Studio.ns3")),
              QStringLiteral("[Serial]\r\nName=Caf\u00E9\r\n"));
    // A missing source makes CopyFileWithProgress return -1.
    EXPECT_EQ(
        qdFileFunctions.CopyFileWithProgress(dir.filePath(QStringLiteral("missing")), folder + QStringLiteral("/x")),
        -1);
}

TEST(SpecialFolders, LieBelowTheRoot)
{
    // The test needs QUENDRA_HOME set, and every folder below is expected directly beneath it.
    const QString root = QString::fromLocal8Bit(qgetenv("QUENDRA_HOME"));
    ASSERT_FALSE(root.isEmpty());
    EXPECT_EQ(QuendraPaths::Root(), root);
    // Folder number 35 maps to common and 5 to documents; an unknown number such as 99 gives an
    // empty text.
    EXPECT_EQ(qdFileFunctions.GetSpecialFolder(35), root + QStringLiteral("/common"));
    EXPECT_EQ(qdFileFunctions.GetSpecialFolder(5), root + QStringLiteral("/documents"));
    EXPECT_EQ(QuendraPaths::RegistryFolder(), root + QStringLiteral("/registry"));
    EXPECT_EQ(QuendraPaths::DebugFolder(), root + QStringLiteral("/debug"));
    EXPECT_TRUE(qdFileFunctions.GetSpecialFolder(99).isEmpty());
}

TEST(NameCheck, RefusesNamesThatWouldChangeAPath)
{
    // Blanks, hyphens, underscores and letters beyond ASCII are accepted.
    for (const char* good : {"Studio", "Studio One", "Late-Night_2", "Caf\xC3\xA9"})
        EXPECT_TRUE(IsSafeName(QString::fromUtf8(good))) << good;
    // An empty name, either slash, two dots in a row anywhere, a tab or a line feed is refused,
    // and each refusal fills in a reason text.
    for (const char* bad : {"", "a/b", "a\\b", "..", "x..y", "tab\there", "nl\n"}) {
        QString reason;
        EXPECT_FALSE(IsSafeName(QString::fromUtf8(bad), &reason)) << bad;
        EXPECT_FALSE(reason.isEmpty()) << bad;
    }
    // A lone NUL character is refused as well, here without asking for a reason.
    EXPECT_FALSE(IsSafeName(QString(QChar(u'\0'))));
}

} // namespace
