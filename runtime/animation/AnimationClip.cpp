// AnimationClip: range, events, change notification, consistency repair,
// statistics and the clip-level curve editing.
#include "runtime/animation/AnimationClip.h"

#include "runtime/animation/ClipMuscleConstant.h"
#include "runtime/animation/CurveKeyEditing.h"
#include "runtime/core/log/Log.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageIdentifier.h"
#include "runtime/scripting/MonoScript.h"
#include "runtime/transfer/FieldRenameTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace
{
// Both pointers are shared by all clips. While one is null, its callers simply do nothing.
ClipChangedHook gClipChangedHook = nullptr;
AnimationEventFirer gAnimationEventFirer = nullptr;

// An unset range is stored as (infinity, -infinity). Any real time is below the first and above
// the second, so the first min and max replace both.
const float kRangeUnset = std::numeric_limits<float>::infinity();

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

bool StartsWithEither(const char* text, const char* a, const char* b) { return StartsWith(text, a) || StartsWith(text, b); }

bool IsEither(const char* text, const char* a, const char* b)
{
    return std::strcmp(text, a) == 0 || std::strcmp(text, b) == 0;
}

// Component index of the attribute's last letter among the first count of
// x, y, z, w; -1 for any other letter.
int ComponentOfAttribute(const char* attribute, int count)
{
    const size_t length = std::strlen(attribute);
    if (length == 0)
        return -1;
    const char* letter = std::strchr("xyzw", attribute[length - 1]);
    if (letter == nullptr || attribute[length - 1] == '\0')
        return -1;
    const int index = (int)(letter - "xyzw");
    // The w is accepted only for rotations, where count is 4. For a position or scale count is 3,
    // and index 3 gives -1.
    return index < count ? index : -1;
}

template<class Records>
auto FindByPath(Records& records, const char* path)
{
    // The lists are not sorted by path, so this is a plain search from the front. The caller has
    // to compare the result with end().
    return std::find_if(records.begin(), records.end(), [path](const auto& record) { return record.path == path; });
}

// Set-curve of one transform property held as a Vector3 or quaternion curve.
// False when the request stops without a change.
template<class Records>
bool SetTransformCurve(Records& records, const char* path, const char* attribute, const AnimationCurve* curve,
                       int components, const char* storedName, const char* scriptName, const char* removalError)
{
    auto found = FindByPath(records, path);
    if (curve == nullptr)
    {
        // Removal takes the whole record with all its components, so only the bare property name
        // is accepted. "localPosition" removes the curve, "localPosition.x" is reported as an
        // error and changes nothing.
        if (!IsEither(attribute, storedName, scriptName))
        {
            EngineString message = ConcatCStringAndString(removalError, EngineString(attribute));
            message += " you must remove the entire animation curve with ";
            message += storedName;
            message += ".";
            LogString(kLogModeError, message.c_str());
            return false;
        }
        // Nothing was there to remove, so the caller must not announce a change.
        if (found == records.end())
            return false;
        records.erase(found);
        return true;
    }
    if (found == records.end())
    {
        records.emplace_back();
        records.back().path = path;
        // Adding a record may move the list in memory, so the iterator is taken anew from the
        // grown list.
        found = records.end() - 1;
    }
    const int component = ComponentOfAttribute(attribute, components);
    if (component < 0)
    {
        EngineString message = ConcatCStringAndString("Can't assign curve because ", EngineString(attribute));
        message += " is not a valid Transform property.";
        LogString(kLogModeError, message.c_str());
    }
    else
        SetComponentFromCurve(*curve, component, found->curve);
    return true;
}

// Copies the ranges of one list of curve records into another.
template<class Records, class AfterExtract>
void CopyRecordsRange(const Records& source, Records& destination, float a, float b, AfterExtract afterExtract)
{
    // Records are appended and those already in the destination stay. The source is read while the
    // destination grows, so the two must not be the same list.
    for (const auto& record : source)
    {
        typename Records::value_type copy;
        // A record for which no range could be extracted is left out altogether, so no empty curve
        // reaches the destination.
        if (!ExtractRange(record.curve, copy.curve, a, b))
            continue;
        // The extracted piece holds its end values outside its range, whatever the source curve
        // did there.
        copy.curve.SetInfinityCodes(kCurveClamp, kCurveClamp);
        afterExtract(copy.curve);
        copy.path = record.path;
        destination.push_back(std::move(copy));
    }
}
} // namespace

