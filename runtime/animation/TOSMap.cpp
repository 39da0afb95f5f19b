// Path hashes and the table that maps them back to their paths.
#include "runtime/animation/TOSMap.h"

#include "runtime/serialize/StreamHashes.h"

#include <cstring>

// Hashes transform paths with CRC-32 and keeps the text of each path added, so that FindPath can
// turn a hash from AddPathHash or PathHash back into its path.
uint32_t TOSMap::PathHash(const char* path)
{
    if (path == nullptr)
        path = "";
    return Crc32Update(0xFFFFFFFFu, path, std::strlen(path)) ^ 0xFFFFFFFFu;
}

uint32_t TOSMap::AddPathHash(const char* path)
{
    const uint32_t hash = PathHash(path);
    // A second path with the same hash is not stored.
    if (m_Table.find(hash) == m_Table.end())
        m_Table.emplace(hash, PathString(path != nullptr ? path : ""));
    return hash;
}

const char* TOSMap::FindPath(uint32_t hash) const
{
    auto found = m_Table.find(hash);
    return found != m_Table.end() ? found->second.c_str() : nullptr;
}
