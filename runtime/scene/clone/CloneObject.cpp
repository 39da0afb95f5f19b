// The four phases of cloning: produce, link, copy through memory, awake.
#include "runtime/scene/clone/CloneObject.h"

#include "runtime/core/utility/Registration.h"
#include "runtime/scene/SceneRegistrations.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/HierarchyWalkStack.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/transfer/LoadedObjectQueues.h"
#include "runtime/scene/transfer/TransferPasses.h"
#include "runtime/transfer/MemoryCacheWriter.h"
#include "runtime/transfer/MemoryCacherReadBlocks.h"

#include <cstdint>

using Qorta::Component;
using Qorta::GameObject;

namespace
{
const char kCloneSuffix[] = "(Clone)";
const size_t kReservedRemapPairs = 64;

void AppendCloneSuffix(Object& clone)
{
    // Copied first: renaming replaces the storage the old name lives in.
    TempString name(clone.GetObjectName());
    name += kCloneSuffix;
    clone.SetObjectName(name.c_str());
}

Object* ResolveClone(const TempRemapTable& table, int sourceID)
{
    TempRemapTable::const_iterator found = table.find(sourceID);
    return found == table.end() ? nullptr : PPtrResolve(found->second);
}

// Writes the source from the writer's start and reads the bytes back into the
// clone through the block addresses, without copying them.
void CopyObjectData(Object& source, Object& clone, BlockMemoryCacheWriter& writer)
{
    BinaryWriteTransfer write(kTransferInMemoryCopy);
    write.GetCursor().Begin(writer);
    source.SerializeWrite(write);
    write.GetCursor().Finish();

    MemoryCacherReadBlocks reader(writer.BlockAddresses(), writer.Length(), writer.BlockSize());
    BinaryReadTransfer read(kTransferInMemoryCopy);
    read.GetCursor().Begin(reader, 0, writer.Length());
    clone.SerializeRead(read);
    read.GetCursor().EndReading();
}

// When the source's own clone could not be made the operation yields nothing,
// so what was made of the hierarchy so far is neither awoken nor kept. The
// clones were never awoken and are linked only among themselves: they go
// without destroy messages, and the table is emptied so that no caller awakes
// what is gone.
void DestroyUnfinishedClones(TempRemapTable& table)
{
    for (const TempRemapTable::Pair& pair : table)
        DestroyObjectNoChecks(Object::InstanceIDToObjectNoLock(pair.second));
    table.clear_dealloc();
}
} // namespace

Object* ProduceClone(Object& source)
{
    Object* clone = Object::CreateByClassID(source.GetClassID(), 0, kMemBaseObject, kCreateObjectDefault);
    // The scripting bridge gives a script behaviour's clone the source's script
    // (ScriptBehaviourSlots); without it the clone keeps the one it was made with.
    void (*adoptScript)(Object&, Object&) = Registered<ScriptBehaviourSlots>().adoptScriptForClone;
    if (clone != nullptr && adoptScript != nullptr && source.IsDerivedFrom(kClassMonoBehaviour))
        adoptScript(*clone, source);
    return clone;
}

namespace
{
// The clone of one game object and its components, unlinked; the clone of
// its transform, or null without one.
Transform* ProduceGameObjectClone(GameObject& gameObject, Transform* transform, TempRemapTable& table)
{
    GameObject* clone = Qorta::AsGameObject(Object::CreateByClassID(kClassGameObject, 0, kMemBaseObject, kCreateObjectDefault));
    if (clone == nullptr)
        return nullptr;
    table.insert(gameObject.GetInstanceID(), clone->GetInstanceID());

    // Components that are gone or whose class cannot be made are left out of
    // the clone rather than leaving empty entries in its list.
    GameObject::Container& entries = clone->ComponentEntries();
    entries.reserve((size_t)gameObject.GetComponentCount());
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.ComponentAtIndex(i);
        Component* componentClone = component != nullptr ? Qorta::AsComponent(ProduceClone(*component)) : nullptr;
        if (componentClone == nullptr)
            continue;
        entries.push_back(GameObject::ComponentPair{gameObject.ComponentClassIDAtIndex(i), TaggedReference(componentClone)});
        componentClone->SetGameObjectInternal(clone);
        table.insert(component->GetInstanceID(), componentClone->GetInstanceID());
    }

    Transform* transformClone = transform != nullptr ? clone->FindTransformComponent() : nullptr;
    if (transformClone != nullptr)
        transformClone->ChildrenReferences().reserve((size_t)transform->GetChildrenCount());
    return transformClone;
}
} // namespace

