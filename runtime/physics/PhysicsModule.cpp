// The 3D physics module's class list, in class-ID order of the module's
// table: the rigid body, the manager, the collider base, the mesh and box
// colliders, the constant force, the material and the sphere and capsule
// colliders, then the raycast and wheel colliders, with the joints (base 57,
// hinge 59, fixed 138, character 144, spring 145, configurable 153) after the
// rigid body, and the character controller (143) and the cloth classes
// (base 183, interactive 160, renderer 161, skinned 163) between the raycast and wheel
// colliders. The terrain collider (154) is registered by the terrain module. The meshes' collision slots are filled here too.
#include "runtime/physics/PhysicsModule.h"

#include "runtime/physics/CharacterController.h"
#include "runtime/physics/Cloth.h"
#include "runtime/physics/ClothRenderer.h"
#include "runtime/physics/SkinnedCloth.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/ConstantForce.h"
#include "runtime/physics/MeshCollider.h"
#include "runtime/physics/MeshCollisionData.h"
#include "runtime/physics/Joint.h"
#include "runtime/physics/PhysicMaterial.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/physics/PrimitiveColliders.h"
#include "runtime/physics/RaycastCollider.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/physics/WheelCollider.h"
#include "runtime/physics/ScriptCollision.h"
#include "runtime/scripting/ScriptingRegistrations.h"

void RegisterPhysicsClassCallbacks(void*)
{
    RegisterClass_Rigidbody();
    RegisterClass_Joints();
    RegisterClass_PhysicsManager();
    RegisterClass_Collider();
    RegisterClass_MeshCollider();
    RegisterClass_BoxCollider();
    RegisterClass_ConstantForce();
    RegisterClass_PhysicMaterial();
    RegisterClass_SphereCollider();
    RegisterClass_CapsuleCollider();
    RegisterClass_RaycastCollider();
    RegisterClass_CharacterController();
    RegisterClass_Cloth();
    RegisterClass_InteractiveCloth();
    RegisterClass_ClothRenderer();
    RegisterClass_SkinnedCloth();
    RegisterClass_WheelCollider();
    // The 3D half of the script collision slots; the 2D module fills the other.
    Registered<ScriptPhysicsSlots>().collisionToScripting = BuildScriptCollision;
    RegisterMeshCollisionSlots();
    GetRaycastTexCoordSeams().meshCollider = MeshColliderTexCoord;
}
