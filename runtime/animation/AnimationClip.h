// AnimationClip: the asset that holds one animation: curves grouped by kind,
// events sorted by time, a sample rate, a wrap mode, local bounds and a clip
// type. Legacy clips (type 1) are played by the Animation component through
// states; generic and humanoid clips by the animator through their compiled
// constant, which comes only from stored data and is dropped by any change
// made at run time. Every change tells the clip's users ("OnDidModifyMotion")
// and the process-wide clip-changed hook, which walks the clip's state list.
#pragma once

#include "runtime/animation/AnimationCurveRecords.h"
#include "runtime/animation/tavrine/Memory.h"
#include "runtime/animation/Motion.h"
#include "runtime/core/math/AABB.h"
#include "runtime/scene/animation/AnimationBinding.h"
#include "runtime/scene/transfer/TransferPasses.h"

#include <cstdint>
#include <utility>

class AnimationClip;
class AnimationState;
class MonoScript;
struct ClipMuscleConstant; // the animator's compiled form of a clip

enum : ClassID
{
    kClassAnimationClip = 74,
};

enum AnimationClipType : int
{
    kClipTypeLegacy = 1,
    kClipTypeGeneric = 2,
    kClipTypeHumanoid = 3,
};

// A node of a clip's state list; a legacy animation state embeds one while it
// plays the clip.
struct ClipStateListNode
{
    ClipStateListNode() = default;
    ClipStateListNode(const ClipStateListNode&) = delete;
    ClipStateListNode& operator=(const ClipStateListNode&) = delete;
    ~ClipStateListNode() { Unlink(); }

    bool IsInList() const { return next != nullptr; }
    void Unlink()
    {
        if (next == nullptr)
            return;
        previous->next = next;
        next->previous = previous;
        next = previous = nullptr;
    }

    ClipStateListNode* next = nullptr;
    ClipStateListNode* previous = nullptr;
    AnimationState* state = nullptr;
};

// The states that currently play one clip: a ring through a head node.
class ClipStateList
{
public:
    ClipStateList() { m_Head.next = m_Head.previous = &m_Head; }
    ~ClipStateList() { UnlinkAll(); }
    ClipStateList(const ClipStateList&) = delete;
    ClipStateList& operator=(const ClipStateList&) = delete;

    bool IsEmpty() const { return m_Head.next == &m_Head; }
    // Moves the node to the end of this list, out of any list it was in.
    void PushBack(ClipStateListNode& node)
    {
        node.Unlink();
        node.previous = m_Head.previous;
        node.next = &m_Head;
        m_Head.previous->next = &node;
        m_Head.previous = &node;
    }
    // Every node leaves the list with null links.
    void UnlinkAll()
    {
        while (!IsEmpty())
            m_Head.next->Unlink();
    }
    ClipStateListNode* First() { return m_Head.next; }
    ClipStateListNode* End() { return &m_Head; }
    int Count() const
    {
        int count = 0;
        for (const ClipStateListNode* node = m_Head.next; node != &m_Head; node = node->next)
            ++count;
        return count;
    }

private:
    ClipStateListNode m_Head;
};

// The bindings the compiled constant animates: one entry per curve of the
// constant, and the objects of its object-reference curves.
struct ClipBindingConstant
{
    DynamicArray<GenericBinding> genericBindings{kMemDynamicArray};
    DynamicArray<PPtr<Object>> pptrCurveMapping{kMemDynamicArray};
};

struct AnimationClipStats
{
    int32_t size = 0;
    int32_t positionCurves = 0;
    int32_t rotationCurves = 0;
    int32_t scaleCurves = 0;
    int32_t muscleCurves = 0;
    int32_t genericCurves = 0;
    int32_t pptrCurves = 0;
    int32_t totalCurves = 0;
    int32_t constantCurves = 0;
    int32_t denseCurves = 0;
    int32_t streamCurves = 0;
};

// Called with the clip after every change and with null when it goes away.
typedef void (*ClipChangedHook)(AnimationClip* clip, ClipStateList& states);
// Calls the scripts for one event of a clip played outside a legacy state.
typedef void (*AnimationEventFirer)(AnimationEvent& event, AnimationState* state, Object* target);

class AnimationClip : public Motion
{
    QORTA_DECLARE_OBJECT_SERIALIZE(AnimationClip)

public:
    AnimationClip(MemoryLabel label, int creationMode);
    ~AnimationClip() override;

    int DynamicClassID() const override { return kClassAnimationClip; }
    // Repairs the clip type (as CheckConsistency: loading runs no check),
    // tells the users, forgets the range and calls the hook; the mode is not used.
    void AwakeAfterLoad(int mode) override;
    // A clip type other than legacy, generic or humanoid becomes legacy
    // without a constant.
    void CheckConsistency() override;
    bool IsAnimatorClip() const override;

    // Drops the constant, tells the users, forgets the range, calls the hook.
    void ClipWasModified();

    // (start, stop) of the curves, object-reference keys (held one sample
    // longer) and events; (0, 1) for an empty clip. Computed once per change.
    std::pair<float, float> GetRange();

