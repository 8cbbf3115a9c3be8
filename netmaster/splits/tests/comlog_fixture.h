#pragma once
// The communication-log file in a temporary playout folder 4, as start-up
// leaves it, with a clock the test sets; and reading back what was written.

#include "netmaster/splits/cComLogFile.h"
#include "common/helpers/qdHelpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

inline QByteArray ReadAll(const QString& strFile)
{
    QFile f(strFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QDateTime Local(int y, int m, int d, int h, int n, int s, int ms = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, n, s, ms), Qt::LocalTime);
}

// A playout interface's folder 4 with the communication-log folder in it,
// as start-up leaves it, and a clock the test sets.
struct ComLogFixture : ::testing::Test
{
    QTemporaryDir Folder4;
    QDateTime Now = Local(2026, 12, 14, 10, 0, 0);
    cComLogFile Log{[this]() -> std::optional<QString> { return Folder4.path(); }, [this]() { return Now; }};

    void SetUp() override { ASSERT_TRUE(QDir(Folder4.path()).mkpath(QStringLiteral("Velmar Network Master"))); }

    QString DayFile(const char* pszDay) const
    {
        return Folder4.path() + QStringLiteral("/Velmar Network Master/") + QLatin1String(pszDay) + QLatin1Char('-') +
            qdSystemFunctions.ComputerName() + QStringLiteral(".log");
    }
    QStringList LogFiles() const
    {
        return QDir(Folder4.path() + QStringLiteral("/Velmar Network Master")).entryList(QDir::Files);
    }
};
