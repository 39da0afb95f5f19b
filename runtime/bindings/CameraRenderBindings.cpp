// Internal calls of the managed Camera that pick what it renders into and
// with: explicit colour and depth buffers, replacement shaders (kept or for
// one render) and copying another camera's settings.
//
// Buffers reach the camera as the surfaces of the render texture their
// instance ID names (a display's buffers as the back buffer), never as the
// surface handle inside the script's RenderBuffer, which dangles once its
// texture is released.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptRenderBuffer.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/core/log/Log.h"
#include "runtime/gfx/RenderTexture.h"
#include "runtime/render/Camera.h"
#include "runtime/scripting/ScriptingConversions.h"
#include "runtime/shaders/Shader.h"

#include <mono/metadata/object.h>

#include <string>

namespace
{
Camera* TargetCameraSelf(MonoObject* self) { return ScriptingObjectToChecked<Camera>(self, kClassCamera); }

// False (logged) when a buffer names a render texture that is gone.
bool ToCameraBuffer(const ScriptRenderBuffer& buffer, bool depth, RenderBufferRef& out)
{
    RenderTexture* texture = nullptr;
    if (!ResolveScriptRenderBuffer(buffer, texture))
        return false;
    out.renderTextureID = texture != nullptr ? texture->GetInstanceID() : 0;
    out.surface = texture == nullptr ? nullptr : depth ? texture->GetDepthSurface() : texture->GetColorSurface();
    return true;
}

void SetCameraTargetBuffers(Camera& camera, const ScriptRenderBuffer* colors, int count, const ScriptRenderBuffer& depth)
{
    RenderBufferRef colorRefs[4];
    RenderBufferRef depthRef;
    for (int i = 0; i < count; ++i)
        if (!ToCameraBuffer(colors[i], false, colorRefs[i]))
            return;
    if (!ToCameraBuffer(depth, true, depthRef))
        return;
    camera.SetTargetBuffers(count, colorRefs, depthRef);
}

void Camera_SetTargetBuffersImpl(MonoObject* self, const ScriptRenderBuffer* color, const ScriptRenderBuffer* depth)
{
    if (Camera* camera = TargetCameraSelf(self))
        SetCameraTargetBuffers(*camera, color, 1, *depth);
}

void Camera_SetTargetBuffersMRTImpl(MonoObject* self, MonoArray* colors, const ScriptRenderBuffer* depth)
{
    Camera* camera = TargetCameraSelf(self);
    if (camera == nullptr)
        return;
    const int count = colors != nullptr ? (int)mono_array_length(colors) : 0;
    if (count < 1 || count > 4)
    {
        LogString(kLogModeError, "Invalid color buffer count for SetTargetBuffers");
        return;
    }
    ScriptRenderBuffer values[4];
    for (int i = 0; i < count; ++i)
        values[i] = *reinterpret_cast<const ScriptRenderBuffer*>(
            mono_array_addr_with_size(colors, (int)sizeof(ScriptRenderBuffer), (uintptr_t)i));
    SetCameraTargetBuffers(*camera, values, count, *depth);
}

std::string TagOf(MonoString* tag)
{
    const EngineString text = ScriptingStringToStdString(tag);
    return std::string(text.data(), text.size());
}

void Camera_RenderWithShader(MonoObject* self, MonoObject* shader, MonoString* replacementTag)
{
    if (Camera* camera = TargetCameraSelf(self))
        camera->RenderImmediately(kRenderFlagSetRenderTarget, ScriptingObjectTo<Shader>(shader, kClassShader),
                                  TagOf(replacementTag));
}

void Camera_SetReplacementShader(MonoObject* self, MonoObject* shader, MonoString* replacementTag)
{
    if (Camera* camera = TargetCameraSelf(self))
        camera->SetReplacementShader(PPtr<Shader>(ScriptingObjectTo<Shader>(shader, kClassShader)),
                                     TagOf(replacementTag));
}

void Camera_CopyFrom(MonoObject* self, MonoObject* other)
{
    Camera* camera = TargetCameraSelf(self);
    if (camera == nullptr)
        return;
    Camera* source = ScriptingObjectTo<Camera>(other, kClassCamera);
    if (source == nullptr)
    {
        LogString(kLogModeError, "Camera to copy from must not be null");
        return;
    }
    camera->CopyFrom(*source);
}

const InternalCallRow kCameraRenderRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.Camera::SetTargetBuffersImpl", &Camera_SetTargetBuffersImpl),
    INTERNAL_CALL_ROW("QortaEngine.Camera::SetTargetBuffersMRTImpl", &Camera_SetTargetBuffersMRTImpl),
    INTERNAL_CALL_ROW("QortaEngine.Camera::RenderWithShader", &Camera_RenderWithShader),
    INTERNAL_CALL_ROW("QortaEngine.Camera::SetReplacementShader", &Camera_SetReplacementShader),
    INTERNAL_CALL_ROW("QortaEngine.Camera::CopyFrom", &Camera_CopyFrom),
};
} // namespace

InternalCallGroup CameraRenderBindingRows() { return MakeInternalCallGroup(kCameraRenderRows); }
