// Internal calls with the engine's value types by value, by reference and as
// results, and internal calls that raise managed exceptions from native frames.
#include "managed/host/TestInternalCalls.h"

#include "managed/host/HeldConsole.h"

#include "Classes/Qorta/WWWConnection.h"
#include "platform/ios/DeviceReachability.h"
#include "platform/ios/DeviceRunLoop.h"
#include "platform/ios/DeviceURLConnection.h"
#include "runtime/ios/iPhoneWWW.h"
#include "runtime/serialize/AssetBundle.h"
#include "testing/PeerProcess.h"
#include "testing/WebContainerWriter.h"

#include "platform/ios/DeviceContainer.h"
#include "runtime/audio/AudioClassIDs.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioSampleConversion.h"
#include "platform/audio/AudioKitSound.h"
#include "runtime/bindings/AsyncOperationBindings.h"
#include "runtime/bindings/BindingsRegistrations.h"
#include "runtime/bindings/WWWBindings.h"
#include "runtime/core/files/BaseDirectory.h"
#include "runtime/core/files/DirectoryUtility.h"
#include "runtime/core/log/Log.h"
#include "runtime/core/threads/Thread.h"
#include "runtime/core/utility/PathUtility.h"
#include "runtime/ios/EngineScreenEntries.h"
#include "runtime/ios/IosRegistrations.h"
#include "runtime/ios/TouchInput.h"
#include "runtime/player/BuiltinResources.h"
#include "runtime/player/PlayerLoop.h"
#include "runtime/player/ResourceManager.h"
#include "runtime/player/ScreenshotCapture.h"
#include "runtime/scene/authorization/UserAuthorization.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/input/InputManager.h"
#include "runtime/scene/input/KeyNames.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/AsyncOperation.h"
#include "runtime/scripting/Coroutine.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/MonoBehaviour.h"
#include "runtime/scripting/MonoScript.h"
#include "runtime/scripting/ScriptingConversions.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/TextAsset.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/gfx/ScreenManager.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/text/Font.h"

#include <fstream>
#include <iterator>
#include "runtime/scripting/ScriptingRegistrations.h"
#include "runtime/serialize/BuildSettings.h"
#include "runtime/serialize/PathNamePersistentManager.h"
#include "runtime/serialize/PersistentManager.h"
#include "runtime/serialize/SharedBundleCache.h"
#include "tools/writers/SerializedFileWriter.h"
#include "testing/TestWWWBackend.h"

#include <atomic>
#include <cstdarg>
#include <algorithm>
#include <cstring>
#include <cstdio>
#include <unistd.h>
#include <string>
#include <vector>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

BuildSettings& TestBuildSettings()
{
    BuildSettings* build = BuildSettingsInstance();
    if (build == nullptr)
    {
        build = static_cast<BuildSettings*>(Object::CreateByClassID(kClassBuildSettings, 0, kMemBaseObject, 0));
        SetGlobalManagerSlot(kBuildSettingsSlot, build);
    }
    return *build;
}

namespace
{
struct Vector3f { float x, y, z; };
struct Quaternionf { float x, y, z, w; };
struct Matrix4x4f { float m[16]; };
struct Ray { Vector3f origin, direction; };
struct AABB { Vector3f center, extents; };

int gDestructorRuns = 0;

// Stands for the native state an internal call holds when it raises.
struct ScopedNativeWork
{
    ~ScopedNativeWork() { ++gDestructorRuns; }
};

Vector3f ScaleVector3(Vector3f v, float factor) { return {v.x * factor, v.y * factor, v.z * factor}; }
void ScaleVector3Ref(Vector3f* v, float factor) { *v = ScaleVector3(*v, factor); }
Quaternionf ConjugateQuaternion(Quaternionf q) { return {-q.x, -q.y, -q.z, q.w}; }

Matrix4x4f TransposeMatrix(Matrix4x4f m)
{
    Matrix4x4f t;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            t.m[column * 4 + row] = m.m[row * 4 + column];
    return t;
}

void TransposeMatrixOut(const Matrix4x4f* m, Matrix4x4f* result) { *result = TransposeMatrix(*m); }

Ray ReverseRay(Ray r, int tag, float scale)
{
    r.origin.x += (float)tag;
    r.direction = ScaleVector3(r.direction, -scale);
    return r;
}

AABB GrowBounds(AABB b, Vector3f amount)
{
    b.extents = {b.extents.x + amount.x, b.extents.y + amount.y, b.extents.z + amount.z};
    return b;
}

void RaiseArgument(MonoString* message)
{
    ScopedNativeWork work;
    EngineString text = ScriptStringToUTF8String(message);
    SCRIPTINGAPI_RAISE_AND_RETURN(ThrowArgumentException("%s", text.c_str()));
}

// A message that expands past the exception buffer.
void RaiseLongArgument(int length)
{
    SCRIPTINGAPI_RAISE_AND_RETURN(ThrowArgumentException("%*s", length, "x"));
}

void RaiseNullReference()
{
    ScopedNativeWork work;
    SCRIPTINGAPI_NULL_CHECK_OR_RETURN(nullptr);
}

void RaiseQorta(MonoString* message)
{
    EngineString text = ScriptStringToUTF8String(message);
    SCRIPTINGAPI_RAISE_AND_RETURN(ThrowQortaException("%s", text.c_str()));
}

// A binding with a result: the raise leaves with the given value and the code
// after it never runs (it would count a second time).
int gCallsPastTheRaise = 0;

int IndexOrRaise(int index, int count)
{
    if (index < 0 || index >= count)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowIndexOutOfRangeException("index %d outside 0..%d", index, count - 1), -1);
    ++gCallsPastTheRaise;
    return index;
}

// The native object behind a managed wrapper: null when the wrapper is gone.
int NativeLengthOrRaise(MonoString* text)
{
    SCRIPTINGAPI_NULL_CHECK_OR_RETURN(text, 0);
    ++gCallsPastTheRaise;
    return mono_string_length(text);
}

int CallsPastTheRaise() { return gCallsPastTheRaise; }

// What the log said between the two calls, one message a line: managed tests
// check messages that internal calls log.
std::string gCapturedLog;

void CaptureLogMessage(int, const char* format, va_list arguments)
{
    char text[1024];
    vsnprintf(text, sizeof(text), format, arguments);
    gCapturedLog += text;
}

void StartLogCapture()
{
    gCapturedLog.clear();
    // A test that failed between start and stop left its listener behind:
    // one listener, so later captures see each line once.
    RemoveLogListener(CaptureLogMessage);
    AddLogListener(CaptureLogMessage);
}

