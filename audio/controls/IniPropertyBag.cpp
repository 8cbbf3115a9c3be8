/*
 * Implements the property bag over one INI file section. Every value is turned into text on write;
 * a read returns the stored text, or the given default when the key is absent.
 */
#include "audio/controls/IniPropertyBag.h"

#include "audio/base/FluvaneNumbers.h"
#include "common/helpers/IniFile.h"

IPropertyBag::~IPropertyBag() = default;

IniPropertyBag::IniPropertyBag(const QString& strFileName, const QString& strSection)
    : m_strFileName(strFileName), m_strSection(strSection)
{ }

QString IniPropertyBag::TextOf(const QVariant& vValue)
{
    switch (vValue.typeId()) {
    // Booleans are stored as -1 and 0, which the player's VariantBool reads back through their
    // leading number.
    case QMetaType::Bool: return vValue.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    case QMetaType::Float:
    case QMetaType::Double: return FloatText(vValue.toDouble());
    default: return vValue.toString();
    }
}

QVariant IniPropertyBag::ReadProperty(const QString& strName, const QVariant& vDefault)
{
    // A marker no stored text can equal tells "not stored" from an empty value.
    static const QString kMissing = QStringLiteral("\x01missing");
    const QString text = IniFile::ReadString(m_strFileName, m_strSection, strName, kMissing);
    if (text == kMissing)
        return vDefault;
    // The text is returned as stored; the caller converts it.
    return text;
}

bool IniPropertyBag::WriteProperty(const QString& strName, const QVariant& vValue, const QVariant& vDefault)
{
    return IniFile::WriteString(m_strFileName, m_strSection, strName, TextOf(vValue));
}
