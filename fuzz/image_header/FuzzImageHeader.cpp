// The UI kit's reading of a downloaded picture's header and its refusal before
// decoding, in the embedded managed runtime: ImageHeaderFuzz.cs reads each
// input's stated size and lets no exception through.
//
// Seeds: PNG and JPEG headers the harness writes itself (small, oversize,
// zero and truncated), and bytes that are no picture.
#include "fuzz/FuzzManaged.h"
#include "fuzz/FuzzProcess.h"

namespace
{
void Start() { StartManagedFuzzHarness(QORTA_IMAGE_HEADER_FUZZ_DATA, "ImageHeaderFuzz.dll", "ImageHeaderFuzz"); }
} // namespace

void WriteFuzzSeeds()
{
    Start();
    WriteManagedFuzzSeeds("image");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Start();
    RunManagedFuzzInput(data, size);
    return 0;
}
