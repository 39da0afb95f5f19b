// The mesh filter: the mesh reference and its way to the sibling renderer
// and emitter.
#include "runtime/mesh/MeshFilter.h"

#include "runtime/core/utility/Registration.h"
#include "runtime/mesh/MeshRenderer.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/transfer/FieldRenameTable.h"

// Keeps m_Mesh as the game object's mesh reference and pushes it to the sibling renderer and
// particle emitter. SetSharedMesh stores a new reference and pushes it unconditionally, while
// AssignMeshToSiblings, run after loading and on the add-component message, pushes only where a
// sibling holds another mesh. GetMesh and SetMesh both store through SetSharedMesh, so siblings
// follow either.
MeshFilter::MeshFilter(MemoryLabel label, int creationMode) : Qorta::Component(label, creationMode) {}

Object* MeshFilter::Produce(MemoryLabel label, int creationMode) { return ProduceObject<MeshFilter>(label, creationMode); }

void MeshFilter::RegisterClass()
{
    RegisterClassWithBase(kClassID, kClassComponent, Qorta::Component::RegisterClass, "MeshFilter", sizeof(MeshFilter),
                          Produce, false);
}

void MeshFilter::InitializeClass()
{
    RegisterFieldRename("MeshFilter", "m_LodMesh", "m_Mesh");
    // A sibling can join after the mesh was set, so the message hands the mesh out again.
    RegisterMessageHandler(
        kClassID, kDidAddComponent,
        [](Object* receiver, int, MessageData&) { static_cast<MeshFilter*>(receiver)->AssignMeshToSiblings(); }, 0);
}

void RegisterClass_MeshFilter()
{
    RegisterClassCallbacks(kClassMeshFilter, MeshFilter::RegisterClass, MeshFilter::InitializeClass, nullptr, nullptr);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(MeshFilter)

void MeshFilter::AwakeAfterLoad(int mode)
{
    Qorta::Component::AwakeAfterLoad(mode);
    AssignMeshToSiblings();
}

void MeshFilter::SetSharedMesh(PPtr<Mesh> mesh)
{
    // Stored before the game object check: a filter without one keeps the mesh for a later
    // AssignMeshToSiblings.
    m_Mesh = mesh;
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    if (auto* renderer = static_cast<MeshRenderer*>(gameObject->FindComponentExactClass(kClassMeshRenderer)))
        renderer->SetSharedMesh(m_Mesh);
    const MeshParticleEmitterSlots& emitters = Registered<MeshParticleEmitterSlots>();
    // The slot stays null until the emitters register, and the component search is then skipped.
    if (emitters.SetMesh != nullptr)
        if (Qorta::Component* emitter = gameObject->FindComponentDerivedFrom(kClassMeshParticleEmitter))
            emitters.SetMesh(*emitter, m_Mesh.GetInstanceID());
}

void MeshFilter::AssignMeshToSiblings()
{
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    auto* renderer = static_cast<MeshRenderer*>(gameObject->FindComponentExactClass(kClassMeshRenderer));
    // A renderer already on this mesh is left alone, so repeated calls do not set it again.
    if (renderer != nullptr && renderer->GetSharedMeshPPtr() != m_Mesh)
        renderer->SetSharedMesh(m_Mesh);
    const MeshParticleEmitterSlots& emitters = Registered<MeshParticleEmitterSlots>();
    // Both slots are needed here, as the emitter's current ID is compared before it is set.
    if (emitters.SetMesh != nullptr && emitters.GetMesh != nullptr)
        if (Qorta::Component* emitter = gameObject->FindComponentDerivedFrom(kClassMeshParticleEmitter))
            if (emitters.GetMesh(*emitter) != m_Mesh.GetInstanceID())
                emitters.SetMesh(*emitter, m_Mesh.GetInstanceID());
}

Mesh* MeshFilter::GetMesh()
{
    Mesh* mesh = Mesh::CreateInstanceForOwner(m_Mesh.Resolve(), *this);
    // A different ID means a separate instance came back: if m_Mesh has ID 12 and the result -40,
    // -40 becomes the shared mesh and reaches the siblings. With equal IDs or null, m_Mesh stays
    // as it was.
    if (mesh != nullptr && mesh->GetInstanceID() != m_Mesh.GetInstanceID())
        SetSharedMesh(PPtr<Mesh>(mesh));
    return mesh;
}

void MeshFilter::SetMesh(Mesh* mesh) { SetSharedMesh(PPtr<Mesh>(mesh)); }
