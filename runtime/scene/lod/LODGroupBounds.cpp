#include "runtime/scene/lod/LODGroupBounds.h"

#include "runtime/core/log/Log.h"
#include "runtime/scene/gameobject/Component.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/Object.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
const char kForceOutsideLODs[] = "SetLODs: Attempting to force a LOD outside the number available LODs";
const float kMinimumScale = 0.0001f;
const int kMaskBits = 32;
LODServices gLODServices{};

Matrix4x4f RendererLocalToWorld(Qorta::Component& renderer)
{
    if (gLODServices.RendererLocalToWorld != nullptr)
        return gLODServices.RendererLocalToWorld(renderer);
    Transform* transform = renderer.GetGameObjectPtr()->FindTransformComponent();
    return transform != nullptr ? transform->GetLocalToWorldMatrix() : Matrix4x4f();
}
} // namespace

LODServices& GetLODServices() { return gLODServices; }

Qorta::Component* ResolveRendererReference(int instanceID)
{
    Object* object = PPtrResolve(instanceID);
    if (object == nullptr || !object->IsDerivedFrom(kClassComponent))
        return nullptr;
    return static_cast<Qorta::Component*>(object);
}

void RecalculateLODGroupBounds(LODGroupAccess& group)
{
    Qorta::GameObject* gameObject = group.GroupGameObject();
    Transform* transform = gameObject != nullptr ? gameObject->FindTransformComponent() : nullptr;
    if (transform == nullptr)
        return;
    const Matrix4x4f worldToLocal = transform->WorldToLocalMatrix();

    const float inf = std::numeric_limits<float>::infinity();
    Vector3f minimum(inf, inf, inf), maximum(-inf, -inf, -inf);
    const int lodCount = group.LODCount();
    for (int lod = 0; lod < lodCount; ++lod)
    {
        const int rendererCount = group.RendererCount(lod);
        for (int i = 0; i < rendererCount; ++i)
        {
            Qorta::Component* renderer = ResolveRendererReference(group.RendererReference(lod, i));
            if (renderer == nullptr || renderer->GetGameObjectPtr() == nullptr)
                continue;
            AABB local;
            if (gLODServices.CalculateObjectLocalAABB == nullptr ||
                !gLODServices.CalculateObjectLocalAABB(*renderer->GetGameObjectPtr(), local))
                continue;
            Matrix4x4f toGroup = worldToLocal;
            toGroup *= RendererLocalToWorld(*renderer);
            AABB inGroup;
            TransformAABBByCorners(local, toGroup, inGroup);
            const Vector3f low = inGroup.GetMin(), high = inGroup.GetMax();
            minimum = Vector3f(std::min(minimum.x, low.x), std::min(minimum.y, low.y), std::min(minimum.z, low.z));
            maximum = Vector3f(std::max(maximum.x, high.x), std::max(maximum.y, high.y), std::max(maximum.z, high.z));
        }
    }

    const bool empty = (minimum.x == inf && minimum.y == inf && minimum.z == inf) ||
                       (maximum.x == -inf && maximum.y == -inf && maximum.z == -inf);
    if (empty)
    {
        group.SetLocalReferencePoint(Vector3f(0.0f, 0.0f, 0.0f));
        group.SetSize(1.0f);
        return;
    }
    const Vector3f edges = maximum - minimum;
    float size = std::max(edges.x, std::max(edges.y, edges.z));
    const Vector3f scale = Abs(transform->GetLocalScale());
    const float largestScale = std::max(scale.x, std::max(scale.y, scale.z));
    if (largestScale > kMinimumScale)
        size /= largestScale;
    group.SetLocalReferencePoint((minimum + maximum) * 0.5f);
    group.SetSize(size);
}

void ForceLOD(LODGroupAccess& group, int index)
{
    if (index >= group.LODCount() || group.LODManagerIndex() == -1)
    {
        LogString(kLogModeWarning, kForceOutsideLODs);
        return;
    }
    const uint32_t mask = index >= 0 && index < kMaskBits ? 1u << index : 0u;
    if (gLODServices.SetForcedLODMask != nullptr)
        gLODServices.SetForcedLODMask(group.LODManagerIndex(), mask);
}
