// Path keys of the player's persistent manager.
#include "runtime/serialize/PathNamePersistentManager.h"

#include "runtime/core/utility/StringUtility.h"

namespace
{
// Gives each distinct path a small integer that serves as its file index across the persistent
// manager. A lowered key finds the index in a map, while the index finds the original spelling in
// an array. Both are changed under the manager's lock, together with the base class's slot tables.
const int kGlobalCachedBlockCount = 2;
}

EngineString ToLowerAsciiCopy(std::string_view text)
{
    EngineString lowered(text);
    for (char& c : lowered)
        c = ToLowerAscii(c);
    return lowered;
}

PathNamePersistentManager* PathNamePersistentManager::Create()
{
    PathNamePersistentManager* manager =
        QORTA_NEW(PathNamePersistentManager, kMemManager)(kGlobalCachedBlockCount, 0);
    SetPersistentManager(manager);
    return manager;
}

int PathNamePersistentManager::IndexForPath(const char* path, int create)
{
    return IndexForPath(std::string_view(path != nullptr ? path : ""), create);
}

// An unknown path yields -1 unless create is exactly 1.
int PathNamePersistentManager::IndexForPath(std::string_view path, int create)
{
    EnterLock();
    EngineString key = ToLowerAsciiCopy(path);
    int fileIndex = -1;
    auto found = m_PathToIndex.find(key);
    if (found != m_PathToIndex.end())
        fileIndex = found->second;
    else if (create == 1)
    {
        // The index is the array position about to be filled: with three paths known, the new one
        // gets 3. AddFileSlot must run once per new path, or the stream and file-ID tables would
        // no longer line up with it.
        fileIndex = (int)m_Paths.size();
        m_Paths.emplace_back(path);
        m_PathToIndex.emplace(std::move(key), fileIndex);
        AddFileSlot();
    }
    LeaveLock();
    return fileIndex;
}

EngineString PathNamePersistentManager::PathForIndex(int fileIndex)
{
    EnterLock();
    // Copied while the lock is held, because a new path may move the array's strings. An index out
    // of range gives an empty string, which StreamAt treats as no file.
    EngineString path = fileIndex >= 0 && (size_t)fileIndex < m_Paths.size() ? m_Paths[fileIndex] : EngineString();
    LeaveLock();
    return path;
}
