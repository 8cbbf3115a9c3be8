/*
 * Implements the entry class: the constructor makes the library's own operations object, kept for
 * this object's whole life and returned by Utilites, and brackets that life with the identity,
 * created and destroyed calls. ShowDialog passes every argument unchanged to the chooser.
 */
#include "database/operations/cDatabases.h"

#include "database/chooser/frmChooseDatabase.h"
#include "database/engine/DbModule.h"
#include "database/operations/cDBLibraryCallback.h"

cDatabases::cDatabases() : m_pUtilities(std::make_unique<cDBLibraryCallback>())
{
    EnsureDbIdentity();
    DbObjectCreated();
}

cDatabases::~cDatabases()
{
    DbObjectDestroyed();
}

QString cDatabases::ShowDialog(enDatabaseType DBType, const QString& DBLocation, const QString& DBConnect,
                               bool AllowEdits, QWidget* ParentForm, iDBCallback* Callback,
                               const QString& DefaultDatabase)
{
    return frmChooseDatabase::ChooseDatabase(DBType, DBLocation, DBConnect, AllowEdits, ParentForm, Callback,
                                             DefaultDatabase);
}

iDBCallback* cDatabases::Utilites() const
{
    return m_pUtilities.get();
}
