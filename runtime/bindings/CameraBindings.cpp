// Internal calls of the managed Camera class: the stored parameters, the
// viewport and matrices, point and ray conversions, the camera lists in
// render order, on-demand rendering, per-layer culling distances and the
// oblique projection matrix.
#include "runtime/bindings/BindingArrays.h"
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/core/log/Log.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Ray.h"
#include "runtime/core/math/Rectf.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/core/math/Vector4f.h"
#include "runtime/gfx/Cubemap.h"
#include "runtime/gfx/RenderTexture.h"
#include "runtime/gfx/ScreenManager.h"
#include "runtime/gui/elements/GUIElement.h"
#include "runtime/gui/elements/GUILayer.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/physics/RaycastHit.h"
#include "runtime/physics2d/Collider2D.h"
#include "runtime/physics2d/Physics2DQueries.h"
#include "runtime/physics2d/Rigidbody2D.h"
#include "runtime/player/GameObjectUtility.h"
#include "runtime/render/Camera.h"
#include "runtime/render/CameraRenderDriver.h"
#include "runtime/scene/input/InputManager.h"
#include "runtime/scene/input/KeyNames.h"
#include "runtime/scene/object/Object.h"
#include "runtime/scripting/BuiltinScriptingClasses.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Both layerCullDistances accessors rely on this length: the getter allocates exactly this many
// floats and the setter refuses any other length. The setter's error text spells out 32 by hand,
// so it has to follow a change here.
constexpr int kCameraLayerCount = 32;

// Calls that act on self resolve it here, and each caller still tests the result for null before
// using it. SetupCurrent takes its camera through the plain ScriptingObjectTo instead, because
// there a null camera is a meaningful argument.
Camera* CameraSelf(MonoObject* self) { return ScriptingObjectToChecked<Camera>(self, kClassCamera); }

// The render driver's lists hold instance IDs, not pointers, so an ID has to be resolved on each
// use and may lead to no camera. Both users of this lookup skip a null result.
Camera* CameraOfID(int id) { return AsCamera(Object::InstanceIDToObjectNoLock(id)); }

// Off-screen cameras first, then the on-screen ones: the order they render in.
std::vector<Camera*> AllCamerasInRenderOrder()
{
    std::vector<Camera*> cameras;
    // Without a driver the result is an empty list, so allCamerasCount gives 0 and allCameras an
    // empty array instead of failing.
    CameraRenderDriver* driver = CameraRenderDriverInstanceUnchecked();
    if (driver == nullptr)
        return cameras;
    // The lists are walked by address, so neither is copied. IDs that resolve to no camera are
    // dropped: one off-screen and three on-screen IDs, one of them unresolved, give three cameras.
    // The result can therefore be shorter than the two lists together.
    for (const CameraRenderDriver::CameraList* list : {&driver->GetOffscreenCameras(), &driver->GetOnscreenCameras()})
        for (int id : *list)
            if (Camera* camera = CameraOfID(id))
                cameras.push_back(camera);
    return cameras;
}

// Getter and setter bodies: the checked lookup, then the member.
template<class Value, class Get>
Value ReadCamera(MonoObject* self, Get get)
{
    Camera* camera = CameraSelf(self);
    // Without a camera the result is the value-initialized Value, which is 0 for the float, int
    // and MonoBoolean used here. Otherwise the explicit conversion turns whatever the member
    // returns into the type the managed side expects.
    return camera != nullptr ? Value(get(*camera)) : Value();
}
// Runs set on the camera, or does nothing when the lookup gives null. Getters that return a struct
// through a pointer use it too; with no camera they leave the caller's struct as it was, unlike
// ReadCamera, which gives zero.
template<class Set>
void WriteCamera(MonoObject* self, Set set)
{
    if (Camera* camera = CameraSelf(self))
        set(*camera);
}