EngineString ConcatCStringAndString(const char* prefix, const EngineString& text)
{
    const size_t prefixLength = std::strlen(prefix);
    EngineString result;
    result.reserve(prefixLength + text.size());
    result.append(prefix, prefixLength);
    result.append(text);
    return result;
}

AnimationClip::AnimationClip(MemoryLabel label, int creationMode) : Motion(label, creationMode) {}

// The states may hold pointers into the curve lists, so they are told before any list is cleared.
// The state list itself is needed for that call and is unlinked only afterwards.
AnimationClip::~AnimationClip()
{
    // The states let go of the clip first.
    CallClipChangedHook(nullptr);
    ReleaseMuscleClip();
    NotifyObjectUsers(kDidModifyMotion);
    m_Events.clear();
    m_PPtrCurves.clear();
    m_FloatCurves.clear();
    m_ScaleCurves.clear();
    m_PositionCurves.clear();
    m_RotationCurves.clear();
    m_AnimationStates.UnlinkAll();
    m_ClipAllocator.Reset();
}

// Passes the changed clip and the states linked to it. A null clip means that this one is going
// away.
void AnimationClip::CallClipChangedHook(AnimationClip* clip)
{
    if (gClipChangedHook != nullptr)
        gClipChangedHook(clip, m_AnimationStates);
}

void AnimationClip::ForgetRange() { m_CachedRange = std::make_pair(kRangeUnset, -kRangeUnset); }

// The constant lives in m_ClipAllocator, so the pointer has to go before the reset frees its
// memory. The bindings go too, so code that sets a new constant must fill them in after this call,
// not before.
void AnimationClip::ReleaseMuscleClip()
{
    m_MuscleClip = nullptr;
    m_MuscleClipSize = 0;
    m_ClipAllocator.Reset();
    m_ClipBindingConstant.genericBindings.clear_dealloc();
    m_ClipBindingConstant.pptrCurveMapping.clear_dealloc();
}

void AnimationClip::AwakeAfterLoad(int mode)
{
    Motion::AwakeAfterLoad(mode);
    // The class name in the call means that an override in a derived class is not used here.
    if (m_AnimationType < kClipTypeLegacy || m_AnimationType > kClipTypeHumanoid)
        AnimationClip::CheckConsistency();
    NotifyObjectUsers(kDidModifyMotion);
    // The curves may have been replaced by the load, so a range worked out earlier no longer
    // counts. It is dropped before the hook runs, so that a state asking for the range gets the
    // new one.
    ForgetRange();
    CallClipChangedHook(this);
}

void AnimationClip::CheckConsistency()
{
    Motion::CheckConsistency();
    // The test relies on the clip types being consecutive values from legacy to humanoid. Anything
    // outside becomes a legacy clip, and its muscle constant is dropped with the old type.
    if (m_AnimationType >= kClipTypeLegacy && m_AnimationType <= kClipTypeHumanoid)
        return;
    ReleaseMuscleClip();
    m_AnimationType = kClipTypeLegacy;
}

bool AnimationClip::IsAnimatorClip() const
{
    return m_AnimationType == kClipTypeGeneric || m_AnimationType == kClipTypeHumanoid;
}

// To be called after every edit of the curves. The muscle constant is discarded and not rebuilt
// here, and the listeners and states are told only once the old data is gone.
void AnimationClip::ClipWasModified()
{
    ReleaseMuscleClip();
    NotifyObjectUsers(kDidModifyMotion);
    ForgetRange();
    CallClipChangedHook(this);
}

// Returns the span covered by all curves and timed events and keeps it until ForgetRange. With
// curves from 0.5 to 2 and an event at 3 it is (0.5, 3).
std::pair<float, float> AnimationClip::GetRange()
{
    if (!(m_CachedRange.first == kRangeUnset && m_CachedRange.second == -kRangeUnset))
        return m_CachedRange;
    float start = kRangeUnset;
    float stop = -kRangeUnset;
    auto widen = [&start, &stop](std::pair<float, float> range) {
        start = std::min(start, range.first);
        stop = std::max(stop, range.second);
    };
    for (const QuaternionCurve& record : m_RotationCurves)
        widen(record.curve.TimeRange());
    for (const Vector3Curve& record : m_PositionCurves)
        widen(record.curve.TimeRange());
    for (const Vector3Curve& record : m_ScaleCurves)
        widen(record.curve.TimeRange());
    for (const FloatCurve& record : m_FloatCurves)
        widen(record.curve.TimeRange());
    // An object reference holds for one sample after its last key.
    for (const PPtrCurve& record : m_PPtrCurves)
        if (!record.curve.empty())
            widen(std::make_pair(record.curve[0].time, record.curve.back().time + 1.0f / m_SampleRate));
    // Events without a time sit at the end and do not count.
    size_t timedEvents = m_Events.size();
    // Events are sorted by time with the untimed ones at the end, so stepping back over those
    // finds the last real time. The first event is then the earliest.
    while (timedEvents > 0 && std::isnan(m_Events[timedEvents - 1].time))
        --timedEvents;
    if (timedEvents > 0)
        widen(std::make_pair(m_Events.front().time, m_Events[timedEvents - 1].time));
    // A clip without any content gets the range 0 to 1, so callers have a length above zero to
    // work with. This result is cached like any other.
    if (start == kRangeUnset && stop == -kRangeUnset)
    {
        start = 0.0f;
        stop = 1.0f;
    }
    m_CachedRange = std::make_pair(start, stop);
    return m_CachedRange;
}

