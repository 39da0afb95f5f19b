// The movie view: one textured quad over a cleared target, drawn with a
// program of its own behind the graphics device's back (as a render plug-in
// draws), after which the device forgets the GL state it had cached.
#include "Classes/FullScreenMovieView.h"

#include "Classes/DisplayManager.h"
#include "Classes/GlesHelper.h"
#include "Classes/QortaAppController.h"
#include "Classes/ShellRegistrations.h"
#include "Classes/VideoSampling.h"
#include "platform/ios/DeviceMoviePlayer.h"
#include "platform/ios/DeviceScreen.h"
#include "runtime/core/utility/Registration.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/gles/GLFunctions.h"
#include "runtime/gfx/gles/VBOGLES30.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace
{
const char kMovieViewFile[] = "Classes/FullScreenMovieView";
const int kApiOpenGLES2 = 2;
const int kApiOpenGLES3 = 3;
const int kApiMetal = 4;
const unsigned kPositionAttribute = 0;
const unsigned kTexCoordAttribute = 1;

const char kMovieVertexShader[] = "attribute vec2 a_position;\n"
                                  "attribute vec2 a_texcoord;\n"
                                  "varying vec2 v_texcoord;\n"
                                  "void main()\n"
                                  "{\n"
                                  "    v_texcoord = a_texcoord;\n"
                                  "    gl_Position = vec4(a_position, 0.0, 1.0);\n"
                                  "}\n";
const char kMovieFragmentShader[] = "precision mediump float;\n"
                                    "uniform sampler2D u_frame;\n"
                                    "varying vec2 v_texcoord;\n"
                                    "void main()\n"
                                    "{\n"
                                    "    gl_FragColor = texture2D(u_frame, v_texcoord);\n"
                                    "}\n";

struct MovieViewState
{
    // Made in the main display's context, which shares the shell's objects.
    GLuint program = 0;
    GLint frameUniform = -1;
    VideoSampling sampling;
    bool samplingReady = false;
    // The frame last uploaded, and the texture it went into.
    std::shared_ptr<const DeviceCaptureDevice::Frame> frame;
    intptr_t texture = 0;
};
MovieViewState s_View;

GLuint CompileShader(GLenum type, const char* source)
{
    const GLuint shader = GL().glCreateShader(type);
    GL().glShaderSource(shader, 1, &source, nullptr);
    GL().glCompileShader(shader);
    GLint compiled = 0;
    GL().glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == 0)
    {
        GL().glDeleteShader(shader);
        return 0;
    }
    return shader;
}

bool EnsureProgram()
{
    if (s_View.program != 0)
        return true;
    const GLuint vertex = CompileShader(GL_VERTEX_SHADER, kMovieVertexShader);
    const GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, kMovieFragmentShader);
    GLuint program = 0;
    if (vertex != 0 && fragment != 0)
    {
        program = GL().glCreateProgram();
        GL().glAttachShader(program, vertex);
        GL().glAttachShader(program, fragment);
        GL().glBindAttribLocation(program, kPositionAttribute, "a_position");
        GL().glBindAttribLocation(program, kTexCoordAttribute, "a_texcoord");
        GL().glLinkProgram(program);
        GLint linked = 0;
        GL().glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (linked == 0)
        {
            GL().glDeleteProgram(program);
            program = 0;
        }
    }
    // The program keeps what it needs of attached shaders.
    if (vertex != 0)
        GL().glDeleteShader(vertex);
    if (fragment != 0)
        GL().glDeleteShader(fragment);
    CheckGLError(kMovieViewFile, __LINE__);
    if (program == 0)
        return false;
    s_View.program = program;
    s_View.frameUniform = GL().glGetUniformLocation(program, "u_frame");
    return true;
}

// The texture of the player's frame, uploaded once per frame.
intptr_t FrameTexture(const DeviceMoviePlayer& player)
{
    const std::shared_ptr<const DeviceCaptureDevice::Frame>& frame = player.CurrentFrame();
    if (frame == nullptr)
        return 0;
    if (frame == s_View.frame && s_View.texture != 0)
        return s_View.texture;
    if (!s_View.samplingReady)
    {
        VideoSampling_Initialize(s_View.sampling);
        s_View.samplingReady = true;
    }
    int width = 0, height = 0;
    s_View.texture = VideoSampling_SampleBuffer(s_View.sampling, frame, &width, &height);
    s_View.frame = frame;
    return s_View.texture;
}

