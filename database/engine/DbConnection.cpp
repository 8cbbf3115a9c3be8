/*
 * Looks up a result column by name, ignoring ASCII case.
 */
#include "database/engine/DbConnection.h"

#include <algorithm>
#include <cctype>

int DbResult::ColumnIndex(const std::string& strName) const
{
    for (size_t i = 0; i < Columns.size(); ++i) {
        const std::string& c = Columns[i];
        // Comparing lengths first keeps std::equal within strName, and the first match wins, so
        // "TYPE" finds a "Type" column.
        if (c.size() == strName.size() && std::equal(c.begin(), c.end(), strName.begin(), [](char a, char b) {
                return std::tolower((unsigned char)a) == std::tolower((unsigned char)b);
            }))
            return int(i);
    }
    return -1;
}
