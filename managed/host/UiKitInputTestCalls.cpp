// The UI kit input tests' calls: touches of several fingers on a 320 x 480
// point view, each finger one system touch from its began to its end.
#include "managed/host/TestInternalCalls.h"
#include "platform/ios/DeviceTouch.h"
#include "runtime/gui/GuiEventQueue.h"
#include "runtime/ios/IosRegistrations.h"
#include "runtime/ios/TouchInput.h"
#include "runtime/scene/input/InputManager.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <map>
#include <memory>
#include <vector>

#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

namespace
{
DeviceView gFingerView{0, 0, 320, 480};
std::map<int, std::unique_ptr<DeviceTouch>> gFingers;
// The touch table knows touches by address, also after they end: ended
// touches are kept so that no new one takes an old address.
std::vector<std::unique_ptr<DeviceTouch>> gEndedFingers;

// A finger's first step begins its touch whatever the phase says.
void FeedFingerTouch(int finger, int phase, float x, float y, double timestamp, int taps)
{
    Registered<TouchInputSlots>().MainView = [] { return &gFingerView; };
    std::unique_ptr<DeviceTouch>& touch = gFingers[finger];
    if (touch == nullptr)
    {
        touch = std::make_unique<DeviceTouch>(&gFingerView);
        phase = kDeviceTouchBegan;
    }
    touch->Update((DeviceTouchPhase)phase, x, y, timestamp);
    touch->SetTapCount(taps);
    DeviceTouchEvent event;
    for (auto& held : gFingers)
        event.allTouches.push_back(held.second.get());
    // The view's four handlers all land here; the phase is read from the touch.
    ProcessTouchSet(DeviceTouchSet{touch.get()}, event.allTouches);
    if (phase == kDeviceTouchEnded || phase == kDeviceTouchCancelled)
    {
        gEndedFingers.push_back(std::move(touch));
        gFingers.erase(finger);
    }
}

// Forgets the fingers still down (after the touch table was reset).
void ForgetFingers()
{
    for (auto& held : gFingers)
        gEndedFingers.push_back(std::move(held.second));
    gFingers.clear();
}
// A pad axis as the default input set-up has one: a joystick axis of any pad
// at full sensitivity.
void AddPadAxis(MonoString* name, int axis)
{
    InputAxis padAxis(ScriptStringToUTF8String(name).c_str());
    padAxis.m_Type = kAxisJoystickAxis;
    padAxis.m_Axis = axis;
    padAxis.m_Sensitivity = 1.0f;
    InputManagerInstance()->GetAxes().push_back(padAxis);
}

void SetJoystickPosition(int slot, int axis, float position)
{
    InputManagerInstance()->SetJoystickPosition(slot, axis, position);
}

// A key press as the keyboard layer queues it for the GUI.
void QueueKeyEvent(int keyCode, int character, int modifiers)
{
    GuiEventRecord key;
    key.type = kGuiEventKeyDown;
    key.keyCode = (uint16_t)keyCode;
    key.character = (uint16_t)character;
    key.modifiers = modifiers;
    GuiEventQueueInstance().Add(key);
}

void ClearGuiEvents() { GuiEventQueueInstance().Clear(); }

// The running IME composition the input manager reports (empty: none).
void SetCompositionString(MonoString* text)
{
    InputManagerInstance()->GetCompositionString() = EngineString(ScriptStringToUTF8String(text).c_str());
}
} // namespace

void RegisterUiKitInputTestCalls()
{
    // Beside the one-finger form of the engine tests, told apart by its signature.
    mono_add_internal_call("QortaEngine.Tests.TestEngine::FeedTouch(int,int,single,single,double,int)",
                           (const void*)FeedFingerTouch);
    mono_add_internal_call("QortaEngine.Tests.TestEngine::ForgetFingers", (const void*)ForgetFingers);
    mono_add_internal_call("QortaEngine.Tests.TestEngine::AddPadAxis", (const void*)AddPadAxis);
    mono_add_internal_call("QortaEngine.Tests.TestEngine::SetJoystickPosition", (const void*)SetJoystickPosition);
    mono_add_internal_call("QortaEngine.Tests.TestEngine::QueueKeyEvent", (const void*)QueueKeyEvent);
    mono_add_internal_call("QortaEngine.Tests.TestEngine::ClearGuiEvents", (const void*)ClearGuiEvents);
    mono_add_internal_call("QortaEngine.Tests.TestEngine::SetCompositionString", (const void*)SetCompositionString);
}
