// Internal calls of the managed CanvasRenderer: colour, mask flag, material
// and texture, vertices from a list or an array, and the element depths.
#include "runtime/bindings/BindingArrays.h"
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/gfx/Texture.h"
#include "runtime/gui/canvas/CanvasRenderer.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/shaders/Material.h"

#include <mono/metadata/object.h>

#include <algorithm>

namespace
{
// Passes script calls on a CanvasRenderer to the native renderer, which holds the colour, mask
// flag, material and vertices. Each call first resolves its wrapper through CanvasRendererSelf and
// does nothing more, or returns a filler value, when that fails. The two vertex calls differ only
// in where the array comes from: one digs it out of a managed list, the other gets it directly,
// and both limit the count to the array before passing on a pointer to its first element.
UI::CanvasRenderer* CanvasRendererSelf(MonoObject* self)
{
    return ScriptingObjectToChecked<UI::CanvasRenderer>(self, UI::CanvasRenderer::kClassID);
}

void CanvasRenderer_INTERNAL_CALL_SetColor(MonoObject* self, const ColorRGBAf* color)
{
    if (UI::CanvasRenderer* renderer = CanvasRendererSelf(self))
        renderer->SetColor(*color);
}
ColorRGBAf CanvasRenderer_GetColor(MonoObject* self)
{
    UI::CanvasRenderer* renderer = CanvasRendererSelf(self);
    // A failed lookup returns a default-constructed colour, as the struct is returned by value and
    // something has to be filled in.
    return renderer != nullptr ? renderer->GetColor() : ColorRGBAf();
}
float CanvasRenderer_GetAlpha(MonoObject* self)
{
    UI::CanvasRenderer* renderer = CanvasRendererSelf(self);
    // Alpha has no storage of its own here; it is the a channel of the renderer's colour, so
    // SetColor changes it too.
    return renderer != nullptr ? renderer->GetColor().a : 0.0f;
}
void CanvasRenderer_SetAlpha(MonoObject* self, float alpha)
{
    if (UI::CanvasRenderer* renderer = CanvasRendererSelf(self))
    {
        // Reads the whole colour, replaces one channel and writes it back, so the other three
        // survive: (1, 0.5, 0, 1) with alpha 0.25 becomes (1, 0.5, 0, 0.25).
        ColorRGBAf color = renderer->GetColor();
        color.a = alpha;
        renderer->SetColor(color);
    }
}
bool CanvasRenderer_get_isMask(MonoObject* self)
{
    UI::CanvasRenderer* renderer = CanvasRendererSelf(self);
    return renderer != nullptr && renderer->IsMask();
}
void CanvasRenderer_set_isMask(MonoObject* self, bool value)
{
    if (UI::CanvasRenderer* renderer = CanvasRendererSelf(self))
        renderer->SetIsMask(value);
}
void CanvasRenderer_SetMaterial(MonoObject* self, MonoObject* material, MonoObject* texture)
{
    // Material and texture are resolved separately, and either may reach the renderer as null
    // without an exception; only the renderer itself is required.
    if (UI::CanvasRenderer* renderer = CanvasRendererSelf(self))
        renderer->SetMaterial(ScriptingObjectTo<Qorta::Material>(material, Qorta::Material::kClassID),
                              ScriptingObjectTo<Texture>(texture, kClassTexture));
}
MonoObject* CanvasRenderer_GetMaterial(MonoObject* self)
{
    UI::CanvasRenderer* renderer = CanvasRendererSelf(self);
    return renderer != nullptr ? GetOrCreateManagedWrapper(renderer->GetMaterial()) : nullptr;
}

// A list that is not the core library's List<UIVertex> hands over nothing.
void CanvasRenderer_SetVerticesInternal(MonoObject* self, MonoObject* list)
{
    UI::CanvasRenderer* renderer = CanvasRendererSelf(self);
    if (renderer == nullptr)
        return;
    ListFields fields;
    // The class test must come before the fields are read, because the field handles it fills in
    // are valid only for a list of UIVertex.
    if (list == nullptr || !FindListFields(list, BindingBuiltinClass(kBuiltinUIVertex), fields))
    {
        // The renderer is given an empty set instead of being left alone, so vertices from an
        // earlier call do not stay in place.
        renderer->SetVertices(nullptr, 0);
        return;
    }
    MonoArray* items = nullptr;
    int size = 0;
    // Copies the list's array reference and count straight out of its fields, without running any
    // managed code.
    mono_field_get_value(list, fields.items, &items);
    mono_field_get_value(list, fields.size, &size);
    // A list's array is usually longer than its count, so the count decides: 5 used of 8 slots
    // gives 5. The array length is the upper limit and a negative count becomes 0, which keeps the
    // renderer from reading past the end.
    size = std::min(std::max(size, 0), ScriptArrayLength(items));
    // Element 0 exists only in a non-empty array, so its address is taken only when something is
    // left to pass. The pointer leads into the managed array itself; no copy is made here.
    const UI::UIVertex* vertices =
        size > 0 ? static_cast<const UI::UIVertex*>(ScriptArrayElementAddress(items, 0, sizeof(UI::UIVertex))) : nullptr;
    renderer->SetVertices(vertices, size);
}

// The smaller of the size and the array's length; a negative size none.
void CanvasRenderer_SetVerticesInternalArray(MonoObject* self, MonoArray* array, int size)
{
    UI::CanvasRenderer* renderer = CanvasRendererSelf(self);
    if (renderer == nullptr)
        return;
    // With an array of 4, a size of 10 gives 4, 3 gives 3 and -1 gives 0.
    size = std::min(std::max(size, 0), ScriptArrayLength(array));
    const UI::UIVertex* vertices =
        size > 0 ? static_cast<const UI::UIVertex*>(ScriptArrayElementAddress(array, 0, sizeof(UI::UIVertex))) : nullptr;
    renderer->SetVertices(vertices, size);
}
void CanvasRenderer_Clear(MonoObject* self)
{
    if (UI::CanvasRenderer* renderer = CanvasRendererSelf(self))
        renderer->Clear();
}
int CanvasRenderer_get_relativeDepth(MonoObject* self)
{
    UI::CanvasRenderer* renderer = CanvasRendererSelf(self);
    // The filler is -1 here, not 0, so it can't be mistaken for a depth of 0.
    return renderer != nullptr ? renderer->GetRelativeDepth() : -1;
}
int CanvasRenderer_get_absoluteDepth(MonoObject* self)
{
    UI::CanvasRenderer* renderer = CanvasRendererSelf(self);
    return renderer != nullptr ? renderer->GetAbsoluteDepth() : -1;
}

// The names carry the managed spelling, including the INTERNAL_CALL_ prefix of the colour setter,
// whose argument comes by address. Name and signature must both agree with the managed
// declaration.
const InternalCallRow kCanvasRendererRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.CanvasRenderer::INTERNAL_CALL_SetColor", &CanvasRenderer_INTERNAL_CALL_SetColor),
    INTERNAL_CALL_ROW("QortaEngine.CanvasRenderer::GetColor", &CanvasRenderer_GetColor),
    INTERNAL_CALL_ROW("QortaEngine.CanvasRenderer::GetAlpha", &CanvasRenderer_GetAlpha),
    INTERNAL_CALL_ROW("QortaEngine.CanvasRenderer::SetAlpha", &CanvasRenderer_SetAlpha),
    INTERNAL_CALL_ROW("QortaEngine.CanvasRenderer::get_isMask", &CanvasRenderer_get_isMask),
    INTERNAL_CALL_ROW("QortaEngine.CanvasRenderer::set_isMask", &CanvasRenderer_set_isMask),
    INTERNAL_CALL_ROW("QortaEngine.CanvasRenderer::SetMaterial", &CanvasRenderer_SetMaterial),
    INTERNAL_CALL_ROW("QortaEngine.CanvasRenderer::GetMaterial", &CanvasRenderer_GetMaterial),
    INTERNAL_CALL_ROW("QortaEngine.CanvasRenderer::SetVerticesInternal", &CanvasRenderer_SetVerticesInternal),
    INTERNAL_CALL_ROW("QortaEngine.CanvasRenderer::SetVerticesInternalArray", &CanvasRenderer_SetVerticesInternalArray),
    INTERNAL_CALL_ROW("QortaEngine.CanvasRenderer::Clear", &CanvasRenderer_Clear),
    INTERNAL_CALL_ROW("QortaEngine.CanvasRenderer::get_relativeDepth", &CanvasRenderer_get_relativeDepth),
    INTERNAL_CALL_ROW("QortaEngine.CanvasRenderer::get_absoluteDepth", &CanvasRenderer_get_absoluteDepth),
};
} // namespace

// Gives the table above to whoever registers the internal calls.
InternalCallGroup CanvasRendererBindingRows() { return MakeInternalCallGroup(kCanvasRendererRows); }
