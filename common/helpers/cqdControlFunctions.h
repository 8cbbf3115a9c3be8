// User-interface helpers, reached through the global object qdControlFunctions.
#pragma once

#include "common/helpers/qdHelpersExport.h"
#include <QString>
#include <QVariant>

class QComboBox;
class QListWidget;
class QLineEdit;
class QWidget;

class QDHELPERS_EXPORT cqdControlFunctions
{
public:
    // Index of the entry whose item data (Qt::UserRole) equals vValue, or -1.
    int FindItemData(const QComboBox* pList, const QVariant& vValue) const;
    int FindItemData(const QListWidget* pList, const QVariant& vValue) const;
    // Selects the whole text of the box.
    void SelectAllText(QLineEdit* pBox) const;
    // Enabled state and back colour: the window background (base) colour when
    // enabled, the button-face colour when disabled. A null control is ignored.
    void SetControlEnabled(QWidget* pControl, bool bEnabled) const;

    // The window's position, size and maximised state, kept in the user hive
    // under strKey & "\WindowPlacement\" & the window's object name (its class
    // name when it has none). Restoring keeps the window on a screen.
    bool SaveFormPlacement(const QString& strKey, const QWidget* pWindow) const;
    bool RestoreFormPlacement(const QString& strKey, QWidget* pWindow) const;
};

extern QDHELPERS_EXPORT cqdControlFunctions qdControlFunctions;
