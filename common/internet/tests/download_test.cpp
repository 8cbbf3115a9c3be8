// HTTP downloads against a throwaway server on 127.0.0.1.
#include "common/testsupport/DebugLogCapture.h"
#include "common/internet/tests/LoopbackServer.h"
#include "common/internet/cWinINET.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class InternetDownload : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_served.isValid());
        ASSERT_TRUE(m_local.isValid());
        ASSERT_TRUE(m_server.Start(QStringLiteral("http_fixture.py"), {m_served.path()}))
            << "the HTTP fixture server did not start";
    }

    QString Url(const QString& strPath) const
    {
        return QStringLiteral("http://127.0.0.1:") + QString::number(m_server.Port()) + strPath;
    }

    void Serve(const QString& strName, const QByteArray& baContent)
    {
        QFile file(m_served.filePath(strName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(baContent);
    }

    QByteArray LocalContent(const QString& strName) const
    {
        QFile file(m_local.filePath(strName));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    void PutLocal(const QString& strName, const QByteArray& baContent)
    {
        QFile file(m_local.filePath(strName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(baContent);
    }

    QStringList LocalFiles() const { return QDir(m_local.path()).entryList(QDir::Files, QDir::Name); }

    int32_t Download(const QString& strUrl, const QString& strName, bool bDoEvents = false)
    {
        return m_inet.DownloadFile(strUrl, m_local.filePath(strName), 0, QString(), QString(), nullptr, nullptr,
                                   bDoEvents);
    }

    QTemporaryDir m_served;
    QTemporaryDir m_local;
    LoopbackServer m_server;
    cWinINET m_inet;
};

TEST_F(InternetDownload, FetchesTheWholeResource)
{
    QByteArray baData;
    for (int i = 0; i < 5000; ++i)
        baData += static_cast<char>(i % 251);
    Serve(QStringLiteral("log.txt"), baData);
    PutLocal(QStringLiteral("copy.txt"), "an older copy that is longer than nothing");
    EXPECT_EQ(Download(Url(QStringLiteral("/files/log.txt")), QStringLiteral("copy.txt")), 0);
    EXPECT_EQ(LocalContent(QStringLiteral("copy.txt")), baData);
    // Through a redirect, and an empty resource.
    EXPECT_EQ(Download(Url(QStringLiteral("/redirect/log.txt")), QStringLiteral("again.txt")), 0);
    EXPECT_EQ(LocalContent(QStringLiteral("again.txt")), baData);
    Serve(QStringLiteral("empty.txt"), QByteArray());
    EXPECT_EQ(Download(Url(QStringLiteral("/files/empty.txt")), QStringLiteral("empty.txt")), 0);
    EXPECT_EQ(LocalContent(QStringLiteral("empty.txt")), QByteArray());
    EXPECT_EQ(LocalFiles(),
              (QStringList{QStringLiteral("again.txt"), QStringLiteral("copy.txt"), QStringLiteral("empty.txt")}));
}

TEST_F(InternetDownload, FailuresKeepTheEarlierLocalFile)
{
    struct Case
    {
        const char* name;
        QString url;
        int32_t expected;
    };
    const QString strClosed = QStringLiteral("http://127.0.0.1:") + QString::number(LoopbackServer::FreePort());
    const Case cases[] = {
        {"not found", Url(QStringLiteral("/files/missing.txt")), 4},
        {"server error", Url(QStringLiteral("/status/500")), 4},
        {"forbidden", Url(QStringLiteral("/status/403")), 4},
        {"broken off part-way", Url(QStringLiteral("/truncated")), 4},
        {"nothing listening", strClosed + QStringLiteral("/files/x"), 4},
        {"scheme that is not served", QStringLiteral("file:///etc/hostname"), 4},
    };
    for (const Case& c : cases) {
        PutLocal(QStringLiteral("keep.txt"), "good copy");
        EXPECT_EQ(Download(c.url, QStringLiteral("keep.txt")), c.expected) << c.name;
        EXPECT_EQ(LocalContent(QStringLiteral("keep.txt")), QByteArray("good copy")) << c.name;
        EXPECT_EQ(LocalFiles(), QStringList{QStringLiteral("keep.txt")}) << c.name;
    }
}

TEST_F(InternetDownload, UnwritableLocalFileGivesThree)
{
    Serve(QStringLiteral("a.txt"), "abc");
    EXPECT_EQ(Download(Url(QStringLiteral("/files/a.txt")), QStringLiteral("no/such/folder/a.txt")), 3);
}

TEST_F(InternetDownload, PeriodicDoeventsHandlesPendingEventsDuringTheTransfer)
{
    Serve(QStringLiteral("big.bin"), QByteArray(30 * 1024, 'z'));
    for (bool bDoEvents : {false, true}) {
        bool bRan = false;
        QObject context;
        QMetaObject::invokeMethod(
            &context, [&] { bRan = true; }, Qt::QueuedConnection);
        EXPECT_EQ(Download(Url(QStringLiteral("/files/big.bin")), QStringLiteral("big.bin"), bDoEvents), 0);
        EXPECT_EQ(bRan, bDoEvents);
        QCoreApplication::processEvents();
        EXPECT_TRUE(bRan);
    }
}

TEST_F(InternetDownload, NeverLogsTheUserInfoOfTheUrl)
{
    DebugLogCapture log;
    Serve(QStringLiteral("a.txt"), "abc");
    const QString strUrl = QStringLiteral("http://quser7:Pw-9xq!@127.0.0.1:") + QString::number(m_server.Port());
    EXPECT_EQ(Download(strUrl + QStringLiteral("/files/a.txt"), QStringLiteral("a.txt")), 0);
    EXPECT_EQ(Download(strUrl + QStringLiteral("/status/401"), QStringLiteral("b.txt")), 4);
    // Forms the transfer library still reads as a URL with user info, though a
    // stricter reader sees no user info in them (no scheme, one slash, a
    // second "@").
    const QString strHostPort = QStringLiteral("127.0.0.1:") + QString::number(m_server.Port());
    const QString astrOtherForms[] = {
        QStringLiteral("quser7:Pw-9xq!@") + strHostPort + QStringLiteral("/files/a.txt"),
        QStringLiteral("http:/quser7:Pw-9xq!@") + strHostPort + QStringLiteral("/files/a.txt"),
        QStringLiteral("http://quser7:Pw-9xq!@@") + strHostPort + QStringLiteral("/files/a.txt"),
        QStringLiteral("http://quser7:Pw-9xq!@") + QStringLiteral("127.0.0.1:notaport/files/a.txt"),
    };
    for (const QString& strForm : astrOtherForms)
        Download(strForm, QStringLiteral("c.txt"));
    const QString strLog = log.Text();
    EXPECT_TRUE(strLog.contains(QStringLiteral("Start DownloadFile")));
    EXPECT_FALSE(strLog.contains(QStringLiteral("quser7")));
    EXPECT_FALSE(strLog.contains(QStringLiteral("Pw-9xq!")));
}

} // namespace
