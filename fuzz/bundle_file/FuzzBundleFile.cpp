// The uncompressed bundle file reader: the input is a bundle file opened in
// place. Its header, its directory and the contained names are checked, the
// contained files opened, the bundle object read and, when a bundle comes out,
// its lookups run and it is unloaded with its objects.
#include "fuzz/FuzzProcess.h"

#include "runtime/player/AssetBundleLoading.h"
#include "runtime/player/AssetBundleUnload.h"
#include "runtime/scene/object/Object.h"
#include "runtime/serialize/AssetBundle.h"
#include "runtime/serialize/PathNamePersistentManager.h"
#include "tools/writers/SerializedFileWriter.h"
#include "testing/WebContainerWriter.h"

#include <vector>

namespace
{
std::string BundleSerializedFile()
{
    AssetBundle* bundle =
        static_cast<AssetBundle*>(Object::CreateByClassID(kClassAssetBundle, 0, kMemBaseObject, kCreateObjectDefault));
    AssetBundle* asset =
        static_cast<AssetBundle*>(Object::CreateByClassID(kClassAssetBundle, 0, kMemBaseObject, kCreateObjectDefault));
    bundle->m_PreloadTable = {PPtr<Object>(asset)};
    bundle->m_Container.insert({"assets/a", AssetInfo{0, 1, PPtr<Object>(asset)}});
    bundle->m_MainAsset = AssetInfo{0, 1, PPtr<Object>(asset)};
    bundle->m_ClassCompatibility.push_back({kClassAssetBundle, 1});
    SerializedFileWriter writer;
    writer.AddObject(1, *bundle);
    writer.AddObject(2, *asset);
    std::string bytes = writer.Build();
    DestroyAllObjects();
    return bytes;
}

std::string UncompressedContainer(const std::vector<std::pair<std::string, std::string>>& files)
{
    WebContainerWriter writer;
    writer.compressed = false;
    for (const auto& [name, bytes] : files)
        writer.AddFile(name, bytes);
    // Contained files start at multiples of 16 in the file.
    writer.headerPadding = (16 - writer.BuildHeader(0).size() % 16) % 16;
    for (size_t i = 0; i < writer.files.size(); ++i)
    {
        writer.BuildDataArea();
        writer.files[i].gapBefore += (16 - writer.Placements()[i].start % 16) % 16;
    }
    return writer.Build();
}
} // namespace

void WriteFuzzSeeds()
{
    const std::string bundle = BundleSerializedFile();
    FuzzSeeds::Add("one-file", UncompressedContainer({{"CAB-main", bundle}}));
    FuzzSeeds::Add("two-files", UncompressedContainer({{"CustomAssetBundle-1", bundle}, {"CAB-more", bundle}}));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string path = WriteScratchFile("bundle.qorta3d", data, size);
    PathNamePersistentManager::Create();
    if (AssetBundle* bundle = CreateAssetBundleFromFile(path))
    {
        std::vector<Object*> all;
        bundle->LoadAllAssets(kClassObject, all);
        bundle->MainAsset();
        UnloadAssetBundle(*bundle, true);
    }
    DestroyAllObjects();
    PersistentManager::DestroyGlobal();
    return 0;
}
