// Animator: the component that plays a controller on its GameObject,
// optionally through an avatar. It owns one evaluation record set built from
// the controller's and avatar's constants, rebuilt whenever either changes,
// watches its renderers for culling, and sits in one list of the
// AnimatorManager while it has a controller and is active and enabled. The
// batch update advances animators in two phases: the controller (state
// machines, layers, root motion) and the write of the values into the
// bound Transforms and properties.
#pragma once

#include "runtime/animation/animator/AnimatorController.h"
#include "runtime/animation/animator/Avatar.h"
#include "runtime/animation/tavrine/ControllerData.h"
#include "runtime/animation/tavrine/Memory.h"
#include "runtime/mesh/SkinnedMeshRenderer.h"
#include "runtime/scene/gameobject/Behaviour.h"
#include "runtime/scene/object/ObjectUserList.h"
#include "runtime/scene/transfer/PPtr.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class AnimationClip;
class AvatarPlayback;
class Renderer;
class Transform;
struct ClipSetBindings;
struct GenericCurveSet;
struct SkeletonTransformSet;

class Animator : public Behaviour
{
    QORTA_DECLARE_OBJECT_SERIALIZE(Animator)

public:
    enum CullingMode
    {
        kCullAlwaysAnimate = 0,
        kCullBasedOnRenderers = 1,
    };
    enum UpdateMode
    {
        kUpdateNormal = 0,
        kUpdateAnimatePhysics = 1,
        kUpdateUnscaledTime = 2,
    };

    Animator(MemoryLabel label, int creationMode);
    ~Animator() override;

    int DynamicClassID() const override { return kClassAnimator; }
    void AwakeAfterLoad(int mode) override;
    void ResetToDefaults() override;
    void OnDeactivate(int deactivationMode) override;
    void JoinUpdateLists() override;
    void LeaveUpdateLists() override;

    // --- what it plays; each setter does nothing for the value it holds
    Avatar* GetAvatar() const { return m_Avatar.Resolve(); }
    void SetAvatar(Avatar* avatar);
    RuntimeAnimatorController* GetRuntimeAnimatorController() const { return m_Controller.Resolve(); }
    void SetRuntimeAnimatorController(RuntimeAnimatorController* controller);
    bool HasController() const { return !m_Controller.IsNull(); }
    bool GetHasTransformHierarchy() const { return m_HasTransformHierarchy; }
    void SetTransformHierarchyFlag(bool hasHierarchy);
    int GetCullingMode() const { return m_CullingMode; }
    void SetCullingMode(int mode);
    int GetUpdateMode() const { return m_UpdateMode; }
    void SetUpdateMode(int mode);
    bool GetApplyRootMotion() const { return m_ApplyRootMotion; }
    void SetApplyRootMotion(bool apply) { m_ApplyRootMotion = apply; }
    bool GetLogWarnings() const { return m_LogWarnings; }
    void SetLogWarnings(bool log) { m_LogWarnings = log; }
    bool GetFireEvents() const { return m_FireEvents; }
    void SetFireEvents(bool fire) { m_FireEvents = fire; }
    bool GetAllowConstantClipSamplingOptimization() const { return m_AllowConstantClipSamplingOptimization; }
    void SetAllowConstantClipSamplingOptimization(bool allow) { m_AllowConstantClipSamplingOptimization = allow; }
    float GetSpeed() const { return m_Speed; }
    void SetSpeed(float speed) { m_Speed = speed; }
    bool IsVisible() const { return m_Visible; }
    bool IsInManagerList() const { return m_NormalListIndex != -1 || m_PhysicsListIndex != -1; }
    // How many times its sets claimed their Transforms again, after a parent
    // change in its hierarchy or animators coming and going (for tests and
    // benchmarks: a move elsewhere must not cost a claim).
    uint32_t GetClaimCount() const { return m_ClaimCount; }