void DrawMovie(const DeviceMoviePlayer& player)
{
    const int api = QortaSelectedRenderingAPI();
    DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
    if ((api != kApiOpenGLES2 && api != kApiOpenGLES3) || main == nullptr || main->surface() == nullptr ||
        gGLFunctions == nullptr)
        return;
    QortaDisplaySurfaceGLES* surface = main->surfaceGLES();
    if (surface->context == nullptr || surface->renderWidth == 0 || surface->renderHeight == 0)
        return;
    EAGLContextScope scope(surface->context);
    if (HasCurrentGfxDevice())
        CurrentGfxDevice().EnterNativePluginCall();

    // The engine's target: the present resolves and scales it onto the drawable.
    const GLuint target = surface->msaaFramebuffer != 0    ? surface->msaaFramebuffer
                          : surface->renderFramebuffer != 0 ? surface->renderFramebuffer
                                                            : surface->drawableFramebuffer;
    const int width = int(surface->renderWidth), height = int(surface->renderHeight);
    GL().glBindFramebuffer(GL_FRAMEBUFFER, target);
    GL().glViewport(0, 0, width, height);
    GL().glDisable(GL_SCISSOR_TEST);
    GL().glDisable(GL_BLEND);
    GL().glDisable(GL_DEPTH_TEST);
    GL().glDisable(GL_STENCIL_TEST);
    GL().glDisable(GL_CULL_FACE);
    GL().glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const float* colour = player.backgroundColor;
    GL().glClearColor(colour[0], colour[1], colour[2], colour[3]);
    GL().glClear(GL_COLOR_BUFFER_BIT);

    const intptr_t texture = FrameTexture(player);
    if (texture != 0 && EnsureProgram())
    {
        const DeviceCaptureDevice::Frame& frame = *s_View.frame;
        const float screenWidth = DeviceScreen::Main().Width();
        const float scale = screenWidth > 0.0f ? float(width) / screenWidth : 1.0f;
        const MovieFrameRect rect = PlaceMovieFrame(player.scalingMode, frame.width, frame.height, width, height, scale);
        const float x0 = rect.x / float(width) * 2.0f - 1.0f, x1 = (rect.x + rect.width) / float(width) * 2.0f - 1.0f;
        const float y0 = rect.y / float(height) * 2.0f - 1.0f,
                    y1 = (rect.y + rect.height) / float(height) * 2.0f - 1.0f;
        // The frame's first row is its top: texture row 0 at the quad's top.
        const float positions[] = {x0, y0, x1, y0, x0, y1, x1, y1};
        const float texcoords[] = {0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f};
        GL().glUseProgram(s_View.program);
        GL().glActiveTexture(GL_TEXTURE0);
        GL().glBindTexture(GL_TEXTURE_2D, GLuint(texture));
        GL().glUniform1i(s_View.frameUniform, 0);
        if (api == kApiOpenGLES3)
            GL().glBindVertexArray(0);
        GL().glBindBuffer(GL_ARRAY_BUFFER, 0);
        GL().glEnableVertexAttribArray(kPositionAttribute);
        GL().glVertexAttribPointer(kPositionAttribute, 2, GL_FLOAT, GL_FALSE, 0, positions);
        GL().glEnableVertexAttribArray(kTexCoordAttribute);
        GL().glVertexAttribPointer(kTexCoordAttribute, 2, GL_FLOAT, GL_FALSE, 0, texcoords);
        GL().glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        GL().glDisableVertexAttribArray(kPositionAttribute);
        GL().glDisableVertexAttribArray(kTexCoordAttribute);
        GL().glBindTexture(GL_TEXTURE_2D, 0);
        GL().glUseProgram(0);
        if (api == kApiOpenGLES3)
            DisableAllVertexAttribsGLES30();
    }
    CheckGLError(kMovieViewFile, __LINE__);
    if (HasCurrentGfxDevice())
        CurrentGfxDevice().LeaveNativePluginCall();
}
} // namespace

MovieFrameRect PlaceMovieFrame(int scalingMode, int frameWidth, int frameHeight, int targetWidth, int targetHeight,
                               float displayScale)
{
    const float w = float(std::max(frameWidth, 1)), h = float(std::max(frameHeight, 1));
    const float tw = float(targetWidth), th = float(targetHeight);
    float sx = 1.0f, sy = 1.0f;
    switch (scalingMode)
    {
    case 1: sx = sy = std::min(tw / w, th / h); break;
    case 2: sx = sy = std::max(tw / w, th / h); break;
    case 3: sx = tw / w, sy = th / h; break;
    default: sx = sy = displayScale > 0.0f ? displayScale : 1.0f; break;
    }
    const float width = w * sx, height = h * sy;
    return MovieFrameRect{(tw - width) * 0.5f, (th - height) * 0.5f, width, height};
}

bool ShowFullScreenMovieFrame(double seconds)
{
    DeviceMoviePlayerViewController* shown = DeviceMoviePlayerViewController::Presented();
    DeviceMoviePlayer* player = shown != nullptr ? shown->MoviePlayer() : nullptr;
    if (player == nullptr)
    {
        ReleaseFullScreenMovieView();
        return false;
    }
    DrawMovie(*player);
    CallSlot(Registered<DisplayManagerSlots>().Present);
    // A render delegate runs in the present and may have stopped the movie:
    // only a movie still shown moves on. Last, since its end dismisses its
    // controller and frees the player.
    shown = DeviceMoviePlayerViewController::Presented();
    if (DeviceMoviePlayer* still = shown != nullptr ? shown->MoviePlayer() : nullptr)
        still->AdvancePlayback(seconds);
    return true;
}

void ReleaseFullScreenMovieView()
{
    if (s_View.program == 0 && !s_View.samplingReady)
        return;
    DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
    QortaDisplaySurfaceGLES* surface =
        main != nullptr && main->surface() != nullptr && QortaSelectedRenderingAPI() != kApiMetal ? main->surfaceGLES() : nullptr;
    if (surface != nullptr && surface->context != nullptr && gGLFunctions != nullptr)
    {
        EAGLContextScope scope(surface->context);
        if (s_View.program != 0)
            GL().glDeleteProgram(s_View.program);
        VideoSampling_Release(s_View.sampling);
    }
    // Without the context the names went with it.
    s_View = MovieViewState();
}
