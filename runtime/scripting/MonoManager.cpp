// Loading the engine's managed assembly and the script assemblies into the
// root domain, and the tables rebuilt after every load.
#include "runtime/scripting/MonoManager.h"

#include "runtime/core/files/BaseDirectory.h"
#include "runtime/core/files/DirectoryUtility.h"
#include "runtime/core/files/WholeFile.h"
#include "runtime/core/log/Log.h"
#include "runtime/core/utility/PathUtility.h"
#include "runtime/device/DeviceInfo.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scripting/AssemblyDigest.h"
#include "runtime/scripting/ManagedHeapLiveness.h"
#include "runtime/scripting/ManagedLookup.h"
#include "runtime/scripting/MonoScript.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/ScriptingInvocation.h"
#include "runtime/scripting/ScriptingRuntime.h"

#include <mono/metadata/image.h>
#include <mono/metadata/mono-gc.h>

#include <cstring>

namespace
{
// Brings the engine's and the scripts' managed assemblies into the runtime in two stages and
// rebuilds the tables that depend on them. AwakeAfterLoad starts the reload: the first stage
// detaches old wrappers, refuses damaged files and loads slot 0, and the second loads the script
// slots and refills the class, vtable and builtin tables. An assembly has the same index in
// m_AssemblyNames and m_Images, and class lookups rely on it. Outside readers see the vtables
// through two file-level variables, so whatever empties or replaces the array must publish again.
const char kCorlibName[] = "mscorlib.dll";
const char kManagedFolder[] = "Managed";
const char kLoaderFile[] = "Runtime/Mono/MonoManager";

// Borrowed from the manager's m_ClassVTables and indexed by class ID. Resizing that vector can
// move its storage, so the pointer must be published anew after it.
MonoVTable* const* gPublishedVTables = nullptr;
int gPublishedVTableCount = 0;

void PublishVTables(MonoVTable* const* vtables, int count)
{
    gPublishedVTables = vtables;
    gPublishedVTableCount = count;
}

// --- the object model's view of a managed wrapper on this runtime

ScriptingGCHandle NewPinnedHandle(ScriptingObject* wrapper) { return ScriptGCHandleNewPinned(ToMonoObject(wrapper)); }
void FreeHandle(ScriptingGCHandle handle) { ScriptGCHandleFree((uint32_t)handle); }
int WrapperInstanceID(ScriptingObject* wrapper) { return ScriptObjectInstanceIDField(ToMonoObject(wrapper)); }
Object* WrapperCachedPointer(ScriptingObject* wrapper) { return static_cast<Object*>(ScriptObjectCachedPtr(ToMonoObject(wrapper))); }
void SetWrapperCachedPointer(ScriptingObject* wrapper, Object* object) { ScriptObjectSetCachedPtr(ToMonoObject(wrapper), object); }

// Filled by position, so the functions must stay in the field order of ScriptingWrapperBinding.
const ScriptingWrapperBinding kMonoWrapperBinding = {NewPinnedHandle, FreeHandle, WrapperInstanceID, WrapperCachedPointer,
                                                      SetWrapperCachedPointer};

// The engine Object's two wrapper fields, where this runtime laid them out.
void BindWrapperFields(MonoClass* engineObjectClass)
{
    // The offsets are asked of the runtime because it decides the layout of managed fields. A null
    // class gives null fields and so ends in the branch below.
    MonoClassField* instanceID = engineObjectClass ? mono_class_get_field_from_name(engineObjectClass, "m_WrappedInstanceID") : nullptr;
    MonoClassField* cachedPtr = engineObjectClass ? mono_class_get_field_from_name(engineObjectClass, "m_NativeObject") : nullptr;
    // Both fields or none: with only one found, both offsets become -1 and the binding is removed,
    // so wrappers are never accessed through half a layout.
    if (instanceID == nullptr || cachedPtr == nullptr)
    {
        SetScriptObjectWrapperFieldOffsets(-1, -1);
        SetScriptingWrapperBinding(nullptr);
        return;
    }
    SetScriptObjectWrapperFieldOffsets((int)mono_field_get_offset(instanceID), (int)mono_field_get_offset(cachedPtr));
    SetScriptingWrapperBinding(&kMonoWrapperBinding);
}
} // namespace

