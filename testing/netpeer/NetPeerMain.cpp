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
//   ... [--view 1]: the engine's classes are set up and both roles make a game
//       object with a transform observed by a network view (scene identifier
//       1); a server takes "move X Y Z" lines (moves it and runs a send pass,
//       then prints "moved"), a client prints the view's position whenever it
//       changes.
#include "runtime/core/utility/RuntimeStartup.h"
#include "runtime/network/NetworkManager.h"
#include "runtime/network/NetworkView.h"
#include "runtime/player/PlayerStartup.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"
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

// Reads what standard input holds; false once it is closed. Whole lines go
// to `lines`.
bool ReadInput(std::string& pending, std::vector<std::string>& lines)
{
    pollfd input{0, POLLIN, 0};
    if (poll(&input, 1, 0) <= 0)
        return true;
    char buffer[256];
    ssize_t got = read(0, buffer, sizeof(buffer));
    if (got <= 0)
        return false;
    pending.append(buffer, size_t(got));
    size_t end;
    while ((end = pending.find('\n')) != std::string::npos)
    {
        lines.push_back(pending.substr(0, end));
        pending.erase(0, end + 1);
    }
    return true;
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
    int port = 0, connections = 32, timeoutMs = 0, proxy = 0, facilitator = 0, withView = 0;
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
        else if (option == "--view")
            withView = atoi(argv[i + 1]);
    }
    RuntimeStartupOnce();
    if (withView != 0)
    {
        Object::InitializeRegistry();
        InitializeEngine();
        PostInitializeAllClasses();
        BuildMessageHandlerTable();
    }
    if (Object::FindClassRecord(kClassNetworkManager) == nullptr)
        NetworkManager::RegisterClass();
    SetNetworkScriptMessageSink(PrintMessage);
    auto* manager = static_cast<NetworkManager*>(
        Object::CreateByClassID(kClassNetworkManager, 0, kMemBaseObject, kCreateObjectDefault));
    SetGlobalManagerSlot(kNetworkManagerSlot, manager);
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
    Transform* moved = nullptr;
    if (withView != 0)
    {
        Qorta::GameObject* object = NewGameObjectWithComponents("networked", "Transform", "NetworkView", nullptr);
        auto* view = static_cast<NetworkView*>(object->FindComponentExactClass(kClassNetworkView));
        view->SetViewID(NetworkViewID::MakeSceneID(1));
        moved = static_cast<Transform*>(object->FindComponentDerivedFrom(kClassTransform));
    }
    Vector3f lastPosition(0.0f, 0.0f, 0.0f);
    int lastPlayer = -2;
    std::string pending;
    std::vector<std::string> lines;
    while (ReadInput(pending, lines))
    {
        for (const std::string& line : lines)
        {
            float x = 0, y = 0, z = 0;
            if (moved != nullptr && sscanf(line.c_str(), "move %f %f %f", &x, &y, &z) == 3)
            {
                moved->SetLocalPosition(Vector3f(x, y, z));
                manager->SendStates();
                printf("{\"event\":\"moved\"}\n");
                fflush(stdout);
            }
        }
        lines.clear();
        manager->FrameHook(0);
        if (moved != nullptr && role != "server" && !(moved->GetLocalPosition() == lastPosition))
        {
            lastPosition = moved->GetLocalPosition();
            printf("{\"event\":\"position\",\"x\":%.9g,\"y\":%.9g,\"z\":%.9g}\n", lastPosition.x,
                   lastPosition.y, lastPosition.z);
            fflush(stdout);
        }
        if (manager->GetPlayerID() != lastPlayer)
        {
            lastPlayer = manager->GetPlayerID();
            printf("{\"event\":\"player\",\"value\":%d}\n", lastPlayer);
            fflush(stdout);
        }
        usleep(2000);
    }
    SetGlobalManagerSlot(kNetworkManagerSlot, nullptr);
    DestroyObjectNoChecks(manager);
    RuntimeShutdownAtExit();
    return 0;
}
