// The character-controller manager: controllers as kinematic capsule actors,
// all memory from the manager's allocator.
#include "platform/physics/ControllerManager.h"

#include "platform/physics/KitMath.h"

#include <algorithm>
#include <new>

namespace qphys
{
bool CapsuleControllerDesc::valid() const
{
    return detail::finite(position) && detail::finite(radius) && detail::finite(height) && radius > 0 &&
           height > 0 && skinWidth >= 0 && stepOffset >= 0;
}

Vec3 CapsuleController::getPosition() const { return m_actor->getGlobalPose().p; }

CapsuleController* ControllerManager::createController(Scene& scene, const CapsuleControllerDesc& desc)
{
    if (!desc.valid())
        return nullptr;
    CapsuleShapeDesc shape;
    shape.radius = desc.radius;
    shape.height = desc.height;
    BodyDesc body;
    body.flags |= kBodyKinematic;
    ActorDesc actor;
    actor.globalPose.p = desc.position;
    actor.body = &body;
    actor.shapes.push_back(&shape);
    Actor* created = scene.createActor(actor);
    if (created == nullptr)
        return nullptr;
    void* memory = m_allocator.allocate(sizeof(CapsuleController), 16);
    if (memory == nullptr)
    {
        scene.releaseActor(*created);
        return nullptr;
    }
    CapsuleController* controller = new (memory) CapsuleController();
    controller->m_actor = created;
    controller->userData = desc.userData;
    m_controllers.push_back(controller);
    return controller;
}

void ControllerManager::releaseController(CapsuleController& controller)
{
    auto it = std::find(m_controllers.begin(), m_controllers.end(), &controller);
    if (it == m_controllers.end())
        return;
    m_controllers.erase(it);
    controller.m_actor->getScene().releaseActor(*controller.m_actor);
    controller.~CapsuleController();
    m_allocator.release(&controller);
}

void ControllerManager::purgeControllers()
{
    while (!m_controllers.empty())
        releaseController(*m_controllers.back());
}

ControllerManager* createControllerManager(Allocator& allocator)
{
    void* memory = allocator.allocate(sizeof(ControllerManager), 16);
    return memory != nullptr ? new (memory) ControllerManager(allocator) : nullptr;
}

void releaseControllerManager(ControllerManager& manager)
{
    manager.purgeControllers();
    Allocator& allocator = manager.allocator();
    manager.~ControllerManager();
    allocator.release(&manager);
}
} // namespace qphys
