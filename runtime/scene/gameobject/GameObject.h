// The scene object: its component list, layer, tag, name and active flag, the
// activation walk over its hierarchy, the two global lists of active game
// objects, the combined message mask and the repairs made after loading.
#pragma once

#include "runtime/core/memory/StlAllocator.h"
#include "runtime/core/utility/SharedNameString.h"
#include "runtime/scene/gameobject/IntrusiveRingLink.h"
#include "runtime/scene/object/EditorExtension.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/object/TaggedReference.h"
#include "runtime/scene/transfer/TransferPasses.h"

#include <atomic>
#include <cstdint>
#include <vector>

class Transform;
class LoadedObjectQueues;

namespace Qorta
{
class Component;
class GameObject;

// Membership in one of the global active lists.
struct ActiveListNode : IntrusiveRingLink
{
    GameObject* owner = nullptr;

    ActiveListNode* Next() const { return static_cast<ActiveListNode*>(next); }
};

// Two rings with sentinel heads: active tagged game objects, then active
// untagged ones, each in the order in which they became active.
struct ActiveGameObjectLists
{
    ActiveListNode tagged;
    ActiveListNode untagged;
    ActiveGameObjectLists();
};
// Null outside the game object class's lifetime (start-up to clean-up).
ActiveGameObjectLists* ActiveGameObjectListsInstance();

class GameObject : public EditorExtension
{
public:
    struct ComponentPair
    {
        ClassID classID; // the class when added: lookups and dispatch test this
        TaggedReference component;
    };
    typedef std::vector<ComponentPair, StlAllocator<ComponentPair, kMemBaseObject>> Container;

    enum : uint8_t { kActivityUnknown = 0xFF };

    GameObject(MemoryLabel label, int creationMode);
    ~GameObject() override;

    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    const char* GetObjectName() const override { return m_Name.c_str(); }
    void SetObjectName(const char* name) override;
    void ApplyHideFlags(int flags) override;
    int DynamicClassID() const override { return kClassGameObject; }

    // --- component list
    void AddComponentInternal(Component* component);
    void AddComponentNoAwake(Component* component);
    void RemoveComponentAtIndex(int index);
    int FindComponentIndex(const Component* component);
    Component* ComponentAtIndex(int index);
    ClassID ComponentClassIDAtIndex(int index) const { return m_Component[index].classID; }
    int GetComponentCount() const { return (int)m_Component.size(); }
    Component* FindComponentExactClass(ClassID classID);
    Component* FindComponentDerivedFrom(ClassID classID);
    Transform* FindTransformComponent();
    int CountComponentsDerivedFrom(ClassID classID) const;
    Component* FindConflictingComponent(ClassID classID);
    // The stored entries (readers and writers of stored data fill and read them).
    Container& ComponentEntries() { return m_Component; }

    // The list interface of the message walk.
    size_t size() const { return m_Component.size(); }
    ClassID ClassIDAt(int index) const { return m_Component[index].classID; }
    Object* ResolveAt(int index);

    // --- activity
    bool IsActiveInHierarchy();
    bool IsSelfActive() const { return m_IsActive != 0; }
    void Activate();
    void Deactivate(int deactivationMode);
    void SetActive(bool value);
    void SetActiveRecursively(bool value);
    void RefreshActivityInHierarchy();
    void ActivateAwakeRecursively(int deactivationMode);
    void ActivateHierarchyRecursive(int deactivationMode, LoadedObjectQueues& queues);
    uint8_t ActivityCache() const { return m_ActiveInHierarchyCache; }
    bool IsActivating() const { return m_IsActivating != 0; }

    // --- layer, tag, name
    uint32_t GetLayer() const { return m_Layer; }
    void SetLayer(uint32_t layer);
    uint16_t GetTag() const { return m_Tag; }
    void SetTag(uint16_t tag);
    SharedNameString& NameHandle() { return m_Name; }

    // --- messages
    void UpdateMessageMask();
    uint32_t GetMessageMask() const { return m_MessageMask; }
    // A handler may destroy the game object outright; delivery then stops.
    void SendMessageToComponents(const MessageIdentifier& message, MessageData& data);
    // Game objects destroyed so far in the process.
    static uint32_t DestroyedCount() { return s_DestroyedGameObjects.load(std::memory_order_relaxed); }
    // Moves on whenever any game object's component list, its activity in
    // the hierarchy, its destruction or a script component's instance
    // changes: a reader that keeps what a component search found compares
    // the count instead of searching again. Scripting reads it in place; 64
    // bits, so a reader that looks again only after billions of changes
    // never finds the count back at the value it kept.
    static void NoteComponentSetChanged() { s_ComponentSetChanges.fetch_add(1, std::memory_order_relaxed); }
    static const void* ComponentSetChangesAddress() { return &s_ComponentSetChanges; }
    // The same for this object alone (also when an ancestor's activity moves
    // its own): a reader that keeps what it found on many objects looks again
    // only at those whose count moved. It moves the shared count too.
    void NoteOwnComponentSetChanged()
    {
        ++m_OwnComponentSetChanges;
        NoteComponentSetChanged();
    }
    uint32_t OwnComponentSetChanges() const { return m_OwnComponentSetChanges; }
    bool WillHandleMessage(const MessageIdentifier& message);

    // --- loading and destruction
    void EnsureSingleTransformFirst(bool newestWins, bool repairStored);
    void RelinkActiveList();
    bool IsInActiveList() const { return m_ActiveNode.IsLinked(); }
    void MarkBeingDestroyed();
    bool IsBeingDestroyed() const { return m_IsBeingDestroyed != 0; }

    static const char* GetClassStringStatic() { return "GameObject"; }
    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();

    QORTA_DECLARE_OBJECT_SERIALIZE(GameObject)

private:
    static std::atomic<uint32_t> s_DestroyedGameObjects;
    static std::atomic<uint64_t> s_ComponentSetChanges;
    static_assert(std::atomic<uint64_t>::is_always_lock_free, "read in place by scripting");
    void CombineMessageMasks();
    void DropStoredEntriesOfOthers();
    // The two halves of one object's step in the activation walk.
    bool BeginActivation(bool& changed, bool& nowActive);
    void FinishActivation(bool changed, bool nowActive, int deactivationMode, LoadedObjectQueues& queues);
    template<class TransferFunction>
    void TransferComponentList(TransferFunction& transfer);
    template<class TransferFunction>
    void TransferName(TransferFunction& transfer);
    Transform* ResolveTransformAt(int index);

    Container m_Component;
    uint32_t m_Layer;
    uint16_t m_Tag;
    uint8_t m_IsActive;
    uint8_t m_ActiveInHierarchyCache;
    uint8_t m_IsBeingDestroyed;
    uint8_t m_IsActivating;
    // Set by reading a stored component list, cleared by its check on awake.
    uint8_t m_ComponentsUnchecked;
    uint32_t m_MessageMask;
    uint32_t m_OwnComponentSetChanges = 0;
    SharedNameString m_Name;
    ActiveListNode m_ActiveNode;
};

GameObject* AsGameObject(Object* object);
} // namespace Qorta

void RegisterClass_GameObject();
