// The scripts' WWW reading a response's header block and choosing the text's
// charset from it, in the embedded managed runtime: WWWHeadersFuzz.cs parses
// each input as the block the device download hands over and decodes the
// input's bytes in the charset chosen.
//
// Seeds: header blocks as the device download writes them for the test
// peer's answers (its charset pages among them).
#include "fuzz/FuzzManaged.h"
#include "fuzz/FuzzProcess.h"

namespace
{
void Start() { StartManagedFuzzHarness(QORTA_WWW_FUZZ_DATA, "WWWHeadersFuzz.dll", "WWWHeadersFuzz"); }
} // namespace

void WriteFuzzSeeds()
{
    Start();
    WriteManagedFuzzSeeds("headers");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Start();
    RunManagedFuzzInput(data, size);
    return 0;
}
