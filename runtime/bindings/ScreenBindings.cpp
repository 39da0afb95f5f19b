// Internal calls of the managed Screen class: resolutions, the size and
// density, full screen, the orientation asked for and the orientations
// auto-rotation may turn to, and the idle timer. All forward to the screen
// manager; a full-screen request is made only when the value changes.
#include "runtime/bindings/BindingArrays.h"
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/gfx/ScreenManager.h"
#include "runtime/scripting/ScriptingGlue.h"

namespace
{
// Value appears only in the return type, so callers must name it, while Get is deduced from the
// lambda. Without a screen manager the result is a value-initialised Value: 0 for the ints and
// flags, 0.0f for the density.
template<class Value, class Get>
Value ReadScreen(Get get)
{
    ScreenManager* screen = ScreenManagerPointer();
    return screen != nullptr ? Value(get(*screen)) : Value();
}
// Without a screen manager the write is dropped silently and the script gets no exception. The
// functor runs before this returns, which is what lets Screen_get_resolutions capture a local by
// reference.
template<class Set>
void WriteScreen(Set set)
{
    if (ScreenManager* screen = ScreenManagerPointer())
        set(*screen);
}

// The managed array is created with this element size and filled by plain struct assignment, so a
// member added on one side only would shift the elements after the first. The check covers the
// total size, not the order of the members.
static_assert(sizeof(Resolution) == 12, "the managed Resolution is three ints");

// With no screen manager the list stays empty and the script receives an array of length 0, not
// null, so it can loop over the result without a test.
MonoArray* Screen_get_resolutions()
{
    ScreenManager::Resolutions resolutions;
    WriteScreen([&](ScreenManager& s) { s.GetResolutions(resolutions); });
    MonoArray* array = ScriptArrayNew(BindingBuiltinClass(kBuiltinResolution), (int)sizeof(Resolution), (int)resolutions.size());
    // Resolution holds only ints and no managed references, so writing straight into the array's
    // memory needs no write barrier for the garbage collector.
    for (size_t i = 0; i < resolutions.size(); ++i)
        *static_cast<Resolution*>(ScriptArrayElementAddress(array, (int)i, sizeof(Resolution))) = resolutions[i];
    return array;
}
// Answers 0 x 0 at 0 when there is no screen manager, so a zero size means that nothing is known
// rather than a real mode.
Resolution Screen_get_currentResolution()
{
    ScreenManager* screen = ScreenManagerPointer();
    return screen != nullptr ? screen->GetCurrentResolution() : Resolution{0, 0, 0};
}
// Passes the request on even when it equals the current resolution; the comparison with the
// present state is made only in Screen_set_fullScreen.
void Screen_SetResolution(int width, int height, MonoBoolean fullscreen, int preferredRefreshRate)
{
    WriteScreen([=](ScreenManager& s) { s.RequestResolution(width, height, fullscreen != 0, preferredRefreshRate); });
}
// The flags cross as MonoBoolean, an integer type: getters fold the native bool to 1 or 0, and
// setters take any nonzero value as true.
MonoBoolean Screen_get_showCursor() { return ReadScreen<MonoBoolean>([](ScreenManager& s) { return s.GetShowCursor() ? 1 : 0; }); }
void Screen_set_showCursor(MonoBoolean value) { WriteScreen([=](ScreenManager& s) { s.SetShowCursor(value != 0); }); }
MonoBoolean Screen_get_lockCursor() { return ReadScreen<MonoBoolean>([](ScreenManager& s) { return s.GetLockCursor() ? 1 : 0; }); }
void Screen_set_lockCursor(MonoBoolean value) { WriteScreen([=](ScreenManager& s) { s.SetLockCursor(value != 0); }); }
int Screen_get_width() { return ReadScreen<int>([](ScreenManager& s) { return s.GetWidth(); }); }
int Screen_get_height() { return ReadScreen<int>([](ScreenManager& s) { return s.GetHeight(); }); }
float Screen_get_dpi() { return ReadScreen<float>([](ScreenManager& s) { return s.GetDPI(); }); }
// Reports the state the manager is in, not a pending request, which is kept apart from it. The
// setter below needs both to decide.
MonoBoolean Screen_get_fullScreen() { return ReadScreen<MonoBoolean>([](ScreenManager& s) { return s.IsFullScreen() ? 1 : 0; }); }
// Asks only for a change; asking back for the current state still replaces a
// contrary request of the same frame, which would otherwise be applied.
void Screen_set_fullScreen(MonoBoolean value)
{
    // Example, starting windowed: a script sets true, which differs from the state and is
    // requested. It then sets false in the same frame, which equals the state, but the pending 1
    // contradicts it, so false is requested as well and the screen stays windowed.
    WriteScreen([=](ScreenManager& s) {
        const bool fullscreen = value != 0;
        // An int with three outcomes: kNotRequested, zero for windowed, or nonzero for full
        // screen.
        const int pending = s.GetRequestedFullscreen();
        // kNotRequested has to be ruled out before the value is read as a flag, otherwise the
        // marker for no request could itself count as a request.
        const bool contraryPending = pending != ScreenManager::kNotRequested && (pending != 0) != fullscreen;
        // With neither a difference nor a contrary request nothing is sent, so a script that
        // assigns the same value every frame causes no repeated mode requests.
        if (fullscreen != s.IsFullScreen() || contraryPending)
            s.RequestFullscreen(fullscreen);
    });
}

// The managed property getters pass no argument that tells the orientations apart, so the
// orientation is a template argument. Each instantiation is a function of its own whose address
// can stand in the table.
template<int Bit>
MonoBoolean Screen_get_autorotate()
{
    return ReadScreen<MonoBoolean>([](ScreenManager& s) { return s.IsOrientationAllowed(Bit) ? 1 : 0; });
}
// Changes the permission for one orientation and passes only that Bit to the manager; the pair for
// a given property must be instantiated with the same constant in the table.
template<int Bit>
void Screen_set_autorotate(MonoBoolean value)
{
    WriteScreen([=](ScreenManager& s) { s.SetAllowedOrientation(Bit, value != 0); });
}

// The two directions are not symmetric: the getter reads the manager's screen orientation, while
// the setter only files a request, so a value read straight after a write need not be the one
// written.
int Screen_get_orientation() { return ReadScreen<int>([](ScreenManager& s) { return s.GetScreenOrientation(); }); }
void Screen_set_orientation(int value) { WriteScreen([=](ScreenManager& s) { s.RequestOrientation(value); }); }
int Screen_get_sleepTimeout() { return ReadScreen<int>([](ScreenManager& s) { return s.GetSleepTimeout(); }); }
void Screen_set_sleepTimeout(int value) { WriteScreen([=](ScreenManager& s) { s.SetSleepTimeout(value); }); }

// Binds managed method names to the functions above. Such calls go through plain function
// pointers, so a parameter list here must match the managed declaration exactly; the compiler
// can't check one against the other. A new property needs its functions and a row for each.
const InternalCallRow kScreenRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.Screen::get_resolutions", &Screen_get_resolutions),
    INTERNAL_CALL_ROW("QortaEngine.Screen::get_currentResolution", &Screen_get_currentResolution),
    INTERNAL_CALL_ROW("QortaEngine.Screen::SetResolution", &Screen_SetResolution),
    INTERNAL_CALL_ROW("QortaEngine.Screen::get_showCursor", &Screen_get_showCursor),
    INTERNAL_CALL_ROW("QortaEngine.Screen::set_showCursor", &Screen_set_showCursor),
    INTERNAL_CALL_ROW("QortaEngine.Screen::get_lockCursor", &Screen_get_lockCursor),
    INTERNAL_CALL_ROW("QortaEngine.Screen::set_lockCursor", &Screen_set_lockCursor),
    INTERNAL_CALL_ROW("QortaEngine.Screen::get_width", &Screen_get_width),
    INTERNAL_CALL_ROW("QortaEngine.Screen::get_height", &Screen_get_height),
    INTERNAL_CALL_ROW("QortaEngine.Screen::get_dpi", &Screen_get_dpi),
    INTERNAL_CALL_ROW("QortaEngine.Screen::get_fullScreen", &Screen_get_fullScreen),
    INTERNAL_CALL_ROW("QortaEngine.Screen::set_fullScreen", &Screen_set_fullScreen),
    INTERNAL_CALL_ROW("QortaEngine.Screen::get_autorotateToPortrait", &Screen_get_autorotate<kAutorotateToPortrait>),
    INTERNAL_CALL_ROW("QortaEngine.Screen::set_autorotateToPortrait", &Screen_set_autorotate<kAutorotateToPortrait>),
    INTERNAL_CALL_ROW("QortaEngine.Screen::get_autorotateToPortraitUpsideDown", &Screen_get_autorotate<kAutorotateToPortraitUpsideDown>),
    INTERNAL_CALL_ROW("QortaEngine.Screen::set_autorotateToPortraitUpsideDown", &Screen_set_autorotate<kAutorotateToPortraitUpsideDown>),
    INTERNAL_CALL_ROW("QortaEngine.Screen::get_autorotateToLandscapeLeft", &Screen_get_autorotate<kAutorotateToLandscapeLeft>),
    INTERNAL_CALL_ROW("QortaEngine.Screen::set_autorotateToLandscapeLeft", &Screen_set_autorotate<kAutorotateToLandscapeLeft>),
    INTERNAL_CALL_ROW("QortaEngine.Screen::get_autorotateToLandscapeRight", &Screen_get_autorotate<kAutorotateToLandscapeRight>),
    INTERNAL_CALL_ROW("QortaEngine.Screen::set_autorotateToLandscapeRight", &Screen_set_autorotate<kAutorotateToLandscapeRight>),
    INTERNAL_CALL_ROW("QortaEngine.Screen::get_orientation", &Screen_get_orientation),
    INTERNAL_CALL_ROW("QortaEngine.Screen::set_orientation", &Screen_set_orientation),
    INTERNAL_CALL_ROW("QortaEngine.Screen::get_sleepTimeout", &Screen_get_sleepTimeout),
    INTERNAL_CALL_ROW("QortaEngine.Screen::set_sleepTimeout", &Screen_set_sleepTimeout),
};
} // namespace

// The one function here with external linkage; the calls themselves are reachable only through the
// rows it hands out.
InternalCallGroup ScreenBindingRows() { return MakeInternalCallGroup(kScreenRows); }
