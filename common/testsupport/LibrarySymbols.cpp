/*
 * Lists the dynamic symbols a shared library defines by running nm with defined-only, demangled
 * output and keeping the name field of each line. IsPublicSymbol then rewrites type-information,
 * virtual-table and thunk names to the class or member they belong to, and tests the result
 * against the caller's prefixes.
 */
#include "common/testsupport/LibrarySymbols.h"

#include <QProcess>
#include <cstring>

QStringList DefinedDynamicSymbols(const QString& strLibrary, QString* pstrWhy)
{
    QProcess nm;
    nm.start(QStringLiteral("nm"),
             {QStringLiteral("-D"), QStringLiteral("--defined-only"), QStringLiteral("-C"), strLibrary});
    // Waits at most 60 seconds. A failed start, a timeout, a crash or a nonzero exit all give an
    // empty list with nm's error text in *pstrWhy, which is written without a null check.
    if (!nm.waitForFinished(60000) || nm.exitStatus() != QProcess::NormalExit || nm.exitCode() != 0) {
        *pstrWhy = QStringLiteral("nm could not list the library: ") + nm.errorString();
        return {};
    }
    QStringList symbols;
    // "<address> <type> <name>"; the name may hold blanks.
    for (const QString& strLine :
         QString::fromUtf8(nm.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        symbols << strLine.section(QLatin1Char(' '), 2);
    return symbols;
}

bool IsPublicSymbol(QString strSymbol, const QStringList& prefixes)
{
    if (strSymbol == QLatin1String("_edata") || strSymbol == QLatin1String("_end") ||
        strSymbol == QLatin1String("__bss_start"))
        return true; // the linker's own markers
    // "vtable for Foo" becomes "Foo::", so a prefix such as "Foo::" also covers the class's type
    // information and virtual table.
    for (const char* szKind : {"typeinfo name for ", "typeinfo for ", "vtable for "})
        if (strSymbol.startsWith(QLatin1String(szKind)))
            strSymbol = strSymbol.mid(qsizetype(strlen(szKind))) + QStringLiteral("::");
    // The entry of a member reached through a second base class belongs to its class.
    for (const char* szKind : {"non-virtual thunk to ", "virtual thunk to "})
        if (strSymbol.startsWith(QLatin1String(szKind)))
            strSymbol = strSymbol.mid(qsizetype(strlen(szKind)));
    // The prefix test is case-sensitive, and the first match wins.
    for (const QString& strPrefix : prefixes)
        if (strSymbol.startsWith(strPrefix))
            return true;
    return false;
}
