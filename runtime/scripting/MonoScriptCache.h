// The method cache of one script class: whether the class can be a script,
// and its message methods, checked once against the rules for their
// parameters and return types. One cache serves every script asset and
// behaviour of the class; holders count their references.
#pragma once

#include "runtime/core/memory/DynamicArray.h"
#include "runtime/core/memory/MemoryLabel.h"
#include "runtime/core/memory/StlAllocator.h"
#include "runtime/scripting/ScriptingTypes.h"

#include <atomic>
#include <cstdint>
#include <map>

class MonoScript;

// The fixed message slots; engine message j follows in slot
// kScriptMessageSlotCount + j.
enum ScriptMessageSlot
{
    kSlotUpdate = 0,
    kSlotLateUpdate = 1,
    kSlotFixedUpdate = 2,
    kSlotAwake = 3,
    kSlotStart = 4,                 // never a coroutine
    kSlotMain = 5,                  // never a coroutine
    kSlotRenderObject = 6,
    kSlotEnable = 7,
    kSlotDisable = 8,
    kSlotDisableInternal = 9,
    kSlotStartAnyReturn = 10,       // Start, a coroutine or not
    kSlotMainAnyReturn = 11,        // Main, a coroutine or not
    kSlotRenderImage = 12,
    kSlotDrawGizmos = 13,
    kSlotGUI = 14,
    kSlotValidate = 15,
    kSlotSerializeNetworkView = 16,
    kSlotNetworkInstantiate = 17,
    kSlotDestroy = 18,
    kSlotAudioFilterRead = 19,
    kSlotDidApplyAnimationProperties = 20,
    kScriptMessageSlotCount = 21,
};

// What a class is as a script; negative codes say why it cannot be one.
enum ScriptTypeCode
{
    kScriptTypeMonoBehaviour = 0,
    kScriptTypeScriptableObject = 1,
    kScriptTypeNotInitialized = -1,
    kScriptTypeNotDerived = -2,
    kScriptTypeClassDoesNotExist = -3,
    kScriptTypeAbstract = -4,
    kScriptTypeInterface = -5,
    kScriptTypeGeneric = -6,
    kScriptTypeMissing = -7,
};

// The text a behaviour reports for an unusable script type ("Unknown" stands
// for an empty class name); empty for the usable codes.
void FormatScriptTypeError(EngineString& output, int code, const char* className);
bool IsUsableScriptType(int code);

// A cached method and the runtime's unmanaged entry of it, through which the
// per-frame calls skip the reflection invoke: for a method without
// parameters it is void (*)(MonoObject* self, MonoException** exception)
// (returning MonoObject* for a coroutine). Null with the method, for a
// method that returns a value type (its entry returns the raw value, not a
// register the callers may ignore), and when the cache was built on a
// thread the runtime does not know.
struct ScriptCacheSlot
{
    ScriptingMethod method;
    void* thunk;
};
typedef void (*ScriptNoArgsThunk)(MonoObject* self, MonoException** exception);


// Told the name of every method that carries the RPC attribute, as caches are built.
typedef void (*RPCRegistrationCallback)(const char* methodName);
void SetRPCRegistrationCallback(RPCRegistrationCallback callback);

class MonoScriptCache
{
public:
    // The cache of the class (null: the cache of a missing script), with one
    // reference that belongs to the caller. The cache registered under the
    // class's key is taken when there is one; otherwise a new one is built
    // and registered. Finding or building and taking the caller's reference
    // are one step under the registry lock: a release on another thread
    // cannot free the cache in between. The editor flag is not consulted;
    // the owner only names the object in log entries.
    static MonoScriptCache* Build(MonoClass* klass, bool isEditorScript, const MonoScript* owner);
    // One more reference for a holder that got the cache from another holder.
    static void Retain(MonoScriptCache* cache);
    // Drops a reference; the registry lets go of the cache once it is the
    // last holder, and the last reference destroys it.
    static void Release(MonoScriptCache* cache);
    static int RefCount(const MonoScriptCache* cache);

    MonoClass* GetClass() const { return m_Class; }
    int GetScriptType() const { return m_ScriptType; }
    uint32_t GetKeyHash() const { return m_KeyHash; }

    // kScriptMessageSlotCount + the engine messages; 0 for an unusable class.
    int GetMethodCount() const { return (int)m_Methods.size(); }
    const ScriptCacheSlot* GetSlots() const { return m_Methods.empty() ? nullptr : m_Methods.data(); }
    ScriptingMethod GetMethod(int slot) const;
    void* GetThunk(int slot) const;
    // Any instance method of the class or its bases by name, the most derived first.
    ScriptingMethod FindMethodByName(const char* name) const;

    // The class's field command lists: null until the field serialization
    // publishes them; the first published lists win and the cache owns them.
    void* GetFieldCommands() const { return m_FieldCommands.load(std::memory_order_acquire); }
    bool PublishFieldCommands(void* commands);

private:
    friend class ScriptingManager;
    template<class T>
    friend void QortaDelete(T* object, MemoryLabel label);
    typedef std::map<EngineString, ScriptingMethod, std::less<>, StlAllocator<std::pair<const EngineString, ScriptingMethod>, kMemScriptManager>> MethodsByName;

    MonoScriptCache(MonoClass* klass, uint32_t keyHash);
    ~MonoScriptCache();
    static MonoScriptCache* BuildNew(MonoClass* klass, uint32_t keyHash, const MonoScript* owner);
    void CollectMethods();
    void FillFixedSlots(int ownerInstanceID);
    void FillMessageSlots(int ownerInstanceID);
    void ReportRPCMethods() const;
    void CreateThunks();
    // Takes the reference away; answers whether it was the last one.
    bool DropReference() { return m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1; }

    std::atomic<int> m_RefCount;
    MonoClass* m_Class;
    DynamicArray<ScriptCacheSlot> m_Methods{kMemDynamicArray};
    MethodsByName m_MethodsByName;
    int m_ScriptType;
    uint32_t m_KeyHash;
    std::atomic<void*> m_FieldCommands;
};

// "assembly:namespace:class" of a managed class; the text a cache's key hashes.
EngineString ScriptingClassKey(MonoClass* klass);
