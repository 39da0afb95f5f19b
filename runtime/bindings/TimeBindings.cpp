// The internal calls of the managed Time class over the engine's time manager.
// Before the time manager exists (a host that runs no player loop) reads give
// 0 and writes do nothing.
#include "runtime/bindings/InternalCallTable.h"

#include "runtime/scene/time/TimeManager.h"

namespace
{
float Time_get_time()
{
    const TimeManager* t = TimeManagerInstance();
    return t != nullptr ? (float)t->GetCurTime() : 0;
}

float Time_get_timeSinceLevelLoad()
{
    const TimeManager* t = TimeManagerInstance();
    return t != nullptr ? (float)t->GetTimeSinceLevelLoad() : 0;
}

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

const InternalCallRow kTimeRows[] = {
    {"QortaEngine.Time::get_time", (const void*)Time_get_time},
    {"QortaEngine.Time::get_timeSinceLevelLoad", (const void*)Time_get_timeSinceLevelLoad},
    {"QortaEngine.Time::get_deltaTime", (const void*)Time_get_deltaTime},
    {"QortaEngine.Time::get_fixedTime", (const void*)Time_get_fixedTime},
    {"QortaEngine.Time::get_unscaledTime", (const void*)Time_get_unscaledTime},
    {"QortaEngine.Time::get_unscaledDeltaTime", (const void*)Time_get_unscaledDeltaTime},
    {"QortaEngine.Time::get_fixedDeltaTime", (const void*)Time_get_fixedDeltaTime},
    {"QortaEngine.Time::set_fixedDeltaTime", (const void*)Time_set_fixedDeltaTime},
    {"QortaEngine.Time::get_maximumDeltaTime", (const void*)Time_get_maximumDeltaTime},
    {"QortaEngine.Time::set_maximumDeltaTime", (const void*)Time_set_maximumDeltaTime},
    {"QortaEngine.Time::get_smoothDeltaTime", (const void*)Time_get_smoothDeltaTime},
    {"QortaEngine.Time::get_timeScale", (const void*)Time_get_timeScale},
    {"QortaEngine.Time::set_timeScale", (const void*)Time_set_timeScale},
    {"QortaEngine.Time::get_frameCount", (const void*)Time_get_frameCount},
    {"QortaEngine.Time::get_renderedFrameCount", (const void*)Time_get_renderedFrameCount},
    {"QortaEngine.Time::get_realtimeSinceStartup", (const void*)Time_get_realtimeSinceStartup},
    {"QortaEngine.Time::get_captureFramerate", (const void*)Time_get_captureFramerate},
    {"QortaEngine.Time::set_captureFramerate", (const void*)Time_set_captureFramerate},
};
} // namespace

InternalCallGroup TimeBindingRows() { return MakeInternalCallGroup(kTimeRows); }
