#pragma once
// The desktop's own services (QDesktopServices, QProcess).

#include "netmaster/windows/IDesktopActions.h"

class DesktopActions : public IDesktopActions
{
public:
    bool OpenUrl(const QUrl& url) override;
    bool StartDetached(const QString& strProgram, const QStringList& lstArguments) override;
};
