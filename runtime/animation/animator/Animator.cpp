// Animator: fields and stored form, messages, the evaluation data's life,
// culling, and the batch update.
#include "runtime/animation/animator/Animator.h"

#include "runtime/animation/AnimationClip.h"
#include "runtime/animation/animator/AnimatorBindings.h"
#include "runtime/animation/animator/AnimatorManager.h"
#include "runtime/animation/animator/AvatarPlayback.h"
#include "runtime/animation/animator/ClipSetBindings.h"
#include "runtime/animation/animator/TavrineAnimation.h"
#include "runtime/animation/tavrine/AvatarPasses.h"
#include "runtime/animation/tavrine/ControllerEvaluation.h"
#include "runtime/animation/tavrine/MotionOutput.h"
#include "runtime/animation/tavrine/ValueArray.h"
#include "runtime/animation/tavrine/Xform.h"
#include "runtime/animation/tavrine/StateMachine.h"
#include "runtime/animation/tavrine/HumanPose.h"
#include "runtime/core/log/Log.h"
#include <cmath>
#include "runtime/jobs/JobScheduler.h"
#include "runtime/render/Renderer.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/modules/RootMotionPayload.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/object/MessageIdentifier.h"
#include "runtime/scene/time/TimeManager.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

namespace
{
// Bumped whenever an animator wakes or drops its records: which animator's
// hierarchy holds a Transform may have changed with it.
std::atomic<uint32_t> gAnimatorLayoutChanges{0};

// What the claims of an animator whose bindings lie below `own` depend on:
// the parent changes at and below it (a bone moved out of or into it counts
// there too) and which transforms carry animators.
uint64_t HierarchyLayout(const Transform& own)
{
    // The hierarchy count fills the upper 32 bits and the global count the lower 32, so one
    // comparison notices a change of either. Counts of 3 and 7 give 0x0000000300000007; the cast
    // comes before the shift because a 32-bit value cannot be shifted by 32.
    return (uint64_t)own.BelowParentChangeCount() << 32 | gAnimatorLayoutChanges.load(std::memory_order_relaxed);
}
} // namespace

namespace
{
// The game object's message mask bits of script handlers.
const uint32_t kMessageMaskAnimatorMove = 0x40;
// Tested for each layer with an IK pass. Without the bit no kAnimatorIK message is sent, but the
// layer's IK and pose jobs still run.
const uint32_t kMessageMaskAnimatorIK = 0x80;

math::xform WorldXform(Transform& transform)
{
    const Vector3f p = transform.WorldPosition();
    const Quaternionf q = transform.WorldRotation();
    const Vector3f s = transform.WorldScaleDiagonal();
    math::xform x;
    x.t = { p.x, p.y, p.z, 0.0f };
    x.q = { q.x, q.y, q.z, q.w };
    // The fourth lane is 1, not 0, so that a lane-wise product or quotient with the scale leaves
    // the other operand's fourth lane as it is.
    x.s = { s.x, s.y, s.z, 1.0f };
    return x;
}
} // namespace

Animator::Animator(MemoryLabel label, int creationMode)
    : Behaviour(label, creationMode), m_AvatarLink(this), m_ControllerLink(this)
{
    SetEnabledStored(true);
}

Animator::~Animator()
{
    // A destroyed animator must not stay in the manager's lists.
    if (IsInManagerList())
        LeaveUpdateLists();
    // Frees the records, or retires them when a write step further up the call stack still walks
    // them. It also clears the recorder and releases the two user links, so the recorder may be
    // deleted only after this call.
    ClearRuntimeData();
    // The renderers hold this animator's raw pointer as callback data. A callback left registered
    // would run on a destroyed animator.
    StopWatchingRenderers();
    delete m_Recorder;
}

// Resets the base class first and then four stored settings. The avatar and controller references
// and the evaluation records are not touched, so a caller that needs the new flags in the bindings
// must also rebuild.
void Animator::ResetToDefaults()
{
    Behaviour::ResetToDefaults();
    m_CullingMode = kCullAlwaysAnimate;
    m_UpdateMode = kUpdateNormal;
    m_ApplyRootMotion = true;
    m_HasTransformHierarchy = true;
}

template<class TransferFunction>
void Animator::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the order of the values in the stored form, with the base class
    // in front. Moving, adding or dropping a line shifts what is read after it, so such a change
    // has to go together with the version number.
    Behaviour::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Avatar, "m_Avatar");
    transfer.Transfer(m_Controller, "m_Controller");
    transfer.Transfer(m_CullingMode, "m_CullingMode");
    transfer.Transfer(m_UpdateMode, "m_UpdateMode");
    transfer.Transfer(m_ApplyRootMotion, "m_ApplyRootMotion", kMetaFlag800000);
    // Pads the stream after the single flag before it. If that flag ends at offset 21, the next
    // one starts at 24; the last two flags follow each other without padding between them.
    transfer.AlignTo4();
    transfer.Transfer(m_HasTransformHierarchy, "m_HasTransformHierarchy", kMetaFlag800000);
    transfer.Transfer(m_AllowConstantClipSamplingOptimization, "m_AllowConstantClipSamplingOptimization");
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(Animator)

bool Animator::IsGameObjectActiveInHierarchy() const
{
    // An animator without a game object counts as inactive, so CreateEvaluationData and
    // UpdateCulling do nothing for it and may use the game object unchecked after this test.
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

// --- life cycle

void Animator::AwakeAfterLoad(int mode)
{
    gAnimatorLayoutChanges.fetch_add(1, std::memory_order_relaxed);
    Behaviour::AwakeAfterLoad(mode);
    // Looks up the list slot that belongs to the mode the animator has now. Loading may have
    // changed the mode while the animator was still filed under the old one; -1 then makes it
    // leave, and UpdateManagerRegistration below files it again under the new mode. A mode outside
    // the three also gives -1.
    const int index = m_UpdateMode == kUpdateAnimatePhysics ? m_PhysicsListIndex
                      : (m_UpdateMode == kUpdateNormal || m_UpdateMode == kUpdateUnscaledTime) ? m_NormalListIndex
                                                                                                : -1;
    if (index == -1)
        LeaveUpdateLists();
    CreateEvaluationData();
    UpdateCulling();
    UpdateManagerRegistration();
}

void Animator::OnDeactivate(int deactivationMode)
{
    Behaviour::OnDeactivate(deactivationMode);
    // State times, parameter values and layer weights live in these records and go with them. When
    // the animator is used again it starts from newly created controller memory, not from where it
    // stopped.
    ClearRuntimeData();
    StopWatchingRenderers();
}

void Animator::JoinUpdateLists()
{
    if (AnimatorManager* manager = AnimatorManager::Instance())
        manager->AddAnimator(*this);
}

void Animator::LeaveUpdateLists()
{
    if (AnimatorManager* manager = AnimatorManager::Instance())
        manager->RemoveAnimator(*this);
}

// Compares what should be with what is and acts only on a difference, so it may be called after
// any change. It does not notice a changed update mode of an animator that is already registered;
// SetUpdateMode and AwakeAfterLoad take it out of the old list themselves.
void Animator::UpdateManagerRegistration()
{
    const bool wanted = HasController() && IsJoined();
    const bool registered = IsInManagerList();
    if (wanted && !registered)
        JoinUpdateLists();
    else if (registered && !wanted)
        LeaveUpdateLists();
}

// Used after a change of avatar, controller or hierarchy flag. On an inactive object the first two
// calls return at once and only the registration is brought up to date; the records are then built
// by a later AwakeAfterLoad or HasEvaluationData.
void Animator::Rebind()
{
    CreateEvaluationData();
    UpdateCulling();
    UpdateManagerRegistration();
}

void Animator::SetAvatar(Avatar* avatar)
{
    // Setting the same avatar again must not reach Rebind, which would throw away the running
    // states and the parameter values.
    if (m_Avatar == PPtr<Avatar>(avatar))
        return;
    m_Avatar = PPtr<Avatar>(avatar);
    Rebind();
}

void Animator::SetRuntimeAnimatorController(RuntimeAnimatorController* controller)
{
    // The references are compared, not the contents. A controller that was changed in place passes
    // as the same one here; its change arrives as kDidModifyAnimatorController, which drops the
    // records.
    if (m_Controller == PPtr<RuntimeAnimatorController>(controller))
        return;
    m_Controller = PPtr<RuntimeAnimatorController>(controller);
    Rebind();
}

void Animator::SetTransformHierarchyFlag(bool hasHierarchy)
{
    // The flag selects which bindings are built, skeleton Transforms or skinned mesh roots, and
    // how the avatar output is created. Storing a new value without a rebuild would leave records
    // of the other kind in use.
    if (m_HasTransformHierarchy == hasHierarchy)
        return;
    m_HasTransformHierarchy = hasHierarchy;
    Rebind();
}

void Animator::SetCullingMode(int mode)
{
    if (m_CullingMode == mode)
        return;
    m_CullingMode = mode;
    // Only the set of watched renderers and the visible flag depend on the culling mode, so the
    // records and the running states are kept.
    UpdateCulling();
}

void Animator::SetUpdateMode(int mode)
{
    if (m_UpdateMode == mode)
        return;
    // The manager files the animator by its mode: leave under the old one.
    LeaveUpdateLists();
    m_UpdateMode = mode;
    // The mode is stored before this call, so the manager files the animator under the new one.
    // The condition is the one UpdateManagerRegistration uses.
    if (IsJoined() && HasController())
        JoinUpdateLists();
}

// --- evaluation data

Transform* Animator::GetAvatarRootTransform()
{
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->FindTransformComponent() : nullptr;
}

const tavrine::SkeletonPose* Animator::GetSkeletonPoseOutput() const
{
    // The ready flag is set at the end of WritePoseJob's path without a Transform hierarchy, once
    // the pose is in global space. With a hierarchy that job returns earlier and the bones'
    // Transforms carry the pose instead.
    if (m_Data.avatar == nullptr || m_Data.avatarMemory == nullptr || !m_Data.avatarMemory->m_SkeletonPoseOutputReady ||
        m_Data.avatarOutput == nullptr)
        return nullptr;
    return m_Data.avatarOutput->m_SkeletonPoseOutput;
}

const tavrine::ValueArray* Animator::GetOutputValues() const
{
    // The array belongs to the records. It exists once CreateControllerData has got as far as
    // creating it, and a pointer to it must not be kept across anything that can call
    // ClearRuntimeData.
    return m_Data.avatarOutput != nullptr ? m_Data.avatarOutput->m_DynamicValuesOutput : nullptr;
}

// Builds in two stages. The avatar records come first and are made even without an avatar; the
// controller records follow if a controller with a constant and a clip set is there. An animator
// may therefore end up with avatar records alone, which HasEvaluationData reports as not ready.
void Animator::CreateEvaluationData()
{
    if (!IsGameObjectActiveInHierarchy())
        return;
    ClearRuntimeData();
    const tavrine::AvatarConstant* constant = nullptr;
    if (Avatar* avatar = m_Avatar.Resolve())
    {
        constant = avatar->GetAvatarConstant();
        // Through this link a change of the avatar reaches the animator, which answers it by
        // dropping its records. It must be bound after ClearRuntimeData, because that call
        // releases both links.
        ObjectUserLink::Bind(avatar->GetUserList(), m_AvatarLink);
    }
    CreateAvatarData(constant);
    RuntimeAnimatorController* controller = m_Controller.Resolve();
    if (controller == nullptr || m_Data.avatarMemory == nullptr)
        return;
    // Bound before the constant is checked, so that a controller that cannot be used yet can still
    // announce a change. The records are dropped then, and the next HasEvaluationData tries to
    // build them again.
    ObjectUserLink::Bind(controller->GetUserList(), m_ControllerLink);
    const tavrine::ControllerConstant* controllerConstant = controller->GetControllerConstant();
    const ClipSetBindings* set = controller->GetAnimationSet();
    if (controllerConstant != nullptr && set != nullptr && set->animationSet != nullptr)
    {
        CreateControllerData(*controllerConstant, *set);
        // The list is indexed by the clip index of the animation set. FireAnimationEvents takes
        // the clip from here and its constant from the set under the same index, so both must come
        // from the same controller.
        m_EventClips = controller->GetAnimationClips();
    }
}

void Animator::CreateAvatarData(const tavrine::AvatarConstant* avatar)
{
    if (avatar == nullptr)
    {
        // An animator without avatar animates through a constant of its own
        // with no skeleton at all.
        avatar = tavrine::BuildAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, math::xform(), m_Allocator);
        // The flag separates the two owners: this constant is freed together with the records,
        // while an avatar's constant stays with the avatar.
        m_Data.ownsAvatar = avatar != nullptr;
        if (avatar == nullptr)
            return;
    }
    m_Data.avatar = avatar;
    m_Data.avatarMemory = tavrine::CreateAvatarMemory(m_Allocator);
    m_Data.avatarInput = tavrine::CreateAvatarInput(m_Allocator);
    m_Data.avatarWorkspace = tavrine::CreateAvatarWorkspace(avatar, m_Allocator);
    m_Data.avatarOutput = tavrine::CreateAvatarOutput(avatar, m_HasTransformHierarchy, m_Allocator);
    Transform* root = GetAvatarRootTransform();
    // Bindings are optional. Without a root or with an empty skeleton they stay null, and the pose
    // writers test for that.
    if (root != nullptr && !avatar->m_AvatarSkeleton.IsNull() && avatar->m_AvatarSkeleton->m_Count > 0)
        m_Data.avatarBindings = m_HasTransformHierarchy ? AnimatorBindings::BindSkeletonTransforms(*root, avatar, m_Allocator)
                                                        : AnimatorBindings::BindSkinnedMeshRoots(*root, avatar, m_Allocator);
    // These four records are needed by the evaluation steps, which dereference them without a
    // test. If one could not be created, the others are given back and the animator stays without
    // data.
    if (m_Data.avatarMemory == nullptr || m_Data.avatarInput == nullptr || m_Data.avatarWorkspace == nullptr ||
        m_Data.avatarOutput == nullptr)
    {
        ClearRuntimeData();
        return;
    }
    // Root motion is accumulated on this pose, so it has to begin where the Transform stands now;
    // otherwise the first step would move the object away from its place. The game object was
    // checked by CreateEvaluationData.
    if (Transform* own = GetGameObjectPtr()->FindTransformComponent())
        m_Data.avatarMemory->m_AvatarX = WorldXform(*own);
}