// Pre-order, each game object before its children and each child's subtree
// before the next child, so the clones get their instance IDs in the order
// of the hierarchy. The walk keeps its own stack: a hierarchy can be deeper
// than the thread's stack.
Transform* ProduceGameObjectHierarchyClone(GameObject& gameObject, Transform* transform, TempRemapTable& table)
{
    Transform* rootClone = ProduceGameObjectClone(gameObject, transform, table);
    if (rootClone == nullptr)
        return nullptr;
    WalkDescendantsPreOrder(transform, rootClone, [&](Transform* child, Transform* parentClone, Transform*& childClone) {
        GameObject* childObject = child->GetGameObjectPtr();
        if (childObject == nullptr)
            return false;
        childClone = ProduceGameObjectClone(*childObject, child, table);
        if (childClone == nullptr)
            return false;
        childClone->FatherReference().SetObject(parentClone);
        parentClone->ChildrenReferences().push_back(TaggedReference(childClone));
        return true;
    });
    return rootClone;
}

void CollectAndProduceClones(Object& source, TempRemapTable& table)
{
    table.reserve(kReservedRemapPairs);
    GameObject* gameObject = Qorta::AsGameObject(&source);
    if (gameObject == nullptr)
        if (Component* component = Qorta::AsComponent(&source))
            gameObject = component->GetGameObjectPtr();

    // The hierarchy below and including the game object; never its ancestors.
    if (gameObject != nullptr)
        ProduceGameObjectHierarchyClone(*gameObject, gameObject->FindTransformComponent(), table);
    else if (Object* clone = ProduceClone(source))
        table.insert(source.GetInstanceID(), clone->GetInstanceID());
    table.sort();
}

Object* CloneObjectImpl(Object* source, TempRemapTable& table)
{
    if (source == nullptr)
        return nullptr;
    CollectAndProduceClones(*source, table);

    BlockMemoryCacheWriter writer(kMemTempAlloc);
    RemapFunctorTempRemapTable functor(table);
    ReferenceRemapTransfer remap(kTransferInMemoryCopy, true);
    remap.SetGenerateIDFunctor(&functor);
    // The table is complete before the first copy, so references inside the
    // hierarchy find their clones whatever the copy order.
    for (const TempRemapTable::Pair& pair : table)
    {
        Object* original = PPtrResolve(pair.first);
        Object* clone = PPtrResolve(pair.second);
        if (original == nullptr || clone == nullptr)
            continue;
        CopyObjectData(*original, *clone, writer);
        clone->SerializeRemapReferences(remap);
    }
    Object* result = ResolveClone(table, source->GetInstanceID());
    if (result == nullptr)
        DestroyUnfinishedClones(table);
    return result;
}

void AwakeAndActivateClones(const TempRemapTable& table)
{
    LoadedObjectQueues queues;
    queues.Init(kMemTempAlloc);
    queues.Reserve(table.size());
    for (const TempRemapTable::Pair& pair : table)
    {
        Object* clone = PPtrResolve(pair.second);
        if (clone == nullptr)
            continue;
        clone->ApplyHideFlags(0);
        queues.Add(clone);
    }
    queues.AwakeAllScriptOrdered(kInstantiateOrCreateFromCodeAwakeFromLoad);
    queues.ClearAll();
}

namespace
{
// A clone's Awake may destroy the clone: the caller gets null then.
Object* AwakeClonesAndFindAgain(Object& clone, const TempRemapTable& table)
{
    const int cloneID = clone.GetInstanceID();
    AwakeAndActivateClones(table);
    return Object::InstanceIDToObjectNoLock(cloneID);
}
} // namespace

Object* CloneObject(Object* source)
{
    TempRemapTable table;
    Object* clone = CloneObjectImpl(source, table);
    if (clone != nullptr)
    {
        AppendCloneSuffix(*clone);
        clone = AwakeClonesAndFindAgain(*clone, table);
    }
    table.clear_dealloc();
    return clone;
}

Object* CloneObjectAt(Object* source, const Vector3f& position, const Quaternionf& rotation)
{
    return InstantiateObject(source, position, rotation);
}

Object* InstantiateObjectNoAwake(Object* source, const Vector3f& position, const Quaternionf& rotation, TempRemapTable& table)
{
    Object* clone = CloneObjectImpl(source, table);
    if (clone == nullptr)
        return nullptr;

    GameObject* gameObject = Qorta::AsGameObject(clone);
    if (gameObject == nullptr)
        if (Component* component = Qorta::AsComponent(clone))
            gameObject = component->GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->FindTransformComponent() : nullptr;

    AppendCloneSuffix(*clone);
    if (transform != nullptr)
    {
        // A rectangle transform prepares its rect before it is placed.
        if (transform->GetClassID() == kClassRectTransform)
            transform->AwakeAfterLoad(kDefaultAwakeFromLoad);
        transform->SetWorldPosition(position);
        transform->SetWorldRotationNormalized(rotation);
    }
    return clone;
}

Object* InstantiateObject(Object* source, const Vector3f& position, const Quaternionf& rotation)
{
    TempRemapTable table;
    Object* clone = InstantiateObjectNoAwake(source, position, rotation, table);
    if (clone != nullptr)
        clone = AwakeClonesAndFindAgain(*clone, table);
    table.clear_dealloc();
    return clone;
}
