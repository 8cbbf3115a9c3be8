#pragma once
// The diagnostics text of the network master: the collection's counts,
// requested break range and current break; one status line per split; a block
// per split with its identity, its connection's health and its break list; and
// every cart group in use with its merged lengths. Lines end in CR LF.
// Reads only; user-interface thread.

#include "netmaster/network/links/ConnectionInfo.h"

#include <QString>
#include <cstdint>
#include <functional>

class cSplits;

struct DiagnosticsSources
{
    const cSplits* Splits = nullptr;
    // The network-wide name of cart group 1 to 400; null: no names.
    std::function<QString(int16_t GroupNo)> GroupName;
    // The connection record of a reference; null, or a reference outside the
    // table: an empty record.
    std::function<ConnectionInfo(int32_t CommReference)> Connection;
};

// Empty when there is no collection.
QString BuildDiagnosticsDump(const DiagnosticsSources& Sources);
