// The movie view: one textured quad over a cleared target. On OpenGL ES it
// is drawn with a program of its own behind the graphics device's back (as a
// render plug-in draws), after which the device forgets the GL state it had
// cached. On Metal it is a command buffer of its own on the main display's
// queue: one pass over a drawable of the display's layer, presented; the
// engine's Metal device has no frame open while the game is paused.
#include "Classes/FullScreenMovieView.h"

#include "Classes/DisplayManager.h"
#include "Classes/GlesHelper.h"
#include "Classes/MetalHelper.h"
#include "Classes/QortaAppController.h"
#include "Classes/ShellRegistrations.h"
#include "Classes/VideoSampling.h"
#include "platform/gpu/metal/MetalLayer.h"
#include "platform/ios/DeviceLog.h"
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

// The same quad in the Metal layer's dialect: positions in clip space, the
// frame sampled at the texture coordinate.
const char kMovieMetalSource[] = "#include <metal_stdlib>\n"
                                 "using namespace metal;\n"
                                 "struct xlatMtlShaderInput {\n"
                                 "  float2 _glesVertex [[attribute(0)]];\n"
                                 "  float2 _glesMultiTexCoord0 [[attribute(1)]];\n"
                                 "};\n"
                                 "struct xlatMtlShaderOutput {\n"
                                 "  float4 gl_Position [[position]];\n"
                                 "  float2 xlv_TEXCOORD0;\n"
                                 "};\n"
                                 "struct xlatMtlFragmentOutput {\n"
                                 "  half4 _glesFragData_0 [[color(0)]];\n"
                                 "};\n"
                                 "vertex xlatMtlShaderOutput movieVertex (xlatMtlShaderInput _mtl_i [[stage_in]])\n"
                                 "{\n"
                                 "  xlatMtlShaderOutput _mtl_o;\n"
                                 "  _mtl_o.gl_Position = float4(_mtl_i._glesVertex, 0.0, 1.0);\n"
                                 "  _mtl_o.xlv_TEXCOORD0 = _mtl_i._glesMultiTexCoord0;\n"
                                 "  return _mtl_o;\n"
                                 "}\n"
                                 "fragment xlatMtlFragmentOutput movieFragment (xlatMtlShaderOutput _mtl_i [[stage_in]], "
                                 "texture2d<half> _MovieFrame [[texture(0)]], sampler _mtlsmp__MovieFrame [[sampler(0)]])\n"
                                 "{\n"
                                 "  xlatMtlFragmentOutput _mtl_o;\n"
                                 "  _mtl_o._glesFragData_0 = _MovieFrame.sample(_mtlsmp__MovieFrame, _mtl_i.xlv_TEXCOORD0);\n"
                                 "  return _mtl_o;\n"
                                 "}\n";
// The quad (MovieQuad's bytes) at this vertex buffer index.
const uint32_t kMovieVertexBufferIndex = 1;

struct MovieViewStateMTL
{
    MTLRenderPipelineState* pipeline = nullptr;
    MTLSamplerState* sampler = nullptr;
    bool pipelineFailed = false; // logged once; the movie then shows its background only
    // The frame last uploaded and its texture. A new frame gets a new
    // texture: a command buffer not yet run still samples the old one.
    std::shared_ptr<const DeviceCaptureDevice::Frame> frame;
    MTLTexture* texture = nullptr;
    // The movie's last committed buffers, oldest first: as a layer's pool of
    // drawables does, the view waits for the oldest before it commits
    // another, so a GPU behind the display holds at most this many frames.
    MTLCommandBuffer* inFlight[2] = {};
};
MovieViewStateMTL s_ViewMTL;

