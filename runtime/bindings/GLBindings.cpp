// Internal calls of the managed GL: immediate-mode vertices and the device's
// matrices, straight onto the current graphics device. Push and pop go
// through the three script matrix stacks (view, world, projection).
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Rectf.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/GfxDeviceTypes.h"
#include "runtime/render/Camera.h"
#include "runtime/render/CameraRenderDriver.h"
#include "runtime/render/MatrixStack.h"
#include "runtime/render/Skybox.h"
#include "runtime/render/TargetClearing.h"
#include "runtime/render/ViewportHelpers.h"
#include "runtime/scripting/ScriptingGlue.h"

namespace
{
// The bindings keep no reference to a device and ask for the current one at each use. In immediate
// mode, colour and texture coordinates apply to the vertices that come after them, so the order of
// a script's calls matters and must be passed on unchanged.
void GL_Vertex3(float x, float y, float z) { CurrentGfxDevice().ImmModeVertex(x, y, z); }
// The INTERNAL_CALL variants get their struct by pointer and read it at once, so the managed side
// must pass the address of a real value.
void GL_INTERNAL_CALL_Vertex(const Vector3f* v) { CurrentGfxDevice().ImmModeVertex(v->x, v->y, v->z); }
void GL_INTERNAL_CALL_Color(const ColorRGBAf* c) { CurrentGfxDevice().ImmModeColor(c->r, c->g, c->b, c->a); }
void GL_INTERNAL_CALL_TexCoord(const Vector3f* v) { CurrentGfxDevice().ImmModeTexCoordAllSlots(v->x, v->y, v->z); }
// The missing third coordinate is set to zero: (0.5, 1) reaches all slots as (0.5, 1, 0), and does
// not keep an earlier third value.
void GL_TexCoord2(float x, float y) { CurrentGfxDevice().ImmModeTexCoordAllSlots(x, y, 0.0f); }
void GL_TexCoord3(float x, float y, float z) { CurrentGfxDevice().ImmModeTexCoordAllSlots(x, y, z); }
// Writes one slot, where TexCoord2 writes them all. The slot number goes to the device as given.
void GL_MultiTexCoord2(int slot, float x, float y) { CurrentGfxDevice().ImmModeTexCoord(slot, x, y, 0.0f); }
void GL_MultiTexCoord3(int slot, float x, float y, float z) { CurrentGfxDevice().ImmModeTexCoord(slot, x, y, z); }
void GL_INTERNAL_CALL_MultiTexCoord(int slot, const Vector3f* v)
{
    CurrentGfxDevice().ImmModeTexCoord(slot, v->x, v->y, v->z);
}

// The script modes (GL.LINES 1, TRIANGLES 4, TRIANGLE_STRIP 5, QUADS 7) to
// the device's primitives.
void GL_Begin(int mode)
{
    // Minus one marks a mode without a primitive, which works as long as the primitive constants
    // are not negative. Mode 7 becomes kPrimitiveQuads; mode 2 falls to the default, stays at -1
    // and raises before the device is touched, so no batch is opened.
    int primitive = -1;
    switch (mode)
    {
        case 1: primitive = kPrimitiveLines; break;
        case 4: primitive = kPrimitiveTriangles; break;
        case 5: primitive = kPrimitiveTriangleStrip; break;
        case 7: primitive = kPrimitiveQuads; break;
        default: break;
    }
    if (primitive < 0)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowQortaException("Invalid mode for GL.Begin"));
    CurrentGfxDevice().ImmModeBegin(primitive);
}
void GL_End() { CurrentGfxDevice().ImmModeEnd(); }

void GL_LoadOrtho() { LoadOrthoZeroToOne(-1.0f, 100.0f, false, CurrentGfxDevice()); }

