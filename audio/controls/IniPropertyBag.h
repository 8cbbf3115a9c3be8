// A property bag in one section of an INI file: each property a key, its
// value as text (numbers in the C locale with "."; Booleans -1 and 0).
// Values read back are texts; the control reads numbers from their start.
#pragma once

#include "audio/controls/IPropertyBag.h"

class QDFLUVANE_EXPORT IniPropertyBag : public IPropertyBag
{
public:
    IniPropertyBag(const QString& strFileName, const QString& strSection);
    QVariant ReadProperty(const QString& strName, const QVariant& vDefault) override;
    bool WriteProperty(const QString& strName, const QVariant& vValue, const QVariant& vDefault) override;

    // The text form of a value as it is stored.
    static QString TextOf(const QVariant& vValue);

private:
    QString m_strFileName;
    QString m_strSection;
};
