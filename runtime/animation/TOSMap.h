// The table from path hashes back to the transform paths they were made
// from: animation names transforms by the CRC-32 of their path relative to
// the animated root, and this keeps the text for whoever needs it again.
#pragma once

#include "runtime/core/memory/StlAllocator.h"

#include <cstdint>
#include <map>
#include <string>

class TOSMap
{
public:
    typedef std::basic_string<char, std::char_traits<char>, StlAllocator<char, kMemAnimation>> PathString;
    typedef std::map<uint32_t, PathString, std::less<uint32_t>, StlAllocator<std::pair<const uint32_t, PathString>, kMemAnimation>> Table;

    // The standard CRC-32 of the path's bytes; the path is entered under it
    // unless the hash is already there (the first path keeps it).
    uint32_t AddPathHash(const char* path);
    // The path entered under the hash, or null.
    const char* FindPath(uint32_t hash) const;
    static uint32_t PathHash(const char* path);

    const Table& GetTable() const { return m_Table; }
    size_t size() const { return m_Table.size(); }

private:
    Table m_Table;
};