MonoString* StopLogCapture()
{
    RemoveLogListener(CaptureLogMessage);
    return ScriptStringNewUTF8(gCapturedLog.c_str());
}

// What reached the console between the two calls: the log's own printing,
// and what the engine prints where logging would be dropped.
std::string gCapturedConsole;

int CaptureConsolePrint(int, const char* format, va_list arguments)
{
    gCapturedConsole += FormatConsoleText(format, arguments);
    return 0;
}

void StartConsoleCapture()
{
    gCapturedConsole.clear();
    SetConsolePrintHook(CaptureConsolePrint);
}

MonoString* StopConsoleCapture()
{
    SetConsolePrintHook(HeldConsoleHook());
    return ScriptStringNewUTF8(gCapturedConsole.c_str());
}

// The screens the display manager reports, all connected. A screen's surface
// is derived from its handle h: h x 2h pixels, colour buffer h + 1, depth
// buffer h + 2.
std::vector<void*> gScreens;

const DisplayListSlots kTestScreens = {
    [] { return int(gScreens.size()); },
    [](int index) { return gScreens[size_t(index)]; },
    [](void*) { return true; },
};

const DisplayBindingSlots kTestSurfaces = {
    [](void* display, int* width, int* height) {
        *width = int(intptr_t(display));
        *height = 2 * int(intptr_t(display));
    },
    [](void* display, void** color, void** depth) {
        *color = static_cast<char*>(display) + 1;
        *depth = static_cast<char*>(display) + 2;
    },
    nullptr,
};

// What the host had before the first rebuild, put back by RestoreDisplays.
bool gScreensReplaced = false;
DisplayListSlots gHostScreens;
DisplayBindingSlots gHostSurfaces;

// The display manager's update after screens came or went.
void RebuildDisplays(MonoArray* handles)
{
    if (!gScreensReplaced)
    {
        gHostScreens = Registered<DisplayListSlots>();
        gHostSurfaces = Registered<DisplayBindingSlots>();
        gScreensReplaced = true;
    }
    gScreens.clear();
    for (int i = 0; i < ScriptArrayLength(handles); ++i)
        gScreens.push_back(*static_cast<void**>(ScriptArrayElementAddress(handles, i, sizeof(void*))));
    Registered<DisplayListSlots>() = kTestScreens;
    Registered<DisplayBindingSlots>() = kTestSurfaces;
    UpdateDisplayList();
}

// The host's own screens again, as a test that rebuilt the list found them:
// later tests map touches and draw through those.
void RestoreDisplays()
{
    if (!gScreensReplaced)
        return;
    Registered<DisplayListSlots>() = gHostScreens;
    Registered<DisplayBindingSlots>() = gHostSurfaces;
    gScreensReplaced = false;
    gScreens.clear();
    UpdateDisplayList();
}

// A build of two scenes, "Main" (the main data, never loaded here) and the
// named one, stored as level file 0 in the test's Data folder: one game object
// called "<name> root" with its Transform. The player's persistent manager
// and build settings are made on first use.
void AddLevelToBuild(MonoString* name)
{
    const EngineString levelName = ScriptStringToUTF8String(name);
    if (PersistentManagerPointer() == nullptr)
        PathNamePersistentManager::Create();
    BuildSettings* build = &TestBuildSettings();
    build->m_Levels = {"Assets/Scenes/Main.scene", "Assets/Scenes/" + levelName + ".scene"};
    build->AwakeAfterLoad(0);

    const EngineString rootName = levelName + " root";
    Qorta::GameObject* root = NewGameObjectWithComponents(rootName.c_str(), "Transform", nullptr);
    SerializedFileWriter writer;
    writer.AddObject(1, *root);
    writer.AddObject(2, *root->ComponentAtIndex(0));
    const std::string bytes = writer.Build();
    DestroyGameObjectHierarchy(*root);
    const EngineString path = BaseDirectory() + "/" + build->LevelFileName(1);
    if (FILE* file = fopen(path.c_str(), "wb"))
    {
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    }
}

// The shell's URL opening, recorded: each URL followed by a line break.
std::string gOpenedUrls;

bool RecordOpenedUrl(const char* url)
{
    gOpenedUrls += url;
    gOpenedUrls += "\n";
    return true;
}

void RecordOpenedUrls(bool record)
{
    gOpenedUrls.clear();
    Registered<ApplicationBindingSlots>().OpenURL = record ? RecordOpenedUrl : nullptr;
}

MonoString* OpenedUrls() { return ScriptStringNewUTF8(gOpenedUrls.c_str()); }

MonoString* PendingScreenshot() { return ScriptStringNewUTF8(PendingScreenshotPath()); }

int DestructorRuns() { return gDestructorRuns; }

double gClock = 0.0;

void AdvanceClock(double seconds) { gClock += seconds; }

// One frame of the player loop, as the display link runs it, then a turn of
// the main run loop (where the device's URL connections report), as the
// player's host turns it after every frame.
bool RunFrame()
{
    bool running = PlayerLoop();
    DeviceRunLoop::RunOneTurn();
    return running;
}

// Waits at most the time for work on the main run loop, then runs one turn;
// the number of items run.
int TurnRunLoop(double seconds)
{
    DeviceRunLoop::WaitForWork(seconds);
    return int(DeviceRunLoop::RunOneTurn());
}
int FrameCount() { return GetPlayerFrameCount(); }

// A new active game object with a Transform and a script component of the
// given class, added as scripts add components: the managed behaviour.
MonoObject* AddScriptObject(MonoString* name, MonoReflectionType* type)
{
    EngineString objectName = ScriptStringToUTF8String(name);
    Qorta::GameObject* gameObject = NewGameObjectWithComponents(objectName.c_str(), "Transform", nullptr);
    MonoClass* klass = ScriptClassFromType(mono_reflection_type_get_type(type));
    EngineString error;
    Object* added = AddComponentByClassID(*gameObject, kClassMonoBehaviour, reinterpret_cast<ScriptingClass*>(klass), &error);
    if (added == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowArgumentException("%s", error.c_str()), nullptr);
    return GetOrCreateManagedWrapper(added);
}

// An asynchronous operation that the tests finish; the managed
// QortaEngine.Tests.TestOperation holds it in its field m_Ptr.
class TestOperation : public AsyncOperation
{
public:
    void Complete()
    {
        MarkDone();
        Completion().Invoke();
    }
};


