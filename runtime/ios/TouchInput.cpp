// The touch table lives in static arrays so that no touch allocates; slot
// searches are linear over the used prefix, and publishing copies only that
// prefix. A slot stays occupied for one input frame after its touch ended or
// was cancelled, so the end is reported once before the slot is reused.
#include "runtime/ios/TouchInput.h"

#include "platform/ios/DeviceOrientationState.h"
#include "runtime/core/log/Log.h"
#include "runtime/core/utility/Registration.h"
#include "runtime/gfx/ScreenManager.h"
#include "runtime/ios/IosRegistrations.h"
#include "runtime/player/PlayerRegistrations.h"
#include "runtime/scene/input/InputManager.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <set>

static_assert(offsetof(TouchRecord, touch) >= kTouchScriptBytes, "the script part of a touch is its first 40 bytes");
static_assert(offsetof(TouchRecord, phase) + sizeof(int32_t) == kTouchScriptBytes, "the script part ends with the phase");

namespace
{
const char kStaleTouchText[] = "Stale touch detected!";
const int kStaleTouchLine = 345;
const int kMouseKeyCode = 323; // "mouse 0"; 324 and 325 follow
const float kFarAway = 3.4028235e38f;

struct TouchTable
{
    TouchRecord slots[kTouchSlotCount];
    int count;
};

TouchTable s_Table;
TouchTable s_Published;
// The sensor queue's thread reads it for the acceleration events' frame.
std::atomic<uint32_t> s_InputFrame{0};
// Bumped whenever the published table changes.
uint32_t s_PublishedVersion = 0;

// The slots of the published touches that scripts see this frame, in slot
// order, found once per frame: the game polls touchCount and GetTouch for
// every touch every frame, and each call would otherwise scan the table.
struct ReportedTouches
{
    uint32_t frame;
    uint32_t version;
    int count;
    int slots[kTouchSlotCount];
};
ReportedTouches s_Reported = {0, ~0u, 0, {}};
std::set<const DeviceView*> s_IgnoredViews;
std::set<const DeviceView*> s_MainViewLocated;

// Mouse emulation between frames.
int s_PreviousActiveCount = 0;
Vector2f s_PreviousMousePosition{0.0f, 0.0f};
bool s_PreviousButtonDown[2] = {false, false};

bool IsFinishedPhase(int phase) { return phase == kDeviceTouchEnded || phase == kDeviceTouchCancelled; }

void ScreenSize(float& width, float& height)
{
    ScreenManager* screen = ScreenManagerPointer();
    width = screen ? float(screen->GetWidth()) : 0.0f;
    height = screen ? float(screen->GetHeight()) : 0.0f;
}

void ViewPointToScreenPixels(DevicePoint point, const DeviceView* view, float& px, float& py)
{
    float width, height;
    ScreenSize(width, height);
    px = width * (point.x / view->BoundsWidth());
    py = height * (1.0f - point.y / view->BoundsHeight());
}

DeviceView* MainView()
{
    return Registered<TouchInputSlots>().MainView ? Registered<TouchInputSlots>().MainView() : nullptr;
}

void LowerUsedCount()
{
    int count = s_Table.count;
    while (count > 0 && s_Table.slots[count - 1].touch == nullptr)
        --count;
    s_Table.count = count;
}

int FindSlot(const DeviceTouch* touch, uint32_t frame)
{
    for (int i = 0; i < s_Table.count; ++i)
    {
        const TouchRecord& slot = s_Table.slots[i];
        if (slot.touch != touch)
            continue;
        bool finished = IsFinishedPhase(slot.pendingPhase) || (slot.frameStamp == frame && IsFinishedPhase(slot.phase));
        if (!finished)
            return i;
    }
    return -1;
}

bool HoldsTouch(const DeviceTouch* touch)
{
    for (int i = 0; i < s_Table.count; ++i)
        if (s_Table.slots[i].touch == touch)
            return true;
    return false;
}

int TakeFreeSlot(DeviceTouch* touch)
{
    for (int i = 0; i < kTouchSlotCount; ++i)
    {
        if (s_Table.slots[i].touch != nullptr)
            continue;
        s_Table.slots[i].touch = touch;
        // A touch taken up without its began (one that waited for a slot)
        // measures no time against the slot's previous finger.
        s_Table.slots[i].timestamp = std::max(0.0f, float(touch->Timestamp()));
        s_Table.count = std::max(s_Table.count, i + 1);
        return i;
    }
    return -1;
}

void UpdateSlot(TouchRecord& slot, DeviceTouch* touch, uint32_t frame)
{
    int phase = touch->Phase();
    if (phase == kDeviceTouchBegan)
    {
        slot.timestamp = float(touch->Timestamp());
        slot.deltaX = slot.deltaY = 0.0f;
        slot.timeDelta = 0.0f;
        slot.tapCount = 0;
        slot.phase = kDeviceTouchBegan;
        slot.pendingPhase = 0;
    }
    else if (slot.frameStamp < frame)
    {
        slot.deltaX = slot.deltaY = 0.0f;
        slot.timeDelta = 0.0f;
        slot.tapCount = 0;
        slot.phase = phase;
        slot.pendingPhase = 0;
    }
    else if (phase == kDeviceTouchMoved)
    {
        if (slot.phase == kDeviceTouchStationary)
            slot.phase = kDeviceTouchMoved;
    }
    else if (IsFinishedPhase(phase))
    {
        // Ending in the frame it began would hide the began from scripts.
        if (slot.phase == kDeviceTouchBegan)
            slot.pendingPhase = phase;
        else
            slot.phase = phase;
    }

    // A touch whose view is gone is located in the main view. With no view to
    // locate in, or no finite pixel for its points (a view without size, NaN
    // or huge points), it keeps its last position and adds no movement, so the
    // averaged mouse never turns NaN or infinite.
    const DeviceView* locating = touch->View();
    if (locating == nullptr || s_MainViewLocated.count(locating))
        locating = MainView();
    if (locating != nullptr)
    {
        DevicePoint location = touch->LocationInView(locating);
        DevicePoint previous = touch->PreviousLocationInView(locating);
        float x, y, x0, y0;
        ViewPointToScreenPixels(location, locating, x, y);
        ViewPointToScreenPixels(previous, locating, x0, y0);
        float dx = x - x0, dy = y - y0;
        if (std::isfinite(dx) && std::isfinite(dy))
        {
            slot.positionX = x;
            slot.positionY = y;
            slot.rawPositionX = location.x;
            slot.rawPositionY = location.y;
            slot.deltaX += dx;
            slot.deltaY += dy;
        }
    }
    slot.tapCount = touch->TapCount();

    double elapsed = std::max(0.0, touch->Timestamp() - double(slot.timestamp));
    slot.timeDelta = float(double(slot.timeDelta) + elapsed);
    slot.frameStamp = frame;
    slot.timeDelta = std::max(0.0f, slot.timeDelta);
    slot.timestamp = std::max(0.0f, float(touch->Timestamp()));
}

void CancelStaleTouches(const DeviceTouchSet& allTouches, uint32_t frame)
{
    for (int i = 0; i < s_Table.count; ++i)
    {
        TouchRecord& slot = s_Table.slots[i];
        if (slot.touch == nullptr || IsFinishedPhase(slot.phase) || IsFinishedPhase(slot.pendingPhase))
            continue;
        if (std::find(allTouches.begin(), allTouches.end(), slot.touch) != allTouches.end())
            continue;
        slot.phase = kDeviceTouchCancelled;
        // A slot not yet updated in this input frame is stamped now, so that
        // the next snapshot reports the cancel (and scripts see the touch
        // end) before the slot is freed; its last frame's movement is over.
        if (slot.frameStamp < frame)
        {
            slot.frameStamp = frame;
            slot.deltaX = slot.deltaY = 0.0f;
        }
        EmitLogMessage(kStaleTouchText, 0, "", kStaleTouchLine, kLogModeError, 0, 0);
    }
}

// Whether scripts see this published slot this frame.
bool IsReported(const TouchRecord& slot) { return slot.touch != nullptr && slot.frameStamp == s_InputFrame - 1; }

__attribute__((noinline)) void ListReportedTouches()
{
    s_Reported.frame = s_InputFrame;
    s_Reported.version = s_PublishedVersion;
    s_Reported.count = 0;
    for (int i = 0; i < s_Published.count; ++i)
        if (IsReported(s_Published.slots[i]))
            s_Reported.slots[s_Reported.count++] = i;
}

// The list is made by the first query of a frame; the others only compare.
inline const ReportedTouches& Reported()
{
    if (s_Reported.frame != s_InputFrame || s_Reported.version != s_PublishedVersion)
        ListReportedTouches();
    return s_Reported;
}

// The index-th published slot that scripts see this frame, or null.
const TouchRecord* ReportedTouch(int index)
{
    const ReportedTouches& reported = Reported();
    return index < reported.count ? &s_Published.slots[reported.slots[index]] : nullptr;
}

TouchMouseEvent MakeMouseEvent(const InputManager& input)
{
    float width, height;
    ScreenSize(width, height);
    TouchMouseEvent event;
    event.position = Vector2f(input.GetMousePosition().x, height - input.GetMousePosition().y);
    event.delta = input.GetMouseDelta();
    event.pressure = 1.0f;
    event.clickCount = 1;
    // One pass over the snapshot: the first reported touches, as many as are active.
    int left = GetActiveTouchCount();
    for (int i = 0; i < s_Published.count && left > 0; ++i)
    {
        const TouchRecord& slot = s_Published.slots[i];
        if (!IsReported(slot))
            continue;
        event.clickCount = std::max(event.clickCount, int(slot.tapCount));
        --left;
    }
    return event;
}

void QueueGuiEvent(const TouchMouseEvent& event)
{
    if (Registered<TouchInputSlots>().QueueGuiEvent)
        Registered<TouchInputSlots>().QueueGuiEvent(event);
}

void EmitMouseButtonEvent(const InputManager& input, int button, bool down)
{
    TouchMouseEvent event = MakeMouseEvent(input);
    event.button = button;
    event.type = down ? 0 : 1;
    QueueGuiEvent(event);
    if (!down)
    {
        // An up far away from everything, so no control stays hot under the
        // lifted finger.
        TouchMouseEvent away;
        away.type = 1;
        away.position = Vector2f(kFarAway, kFarAway);
        QueueGuiEvent(away);
    }
}

void EmitMouseEvents(const InputManager& input, const bool (&down)[3])
{
    Vector2f delta = input.GetMouseDelta();
    Vector2f scroll = input.GetScrollDelta();
    if (delta.x * delta.x + delta.y * delta.y + scroll.x * scroll.x + scroll.y * scroll.y > 1e-6f)
    {
        TouchMouseEvent event = MakeMouseEvent(input);
        event.type = 2;
        event.button = 0;
        if (down[0] && s_PreviousButtonDown[0])
            event.type = 3;
        if (down[1] && s_PreviousButtonDown[1])
        {
            event.type = 3;
            event.button = 1;
        }
        QueueGuiEvent(event);
    }
    for (int button = 0; button < 2; ++button)
    {
        if (down[button] == s_PreviousButtonDown[button])
            continue;
        EmitMouseButtonEvent(input, button, down[button]);
        s_PreviousButtonDown[button] = down[button];
    }
}

void EmulateMouseFromTouches()
{
    InputManager* input = InputManagerInstance();
    if (input == nullptr)
        return;
    int active = GetActiveTouchCount();
    bool down[3];
    for (int i = 0; i < 3; ++i)
    {
        down[i] = i < active;
        if (!input->m_SimulateMouseWithTouches)
            continue;
        if (i < active)
            input->SetKeyState(kMouseKeyCode + i, true);
        else if (i < s_PreviousActiveCount)
            input->SetKeyState(kMouseKeyCode + i, false);
    }
    s_PreviousActiveCount = active;

    // One pass over the snapshot rather than a search per touch.
    int reported = 0;
    Vector2f sum(0.0f, 0.0f);
    for (int i = 0; i < s_Published.count; ++i)
    {
        const TouchRecord& slot = s_Published.slots[i];
        if (!IsReported(slot))
            continue;
        sum.x += slot.positionX;
        sum.y += slot.positionY;
        ++reported;
    }
    if (reported > 0)
    {
        Vector2f average(sum.x / float(reported), sum.y / float(reported));
        input->SetMousePosition(average);
        input->SetMouseDelta(Vector2f(average.x - s_PreviousMousePosition.x, average.y - s_PreviousMousePosition.y));
        input->SetScrollDelta(Vector2f(0.0f, 0.0f));
        s_PreviousMousePosition = average;
    }
    EmitMouseEvents(*input, down);
}
} // namespace

