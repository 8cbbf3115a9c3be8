/*
 * Stores log items in a vector in the order added, dropping nulls, and maps callers' one-based
 * positions onto zero-based vector slots.
 */
#include "netmaster/contracts/qdLogItems.h"

#include "netmaster/contracts/qdLogItem.h"

void qdLogItems::Clear()
{
    m_items.clear();
}

void qdLogItems::Add(std::shared_ptr<qdLogItem> Item)
{
    if (Item)
        m_items.push_back(std::move(Item));
}

int32_t qdLogItems::Count() const
{
    return static_cast<int32_t>(m_items.size());
}

std::shared_ptr<qdLogItem> qdLogItems::Item(int32_t Index) const
{
    if (Index < 1 || Index > Count())
        return nullptr;
    return m_items[static_cast<size_t>(Index - 1)];
}
