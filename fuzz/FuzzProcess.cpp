// The process start of every fuzz target, as the player starts: main thread
// recorded, allocator router attached, start-up hooks run, then the engine's
// class list registered with its message handlers and component rules.
#include "fuzz/FuzzProcess.h"

#include "runtime/core/files/BaseDirectory.h"
#include "runtime/core/log/Log.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/threads/ThreadID.h"
#include "runtime/core/utility/StartupShutdownHooks.h"
#include "runtime/player/CoreClassList.h"
#include "runtime/scene/gameobject/ComponentRequirements.h"
#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/serialize/ObjectMemoryCopy.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <unistd.h>
#include <vector>

namespace
{
// Set from the --write-seeds argument before WriteFuzzSeeds runs, and empty in a fuzzing run.
std::string gSeedFolder;
std::string gScratchFolder;

// Corrupt inputs make the engine report on every run; the messages are still
// formatted (so that their arguments are checked) but printed only on request.
int QuietConsole(int, const char* format, va_list arguments)
{
    static const bool verbose = getenv("QORTA_FUZZ_LOG") != nullptr;
    char text[1024];
    // Text past 1023 characters is cut, yet vsnprintf still goes through the whole format and its
    // arguments.
    vsnprintf(text, sizeof(text), format, arguments);
    return verbose ? 1 : 0;
}

// Runs at exit(), not after abort(). It removes the entries directly inside the folder and does
// not descend, as rmdir needs the folder empty.
void RemoveScratchFolder()
{
    if (gScratchFolder.empty())
        return;
    if (DIR* folder = opendir(gScratchFolder.c_str()))
    {
        while (dirent* entry = readdir(folder))
            if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
                unlink((gScratchFolder + "/" + entry->d_name).c_str());
        closedir(folder);
    }
    rmdir(gScratchFolder.c_str());
}

void StartEngine()
{
    // Managers read preferences when they wake; a folder that does not exist
    // keeps every run's answers the same and the user's own defaults untouched.
    setenv("QORTA_DEVICE_ROOT", "/nonexistent/qorta-fuzz-device", 1);
    SetCurrentThreadAsMain();
    StartupAttachAllocatorRouter();
    RunStartupHooks();

    Object::InitializeRegistry();
    RegisterCoreClassCallbacks();
    // Sits between the core callbacks and RegisterAllClasses, so a target's extra classes go
    // through the same registration and initialisation as the engine's.
    RegisterFuzzTargetClasses();
    RegisterAllClasses();
    InitializeAllClasses();
    CreateMessageHandlerTable();
    BuildMessageHandlerTable();
    BuildComponentRequirementTable();
    GlobalManagerTable::SetupClassIDs();
    PostInitializeAllClasses();

    // Installed after the class set-up, so messages printed before this point do not pass through
    // QuietConsole.
    SetConsolePrintHook(QuietConsole);
    SetBaseDirectory(ScratchFolder());
}
} // namespace

const std::string& ScratchFolder()
{
    // Created on first use. The name is stored only once mkdtemp has succeeded, so the folder is
    // made and its removal registered a single time.
    if (gScratchFolder.empty())
    {
        const char* temporary = getenv("TMPDIR");
        // An unset or empty TMPDIR falls back to /tmp. mkdtemp overwrites the six X characters in
        // place, which is why it gets the string's writable data.
        std::string pattern = std::string(temporary != nullptr && *temporary != '\0' ? temporary : "/tmp") +
                              "/qorta-fuzz-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
        {
            perror("mkdtemp");
            abort();
        }
        gScratchFolder = pattern;
        atexit(RemoveScratchFolder);
    }
    return gScratchFolder;
}

std::string WriteScratchFile(const std::string& name, const void* data, size_t size)
{
    // Writing the same name again replaces the earlier file, so a target can reuse one name for
    // every input. With size 0 the data pointer is not read and an empty file results.
    std::string path = ScratchFolder() + "/" + name;
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr || (size > 0 && fwrite(data, 1, size, file) != size))
    {
        perror(path.c_str());
        abort();
    }
    fclose(file);
    return path;
}

void FuzzSeeds::Add(const std::string& name, const std::string& bytes)
{
    // The seed folder must already exist, since fopen does not create it. A failure leaves through
    // exit(1), which still removes the scratch folder.
    std::string path = gSeedFolder + "/" + name;
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr || (!bytes.empty() && fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()))
    {
        perror(path.c_str());
        exit(1);
    }
    fclose(file);
}

void DestroyAllGameObjects()
{
    // IDs are collected first and looked up again one by one, because destroying a root also
    // destroys objects later in the list.
    std::vector<int> gameObjects;
    Object::FindAllDerivedObjects(kClassGameObject, &gameObjects, 0);
    for (int instanceID : gameObjects)
    {
        // An earlier hierarchy may have taken this one with it.
        Qorta::GameObject* gameObject = Qorta::AsGameObject(Object::InstanceIDToObjectNoLock(instanceID));
        if (gameObject == nullptr)
            continue;
        Transform* transform = gameObject->FindTransformComponent();
        // Only roots, and objects without a transform, are destroyed directly. For a root A with
        // child B, B is skipped if it comes first and goes with A; if A comes first, B's lookup
        // gives null.
        if (transform == nullptr || transform->GetParent() == nullptr)
            DestroyGameObjectHierarchy(*gameObject);
    }
}

void DestroyAllObjects()
{
    DestroyAllGameObjects();
    // Gathered after the hierarchies are gone, and each ID is looked up again since one
    // destruction may remove another object.
    std::vector<int> rest;
    Object::FindAllDerivedObjects(kClassObject, &rest, 0);
    for (int instanceID : rest)
        if (Object* object = Object::InstanceIDToObjectNoLock(instanceID))
            DestroyObjectNoChecks(object);
}

// Weak, so a target that links a strong definition, as in fuzz/FuzzManaged.cpp, gets that one
// instead.
__attribute__((weak)) void RegisterFuzzTargetClasses() {}

// libFuzzer calls this once before the first input, so the engine is running in both modes. With
// the seed flag the process exits here and no input is run.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartEngine();
    static const char kSeedFlag[] = "--write-seeds=";
    for (int i = 1; i < *argc; ++i)
    {
        // sizeof counts the terminating zero, so 14 characters are compared and skipped:
        // "--write-seeds=out" gives the folder "out".
        if (strncmp((*argv)[i], kSeedFlag, sizeof(kSeedFlag) - 1) == 0)
        {
            gSeedFolder = (*argv)[i] + sizeof(kSeedFlag) - 1;
            WriteFuzzSeeds();
            DestroyAllObjects();
            exit(0);
        }
    }
    return 0;
}

std::string StoredObjectSeed(Object& object, uint8_t selector, uint32_t transferFlags)
{
    // The temporary array is copied into the string, so the seed does not depend on it after the
    // return. The selector comes first, where a one-byte Take on a FuzzInput reads it.
    DynamicArray<UInt8> bytes(kMemTempAlloc);
    WriteObjectToMemory(object, bytes, transferFlags);
    std::string seed(1, (char)selector);
    seed.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return seed;
}
