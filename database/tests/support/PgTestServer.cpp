/*
 * Runs one PostgreSQL cluster per test program. Instance tries Start only once and caches either
 * the server or the failure reason for every later caller. Start makes the folder, spawns the
 * watchdog, then runs initdb and pg_ctl start. Stop runs from the destructor, which the global
 * environment's TearDown triggers: it stops the cluster, removes the folder and closes the
 * watchdog's pipe. Every command goes through Run with a time bound and merged output, and Psql is
 * built on it.
 */
#include "database/tests/support/PgTestServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace {
// Start gives a reason beginning "SKIP" when initdb or pg_ctl is missing here, so the test macros
// skip instead of failing.
const QString kBin = QStringLiteral("/usr/lib/postgresql/15/bin");
constexpr int kCommandTimeoutMs = 60000;

std::unique_ptr<PgTestServer> g_server;
QString g_strFailure;
// Set before the first Start, so a failed start is never retried; later callers get the same
// g_strFailure.
bool g_bTried = false;

// Stops the server at the end of the test run, whatever the tests' results.
class PgServerEnvironment : public ::testing::Environment
{
public:
    void TearDown() override { g_server.reset(); }
};
// Registered during static initialisation, so its TearDown runs once after all tests.
[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new PgServerEnvironment);

QString ShellQuote(const QString& s)
{
    QString q = s;
    // Ends the quote, adds an escaped quote and reopens it: it's becomes 'it'\''s', which sh reads
    // back as it's.
    q.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}
} // namespace

PgTestServer* PgTestServer::Instance(QString* pstrWhy)
{
    if (!g_bTried) {
        g_bTried = true;
        std::unique_ptr<PgTestServer> server(new PgTestServer);
        if (server->Start(&g_strFailure))
            g_server = std::move(server);
        else
            server->Stop();
    }
    if (!g_server && pstrWhy)
        *pstrWhy = g_strFailure;
    return g_server.get();
}

PgTestServer::~PgTestServer()
{
    Stop();
}

QStringList PgTestServer::AsServerUser(const QStringList& command) const
{
    // The server refuses to run as root: then it runs as its own user.
    if (::geteuid() == 0)
        return QStringList{QStringLiteral("runuser"), QStringLiteral("-u"), QStringLiteral("postgres"),
                           QStringLiteral("--")} +
            command;
    return command;
}

