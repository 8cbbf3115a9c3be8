#pragma once
// An ordered collection of on-air log items (positions 1 to Count), shared
// by reference: whoever holds the collection sees every change.

#include <cstdint>
#include <memory>
#include <vector>

class qdLogItem;

class qdLogItems
{
public:
    void Clear();
    // Appends the item (ignored when null).
    void Add(std::shared_ptr<qdLogItem> Item);
    int32_t Count() const;
    // The item at Index (1 to Count); null outside that range.
    std::shared_ptr<qdLogItem> Item(int32_t Index) const;

private:
    std::vector<std::shared_ptr<qdLogItem>> m_items;
};
