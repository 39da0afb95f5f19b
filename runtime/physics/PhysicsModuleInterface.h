// PhysicsModule: the engine's IPhysics, alive from the physics manager's
// class set-up to its clean-up; each operation forwards to the body,
// collider or cooking code it names.
#pragma once

class IPhysics;

namespace PhysicsModule
{
void Create();
void Destroy();
IPhysics* Instance();
} // namespace PhysicsModule