    // Rebuilds the evaluation data, then the culling and the manager entry.
    void Rebind();
    // Frees the evaluation data and drops both user links.
    void ClearRuntimeData();
    // Ready: the avatar memory holds a controller memory; built once when not.
    bool HasEvaluationData();
    bool HasAvatarMemory() const { return m_Data.avatarMemory != nullptr; }
    const tavrine::AvatarConstant* GetAvatarConstant() const { return m_Data.avatar; }
    tavrine::AvatarMemory* GetAvatarMemory() const { return m_Data.avatarMemory; }
    const tavrine::ValueArray* GetOutputValues() const;
    Transform* GetAvatarRootTransform();
    // The evaluated skeleton pose (global), or null before it is ready.
    const tavrine::SkeletonPose* GetSkeletonPoseOutput() const;
    void UpdateCulling();
    void OnVisibilityChanged(bool visible);

    // --- the update: prepare (controller, root motion), evaluate (write)
    static void UpdateBatch(Animator* const* animators, int count, float deltaTime, bool prepare, bool evaluate,
                            float unscaledDeltaTime);
    void Update(float deltaTime) { Animator* self = this; UpdateBatch(&self, 1, deltaTime, true, true, 0.0f); }
    // Fires the events of one evaluated clip over what its leaf passed this
    // update: (previous clip time, clip time] going forward, the mirror of
    // it going backward, and across a loop boundary to the end (or start)
    // first and on from the other end; a leaf of weight 0 fires nothing.
    static void FireLeafEvents(AnimationClip& clip, const tavrine::ClipInfo& info, const ClipMuscleConstant& constant,
                               Object* target);
    const Vector3f& GetDeltaPosition() const { return m_DeltaPosition; }
    const Quaternionf& GetDeltaRotation() const { return m_DeltaRotation; }
    const Vector3f& GetPivotPosition() const { return m_PivotPosition; }
    // The world pose of the SetTarget target at the last evaluation; goal
    // targets (2..5) answer their rotation with the goal's own frame.
    const Vector3f& GetTargetPosition() const { return m_TargetPosition; }
    Quaternionf GetTargetRotation() const;

    // --- parameters by name hash; result codes, checked in this order:
    // 5 recorded frames play back (setters only), 3 no evaluation data,
    // 2 no such parameter, 4 a curve drives it (setters only), 1 another type.
    enum ParameterResult
    {
        kParameterDone = 0,
        kParameterWrongType = 1,
        kParameterMissing = 2,
        kParameterNoData = 3,
        kParameterCurveDriven = 4,
        kParameterPlayback = 5,
    };
    static int StringToHash(const char* name);
    int SetValueFloat(uint32_t id, float value);
    int SetValueInt(uint32_t id, int32_t value);
    int SetValueBool(uint32_t id, bool value); // bools and triggers
    int GetValueFloat(uint32_t id, float& value) const;
    int GetValueInt(uint32_t id, int32_t& value) const;
    int GetValueBool(uint32_t id, bool& value) const;
    int SetFloatDamped(uint32_t id, float target, float dampTime, float deltaTime);
    int ParameterCurveState(uint32_t id) const;

