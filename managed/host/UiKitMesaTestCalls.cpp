// Internal calls through which the UI kit's pixel tests draw on a real OpenGL
// ES 2.0 or 3.0 device on Mesa: the host's recording device gives way to it
// while the test draws, and comes back new afterwards. The kit's shaders are
// parsed again for each device, since a shader's programs belong to the
// device that was current when it was parsed.
#include "managed/host/TestInternalCalls.h"

#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/GpuProgram.h"
#include "runtime/gfx/gles/GlslGpuProgramGLES.h"
#include "runtime/gfx/RenderTexture.h"
#include "runtime/gfx/tests/GlesSizedTarget.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include <cstring>
#include <memory>

namespace
{
// The pixel tests draw into render textures; the back buffer only has to exist.
constexpr int kBackBufferSize = 16;

std::unique_ptr<GlesSizedTarget> gTarget;
// The host starts no device of its own, so nothing made the GLSL programs.
GpuProgramFactory gHostProgramFactory = nullptr;

void RestoreRecordingDevice()
{
    ForgetUiKitShaders();
    gTarget->Close();
    gTarget.reset();
    RegisterGpuProgramFactory(kGpuProgramFactoryGLES, gHostProgramFactory);
    SetCurrentGfxDevice(NewRecordingTestDevice());
}

// 2 or 3: the OpenGL ES version. False when Mesa has no such context, with
// the recording device still current.
MonoBoolean OpenMesaDevice(int version)
{
    if (gTarget)
        RestoreRecordingDevice();
    ForgetUiKitShaders();
    gHostProgramFactory = GetGpuProgramFactory(kGpuProgramFactoryGLES);
    RegisterGpuProgramFactory(kGpuProgramFactoryGLES, &MakeGlslGpuProgramGLES);
    gTarget = std::make_unique<GlesSizedTarget>();
    if (!gTarget->Open(kBackBufferSize, version == 3 ? kGfxRendererOpenGLES30 : kGfxRendererOpenGLES20))
    {
        RestoreRecordingDevice();
        return 0;
    }
    MapUiKitShaders();
    return 1;
}

// Everything the test made on the device must be destroyed first.
void CloseMesaDevice()
{
    if (gTarget)
        RestoreRecordingDevice();
}

// The render texture's pixels as RGBA bytes, bottom row first; null without
// an open device or a created texture.
MonoArray* ReadTexturePixels(MonoObject* textureObject)
{
    RenderTexture* texture = ScriptingObjectTo<RenderTexture>(textureObject, kClassRenderTexture);
    if (!gTarget || texture == nullptr || !texture->IsCreated())
        return nullptr;
    RenderTexture* previous = ActiveRenderTexture();
    RenderTexture::SetActive(texture);
    const int width = texture->GetWidth(), height = texture->GetHeight();
    MonoArray* pixels = mono_array_new(mono_domain_get(), mono_get_byte_class(), size_t(width) * height * 4);
    GL().glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, mono_array_addr(pixels, uint8_t, 0));
    RenderTexture::SetActive(previous);
    return pixels;
}
} // namespace

void RegisterUiKitMesaTestCalls()
{
    mono_add_internal_call("QortaEngine.Tests.TestEngine::OpenMesaDevice", (const void*)OpenMesaDevice);
    mono_add_internal_call("QortaEngine.Tests.TestEngine::CloseMesaDevice", (const void*)CloseMesaDevice);
    mono_add_internal_call("QortaEngine.Tests.TestEngine::ReadTexturePixels", (const void*)ReadTexturePixels);
}
