// The store a host keeps a control's persisted properties in. The control
// reads every key with its default (a key not stored reads as the default)
// and writes every key with its default (a value equal to its default need
// not be stored).
#pragma once

#include "audio/base/FluvaneExport.h"
#include <QString>
#include <QVariant>

class QDFLUVANE_EXPORT IPropertyBag
{
public:
    virtual ~IPropertyBag();
    virtual QVariant ReadProperty(const QString& strName, const QVariant& vDefault) = 0;
    // False when the value could not be stored.
    virtual bool WriteProperty(const QString& strName, const QVariant& vValue, const QVariant& vDefault) = 0;
};