bool PgTestServer::Run(const QStringList& command, int lTimeoutMs, QString* pstrOutput) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(m_strFolder.isEmpty() ? QDir::tempPath() : m_strFolder);
    // The first element is the program and the rest are its arguments, so command must not be
    // empty.
    process.start(command.first(), command.mid(1));
    if (!process.waitForStarted(lTimeoutMs))
        return false;
    // On timeout the process is killed and given 5 s to end, and the run counts as failed.
    if (!process.waitForFinished(lTimeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        return false;
    }
    if (pstrOutput)
        *pstrOutput = QString::fromLocal8Bit(process.readAll());
    // Output is stored even on failure, so Start can quote its tail. Only a normal exit with code
    // 0 counts as success.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool PgTestServer::Start(QString* pstrWhy)
{
    if (!QFile::exists(kBin + QStringLiteral("/initdb")) || !QFile::exists(kBin + QStringLiteral("/pg_ctl"))) {
        *pstrWhy = QStringLiteral("SKIP: the PostgreSQL server programs are not installed in ") + kBin;
        return false;
    }
    char szTemplate[] = "/tmp/qddb-pg-XXXXXX";
    // mkdtemp replaces the X's in szTemplate in place, and the next line reads the result.
    if (!::mkdtemp(szTemplate)) {
        *pstrWhy = QStringLiteral("no temporary folder for the test server");
        return false;
    }
    m_strFolder = QString::fromLocal8Bit(szTemplate);
    if (::geteuid() == 0 &&
        !Run({QStringLiteral("chown"), QStringLiteral("postgres:"), m_strFolder}, kCommandTimeoutMs)) {
        *pstrWhy = QStringLiteral("the test server's folder cannot be given to the postgres user");
        return false;
    }

    // The watchdog: a shell in its own session that waits for the end of this
    // program (its stdin pipe closes then, however the program ends) and
    // stops the cluster and removes the folder.
    int fds[2];
    // O_CLOEXEC keeps the pipe ends out of later children. Otherwise their copy of the write end
    // would hold the pipe open after this program ends, and the watchdog would never wake.
    if (::pipe2(fds, O_CLOEXEC) == 0) {
        QStringList down;
        for (const QString& strArg : AsServerUser(
                 {kBin + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), m_strFolder + QStringLiteral("/data"),
                  QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")}))
            down << ShellQuote(strArg);
        const QString strDown = down.join(QLatin1Char(' '));
        // read returns when the write end closes, either from Stop or from this program ending. If
        // Stop already removed the data folder, pg_ctl is skipped and only the rm runs.
        const QByteArray baScript =
            (QStringLiteral("read x; if [ -d ") + ShellQuote(m_strFolder + QStringLiteral("/data")) +
             QStringLiteral(" ]; then timeout 60 ") + strDown + QStringLiteral(" >/dev/null 2>&1; fi; rm -rf ") +
             ShellQuote(m_strFolder))
                .toLocal8Bit();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The pipe's read end becomes the shell's stdin.
        posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
        // Not the test's output: a runner waits for that to close, and the
        // watchdog may outlive the test program by as long as the stop takes.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
        char szSh[] = "/bin/sh", szC[] = "-c";
        char* argv[] = {szSh, szC, const_cast<char*>(baScript.constData()), nullptr};
        pid_t pid = 0;
        // On success the write end stays open in m_lWatchdogFd, and the parent closes its read
        // end. If the pipe or the spawn fails, the server still starts, just without a watchdog.
        if (posix_spawn(&pid, "/bin/sh", &actions, &attr, argv, environ) == 0)
            m_lWatchdogFd = fds[1];
        else
            ::close(fds[1]);
        ::close(fds[0]);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    }

    const QString strData = m_strFolder + QStringLiteral("/data");
    QString strOutput;
    // Trust authentication lets the postgres user connect with no password. --no-sync, and
    // fsync=off below, trade durability for speed in a throwaway cluster.
    if (!Run(AsServerUser({kBin + QStringLiteral("/initdb"), QStringLiteral("-D"), strData, QStringLiteral("-A"),
                           QStringLiteral("trust"), QStringLiteral("-U"), QStringLiteral("postgres"),
                           QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--no-sync"),
                           QStringLiteral("--locale=C")}),
             kCommandTimeoutMs, &strOutput)) {
        *pstrWhy = QStringLiteral("initdb failed: ") + strOutput.right(400);
        return false;
    }
    // -k puts the socket in the folder and an empty listen_addresses turns TCP off, so that socket
    // is the only way in.
    const QString strOptions = QStringLiteral("-k ") + m_strFolder +
        QStringLiteral(" -c listen_addresses= -c fsync=off -c max_connections=40");
    if (!Run(AsServerUser({kBin + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), strData, QStringLiteral("-o"),
                           strOptions, QStringLiteral("-l"), m_strFolder + QStringLiteral("/server.log"),
                           QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("start")}),
             kCommandTimeoutMs, &strOutput)) {
        *pstrWhy = QStringLiteral("the test server did not start: ") + strOutput.right(400);
        return false;
    }
    // The result has the form "host=<folder> user=postgres"; libpq treats a host starting with '/'
    // as a socket directory.
    m_strConnect = QStringLiteral("host=") + m_strFolder + QStringLiteral(" user=postgres");
    return true;
}

void PgTestServer::Stop()
{
    if (m_strFolder.isEmpty())
        return;
    // postmaster.pid exists only while the server runs, so a cluster that never started skips
    // pg_ctl.
    if (QFile::exists(m_strFolder + QStringLiteral("/data/postmaster.pid")))
        Run(AsServerUser({kBin + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), m_strFolder + QStringLiteral("/data"),
                          QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-w"),
                          QStringLiteral("stop")}),
            kCommandTimeoutMs);
    // Clearing the folder makes a later Stop return at once.
    QDir(m_strFolder).removeRecursively();
    m_strFolder.clear();
    if (m_lWatchdogFd >= 0) {
        ::close(m_lWatchdogFd); // the watchdog finds nothing left to do
        m_lWatchdogFd = -1;
    }
}

bool PgTestServer::Psql(const QString& strDatabase, const QString& strSql, QString* pstrOutput) const
{
    // -X skips the psqlrc file, and -A -t print unaligned rows with no headers. ON_ERROR_STOP=1
    // makes a failing statement end psql with a nonzero exit, so Run returns false.
    return Run({kBin + QStringLiteral("/psql"), QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"),
                QStringLiteral("-t"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"),
                m_strFolder, QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-d"), strDatabase,
                QStringLiteral("-c"), strSql},
               kCommandTimeoutMs, pstrOutput);
}
