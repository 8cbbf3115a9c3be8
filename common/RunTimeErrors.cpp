/*
 * Maps the suite's error numbers to texts by a linear search over a fixed table. It also keeps one
 * pending error per thread, which callers set, clear and copy out.
 */
#include "common/RunTimeErrors.h"

namespace {
struct ErrorEntry
{
    int32_t number;
    const char* text;
};

// The suite's error numbers and their descriptions. Numbers outside the table
// (driver, socket and database codes) are described by the pending error.
const ErrorEntry kErrors[] = {
    {3, "Return without call"},
    {5, "Invalid argument or call"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {9, "Index out of range"},
    {11, "Division by zero"},
    {13, "Type mismatch"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {55, "File already open"},
    {57, "Device input/output error"},
    {58, "File already exists"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {75, "Path or file access error"},
    {76, "Path not found"},
    {91, "Object not set"},
    {424, "Object required"},
    {429, "Component cannot create object"},
    {438, "Object does not support this property or method"},
    {482, "Printer error"},
    {32755, "Dialog cancelled"},
};

// Declared thread_local, so an error set on one thread is never seen or cleared by another.
// ClearPendingError resets it to number 0 and an empty description.
thread_local PendingError t_pending;
} // namespace

QString RunTimeErrorText(int32_t lNumber)
{
    // Returns the first matching entry. A number not in the table, 0 included, gives an empty
    // text, which ReportErrorNumber treats as having no description.
    for (const ErrorEntry& e : kErrors)
        if (e.number == lNumber)
            return QString::fromLatin1(e.text);
    return QString();
}

void SetPendingError(int32_t lNumber, const QString& strDescription)
{
    t_pending.Number = lNumber;
    t_pending.Description = strDescription;
}

void ClearPendingError()
{
    t_pending = PendingError();
}

PendingError CurrentPendingError()
{
    return t_pending;
}