float Camera_get_fieldOfView(MonoObject* self) { return ReadCamera<float>(self, [](Camera& c) { return c.GetFieldOfView(); }); }
// Nothing is clamped or checked at this level, here or in the other scalar setters: a negative or
// NaN value reaches the Camera member as the script passed it.
void Camera_set_fieldOfView(MonoObject* self, float value) { WriteCamera(self, [=](Camera& c) { c.SetFieldOfView(value); }); }
float Camera_get_nearClipPlane(MonoObject* self) { return ReadCamera<float>(self, [](Camera& c) { return c.GetNear(); }); }
void Camera_set_nearClipPlane(MonoObject* self, float value) { WriteCamera(self, [=](Camera& c) { c.SetNear(value); }); }
float Camera_get_farClipPlane(MonoObject* self) { return ReadCamera<float>(self, [](Camera& c) { return c.GetFar(); }); }
void Camera_set_farClipPlane(MonoObject* self, float value) { WriteCamera(self, [=](Camera& c) { c.SetFar(value); }); }
// Gives the stored setting, as a plain int. The path computed from it for actual use comes from
// get_actualRenderingPath.
int Camera_get_renderingPath(MonoObject* self) { return ReadCamera<int>(self, [](Camera& c) { return c.GetRenderingPath(); }); }
void Camera_set_renderingPath(MonoObject* self, int value) { WriteCamera(self, [=](Camera& c) { c.SetRenderingPath(value); }); }
// Calls CalculateRenderingPath on each read instead of returning the stored setting, so the answer
// may differ from get_renderingPath. The table has no setter for it.
int Camera_get_actualRenderingPath(MonoObject* self)
{
    return ReadCamera<int>(self, [](Camera& c) { return c.CalculateRenderingPath(); });
}
// Booleans cross as MonoBoolean: the getters write exactly 1 or 0, and the setters take any
// nonzero value as true.
MonoBoolean Camera_get_hdr(MonoObject* self) { return ReadCamera<MonoBoolean>(self, [](Camera& c) { return c.GetHdr() ? 1 : 0; }); }
void Camera_set_hdr(MonoObject* self, MonoBoolean value) { WriteCamera(self, [=](Camera& c) { c.SetHDR(value != 0); }); }
float Camera_get_orthographicSize(MonoObject* self) { return ReadCamera<float>(self, [](Camera& c) { return c.GetOrthographicSize(); }); }
void Camera_set_orthographicSize(MonoObject* self, float value) { WriteCamera(self, [=](Camera& c) { c.SetOrthographicSize(value); }); }
MonoBoolean Camera_get_orthographic(MonoObject* self) { return ReadCamera<MonoBoolean>(self, [](Camera& c) { return c.GetOrthographic() ? 1 : 0; }); }
void Camera_set_orthographic(MonoObject* self, MonoBoolean value) { WriteCamera(self, [=](Camera& c) { c.SetOrthographic(value != 0); }); }
int Camera_get_transparencySortMode(MonoObject* self) { return ReadCamera<int>(self, [](Camera& c) { return c.GetTransparencySortMode(); }); }
void Camera_set_transparencySortMode(MonoObject* self, int value) { WriteCamera(self, [=](Camera& c) { c.SetTransparencySortMode(value); }); }
float Camera_get_depth(MonoObject* self) { return ReadCamera<float>(self, [](Camera& c) { return c.GetDepth(); }); }
void Camera_set_depth(MonoObject* self, float value) { WriteCamera(self, [=](Camera& c) { c.SetDepth(value); }); }
float Camera_get_aspect(MonoObject* self) { return ReadCamera<float>(self, [](Camera& c) { return c.GetAspect(); }); }
void Camera_set_aspect(MonoObject* self, float value) { WriteCamera(self, [=](Camera& c) { c.SetAspect(value); }); }
// The mask is unsigned in Camera and signed in managed code; the casts keep the bit pattern. A
// script's -1 is stored as 0xFFFFFFFF, all 32 layers, and reads back as -1.
int Camera_get_cullingMask(MonoObject* self) { return ReadCamera<int>(self, [](Camera& c) { return int(c.GetCullingMask()); }); }
void Camera_set_cullingMask(MonoObject* self, int value) { WriteCamera(self, [=](Camera& c) { c.SetCullingMask(uint32_t(value)); }); }
// Same bit-preserving casts as the culling mask. The mouse pass reads this mask too: 0 takes the
// camera out of the 3D and 2D casts, though not out of the GUI-layer test.
int Camera_get_eventMask(MonoObject* self) { return ReadCamera<int>(self, [](Camera& c) { return int(c.GetEventMask()); }); }
void Camera_set_eventMask(MonoObject* self, int value) { WriteCamera(self, [=](Camera& c) { c.SetEventMask(uint32_t(value)); }); }
// Structs cross by pointer, so ColorRGBAf must have the same memory layout as the managed struct.
// The same holds for the Rectf, Matrix4x4f, Vector3f, Vector4f and Ray parameters in the calls
// below.
void Camera_INTERNAL_get_backgroundColor(MonoObject* self, ColorRGBAf* value)
{
    // The lambda captures the pointer, not the struct, which is fine because WriteCamera runs it
    // before returning; nothing keeps the pointer after the call.
    WriteCamera(self, [=](Camera& c) { *value = c.GetBackgroundColor(); });
}
void Camera_INTERNAL_set_backgroundColor(MonoObject* self, const ColorRGBAf* value)
{
    WriteCamera(self, [=](Camera& c) { c.SetBackgroundColor(*value); });
}
void Camera_INTERNAL_get_rect(MonoObject* self, Rectf* value) { WriteCamera(self, [=](Camera& c) { *value = c.GetNormalizedViewportRect(); }); }
void Camera_INTERNAL_set_rect(MonoObject* self, const Rectf* value) { WriteCamera(self, [=](Camera& c) { c.SetNormalizedViewportRect(*value); }); }
// Computed on each read by the same CalcViewportPixelRect(false) that serves pixelWidth,
// pixelHeight and the pointer test of the mouse pass, so these four agree on where the camera lies
// on screen. Changing the argument in one place would break that.
void Camera_INTERNAL_get_pixelRect(MonoObject* self, Rectf* value) { WriteCamera(self, [=](Camera& c) { *value = c.CalcViewportPixelRect(false); }); }
void Camera_INTERNAL_set_pixelRect(MonoObject* self, const Rectf* value) { WriteCamera(self, [=](Camera& c) { c.SetPixelRect(*value); }); }
float Camera_get_pixelWidth(MonoObject* self) { return ReadCamera<float>(self, [](Camera& c) { return c.CalcViewportPixelRect(false).width; }); }
float Camera_get_pixelHeight(MonoObject* self) { return ReadCamera<float>(self, [](Camera& c) { return c.CalcViewportPixelRect(false).height; }); }
MonoObject* Camera_get_targetTexture(MonoObject* self)
{
    Camera* camera = CameraSelf(self);
    // Null comes back when self has no camera; otherwise the answer is the managed wrapper of the
    // texture, not a native pointer.
    return camera != nullptr ? GetOrCreateManagedWrapper(camera->GetTargetTexture()) : nullptr;
}
void Camera_set_targetTexture(MonoObject* self, MonoObject* value)
{
    Camera* camera = CameraSelf(self);
    if (camera == nullptr)
        return;
    // The result is deliberately passed on without a null test: a null texture becomes an empty
    // PPtr, so a script can take the target away again by assigning null.
    RenderTexture* texture = ScriptingObjectTo<RenderTexture>(value, kClassRenderTexture);
    camera->SetTargetTexture(PPtr<RenderTexture>(texture));
}
// The mouse pass reads the same flags: with 1 or 2, a camera that finds nothing makes the pass
// forget what an earlier camera found.
int Camera_get_clearFlags(MonoObject* self) { return ReadCamera<int>(self, [](Camera& c) { return int(c.GetClearFlags()); }); }
void Camera_set_clearFlags(MonoObject* self, int value) { WriteCamera(self, [=](Camera& c) { c.SetClearFlags(uint32_t(value)); }); }
void Camera_INTERNAL_get_cameraToWorldMatrix(MonoObject* self, Matrix4x4f* value)
{
    WriteCamera(self, [=](Camera& c) { *value = c.GetCameraToWorldMatrix(); });
}
void Camera_INTERNAL_get_worldToCameraMatrix(MonoObject* self, Matrix4x4f* value)
{
    WriteCamera(self, [=](Camera& c) { *value = c.GetWorldToCameraMatrix(); });
}
void Camera_INTERNAL_set_worldToCameraMatrix(MonoObject* self, const Matrix4x4f* value)
{
    WriteCamera(self, [=](Camera& c) { c.SetWorldToCameraMatrix(*value); });
}
void Camera_INTERNAL_CALL_ResetWorldToCameraMatrix(MonoObject* self) { WriteCamera(self, [](Camera& c) { c.ResetWorldToCameraMatrix(); }); }
void Camera_INTERNAL_get_projectionMatrix(MonoObject* self, Matrix4x4f* value)
{
    WriteCamera(self, [=](Camera& c) { *value = c.GetProjectionMatrix(); });
}
void Camera_INTERNAL_set_projectionMatrix(MonoObject* self, const Matrix4x4f* value)
{
    WriteCamera(self, [=](Camera& c) { c.SetProjectionMatrix(*value); });
}
void Camera_INTERNAL_CALL_ResetProjectionMatrix(MonoObject* self) { WriteCamera(self, [](Camera& c) { c.ResetProjectionMatrix(); }); }
void Camera_INTERNAL_CALL_ResetAspect(MonoObject* self) { WriteCamera(self, [](Camera& c) { c.ResetAspect(); }); }
void Camera_INTERNAL_get_velocity(MonoObject* self, Vector3f* value) { WriteCamera(self, [=](Camera& c) { *value = c.GetVelocity(); }); }
// Read-only for scripts: the table registers no setter for it, in contrast to the separation and
// convergence pairs that follow.
MonoBoolean Camera_get_stereoEnabled(MonoObject* self) { return ReadCamera<MonoBoolean>(self, [](Camera& c) { return c.GetStereoEnabled() ? 1 : 0; }); }
float Camera_get_stereoSeparation(MonoObject* self) { return ReadCamera<float>(self, [](Camera& c) { return c.GetStereoSeparation(); }); }
void Camera_set_stereoSeparation(MonoObject* self, float value) { WriteCamera(self, [=](Camera& c) { c.SetStereoSeparation(value); }); }
float Camera_get_stereoConvergence(MonoObject* self) { return ReadCamera<float>(self, [](Camera& c) { return c.GetStereoConvergence(); }); }
void Camera_set_stereoConvergence(MonoObject* self, float value) { WriteCamera(self, [=](Camera& c) { c.SetStereoConvergence(value); }); }

