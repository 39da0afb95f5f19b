// The unused-asset pass. The object table is a snapshot of the instance-ID
// map; marks live in the table, so nothing is written to the objects until
// the unmarked ones are destroyed. Managed references are found by the
// managed-heap walk, which runs in windows of its own: the native marking
// goes first, then a window walks the script statics and every marked
// behaviour's instance and coroutines, its reports are marked and followed,
// and when that marked behaviours not walked yet a new window walks all of
// them again, each window seeing a stopped world.
#include "runtime/player/GenericSlowGarbageCollector.h"

#include "runtime/core/log/Log.h"
#include "runtime/device/DeviceInfo.h"
#include "runtime/scene/gameobject/Component.h"
#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/Object.h"
#include "runtime/scripting/ManagedHeapLiveness.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/MonoBehaviour.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoManagerAccess.h"
#include "runtime/serialize/PersistentManager.h"

#include <algorithm>

namespace
{
enum
{
    kCollectorTransferFlags = 0x2002000,
    kHideFlagDontUnload = 4,
    kGlobalManagerSlots = 22,
    // Positive IDs below this map through a plain array.
    kIndexArrayLimit = 64000,
    kClassAssetBundleID = 142,
    kClassGameObjectID = 1,
    kClassTransformID = 4,
    kClassMonoBehaviourID = 114,
};

const char kLoadedDuringMarking[] =
    "UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or crashes.";

// Objects whose references are never followed: textures, meshes, scripts and
// the containers whose references must not keep anything.
bool IsNeverFollowed(int classID)
{
    switch (classID)
    {
    case 27:  // Texture
    case 28:  // Texture2D
    case 43:  // Mesh
    case 78:  // TagManager
    case 84:  // RenderTexture
    case 89:  // Cubemap
    case 94:  // ScriptMapper
    case 115: // MonoScript
    case 117: // Texture3D
    case 142: // AssetBundle
    case 147: // ResourceManager
    case 149: // NetworkManager
    case 150: // PreloadData
    case 158: // WebCamTexture
    case 171: // SparseTexture
        return true;
    default:
        return false;
    }
}

float TicksToMilliseconds(uint64_t ticks)
{
    float seconds = (float)((double)MachTicksToNanoseconds(ticks) * 1e-9);
    return seconds * 1000.0f;
}
} // namespace

GenericSlowGarbageCollector::GenericSlowGarbageCollector(bool followManagedReferences)
    : m_FollowManagedReferences(followManagedReferences), m_Remap(kCollectorTransferFlags, false)
{
    m_IDToIndex.set_empty_key(-1);
    m_IDToIndex.set_deleted_key(-2);
    m_Remap.SetGenerateIDFunctor(this);
}

void GenericSlowGarbageCollector::AddLiveObject(Object* object, void* collector)
{
    GenericSlowGarbageCollector& self = *static_cast<GenericSlowGarbageCollector*>(collector);
    uint32_t bits = ((uint32_t)object->GetClassID() & kClassIDMask) | (object->IsPersistent() ? (uint32_t)kStoredBit : 0u);
    self.m_Objects.push_back({object, bits});
}

void GenericSlowGarbageCollector::BuildObjectTable()
{
    m_Objects.reserve((size_t)Object::LiveObjectCount());
    Object::VisitLiveObjects(AddLiveObject, this);
}

void GenericSlowGarbageCollector::MarkRoots()
{
    for (size_t i = 0; i < m_Objects.size();)
    {
        Object* object = m_Objects[i].object;
        int classID = (int)(m_Objects[i].bits & kClassIDMask);
        bool dontUnload = (object->GetHideFlags() & kHideFlagDontUnload) != 0;
        bool root;
        if ((m_Objects[i].bits & kStoredBit) == 0)
        {
            if (classID == kClassGameObjectID || classID == kClassTransformID)
            {
                // Neither a root nor a candidate; the last entry takes its place.
                m_Objects[i] = m_Objects.back();
                m_Objects.pop_back();
                continue;
            }
            if (classID == kClassMonoBehaviourID)
                root = static_cast<Qorta::Component*>(object)->GameObjectReference().GetInstanceID() != 0 || dontUnload;
            else
                root = Object::IsDerivedFromClassID((ClassID)classID, kClassComponent) || classID == kClassAssetBundleID || dontUnload;
        }
        else
            root = classID == kClassAssetBundleID || dontUnload;
        if (root)
            MarkIndex((int)i);
        ++i;
    }
}