// May stop at several points. What was already stored in m_Data stays there and is freed with the
// records; what is still held by a local variable has to be destroyed on the spot. The controller
// memory is stored last, and its presence is the sign that the whole set is usable.
void Animator::CreateControllerData(const tavrine::ControllerConstant& controller, const ClipSetBindings& set)
{
    Transform* root = GetAvatarRootTransform();
    if (root == nullptr)
        return;
    m_Data.controller = &controller;
    m_Data.animationSet = &set;
    m_Data.genericBindings =
        m_HasTransformHierarchy
            ? AnimatorBindings::CreateGenericBindingsWithTransforms(set, *root, m_Data.avatar, &controller,
                                                                    m_AllowConstantClipSamplingOptimization, m_Allocator)
            : AnimatorBindings::CreateGenericBindings(set, *root, m_Data.avatar, &controller,
                                                      m_AllowConstantClipSamplingOptimization, m_Allocator);
    if (m_Data.genericBindings == nullptr || m_Data.genericBindings->valueBinding == nullptr)
        return;
    const AnimatorValueBinding& values = *m_Data.genericBindings->valueBinding;
    const tavrine::AnimationSet& animationSet = *set.animationSet;
    m_Data.controllerBindings = tavrine::CreateRecords<tavrine::ControllerBindings>(m_Allocator, 1);
    m_Data.clipMemory = tavrine::CreateAnimationSetMemory(animationSet, 0, m_Allocator);
    tavrine::ValueArray* output = tavrine::ValueArrayConstant::InstantiateValueArray(*values.valueConstant, m_Allocator);
    if (m_Data.controllerBindings == nullptr || m_Data.clipMemory == nullptr || output == nullptr)
    {
        // The output array is not in m_Data yet, so nobody else would free it. The bindings record
        // and the clip memory are already there and go with the records.
        tavrine::ValueArray::Destroy(output, m_Allocator);
        return;
    }
    m_Data.avatarOutput->m_DynamicValuesOutput = output;
    tavrine::ControllerBindings& bindings = *m_Data.controllerBindings;
    // These pointers are borrowed from the generic bindings, the avatar, the controller and its
    // clip set. The bindings record owns none of them, so it must not outlive the set it was built
    // with.
    bindings.m_ValuesConstant = values.valueConstant;
    bindings.m_DefaultValues = values.defaultValues;
    bindings.m_LayerMovesRootMotion = values.layerMovesRoot;
    bindings.m_SkeletonBindings = values.skeletonValueIndices;
    bindings.m_Avatar = m_Data.avatar;
    bindings.m_Controller = &controller;
    bindings.m_AnimationSet = &animationSet;
    const uint32_t layers = controller.LayerCount();
    if (layers > 0)
    {
        // One request slot per layer, shared with the avatar input: GotoState fills the slots
        // through m_Data, and the controller step gets them through the input. m_Data owns the
        // array. Without layers it stays null.
        m_Data.gotoStates = tavrine::CreateRecords<tavrine::GotoStateInfo>(m_Allocator, layers);
        m_Data.avatarInput->m_GotoStateInfos = m_Data.gotoStates;
    }
    m_Data.avatarWorkspace->m_ControllerWorkspace = tavrine::CreateControllerWorkspace(
        controller, m_Data.avatar, animationSet, *values.valueConstant, m_Allocator);
    tavrine::ControllerMemory* memory =
        tavrine::CreateControllerMemory(controller, m_Data.avatar, animationSet, *values.valueConstant, m_Allocator);
    if (m_Data.avatarWorkspace->m_ControllerWorkspace == nullptr || memory == nullptr)
    {
        // The workspace, if it was created, already hangs on the avatar workspace and is freed
        // with it; the memory is still local here.
        tavrine::DestroyControllerMemory(memory, m_Allocator);
        return;
    }
    // From here on HasEvaluationData answers true, which is why this is the last step: each
    // pointer the controller step needs is set by now.
    m_Data.avatarMemory->m_ControllerMemory.Set(memory);
}

std::vector<Animator::EvaluationData>& Animator::RetiredData()
{
    // Shared by all animators, because a set can outlive the animator that dropped it.
    // ClearRuntimeData puts sets in, and the outermost write step or event walk frees them when it
    // ends.
    static std::vector<EvaluationData> retired;
    return retired;
}

void Animator::ClearRuntimeData()
{
    gAnimatorLayoutChanges.fetch_add(1, std::memory_order_relaxed);
    // A write step's notifications run scripts that may switch this animator
    // off or destroy it while the step still walks its curve set and values.
    const bool hadData = m_Data.avatarMemory != nullptr || m_Data.avatar != nullptr;
    // A code path that copied something from the records compares this number afterwards. It sees
    // that they were dropped even when a new set has been built in the meantime.
    ++m_RecordsGeneration;
    m_EventClips.clear();
    // The depth is this animator's own: a step of another animator does not walk these records, so
    // they can be freed at once in that case.
    if (m_WriteStepDepth > 0)
        RetiredData().push_back(m_Data);
    else
        FreeEvaluationData(m_Data, m_Allocator);
    // The struct is copied pointer by pointer, so after retiring it the list is the owner and
    // these fields must be emptied. It happens before the callbacks below, which then find no
    // records instead of ones that are on their way out.
    m_Data = EvaluationData();
    // Skinned meshes reading the skeleton map their bones again.
    if (hadData)
        Object::InvokeEventCallbacks(this, kAnimatorClearEvent);
    // Recorded frames copy the records just dropped; a rebuilt set may have
    // another shape (layers, values), so they are not restored into it.
    if (m_Recorder != nullptr)
        m_Recorder->Clear();
    // Until CreateEvaluationData binds them again, changes of the avatar or the controller are of
    // no interest here: there are no records that could become stale.
    ObjectUserLink::Release(m_AvatarLink);
    ObjectUserLink::Release(m_ControllerLink);
}

// Takes the set and the allocator as arguments and uses no member, since a retired set may belong
// to an animator that no longer exists. Inner parts go before the record that holds the pointer to
// them, and a partly built set is accepted.
void Animator::FreeEvaluationData(EvaluationData& d, tavrine::memory::Allocator& a)
{
    if (d.genericBindings != nullptr)
        AnimatorBindings::DestroyGenericCurveSet(d.genericBindings, a);
    if (d.avatarBindings != nullptr)
        AnimatorBindings::DestroySkeletonTransformSet(d.avatarBindings, a);
    if (d.avatarWorkspace != nullptr)
        tavrine::DestroyControllerWorkspace(d.avatarWorkspace->m_ControllerWorkspace, a);
    if (d.avatarOutput != nullptr)
    {
        tavrine::ValueArray::Destroy(d.avatarOutput->m_DynamicValuesOutput, a);
        // Cleared before the output record is destroyed, so that the freed array cannot be reached
        // through it.
        d.avatarOutput->m_DynamicValuesOutput = nullptr;
    }
    tavrine::DestroyAvatarOutput(d.avatarOutput, a);
    tavrine::DestroyAvatarInput(d.avatarInput, a);
    // A contiguous memory is one block, its controller memory inside it.
    if (d.memoryBlobSize != 0)
        a.Deallocate(d.avatarMemory);
    else
    {
        if (d.avatarMemory != nullptr)
            tavrine::DestroyControllerMemory(d.avatarMemory->m_ControllerMemory.Get(), a);
        tavrine::DestroyAvatarMemory(d.avatarMemory, a);
    }
    tavrine::DestroyAvatarWorkspace(d.avatarWorkspace, a);
    tavrine::DestroyAnimationSetMemory(d.clipMemory, a);
    if (d.gotoStates != nullptr)
        a.Deallocate(d.gotoStates);
    if (d.controllerBindings != nullptr)
        a.Deallocate(d.controllerBindings);
    if (d.ownsAvatar && d.avatar != nullptr)
        a.Deallocate(const_cast<tavrine::AvatarConstant*>(d.avatar));
    // Leaves an empty set behind, so no pointer in it can be freed a second time.
    d = EvaluationData();
}

// The lazy way to the records: UpdateBatch asks here for each animator, which is how a set dropped
// by a changed controller, motion or avatar comes back. True means that the controller memory
// exists, and with it what EvaluateControllerStep dereferences.
bool Animator::HasEvaluationData()
{
    auto ready = [this] {
        return m_Data.avatarMemory != nullptr && !m_Data.avatarMemory->m_ControllerMemory.IsNull();
    };
    if (ready())
        return true;
    // Built already, and the controller (destroyed, or without a usable
    // constant) still gives nothing to build from: no rebuild every frame.
    if (m_Data.avatarMemory != nullptr)
    {
        RuntimeAnimatorController* controller = m_Controller.Resolve();
        if (controller == nullptr || controller->GetControllerConstant() == nullptr || controller->GetAnimationSet() == nullptr)
            return false;
    }
    // Reached when nothing has been built, or when only avatar records exist and the controller
    // has become usable since. On an inactive object the call builds nothing and the answer is
    // false.
    CreateEvaluationData();
    return ready();
}

// --- messages

void Animator::OnTransformChanged(int mask)
{
    if (m_Data.avatarMemory == nullptr)
        return;
    Transform* own = GetGameObjectPtr()->FindTransformComponent();
    if (own == nullptr)
        return;
    const math::xform world = WorldXform(*own);
    // Takes over just the parts the mask names. When only the position changed, the accumulated
    // rotation and scale stay as they are, so values gathered by root motion are not replaced by
    // ones read back from the Transform.
    math::xform& x = m_Data.avatarMemory->m_AvatarX;
    if (mask & Transform::kPositionChanged)
        x.t = world.t;
    if (mask & Transform::kRotationChanged)
        x.q = world.q;
    if (mask & Transform::kScaleChanged)
        x.s = world.s;
}

// --- culling

void Animator::StopWatchingRenderers()
{
    // Function and user data have to be the same pair that UpdateCulling registered, or the
    // callback would not be found.
    for (Renderer* renderer : m_Renderers)
        Object::RemoveEventCallback(renderer, RendererEvent, this);
    m_Renderers.clear();
}

bool Animator::AnyWatchedRendererVisible() const
{
    for (Renderer* renderer : m_Renderers)
        if (renderer->IsVisible())
            return true;
    return false;
}

