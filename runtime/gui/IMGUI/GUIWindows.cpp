// Window declaration, ordering, focus, event routing, drawing and dragging.
#include "runtime/gui/IMGUI/GUIWindows.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/utility/Registration.h"
#include "runtime/gui/IMGUI/GUIManagedCalls.h"
#include "runtime/gui/IMGUI/GUIStyleSupport.h"
#include "runtime/scripting/ScriptExceptionInfo.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/gui/GUIStyle.h"

#include <algorithm>
#include <limits>

namespace
{
// Keeps the GUI's windows between events and runs their script callbacks. DoWindow records a
// declaration with the colours, matrix and handles its callback will need. BeginWindows sends an
// input event to at most one window, while EndWindows runs the callbacks for layout and repaint
// and drops windows no longer declared. A layout pass must therefore run BeginWindows, the
// DoWindow calls and EndWindows in that order. The shared GUIWindowList holds an array sorted
// front to back, the focused id, and a modal window kept outside the array.
const char kWindowsFile[] = "Runtime/IMGUI/GUIWindows";
const char kTwoModalMessage[] = "You cannot show two modal windows at once";
const char kModalConflictMessage[] = "Attempting to show modal windows at once; the newer windows will not be modal";
const char kDragOutsideMessage[] = "Dragwindow can only be called within a window callback";

// Process-wide: one window drags at a time.
Vector2f g_DragStartOffset{0.0f, 0.0f};
// Each drag step writes this size back, so dragging moves a window without resizing it.
Vector2f g_DragStartSize{0.0f, 0.0f};


// A native window is invisible to the garbage collector, so a handle keeps the script object alive
// until ReleaseHandles frees it. 0 stands for null here and in TargetOf.
uint32_t HandleFor(MonoObject* object) { return object != nullptr ? ScriptGCHandleNewPinned(object) : 0; }
MonoObject* TargetOf(uint32_t handle) { return handle != 0 ? ScriptGCHandleTarget(handle) : nullptr; }

// Searches the array alone. The modal window is not in it, so callers that accept a modal id
// compare that separately.
GUIWindow* FindInArray(GUIWindowList& list, int id)
{
    for (GUIWindow* window : list.windows)
        if (window->id == id)
            return window;
    return nullptr;
}

// Handles are freed first because nothing else remembers them. The caller must also drop its own
// pointer to the window.
void DestroyWindow(GUIWindow* window)
{
    window->ReleaseHandles();
    QORTA_DELETE(window, kMemDefault);
}

// The array must be sorted: index 0 is frontmost, so the first hit is the window on top. Each
// window is tested under its own matrix on a copy of the event, which leaves the live mouse
// position alone. The clip state is not a copy, so BeginWindows and EndWindows restore its matrix
// afterwards.
GUIWindow* FindWindowUnderMouse(GUIState& state)
{
    GUIWindowList& list = *state.windows;
    GuiEventRecord copy = state.Event();
    if (list.modalWindow != nullptr && GUIRectContains(list.modalWindow->rect, copy.mousePosition))
        return list.modalWindow;
    for (GUIWindow* window : list.windows)
    {
        GUIClipState::SetMatrix(state.clip, copy, window->matrix);
        if (GUIRectContains(window->rect, copy.mousePosition))
            return window;
    }
    return nullptr;
}

// Puts back the state captured by DoWindow, since the callback runs long after the declaration.
// Colours, enabled and matrix are left changed on return; BeginWindows and EndWindows undo that
// through SavedWindowPass.
void CallWindowFunction(GUIWindow& window, GUIState& state)
{
    GUIWindowList& list = *state.windows;
    GuiEventRecord& event = state.Event();
    state.color = window.color;
    state.backgroundColor = window.backgroundColor;
    state.contentColor = window.contentColor;
    state.enabled = window.enabled;
    GUIClipState::SetMatrix(state.clip, event, window.matrix);
    list.currentWindow = &window;
    if (event.type == kGuiEventRepaint && GUIRectContains(window.rect, event.mousePosition))
        state.mouseUsed = 1;
    const int savedWindowFocus = state.windowFocus;
    const GUIWindowStyleSlots& styles = Registered<GUIWindowStyleSlots>();
    // The frame is drawn before the clip is pushed, while window.rect and the mouse position share
    // a space. It is skipped when the style handle is 0.
    if (event.type == kGuiEventRepaint && styles.liveStyleOf != nullptr)
        if (MonoObject* managedStyle = TargetOf(window.style))
            if (const GUIStyle* style = styles.liveStyleOf(managedStyle))
                style->Draw(window.rect, window.title, GUIRectContains(window.rect, event.mousePosition), false,
                            list.focusedWindow == window.id, false);
    GUIClipState::Push(state.clip, event, window.rect, 0.0f, 0.0f, Vector2f(0.0f, 0.0f), false);
    GUIControlIDState* savedOwner = state.currentOwner;
    // The window's own control ID state becomes current, so controls in the callback don't draw on
    // the surrounding GUI's IDs.
    GUIState::BeginOwner(state, window.controlIDs);
    state.windowFocus = list.focusedWindow == window.id ? 1 : 0;
    if (window.function != 0)
    {
        MonoObject* exception = nullptr;
        InvokeCallWindowDelegate(TargetOf(window.function), window.id, TargetOf(window.skin), window.forceRect,
                                 window.rect.width, window.rect.height, TargetOf(window.style), &exception);
        // The exception comes back through a pointer, so the unwinding below runs even after a
        // failed callback. One that InvokeEndGUIFromException accepts is not logged.
        if (exception != nullptr && !InvokeEndGUIFromException(exception))
            LogManagedException(exception, 0, "");
    }
    GUIState::EndOwner(state);
    state.currentOwner = savedOwner;
    GUIClipState::Pop(state.clip, event);
    list.currentWindow = nullptr;
    state.windowFocus = savedWindowFocus;
}

// Snapshot taken before window callbacks run, so the GUI code after them sees the state it had
// set.
struct SavedWindowPass
{
    Matrix4x4f matrix;
    ColorRGBAf color, backgroundColor, contentColor;
    int enabled;

