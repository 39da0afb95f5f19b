// The player loop's test rig: the frame's managers, recorders in the four
// behaviour managers, a delayed call of each mode, every hook and slot, the
// network managers' frame hook, a recording screen manager and a recording
// graphics device, all writing to one log of what the frame did, in order.
#pragma once

#include "runtime/gfx/GfxDeviceNull.h"
#include "runtime/player/PlayerLoop.h"
#include "runtime/scene/delayedcall/DelayedCallManager.h"
#include "runtime/scene/input/InputManager.h"
#include "runtime/scene/time/TimeManager.h"
#include "runtime/serialize/tests/SceneTestFixture.h"

#include <functional>
#include <string>
#include <vector>

std::vector<std::string>& FrameLog();

// Presents count only while the device is usable: a lost device shows nothing.
class LoopRecordingGfxDevice : public GfxDeviceNull
{
public:
    LoopRecordingGfxDevice() : GfxDeviceNull(kGfxRendererOpenGLES20) {}
    bool IsDeviceUsable() override { return usable; }
    bool RecoverInvalidState() override;
    bool CanRenderFrame() override;
    void OpenFrame() override;
    void CloseFrame() override;
    void PresentFrameFromLoop(int fromRenderThread) override;
    void ClearFrameStats() override;

    bool usable = true;
    bool recovers = true;
    bool canRender = true;
    int presented = 0;
    // The timing record as the shell would copy it at each shown present.
    std::vector<PlayerLoopTimingRecord> timingsAtPresent;
};

class PlayerLoopTest : public SceneTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // What one frame logs with every recorder in place: the frame's steps in order.
    static std::vector<std::string> ExpectedFrame(int fixedSteps, bool timeStopped);
    // Runs one frame and returns its log.
    std::vector<std::string> RunFrame(bool* result = nullptr);
    // Two frames that bring the clock's origin and the fixed time level with
    // the frame time; afterwards advancing the clock by n fixed steps (and a
    // little) makes exactly n steps due.
    void WarmUp();
    void AdvanceClockByFixedSteps(int steps);

    static double& Clock();

    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Calls = nullptr;
    InputManager* m_Input = nullptr;
    LoopRecordingGfxDevice* m_Device = nullptr;

public:
    // Runs inside the given hook, after it logs.
    static std::function<void()>& HookActionFor(int slot);
    // What the screen manager answers when asked to apply pending requests.
    static bool& ApplyRequestsResultFor();
};