void Animator::UpdateCulling()
{
    if (!IsGameObjectActiveInHierarchy())
        return;
    // Done first in each case, so that a second call neither registers a renderer twice nor leaves
    // callbacks behind after the mode has changed.
    StopWatchingRenderers();
    if (m_CullingMode != kCullBasedOnRenderers)
    {
        // In the other modes no renderer is watched and no event would ever set the flag, so the
        // animator counts as visible from the start.
        m_Visible = true;
        return;
    }
    // Depth first, each GameObject before its children, with an explicit
    // stack: stored hierarchies can be deeper than the thread's stack.
    std::vector<Transform*> stack;
    if (Transform* root = GetGameObjectPtr()->FindTransformComponent())
        stack.push_back(root);
    while (!stack.empty())
    {
        Transform* transform = stack.back();
        stack.pop_back();
        Qorta::GameObject* visited = transform->GetGameObjectPtr();
        // One renderer per game object is watched, the one this lookup returns.
        Renderer* renderer =
            visited != nullptr ? dynamic_cast<Renderer*>(visited->FindComponentDerivedFrom(kClassRenderer)) : nullptr;
        if (renderer != nullptr)
        {
            m_Renderers.push_back(renderer);
            Object::AddEventCallback(renderer, RendererEvent, this);
        }
        // Pushed from last to first because the stack returns the newest entry first: children 0,
        // 1, 2 are pushed as 2, 1, 0 and visited as 0, 1, 2.
        for (int c = transform->GetChildrenCount() - 1; c >= 0; --c)
            if (Transform* child = transform->ChildAt(c))
                stack.push_back(child);
    }
    // With renderers to watch, the flag keeps its value until one of them sends an event. With
    // none, no event can come, so the animator is hidden here and stays so until the list is built
    // again.
    if (m_Renderers.empty())
        m_Visible = false;
}

void Animator::RendererEvent(void* userData, Object* object, int eventCode)
{
    Animator& animator = *static_cast<Animator*>(userData);
    // One visible renderer is enough to show the animator. When one disappears, the others are
    // asked, and the animator is hidden only if none of them is visible.
    if (eventCode == kRendererEventBecameVisible)
        animator.OnVisibilityChanged(true);
    else if (eventCode == kRendererEventBecameInvisible)
        animator.OnVisibilityChanged(animator.AnyWatchedRendererVisible());
    else if (eventCode == kWillDestroyEvent)
    {
        // The dying renderer leaves the list before the others are asked, since it must not be
        // queried any more. The last entry takes its place; the order of the list has no meaning.
        std::vector<Renderer*>& renderers = animator.m_Renderers;
        std::vector<Renderer*>::iterator found = std::find(renderers.begin(), renderers.end(), object);
        if (found != renderers.end())
        {
            *found = renderers.back();
            renderers.pop_back();
        }
        animator.OnVisibilityChanged(animator.AnyWatchedRendererVisible());
    }
}

void Animator::OnVisibilityChanged(bool visible)
{
    // Only the change from hidden to visible needs work. A second renderer coming into view finds
    // the flag set and causes no further update.
    const bool becameVisible = visible && !m_Visible;
    m_Visible = visible;
    if (!becameVisible)
        return;
    TimeManager* time = TimeManagerInstance();
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
    // With no time passing, outside the manager's lists or without records there is nothing to
    // catch up with. The test of the records comes last because it may build them.
    if (dt == 0.0f || !IsInManagerList() || !HasEvaluationData())
        return;
    // Catch up at once so the first visible frame shows this frame's pose.
    tavrine::AvatarMemory& memory = *m_Data.avatarMemory;
    // Read before it is overwritten, and handed to the batch as its prepare argument. If no write
    // step has cleared the flag yet, the controller step runs too. Otherwise the controller has
    // been stepped while the animator was hidden, and stepping it again would advance this frame
    // twice, so only the pose is evaluated.
    const bool firstEval = memory.m_FirstEval;
    memory.m_FirstEval = true;
    // The pose left from before the animator was hidden is out of date; GetSkeletonPoseOutput
    // returns null until WritePoseJob has made a new one.
    memory.m_SkeletonPoseOutputReady = false;
    Animator* self = this;
    UpdateBatch(&self, 1, dt, firstEval, true, 0.0f);
}

// --- the update

float Animator::AnimatorDeltaTime(float deltaTime, float unscaledDeltaTime) const
{
    return m_UpdateMode == kUpdateUnscaledTime ? unscaledDeltaTime : deltaTime;
}

float Animator::FiniteStep(float step)
{
    // A speed (or delta) that is not finite would leave every state time NaN
    // for good: such a step does not advance at all.
    return std::isfinite(step) ? step : 0.0f;
}

void Animator::PrepareDeltaTime(float deltaTime)
{
    // Recording backwards walks through the recorded frames.
    if (m_RecorderMode == 2 && m_Speed < 0.0f && m_Recorder != nullptr)
        SeekPlayback(m_Recorder->CursorTime() + deltaTime * m_Speed);
    else if (m_Data.avatarInput != nullptr)
        m_Data.avatarInput->m_DeltaTime = FiniteStep(deltaTime * m_Speed);
    // During playback the recorded frames decide the time, so the delta from above is replaced by
    // the pending one. That is used once and set back to 0, so a further step without a new seek
    // stands still. The input is tested again because a seek can drop the records.
    if (PlayingBack() && m_Data.avatarInput != nullptr)
    {
        m_Data.avatarInput->m_DeltaTime = m_PendingPlaybackDelta;
        m_PendingPlaybackDelta = 0.0f;
    }
}

// The controller part of one animator's step, which may run on a worker thread, so it keeps to
// this animator's own records. State machines come before layers, then target matching bends the
// motion, then the motion is added to the avatar pose. The caller must have seen HasEvaluationData
// return true.
void Animator::EvaluateControllerStep()
{
    EvaluationData& d = m_Data;
    // Reset at the start so that a step which leaves early, without root motion, reports no
    // movement instead of the last step's.
    m_DeltaPosition = Vector3f(0, 0, 0);
    m_DeltaRotation = Quaternionf(0, 0, 0, 1);
    const tavrine::ControllerBindings& bindings = *d.controllerBindings;
    tavrine::EvaluateStateMachines(bindings.m_Controller, *d.avatarInput, *d.avatarMemory, *d.avatarWorkspace,
                                   bindings.m_AnimationSet);
    tavrine::EvaluateControllerLayers(bindings, *d.avatarInput, *d.avatarOutput, *d.avatarMemory, *d.avatarWorkspace,
                                      *d.clipMemory);
    const bool human = tavrine::AvatarHasHuman(d.avatar);
    tavrine::MotionOutput* motion = d.avatarOutput->m_MotionOutput;
    if (human && motion != nullptr)
    {
        // Brings the target position from the human's own unit to the size of this body: with a
        // scale of 1.2 a height of 0.5 becomes 0.6. TargetMatchingStep and the target position
        // computed at the end both read the scaled value, so it must be done once and before them.
        motion->m_TargetX.t = motion->m_TargetX.t * d.avatar->m_Human->m_Scale;
        TargetMatchingStep();
        // A request to complete the match holds for one step; TargetMatchingStep has just used it.
        m_CompleteMatch = false;
    }
    // The two delta members stay at zero and identity here, but the avatar pose is still
    // accumulated.
    if ((!human && !tavrine::AvatarHasRootMotion(d.avatar)) || motion == nullptr)
    {
        tavrine::AccumulateAvatarMotion(bindings.m_Avatar, *d.avatarOutput, *d.avatarMemory);
        return;
    }
    // The deltas are worked out from the pose before this step's motion is added to it; rotating
    // them with the pose afterwards would apply this step's turn twice.
    const math::xform before = d.avatarMemory->m_AvatarX;
    const float scale = human ? d.avatar->m_Human->m_Scale : 1.0f;
    const math::xform& dx = motion->m_DX;
    // Turns the motion from the avatar's space into a world movement. Without rotation, with an
    // avatar scale of 2 and a human scale of 1.5, a motion of 0.1 along z becomes 0.3.
    const math::float4 moved = math::quatMulVec(math::normalizeQuat(before.q), dx.t * before.s * scale);
    const math::float4 turn = math::normalizeQuat(dx.q);
    m_DeltaPosition = Vector3f(moved.x, moved.y, moved.z);
    m_DeltaRotation = Quaternionf(turn.x, turn.y, turn.z, turn.w);
    tavrine::AccumulateAvatarMotion(bindings.m_Avatar, *d.avatarOutput, *d.avatarMemory);
    if (!human)
        return;
    // The pose after accumulation: pivot and target are reported for where the body is at the end
    // of the step. An avatar at (1, 0, 0) without rotation and with scale 1 puts a pivot of (0, 1,
    // 0) at (1, 1, 0).
    const math::xform& a = d.avatarMemory->m_AvatarX;
    const math::float4 pivot = a.t + math::quatMulVec(a.q, d.avatarMemory->m_Pivot * a.s);
    const math::float4 target = a.t + math::quatMulVec(a.q, motion->m_TargetX.t * a.s);
    const math::float4 targetQ = math::normalizeQuat(math::normalizeQuat(math::quatMul(a.q, motion->m_TargetX.q)));
    m_PivotPosition = Vector3f(pivot.x, pivot.y, pivot.z);
    m_TargetPosition = Vector3f(target.x, target.y, target.z);
    m_TargetRotation = Quaternionf(targetQ.x, targetQ.y, targetQ.z, targetQ.w);
}

namespace
{
math::float4 MatchFloat4(const Quaternionf& q) { return { q.x, q.y, q.z, q.w }; }
math::float4 MatchFloat4(const Vector3f& v, float w) { return { v.x, v.y, v.z, w }; }
// Per-component division that leaves a zero scale's lane at 0 instead of
// turning the correction into infinities.
math::float4 DivideByScale(const math::float4& v, const math::float4& s)
{
    auto lane = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
    return { lane(v.x, s.x), lane(v.y, s.y), lane(v.z, s.z), lane(v.w, s.w) };
}
} // namespace

