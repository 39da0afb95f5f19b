// What a peer sends over the HTTP library's sockets, in the embedded managed
// runtime: WebSocket frames as the client's reader decodes them, Socket.IO
// message texts, and requests as the embedded server reads them.
// SocketTrafficFuzz.cs lets no error escape the readers.
//
// Seeds: frames of the client's own frame writer (masked) and server frames,
// the message writer's texts and requests.
#include "fuzz/FuzzManaged.h"
#include "fuzz/FuzzProcess.h"

namespace
{
void Start() { StartManagedFuzzHarness(QORTA_SOCKET_FUZZ_DATA, "SocketTrafficFuzz.dll", "SocketTrafficFuzz"); }
} // namespace

void WriteFuzzSeeds()
{
    Start();
    WriteManagedFuzzSeeds("traffic");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Start();
    RunManagedFuzzInput(data, size);
    return 0;
}