// The count may be left out by passing null. While nothing is published the answer is null with a
// count of 0, and inside a published table an entry is null for a class ID that has no managed
// class.
MonoVTable* const* PublishedScriptingClassVTables(int* count)
{
    if (count != nullptr)
        *count = gPublishedVTableCount;
    return gPublishedVTables;
}

MonoManager::MonoManager(MemoryLabel label, int creationMode)
    : ScriptingManager(label, creationMode)
    , m_ReloadStartTime(0.0)
{
    // Starts with no table, so that readers do not see vtables published before this manager
    // existed.
    PublishVTables(nullptr, 0);
    // Only a whole manager is ever found in the slot: readers cast what they
    // find to this class.
    SetGlobalManagerSlot(kMonoManagerSlot, this);
}

MonoManager::~MonoManager()
{
    // Emptied before the base parts go, so no reader (another thread at the
    // exit, or a base destructor's clean-up) finds a manager half destroyed.
    if (GlobalManagerByIndex(kMonoManagerSlot) != this)
        return;
    // Reached only when this manager is the one in the slot; otherwise neither the slot nor the
    // published table is touched.
    SetGlobalManagerSlot(kMonoManagerSlot, nullptr);
    PublishVTables(nullptr, 0);
}

void MonoManager::RegisterClass()
{
    RegisterClassWithBase(kClassMonoManager, kClassGlobalGameManager, GlobalGameManager::RegisterClass, "MonoManager",
                          (int)sizeof(MonoManager), ProduceObject<MonoManager>, false);
}

// Only the scripts and the assembly names are stored. Images, vtables and builtins are runtime
// pointers and are built again by the reload after loading.
template<class TransferFunction>
void MonoManager::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_Scripts, "m_Scripts");
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(MonoManager)

bool MonoManager::ReleaseMainThreadResources()
{
    // Readers lose the table and logging loses its hook before the base class lets go of its
    // resources.
    PublishVTables(nullptr, 0);
    SetPreLogHook(nullptr);
    ScriptingManager::ReleaseMainThreadResources();
    return true;
}

void MonoManager::AwakeAfterLoad(int)
{
    // Runs after loading because the reload needs the stored assembly names. Its status is dropped
    // here; a failed load still shows in m_AnyAssemblyFailed and in the log.
    ReloadAssembly();
}

EngineString MonoManager::AssemblyPath(int index) const
{
    if (index < 0 || index >= (int)m_AssemblyNames.size())
        return EngineString();
    return JoinPath(kManagedFolder, m_AssemblyNames[(size_t)index]);
}

// Answers -1 for null or an unlisted name; when a name is listed twice, the first index wins.
int MonoManager::AssemblyIndex(const char* assemblyFileName) const
{
    for (size_t i = 0; assemblyFileName != nullptr && i < m_AssemblyNames.size(); ++i)
        if (m_AssemblyNames[i] == assemblyFileName)
            return (int)i;
    return -1;
}

// Changes the names only. The images keep the indexes of the earlier list until the next reload,
// so a reload has to follow before names and images can be matched again.
void MonoManager::SetAssemblyNames(const std::vector<EngineString>& names)
{
    m_AssemblyNames.assign(names.begin(), names.end());
}

// Null means either an index out of range or a slot whose assembly was not loaded.
MonoImage* MonoManager::GetImage(int index) const
{
    return index >= 0 && index < (int)m_Images.size() ? m_Images[(size_t)index] : nullptr;
}

int MonoManager::ImageIndex(MonoImage* image) const
{
    // The null test matters because m_Images can have empty slots: without it, a null image would
    // be found at the first of them.
    for (size_t i = 0; image != nullptr && i < m_Images.size(); ++i)
        if (m_Images[i] == image)
            return (int)i;
    return -1;
}

