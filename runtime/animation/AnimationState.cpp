// AnimationState: initialisation, time wrapping, fades, stops and the
// per-update advance with its event segments per wrap mode.
#include "runtime/animation/AnimationState.h"

#include "runtime/animation/AnimationEvents.h"
#include "runtime/core/log/EndlessValueRefusal.h"
#include "runtime/core/log/Log.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/Object.h"
#include "runtime/scene/time/TimeManager.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <cmath>
#include <limits>
#include <mutex>
#include <unordered_set>

namespace
{
// Keeps two clocks for a state: m_Time, which runs on without limit, and m_WrappedTime, its place
// in the clip's range under the wrap mode. UpdateAnimation advances the running time, fires the
// events passed over, stores the new wrapped time and then works the fades, which may stop the
// state. Methods that set the time raise m_TimeWrites, so the advance can tell that a handler took
// the time over. Speed changes and jumps mark the event cursor for a new search. A clip reaches
// its states through the list node each of them holds.
const float kStateInfinity = std::numeric_limits<float>::infinity();

int SignOf(float value) { return value > 0.0f ? 1 : (value < 0.0f ? -1 : 0); }

// The ping-pong cycle a running time lies in; 0 for an empty range.
double PingPongCycle(double time, float start, float length)
{
    // floor keeps negative times in order: with start 0 and length 2, time 5 is in cycle 2 and
    // time -1 in cycle -1.
    return length > 0.0f ? std::floor((time - start) / length) : 0.0;
}

// fabs is needed because fmod keeps the sign: cycle -1 would give -1 and not count as odd.
bool IsOdd(double cycle) { return std::fmod(std::fabs(cycle), 2.0) == 1.0; }
} // namespace

// Times from start up to but not including stop come back unchanged in every mode; the modes
// differ only outside that range.
float WrapAnimationTime(double time, float start, float stop, int wrapMode)
{
    if (time >= start && time < stop)
        return (float)time;
    const double length = (double)stop - (double)start;
    switch (wrapMode)
    {
    case kWrapModeOnce:
    case kWrapModeClampForever:
        // Clamps to the nearer end: for a range 1 to 3, 3.5 gives 3 and 0 gives 1.
        return time >= stop ? stop : start;
    case kWrapModeLoop:
    {
        // An empty range has nowhere to loop: it stays at its start.
        if (!(length > 0.0))
            return start;
        const double local = time - start;
        // floor also brings times before the start into the range: for 1 to 3, time 6 gives 1 + (5
        // - 4) = 2 and time 0 gives 1 + (-1 + 2) = 2.
        return (float)(start + (local - length * std::floor(local / length)));
    }
    case kWrapModePingPong:
    {
        if (!(length > 0.0))
            return start;
        const double local = time - start;
        // Folds a period of twice the length into a rise and a fall: for 0 to 2, time 3 gives 2 -
        // |3 - 0 - 2| = 1, on the way down.
        return (float)(start + (length - std::fabs(local - 2.0 * length * std::floor(local / (2.0 * length)) - length)));
    }
    default:
        // Other modes, the default one among them, are not limited to the range.
        return (float)time;
    }
}