    explicit SavedWindowPass(const GUIState& state)
        : matrix(state.clip.matrix), color(state.color), backgroundColor(state.backgroundColor),
          contentColor(state.contentColor), enabled(state.enabled)
    {
    }
    void Restore(GUIState& state) const
    {
        GUIClipState::SetMatrix(state.clip, state.Event(), matrix);
        state.color = color;
        state.backgroundColor = backgroundColor;
        state.contentColor = contentColor;
        state.enabled = enabled;
    }
};
} // namespace

// Zeroing each handle makes a second call harmless. A window with function 0 also gets no event
// from BeginWindows until DoWindow declares it again.
void GUIWindow::ReleaseHandles()
{
    for (uint32_t* handle : {&function, &skin, &style})
    {
        if (*handle != 0)
            ScriptGCHandleFree(*handle);
        *handle = 0;
    }
}

// A window is owned by either the array or modalWindow, never both, so each is destroyed once.
GUIWindowList::~GUIWindowList()
{
    for (GUIWindow* window : windows)
        DestroyWindow(window);
    if (modalWindow != nullptr)
        DestroyWindow(modalWindow);
}

// Renumbering to 0..n-1 leaves room at both ends: a window given depth -1 among 0, 1, 2 moves
// first and becomes 0. The stable sort keeps equal depths in their current order.
void GUIWindows::SortWindows(GUIWindowList& list)
{
    std::stable_sort(list.windows.begin(), list.windows.end(),
                     [](const GUIWindow* a, const GUIWindow* b) { return a->depth < b->depth; });
    for (size_t i = 0; i < list.windows.size(); ++i)
        list.windows[i]->depth = (int)i;
    list.needsSorting = 0;
}

