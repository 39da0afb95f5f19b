// The end of a frame on an OpenGL ES 2.0 display that renders at its
// drawable's size (no render texture, no multisampling): PreparePresentGLES
// and PresentGLES on the display's surface, against the same GL calls made
// raw on the same context (bind the drawable's framebuffer, discard its depth
// and stencil, bind its renderbuffer, present). The drawable is small, so the
// present's read-back (this host's stand-in for showing the frame) does not
// hide the per-call cost. Both report allocations per present.
#include "Classes/GlesHelper.h"
#include "bench/support/AllocationCount.h"
#include "platform/gpu/EAGLContext.h"
#include "platform/gpu/EAGLLayer.h"
#include "runtime/gfx/gles/GLFunctions.h"

#include <GLES2/gl2ext.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace
{
struct Display
{
    std::unique_ptr<EAGLContext> context;
    EAGLLayer layer{16.0f, 16.0f, 1.0f};
    QortaDisplaySurfaceGLES surface{};
    GLFunctions table{};
    bool ok = false;

    Display()
    {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("LP_NUM_THREADS", "2", 1);
        context = EAGLContext::Create(kEAGLRenderingAPIOpenGLES2);
        if (!context || !SetCurrentEAGLContext(context.get()))
            return;
        LoadGLFunctions(table);
        SetActiveGLFunctions(&table);
        GetGlesCapabilities() = {true, false, true};
        surface.api = 2;
        surface.use32BitColor = 1;
        surface.use24BitDepth = 1;
        surface.renderWidth = surface.drawableWidth = 16;
        surface.renderHeight = surface.drawableHeight = 16;
        surface.layer = &layer;
        surface.context = context.get();
        BuildDrawableFramebufferGLES(&surface);
        BuildDepthBufferGLES(&surface);
        ok = surface.drawableFramebuffer != 0 && GetShellGLExtensions().discardFramebufferEXT != nullptr;
    }
    ~Display()
    {
        ReleaseDrawableFramebufferGLES(&surface);
        ReleaseDepthBufferGLES(&surface);
        SetActiveGLFunctions(nullptr);
    }
};

Display& TheDisplay()
{
    static Display display;
    return display;
}

void BM_DirectPresent(benchmark::State& state)
{
    Display& display = TheDisplay();
    if (!display.ok)
    {
        state.SkipWithError("no OpenGL ES 2.0 display");
        return;
    }
    for (int warm = 0; warm < 8; ++warm)
    {
        PreparePresentGLES(&display.surface);
        PresentGLES(&display.surface);
    }
    const uint64_t allocationsBefore = AllocationCount();
    for (auto _ : state)
    {
        PreparePresentGLES(&display.surface);
        PresentGLES(&display.surface);
    }
    state.counters["allocations per present"] =
        benchmark::Counter(double(AllocationCount() - allocationsBefore) / double(state.iterations()));
}
BENCHMARK(BM_DirectPresent);

void BM_RawPresent(benchmark::State& state)
{
    Display& display = TheDisplay();
    if (!display.ok)
    {
        state.SkipWithError("no OpenGL ES 2.0 display");
        return;
    }
    const GLFunctions& gl = display.table;
    auto discard = GetShellGLExtensions().discardFramebufferEXT;
    const GLenum depthStencil[] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    const QortaDisplaySurfaceGLES& s = display.surface;
    const uint64_t allocationsBefore = AllocationCount();
    for (auto _ : state)
    {
        gl.glBindFramebuffer(GL_FRAMEBUFFER, s.drawableFramebuffer);
        discard(GL_FRAMEBUFFER, 2, depthStencil);
        gl.glBindRenderbuffer(GL_RENDERBUFFER, s.drawableRenderbuffer);
        display.context->PresentRenderbuffer();
    }
    state.counters["allocations per present"] =
        benchmark::Counter(double(AllocationCount() - allocationsBefore) / double(state.iterations()));
}
BENCHMARK(BM_RawPresent);
} // namespace
