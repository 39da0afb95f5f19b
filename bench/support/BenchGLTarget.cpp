/*
 * Brings up offscreen GL drawing on a software rasterizer and gives plain GL code a program to
 * draw with beside the engine's device. OpenBenchGLTarget comes first: it makes the context
 * current and installs the function table the rest reach through GL(). The engine side then starts
 * its classes and device, while the plain side links its own program or borrows the one the device
 * left current. The graphics caps are shared global state, filled at opening and again after class
 * set-up.
 */
#include "bench/support/BenchGLTarget.h"

#include "platform/ios/DeviceContainer.h"
#include "runtime/gfx/BuiltinShaderParamNames.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/GpuProgram.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/gles/GLESCaps.h"
#include "runtime/gfx/gles/GfxDeviceGLES20.h"
#include "runtime/gfx/gles/GlslGpuProgramGLES.h"
#include "runtime/gfx/gles/ShaderCacheGLES.h"
#include "runtime/player/CoreClassList.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"

#include <GLES2/gl2ext.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

bool OpenBenchGLTarget(BenchGLTarget& target, EAGLRenderingAPI api, const char* name, int size)
{
    // Mesa takes these from the environment as its driver starts, so they are set before the
    // context is made; the final 1 overwrites existing values. The second holds llvmpipe to two
    // rasterizer threads.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("LP_NUM_THREADS", "2", 1);
    std::string pattern = std::string("/tmp/qorta-bench-") + name + "-XXXXXX";
    std::vector<char> root(pattern.begin(), pattern.end());
    // mkdtemp writes the chosen name over the X's, so it needs a writable, null-terminated buffer.
    root.push_back('\0');
    if (mkdtemp(root.data()) == nullptr)
        return false;
    DeviceContainer::SetRoot(root.data());
    target.context = EAGLContext::Create(api);
    if (!target.context || !SetCurrentEAGLContext(target.context.get()))
        return false;
    LoadGLFunctions(target.functions);
    // The caller's own table is registered by address, so target must stay alive and in place
    // while GL is called through it.
    SetActiveGLFunctions(&target.functions);
    if (api == kEAGLRenderingAPIOpenGLES3)
        InitGles30Caps(GetGfxCaps());
    else
        InitGles20Caps(GetGfxCaps());
    GetGfxCaps().hasProgramBinaries = 0;
    ResetShaderCacheFolder();

    // GL_RGBA8_OES and GL_DEPTH24_STENCIL8_OES are the ES 3.0 names' values too.
    GLuint buffers[2];
    GL().glGenRenderbuffers(2, buffers);
    GL().glBindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
    GL().glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, size, size);
    GL().glBindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
    GL().glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, size, size);
    GLuint framebuffer = 0;
    GL().glGenFramebuffers(1, &framebuffer);
    GL().glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    GL().glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
    GL().glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);
    return true;
}

GLuint LinkBenchPositionColourProgram(const char* vertexText, const char* fragmentText)
{
    const GLuint program = GL().glCreateProgram();
    for (auto [stage, text] :
         {std::pair{GLenum(GL_VERTEX_SHADER), vertexText}, std::pair{GLenum(GL_FRAGMENT_SHADER), fragmentText}})
    {
        GLuint shader = GL().glCreateShader(stage);
        GL().glShaderSource(shader, 1, &text, nullptr);
        // Compile status is not read here: a stage that failed to compile makes the link fail,
        // which gives 0.
        GL().glCompileShader(shader);
        GL().glAttachShader(program, shader);
    }
    // Bindings take effect at the next link, so they come before it.
    GL().glBindAttribLocation(program, 0, "pos");
    GL().glBindAttribLocation(program, 1, "col");
    GL().glLinkProgram(program);
    GLint linked = 0;
    GL().glGetProgramiv(program, GL_LINK_STATUS, &linked);
    return linked != 0 ? program : 0;
}

bool TakeDeviceMVPProgram(GLuint& program, GLint& mvpLocation)
{
    GLint current = 0;
    GL().glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    const GLint mvp = current != 0 ? GL().glGetUniformLocation(
                                         GLuint(current), BuiltinPerObjectMatrixParamName(kShaderInstanceMatMVP))
                                   : -1;
    // Location 0 is valid and -1 means no such uniform, hence the test for below zero. With no
    // current program the lookup is skipped, since asking program 0 raises a GL error.
    if (mvp < 0)
        return false;
    program = GLuint(current);
    mvpLocation = mvp;
    return true;
}

GfxDeviceGLES20* StartBenchPlayerClassesAndGLES2Device()
{
    Object::InitializeRegistry();
    RegisterCoreClassCallbacks();
    RegisterAllClasses();
    CreateMessageHandlerTable();
    GlobalManagerTable::SetupClassIDs();
    InitializeAllClasses();
    Tintwork::InitializeModule();
    PostInitializeAllClasses();
    BuildMessageHandlerTable();
    // The class set-up starts the caps over.
    InitGles20Caps(GetGfxCaps());
    // Cleared again because the caps were just refilled.
    GetGfxCaps().hasProgramBinaries = 0;
    GfxDeviceGLES20* device = QORTA_NEW(GfxDeviceGLES20, kMemGfxDevice)();
    SetCurrentGfxDevice(device);
    RegisterGpuProgramFactory(kGpuProgramFactoryGLES, &MakeGlslGpuProgramGLES);
    return device;
}
