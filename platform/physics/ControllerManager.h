// The kit's character-controller manager: it lives beside the SDK and owns
// the capsule controllers, each a kinematic actor with one capsule shape in
// the scene it was made in. Its memory comes from the allocator it is given.
#pragma once

#include "platform/physics/PhysicsKit.h"

#include <vector>

namespace qphys
{
struct CapsuleControllerDesc
{
    Vec3 position;
    float radius = 0.5f;
    float height = 1.0f;
    float slopeLimit = 0.707f;
    float stepOffset = 0.5f;
    float skinWidth = 0.1f;
    void* userData = nullptr;

    bool valid() const;
};

class CapsuleController
{
public:
    Actor* getActor() const { return m_actor; }
    Vec3 getPosition() const;
    void* userData = nullptr;

private:
    friend class ControllerManager;
    Actor* m_actor = nullptr;
};

class ControllerManager
{
public:
    explicit ControllerManager(Allocator& allocator) : m_allocator(allocator) {}
    ControllerManager(const ControllerManager&) = delete;
    ControllerManager& operator=(const ControllerManager&) = delete;

    // Null when the descriptor is invalid or the scene refuses the actor.
    CapsuleController* createController(Scene& scene, const CapsuleControllerDesc& desc);
    void releaseController(CapsuleController& controller);
    uint32_t getNbControllers() const { return (uint32_t)m_controllers.size(); }
    // Releases every controller still alive.
    void purgeControllers();
    Allocator& allocator() const { return m_allocator; }

private:
    Allocator& m_allocator;
    std::vector<CapsuleController*> m_controllers;
};

// The manager and its controllers come from the allocator; releasing the
// manager releases what it still holds.
ControllerManager* createControllerManager(Allocator& allocator);
void releaseControllerManager(ControllerManager& manager);
} // namespace qphys
