// Animation: the legacy component that plays clips on its game object and the
// hierarchy below it. It keeps a list of clip references, makes a state of
// each usable clip, plays, cross-fades, blends, queues, stops, rewinds and
// samples those states by name, advances them once per frame (or per fixed
// step when it animates physics), fires their events and writes the blended
// pose into the bound properties. With culling type 1 it updates only while
// one of the renderers under it is visible.
#pragma once

#include "runtime/animation/AnimationClip.h"
#include "runtime/animation/AnimationState.h"
#include "runtime/animation/LegacyCurveBinding.h"
#include "runtime/scene/gameobject/Behaviour.h"
#include "runtime/scene/modules/ModuleInterfaces.h"
#include "runtime/scene/transfer/TransferPasses.h"
#include "runtime/transfer/TransferFlags.h"

#include <vector>

class Renderer;

enum : ClassID
{
    kClassAnimation = 111,
};

enum AnimationPlayMode : int
{
    kPlayStopSameLayer = 0,
    kPlayQueued = 1,
    kPlayStopAll = 4,
};

enum AnimationCullingType : int
{
    kCullingAlwaysAnimate = 0,
    kCullingBasedOnRenderers = 1,
};

enum : int
{
    kAnimationMaxActiveStates = 32,
    kAnimationNoFirstFrame = -2147483647 - 1,
    kAnimationNoLastFrame = 2147483647,
};

class Animation;

// A component's place in one of the two global update lists.
struct AnimationListNode
{
    AnimationListNode* previous = nullptr;
    AnimationListNode* next = nullptr;
    Animation* owner = nullptr;
    bool IsLinked() const { return next != nullptr; }
};

class Animation : public Behaviour
{
public:
    typedef std::vector<PPtr<AnimationClip>, StlAllocator<PPtr<AnimationClip>, kMemAnimation>> ClipReferences;
    typedef std::vector<AnimationState*, StlAllocator<AnimationState*, kMemAnimation>> States;
    typedef std::vector<Renderer*, StlAllocator<Renderer*, kMemAnimation>> CullingRenderers;
    struct QueuedEntry
    {
        int playMode;
        float fadeLength;
        AnimationState* state;
    };
    typedef std::vector<QueuedEntry, StlAllocator<QueuedEntry, kMemAnimation>> Queue;

    Animation(MemoryLabel label, int creationMode);
    ~Animation() override;

    void AwakeAfterLoad(int mode) override;
    int DynamicClassID() const override { return kClassAnimation; }
    void OnDeactivate(int deactivationMode) override;
    void JoinUpdateLists() override;
    void LeaveUpdateLists() override;

    // --- states
    void EnsureStates();
    AnimationState* GetState(const char* name);
    AnimationState* GetState(const EngineString& name) { return GetState(name.c_str()); }
    int GetStateCount();
    AnimationState* GetStateAtIndex(int index);
    int GetClipCount() const { return (int)m_Animations.size(); }
    const States& GetStates() const { return m_States; }
    const Queue& GetQueue() const { return m_Queue; }

    // --- playing
    bool Play(const char* name, int playMode);
    void CrossFade(const char* name, float fadeLength, int playMode);
    void CrossFadeState(AnimationState& state, float fadeLength, int playMode, bool clearQueue);
    void Blend(const char* name, float targetWeight, float fadeLength);
    AnimationState* CrossFadeQueued(const char* name, float fadeLength, int queueMode, int playMode);
    AnimationState* PlayQueued(const char* name, int queueMode, int playMode)
    {
        return CrossFadeQueued(name, 0.0f, queueMode, playMode);
    }
    AnimationState* CloneQueuedState(AnimationState& source);
    bool PlayDefaultAnimation(int playMode);
    void Stop();
    void Stop(const char* name);
    void Rewind();
    void Rewind(const char* name);
    void Sample();
    bool IsPlaying();
    bool IsPlaying(const char* name);
    void SyncLayer(int layer);

    // --- clips
    void AddClip(AnimationClip& clip, const char* newName, int firstFrame, int lastFrame, bool addLoopFrame);
    void AddClip(AnimationClip& clip) { AddClip(clip, clip.GetObjectName(), kAnimationNoFirstFrame, kAnimationNoLastFrame, false); }
    void RemoveClip(AnimationClip& clip);
    void RemoveClip(const char* name);
    const ClipReferences& GetClips() const { return m_Animations; }
    void SetClips(const ClipReferences& clips);

