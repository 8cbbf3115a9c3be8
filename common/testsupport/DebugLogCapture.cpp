/*
 * Sends the debug log into a temporary folder at mode -1 for as long as the object lives; the
 * destructor puts the earlier mode and path back. The old values are read in the initialiser list,
 * before the body changes them. Text joins every file found there, in name order.
 */
#include "common/testsupport/DebugLogCapture.h"

#include "common/helpers/cqdGeneralFunctions.h"

#include <QDir>
#include <QFile>

DebugLogCapture::DebugLogCapture()
    : m_lOldMode(qdGeneralFunctions.DebugMode()), m_strOldPath(qdGeneralFunctions.DebugPath())
{
    qdGeneralFunctions.SetDebugMode(-1);
    qdGeneralFunctions.SetDebugPath(m_dir.path() + QLatin1Char('/'));
}

DebugLogCapture::~DebugLogCapture()
{
    qdGeneralFunctions.SetDebugMode(m_lOldMode);
    qdGeneralFunctions.SetDebugPath(m_strOldPath);
}

QString DebugLogCapture::Text() const
{
    QString strAll;
    // A file that cannot be opened adds nothing to the text.
    for (const QString& strName : QDir(m_dir.path()).entryList(QDir::Files, QDir::Name)) {
        QFile file(m_dir.filePath(strName));
        if (file.open(QIODevice::ReadOnly))
            strAll += QString::fromUtf8(file.readAll());
    }
    return strAll;
}