void AnimationClip::AddEvent(const AnimationEvent& event)
{
    // An event without a time (NaN) goes last: at the front it would stop the
    // list being sorted for every later search.
    const auto position = std::isnan(event.time)
                              ? m_Events.end()
                              : std::lower_bound(m_Events.begin(), m_Events.end(), event.time,
                                                 [](const AnimationEvent& e, float time) { return e.time < time; });
    // An event with the same time as others goes in front of them. The muscle constant is kept, as
    // the curves have not changed, but the range may have grown.
    m_Events.insert(position, event);
    NotifyObjectUsers(kDidModifyMotion);
    ForgetRange();
    CallClipChangedHook(this);
}

void AnimationClip::FireAnimationEventsInRange(float from, float to, Object* target)
{
    // The pointer is read once, so a handler that installs another firer does not affect the
    // events still to be fired in this call.
    const AnimationEventFirer firer = gAnimationEventFirer;
    if (from == to || firer == nullptr)
        return;
    // A handler may add or replace events of this clip, or destroy it: the
    // events that are due are copied first, then fired from the copies, so
    // each fires once and nothing of the clip is read while they run.
    AnimationEvents due;
    if (from < to)
    {
        // The range below leaves out its start, which the previous step has normally fired
        // already. At time 0 there may be no previous step, so the list's first event is taken
        // here if it lies exactly at 0.
        if (from == 0.0f && !m_Events.empty() && m_Events[0].time == 0.0f)
            due.push_back(m_Events[0]);
        for (const AnimationEvent& event : m_Events)
            if (event.time > from && event.time <= to)
                due.push_back(event);
    }
    else
    {
        // The time has wrapped round the end. From 0.9 to 0.2 the event at 0.95 comes first, then
        // the one at 0.1. An event without a time fails every comparison and is not fired.
        for (const AnimationEvent& event : m_Events)
            if (event.time > from)
                due.push_back(event);
        for (const AnimationEvent& event : m_Events)
            if (event.time < to)
                due.push_back(event);
    }
    for (AnimationEvent& event : due)
        firer(event, nullptr, target);
}

// Returns a default constructed constant for the caller to fill, or null if there was no memory;
// the size then stays 0. The given size is used both to reserve memory and as the reported size,
// it is not measured.
ClipMuscleConstant* AnimationClip::AllocateMuscleClip(uint32_t size)
{
    ReleaseMuscleClip();
    ClipMuscleConstant* constant = CreateMuscleClip(size);
    if (constant != nullptr)
        m_MuscleClipSize = size;
    return constant;
}

ClipMuscleConstant* AnimationClip::SetMuscleClip(const ClipMuscleConstant& constant)
{
    // The given constant may be the clip's own: copied out first.
    tavrine::memory::ChainedAllocator scratch(4096, kMemTempAlloc);
    size_t length = 0;
    ClipMuscleConstant* copy = tavrine::CopyBlob(const_cast<ClipMuscleConstant&>(constant), scratch, length);
    // Releasing resets the allocator in which the given constant may live. From here on only the
    // scratch copy may be read.
    ReleaseMuscleClip();
    m_MuscleClip = copy != nullptr ? tavrine::CopyBlob(*copy, m_ClipAllocator, length) : nullptr;
    // The size is the length reported by the second copy. If either copy fails, the clip ends up
    // without a constant and with size 0.
    m_MuscleClipSize = m_MuscleClip != nullptr ? (uint32_t)length : 0;
    // The controllers' animation sets pointed into the constant just freed.
    NotifyObjectUsers(kDidModifyMotion);
    return m_MuscleClip;
}

