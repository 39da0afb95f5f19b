// The 2D physics module's class list: the settings first (their class set-up
// makes the world), then the rigidbody, the colliders, the joints and the
// material last.
#include "runtime/physics2d/Physics2DModule.h"

#include "runtime/physics2d/BoxCollider2D.h"
#include "runtime/physics2d/CircleCollider2D.h"
#include "runtime/physics2d/Collider2D.h"
#include "runtime/physics2d/CollisionListener2D.h"
#include "runtime/physics2d/EdgeCollider2D.h"
#include "runtime/physics2d/Physics2DSettings.h"
#include "runtime/physics2d/Joint2DKinds.h"
#include "runtime/physics2d/PhysicsMaterial2D.h"
#include "runtime/physics2d/PolygonCollider2D.h"
#include "runtime/physics2d/Rigidbody2D.h"
#include "runtime/scripting/ScriptingRegistrations.h"

void RegisterPhysics2DModuleClasses(void*)
{
    RegisterClass_Physics2DSettings();
    RegisterClass_Rigidbody2D();
    RegisterClass_Collider2D();
    RegisterClass_CircleCollider2D();
    RegisterClass_BoxCollider2D();
    RegisterClass_EdgeCollider2D();
    RegisterClass_PolygonCollider2D();
    RegisterClass_PhysicsMaterial2D();
    RegisterClass_Joint2D();
    RegisterClass_DistanceJoint2D();
    RegisterClass_HingeJoint2D();
    RegisterClass_SliderJoint2D();
    RegisterClass_SpringJoint2D();
    RegisterClass_WheelJoint2D();
    // The 2D half of these slots; the 3D module fills the other.
    Registered<ScriptPhysicsSlots>().collision2DToScripting = Collision2DToScripting;
}
