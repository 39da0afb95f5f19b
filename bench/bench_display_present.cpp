// The end of a frame on an OpenGL ES 2.0 display that renders at its
// drawable's size (no render texture, no multisampling).
// - BM_DisplayManagerPresent: the whole present as the engine's present
//   callback runs it, DisplayManager::present over the main display's
//   connection, on a 16 x 16 drawable and on a phone-sized 1136 x 640 one.
// - BM_DirectPresent: PreparePresentGLES and PresentGLES on a surface, against
//   BM_RawPresent, the same GL calls made raw on the same context (bind the
//   drawable's framebuffer, discard its depth and stencil, bind its
//   renderbuffer, present).
// No frame folder is set and no test keeps the pixels, as in a plain player
// run. Each reports allocations per present.
#include "Classes/DisplayManager.h"
#include "Classes/GlesHelper.h"
#include "Classes/QortaAppController.h"
#include "bench/support/AllocationCount.h"
#include "platform/gpu/EAGLContext.h"
#include "platform/gpu/EAGLLayer.h"
#include "platform/ios/DeviceScreen.h"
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

// The main display's connection as the shell makes it, with the drawable at
// the given pixel size; the connection's context shares the shell's.
bool StartMainDisplay(float width, float height)
{
    DisplayManager::ResetForTests();
    if (SharedEAGLContext() == nullptr && !TryCreateEAGLContext(kEAGLRenderingAPIOpenGLES2))
        return false;
    DeviceScreen::Main().SetBounds(width, height, 1.0f);
    DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
    if (main == nullptr)
        return false;
    main->createView(true, false);
    main->recreateSurface(RenderingSurfaceParams{0, -1, -1, 1, 1, 0});
    const QortaDisplaySurfaceGLES* surface = main->surfaceGLES();
    return surface->drawableFramebuffer != 0 && surface->drawableWidth == uint32_t(width) &&
           surface->drawableHeight == uint32_t(height);
}

void BM_DisplayManagerPresent(benchmark::State& state)
{
    Display& display = TheDisplay();
    if (!display.ok || !StartMainDisplay(float(state.range(0)), float(state.range(1))))
    {
        state.SkipWithError("no OpenGL ES 2.0 display");
        return;
    }
    DisplayManager* manager = DisplayManager::Instance();
    // The engine renders in the main display's context, so a present's scopes switch nothing.
    SetCurrentEAGLContext(GetMainDisplayEAGLContext());
    for (int warm = 0; warm < 8; ++warm)
        manager->present();
    const uint64_t allocationsBefore = AllocationCount();
    for (auto _ : state)
        manager->present();
    state.counters["allocations per present"] =
        benchmark::Counter(double(AllocationCount() - allocationsBefore) / double(state.iterations()));
    SetCurrentEAGLContext(display.context.get());
    DisplayManager::ResetForTests();
}
BENCHMARK(BM_DisplayManagerPresent)->Args({16, 16})->Args({1136, 640});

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
