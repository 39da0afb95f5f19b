// The save-game reader on outside bytes, in the embedded managed runtime: the
// input is handed to ReadAll and GetTags (SaveReaderFuzz.cs). A failure other
// than the save format's own errors reaches here as a managed exception and
// is reported by aborting. Game objects the reads make (stored transforms) are
// destroyed after each input.
//
// Seeds: saves the writer makes, plain and encrypted both ways, with values,
// collections, transforms and an older header form.
#include "fuzz/FuzzManaged.h"
#include "fuzz/FuzzProcess.h"

#include "runtime/scene/tags/TagManager.h"

namespace
{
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
    RunManagedFuzzInput(data, size);
    DestroyAllGameObjects();
    return 0;
}