// Neither releases an earlier constant nor records a size; AllocateMuscleClip does both around
// this call.
ClipMuscleConstant* AnimationClip::CreateMuscleClip(size_t reserve)
{
    if (reserve != 0)
        m_ClipAllocator.Reserve(reserve);
    void* memory = m_ClipAllocator.Allocate(sizeof(ClipMuscleConstant), 16);
    // The object is built in the allocator's memory, so it must not be deleted. Resetting the
    // allocator is what gives the memory back.
    m_MuscleClip = memory != nullptr ? new (memory) ClipMuscleConstant() : nullptr;
    return m_MuscleClip;
}

AnimationClipStats AnimationClip::GetStatistics() const
{
    AnimationClipStats stats;
    stats.size = (int32_t)m_MuscleClipSize;
    if (m_MuscleClip == nullptr || m_MuscleClipSize == 0)
        return stats;
    const int kClassAnimator = 95;
    const int kMuscleCustomType = 8;
    // Each binding adds one to the total and at most one to a kind. A transform binding with an
    // attribute other than 1, 2 or 3 counts only in the total. Object references are sorted out
    // before the Animator test, so they are never counted as muscle curves.
    for (const GenericBinding& binding : m_ClipBindingConstant.genericBindings)
    {
        if (binding.classID == kClassTransform)
        {
            if (binding.attribute == 1)
                ++stats.positionCurves;
            else if (binding.attribute == 2)
                ++stats.rotationCurves;
            else if (binding.attribute == 3)
                ++stats.scaleCurves;
        }
        else if (binding.isObjectReference != 0)
            ++stats.pptrCurves;
        else if (binding.classID == kClassAnimator && binding.customType == kMuscleCustomType)
            ++stats.muscleCurves;
        else
            ++stats.genericCurves;
        ++stats.totalCurves;
    }
    // The constant, dense and streamed curve counts of the constant's clip data.
    if (const Clip* clip = m_MuscleClip->m_Clip.Get())
    {
        stats.constantCurves = (int32_t)clip->m_ConstantClip.data.size();
        stats.denseCurves = (int32_t)clip->m_DenseClip.m_CurveCount;
        stats.streamCurves = (int32_t)clip->m_StreamedClip.curveCount;
    }
    return stats;
}

void AnimationClip::ClearCurves()
{
    m_RotationCurves.clear();
    m_PositionCurves.clear();
    m_ScaleCurves.clear();
    m_FloatCurves.clear();
    m_PPtrCurves.clear();
    // Announced once, after all lists are empty, so the states do not look at a half cleared clip.
    // Events are kept.
    ClipWasModified();
}

void AnimationClip::EnsureQuaternionContinuity()
{
    for (QuaternionCurve& record : m_RotationCurves)
        EnsureContinuity(record.curve);
    // Only the states are told. The cached range and the muscle constant stay as they are.
    CallClipChangedHook(this);
}

void AnimationClip::SetCurve(const char* path, int classID, MonoScript* script, const char* attribute,
                             const AnimationCurve* curve)
{
    // Null becomes an empty string because the string functions and comparisons below need a valid
    // pointer.
    if (path == nullptr)
        path = "";
    if (attribute == nullptr)
        attribute = "";
    if (m_AnimationType != kClipTypeLegacy)
    {
        LogString(kLogModeError, "Can't use AnimationClip::SetCurve at Runtime on non Legacy AnimationClips");
        return;
    }
    if (classID == -1)
    {
        LogString(kLogModeError, "Can't assign curve because the type does not inherit from Component.");
        return;
    }
    // The prefix of the attribute chooses the list, its last letter the component. A RectTransform
    // takes part for rotation and scale but not for position, so its position attributes end up
    // among the float curves.
    const bool transformLike = classID == kClassTransform || classID == kClassRectTransform;
    bool changed;
    if (transformLike && StartsWithEither(attribute, "m_LocalRotation", "localRotation"))
        changed = SetTransformCurve(m_RotationCurves, path, attribute, curve, 4, "m_LocalRotation", "localRotation",
                                    "Can't remove individual animation rotation curve ");
    else if (classID == kClassTransform && StartsWithEither(attribute, "m_LocalPosition", "localPosition"))
        changed = SetTransformCurve(m_PositionCurves, path, attribute, curve, 3, "m_LocalPosition", "localPosition",
                                    "Can't remove individual position animation curve ");
    else if (transformLike && StartsWithEither(attribute, "m_LocalScale", "localScale"))
        changed = SetTransformCurve(m_ScaleCurves, path, attribute, curve, 3, "m_LocalScale", "localScale",
                                    "Can't remove individual scale animation curve ");
    else
    {
        const PPtr<MonoScript> scriptReference(script);
        auto found = std::find_if(m_FloatCurves.begin(), m_FloatCurves.end(), [&](const FloatCurve& record) {
            // All four fields together identify a float curve; the same attribute on another path,
            // class or script is a separate record.
            return record.classID == classID && record.path == path && record.attribute == attribute &&
                   record.script == scriptReference;
        });
        if (curve == nullptr)
        {
            // Removing a curve that does not exist leaves the clip unchanged, so it returns
            // without announcing anything.
            if (found == m_FloatCurves.end())
                return;
            m_FloatCurves.erase(found);
        }
        else if (found == m_FloatCurves.end())
        {
            // The curve, path or attribute may be another record's: the new
            // record is made before the list grows.
            FloatCurve record;
            record.curve = *curve;
            record.attribute = attribute;
            record.path = path;
            record.classID = classID;
            record.script = scriptReference;
            m_FloatCurves.push_back(std::move(record));
        }
        else
            found->curve = *curve;
        changed = true;
    }
    if (changed)
        ClipWasModified();
}

