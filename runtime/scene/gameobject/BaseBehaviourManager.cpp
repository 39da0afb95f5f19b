// The update-list mechanics and the four global update managers.
#include "runtime/scene/gameobject/BaseBehaviourManager.h"

#include "runtime/scene/gameobject/Behaviour.h"
#include "runtime/core/utility/Registration.h"

BehaviourManager* gBehaviourManager = nullptr;
FixedBehaviourManager* gFixedBehaviourManager = nullptr;
LateBehaviourManager* gLateBehaviourManager = nullptr;
UpdateManager* gUpdateManager = nullptr;

namespace
{

template<class T>
void DeleteManager(T*& manager)
{
    delete manager;
    manager = nullptr;
}

// A member that leaves or moves is no longer the dispatcher's.
void LeaveDispatch(BehaviourListNode& node)
{
    if (node.dispatchStates == nullptr)
        return;
    node.dispatchStates[node.dispatchIndex] = 0;
    node.dispatchStates[0] += 1;
    node.dispatchStates = nullptr;
}

void ForgetDispatchOfRing(BehaviourListLink& head)
{
    for (BehaviourListLink* link = head.next; link != &head; link = link->next)
        static_cast<BehaviourListNode*>(link)->dispatchStates = nullptr;
}
} // namespace

void BehaviourListAppend(BehaviourListLink& head, BehaviourListLink& node) { node.AppendTo(head); }

BaseBehaviourManager::~BaseBehaviourManager()
{
    // Member nodes are left as they are: their behaviours own them. They stop
    // pointing into the dispatcher's state, which goes with the manager.
    for (auto& [queue, lists] : m_Lists)
    {
        ForgetDispatchOfRing(*lists.dispatch.active);
        if (lists.dispatch.handle != nullptr && Registered<BehaviourDispatchSlots>().release != nullptr)
            Registered<BehaviourDispatchSlots>().release(lists.dispatch.handle);
        delete lists.dispatch.active;
        delete lists.pending;
    }
}

BaseBehaviourManager::QueueLists& BaseBehaviourManager::ListsForQueue(int queueIndex)
{
    auto found = m_Lists.find(queueIndex);
    if (found != m_Lists.end())
        return found->second;
    QueueLists lists{{new BehaviourListLink}, new BehaviourListLink};
    lists.dispatch.active->MakeEmptyRing();
    lists.pending->MakeEmptyRing();
    return m_Lists.emplace(queueIndex, lists).first->second;
}

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int queueIndex)
{
    LeaveDispatch(node);
    BehaviourListAppend(*ListsForQueue(queueIndex).pending, node);
}

void BaseBehaviourManager::RemoveBehaviour(BehaviourListNode& node)
{
    LeaveDispatch(node);
    node.Unlink();
}

void BaseBehaviourManager::IntegratePendingLists()
{
    for (auto& [queue, lists] : m_Lists)
    {
        BehaviourListLink& pending = *lists.pending;
        if (pending.IsEmptyRing())
            continue;
        BehaviourListLink& active = *lists.dispatch.active;
        lists.dispatch.joined = true;
        BehaviourListLink* first = pending.next;
        BehaviourListLink* last = pending.previous;
        first->previous = active.previous;
        active.previous->next = first;
        last->next = &active;
        active.previous = last;
        pending.MakeEmptyRing();
    }
}

bool BaseBehaviourManager::HasMembers() const
{
    for (const auto& [queue, lists] : m_Lists)
        if (!lists.dispatch.active->IsEmptyRing() || !lists.pending->IsEmptyRing())
            return true;
    return false;
}

void BaseBehaviourManager::WalkRing(BehaviourListLink& active, void (*update)(Behaviour&))
{
    // The members move into a ring of the walk's own and go back one by one
    // just before their call: a member that leaves is unlinked from wherever
    // it is and is not reached, one that joins goes to pending.
    BehaviourListLink walk;
    walk.next = active.next;
    walk.previous = active.previous;
    walk.next->previous = &walk;
    walk.previous->next = &walk;
    active.MakeEmptyRing();

    while (!walk.IsEmptyRing())
    {
        BehaviourListNode& node = static_cast<BehaviourListNode&>(*walk.next);
        BehaviourListAppend(active, node);
        update(*node.behaviour);
    }
    walk.previous = walk.next = nullptr;
}

void BaseBehaviourManager::RunWalk(BehaviourPass pass, void (*update)(Behaviour&))
{
    IntegratePendingLists();
    const BehaviourDispatchSlots& dispatcher = Registered<BehaviourDispatchSlots>();
    // A queue first used during the walk joins the map; iterators stay valid.
    for (auto& [queue, lists] : m_Lists)
    {
        BehaviourListLink& active = *lists.dispatch.active;
        if (active.IsEmptyRing())
        {
            // The dispatcher still sees a ring it holds state for once it
            // is empty, so that it lets go of the members that left.
            if (lists.dispatch.handle != nullptr && dispatcher.run != nullptr)
                dispatcher.run(lists.dispatch, pass, update);
            continue;
        }
        // The dispatcher runs the ring as it stands; members stay in it, and
        // one that leaves during the run is skipped through its state word.
        if (dispatcher.run != nullptr && dispatcher.run(lists.dispatch, pass, update))
            continue;
        WalkRing(active, update);
    }
}

void BehaviourManager::RunFrameUpdates() { RunWalk(kBehaviourPassUpdate, [](Behaviour& b) { b.FrameUpdate(); }); }
void FixedBehaviourManager::RunFixedUpdates()
{
    RunWalk(kBehaviourPassFixedUpdate, [](Behaviour& b) { b.FixedStepUpdate(); });
}
void LateBehaviourManager::RunLateUpdates() { RunWalk(kBehaviourPassLateUpdate, [](Behaviour& b) { b.LateFrameUpdate(); }); }
void UpdateManager::RunFrameUpdates() { RunWalk(kBehaviourPassUpdate, [](Behaviour& b) { b.FrameUpdate(); }); }

void CreateBehaviourManagers()
{
    if (gBehaviourManager == nullptr)
        gBehaviourManager = new BehaviourManager;
    if (gFixedBehaviourManager == nullptr)
        gFixedBehaviourManager = new FixedBehaviourManager;
    if (gLateBehaviourManager == nullptr)
        gLateBehaviourManager = new LateBehaviourManager;
    if (gUpdateManager == nullptr)
        gUpdateManager = new UpdateManager;
}

void DestroyBehaviourManagers()
{
    DeleteManager(gBehaviourManager);
    DeleteManager(gFixedBehaviourManager);
    DeleteManager(gLateBehaviourManager);
    DeleteManager(gUpdateManager);
}