    // --- layers and states; an invalid layer logs "Invalid Layer Index".
    struct StateInfo
    {
        int32_t shortNameHash = 0;
        int32_t pathHash = 0;
        float normalizedTime = 0.0f;
        float length = 0.0f;
        int32_t stateTagHash = 0;
        int32_t loop = 0;
    };
    int GetLayerCount() const;
    bool ValidateLayerIndex(int layer) const;
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);
    bool GetAnimatorStateInfo(int layer, bool current, StateInfo& info) const;
    bool IsInTransition(int layer) const;
    // The layer's running transition: its name hash, user name hash and
    // normalized time (0s when the transition is not found); false outside
    // a transition or for a bad layer.
    struct TransitionInfo
    {
        int32_t transitionNameHash = 0;
        int32_t transitionUserNameHash = 0;
        float normalizedTime = 0.0f;
    };
    bool GetAnimatorTransitionInfo(int layer, TransitionInfo& info) const;
    // The clips the layer's current (or, in a transition, next) state blends
    // with their weights from the last update: the clip's instance ID (0 when
    // it no longer exists) and the state's share times the leaf's weight.
    struct ClipWeight
    {
        int32_t clipInstanceID = 0;
        float weight = 0.0f;
    };
    bool GetAnimationClipState(int layer, bool current, std::vector<ClipWeight>& clips) const;
    // --- playback control, target matching and IK goals. Goals are 0..3
    // (feet, hands), targets 0..5 (root, body, the goals); any other index,
    // negative ones too, is refused with "Invalid Goal Index" or
    // "Invalid Target Index".
    void GotoState(int layer, uint32_t stateHash, float normalizedTime, float transitionDuration, float transitionTime);
    void Play(uint32_t stateHash, int layer, float normalizedTime) { GotoState(layer, stateHash, normalizedTime, 0, 0); }
    void CrossFade(uint32_t stateHash, float duration, int layer, float normalizedTime)
    {
        GotoState(layer, stateHash, normalizedTime, duration, 0);
    }
    void MatchTarget(const Vector3f& position, const Quaternionf& rotation, int targetBodyPart,
                     const Vector3f& positionWeights, float rotationWeight, float startNormalizedTime,
                     float targetNormalizedTime);
    void InterruptMatchTarget(bool completeMatch);
    bool IsMatchingTarget() const { return m_MatchStartTime >= 0.0f; }
    float GetMatchStartTime() const { return m_MatchStartTime; }
    float GetTargetNormalizedTime() const;
    void SetTarget(int targetIndex, float targetNormalizedTime);
    Vector3f GetIKPosition(int goal) const;
    void SetIKPosition(int goal, const Vector3f& position);
    float GetIKPositionWeight(int goal) const;
    void SetIKPositionWeight(int goal, float weight);
    Quaternionf GetIKRotation(int goal) const;
    void SetIKRotation(int goal, const Quaternionf& rotation);
    float GetIKRotationWeight(int goal) const;
    void SetIKRotationWeight(int goal, float weight);
    void SetLookAtPosition(const Vector3f& position);
    void SetLookAtWeight(float weight, float bodyWeight, float headWeight, float eyesWeight, float clampWeight);
    // The goal's frame relative to the stored goal rotation.
    static Quaternionf GoalConstantRotation(int goal);

    // --- root, body and feet
    Vector3f GetRootPosition() const;
    void SetRootPosition(const Vector3f& position);
    Quaternionf GetRootRotation() const;
    void SetRootRotation(const Quaternionf& rotation);
    // Human avatars only; otherwise zero and the given default rotation.
    Vector3f GetBodyPosition() const;
    void SetBodyPosition(const Vector3f& position);
    Quaternionf GetBodyRotation(const Quaternionf& fallback = Quaternionf(0, 0, 0, 1)) const;
    void SetBodyRotation(const Quaternionf& rotation);
    float GetPivotWeight() const;
    float GetFeetPivotActive() const;
    void SetFeetPivotActive(float weight);
    bool GetStabilizeFeet() const;
    void SetStabilizeFeet(bool stabilize);
    bool GetLayersAffectMassCenter() const;
    void SetLayersAffectMassCenter(bool affect);
    float GetGravityWeight() const;
    float GetHumanScale() const;
    float GetLeftFeetBottomHeight() const;
    float GetRightFeetBottomHeight() const;
    bool IsHuman() const;
    bool HasRootMotion() const;
    bool IsOptimizable() const { return m_Avatar.Resolve() != nullptr; }
    // --- bones (human bone numbers 0..53; others answer none)
    Transform* GetBoneTransform(int humanBoneId);
    bool IsBoneTransform(const Transform* transform) const;
    static bool IsControlled(const Transform*) { return false; }
    // Samples one generic or humanoid clip at `time` onto the animator's
    // objects through a one-clip controller of its own; false leaves the clip
    // to the legacy sampling.
    bool SampleClip(AnimationClip& clip, float time);
    static void InstallClipSampler();
    static void RemoveClipSampler();
    // The controller's clip and curve counts as text; "Not initialized"
    // without evaluation data.
    std::string DumpStatistics();
    // Recorder mode: 0 off, 1 playback, 2 recording.
    int GetRecorderMode() const { return m_RecorderMode; }
    void SetRecorderMode(int mode) { m_RecorderMode = mode; }
    // --- recording and playback of the evaluation memory
    void StartRecording(int frameCount);
    void StopRecording();
    void StartPlayback();
    void StopPlayback();
    // −1 outside playback.
    float GetPlaybackTime() const;
    void SetPlaybackTime(float time);
    float GetRecorderStartTime() const;
    float GetRecorderStopTime() const;
    // Records a frame while recording forwards (speed ≥ 0).
    void RecordFrame(float deltaTime);
    // Shows the recorded frame at `time`; the rest of the way becomes the
    // next step's delta time.
    void SeekPlayback(float time);
    // The memory as one self-relative block (then copied with one memcpy);
    // null when it cannot be allocated.
    static tavrine::AvatarMemory* CloneMemoryBlob(const tavrine::AvatarMemory& memory,
                                                  tavrine::memory::Allocator& allocator, size_t& size);
    void MakeMemoryContiguous();
    size_t GetMemoryBlobSize() const { return m_Data.memoryBlobSize; }
    float GetPendingPlaybackDelta() const { return m_PendingPlaybackDelta; }
    const AvatarPlayback* GetRecorder() const { return m_Recorder; }

    // Manager bookkeeping.
    int& NormalListIndex() { return m_NormalListIndex; }
    int& PhysicsListIndex() { return m_PhysicsListIndex; }

    static const char* GetClassStringStatic() { return "Animator"; }
    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();
    static Object* Factory(MemoryLabel label, int creationMode);