// The quad of a placed frame in a target of that size: clip-space positions
// and texture coordinates, a triangle strip. The frame's first row is its
// top: texture row 0 at the quad's top.
struct MovieQuad
{
    float positions[8];
    float texcoords[8];
};
MovieQuad MovieQuadOf(const MovieFrameRect& rect, int width, int height)
{
    const float x0 = rect.x / float(width) * 2.0f - 1.0f, x1 = (rect.x + rect.width) / float(width) * 2.0f - 1.0f;
    const float y0 = rect.y / float(height) * 2.0f - 1.0f, y1 = (rect.y + rect.height) / float(height) * 2.0f - 1.0f;
    return MovieQuad{{x0, y0, x1, y0, x0, y1, x1, y1}, {0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f}};
}

// The placement of the player's frame in a target of that size, by its
// scaling mode (the display's scale for "none").
MovieQuad PlacedMovieQuad(const DeviceMoviePlayer& player, const DeviceCaptureDevice::Frame& frame, int width,
                          int height)
{
    const float screenWidth = DeviceScreen::Main().Width();
    const float scale = screenWidth > 0.0f ? float(width) / screenWidth : 1.0f;
    const MovieFrameRect rect = PlaceMovieFrame(player.scalingMode, frame.width, frame.height, width, height, scale);
    return MovieQuadOf(rect, width, height);
}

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

