// TimeManager: the engine's clock. It advances the variable-step game time
// once per frame, lets the fixed steps follow it, and keeps the time scale,
// the frame counters and real time since start-up.
#pragma once

#include "runtime/scene/managers/GameManager.h"
#include "runtime/scene/transfer/TransferPasses.h"

enum : ClassID
{
    kClassTimeManager = 5,
};

// One time line.
struct TimeHolder
{
    double m_CurTime;
    double m_LastTime;
    float m_DeltaTime;
    float m_SmoothDeltaTime;
    float m_SmoothingWeight; // 0 after a reset, tends to 1
    float m_InvDeltaTime;
};

class TimeManager : public GlobalGameManager
{
public:
    TimeManager(MemoryLabel label, int creationMode);
    int DynamicClassID() const override { return kClassTimeManager; }
    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;

    // One frame: advances the dynamic time.
    virtual void Update();
    // True when one more fixed step is to run now; switches the active time line.
    bool StepFixedTime();

    void ResetState();
    void SetTime(double time);
    void SetFixedDeltaTime(float value);
    void SetMaximumDeltaTime(float value);
    void SetTimeScale(float value);
    void DidLoadLevel();
    void MarkPauseChanged();
    double RealtimeSinceStartup() const;

    // Everything that asks for "the" time reads the active line: the fixed
    // line while a fixed step runs, the dynamic line otherwise.
    const TimeHolder& GetActiveTime() const { return m_ActiveTime; }
    double GetCurTime() const { return m_ActiveTime.m_CurTime; }
    float GetDeltaTime() const { return m_ActiveTime.m_DeltaTime; }
    float GetInvDeltaTime() const { return m_ActiveTime.m_InvDeltaTime; }
    float GetSmoothDeltaTime() const { return m_ActiveTime.m_SmoothDeltaTime; }
    double GetTimeSinceLevelLoad() const { return m_ActiveTime.m_CurTime + m_LevelLoadOffset; }
    const TimeHolder& GetFixedTimeLine() const { return m_FixedTime; }
    const TimeHolder& GetDynamicTimeLine() const { return m_DynamicTime; }
    double GetFixedTime() const { return m_FixedTime.m_CurTime; }
    float GetFixedDeltaTime() const { return m_FixedTime.m_DeltaTime; }
    float GetMaximumDeltaTime() const { return m_MaximumTimestep; }
    float GetTimeScale() const { return m_TimeScale; }
    int GetFrameCount() const { return m_FrameCount; }
    int GetRenderedFrameCount() const { return m_RenderedFrameCount; }
    int GetCaptureFramerate() const { return m_CaptureFramerate; }
    // Stored unchecked: 0 or less switches capture off.
    void SetCaptureFramerate(int rate) { m_CaptureFramerate = rate; }
    double GetUnscaledTime() const { return m_UnscaledTime; }
    double GetUnscaledDeltaTime() const { return m_UnscaledDeltaTime; }
    bool IsInFixedStep() const { return m_InFixedStep; }

    static void RegisterClass();

    QORTA_DECLARE_OBJECT_SERIALIZE(TimeManager)

private:
    void SmoothDynamicTime();
    double ReadClock() const;

    TimeHolder m_FixedTime;
    TimeHolder m_DynamicTime;
    TimeHolder m_ActiveTime;
    bool m_FirstFrameAfterReset;
    bool m_FirstFrameAfterPause;
    bool m_FirstFixedFrameAfterReset;
    int m_FrameCount;
    int m_RenderedFrameCount;
    int m_CaptureFramerate;
    double m_ZeroTime;
    double m_RealZeroTime;
    double m_LevelLoadOffset;
    double m_UnscaledTime;
    double m_UnscaledDeltaTime;
    bool m_InFixedStep;
    float m_TimeScale;
    float m_MaximumTimestep;
};

// The manager of the global manager table, or null before it exists.
TimeManager* TimeManagerInstance();
void RegisterClass_TimeManager();

// 1/d when d > 0.00001, else 1.
float SafeInverseDelta(float d);

// Where real time comes from: MonotonicSeconds unless a test sets another
// clock; null restores it.
typedef double (*RealtimeClockFunction)();
void SetTimeManagerClock(RealtimeClockFunction clock);

// The stored fields, in order, each a 4-byte float.
template<class TransferFunction>
void TimeManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(m_FixedTime.m_DeltaTime, "Fixed Timestep", kMetaFlag800);
    transfer.Transfer(m_MaximumTimestep, "Maximum Allowed Timestep", kMetaFlag800);
    transfer.Transfer(m_TimeScale, "m_TimeScale", kMetaFlag800);
}
