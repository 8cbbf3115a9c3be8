// FTP uploads against a throwaway server on 127.0.0.1.
#include "common/testsupport/DebugLogCapture.h"
#include "common/internet/tests/LoopbackServer.h"
#include "common/internet/cFtpConnection.h"
#include "common/internet/cInternetSession.h"
#include "common/internet/cWinINET.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Distinctive, so a test can look for them in the debug log.
const QString kUser = QStringLiteral("quser7");
const QString kPassword = QStringLiteral("Pw-9xq!");

// Fills lBytes bytes so that byte i is (i*7+3) mod 256; bytes 0, 1 and 2 are 3, 10 and 17. Because
// 7 is odd, the values repeat only every 256 bytes, so a chunk that is dropped, doubled or sent
// out of order changes the content the tests compare.
QByteArray Pattern(int lBytes)
{
    QByteArray ba(lBytes, '\0');
    for (int i = 0; i < lBytes; ++i)
        ba[i] = static_cast<char>((i * 7 + 3) & 0xFF);
    return ba;
}

// Each test gets a fresh server root holding an empty music folder, a local folder for source
// files, and a fixture server started with that root, the user and the password. Both temporary
// folders are removed when the fixture is destroyed.
class InternetFtpUpload : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_serverRoot.isValid());
        ASSERT_TRUE(m_local.isValid());
        ASSERT_TRUE(QDir(m_serverRoot.path()).mkpath(QStringLiteral("music")));
        ASSERT_TRUE(m_server.Start(QStringLiteral("ftp_fixture.py"), {m_serverRoot.path(), kUser, kPassword}))
            << "the FTP fixture server did not start";
    }

    QString Host() const { return QStringLiteral("127.0.0.1:") + QString::number(m_server.Port()); }

    // Writes a source file into the local folder and returns its path. It uses EXPECT rather than
    // ASSERT because gtest's ASSERT macros can only be used in functions that return void.
    QString LocalFile(const QString& strName, const QByteArray& baContent)
    {
        const QString strPath = m_local.filePath(strName);
        QFile file(strPath);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(baContent);
        return strPath;
    }

    QString ServerPath(const QString& strRelative) const { return m_serverRoot.filePath(strRelative); }

    QByteArray ServerContent(const QString& strRelative) const
    {
        QFile file(ServerPath(strRelative));
        // A missing file gives "<missing>", so it never compares equal to empty or expected
        // content.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Writes straight into the server's folder on disk, without going through FTP, to set up an
    // earlier final file. A failed ASSERT here returns only from this helper, not from the test.
    void PutOnServer(const QString& strRelative, const QByteArray& baContent)
    {
        QFile file(ServerPath(strRelative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(baContent);
    }

    // Lists only plain files, sorted by name, so subfolders such as music never appear in a
    // listing of the root.
    QStringList ServerFolder(const QString& strRelative) const
    {
        return QDir(ServerPath(strRelative)).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir m_serverRoot;
    QTemporaryDir m_local;
    LoopbackServer m_server;
    // The object under test. There is a new one for each test, so the signal connections a test
    // makes end with it.
    cWinINET m_inet;
};

TEST_F(InternetFtpUpload, SendsTheFileInChunksWithProgress)
{
    // 5000 bytes is two 2048-byte chunks plus a 904-byte rest. 2048/5000 is 40.96 and 4096/5000 is
    // 81.92, which the expected progress rounds to 41 and 82 before the final 100.
    const QByteArray baData = Pattern(5000);
    const QString strFile = LocalFile(QStringLiteral("spot.wav"), baData);
    std::vector<int> progress;
    // Progress arrives as a percentage through UploadProgress. The bool reference is the cancel
    // flag, which this handler leaves alone.
    QObject::connect(&m_inet, &cWinINET::UploadProgress, [&](bool&, int16_t p) { progress.push_back(p); });

    // The same object uploads twice over the same file, once passive and once active. Clearing
    // progress first lets each pass be checked on its own.
    for (bool bPassive : {true, false}) {
        SCOPED_TRACE(bPassive ? "passive" : "active");
        progress.clear();
        // After the password come no session, no connection, no temporary name, and then the
        // passive flag. The result 0 is the "Upload Successful" code in the result-text table.
        EXPECT_EQ(m_inet.UploadFile(strFile, Host() + QStringLiteral("/music/spot.wav"), kUser, kPassword, nullptr,
                                    nullptr, false, bPassive),
                  0);
        EXPECT_EQ(ServerContent(QStringLiteral("music/spot.wav")), baData);
        // 2048, 4096 and 5000 of 5000 bytes.
        EXPECT_EQ(progress, (std::vector<int>{41, 82, 100}));
    }
}

TEST_F(InternetFtpUpload, TemporaryNameReplacesTheFinalFileOnlyAtTheEnd)
{
    PutOnServer(QStringLiteral("music/now.txt"), "old contents");
    const QByteArray baData = Pattern(3000);
    const QString strFile = LocalFile(QStringLiteral("now.txt"), baData);
    QStringList lstDuringUpload;
    QByteArray baFinalDuringUpload;
    // Snapshots the folder and the final file at every progress call, while data is still going
    // out. The values kept are those from the last call.
    QObject::connect(&m_inet, &cWinINET::UploadProgress, [&](bool&, int16_t) {
        lstDuringUpload = ServerFolder(QStringLiteral("music"));
        baFinalDuringUpload = ServerContent(QStringLiteral("music/now.txt"));
    });

    // The seventh argument, true here, asks for the upload to go to a temporary name first.
    EXPECT_EQ(m_inet.UploadFile(strFile, Host() + QStringLiteral("/music/now.txt"), kUser, kPassword, nullptr, nullptr,
                                true, true),
              0);
    EXPECT_EQ(ServerContent(QStringLiteral("music/now.txt")), baData);
    // While the data went out the final file was untouched and the data went
    // to a temporary name in the same folder with the final extension.
    EXPECT_EQ(baFinalDuringUpload, QByteArray("old contents"));
    // Expects two entries at that point: the untouched final file and the temporary one. The join
    // prints the names if the count is off.
    ASSERT_EQ(lstDuringUpload.size(), 2) << lstDuringUpload.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(lstDuringUpload.contains(QStringLiteral("now.txt")));
    // Neither the temporary file nor the kept-aside copy stays behind.
    EXPECT_EQ(ServerFolder(QStringLiteral("music")), QStringList{QStringLiteral("now.txt")});
}

TEST_F(InternetFtpUpload, TemporaryNameWithoutFolderAndWithoutEarlierFile)
{
    const QByteArray baData = Pattern(10);
    const QString strFile = LocalFile(QStringLiteral("top.txt"), baData);
    EXPECT_EQ(
        m_inet.UploadFile(strFile, Host() + QStringLiteral("/top.txt"), kUser, kPassword, nullptr, nullptr, true, true),
        0);
    EXPECT_EQ(ServerContent(QStringLiteral("top.txt")), baData);
    // QString() makes ServerPath the root itself. The music folder from SetUp is a folder, not a
    // file, so only top.txt is listed.
    EXPECT_EQ(ServerFolder(QString()), QStringList{QStringLiteral("top.txt")});
}

TEST_F(InternetFtpUpload, CancelAfterFirstChunkRemovesThePartialFile)
{
    PutOnServer(QStringLiteral("music/keep.txt"), "previous");
    // 20000 bytes take several chunks, so cancelling at the first progress call stops the transfer
    // partway through. Result 5 is the cancelled code.
    const QString strFile = LocalFile(QStringLiteral("big.bin"), Pattern(20000));
    int lCalls = 0;
    QObject::connect(&m_inet, &cWinINET::UploadProgress, [&](bool& bCancel, int16_t) {
        ++lCalls;
        bCancel = true;
    });

    // Straight to the final name: the partial file is deleted.
    EXPECT_EQ(m_inet.UploadFile(strFile, Host() + QStringLiteral("/music/big.bin"), kUser, kPassword, nullptr, nullptr,
                                false, true),
              5);
    // A single call shows that the upload stops at the first set flag. lCalls goes on counting
    // during the second upload but is not checked again.
    EXPECT_EQ(lCalls, 1);
    // Under a temporary name: that is deleted and the earlier final file stays.
    EXPECT_EQ(m_inet.UploadFile(strFile, Host() + QStringLiteral("/music/keep.txt"), kUser, kPassword, nullptr, nullptr,
                                true, true),
              5);
    // big.bin is absent, so the partial direct upload was removed, and keep.txt still holds its
    // earlier bytes.
    EXPECT_EQ(ServerFolder(QStringLiteral("music")), QStringList{QStringLiteral("keep.txt")});
    EXPECT_EQ(ServerContent(QStringLiteral("music/keep.txt")), QByteArray("previous"));
}

TEST_F(InternetFtpUpload, MissingOrEmptySourceLeavesTheServerAlone)
{
    PutOnServer(QStringLiteral("music/item.txt"), "current");
    const QString strEmpty = LocalFile(QStringLiteral("empty.txt"), QByteArray());
    const QString strMissing = m_local.filePath(QStringLiteral("missing.txt"));
    // A zero-byte source and a missing one must both give 4, the read-source code, in both modes,
    // with the server's item.txt left as it was.
    for (const QString& strSource : {strEmpty, strMissing}) {
        for (bool bTemp : {false, true}) {
            SCOPED_TRACE(strSource.toStdString() + (bTemp ? " temp" : " direct"));
            EXPECT_EQ(m_inet.UploadFile(strSource, Host() + QStringLiteral("/music/item.txt"), kUser, kPassword,
                                        nullptr, nullptr, bTemp, true),
                      4);
            EXPECT_EQ(ServerContent(QStringLiteral("music/item.txt")), QByteArray("current"));
            EXPECT_EQ(ServerFolder(QStringLiteral("music")), QStringList{QStringLiteral("item.txt")});
        }
    }
}

TEST_F(InternetFtpUpload, ConnectionFailuresGiveTwo)
{
    const QString strFile = LocalFile(QStringLiteral("a.txt"), "data");
    // A port from FreePort, on which this case expects nothing to be listening.
    const QString strClosed = QStringLiteral("127.0.0.1:") + QString::number(LoopbackServer::FreePort());
    struct Case
    {
        const char* name;
        QString destination;
        QString password;
    };
    // A bad login, a refused connection and a port that cannot be parsed must all give 2, the
    // connect-failure code.
    const Case cases[] = {
        {"wrong password", Host() + QStringLiteral("/a.txt"), QStringLiteral("wrong")},
        {"nothing listening", strClosed + QStringLiteral("/a.txt"), kPassword},
        {"port not a number", QStringLiteral("127.0.0.1:x21/a.txt"), kPassword},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_inet.UploadFile(strFile, c.destination, kUser, c.password, nullptr, nullptr, false, true), 2)
            << c.name;
    // No case may leave a file at the root.
    EXPECT_TRUE(ServerFolder(QString()).isEmpty());
}

TEST_F(InternetFtpUpload, RefusedDestinationGivesThree)
{
    const QString strFile = LocalFile(QStringLiteral("a.txt"), "data");
    for (bool bTemp : {false, true}) {
        // A destination in ro must give 3 with or without a temporary name, leave nothing in ro,
        // and leave a server reply readable through GetLastInternetResponse.
        EXPECT_EQ(m_inet.UploadFile(strFile, Host() + QStringLiteral("/ro/a.txt"), kUser, kPassword, nullptr, nullptr,
                                    bTemp, true),
                  3);
        EXPECT_TRUE(ServerFolder(QStringLiteral("ro")).isEmpty());
        EXPECT_FALSE(m_inet.GetLastInternetResponse().isEmpty());
    }
    // A destination without a file name, or with a line break that would add
    // a command of its own to the control connection.
    EXPECT_EQ(m_inet.UploadFile(strFile, Host(), kUser, kPassword, nullptr, nullptr, false, true), 3);
    EXPECT_EQ(m_inet.UploadFile(strFile, Host() + QStringLiteral("/a.txt\r\nDELE x"), kUser, kPassword, nullptr,
                                nullptr, false, true),
              3);
}

TEST_F(InternetFtpUpload, TransferBreakingOffGivesThreeAndKeepsTheFinalFile)
{
    PutOnServer(QStringLiteral("full/item.bin"), "previous");
    const QString strFile = LocalFile(QStringLiteral("item.bin"), Pattern(200000));
    // The test expects a 200000-byte upload into full to break off with 3. With a temporary name,
    // the earlier item.bin keeps its bytes and no temporary file is left.
    EXPECT_EQ(m_inet.UploadFile(strFile, Host() + QStringLiteral("/full/item.bin"), kUser, kPassword, nullptr, nullptr,
                                true, true),
              3);
    EXPECT_EQ(ServerContent(QStringLiteral("full/item.bin")), QByteArray("previous"));
    EXPECT_EQ(ServerFolder(QStringLiteral("full")), QStringList{QStringLiteral("item.bin")})
        << "the partial temporary file is removed";
    // A direct upload to a new name must give 3 as well. What it leaves in full is not checked.
    EXPECT_EQ(m_inet.UploadFile(strFile, Host() + QStringLiteral("/full/direct.bin"), kUser, kPassword, nullptr,
                                nullptr, false, true),
              3);
}

TEST_F(InternetFtpUpload, FailedFinalMovePutsTheEarlierFileBack)
{
    PutOnServer(QStringLiteral("music/blocked.txt"), "on air");
    const QString strFile = LocalFile(QStringLiteral("blocked.txt"), Pattern(100));
    // The test expects the data to arrive but the final move to fail. The earlier file must be
    // back with its old content, and no temporary or set-aside file may remain.
    EXPECT_EQ(m_inet.UploadFile(strFile, Host() + QStringLiteral("/music/blocked.txt"), kUser, kPassword, nullptr,
                                nullptr, true, true),
              3);
    EXPECT_EQ(ServerContent(QStringLiteral("music/blocked.txt")), QByteArray("on air"));
    EXPECT_EQ(ServerFolder(QStringLiteral("music")), QStringList{QStringLiteral("blocked.txt")});
}

// When the caller passes its own session and open connection, the destination is a path on that
// connection and the user and password stay empty. Both uploads must leave the connection open.
TEST_F(InternetFtpUpload, CallerHandlesStayOpenAndTakeTheRemotePath)
{
    cInternetSession session;
    cFtpConnection connection(session, QStringLiteral("127.0.0.1"), m_server.Port(), kUser, kPassword, true);
    ASSERT_TRUE(connection.Open());
    const QString strFile = LocalFile(QStringLiteral("one.txt"), "first");
    EXPECT_EQ(m_inet.UploadFile(strFile, QStringLiteral("music/one.txt"), QString(), QString(), &session, &connection,
                                false, true),
              0);
    EXPECT_EQ(m_inet.UploadFile(strFile, QStringLiteral("music/two.txt"), QString(), QString(), &session, &connection,
                                true, true),
              0);
    EXPECT_TRUE(connection.IsOpen());
    // Calling FileExists through the same connection shows it still works after the temporary-name
    // upload.
    EXPECT_TRUE(connection.FileExists(QStringLiteral("music/two.txt")));
    EXPECT_EQ(ServerFolder(QStringLiteral("music")),
              (QStringList{QStringLiteral("one.txt"), QStringLiteral("two.txt")}));
}

TEST_F(InternetFtpUpload, LeavesNoLocalTemporaryFiles)
{
    // A temporary folder of this test's own, so other programs' files do not count.
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QByteArray baOldTemp = qgetenv("TMPDIR");
    // Points TMPDIR at this test's folder, so any local temporary file that UploadFile creates
    // would land there and be caught by the check below.
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    const QString strFile = LocalFile(QStringLiteral("x.txt"), "abc");
    EXPECT_EQ(
        m_inet.UploadFile(strFile, Host() + QStringLiteral("/x.txt"), kUser, kPassword, nullptr, nullptr, true, true),
        0);
    // A destination without an extension covers the temporary-name path when there is no final
    // extension to carry over.
    EXPECT_EQ(
        m_inet.UploadFile(strFile, Host() + QStringLiteral("/noext"), kUser, kPassword, nullptr, nullptr, true, true),
        0);
    // Restores TMPDIR. isNull tells an unset variable apart from one that was set to an empty
    // value.
    if (baOldTemp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", baOldTemp);
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files), QStringList());
    // Both uploads went to the root, and the listing is sorted by name.
    EXPECT_EQ(ServerFolder(QString()), (QStringList{QStringLiteral("noext"), QStringLiteral("x.txt")}));
}

TEST_F(InternetFtpUpload, NeverLogsUserNamesOrPasswords)
{
    DebugLogCapture log;
    const QString strFile = LocalFile(QStringLiteral("a.txt"), "data");
    // A failed login and a successful temporary-name upload both run while the log is being
    // captured.
    EXPECT_EQ(m_inet.UploadFile(strFile, Host() + QStringLiteral("/a.txt"), kUser, QStringLiteral("Wr0ngPw"), nullptr,
                                nullptr, false, true),
              2);
    EXPECT_EQ(
        m_inet.UploadFile(strFile, Host() + QStringLiteral("/a.txt"), kUser, kPassword, nullptr, nullptr, true, true),
        0);
    const QString strLog = log.Text();
    // Confirms that the capture saw UploadFile at all, so the absence checks below cannot pass on
    // an empty log.
    EXPECT_TRUE(strLog.contains(QStringLiteral("Start UploadFile")));
    for (const QString& strSecret : {kUser, kPassword, QStringLiteral("Wr0ngPw")})
        EXPECT_FALSE(strLog.contains(strSecret)) << strSecret.toStdString();
}

} // namespace
