// MeshFilter: holds the shared mesh of a game object and hands it to the
// object's mesh renderer and mesh particle emitter.
#pragma once

#include "runtime/mesh/Mesh.h"
#include "runtime/scene/gameobject/Component.h"
#include "runtime/scene/transfer/PPtr.h"

enum : ClassID
{
    kClassMeshFilter = 33,
    kClassMeshParticleEmitter = 87
};

// The legacy particle emitters fill these when they join the engine; a
// filter then hands its mesh to an emitter on its game object.
struct MeshParticleEmitterSlots
{
    int (*GetMesh)(Qorta::Component& emitter);
    void (*SetMesh)(Qorta::Component& emitter, int meshInstanceID);
};

class MeshFilter : public Qorta::Component
{
public:
    enum : ClassID
    {
        kClassID = kClassMeshFilter
    };

    MeshFilter(MemoryLabel label, int creationMode);

    int DynamicClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "MeshFilter"; }
    static void RegisterClass();
    static void InitializeClass();
    static Object* Produce(MemoryLabel label, int creationMode);

    void AwakeAfterLoad(int mode) override;

    QORTA_DECLARE_OBJECT_SERIALIZE(MeshFilter)

    void SetSharedMesh(PPtr<Mesh> mesh);
    PPtr<Mesh> GetSharedMeshPPtr() const { return m_Mesh; }
    // The filter's own copy of its mesh (the script property "mesh").
    Mesh* GetMesh();
    void SetMesh(Mesh* mesh);
    void AssignMeshToSiblings();

private:
    PPtr<Mesh> m_Mesh;
};

void RegisterClass_MeshFilter();

template<class TransferFunction>
void MeshFilter::Transfer(TransferFunction& transfer)
{
    Qorta::Component::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh", kMetaFlag800);
}
