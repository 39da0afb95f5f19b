// AssetBundle: the index object stored in a bundle's main serialized file. It
// maps asset paths to the bundle's objects and their preload ranges, records
// the script and class layouts the bundle was built against, and remembers
// the files it was opened from so that unloading can close them.
#pragma once

#include "runtime/core/memory/StlAllocator.h"
#include "runtime/scene/object/NamedObject.h"
#include "runtime/scene/transfer/TransferPasses.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class WebStream;

enum : ClassID
{
    kClassAssetBundle = 142,
};

struct AssetInfo
{
    int32_t preloadIndex = 0;
    int32_t preloadSize = 0;
    PPtr<Object> asset;

    static const char* GetTypeString() { return "AssetInfo"; }
    static constexpr size_t kMinStoredSize = 16;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(preloadIndex, "preloadIndex");
        transfer.Transfer(preloadSize, "preloadSize");
        transfer.Transfer(asset, "asset");
    }
};

struct AssetBundleScriptInfo
{
    EngineString className;
    EngineString nameSpace;
    EngineString assemblyName;
    uint32_t hash = 0;

    static const char* GetTypeString() { return "AssetBundleScriptInfo"; }
    static constexpr size_t kMinStoredSize = 16;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(className, "className");
        transfer.Transfer(nameSpace, "nameSpace");
        transfer.Transfer(assemblyName, "assemblyName");
        transfer.Transfer(hash, "hash");
    }
};

// One contained file of an uncompressed bundle file; the offset is absolute
// in the bundle file.
struct AssetBundleFileEntry
{
    std::string name;
    uint32_t offset;
    uint32_t size;
};
typedef std::vector<AssetBundleFileEntry> AssetBundleFileTable;

// The files a load from the bundle cache opened.
struct AssetBundleCachedFiles
{
    int cacheVersion = 0;
    std::vector<std::string> fileNames;
};

class AssetBundle : public NamedObject
{
public:
    // Keys compare byte for byte; equal keys keep their stored order.
    typedef std::multimap<EngineString, AssetInfo> Container;
    typedef std::pair<Container::const_iterator, Container::const_iterator> Range;

    AssetBundle(MemoryLabel label, int creationMode);
    // Releases the web stream; the files stay open until Unload.
    ~AssetBundle() override;

    int DynamicClassID() const override { return kClassAssetBundle; }
    int ClassTraitFlag() const override { return 1; }

    static void RegisterClass();
    static Object* Produce(MemoryLabel label, int creationMode);

    QORTA_DECLARE_OBJECT_SERIALIZE(AssetBundle)

    // --- lookups (main thread); paths are lower-cased (A-Z only) first
    Range FindContainerEntries(std::string_view path) const;
    bool Contains(std::string_view path) const;
    Range AllContainerEntries() const { return Range(m_Container.begin(), m_Container.end()); }
    // Objects of the range that are of the requested class or derive from it,
    // and, for game objects, their component of that class. kClassObject
    // takes every asset as it is.
    void CollectAssets(Range range, ClassID requested, std::vector<Object*>& result, bool firstOnly) const;
    Object* LoadAsset(std::string_view path, ClassID requested) const;
    void LoadAllAssets(ClassID requested, std::vector<Object*>& result) const;
    // The forms the scripts call, by managed type, are the scripting
    // bridge's (runtime/scripting/AssetBundleManagedLookup.h).
    // Loads the main asset's preload range first.
    Object* MainAsset();
    // Loads each object of the range; the objects stay loaded through the
    // persistent manager.
    void PreloadRange(const AssetInfo& info) const;
    // The preload table's instance IDs of the range, clipped to the table.
    std::vector<int> PreloadInstanceIDs(const AssetInfo& info) const;
    // The entry a path selects: the first with that path, the main asset for
    // an empty path; null when there is none.
    const AssetInfo* SelectEntry(std::string_view path) const;

    // --- where the bundle came from
    WebStream* GetWebStream() const { return m_WebStream; }
    // Holds one reference of the stream.
    void SetWebStream(WebStream* stream);
    AssetBundleCachedFiles* GetCachedFiles() const { return m_CachedFiles.get(); }
    void SetCachedFiles(std::unique_ptr<AssetBundleCachedFiles> files) { m_CachedFiles = std::move(files); }
    AssetBundleFileTable* GetFileTable() const { return m_FileTable.get(); }
    void SetFileTable(std::unique_ptr<AssetBundleFileTable> table) { m_FileTable = std::move(table); }

    uint32_t m_RuntimeCompatibility = 1;
    std::vector<AssetBundleScriptInfo> m_ScriptCompatibility;
    std::vector<std::pair<int32_t, uint32_t>> m_ClassCompatibility;
    AssetInfo m_MainAsset;
    std::vector<PPtr<Object>> m_PreloadTable;
    Container m_Container;

private:
    WebStream* m_WebStream = nullptr;
    std::unique_ptr<AssetBundleCachedFiles> m_CachedFiles;
    std::unique_ptr<AssetBundleFileTable> m_FileTable;
};

// Loads the preload range of the asset at the path (the main asset for an
// empty path) at once, unless the asset is loaded already.
void PreloadAssetDependencies(AssetBundle& bundle, std::string_view path);

// Hands the class's registration to the class-callback table.
void RegisterClass_AssetBundle();

// A stored bundle without m_RuntimeCompatibility reads as incompatible.
template<class TransferFunction>
void AssetBundle::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    if constexpr (TransferFunction::kIsReading)
        m_RuntimeCompatibility = 0;
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_PreloadTable, "m_PreloadTable");
    transfer.Transfer(m_Container, "m_Container");
    transfer.Transfer(m_MainAsset, "m_MainAsset");
    transfer.Transfer(m_ScriptCompatibility, "m_ScriptCompatibility");
    transfer.Transfer(m_ClassCompatibility, "m_ClassCompatibility");
    transfer.Transfer(m_RuntimeCompatibility, "m_RuntimeCompatibility");
}
