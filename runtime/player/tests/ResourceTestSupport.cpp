/*
 * Gives each resource test a fresh engine state and lets it see what a load did. SetUp rebuilds
 * the class registry and the persistent manager, a test then writes files of small assets, and an
 * asset loaded from them reports itself in a list shared by the whole process. Log entries are
 * gathered in a similar shared list, behind a mutex, between the begin and the end of a capture.
 * TearDown deletes the live objects before their classes and the manager go.
 */
#include "runtime/player/tests/ResourceTestSupport.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/utility/StartupShutdownHooks.h"
#include "runtime/player/ResourceManager.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/serialize/PathNamePersistentManager.h"
#include "runtime/serialize/tests/StoredBytes.h"
#include "tools/writers/SerializedFileWriter.h"
#include "testing/StandInClasses.h"

#include <mutex>

std::vector<int>& LoadedAssets()
{
    static std::vector<int> loaded;
    return loaded;
}

template<class TransferFunction>
void ResourceTestAsset::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Value, "m_Value");
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(ResourceTestAsset)

std::function<void(ResourceTestAsset&)>& AssetAwakeHook()
{
    static std::function<void(ResourceTestAsset&)> hook;
    return hook;
}

void ResourceTestAsset::AwakeAfterLoad(int)
{
    // The ID is stored before the hook runs, so an asset that the hook destroys is still listed,
    // and nothing here touches the asset afterwards.
    LoadedAssets().push_back(GetInstanceID());
    if (AssetAwakeHook())
        AssetAwakeHook()(*this);
}

namespace
{
// "Mesh" and the other classes of the table stay unregistered: their entries
// stand for classes not built yet.
void RegisterResourceTestClasses()
{
    EditorExtension::RegisterClass();
    // The six entries share one C++ class and differ in the ID given as template argument and in
    // the name.
    AddStandInClass<ResourceTestAsset, kClassTestResourceAsset>(kClassEditorExtension, "TestAsset");
    AddStandInClass<ResourceTestAsset, kClassTestMaterial>(kClassEditorExtension, "Material");
    AddStandInClass<ResourceTestAsset, kClassTestTexture2D>(kClassEditorExtension, "Texture2D");
    AddStandInClass<ResourceTestAsset, kClassTestShader>(kClassEditorExtension, "Shader");
    AddStandInClass<ResourceTestAsset, kClassTestFont>(kClassEditorExtension, "Font");
    AddStandInClass<ResourceTestAsset, kClassTestSprite>(kClassEditorExtension, "Sprite");
}

std::mutex gLogMutex;
std::vector<LoggedEntry> gLogged;

void RecordEntry(const char* text, int, const char*, int line, int mode, int, int)
{
    std::lock_guard<std::mutex> lock(gLogMutex);
    // The handler's text carries the (empty) stack trace after a line break.
    std::string message(text);
    // Text ending in two line breaks loses both. The empty check comes first because back() on an
    // empty string is undefined.
    while (!message.empty() && message.back() == '\n')
        message.pop_back();
    gLogged.push_back(LoggedEntry{message, line, mode});
}

int SilenceConsole(int, const char*, va_list) { return 0; }
} // namespace

void ResourceTest::SetUp()
{
    CleanupAllClasses();
    Object::CleanupRegistry();
    Object::InitializeRegistry();
    RegisterClassCallbacks(kClassTestResourceAsset, RegisterResourceTestClasses, nullptr, nullptr, nullptr);
    RegisterClass_ResourceManager();
    RegisterAllClasses();
    LoadedAssets().clear();
    AssetAwakeHook() = nullptr;
    m_Manager = PathNamePersistentManager::Create();
}

void ResourceTest::TearDown()
{
    // The hook may refer to locals of the test body, which has ended by now, so it goes before
    // anything else is torn down.
    AssetAwakeHook() = nullptr;
    std::vector<Object*> live;
    Object::FindAllDerivedObjectPointers(kClassObject, &live, 0);
    for (Object* object : live)
        Object::DeleteObjectLocked(object);
    CleanupAllClasses();
    PersistentManager::DestroyGlobal();
}

std::string ResourceTest::WriteFixture(const std::string& name, const SerializedFileWriter& writer)
{
    m_Folder.WriteFile(name, writer.Build());
    return m_Folder / name;
}

std::string ResourceTest::WriteAssets(const std::string& name, const std::vector<std::pair<int, ClassID>>& assets)
{
    SerializedFileWriter writer;
    // The pair {5, kClassTestFont} becomes an object with local ID 5, class 128 and the stored
    // value 5.
    for (const auto& [localID, classID] : assets)
        writer.AddObjectBytes(localID, classID, Word((uint32_t)localID));
    return WriteFixture(name, writer);
}

bool ResourceTest::IsLoaded(int instanceID) { return Object::InstanceIDToObjectNoLock(instanceID) != nullptr; }

void ResourceTest::BeginLogCapture()
{
    std::lock_guard<std::mutex> lock(gLogMutex);
    gLogged.clear();
    SetLogEntryHandler(RecordEntry);
    SetConsolePrintHook(SilenceConsole);
}

std::vector<LoggedEntry> ResourceTest::EndLogCapture()
{
    // The handler is taken out before the list is copied. The entries stay in the shared list
    // until the next capture clears it.
    SetLogEntryHandler(nullptr);
    SetConsolePrintHook(nullptr);
    std::lock_guard<std::mutex> lock(gLogMutex);
    return gLogged;
}
