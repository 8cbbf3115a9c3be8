// The two kinds of managed database as the tests address them: a folder of
// database files, or the test server. The same table of cases runs on both.
#pragma once

#include "database/tests/support/PgTestServer.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Failure messages show texts as texts.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

enum class DbKind
{
    File,
    Server
};

inline std::string DbKindName(const ::testing::TestParamInfo<DbKind>& info)
{
    return info.param == DbKind::File ? "File" : "Server";
}

// Per test: where its databases live. On the server every test gets names of
// its own (a prefix), since the cluster is shared by the test program.
class DbPlace
{
public:
    // Null (with *pstrWhy) when the kind cannot be used here.
    static std::unique_ptr<DbPlace> Make(DbKind kind, QString* pstrWhy);

    DbKind Kind() const { return m_kind; }
    bool IsFile() const { return m_kind == DbKind::File; }
    QString Folder() const { return m_dir ? m_dir->path() : QString(); }
    QString Connect() const { return m_strConnect; }
    // The name a test uses, unique on the shared server.
    QString Name(const QString& strName) const { return m_strPrefix + strName; }
    // The engine's first argument: a file path (without extension) or a name.
    QString Target(const QString& strName) const;
    PgTestServer* Server() const { return m_pServer; }

    // Runs SQL on database strName (test name, prefixed here) by a way of its
    // own (the sqlite3 API on the file, psql on the server), so the tests
    // check what the library did without using it. Rows come back as lines of
    // values joined by "|"; false (with the reason in *pstrRows[0]) on failure.
    bool Raw(const QString& strName, const QString& strSql, QStringList* pRows = nullptr) const;
    // Makes an empty database for a test to fill by Raw (a stamped file, or a
    // server database).
    bool MakeEmpty(const QString& strName) const;

private:
    DbKind m_kind = DbKind::File;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_strConnect;
    QString m_strPrefix;
    PgTestServer* m_pServer = nullptr;
};

#define MAKE_DB_PLACE(var, kind)                                                                                       \
    QString strPlaceWhy_;                                                                                              \
    auto var = DbPlace::Make(kind, &strPlaceWhy_);                                                                     \
    if (!var) {                                                                                                        \
        if (strPlaceWhy_.startsWith(QLatin1String("SKIP")))                                                            \
            GTEST_SKIP() << strPlaceWhy_.toStdString();                                                                \
        FAIL() << strPlaceWhy_.toStdString();                                                                          \
    }