// The six point conversions share this form: the Camera method does the mathematics and the result
// goes out through value, which stays unwritten when self has no camera.
void Camera_INTERNAL_CALL_WorldToScreenPoint(MonoObject* self, const Vector3f* position, Vector3f* value)
{
    WriteCamera(self, [=](Camera& c) { *value = c.WorldToScreenPoint(*position); });
}
void Camera_INTERNAL_CALL_WorldToViewportPoint(MonoObject* self, const Vector3f* position, Vector3f* value)
{
    WriteCamera(self, [=](Camera& c) { *value = c.WorldToViewportPoint(*position); });
}
void Camera_INTERNAL_CALL_ViewportToWorldPoint(MonoObject* self, const Vector3f* position, Vector3f* value)
{
    WriteCamera(self, [=](Camera& c) { *value = c.ViewportToWorldPoint(*position); });
}
void Camera_INTERNAL_CALL_ScreenToWorldPoint(MonoObject* self, const Vector3f* position, Vector3f* value)
{
    WriteCamera(self, [=](Camera& c) { *value = c.ScreenToWorldPoint(*position); });
}
void Camera_INTERNAL_CALL_ScreenToViewportPoint(MonoObject* self, const Vector3f* position, Vector3f* value)
{
    WriteCamera(self, [=](Camera& c) { *value = c.ScreenToViewportPoint(*position); });
}
void Camera_INTERNAL_CALL_ViewportToScreenPoint(MonoObject* self, const Vector3f* position, Vector3f* value)
{
    WriteCamera(self, [=](Camera& c) { *value = c.ViewportToScreenPoint(*position); });
}
void Camera_INTERNAL_CALL_ViewportPointToRay(MonoObject* self, const Vector3f* position, Ray* value)
{
    // Only x and y of the position count. Points (100, 50, 0) and (100, 50, 7) give the same ray;
    // ScreenPointToRay drops z in the same way.
    WriteCamera(self, [=](Camera& c) { *value = c.ViewportPointToRay(Vector2f(position->x, position->y)); });
}
void Camera_INTERNAL_CALL_ScreenPointToRay(MonoObject* self, const Vector3f* position, Ray* value)
{
    WriteCamera(self, [=](Camera& c) { *value = c.ScreenPointToRay(Vector2f(position->x, position->y)); });
}

// A static call, so there is no self. The main camera is looked up anew on each read and nothing
// is cached here.
MonoObject* Camera_get_main() { return GetOrCreateManagedWrapper(FindMainCamera()); }
MonoObject* Camera_get_current()
{
    // The current camera is the driver's state; SetupCurrent(null) below clears it. Without a
    // driver there is no current camera and scripts read null.
    CameraRenderDriver* driver = CameraRenderDriverInstanceUnchecked();
    return driver != nullptr ? GetOrCreateManagedWrapper(driver->GetCurrentCamera()) : nullptr;
}

// Writes the wrappers from slot 0 on; the caller has checked the length.
void FillCameraArray(MonoArray* array, const std::vector<Camera*>& cameras)
{
    // Touches only the first cameras.size() slots. Anything beyond them in a longer array is for
    // the caller to deal with, as GetAllCameras does.
    for (size_t i = 0; i < cameras.size(); ++i)
        ScriptArraySetObject(array, (int)i, GetOrCreateManagedWrapper(cameras[i]));
}

MonoArray* Camera_get_allCameras()
{
    // The list is gathered once and gives both the array's length and its contents, so the fill
    // cannot run past the end. The elements are object references, hence the pointer-sized
    // element.
    std::vector<Camera*> cameras = AllCamerasInRenderOrder();
    MonoArray* array = ScriptArrayNew(BindingBuiltinClass(kBuiltinCamera), (int)sizeof(void*), (int)cameras.size());
    FillCameraArray(array, cameras);
    return array;
}
// Builds the full list just to count it, so IDs that resolve to no camera are left out of the
// number. That makes it the length GetAllCameras asks for.
int Camera_get_allCamerasCount() { return (int)AllCamerasInRenderOrder().size(); }
int Camera_GetAllCameras(MonoArray* cameras)
{
    // Has to come before the length is read from the array. The macro raises the managed exception
    // and leaves the function with 0.
    if (cameras == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowNullReferenceException("(null)"), 0);
    std::vector<Camera*> found = AllCamerasInRenderOrder();
    // The capacity is compared before anything is written, so an array that is too short stays
    // unchanged. With three cameras, length 2 raises, while length 5 fills slots 0 to 2, sets
    // slots 3 and 4 to null and returns 3.
    const int capacity = ScriptArrayLength(cameras);
    if (capacity < (int)found.size())
        SCRIPTINGAPI_RAISE_AND_RETURN(
            ThrowArgumentException("Passed in array to fill with cameras is to small to hold the number of cameras. "
                                   "Use Camera.allCamerasCount to get the needed size."),
            0);
    FillCameraArray(cameras, found);
    // Clears the tail so that a reused array does not keep cameras from an earlier, longer fill.
    for (int i = (int)found.size(); i < capacity; ++i)
        ScriptArraySetObject(cameras, i, nullptr);
    return (int)found.size();
}

// The managed Mathf.NearlyEqual, operation for operation.
bool NearlyEqual(float a, float b)
{
    // Relative tolerance, about one millionth of the larger magnitude.
    const float kFactor = 9.99999997475242707e-07f;
    // Absolute lower limit of the tolerance. Without it two zeros would compare as different,
    // since a difference of 0 is not less than a scaled tolerance of 0.
    const float kFloor = 9.4039548065783000637e-38f;
    // The difference, like the product below, is formed in double and then narrowed to float. Keep
    // these casts: they are part of following the managed version step by step.
    const float difference = std::fabs(float(double(b) - a));
    const float larger = std::fabs(a) > std::fabs(b) ? std::fabs(a) : std::fabs(b);
    const float scaled = float(double(kFactor) * larger);
    // Example: 1.0 and 1.0000005 differ by about 5e-7, less than the tolerance of about 1e-6, so
    // they are nearly equal. Against 0, as the mouse pass uses it, the scaled tolerance is always
    // smaller than the difference, so only the floor can decide: 5e-38 counts as zero, 1e-37 does
    // not.
    return difference < (scaled > kFloor ? scaled : kFloor);
}