// Creates the window or refreshes it; the callback is not run here. The returned rect can differ
// from the one passed in, so the caller should keep it for its next call.
Rectf GUIWindows::DoWindow(GUIState& state, int id, const Rectf& rect, MonoObject* function, const GUIContent& title,
                           MonoObject* style, MonoObject* skin, bool forceRect, bool isModal)
{
    if (state.windows == nullptr)
        state.windows = QORTA_NEW(GUIWindowList, kMemDefault)();
    GUIWindowList& list = *state.windows;
    GUIWindow* window = FindInArray(list, id);
    // The id may belong to the modal window. A non-modal call for that id updates the window and
    // leaves it modal.
    const bool isTheModal = window == nullptr && list.modalWindow != nullptr && list.modalWindow->id == id;
    if (isTheModal)
        window = list.modalWindow;
    if (isModal)
    {
        if (window == nullptr)
        {
            if (list.modalWindow != nullptr)
            {
                // A new modal window is refused while another exists: nothing is stored and the
                // rect returns unchanged.
                EmitLogMessage(kTwoModalMessage, 0, kWindowsFile, 0, kLogModeError, 0, 0);
                return rect;
            }
            window = QORTA_NEW(GUIWindow, kMemDefault)();
            window->id = id;
            list.modalWindow = window;
        }
        else if (!isTheModal)
        {
            // An existing ordinary window stays ordinary in this case, but its declaration is
            // still refreshed below.
            if (list.modalWindow != nullptr)
                EmitLogMessage(kModalConflictMessage, 0, kWindowsFile, 0, kLogModeError, 0, 0);
            else
            {
                // Leaving the array before becoming modal keeps ownership single. Sorting is
                // requested to close the gap in the depths.
                list.windows.erase(std::find(list.windows.begin(), list.windows.end(), window));
                list.modalWindow = window;
                list.needsSorting = 1;
            }
        }
    }
    else if (window == nullptr)
    {
        window = QORTA_NEW(GUIWindow, kMemDefault)();
        window->id = id;
        list.windows.push_back(window);
        list.needsSorting = 1;
    }
    // A drag or MoveWindow wins over the caller's rect once. If the script declares x 10 after a
    // drag to 50, this call ignores the 10 and returns 50; the next takes the caller's value
    // again.
    if (window->moved)
        window->moved = 0;
    else
        window->rect = rect;
    window->title = title;
    // The old handles must go before the new ones are stored, or they would leak on each
    // declaration.
    window->ReleaseHandles();
    window->function = HandleFor(function);
    window->skin = HandleFor(skin);
    window->style = HandleFor(style);
    // EndWindows destroys windows that lack this mark at the end of a layout pass.
    window->used = 1;
    window->enabled = state.enabled != 0 ? 1 : 0;
    window->color = state.color;
    window->backgroundColor = state.backgroundColor;
    window->contentColor = state.contentColor;
    window->matrix = state.clip.matrix;
    window->forceRect = forceRect ? 1 : 0;
    return window->rect;
}

