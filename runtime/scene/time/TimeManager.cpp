// TimeManager: frame advance, fixed steps, resets and the range rules of its
// three tunables.
#include "runtime/scene/time/TimeManager.h"

#include "runtime/core/log/Log.h"
#include "runtime/device/DeviceInfo.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"

#include <cmath>
#include <typeinfo>

namespace
{
const float kMinimumFixedDeltaTime = 0.0001f;
const float kMaximumFixedDeltaTime = 10.0f;
const float kDefaultFixedDeltaTime = 0.02f;
const float kDefaultMaximumTimestep = 1.0f / 3.0f;
const float kMaximumTimeScale = 100.0f;
// The nominal frame after a reset, a level load or a pause change.
const float kNominalFrameTime = 0.02f;
const float kMinimumFrameTime = 0.00001f;
const float kSmoothingFactor = 0.2f;

RealtimeClockFunction gClock = nullptr;

// Not a number cannot be placed in the range; it is taken as the fallback.
float ClampFixedDeltaTime(float value, float fallback)
{
    if (std::isnan(value))
        value = fallback;
    if (value < kMinimumFixedDeltaTime)
        return kMinimumFixedDeltaTime;
    if (value > kMaximumFixedDeltaTime)
        return kMaximumFixedDeltaTime;
    return value;
}

void ClearTimeHolder(TimeHolder& holder)
{
    holder = TimeHolder{0.0, 0.0, 0.0f, 0.0f, 0.0f, 0.0f};
}
} // namespace

float SafeInverseDelta(float d)
{
    return d > kMinimumFrameTime ? 1.0f / d : 1.0f;
}

void SetTimeManagerClock(RealtimeClockFunction clock)
{
    gClock = clock;
}

TimeManager::TimeManager(MemoryLabel label, int creationMode)
    : GlobalGameManager(label, creationMode)
    , m_InFixedStep(false)
    , m_TimeScale(1.0f)
    , m_MaximumTimestep(kDefaultMaximumTimestep)
{
    ClearTimeHolder(m_FixedTime);
    ClearTimeHolder(m_DynamicTime);
    ClearTimeHolder(m_ActiveTime);
    m_FixedTime.m_DeltaTime = kDefaultFixedDeltaTime;
    ResetState();
}

double TimeManager::ReadClock() const
{
    return gClock != nullptr ? gClock() : MonotonicSeconds();
}

void TimeManager::ResetState()
{
    m_DynamicTime.m_CurTime = 0.0;
    m_DynamicTime.m_LastTime = 0.0;
    bool running = PlayerRunningFlag();
    m_DynamicTime.m_DeltaTime = running ? kNominalFrameTime : 0.0f;
    m_DynamicTime.m_InvDeltaTime = running ? 50.0f : 0.0f;
    m_DynamicTime.m_SmoothDeltaTime = 0.0f;
    m_DynamicTime.m_SmoothingWeight = 0.0f;

    m_FixedTime.m_CurTime = 0.0;
    m_FixedTime.m_LastTime = 0.0;
    m_FixedTime.m_InvDeltaTime = 1.0f / m_FixedTime.m_DeltaTime;

    m_ActiveTime = m_DynamicTime;
    m_FirstFrameAfterReset = true;
    m_FirstFrameAfterPause = true;
    m_FirstFixedFrameAfterReset = true;
    m_FrameCount = 0;
    m_RenderedFrameCount = 0;
    m_CaptureFramerate = 0;

    m_ZeroTime = m_RealZeroTime = ReadClock();
    m_LevelLoadOffset = 0.0;
    m_UnscaledTime = 0.0;
    m_UnscaledDeltaTime = 0.0;
}

void TimeManager::SmoothDynamicTime()
{
    TimeHolder& line = m_DynamicTime;
    line.m_InvDeltaTime = SafeInverseDelta(line.m_DeltaTime);
    line.m_SmoothingWeight = line.m_SmoothingWeight * 0.8f + kSmoothingFactor;
    float newShare = kSmoothingFactor / line.m_SmoothingWeight;
    line.m_SmoothDeltaTime = line.m_DeltaTime * newShare + (1.0f - newShare) * line.m_SmoothDeltaTime;
    m_ActiveTime = m_DynamicTime;
}

void TimeManager::SetTime(double time)
{
    m_DynamicTime.m_LastTime = m_DynamicTime.m_CurTime;
    m_DynamicTime.m_CurTime = time;
    m_DynamicTime.m_DeltaTime = (float)(time - m_DynamicTime.m_LastTime);
    SmoothDynamicTime();
    // Time set other than from the real clock moves the clock's origin, so
    // the next real frame is measured from here.
    m_ZeroTime = ReadClock() - m_DynamicTime.m_CurTime;
}

