// The engine's touch layer: one slot per finger in a fixed table, advanced and
// published once per input frame, the emulated mouse, and the device
// orientation and multiple-touch queries of the scripting API. Main thread
// only.
#pragma once

#include "platform/ios/DeviceTouch.h"

#include <cstdint>

// One slot of the touch table. The first seven fields (40 bytes) are the
// managed QortaEngine.Touch value as GetTouch hands it to scripts.
struct TouchRecord
{
    int32_t fingerId;
    float positionX, positionY;       // screen pixels, origin bottom-left
    float rawPositionX, rawPositionY; // the locating view's points, origin top-left
    float deltaX, deltaY;             // pixels over the current input frame
    float timeDelta;
    int32_t tapCount;
    int32_t phase;
    // ---- not seen by scripts
    DeviceTouch* touch; // null: the slot is free
    uint32_t frameStamp;
    float timestamp;
    int32_t pendingPhase; // an end or cancel held back for the next frame
};

const int kTouchSlotCount = 128;
const int kTouchScriptBytes = 40;

// Shell side: the engine view's four touch handlers all come here; the phase
// is read from each touch.
void InputTouchesBegan(const DeviceTouchSet& touches, const DeviceTouchEvent& event);
void InputTouchesMoved(const DeviceTouchSet& touches, const DeviceTouchEvent& event);
void InputTouchesEnded(const DeviceTouchSet& touches, const DeviceTouchEvent& event);
void InputTouchesCancelled(const DeviceTouchSet& touches, const DeviceTouchEvent& event);
void ProcessTouchSet(const DeviceTouchSet& touches, const DeviceTouchSet& allTouches);

// Mode 0: the view's touches are not tracked; mode 1: they are located in the
// main view; any other mode: default handling.
void SetTouchViewMode(const DeviceView* view, int mode);
void ClearTouchViewMode(const DeviceView* view);

// Engine side.
void AdvanceTouchFrame();
void ResetInputState();
void ShutdownInput();
void ResetTouchTable();
uint32_t GetInputFrameNumber();
// Fills the player's input steps (reset, per-frame advance, shut-down).
void InstallTouchInputSteps();

// Script queries over the published snapshot.
int GetTouchCount();
bool GetTouch(int index, void* output); // writes kTouchScriptBytes
int GetActiveTouchCount();
int DeviceOrientationQuery();
void StopOrientationNotifications();
bool GetMultiTouchEnabled();
void SetMultiTouchEnabled(bool enabled);
