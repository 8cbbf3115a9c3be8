// Captures the debug log of a test: every level is written into a temporary
// folder while the object lives; the earlier level and folder come back after.
#pragma once

#include "qdHelpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class OnAirDebugLog
{
public:
    OnAirDebugLog()
        : m_lOldMode(qdGeneralFunctions.DebugMode()), m_strOldPath(qdGeneralFunctions.DebugPath())
    {
        qdGeneralFunctions.SetDebugMode(-1);
        qdGeneralFunctions.SetDebugPath(m_dir.path() + QLatin1Char('/'));
    }
    ~OnAirDebugLog()
    {
        qdGeneralFunctions.SetDebugMode(m_lOldMode);
        qdGeneralFunctions.SetDebugPath(m_strOldPath);
    }

    QString Text() const
    {
        QString strAll;
        for (const QString &strName : QDir(m_dir.path()).entryList(QDir::Files, QDir::Name)) {
            QFile file(m_dir.filePath(strName));
            if (file.open(QIODevice::ReadOnly))
                strAll += QString::fromUtf8(file.readAll());
        }
        return strAll;
    }

private:
    QTemporaryDir m_dir;
    int32_t m_lOldMode;
    QString m_strOldPath;
};