void Animator::TargetMatchingStep()
{
    // Bends this step's root motion so that the chosen body part arrives at the match pose at the
    // target time. It changes nothing but the motion delta and the match state. The caller has
    // checked that the avatar is human and has a motion output, so both are used here without a
    // test.
    EvaluationData& d = m_Data;
    // A controller without layers matches at time 0 of a unit duration.
    const bool layered = d.controller != nullptr && d.controller->LayerCount() > 0;
    const tavrine::StateMachineMemory* layer0 = layered ? LayerMachineMemory(0) : nullptr;
    // A match belongs to the state it was started in. If the layer is in a transition or has
    // reached another state, the planned time will not come, so the rest of the correction is made
    // at once.
    if (m_MatchStartTime >= 0.0f && layer0 != nullptr)
    {
        bool sameState = false;
        const tavrine::LayerConstant& constant = m_Data.controller->Layer(0);
        const tavrine::StateMachineConstant* machine = m_Data.controller->StateMachineOf(constant);
        if (machine != nullptr && layer0->m_CurrentStateIndex < machine->m_StateConstantArray.size())
        {
            const tavrine::StateConstant& current = *machine->m_StateConstantArray[layer0->m_CurrentStateIndex];
            sameState = (int32_t)current.m_NameID == m_MatchStateHash || (int32_t)current.m_PathID == m_MatchStateHash;
        }
        if (layer0->m_InTransition || !sameState)
            m_CompleteMatch = true;
    }
    if (d.avatarMemory == nullptr || m_MatchStartTime < 0.0f)
        return;
    const float time = layer0 != nullptr ? layer0->m_CurrentStatePreviousTime : 0.0f;
    const float duration = layer0 != nullptr ? layer0->m_CurrentStateDuration : 1.0f;
    // Times are normalised to the state and may exceed 1 in loops. Before the start time the
    // motion passes through unchanged.
    if (time < m_MatchStartTime)
        return;
    const tavrine::AvatarInput& input = *d.avatarInput;
    float f = 1.0f;
    const float remaining = input.m_TargetNormalizedTime - time;
    if (remaining > 0.0f)
    {
        // The share of the remaining way that this step covers. With a delta of 0.02 and a
        // duration of 1, 0.1 before the end gives 0.2 and the next step, 0.08 before it, gives
        // 0.25. The share grows towards 1, so the error is spread over the window and gone at its
        // end.
        f = duration != 0.0f ? (input.m_DeltaTime / duration) / remaining : 1.0f;
        // NaN is tested first, since std::max and std::min with these arguments would pass it on.
        // The clamp keeps a backward step from pushing away from the target and a long one from
        // overshooting.
        f = std::isnan(f) ? 1.0f : std::min(std::max(f, 0.0f), 1.0f);
    }
    if (m_CompleteMatch)
        f = 1.0f;
    tavrine::MotionOutput& motion = *d.avatarOutput->m_MotionOutput;
    const int index = input.m_TargetIndex;
    math::xform body = motion.m_TargetX;
    // Completing at once aligns the body part as it is in the present pose, not as predicted for
    // the target time. Index 1 is the root, 2 to 5 are the goals 0 to 3. Index 0 keeps the
    // identity pose, so the avatar's own origin is matched.
    if (m_CompleteMatch)
    {
        body = math::xform();
        const tavrine::HumanPose* pose = d.avatarOutput->m_HumanPoseOutput;
        if (index == 1 && pose != nullptr)
            body = pose->m_RootX;
        else if (index >= 2 && index <= 5 && pose != nullptr)
            body = pose->m_GoalArray[(size_t)(index - 2)].m_X;
    }
    // Goals carry a fixed rotation of their own, which has to be included before they are compared
    // with the wanted rotation.
    if (index >= 2 && index <= 5)
        body.q = math::quatMul(body.q, MatchFloat4(GoalConstantRotation(index - 2)));
    const math::xform& a = d.avatarMemory->m_AvatarX;
    const float h = d.avatar->m_Human->m_Scale;
    math::xform& dx = motion.m_DX;
    // Where the avatar would be after this step if nothing were corrected. The errors below are
    // measured from there, so the motion already in the clip counts towards the target.
    const math::float4 predicted = a.t + math::quatMulVec(a.q, dx.t * a.s * h);
    const math::float4 predictedQ = math::normalizeQuat(math::quatMul(a.q, dx.q));
    const math::float4 inverseR = math::quatConj(predictedQ);
    // The way from the predicted place to the match position, expressed in the predicted avatar's
    // own space without its scale.
    const math::float4 toMatch = DivideByScale(math::quatMulVec(inverseR, MatchFloat4(m_MatchPosition, 0.0f) - predicted), a.s);
    const math::float4 weights = MatchFloat4(m_MatchPositionWeights, 0.0f);
    // What is left after the body part's own offset, weighted per axis. It is divided by the human
    // scale because the motion delta is multiplied by that scale when it is applied; a scale of 0
    // gives no correction.
    const math::float4 correction = (toMatch - dx.s * body.t) * weights * (h != 0.0f ? 1.0f / h : 0.0f);
    // The correction was measured after the turn of this step, so it is rotated by that turn
    // before it joins the delta. With a gap of 0.5 and a share of 0.2, at full weight and a human
    // scale of 1, the step moves 0.1 further.
    dx.t = dx.t + math::quatMulVec(dx.q, correction) * f;
    // The rotation still missing after the predicted turn, with the body part's own rotation taken
    // out.
    const math::float4 e = math::normalizeQuat(
        math::quatMul(math::quatMul(inverseR, MatchFloat4(m_MatchRotation)), math::quatConj(body.q)));
    // A quaternion and its negative are the same rotation. Choosing the one with a positive w
    // makes the correction take the shorter way round.
    const float sign = e.w >= 0.0f ? 1.0f : -1.0f;
    const float g = f * m_MatchRotationWeight;
    // Blends from no rotation to the full one and normalises the result. At g = 0 this is (0, 0,
    // 0, 1), at g = 1 it is the missing rotation itself.
    const math::float4 w = math::normalizeQuat({ g * sign * e.x, g * sign * e.y, g * sign * e.z, 1.0f + g * (sign * e.w - 1.0f) });
    dx.q = math::normalizeQuat(math::quatMul(dx.q, w));
    // The whole error has been applied. A negative start time means that no match is running, so
    // the next step leaves the motion alone.
    if (f >= 1.0f)
    {
        m_MatchStartTime = -1.0f;
        m_MatchStateHash = -1;
    }
}

int Animator::ControllerJob(void* animator)
{
    static_cast<Animator*>(animator)->EvaluateControllerStep();
    return 0;
}

int Animator::HumanJob(void* animator)
{
    const EvaluationData& d = static_cast<Animator*>(animator)->m_Data;
    if (d.avatarMemory != nullptr)
        tavrine::AnimatorEvaluateHumanPass(*d.avatar, *d.avatarInput, *d.avatarOutput, *d.avatarMemory,
                                           *d.avatarWorkspace, d.controller);
    return 0;
}

int Animator::IKAndSkeletonJob(void* animator)
{
    Animator& self = *static_cast<Animator*>(animator);
    const EvaluationData& d = self.m_Data;
    // UpdateBatch sets the flag before each group: for the first pass on each human animator,
    // later only on those whose current layer has an IK pass.
    if (d.avatarMemory == nullptr || !self.m_HumanPassFlag)
        return 0;
    tavrine::EvaluateAvatarIK(*d.avatar, *d.avatarInput, *d.avatarOutput, *d.avatarMemory, *d.avatarWorkspace,
                              d.controller);
    if (d.avatarOutput->m_SkeletonPoseOutput != nullptr)
        tavrine::AvatarPrepareSkeletonPoses(*d.avatar, *d.avatarInput, *d.avatarOutput, d.avatarMemory->m_AvatarX,
                                            *d.avatarWorkspace);
    return 0;
}

int Animator::WritePoseJob(void* animator)
{
    Animator& self = *static_cast<Animator*>(animator);
    if (!self.m_WritePoseFlag)
        return 0;
    // The flag is used up by one write. A human animator already written in its own passes is
    // therefore skipped by the final group that goes over the whole list, unless a later IK pass
    // has asked for another write.
    self.m_WritePoseFlag = 0;
    const EvaluationData& d = self.m_Data;
    if (d.avatarMemory == nullptr || d.avatarOutput == nullptr)
        return 0;
    const tavrine::ValueArray* values = d.avatarOutput->m_DynamicValuesOutput;
    tavrine::SkeletonPose* pose = d.avatarOutput->m_SkeletonPoseOutput;
    const bool human = tavrine::AvatarHasHuman(d.avatar);
    if (self.m_HasTransformHierarchy)
    {
        if (human && pose != nullptr && d.avatarBindings != nullptr)
            AnimatorBindings::WritePoseToBoundTransforms(*d.avatarBindings, pose->m_X.Get(), pose->m_Count);
        // Curves of the animator's own Transform reach it only through the
        // root pass on the main thread, and only when root motion leaves it to them.
        if (d.genericBindings != nullptr && values != nullptr)
            AnimatorBindings::ApplyAnimatedTransformValues(*d.genericBindings, *values, self.GetAvatarRootTransform());
        return 0;
    }
    // Without Transforms the pose is computed in memory, which needs the skeleton, its default
    // pose, the curve values and the bindings between them.
    if (pose == nullptr || d.avatar->m_AvatarSkeleton.IsNull() || d.avatar->m_AvatarSkeleton->m_Count == 0 ||
        d.avatar->m_DefaultPose.IsNull() || values == nullptr || d.controllerBindings == nullptr)
        return 0;
    const tavrine::Skeleton& skeleton = *d.avatar->m_AvatarSkeleton;
    // The map is indexed by skeleton bone, so it is used only when it covers each bone; a shorter
    // one is treated as missing.
    const int32_t* humanMap = human && d.avatar->m_HumanSkeletonReverseIndexCount >= skeleton.m_Count
                                  ? d.avatar->m_HumanSkeletonReverseIndexArray.Get()
                                  : nullptr;
    // Bones without a curve keep their default here. A human pose has been filled by
    // IKAndSkeletonJob before, and copying the defaults over it would lose that.
    if (!human)
        tavrine::SkeletonPose::CopyFrom(*d.avatar->m_DefaultPose, *pose);
    if (d.controllerBindings->m_SkeletonBindings != nullptr)
        tavrine::SkeletonPoseFromValues(skeleton, *d.avatar->m_DefaultPose, *values, d.controllerBindings->m_SkeletonBindings,
                                        *pose, humanMap, human ? 1 : 0);
    // Bone 0 takes the avatar's world pose, and the step below carries it on to the bones under
    // it. It has to be set after the curve values were copied in, which might write that bone too.
    if (!human)
        pose->m_X[0] = d.avatarMemory->m_AvatarX;
    tavrine::SkeletonPose::LocalToGlobal(skeleton, *pose, *pose);
    // Set last, when the pose is complete and global, since readers on other paths go by this flag
    // alone.
    d.avatarMemory->m_SkeletonPoseOutputReady = true;
    return 0;
}

void Animator::ApplyRootTransformCurves(Transform& own)
{
    const EvaluationData& d = m_Data;
    if (d.genericBindings != nullptr && d.avatarOutput != nullptr && d.avatarOutput->m_DynamicValuesOutput != nullptr &&
        AnimatorBindings::HasRootTransformCurves(*d.genericBindings))
        AnimatorBindings::ApplyRootTransformValues(*d.genericBindings, *d.avatarOutput->m_DynamicValuesOutput, own);
}

void Animator::ApplyBuiltinRootMotion(Transform& own)
{
    const tavrine::AvatarMemory* memory = m_Data.avatarMemory;
    RootMotionPayload payload;
    payload.positionDelta = m_DeltaPosition;
    const math::float4 q = memory != nullptr ? math::normalizeQuat(memory->m_AvatarX.q) : math::quatIdentity();
    payload.rotation = Quaternionf(q.x, q.y, q.z, q.w);
    const tavrine::MotionOutput* motion = m_Data.avatarOutput != nullptr ? m_Data.avatarOutput->m_MotionOutput : nullptr;
    payload.weight = motion != nullptr ? motion->m_GravityWeight : 0.0f;
    // The message below can run scripts that destroy the animator. The ID is kept in a local so
    // that the check afterwards does not have to read a member.
    const int id = GetInstanceID();
    MessageData data;
    data.SetRecord(&payload, kMessageParameterAnimatorRootMotion);
    SendMessageToGameObject(kAnimatorMoveBuiltin, data);
    if (payload.handled || InstanceIDToObjectAnyThread(id) != this)
        return;
    // Read again, because a handler may have rebuilt or dropped the records and left the earlier
    // pointer stale.
    memory = m_Data.avatarMemory;
    const Vector3f position = memory != nullptr ? Vector3f(memory->m_AvatarX.t.x, memory->m_AvatarX.t.y, memory->m_AvatarX.t.z)
                                                : Vector3f(0, 0, 0);
    own.SetWorldPosition(position);
    // Comes from the payload, not from the memory: a handler that changed the rotation without
    // marking the payload as handled still has its say.
    own.SetWorldRotation(payload.rotation);
}

void Animator::ApplyRootMotion()
{
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    Transform* own = gameObject != nullptr ? gameObject->FindTransformComponent() : nullptr;
    if (own == nullptr || m_Data.avatar == nullptr)
        return;
    const bool hasRootMotion = tavrine::AvatarHasHuman(m_Data.avatar) || tavrine::AvatarHasRootMotion(m_Data.avatar);
    const int id = GetInstanceID();
    // A recorded frame already holds the resulting pose. It is written straight to the Transform
    // and no movement messages are sent, so replaying does not move bodies or run the handlers
    // again.
    if (PlayingBack())
    {
        if (hasRootMotion && m_ApplyRootMotion)
        {
            const tavrine::AvatarMemory* memory = m_Data.avatarMemory;
            const math::float4 t = memory != nullptr ? memory->m_AvatarX.t : math::zero4();
            const math::float4 q = memory != nullptr ? math::normalizeQuat(memory->m_AvatarX.q) : math::quatIdentity();
            own->SetWorldPosition(Vector3f(t.x, t.y, t.z));
            own->SetWorldRotation(Quaternionf(q.x, q.y, q.z, q.w));
        }
        else
            ApplyRootTransformCurves(*own);
        return;
    }
    // Three ways, in this order: a script with a move handler replaces the built-in movement
    // completely; otherwise root motion moves the object if it is switched on and the avatar has
    // some; otherwise the curves on the animator's own Transform are written.
    if (gameObject->GetMessageMask() & kMessageMaskAnimatorMove)
    {
        MessageData none;
        // While this is above 0, UpdateBatch refuses to step this animator. The counter is a
        // member, so after the message it may be lowered only if the animator still exists.
        ++m_MoveOrIKHandlerDepth;
        SendMessageToGameObject(kAnimatorMove, none);
        if (InstanceIDToObjectAnyThread(id) == this)
            --m_MoveOrIKHandlerDepth;
    }
    else if (hasRootMotion && m_ApplyRootMotion)
    {
        // The bodies it moves reach scripts too (a character controller's hits).
        ++m_MoveOrIKHandlerDepth;
        ApplyBuiltinRootMotion(*own);
        if (InstanceIDToObjectAnyThread(id) == this)
            --m_MoveOrIKHandlerDepth;
    }
    else
        ApplyRootTransformCurves(*own);
    // A handler may have destroyed the animator, its object or its data.
    if (InstanceIDToObjectAnyThread(id) != this || m_Data.avatarMemory == nullptr)
        return;
    // Fetched again because the handlers may have changed the object since the first lookup.
    own = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->FindTransformComponent() : nullptr;
    if (own == nullptr)
        return;
    // The next step starts from where the Transform actually is.
    const Vector3f p = own->WorldPosition();
    const Quaternionf q = own->WorldRotation();
    // If a collision stopped the body at x = 1.5 while the accumulated pose says 2, the next step
    // starts from 1.5 and no hidden distance builds up. The scale is not taken over here.
    m_Data.avatarMemory->m_AvatarX.t = { p.x, p.y, p.z, 0.0f };
    m_Data.avatarMemory->m_AvatarX.q = { q.x, q.y, q.z, q.w };
}

