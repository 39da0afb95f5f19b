// The two JSON readers (the utility library's Json and the HTTP library's
// HttpJson) on a peer's bytes, in the embedded managed runtime:
// JsonDecodeFuzz.cs decodes each input with both and lets no exception through.
//
// Seeds: the documents of the codecs' edge cases and texts the codecs' own
// writer makes.
#include "fuzz/FuzzManaged.h"
#include "fuzz/FuzzProcess.h"

namespace
{
void Start() { StartManagedFuzzHarness(QORTA_JSON_FUZZ_DATA, "JsonDecodeFuzz.dll", "JsonDecodeFuzz"); }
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