double CurrentAnimationTime()
{
    TimeManager* time = TimeManagerInstance();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

namespace
{
// Every live state; states may be made and freed off the main thread (a load).
std::mutex gLiveStatesMutex;
std::unordered_set<const void*>& LiveStates()
{
    // Allocated once and never freed, so states destroyed late during program exit still find the
    // set.
    static std::unordered_set<const void*>* states = new std::unordered_set<const void*>();
    return *states;
}
} // namespace

AnimationState::AnimationState()
{
    // Lets OnClipChanged get from a node in the clip's list back to its state.
    m_ClipNode.state = this;
    std::lock_guard<std::mutex> lock(gLiveStatesMutex);
    LiveStates().insert(this);
}

// Only compares the address and never reads through it, so a stale pointer may be passed. The lock
// is released on return, so the answer describes that moment only.
bool AnimationState::IsLive(const void* address)
{
    if (address == nullptr)
        return false;
    std::lock_guard<std::mutex> lock(gLiveStatesMutex);
    return LiveStates().count(address) != 0;
}

AnimationState::~AnimationState()
{
    {
        std::lock_guard<std::mutex> lock(gLiveStatesMutex);
        // Taken out first, so IsLive denies this state before its members are torn down.
        LiveStates().erase(this);
    }
    // Scripts' refusals are remembered by the state's address: a new state
    // there must be told afresh.
    ForgetRefusalsOf(this);
    m_Clip = nullptr;
    m_MixingTransforms.clear();
    ReleaseCurves();
    // Without this the clip's list would keep a node inside freed memory.
    m_ClipNode.Unlink();
    if (m_ScriptHandle != 0)
    {
        // The wrapper keeps the record's address in its first field: cleared,
        // later script access to it fails instead of reaching freed memory.
        if (MonoObject* wrapper = ScriptGCHandleTarget(m_ScriptHandle))
            *reinterpret_cast<void**>(reinterpret_cast<char*>(wrapper) + sizeof(void*) * 2) = nullptr;
        ScriptGCHandleFree(m_ScriptHandle);
        m_ScriptHandle = 0;
    }
}

// A state has a single node and so is in one clip's list at most; it leaves the old list before
// joining the new one. Null just takes it out.
void AnimationState::LinkToClip(AnimationClip* clip)
{
    m_ClipNode.Unlink();
    if (clip != nullptr)
        clip->GetAnimationStates().PushBack(m_ClipNode);
}

// Caches the clip's range and whether it has events, so an advance need not ask the clip.
// OnClipChanged calls it again when the clip changes; without a clip the old values stay.
void AnimationState::ReadRangeFromClip()
{
    if (m_Clip == nullptr)
        return;
    const std::pair<float, float> range = m_Clip->GetRange();
    m_RangeStart = range.first;
    m_RangeStop = range.second;
    m_ClipHasEvents = m_Clip->HasEvents();
}

// The range is read and the speed set before SetWrapMode, which wraps the time into that range and
// derives the stop time from both. With a null clip the name, range and list link are left as they
// were.
void AnimationState::Init(const char* name, AnimationClip* clip, double currentTime, int wrapMode, bool isClone)
{
    m_Clip = clip;
    m_IsClone = isClone;
    if (clip != nullptr)
    {
        ReadRangeFromClip();
        LinkToClip(clip);
        m_Name = name != nullptr ? name : "";
    }
    m_BlendMode = kAnimationBlend;
    m_Weight = 0.0f;
    m_EndFadeLength = 0.0f;
    m_EventCursor = -1;
    m_Time = 0.0;
    m_LastUpdateTime = currentTime;
    m_Layer = 0;
    m_Speed = 1.0f;
    m_EffectiveSpeed = 1.0f;
    m_Enabled = m_Fading = m_StopWhenFaded = m_AutoDestroy = m_EndFadeStarted = m_DestroyPending = false;
    SetWrapMode(wrapMode);
    m_Time = 0.0;
    m_WrappedTime = WrapAnimationTime(0.0, m_RangeStart, m_RangeStop, m_WrapMode);
    m_CursorState = kEventCursorSearchNeeded;
    m_DirtyBits = kAnimationRebindDirty | kAnimationSortDirty;
    ++m_TimeWrites;
}

// Takes running time, which may lie outside the range. The cursor no longer fits the new time, so
// the next firing searches for its event again.
void AnimationState::SetTime(float time)
{
    m_Time = time;
    m_WrappedTime = WrapAnimationTime(time, m_RangeStart, m_RangeStop, m_WrapMode);
    m_CursorState = kEventCursorSearchNeeded;
    ++m_TimeWrites;
}

void AnimationState::SetEnabled(bool enabled)
{
    // Restarts the clock only on the change from disabled to enabled, so time spent disabled is
    // not played. Enabled at 15 after a pause since 10, an update at 15.1 advances by 0.1 and not
    // 5.1.
    if (enabled && !m_Enabled)
        m_LastUpdateTime = CurrentAnimationTime();
    m_Enabled = enabled;
}

// Keeps the running time and only wraps it anew. Counting as a time write, it stops an advance in
// progress from storing a wrapped time worked out for the old mode.
void AnimationState::SetWrapMode(int mode)
{
    m_WrapMode = mode;
    m_WrappedTime = WrapAnimationTime((float)m_Time, m_RangeStart, m_RangeStop, m_WrapMode);
    ++m_TimeWrites;
    RecomputeStopTime();
}

// The end the state plays towards: the range's stop, or its start for negative speed. Speed 0
// counts as forward. Other modes get an infinite value because they never end by themselves.
void AnimationState::RecomputeStopTime()
{
    if (m_WrapMode == kWrapModeDefault || m_WrapMode == kWrapModeOnce)
        m_StopTime = m_Speed >= 0.0f ? m_RangeStop : m_RangeStart;
    else
        m_StopTime = m_Speed >= 0.0f ? kStateInfinity : -kStateInfinity;
}

void AnimationState::SetSpeed(float speed)
{
    if (m_CursorState != kEventCursorParked)
    {
        // The cursor names the next event in the old direction, which is wrong after a turn. Zero
        // counts as a separate sign, so halting and resuming also search anew.
        if (SignOf(speed) != SignOf(m_Speed))
            m_CursorState = kEventCursorSearchNeeded;
    }
    else if (speed != 0.0f)
    {
        // Leaving the park: one event on in the new direction, so the event
        // fired at the turn does not fire again.
        bool forward = speed > 0.0f;
        const float length = m_RangeStop - m_RangeStart;
        // In odd ping-pong cycles wrapped time falls while running time rises, so the cursor must
        // step the other way. For a range 0 to 2 at time 3, the cycle is 1 and a positive speed
        // steps to the previous event.
        if (m_WrapMode == kWrapModePingPong && IsOdd(PingPongCycle(m_Time, m_RangeStart, length)))
            forward = !forward;
        m_EventCursor += forward ? 1 : -1;
        m_CursorState = kEventCursorValid;
    }
    // Both are set: the advance moves by the effective speed, while the stop time and end fade go
    // by m_Speed.
    m_Speed = m_EffectiveSpeed = speed;
    RecomputeStopTime();
}

void AnimationState::SetLayer(int layer)
{
    m_Layer = layer;
    m_DirtyBits |= kAnimationSortDirty;
}

// Sets a fade up; UpdateFading moves the weight. From 0.2 to 1 over 0.4 seconds the rate is 2 per
// second. Lengths up to 0.001 get a very steep rate instead of a division by a tiny number.
void AnimationState::FadeTo(float target, float length, bool stopWhenFaded)
{
    const float rate = length > 0.001f ? (target - m_Weight) / length : (target - m_Weight) * 100000.0f;
    // A running fade to the same target keeps its speed if that is faster, so repeated requests do
    // not slow it down.
    if (!(m_Fading && std::fabs(m_FadeTarget - target) < 0.0001f && std::fabs(m_FadeSpeed) > std::fabs(rate)))
        m_FadeSpeed = rate;
    // With the weight already at the target the rate is 0 and the strict comparisons in
    // UpdateFading would never see the fade end, nor stop the state. The large speed makes the
    // next step overshoot and finish.
    if (std::fabs(m_FadeSpeed) < 0.0001f)
        m_FadeSpeed = 100000.0f;
    m_FadeTarget = target;
    m_Fading = true;
    m_StopWhenFaded = stopWhenFaded;
    m_EndFadeStarted = false;
}

// Also drops a fade in progress, which would otherwise pull the weight away again on the next
// update.
void AnimationState::SetWeightImmediate(float weight, bool stopWhenFaded)
{
    m_Weight = weight;
    m_Fading = false;
    m_EndFadeStarted = false;
    m_StopWhenFaded = stopWhenFaded;
}

// Returns true only when the finished fade also stopped the state; a fade that ends without a stop
// returns false.
bool AnimationState::UpdateFading(float deltaTime, bool immediate)
{
    m_Weight += deltaTime * m_FadeSpeed;
    // Complete once the weight has passed the target in the fade's direction: from 0.9 at speed 2,
    // a step of 0.1 gives 1.1, which is past 1 and is set back to exactly 1.
    const bool complete = immediate || (m_FadeSpeed > 0.0f && m_Weight > m_FadeTarget) ||
                          (m_FadeSpeed <= 0.0f && m_Weight < m_FadeTarget);
    if (!complete)
        return false;
    m_Weight = m_FadeTarget;
    m_Fading = false;
    m_EndFadeStarted = false;
    if (!m_StopWhenFaded)
        return false;
    // Must be read before Stop, which rewinds the wrapped time.
    m_TimeAtStop = m_WrappedTime;
    Stop();
    return true;
}

void AnimationState::Stop()
{
    // Tested before m_Enabled is cleared, so only a state that was running is marked. The state is
    // not deleted here; the flag just records that it is due.
    if (m_Enabled && m_AutoDestroy)
        m_DestroyPending = true;
    m_Enabled = false;
    m_Time = 0.0;
    // Time 0 is wrapped too because the range need not contain it: a range 1 to 3 played once
    // rewinds to 1.
    m_WrappedTime = WrapAnimationTime(0.0, m_RangeStart, m_RangeStop, m_WrapMode);
    m_Fading = false;
    m_StopWhenFaded = false;
    m_CursorState = kEventCursorSearchNeeded;
    ++m_TimeWrites;
}

// Splits the advance where wrapped time jumps or turns and fires each leg in its own direction.
// The second leg runs only if the first returned true, since false means a handler has redirected
// the state. At most two legs are walked, however long the step.
void AnimationState::FireEventsOfAdvance(Animation* owner, float oldWrapped, double oldTime, float newWrapped,
                                         bool insideLoop, bool pastEnd)
{
    const float start = m_RangeStart;
    const float stop = m_RangeStop;
    const float length = stop - start;
    const double time = m_Time;
    const bool forward = m_EffectiveSpeed >= 0.0f;
    switch (m_WrapMode)
    {
    case kWrapModeDefault:
        FireAnimationEvents(*this, newWrapped, forward, owner, start, start, false);
        break;
    case kWrapModeOnce:
    case kWrapModeClampForever:
        FireAnimationEvents(*this, (float)time, forward, owner, start, start, false);
        break;
    case kWrapModeLoop:
        if (insideLoop)
        {
            // The reference is the running time at which this pass began: at running time 4.5 and
            // wrapped 0.5 in a range 0 to 2 it is 4.
            FireAnimationEvents(*this, newWrapped, forward, owner, start, time - (newWrapped - start), false);
        }
        else if (pastEnd)
        {
            // Start of the pass just finished. For a range 0 to 2 and a step to 2.5, wrapped is
            // 0.5 and turn is 0; the second leg's pass begins at turn + length = 2.
            const double turn = time - (newWrapped - start) - length;
            if (FireAnimationEvents(*this, stop, forward, owner, start, turn, false))
            {
                SetEventCursor(0, kEventCursorValid);
                FireAnimationEvents(*this, newWrapped, forward, owner, start, turn + length, false);
            }
        }
        else
        {
            // Running backward over the start, this is the moment of the jump: for a range 0 to 2
            // and a step from 2.5 to 1.5, turn is 1.5 + 0.5 = 2.
            const double turn = time + (stop - newWrapped);
            if (FireAnimationEvents(*this, start, forward, owner, start, turn, false))
            {
                // The clip is looked at again because handlers of the first leg may have changed
                // its events or taken it away.
                const int last = m_Clip != nullptr ? (int)m_Clip->GetEvents().size() - 1 : -1;
                SetEventCursor(last, kEventCursorValid);
                FireAnimationEvents(*this, newWrapped, forward, owner, start, turn - length, false);
            }
        }
        break;
    case kWrapModePingPong:
    {
        (void)oldWrapped;
        const double oldCycle = PingPongCycle(oldTime, start, length);
        const double newCycle = PingPongCycle(time, start, length);
        const bool speedForward = m_EffectiveSpeed >= 0.0f;
        // Within one cycle wrapped time does not turn, so a single leg is enough; an odd cycle
        // inverts its direction.
        if (oldCycle == newCycle)
        {
            FireAnimationEvents(*this, newWrapped, speedForward != IsOdd(newCycle), owner, start,
                                time - (newWrapped - start), false);
            break;
        }
        // The direction after the turn. True means that wrapped time fell to the start and now
        // rises; otherwise it rose to the stop and now falls.
        const bool runsUpwards = speedForward != IsOdd(newCycle);
        if (runsUpwards)
        {
            // Running time of the turn at the start, for a range 0 to 2: 4.5 going forward with
            // wrapped 0.5 gives 4, and 3.5 going backward with wrapped 0.5 gives 4 as well.
            const double turn = speedForward ? time - (newWrapped - start) : time + (newWrapped - start);
            if (FireAnimationEvents(*this, start, false, owner, start, turn, speedForward))
            {
                const AnimationEvents* events = m_Clip != nullptr ? &m_Clip->GetEvents() : nullptr;
                // The first leg includes its end, so a first event exactly at the start has been
                // fired already and the way up begins after it.
                const bool firstAtStart = events != nullptr && !events->empty() && events->front().time == start;
                SetEventCursor(firstAtStart ? 1 : 0, kEventCursorValid);
                FireAnimationEvents(*this, newWrapped, true, owner, stop, turn, !speedForward);
            }
        }
        else
        {
            // Running time of the turn at the stop: in a range 0 to 2, a step forward to 2.5 has
            // wrapped 1.5 and turns at 2.5 - 0.5 = 2.
            const double turn = speedForward ? time - (stop - newWrapped) : time + (stop - newWrapped);
            if (FireAnimationEvents(*this, stop, true, owner, stop, turn, !speedForward))
            {
                const AnimationEvents* events = m_Clip != nullptr ? &m_Clip->GetEvents() : nullptr;
                int cursor = events != nullptr ? (int)events->size() - 1 : -1;
                // As at the start, a last event exactly at the stop belongs to the leg that
                // reached it and is passed over on the way down.
                if (cursor >= 0 && (*events)[cursor].time == stop)
                    --cursor;
                SetEventCursor(cursor, kEventCursorValid);
                FireAnimationEvents(*this, newWrapped, false, owner, start, turn, speedForward);
            }
        }
        break;
    }
    default:
        break;
    }
}

// Advances the state to now and returns true when a fade that finished here stopped it. At
// effective speed 0 no time passes and no events fire, yet fades still run on real time.
bool AnimationState::UpdateAnimation(double now, Animation* owner)
{
    // Subtracted in double and narrowed afterwards, so small steps stay exact when the clock has
    // grown large.
    const float deltaTime = (float)(now - m_LastUpdateTime);
    m_LastUpdateTime = now;
    const float delta = deltaTime * m_EffectiveSpeed;
    bool stopped = false;
    if (delta != 0.0f)
    {
        const double oldTime = m_Time;
        const float oldWrapped = m_WrappedTime;
        // Running time moves before the events fire, wrapped time only after: the event search
        // needs the old wrapped time as its starting point.
        m_Time += delta;
        float newWrapped = oldWrapped;
        bool knownMode = true;
        bool insideLoop = false;
        bool pastEnd = false;
        switch (m_WrapMode)
        {
        case kWrapModeDefault:
            newWrapped = oldWrapped + delta;
            break;
        case kWrapModeOnce:
        case kWrapModeClampForever:
            newWrapped = (float)std::min(std::max(m_Time, (double)m_RangeStart), (double)m_RangeStop);
            break;
        case kWrapModeLoop:
        {
            // Measured from the old wrapped time to learn which end was crossed: 1.8 plus 0.5 in a
            // range 0 to 2 is 2.3, past the end, and wraps to 0.3.
            const float moved = oldWrapped + delta;
            insideLoop = moved >= m_RangeStart && moved < m_RangeStop;
            pastEnd = moved >= m_RangeStop;
            newWrapped = insideLoop ? moved : WrapAnimationTime(m_Time, m_RangeStart, m_RangeStop, m_WrapMode);
            break;
        }
        case kWrapModePingPong:
            newWrapped = WrapAnimationTime((float)m_Time, m_RangeStart, m_RangeStop, m_WrapMode);
            break;
        default:
            // An unknown mode still moves the time, but fires no events.
            LogString(kLogModeError, "Unknown wrapMode");
            knownMode = false;
            newWrapped = oldWrapped + delta;
            break;
        }
        const uint32_t writesBefore = m_TimeWrites;
        if (knownMode && m_ClipHasEvents && m_Clip != nullptr)
            FireEventsOfAdvance(owner, oldWrapped, oldTime, newWrapped, insideLoop, pastEnd);
        // If a handler set the time, stopped the state or changed its wrap mode, the count differs
        // and its wrapped time must not be overwritten.
        if (m_TimeWrites == writesBefore)
            m_WrappedTime = newWrapped;
    }

    if (!m_EndFadeStarted && (m_WrapMode == kWrapModeDefault || m_WrapMode == kWrapModeOnce))
    {
        // How far the time has gone into the closing fade, which begins m_EndFadeLength before the
        // stop time: with stop 2, fade length 0.5 and time 1.7 it is 0.2. Backward play mirrors
        // this at the range's start.
        const double over = m_Speed >= 0.0f ? m_Time - ((double)m_StopTime - m_EndFadeLength)
                                            : ((double)m_StopTime + m_EndFadeLength) - m_Time;
        if (over > 0.0)
        {
            FadeTo(0.0f, m_EndFadeLength, true);
            // Set after FadeTo, which clears the flag; in the other order the closing fade would
            // be started again on each update.
            m_EndFadeStarted = true;
            // Applies the part of the fade that is already due: from weight 1 at rate -2, 0.2
            // leaves 0.6. With length 0 completion is forced, since a tiny overshoot such as
            // 0.000001 at rate -100000 would take off only 0.1.
            stopped = UpdateFading((float)over, m_EndFadeLength == 0.0f);
        }
    }
    if (m_Fading)
        stopped = UpdateFading(deltaTime, false) || stopped;
    return stopped;
}

// Remembers the transform by instance ID, not by pointer, so the entry does not dangle if the
// transform is destroyed.
void AnimationState::AddMixingTransform(Transform& transform, bool recursive)
{
    m_MixingTransforms.emplace(transform.GetInstanceID(), recursive);
    m_DirtyBits |= kAnimationRebindDirty;
}

void AnimationState::RemoveMixingTransform(Transform& transform)
{
    if (m_MixingTransforms.erase(transform.GetInstanceID()) == 0)
        LogStringFormat(kLogModeError, 0,
                        "RemoveMixingTransform couldn't find transform '%s' in a list of mixing transforms. You can "
                        "only remove transforms that have been added through AddMixingTransform",
                        transform.GetObjectName());
    m_DirtyBits |= kAnimationRebindDirty;
}

// With no mixing transforms the state animates everything. Otherwise one matching entry is enough:
// the transform itself, or for a recursive entry also anything below it.
bool AnimationState::ShouldMixTransform(Transform& transform) const
{
    if (m_MixingTransforms.empty())
        return true;
    for (const auto& entry : m_MixingTransforms)
    {
        if (entry.second)
        {
            // An ID that no longer resolves gives null and simply matches nothing.
            Transform* mixing = dynamic_cast<Transform*>(Object::InstanceIDToObjectNoLock(entry.first));
            if (mixing != nullptr && transform.IsDescendantOrSelfOf(mixing))
                return true;
        }
        else if (entry.first == transform.GetInstanceID())
        {
            return true;
        }
    }
    return false;
}

// Drops the old curves, then builds count default ones in a block this state owns; the caller gets
// it to fill in. A count of 0 leaves no block and returns null.
StateCurve* AnimationState::AllocateCurves(int count)
{
    ReleaseCurves();
    if (count > 0)
    {
        m_Curves = static_cast<StateCurve*>(LabelAlloc(sizeof(StateCurve) * count, kMemAnimation, 16, __FILE__, __LINE__));
        for (int i = 0; i < count; ++i)
            new (&m_Curves[i]) StateCurve();
    }
    m_CurveCount = count;
    m_OwnsCurves = count > 0;
    return m_Curves;
}

// Borrows the source's block without copying: it is valid only until the source releases or
// reallocates its curves.
void AnimationState::ShareCurves(const AnimationState& source)
{
    ReleaseCurves();
    m_Curves = source.m_Curves;
    m_CurveCount = source.m_CurveCount;
    m_OwnsCurves = false;
}

void AnimationState::ReleaseCurves()
{
    // Only the owner frees, so a borrowed block is merely forgotten. The fields are cleared below,
    // which makes a repeated call harmless.
    if (m_OwnsCurves && m_Curves != nullptr)
        LabelFree(m_Curves, kMemAnimation);
    m_Curves = nullptr;
    m_CurveCount = 0;
    m_OwnsCurves = false;
}

// With a clip, its content has changed and each state reads the range again and rebinds. With
// null, the states lose their clip and are taken off the list.
void AnimationState::OnClipChanged(AnimationClip* clip, ClipStateList& states)
{
    if (clip != nullptr)
    {
        for (ClipStateListNode* node = states.First(); node != states.End(); node = node->next)
        {
            node->state->ReadRangeFromClip();
            node->state->m_DirtyBits |= kAnimationRebindDirty;
        }
        return;
    }
    for (ClipStateListNode* node = states.First(); node != states.End(); node = node->next)
    {
        node->state->m_Clip = nullptr;
        node->state->m_ClipHasEvents = false;
        node->state->m_DirtyBits |= kAnimationRebindDirty;
    }
    // Unlinked after the walk, not during it, because the loop still needs each node's next
    // pointer.
    states.UnlinkAll();
}
