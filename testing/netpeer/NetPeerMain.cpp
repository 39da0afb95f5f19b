// qorta_netpeer: a headless engine peer for the two-process networking tests.
// It starts the runtime, makes a network manager, runs its frame hook and
// prints one JSON line per event: the bound port once started, then every
// script message. It stops when its standard input closes.
//
//   qorta_netpeer server [--port N] [--connections N]
//   qorta_netpeer client --port N [--hosts a,b,...] [--timeout-ms N]
//   ... [--proxy PORT]: through the proxy on 127.0.0.1:PORT
//   ... [--facilitator PORT]: the facilitator on 127.0.0.1:PORT; a server
//       then registers with it, a client with --guid G joins that server
//
// With --hosts the client connects through the address list (the kit's pong);
// --timeout-ms shortens the kit's connection time-out.
#include "runtime/core/utility/RuntimeStartup.h"
#include "runtime/network/NetworkManager.h"
#include "runtime/scene/object/MessageIdentifier.h"
#include "runtime/scene/object/Object.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
void PrintMessage(const MessageIdentifier& message, bool hasValue, int value)
{
    if (hasValue)
        printf("{\"event\":\"%s\",\"value\":%d}\n", message.name, value);
    else
        printf("{\"event\":\"%s\"}\n", message.name);
    fflush(stdout);
}

bool InputClosed()
{
    pollfd input{0, POLLIN, 0};
    if (poll(&input, 1, 0) <= 0)
        return false;
    char buffer[64];
    return read(0, buffer, sizeof(buffer)) <= 0;
}

std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;)
    {
        size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            return parts;
        start = comma + 1;
    }
}
} // namespace

int main(int argc, char** argv)
{
    signal(SIGPIPE, SIG_IGN);
    if (argc < 2)
    {
        fprintf(stderr, "usage: qorta_netpeer server|client [--port N] [--connections N] [--hosts a,b] [--timeout-ms N]\n");
        return 2;
    }
    std::string role = argv[1];
    int port = 0, connections = 32, timeoutMs = 0, proxy = 0, facilitator = 0;
    uint64_t guid = 0;
    std::string hosts;
    for (int i = 2; i + 1 < argc; i += 2)
    {
        std::string option = argv[i];
        if (option == "--port")
            port = atoi(argv[i + 1]);
        else if (option == "--connections")
            connections = atoi(argv[i + 1]);
        else if (option == "--hosts")
            hosts = argv[i + 1];
        else if (option == "--facilitator")
            facilitator = atoi(argv[i + 1]);
        else if (option == "--guid")
            guid = strtoull(argv[i + 1], nullptr, 10);
        else if (option == "--proxy")
            proxy = atoi(argv[i + 1]);
        else if (option == "--timeout-ms")
            timeoutMs = atoi(argv[i + 1]);
    }
    RuntimeStartupOnce();
    if (Object::FindClassRecord(kClassNetworkManager) == nullptr)
        NetworkManager::RegisterClass();
    SetNetworkScriptMessageSink(PrintMessage);
    auto* manager = static_cast<NetworkManager*>(
        Object::CreateByClassID(kClassNetworkManager, 0, kMemBaseObject, kCreateObjectDefault));
    if (proxy > 0)
    {
        manager->SetUseProxy(true);
        manager->SetProxyAddress("127.0.0.1", proxy);
    }
    if (facilitator > 0)
        manager->SetFacilitatorAddress("127.0.0.1", facilitator);
    int result = -1;
    if (role == "server")
        result = manager->InitializeServer(connections, port, facilitator > 0);
    else if (guid != 0)
        result = manager->ConnectToGuid(guid, 0, "");
    else if (!hosts.empty())
        result = manager->ConnectToIPs(Split(hosts), port, 0, "");
    else
        result = manager->ConnectToSingleIP("127.0.0.1", port, 0, "");
    if (timeoutMs > 0)
        manager->GetPeer().SetTimeoutTime(uint32_t(timeoutMs));
    printf("{\"event\":\"started\",\"result\":%d,\"guid\":\"%s\",\"port\":%d}\n", result,
           manager->GetLocalGUID().c_str(), manager->GetLocalPort());
    fflush(stdout);
    int lastPlayer = -2;
    while (!InputClosed())
    {
        manager->FrameHook(0);
        if (manager->GetPlayerID() != lastPlayer)
        {
            lastPlayer = manager->GetPlayerID();
            printf("{\"event\":\"player\",\"value\":%d}\n", lastPlayer);
            fflush(stdout);
        }
        usleep(2000);
    }
    DestroyObjectNoChecks(manager);
    RuntimeShutdownAtExit();
    return 0;
}
