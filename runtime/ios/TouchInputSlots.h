// What the touch layer needs from services that are not built yet: the
// engine's main view, the GUI event queue, and the motion and joystick steps
// that share the per-frame input pass. Filled by their owners; an empty slot
// is skipped (the main view then reads as none).
#pragma once

#include "runtime/core/utility/Registration.h"

#include "runtime/core/math/Vector2f.h"

class DeviceView;

// The mouse fields of a GUI event record, as the touch layer fills them; the
// queue's owner copies them into its own records. A default one is what a
// freshly constructed record holds.
struct TouchMouseEvent
{
    int type = 0; // 0 mouse down, 1 mouse up, 2 mouse move, 3 mouse drag
    int button = 0;
    Vector2f position{0.0f, 0.0f};
    Vector2f delta{0.0f, 0.0f};
    float pressure = 0.0f;
    int clickCount = 0;
};

struct TouchInputSlots
{
    DeviceView* (*MainView)();
    void (*QueueGuiEvent)(const TouchMouseEvent& event);
    void (*ClearAccelerationEvents)();
    void (*PollJoysticks)();
};