void ProcessTouchSet(const DeviceTouchSet& touches, const DeviceTouchSet& allTouches)
{
    const uint32_t frame = s_InputFrame;
    for (int i = 0; i < s_Table.count; ++i)
    {
        TouchRecord& slot = s_Table.slots[i];
        if (slot.frameStamp < frame && IsFinishedPhase(slot.phase))
            slot.touch = nullptr;
    }
    LowerUsedCount();

    for (DeviceTouch* touch : touches)
    {
        if (s_IgnoredViews.count(touch->View()))
            continue;
        int index = FindSlot(touch, frame);
        // A touch whose slot has finished but is not yet freed is over: a
        // repeated or late update must not open a second finger that nothing
        // would ever end (it would hold an emulated button down).
        if (index < 0 && touch->Phase() != kDeviceTouchBegan && HoldsTouch(touch))
            continue;
        if (index < 0)
            index = TakeFreeSlot(touch);
        if (index < 0)
            continue; // every slot is held: the touch is dropped
        UpdateSlot(s_Table.slots[index], touch, frame);
    }
    CancelStaleTouches(allTouches, frame);
}

void InputTouchesBegan(const DeviceTouchSet& touches, const DeviceTouchEvent& event) { ProcessTouchSet(touches, event.allTouches); }
void InputTouchesMoved(const DeviceTouchSet& touches, const DeviceTouchEvent& event) { ProcessTouchSet(touches, event.allTouches); }
void InputTouchesEnded(const DeviceTouchSet& touches, const DeviceTouchEvent& event) { ProcessTouchSet(touches, event.allTouches); }
void InputTouchesCancelled(const DeviceTouchSet& touches, const DeviceTouchEvent& event) { ProcessTouchSet(touches, event.allTouches); }

