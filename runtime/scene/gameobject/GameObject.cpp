// GameObject: component list, activation walk, active lists, layer and tag,
// message mask, consistency repair and registration.
#include "runtime/scene/gameobject/GameObject.h"

#include "runtime/core/log/Log.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/Component.h"
#include "runtime/scene/gameobject/ComponentRequirements.h"
#include "runtime/scene/gameobject/HierarchyWalkStack.h"
#include "runtime/scene/gameobject/RectTransform.h"
#include "runtime/scene/gameobject/TaggedReferenceTransfer.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/transfer/LoadedObjectQueues.h"

#include <atomic>
#include <unordered_set>
#include <utility>

namespace Qorta
{
namespace
{
ActiveGameObjectLists* gActiveLists = nullptr;

const uint32_t kLayerCount = 32;
const char kLayerOutOfRange[] = "A game object can only be in one layer. The layer needs to be in the range [0...31]";

bool IsTransformClass(ClassID classID)
{
    return classID == kClassTransform || classID == kClassRectTransform;
}

} // namespace

// --- active lists

ActiveGameObjectLists::ActiveGameObjectLists()
{
    tagged.MakeEmptyRing();
    untagged.MakeEmptyRing();
}

ActiveGameObjectLists* ActiveGameObjectListsInstance() { return gActiveLists; }

// --- construction

GameObject::GameObject(MemoryLabel label, int creationMode)
    : EditorExtension(label, creationMode), m_Layer(0), m_Tag(0), m_IsActive(0),
      m_ActiveInHierarchyCache(kActivityUnknown), m_IsBeingDestroyed(0), m_IsActivating(0), m_ComponentsUnchecked(0),
      m_MessageMask(0)
{
    m_ActiveNode.owner = this;
}

std::atomic<uint32_t> GameObject::s_DestroyedGameObjects{0};
std::atomic<uint64_t> GameObject::s_ComponentSetChanges{0};

GameObject::~GameObject()
{
    s_DestroyedGameObjects.fetch_add(1, std::memory_order_relaxed);
    NoteComponentSetChanged();
    m_ActiveNode.Unlink();
    m_Name.Release();
}

void GameObject::ResetToDefaults()
{
    m_Layer = 0;
    m_Tag = 0;
}

void GameObject::SetObjectName(const char* name) { m_Name.Assign(name, Object::MemoryLabelOf(this)); }

void GameObject::ApplyHideFlags(int flags)
{
    Object::ApplyHideFlags(flags & 0xF);
    for (int i = 0; i < (int)m_Component.size(); ++i)
        if (Component* component = ComponentAtIndex(i))
            component->ApplyHideFlags(flags);
}

void GameObject::AwakeAfterLoad(int)
{
    if (m_ComponentsUnchecked)
    {
        m_ComponentsUnchecked = 0;
        DropStoredEntriesOfOthers();
        // Lookups by class go by the entries' class IDs. A stored entry may
        // name a base of its component's class (a transform stored as a plain
        // component): the transform would be hidden from them, and destroying
        // the game object would free it without unlinking it from its parent.
        // A listed component whose stored back-reference is broken is taken
        // back, or walks down the hierarchy would pass it by.
        for (int i = 0; i < (int)m_Component.size(); ++i)
        {
            Component* component = ComponentAtIndex(i);
            if (component == nullptr)
                continue;
            m_Component[i].classID = component->GetClassID();
            if (component->GetGameObjectPtr() == nullptr)
            {
                component->SetGameObjectInternal(this);
                LogString(kLogModeError, (EngineString("Component (") + Object::ClassName(component) +
                                          ") has a broken GameObject reference. Fixing!").c_str(),
                          GetInstanceID());
            }
        }
    }
    // Activity is worked out up the parent chain: stored links are repaired
    // first, so that the answer kept in the cache is the one for the
    // repaired hierarchy, whichever of the object and its transform wakes first.
    if (Transform* transform = FindTransformComponent())
        if (transform->HasUncheckedStoredLinks())
            transform->RepairStoredLinks();
    UpdateMessageMask();
    RelinkActiveList();
}

// A stored list can name a component twice, or a component that names
// another game object as its own: destroying this object would then free the
// component twice, or free it under its owner. Such entries go (the component
// stays with its owner); a component that names no game object is left for
// the activation walk to attach.
void GameObject::DropStoredEntriesOfOthers()
{
    NoteOwnComponentSetChanged();
    // Long lists keep the components seen in a set, so that a crafted list of
    // any length is checked in linear time.
    const int kLinearScanLimit = 16;
    bool useSet = (int)m_Component.size() > kLinearScanLimit;
    std::unordered_set<const Component*> seen;
    for (int i = 0; i < (int)m_Component.size();)
    {
        Component* component = ComponentAtIndex(i);
        GameObject* owner = component != nullptr ? component->GetGameObjectPtr() : nullptr;
        bool foreign = owner != nullptr && owner != this;
        bool repeated = component != nullptr &&
                        (useSet ? !seen.insert(component).second : FindComponentIndex(component) < i);
        if (!foreign && !repeated)
        {
            ++i;
            continue;
        }
        LogString(kLogModeError,
                  (EngineString("Failed to load component (") + Object::ClassName(component) + ")! Removing it!").c_str(),
                  GetInstanceID());
        m_Component.erase(m_Component.begin() + i);
    }
}

// --- component list

// Stored entries can name any object under any class; one that is not a
// component of the entry's class counts as missing, so that lookups by the
// entry's class never hand out an object of another kind. Its address is
// not kept: nothing would clear it when that object goes.
Object* GameObject::ResolveAt(int index)
{
    ComponentPair& entry = m_Component[index];
    Object* object = entry.component.Resolve();
    if (object == nullptr)
        return nullptr;
    // The entry's class first: an entry nearly always names an object of
    // exactly that class, which IsDerivedFrom answers without the registry.
    if (!object->IsDerivedFrom(entry.classID) || !object->IsDerivedFrom(kClassComponent))
    {
        entry.component.SetInstanceID(object->GetInstanceID());
        return nullptr;
    }
    return object;
}

Component* GameObject::ComponentAtIndex(int index)
{
    return static_cast<Component*>(ResolveAt(index));
}

Transform* GameObject::ResolveTransformAt(int index)
{
    return static_cast<Transform*>(ComponentAtIndex(index));
}

void GameObject::AddComponentNoAwake(Component* component)
{
    NoteOwnComponentSetChanged();
    m_Component.push_back(ComponentPair{component->GetClassID(), TaggedReference(component)});
    component->SetGameObjectInternal(this);
}

void GameObject::AddComponentInternal(Component* component)
{
    if (component == nullptr)
        return;
    NoteOwnComponentSetChanged();
    m_Component.push_back(ComponentPair{component->GetClassID(), TaggedReference(component)});
    component->ApplyHideFlags(GetHideFlags());
    component->SetGameObjectInternal(this);
    component->AwakeAfterLoad(IsActiveInHierarchy() ? kActivateAwakeFromLoad : kDefaultAwakeFromLoad);

    MessageData data;
    data.SetObject(component, kClassComponent);
    SendMessageToComponents(kDidAddComponent, data);
    UpdateMessageMask();
}

void GameObject::RemoveComponentAtIndex(int index)
{
    if (index < 0 || index >= (int)m_Component.size())
        return;
    Component* component = ComponentAtIndex(index);
    NoteOwnComponentSetChanged();
    m_Component.erase(m_Component.begin() + index);
    if (component != nullptr)
        component->SetGameObjectInternal(nullptr);
    UpdateMessageMask();
}

int GameObject::FindComponentIndex(const Component* component)
{
    for (int i = 0; i < (int)m_Component.size(); ++i)
        if (ComponentAtIndex(i) == component)
            return i;
    return -1;
}

Component* GameObject::FindComponentExactClass(ClassID classID)
{
    for (int i = 0; i < (int)m_Component.size(); ++i)
        if (m_Component[i].classID == classID)
            return ComponentAtIndex(i);
    return nullptr;
}

Component* GameObject::FindComponentDerivedFrom(ClassID classID)
{
    for (int i = 0; i < (int)m_Component.size(); ++i)
        if (Object::IsDerivedFromClassID(m_Component[i].classID, classID))
            return ComponentAtIndex(i);
    return nullptr;
}

Transform* GameObject::FindTransformComponent()
{
    // Nearly always the first entry names a plain transform by address: it
    // is the answer without a look at the class registry (every moved body
    // asks).
    if (!m_Component.empty())
    {
        const ComponentPair& first = m_Component[0];
        if (first.classID == kClassTransform && !first.component.IsInstanceID() && !first.component.IsNull())
        {
            Object* object = reinterpret_cast<Object*>(first.component.RawValue());
            if (object->GetClassID() == kClassTransform)
                return static_cast<Transform*>(object);
        }
    }
    for (int i = 0; i < (int)m_Component.size(); ++i)
        if (IsTransformClass(m_Component[i].classID))
            return ResolveTransformAt(i);
    return nullptr;
}

int GameObject::CountComponentsDerivedFrom(ClassID classID) const
{
    int count = 0;
    for (const ComponentPair& entry : m_Component)
        if (Object::IsDerivedFromClassID(entry.classID, classID))
            ++count;
    return count;
}

Component* GameObject::FindConflictingComponent(ClassID classID)
{
    const ClassIDList& conflicts = ComponentConflictClasses(classID);
    if (conflicts.empty())
        return nullptr;
    for (int i = 0; i < (int)m_Component.size(); ++i)
        for (ClassID conflict : conflicts)
            if (Object::IsDerivedFromClassID(m_Component[i].classID, conflict))
                return ComponentAtIndex(i);
    return nullptr;
}

// --- activity

// Up the parent chain to the first object whose answer is known, then the
// answer is stored on the way back down. Objects on the way hold their own
// flag meanwhile, as they would while their parent is asked.
bool GameObject::IsActiveInHierarchy()
{
    if (m_ActiveInHierarchyCache != kActivityUnknown)
        return m_ActiveInHierarchyCache != 0;
    HierarchyWalkStack<GameObject*> waiting;
    GameObject* asked = this;
    uint8_t answer = 0;
    for (;;)
    {
        // Objects that belong to a file (assets, prefabs) are never active.
        asked->m_ActiveInHierarchyCache = asked->m_IsActive != 0 && !asked->IsPersistent() ? 1 : 0;
        answer = asked->m_ActiveInHierarchyCache;
        if (answer == 0)
            break;
        Transform* transform = asked->FindTransformComponent();
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        GameObject* parentObject = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
        if (parentObject == nullptr)
            break;
        waiting.Push(asked);
        if (parentObject->m_ActiveInHierarchyCache != kActivityUnknown)
        {
            answer = parentObject->m_ActiveInHierarchyCache;
            break;
        }
        asked = parentObject;
    }
    while (!waiting.Empty())
    {
        waiting.Top()->m_ActiveInHierarchyCache = answer;
        waiting.Pop();
    }
    return m_ActiveInHierarchyCache != 0;
}

void GameObject::Activate()
{
    if (IsActiveInHierarchy())
        return;
    m_IsActive = 1;
    ActivateAwakeRecursively(0);
}

void GameObject::Deactivate(int deactivationMode)
{
    if (!IsActiveInHierarchy())
    {
        m_IsActive = 0;
        return;
    }
    m_IsActive = 0;
    ActivateAwakeRecursively(deactivationMode);
}

void GameObject::SetActive(bool value)
{
    if (value)
        Activate();
    else
        Deactivate(0);
}

namespace
{
GameObject* ChildObjectAt(Transform& transform, int index)
{
    Transform* child = transform.ChildAt(index);
    return child != nullptr ? child->GetGameObjectPtr() : nullptr;
}
} // namespace

void GameObject::SetActiveRecursively(bool value)
{
    HierarchyWalkStack<GameObject*> stack;
    stack.Push(this);
    while (!stack.Empty())
    {
        GameObject* gameObject = stack.Top();
        stack.Pop();
        gameObject->m_IsActive = value ? 1 : 0;
        if (Transform* transform = gameObject->FindTransformComponent())
            for (int i = transform->GetChildrenCount(); i-- > 0;)
                if (GameObject* child = ChildObjectAt(*transform, i))
                    stack.Push(child);
    }
    ActivateAwakeRecursively(0);
}

void GameObject::RefreshActivityInHierarchy()
{
    if (m_ActiveInHierarchyCache != kActivityUnknown)
        ActivateAwakeRecursively(0);
}

void GameObject::ActivateAwakeRecursively(int deactivationMode)
{
    NoteOwnComponentSetChanged();
    LoadedObjectQueues queues;
    queues.Init(kMemTempAlloc);
    ActivateHierarchyRecursive(deactivationMode, queues);
    queues.AwakeAllScriptOrdered(kActivateAwakeFromLoad);
}

// Each object re-evaluates its activity, then every descendant does
// (whether or not this object changed), then the object's components are
// collected or told: children before their parents. The walk keeps its own
// stack; component callbacks run as they would in a recursive walk.
void GameObject::ActivateHierarchyRecursive(int deactivationMode, LoadedObjectQueues& queues)
{
    struct Frame
    {
        GameObject* gameObject;
        Transform* transform;
        int next;
        bool changed;
        bool nowActive;
    };
    HierarchyWalkStack<Frame> stack;
    GameObject* entering = this;
    for (;;)
    {
        if (entering != nullptr)
        {
            bool changed = false;
            bool nowActive = false;
            if (entering->BeginActivation(changed, nowActive))
                stack.Push(Frame{entering, entering->FindTransformComponent(), 0, changed, nowActive});
            entering = nullptr;
        }
        if (stack.Empty())
            break;
        Frame& frame = stack.Top();
        if (frame.transform != nullptr && frame.next < frame.transform->GetChildrenCount())
        {
            entering = ChildObjectAt(*frame.transform, frame.next++);
            continue;
        }
        Frame finished = frame;
        stack.Pop();
        finished.gameObject->FinishActivation(finished.changed, finished.nowActive, deactivationMode, queues);
    }
}

bool GameObject::BeginActivation(bool& changed, bool& nowActive)
{
    if (m_IsActivating)
    {
        LogString(kLogModeError, "GameObject is already being activated or deactivated.", GetInstanceID());
        return false;
    }
    m_IsActivating = 1;
    // The walk reaches every object below the one activated: each one's
    // activity in the hierarchy may move.
    ++m_OwnComponentSetChanges;

    changed = true;
    if (m_ActiveInHierarchyCache == kActivityUnknown)
    {
        IsActiveInHierarchy();
    }
    else
    {
        uint8_t old = m_ActiveInHierarchyCache;
        m_ActiveInHierarchyCache = kActivityUnknown;
        IsActiveInHierarchy();
        changed = old != m_ActiveInHierarchyCache;
    }
    nowActive = m_ActiveInHierarchyCache != 0;
    return true;
}

void GameObject::FinishActivation(bool changed, bool nowActive, int deactivationMode, LoadedObjectQueues& queues)
{
    if (changed)
    {
        // The length is re-read: deactivation callbacks may remove components.
        for (int i = 0; i < (int)m_Component.size(); ++i)
        {
            Component* component = ComponentAtIndex(i);
            if (component == nullptr)
                continue;
            if (nowActive)
            {
                component->SetGameObjectInternal(this);
                queues.Add(component);
            }
            else
            {
                component->OnDeactivate(deactivationMode);
            }
        }
        if (nowActive)
            RelinkActiveList();
        else
            m_ActiveNode.Unlink();
    }
    m_IsActivating = 0;
}

void GameObject::RelinkActiveList()
{
    m_ActiveNode.Unlink();
    if (gActiveLists == nullptr || !IsActiveInHierarchy())
        return;
    m_ActiveNode.AppendTo(m_Tag != 0 ? gActiveLists->tagged : gActiveLists->untagged);
}

// --- layer, tag, name

void GameObject::SetLayer(uint32_t layer)
{
    if (layer >= kLayerCount)
    {
        LogString(kLogModeError, kLayerOutOfRange);
        return;
    }
    m_Layer = layer;
    MessageData data;
    SendMessageToComponents(kLayersChanged, data);
}

void GameObject::SetTag(uint16_t tag)
{
    m_Tag = tag;
    RelinkActiveList();
    MessageData data;
    SendMessageToComponents(kLayersChanged, data);
}

// --- messages

void GameObject::UpdateMessageMask()
{
    uint32_t old = m_MessageMask;
    m_MessageMask = 0;
    if (m_IsBeingDestroyed)
        return;
    CombineMessageMasks();
    if (m_MessageMask == old)
        return;
    for (int i = 0; i < (int)m_Component.size(); ++i)
        if (Component* component = ComponentAtIndex(i))
            component->OnGameObjectMaskChanged(m_MessageMask);
}

void GameObject::CombineMessageMasks()
{
    uint32_t mask = 0;
    for (int i = 0; i < (int)m_Component.size(); ++i)
        if (Component* component = ComponentAtIndex(i))
            mask |= component->MessageInterestMask();
    m_MessageMask = mask;
}

namespace
{
// The message walk's view of a game object that a handler may destroy outright:
// once any game object has gone since the walk began, the list is read only
// while this one is still registered under its ID; gone, it has no entries.
struct LiveComponentList
{
    GameObject& object;
    const int instanceID;
    uint32_t destroyedAtStart;

