// Unloading a bundle and the objects of its files.
#include "runtime/player/AssetBundleUnload.h"

#include "runtime/core/log/Log.h"
#include "runtime/player/PreloadManager.h"
#include "runtime/serialize/AssetBundle.h"
#include "runtime/serialize/FileStream.h"
#include "runtime/serialize/PersistentManager.h"
#include "runtime/serialize/WebStream.h"

#include <set>
#include <string>
#include <vector>

namespace
{
// The names of the files the bundle was opened from, by its origin; false
// when it has none left.
bool BundleFileNames(const AssetBundle& bundle, std::vector<std::string>& names)
{
    FileStream* fileStream = bundle.GetWebStream() != nullptr ? bundle.GetWebStream()->GetFileStream() : nullptr;
    if (fileStream != nullptr &&
        (fileStream->GetKind() == FileStream::kCompressedMemory || fileStream->GetKind() == FileStream::kUncompressedMemory))
    {
        Mutex::AutoLock lock(fileStream->EntriesMutex());
        for (const FileStreamEntry& entry : fileStream->Entries())
            names.push_back(entry.name);
        return true;
    }
    if (const AssetBundleCachedFiles* cached = bundle.GetCachedFiles())
    {
        names = cached->fileNames;
        return true;
    }
    if (const AssetBundleFileTable* table = bundle.GetFileTable())
    {
        for (const AssetBundleFileEntry& entry : *table)
            names.push_back(entry.name);
        return true;
    }
    return false;
}
} // namespace

void UnloadAllObjectsOfFile(std::string_view fileName)
{
    PersistentManager& manager = PersistentManagerInstance();
    std::set<int> instanceIDs;
    manager.CollectLiveInstanceIDsOfFile(fileName, instanceIDs);
    LockObjectMap();
    // Destroying a game object takes its components along: look each up again.
    for (int instanceID : instanceIDs)
        if (Object* object = Object::InstanceIDToObjectNoLock(instanceID))
            Object::DeleteObjectCallerLocked(object);
    UnlockObjectMap();
    manager.ForgetFileInstanceIDs(fileName);
}

void UnloadAssetBundle(AssetBundle& bundle, bool unloadAllLoadedObjects)
{
    PreloadManager& preload = PreloadManagerInstance();
    preload.AcquireOperationLock();
    std::vector<std::string> names;
    if (!BundleFileNames(bundle, names))
    {
        LogString(kLogModeError, "Resource file has already been unloaded.");
        preload.ReleaseOperationLock();
        return;
    }
    PersistentManager& manager = PersistentManagerInstance();
    // The bundle lives in its first file: unloading that file's objects may
    // destroy it, so only its ID is used from here on.
    int bundleID = bundle.GetInstanceID();
    bundle.SetFileTable(nullptr);
    for (const std::string& name : names)
    {
        if (unloadAllLoadedObjects)
            UnloadAllObjectsOfFile(name);
        else
            manager.ForgetFileInstanceIDs(name);
    }
    Object::DestroyByInstanceID(bundleID);
    for (const std::string& name : names)
        manager.CloseStream(name);
    preload.ReleaseOperationLock();
}
