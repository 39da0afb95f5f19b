// Internal calls of the managed Projector, OcclusionArea and OcclusionPortal
// classes: settings stored as given (the projector repairs nothing here); the
// material is kept as its instance ID and resolved when read.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/render/OcclusionComponents.h"
#include "runtime/render/Projector.h"
#include "runtime/shaders/Material.h"
#include "runtime/scripting/ManagedWrappers.h"

namespace
{
Projector* ProjectorSelf(MonoObject* self) { return ScriptingObjectToChecked<Projector>(self, kClassProjector); }

#define PROJECTOR_FLOAT(Name, Field)                                                                                   \
    float Projector_get_##Name(MonoObject* self)                                                                       \
    {                                                                                                                  \
        Projector* projector = ProjectorSelf(self);                                                                    \
        return projector != nullptr ? projector->Field : 0.0f;                                                         \
    }                                                                                                                  \
    void Projector_set_##Name(MonoObject* self, float value)                                                           \
    {                                                                                                                  \
        if (Projector* projector = ProjectorSelf(self))                                                                \
            projector->Field = value;                                                                                  \
    }

PROJECTOR_FLOAT(nearClipPlane, m_NearClipPlane)
PROJECTOR_FLOAT(farClipPlane, m_FarClipPlane)
PROJECTOR_FLOAT(fieldOfView, m_FieldOfView)
PROJECTOR_FLOAT(aspectRatio, m_AspectRatio)
PROJECTOR_FLOAT(orthographicSize, m_OrthographicSize)
#undef PROJECTOR_FLOAT

MonoBoolean Projector_get_orthographic(MonoObject* self)
{
    Projector* projector = ProjectorSelf(self);
    return projector != nullptr && projector->m_Orthographic ? 1 : 0;
}
void Projector_set_orthographic(MonoObject* self, MonoBoolean value)
{
    if (Projector* projector = ProjectorSelf(self))
        projector->m_Orthographic = value != 0;
}
int Projector_get_ignoreLayers(MonoObject* self)
{
    Projector* projector = ProjectorSelf(self);
    return projector != nullptr ? int(projector->m_IgnoreLayers.m_Bits) : 0;
}
void Projector_set_ignoreLayers(MonoObject* self, int value)
{
    if (Projector* projector = ProjectorSelf(self))
        projector->m_IgnoreLayers.m_Bits = uint32_t(value);
}

MonoObject* Projector_get_material(MonoObject* self)
{
    Projector* projector = ProjectorSelf(self);
    return projector != nullptr ? GetOrCreateManagedWrapper(projector->m_Material.Resolve()) : nullptr;
}
void Projector_set_material(MonoObject* self, MonoObject* material)
{
    if (Projector* projector = ProjectorSelf(self))
        projector->m_Material = PPtr<Qorta::Material>(ScriptingObjectToInstanceID(material));
}

OcclusionArea* AreaSelf(MonoObject* self) { return ScriptingObjectToChecked<OcclusionArea>(self, kClassOcclusionArea); }

void OcclusionArea_get_center(MonoObject* self, Vector3f* value)
{
    if (OcclusionArea* area = AreaSelf(self))
        *value = area->GetCenter();
}
void OcclusionArea_set_center(MonoObject* self, const Vector3f* value)
{
    if (OcclusionArea* area = AreaSelf(self))
        area->SetCenter(*value);
}
void OcclusionArea_get_size(MonoObject* self, Vector3f* value)
{
    if (OcclusionArea* area = AreaSelf(self))
        *value = area->GetSize();
}
void OcclusionArea_set_size(MonoObject* self, const Vector3f* value)
{
    if (OcclusionArea* area = AreaSelf(self))
        area->SetSize(*value);
}

OcclusionPortal* PortalSelf(MonoObject* self)
{
    return ScriptingObjectToChecked<OcclusionPortal>(self, kClassOcclusionPortal);
}
MonoBoolean OcclusionPortal_get_open(MonoObject* self)
{
    OcclusionPortal* portal = PortalSelf(self);
    return portal != nullptr && portal->GetOpen() ? 1 : 0;
}
void OcclusionPortal_set_open(MonoObject* self, MonoBoolean value)
{
    if (OcclusionPortal* portal = PortalSelf(self))
        portal->SetOpen(value != 0);
}

const InternalCallRow kProjectorOcclusionRows[] = {
    {"QortaEngine.Projector::get_nearClipPlane", (const void*)&Projector_get_nearClipPlane},
    {"QortaEngine.Projector::set_nearClipPlane", (const void*)&Projector_set_nearClipPlane},
    {"QortaEngine.Projector::get_farClipPlane", (const void*)&Projector_get_farClipPlane},
    {"QortaEngine.Projector::set_farClipPlane", (const void*)&Projector_set_farClipPlane},
    {"QortaEngine.Projector::get_fieldOfView", (const void*)&Projector_get_fieldOfView},
    {"QortaEngine.Projector::set_fieldOfView", (const void*)&Projector_set_fieldOfView},
    {"QortaEngine.Projector::get_aspectRatio", (const void*)&Projector_get_aspectRatio},
    {"QortaEngine.Projector::set_aspectRatio", (const void*)&Projector_set_aspectRatio},
    {"QortaEngine.Projector::get_orthographic", (const void*)&Projector_get_orthographic},
    {"QortaEngine.Projector::set_orthographic", (const void*)&Projector_set_orthographic},
    {"QortaEngine.Projector::get_orthographicSize", (const void*)&Projector_get_orthographicSize},
    {"QortaEngine.Projector::set_orthographicSize", (const void*)&Projector_set_orthographicSize},
    {"QortaEngine.Projector::get_ignoreLayers", (const void*)&Projector_get_ignoreLayers},
    {"QortaEngine.Projector::set_ignoreLayers", (const void*)&Projector_set_ignoreLayers},
    {"QortaEngine.Projector::get_material", (const void*)&Projector_get_material},
    {"QortaEngine.Projector::set_material", (const void*)&Projector_set_material},
    {"QortaEngine.OcclusionArea::INTERNAL_get_center", (const void*)&OcclusionArea_get_center},
    {"QortaEngine.OcclusionArea::INTERNAL_set_center", (const void*)&OcclusionArea_set_center},
    {"QortaEngine.OcclusionArea::INTERNAL_get_size", (const void*)&OcclusionArea_get_size},
    {"QortaEngine.OcclusionArea::INTERNAL_set_size", (const void*)&OcclusionArea_set_size},
    {"QortaEngine.OcclusionPortal::get_open", (const void*)&OcclusionPortal_get_open},
    {"QortaEngine.OcclusionPortal::set_open", (const void*)&OcclusionPortal_set_open},
};
} // namespace

InternalCallGroup ProjectorOcclusionBindingRows() { return MakeInternalCallGroup(kProjectorOcclusionRows); }
