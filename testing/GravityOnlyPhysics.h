/*
 * Gives code that needs a physics module a constant gravity without any simulation behind it. The
 * class holds no state, so calls may come in any order and no answer depends on an earlier one.
 * Operations with a result give a neutral one: zero, false or null.
 */
#pragma once

#include "runtime/scene/modules/ModuleInterfaces.h"

// A 3D physics module that answers only its gravity (0, -9.81, 0); every
// other operation does nothing. For particle tests and benchmarks.
class GravityOnlyPhysics : public IPhysics
{
public:
    void SetRigidbodyState(Object&, const RigidbodyState&) override {}
    // The caller's state is left as it was, so it must be initialised before the call.
    void GetRigidbodyState(Object&, RigidbodyState&) override {}
    Vector3f GetRigidbodyVelocity(Object&) override { return Vector3f(0.0f, 0.0f, 0.0f); }
    Vector3f GetGravity() override { return Vector3f(0.0f, -9.81f, 0.0f); }
    // Creation calls yield null, so there is nothing to own, and the matching release calls ignore
    // their argument.
    void* CreateKitMeshFromStream(bool, MemoryStream&) override { return nullptr; }
    void ReleaseKitTriangleMesh(void*) override {}
    void ReleaseKitConvexMesh(void*) override {}
    void SetCapsuleColliderHeight(Object&, float) override {}
    MonoObject* ConvertContactToScripting(const void*) override { return nullptr; }
    int GetColliderMaterialInstanceID(Object&) override { return 0; }
    int GetMeshColliderSharedMeshInstanceID(Object&) override { return 0; }
    // Reports failure and writes nothing to the stream.
    bool CookMeshIntoStream(Mesh&, bool, const Matrix4x4f&, int, MemoryStream&) override { return false; }
    void* CookPhysicsMesh(Mesh&, bool, const Matrix4x4f&, int) override { return nullptr; }
    MemoryStream* CookMeshToNewStream(Mesh&, bool) override { return nullptr; }
    void ReleaseStream(MemoryStream*) override {}
    void ReleaseKitHeightField(void*) override {}
    void* CreateKitHeightField(const void*) override { return nullptr; }
    void UpdateClothFromSkin(Object&, const void*, const void*, const void*, int) override {}
};
