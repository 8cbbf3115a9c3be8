// The two file-system steps of the backup-keeping swap at the end of a
// compaction. The real ones are link(2) and rename(2); a test puts in its own
// to make a step fail.
#pragma once

#include <QByteArray>

class CompactFileOps
{
public:
    virtual ~CompactFileOps() = default;
    // Gives the file at baFrom the further name baTo; fails with EEXIST when
    // baTo exists. Returns 0 or an errno value.
    virtual int Link(const QByteArray& baFrom, const QByteArray& baTo);
    // Puts the file at baFrom in the place of baTo in one step. 0 or errno.
    virtual int Rename(const QByteArray& baFrom, const QByteArray& baTo);
};