// The scripts' mouse events over the shipped configuration (no GUI-layer
// slot, the engine's own 3D ray cast and 2D intersection) in one crossing a
// frame: mouse button 0 as Input gives it (went down this frame, is held),
// and, unless the GUI has the mouse, the camera pass, step for step as the
// managed one over the pointer: each camera in render order that is not
// passed over for its texture, holds the pointer in its pixel rectangle (left
// and bottom edges in) and has an event mask casts the ray through the pointer
// into the 3D world (one unit past its clip planes) and into the 2D world (as
// far as its clip planes; no limit along the screen plane) over its culling
// and event masks without layer 2; for each kind, a later camera's find
// replaces an earlier one, and one that clears behind (sky, solid colour) and
// finds nothing forgets it. Gives bit 0 with a 3D find, bit 1 with a 2D one,
// each with the found collider's object (its rigid body's game object, else
// its own) and the camera; bit 2 with a GUI-layer hit (the last camera with
// an enabled GUI layer over the pointer decides), its element's object and camera.
struct MouseFind
{
    // May be null even with a find, when the hit gave neither a body nor a collider. Test camera,
    // not owner, to learn whether something was found.
    Qorta::GameObject* owner = nullptr;
    // Null means no find; Publish goes by this field alone.
    Camera* camera = nullptr;

    // Kept when found; forgotten when a camera that clears behind found nothing.
    void Take(bool found, Qorta::GameObject* object, Camera* by, uint32_t clearFlags)
    {
        // Three outcomes: a find replaces the pair, a miss with clear flags 1 or 2 empties it, and
        // a miss with other flags keeps it. If camera A finds a crate and a later camera B misses,
        // the crate survives when B's flags are 3 and is forgotten when they are 2. Both fields
        // change together.
        if (found)
            owner = object, camera = by;
        else if (clearFlags == 1 || clearFlags == 2)
            owner = nullptr, camera = nullptr;
    }

    // Returns the given bit with a find and 0 without one. The outputs are written only with a
    // find, so the caller must have set them to null beforehand.
    int Publish(MonoObject** target, MonoObject** hitCamera, int bit) const
    {
        if (camera == nullptr)
            return 0;
        *target = GetOrCreateManagedWrapper(owner);
        *hitCamera = GetOrCreateManagedWrapper(camera);
        return bit;
    }
};

// The rigid body's object wins over the collider's, so a collider on a child object reports the
// object that carries the body. With neither, the result is null. Both the 3D and the 2D cast go
// through here.
Qorta::GameObject* MouseTargetOf(Qorta::Component* body, Qorta::Component* collider)
{
    return body != nullptr ? body->GetGameObjectPtr() : collider != nullptr ? collider->GetGameObjectPtr() : nullptr;
}

// The managed Physics.Raycast's rule: a direction too short finds nothing.
bool RaycastForMouse(const Ray& ray, float distance, int32_t layerMask, Qorta::GameObject*& owner)
{
    PhysicsManager* manager = GetPhysicsManager();
    const Vector3f& d = ray.m_Direction;
    // The length is needed twice: to refuse a direction that is too short, and to make the
    // direction a unit vector so that distance is measured in world units.
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    RaycastHit hit;
    // The order of the tests matters: the manager is checked before it is used, and the division
    // by length happens only once length has passed. Writing !(length > limit) instead of length
    // <= limit also refuses NaN. When this returns false, owner is not written.
    if (manager == nullptr || !(length > 0.00001f) ||
        !manager->Raycast(Ray(ray.m_Origin, d / length), distance, hit, uint32_t(layerMask)))
        return false;
    // The body comes back as a plain Object, so it is cast to Component to reach its game object.
    // A null body stays null through dynamic_cast, and MouseTargetOf then falls back to the
    // collider.
    Object* body = hit.collider != nullptr ? hit.collider->GetAttachedRigidbody() : nullptr;
    owner = MouseTargetOf(dynamic_cast<Qorta::Component*>(body), hit.collider);
    return true;
}

// The camera's enabled GUI layer, or null.
GUILayer* GUILayerOf(Camera& camera)
{
    // The lookup asks for the exact class GUILayer. A disabled layer counts as no layer, so its
    // camera leaves an earlier camera's GUI find alone.
    Qorta::GameObject* gameObject = camera.GetGameObjectPtr();
    auto* layer = gameObject != nullptr ? dynamic_cast<GUILayer*>(gameObject->FindComponentExactClass(GUILayer::kClassID)) : nullptr;
    return layer != nullptr && layer->GetEnabled() ? layer : nullptr;
}

