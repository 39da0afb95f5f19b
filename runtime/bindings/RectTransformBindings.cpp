// Internal calls of the managed RectTransform and RectTransformUtility. The
// anchor setters go through the rectangle transform's own setters, which
// ignore a value approximately equal to the stored one.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/core/math/Rectf.h"
#include "runtime/core/math/Vector2f.h"
#include "runtime/gui/canvas/Canvas.h"
#include "runtime/gui/canvas/RectTransformUtility.h"
#include "runtime/render/Camera.h"
#include "runtime/scene/gameobject/RectTransform.h"

namespace
{
// Lets scripts read and write a RectTransform's layout values and call the RectTransformUtility
// helpers. The RectTransform entries first turn the managed self into a native pointer through
// RectTransformSelf and touch the object only when that pointer is not null. The vector properties
// come from one macro that generates a getter and setter pair, with values crossing by pointer.
// The utility entries have no self: they look up their arguments and pass the resulting pointers
// straight on.
RectTransform* RectTransformSelf(MonoObject* self) { return ScriptingObjectToChecked<RectTransform>(self, kClassRectTransform); }

// When self does not resolve, *value is left as the caller had it, so the caller's initial value
// is what a script sees.
void RectTransform_INTERNAL_get_rect(MonoObject* self, Rectf* value)
{
    if (RectTransform* rect = RectTransformSelf(self))
        *value = rect->GetRect();
}

// Generates the getter and setter of one Vector2f property. NAME is pasted into both function
// names, so anchorMin yields RectTransform_INTERNAL_get_anchorMin and
// RectTransform_INTERNAL_set_anchorMin, which the table below refers to by those exact names. If
// self does not resolve, the getter leaves *value untouched and the setter does nothing.
#define RECT_TRANSFORM_VECTOR(NAME, GETTER, SETTER)                                  \
    void RectTransform_INTERNAL_get_##NAME(MonoObject* self, Vector2f* value)        \
    {                                                                                \
        if (RectTransform* rect = RectTransformSelf(self))                                        \
            *value = rect->GETTER();                                                 \
    }                                                                                \
    void RectTransform_INTERNAL_set_##NAME(MonoObject* self, const Vector2f* value)  \
    {                                                                                \
        if (RectTransform* rect = RectTransformSelf(self))                                        \
            rect->SETTER(*value);                                                    \
    }
// A new property needs a line here and two rows in the table. The setter name is given separately
// because it does not always follow the property: anchoredPosition is written with
// StoreAnchoredPosition, not a Set method.
RECT_TRANSFORM_VECTOR(anchorMin, GetAnchorMin, SetAnchorMin)
RECT_TRANSFORM_VECTOR(anchorMax, GetAnchorMax, SetAnchorMax)
RECT_TRANSFORM_VECTOR(anchoredPosition, GetAnchoredPosition, StoreAnchoredPosition)
RECT_TRANSFORM_VECTOR(sizeDelta, GetSizeDelta, SetSizeDelta)
RECT_TRANSFORM_VECTOR(pivot, GetPivot, SetPivot)
#undef RECT_TRANSFORM_VECTOR

// The driver and the driven mask are not kept: reads give null and 0.
MonoObject* RectTransform_get_drivenByObject(MonoObject* self)
{
    (void)RectTransformSelf(self);
    // The lookup's result is discarded, so the answer is null whether or not self resolves.
    return nullptr;
}
void RectTransform_set_drivenByObject(MonoObject* self, MonoObject* driver)
{
    // The driver is looked up only once self has resolved, and its result is dropped; nothing is
    // stored on the rectangle.
    if (RectTransformSelf(self) != nullptr)
        (void)ScriptingObjectToObject(driver);
}
int RectTransform_get_drivenProperties(MonoObject* self)
{
    (void)RectTransformSelf(self);
    // An empty mask, matching the null driver above: a script that sets a mask and reads it back
    // gets 0.
    return 0;
}
// The mask parameter has no name because its value is never read; only the lookup of self runs.
void RectTransform_set_drivenProperties(MonoObject* self, int) { (void)RectTransformSelf(self); }

bool RectTransformUtility_INTERNAL_CALL_RectangleContainsScreenPoint(MonoObject* rect, const Vector2f* point, MonoObject* camera)
{
    // The point is dereferenced here, so it must not be null. The rectangle and camera pointers go
    // on as the lookups return them, which leaves the handling of a null one to
    // RectTransformUtility.
    return RectTransformUtility::RectangleContainsScreenPoint(ScriptingObjectTo<RectTransform>(rect, kClassRectTransform),
                                                              *point, ScriptingObjectTo<Camera>(camera, kClassCamera));
}
// The element is looked up as a Transform, not as a RectTransform like the rectangle in the
// neighbouring calls. *value is written on every normal return, unlike in the property getters.
void RectTransformUtility_INTERNAL_CALL_PixelAdjustPoint(const Vector2f* point, MonoObject* element, MonoObject* canvas,
                                                         Vector2f* value)
{
    *value = RectTransformUtility::PixelAdjustPoint(*point, ScriptingObjectToTransform(element),
                                                    ScriptingObjectTo<UI::Canvas>(canvas, UI::Canvas::kClassID));
}
// The Rectf is returned by value, while get_rect writes through a pointer; the managed declaration
// has to agree with that form.
Rectf RectTransformUtility_PixelAdjustRect(MonoObject* rect, MonoObject* canvas)
{
    return RectTransformUtility::PixelAdjustRect(ScriptingObjectTo<RectTransform>(rect, kClassRectTransform),
                                                 ScriptingObjectTo<UI::Canvas>(canvas, UI::Canvas::kClassID));
}

// Each name must match the managed declaration, and the function's signature must match its
// parameters. The anchor, position, size and pivot functions exist only through the macro, so
// searching for their definitions by full name finds nothing.
const InternalCallRow kRectTransformRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.RectTransform::INTERNAL_get_rect", &RectTransform_INTERNAL_get_rect),
    INTERNAL_CALL_ROW("QortaEngine.RectTransform::INTERNAL_get_anchorMin", &RectTransform_INTERNAL_get_anchorMin),
    INTERNAL_CALL_ROW("QortaEngine.RectTransform::INTERNAL_set_anchorMin", &RectTransform_INTERNAL_set_anchorMin),
    INTERNAL_CALL_ROW("QortaEngine.RectTransform::INTERNAL_get_anchorMax", &RectTransform_INTERNAL_get_anchorMax),
    INTERNAL_CALL_ROW("QortaEngine.RectTransform::INTERNAL_set_anchorMax", &RectTransform_INTERNAL_set_anchorMax),
    INTERNAL_CALL_ROW("QortaEngine.RectTransform::INTERNAL_get_anchoredPosition", &RectTransform_INTERNAL_get_anchoredPosition),
    INTERNAL_CALL_ROW("QortaEngine.RectTransform::INTERNAL_set_anchoredPosition", &RectTransform_INTERNAL_set_anchoredPosition),
    INTERNAL_CALL_ROW("QortaEngine.RectTransform::INTERNAL_get_sizeDelta", &RectTransform_INTERNAL_get_sizeDelta),
    INTERNAL_CALL_ROW("QortaEngine.RectTransform::INTERNAL_set_sizeDelta", &RectTransform_INTERNAL_set_sizeDelta),
    INTERNAL_CALL_ROW("QortaEngine.RectTransform::INTERNAL_get_pivot", &RectTransform_INTERNAL_get_pivot),
    INTERNAL_CALL_ROW("QortaEngine.RectTransform::INTERNAL_set_pivot", &RectTransform_INTERNAL_set_pivot),
    INTERNAL_CALL_ROW("QortaEngine.RectTransform::get_drivenByObject", &RectTransform_get_drivenByObject),
    INTERNAL_CALL_ROW("QortaEngine.RectTransform::set_drivenByObject", &RectTransform_set_drivenByObject),
    INTERNAL_CALL_ROW("QortaEngine.RectTransform::get_drivenProperties", &RectTransform_get_drivenProperties),
    INTERNAL_CALL_ROW("QortaEngine.RectTransform::set_drivenProperties", &RectTransform_set_drivenProperties),
    INTERNAL_CALL_ROW("QortaEngine.RectTransformUtility::INTERNAL_CALL_RectangleContainsScreenPoint",
                      &RectTransformUtility_INTERNAL_CALL_RectangleContainsScreenPoint),
    INTERNAL_CALL_ROW("QortaEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustPoint",
                      &RectTransformUtility_INTERNAL_CALL_PixelAdjustPoint),
    INTERNAL_CALL_ROW("QortaEngine.RectTransformUtility::PixelAdjustRect", &RectTransformUtility_PixelAdjustRect),
};
} // namespace

InternalCallGroup RectTransformBindingRows() { return MakeInternalCallGroup(kRectTransformRows); }