void Animator::ClaimOwnTransformsIfMoved()
{
    Transform* own = GetAvatarRootTransform();
    if (own == nullptr)
        return;
    const uint64_t layout = HierarchyLayout(*own);
    // Called before several job groups of a batch, so the usual case must cost just this
    // comparison. New bindings cannot slip through: ClearRuntimeData raises the global count,
    // which is part of the layout value.
    if (m_ClaimedLayout == layout && m_ClaimedRootID == own->GetInstanceID())
        return;
    m_ClaimedLayout = layout;
    m_ClaimedRootID = own->GetInstanceID();
    // Counts the claims really made, not the calls.
    ++m_ClaimCount;
    AnimatorBindings::ClaimOwnTransforms(*own, m_Data.genericBindings, m_Data.avatarBindings, m_Allocator);
}

namespace
{
// One job per animator in one group, waited for; inline without a scheduler,
// and for a single animator: the caller waits for its job at once, so a
// worker woken for it (a system call, then its polling) would only add the
// wake to the job, and an empty list needs no group at all.
void RunPerAnimator(const std::vector<Animator*>& animators, JobFunction job)
{
    JobScheduler* scheduler = JobSchedulerInstance();
    if (scheduler == nullptr || animators.size() <= 1)
    {
        for (Animator* animator : animators)
            job(animator);
        return;
    }
    const JobGroupID group = scheduler->OpenJobGroup((int)animators.size());
    for (Animator* animator : animators)
        scheduler->QueueJob(group, job, animator, nullptr);
    // The callers rely on the wait: the main-thread steps after each group read and even free the
    // records the jobs were working on.
    scheduler->FinishJobGroup(group);
}
} // namespace

namespace
{
// The batch's lists, kept between frames so a frame allocates nothing.
// A nested batch (a script or a visibility change updating an animator in
// the middle of one) takes lists of its own.
struct BatchLists
{
    std::vector<Animator*> ready, written, human;
    // Each ID list runs parallel to its animator list. The IDs are noted while the animators are
    // known to be alive, and later a pointer is used only if its ID still leads to it.
    std::vector<int> readyIDs, writtenIDs, humanIDs;
    // The clip entries of the ready animators' controller steps, for their
    // events: animator i's from eventStarts[i] to eventStarts[i + 1], taken
    // from the records of generation eventRecords[i].
    std::vector<tavrine::ClipInfo> eventInfos;
    std::vector<size_t> eventStarts;
    std::vector<uint32_t> eventRecords;
};

// Main-thread steps may run scripts (through the Transforms' change
// messages) that destroy animators later in the batch.
bool StillAlive(Animator* animator, int instanceID)
{
    // Compares the pointer without following it, so it may be called with one whose object is
    // gone. Both parts are needed: the address alone could belong to a newer object.
    return InstanceIDToObjectAnyThread(instanceID) == animator;
}

// Drops the entries a script destroyed or left without memory, so that the
// next job group only sees live records.
void KeepLiveEntries(std::vector<Animator*>& animators, std::vector<int>& ids)
{
    // Moves the survivors to the front in their old order and keeps the two lists in step: of A, B
    // and C with B destroyed, A and C remain at 0 and 1.
    size_t kept = 0;
    for (size_t i = 0; i < animators.size(); ++i)
        if (StillAlive(animators[i], ids[i]) && animators[i]->HasAvatarMemory())
        {
            animators[kept] = animators[i];
            ids[kept] = ids[i];
            ++kept;
        }
    animators.resize(kept);
    ids.resize(kept);
}
// Used by the outermost batch only; the depth below tells which one that is.
BatchLists gBatchLists;
int gBatchDepth = 0;
// Counts the write steps and event walks of all animators together, while m_WriteStepDepth counts
// one animator's. Retired records are freed when this comes back to 0, because until then an outer
// step may still be reading them.
int gWriteStepDepth = 0;
} // namespace

void Animator::FireLeafEvents(AnimationClip& clip, const tavrine::ClipInfo& info, const ClipMuscleConstant& constant,
                              Object* target)
{
    // Written as a negated comparison so that a NaN weight is turned away as well as zero and
    // negative ones.
    if (!(info.m_Weight > 0.0f))
        return;
    float from = 0.0f, to = 0.0f;
    // Gives the clip times at both ends of the step and the number of wraps between them, whose
    // sign is the direction of the state's time.
    const int32_t wraps = tavrine::LeafEventClipTimes(info, constant, from, to);
    const float startTime = constant.m_StartTime, stopTime = constant.m_StopTime;
    // Without a wrap one stretch is enough: playing from 0.2 to 0.5 fires that range, and playing
    // back from 0.5 to 0.2 fires the same range with its ends swapped.
    if (wraps == 0)
    {
        // Backward play passes the same stretch from its other end.
        if (from <= to)
            clip.FireAnimationEventsInRange(from, to, target);
        else
            clip.FireAnimationEventsInRange(to, from, target);
        return;
    }
    // The clip's time runs forward unless exactly one of the state's time
    // and the leaf's reverse flag runs backward. A handler may destroy the
    // clip: the second stretch reads the clip only while it lives.
    const int clipID = clip.GetInstanceID();
    // For a clip from 0 to 2, going forward from 1.9 to 0.1 fires 1.9 to 2 and then 0 to 0.1;
    // going backward from 0.1 to 1.9 fires 0 to 0.1 and then 1.9 to 2. There are two stretches
    // however many wraps the step made, so whole loops in between do not repeat the events.
    const bool forward = (wraps > 0) != (info.m_Reverse != 0);
    if (forward)
        clip.FireAnimationEventsInRange(from, stopTime, target);
    else
        clip.FireAnimationEventsInRange(startTime, from, target);
    AnimationClip* still = dynamic_cast<AnimationClip*>(InstanceIDToObjectAnyThread(clipID));
    if (still == nullptr)
        return;
    if (forward)
        still->FireAnimationEventsInRange(startTime, to, target);
    else
        still->FireAnimationEventsInRange(to, stopTime, target);
}

void Animator::CopyClipInfos(std::vector<tavrine::ClipInfo>& to) const
{
    // Adding nothing is a valid result: the animator then has an empty range in the batch and its
    // event call has nothing to walk.
    if (!m_FireEvents || m_Data.avatarWorkspace == nullptr || m_Data.avatarWorkspace->m_ControllerWorkspace == nullptr)
        return;
    const tavrine::ControllerWorkspace& workspace = *m_Data.avatarWorkspace->m_ControllerWorkspace;
    to.insert(to.end(), workspace.m_ClipInfos, workspace.m_ClipInfos + workspace.m_ClipInfoCount);
}

void Animator::FireAnimationEvents(int instanceID, const tavrine::ClipInfo* infos, size_t count)
{
    if (!m_FireEvents || m_Data.controllerBindings == nullptr || m_Data.controllerBindings->m_AnimationSet == nullptr)
        return;
    // Handlers run scripts that may drop these records (a new controller, a
    // deactivation) or destroy the animator: dropped records are retired
    // until the step ends, and the walk stops once they are no longer the
    // animator's. The entries are the batch's copies, made before any
    // handler ran: a handler updating the animator again fires that step's
    // events itself and leaves these as they were.
    const EvaluationData d = m_Data;
    // Noted before the first handler runs. The break below compares it, so an animator rebuilt by
    // a handler does not go on with entries from its former controller.
    const uint32_t records = m_RecordsGeneration;
    ++m_WriteStepDepth;
    ++gWriteStepDepth;
    const tavrine::AnimationSet& set = *d.controllerBindings->m_AnimationSet;
    bool alive = true;
    for (size_t i = 0; i < count; ++i)
    {
        const tavrine::ClipInfo& info = infos[i];
        // The index must fit both lists, the set's constants and the clip references; entries
        // outside either are passed over.
        if (info.m_ClipIndex < 0 || (uint32_t)info.m_ClipIndex >= set.m_ClipCount ||
            (size_t)info.m_ClipIndex >= m_EventClips.size())
            continue;
        AnimationClip* clip = m_EventClips[(size_t)info.m_ClipIndex].Resolve();
        const ClipMuscleConstant* constant = set.m_ClipArray[info.m_ClipIndex].m_Clip;
        if (clip == nullptr || !clip->HasEvents() || constant == nullptr)
            continue;
        FireLeafEvents(*clip, info, *constant, this);
        // Uses the ID handed in by the caller, since after the handler no member may be read until
        // the animator is known to exist. The break condition tests this first for the same
        // reason.
        alive = StillAlive(this, instanceID);
        if (!alive || m_RecordsGeneration != records || m_Data.avatarMemory == nullptr || !m_FireEvents)
            break;
    }
    // The counter went away with the animator if a handler destroyed it; the global one below has
    // to be lowered in both cases.
    if (alive)
        --m_WriteStepDepth;
    if (--gWriteStepDepth == 0)
    {
        // An allocator of its own, because the sets may come from several animators and this one's
        // member allocator may be gone.
        tavrine::memory::TavrineAllocator allocator(kMemAnimation);
        for (EvaluationData& retired : RetiredData())
            FreeEvaluationData(retired, allocator);
        RetiredData().clear();
    }
}

