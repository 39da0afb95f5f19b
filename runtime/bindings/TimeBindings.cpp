// The internal calls of the managed Time class over the engine's time manager.
// Before the time manager exists (a host that runs no player loop) reads give
// 0 and writes do nothing.
#include "runtime/bindings/InternalCallTable.h"

#include "runtime/scene/time/TimeManager.h"

namespace
{
// The reading is narrowed to the float that scripts see. The gap between neighbouring floats grows
// with their size: near 100000 it is about 0.0078, so the difference of two late readings is
// coarse, while a small delta read on its own keeps its precision.
float Time_get_time()
{
    // The manager is looked up again in each call and not cached, so a call made before it exists
    // does not fix the answer for later calls.
    const TimeManager* t = TimeManagerInstance();
    return t != nullptr ? (float)t->GetCurTime() : 0;
}

float Time_get_timeSinceLevelLoad()
{
    const TimeManager* t = TimeManagerInstance();
    return t != nullptr ? (float)t->GetTimeSinceLevelLoad() : 0;
}

// A script that divides by this value has to allow for 0, which is also the answer while there is
// no manager.
float Time_get_deltaTime()
{
    const TimeManager* t = TimeManagerInstance();
    return t != nullptr ? t->GetDeltaTime() : 0;
}

float Time_get_fixedTime()
{
    const TimeManager* t = TimeManagerInstance();
    return t != nullptr ? (float)t->GetFixedTime() : 0;
}

float Time_get_unscaledTime()
{
    const TimeManager* t = TimeManagerInstance();
    return t != nullptr ? (float)t->GetUnscaledTime() : 0;
}

float Time_get_unscaledDeltaTime()
{
    const TimeManager* t = TimeManagerInstance();
    return t != nullptr ? (float)t->GetUnscaledDeltaTime() : 0;
}

float Time_get_fixedDeltaTime()
{
    const TimeManager* t = TimeManagerInstance();
    return t != nullptr ? t->GetFixedDeltaTime() : 0;
}

float Time_get_maximumDeltaTime()
{
    const TimeManager* t = TimeManagerInstance();
    return t != nullptr ? t->GetMaximumDeltaTime() : 0;
}

float Time_get_smoothDeltaTime()
{
    const TimeManager* t = TimeManagerInstance();
    return t != nullptr ? t->GetSmoothDeltaTime() : 0;
}

// Without a manager the scale reads 0 and not 1, which a script cannot tell from a scale that was
// set to 0.
float Time_get_timeScale()
{
    const TimeManager* t = TimeManagerInstance();
    return t != nullptr ? t->GetTimeScale() : 0;
}

float Time_get_realtimeSinceStartup()
{
    const TimeManager* t = TimeManagerInstance();
    return t != nullptr ? (float)t->RealtimeSinceStartup() : 0;
}

int Time_get_frameCount()
{
    const TimeManager* t = TimeManagerInstance();
    return t != nullptr ? t->GetFrameCount() : 0;
}

int Time_get_renderedFrameCount()
{
    const TimeManager* t = TimeManagerInstance();
    return t != nullptr ? t->GetRenderedFrameCount() : 0;
}

int Time_get_captureFramerate()
{
    const TimeManager* t = TimeManagerInstance();
    return t != nullptr ? t->GetCaptureFramerate() : 0;
}

// The value is handed on as the script gave it: no range is tested here, so any limit is up to
// SetFixedDeltaTime. A value written without a manager is dropped, not kept for later, and the
// getter goes on giving 0.
void Time_set_fixedDeltaTime(float value)
{
    if (TimeManager* manager = TimeManagerInstance())
        manager->SetFixedDeltaTime(value);
}

void Time_set_maximumDeltaTime(float value)
{
    if (TimeManager* manager = TimeManagerInstance())
        manager->SetMaximumDeltaTime(value);
}

void Time_set_timeScale(float value)
{
    if (TimeManager* manager = TimeManagerInstance())
        manager->SetTimeScale(value);
}

void Time_set_captureFramerate(int value)
{
    if (TimeManager* manager = TimeManagerInstance())
        manager->SetCaptureFramerate(value);
}

// Pairs each managed method name with the function that serves it. The names are plain strings, so
// the compiler does not notice a misspelt one, and parameter and return types have to agree with
// the managed declaration. A new property needs its function and a row here, two rows if it can be
// written.
const InternalCallRow kTimeRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.Time::get_time", Time_get_time),
    INTERNAL_CALL_ROW("QortaEngine.Time::get_timeSinceLevelLoad", Time_get_timeSinceLevelLoad),
    INTERNAL_CALL_ROW("QortaEngine.Time::get_deltaTime", Time_get_deltaTime),
    INTERNAL_CALL_ROW("QortaEngine.Time::get_fixedTime", Time_get_fixedTime),
    INTERNAL_CALL_ROW("QortaEngine.Time::get_unscaledTime", Time_get_unscaledTime),
    INTERNAL_CALL_ROW("QortaEngine.Time::get_unscaledDeltaTime", Time_get_unscaledDeltaTime),
    INTERNAL_CALL_ROW("QortaEngine.Time::get_fixedDeltaTime", Time_get_fixedDeltaTime),
    INTERNAL_CALL_ROW("QortaEngine.Time::set_fixedDeltaTime", Time_set_fixedDeltaTime),
    INTERNAL_CALL_ROW("QortaEngine.Time::get_maximumDeltaTime", Time_get_maximumDeltaTime),
    INTERNAL_CALL_ROW("QortaEngine.Time::set_maximumDeltaTime", Time_set_maximumDeltaTime),
    INTERNAL_CALL_ROW("QortaEngine.Time::get_smoothDeltaTime", Time_get_smoothDeltaTime),
    INTERNAL_CALL_ROW("QortaEngine.Time::get_timeScale", Time_get_timeScale),
    INTERNAL_CALL_ROW("QortaEngine.Time::set_timeScale", Time_set_timeScale),
    INTERNAL_CALL_ROW("QortaEngine.Time::get_frameCount", Time_get_frameCount),
    INTERNAL_CALL_ROW("QortaEngine.Time::get_renderedFrameCount", Time_get_renderedFrameCount),
    INTERNAL_CALL_ROW("QortaEngine.Time::get_realtimeSinceStartup", Time_get_realtimeSinceStartup),
    INTERNAL_CALL_ROW("QortaEngine.Time::get_captureFramerate", Time_get_captureFramerate),
    INTERNAL_CALL_ROW("QortaEngine.Time::set_captureFramerate", Time_set_captureFramerate),
};
} // namespace

// Stands outside the unnamed namespace because other code has to link to it; the functions and the
// table stay local and are reached through the group.
InternalCallGroup TimeBindingRows() { return MakeInternalCallGroup(kTimeRows); }
