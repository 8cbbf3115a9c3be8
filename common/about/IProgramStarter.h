// Finds and starts another program, never through a shell: the program and
// its arguments are handed over as they are.
#pragma once

#include <QString>
#include <QStringList>

class IProgramStarter
{
public:
    virtual ~IProgramStarter() = default;
    // The full path of an executable found on the search path; empty when none.
    virtual QString FindExecutable(const QString& strName) const = 0;
    // True when the file exists and may be run.
    virtual bool IsExecutable(const QString& strPath) const = 0;
    // Starts the program detached; false when it could not be started.
    virtual bool StartDetached(const QString& strProgram, const QStringList& Arguments) = 0;
};

// The real one, on QProcess and QStandardPaths.
class QProcessStarter : public IProgramStarter
{
public:
    QString FindExecutable(const QString& strName) const override;
    bool IsExecutable(const QString& strPath) const override;
    bool StartDetached(const QString& strProgram, const QStringList& Arguments) override;
};