// A web request that the tests finish: a download of the test back end, so
// that a coroutine waits for it through the engine's own completion poll.
void* FieldPointer(MonoObject* object, const char* name)
{
    MonoClassField* field = ScriptClassGetFieldFromName(ScriptObjectGetClass(object), name);
    return *reinterpret_cast<void**>(reinterpret_cast<char*>(object) + ScriptFieldGetOffset(field));
}

bool IsTestClass(MonoObject* object, const char* name)
{
    MonoClass* klass = ScriptObjectGetClass(object);
    return strcmp(ScriptClassGetName(klass), name) == 0 && strcmp(ScriptClassGetNamespace(klass), "QortaEngine.Tests") == 0;
}

bool IsTestRequest(MonoObject* yielded, void** request)
{
    if (!IsTestClass(yielded, "TestRequest"))
        return false;
    *request = FieldPointer(yielded, "m_Ptr");
    return true;
}

AsyncOperation* TestOperationOf(MonoObject* yielded)
{
    return IsTestClass(yielded, "TestOperation") ? static_cast<AsyncOperation*>(FieldPointer(yielded, "m_Ptr")) : nullptr;
}

void* NewRequest() { return new TestWWWBackend("test://request"); }
void FinishRequest(void* request) { static_cast<TestWWWBackend*>(request)->DeliverNow(std::string(), 1); }
void DeleteRequest(void* request) { static_cast<WWW*>(request)->DropReference(); }

// The test kinds first; whatever else a coroutine yields is the engine's to answer.
bool IsRequestOfYield(MonoObject* yielded, void** request)
{
    return IsTestRequest(yielded, request) || EngineCoroutineYieldSlots().isRequest(yielded, request);
}

AsyncOperation* OperationOfYield(MonoObject* yielded);

void* NewOperation() { return new TestOperation(); }
void CompleteOperation(void* operation) { static_cast<TestOperation*>(operation)->Complete(); }
int OperationReferences(void* operation) { return static_cast<AsyncOperation*>(operation)->ReferenceCount(); }
bool OperationHasCallback(void* operation) { return static_cast<AsyncOperation*>(operation)->Completion().callback != nullptr; }
void DropOperation(void* operation) { static_cast<AsyncOperation*>(operation)->DropReference(); }

int LiveCoroutines() { return LiveCoroutineRecordCount(); }

// Game objects and transforms below the game object (itself left out) that
// have a managed wrapper: what a walk through them from scripts leaves behind.
int CountWrappedBelow(Qorta::GameObject& gameObject)
{
    int count = 0;
    Transform* transform = gameObject.FindTransformComponent();
    for (int i = 0; transform != nullptr && i < transform->GetChildrenCount(); ++i)
    {
        Transform* child = transform->ChildAt(i);
        Qorta::GameObject* childObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
        if (childObject == nullptr)
            continue;
        count += (child->GetManagedWrapper() != nullptr ? 1 : 0) + (childObject->GetManagedWrapper() != nullptr ? 1 : 0);
        count += CountWrappedBelow(*childObject);
    }
    return count;
}

int WrappedObjectsBelow(MonoObject* root)
{
    Qorta::GameObject* gameObject =
        root != nullptr ? Qorta::AsGameObject(static_cast<Object*>(ScriptObjectCachedPtr(root))) : nullptr;
    return gameObject != nullptr ? CountWrappedBelow(*gameObject) : -1;
}
int PendingCoroutineReleases() { return PendingCoroutineReleaseCount(); }
bool CoroutineReleaseQueued(void* record) { return IsCoroutineReleaseQueued(static_cast<Coroutine*>(record)); }

// The build's resources as the tests fill them: a manager in its slot made
// on first use, and objects added under a path. The persistent manager comes
// with them, as a player always has one: an asynchronous load reads through it.
ResourceManager& TestResources()
{
    if (PersistentManagerPointer() == nullptr)
        PathNamePersistentManager::Create();
    if (ResourceManager* manager = ResourceManagerInstance())
        return *manager;
    ResourceManager* manager = static_cast<ResourceManager*>(
        Object::CreateByClassID(kClassResourceManager, 0, kMemManager, kCreateObjectDefault));
    SetGlobalManagerSlot(kResourceManagerSlot, manager);
    return *manager;
}

// The stored keys are lower case, as the player's data has them.
EngineString ResourceKey(MonoString* path) { return ToLowerAsciiCopy(ScriptStringToUTF8String(path)); }

// A prefab among the build's resources, as a build stores one: a game object
// that belongs to no scene (persistent, so never active in the hierarchy and
// never awake), self-active, with a Transform and one component of each
// script class, found by Resources.Load under the path. The test sets the
// scripts' fields on the object returned; a clone wakes as instantiated
// objects do. The resource manager is made on first use.
MonoObject* AddResourcePrefab(MonoString* path, MonoArray* scriptTypes)
{
    const EngineString resourcePath = ScriptStringToUTF8String(path);
    Qorta::GameObject* prefab = NewGameObjectWithFlagsAndComponents(resourcePath.c_str(), false, 0, "Transform", nullptr);
    Object::SetPersistentFlag(prefab, true);
    Object::SetPersistentFlag(prefab->ComponentAtIndex(0), true);
    prefab->Activate();
    for (int i = 0; i < ScriptArrayLength(scriptTypes); ++i)
    {
        MonoReflectionType* type = *static_cast<MonoReflectionType**>(ScriptArrayElementAddress(scriptTypes, i, sizeof(void*)));
        MonoClass* klass = ScriptClassFromType(mono_reflection_type_get_type(type));
        EngineString error;
        Object* added = AddComponentByClassID(*prefab, kClassMonoBehaviour, reinterpret_cast<ScriptingClass*>(klass), &error);
        if (added == nullptr)
            SCRIPTINGAPI_RAISE_AND_RETURN(ThrowArgumentException("%s", error.c_str()), nullptr);
        Object::SetPersistentFlag(added, true);
    }
    TestResources().AddResource(ResourceKey(path), prefab->GetInstanceID());
    return GetOrCreateManagedWrapper(prefab);
}

// The build without resources again: every later load by path finds nothing.
void ClearResources()
{
    if (ResourceManager* manager = ResourceManagerInstance())
    {
        SetGlobalManagerSlot(kResourceManagerSlot, nullptr);
        DestroyObjectNoChecks(manager);
    }
}

