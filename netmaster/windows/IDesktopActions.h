#pragma once
// What the main window asks of the desktop: opening a page or a file in its
// viewer, and starting another program. Tests put a recorder in its place.

#include <QString>
#include <QStringList>
#include <QUrl>

class IDesktopActions
{
public:
    virtual ~IDesktopActions() = default;
    // Opens the address in the desktop's browser or viewer; False when that failed.
    virtual bool OpenUrl(const QUrl& url) = 0;
    // Starts the program with the arguments as a list (never through a
    // shell) and does not wait for it; False when it could not be started.
    virtual bool StartDetached(const QString& strProgram, const QStringList& lstArguments) = 0;
};
