// The library's entry class: opens the chooser and hands out the library's
// own operations implementation.
#pragma once

#include "database/operations/iDBCallback.h"

#include <memory>

class QWidget;
class cDBLibraryCallback;

class QDDB1_EXPORT cDatabases
{
public:
    static constexpr const char* ClassId = "{3F6E2B71-94C8-4D2A-B1E5-7C0A58D9E463}";

    cDatabases();
    ~cDatabases();
    cDatabases(const cDatabases&) = delete;
    cDatabases& operator=(const cDatabases&) = delete;

    // Opens the chooser (modal, without an owner: ParentForm is not used) and
    // returns the name of the database chosen, "" when none. Callback, when
    // given, is asked first for every operation. A call while a chooser of
    // this thread is already open is refused with "".
    QString ShowDialog(enDatabaseType DBType, const QString& DBLocation, const QString& DBConnect, bool AllowEdits,
                       QWidget* ParentForm = nullptr, iDBCallback* Callback = nullptr,
                       const QString& DefaultDatabase = QString());

    // The library's own implementation: the same object for the life of this one.
    iDBCallback* Utilites() const;

private:
    std::unique_ptr<cDBLibraryCallback> m_pUtilities;
};