// The current camera's viewport in pixels; nothing while no camera renders.
void GL_LoadPixelMatrix()
{
    // Both the driver and its current camera may be missing, and the two cases meet in the single
    // null test below. The device's matrices then stay as they were.
    CameraRenderDriver* driver = CameraRenderDriverInstanceUnchecked();
    Camera* camera = driver != nullptr ? driver->GetCurrentCamera() : nullptr;
    if (camera == nullptr)
        return;
    SetupPixelProjection(camera->CalcViewportPixelRect(true), CurrentGfxDevice(), true, true);
}
void GL_LoadPixelMatrixArgs(float left, float right, float bottom, float top)
{
    // Edges are turned into an origin and a size: left 10, right 110, bottom 20, top 70 gives the
    // rectangle (10, 20, 100, 50). Exchanged edges give a negative size and are passed on like
    // that, so a script can ask for a mirrored axis.
    SetupPixelProjection(Rectf(left, bottom, right - left, top - bottom), CurrentGfxDevice(), true, true);
}
void GL_INTERNAL_CALL_Viewport(const Rectf* rect) { AssignViewportFromRect(CurrentGfxDevice(), *rect); }
void GL_INTERNAL_CALL_LoadProjectionMatrix(const Matrix4x4f* m) { CurrentGfxDevice().AssignProjectionMatrix(m->GetPtr()); }
// Goes to the view matrix alone; this call assigns neither the world nor the projection matrix.
void GL_LoadIdentity() { CurrentGfxDevice().AssignViewMatrix(Matrix4x4f().GetPtr()); }
// Reads the combined world-view matrix, while the setter below writes through the view matrix. The
// pair does not address one and the same device matrix, which matters to a script that reads,
// changes and writes back.
void GL_INTERNAL_get_modelview(Matrix4x4f* out) { CurrentGfxDevice().ReadWorldViewMatrix(out->GetPtr()); }
void GL_INTERNAL_set_modelview(const Matrix4x4f* m) { CurrentGfxDevice().AssignViewMatrix(m->GetPtr()); }
// Replaces the world matrix (it does not multiply onto it).
void GL_INTERNAL_CALL_MultMatrix(const Matrix4x4f* m) { CurrentGfxDevice().AssignWorldMatrix(m->GetPtr()); }
// Pushes and pops must be paired by the script, as no depth is counted at this level.
void GL_PushMatrix() { PushDeviceMatrices(); }
void GL_PopMatrix() { PopDeviceMatrices(); }

void GL_INTERNAL_CALL_GetGPUProjectionMatrix(const Matrix4x4f* projection, bool renderIntoTexture, Matrix4x4f* out)
{
    // The last argument of the conversion is true just for a texture target on a device without
    // OpenGL clip space. With OpenGL clip space it is false whatever the script passes for
    // renderIntoTexture.
    const bool openGLClipSpace = CurrentGfxDevice().UsesOpenGLClipSpace();
    *out = *projection;
    // The conversion works in place, which is why the caller's matrix, a const input, was copied
    // to the output first.
    CalculateDeviceProjectionMatrix(out->GetPtr(), openGLClipSpace, renderIntoTexture && !openGLClipSpace);
}

bool GL_get_wireframe() { return CurrentGfxDevice().GetWireframe(); }
void GL_set_wireframe(bool value) { CurrentGfxDevice().SetWireframe(value); }
bool GL_get_sRGBWrite() { return CurrentGfxDevice().GetSRGBWrite(); }
void GL_set_sRGBWrite(bool value) { CurrentGfxDevice().SetSRGBWrite(value); }
void GL_SetRevertBackfacing(bool value) { CurrentGfxDevice().SetRevertBackfacing(value); }

void GL_INTERNAL_CALL_Internal_Clear(bool clearDepth, bool clearColor, const ColorRGBAf* color, float depth)
{
    // Depth and stencil are cleared together, as scripts have no separate stencil flag. Clearing
    // depth but not colour gives kClearDepth | kClearStencil; with both flags false the mask is 0
    // and the call is still made.
    const uint32_t flags = (clearColor ? kClearColor : 0u) | (clearDepth ? kClearDepth | kClearStencil : 0u);
    // The final argument is the stencil value, fixed at zero.
    ClearActiveTarget(flags, *color, depth, 0);
}
void GL_ClearWithSkybox(bool clearDepth, MonoObject* camera)
{
    ClearWithSkybox(clearDepth, ScriptingObjectTo<Camera>(camera, kClassCamera));
}
// For use after code outside the device, such as a native plugin, has changed the graphics API's
// state, so that what the device remembers no longer matches.
void GL_InvalidateState() { CurrentGfxDevice().InvalidateState(); }
// The number is passed through untouched; its meaning is a matter between the script and the
// plugin.
void GL_IssuePluginEvent(int eventID) { CurrentGfxDevice().DispatchPluginEvent(eventID); }

