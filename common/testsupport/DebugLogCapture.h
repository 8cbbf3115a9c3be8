// Captures the debug log of a test: every level is written into a temporary
// folder while the object lives; the earlier level and folder come back after.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <cstdint>

class DebugLogCapture
{
public:
    DebugLogCapture();
    ~DebugLogCapture();
    DebugLogCapture(const DebugLogCapture&) = delete;
    DebugLogCapture& operator=(const DebugLogCapture&) = delete;

    // Everything the debug log received so far, its files in name order.
    QString Text() const;

private:
    QTemporaryDir m_dir;
    int32_t m_lOldMode;
    QString m_strOldPath;
};