// Runs before the event's DoWindow calls, so it relies on handles kept from the preceding layout
// pass. With ignoreModal the modal window gets no special treatment in routing.
void GUIWindows::BeginWindows(GUIState& state, bool beginClip, bool ignoreModal)
{
    if (state.windows == nullptr)
        return;
    GUIWindowList& list = *state.windows;
    const SavedWindowPass saved(state);
    if (beginClip)
        GUIClipState::BeginEvent(state.clip, state.Event());
    if (list.needsSorting)
        SortWindows(list);
    GUIHotControlState& hot = GUIHotControlStateInstance();
    const bool modalCase = list.modalWindow != nullptr && !ignoreModal;
    GUIWindow* target = nullptr;
    GuiEventRecord& event = state.Event();
    switch (event.type)
    {
    case kGuiEventMouseDown:
        // Focus is cleared first, so a press outside the windows leaves none focused.
        list.focusedWindow = -1;
        target = modalCase ? list.modalWindow : FindWindowUnderMouse(state);
        if (target != nullptr)
        {
            // Sorted depths start at 0, so -1 brings the pressed window to the front before its
            // callback runs.
            target->depth = -1;
            list.focusedWindow = target->id;
            SortWindows(list);
        }
        break;
    case kGuiEventMouseUp:
    case kGuiEventMouseMove:
    case kGuiEventMouseDrag:
        if (modalCase)
            target = list.modalWindow;
        else
            target = hot.hotControl != 0 ? FindFocusedWindow(state) : FindWindowUnderMouse(state);
        break;
    case kGuiEventScrollWheel:
    case kGuiEventDragUpdated:
    case kGuiEventDragPerform:
    case kGuiEventDragExited:
        target = modalCase ? list.modalWindow : FindWindowUnderMouse(state);
        break;
    case kGuiEventRepaint:
        // No window draws here. This only decides whether the GUI behind may show hover: not with
        // a modal window, nor with the pointer over a window. The early return needs its own
        // EndEvent to match BeginEvent.
        hot.hoverAllowed = !modalCase && FindWindowUnderMouse(state) == nullptr ? 1 : 0;
        saved.Restore(state);
        if (beginClip)
            GUIClipState::EndEvent(state.clip, state.Event());
        return;
    case kGuiEventLayout:
        // Clears the marks that this pass's DoWindow calls set again.
        for (GUIWindow* window : list.windows)
            window->used = 0;
        if (list.modalWindow != nullptr && !ignoreModal)
            list.modalWindow->used = 0;
        break;
    default:
        // Remaining events, such as keys, go to the focused window, or to the modal one regardless
        // of focus.
        target = modalCase ? list.modalWindow : FindFocusedWindow(state);
        break;
    }
    if (target != nullptr && target->function != 0)
        CallWindowFunction(*target, state);
    // Once the modal window has had its turn, an unused mouse event is switched to ignore so the
    // GUI behind doesn't react. Release, move and drag stay alive while a control is hot, so that
    // control can finish. The range test relies on those types being consecutive.
    if (target != nullptr && modalCase)
    {
        const int type = event.type;
        if (type == kGuiEventMouseDown || type == kGuiEventScrollWheel)
            event.type = kGuiEventIgnore;
        else if (type >= kGuiEventMouseUp && type <= kGuiEventMouseDrag && hot.hotControl == 0)
            event.type = kGuiEventIgnore;
    }
    saved.Restore(state);
    if (beginClip)
        GUIClipState::EndEvent(state.clip, state.Event());
}

// Repaint and layout reach the windows here; input was already delivered by BeginWindows.
void GUIWindows::EndWindows(GUIState& state, bool ignoreModal)
{
    if (state.windows == nullptr)
        return;
    GUIWindowList& list = *state.windows;
    const SavedWindowPass saved(state);
    GUIHotControlState& hot = GUIHotControlStateInstance();
    const int type = state.Event().type;
    if (type == kGuiEventRepaint)
    {
        GUIWindow* highlighted = list.modalWindow != nullptr ? list.modalWindow : FindWindowUnderMouse(state);
        // Walks from the back to the front, so nearer windows paint over farther ones. Only the
        // one under the pointer may show hover, and none may while a modal window exists.
        for (size_t i = list.windows.size(); i-- > 0;)
        {
            GUIWindow* window = list.windows[i];
            hot.hoverAllowed = window == highlighted && list.modalWindow == nullptr ? 1 : 0;
            CallWindowFunction(*window, state);
        }
        hot.hoverAllowed = ignoreModal || list.modalWindow == nullptr ? 1 : 0;
    }
    else if (type == kGuiEventLayout)
    {
        // Going backwards keeps the indices still to be visited valid after an erase.
        for (size_t i = list.windows.size(); i-- > 0;)
        {
            if (list.windows[i]->used)
                continue;
            DestroyWindow(list.windows[i]);
            list.windows.erase(list.windows.begin() + (std::ptrdiff_t)i);
            list.needsSorting = 1;
        }
        if (!ignoreModal && list.modalWindow != nullptr && !list.modalWindow->used)
        {
            DestroyWindow(list.modalWindow);
            list.modalWindow = nullptr;
        }
        // The modal window keeps its focus: it is not in the array.
        const bool focusKept = FindInArray(list, list.focusedWindow) != nullptr ||
                               (list.modalWindow != nullptr && list.modalWindow->id == list.focusedWindow);
        // The focused window may just have been destroyed; its id must not linger and capture keys
        // for a later window with the same id.
        if (!focusKept)
            list.focusedWindow = -1;
        // Erasing leaves gaps in the depths, and new windows are not yet in place, so order is
        // settled before the callbacks run.
        if (list.needsSorting)
            SortWindows(list);
        if (!ignoreModal && list.modalWindow != nullptr)
            CallWindowFunction(*list.modalWindow, state);
        for (size_t i = 0; i < list.windows.size(); ++i)
            CallWindowFunction(*list.windows[i], state);
    }
    saved.Restore(state);
    // Handles survive layout because the next event's BeginWindows calls them before they are
    // declared again. They also survive while a modal window is pending, since DrawModalWindow
    // still has to run its callback and releases them itself.
    if (state.Event().type != kGuiEventLayout && (ignoreModal || list.modalWindow == nullptr))
        ReleaseWindowHandles(&list);
}

