// PhysicsModule: IPhysics by forwarding. The skinning pass's vertices go to
// the skinned cloth they belong to; a collider other than a mesh collider
// answers no shared mesh.
#include "runtime/physics/PhysicsModuleInterface.h"

#include "platform/physics/PhysicsKit.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/KitConversions.h"
#include "runtime/physics/MemoryStream.h"
#include "runtime/physics/MeshCollider.h"
#include "runtime/physics/SkinnedCloth.h"
#include "runtime/physics/MeshCooking.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/physics/PrimitiveColliders.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/physics/ScriptCollision.h"
#include "runtime/scene/modules/ModuleInterfaces.h"

namespace
{
// Adapts the engine's physics interface to the 3D physics code. The implementation has no data
// members: an operation casts the Object or void pointer it is given to the concrete type and
// passes the call on. Most of these casts are unchecked, so the caller must hand in an object of
// the right class. Create makes the single instance and publishes it through SetIPhysicsInstance;
// Destroy withdraws and deletes it, after which Create may run again.
class PhysicsModuleImpl : public IPhysics
{
public:
    void SetRigidbodyState(Object& rigidbody, const RigidbodyState& state) override
    {
        Rigidbody& body = static_cast<Rigidbody&>(rigidbody);
        body.SetPosition(state.position);
        body.SetRotation(Quaternionf(state.rotation[0], state.rotation[1], state.rotation[2], state.rotation[3]));
        body.SetVelocity(state.velocity);
        body.SetAngularVelocity(state.angularVelocity);
    }

    void GetRigidbodyState(Object& rigidbody, RigidbodyState& state) override
    {
        Rigidbody& body = static_cast<Rigidbody&>(rigidbody);
        state.position = body.GetPosition();
        const Quaternionf q = body.GetRotation();
        // The array order is x, y, z, w, the same order in which SetRigidbodyState reads it, so a
        // saved state can be written back as it is. An unrotated body gives 0, 0, 0, 1.
        state.rotation[0] = q.x;
        state.rotation[1] = q.y;
        state.rotation[2] = q.z;
        state.rotation[3] = q.w;
        state.velocity = body.GetVelocity();
        state.angularVelocity = body.GetAngularVelocity();
    }

    Vector3f GetRigidbodyVelocity(Object& rigidbody) override
    {
        return static_cast<Rigidbody&>(rigidbody).GetVelocity();
    }

    Vector3f GetGravity() override
    {
        const PhysicsManager* manager = GetPhysicsManager();
        // With no manager in its slot the answer is zero gravity, so callers need no null test.
        return manager != nullptr ? manager->GetGravity() : Vector3f(0.0f, 0.0f, 0.0f);
    }

    void* CreateKitMeshFromStream(bool convex, MemoryStream& stream) override
    {
        // The leading :: is required: without it the name would find this member, whose bool
        // parameter accepts the int, and the call would recurse without end.
        return ::CreateKitMeshFromStream(convex ? 1 : 0, stream);
    }

    void ReleaseKitTriangleMesh(void* mesh) override { ::ReleaseKitTriangleMesh(mesh); }
    void ReleaseKitConvexMesh(void* mesh) override { ::ReleaseKitConvexMesh(mesh); }

    void SetCapsuleColliderHeight(Object& capsule, float height) override
    {
        static_cast<CapsuleCollider&>(capsule).SetHeight(height);
    }

    MonoObject* ConvertContactToScripting(const void* record) override { return BuildScriptCollision(record); }

    int GetColliderMaterialInstanceID(Object& collider) override
    {
        return static_cast<Collider&>(collider).GetMaterialPPtr().GetInstanceID();
    }

    int GetMeshColliderSharedMeshInstanceID(Object& collider) override
    {
        // The class test must come before the cast, since any collider may arrive here; 0 is the
        // instance ID for no mesh.
        if (!collider.IsDerivedFrom(kClassMeshCollider))
            return 0;
        return static_cast<MeshCollider&>(collider).GetSharedMeshPPtr().GetInstanceID();
    }

    bool CookMeshIntoStream(Mesh& mesh, bool convex, const Matrix4x4f& transform, int transformFlags,
                            MemoryStream& stream) override
    {
        return ::CookMeshIntoStream(mesh, convex ? 1 : 0, transform, transformFlags, stream);
    }

    void* CookPhysicsMesh(Mesh& mesh, bool convex, const Matrix4x4f& transform, int transformFlags) override
    {
        return ::CookPhysicsMesh(mesh, convex ? 1 : 0, transform, transformFlags);
    }

    MemoryStream* CookMeshToNewStream(Mesh& mesh, bool convex) override
    {
        return ::CookMeshToNewStream(mesh, convex ? 1 : 0);
    }

    // Takes ownership: the stream must come from new, and null is allowed.
    void ReleaseStream(MemoryStream* stream) override { delete stream; }
    void ReleaseKitHeightField(void* heightField) override
    {
        qphys::Sdk* sdk = PhysicsSDKInstance();
        // The kit takes a reference, so null is ruled out before the pointer is dereferenced.
        if (sdk != nullptr && heightField != nullptr)
            sdk->releaseHeightField(*static_cast<qphys::HeightField*>(heightField));
    }
    // The description is a qphys::HeightFieldDesc; without an SDK no field is made.
    void* CreateKitHeightField(const void* description) override
    {
        qphys::Sdk* sdk = PhysicsSDKInstance();
        if (sdk == nullptr || description == nullptr)
            return nullptr;
        return sdk->createHeightField(*static_cast<const qphys::HeightFieldDesc*>(description));
    }
    // Row 18: the skinning pass hands a skinned cloth its renderer's vertices.
    void UpdateClothFromSkin(Object& cloth, const void* positions, const void* normals, const void* tangents,
                             int stride) override
    {
        // Compares the exact class ID, unlike the IsDerivedFrom test for mesh colliders; an object
        // of another class is ignored silently.
        if (cloth.GetClassID() == kClassSkinnedCloth)
            static_cast<SkinnedCloth&>(cloth).SetUpSkinnedCloth(positions, normals, tangents, stride);
    }
};

PhysicsModuleImpl* gModule = nullptr;
} // namespace

namespace PhysicsModule
{
void Create()
{
    // A repeated Create keeps the first instance, which would otherwise leak, and leaves the
    // published pointer untouched.
    if (gModule != nullptr)
        return;
    gModule = new PhysicsModuleImpl();
    SetIPhysicsInstance(gModule);
}

void Destroy()
{
    // Clears the published pointer before the delete so that it can't dangle, but leaves it alone
    // if another implementation has been set since Create.
    if (IPhysicsInstance() == gModule)
        SetIPhysicsInstance(nullptr);
    delete gModule;
    // Back to null, so a second Destroy deletes nothing and Create can build a new instance.
    gModule = nullptr;
}

// Null before Create and after Destroy; reads this module's own pointer, which can differ from
// IPhysicsInstance().
IPhysics* Instance() { return gModule; }
} // namespace PhysicsModule