// All eight output pointers must be valid. The targets are set to null and the button states are
// written before the first return, so a captured mouse or an absent driver still reports the
// button, with result 0.
int32_t SendMouseEvents_INTERNAL_CALL_ShippedPass(int32_t mouseCaptured, int32_t skipTextureCameras,
                                                  MonoObject** target3D, MonoObject** camera3D, MonoObject** target2D,
                                                  MonoObject** camera2D, MonoBoolean* pressed, MonoBoolean* held,
                                                  MonoObject** targetGUI, MonoObject** cameraGUI)
{
    *target3D = *camera3D = *target2D = *camera2D = *targetGUI = *cameraGUI = nullptr;
    // Without an input manager the button reads as neither pressed nor held, and the pointer is
    // taken to be at (0, 0).
    const InputManager* input = InputManagerInstance();
    *pressed = input != nullptr && input->GetKeyDown(kFirstMouseButtonKeyCode) ? 1 : 0;
    *held = input != nullptr && input->GetKey(kFirstMouseButtonKeyCode) ? 1 : 0;
    CameraRenderDriver* driver = CameraRenderDriverInstanceUnchecked();
    if (driver == nullptr || mouseCaptured != 0)
        return 0;
    // The pointer as Input.mousePosition gives it.
    const Vector2f origin(0.0f, 0.0f);
    // Points into the input manager or at the local origin, without a copy. This depends on
    // GetMousePosition returning a reference that stays valid for the whole loop.
    const Vector2f* pointer = input != nullptr ? &input->GetMousePosition() : &origin;
    // Bit of layer 2: 1 << 2 = 4.
    const int32_t kIgnoreRaycastLayerBit = 4;
    // These carry over from camera to camera and hold the outcome of the whole pass once the loop
    // ends, so they must stay outside it.
    MouseFind found3D, found2D, foundGUI;
    // The same order as AllCamerasInRenderOrder, but without building a vector every frame.
    // On-screen cameras come last, so their finds replace those of off-screen ones.
    for (const CameraRenderDriver::CameraList* list : {&driver->GetOffscreenCameras(), &driver->GetOnscreenCameras()})
        for (int id : *list)
        {
            Camera* camera = CameraOfID(id);
            // A camera passed over here has no effect at all: it neither adds a find nor makes the
            // pass forget one, even if it clears behind. Texture cameras are left out only when
            // skipTextureCameras is nonzero.
            if (camera == nullptr || (skipTextureCameras != 0 && camera->GetTargetTexture() != nullptr))
                continue;
            const Rectf rect = camera->CalcViewportPixelRect(false);
            // The rectangle is half open, so neighbouring cameras never both claim a shared edge.
            // With viewports from x = 0 to 400 and from 400 to 800, a pointer at x = 400 belongs
            // to the second only.
            if (!(pointer->x >= rect.x && pointer->x < rect.x + rect.width && pointer->y >= rect.y &&
                  pointer->y < rect.y + rect.height))
                continue;
            // A camera with a GUI layer replaces the GUI find, with its hit or with nothing.
            if (GUILayer* layer = GUILayerOf(*camera))
            {
                // Runs before the event mask is looked at, so a camera whose event mask is 0 still
                // decides the GUI find.
                GUIElement* element = layer->HitTest(Vector3f(pointer->x, pointer->y, 0.0f));
                // The pair is set directly instead of through Take, because here a miss forgets
                // the earlier find whatever the clear flags are.
                foundGUI.owner = element != nullptr ? element->GetGameObjectPtr() : nullptr;
                foundGUI.camera = element != nullptr ? camera : nullptr;
            }
            // With a mask of 0 the camera leaves before either Take call, so earlier 3D and 2D
            // finds survive it even when it clears behind.
            const int32_t eventMask = int32_t(camera->GetEventMask());
            if (eventMask == 0)
                continue;
            const Ray ray = camera->ScreenPointToRay(Vector2f(pointer->x, pointer->y));
            const float z = ray.m_Direction.z;
            // The clip range is turned into a length along the ray by dividing by the direction's
            // z. With near 0.3, far 1000 and z = 0.5 this is 999.7 / 0.5 = 1999.4. The absolute
            // value handles rays that run towards negative z, and the NearlyEqual test keeps a z
            // of 0 out of the division.
            const float distance = NearlyEqual(0.0f, z)
                                       ? INFINITY
                                       : float(std::fabs((double(camera->GetFar()) - camera->GetNear()) / z));
            // A layer must be in both masks and must not be layer 2. With a culling mask of -1 and
            // an event mask of 5 (layers 0 and 2), 5 & ~4 = 1 leaves layer 0 alone.
            const int32_t layerMask = int32_t(camera->GetCullingMask()) & eventMask & ~kIgnoreRaycastLayerBit;
            const uint32_t clearFlags = camera->GetClearFlags();
            // Starts as null because RaycastForMouse writes it only on a hit.
            Qorta::GameObject* owner3D = nullptr;
            // The extra unit applies to the 3D cast alone. An infinite distance stays infinite
            // when 1 is added.
            const bool hit3D = RaycastForMouse(ray, distance + 1.0f, layerMask, owner3D);
            // Called on a miss as well, since that is when a camera that clears behind drops the
            // earlier find.
            found3D.Take(hit3D, owner3D, camera, clearFlags);
            RaycastHit2D hit;
            // There is room for a single hit and at most one is requested, so a return of 1 means
            // found. The ray and layer mask are those of the 3D cast, but the distance goes in
            // without the extra unit.
            const bool hit2D =
                Physics2DQueries::GetRayIntersection(ray.m_Origin, ray.m_Direction, distance, layerMask, &hit, 1) == 1;
            // The hit is read only when the query reported one; otherwise its collider says
            // nothing. The collider itself is tested as well before it is followed.
            Rigidbody2D* body = hit2D && hit.collider != nullptr ? hit.collider->GetAttachedRigidbody() : nullptr;
            found2D.Take(hit2D, hit2D ? MouseTargetOf(body, hit.collider) : nullptr, camera, clearFlags);
        }
    // The three bits do not overlap, so the results can be combined with a bitwise or: a 3D find
    // and a GUI hit without a 2D find give 1 | 0 | 4 = 5. Outputs of a kind without a find keep
    // the null set at the start.
    return found3D.Publish(target3D, camera3D, 1) | found2D.Publish(target2D, camera2D, 2) |
           foundGUI.Publish(targetGUI, cameraGUI, 4);
}

// Screen size queries that do not depend on the camera.
float Camera_GetScreenWidth(MonoObject*)
{
    // The object argument is ignored, so this answers the same for any camera. Without a screen
    // manager the width is 0.
    ScreenManager* screen = ScreenManagerPointer();
    return screen != nullptr ? float(screen->GetWidth()) : 0.0f;
}
float Camera_GetScreenHeight(MonoObject*)
{
    ScreenManager* screen = ScreenManagerPointer();
    return screen != nullptr ? float(screen->GetHeight()) : 0.0f;
}

void Camera_DoClear(MonoObject* self) { WriteCamera(self, [](Camera& c) { c.Clear(); }); }
void Camera_Render(MonoObject* self)
{
    // Goes through the same RenderImmediately as RenderDontRestore; the two calls differ only in
    // the flags.
    WriteCamera(self, [](Camera& c) { c.RenderImmediately(kRenderFlagSetRenderTarget, nullptr, std::string()); });
}
void Camera_RenderDontRestore(MonoObject* self)
{
    WriteCamera(self, [](Camera& c) {
        // Adds the flag that leaves the render state as the camera set it. Code that runs
        // afterwards has to expect that state, unlike after Camera_Render.
        c.RenderImmediately(kRenderFlagSetRenderTarget | kRenderFlagDontRestoreRenderState, nullptr, std::string());
    });
}
void Camera_INTERNAL_CALL_ResetReplacementShader(MonoObject* self)
{
    // A reset is a set with an empty shader pointer; it has no Camera method of its own here.
    WriteCamera(self, [](Camera& c) { c.SetReplacementShader(PPtr<Shader>(), std::string()); });
}
void Camera_SetupCurrent(MonoObject* current)
{
    // With a camera, that camera does the whole setup itself and the function ends. The rest
    // handles null, which means that no camera is to be current any more.
    if (Camera* camera = ScriptingObjectTo<Camera>(current, kClassCamera))
    {
        camera->SetupCurrent();
        return;
    }
    if (CameraRenderDriver* driver = CameraRenderDriverInstanceUnchecked())
        driver->SetCurrentCamera(nullptr);
    // Also runs when there is no driver, so the null case always ends with no render texture
    // active.
    RenderTexture::SetActive(nullptr, 0, -1);
}