// Steps a group of animators in two optional halves. Preparing runs the controller jobs, fires
// events and applies root motion; evaluating computes and writes the poses. Jobs run in groups
// that are waited for, and the main thread runs scripts between them. Those may destroy any entry,
// so each list is checked again before it is used after such a step.
void Animator::UpdateBatch(Animator* const* animators, int count, float deltaTime, bool prepare, bool evaluate,
                           float unscaledDeltaTime)
{
    BatchLists nested;
    // A nested batch must not clear the shared lists, which the outer one is still walking.
    BatchLists& lists = gBatchDepth == 0 ? gBatchLists : nested;
    ++gBatchDepth;
    std::vector<Animator*>& ready = lists.ready;
    ready.clear();
    lists.readyIDs.clear();
    for (int i = 0; i < count; ++i)
    {
        if (animators[i] == nullptr)
            continue;
        // Its event, "OnAnimatorMove" and "OnAnimatorIK" handlers (and the
        // scripts its pose writes reach) run inside its step: stepping the
        // same animator again from there would recurse without end. (Another
        // animator may be stepped; it refuses in turn.)
        if (animators[i]->m_WriteStepDepth > 0 || animators[i]->m_MoveOrIKHandlerDepth > 0)
        {
            LogStringFormat(kLogModeError, animators[i]->GetInstanceID(),
                            "Animator.Update is refused while the same Animator is updating "
                            "(from \"OnAnimatorMove\", \"OnAnimatorIK\" or an animation event)");
            continue;
        }
        // May build the records now. Animators that cannot be evaluated are left out of both
        // halves, so the jobs need not test for a missing controller memory.
        if (animators[i]->HasEvaluationData())
        {
            ready.push_back(animators[i]);
            lists.readyIDs.push_back(animators[i]->GetInstanceID());
        }
    }
    if (prepare)
    {
        for (Animator* animator : ready)
            animator->PrepareDeltaTime(animator->AnimatorDeltaTime(deltaTime, unscaledDeltaTime));
        // A failed seek leaves an animator without memory for this step.
        KeepLiveEntries(ready, lists.readyIDs);
        RunPerAnimator(ready, ControllerJob);
        // Event handlers may update, rebuild or destroy any animator of the
        // batch: what each controller step passed is copied before the first
        // handler runs, and an animator fires only while it keeps the records
        // its copy came from.
        lists.eventInfos.clear();
        lists.eventStarts.clear();
        lists.eventRecords.clear();
        for (Animator* animator : ready)
        {
            lists.eventStarts.push_back(lists.eventInfos.size());
            lists.eventRecords.push_back(animator->m_RecordsGeneration);
            animator->CopyClipInfos(lists.eventInfos);
        }
        // The closing entry lets the last animator find its end like the others. Animators with 2,
        // 0 and 3 entries give the starts 0, 2, 2, 5, and the second one's count is 2 - 2 = 0.
        lists.eventStarts.push_back(lists.eventInfos.size());
        // The pointers into the shared event list stay valid while handlers run, because a batch
        // started by a handler uses lists of its own.
        for (size_t i = 0; i < ready.size(); ++i)
            if (StillAlive(ready[i], lists.readyIDs[i]) && ready[i]->m_Data.avatarMemory != nullptr &&
                ready[i]->m_RecordsGeneration == lists.eventRecords[i])
                ready[i]->FireAnimationEvents(lists.readyIDs[i], lists.eventInfos.data() + lists.eventStarts[i],
                                              lists.eventStarts[i + 1] - lists.eventStarts[i]);
        // Root motion starts after the events of the whole batch have fired, so event handlers
        // find the objects where the last step left them.
        for (size_t i = 0; i < ready.size(); ++i)
            if (StillAlive(ready[i], lists.readyIDs[i]) && ready[i]->m_Data.avatarMemory != nullptr)
                ready[i]->ApplyRootMotion();
    }
    if (evaluate)
    {
        std::vector<Animator*>& written = lists.written;
        std::vector<Animator*>& human = lists.human;
        written.clear();
        lists.writtenIDs.clear();
        human.clear();
        lists.humanIDs.clear();
        // The largest layer count in the batch; animators with fewer layers sit out the later
        // rounds below.
        uint32_t layerCount = 0;
        for (size_t i = 0; i < ready.size(); ++i)
        {
            Animator* animator = ready[i];
            // A hidden animator that may be culled is left out here but has been through the first
            // half: its states, events and root motion go on, and just the pose work is saved.
            if (!StillAlive(animator, lists.readyIDs[i]) || animator->m_Data.avatarMemory == nullptr ||
                animator->m_Data.controller == nullptr ||
                !(animator->m_Visible || animator->m_CullingMode == kCullAlwaysAnimate))
                continue;
            written.push_back(animator);
            lists.writtenIDs.push_back(lists.readyIDs[i]);
            layerCount = std::max(layerCount, animator->m_Data.controller->LayerCount());
            animator->m_WritePoseFlag = 1;
            animator->m_HumanPassFlag = 0;
            if (tavrine::AvatarHasHuman(animator->m_Data.avatar))
            {
                animator->m_HumanPassFlag = 1;
                human.push_back(animator);
                lists.humanIDs.push_back(lists.readyIDs[i]);
            }
        }
        // One writer per Transform in each write job group: each animator
        // leaves alone what another animator's hierarchy holds now (the IK
        // callbacks between the groups may move Transforms or add animators).
        const auto claim = [](const std::vector<Animator*>& list) {
            for (Animator* animator : list)
                animator->ClaimOwnTransformsIfMoved();
        };
        claim(written);
        // Human animators take three groups in this order: the human pass, IK with the skeleton
        // pose, and the write. Their first pose is thus finished before any IK handler below is
        // called.
        RunPerAnimator(human, HumanJob);
        RunPerAnimator(human, IKAndSkeletonJob);
        RunPerAnimator(human, WritePoseJob);
        for (uint32_t layer = 0; layer < layerCount && !human.empty(); ++layer)
        {
            for (size_t i = 0; i < human.size(); ++i)
            {
                Animator* animator = human[i];
                if (!StillAlive(animator, lists.humanIDs[i]) || animator->m_Data.controller == nullptr)
                    continue;
                const tavrine::ControllerConstant& controller = *animator->m_Data.controller;
                // The layer count is tested first, so a controller with fewer layers is not asked
                // for one it does not have.
                const bool pass = layer < controller.LayerCount() && controller.Layer(layer).m_IKPass;
                // Both flags are written for each animator in each round. Those without an IK pass
                // on this layer stay in the list, but their jobs return at once.
                animator->m_HumanPassFlag = animator->m_WritePoseFlag = pass ? 1 : 0;
                Qorta::GameObject* gameObject = animator->GetGameObjectPtr();
                if (pass && gameObject != nullptr && (gameObject->GetMessageMask() & kMessageMaskAnimatorIK))
                {
                    MessageData data;
                    data.SetInt((int)layer);
                    ++animator->m_MoveOrIKHandlerDepth;
                    animator->SendMessageToGameObject(kAnimatorIK, data);
                    if (StillAlive(animator, lists.humanIDs[i]))
                        --animator->m_MoveOrIKHandlerDepth;
                }
            }
            // The handlers may have destroyed animators or dropped their records, and the jobs
            // follow these pointers without a check.
            KeepLiveEntries(human, lists.humanIDs);
            claim(human);
            RunPerAnimator(human, IKAndSkeletonJob);
            RunPerAnimator(human, WritePoseJob);
        }
        KeepLiveEntries(written, lists.writtenIDs);
        claim(written);
        // Human animators have normally used up their write flag by now, so this group writes the
        // remaining ones.
        RunPerAnimator(written, WritePoseJob);
        for (size_t i = 0; i < written.size(); ++i)
        {
            Animator* animator = written[i];
            const int id = lists.writtenIDs[i];
            if (!StillAlive(animator, id) || !animator->IsGameObjectActiveInHierarchy())
                continue;
            // A copy: the records stay alive (retired, not freed) until the
            // step ends, whatever the notifications do to the animator.
            const EvaluationData d = animator->m_Data;
            if (d.avatarOutput == nullptr || d.avatarMemory == nullptr)
                continue;
            // The old bindings are retired rather than freed while the step runs, so a rebuilt set
            // cannot get the same address and comparing pointers is enough.
            auto unchanged = [&] { return StillAlive(animator, id) && animator->m_Data.genericBindings == d.genericBindings; };
            // The two early exits above come before the counters are raised, so from here on each
            // rise has its matching fall at the end of the loop body.
            ++animator->m_WriteStepDepth;
            ++gWriteStepDepth;
            if (animator->m_HasTransformHierarchy)
            {
                // The jobs have stored the values, possibly on worker threads. The change
                // messages, which can reach scripts, are sent from here on the main thread.
                if (Transform* root = animator->GetAvatarRootTransform())
                    AnimatorBindings::FlushTransformsIfAnimated(*root, d.genericBindings, d.avatarBindings);
            }
            else if (d.avatarMemory->m_SkeletonPoseOutputReady && d.avatarBindings != nullptr &&
                     d.avatarOutput->m_SkeletonPoseOutput != nullptr)
                AnimatorBindings::PlaceSkinnedMeshRoots(*d.avatarBindings, d.avatarOutput->m_SkeletonPoseOutput->m_X.Get(),
                                                        d.avatarOutput->m_SkeletonPoseOutput->m_Count);
            // Taken from the copy, so it can be read even if a notification drops the animator's
            // records. The writes below are still skipped then, since a rebuilt animator must not
            // receive the old set's values; the test is repeated because the float writes can
            // cause the same.
            const tavrine::ValueArray* values = d.avatarOutput->m_DynamicValuesOutput;
            if (d.genericBindings != nullptr && values != nullptr && unchanged())
                AnimatorBindings::ApplyAnimatedFloatValues(*d.genericBindings, *values);
            if (d.genericBindings != nullptr && values != nullptr && unchanged())
                AnimatorBindings::ApplyAnimatedObjectReferences(*d.genericBindings, *values);
            if (StillAlive(animator, id))
            {
                --animator->m_WriteStepDepth;
                // The frame is recorded only if the animator still has the records it was
                // evaluated with; a new set has not produced a frame yet.
                if (animator->m_Data.avatarMemory == d.avatarMemory)
                {
                    animator->RecordFrame(animator->AnimatorDeltaTime(deltaTime, unscaledDeltaTime));
                    // A step without elapsed time, as in a paused game, does not count as the
                    // first evaluation, so the flag stays set for the next real one.
                    if (animator->m_Data.avatarMemory != nullptr && deltaTime != 0.0f)
                        animator->m_Data.avatarMemory->m_FirstEval = false;
                }
            }
            // An inner step leaves the retired sets alone, because an outer one may still hold
            // pointers into them.
            if (--gWriteStepDepth == 0)
            {
                tavrine::memory::TavrineAllocator allocator(kMemAnimation);
                for (EvaluationData& retired : RetiredData())
                    FreeEvaluationData(retired, allocator);
                RetiredData().clear();
            }
        }
    }
    --gBatchDepth;
}

// --- parameters

int Animator::StringToHash(const char* name)
{
    // Null and empty names share the hash 0. The unsigned hash is returned as an int, so large
    // ones turn negative: the name 123456789 hashes to 0xCBF43926 and comes back as -873187034.
    // Casting to uint32_t restores it.
    return name != nullptr && name[0] != '\0' ? (int)TOSMap::PathHash(name) : 0;
}

// The common check in front of the parameter accessors. The reasons are tested in a fixed order
// (playback, no records, unknown parameter, driven by a curve), and the entry is set only with
// kParameterDone, so callers must look at the code before using it.
int Animator::FindParameter(uint32_t id, bool setting, const tavrine::ValueConstant*& entry) const
{
    entry = nullptr;
    // While frames are played back, the values come from the recording, so writing is refused;
    // reading stays possible.
    if (setting && (m_RecorderMode == 1 || (m_RecorderMode == 2 && m_Speed < 0.0f)))
        return kParameterPlayback;
    if (m_Data.avatarMemory == nullptr || m_Data.avatarMemory->m_ControllerMemory.IsNull() || m_Data.controller == nullptr ||
        m_Data.controller->m_Values.IsNull())
        return kParameterNoData;
    const tavrine::ValueArrayConstant& values = *m_Data.controller->m_Values;
    // This is the place in the controller's value list. It is not the slot in the typed arrays,
    // which the entry found here holds in m_Index.
    const int32_t index = tavrine::ValueArrayConstant::IndexOfValueID(&values, id);
    if (index < 0)
        return kParameterMissing;
    if (setting && m_Data.animationSet != nullptr && m_Data.animationSet->animationSet != nullptr)
    {
        // A mapped value is supplied by an animation curve, so a value set from outside is
        // refused; it can still be read.
        const tavrine::AnimationSet& set = *m_Data.animationSet->animationSet;
        if ((uint32_t)index < set.m_ControllerValueCount && set.m_ControllerValueMap != nullptr &&
            set.m_ControllerValueMap[index] != -1)
            return kParameterCurveDriven;
    }
    entry = &values.m_ValueArray[(size_t)index];
    return kParameterDone;
}

namespace
{
tavrine::ValueArray& ParameterValues(const tavrine::AvatarMemory& memory)
{
    // Follows the pointers untested. It may be called only after FindParameter has returned
    // kParameterDone for the same animator, which proves that the controller memory exists.
    return *memory.m_ControllerMemory->m_Values;
}

template<class T>
bool ParameterSlotFits(const OffsetArray<T>& array, uint32_t index)
{
    return index < array.size();
}
} // namespace

int Animator::SetValueFloat(uint32_t id, float value)
{
    const tavrine::ValueConstant* entry = nullptr;
    const int code = FindParameter(id, true, entry);
    if (code != kParameterDone)
        return code;
    // The types must match exactly. An int parameter is not converted but reported as the wrong
    // type.
    if (entry->m_Type != tavrine::kFloatType)
        return kParameterWrongType;
    tavrine::ValueArray& values = ParameterValues(*m_Data.avatarMemory);
    // The slot comes from the controller's stored data and is checked against the array before
    // use.
    if (ParameterSlotFits(values.m_FloatValues, entry->m_Index))
        values.m_FloatValues[entry->m_Index] = value;
    return kParameterDone;
}

int Animator::SetValueInt(uint32_t id, int32_t value)
{
    const tavrine::ValueConstant* entry = nullptr;
    const int code = FindParameter(id, true, entry);
    if (code != kParameterDone)
        return code;
    if (entry->m_Type != tavrine::kIntType)
        return kParameterWrongType;
    tavrine::ValueArray& values = ParameterValues(*m_Data.avatarMemory);
    if (ParameterSlotFits(values.m_IntValues, entry->m_Index))
        values.m_IntValues[entry->m_Index] = value;
    return kParameterDone;
}

int Animator::SetValueBool(uint32_t id, bool value)
{
    const tavrine::ValueConstant* entry = nullptr;
    const int code = FindParameter(id, true, entry);
    if (code != kParameterDone)
        return code;
    // Triggers are kept in the same array as bools, so setting a trigger is setting its value to
    // true through this method.
    if (entry->m_Type != tavrine::kBoolType && entry->m_Type != tavrine::kTriggerType)
        return kParameterWrongType;
    tavrine::ValueArray& values = ParameterValues(*m_Data.avatarMemory);
    if (ParameterSlotFits(values.m_BoolValues, entry->m_Index))
        values.m_BoolValues[entry->m_Index] = value ? 1 : 0;
    return kParameterDone;
}

