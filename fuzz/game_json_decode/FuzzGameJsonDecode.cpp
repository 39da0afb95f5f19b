// The game's own JSON reader (the back-end client's Json) on a back end's
// bytes, in the embedded managed runtime: GameJsonDecodeFuzz.cs decodes each
// input as bytes and as text and lets no exception through.
//
// Seeds: the reader's edge cases and texts the game's own writer makes.
#include "fuzz/FuzzManaged.h"
#include "fuzz/FuzzProcess.h"

namespace
{
void Start() { StartManagedFuzzHarness(QORTA_GAME_JSON_FUZZ_DATA, "GameJsonDecodeFuzz.dll", "GameJsonDecodeFuzz"); }
} // namespace

void WriteFuzzSeeds()
{
    Start();
    WriteManagedFuzzSeeds("json");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Start();
    RunManagedFuzzInput(data, size);
    return 0;
}