// Belongs after EndWindows, which doesn't paint the modal window; running it last puts that window
// on top. Hover is allowed again first, because EndWindows may have turned it off.
void GUIWindows::DrawModalWindow(GUIState& state)
{
    if (state.windows == nullptr)
        return;
    GUIWindowList& list = *state.windows;
    if (state.Event().type == kGuiEventRepaint)
        GUIHotControlStateInstance().hoverAllowed = 1;
    if (list.modalWindow != nullptr)
        CallWindowFunction(*list.modalWindow, state);
    if (state.Event().type != kGuiEventLayout)
        ReleaseWindowHandles(&list);
}

// Works only inside a window callback, the one time currentWindow is set. The rect is the grab
// area in the window's own coordinates.
void GUIWindows::DragWindow(GUIState& state, const Rectf& rect)
{
    GUIWindow* window = state.windows != nullptr ? state.windows->currentWindow : nullptr;
    if (window == nullptr)
    {
        EmitLogMessage(kDragOutsideMessage, 0, "", 0, kLogModeError, 0, 0);
        return;
    }
    GuiEventRecord& event = state.Event();
    GUIHotControlState& hot = GUIHotControlStateInstance();
    // The ID is requested on every event, handled or not, so later controls in the window keep the
    // same IDs from one event to the next.
    const int id = GUIState::GetControlID(state, 0, kGUIFocusPassive);
    switch (GuiEventRecord::GetTypeForControl(state, event, id))
    {
    case kGuiEventMouseDown:
        if (GUIRectContains(rect, event.mousePosition))
        {
            hot.hotControl = id;
            event.type = kGuiEventUsed;
            // Remembers where the window was grabbed, in absolute coordinates. With an identity
            // matrix, a corner at (100, 50) and a press at (110, 55), the offset is (10, 5);
            // dragging to (150, 80) puts the corner at (140, 75).
            const Vector3f corner = window->matrix.MultiplyPoint3(Vector3f(window->rect.x, window->rect.y, 0.0f));
            g_DragStartOffset = state.clip.absoluteMousePosition - Vector2f(corner.x, corner.y);
            g_DragStartSize = Vector2f(window->rect.width, window->rect.height);
        }
        break;
    case kGuiEventMouseDrag:
        if (hot.hotControl == id)
        {
            Matrix4x4f inverse;
            // The target corner is absolute while rect is in the space before the matrix, so it is
            // mapped back. Under a scale of 2, a pointer move of 20 shifts rect by 10.
            Matrix4x4f::InvertGeneral(window->matrix, inverse);
            const Vector2f place = state.clip.absoluteMousePosition - g_DragStartOffset;
            const Vector3f local = inverse.MultiplyPoint3(Vector3f(place.x, place.y, 0.0f));
            window->rect = Rectf(local.x, local.y, g_DragStartSize.x, g_DragStartSize.y);
            // Without this mark the next DoWindow would put the caller's old rect back.
            window->moved = 1;
            event.type = kGuiEventUsed;
        }
        break;
    case kGuiEventMouseUp:
        if (hot.hotControl == id)
        {
            hot.hotControl = 0;
            event.type = kGuiEventUsed;
        }
        break;
    default:
        break;
    }
}

// Focus can't be moved away from a modal window. The id isn't checked here; if no window has it,
// the next layout pass resets it to -1.
void GUIWindows::FocusWindow(GUIState& state, int id)
{
    GUIWindowList* list = state.windows;
    if (list == nullptr)
        return;
    if (list->modalWindow == nullptr || list->modalWindow->id == id)
        list->focusedWindow = id;
}