void SetTouchViewMode(const DeviceView* view, int mode)
{
    ClearTouchViewMode(view);
    // No view names no view: kept, null would stand for every touch whose
    // view is gone, which belong to the main view.
    if (view == nullptr)
        return;
    if (mode == 0)
        s_IgnoredViews.insert(view);
    else if (mode == 1)
        s_MainViewLocated.insert(view);
}

void ClearTouchViewMode(const DeviceView* view)
{
    s_IgnoredViews.erase(view);
    s_MainViewLocated.erase(view);
}

void AdvanceTouchFrame()
{
    const uint32_t frame = s_InputFrame;
    for (int i = 0; i < s_Table.count; ++i)
    {
        TouchRecord& slot = s_Table.slots[i];
        if (slot.frameStamp < frame && slot.touch != nullptr && !IsFinishedPhase(slot.phase) && IsFinishedPhase(slot.pendingPhase))
        {
            slot.phase = slot.pendingPhase;
            slot.pendingPhase = 0;
            slot.deltaX = slot.deltaY = 0.0f;
            slot.frameStamp = frame;
        }
    }
    for (int i = 0; i < s_Table.count; ++i)
    {
        TouchRecord& slot = s_Table.slots[i];
        if (slot.frameStamp < frame && slot.touch != nullptr && !IsFinishedPhase(slot.phase))
        {
            slot.phase = kDeviceTouchStationary;
            slot.deltaX = slot.deltaY = 0.0f;
            slot.frameStamp = frame;
        }
    }
    s_Published.count = s_Table.count;
    std::memcpy(s_Published.slots, s_Table.slots, sizeof(TouchRecord) * size_t(s_Table.count));
    ++s_PublishedVersion;
    s_InputFrame = frame + 1;
    EmulateMouseFromTouches();
    if (Registered<TouchInputSlots>().PollJoysticks)
        Registered<TouchInputSlots>().PollJoysticks();
}