void GenericSlowGarbageCollector::MapInstanceIDs()
{
    int largest = 0;
    for (const Entry& entry : m_Objects)
        if ((entry.bits & kMarkedBit) == 0)
            largest = std::max(largest, entry.object->GetInstanceID());
    bool useArray = largest < kIndexArrayLimit;
    if (useArray && largest > 0)
        m_IndexOfPositiveID.assign((size_t)largest + 1, -1);
    for (size_t i = 0; i < m_Objects.size(); ++i)
    {
        if ((m_Objects[i].bits & kMarkedBit) != 0)
            continue;
        int id = m_Objects[i].object->GetInstanceID();
        if (id > 0 && useArray)
            m_IndexOfPositiveID[(size_t)id] = (int)i;
        else if (id != -1 && id != -2)
            m_IDToIndex[id] = (int)i;
    }
}

void GenericSlowGarbageCollector::MarkIndex(int index)
{
    Entry& entry = m_Objects[(size_t)index];
    if ((entry.bits & kMarkedBit) != 0)
        return;
    entry.bits |= kMarkedBit;
    int classID = (int)(entry.bits & kClassIDMask);
    if (!IsNeverFollowed(classID))
        m_WorkStack.push_back(index);
}

void GenericSlowGarbageCollector::MarkInstanceID(int instanceID)
{
    if (instanceID == 0)
        return;
    if (instanceID > 0 && !m_IndexOfPositiveID.empty())
    {
        if ((size_t)instanceID < m_IndexOfPositiveID.size() && m_IndexOfPositiveID[(size_t)instanceID] >= 0)
            MarkIndex(m_IndexOfPositiveID[(size_t)instanceID]);
        return;
    }
    if (instanceID == -1 || instanceID == -2)
        return;
    auto found = m_IDToIndex.find(instanceID);
    if (found != m_IDToIndex.end())
        MarkIndex(found->second);
}

void GenericSlowGarbageCollector::MarkObject(Object* object)
{
    if (object != nullptr)
        MarkInstanceID(object->GetInstanceID());
}

int GenericSlowGarbageCollector::VisitReference(int instanceID)
{
    MarkInstanceID(instanceID);
    return instanceID;
}

void GenericSlowGarbageCollector::MarkManagedObjects(const int* instanceIDs, int count, void* collector)
{
    GenericSlowGarbageCollector& self = *static_cast<GenericSlowGarbageCollector*>(collector);
    for (int i = 0; i < count; ++i)
        self.MarkInstanceID(instanceIDs[i]);
}

void GenericSlowGarbageCollector::MarkReferencesOf(int index)
{
    Object* object = m_Objects[(size_t)index].object;
    int classID = (int)(m_Objects[(size_t)index].bits & kClassIDMask);
    if (classID == kClassMonoBehaviourID && m_FollowManagedReferences)
    {
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
        MarkInstanceID(behaviour->GameObjectReference().GetInstanceID());
        MarkInstanceID(behaviour->GetScriptInstanceID());
        // Its managed instance and coroutines are walked in the next window.
        m_Behaviours.push_back(behaviour);
        return;
    }
    // The remaining classes (game objects and transforms stored in files,
    // renderers, filters, colliders ...) name their references in their own
    // reference pass, without store-back.
    object->SerializeRemapReferences(m_Remap);
}

void GenericSlowGarbageCollector::DrainWorkStack()
{
    while (!m_WorkStack.empty())
    {
        int index = m_WorkStack.back();
        m_WorkStack.pop_back();
        MarkReferencesOf(index);
    }
}