int MonoManager::ReloadAssembly()
{
    // The script assemblies are looked for only once the engine assembly is in, so a failed first
    // stage reports no missing scripts.
    if (BeginReloadAssembly() == kReloadEngineAssemblyFailed)
        return kReloadEngineAssemblyFailed;
    return EndReloadAssembly(CollectAssembliesToLoad());
}

int MonoManager::BeginReloadAssembly()
{
    PrintConsole("Begin MonoManager ReloadAssembly\n");
    // Read again at the end of EndReloadAssembly to print how long both stages took.
    m_ReloadStartTime = MonotonicSeconds();
    m_AnyAssemblyFailed = false;
    CallAssemblyReloadLogHook(GetInstanceID());

    if (!m_Images.empty())
        LogString(kLogModeError, "Reload Assembly may not be called multiple times in the player");

    // Every managed instance belongs to the assemblies about to be replaced.
    std::vector<Object*> objects;
    Object::FindAllDerivedObjectPointers(kClassObject, &objects, 0);
    // The object map stays locked while wrappers are detached, so that it does not change under
    // the loop.
    LockObjectMap();
    for (Object* object : objects)
        if (object->GetManagedWrapper() != nullptr)
            Object::SetManagedWrapper(object, nullptr);
    UnlockObjectMap();

    // The builtin methods belong to the earlier load, so they are dropped before anything new is
    // loaded.
    m_Builtins.Clear();
    for (size_t i = 2; i < m_Images.size(); ++i)
        m_Images[i] = nullptr;
    m_Images.clear();

    ConfigureRuntimeAssemblyPolicy();

    // The runtime's metadata loader ends the process on some damage instead
    // of failing: an assembly of the folder that its digest does not describe
    // is refused before the runtime reads any assembly, and the whole reload
    // with it (a referenced library loads whenever the runtime resolves it).
    // So is one that lost its digest from a folder that records them.
    const EngineString managedFolder = MakeAbsolutePath(kManagedFolder);
    // Both lists are gathered before either is acted on, so each bad file is reported rather than
    // just the first.
    const std::vector<EngineString> damaged = FindDamagedAssemblies(managedFolder);
    const std::vector<EngineString> undigested = FindUndigestedAssemblies(managedFolder);
    for (const EngineString& name : damaged)
    {
        const EngineString relativePath = JoinPath(kManagedFolder, name);
        PrintConsole("%s does not match its digest\n", relativePath.c_str());
        ReportAssemblyLoadFailure(relativePath);
    }
    for (const EngineString& name : undigested)
    {
        const EngineString relativePath = JoinPath(kManagedFolder, name);
        PrintConsole("%s has no digest\n", relativePath.c_str());
        ReportAssemblyLoadFailure(relativePath);
    }
    if (!damaged.empty() || !undigested.empty())
    {
        m_AnyAssemblyFailed = true;
        ClearAfterFailedLoad();
        return kReloadEngineAssemblyFailed;
    }

    // Slot 0 alone is asked for. Slot 1 is false and m_Images is still empty, so it ends this
    // stage with one entry.
    AssemblyLoadMask engineOnly(2, false);
    engineOnly[0] = true;
    bool failed = LoadAssemblies(engineOnly);
    // A full collection, run whether or not the load succeeded, can reclaim the managed objects
    // whose wrappers were detached above.
    mono_gc_collect(mono_gc_max_generation());
    if (failed)
    {
        ClearAfterFailedLoad();
        return kReloadEngineAssemblyFailed;
    }
    return kReloadSucceeded;
}

// Leaves no table that refers to a partly loaded set: images, class tables, vtables, the published
// pointer and builtins all go together.
void MonoManager::ClearAfterFailedLoad()
{
    m_Images.clear();
    ClearClassTables();
    m_ClassVTables.clear();
    PublishVTables(nullptr, 0);
    m_Builtins.Clear();
}