void ResetTouchTable()
{
    s_Table.count = 0;
    s_Published.count = 0;
    ++s_PublishedVersion;
    for (int i = 0; i < kTouchSlotCount; ++i)
    {
        TouchRecord& slot = s_Table.slots[i];
        slot.fingerId = i;
        slot.touch = nullptr;
        slot.frameStamp = 0;
        slot.phase = kDeviceTouchCancelled;
        slot.pendingPhase = 0;
    }
}

void ResetInputState()
{
    s_InputFrame = 1;
    ResetTouchTable();
    // Graphics start begins the emulated mouse afresh too: no finger is down,
    // so the buttons the fingers held go up (nothing else would release them
    // before the next touch ends), and the GUI events they queued and no frame
    // has handled yet are dropped (a press would hold a control with no
    // release to come).
    if (InputManager* input = InputManagerInstance(); input != nullptr && input->m_SimulateMouseWithTouches)
        for (int i = 0; i < s_PreviousActiveCount && i < 3; ++i)
            input->SetKeyState(kMouseKeyCode + i, false);
    s_PreviousActiveCount = 0;
    s_PreviousMousePosition = Vector2f(0.0f, 0.0f);
    s_PreviousButtonDown[0] = s_PreviousButtonDown[1] = false;
    CallSlot(Registered<GUISlots>().ClearEventQueue);
    if (Registered<TouchInputSlots>().ClearAccelerationEvents)
        Registered<TouchInputSlots>().ClearAccelerationEvents();
}