MonoBoolean Camera_get_useOcclusionCulling(MonoObject* self) { return ReadCamera<MonoBoolean>(self, [](Camera& c) { return c.GetOcclusionCulling() ? 1 : 0; }); }
void Camera_set_useOcclusionCulling(MonoObject* self, MonoBoolean value) { WriteCamera(self, [=](Camera& c) { c.SetOcclusionCulling(value != 0); }); }
MonoArray* Camera_get_layerCullDistances(MonoObject* self)
{
    Camera* camera = CameraSelf(self);
    if (camera == nullptr)
        return nullptr;
    // A fresh array on each read, filled with copies. A script that changes an element changes
    // only its copy; the camera sees it once the array is assigned back through the setter.
    MonoArray* array = ScriptArrayNew(BindingBuiltinClass(kBuiltinSingle), (int)sizeof(float), kCameraLayerCount);
    // The loop below reads kCameraLayerCount floats from this pointer, so the camera must hold at
    // least that many.
    const float* distances = camera->GetLayerCullDistances();
    for (int i = 0; i < kCameraLayerCount; ++i)
        *static_cast<float*>(ScriptArrayElementAddress(array, i, sizeof(float))) = distances[i];
    return array;
}
void Camera_set_layerCullDistances(MonoObject* self, MonoArray* value)
{
    Camera* camera = CameraSelf(self);
    if (camera == nullptr)
        return;
    // Comes before the length test, which reads from the array. An unresolved camera has already
    // ended the call, so no exception is raised for the array in that case.
    if (value == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowNullReferenceException("(null)"));
    // The length must match exactly: 31 or 33 elements raise the exception and the camera keeps
    // its old distances.
    if (ScriptArrayLength(value) != kCameraLayerCount)
        SCRIPTINGAPI_RAISE_AND_RETURN(
            ThrowQortaException(" Array needs to contain exactly 32 floats for layerCullDistances."));
    // The values are gathered in a local array first, so the camera receives one complete native
    // block in a single call.
    float distances[kCameraLayerCount];
    for (int i = 0; i < kCameraLayerCount; ++i)
        distances[i] = *static_cast<const float*>(ScriptArrayElementAddress(value, i, sizeof(float)));
    camera->SetLayerCullDistances(distances);
}
MonoBoolean Camera_get_layerCullSpherical(MonoObject* self) { return ReadCamera<MonoBoolean>(self, [](Camera& c) { return c.GetLayerCullSpherical() ? 1 : 0; }); }
void Camera_set_layerCullSpherical(MonoObject* self, MonoBoolean value) { WriteCamera(self, [=](Camera& c) { c.SetLayerCullSpherical(value != 0); }); }
int Camera_get_depthTextureMode(MonoObject* self) { return ReadCamera<int>(self, [](Camera& c) { return c.GetDepthTextureMode(); }); }
void Camera_set_depthTextureMode(MonoObject* self, int value) { WriteCamera(self, [=](Camera& c) { c.SetDepthTextureMode(value); }); }
MonoBoolean Camera_get_clearStencilAfterLightingPass(MonoObject* self)
{
    return ReadCamera<MonoBoolean>(self, [](Camera& c) { return c.GetClearStencilAfterLightingPass() ? 1 : 0; });
}
void Camera_set_clearStencilAfterLightingPass(MonoObject* self, MonoBoolean value)
{
    WriteCamera(self, [=](Camera& c) { c.SetClearStencilAfterLightingPass(value != 0); });
}
MonoBoolean Camera_IsFiltered(MonoObject*) { return 1; }

// Gives 0 for 0, unlike a plain sign bit. In the oblique matrix this puts the corner on the middle
// line of the volume for an axis the plane does not lean along.
float SignOf(float value) { return value > 0.0f ? 1.0f : (value < 0.0f ? -1.0f : 0.0f); }

// Moves the near plane of the projection onto the clip plane (camera space):
// the third row becomes s - P's fourth row, s the plane scaled so that the
// far corner q of the clip volume opposite the plane maps to depth 1.
void Camera_INTERNAL_CALL_CalculateObliqueMatrix(MonoObject* self, const Vector4f* clipPlane, Matrix4x4f* value)
{
    Camera* camera = CameraSelf(self);
    if (camera == nullptr)
        return;
    const Matrix4x4f projection = camera->GetProjectionMatrix();
    Matrix4x4f inverse;
    // The inverse leads from clip space back to camera space, which is needed to find where the
    // chosen corner lies there.
    Matrix4x4f::InvertGeneral(projection, inverse);
    // The corner in clip space: x and y follow the signs of the plane's normal, while z = 1 and w
    // = 1 put it on the far plane. A plane (0, 0, -1, -2) gives (0, 0, 1, 1).
    const float corner[4] = {SignOf(clipPlane->x), SignOf(clipPlane->y), 1.0f, 1.0f};
    float q[4];
    // The inverse matrix times the corner gives q in homogeneous camera space. It is not divided
    // by its w, and that matters: undivided, P's fourth row times q is exactly 1, which the scale
    // below counts on.
    for (int row = 0; row < 4; ++row)
    {
        q[row] = 0.0f;
        for (int k = 0; k < 4; ++k)
            q[row] += inverse.Get(row, k) * corner[k];
    }
    const float plane[4] = {clipPlane->x, clipPlane->y, clipPlane->z, clipPlane->w};
    const float dot = plane[0] * q[0] + plane[1] * q[1] + plane[2] * q[2] + plane[3] * q[3];
    // At q the new third row gives scale * dot - 1 = 2 - 1 = 1 while w is 1, hence depth 1. On the
    // plane itself the scaled part is 0, which leaves -w, hence depth -1, the near plane. The
    // plane must not pass through q, where dot is 0.
    const float scale = 2.0f / dot;
    Matrix4x4f result = projection;
    // Only the third row changes, so x, y and w project as before. With third row (0, 0, -2, -3),
    // fourth row (0, 0, -1, 0) and plane (0, 0, -1, -2): q = (0, 0, -1, 1/3), dot = 1/3, scale =
    // 6, and the new row is (0, 0, -5, -12). Then z = -2 gives -2 / 2 = -1 and z = -3 gives 3 / 3
    // = 1. The camera's own matrix is left alone.
    for (int column = 0; column < 4; ++column)
        result.Get(2, column) = plane[column] * scale - projection.Get(3, column);
    *value = result;
}