    // --- settings
    AnimationClip* GetClip() const { return m_Animation.Resolve(); }
    void SetClip(AnimationClip* clip) { m_Animation = PPtr<AnimationClip>(clip); }
    // Scripts store the ID their wrapper holds, unchecked (0 for none).
    void SetClipReference(int instanceID) { m_Animation = PPtr<AnimationClip>(instanceID); }
    bool GetPlayAutomatically() const { return m_PlayAutomatically; }
    void SetPlayAutomatically(bool value) { m_PlayAutomatically = value; }
    int GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int mode);
    bool GetAnimatePhysics() const { return m_AnimatePhysics; }
    void SetAnimatePhysics(bool value);
    int GetCullingType() const { return m_CullingType; }
    void SetCullingType(int type);
    bool GetAnimateOnlyIfVisible() const { return m_CullingType == kCullingBasedOnRenderers; }
    void SetAnimateOnlyIfVisible(bool value) { SetCullingType(value ? 1 : 0); }
    bool IsVisible() const { return m_Visible; }
    bool IsInUpdateList() const { return m_ListNode.IsLinked(); }
    const CullingRenderers& GetCullingRenderers() const { return m_CullingRenderers; }

    // --- per update
    void UpdateAnimation(double now);
    // Blends the states and writes the bound properties.
    void SampleAndApply();
    const LegacyCurveTargets& GetBoundCurves() const { return m_BoundCurves; }
    const AnimatedTransforms& GetAnimatedTransforms() const { return m_AnimatedTransforms; }
    int GetDirtyFlags() const { return m_DirtyFlags; }
    bool IsUpdating() const { return m_Updating; }

    // --- culling
    void RegisterWithRenderers();
    void UnregisterFromRenderers();

    // --- the player loop's animation pass: list 1 (animate physics) inside a
    // fixed step, list 0 otherwise.
    static void UpdateAnimationList(int list, double now);
    static void PlayerLoopUpdate();

    static void InitializeClass();
    static void CleanupClass();
    static const char* GetClassStringStatic() { return "Animation"; }
    static void RegisterClass();
    static Object* Factory(MemoryLabel label, int creationMode);

    QORTA_DECLARE_OBJECT_SERIALIZE(Animation)

private:
    friend class AnimationStateNetworkProvider;

    AnimationState* StateOrNotFound(const char* name);
    AnimationState* NewState(AnimationClip& clip, const char* name);
    // Deletes now, or, while the component updates, stops the state and
    // leaves it to the update's step that deletes pending states.
    void DeleteState(size_t index);
    void DeleteAllStates();
    bool IsLegacyOrWarn(AnimationClip& clip);
    void DropBoundCurves();
    void SetVisible(bool visible);
    void ProcessQueue(bool& needsSampling);
    bool OwnsState(const AnimationState& state) const;
    void CollectStateDirtyBits();
    static void RendererEvent(void* userData, Object* object, int eventCode);

    // blending
    void ValidateBindings();
    void RebuildBindings();
    void SortStates();
    bool BuildActiveMasks();
    void ComputeLayerWeights(AnimationState* const* states, int count, const uint8_t* takesPart, float* weights) const;
    void BlendMasked();
    void BlendOneFullWeightState(AnimationState& state, Object*& fieldTarget);
    void BlendPerCurve();
    void ApplyAdditive();
    void NotifyAnimatedTransforms();
    void BlendSlot(int slot, AnimationState* const* states, const float* weights, int count, bool useMask,
                   Object*& fieldTarget);

    PPtr<AnimationClip> m_Animation;
    ClipReferences m_Animations;
    int m_WrapMode = 0;
    bool m_PlayAutomatically = true;
    bool m_AnimatePhysics = false;
    int m_CullingType = 0;

    bool m_Visible = false;
    bool m_Updating = false;
    AnimatedTransforms m_AnimatedTransforms;
    uint32_t m_AnimatedTransformMask = 0;
    CullingRenderers m_CullingRenderers;
    LegacyCurveTargets m_BoundCurves;
    // The object map's removal count when every bound target was last found
    // alive; binding anew drops it, so the next sample checks them all.
    uint64_t m_TargetsCheckedAtRemoval = 0;
    bool m_TargetsChecked = false;
    States m_States;
    AnimationState* m_ActiveStates[kAnimationMaxActiveStates] = {};
    int m_ActiveStateCount = 0;
    int m_DirtyFlags = 0;
    AnimationListNode m_ListNode;
    std::vector<int, StlAllocator<int, kMemAnimation>> m_SyncLayers;
    Queue m_Queue;
};

template<class TransferFunction>
void Animation::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Animation, "m_Animation", kMetaFlag800);
    transfer.Transfer(m_Animations, "m_Animations", kMetaFlag800);
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    transfer.Transfer(m_PlayAutomatically, "m_PlayAutomatically", kMetaFlag800);
    transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
    transfer.AlignTo4();
    transfer.Transfer(m_CullingType, "m_CullingType");
    if constexpr (TransferFunction::kIsReading)
    {
        // The two older "only when visible" types both mean culling by renderers.
        if (m_CullingType == 2 || m_CullingType == 3)
            m_CullingType = kCullingBasedOnRenderers;
    }
}

void RegisterClass_Animation();