void ShutdownInput()
{
    ResetTouchTable();
    if (Registered<TouchInputSlots>().ClearAccelerationEvents)
        Registered<TouchInputSlots>().ClearAccelerationEvents();
    StopOrientationNotifications();
}

uint32_t GetInputFrameNumber() { return s_InputFrame; }

void InstallTouchInputSteps()
{
    InputStartupSlots& steps = Registered<InputStartupSlots>();
    steps.ResetInputState = ResetInputState;
    steps.AdvanceTouchFrame = AdvanceTouchFrame;
    steps.ShutdownInput = ShutdownInput;
}

int GetTouchCount() { return Reported().count; }

bool GetTouch(int index, void* output)
{
    const TouchRecord* slot = index >= 0 ? ReportedTouch(index) : nullptr;
    if (slot == nullptr)
        return false;
    std::memcpy(output, slot, kTouchScriptBytes);
    return true;
}

int GetActiveTouchCount()
{
    int count = 0;
    for (int i = 0; i < s_Published.count; ++i)
        if (s_Published.slots[i].touch != nullptr && !IsFinishedPhase(s_Published.slots[i].phase))
            ++count;
    return count;
}

int DeviceOrientationQuery()
{
    if (!DeviceOrientationState::IsGeneratingNotifications())
        DeviceOrientationState::BeginGeneratingNotifications();
    return DeviceOrientationState::Orientation();
}

void StopOrientationNotifications()
{
    if (DeviceOrientationState::IsGeneratingNotifications())
        DeviceOrientationState::EndGeneratingNotifications();
}

bool GetMultiTouchEnabled()
{
    DeviceView* view = MainView();
    return view != nullptr && view->IsMultipleTouchEnabled();
}

void SetMultiTouchEnabled(bool enabled)
{
    if (DeviceView* view = MainView())
        view->SetMultipleTouchEnabled(enabled);
}
