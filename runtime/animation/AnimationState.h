// AnimationState: one playable instance of a legacy clip inside one Animation
// component: the clip, its own running and wrapped time, wrap mode, speed,
// weight with its fade, layer, blend mode, the transforms it is restricted to
// and the cursor into the clip's events. The component creates, advances and
// deletes its states; the blender reads their wrapped times and curve arrays.
#pragma once

#include "runtime/animation/AnimationClip.h"
#include "runtime/core/memory/StlAllocator.h"

#include <cstdint>
#include <map>

class Animation;
class Transform;

enum AnimationWrapMode : int
{
    kWrapModeDefault = 0,
    kWrapModeOnce = 1,
    kWrapModeLoop = 2,
    kWrapModePingPong = 4,
    kWrapModeClampForever = 8,
};

enum AnimationBlendMode : int
{
    kAnimationBlend = 0,
    kAnimationAdditive = 1,
};

// Dirty bits of states and components.
enum : int
{
    kAnimationRebindDirty = 1,
    kAnimationSortDirty = 2,
};

enum AnimationEventCursorState : uint8_t
{
    kEventCursorValid = 0,
    kEventCursorSearchNeeded = 1,
    kEventCursorExhausted = 2,
    kEventCursorParked = 3,
};

// What a curve-array entry points at; the blender only samples an entry
// whose type matches the kind its slot was bound to.
enum StateCurveType : uint8_t
{
    kStateCurveNone = 0,
    kStateCurvePosition = 1,
    kStateCurveRotation = 2,
    kStateCurveScale = 3,
    kStateCurveFloat = 4,
};

struct StateCurve
{
    // Not const: evaluation keeps a cache in the curve.
    void* curve = nullptr;
    StateCurveType type = kStateCurveNone;

    AnimationCurveVector3* Vector() const { return static_cast<AnimationCurveVector3*>(curve); }
    AnimationCurveQuaternion* Rotation() const { return static_cast<AnimationCurveQuaternion*>(curve); }
    AnimationCurve* Float() const { return static_cast<AnimationCurve*>(curve); }
};

// The time mapped into [start, stop] by the wrap mode (computed in double).
float WrapAnimationTime(double time, float start, float stop, int wrapMode);

// The animation clock: the time manager's current time, 0 without one.
double CurrentAnimationTime();

class AnimationState
{
public:
    typedef std::map<int, bool, std::less<int>, StlAllocator<std::pair<const int, bool>, kMemAnimation>> MixingTransforms;

    AnimationState();
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    // Whether the address is a state made and not yet destroyed: a managed
    // state's pointer field is a plain field a script can overwrite.
    static bool IsLive(const void* address);

    void Init(const char* name, AnimationClip* clip, double currentTime, int wrapMode, bool isClone);

    void SetTime(float time);
    double GetTime() const { return m_Time; }
    float GetWrappedTime() const { return m_WrappedTime; }
    void SetEnabled(bool enabled);
    bool GetEnabled() const { return m_Enabled; }
    void SetWrapMode(int mode);
    int GetWrapMode() const { return m_WrapMode; }
    void SetSpeed(float speed);
    float GetSpeed() const { return m_Speed; }
    // Layer synchronisation's override of the speed time advances with.
    void SetEffectiveSpeed(float speed) { m_EffectiveSpeed = speed; }
    float GetEffectiveSpeed() const { return m_EffectiveSpeed; }
    // Both speeds at once, leaving the stop time and the event cursor as they are.
    void SetSpeedFieldsOnly(float speed) { m_Speed = m_EffectiveSpeed = speed; }
    float GetWeight() const { return m_Weight; }
    void SetWeight(float weight) { m_Weight = weight; }
    int GetLayer() const { return m_Layer; }
    void SetLayer(int layer);
    int GetBlendMode() const { return m_BlendMode; }
    void SetBlendMode(int mode) { m_BlendMode = mode; }
    const EngineString& GetName() const { return m_Name; }
    void SetName(const char* name) { m_Name = name; }
    const EngineString& GetParentName() const { return m_ParentName; }
    void SetParentName(const EngineString& name) { m_ParentName = name; }
    AnimationClip* GetClip() const { return m_Clip; }
    float GetStopTime() const { return m_StopTime; }
    float GetRangeStart() const { return m_RangeStart; }
    float GetRangeStop() const { return m_RangeStop; }
    // Seen by scripts as the clip's length: the range's stop time.
    float GetLength() const { return m_RangeStop; }
    void SetEndFadeLength(float length) { m_EndFadeLength = length; }
    float GetEndFadeLength() const { return m_EndFadeLength; }
    bool IsFading() const { return m_Fading; }
    float GetFadeTarget() const { return m_FadeTarget; }
    bool GetStopWhenFaded() const { return m_StopWhenFaded; }