void AnimationClip::CopyCurveRange(AnimationClip& source, AnimationClip& destination, float start, float stop,
                                   bool addLoopFrame)
{
    // The two ends may be given in either order. For 2 and 1 at a sample rate of 50 the range is 1
    // to 2, and the loop key goes to (2 - 1) + 0.02 = 1.02, one sample after the length of the
    // range.
    const float a = std::min(start, stop);
    const float b = std::max(start, stop);
    const float loopTime = (b - a) + 1.0f / source.m_SampleRate;
    CopyRecordsRange(source.m_RotationCurves, destination.m_RotationCurves, a, b,
                     [addLoopFrame, loopTime](AnimationCurveQuaternion& curve) {
                         if (!addLoopFrame)
                             return;
                         AddLoopKey(curve, loopTime);
                         // Runs after the loop key is added, because that is now the last key and
                         // the one whose sign has to fit its neighbour. Vector and float curves
                         // have no such double representation and need only the key.
                         MakeLastKeyContinuous(curve);
                     });
    auto loopVector = [addLoopFrame, loopTime](AnimationCurveVector3& curve) {
        if (addLoopFrame)
            AddLoopKey(curve, loopTime);
    };
    CopyRecordsRange(source.m_PositionCurves, destination.m_PositionCurves, a, b, loopVector);
    CopyRecordsRange(source.m_ScaleCurves, destination.m_ScaleCurves, a, b, loopVector);
    // Float records also carry attribute, class and script, which CopyRecordsRange does not copy,
    // so they have a loop of their own with the same steps. Object reference curves and events are
    // not copied.
    for (const FloatCurve& record : source.m_FloatCurves)
    {
        FloatCurve copy;
        if (!ExtractRange(record.curve, copy.curve, a, b))
            continue;
        copy.curve.SetInfinityCodes(kCurveClamp, kCurveClamp);
        if (addLoopFrame)
            AddLoopKey(copy.curve, loopTime);
        copy.attribute = record.attribute;
        copy.path = record.path;
        copy.classID = record.classID;
        copy.script = record.script;
        destination.m_FloatCurves.push_back(std::move(copy));
    }
}

// There is one hook for all clips. Setting it replaces the previous one, which can be read first
// with GetClipChangedHook.
void AnimationClip::SetClipChangedHook(ClipChangedHook hook) { gClipChangedHook = hook; }
ClipChangedHook AnimationClip::GetClipChangedHook() { return gClipChangedHook; }
void AnimationClip::SetAnimationEventFirer(AnimationEventFirer firer) { gAnimationEventFirer = firer; }

Object* AnimationClip::Factory(MemoryLabel label, int creationMode)
{
    return ProduceObject<AnimationClip>(label, creationMode);
}

void AnimationClip::RegisterClass()
{
    // Motion's own registration is handed over with the class, which ties the clip to its base
    // class.
    RegisterClassWithBase(kClassAnimationClip, kClassMotion, Motion::RegisterClass, "AnimationClip",
                          sizeof(AnimationClip), Factory, false);
    RegisterFieldRename("AnimationClip", "m_UseCompression", "m_Compressed");
    RegisterFieldRename("AnimationClip", "m_MuscleClipInfo", "m_AnimationClipSettings");
}

void RegisterClass_AnimationClip()
{
    RegisterClassCallbacks(kClassAnimationClip, AnimationClip::RegisterClass, nullptr, nullptr, nullptr);
}
