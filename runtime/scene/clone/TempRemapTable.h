// The cloner's table from source to clone instance IDs: a vector kept sorted
// by source ID in temporary memory, and the functor through which the
// reference pass asks it for the clone of every referenced object.
#pragma once

#include "runtime/core/memory/StlAllocator.h"
#include "runtime/transfer/GenerateIDFunctor.h"

#include <algorithm>
#include <utility>
#include <vector>

class TempRemapTable
{
public:
    typedef std::pair<int, int> Pair; // (source instance ID, clone instance ID)
    typedef std::vector<Pair, StlAllocator<Pair, kMemTempAlloc>> Container;
    typedef Container::const_iterator const_iterator;

private:
    // The first pair whose source is not below the ID; shared by both lookups.
    template<class Pairs>
    static auto LowerBound(Pairs& pairs, int sourceID)
    {
        return std::lower_bound(pairs.begin(), pairs.end(), sourceID,
                                [](const Pair& pair, int id) { return pair.first < id; });
    }

public:
    void reserve(size_t count) { m_Pairs.reserve(count); }
    size_t size() const { return m_Pairs.size(); }
    const_iterator begin() const { return m_Pairs.begin(); }
    const_iterator end() const { return m_Pairs.end(); }

    // At most one pair per source: a source already present keeps its clone.
    void insert(int sourceID, int cloneID)
    {
        Container::iterator position = LowerBound(m_Pairs, sourceID);
        if (position == m_Pairs.end() || position->first != sourceID)
            m_Pairs.insert(position, Pair(sourceID, cloneID));
    }
    // end() when the source is not in the table.
    const_iterator find(int sourceID) const
    {
        const_iterator position = LowerBound(m_Pairs, sourceID);
        return position != m_Pairs.end() && position->first == sourceID ? position : m_Pairs.end();
    }
    // The table is kept in order by insertion; this is for pairs added otherwise.
    void sort() { std::sort(m_Pairs.begin(), m_Pairs.end()); }
    // Gives the temporary memory back.
    void clear_dealloc() { Container().swap(m_Pairs); }

private:
    Container m_Pairs;
};

// Objects of the table become their clones; every other reference stays.
class RemapFunctorTempRemapTable : public GenerateIDFunctor
{
public:
    explicit RemapFunctorTempRemapTable(const TempRemapTable& table) : m_Table(table) {}
    int GenerateInstanceID(int instanceID, uint32_t) override
    {
        TempRemapTable::const_iterator found = m_Table.find(instanceID);
        return found == m_Table.end() ? instanceID : found->second;
    }

private:
    const TempRemapTable& m_Table;
};
