// What a shared library shows its hosts: the dynamic symbols it defines, and
// whether one of them belongs to the public face the headers declare.
#pragma once

#include <QString>
#include <QStringList>

// The symbols the shared library defines for its hosts, as nm names them
// (demangled); empty (with the reason in *pstrWhy) when nm cannot be run.
QStringList DefinedDynamicSymbols(const QString& strLibrary, QString* pstrWhy);

// True when the symbol is part of the public face: a name that starts with
// one of the prefixes, or its type information or virtual table.
bool IsPublicSymbol(QString strSymbol, const QStringList& prefixes);
