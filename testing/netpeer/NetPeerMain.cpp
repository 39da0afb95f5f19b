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
//   ... [--managed FOLDER] [--view 2]: also the managed runtime with the scripts of
//       FOLDER/NetPeerScripts.dll; every other input line goes to their
//       Commands.Run, and the engine's log lines are printed as "log" events;
//       --view 2 makes the scripts' networked object before the session;
//       "register" makes their "prefab" object the prefab of GUID 1 2 3 4.
#include "runtime/core/utility/RuntimeStartup.h"
#include "runtime/core/files/BaseDirectory.h"
#include "runtime/core/log/Log.h"
#include "runtime/network/NetworkManager.h"
#include "runtime/scene/input/InputManager.h"
#include "runtime/scene/time/TimeManager.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/ScriptingInvocation.h"
#include "runtime/scripting/ScriptingRuntime.h"
#include "runtime/scripting/ScriptingGlue.h"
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

void PrintLog(const char* fullText, int, const char*, int, int, int, int)
{
    std::string text;
    for (const char* c = fullText; *c != 0; ++c)
        if (*c == '"' || *c == '\\')
            text += '\'';
        else if (*c != '\n')
            text += *c;
    printf("{\"event\":\"log\",\"text\":\"%s\"}\n", text.c_str());
    fflush(stdout);
}

// The managed runtime over the folder, with the peer's scripts loaded as
// the player loads its script assemblies.
MonoManager* StartManaged(const std::string& folder)
{
    ScriptingHostInstallation installation = GetScriptingHostInstallation();
    SetScriptingHostInstallation(installation);
    if (!InitializeScriptingRuntime({folder.c_str(), installation.classLibraryDirectory}, folder.c_str()))
        return nullptr;
    size_t slash = folder.rfind('/');
    SetBaseDirectory(slash == std::string::npos ? EngineString(".") : EngineString(folder.substr(0, slash).c_str()));
    auto* mono = static_cast<MonoManager*>(Object::CreateByClassID(kClassMonoManager, 0, kMemScriptManager, 0));
    mono->SetAssemblyNames({"QortaEngine.dll", "", "NetPeerScripts.dll"});
    if (mono->ReloadAssembly() != kReloadSucceeded || mono->GetImage(2) == nullptr)
        return nullptr;
    return mono;
}

void RunManagedCommand(MonoManager& mono, const std::string& line)
{
    MonoClass* commands = ScriptClassFromName(mono.GetImage(2), "NetPeer", "Commands");
    if (commands == nullptr)
        return;
    ScriptingInvocation call(commands, "Run");
    call.arguments.PushString(line.c_str());
    call.Call();
}

// "NAME BITS HEX": a call with exactly those argument bits to the server,
// as a hostile client would send it.
void SendRawCall(NetworkManager& manager, const std::string& rest)
{
    char name[128] = {0}, hex[8192] = {0};
    unsigned bits = 0;
    if (sscanf(rest.c_str(), "%127s %u %8191s", name, &bits, hex) < 2)
        return;
    std::vector<uint8_t> bytes;
    for (size_t i = 0; hex[i] != 0 && hex[i + 1] != 0; i += 2)
    {
        char pair[3] = {hex[i], hex[i + 1], 0};
        bytes.push_back(uint8_t(strtoul(pair, nullptr, 16)));
    }
    bytes.resize((bits + 7) / 8, 0);
    qnet::BitStream stream;
    stream.WriteBits(bytes.data(), bits, false);
    uint64_t now = qnet::GetTimeMS();
    bool sent = manager.GetPeer().CallRpc(name, &stream, qnet::kHighPriority, qnet::kReliableOrdered, 0,
                                          manager.GetServerAddress(), false, &now);
    printf("{\"event\":\"raw\",\"sent\":%d}\n", sent ? 1 : 0);
    fflush(stdout);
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
    std::string hosts, managedFolder;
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
        else if (option == "--managed")
            managedFolder = argv[i + 1];
    }
    RuntimeStartupOnce();
    if (withView != 0 || !managedFolder.empty())
    {
        Object::InitializeRegistry();
        if (!managedFolder.empty())
            RegisterClassCallbacks(kClassMonoManager, MonoManager::RegisterClass, nullptr, nullptr, nullptr);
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
    MonoManager* mono = nullptr;
    if (!managedFolder.empty())
    {
        auto* time = static_cast<GameManager*>(Object::CreateByClassID(kClassTimeManager, 0, kMemBaseObject, 0));
        SetGlobalManagerSlot(kTimeManagerSlot, time);
        auto* input = static_cast<GameManager*>(Object::CreateByClassID(kClassInputManager, 0, kMemBaseObject, 0));
        SetGlobalManagerSlot(kInputManagerSlot, input);
        mono = StartManaged(managedFolder);
        if (mono == nullptr)
        {
            printf("{\"event\":\"managed\",\"result\":-1}\n");
            fflush(stdout);
            return 1;
        }
        SetLogEntryHandler(PrintLog);
        // The networked object exists before the session, as a scene's would:
        // a late joiner's buffered calls find it.
        if (withView == 2)
            RunManagedCommand(*mono, "view");
    }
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
    if (withView == 1)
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
            else if (line == "send")
            {
                manager->SendStates();
                printf("{\"event\":\"passed\"}\n");
                fflush(stdout);
            }
            else if (line == "register")
            {
                // The scripts' "prefab" object becomes the prefab of GUID 1 2 3 4.
                std::vector<Object*> objects;
                Object::FindAllDerivedObjectPointers(kClassGameObject, &objects, 0);
                for (Object* object : objects)
                    if (strcmp(object->GetObjectName(), "prefab") == 0)
                    {
                        NetworkAssetGUID guid;
                        guid.data[0] = 1;
                        guid.data[1] = 2;
                        guid.data[2] = 3;
                        guid.data[3] = 4;
                        manager->GetAssetToPrefab()[guid] = PPtr<Qorta::GameObject>(Qorta::AsGameObject(object));
                    }
                manager->AwakeAfterLoad(0);
                printf("{\"event\":\"registered\",\"count\":%d}\n", int(manager->GetAssetToPrefab().size()));
                fflush(stdout);
            }
            else if (line.rfind("raw ", 0) == 0)
                SendRawCall(*manager, line.substr(4));
            else if (mono != nullptr)
                RunManagedCommand(*mono, line);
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
    SetLogEntryHandler(nullptr);
    DestroyObjectNoChecks(manager);
    RuntimeShutdownAtExit();
    return 0;
}