// The selected faces (bit 1 << face) rendered into a cube render texture or a cubemap.
MonoBoolean Camera_Internal_RenderToCubemapRT(MonoObject* self, MonoObject* cubemap, int faceMask)
{
    Camera* camera = CameraSelf(self);
    if (camera == nullptr)
        return 0;
    // A null target is logged as an error and answered with 0, not raised as an exception, so a
    // script has to look at the result.
    RenderTexture* target = ScriptingObjectTo<RenderTexture>(cubemap, kClassRenderTexture);
    if (target == nullptr)
    {
        LogString(kLogModeError, "Cubemap must not be null");
        return 0;
    }
    // The mask goes on unchanged: faces 0 and 3 are 1 + 8 = 9, and all six faces are 63.
    return camera->RenderToCubemapRT(target, faceMask) ? 1 : 0;
}
MonoBoolean Camera_Internal_RenderToCubemapTexture(MonoObject* self, MonoObject* cubemap, int faceMask)
{
    Camera* camera = CameraSelf(self);
    if (camera == nullptr)
        return 0;
    // Same course as the render texture version, but the object is resolved as a Cubemap, so each
    // managed overload has to call the entry point for its own type.
    Cubemap* target = ScriptingObjectTo<Cubemap>(cubemap, kClassCubemap);
    if (target == nullptr)
    {
        LogString(kLogModeError, "Cubemap must not be null");
        return 0;
    }
    return camera->RenderToCubemapTexture(target, faceMask) ? 1 : 0;
}

