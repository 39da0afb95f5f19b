// Internal calls of the managed Camera class: the camera list in render order
// and what the script mouse events read of each camera (masks, clear flags,
// clip planes, target texture, pixel rectangle, the ray through a point).
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/core/math/Ray.h"
#include "runtime/core/math/Rectf.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/gfx/RenderTexture.h"
#include "runtime/render/Camera.h"
#include "runtime/render/CameraRenderDriver.h"
#include "runtime/scene/object/Object.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingGlue.h"

namespace
{
Camera* CameraSelf(MonoObject* self) { return ScriptingObjectToChecked<Camera>(self, kClassCamera); }

Camera* CameraOfID(int id) { return AsCamera(Object::InstanceIDToObjectNoLock(id)); }

// Off-screen cameras first, then the on-screen ones: the order they render in.
template<class Visit>
void ForEachCamera(Visit visit)
{
    CameraRenderDriver* driver = CameraRenderDriverInstanceUnchecked();
    if (driver == nullptr)
        return;
    for (const CameraRenderDriver::CameraList* list : {&driver->GetOffscreenCameras(), &driver->GetOnscreenCameras()})
        for (int id : *list)
            if (Camera* camera = CameraOfID(id))
                visit(*camera);
}

int Camera_get_allCamerasCount()
{
    int count = 0;
    ForEachCamera([&count](Camera&) { ++count; });
    return count;
}

// Fills the array from the front; gives the number of cameras written.
int Camera_GetAllCameras(MonoArray* cameras)
{
    if (cameras == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowNullReferenceException("cameras"), 0);
    const int capacity = (int)mono_array_length(cameras);
    int written = 0;
    ForEachCamera([&](Camera& camera) {
        if (written < capacity)
            mono_array_setref(cameras, written++, GetOrCreateManagedWrapper(&camera));
    });
    return written;
}

MonoObject* Camera_get_targetTexture(MonoObject* self)
{
    Camera* camera = CameraSelf(self);
    return camera != nullptr ? GetOrCreateManagedWrapper(camera->GetTargetTexture()) : nullptr;
}

int Camera_get_eventMask(MonoObject* self)
{
    Camera* camera = CameraSelf(self);
    return camera != nullptr ? int(camera->GetEventMask()) : 0;
}
void Camera_set_eventMask(MonoObject* self, int value)
{
    if (Camera* camera = CameraSelf(self))
        camera->SetEventMask(uint32_t(value));
}
int Camera_get_cullingMask(MonoObject* self)
{
    Camera* camera = CameraSelf(self);
    return camera != nullptr ? int(camera->GetCullingMask()) : 0;
}
void Camera_set_cullingMask(MonoObject* self, int value)
{
    if (Camera* camera = CameraSelf(self))
        camera->SetCullingMask(uint32_t(value));
}
int Camera_get_clearFlags(MonoObject* self)
{
    Camera* camera = CameraSelf(self);
    return camera != nullptr ? int(camera->GetClearFlags()) : 0;
}
void Camera_set_clearFlags(MonoObject* self, int value)
{
    if (Camera* camera = CameraSelf(self))
        camera->SetClearFlags(uint32_t(value));
}
float Camera_get_nearClipPlane(MonoObject* self)
{
    Camera* camera = CameraSelf(self);
    return camera != nullptr ? camera->GetNear() : 0.0f;
}
void Camera_set_nearClipPlane(MonoObject* self, float value)
{
    if (Camera* camera = CameraSelf(self))
        camera->SetNear(value);
}
float Camera_get_farClipPlane(MonoObject* self)
{
    Camera* camera = CameraSelf(self);
    return camera != nullptr ? camera->GetFar() : 0.0f;
}
void Camera_set_farClipPlane(MonoObject* self, float value)
{
    if (Camera* camera = CameraSelf(self))
        camera->SetFar(value);
}
MonoBoolean Camera_get_orthographic(MonoObject* self)
{
    Camera* camera = CameraSelf(self);
    return camera != nullptr && camera->GetOrthographic() ? 1 : 0;
}
void Camera_set_orthographic(MonoObject* self, MonoBoolean value)
{
    if (Camera* camera = CameraSelf(self))
        camera->SetOrthographic(value != 0);
}
float Camera_get_orthographicSize(MonoObject* self)
{
    Camera* camera = CameraSelf(self);
    return camera != nullptr ? camera->GetOrthographicSize() : 0.0f;
}
void Camera_set_orthographicSize(MonoObject* self, float value)
{
    if (Camera* camera = CameraSelf(self))
        camera->SetOrthographicSize(value);
}
void Camera_INTERNAL_get_rect(MonoObject* self, Rectf* value)
{
    if (Camera* camera = CameraSelf(self))
        *value = camera->GetNormalizedViewportRect();
}
void Camera_INTERNAL_set_rect(MonoObject* self, const Rectf* value)
{
    if (Camera* camera = CameraSelf(self))
        camera->SetNormalizedViewportRect(*value);
}
void Camera_INTERNAL_get_pixelRect(MonoObject* self, Rectf* value)
{
    if (Camera* camera = CameraSelf(self))
        *value = camera->CalcViewportPixelRect(false);
}
void Camera_INTERNAL_CALL_ScreenPointToRay(MonoObject* self, const Vector3f* position, Ray* value)
{
    if (Camera* camera = CameraSelf(self))
        *value = camera->ScreenPointToRay(Vector2f(position->x, position->y));
}

const InternalCallRow kCameraRows[] = {
    {"QortaEngine.Camera::get_allCamerasCount", (const void*)&Camera_get_allCamerasCount},
    {"QortaEngine.Camera::GetAllCameras", (const void*)&Camera_GetAllCameras},
    {"QortaEngine.Camera::get_targetTexture", (const void*)&Camera_get_targetTexture},
    {"QortaEngine.Camera::get_eventMask", (const void*)&Camera_get_eventMask},
    {"QortaEngine.Camera::set_eventMask", (const void*)&Camera_set_eventMask},
    {"QortaEngine.Camera::get_cullingMask", (const void*)&Camera_get_cullingMask},
    {"QortaEngine.Camera::set_cullingMask", (const void*)&Camera_set_cullingMask},
    {"QortaEngine.Camera::get_clearFlags", (const void*)&Camera_get_clearFlags},
    {"QortaEngine.Camera::set_clearFlags", (const void*)&Camera_set_clearFlags},
    {"QortaEngine.Camera::get_nearClipPlane", (const void*)&Camera_get_nearClipPlane},
    {"QortaEngine.Camera::set_nearClipPlane", (const void*)&Camera_set_nearClipPlane},
    {"QortaEngine.Camera::get_farClipPlane", (const void*)&Camera_get_farClipPlane},
    {"QortaEngine.Camera::set_farClipPlane", (const void*)&Camera_set_farClipPlane},
    {"QortaEngine.Camera::get_orthographic", (const void*)&Camera_get_orthographic},
    {"QortaEngine.Camera::set_orthographic", (const void*)&Camera_set_orthographic},
    {"QortaEngine.Camera::get_orthographicSize", (const void*)&Camera_get_orthographicSize},
    {"QortaEngine.Camera::set_orthographicSize", (const void*)&Camera_set_orthographicSize},
    {"QortaEngine.Camera::INTERNAL_get_rect", (const void*)&Camera_INTERNAL_get_rect},
    {"QortaEngine.Camera::INTERNAL_set_rect", (const void*)&Camera_INTERNAL_set_rect},
    {"QortaEngine.Camera::INTERNAL_get_pixelRect", (const void*)&Camera_INTERNAL_get_pixelRect},
    {"QortaEngine.Camera::INTERNAL_CALL_ScreenPointToRay", (const void*)&Camera_INTERNAL_CALL_ScreenPointToRay},
};
} // namespace

InternalCallGroup CameraBindingRows() { return MakeInternalCallGroup(kCameraRows); }
