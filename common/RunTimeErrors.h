// The table of error numbers and the error being handled on this thread.
#pragma once

#include <QString>
#include <cstdint>

// The description of a suite error number; empty for a number not in the table.
QString RunTimeErrorText(int32_t lNumber);

// The error being handled on this thread ("pending"), number 0 when none.
struct PendingError
{
    int32_t Number = 0;
    QString Description;
};
void SetPendingError(int32_t lNumber, const QString& strDescription);
void ClearPendingError();
PendingError CurrentPendingError();