bool GenericSlowGarbageCollector::WalkManagedReferences()
{
    MonoManager* manager = MonoManagerPointer();
    MonoClass* engineObject = manager != nullptr ? manager->BuiltinClassAt(0) : nullptr;
    if (engineObject == nullptr)
        return true; // no engine assembly: no managed references
    size_t walked = 0;
    do
    {
        walked = m_Behaviours.size();
        LivenessState* state = LivenessCalculationBegin(engineObject, (int)m_Objects.size() * 2, MarkManagedObjects, this);
        LivenessCalculationFromStatics(state);
        for (MonoBehaviour* behaviour : m_Behaviours)
        {
            if (MonoObject* instance = GetOrCreateManagedWrapper(behaviour))
                LivenessCalculationFromRoot(instance, state);
            for (Coroutine* coroutine = behaviour->Coroutines().first; coroutine != nullptr; coroutine = coroutine->next)
                if (coroutine->enumerator != nullptr)
                    LivenessCalculationFromRoot(coroutine->enumerator, state);
        }
        bool complete = LivenessCalculationRun(state);
        LivenessCalculationEnd(state);
        if (!complete)
            return false;
        DrainWorkStack();
    } while (m_Behaviours.size() > walked);
    return true;
}

bool GenericSlowGarbageCollector::MarkReachable()
{
    for (int slot = 0; slot < kGlobalManagerSlots; ++slot)
        MarkObject(GlobalManagerAt(slot));
    DrainWorkStack();
    if (m_FollowManagedReferences)
        return WalkManagedReferences();
    return true;
}

int GenericSlowGarbageCollector::MarkedCount() const
{
    int marked = 0;
    for (const Entry& entry : m_Objects)
        marked += (entry.bits & kMarkedBit) != 0 ? 1 : 0;
    return marked;
}

void GenericSlowGarbageCollector::DeleteUnmarked()
{
    std::vector<int> unmarked;
    std::vector<int> behaviours;
    for (const Entry& entry : m_Objects)
    {
        if ((entry.bits & kMarkedBit) != 0)
            continue;
        unmarked.push_back(entry.object->GetInstanceID());
        if ((int)(entry.bits & kClassIDMask) == kClassMonoBehaviourID)
            behaviours.push_back(entry.object->GetInstanceID());
    }
    // Scriptable objects hear OnDisable first; one may destroy another.
    for (int id : behaviours)
        if (Object* object = Object::InstanceIDToObjectNoLock(id))
            static_cast<MonoBehaviour*>(object)->DisableScriptableObject();
    DestroyObjectsByInstanceID(unmarked.data(), (int)unmarked.size());
}

void UnloadUnusedAssets(bool followManagedReferences)
{
    uint64_t t0 = MonotonicTicks();
    int liveAtStart = Object::LiveObjectCount();
    GenericSlowGarbageCollector collector(followManagedReferences);
    uint64_t t1 = MonotonicTicks();
    int liveNoted = Object::LiveObjectCount();
    collector.BuildObjectTable();
    collector.MarkRoots();
    uint64_t t2 = MonotonicTicks();
    uint64_t t3 = MonotonicTicks();
    collector.MapInstanceIDs();
    uint64_t t4 = MonotonicTicks();
    uint64_t t5 = MonotonicTicks();
    bool complete = collector.MarkReachable();
    uint64_t t6 = MonotonicTicks();
    if (Object::LiveObjectCount() != liveNoted)
        LogString(1, kLoadedDuringMarking);
    uint64_t t7 = MonotonicTicks();
    // A pass whose managed walk failed knows too little to destroy anything.
    if (complete)
        collector.DeleteUnmarked();
    uint64_t t8 = MonotonicTicks();
    int liveAfterDeleting = Object::LiveObjectCount();
    if (PersistentManager* persistent = PersistentManagerPointer())
        persistent->UnloadUnusedStreams();
    uint64_t t9 = MonotonicTicks();

    PrintConsole("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n", liveAtStart - liveAfterDeleting,
                 Object::LiveObjectCount());
    PrintConsole("Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  DeleteObjects: %f ms)\n\n",
                 (double)TicksToMilliseconds(t9 - t0), (double)TicksToMilliseconds(t2 - t1), (double)TicksToMilliseconds(t4 - t3),
                 (double)TicksToMilliseconds(t6 - t5), (double)TicksToMilliseconds(t8 - t7));
}