int Animator::GetValueFloat(uint32_t id, float& value) const
{
    // Set before the checks, so a caller that ignores the returned code still gets a defined
    // value.
    value = 0.0f;
    const tavrine::ValueConstant* entry = nullptr;
    const int code = FindParameter(id, false, entry);
    if (code != kParameterDone)
        return code;
    if (entry->m_Type != tavrine::kFloatType)
        return kParameterWrongType;
    const tavrine::ValueArray& values = ParameterValues(*m_Data.avatarMemory);
    if (ParameterSlotFits(values.m_FloatValues, entry->m_Index))
        value = values.m_FloatValues[entry->m_Index];
    return kParameterDone;
}

int Animator::GetValueInt(uint32_t id, int32_t& value) const
{
    value = 0;
    const tavrine::ValueConstant* entry = nullptr;
    const int code = FindParameter(id, false, entry);
    if (code != kParameterDone)
        return code;
    if (entry->m_Type != tavrine::kIntType)
        return kParameterWrongType;
    const tavrine::ValueArray& values = ParameterValues(*m_Data.avatarMemory);
    if (ParameterSlotFits(values.m_IntValues, entry->m_Index))
        value = values.m_IntValues[entry->m_Index];
    return kParameterDone;
}

int Animator::GetValueBool(uint32_t id, bool& value) const
{
    value = false;
    const tavrine::ValueConstant* entry = nullptr;
    const int code = FindParameter(id, false, entry);
    if (code != kParameterDone)
        return code;
    if (entry->m_Type != tavrine::kBoolType && entry->m_Type != tavrine::kTriggerType)
        return kParameterWrongType;
    const tavrine::ValueArray& values = ParameterValues(*m_Data.avatarMemory);
    if (ParameterSlotFits(values.m_BoolValues, entry->m_Index))
        value = values.m_BoolValues[entry->m_Index] != 0;
    return kParameterDone;
}

// Moves the parameter part of the way to the target and reports the code of the final write. A
// damp time of 0 or less sets the target directly.
int Animator::SetFloatDamped(uint32_t id, float target, float dampTime, float deltaTime)
{
    float value = target;
    if (dampTime > 0.0f)
    {
        float current = 0.0f;
        // The code is not looked at: if the parameter is missing or of another type, SetValueFloat
        // below meets the same obstacle and returns it.
        GetValueFloat(id, current);
        const float step = std::fabs(deltaTime);
        // With a current value of 0, a target of 1 and a damp time of 0.1, a delta of 0.1 gives
        // 0.5 and one of 0.02 gives about 0.17. The fraction stays below 1, so the value
        // approaches the target without passing it. The absolute delta keeps that true for time
        // running backwards.
        value = current + (target - current) * step / (dampTime + step);
    }
    return SetValueFloat(id, value);
}

int Animator::ParameterCurveState(uint32_t id) const
{
    const tavrine::ValueConstant* entry = nullptr;
    // Asked as if for writing, since the curve test is made only then. Playback would hide the
    // other answers, so in that case the question is repeated as a read, which tells whether the
    // parameter exists but not whether a curve drives it.
    const int code = FindParameter(id, true, entry);
    return code == kParameterPlayback ? FindParameter(id, false, entry) : code;
}

// --- layers and states

int Animator::GetLayerCount() const
{
    return m_Data.avatarMemory != nullptr && m_Data.controller != nullptr ? (int)m_Data.controller->LayerCount() : 0;
}

bool Animator::ValidateLayerIndex(int layer) const
{
    // Missing records are reported by the return value alone; the error is logged only for an
    // index that is really out of range. Once this returns true, the controller and its memory may
    // be followed without a test.
    if (m_Data.avatarMemory == nullptr || m_Data.avatarMemory->m_ControllerMemory.IsNull() || m_Data.controller == nullptr)
        return false;
    if (layer < 0 || layer >= (int)m_Data.controller->LayerCount())
    {
        LogStringFormat(kLogModeError, GetInstanceID(), "Invalid Layer Index");
        return false;
    }
    return true;
}

float Animator::GetLayerWeight(int layer) const
{
    // Without usable records the base layer counts as fully weighted and the others as off.
    if (!ValidateLayerIndex(layer))
        return layer == 0 ? 1.0f : 0.0f;
    const tavrine::ControllerMemory& memory = *m_Data.avatarMemory->m_ControllerMemory;
    return (uint32_t)layer < memory.m_LayerCount && !memory.m_LayerWeights.IsNull() ? memory.m_LayerWeights[(size_t)layer]
                                                                                      : 0.0f;
}

void Animator::SetLayerWeight(int layer, float weight)
{
    if (!ValidateLayerIndex(layer))
        return;
    tavrine::ControllerMemory& memory = *m_Data.avatarMemory->m_ControllerMemory;
    // The weight is stored as given, without a clamp.
    if ((uint32_t)layer < memory.m_LayerCount && !memory.m_LayerWeights.IsNull())
        memory.m_LayerWeights[(size_t)layer] = weight;
}

const tavrine::StateMachineMemory* Animator::LayerMachineMemory(int layer) const
{
    // The memory is found through the layer's state machine index, not the layer number, so layers
    // that name the same machine get the same memory. The layer must have been validated, as
    // neither the controller nor its memory is tested here.
    const tavrine::LayerConstant& constant = m_Data.controller->Layer((uint32_t)layer);
    const tavrine::ControllerMemory& memory = *m_Data.avatarMemory->m_ControllerMemory;
    if (constant.m_StateMachineIndex >= memory.m_StateMachineCount || memory.m_StateMachineMemory.IsNull())
        return nullptr;
    return memory.m_StateMachineMemory[constant.m_StateMachineIndex].Get();
}

bool Animator::GetAnimatorStateInfo(int layer, bool current, StateInfo& info) const
{
    if (!ValidateLayerIndex(layer))
        return false;
    const tavrine::StateMachineMemory* memory = LayerMachineMemory(layer);
    const tavrine::StateMachineConstant* machine = m_Data.controller->StateMachineOf(m_Data.controller->Layer((uint32_t)layer));
    // A next state exists only during a transition, so asking for it at other times gives false
    // and leaves the info untouched.
    if (memory == nullptr || machine == nullptr || (!current && !memory->m_InTransition))
        return false;
    const uint32_t state = current ? memory->m_CurrentStateIndex : memory->m_NextStateIndex;
    if (state >= machine->m_StateConstantArray.size())
        return false;
    const tavrine::StateConstant& constant = *machine->m_StateConstantArray[state];
    info.shortNameHash = (int32_t)constant.m_NameID;
    info.pathHash = (int32_t)constant.m_PathID;
    // The time reached by the last controller step, in state lengths: 2.3 means the third pass, 30
    // percent in.
    info.normalizedTime = current ? memory->m_CurrentStatePreviousTime : memory->m_NextStatePreviousTime;
    info.length = current ? memory->m_CurrentStateDuration : memory->m_NextStateDuration;
    info.stateTagHash = (int32_t)constant.m_TagID;
    info.loop = constant.m_Loop ? 1 : 0;
    return true;
}

bool Animator::IsInTransition(int layer) const
{
    if (!ValidateLayerIndex(layer))
        return false;
    const tavrine::StateMachineMemory* memory = LayerMachineMemory(layer);
    return memory != nullptr && memory->m_InTransition;
}

bool Animator::GetAnimatorTransitionInfo(int layer, TransitionInfo& info) const
{
    if (!ValidateLayerIndex(layer))
        return false;
    const tavrine::StateMachineMemory* memory = LayerMachineMemory(layer);
    const tavrine::StateMachineConstant* machine = m_Data.controller->StateMachineOf(m_Data.controller->Layer((uint32_t)layer));
    if (memory == nullptr || machine == nullptr || !memory->m_InTransition)
        return false;
    // Cleared once success is certain. If the transition's constant is not found, the two hashes
    // keep their defaults while the time is still filled in.
    info = TransitionInfo();
    if (memory->m_CurrentStateIndex < machine->m_StateConstantArray.size())
        if (const tavrine::TransitionConstant* transition = tavrine::StateMachineConstant::GetTransitionConstant(
                *machine, *machine->m_StateConstantArray[memory->m_CurrentStateIndex], memory->m_TransitionId))
        {
            info.transitionNameHash = (int32_t)transition->m_ID;
            info.transitionUserNameHash = (int32_t)transition->m_UserID;
        }
    info.normalizedTime = memory->m_TransitionTime;
    return true;
}

bool Animator::GetAnimationClipState(int layer, bool current, std::vector<ClipWeight>& clips) const
{
    clips.clear();
    // False means that there is no data to ask. True with an empty list means that nothing plays
    // in the slot asked for, such as the next state outside a transition.
    if (!ValidateLayerIndex(layer) || m_Data.avatarWorkspace == nullptr ||
        m_Data.avatarWorkspace->m_ControllerWorkspace == nullptr)
        return false;
    const tavrine::LayerConstant& constant = m_Data.controller->Layer((uint32_t)layer);
    const tavrine::ControllerWorkspace& workspace = *m_Data.avatarWorkspace->m_ControllerWorkspace;
    const tavrine::StateMachineMemory* memory = LayerMachineMemory(layer);
    if (memory == nullptr || constant.m_StateMachineIndex >= workspace.m_StateMachineCount ||
        workspace.m_StateMachineOutputs == nullptr || workspace.m_StateMachineOutputs[constant.m_StateMachineIndex] == nullptr)
        return false;
    if (!current && !memory->m_InTransition)
        return true;
    const tavrine::StateMachineOutput& output = *workspace.m_StateMachineOutputs[constant.m_StateMachineIndex];
    const tavrine::StateMotionOutput& state = current ? output.m_Current : output.m_Next;
    if (state.m_MotionSetArray == nullptr || constant.m_StateMachineMotionSetIndex >= output.m_MotionSetCount)
        return true;
    // Layers that share a state machine each pick their own motion set from its output.
    const tavrine::MotionSetBlending& blending = state.m_MotionSetArray[constant.m_StateMachineMotionSetIndex];
    // The two states share the layer: at a blend factor of 0.25 the current one has 0.75 and the
    // next one 0.25. A clip with weight 0.5 in the current state is then reported with 0.375.
    const float share = current ? 1.0f - output.m_BlendFactor : output.m_BlendFactor;
    RuntimeAnimatorController* controller = GetRuntimeAnimatorController();
    const AnimationClipReferences list = controller != nullptr ? controller->GetAnimationClips() : AnimationClipReferences();
    for (uint32_t leaf = 0; leaf < blending.m_Count; ++leaf)
    {
        const int32_t index = blending.m_ClipIndexArray[leaf];
        ClipWeight clip;
        // A leaf whose clip is missing is still listed, with its weight and the default ID, so the
        // weights of the list add up as they were blended.
        if (index >= 0 && size_t(index) < list.size() && list[size_t(index)].Resolve() != nullptr)
            clip.clipInstanceID = list[size_t(index)].GetInstanceID();
        clip.weight = share * blending.m_WeightArray[leaf];
        clips.push_back(clip);
    }
    return true;
}

// --- playback control

bool Animator::HasControllerMemory() const
{
    return m_Data.avatarMemory != nullptr && !m_Data.avatarMemory->m_ControllerMemory.IsNull() && m_Data.controller != nullptr;
}