// Each string must match the managed class and method exactly, since the compiler cannot check it
// against the managed side. A function whose signature changes here needs the same change in the
// managed declaration.
const InternalCallRow kGLRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.GL::Vertex3", &GL_Vertex3),
    INTERNAL_CALL_ROW("QortaEngine.GL::INTERNAL_CALL_Vertex", &GL_INTERNAL_CALL_Vertex),
    INTERNAL_CALL_ROW("QortaEngine.GL::INTERNAL_CALL_Color", &GL_INTERNAL_CALL_Color),
    INTERNAL_CALL_ROW("QortaEngine.GL::INTERNAL_CALL_TexCoord", &GL_INTERNAL_CALL_TexCoord),
    INTERNAL_CALL_ROW("QortaEngine.GL::TexCoord2", &GL_TexCoord2),
    INTERNAL_CALL_ROW("QortaEngine.GL::TexCoord3", &GL_TexCoord3),
    INTERNAL_CALL_ROW("QortaEngine.GL::MultiTexCoord2", &GL_MultiTexCoord2),
    INTERNAL_CALL_ROW("QortaEngine.GL::MultiTexCoord3", &GL_MultiTexCoord3),
    INTERNAL_CALL_ROW("QortaEngine.GL::INTERNAL_CALL_MultiTexCoord", &GL_INTERNAL_CALL_MultiTexCoord),
    INTERNAL_CALL_ROW("QortaEngine.GL::Begin", &GL_Begin),
    INTERNAL_CALL_ROW("QortaEngine.GL::End", &GL_End),
    INTERNAL_CALL_ROW("QortaEngine.GL::LoadOrtho", &GL_LoadOrtho),
    INTERNAL_CALL_ROW("QortaEngine.GL::LoadPixelMatrix", &GL_LoadPixelMatrix),
    INTERNAL_CALL_ROW("QortaEngine.GL::LoadPixelMatrixArgs", &GL_LoadPixelMatrixArgs),
    INTERNAL_CALL_ROW("QortaEngine.GL::INTERNAL_CALL_Viewport", &GL_INTERNAL_CALL_Viewport),
    INTERNAL_CALL_ROW("QortaEngine.GL::INTERNAL_CALL_LoadProjectionMatrix", &GL_INTERNAL_CALL_LoadProjectionMatrix),
    INTERNAL_CALL_ROW("QortaEngine.GL::LoadIdentity", &GL_LoadIdentity),
    INTERNAL_CALL_ROW("QortaEngine.GL::INTERNAL_get_modelview", &GL_INTERNAL_get_modelview),
    INTERNAL_CALL_ROW("QortaEngine.GL::INTERNAL_set_modelview", &GL_INTERNAL_set_modelview),
    INTERNAL_CALL_ROW("QortaEngine.GL::INTERNAL_CALL_MultMatrix", &GL_INTERNAL_CALL_MultMatrix),
    INTERNAL_CALL_ROW("QortaEngine.GL::PushMatrix", &GL_PushMatrix),
    INTERNAL_CALL_ROW("QortaEngine.GL::PopMatrix", &GL_PopMatrix),
    INTERNAL_CALL_ROW("QortaEngine.GL::INTERNAL_CALL_GetGPUProjectionMatrix", &GL_INTERNAL_CALL_GetGPUProjectionMatrix),
    INTERNAL_CALL_ROW("QortaEngine.GL::get_wireframe", &GL_get_wireframe),
    INTERNAL_CALL_ROW("QortaEngine.GL::set_wireframe", &GL_set_wireframe),
    INTERNAL_CALL_ROW("QortaEngine.GL::get_sRGBWrite", &GL_get_sRGBWrite),
    INTERNAL_CALL_ROW("QortaEngine.GL::set_sRGBWrite", &GL_set_sRGBWrite),
    INTERNAL_CALL_ROW("QortaEngine.GL::SetRevertBackfacing", &GL_SetRevertBackfacing),
    INTERNAL_CALL_ROW("QortaEngine.GL::INTERNAL_CALL_Internal_Clear", &GL_INTERNAL_CALL_Internal_Clear),
    INTERNAL_CALL_ROW("QortaEngine.GL::ClearWithSkybox", &GL_ClearWithSkybox),
    INTERNAL_CALL_ROW("QortaEngine.GL::InvalidateState", &GL_InvalidateState),
    INTERNAL_CALL_ROW("QortaEngine.GL::IssuePluginEvent", &GL_IssuePluginEvent),
};
} // namespace

// Gives other files access to the table, whose functions are otherwise private to this one.
InternalCallGroup GLBindingRows() { return MakeInternalCallGroup(kGLRows); }