    // Inserts a copy before any event of the same time.
    void AddEvent(const AnimationEvent& event);
    bool HasEvents() const { return !m_Events.empty(); }
    // Fires the events that time passed over on its way from `from` to `to`
    // (wrapping past the end when to < from) through the installed firer.
    // The due events are copied first: handlers may change or destroy the clip.
    void FireAnimationEventsInRange(float from, float to, Object* target);

    const ClipMuscleConstant* GetMuscleClipConstant() const { return m_MuscleClip; }
    // Drops any constant, reserves size bytes in the clip's block allocator
    // (nothing for 0) and makes a default constant there; null without memory.
    ClipMuscleConstant* AllocateMuscleClip(uint32_t size);
    // Drops any constant (and the binding lists with it) and takes a
    // compacted copy of the given one (made anywhere: tools and tests build
    // constants in their own allocators); tells the clip's users.
    ClipMuscleConstant* SetMuscleClip(const ClipMuscleConstant& constant);
    uint32_t GetMuscleClipSize() const { return m_MuscleClipSize; }
    ClipBindingConstant& GetBindingConstant() { return m_ClipBindingConstant; }
    const tavrine::memory::ChainedAllocator& GetClipAllocator() const { return m_ClipAllocator; }
    AnimationClipStats GetStatistics() const;

    float GetSampleRate() const { return m_SampleRate; }
    void SetSampleRate(float rate) { m_SampleRate = rate; }
    int GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int mode) { m_WrapMode = mode; }
    const AABB& GetBounds() const { return m_Bounds; }
    void SetBounds(const AABB& bounds) { m_Bounds = bounds; }
    int GetAnimationType() const { return m_AnimationType; }
    void SetAnimationType(int type) { m_AnimationType = type; }
    bool GetCompressed() const { return m_Compressed; }
    void SetCompressed(bool compressed) { m_Compressed = compressed; }
    bool GetUseHighQualityCurve() const { return m_UseHighQualityCurve; }
    void SetUseHighQualityCurve(bool value) { m_UseHighQualityCurve = value; }

    // Empties the five curve lists, then ClipWasModified.
    void ClearCurves();
    // Makes every rotation curve sign-continuous with fresh slopes; calls the
    // hook only.
    void EnsureQuaternionContinuity();
    // Sets (or, without a curve, removes) the curve of one property: a
    // transform's rotation, position or scale component, or a float curve.
    void SetCurve(const char* path, int classID, MonoScript* script, const char* attribute, const AnimationCurve* curve);
    // Copies the keys between start and stop (either order) of the source's
    // rotation, position, scale and float curves into the destination,
    // shifted to start at 0; nothing is notified.
    static void CopyCurveRange(AnimationClip& source, AnimationClip& destination, float start, float stop,
                               bool addLoopFrame);

    QuaternionCurves& GetRotationCurves() { return m_RotationCurves; }
    Vector3Curves& GetPositionCurves() { return m_PositionCurves; }
    Vector3Curves& GetScaleCurves() { return m_ScaleCurves; }
    FloatCurves& GetFloatCurves() { return m_FloatCurves; }
    PPtrCurves& GetPPtrCurves() { return m_PPtrCurves; }
    AnimationEvents& GetEvents() { return m_Events; }
    const AnimationEvents& GetEvents() const { return m_Events; }
    ClipStateList& GetAnimationStates() { return m_AnimationStates; }

    static void SetClipChangedHook(ClipChangedHook hook);
    static ClipChangedHook GetClipChangedHook();
    static void SetAnimationEventFirer(AnimationEventFirer firer);

    static const char* GetClassStringStatic() { return "AnimationClip"; }
    static void RegisterClass();
    static Object* Factory(MemoryLabel label, int creationMode);

private:
    template<class TransferFunction>
    void TransferRotationCurves(TransferFunction& transfer);
    template<class TransferFunction>
    void TransferMuscleClip(TransferFunction& transfer);
    // A default constant in the clip's allocator after reserving size bytes;
    // the stored size is kept.
    ClipMuscleConstant* CreateMuscleClip(size_t reserve);
    void ReleaseMuscleClip();
    void CallClipChangedHook(AnimationClip* clip);
    void ForgetRange();

    tavrine::memory::ChainedAllocator m_ClipAllocator{4096, kMemAnimation};
    ClipStateList m_AnimationStates;
    float m_SampleRate = 60.0f;
    bool m_Compressed = false;
    bool m_UseHighQualityCurve = true;
    int m_WrapMode = 0;
    QuaternionCurves m_RotationCurves;
    Vector3Curves m_PositionCurves;
    Vector3Curves m_ScaleCurves;
    FloatCurves m_FloatCurves;
    PPtrCurves m_PPtrCurves;
    AnimationEvents m_Events;
    int m_AnimationType = kClipTypeLegacy;
    ClipMuscleConstant* m_MuscleClip = nullptr;
    uint32_t m_MuscleClipSize = 0;
    ClipBindingConstant m_ClipBindingConstant;
    std::pair<float, float> m_CachedRange{0.0f, 0.0f};
    AABB m_Bounds;
};

// The C string followed by the string, built with room for both at once.
EngineString ConcatCStringAndString(const char* prefix, const EngineString& text);

// Hands the class's registration to the class-callback table.
void RegisterClass_AnimationClip();