void TimeManager::Update()
{
    // The counters wrap instead of overflowing after 2^31 frames.
    m_FrameCount = (int)((unsigned)m_FrameCount + 1u);
    m_RenderedFrameCount = (int)((unsigned)m_RenderedFrameCount + 1u);

    double current = m_DynamicTime.m_CurTime;
    if (m_CaptureFramerate >= 1)
    {
        float step = (float)(1.0 / m_CaptureFramerate) * m_TimeScale;
        SetTime(current + step);
        return;
    }
    if (m_FirstFrameAfterReset)
    {
        m_FirstFrameAfterReset = false;
        return;
    }
    if (m_FirstFrameAfterPause)
    {
        m_FirstFrameAfterPause = false;
        SetTime(current + m_TimeScale * kNominalFrameTime);
        // The nominal step says nothing about real frame times: smoothing starts over.
        m_ActiveTime.m_SmoothingWeight = 0.0f;
        m_DynamicTime.m_SmoothingWeight = 0.0f;
        return;
    }

    double now = ReadClock();
    double sinceReset = now - m_RealZeroTime;
    m_UnscaledDeltaTime = sinceReset - m_UnscaledTime;
    m_UnscaledTime = sinceReset;

    double elapsed = (now - m_ZeroTime) - current;
    if (elapsed > m_MaximumTimestep)
        SetTime(current + m_MaximumTimestep * m_TimeScale);
    else if (elapsed < (double)kMinimumFrameTime)
        SetTime(current + m_TimeScale * kMinimumFrameTime);
    else if (std::fabs(m_TimeScale - 1.0f) < 0.000001f)
    {
        // Game time follows real time: the origin stays put.
        m_DynamicTime.m_LastTime = current;
        m_DynamicTime.m_CurTime = now - m_ZeroTime;
        m_DynamicTime.m_DeltaTime = (float)elapsed;
        SmoothDynamicTime();
    }
    else
        SetTime(current + (float)elapsed * m_TimeScale);
}

bool TimeManager::StepFixedTime()
{
    double next = m_FixedTime.m_CurTime + (double)m_FixedTime.m_DeltaTime;
    if (next > m_DynamicTime.m_CurTime)
    {
        if (!m_FirstFixedFrameAfterReset)
        {
            m_ActiveTime = m_DynamicTime;
            m_InFixedStep = false;
            return false;
        }
        m_FixedTime.m_LastTime = m_FixedTime.m_CurTime;
    }
    else
    {
        m_FixedTime.m_LastTime = m_FixedTime.m_CurTime;
        if (!m_FirstFixedFrameAfterReset)
            m_FixedTime.m_CurTime = next;
    }
    m_ActiveTime = m_FixedTime;
    m_InFixedStep = true;
    m_FirstFixedFrameAfterReset = false;
    return true;
}

void TimeManager::SetFixedDeltaTime(float value)
{
    value = ClampFixedDeltaTime(value, m_FixedTime.m_DeltaTime);
    m_FixedTime.m_DeltaTime = value;
    m_FixedTime.m_SmoothDeltaTime = value;
    m_FixedTime.m_InvDeltaTime = 1.0f / value;
    if (m_MaximumTimestep < value)
        m_MaximumTimestep = value;
}

void TimeManager::SetMaximumDeltaTime(float value)
{
    // Not a number would lift the cap on a frame's advance: it is refused.
    if (std::isnan(value))
        return;
    m_MaximumTimestep = value < m_FixedTime.m_DeltaTime ? m_FixedTime.m_DeltaTime : value;
}

void TimeManager::SetTimeScale(float value)
{
    if (value >= 0.0f && value <= kMaximumTimeScale)
    {
        m_TimeScale = value;
        return;
    }
    EmitLogMessage("Time.timeScale is out of range. Needs to be between 0 and 100.", 0, "", 364, kLogModeError, 0, 0);
}

void TimeManager::DidLoadLevel()
{
    m_LevelLoadOffset = -m_DynamicTime.m_CurTime;
    m_FirstFrameAfterReset = true;
    m_FirstFrameAfterPause = true;
}

void TimeManager::MarkPauseChanged()
{
    m_FirstFrameAfterPause = true;
}

double TimeManager::RealtimeSinceStartup() const
{
    return ReadClock() - m_RealZeroTime;
}

void TimeManager::AwakeAfterLoad(int mode)
{
    GlobalGameManager::AwakeAfterLoad(mode);
    m_FixedTime.m_InvDeltaTime = 1.0f / m_FixedTime.m_DeltaTime;
    m_FixedTime.m_SmoothDeltaTime = m_FixedTime.m_DeltaTime;
}

// Stored values are brought into their ranges. A stored time scale or
// maximum step that is not a number would make every later time NaN, so it
// takes its default; a time scale outside 0..100 is clamped.
void TimeManager::CheckConsistency()
{
    GlobalGameManager::CheckConsistency();
    if (std::isnan(m_MaximumTimestep))
        m_MaximumTimestep = kDefaultMaximumTimestep;
    if (std::isnan(m_TimeScale))
        m_TimeScale = 1.0f;
    else if (m_TimeScale < 0.0f)
        m_TimeScale = 0.0f;
    else if (m_TimeScale > kMaximumTimeScale)
        m_TimeScale = kMaximumTimeScale;
    SetFixedDeltaTime(ClampFixedDeltaTime(m_FixedTime.m_DeltaTime, kDefaultFixedDeltaTime));
}

TimeManager* TimeManagerInstance()
{
    // Every clock read of a script passes here: the slot's usual occupant, a
    // time manager itself, is known by its type alone, without a dynamic
    // cast's walk. Test stand-ins may carry the time manager's class word, so
    // the word does not say what the slot holds.
    GameManager* manager = GlobalManagerAt(kTimeManagerSlot);
    if (manager != nullptr && typeid(*manager) == typeid(TimeManager))
        return static_cast<TimeManager*>(manager);
    return dynamic_cast<TimeManager*>(manager);
}

void TimeManager::RegisterClass()
{
    RegisterClassWithBase(kClassTimeManager, kClassGlobalGameManager, GlobalGameManager::RegisterClass, "TimeManager",
                          sizeof(TimeManager), ProduceObject<TimeManager>, false);
}

void RegisterClass_TimeManager()
{
    RegisterClassCallbacks(kClassTimeManager, TimeManager::RegisterClass, nullptr, nullptr, nullptr);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(TimeManager)
