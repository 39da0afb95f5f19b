#include "runtime/device/MainDisplayContextBridge.h"

#include "platform/gpu/EAGLContext.h"
#include "runtime/device/DeviceRegistrations.h"

#include <atomic>

namespace
{
EAGLContext* s_ShellMainContext = nullptr;
// Read and filled by whichever thread acquires the context (the render thread
// when rendering is threaded) and dropped by the main thread when the display
// lets its context go.
std::atomic<EAGLContext*> s_MainDisplayContext{nullptr};

EAGLContext* FetchMainDisplayContext()
{
    ScreenSlots& slots = Registered<ScreenSlots>();
    if (!slots.MainDisplayContext)
        return nullptr;
    // The display may create its context on the first ask; a second ask
    // picks it up.
    EAGLContext* context = slots.MainDisplayContext();
    return context ? context : slots.MainDisplayContext();
}

EAGLContext* MainDisplayContext()
{
    EAGLContext* context = s_MainDisplayContext.load();
    if (!context)
    {
        context = FetchMainDisplayContext();
        s_MainDisplayContext.store(context);
    }
    return context;
}
}

bool InitMainDisplayContextForDevice(int)
{
    ScreenSlots& slots = Registered<ScreenSlots>();
    s_ShellMainContext = slots.ShellMainContext ? slots.ShellMainContext() : nullptr;
    int width = 0, height = 0;
    if (slots.ReinitMainDisplayRendering)
        slots.ReinitMainDisplayRendering(width, height);
    EAGLContext* context = FetchMainDisplayContext();
    s_MainDisplayContext.store(context);
    SetCurrentEAGLContext(context);
    if (slots.SetCameraWindowRect)
        slots.SetCameraWindowRect(0, 0, width, height);
    return s_ShellMainContext != nullptr;
}

bool DisplayDeviceUsable()
{
    return true;
}

bool RecoverDisplayDeviceState(bool& stateLost)
{
    stateLost = false;
    return true;
}

void MakeMainDisplayContextCurrent()
{
    SetCurrentEAGLContext(MainDisplayContext());
}

void ClearCurrentContext()
{
    SetCurrentEAGLContext(nullptr);
}

void OnGLES3DeviceDestroyed()
{
}

void ForgetMainDisplayContext(const EAGLContext* context)
{
    EAGLContext* expected = const_cast<EAGLContext*>(context);
    s_MainDisplayContext.compare_exchange_strong(expected, nullptr);
}

EAGLContext* GetKeptShellMainContext()
{
    return s_ShellMainContext;
}

void ResetMainDisplayContextBridge()
{
    s_ShellMainContext = nullptr;
    s_MainDisplayContext.store(nullptr);
}