// The builtin resource of the MonoBehaviour class under the name, made live
// (stored, no file behind it) under the ID the builtin table gives it, with
// an instance of the script class: the shape of the builtin GUI skin. The
// table is filled on first use; a later call gives the object already live.
MonoObject* AddBuiltinScriptResource(MonoString* name, MonoReflectionType* type)
{
    if (PersistentManagerPointer() == nullptr)
        PathNamePersistentManager::Create();
    InitializeBuiltinResources();
    const EngineString fileName = ScriptStringToUTF8String(name);
    const BuiltinResources::Entry* entry = BuiltinResourcesInstance().Find(kClassMonoBehaviour, fileName.c_str());
    if (entry == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowArgumentException("no builtin script resource %s", fileName.c_str()), nullptr);
    if (Object* live = Object::InstanceIDToObjectLocked(entry->instanceID))
        return GetOrCreateManagedWrapper(live);
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(
        Object::CreateByClassID(kClassMonoBehaviour, entry->instanceID, kMemBaseObject, kCreateObjectDefault));
    Object::SetPersistentFlag(behaviour, true);
    behaviour->SetScriptFromClass(ScriptClassFromType(mono_reflection_type_get_type(type)), nullptr);
    return behaviour->GetInstance();
}

// The builtin table empty again, as before the first AddBuiltinScriptResource:
// with it filled, every later GUI draw would look for the engine's resource
// file, which the host has not.
void EmptyBuiltinResources()
{
    DestroyBuiltinResourceTables();
    CreateBuiltinResourceTables();
}

// The platform the tests play, the engine's answers (code 8, no web player)
// until a test picks another: the serializer's platform rules are tested
// through these, never through switches of its own.
const int kHostPlatformCode = 8;
int gPlatformCode = kHostPlatformCode;
bool gWebPlayer = false;

int AnswerPlatform() { return gPlatformCode; }
MonoBoolean AnswerWebPlayer() { return gWebPlayer ? 1 : 0; }

// A negative code restores the host's.
void SetPlatform(int code, MonoBoolean webPlayer)
{
    gPlatformCode = code >= 0 ? code : kHostPlatformCode;
    gWebPlayer = webPlayer != 0;
}

void AddResource(MonoString* path, MonoObject* object)
{
    TestResources().AddResource(ResourceKey(path), ScriptObjectInstanceIDField(object));
}

// A new text asset holding every byte given, added under the path.
MonoObject* AddTextResource(MonoString* path, MonoArray* bytes)
{
    TextAsset* asset = static_cast<TextAsset*>(
        Object::CreateByClassID(kClassTextAsset, 0, kMemTextAsset, kCreateObjectDefault));
    int count = ScriptArrayLength(bytes);
    const char* data = count > 0 ? static_cast<const char*>(ScriptArrayElementAddress(bytes, 0, 1)) : "";
    asset->SetScriptRaw(EngineString(data, count));
    asset->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    TestResources().AddResource(ResourceKey(path), asset->GetInstanceID());
    return GetOrCreateManagedWrapper(asset);
}

// The device folders move under root (empty: back to the default) and the
// bundle cache is set up again there on its next use; the old root is returned.
MonoString* UseDeviceRoot(MonoString* root)
{
    std::string previous = DeviceContainer::Root();
    DestroySharedBundleCache();
    DeviceContainer::SetRoot(std::string(ScriptStringToUTF8String(root).c_str()));
    return ScriptStringNewUTF8(previous.c_str());
}

// An entry of the URL's version in the current cache, as a finished cached
// download leaves it: one file and its record, registered with the cache.
bool AddCachedEntry(MonoString* url, int version)
{
    EngineString text = ScriptStringToUTF8String(url);
    BundleCache& cache = SharedBundleCacheInstance().Current();
    cache.WaitForScan();
    EngineString folder = cache.PathInCache(BundleCache::EntryName(std::string_view(text.c_str(), text.size()), version), true);
    if (folder.empty())
        return false;
    FILE* file = std::fopen(JoinPath(folder, "data").c_str(), "wb");
    if (file == nullptr)
        return false;
    bool written = std::fwrite("bundle", 1, 6, file) == 6;
    written = std::fclose(file) == 0 && written;
    size_t record = BundleCache::WriteInfoNow(folder, {"data"});
    if (!written || record == 0)
        return false;
    cache.AddEntry(folder, uint32_t(6 + record));
    return true;
}

// The test back end as the network factory: each request is a download that
// the tests answer (bytes, response headers, failure). The host keeps one
// reference of the newest download so that it can be answered after the
// script let go of it.
class ScriptedDownload : public TestWWWBackend
{
public:
    using TestWWWBackend::TestWWWBackend;
    ~ScriptedDownload() override { --Live(); }
    std::string GetResponseHeaders() override { return m_ResponseHeaders; }
    void SetResponseHeaders(const std::string& headers) { m_ResponseHeaders = headers; }
    // A count of bytes received larger than a test can send (past 2 GiB).
    size_t GetPartialSize() override { return m_ClaimedSize != 0 ? m_ClaimedSize : TestWWWBackend::GetPartialSize(); }
    size_t GetSize() override { return m_ClaimedSize != 0 ? m_ClaimedSize : TestWWWBackend::GetSize(); }
    void ClaimSize(size_t bytes) { m_ClaimedSize = bytes; }
    // Deleted on the finalizer thread too.
    static std::atomic<int>& Live()
    {
        static std::atomic<int> live{0};
        return live;
    }

private:
    std::string m_ResponseHeaders;
    size_t m_ClaimedSize = 0;
};

ScriptedDownload* gLastDownload = nullptr;
std::string gLastPostData;
int gLastPostLength = -1;

void ReleaseLastDownload()
{
    if (gLastDownload != nullptr)
        gLastDownload->DropReference();
    gLastDownload = nullptr;
}

WWW* CreateScriptedDownload(const char* url, const void* postData, int postLength, const WWWHeaders& headers, bool cached,
                            int cacheVersion, uint32_t expectedCrc)
{
    TestWWWBackend::LastHeaders() = headers;
    gLastPostLength = postLength;
    gLastPostData.assign(postLength > 0 ? static_cast<const char*>(postData) : "", postLength > 0 ? size_t(postLength) : 0);
    ReleaseLastDownload();
    ++ScriptedDownload::Live();
    gLastDownload = new ScriptedDownload(url, cached, cacheVersion, expectedCrc);
    gLastDownload->AddReference();
    return gLastDownload;
}

// On: every request is a scripted download; off: no back end at all.
void UseScriptedDownloads(bool on)
{
    ReleaseLastDownload();
    SetWWWBackendFactory(on ? CreateScriptedDownload : nullptr);
}

