// Internal calls of the managed Projector, LensFlare, OcclusionArea and
// OcclusionPortal classes: settings stored as given (the projector repairs
// nothing here); the material is kept as its instance ID and resolved when
// read. A lens flare's setters refresh its flare entry.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/render/LensFlare.h"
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

LensFlare* LensFlareSelf(MonoObject* self) { return ScriptingObjectToChecked<LensFlare>(self, kClassLensFlare); }

MonoObject* LensFlare_get_flare(MonoObject* self)
{
    LensFlare* flare = LensFlareSelf(self);
    return flare != nullptr ? GetOrCreateManagedWrapper(flare->m_Flare.Resolve()) : nullptr;
}
void LensFlare_set_flare(MonoObject* self, MonoObject* value)
{
    if (LensFlare* flare = LensFlareSelf(self))
        flare->SetFlare(PPtr<Flare>(ScriptingObjectTo<Flare>(value, kClassFlare)));
}
float LensFlare_get_brightness(MonoObject* self)
{
    LensFlare* flare = LensFlareSelf(self);
    return flare != nullptr ? flare->m_Brightness : 0.0f;
}
void LensFlare_set_brightness(MonoObject* self, float value)
{
    if (LensFlare* flare = LensFlareSelf(self))
        flare->SetBrightness(value);
}
float LensFlare_get_fadeSpeed(MonoObject* self)
{
    LensFlare* flare = LensFlareSelf(self);
    return flare != nullptr ? flare->m_FadeSpeed : 0.0f;
}
void LensFlare_set_fadeSpeed(MonoObject* self, float value)
{
    if (LensFlare* flare = LensFlareSelf(self))
        flare->SetFadeSpeed(value);
}
void LensFlare_get_color(MonoObject* self, ColorRGBAf* value)
{
    if (LensFlare* flare = LensFlareSelf(self))
        *value = flare->m_Color;
}
void LensFlare_set_color(MonoObject* self, const ColorRGBAf* value)
{
    if (LensFlare* flare = LensFlareSelf(self))
        flare->SetColor(*value);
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
    INTERNAL_CALL_ROW("QortaEngine.Projector::get_nearClipPlane", &Projector_get_nearClipPlane),
    INTERNAL_CALL_ROW("QortaEngine.Projector::set_nearClipPlane", &Projector_set_nearClipPlane),
    INTERNAL_CALL_ROW("QortaEngine.Projector::get_farClipPlane", &Projector_get_farClipPlane),
    INTERNAL_CALL_ROW("QortaEngine.Projector::set_farClipPlane", &Projector_set_farClipPlane),
    INTERNAL_CALL_ROW("QortaEngine.Projector::get_fieldOfView", &Projector_get_fieldOfView),
    INTERNAL_CALL_ROW("QortaEngine.Projector::set_fieldOfView", &Projector_set_fieldOfView),
    INTERNAL_CALL_ROW("QortaEngine.Projector::get_aspectRatio", &Projector_get_aspectRatio),
    INTERNAL_CALL_ROW("QortaEngine.Projector::set_aspectRatio", &Projector_set_aspectRatio),
    INTERNAL_CALL_ROW("QortaEngine.Projector::get_orthographic", &Projector_get_orthographic),
    INTERNAL_CALL_ROW("QortaEngine.Projector::set_orthographic", &Projector_set_orthographic),
    INTERNAL_CALL_ROW("QortaEngine.Projector::get_orthographicSize", &Projector_get_orthographicSize),
    INTERNAL_CALL_ROW("QortaEngine.Projector::set_orthographicSize", &Projector_set_orthographicSize),
    INTERNAL_CALL_ROW("QortaEngine.Projector::get_ignoreLayers", &Projector_get_ignoreLayers),
    INTERNAL_CALL_ROW("QortaEngine.Projector::set_ignoreLayers", &Projector_set_ignoreLayers),
    INTERNAL_CALL_ROW("QortaEngine.Projector::get_material", &Projector_get_material),
    INTERNAL_CALL_ROW("QortaEngine.Projector::set_material", &Projector_set_material),
    INTERNAL_CALL_ROW("QortaEngine.OcclusionArea::INTERNAL_get_center", &OcclusionArea_get_center),
    INTERNAL_CALL_ROW("QortaEngine.OcclusionArea::INTERNAL_set_center", &OcclusionArea_set_center),
    INTERNAL_CALL_ROW("QortaEngine.OcclusionArea::INTERNAL_get_size", &OcclusionArea_get_size),
    INTERNAL_CALL_ROW("QortaEngine.OcclusionArea::INTERNAL_set_size", &OcclusionArea_set_size),
    INTERNAL_CALL_ROW("QortaEngine.LensFlare::get_flare", &LensFlare_get_flare),
    INTERNAL_CALL_ROW("QortaEngine.LensFlare::set_flare", &LensFlare_set_flare),
    INTERNAL_CALL_ROW("QortaEngine.LensFlare::get_brightness", &LensFlare_get_brightness),
    INTERNAL_CALL_ROW("QortaEngine.LensFlare::set_brightness", &LensFlare_set_brightness),
    INTERNAL_CALL_ROW("QortaEngine.LensFlare::get_fadeSpeed", &LensFlare_get_fadeSpeed),
    INTERNAL_CALL_ROW("QortaEngine.LensFlare::set_fadeSpeed", &LensFlare_set_fadeSpeed),
    INTERNAL_CALL_ROW("QortaEngine.LensFlare::INTERNAL_get_color", &LensFlare_get_color),
    INTERNAL_CALL_ROW("QortaEngine.LensFlare::INTERNAL_set_color", &LensFlare_set_color),
    INTERNAL_CALL_ROW("QortaEngine.OcclusionPortal::get_open", &OcclusionPortal_get_open),
    INTERNAL_CALL_ROW("QortaEngine.OcclusionPortal::set_open", &OcclusionPortal_set_open),
};
} // namespace

InternalCallGroup ProjectorOcclusionBindingRows() { return MakeInternalCallGroup(kProjectorOcclusionRows); }