    void FadeTo(float target, float length, bool stopWhenFaded);
    void SetWeightImmediate(float weight, bool stopWhenFaded);
    // Moves the weight along the fade; true when a completed fade stopped the state.
    bool UpdateFading(float deltaTime, bool immediate);
    void Stop();

    // Advances time and weight to now and fires the events passed; true when
    // the state was stopped by this advance.
    bool UpdateAnimation(double now, Animation* owner);

    void AddMixingTransform(Transform& transform, bool recursive);
    void RemoveMixingTransform(Transform& transform);
    bool ShouldMixTransform(Transform& transform) const;
    const MixingTransforms& GetMixingTransforms() const { return m_MixingTransforms; }

    // Process-wide clip-changed hook: refresh range and events, or drop the clip.
    static void OnClipChanged(AnimationClip* clip, ClipStateList& states);

    // --- the component's bookkeeping
    int GetDirtyBits() const { return m_DirtyBits; }
    void SetDirtyBits(int bits) { m_DirtyBits = bits; }
    void AddDirtyBits(int bits) { m_DirtyBits |= bits; }
    bool IsAutoDestroy() const { return m_AutoDestroy; }
    void SetAutoDestroy(bool value) { m_AutoDestroy = value; }
    bool IsDestroyPending() const { return m_DestroyPending; }
    void SetDestroyPending(bool value) { m_DestroyPending = value; }
    bool IsClone() const { return m_IsClone; }
    float GetTimeAtStop() const { return m_TimeAtStop; }
    // Sampling-only overrides that the component sets and restores around
    // the final application of a stopped state.
    void SetWrappedTimeForSampling(float time) { m_WrappedTime = time; }
    void SetEnabledFlag(bool enabled) { m_Enabled = enabled; }

    // The curve array: one entry per bound slot of the component.
    const StateCurve* GetCurves() const { return m_Curves; }
    int GetCurveCount() const { return m_CurveCount; }
    bool OwnsCurves() const { return m_OwnsCurves; }
    // A new owned array of count empty entries (the old one released).
    StateCurve* AllocateCurves(int count);
    void ShareCurves(const AnimationState& source);
    void ReleaseCurves();

    // --- events
    bool ClipHasEvents() const { return m_ClipHasEvents; }
    int GetEventCursor() const { return m_EventCursor; }
    void SetEventCursor(int cursor, AnimationEventCursorState state)
    {
        m_EventCursor = cursor;
        m_CursorState = state;
    }
    AnimationEventCursorState GetCursorState() const { return m_CursorState; }
    // Changes of the time from outside the advance (setters, stops, a
    // handler's turn) count here, so the advance keeps them.
    uint32_t GetTimeWriteCount() const { return m_TimeWrites; }
    void MoveTimeForTurn(double time, float wrappedTime)
    {
        m_Time = time;
        m_WrappedTime = wrappedTime;
        ++m_TimeWrites;
    }

    // The managed wrapper's handle (0 none); deleting the state detaches it.
    uint32_t GetScriptHandle() const { return m_ScriptHandle; }
    void SetScriptHandle(uint32_t handle) { m_ScriptHandle = handle; }

private:
    void RecomputeStopTime();
    void ReadRangeFromClip();
    void LinkToClip(AnimationClip* clip);
    void FireEventsOfAdvance(Animation* owner, float oldWrapped, double oldTime, float newWrapped, bool insideLoop,
                             bool pastEnd);

    uint32_t m_ScriptHandle = 0;
    StateCurve* m_Curves = nullptr;
    int m_CurveCount = 0;
    float m_Weight = 0.0f;
    float m_WrappedTime = 0.0f;
    double m_Time = 0.0;
    double m_LastUpdateTime = 0.0;
    int m_Layer = 0;
    float m_Speed = 1.0f;
    float m_EffectiveSpeed = 1.0f;
    float m_StopTime = 0.0f;
    float m_EndFadeLength = 0.0f;
    float m_FadeTarget = 0.0f;
    bool m_Fading = false;
    bool m_Enabled = false;
    bool m_StopWhenFaded = false;
    bool m_AutoDestroy = false;
    bool m_OwnsCurves = false;
    bool m_EndFadeStarted = false;
    bool m_DestroyPending = false;
    bool m_ClipHasEvents = false;
    bool m_IsClone = false;
    AnimationEventCursorState m_CursorState = kEventCursorSearchNeeded;
    int m_EventCursor = -1;
    int m_DirtyBits = 0;
    int m_WrapMode = 0;
    int m_BlendMode = 0;
    float m_FadeSpeed = 0.0f;
    float m_TimeAtStop = 0.0f;
    uint32_t m_TimeWrites = 0;
    float m_RangeStart = 0.0f;
    float m_RangeStop = 0.0f;
    AnimationClip* m_Clip = nullptr;
    ClipStateListNode m_ClipNode;
    EngineString m_Name;
    EngineString m_ParentName;
    MixingTransforms m_MixingTransforms;
};
