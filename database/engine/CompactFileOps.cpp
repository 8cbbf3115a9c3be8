/*
 * Each step calls the POSIX function on the given byte paths and returns 0 on success, or else the
 * errno it left.
 */
#include "database/engine/CompactFileOps.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

int CompactFileOps::Link(const QByteArray& baFrom, const QByteArray& baTo)
{
    return ::link(baFrom.constData(), baTo.constData()) == 0 ? 0 : errno;
}

int CompactFileOps::Rename(const QByteArray& baFrom, const QByteArray& baTo)
{
    return ::rename(baFrom.constData(), baTo.constData()) == 0 ? 0 : errno;
}
