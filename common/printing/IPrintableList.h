// What list printing reads of a report-style list: column headers with their
// widths, and items with their sub-items, bold flags and selection. Columns
// and items are numbered from 1; sub-item k belongs to column k + 1.
#pragma once

#include <QString>
#include <cstdint>

class IPrintableList
{
public:
    virtual ~IPrintableList() = default;

    virtual int32_t ColumnCount() const = 0;
    virtual QString ColumnText(int32_t lColumn) const = 0;
    // Width of the column, twips.
    virtual double ColumnWidth(int32_t lColumn) const = 0;

    virtual int32_t ItemCount() const = 0;
    virtual bool ItemSelected(int32_t lItem) const = 0;
    virtual QString ItemText(int32_t lItem) const = 0;
    virtual bool ItemBold(int32_t lItem) const = 0;
    virtual int32_t SubItemCount(int32_t lItem) const = 0;
    virtual QString SubItemText(int32_t lItem, int32_t lSubItem) const = 0;
    virtual bool SubItemBold(int32_t lItem, int32_t lSubItem) const = 0;
};
