// The free space of a folder: the mount table's figure, the file system's own
// figure when the mount table knows no mount for the path, -1 only when both
// fail.
#include "common/helpers/FreeSpaceProbe.h"
#include "common/helpers/cqdFileFunctions.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Answers what the case says and counts the questions.
class TableProbe : public IFreeSpaceProbe
{
public:
    // The counters and m_strAsked are mutable because both probe methods are const.
    TableProbe(MountSpace mount, FileSystemSpace fs) : m_Mount(mount), m_FileSystem(fs) { }
    MountSpace AskMountTable(const QString& strFolder) const override
    {
        m_strAsked = strFolder;
        ++m_lMountQuestions;
        return m_Mount;
    }
    FileSystemSpace AskFileSystem(const QString& strFolder) const override
    {
        m_strAsked = strFolder;
        ++m_lFileSystemQuestions;
        return m_FileSystem;
    }
    // Holds the folder from the latest question of either kind, so the test can check that
    // FreeSpaceOf hands the path on unchanged.
    mutable QString m_strAsked;
    mutable int m_lMountQuestions = 0;
    mutable int m_lFileSystemQuestions = 0;

private:
    MountSpace m_Mount;
    FileSystemSpace m_FileSystem;
};

constexpr int64_t kLargest = std::numeric_limits<int64_t>::max();
// The mount fields are Valid, Ready and BytesAvailable, with -1 meaning no figure; the file-system
// answer is Answered, a block count and FragmentSize, and its bytes are their product, so 1000 *
// 4096 = 4096000.
const MountSpace kNoMount{false, false, -1};
const FileSystemSpace kFileSystemFails{false, 0, 0};

TEST(FreeSpace, MountTableFirstThenFileSystemThenUnknown)
{
    // The last two rows test the multiplication: 2^62 blocks of 4096 bytes overflow int64 and give
    // its largest value, while (2^63-1)/2 = 2^62-1 blocks of 2 bytes make exactly 2^63-2.
    const struct
    {
        const char* name;
        MountSpace mount;
        FileSystemSpace fs;
        int64_t expected;
        bool fileSystemAsked;
    } cases[] = {
        {"ready mount", {true, true, 5'000'000}, {true, 10, 4096}, 5'000'000, false},
        {"full disk is nothing free, not unknown", {true, true, 0}, {true, 10, 4096}, 0, false},
        {"no mount found: statvfs figure", kNoMount, {true, 1000, 4096}, 4'096'000, true},
        {"no mount found, file system full", kNoMount, {true, 0, 4096}, 0, true},
        {"mount not ready: statvfs figure", {true, false, 7}, {true, 3, 512}, 1536, true},
        {"mount without a figure: statvfs figure", {true, true, -1}, {true, 2, 1024}, 2048, true},
        {"no mount and statvfs fails", kNoMount, kFileSystemFails, -1, true},
        {"mount not ready and statvfs fails", {true, false, 7}, kFileSystemFails, -1, true},
        {"huge file system is capped, never negative", kNoMount, {true, uint64_t(1) << 62, 4096}, kLargest, true},
        {"largest exact product", kNoMount, {true, uint64_t(kLargest) / 2, 2}, kLargest - 1, true},
    };
    // In every row the mount table is asked exactly once; the file system is asked only when the
    // mount answer is not valid, not ready, or carries -1.
    for (const auto& c : cases) {
        const TableProbe probe(c.mount, c.fs);
        EXPECT_EQ(FreeSpaceOf(QStringLiteral("/srv/audio"), probe), c.expected) << c.name;
        EXPECT_EQ(probe.m_lMountQuestions, 1) << c.name;
        EXPECT_EQ(probe.m_lFileSystemQuestions, c.fileSystemAsked ? 1 : 0) << c.name;
        EXPECT_EQ(probe.m_strAsked, QStringLiteral("/srv/audio")) << c.name;
    }
}

TEST(FreeSpace, SystemProbeAnswersBothWaysForARealFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const SystemFreeSpaceProbe probe;
    // Both real sources are asked about the same temporary folder; the mount answer is compared
    // only when it is valid and ready.
    const MountSpace mount = probe.AskMountTable(dir.path());
    const FileSystemSpace fs = probe.AskFileSystem(dir.path());
    EXPECT_TRUE(fs.Answered);
    // A nonzero fragment size is needed for the byte figure to come out above zero.
    EXPECT_GT(fs.FragmentSize, 0u);
    // Only the file system's own figure: what a chroot without a mount table sees.
    const TableProbe noMountTable(kNoMount, fs);
    const int64_t fromFileSystem = FreeSpaceOf(dir.path(), noMountTable);
    EXPECT_GT(fromFileSystem, 0);
    if (mount.Valid && mount.Ready) {
        // Both figures are the same count of blocks; files written meanwhile by
        // others may move it a little.
        EXPECT_NEAR(double(mount.BytesAvailable), double(fromFileSystem), 64.0 * 1024 * 1024);
    }
    // The public FreeSpace with its default second argument must also find space there.
    EXPECT_GT(qdFileFunctions.FreeSpace(dir.path()), 0);
}

TEST(FreeSpace, MissingFolderIsUnknown)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString missing = dir.filePath(QStringLiteral("no/such/folder"));
    // The file system gives no answer for a missing or empty path, so FreeSpace reports -1, the
    // value for unknown.
    EXPECT_FALSE(SystemFreeSpaceProbe().AskFileSystem(missing).Answered);
    EXPECT_FALSE(SystemFreeSpaceProbe().AskFileSystem(QString()).Answered);
    EXPECT_EQ(qdFileFunctions.FreeSpace(missing), -1);
    EXPECT_EQ(qdFileFunctions.FreeSpace(QString()), -1);
}

} // namespace