    bool Alive()
    {
        const uint32_t destroyed = GameObject::DestroyedCount();
        if (destroyed == destroyedAtStart)
            return true;
        if (Object::InstanceIDToObjectNoLock(instanceID) != &object)
            return false;
        destroyedAtStart = destroyed;
        return true;
    }
    size_t size() { return Alive() ? object.size() : 0; }
    ClassID ClassIDAt(int index) const { return object.ClassIDAt(index); }
    Object* ResolveAt(int index) { return object.ResolveAt(index); }
};
} // namespace

void GameObject::SendMessageToComponents(const MessageIdentifier& message, MessageData& data)
{
    LiveComponentList list{*this, GetInstanceID(), DestroyedCount()};
    SendMessageToComponentList(list, message, data);
}

bool GameObject::WillHandleMessage(const MessageIdentifier& message)
{
    return WillComponentListHandleMessage(*this, message);
}

// --- consistency

void GameObject::CheckConsistency()
{
    NoteOwnComponentSetChanged();
    // Entries that can neither be found nor loaded.
    for (int i = 0; i < (int)m_Component.size();)
    {
        int instanceID = m_Component[i].component.GetInstanceID();
        if (IsInstanceIDLiveOrLoadable(instanceID))
        {
            ++i;
            continue;
        }
        LogStringFormat(kLogModeError, GetInstanceID(),
                        "Component %s could not be loaded when loading game object. Cleaning up!",
                        Object::ClassNameForID(m_Component[i].classID));
        m_Component.erase(m_Component.begin() + i);
    }

    for (int i = 0; i < (int)m_Component.size(); ++i)
        ResolveAt(i);

    for (int i = 0; i < (int)m_Component.size();)
    {
        Component* component = ComponentAtIndex(i);
        if (component == nullptr)
        {
            LogString(kLogModeError, (EngineString("Failed to load component (") +
                                      Object::ClassNameForID(m_Component[i].classID) + ")! Removing it!").c_str(),
                      GetInstanceID());
            m_Component.erase(m_Component.begin() + i);
            continue;
        }
        GameObject* owner = component->GetGameObjectPtr();
        if (owner == this)
        {
            ++i;
            continue;
        }
        if (owner == nullptr)
        {
            component->SetGameObjectInternal(this);
            LogString(kLogModeError, (EngineString("Component (") + Object::ClassName(component) +
                                      ") has a broken GameObject reference. Fixing!").c_str(),
                      GetInstanceID());
            continue;
        }
        LogString(kLogModeError,
                  (EngineString("Failed to load component (") + Object::ClassName(component) + ")! Removing it!").c_str(),
                  GetInstanceID());
        component->ApplyHideFlags(13);
        m_Component.erase(m_Component.begin() + i);
    }

    EnsureSingleTransformFirst(false, false);
}

void GameObject::EnsureSingleTransformFirst(bool newestWins, bool repairStored)
{
    static const char kMissingTransform[] = "Transform component could not be found on game object. Adding one!";
    int kept = -1;
    bool merged = false;
    for (int i = 0; i < (int)m_Component.size(); ++i)
    {
        if (!IsTransformClass(m_Component[i].classID))
            continue;
        Transform* candidate = ResolveTransformAt(i);
        if (candidate == nullptr)
            continue;
        if (kept == -1)
        {
            kept = i;
            continue;
        }
        // Stored objects are repaired only when asked: a prefab keeps what it holds.
        if (!repairStored && IsPersistent())
            return;

        Transform* keptTransform = ResolveTransformAt(kept);
        bool sameClass = m_Component[i].classID == m_Component[kept].classID;
        if (sameClass || merged || (m_Component[kept].classID == kClassRectTransform && !newestWins))
        {
            keptTransform->TakeOverFrom(*candidate, !sameClass && !merged);
            RemoveComponentAtIndex(i);
            DestroyObjectNoChecks(candidate);
        }
        else
        {
            candidate->TakeOverFrom(*keptTransform, true);
            RemoveComponentAtIndex(kept);
            DestroyObjectNoChecks(keptTransform);
            kept = i - 1;
        }
        merged = true;
        --i;
    }

    if (kept == -1)
    {
        LogString(kLogModeError, kMissingTransform, GetInstanceID());
        Component* added = AddComponentByClassID(*this, kClassTransform, nullptr, nullptr);
        // Adding a transform already moves it to the front; find where it is now.
        kept = added != nullptr ? FindComponentIndex(added) : -1;
        if (kept == -1)
            return;
    }
    if (kept != 0)
    {
        NoteOwnComponentSetChanged();
        std::swap(m_Component[kept], m_Component[0]);
    }
}

// --- destruction

void GameObject::MarkBeingDestroyed()
{
    NoteOwnComponentSetChanged();
    m_IsBeingDestroyed = 1;
    for (int i = 0; i < (int)m_Component.size(); ++i)
        if (Component* component = ComponentAtIndex(i))
            component->WillDestroyGameObject();
}

// --- stored form

// Entries as stored: (class ID, PPtr<Component>). Read entries keep the
// component's ID, resolved on first use.
template<class TransferFunction>
void GameObject::TransferComponentList(TransferFunction& transfer)
{
    typedef std::pair<int32_t, PPtr<Component>> StoredEntry;
    std::vector<StoredEntry, StlAllocator<StoredEntry, kMemTempAlloc>> stored;
    if constexpr (!TransferFunction::kIsReading)
    {
        stored.reserve(m_Component.size());
        for (const ComponentPair& entry : m_Component)
            stored.emplace_back(entry.classID, StoredReferenceOf<Component>(entry.component));
    }
    TransferStoredForm(transfer, stored, &m_Component, "m_Component", kSceneLinkMeta);
    if constexpr (TransferFunction::kIsReading)
    {
        NoteOwnComponentSetChanged();
        m_ComponentsUnchecked = 1;
        m_Component.clear();
        m_Component.reserve(stored.size());
        for (const StoredEntry& entry : stored)
            m_Component.push_back(ComponentPair{entry.first, TaggedReference::FromInstanceID(entry.second.GetInstanceID())});
    }
    else if constexpr (TransferFunction::kIsRemapping)
    {
        for (size_t i = 0; i < stored.size(); ++i)
            TakeStoredReference<TransferFunction>(m_Component[i].component, stored[i].second);
    }
}

// A "string" whose own node carries no meta flag but whose array does.
template<class TransferFunction>
void GameObject::TransferName(TransferFunction& transfer)
{
    if constexpr (TransferFunction::kIsReading)
    {
        TempString name;
        transfer.Transfer(name, "m_Name");
        m_Name.Assign(name.c_str(), Object::MemoryLabelOf(this));
    }
    else if constexpr (TransferFunction::kIsWriting)
    {
        TempString name(m_Name.c_str());
        transfer.Transfer(name, "m_Name");
    }
    else if constexpr (TransferFunction::kIsDescribingLayout)
    {
        transfer.BeginField("m_Name", SerializeTraits<TempString>::GetTypeString(), &m_Name, kNoMetaFlags);
        transfer.BeginArrayField("Array", "Array", nullptr, kMetaFlag1);
        char element = 0;
        transfer.Transfer(element, "data");
        transfer.EndArrayField();
        transfer.AlignTo4();
        transfer.EndField();
    }
}

// In-memory copies leave the component list out: the copy's components are
// attached by whoever made it. The tag and the active flag are taken as
// stored; awakening links the object into its active list.
template<class TransferFunction>
void GameObject::Transfer(TransferFunction& transfer)
{
    EditorExtension::Transfer(transfer);
    transfer.SetVersion(4);
    if ((transfer.GetFlags() & kTransferInMemoryCopy) == 0)
        TransferComponentList(transfer);
    if constexpr (TransferFunction::kIsReading)
    {
        // A stored layer out of range is refused as SetLayer refuses it.
        uint32_t layer = m_Layer;
        transfer.Transfer(layer, "m_Layer");
        if (layer < kLayerCount)
            m_Layer = layer;
        else
            LogString(kLogModeError, kLayerOutOfRange, GetInstanceID());
    }
    else
    {
        transfer.Transfer(m_Layer, "m_Layer");
    }
    TransferName(transfer);
    transfer.Transfer(m_Tag, "m_Tag");
    bool isActive = m_IsActive != 0;
    TransferStoredForm(transfer, isActive, &m_IsActive, "m_IsActive", kNoMetaFlags);
    if constexpr (TransferFunction::kIsReading)
    {
        NoteOwnComponentSetChanged();
        m_IsActive = isActive ? 1 : 0;
    }
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(GameObject)

// --- registration

void GameObject::RegisterClass()
{
    RegisterClassWithBase(kClassGameObject, kClassEditorExtension, EditorExtension::RegisterClass, "GameObject",
                          sizeof(GameObject), ProduceObject<GameObject>, false);
}

void GameObject::InitializeClass()
{
    if (gActiveLists == nullptr)
        gActiveLists = QORTA_NEW(ActiveGameObjectLists, kMemBaseObject)();
}

void GameObject::CleanupClass()
{
    if (gActiveLists != nullptr)
    {
        for (ActiveListNode* sentinel : {&gActiveLists->tagged, &gActiveLists->untagged})
            while (sentinel->next != sentinel)
                sentinel->next->Unlink();
        QORTA_DELETE(gActiveLists, kMemBaseObject);
        gActiveLists = nullptr;
    }
    DestroyMessageHandlerTable();
}

GameObject* AsGameObject(Object* object)
{
    return object != nullptr && object->IsDerivedFrom(kClassGameObject) ? static_cast<GameObject*>(object) : nullptr;
}
} // namespace Qorta

void RegisterClass_GameObject()
{
    RegisterClassCallbacks(kClassGameObject, Qorta::GameObject::RegisterClass, Qorta::GameObject::InitializeClass,
                           nullptr, Qorta::GameObject::CleanupClass);
}

// Tests run the stored form's passes on a game object directly: an optimizer
// that inlines every use here would leave them nothing to link.
template void Qorta::GameObject::Transfer(BinaryWriteTransfer&);
template void Qorta::GameObject::Transfer(BinaryReadTransfer&);
template void Qorta::GameObject::Transfer(ReferenceRemapTransfer&);
template void Qorta::GameObject::Transfer(LayoutTransfer&);