// Slot 0 is always asked for, slot 1 never, and the rest only if their file exists. With four
// names whose last file is missing, the mask is true, false, true, false and the fourth is
// reported.
AssemblyLoadMask MonoManager::CollectAssembliesToLoad() const
{
    AssemblyLoadMask mask(m_AssemblyNames.size(), false);
    if (!mask.empty())
        mask[0] = true;
    for (size_t i = 2; i < mask.size(); ++i)
    {
        mask[i] = IsExistingFile(AssemblyPath((int)i));
        // A listed assembly that is not there is skipped, but named: its
        // scripts would otherwise only show up as missing ones. The game
        // runs on without them, so this is no failed load.
        if (!mask[i] && !m_AssemblyNames[i].empty())
            ReportAssemblyLoadFailure(AssemblyPath((int)i));
    }
    return mask;
}

// Only writes the log entry. Callers that count the case as a failed load set m_AnyAssemblyFailed
// themselves; CollectAssembliesToLoad does not.
void MonoManager::ReportAssemblyLoadFailure(const EngineString& relativePath) const
{
    EngineString message = "Loading script assembly \"" + relativePath + "\" failed!";
    EmitLogMessage(message.c_str(), 0, kLoaderFile, 0, kLogModeAssemblyLoadFailed, GetInstanceID(), 0);
}

// Returns true when an assembly failed, not when all went well. A failure does not stop the loop,
// so the assemblies after it still get their chance.
bool MonoManager::LoadAssemblies(const AssemblyLoadMask& mask)
{
    bool failed = false;
    bool attemptedEngineAssembly = false;
    // Bounded by both lists, because the first stage passes a mask of two whatever the number of
    // names.
    size_t count = std::min(mask.size(), m_AssemblyNames.size());
    for (size_t i = 0; i < count; ++i)
    {
        if (!mask[i])
        {
            if (i < m_Images.size())
                m_Images[i] = nullptr;
            continue;
        }
        // The second stage asks for slot 0 again, and this keeps the image from the first. It also
        // leaves attemptedEngineAssembly false, so the set-up calls at the end are not repeated.
        if (i < 2 && i < m_Images.size() && m_Images[i] != nullptr)
            continue;

        // Skipped slots become null entries. When slot 2 loads after slot 0 the vector grows from
        // 1 to 3 and slot 1 stays null, which keeps image and name indexes equal.
        if (m_Images.size() < i + 1)
            m_Images.resize(i + 1, nullptr);
        m_Images[i] = nullptr;
        attemptedEngineAssembly = attemptedEngineAssembly || i < 2;
        EngineString relativePath = AssemblyPath((int)i);
        EngineString absolutePath = MakeAbsolutePath(relativePath);

        MonoAssembly* assembly = nullptr;
        EngineString buffer;
        // An unreadable or empty file leaves assembly null and is reported below with the other
        // failures.
        if (ReadWholeFileToString(absolutePath, buffer) && !buffer.empty())
        {
            MonoImageOpenStatus status = MONO_IMAGE_OK;
            // The argument 1 asks the runtime to copy the data, because buffer is gone at the end
            // of this pass through the loop.
            MonoImage* image = mono_image_open_from_data_with_name(buffer.data(), (uint32_t)buffer.size(), 1, &status, 0,
                                                                   absolutePath.c_str());
            if (status != MONO_IMAGE_OK || image == nullptr)
            {
                // A refused image may still come back open: the caller's reference is ours to close.
                if (image != nullptr)
                    mono_image_close(image);
                PrintConsole("Failed loading assembly %s\n", relativePath.c_str());
            }
            else
            {
                PrintConsole("Loading %s into Qorta Child Domain\n", absolutePath.c_str());
                assembly = mono_assembly_load_from_full(image, absolutePath.c_str(), &status, 0);
                if (status != MONO_IMAGE_OK || assembly == nullptr)
                {
                    assembly = nullptr;
                    PrintConsole("Failed loading assembly '%s'\n", relativePath.c_str());
                }
                // The assembly holds its own reference to the image.
                mono_image_close(image);
            }
        }
        m_Images[i] = assembly != nullptr ? mono_assembly_get_image(assembly) : nullptr;

        // The one place where a failed load is recorded, whether reading, opening the image or
        // loading the assembly went wrong.
        if (m_Images[i] == nullptr)
        {
            ReportAssemblyLoadFailure(relativePath);
            failed = true;
            m_AnyAssemblyFailed = true;
        }
    }

    if (attemptedEngineAssembly)
    {
        // Console output of scripts goes to the engine's console from here on.
        ScriptingMethod logWriterInit = FindEngineStaticMethod("QortaLogWriter", "Init");
        // Both set-up methods are optional: one that the engine assembly lacks, or that could not
        // be found because the load failed, is skipped.
        if (!logWriterInit.IsNull())
        {
            MonoObject* exception = nullptr;
            InvokeStaticMethodLogged(logWriterInit.method, nullptr, &exception);
        }
        ScriptingMethod catcher = FindEngineStaticMethod("UnhandledExceptionHandler", "RegisterUECatcher");
        if (!catcher.IsNull())
        {
            MonoObject* exception = nullptr;
            InvokeStaticMethodLogged(catcher.method, nullptr, &exception);
        }
    }
    return failed;
}

