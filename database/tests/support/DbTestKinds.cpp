/*
 * Builds per-test database places and gives tests a second way into a database that bypasses the
 * engine. Make picks a temporary folder for a file place, or the shared PgTestServer plus a
 * numbered name prefix for a server place. Target, Raw and MakeEmpty then branch on the kind: the
 * sqlite3 API on "<Target>.qdb" files, psql on server databases. Make must come first, since the
 * other members rely on the folder or server it sets.
 */
#include "database/tests/support/DbTestKinds.h"

#include "database/engine/QdbFile.h"

#include <QFile>

#include <atomic>
#include <sqlite3.h>

std::unique_ptr<DbPlace> DbPlace::Make(DbKind kind, QString* pstrWhy)
{
    std::unique_ptr<DbPlace> place(new DbPlace);
    place->m_kind = kind;
    if (kind == DbKind::File) {
        place->m_dir = std::make_unique<QTemporaryDir>();
        if (!place->m_dir->isValid()) {
            *pstrWhy = QStringLiteral("no temporary folder");
            return nullptr;
        }
        return place;
    }
    // Instance fills *pstrWhy itself when it returns null, so no reason is set here.
    place->m_pServer = PgTestServer::Instance(pstrWhy);
    if (!place->m_pServer)
        return nullptr;
    // A process-wide atomic counter. The first server place gets the prefix "t1_" and the next
    // "t2_", so "Sales" becomes "t1_Sales" and names do not clash on the shared cluster. File
    // places keep an empty prefix.
    static std::atomic<int> s_lNext{1};
    place->m_strPrefix = QStringLiteral("t%1_").arg(s_lNext++);
    place->m_strConnect = place->m_pServer->ConnectString();
    return place;
}

QString DbPlace::Target(const QString& strName) const
{
    if (IsFile())
        return Folder() + QLatin1Char('/') + Name(strName);
    return Name(strName);
}

bool DbPlace::Raw(const QString& strName, const QString& strSql, QStringList* pRows) const
{
    QStringList rows;
    bool bOk = false;
    if (IsFile()) {
        sqlite3* db = nullptr;
        const QByteArray baPath = QFile::encodeName(Target(strName) + QStringLiteral(".qdb"));
        if (sqlite3_open_v2(baPath.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            const QByteArray baSql = strSql.toUtf8();
            const char* pTail = baSql.constData();
            bOk = true;
            // sqlite3_prepare_v2 compiles one statement and moves pTail past it, so a script of
            // several statements runs one by one. A null stmt means only whitespace or comments
            // were left.
            while (bOk && pTail && *pTail) {
                sqlite3_stmt* stmt = nullptr;
                if (sqlite3_prepare_v2(db, pTail, -1, &stmt, &pTail) != SQLITE_OK) {
                    bOk = false;
                    break;
                }
                if (!stmt)
                    break;
                int rc;
                while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                    QStringList values;
                    for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                        values << (p ? QString::fromUtf8(p) : QString());
                    }
                    rows << values.join(QLatin1Char('|'));
                }
                // Any end other than SQLITE_DONE counts as failure. The rows collected so far are
                // then replaced by the sqlite error message as the only row.
                bOk = rc == SQLITE_DONE;
                sqlite3_finalize(stmt);
            }
            if (!bOk)
                rows = QStringList{QString::fromUtf8(sqlite3_errmsg(db))};
        }
        // Called even when the open failed, because sqlite3_open_v2 can still hand back a handle;
        // closing a null handle does nothing.
        sqlite3_close_v2(db);
    } else {
        QString strOutput;
        bOk = m_pServer->Psql(Name(strName), strSql, &strOutput);
        // psql runs with unaligned, tuples-only output, so each non-empty line is one row with "|"
        // between values, the same form as the file branch.
        rows = strOutput.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    if (pRows)
        *pRows = rows;
    return bOk;
}

bool DbPlace::MakeEmpty(const QString& strName) const
{
    if (IsFile()) {
        sqlite3* db = nullptr;
        const QByteArray baPath = QFile::encodeName(Target(strName) + QStringLiteral(".qdb"));
        bool bOk = sqlite3_open_v2(baPath.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
                SQLITE_OK &&
            sqlite3_exec(db, ("PRAGMA application_id = " + std::to_string(int32_t(QdbFile::ApplicationId))).c_str(),
                         nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close_v2(db);
        return bOk;
    }
    QString strQuoted = Name(strName);
    // Doubling embedded double quotes keeps the name one quoted identifier: a"b is sent as "a""b".
    strQuoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return m_pServer->Psql(QStringLiteral("postgres"),
                           QStringLiteral("CREATE DATABASE \"") + strQuoted + QLatin1Char('"'));
}
