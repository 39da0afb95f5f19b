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
const FastPropertyName& TreeWindProperty()
{
    static const FastPropertyName name("_Wind");
    return name;
}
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
    TreeWindProperty();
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
