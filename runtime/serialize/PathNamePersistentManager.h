// The persistent manager of the player: files are keyed by path name, ignoring
// the letter case of ASCII capitals, and keep the spelling first entered.
#pragma once

#include "runtime/serialize/PersistentManager.h"

#include <map>

// A copy with the ASCII capitals A to Z lowered, other bytes unchanged.
EngineString ToLowerAsciiCopy(std::string_view text);

class PathNamePersistentManager : public PersistentManager
{
public:
    PathNamePersistentManager(int cachedBlockCount, int spareWord) : PersistentManager(cachedBlockCount, spareWord) {}

    // Makes the global instance (2 cached blocks per file reader) and installs it.
    static PathNamePersistentManager* Create();

    int IndexForPath(const char* path, int create) override;
    int IndexForPath(std::string_view path, int create) override;
    EngineString PathForIndex(int fileIndex) override;

private:
    std::map<EngineString, int, std::less<>, StlAllocator<std::pair<const EngineString, int>, kMemSerialization>> m_PathToIndex;
    std::vector<EngineString, StlAllocator<EngineString, kMemSerialization>> m_Paths;
};
