#pragma once
// The profile library: lists the suite's profiles and lets the user choose
// one at start-up. User-interface thread only.

#include <QString>

class QWidget;

class IProfileLibrary
{
public:
    virtual ~IProfileLibrary() = default;

    // The profile the chooser offers first (the last one used).
    virtual void SetSuggestion(const QString& strProfile) = 0;
    // Lets the user choose a profile from those listed under the user-hive
    // key strKey (its sub-keys), or name a new one, which is then listed
    // there. The chosen name; empty when the user chose nothing. A name that
    // cannot be a folder name is never returned.
    virtual QString ChooseProfile(const QString& strKey, QWidget* pOwner) = 0;
};
