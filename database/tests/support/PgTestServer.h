// A throwaway PostgreSQL cluster for the tests of one test program: made in a
// temporary folder, reachable only through a unix socket in that folder,
// stopped and removed when the program ends. Every command it runs has a time
// bound. A watchdog process started beside it stops the cluster and removes
// the folder when the test program dies without cleaning up (a crash, a
// timeout kill), since the server would otherwise outlive it.
#pragma once

#include <QString>

class PgTestServer
{
public:
    // The one server of this test program, started on first use. Null when
    // the server programs are not installed (the reason in *pstrWhy) or the
    // cluster could not be started (the reason too).
    static PgTestServer* Instance(QString* pstrWhy);

    // A connection string reaching the server (no database named).
    QString ConnectString() const { return m_strConnect; }
    // Runs psql as the server's user against strDatabase; true on success.
    bool Psql(const QString& strDatabase, const QString& strSql, QString* pstrOutput = nullptr) const;

    ~PgTestServer();

private:
    PgTestServer() = default;
    bool Start(QString* pstrWhy);
    void Stop();
    bool Run(const QStringList& command, int lTimeoutMs, QString* pstrOutput = nullptr) const;
    QStringList AsServerUser(const QStringList& command) const;

    QString m_strFolder;
    QString m_strConnect;
    int m_lWatchdogFd = -1;
};

// In a test: the server or GTEST_SKIP with the reason.
#define REQUIRE_PG_SERVER(var)                                                                                         \
    QString strPgWhy_;                                                                                                 \
    PgTestServer* var = PgTestServer::Instance(&strPgWhy_);                                                            \
    if (!var) {                                                                                                        \
        if (strPgWhy_.startsWith(QLatin1String("SKIP")))                                                               \
            GTEST_SKIP() << strPgWhy_.toStdString();                                                                   \
        FAIL() << strPgWhy_.toStdString();                                                                             \
    }