// Takes effect at the next sort, so the array isn't reordered during a callback loop. Raising two
// windows before that gives -1 and then -2, leaving the later one in front. A modal id does
// nothing, as it is not in the array.
void GUIWindows::BringWindowToFront(GUIState& state, int id)
{
    GUIWindowList* list = state.windows;
    GUIWindow* window = list != nullptr ? FindInArray(*list, id) : nullptr;
    if (window == nullptr)
        return;
    int lowest = 0;
    for (GUIWindow* other : list->windows)
        lowest = std::min(lowest, other->depth);
    window->depth = lowest - 1;
    list->needsSorting = 1;
}

void GUIWindows::BringWindowToBack(GUIState& state, int id)
{
    GUIWindowList* list = state.windows;
    GUIWindow* window = list != nullptr ? FindInArray(*list, id) : nullptr;
    if (window == nullptr)
        return;
    int highest = 0;
    for (GUIWindow* other : list->windows)
        highest = std::max(highest, other->depth);
    // One past the highest depth sorts last: with 0, 1, 2 the window gets 3.
    window->depth = highest + 1;
    list->needsSorting = 1;
}

// An unknown id gives an empty rect, the same answer as having no windows.
Rectf GUIWindows::GetWindowRect(const GUIState& state, int id)
{
    if (state.windows == nullptr)
        return Rectf();
    GUIWindow* window = FindInArray(*state.windows, id);
    if (window == nullptr && state.windows->modalWindow != nullptr && state.windows->modalWindow->id == id)
        window = state.windows->modalWindow;
    return window != nullptr ? window->rect : Rectf();
}

void GUIWindows::MoveWindow(GUIState& state, int id, const Rectf& rect)
{
    if (state.windows == nullptr)
        return;
    GUIWindow* window = FindInArray(*state.windows, id);
    if (window == nullptr && state.windows->modalWindow != nullptr && state.windows->modalWindow->id == id)
        window = state.windows->modalWindow;
    // An unchanged rect must not set the mark, or the next DoWindow would ignore the caller's rect
    // for no reason.
    if (window != nullptr && window->rect != rect)
    {
        window->rect = rect;
        window->moved = 1;
    }
}

// Union of the stored rects, modal window included, with window matrices left out. Windows
// spanning x 10 to 110 and 50 to 200 give x 10 and width 190.
Rectf GUIWindows::GetWindowsBounds(const GUIState& state)
{
    if (state.windows == nullptr)
        return Rectf();
    const float big = std::numeric_limits<float>::max();
    float left = big, top = big, right = -big, bottom = -big;
    bool any = false;
    auto grow = [&](const GUIWindow* window) {
        const Rectf& r = window->rect;
        left = std::min(left, r.x);
        top = std::min(top, r.y);
        right = std::max(right, r.x + r.width);
        bottom = std::max(bottom, r.y + r.height);
        any = true;
    };
    for (const GUIWindow* window : state.windows->windows)
        grow(window);
    if (state.windows->modalWindow != nullptr)
        grow(state.windows->modalWindow);
    // With no windows the extremes still hold their starting values, which would make a
    // meaningless rect.
    if (!any)
        return Rectf();
    return Rectf(left, top, right - left, bottom - top);
}

// Looks in the array first, then at the modal window, which can hold focus without being in it.
GUIWindow* GUIWindows::FindFocusedWindow(GUIState& state)
{
    GUIWindowList* list = state.windows;
    if (list == nullptr)
        return nullptr;
    if (GUIWindow* window = FindInArray(*list, list->focusedWindow))
        return window;
    return list->modalWindow != nullptr && list->modalWindow->id == list->focusedWindow ? list->modalWindow : nullptr;
}

// Drops the script references but keeps the windows, with their rects, order and focus, for the
// next declaration.
void GUIWindows::ReleaseWindowHandles(GUIWindowList* list)
{
    if (list == nullptr)
        return;
    for (GUIWindow* window : list->windows)
        window->ReleaseHandles();
    if (list->modalWindow != nullptr)
        list->modalWindow->ReleaseHandles();
}
