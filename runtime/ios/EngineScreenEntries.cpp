// The screen entry points: forwarders to the iOS screen state and the screen
// manager, the back ends' surface slots, the cameras, and the scripts'
// display-list method.
#include "runtime/ios/EngineScreenEntries.h"

#include "runtime/core/log/Log.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/ScreenManager.h"
#include "runtime/ios/EngineSettingsEntries.h"
#include "runtime/ios/IPhoneScreenState.h"
#include "runtime/ios/IosRegistrations.h"
#include "runtime/render/RenderRegistrations.h"
#include "runtime/scripting/BuiltinScriptingClasses.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoManagerAccess.h"
#include "runtime/scripting/PendingScriptEvents.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/ScriptingInvocation.h"

namespace
{
const int kMetalApi = 4;
const int kUnknownRefreshRate = -1;

// Metal for its code; among the GL devices 1 and 2 are OpenGL ES 2.0 and
// every other code (none selected included) OpenGL ES 3.0.
SurfaceBackEnd SurfaceBackEndForApi(int api)
{
    if (api == kMetalApi)
        return kSurfaceBackEndMetal;
    return api == 1 || api == 2 ? kSurfaceBackEndGLES2 : kSurfaceBackEndGLES3;
}

bool HasDisplayConnection(const DisplayListSlots& displays, void* screen)
{
    return displays.IsDisplayAvailable != nullptr && displays.IsDisplayAvailable(screen);
}

int ScreenCount(const DisplayListSlots& displays)
{
    return displays.ScreenCount != nullptr && displays.ScreenAt != nullptr ? displays.ScreenCount() : 0;
}
} // namespace

extern "C" void RequestMainDisplayResolution(int width, int height)
{
    PrintConsole("Requesting Resolution: %ux%u\n", unsigned(width), unsigned(height));
    if (ScreenManager* screen = ScreenManagerPointer())
        screen->RequestResolution(width, height, true, kUnknownRefreshRate);
}

// A null out-argument is skipped: the caller wanted the other side only.
extern "C" void GetRequestedRenderingSize(int* width, int* height)
{
    int requestedWidth = 0, requestedHeight = 0;
    ::GetRequestedRenderingSize(requestedWidth, requestedHeight);
    if (width != nullptr)
        *width = requestedWidth;
    if (height != nullptr)
        *height = requestedHeight;
}

extern "C" void GetSystemSurfaceSize(int* width, int* height)
{
    const IPhoneScreenState& state = GetIPhoneScreenState();
    if (width != nullptr)
        *width = state.surfaceWidth;
    if (height != nullptr)
        *height = state.surfaceHeight;
}

extern "C" void UpdateSystemSurfaceSize(int width, int height, int orientation)
{
    SetSurfaceSizeAndOrientation(width, height, orientation);
}

extern "C" void SetMainDisplaySurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    const DisplaySurfaceSlots& device = GetDisplaySurfaceSlots(SurfaceBackEndForApi(GetSelectedRenderingApi()));
    if (device.SetBackBuffer != nullptr)
        device.SetBackBuffer(color, depth);
    // Without a size from the device the rendering size stays as it was
    // rather than dropping to nothing.
    int width = 0, height = 0;
    if (device.GetSurfaceSize != nullptr && device.GetSurfaceSize(color, width, height))
        SetRenderingSurfaceSize(width, height);
}

extern "C" bool IsOrientationAllowed(int orientationBit)
{
    const ScreenManager* screen = ScreenManagerPointer();
    return screen != nullptr && screen->IsOrientationAllowed(orientationBit);
}

extern "C" int GetRequestedOrientation()
{
    return GetIPhoneScreenState().requestedOrientation;
}

extern "C" void UpdateDisplayList()
{
    // Without a scripting runtime there is no one to tell.
    MonoManager* manager = MonoManagerPointer();
    if (manager == nullptr)
        return;
    // The scripts hear of the change once, at the next step that delivers
    // pending events, however many rebuilds come before it.
    RaiseDisplaysUpdatedEvent();
    const BuiltinScriptingClasses& builtins = manager->GetBuiltins();
    const ScriptingMethod& recreate = builtins.Method(kBuiltinRecreateDisplayList);
    MonoClass* pointerClass = builtins.Class(kBuiltinIntPtr);
    if (recreate.IsNull() || pointerClass == nullptr)
    {
        const BuiltinEntry& entry = BuiltinScriptingClasses::MethodEntry(kBuiltinRecreateDisplayList);
        LogStringFormat(kLogModeError, 0, "Couldn't call method %s in class %s because it wasn't found.",
                        entry.methodName, entry.className);
        return;
    }

    // Count first and fill second, so that the array holds exactly the
    // screens connected at this moment.
    const DisplayListSlots& displays = Registered<DisplayListSlots>();
    const int screens = ScreenCount(displays);
    int connected = 0;
    for (int i = 0; i < screens; ++i)
        connected += HasDisplayConnection(displays, displays.ScreenAt(i)) ? 1 : 0;

    MonoArray* handles = ScriptArrayNew(pointerClass, sizeof(void*), connected);
    for (int i = 0, filled = 0; i < screens && filled < connected; ++i)
    {
        void* screen = displays.ScreenAt(i);
        if (HasDisplayConnection(displays, screen))
            *static_cast<void**>(ScriptArrayElementAddress(handles, filled++, sizeof(void*))) = screen;
    }
    ScriptingInvocation invocation(recreate);
    invocation.arguments.PushArray(handles);
    invocation.CallIgnoringException();
}

extern "C" void DetachCamerasFromDisplay(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // The GL work still drawing into the surfaces ends before they go.
    if (HasCurrentGfxDevice())
        CurrentGfxDevice().WaitForGpuIdle();
    if (void (*detach)(RenderSurfaceBase*, RenderSurfaceBase*) = Registered<CameraRenderDriverSlots>().DetachCamerasFromSurfaces)
        detach(color, depth);
}

extern "C" int ActivateDisplayEntry()
{
    return 0;
}

extern "C" const void* GetDisplayRenderRect()
{
    return nullptr;
}