// The tables are rebuilt even when a script assembly failed, so the game can run with those that
// loaded. The order counts: the class tables need the images, and the set-up of the builtins makes
// a managed call.
int MonoManager::EndReloadAssembly(const AssemblyLoadMask& mask)
{
    bool failed = LoadAssemblies(mask);
    RebuildClassIDToScriptingClass();
    SetupBuiltinClasses();
    // The unused-asset pass's heap walk needs every class's layout: learned
    // now, the first unload does not pay for it.
    LivenessPrepareClassTables(BuiltinClassAt(0));

    // With a null list the search only counts. Behaviours and scripts are expected to be loaded
    // after the assemblies, so finding one here is logged as an error, but the reload goes on.
    if (Object::FindAllDerivedObjects(kClassMonoBehaviour, nullptr, 0) != 0)
        LogString(kLogModeError, "Object::FindAllDerivedObjects (ClassID(MonoBehaviour), NULL) != 0");
    if (Object::FindAllDerivedObjects(kClassMonoScript, nullptr, 0) != 0)
        LogString(kLogModeError, "Object::FindAllDerivedObjects (ClassID(MonoScript), NULL) != 0");

    PrintConsole("- Completed reload, in %6.3f seconds\n", MonotonicSeconds() - m_ReloadStartTime);
    return failed ? kReloadScriptAssemblyFailed : kReloadSucceeded;
}

void MonoManager::RebuildClassIDToScriptingClass()
{
    ScriptingManager::RebuildClassIDToScriptingClass();
    m_ClassVTables.clear();
    // Sized in full before it is published, and then filled in place, so the published pointer
    // stays valid. A class ID without a managed class keeps its null entry.
    m_ClassVTables.resize(m_ClassIDToClass.size(), nullptr);
    PublishVTables(m_ClassVTables.data(), (int)m_ClassVTables.size());
    MonoDomain* domain = mono_domain_get();
    for (size_t classID = 0; classID < m_ClassIDToClass.size(); ++classID)
        if (m_ClassIDToClass[classID] != nullptr)
            m_ClassVTables[classID] = mono_class_vtable(domain, m_ClassIDToClass[classID]);
    // Bound again on every rebuild, because the engine's Object class comes from the assembly just
    // loaded.
    BindWrapperFields(FindClass("QortaEngine.dll", "QortaEngine", "Object"));
}

