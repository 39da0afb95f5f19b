// The web client's response reader on outside bytes (status line, headers,
// length, chunked, read-to-close and gzip bodies), in the embedded managed
// runtime: HttpResponseFuzz.cs reads each input three ways and lets through
// only the reader's own errors.
//
// Seeds: answers the client's response writer makes, plus a chunked and a
// read-to-close answer.
#include "fuzz/FuzzManaged.h"
#include "fuzz/FuzzProcess.h"

namespace
{
void Start() { StartManagedFuzzHarness(QORTA_HTTP_FUZZ_DATA, "HttpResponseFuzz.dll", "HttpResponseFuzz"); }
} // namespace

void WriteFuzzSeeds()
{
    Start();
    WriteManagedFuzzSeeds("response");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Start();
    RunManagedFuzzInput(data, size);
    return 0;
}
