// What scripts ask of a LOD group beyond its own data: recompute its local
// reference point and size from the bounds of its levels' renderers, and
// force one level (or none) through the LOD manager. Both work over
// LODGroupAccess, which holds just what they read and write, so that the
// LOD group component adopts them when it joins the engine; the renderers'
// bounds and the LOD manager are reached through LODServices.
#pragma once

#include "runtime/core/math/AABB.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Vector3f.h"

#include <cstdint>

class Object;
namespace Qorta
{
class GameObject;
class Component;
} // namespace Qorta

class LODGroupAccess
{
public:
    virtual ~LODGroupAccess() = default;
    virtual Qorta::GameObject* GroupGameObject() = 0;
    virtual int LODCount() = 0;
    virtual int RendererCount(int lod) = 0;
    // The instance ID a level holds for a renderer (0 for none).
    virtual int RendererReference(int lod, int index) = 0;
    // The group's record in the LOD manager, -1 when it is not registered.
    virtual int LODManagerIndex() = 0;
    virtual void SetLocalReferencePoint(const Vector3f& point) = 0;
    virtual void SetSize(float size) = 0;
};

struct LODServices
{
    // The local bounds of a game object's renderers; false when it has none.
    // Empty: no renderer has bounds.
    bool (*CalculateObjectLocalAABB)(Qorta::GameObject& gameObject, AABB& bounds);
    // The local-to-world matrix a renderer draws with. Empty: its game
    // object's transform.
    Matrix4x4f (*RendererLocalToWorld)(Qorta::Component& renderer);
    // Bit n forces level n, 0 forces none. Empty: forcing is dropped.
    void (*SetForcedLODMask)(int managerIndex, uint32_t mask);
};
LODServices& GetLODServices();

void RecalculateLODGroupBounds(LODGroupAccess& group);
// -1 ends forcing; an index past the levels, or a group the LOD manager does
// not know, is refused with a warning.
void ForceLOD(LODGroupAccess& group, int index);
// The live renderer an instance ID names, loading it when it is stored but
// not loaded; null for 0 or an ID that names no component.
Qorta::Component* ResolveRendererReference(int instanceID);