// Bytes for the newest download; finish ends it with the response headers given.
void AnswerLastDownload(MonoArray* bytes, MonoString* responseHeaders, bool finish)
{
    if (gLastDownload == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowArgumentException("no download was requested"));
    const int count = bytes != nullptr ? ScriptArrayLength(bytes) : 0;
    std::string data(count > 0 ? static_cast<const char*>(ScriptArrayElementAddress(bytes, 0, 1)) : "", size_t(count));
    EngineString headers = ScriptStringToUTF8String(responseHeaders);
    gLastDownload->SetResponseHeaders(std::string(headers.c_str(), headers.size()));
    gLastDownload->DeliverNow(data, finish ? 1 : 0);
}

// The newest download reads as holding this many bytes from now on.
void ClaimLastDownloadSize(int64_t bytes)
{
    if (gLastDownload == nullptr || bytes < 0)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowArgumentException("no download was requested, or a negative size"));
    gLastDownload->ClaimSize(size_t(bytes));
}

void FailLastDownload(MonoString* error)
{
    if (gLastDownload == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowArgumentException("no download was requested"));
    EngineString text = ScriptStringToUTF8String(error);
    gLastDownload->SetError(std::string(text.c_str(), text.size()));
    gLastDownload->DeliverNow(std::string(), 1);
}

// The newest request's headers, "Name: value" a line in the map's order.
MonoString* LastRequestHeaders()
{
    std::string lines;
    for (const auto& [name, value] : TestWWWBackend::LastHeaders())
        lines += name + ": " + value + "\n";
    return ScriptStringNewUTF8(lines.c_str());
}

// Null when the request had no post data.
MonoArray* LastPostData()
{
    if (gLastPostLength < 0)
        return nullptr;
    return ScriptByteArrayNew(gLastPostData.data(), gLastPostData.size());
}

// Scripted downloads not yet deleted (the newest counts while the host holds it).
int LiveDownloads() { return ScriptedDownload::Live(); }

// The player's network back end: each request goes out through the
// device's URL connections over the shell's connection delegate, to the
// loopback peer (started on first use, its CA trusted). Off: no back end.
void UseNetworkDownloads(bool on)
{
    ReleaseLastDownload();
    if (!on)
    {
        SetWWWBackendFactory(nullptr);
        Registered<WWWConnectionSlots>() = {};
        DeviceURLConnection::SetExtraTrustedCAFile("");
        return;
    }
    PeerProcess& peer = PeerProcess::Shared();
    if (!peer.Start())
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowQortaException("the HTTP peer did not start: %s", peer.Error().c_str()));
    RegisterWWWConnection();
    DeviceURLConnection::SetExtraTrustedCAFile(peer.Setting("ca"));
    SetWWWBackendFactory(iPhoneWWW::Create);
}

// The player's back end as above, without the loopback peer: for requests
// that never leave the machine (local files). Off: no back end.
void UseDeviceDownloads(bool on)
{
    ReleaseLastDownload();
    if (!on)
    {
        SetWWWBackendFactory(nullptr);
        Registered<WWWConnectionSlots>() = {};
        return;
    }
    RegisterWWWConnection();
    SetWWWBackendFactory(iPhoneWWW::Create);
}

