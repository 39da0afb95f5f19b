// Internal calls of the managed Canvas. Calls on a canvas raise the empty
// NullReferenceException for a null, dead or foreign wrapper; the two default
// materials are made on first use and never fail.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/core/math/Rectf.h"
#include "runtime/gui/canvas/Canvas.h"
#include "runtime/gui/canvas/CanvasManager.h"
#include "runtime/render/Camera.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingConversions.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/shaders/Material.h"

#include <string>

namespace
{
// Forwards script calls on a Canvas to the native canvas behind the managed wrapper. CanvasSelf
// turns the wrapper into that canvas, and CANVAS_OR_RETURN, which opens the body of each call
// taking a wrapper, leaves early with a neutral value when there is none. What remains is mostly a
// plain getter or setter, with conversion where the two sides store a value differently: cameras
// by instance ID, sorting layers unsigned, names as managed strings. The row table ties managed
// names to these functions, and CanvasBindingRows hands it out for registration.
UI::Canvas* CanvasSelf(MonoObject* self) { return ScriptingObjectToChecked<UI::Canvas>(self, UI::Canvas::kClassID); }

// Declares a local named canvas in the function that uses it and expects that function's parameter
// to be called self. It expands to several statements and brings its own semicolon, so it has to
// stand at the top of a body, not under an unbraced if. The value is only a filler for the return,
// because the failed lookup has already raised the exception.
#define CANVAS_OR_RETURN(value) \
    UI::Canvas* canvas = CanvasSelf(self); \
    if (canvas == nullptr)           \
        return value;

int Canvas_get_renderMode(MonoObject* self)
{
    CANVAS_OR_RETURN(0)
    return canvas->GetRenderMode();
}
void Canvas_set_renderMode(MonoObject* self, int mode)
{
    // The argument is empty in void functions, so the macro's last statement becomes a bare
    // return.
    CANVAS_OR_RETURN()
    canvas->SetRenderMode(mode);
}
bool Canvas_get_isRootCanvas(MonoObject* self)
{
    CANVAS_OR_RETURN(false)
    return canvas->IsRootCanvas();
}
MonoObject* Canvas_get_worldCamera(MonoObject* self)
{
    CANVAS_OR_RETURN(nullptr)
    Camera* camera = canvas->GetCamera();
    // A canvas without a camera gives managed null, and no wrapper is asked for.
    return camera != nullptr ? GetOrCreateManagedWrapper(camera) : nullptr;
}
void Canvas_set_worldCamera(MonoObject* self, MonoObject* camera)
{
    CANVAS_OR_RETURN()
    Camera* live = ScriptingObjectTo<Camera>(camera, kClassCamera);
    // The canvas keeps an instance ID, not a pointer. An argument that yields no camera is stored
    // as 0, so assigning null from script clears the camera and raises nothing.
    canvas->SetCamera(live != nullptr ? live->GetInstanceID() : 0);
}
void Canvas_INTERNAL_get_pixelRect(MonoObject* self, Rectf* value)
{
    // The rectangle is written through the caller's address. When the canvas is missing, the
    // function leaves before the write and the caller's value stays as it was.
    CANVAS_OR_RETURN()
    *value = canvas->GetPixelRect();
}
float Canvas_get_scaleFactor(MonoObject* self)
{
    CANVAS_OR_RETURN(0.0f)
    return canvas->GetScaleFactor();
}
void Canvas_set_scaleFactor(MonoObject* self, float value)
{
    CANVAS_OR_RETURN()
    canvas->SetScaleFactor(value);
}
float Canvas_get_referencePixelsPerUnit(MonoObject* self)
{
    CANVAS_OR_RETURN(0.0f)
    return canvas->GetReferencePixelsPerUnit();
}
void Canvas_set_referencePixelsPerUnit(MonoObject* self, float value)
{
    CANVAS_OR_RETURN()
    canvas->SetReferencePixelsPerUnit(value);
}
bool Canvas_get_overridePixelPerfect(MonoObject* self)
{
    CANVAS_OR_RETURN(false)
    return canvas->GetOverridePixelPerfect();
}
void Canvas_set_overridePixelPerfect(MonoObject* self, bool value)
{
    CANVAS_OR_RETURN()
    canvas->SetOverridePixelPerfect(value);
}
bool Canvas_get_pixelPerfect(MonoObject* self)
{
    CANVAS_OR_RETURN(false)
    return canvas->IsPixelPerfect();
}
void Canvas_set_pixelPerfect(MonoObject* self, bool value)
{
    CANVAS_OR_RETURN()
    canvas->SetPixelPerfect(value);
}
float Canvas_get_planeDistance(MonoObject* self)
{
    CANVAS_OR_RETURN(0.0f)
    return canvas->GetPlaneDistance();
}
void Canvas_set_planeDistance(MonoObject* self, float value)
{
    CANVAS_OR_RETURN()
    canvas->SetPlaneDistance(value);
}
int Canvas_get_renderOrder(MonoObject* self)
{
    // The order is not stored on the canvas: it is the canvas's index in the manager, looked up on
    // each call, so it can change when other canvases come or go.
    CANVAS_OR_RETURN(0)
    UI::CanvasManager* manager = UI::CanvasManagerInstance();
    // Without a manager the answer is 0, with no error raised, so a script can't tell that case
    // from an index of 0.
    return manager != nullptr ? manager->IndexOfCanvas(*canvas) : 0;
}
bool Canvas_get_overrideSorting(MonoObject* self)
{
    CANVAS_OR_RETURN(false)
    return canvas->GetOverrideSorting();
}
void Canvas_set_overrideSorting(MonoObject* self, bool value)
{
    CANVAS_OR_RETURN()
    canvas->SetOverrideSorting(value);
}
int Canvas_get_sortingOrder(MonoObject* self)
{
    CANVAS_OR_RETURN(0)
    return canvas->GetSortingOrder();
}
// The low 16 bits, sign-extended: 70000 is 4464.
void Canvas_set_sortingOrder(MonoObject* self, int value)
{
    // Values from -32768 to 32767 pass unchanged: -1 becomes 0xFFFF and then -1 again. Beyond that
    // range they wrap instead of being clamped, so 40000 is stored as -25536 and sorts below 0.
    CANVAS_OR_RETURN()
    canvas->SetSortingOrder((int16_t)(uint16_t)(uint32_t)value);
}
int Canvas_get_sortingLayerID(MonoObject* self)
{
    // Layer IDs are unsigned in the engine and signed in script. The cast keeps the 32 bits, so
    // 4294967295 is read as -1 and the setter turns -1 back into 4294967295.
    CANVAS_OR_RETURN(0)
    return (int)canvas->GetSortingLayerID();
}
void Canvas_set_sortingLayerID(MonoObject* self, int value)
{
    CANVAS_OR_RETURN()
    canvas->SetSortingLayerID((uint32_t)value);
}
MonoString* Canvas_get_sortingLayerName(MonoObject* self)
{
    // The name is held in a local string, which keeps the characters alive until the managed
    // string has been built from them. The length is passed along with the pointer.
    CANVAS_OR_RETURN(nullptr)
    const std::string name = canvas->GetSortingLayerName();
    return ScriptStringNewLen(name.c_str(), (int)name.size());
}
void Canvas_set_sortingLayerName(MonoObject* self, MonoString* name)
{
    // The canvas is checked before the name is converted, so a call on a dead wrapper ends without
    // reading the string.
    CANVAS_OR_RETURN()
    const EngineString text = ScriptingStringToStdStringCall(name);
    // Building the string from pointer and length keeps the full text even if it contains a zero
    // character.
    canvas->SetSortingLayerName(std::string(text.c_str(), text.size()));
}
// Static on the managed side, so there is no self to check and no early return.
MonoObject* Canvas_GetDefaultCanvasMaterial() { return GetOrCreateManagedWrapper(UI::GetDefaultCanvasMaterial()); }
MonoObject* Canvas_GetDefaultCanvasTextMaterial() { return GetOrCreateManagedWrapper(UI::GetDefaultCanvasTextMaterial()); }
#undef CANVAS_OR_RETURN

// Each name must match the managed declaration, and each function its parameters and return type:
// Mono passes the arguments as the managed side declares them and does not compare them with the
// native signature. A new accessor needs a row here as well as a function.
const InternalCallRow kCanvasRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.Canvas::get_renderMode", &Canvas_get_renderMode),
    INTERNAL_CALL_ROW("QortaEngine.Canvas::set_renderMode", &Canvas_set_renderMode),
    INTERNAL_CALL_ROW("QortaEngine.Canvas::get_isRootCanvas", &Canvas_get_isRootCanvas),
    INTERNAL_CALL_ROW("QortaEngine.Canvas::get_worldCamera", &Canvas_get_worldCamera),
    INTERNAL_CALL_ROW("QortaEngine.Canvas::set_worldCamera", &Canvas_set_worldCamera),
    INTERNAL_CALL_ROW("QortaEngine.Canvas::INTERNAL_get_pixelRect", &Canvas_INTERNAL_get_pixelRect),
    INTERNAL_CALL_ROW("QortaEngine.Canvas::get_scaleFactor", &Canvas_get_scaleFactor),
    INTERNAL_CALL_ROW("QortaEngine.Canvas::set_scaleFactor", &Canvas_set_scaleFactor),
    INTERNAL_CALL_ROW("QortaEngine.Canvas::get_referencePixelsPerUnit", &Canvas_get_referencePixelsPerUnit),
    INTERNAL_CALL_ROW("QortaEngine.Canvas::set_referencePixelsPerUnit", &Canvas_set_referencePixelsPerUnit),
    INTERNAL_CALL_ROW("QortaEngine.Canvas::get_overridePixelPerfect", &Canvas_get_overridePixelPerfect),
    INTERNAL_CALL_ROW("QortaEngine.Canvas::set_overridePixelPerfect", &Canvas_set_overridePixelPerfect),
    INTERNAL_CALL_ROW("QortaEngine.Canvas::get_pixelPerfect", &Canvas_get_pixelPerfect),
    INTERNAL_CALL_ROW("QortaEngine.Canvas::set_pixelPerfect", &Canvas_set_pixelPerfect),
    INTERNAL_CALL_ROW("QortaEngine.Canvas::get_planeDistance", &Canvas_get_planeDistance),
    INTERNAL_CALL_ROW("QortaEngine.Canvas::set_planeDistance", &Canvas_set_planeDistance),
    INTERNAL_CALL_ROW("QortaEngine.Canvas::get_renderOrder", &Canvas_get_renderOrder),
    INTERNAL_CALL_ROW("QortaEngine.Canvas::get_overrideSorting", &Canvas_get_overrideSorting),
    INTERNAL_CALL_ROW("QortaEngine.Canvas::set_overrideSorting", &Canvas_set_overrideSorting),
    INTERNAL_CALL_ROW("QortaEngine.Canvas::get_sortingOrder", &Canvas_get_sortingOrder),
    INTERNAL_CALL_ROW("QortaEngine.Canvas::set_sortingOrder", &Canvas_set_sortingOrder),
    INTERNAL_CALL_ROW("QortaEngine.Canvas::get_sortingLayerID", &Canvas_get_sortingLayerID),
    INTERNAL_CALL_ROW("QortaEngine.Canvas::set_sortingLayerID", &Canvas_set_sortingLayerID),
    INTERNAL_CALL_ROW("QortaEngine.Canvas::get_sortingLayerName", &Canvas_get_sortingLayerName),
    INTERNAL_CALL_ROW("QortaEngine.Canvas::set_sortingLayerName", &Canvas_set_sortingLayerName),
    INTERNAL_CALL_ROW("QortaEngine.Canvas::GetDefaultCanvasMaterial", &Canvas_GetDefaultCanvasMaterial),
    INTERNAL_CALL_ROW("QortaEngine.Canvas::GetDefaultCanvasTextMaterial", &Canvas_GetDefaultCanvasTextMaterial),
};
} // namespace

// Stands outside the unnamed namespace because registration code elsewhere has to link to it; the
// table and the functions stay private to this file.
InternalCallGroup CanvasBindingRows() { return MakeInternalCallGroup(kCanvasRows); }