// Ties each managed method name to its native function, so a new binding needs a row here as well.
// The string must match the managed declaration, and so must the parameters: instance calls take
// the object first, static ones such as get_main do not. One row belongs to SendMouseEvents, not
// to Camera.
const InternalCallRow kCameraRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.Camera::get_fieldOfView", &Camera_get_fieldOfView),
    INTERNAL_CALL_ROW("QortaEngine.Camera::set_fieldOfView", &Camera_set_fieldOfView),
    INTERNAL_CALL_ROW("QortaEngine.Camera::get_nearClipPlane", &Camera_get_nearClipPlane),
    INTERNAL_CALL_ROW("QortaEngine.Camera::set_nearClipPlane", &Camera_set_nearClipPlane),
    INTERNAL_CALL_ROW("QortaEngine.Camera::get_farClipPlane", &Camera_get_farClipPlane),
    INTERNAL_CALL_ROW("QortaEngine.Camera::set_farClipPlane", &Camera_set_farClipPlane),
    INTERNAL_CALL_ROW("QortaEngine.Camera::get_renderingPath", &Camera_get_renderingPath),
    INTERNAL_CALL_ROW("QortaEngine.Camera::set_renderingPath", &Camera_set_renderingPath),
    INTERNAL_CALL_ROW("QortaEngine.Camera::get_actualRenderingPath", &Camera_get_actualRenderingPath),
    INTERNAL_CALL_ROW("QortaEngine.Camera::get_hdr", &Camera_get_hdr),
    INTERNAL_CALL_ROW("QortaEngine.Camera::set_hdr", &Camera_set_hdr),
    INTERNAL_CALL_ROW("QortaEngine.Camera::get_orthographicSize", &Camera_get_orthographicSize),
    INTERNAL_CALL_ROW("QortaEngine.Camera::set_orthographicSize", &Camera_set_orthographicSize),
    INTERNAL_CALL_ROW("QortaEngine.Camera::get_orthographic", &Camera_get_orthographic),
    INTERNAL_CALL_ROW("QortaEngine.Camera::set_orthographic", &Camera_set_orthographic),
    INTERNAL_CALL_ROW("QortaEngine.Camera::get_transparencySortMode", &Camera_get_transparencySortMode),
    INTERNAL_CALL_ROW("QortaEngine.Camera::set_transparencySortMode", &Camera_set_transparencySortMode),
    INTERNAL_CALL_ROW("QortaEngine.Camera::get_depth", &Camera_get_depth),
    INTERNAL_CALL_ROW("QortaEngine.Camera::set_depth", &Camera_set_depth),
    INTERNAL_CALL_ROW("QortaEngine.Camera::get_aspect", &Camera_get_aspect),
    INTERNAL_CALL_ROW("QortaEngine.Camera::set_aspect", &Camera_set_aspect),
    INTERNAL_CALL_ROW("QortaEngine.Camera::get_cullingMask", &Camera_get_cullingMask),
    INTERNAL_CALL_ROW("QortaEngine.Camera::set_cullingMask", &Camera_set_cullingMask),
    INTERNAL_CALL_ROW("QortaEngine.Camera::get_eventMask", &Camera_get_eventMask),
    INTERNAL_CALL_ROW("QortaEngine.Camera::set_eventMask", &Camera_set_eventMask),
    INTERNAL_CALL_ROW("QortaEngine.Camera::INTERNAL_get_backgroundColor", &Camera_INTERNAL_get_backgroundColor),
    INTERNAL_CALL_ROW("QortaEngine.Camera::INTERNAL_set_backgroundColor", &Camera_INTERNAL_set_backgroundColor),
    INTERNAL_CALL_ROW("QortaEngine.Camera::INTERNAL_get_rect", &Camera_INTERNAL_get_rect),
    INTERNAL_CALL_ROW("QortaEngine.Camera::INTERNAL_set_rect", &Camera_INTERNAL_set_rect),
    INTERNAL_CALL_ROW("QortaEngine.Camera::INTERNAL_get_pixelRect", &Camera_INTERNAL_get_pixelRect),
    INTERNAL_CALL_ROW("QortaEngine.Camera::INTERNAL_set_pixelRect", &Camera_INTERNAL_set_pixelRect),
    INTERNAL_CALL_ROW("QortaEngine.Camera::get_pixelWidth", &Camera_get_pixelWidth),
    INTERNAL_CALL_ROW("QortaEngine.Camera::get_pixelHeight", &Camera_get_pixelHeight),
    INTERNAL_CALL_ROW("QortaEngine.Camera::get_targetTexture", &Camera_get_targetTexture),
    INTERNAL_CALL_ROW("QortaEngine.Camera::set_targetTexture", &Camera_set_targetTexture),
    INTERNAL_CALL_ROW("QortaEngine.Camera::get_clearFlags", &Camera_get_clearFlags),
    INTERNAL_CALL_ROW("QortaEngine.Camera::set_clearFlags", &Camera_set_clearFlags),
    INTERNAL_CALL_ROW("QortaEngine.Camera::INTERNAL_get_cameraToWorldMatrix", &Camera_INTERNAL_get_cameraToWorldMatrix),
    INTERNAL_CALL_ROW("QortaEngine.Camera::INTERNAL_get_worldToCameraMatrix", &Camera_INTERNAL_get_worldToCameraMatrix),
    INTERNAL_CALL_ROW("QortaEngine.Camera::INTERNAL_set_worldToCameraMatrix", &Camera_INTERNAL_set_worldToCameraMatrix),
    INTERNAL_CALL_ROW("QortaEngine.Camera::INTERNAL_CALL_ResetWorldToCameraMatrix", &Camera_INTERNAL_CALL_ResetWorldToCameraMatrix),
    INTERNAL_CALL_ROW("QortaEngine.Camera::INTERNAL_get_projectionMatrix", &Camera_INTERNAL_get_projectionMatrix),
    INTERNAL_CALL_ROW("QortaEngine.Camera::INTERNAL_set_projectionMatrix", &Camera_INTERNAL_set_projectionMatrix),
    INTERNAL_CALL_ROW("QortaEngine.Camera::INTERNAL_CALL_ResetProjectionMatrix", &Camera_INTERNAL_CALL_ResetProjectionMatrix),
    INTERNAL_CALL_ROW("QortaEngine.Camera::INTERNAL_CALL_ResetAspect", &Camera_INTERNAL_CALL_ResetAspect),
    INTERNAL_CALL_ROW("QortaEngine.Camera::INTERNAL_get_velocity", &Camera_INTERNAL_get_velocity),
    INTERNAL_CALL_ROW("QortaEngine.Camera::get_stereoEnabled", &Camera_get_stereoEnabled),
    INTERNAL_CALL_ROW("QortaEngine.Camera::get_stereoSeparation", &Camera_get_stereoSeparation),
    INTERNAL_CALL_ROW("QortaEngine.Camera::set_stereoSeparation", &Camera_set_stereoSeparation),
    INTERNAL_CALL_ROW("QortaEngine.Camera::get_stereoConvergence", &Camera_get_stereoConvergence),
    INTERNAL_CALL_ROW("QortaEngine.Camera::set_stereoConvergence", &Camera_set_stereoConvergence),
    INTERNAL_CALL_ROW("QortaEngine.Camera::INTERNAL_CALL_WorldToScreenPoint", &Camera_INTERNAL_CALL_WorldToScreenPoint),
    INTERNAL_CALL_ROW("QortaEngine.Camera::INTERNAL_CALL_WorldToViewportPoint", &Camera_INTERNAL_CALL_WorldToViewportPoint),
    INTERNAL_CALL_ROW("QortaEngine.Camera::INTERNAL_CALL_ViewportToWorldPoint", &Camera_INTERNAL_CALL_ViewportToWorldPoint),
    INTERNAL_CALL_ROW("QortaEngine.Camera::INTERNAL_CALL_ScreenToWorldPoint", &Camera_INTERNAL_CALL_ScreenToWorldPoint),
    INTERNAL_CALL_ROW("QortaEngine.Camera::INTERNAL_CALL_ScreenToViewportPoint", &Camera_INTERNAL_CALL_ScreenToViewportPoint),
    INTERNAL_CALL_ROW("QortaEngine.Camera::INTERNAL_CALL_ViewportToScreenPoint", &Camera_INTERNAL_CALL_ViewportToScreenPoint),
    INTERNAL_CALL_ROW("QortaEngine.Camera::INTERNAL_CALL_ViewportPointToRay", &Camera_INTERNAL_CALL_ViewportPointToRay),
    INTERNAL_CALL_ROW("QortaEngine.Camera::INTERNAL_CALL_ScreenPointToRay", &Camera_INTERNAL_CALL_ScreenPointToRay),
    INTERNAL_CALL_ROW("QortaEngine.Camera::get_main", &Camera_get_main),
    INTERNAL_CALL_ROW("QortaEngine.Camera::get_current", &Camera_get_current),
    INTERNAL_CALL_ROW("QortaEngine.Camera::get_allCameras", &Camera_get_allCameras),
    INTERNAL_CALL_ROW("QortaEngine.Camera::get_allCamerasCount", &Camera_get_allCamerasCount),
    INTERNAL_CALL_ROW("QortaEngine.Camera::GetAllCameras", &Camera_GetAllCameras),
    INTERNAL_CALL_ROW("QortaEngine.SendMouseEvents::INTERNAL_CALL_ShippedPass", &SendMouseEvents_INTERNAL_CALL_ShippedPass),
    INTERNAL_CALL_ROW("QortaEngine.Camera::GetScreenWidth", &Camera_GetScreenWidth),
    INTERNAL_CALL_ROW("QortaEngine.Camera::GetScreenHeight", &Camera_GetScreenHeight),
    INTERNAL_CALL_ROW("QortaEngine.Camera::DoClear", &Camera_DoClear),
    INTERNAL_CALL_ROW("QortaEngine.Camera::Render", &Camera_Render),
    INTERNAL_CALL_ROW("QortaEngine.Camera::RenderDontRestore", &Camera_RenderDontRestore),
    INTERNAL_CALL_ROW("QortaEngine.Camera::INTERNAL_CALL_ResetReplacementShader", &Camera_INTERNAL_CALL_ResetReplacementShader),
    INTERNAL_CALL_ROW("QortaEngine.Camera::SetupCurrent", &Camera_SetupCurrent),
    INTERNAL_CALL_ROW("QortaEngine.Camera::get_useOcclusionCulling", &Camera_get_useOcclusionCulling),
    INTERNAL_CALL_ROW("QortaEngine.Camera::set_useOcclusionCulling", &Camera_set_useOcclusionCulling),
    INTERNAL_CALL_ROW("QortaEngine.Camera::get_layerCullDistances", &Camera_get_layerCullDistances),
    INTERNAL_CALL_ROW("QortaEngine.Camera::set_layerCullDistances", &Camera_set_layerCullDistances),
    INTERNAL_CALL_ROW("QortaEngine.Camera::get_layerCullSpherical", &Camera_get_layerCullSpherical),
    INTERNAL_CALL_ROW("QortaEngine.Camera::set_layerCullSpherical", &Camera_set_layerCullSpherical),
    INTERNAL_CALL_ROW("QortaEngine.Camera::get_depthTextureMode", &Camera_get_depthTextureMode),
    INTERNAL_CALL_ROW("QortaEngine.Camera::set_depthTextureMode", &Camera_set_depthTextureMode),
    INTERNAL_CALL_ROW("QortaEngine.Camera::get_clearStencilAfterLightingPass", &Camera_get_clearStencilAfterLightingPass),
    INTERNAL_CALL_ROW("QortaEngine.Camera::set_clearStencilAfterLightingPass", &Camera_set_clearStencilAfterLightingPass),
    INTERNAL_CALL_ROW("QortaEngine.Camera::IsFiltered", &Camera_IsFiltered),
    INTERNAL_CALL_ROW("QortaEngine.Camera::INTERNAL_CALL_CalculateObliqueMatrix", &Camera_INTERNAL_CALL_CalculateObliqueMatrix),
    INTERNAL_CALL_ROW("QortaEngine.Camera::Internal_RenderToCubemapRT", &Camera_Internal_RenderToCubemapRT),
    INTERNAL_CALL_ROW("QortaEngine.Camera::Internal_RenderToCubemapTexture", &Camera_Internal_RenderToCubemapTexture),
};
} // namespace

// The one function visible outside; the rest sits in the unnamed namespace and is reached through
// these rows. The table has static storage duration, so it outlives the returned group.
InternalCallGroup CameraBindingRows() { return MakeInternalCallGroup(kCameraRows); }
