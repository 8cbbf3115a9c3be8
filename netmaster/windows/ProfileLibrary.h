#pragma once
// The project's own profile library: the profiles are the sub-keys of the
// key the chooser is given, and the chooser is a small dialog with an
// editable list of them.

#include "netmaster/windows/IProfileLibrary.h"

#include <QStringList>

class ProfileLibrary : public IProfileLibrary
{
public:
    void SetSuggestion(const QString& strProfile) override { m_strSuggestion = strProfile; }
    QString ChooseProfile(const QString& strKey, QWidget* pOwner) override;

    // The profiles listed under the key, sorted without regard to case.
    static QStringList ListProfiles(const QString& strKey);
    // Lists a profile under the key; False for a name that cannot be a
    // folder name or when the store refused it.
    static bool AddProfile(const QString& strKey, const QString& strProfile);

private:
    QString m_strSuggestion;
};
