/*
 * Keeps two contexts obtained through the screen slots, the shell's main one and the main
 * display's, and makes the display's context current. InitMainDisplayContextForDevice fetches
 * both; later calls reuse the cached display context. Nothing here releases either context: a
 * reset only forgets the pointers.
 */
#include "runtime/ios/MainDisplayContextBridge.h"

#include "platform/gpu/EAGLContext.h"
#include "runtime/ios/ScreenSlots.h"

namespace
{
EAGLContext* s_ShellMainContext = nullptr;
EAGLContext* s_MainDisplayContext = nullptr;

EAGLContext* FetchMainDisplayContext()
{
    ScreenSlots& slots = GetScreenSlots();
    if (!slots.MainDisplayContext)
        return nullptr;
    // The display may create its context on the first ask; a second ask
    // picks it up.
    EAGLContext* context = slots.MainDisplayContext();
    return context ? context : slots.MainDisplayContext();
}

EAGLContext* MainDisplayContext()
{
    // A failed fetch leaves null in the cache, so the next call asks again.
    if (!s_MainDisplayContext)
        s_MainDisplayContext = FetchMainDisplayContext();
    return s_MainDisplayContext;
}
}

bool InitMainDisplayContextForDevice(int)
{
    ScreenSlots& slots = GetScreenSlots();
    s_ShellMainContext = slots.ShellMainContext ? slots.ShellMainContext() : nullptr;
    int width = 0, height = 0;
    if (slots.ReinitMainDisplayRendering)
        slots.ReinitMainDisplayRendering(width, height);
    // Fetched anew after the reinit call, replacing any cached context from before it.
    s_MainDisplayContext = FetchMainDisplayContext();
    SetCurrentEAGLContext(s_MainDisplayContext);
    if (slots.SetCameraWindowRect)
        slots.SetCameraWindowRect(0, 0, width, height);
    // Only the shell's context decides the result; a null display context still returns true.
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

EAGLContext* GetKeptShellMainContext()
{
    return s_ShellMainContext;
}

void ResetMainDisplayContextBridge()
{
    s_ShellMainContext = nullptr;
    s_MainDisplayContext = nullptr;
}
