// The tree component: wind for the tree shaders, in the tree's local space.
#include "runtime/terrain/Tree.h"

#include "runtime/core/math/AABB.h"
#include "runtime/core/math/Vector4f.h"
#include "runtime/gfx/FastPropertyName.h"
#include "runtime/mesh/MeshRenderer.h"
#include "runtime/render/WindZone.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/object/MessageIdentifier.h"
#include "runtime/shaders/MaterialPropertyBlock.h"

namespace
{
// Looked up per use: a name's value lives as long as the shader module's
// name table, which tests tear down and build again.
FastPropertyName TreeWindProperty() { return FastPropertyName("_Wind"); }
} // namespace

Tree::Tree(MemoryLabel label, int creationMode) : Qorta::Component(label, creationMode) {}

Object* Tree::Produce(MemoryLabel label, int creationMode) { return ProduceObject<Tree>(label, creationMode); }

void Tree::RegisterClass()
{
    RegisterClassWithBase(kClassID, kClassComponent, Qorta::Component::RegisterClass, "Tree", sizeof(Tree), Produce,
                          false);
}

void Tree::InitializeClass()
{
    RegisterMessageHandler(
        kClassID, kOnWillRenderObject,
        [](Object* receiver, int, MessageData&) { static_cast<Tree*>(receiver)->OnWillRenderObject(); }, 0);
}

void RegisterClass_Tree()
{
    RegisterClassCallbacks(kClassTree, Tree::RegisterClass, Tree::InitializeClass, nullptr, [] {});
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(Tree)

void Tree::OnWillRenderObject()
{
    if (GetGameObjectPtr() == nullptr)
        return;
    // Exactly a mesh renderer: a skinned one drives its own shaders.
    auto* renderer = static_cast<MeshRenderer*>(GetGameObject().FindComponentExactClass(kClassMeshRenderer));
    if (renderer == nullptr)
        return;
    AABB bounds;
    renderer->GetWorldAABB(bounds);
    const Vector4f wind = ComputeTotalWind(GetActiveWindZones(), bounds);
    Vector3f local(wind.x, wind.y, wind.z);
    if (const Transform* transform = GetGameObject().FindTransformComponent())
        local = transform->InverseTransformDirection(local);
    MaterialPropertyBlock& block = renderer->EnsurePropertyBlock();
    block.Clear();
    const float value[4] = { local.x, local.y, local.z, wind.w };
    block.AddVector(TreeWindProperty(), value);
    renderer->UpdatePropertyBlockHash();
}
