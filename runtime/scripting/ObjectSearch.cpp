// Finding every loaded engine object of a managed type for scripts.
#include "runtime/scripting/ObjectSearch.h"

#include "runtime/core/log/Log.h"
#include "runtime/scene/gameobject/Component.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoManagerAccess.h"
#include "runtime/scripting/ScriptingConversions.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
const char kInvalidType[] = "FindAllObjectsOfType: Invalid Type";
const char kNotAnEngineType[] = "FindAllObjectsOfType: The type has to be derived from QortaEngine.Object. Type is %s.";
// Up to this many bytes of kept wrappers stay on the stack.
const size_t kStackBlockBytes = 1984;
// Hide-flags value 4 (don't save): such objects are left to mode 2.
const uint32_t kHideFlagDontSaveBit = 4u << Object::kHideFlagsShift;

void LogSearchError(const char* message)
{
    EmitLogMessage(message, 0, "", 0, kLogModeError, 0, 0);
}

bool IsScriptableObject(MonoObject* wrapper)
{
    MonoManager* manager = MonoManagerPointer();
    MonoClass* scriptable = manager != nullptr ? manager->GetBuiltins().Class(kBuiltinScriptableObject) : nullptr;
    return wrapper != nullptr && ScriptClassIsSubclassOf(ScriptObjectGetClass(wrapper), scriptable);
}

// Mode 1: objects of the loaded scenes that take part in them now.
bool KeepSceneObject(Object& object, MonoObject* wrapper)
{
    if (Qorta::GameObject* gameObject = Qorta::AsGameObject(&object))
        return gameObject->IsActiveInHierarchy();
    if (Qorta::Component* component = Qorta::AsComponent(&object))
    {
        // A scriptable object is a script component without a game object.
        if (object.GetClassID() == kClassMonoBehaviour && IsScriptableObject(wrapper))
            return true;
        Qorta::GameObject* gameObject = component->GetGameObjectPtr();
        return gameObject != nullptr && gameObject->IsActiveInHierarchy();
    }
    return true;
}

bool PassesMode(Object& object, int mode)
{
    if (mode == kFindAllObjects)
        return true;
    if ((object.GetFlags() & kHideFlagDontSaveBit) != 0)
        return false;
    return mode != kFindSceneObjects || !object.IsPersistent();
}

class WrapperBlock
{
public:
    explicit WrapperBlock(size_t capacity)
    {
        if (capacity * sizeof(MonoObject*) > kStackBlockBytes)
            m_Heap.reserve(capacity);
    }
    void Push(MonoObject* wrapper)
    {
        if (m_Heap.capacity() != 0)
            m_Heap.push_back(wrapper);
        else
            m_Stack[m_Count] = wrapper;
        ++m_Count;
    }
    MonoObject* const* Data() const { return m_Heap.capacity() != 0 ? m_Heap.data() : m_Stack; }
    int Count() const { return (int)m_Count; }

private:
    MonoObject* m_Stack[kStackBlockBytes / sizeof(MonoObject*)];
    std::vector<MonoObject*, StlAllocator<MonoObject*, kMemTempAlloc>> m_Heap;
    size_t m_Count = 0;
};
} // namespace

MonoArray* FindAllObjectsOfType(MonoObject* typeObject, int mode)
{
    MonoClass* klass = ScriptingClassFromSystemType(typeObject);
    if (klass == nullptr)
    {
        LogSearchError(kInvalidType);
        return nullptr;
    }
    int classID = ManagedClassToClassId(klass);
    if (classID < 0 || classID >= kClassIDRange)
    {
        char message[512];
        snprintf(message, sizeof(message), kNotAnEngineType, ScriptClassGetName(klass));
        LogSearchError(message);
        return nullptr;
    }

    std::vector<int> instanceIDs;
    Object::FindAllDerivedObjects((ClassID)classID, &instanceIDs, 0);
    // Run-time objects (negative IDs) come before loaded ones.
    std::sort(instanceIDs.begin(), instanceIDs.end());

    WrapperBlock kept(instanceIDs.size());
    for (int instanceID : instanceIDs)
    {
        Object* object = PPtrResolve(instanceID);
        if (object == nullptr || !PassesMode(*object, mode))
            continue;
        MonoObject* wrapper = GetOrCreateManagedWrapper(object);
        // A script type keeps only behaviours that run it or a subclass; a
        // behaviour whose instance was never made has no wrapper.
        if (wrapper == nullptr || mono_object_isinst(wrapper, klass) == nullptr)
            continue;
        if (mode == kFindSceneObjects && !KeepSceneObject(*object, wrapper))
            continue;
        kept.Push(wrapper);
    }
    return ScriptArrayFromObjectList(kept.Data(), kept.Count(), klass);
}