// Only files a request; the next controller step carries it out. Layer -1 means that the layer is
// searched by state. Nothing is logged when there are no records, but an unknown state, a bad
// index or a synchronised layer is.
void Animator::GotoState(int layer, uint32_t stateHash, float normalizedTime, float transitionDuration,
                         float transitionTime)
{
    if (!HasControllerMemory())
        return;
    const tavrine::ControllerConstant& controller = *m_Data.controller;
    if (layer == -1)
    {
        // No state and no layer named: the request is meant for the base layer.
        if (stateHash == 0)
            layer = 0;
        for (uint32_t l = 0; l < controller.LayerCount() && layer == -1; ++l)
        {
            const tavrine::LayerConstant& candidate = controller.Layer(l);
            const tavrine::StateMachineConstant* machine = controller.StateMachineOf(candidate);
            // Layers with another motion set follow the machine of a different layer and are
            // refused further down, so the search passes over them.
            if (candidate.m_StateMachineMotionSetIndex != 0 || machine == nullptr)
                continue;
            if (tavrine::StateMachineConstant::IndexOfState(*machine, stateHash) != -1)
                layer = (int)l;
        }
        if (layer == -1)
            LogStringFormat(kLogModeError, GetInstanceID(), "Animator.GotoState: State could not be found");
    }
    // Also stops a failed search, which leaves the layer at -1.
    if (!ValidateLayerIndex(layer))
        return;
    const tavrine::LayerConstant& constant = controller.Layer((uint32_t)layer);
    if (constant.m_StateMachineIndex == tavrine::kNoStateIndex)
        return;
    if (constant.m_StateMachineIndex >= controller.StateMachineCount())
    {
        LogStringFormat(kLogModeError, GetInstanceID(), "Animator.GotoState: Cannot find statemachine");
        return;
    }
    if (constant.m_StateMachineMotionSetIndex != 0)
    {
        LogStringFormat(kLogModeError, GetInstanceID(), "Calling Animator.GotoState on Synchronize layer");
        return;
    }
    tavrine::StateMachineMemory* memory = const_cast<tavrine::StateMachineMemory*>(LayerMachineMemory(layer));
    if (memory == nullptr || m_Data.gotoStates == nullptr)
        return;
    // Negative infinity asks to keep a state that is already playing: the call ends without a
    // request, and the state is not restarted. For any other state it means starting at 0.
    if (std::isinf(normalizedTime) && normalizedTime < 0.0f)
    {
        const tavrine::StateMachineConstant& machine = *controller.StateMachineOf(constant);
        if (memory->m_CurrentStateIndex < machine.m_StateConstantArray.size())
        {
            const tavrine::StateConstant& current = *machine.m_StateConstantArray[memory->m_CurrentStateIndex];
            if (current.m_PathID == stateHash || current.m_NameID == stateHash)
                return;
        }
        normalizedTime = 0.0f;
    }
    // The flag tells the state machine that a request waits, and the slot says which. Both are
    // needed, and a second call for the layer before the next step replaces the first.
    memory->m_ActiveGotoState = true;
    tavrine::GotoStateInfo& request = m_Data.gotoStates[layer];
    request.m_StateID = stateHash;
    request.m_NormalizedTime = normalizedTime;
    request.m_TransitionDuration = transitionDuration;
    request.m_TransitionTime = transitionTime;
}

void Animator::MatchTarget(const Vector3f& position, const Quaternionf& rotation, int targetBodyPart,
                           const Vector3f& positionWeights, float rotationWeight, float startNormalizedTime,
                           float targetNormalizedTime)
{
    // Negative indices are as far out of range as large ones.
    if (targetBodyPart < 0 || targetBodyPart > 5)
    {
        LogStringFormat(kLogModeError, GetInstanceID(), "Invalid Target Index");
        return;
    }
    // A running match is not replaced; it has to be interrupted first. During a transition none
    // can start, since TargetMatchingStep would complete it at once.
    if (IsMatchingTarget() || !HasControllerMemory() || m_Data.controller->LayerCount() == 0 || IsInTransition(0))
        return;
    StateInfo info;
    if (!GetAnimatorStateInfo(0, true, info))
        return;
    const float t = info.normalizedTime;
    // Splits the state's time into whole loops and the place in the current one: 2.3 gives 2 and
    // 0.3. The caller's times lie within one loop and are moved into the current one by adding the
    // 2.
    const float n = std::floor(t), phase = t - n;
    float start = startNormalizedTime + n, end = targetNormalizedTime + n;
    // At 2.3, a window from 0.1 to 0.6 is already open and starts now, at 2.3, ending at 2.6. A
    // window from 0.1 to 0.2 is over, so it moves to the next loop, 3.1 to 3.2.
    if (startNormalizedTime < phase)
    {
        if (targetNormalizedTime > phase)
            start = phase + n;
        else
            start += 1.0f, end += 1.0f;
    }
    // A state that does not loop has no next pass. At 0.7, a window from 0.2 to 0.5 would move to
    // 1.2, which never comes, so no match is started.
    if (info.loop == 0 && targetNormalizedTime < start)
        return;
    m_MatchPositionWeights = positionWeights;
    m_MatchRotationWeight = rotationWeight;
    m_MatchStartTime = start;
    // TargetMatchingStep compares this hash with the current state to notice that the state has
    // been left.
    m_MatchStateHash = info.shortNameHash;
    m_MatchPosition = position;
    const float lengthSquared = rotation.x * rotation.x + rotation.y * rotation.y + rotation.z * rotation.z + rotation.w * rotation.w;
    // A rotation of all zeros cannot be normalised, so it is replaced by the identity.
    m_MatchRotation = lengthSquared > 0.0f ? rotation : Quaternionf(0, 0, 0, 1);
    m_Data.avatarInput->m_TargetIndex = targetBodyPart;
    // An end before the start lies in the following loop: a window from 0.9 to 0.1, seen at 2.5,
    // runs from 2.9 to 3.1.
    m_Data.avatarInput->m_TargetNormalizedTime = end < start ? end + 1.0f : end;
}

void Animator::InterruptMatchTarget(bool completeMatch)
{
    if (completeMatch)
    {
        // The next controller step applies the whole remaining correction and then ends the match.
        // Without completion, below, the match ends now and what has been corrected so far stays.
        m_CompleteMatch = true;
        return;
    }
    m_MatchStartTime = -1.0f;
    m_MatchStateHash = -1;
}

float Animator::GetTargetNormalizedTime() const
{
    return m_Data.avatarInput != nullptr ? m_Data.avatarInput->m_TargetNormalizedTime : 0.0f;
}

void Animator::SetTarget(int targetIndex, float targetNormalizedTime)
{
    if (targetIndex < 0 || targetIndex > 5)
    {
        LogStringFormat(kLogModeError, GetInstanceID(), "Invalid Target Index");
        return;
    }
    if (!HasControllerMemory())
        return;
    // A running match reads the same two input fields; changing them would send it to another body
    // part or end time.
    if (IsMatchingTarget())
    {
        LogStringFormat(kLogModeError, GetInstanceID(),
                        "Calling Animator::SetTarget while already Matching Target does not have any effect");
        return;
    }
    m_Data.avatarInput->m_TargetIndex = targetIndex;
    m_Data.avatarInput->m_TargetNormalizedTime = targetNormalizedTime;
}

bool Animator::ValidGoal(int goal) const
{
    // Goals are numbered from 0 here, while target indices count the same four from 2.
    if (goal >= 0 && goal <= 3)
        return true;
    LogStringFormat(kLogModeError, GetInstanceID(), "Invalid Goal Index");
    return false;
}

tavrine::HumanPose* Animator::HumanPoseOutput() const
{
    // Null without controller memory, and also where the output holds no human pose; the goal
    // accessors then read as zero and write nothing.
    return m_Data.avatarOutput != nullptr && HasControllerMemory() ? m_Data.avatarOutput->m_HumanPoseOutput : nullptr;
}

Vector3f Animator::GetIKPosition(int goal) const
{
    const tavrine::HumanPose* pose = ValidGoal(goal) ? HumanPoseOutput() : nullptr;
    if (pose == nullptr)
        return Vector3f(0, 0, 0);
    const math::float4& t = pose->m_GoalArray[(size_t)goal].m_X.t;
    return Vector3f(t.x, t.y, t.z);
}

void Animator::SetIKPosition(int goal, const Vector3f& position)
{
    // Set from an IK handler, the goal is in place when UpdateBatch runs the IK job for that layer
    // right after the handlers. The position is stored in the pose's own goal array, so a later
    // human pass may replace it.
    if (tavrine::HumanPose* pose = ValidGoal(goal) ? HumanPoseOutput() : nullptr)
        pose->m_GoalArray[(size_t)goal].m_X.t = { position.x, position.y, position.z, 0.0f };
}

float Animator::GetIKPositionWeight(int goal) const
{
    const tavrine::HumanPose* pose = ValidGoal(goal) ? HumanPoseOutput() : nullptr;
    return pose != nullptr ? pose->m_GoalArray[(size_t)goal].m_WeightT : 0.0f;
}

void Animator::SetIKPositionWeight(int goal, float weight)
{
    if (tavrine::HumanPose* pose = ValidGoal(goal) ? HumanPoseOutput() : nullptr)
        pose->m_GoalArray[(size_t)goal].m_WeightT = weight;
}

// --- statistics

std::string Animator::DumpStatistics()
{
    if (m_Data.avatarMemory == nullptr)
        return "Not initialized";
    AnimationClipStats sum;
    int clipCount = 0;
    if (RuntimeAnimatorController* controller = m_Controller.Resolve())
        for (const PPtr<AnimationClip>& reference : controller->GetAnimationClips())
        {
            // Counts references that no longer lead to a clip as well; the curve sums come from
            // the clips that do.
            ++clipCount;
            AnimationClip* clip = reference.Resolve();
            if (clip == nullptr)
                continue;
            const AnimationClipStats stats = clip->GetStatistics();
            sum.positionCurves += stats.positionCurves;
            sum.rotationCurves += stats.rotationCurves;
            sum.scaleCurves += stats.scaleCurves;
            sum.muscleCurves += stats.muscleCurves;
            sum.genericCurves += stats.genericCurves;
            sum.pptrCurves += stats.pptrCurves;
            sum.totalCurves += stats.totalCurves;
            sum.constantCurves += stats.constantCurves;
            sum.denseCurves += stats.denseCurves;
            sum.streamCurves += stats.streamCurves;
        }
    // Shares of no curves at all are 0, not the NaN of 0 / 0.
    auto share = [&](int32_t count) {
        // 50 curves of 200 give 25.0.
        return sum.totalCurves > 0 ? 100.0f * (float)count / (float)sum.totalCurves : 0.0f;
    };
    char text[512];
    // snprintf never writes past the buffer; a longer text would be cut off at 511 characters.
    std::snprintf(text, sizeof(text),
                  "Clip Count: %d\nCurves Pos: %d Rot: %d Scale: %d Muscles: %d Generic: %d PPtr: %d\n"
                  "Curves Count: %d Constant: %d (%.1f%%) Dense: %d (%.1f%%) Stream: %d (%.1f%%)\n",
                  clipCount, sum.positionCurves, sum.rotationCurves, sum.scaleCurves, sum.muscleCurves, sum.genericCurves,
                  sum.pptrCurves, sum.totalCurves, sum.constantCurves, share(sum.constantCurves), sum.denseCurves,
                  share(sum.denseCurves), sum.streamCurves, share(sum.streamCurves));
    return text;
}

// --- registration

Object* Animator::Factory(MemoryLabel label, int creationMode) { return ProduceObject<Animator>(label, creationMode); }

void Animator::RegisterClass()
{
    // Unlike Motion, this class has a factory and is not registered as abstract, so the registry
    // can make instances.
    RegisterClassWithBase(kClassAnimator, kClassBehaviour, Behaviour::RegisterClass, "Animator", sizeof(Animator), Factory,
                          false);
}

void Animator::InitializeClass()
{
    // A changed controller, motion or avatar just drops the records here. They are built again by
    // the next HasEvaluationData, so several changes in a row cost one rebuild.
    auto clear = [](Object* receiver, int, MessageData&) { static_cast<Animator*>(receiver)->ClearRuntimeData(); };
    RegisterMessageHandler(kClassAnimator, kDidModifyAnimatorController, clear, 0);
    RegisterMessageHandler(kClassAnimator, kDidModifyMotion, clear, 0);
    RegisterMessageHandler(kClassAnimator, kDidModifyAvatar, clear, 0);
    RegisterMessageHandler(kClassAnimator, kTransformChanged,
                           [](Object* receiver, int, MessageData& data) {
                               static_cast<Animator*>(receiver)->OnTransformChanged(data.GetInt());
                           },
                           kMessageParameterInt);
    RegisterMessageHandler(kClassAnimator, kDidAddComponent,
                           [](Object* receiver, int, MessageData& data) {
                               // A new renderer has to be watched too, or it could not make a
                               // culled animator visible; UpdateCulling collects the whole set
                               // again.
                               Object* added = data.GetObject();
                               if (added != nullptr && Object::IsDerivedFromClassID(added->GetClassID(), kClassRenderer))
                                   static_cast<Animator*>(receiver)->UpdateCulling();
                           },
                           0);
    AnimatorManager::Create();
    TavrineAnimation::Install();
    InstallClipSampler();
}

void Animator::CleanupClass()
{
    // Takes back the three things set up at the end of InitializeClass. The message handlers are
    // not removed here.
    AnimatorManager::Destroy();
    TavrineAnimation::Remove();
    RemoveClipSampler();
}

void RegisterClass_Animator()
{
    RegisterClassCallbacks(kClassAnimator, Animator::RegisterClass, Animator::InitializeClass, nullptr,
                           Animator::CleanupClass);
}

