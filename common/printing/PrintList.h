// A list held in memory for printing: the plain implementation of
// IPrintableList that a caller fills from whatever it shows.
#pragma once

#include "common/printing/IPrintableList.h"

#include <vector>

class PrintList : public IPrintableList
{
public:
    struct Column
    {
        QString Text;
        double Width = 0; // twips
    };
    struct Cell
    {
        QString Text;
        bool Bold = false;
    };
    struct Item
    {
        // Cells[0] is the item's own text and Cells[k] is sub-item k, which prints under column k
        // + 1.
        std::vector<Cell> Cells; // the item's own text, then its sub-items
        bool Selected = false;
    };

    std::vector<Column> Columns;
    std::vector<Item> Items;

    int32_t ColumnCount() const override { return int32_t(Columns.size()); }
    // Columns and items are 1-based; at() throws std::out_of_range for 0 or for a number past the
    // end.
    QString ColumnText(int32_t lColumn) const override { return Columns.at(size_t(lColumn - 1)).Text; }
    double ColumnWidth(int32_t lColumn) const override { return Columns.at(size_t(lColumn - 1)).Width; }
    int32_t ItemCount() const override { return int32_t(Items.size()); }
    bool ItemSelected(int32_t lItem) const override { return Items.at(size_t(lItem - 1)).Selected; }
    QString ItemText(int32_t lItem) const override { return CellOf(lItem, 0).Text; }
    bool ItemBold(int32_t lItem) const override { return CellOf(lItem, 0).Bold; }
    // An item with no cells counts zero sub-items instead of wrapping below zero.
    int32_t SubItemCount(int32_t lItem) const override
    {
        const size_t n = Items.at(size_t(lItem - 1)).Cells.size();
        return n > 0 ? int32_t(n - 1) : 0;
    }
    QString SubItemText(int32_t lItem, int32_t lSubItem) const override { return CellOf(lItem, lSubItem).Text; }
    bool SubItemBold(int32_t lItem, int32_t lSubItem) const override { return CellOf(lItem, lSubItem).Bold; }

private:
    // A cell index past the item's cells gives an empty, non-bold cell, so short rows print
    // blanks; the item number itself must be in range.
    Cell CellOf(int32_t lItem, int32_t lIndex) const
    {
        const Item& item = Items.at(size_t(lItem - 1));
        return size_t(lIndex) < item.Cells.size() ? item.Cells[size_t(lIndex)] : Cell();
    }
};
