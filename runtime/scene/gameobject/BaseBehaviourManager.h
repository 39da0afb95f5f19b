// The update lists: per execution-order queue an intrusive ring of member
// behaviours, walked once per frame (or fixed step) by the player loop so that
// members joining or leaving during the walk are handled without locking.
#pragma once

#include "runtime/scene/gameobject/IntrusiveRingLink.h"

#include <map>

class Behaviour;

// List heads are bare ring links, members embed a node.
typedef IntrusiveRingLink BehaviourListLink;

// A member's place in one manager's lists; a behaviour owns one per manager it uses.
struct BehaviourListNode : BehaviourListLink
{
    Behaviour* behaviour = nullptr;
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
    void RunWalk(void (*update)(Behaviour&));

private:
    struct QueueLists
    {
        BehaviourListLink* active;
        BehaviourListLink* pending;
    };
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
BehaviourManager& BehaviourManagerInstance();
FixedBehaviourManager& FixedBehaviourManagerInstance();
LateBehaviourManager& LateBehaviourManagerInstance();
UpdateManager& UpdateManagerInstance();
