// Named values (name=value) inside a command line or a message.
#pragma once

#include <QString>

// Finds strName followed by strSeparator, without regard to case; with a
// delimiter (and a name not starting "<" and a separator other than ">") only
// as a whole word. A value starting with a double quote runs to the next
// double quote, any other to the next delimiter or the end. bClean passes the
// value through qdGeneralFunctions.CleanText. Empty when the name is absent.
QString GetParameterValue(const QString& strText, const QString& strName,
                          const QString& strSeparator = QStringLiteral("="), bool bClean = false,
                          const QString& strDelimiter = QStringLiteral(" "));

// The same for network messages: whole-word only when bWholeWord and a
// delimiter is given; a quoted value is kept exactly; bUnescape passes the
// value through qdGeneralFunctions.UnescapeText.
QString GetParameterValueEx(const QString& strText, const QString& strName,
                            const QString& strSeparator = QStringLiteral("="), bool bUnescape = true,
                            const QString& strDelimiter = QStringLiteral(" "), bool bWholeWord = true);