void MonoManager::SetupBuiltinClasses()
{
    // Must come before the lookup below, which reads the project folder method from the filled
    // table.
    m_Builtins.Fill();
    const ScriptingMethod& setProjectFolder = m_Builtins.Method(kBuiltinSetProjectFolder);
    if (setProjectFolder.IsNull())
        return;
    EngineString folder = BaseDirectory();
    // The managed side gets the folder with a closing slash, so "/data/game" is passed as
    // "/data/game/". An empty folder stays empty, since a lone slash would mean the root.
    if (!folder.empty())
        folder += "/";
    void* arguments[1] = {ScriptStringNewUTF8(folder.c_str())};
    MonoObject* exception = nullptr;
    InvokeStaticMethodLogged(setProjectFolder.method, arguments, &exception);
}

// Looks in one of three places: the core library by its file name, a listed assembly by its index,
// or another assembly the runtime has already loaded. A null class or assembly name gives null.
MonoClass* MonoManager::GetScriptingClass(const char* className, const char* nameSpace, const char* assemblyFileName) const
{
    if (assemblyFileName == nullptr || className == nullptr)
        return nullptr;
    if (strcmp(assemblyFileName, kCorlibName) == 0)
        return ScriptClassFromName(mono_get_corlib(), nameSpace, className);

    int index = AssemblyIndex(assemblyFileName);
    // A listed assembly is settled here even if its image is null; it does not go on to the
    // runtime's own list.
    if (index >= 0)
        return ScriptClassFromName(GetImage(index), nameSpace, className);

    EngineString name = assemblyFileName;
    // The runtime knows assemblies by name without extension, so "Foo.dll" becomes "Foo". The
    // length test leaves a bare ".dll" as it is instead of making it empty.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dll") == 0)
        name.resize(name.size() - 4);
    MonoAssemblyName* assemblyName = mono_assembly_name_new(name.c_str());
    if (assemblyName == nullptr)
        return nullptr;
    // Finds only what is already loaded and does not load anything, for instance a library pulled
    // in by a reference.
    MonoAssembly* assembly = mono_assembly_loaded(assemblyName);
    // This call frees what the name structure holds but not the structure itself, which mono_free
    // then releases.
    mono_assembly_name_free(assemblyName);
    mono_free(assemblyName);
    return assembly != nullptr ? ScriptClassFromName(mono_assembly_get_image(assembly), nameSpace, className) : nullptr;
}

// Takes the assembly first and the class last, the reverse of GetScriptingClass; all three are
// plain strings, so the compiler does not notice a mix-up.
MonoClass* MonoManager::FindClass(const char* assemblyFileName, const char* nameSpace, const char* className) const
{
    return GetScriptingClass(className, nameSpace, assemblyFileName);
}

// The first match wins, with the core library ahead of the images in index order, so a script
// class that shares its full name with a core class is not found here.
MonoClass* MonoManager::FindClassInLoadedImages(const char* nameSpace, const char* className) const
{
    MonoClass* klass = ScriptClassFromName(mono_get_corlib(), nameSpace, className);
    for (size_t i = 0; klass == nullptr && i < m_Images.size(); ++i)
        klass = ScriptClassFromName(m_Images[i], nameSpace, className);
    return klass;
}

// Searches slot 0 only. The optional flag silences the log entry but does not change the result,
// so callers have to handle null either way.
MonoClass* MonoManager::GetEngineClass(const char* className, const char* nameSpace, bool optional) const
{
    MonoClass* klass = ScriptClassFromName(GetImage(0), nameSpace, className);
    if (klass == nullptr && !optional)
        LogStringFormat(kLogModeError, 0, "Mono Class %s couldn't be found! This might lead to random crashes later on!", className);
    return klass;
}

MonoClass* MonoManager::GetEngineClass(const char* className, bool optional) const
{
    return GetEngineClass(className, "QortaEngine", optional);
}

MonoObject* MonoManager::NewInstanceForClassID(int classID) const
{
    return ScriptingObjectNewForClassID(classID);
}

// The entry is cleared when a reload begins and filled again near its end, so the pointer should
// be asked for anew rather than kept across a reload.
MonoMethod* MonoManager::ExceptionTextMethod() const
{
    return m_Builtins.Method(kBuiltinExtractStringFromExceptionInternal).method;
}