// The clip's samples as the engine decoded them, channels interleaved; null
// while the clip has no sound to read. Read from the kit's sample itself:
// the clip's own sample access refuses every clip of a download.
MonoArray* ClipSamples(MonoObject* clip)
{
    AudioClip* native = ScriptingObjectTo<AudioClip>(clip, kClassAudioClip);
    if (native == nullptr || !native->IsReadyToPlay() || native->GetSound() == nullptr)
        return nullptr;
    qaudio::Sound* sound = native->GetSound();
    qaudio::SoundType type;
    qaudio::SoundFormat format;
    int channels = 0, bits = 0;
    if (sound->getFormat(&type, &format, &channels, &bits) != qaudio::OK || channels <= 0 || bits < 8)
        return nullptr;
    const size_t count = size_t(native->GetSampleCount()) * size_t(channels);
    const unsigned int bytesPerSample = unsigned(bits) / 8;
    std::vector<float> samples(count);
    void *first = nullptr, *second = nullptr;
    unsigned int firstLength = 0, secondLength = 0;
    if (sound->lock(0, unsigned(count) * bytesPerSample, &first, &second, &firstLength, &secondLength) != qaudio::OK)
        return nullptr;
    const size_t firstCount = std::min<size_t>(firstLength / bytesPerSample, count);
    bool converted = LoadFloatSamples(format, first, firstCount, samples.data());
    if (converted && second != nullptr)
        converted = LoadFloatSamples(format, second, std::min<size_t>(secondLength / bytesPerSample, count - firstCount),
                                     samples.data() + firstCount);
    sound->unlock(first, second, firstLength, secondLength);
    if (!converted)
        return nullptr;
    MonoArray* array = ScriptArrayNew(mono_get_single_class(), (int)sizeof(float), (int)samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        *static_cast<float*>(ScriptArrayElementAddress(array, (int)i, sizeof(float))) = samples[i];
    return array;
}

// "http://127.0.0.1:<port><pathAndQuery>" of the running peer.
MonoString* PeerUrl(MonoString* pathAndQuery)
{
    EngineString path = ScriptStringToUTF8String(pathAndQuery);
    return ScriptStringNewUTF8(PeerProcess::Shared().Url("http", std::string(path.c_str(), path.size())).c_str());
}

// What the peer saw since the last call, one request a line.
MonoString* PeerSeen()
{
    std::string lines;
    for (const std::string& line : PeerProcess::Shared().Seen())
        lines += line + "\n";
    return ScriptStringNewUTF8(lines.c_str());
}

// The current bundle cache once its scan has ended: a cached download writes through only then.
void WaitForCacheScan() { SharedBundleCacheInstance().Current().WaitForScan(); }

MonoString* PeerScratchFolder() { return ScriptStringNewUTF8(PeerProcess::Shared().ScratchFolder().c_str()); }

// A streamed web container (LZMA) holding one asset bundle file "CAB-hero"
// whose "assets/hero.object" is the game object Hero, written to path.
bool WriteBundleContainer(MonoString* path)
{
    if (PersistentManagerPointer() == nullptr)
        PathNamePersistentManager::Create();
    Qorta::GameObject* hero = NewGameObjectWithComponents("Hero", "Transform", nullptr);
    AssetBundle* bundle =
        static_cast<AssetBundle*>(Object::CreateByClassID(kClassAssetBundle, 0, kMemBaseObject, kCreateObjectDefault));
    bundle->m_PreloadTable = {PPtr<Object>(hero->ComponentAtIndex(0)), PPtr<Object>(hero)};
    AssetInfo heroInfo{0, 2, PPtr<Object>(hero)};
    bundle->m_Container.insert({"assets/hero.object", heroInfo});
    bundle->m_MainAsset = heroInfo;
    SerializedFileWriter writer;
    writer.AddObject(1, *bundle);
    writer.AddObject(2, *hero);
    writer.AddObject(3, *hero->ComponentAtIndex(0));
    const std::string file = writer.Build();
    DestroyGameObjectHierarchy(*hero);
    Object::DestroyByInstanceID(bundle->GetInstanceID());

    WebContainerWriter container;
    container.AddFile("CAB-hero", file);
    // Stored objects align their fields to the container: every file starts at a multiple of 16.
    container.headerPadding = (16 - container.BuildHeader(0).size() % 16) % 16;
    container.BuildDataArea();
    container.files[0].gapBefore = (16 - container.Placements()[0].start % 16) % 16;
    const std::string bytes = container.Build();
    FILE* out = std::fopen(ScriptStringToUTF8String(path).c_str(), "wb");
    if (out == nullptr)
        return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && written;
}

struct InternalCall
{
    const char* name;
    const void* function;
};

// Input as the device would give it: key edges, named axes and one finger
// on a 320 x 480 main view.
void SetKeyState(int code, bool down) { InputManagerInstance()->SetKeyState(code, down); }
void NewInputFrame() { InputManagerInstance()->NewInputFrame(); }

// The input manager's key-name table, both ways.
int KeyCodeForNameCall(MonoString* name)
{
    const auto text = ScriptStringToUTF8String(name);
    return KeyCodeForName(std::string_view(text.c_str(), text.size()));
}
MonoString* NameForKeyCodeCall(int code) { return ScriptStringNewUTF8(NameForKeyCode(code)); }

void AddAxis(MonoString* name, float value, int type, int positiveKey)
{
    InputAxis axis(ScriptStringToUTF8String(name).c_str());
    axis.m_Value = axis.m_RawValue = value;
    axis.m_Type = type;
    axis.m_PositiveKey = positiveKey;
    InputManagerInstance()->GetAxes().push_back(axis);
}

void ClearAxes() { InputManagerInstance()->GetAxes().clear(); }

DeviceView gTouchView{0, 0, 320, 480};
DeviceTouch gTouch(&gTouchView);

void FeedTouch(int phase, float x, float y, double timestamp, int taps)
{
    Registered<TouchInputSlots>().MainView = [] { return &gTouchView; };
    gTouch.Update((DeviceTouchPhase)phase, x, y, timestamp);
    gTouch.SetTapCount(taps);
    DeviceTouchEvent event{{&gTouch}};
    if (phase == kDeviceTouchBegan)
        InputTouchesBegan(DeviceTouchSet{&gTouch}, event);
    else if (phase == kDeviceTouchEnded)
        InputTouchesEnded(DeviceTouchSet{&gTouch}, event);
    else
        InputTouchesMoved(DeviceTouchSet{&gTouch}, event);
}

void AdvanceTouches() { AdvanceTouchFrame(); }
void ResetTouches() { ResetInputState(); }

// A managed AsyncOperation handle over a new test operation (the handle takes
// the creator's reference; the test keeps one of its own).
MonoObject* WrapNewOperation(void** operation)
{
    TestOperation* created = new TestOperation();
    created->AddReference();
    *operation = created;
    return WrapAsyncOperation(created);
}

// Ends the host at once, naming the call that never returned: a test whose
// main thread hangs in the engine cannot fail by itself, and an orderly exit
// would wait for that thread.
void EndHostForHang(MonoString* message)
{
    const EngineString text = "Hang: " + ScriptStringToUTF8String(message) + "\n";
    const ssize_t written = write(STDERR_FILENO, text.data(), text.size());
    (void)written;
    _exit(3);
}

// Logs from a new thread and waits for it.
void LogFromWorker(MonoString* message)
{
    static EngineString text;
    text = ScriptStringToUTF8String(message);
    Thread worker;
    worker.Start([](void*) -> int { LogString(kLogModeMessage, text.c_str()); return 0; }, nullptr);
    worker.Join(0);
}

AsyncOperation* OperationOfYield(MonoObject* yielded)
{
    if (AsyncOperation* operation = TestOperationOf(yielded))
        return operation;
    return EngineCoroutineYieldSlots().asyncOperationOf(yielded);
}
// The device's network reachability flags as the game scripts' tests choose them.
void SetReachabilityFlags(int flags) { DeviceReachability::SetFlags((uint32_t)flags); }

void SetMousePosition(float x, float y) { InputManagerInstance()->SetMousePosition(Vector2f(x, y)); }

// The build's "usesOnMouseEvents", which makes the player loop send the
// scripts' mouse messages; the build settings are made on first use.
void SetUsesOnMouseEvents(bool on) { TestBuildSettings().m_UsesOnMouseEvents = on; }

// A dynamic font over a font file's bytes with its own glyph texture, awake,
// as the engine's built-in font is; and the engine's own answer for one of
// its characters, to compare the bindings with.
MonoObject* NewDynamicFont(MonoString* path, int size)
{
    std::ifstream file(ScriptStringToUTF8String(path).c_str(), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Font* font = static_cast<Font*>(Object::CreateByClassID(kClassFont, 0, kMemBaseObject, kCreateObjectDefault));
    font->ResetToDefaults();
    font->SetConvertCase(kDynamicFontConvertCase);
    font->SetFontSize(size);
    font->SetFontData(Font::FontData(bytes.begin(), bytes.end()));
    font->SetTexture(PPtr<Texture>(static_cast<Texture*>(
        Object::CreateByClassID(kClassTexture2D, 0, kMemTexture, kCreateObjectDefault))));
    font->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return GetOrCreateManagedWrapper(font);
}

void SetFontConvertCase(MonoObject* font, int value)
{
    if (Font* native = static_cast<Font*>(ScriptingObjectToObjectOfClass(font, kClassFont)))
        native->SetConvertCase(value);
}

// The distance between baselines at the font's own size, as an imported font stores it.
void SetFontLineSpacing(MonoObject* font, float value)
{
    if (Font* native = static_cast<Font*>(ScriptingObjectToObjectOfClass(font, kClassFont)))
        native->SetLineSpacing(value);
}

MonoBoolean EngineCharacter(MonoObject* font, int character, int size, int style, Rectf* vert, Rectf* uv, float* advance)
{
    Font* native = static_cast<Font*>(ScriptingObjectToObjectOfClass(font, kClassFont));
    if (native == nullptr || !native->LookupCharacter(character, size, style))
        return 0;
    bool flipped = false;
    native->GetCharacterRects(character, size, style, *vert, *uv, flipped);
    *advance = native->GetCharacterAdvance(character, size, style);
    return 1;
}

// The screen's size in pixels (touches are placed in it); the size before.
// A request of the mode (camera 1, microphone 2) waiting for the user, as the shell would leave it; 0 clears it.
void SetUserAuthorizationRequest(int mode, int granted)
{
    UserAuthorizationFlags().requested = mode;
    UserAuthorizationFlags().granted = granted;
}

// The built-in resources' script of a name, as a build's resources give it:
// a script for the managed class, kept under that name (null type: none).
std::string gBuiltinScriptName;
MonoClass* gBuiltinScriptClass = nullptr;

Object* BuiltinScriptStandIn(const char* name)
{
    if (gBuiltinScriptClass == nullptr || name == nullptr || gBuiltinScriptName != name)
        return nullptr;
    return FindOrCreateMonoScriptForClass(gBuiltinScriptClass);
}

void SetBuiltinScript(MonoString* name, MonoObject* type)
{
    gBuiltinScriptClass = type != nullptr ? ScriptingClassFromSystemType(type) : nullptr;
    gBuiltinScriptName = name != nullptr ? ScriptStringToUTF8String(name).c_str() : "";
    Registered<MonoBehaviourSlots>().BuiltinScriptNamed = gBuiltinScriptClass != nullptr ? BuiltinScriptStandIn : nullptr;
}

void SetScreenSize(int width, int height, int* oldWidth, int* oldHeight)
{
    ScreenManager* screen = ScreenManagerPointer();
    *oldWidth = screen != nullptr ? screen->GetWidth() : 0;
    *oldHeight = screen != nullptr ? screen->GetHeight() : 0;
    if (screen != nullptr)
        screen->SetScreenSize((float)width, (float)height);
}

const InternalCall kCalls[] = {
    {"QortaEngine.Tests.NativeCalls::ScaleVector3", (const void*)ScaleVector3},
    {"QortaEngine.Tests.NativeCalls::ScaleVector3Ref", (const void*)ScaleVector3Ref},
    {"QortaEngine.Tests.NativeCalls::ConjugateQuaternion", (const void*)ConjugateQuaternion},
    {"QortaEngine.Tests.NativeCalls::TransposeMatrix", (const void*)TransposeMatrix},
    {"QortaEngine.Tests.NativeCalls::TransposeMatrixOut", (const void*)TransposeMatrixOut},
    {"QortaEngine.Tests.NativeCalls::ReverseRay", (const void*)ReverseRay},
    {"QortaEngine.Tests.NativeCalls::GrowBounds", (const void*)GrowBounds},
    {"QortaEngine.Tests.NativeCalls::RaiseArgument", (const void*)RaiseArgument},
    {"QortaEngine.Tests.NativeCalls::RaiseLongArgument", (const void*)RaiseLongArgument},
    {"QortaEngine.Tests.NativeCalls::RaiseNullReference", (const void*)RaiseNullReference},
    {"QortaEngine.Tests.NativeCalls::RaiseQorta", (const void*)RaiseQorta},
    {"QortaEngine.Tests.NativeCalls::DestructorRuns", (const void*)DestructorRuns},
    {"QortaEngine.Tests.NativeCalls::IndexOrRaise", (const void*)IndexOrRaise},
    {"QortaEngine.Tests.NativeCalls::NativeLengthOrRaise", (const void*)NativeLengthOrRaise},
    {"QortaEngine.Tests.NativeCalls::CallsPastTheRaise", (const void*)CallsPastTheRaise},
    {"QortaEngine.Tests.NativeCalls::StartLogCapture", (const void*)StartLogCapture},
    {"QortaEngine.Tests.NativeCalls::StopLogCapture", (const void*)StopLogCapture},
    {"QortaEngine.Tests.NativeCalls::StartConsoleCapture", (const void*)StartConsoleCapture},
    {"QortaEngine.Tests.NativeCalls::StopConsoleCapture", (const void*)StopConsoleCapture},
    {"QortaEngine.Tests.TestEngine::RebuildDisplays", (const void*)RebuildDisplays},
    {"QortaEngine.Tests.TestEngine::RestoreDisplays", (const void*)RestoreDisplays},
    {"QortaEngine.Tests.TestEngine::AddLevelToBuild", (const void*)AddLevelToBuild},
    {"QortaEngine.Tests.TestEngine::RecordOpenedUrls", (const void*)RecordOpenedUrls},
    {"QortaEngine.Tests.TestEngine::OpenedUrls", (const void*)OpenedUrls},
    {"QortaEngine.Tests.TestEngine::PendingScreenshot", (const void*)PendingScreenshot},
    {"QortaEngine.Tests.TestEngine::AdvanceClock", (const void*)AdvanceClock},
    {"QortaEngine.Tests.TestEngine::ClockSeconds", (const void*)TestClockSeconds},
    {"QortaEngine.Tests.TestEngine::RunFrame", (const void*)RunFrame},
    {"QortaEngine.Tests.TestEngine::SetUserAuthorizationRequest", (const void*)SetUserAuthorizationRequest},
    {"QortaEngine.Tests.TestEngine::SetBuiltinScript", (const void*)SetBuiltinScript},
    {"QortaEngine.Tests.TestEngine::FrameCount", (const void*)FrameCount},
    {"QortaEngine.Tests.TestEngine::AddScriptObject", (const void*)AddScriptObject},
    {"QortaEngine.Tests.TestEngine::NewOperation", (const void*)NewOperation},
    {"QortaEngine.Tests.TestEngine::CompleteOperation", (const void*)CompleteOperation},
    {"QortaEngine.Tests.TestEngine::OperationReferences", (const void*)OperationReferences},
    {"QortaEngine.Tests.TestEngine::OperationHasCallback", (const void*)OperationHasCallback},
    {"QortaEngine.Tests.TestEngine::DropOperation", (const void*)DropOperation},
    {"QortaEngine.Tests.TestEngine::NewRequest", (const void*)NewRequest},
    {"QortaEngine.Tests.TestEngine::FinishRequest", (const void*)FinishRequest},
    {"QortaEngine.Tests.TestEngine::DeleteRequest", (const void*)DeleteRequest},
    {"QortaEngine.Tests.TestEngine::LiveCoroutines", (const void*)LiveCoroutines},
    {"QortaEngine.Tests.TestEngine::WrappedObjectsBelow", (const void*)WrappedObjectsBelow},
    {"QortaEngine.Tests.TestEngine::PendingCoroutineReleases", (const void*)PendingCoroutineReleases},
    {"QortaEngine.Tests.TestEngine::CoroutineReleaseQueued", (const void*)CoroutineReleaseQueued},
    {"QortaEngine.Tests.TestEngine::SetKeyState", (const void*)SetKeyState},
    {"QortaEngine.Tests.TestEngine::NewInputFrame", (const void*)NewInputFrame},
    {"QortaEngine.Tests.TestEngine::KeyCodeForName", (const void*)KeyCodeForNameCall},
    {"QortaEngine.Tests.TestEngine::NameForKeyCode", (const void*)NameForKeyCodeCall},
    {"QortaEngine.Tests.TestEngine::AddAxis", (const void*)AddAxis},
    {"QortaEngine.Tests.TestEngine::ClearAxes", (const void*)ClearAxes},
    {"QortaEngine.Tests.TestEngine::FeedTouch", (const void*)FeedTouch},
    {"QortaEngine.Tests.TestEngine::AdvanceTouches", (const void*)AdvanceTouches},
    {"QortaEngine.Tests.TestEngine::ResetTouches", (const void*)ResetTouches},
    {"QortaEngine.Tests.TestEngine::WrapNewOperation", (const void*)WrapNewOperation},
    {"QortaEngine.Tests.TestEngine::LogFromWorker", (const void*)LogFromWorker},
    {"QortaEngine.Tests.TestEngine::EndHostForHang", (const void*)EndHostForHang},
    {"QortaEngine.Tests.TestEngine::AddResourcePrefab", (const void*)AddResourcePrefab},
    {"QortaEngine.Tests.TestEngine::ClearResources", (const void*)ClearResources},
    {"QortaEngine.Tests.TestEngine::AddBuiltinScriptResource", (const void*)AddBuiltinScriptResource},
    {"QortaEngine.Tests.TestEngine::EmptyBuiltinResources", (const void*)EmptyBuiltinResources},
    {"QortaEngine.Tests.TestEngine::SetPlatform", (const void*)SetPlatform},
    {"QortaEngine.Tests.TestEngine::AddResource", (const void*)AddResource},
    {"QortaEngine.Tests.TestEngine::AddTextResource", (const void*)AddTextResource},
    {"QortaEngine.Tests.TestEngine::UseDeviceRoot", (const void*)UseDeviceRoot},
    {"QortaEngine.Tests.TestEngine::AddCachedEntry", (const void*)AddCachedEntry},
    {"QortaEngine.Tests.TestEngine::UseScriptedDownloads", (const void*)UseScriptedDownloads},
    {"QortaEngine.Tests.TestEngine::AnswerLastDownload", (const void*)AnswerLastDownload},
    {"QortaEngine.Tests.TestEngine::ClaimLastDownloadSize", (const void*)ClaimLastDownloadSize},
    {"QortaEngine.Tests.TestEngine::FailLastDownload", (const void*)FailLastDownload},
    {"QortaEngine.Tests.TestEngine::LastRequestHeaders", (const void*)LastRequestHeaders},
    {"QortaEngine.Tests.TestEngine::LastPostData", (const void*)LastPostData},
    {"QortaEngine.Tests.TestEngine::LiveDownloads", (const void*)LiveDownloads},
    {"QortaEngine.Tests.TestEngine::UseNetworkDownloads", (const void*)UseNetworkDownloads},
    {"QortaEngine.Tests.TestEngine::UseDeviceDownloads", (const void*)UseDeviceDownloads},
    {"QortaEngine.Tests.TestEngine::ClipSamples", (const void*)ClipSamples},
    {"QortaEngine.Tests.TestEngine::PeerUrl", (const void*)PeerUrl},
    {"QortaEngine.Tests.TestEngine::PeerSeen", (const void*)PeerSeen},
    {"QortaEngine.Tests.TestEngine::PeerScratchFolder", (const void*)PeerScratchFolder},
    {"QortaEngine.Tests.TestEngine::WriteBundleContainer", (const void*)WriteBundleContainer},
    {"QortaEngine.Tests.TestEngine::TurnRunLoop", (const void*)TurnRunLoop},
    {"QortaEngine.Tests.TestEngine::WaitForCacheScan", (const void*)WaitForCacheScan},
    {"QortaEngine.Tests.TestEngine::SetReachabilityFlags", (const void*)SetReachabilityFlags},
    {"QortaEngine.Tests.TestEngine::SetMousePosition", (const void*)SetMousePosition},
    {"QortaEngine.Tests.TestEngine::SetUsesOnMouseEvents", (const void*)SetUsesOnMouseEvents},
    {"QortaEngine.Application::get_platform", (const void*)AnswerPlatform},
    {"QortaEngine.Application::get_isWebPlayer", (const void*)AnswerWebPlayer},
    {"QortaEngine.Tests.TestEngine::NewDynamicFont", (const void*)NewDynamicFont},
    {"QortaEngine.Tests.TestEngine::SetFontConvertCase", (const void*)SetFontConvertCase},
    {"QortaEngine.Tests.TestEngine::SetFontLineSpacing", (const void*)SetFontLineSpacing},
    {"QortaEngine.Tests.TestEngine::EngineCharacter", (const void*)EngineCharacter},
    {"QortaEngine.Tests.TestEngine::SetScreenSize", (const void*)SetScreenSize},
};
} // namespace

double TestClockSeconds() { return gClock; }

void RegisterTestInternalCalls()
{
    for (const InternalCall& call : kCalls)
        mono_add_internal_call(call.name, call.function);
    RegisterDeviceBindingTestCalls();
    RegisterSensorBindingTestCalls();
    RegisterWebCamTestCalls();
    RegisterNavigationTestCalls();
    RegisterRenderBindingTestCalls();
    RegisterAssetLayerTestCalls();
    RegisterGraphicsApiTestCalls();
    RegisterTextureBindingTestCalls();
    RegisterProceduralTestCalls();
    RegisterRenderDefaultsTestCalls();
    RegisterAnimationClipTestCalls();
    RegisterAnimatorTestCalls();
    RegisterUiKitTestCalls();
    RegisterUiKitStoredTestCalls();
    RegisterUiKitToolsTestCalls();
    RegisterUiKitTextTestCalls();
    RegisterUiKitInputTestCalls();
    RegisterUiKitMesaTestCalls();
    RegisterGameStartupTestCalls();
    RegisterNotificationTestCalls();
    RegisterGameKitTestCalls();
    const CoroutineYieldSlots& engine = EngineCoroutineYieldSlots();
    Registered<CoroutineYieldSlots>() = {IsRequestOfYield, engine.waitForRequest, engine.requestPollCallback,
                                          engine.requestWaiterOf, OperationOfYield};
}
