// Object bounds from the renderer, the mesh filter or the sprite.
#include "runtime/particles/modules/ObjectBounds.h"

#include "runtime/gfx/sprite/Sprite.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/mesh/MeshFilter.h"
#include "runtime/mesh/SpriteRenderer.h"
#include "runtime/render/CullingGeometry.h"
#include "runtime/render/Renderer.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"

namespace
{
// The object's renderer when it is enabled and its object active.
Renderer* DrawingRenderer(Qorta::GameObject& gameObject)
{
    // The one renderer this lookup returns is the one tested. If it is disabled, no second
    // renderer is sought and the callers go on to the mesh filter.
    auto* renderer = static_cast<Renderer*>(gameObject.FindComponentDerivedFrom(kClassRenderer));
    if (renderer == nullptr || !renderer->GetEnabled())
        return nullptr;
    Qorta::GameObject* owner = renderer->GetGameObjectPtr();
    return owner != nullptr && owner->IsActiveInHierarchy() ? renderer : nullptr;
}

Mesh* FilteredMesh(Qorta::GameObject& gameObject)
{
    auto* filter = static_cast<MeshFilter*>(gameObject.FindComponentDerivedFrom(kClassMeshFilter));
    return filter != nullptr ? filter->GetSharedMeshPPtr().Resolve() : nullptr;
}

Matrix4x4f ObjectMatrix(Qorta::GameObject& gameObject, bool toWorld)
{
    Transform* transform = gameObject.FindTransformComponent();
    // Without a transform the identity makes object space and world space the same, so bounds pass
    // through unchanged.
    if (transform == nullptr)
        return Matrix4x4f::Identity();
    return toWorld ? transform->GetLocalToWorldMatrix() : transform->WorldToLocalMatrix();
}
} // namespace

bool CalculateObjectLocalAABB(Qorta::GameObject& gameObject, AABB& out)
{
    if (Renderer* renderer = DrawingRenderer(gameObject))
    {
        AABB world;
        // The call is made for the info it returns; the box it writes to world is not read here.
        const TransformInfo& info = renderer->GetWorldAABB(world); // refreshes a stale transform info
        // The product applies worldMatrix first and world-to-local second, taking the renderer's
        // local box through world space into the object's space. Where worldMatrix equals the
        // object's own local-to-world matrix, the two cancel and the local box comes out, up to
        // rounding.
        Matrix4x4f M = ObjectMatrix(gameObject, false);
        M *= info.worldMatrix;
        TransformAABBByAbsMatrix(info.localAABB, M, out);
        return true;
    }
    if (Mesh* mesh = FilteredMesh(gameObject))
    {
        out = mesh->GetLocalAABB();
        return true;
    }
    // A failing call still writes out, so a caller that ignores the result reads a point at the
    // origin and not stale bounds.
    out = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    return false;
}

bool GameObjectWorldAABB(Qorta::GameObject& gameObject, AABB& out)
{
    if (Renderer* renderer = DrawingRenderer(gameObject))
    {
        renderer->GetWorldAABB(out);
        return true;
    }
    AABB local;
    if (Mesh* mesh = FilteredMesh(gameObject))
        local = mesh->GetLocalAABB();
    else
    {
        auto* sprites = static_cast<SpriteRenderer*>(gameObject.FindComponentExactClass(kClassSpriteRenderer));
        Sprite* sprite = sprites != nullptr ? sprites->GetSprite().Resolve() : nullptr;
        if (sprite == nullptr)
        {
            out = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
            return false;
        }
        local = sprite->ComputeLocalBounds(0.0f, 0.0f);
    }
    // Mesh and sprite bounds are both in the object's own space, so this one step serves both. The
    // renderer's path above returns early because its box is in world space already.
    TransformAABBByAbsMatrix(local, ObjectMatrix(gameObject, true), out);
    return true;
}
