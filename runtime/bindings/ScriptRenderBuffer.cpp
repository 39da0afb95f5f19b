// Render textures behind the render buffers scripts pass back.
#include "runtime/bindings/ScriptRenderBuffer.h"

#include "runtime/core/log/Log.h"
#include "runtime/gfx/RenderTexture.h"
#include "runtime/scene/object/Object.h"

bool ResolveScriptRenderBuffer(const ScriptRenderBuffer& buffer, RenderTexture*& texture)
{
    // Cleared first so that a failure never leaves the caller's old pointer in place. Null is also
    // the answer for a display, so callers must go by the return value.
    texture = nullptr;
    if (buffer.renderTextureInstanceID == 0)
        return true;
    Object* object = PPtrResolve(buffer.renderTextureInstanceID);
    // An ID may resolve to an object of another class, so the class is checked before the cast.
    RenderTexture* named = object != nullptr && object->IsDerivedFrom(kClassRenderTexture)
                               ? static_cast<RenderTexture*>(object)
                               : nullptr;
    // A texture that can't be created ends in the same error as an ID that names none.
    texture = named != nullptr ? RenderTexture::EnsureCreated(named) : nullptr;
    if (texture == nullptr)
    {
        LogString(kLogModeError, "The render buffer's render texture does not exist");
        return false;
    }
    return true;
}