void DrawMovieGLES(const DeviceMoviePlayer& player, DisplayConnection* main, int api)
{
    if (gGLFunctions == nullptr)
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
        const MovieQuad quad = PlacedMovieQuad(player, *s_View.frame, width, height);
        GL().glUseProgram(s_View.program);
        GL().glActiveTexture(GL_TEXTURE0);
        GL().glBindTexture(GL_TEXTURE_2D, GLuint(texture));
        GL().glUniform1i(s_View.frameUniform, 0);
        if (api == kApiOpenGLES3)
            GL().glBindVertexArray(0);
        GL().glBindBuffer(GL_ARRAY_BUFFER, 0);
        GL().glEnableVertexAttribArray(kPositionAttribute);
        GL().glVertexAttribPointer(kPositionAttribute, 2, GL_FLOAT, GL_FALSE, 0, quad.positions);
        GL().glEnableVertexAttribArray(kTexCoordAttribute);
        GL().glVertexAttribPointer(kTexCoordAttribute, 2, GL_FLOAT, GL_FALSE, 0, quad.texcoords);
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

template <class T> T* NewLayerObject(const char* className)
{
    const MTLClass* type = MetalLayerFrameworkBundle()->classNamed(className);
    return type != nullptr ? static_cast<T*>(type->alloc()) : nullptr;
}

template <class T> void ReleaseLayerObject(T*& object)
{
    if (object != nullptr)
        object->release();
    object = nullptr;
}

MTLFunction* MovieFunctionMTL(MTLLibrary& library, const char* name)
{
    NSString* text = NSString::stringWithUTF8String(name);
    MTLFunction* function = library.newFunctionWithName(text);
    text->release();
    return function;
}

// The quad's pipeline and sampler, made once; a failure is logged once and
// leaves the movie its background.
bool EnsurePipelineMTL(MTLDevice& device)
{
    if (s_ViewMTL.pipeline != nullptr)
        return true;
    if (s_ViewMTL.pipelineFailed)
        return false;
    s_ViewMTL.pipelineFailed = true;
    NSString* source = NSString::stringWithUTF8String(kMovieMetalSource);
    NSError* error = nullptr;
    MTLLibrary* library = device.newLibraryWithSource(source, nullptr, &error);
    source->release();
    MTLRenderPipelineDescriptor* desc = NewLayerObject<MTLRenderPipelineDescriptor>("MTLRenderPipelineDescriptor");
    MTLVertexDescriptor* layout = NewLayerObject<MTLVertexDescriptor>("MTLVertexDescriptor");
    if (library != nullptr && desc != nullptr && layout != nullptr)
    {
        MTLFunction* vertex = MovieFunctionMTL(*library, "movieVertex");
        MTLFunction* fragment = MovieFunctionMTL(*library, "movieFragment");
        desc->colorAttachments()->objectAtIndexedSubscript(0)->setPixelFormat(MTLPixelFormatBGRA8Unorm);
        desc->setVertexFunction(vertex);
        desc->setFragmentFunction(fragment);
        ReleaseLayerObject(vertex);
        ReleaseLayerObject(fragment);
        // The quad's bytes as they stand: its four positions, then its four
        // texture coordinates, a float pair a vertex in each.
        layout->attribute(0)->setFormat(MTLVertexFormatFloat2);
        layout->attribute(0)->setBufferIndex(kMovieVertexBufferIndex);
        layout->attribute(1)->setFormat(MTLVertexFormatFloat2);
        layout->attribute(1)->setOffset(uint32_t(sizeof(MovieQuad::positions)));
        layout->attribute(1)->setBufferIndex(kMovieVertexBufferIndex);
        layout->layout(kMovieVertexBufferIndex)->setStride(uint32_t(2 * sizeof(float)));
        desc->setVertexDescriptor(layout);
        s_ViewMTL.pipeline = device.newRenderPipelineStateWithDescriptor(desc, &error);
    }
    ReleaseLayerObject(layout);
    ReleaseLayerObject(desc);
    ReleaseLayerObject(library);
    MTLSamplerDescriptor* samplerDesc = NewLayerObject<MTLSamplerDescriptor>("MTLSamplerDescriptor");
    if (samplerDesc != nullptr)
    {
        samplerDesc->setMinFilter(MTLSamplerMinMagFilterLinear);
        samplerDesc->setMagFilter(MTLSamplerMinMagFilterLinear);
        s_ViewMTL.sampler = device.newSamplerStateWithDescriptor(samplerDesc);
    }
    ReleaseLayerObject(samplerDesc);
    if (s_ViewMTL.pipeline == nullptr || s_ViewMTL.sampler == nullptr)
    {
        DeviceLog("Full-screen movie: no Metal pipeline for the movie's frames (%s)\n",
                  error != nullptr ? error->localizedFailureReason().c_str() : "no pipeline descriptor");
        ReleaseLayerObject(s_ViewMTL.pipeline);
        ReleaseLayerObject(s_ViewMTL.sampler);
        ReleaseLayerObject(error);
        return false;
    }
    ReleaseLayerObject(error);
    s_ViewMTL.pipelineFailed = false;
    return true;
}

// The texture of the player's frame, a new one per frame.
MTLTexture* FrameTextureMTL(MTLDevice& device, const DeviceMoviePlayer& player)
{
    const std::shared_ptr<const DeviceCaptureDevice::Frame>& frame = player.CurrentFrame();
    if (frame == nullptr)
        return nullptr;
    if (frame == s_ViewMTL.frame && s_ViewMTL.texture != nullptr)
        return s_ViewMTL.texture;
    ReleaseLayerObject(s_ViewMTL.texture);
    s_ViewMTL.frame = frame;
    if (frame->width <= 0 || frame->height <= 0 || frame->rowBytes < frame->width * 4 ||
        frame->bytes.size() < size_t(frame->rowBytes) * size_t(frame->height))
        return nullptr;
    MTLTextureDescriptor* desc = MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(
        MTLPixelFormatBGRA8Unorm, uint32_t(frame->width), uint32_t(frame->height), false);
    s_ViewMTL.texture = device.newTextureWithDescriptor(desc);
    desc->release();
    if (s_ViewMTL.texture != nullptr)
        s_ViewMTL.texture->replaceRegion(MTLRegionMake2D(0, 0, uint32_t(frame->width), uint32_t(frame->height)), 0,
                                         frame->bytes.data(), uint32_t(frame->rowBytes));
    return s_ViewMTL.texture;
}

void DrawMovieMTL(const DeviceMoviePlayer& player, DisplayConnection* main)
{
    QortaDisplaySurfaceMTL* surface = main->surfaceMTL();
    CAMetalLayer* layer = reinterpret_cast<CAMetalLayer*>(surface->layer);
    MTLDevice* device = reinterpret_cast<MTLDevice*>(surface->device);
    MTLCommandQueue* queue = reinterpret_cast<MTLCommandQueue*>(surface->commandQueue);
    if (layer == nullptr || device == nullptr || queue == nullptr)
        return;
    CAMetalDrawable* drawable = layer->nextDrawable();
    if (drawable == nullptr)
        return;
    MTLTexture* target = drawable->texture();
    MTLRenderPassDescriptor* pass = NewLayerObject<MTLRenderPassDescriptor>("MTLRenderPassDescriptor");
    if (pass == nullptr)
    {
        drawable->release();
        return;
    }
    const float* colour = player.backgroundColor;
    MTLRenderPassColorAttachmentDescriptor* attachment = pass->colorAttachment(0);
    attachment->setTexture(target);
    attachment->setLoadAction(MTLLoadActionClear);
    attachment->setClearColor(MTLClearColor{colour[0], colour[1], colour[2], colour[3]});
    attachment->setStoreAction(MTLStoreActionStore);

    MTLCommandBuffer* buffer = queue->commandBuffer();
    MTLRenderCommandEncoder* encoder = buffer->renderCommandEncoderWithDescriptor(pass);
    pass->release();
    if (encoder != nullptr)
    {
        MTLTexture* texture = FrameTextureMTL(*device, player);
        if (texture != nullptr && EnsurePipelineMTL(*device))
        {
            const int width = int(target->width()), height = int(target->height());
            const MovieQuad quad = PlacedMovieQuad(player, *s_ViewMTL.frame, width, height);
            encoder->setViewport(MTLViewport{0, 0, double(width), double(height), 0, 1});
            encoder->setRenderPipelineState(s_ViewMTL.pipeline);
            encoder->setFragmentTexture(texture, 0);
            encoder->setFragmentSamplerState(s_ViewMTL.sampler, 0);
            encoder->setVertexBytes(&quad, uint32_t(sizeof(quad)), kMovieVertexBufferIndex);
            encoder->drawPrimitives(MTLPrimitiveTypeTriangleStrip, 0, 4);
        }
        encoder->endEncoding();
        encoder->release();
    }
    buffer->presentDrawable(drawable);
    MTLCommandBuffer*& oldest = s_ViewMTL.inFlight[0];
    if (oldest != nullptr)
    {
        oldest->waitUntilCompleted();
        oldest->release();
    }
    oldest = s_ViewMTL.inFlight[1];
    s_ViewMTL.inFlight[1] = buffer; // the buffer's count passes to the view
    buffer->commit();
    drawable->release();
}

void ReleaseViewMTL()
{
    // Committed: they run and complete without the view.
    for (MTLCommandBuffer*& buffer : s_ViewMTL.inFlight)
        ReleaseLayerObject(buffer);
    ReleaseLayerObject(s_ViewMTL.pipeline);
    ReleaseLayerObject(s_ViewMTL.sampler);
    ReleaseLayerObject(s_ViewMTL.texture);
    s_ViewMTL = MovieViewStateMTL();
}

void DrawMovie(const DeviceMoviePlayer& player)
{
    const int api = QortaSelectedRenderingAPI();
    DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
    if (main == nullptr || main->surface() == nullptr)
        return;
    if (api == kApiOpenGLES2 || api == kApiOpenGLES3)
        DrawMovieGLES(player, main, api);
    else if (api == kApiMetal && main->surface()->api == kApiMetal)
        DrawMovieMTL(player, main);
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
    // A movie that ended lets go of what showed it.
    if (DeviceMoviePlayerViewController::Presented() == nullptr)
        ReleaseFullScreenMovieView();
    return true;
}

void ReleaseFullScreenMovieView()
{
    // The layer's objects are counted, not tied to a context.
    ReleaseViewMTL();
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
