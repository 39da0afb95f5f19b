// The save-game reader on outside bytes, in the embedded managed runtime: the
// input is handed to ReadAll and GetTags (SaveReaderFuzz.cs). A failure other
// than the save format's own errors reaches here as a managed exception and
// is reported by aborting. Game objects the reads make (stored transforms) are
// destroyed after each input; the textures they make are the managed side's
// to destroy, and one left behind aborts, so that a long run does not pile
// them up.
//
// Seeds: saves the writer makes, plain and encrypted both ways, with values,
// collections, transforms and an older header form.
#include "fuzz/FuzzManaged.h"
#include "fuzz/FuzzProcess.h"

#include "runtime/gfx/Texture2D.h"
#include "runtime/scene/tags/TagManager.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
size_t TextureCount()
{
    std::vector<int> textures;
    Object::FindAllDerivedObjects(kClassTexture2D, &textures, 0);
    return textures.size();
}

void Start()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    // Stored transforms carry the built-in tag names.
    TagManager::RegisterDefaultTagsAndLayers();
    StartManagedFuzzHarness(QORTA_SAVE_FUZZ_DATA, "SaveReaderFuzz.dll", "SaveReaderFuzz");
}
} // namespace

void WriteFuzzSeeds()
{
    Start();
    WriteManagedFuzzSeeds("save");
    DestroyAllGameObjects();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Start();
    const size_t textures = TextureCount();
    RunManagedFuzzInput(data, size);
    DestroyAllGameObjects();
    const size_t after = TextureCount();
    if (after != textures)
    {
        fprintf(stderr, "the save reads changed the number of textures from %zu to %zu\n", textures, after);
        abort();
    }
    return 0;
}
