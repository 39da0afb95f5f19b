// The update lists: per execution-order queue an intrusive ring of member
// behaviours, walked once per frame (or fixed step) by the player loop so that
// members joining or leaving during the walk are handled without locking.
#pragma once

#include "runtime/scene/gameobject/IntrusiveRingLink.h"

#include <cstdint>
#include <map>

class Behaviour;

// List heads are bare ring links, members embed a node.
typedef IntrusiveRingLink BehaviourListLink;

// A member's place in one manager's lists; a behaviour owns one per manager it uses.
struct BehaviourListNode : BehaviourListLink
{
    Behaviour* behaviour = nullptr;
    // The state words of the list dispatcher that holds this member, if any:
    // leaving or moving clears word dispatchIndex and counts the leave in word
    // 0, so that a running dispatch skips the member from then on.
    int32_t* dispatchStates = nullptr;
    int32_t dispatchIndex = 0;
};

// Which script method a walk calls.
enum BehaviourPass
{
    kBehaviourPassUpdate,
    kBehaviourPassLateUpdate,
    kBehaviourPassFixedUpdate,
};

// One queue's active ring, as a dispatcher sees it.
struct BehaviourDispatchQueue
{
    BehaviourListLink* active;
    // The dispatcher's state for this ring; it owns it.
    void* handle = nullptr;
    // Members joined the ring since the dispatcher last looked.
    bool joined = false;
};

// A walk that a higher module runs for the manager (the script dispatcher):
// run answers false to leave the walk to the manager, which then calls each
// member's update through its list; release frees the handle. A ring that has
// a handle is handed to run also when it is empty.
struct BehaviourDispatchSlots
{
    bool (*run)(BehaviourDispatchQueue& queue, BehaviourPass pass, void (*update)(Behaviour&));
    void (*release)(void* handle);
};

// Links the node at the end of the ring of head, unlinking it first.
void BehaviourListAppend(BehaviourListLink& head, BehaviourListLink& node);

class BaseBehaviourManager
{
public:
    BaseBehaviourManager() = default;
    virtual ~BaseBehaviourManager();
    BaseBehaviourManager(const BaseBehaviourManager&) = delete;
    BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;

    virtual void RunAll() = 0;

    void AddBehaviour(BehaviourListNode& node, int queueIndex);
    static void RemoveBehaviour(BehaviourListNode& node);
    void IntegratePendingLists();
    // Whether any behaviour is a member, active or joining at the next walk.
    bool HasMembers() const;

protected:
    // Calls one update slot on every member, queue by queue.
    void RunWalk(BehaviourPass pass, void (*update)(Behaviour&));

private:
    struct QueueLists
    {
        BehaviourDispatchQueue dispatch;
        BehaviourListLink* pending;
    };
    static void WalkRing(BehaviourListLink& active, void (*update)(Behaviour&));
    QueueLists& ListsForQueue(int queueIndex);

    std::map<int, QueueLists> m_Lists;
};

class BehaviourManager : public BaseBehaviourManager
{
public:
    void RunAll() override { RunFrameUpdates(); }
    void RunFrameUpdates();
};

class FixedBehaviourManager : public BaseBehaviourManager
{
public:
    void RunAll() override { RunFixedUpdates(); }
    void RunFixedUpdates();
};

class LateBehaviourManager : public BaseBehaviourManager
{
public:
    void RunAll() override { RunLateUpdates(); }
    void RunLateUpdates();
};

// Runs the frame walk later in the frame; no class of this program joins it.
class UpdateManager : public BaseBehaviourManager
{
public:
    void RunAll() override { RunFrameUpdates(); }
    void RunFrameUpdates();
};

// Created by the Behaviour class's initialisation, deleted by its clean-up.
void CreateBehaviourManagers();
void DestroyBehaviourManagers();
extern BehaviourManager* gBehaviourManager;
extern FixedBehaviourManager* gFixedBehaviourManager;
extern LateBehaviourManager* gLateBehaviourManager;
extern UpdateManager* gUpdateManager;
inline BehaviourManager& BehaviourManagerInstance() { return *gBehaviourManager; }
inline FixedBehaviourManager& FixedBehaviourManagerInstance() { return *gFixedBehaviourManager; }
inline LateBehaviourManager& LateBehaviourManagerInstance() { return *gLateBehaviourManager; }
inline UpdateManager& UpdateManagerInstance() { return *gUpdateManager; }