private:
    // The records of one animator (Part of the runtime's evaluation data).
    struct EvaluationData
    {
        const tavrine::AvatarConstant* avatar = nullptr;
        tavrine::AvatarInput* avatarInput = nullptr;
        tavrine::AvatarOutput* avatarOutput = nullptr;
        tavrine::AvatarMemory* avatarMemory = nullptr;
        tavrine::AvatarWorkspace* avatarWorkspace = nullptr;
        const tavrine::ControllerConstant* controller = nullptr;
        tavrine::ControllerBindings* controllerBindings = nullptr;
        GenericCurveSet* genericBindings = nullptr;
        SkeletonTransformSet* avatarBindings = nullptr;
        const ClipSetBindings* animationSet = nullptr;
        tavrine::AnimationSetMemory* clipMemory = nullptr;
        tavrine::GotoStateInfo* gotoStates = nullptr;
        // The avatar memory's size once it is one block, else 0.
        size_t memoryBlobSize = 0;
        bool ownsAvatar = false;
    };

    // Frees every record of one set (the allocator is stateless: any
    // instance frees what another made).
    static void FreeEvaluationData(EvaluationData& data, tavrine::memory::Allocator& allocator);
    // Records dropped while the main-thread write step still walks them;
    // freed when the outermost write step ends.
    static std::vector<EvaluationData>& RetiredData();
    void CreateEvaluationData();
    // Frees (or, inside a write step, retires) an avatar memory the animator
    // no longer uses; blobSize 0 for the structured form.
    void ReleaseAvatarMemory(tavrine::AvatarMemory* memory, size_t blobSize);
    void CreateAvatarData(const tavrine::AvatarConstant* avatar);
    void CreateControllerData(const tavrine::ControllerConstant& controller, const ClipSetBindings& animationSet);
    void UpdateManagerRegistration();
    void StopWatchingRenderers();
    bool AnyWatchedRendererVisible() const;
    bool IsGameObjectActiveInHierarchy() const;
    float AnimatorDeltaTime(float deltaTime, float unscaledDeltaTime) const;
    void EvaluateControllerStep();
    void TargetMatchingStep();
    void PrepareDeltaTime(float deltaTime);
    static float FiniteStep(float step);
    bool PlayingBack() const { return m_RecorderMode == 1 || (m_RecorderMode == 2 && m_Speed < 0.0f); }
    void CopyClipInfos(std::vector<tavrine::ClipInfo>& to) const;
    void FireAnimationEvents(int instanceID, const tavrine::ClipInfo* infos, size_t count);
    void ApplyRootMotion();
    // Before a batch's jobs: claims the sets' Transforms again when the
    // hierarchy layout changed since the last claim.
    void ClaimOwnTransformsIfMoved();
    void ApplyBuiltinRootMotion(Transform& own);
    void ApplyRootTransformCurves(Transform& own);
    void OnTransformChanged(int mask);
    static void RendererEvent(void* userData, Object* object, int eventCode);
    // The parameter's entry, or the code that refuses it (setter checks
    // when `setting`).
    int FindParameter(uint32_t id, bool setting, const tavrine::ValueConstant*& entry) const;
    const tavrine::StateMachineMemory* LayerMachineMemory(int layer) const;
    bool HasControllerMemory() const;
    bool ValidGoal(int goal) const;
    tavrine::HumanPose* HumanPoseOutput() const;
    static int ControllerJob(void* animator);
    static int HumanJob(void* animator);
    static int IKAndSkeletonJob(void* animator);
    static int WritePoseJob(void* animator);

    int m_NormalListIndex = -1;
    int m_PhysicsListIndex = -1;
    bool m_Visible = false;
    int m_CullingMode = kCullAlwaysAnimate;
    int m_UpdateMode = kUpdateNormal;
    PPtr<Avatar> m_Avatar;
    PPtr<RuntimeAnimatorController> m_Controller;
    // The controller's clips when the records were built, in the animation
    // set's order (its clip list is a copy made on every call).
    AnimationClipReferences m_EventClips;
    // Counts the records dropped: copies of what they held are checked by it.
    uint32_t m_RecordsGeneration = 0;
    tavrine::memory::TavrineAllocator m_Allocator{kMemAnimation};
    EvaluationData m_Data;
    // Inside this animator's main-thread write step: dropped data is retired.
    int m_WriteStepDepth = 0;
    // Inside this animator's "OnAnimatorMove" or "OnAnimatorIK" handlers, or its builtin root motion
    // (whose bodies reach scripts).
    int m_MoveOrIKHandlerDepth = 0;
    // The hierarchy layout (parent changes at and below the avatar root,
    // animators come and gone) its sets last claimed their Transforms under,
    // and that root's instance ID; all ones: not claimed yet.
    uint64_t m_ClaimedLayout = ~0ull;
    int m_ClaimedRootID = 0;
    uint32_t m_ClaimCount = 0;
    Vector3f m_DeltaPosition{0, 0, 0};
    Quaternionf m_DeltaRotation{0, 0, 0, 1};
    bool m_ApplyRootMotion = true;
    float m_Speed = 1.0f;
    std::vector<Renderer*> m_Renderers;
    ObjectUserLink m_AvatarLink;
    ObjectUserLink m_ControllerLink;
    bool m_AllowConstantClipSamplingOptimization = true;
    bool m_LogWarnings = true;
    bool m_FireEvents = true;
    bool m_HasTransformHierarchy = true;
    int m_RecorderMode = 0;
    float m_MatchStartTime = -1.0f;
    int32_t m_MatchStateHash = -1;
    Vector3f m_MatchPosition{0, 0, 0};
    Quaternionf m_MatchRotation{0, 0, 0, 1};
    Vector3f m_MatchPositionWeights{1, 1, 1};
    float m_MatchRotationWeight = 0.0f;
    bool m_CompleteMatch = false;
    Vector3f m_PivotPosition{0, 0, 0};
    Vector3f m_TargetPosition{0, 0, 0};
    Quaternionf m_TargetRotation{0, 0, 0, 1};
    // Per evaluate phase: the human pass and the pose write still to do.
    uint8_t m_HumanPassFlag = 0;
    uint8_t m_WritePoseFlag = 0;
    AvatarPlayback* m_Recorder = nullptr;
    float m_PendingPlaybackDelta = 0.0f;
    float m_PlaybackTime = 0.0f;
};

// Hands the class's registration to the class-callback table.
void RegisterClass_Animator();
