// The game's reader of older-format save entries (BrenwickOldReader) on the
// bytes of a preference or file, in the embedded managed runtime:
// LegacySaveReaderFuzz.cs reads each input as several value types and lets
// only the reader's own errors through.
//
// Seeds: entries framed as the older writer framed them, plain and encrypted
// with the game's cipher library.
#include "fuzz/FuzzManaged.h"
#include "fuzz/FuzzProcess.h"

namespace
{
void Start()
{
    StartManagedFuzzHarness(QORTA_LEGACY_SAVE_FUZZ_DATA, "LegacySaveReaderFuzz.dll", "LegacySaveReaderFuzz");
}
} // namespace

void WriteFuzzSeeds()
{
    Start();
    WriteManagedFuzzSeeds("entry");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Start();
    RunManagedFuzzInput(data, size);
    return 0;
}
