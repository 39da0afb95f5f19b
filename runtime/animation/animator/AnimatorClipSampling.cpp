// Animator: one clip sampled at one time onto the animator's objects,
// through a one-clip controller of its own (the playing controller and its
// memory are left alone), and the sampler hook that sends animator clips
// here.
#include "runtime/animation/animator/Animator.h"

#include "runtime/animation/AnimationClip.h"
#include "runtime/animation/ClipMuscleConstant.h"
#include "runtime/animation/SampleAnimationClip.h"
#include "runtime/animation/animator/AnimatorBindings.h"
#include "runtime/animation/animator/ClipSetBindings.h"
#include "runtime/animation/tavrine/AvatarConstant.h"
#include "runtime/animation/tavrine/AvatarPasses.h"
#include "runtime/animation/tavrine/BlendTree.h"
#include "runtime/animation/tavrine/ClipCurves.h"
#include "runtime/animation/tavrine/ControllerConstant.h"
#include "runtime/animation/tavrine/ControllerData.h"
#include "runtime/animation/tavrine/ControllerEvaluation.h"
#include "runtime/animation/tavrine/GenericBindings.h"
#include "runtime/animation/tavrine/HumanPose.h"
#include "runtime/animation/tavrine/StateMachine.h"
#include "runtime/animation/tavrine/ValueArray.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"

namespace
{
// The sampling records live only for one call: one chained block (released
// whole) holds the controller, set, bindings and values.
const size_t kSamplingBlockSize = 0x40000;

// Builds the smallest controller that can play one clip: one layer, one state machine, one state,
// and a blend tree whose single leaf is clip index 0. There are no controller values, so the value
// array and its defaults are made empty. On failure it returns null and leaves the records already
// made to the allocator.
tavrine::ControllerConstant* OneClipController(uint32_t stateHash, tavrine::memory::Allocator& allocator)
{
    using namespace tavrine;
    BlendTreeConstant* tree = CreateSingleClipBlendTree(0, allocator);
    if (tree == nullptr)
        return nullptr;
    StateConstant* state = CreateStateConstant(nullptr, 0, 1.0f, false, false, 0.0f, &tree, 1, stateHash, stateHash, 0,
                                               true, allocator);
    StateMachineConstant* machine = state != nullptr ? CreateStateMachineConstant(&state, 1, 0, nullptr, 0, 1, allocator) : nullptr;
    LayerConstant* layer = LayerConstant::CreateFor(0, 0, allocator);
    ValueArrayConstant* values = ValueArrayConstant::CreateFromTypes(nullptr, 0, allocator);
    ValueArray* defaults = values != nullptr ? ValueArrayConstant::InstantiateValueArray(*values, allocator) : nullptr;
    // Each creation above passes a null along, so these three tests cover the state and the value
    // constant as well: a missing state gives no machine, and a missing value constant gives no
    // defaults.
    if (machine == nullptr || layer == nullptr || defaults == nullptr)
        return nullptr;
    layer->m_DefaultWeight = 1.0f;
    return CreateControllerConstant(&layer, 1, &machine, 1, values, defaults, allocator);
}

// A human avatar's pose for the clip's muscle values (the default pose
// without them) written into the bound skeleton Transforms: the human pass
// and the skeleton placement on records of the sampling block.
void WriteHumanPose(const tavrine::AvatarConstant& avatar, const ClipMuscleConstant* muscle,
                    const tavrine::ClipOutput* curves, const tavrine::ControllerConstant& controller, Transform& root,
                    tavrine::memory::Allocator& allocator)
{
    tavrine::AvatarInput* input = tavrine::CreateAvatarInput(allocator);
    tavrine::AvatarMemory* memory = tavrine::CreateAvatarMemory(allocator);
    tavrine::AvatarWorkspace* workspace = tavrine::CreateAvatarWorkspace(&avatar, allocator);
    tavrine::AvatarOutput* output = tavrine::CreateAvatarOutput(&avatar, true, allocator);
    SkeletonTransformSet* skeleton = AnimatorBindings::BindSkeletonTransforms(root, &avatar, allocator);
    if (input != nullptr && memory != nullptr && workspace != nullptr && output != nullptr && skeleton != nullptr &&
        output->m_HumanPoseOutput != nullptr && output->m_HumanPoseBaseOutput != nullptr &&
        output->m_SkeletonPoseOutput != nullptr)
    {
        // The avatar is placed where the root Transform stands now, so the skeleton poses prepared
        // from m_AvatarX start at the object's current world position, rotation and scale.
        const Vector3f p = root.WorldPosition();
        const Quaternionf q = root.WorldRotation();
        const Vector3f scale = root.WorldScaleDiagonal();
        memory->m_AvatarX.t = { p.x, p.y, p.z, 0.0f };
        memory->m_AvatarX.q = { q.x, q.y, q.z, q.w };
        memory->m_AvatarX.s = { scale.x, scale.y, scale.z, 1.0f };
        tavrine::HumanPose pose;
        // Both the muscle constant and the evaluated curves are needed to fill the pose. With
        // either one missing, the pose stays as its constructor made it, which is the default
        // pose.
        if (muscle != nullptr && curves != nullptr)
            tavrine::HumanPoseFromClipValues(*muscle, *curves, pose);
        // The pose and the base pose start out equal and must be in the output before the human
        // pass, which works on that output. The skeleton poses are prepared after it, and the
        // Transforms are written from them last.
        tavrine::HumanPose::Copy(*output->m_HumanPoseOutput, pose);
        tavrine::HumanPose::Copy(*output->m_HumanPoseBaseOutput, pose);
        tavrine::AnimatorEvaluateHumanPass(avatar, *input, *output, *memory, *workspace, &controller);
        tavrine::AvatarPrepareSkeletonPoses(avatar, *input, *output, memory->m_AvatarX, *workspace);
        AnimatorBindings::WritePoseToBoundTransforms(*skeleton, output->m_SkeletonPoseOutput->m_X.Get(),
                                                     output->m_SkeletonPoseOutput->m_Count);
    }
    // The skeleton set is released even when another record could not be made and no pose was
    // written.
    if (skeleton != nullptr)
        AnimatorBindings::DestroySkeletonTransformSet(skeleton, allocator);
}

// Has the signature the sampler hook expects and finds the Animator on each call, so no animator
// pointer is kept. An object without a component of exactly this class gives false, as does a clip
// the animator did not sample.
bool SampleThroughAnimator(Qorta::GameObject& gameObject, AnimationClip& clip, float time)
{
    Qorta::Component* found = gameObject.FindComponentExactClass(kClassAnimator);
    return found != nullptr && static_cast<Animator*>(found)->SampleClip(clip, time);
}
} // namespace

// Returns true once the clip's values have been evaluated and their writing begun, and false when
// the clip could not be sampled here. The work runs in stages that each need the one before:
// controller, animation set, bindings, clip memory, evaluation, then the writes. The time goes to
// the evaluation as given, with no looping or clamping here.
bool Animator::SampleClip(AnimationClip& clip, float time)
{
    if (!clip.IsAnimatorClip())
        return false;
    const ClipMuscleConstant* muscle = clip.GetMuscleClipConstant();
    Transform* root = GetAvatarRootTransform();
    if (root == nullptr)
        return false;
    // Declared ahead of the records built below, so it outlives them on each return path. The
    // block size of 0x40000 is 262144 bytes.
    tavrine::memory::ChainedAllocator allocator(kSamplingBlockSize);
    const Avatar* asset = m_Avatar.Resolve();
    const tavrine::AvatarConstant* avatar = asset != nullptr ? asset->GetAvatarConstant() : nullptr;
    // Without an avatar asset an empty constant is built in the sampling block, so the code below
    // can take a reference to an avatar in both cases.
    if (avatar == nullptr)
        avatar = tavrine::BuildAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, math::xform(), allocator);
    tavrine::ControllerConstant* controller = OneClipController((uint32_t)StringToHash(clip.GetObjectName()), allocator);
    if (avatar == nullptr || controller == nullptr)
        return false;
    // The human pose is written to Transforms bound below the root, so a human avatar without a
    // Transform hierarchy is sampled through the generic bindings alone.
    const bool human = tavrine::AvatarHasHuman(avatar) && m_HasTransformHierarchy;
    if (muscle == nullptr || muscle->m_Clip.IsNull())
    {
        // Nothing to sample: a human shows its default pose, and the clip
        // goes on to the legacy sampling.
        if (human)
        {
            WriteHumanPose(*avatar, nullptr, nullptr, *controller, *root, allocator);
            root->FlushPendingChanges();
        }
        return false;
    }
    // A set of exactly one clip, which matches the blend tree's leaf 0. The same index 0 is used
    // below for the clip memory and for the set's clip array.
    const PPtr<AnimationClip> reference(&clip);
    ClipSetBindings* set = BuildAnimationSetForClips(controller, &reference, 1, allocator);
    // A set with no clips also ends here, since element 0 of the arrays below would not exist.
    if (set == nullptr || set->animationSet == nullptr || set->animationSet->m_ClipCount == 0)
        return false;
    // Every curve is written, constant ones too: nothing else sets them here.
    GenericCurveSet* bindings = m_HasTransformHierarchy
                                    ? AnimatorBindings::CreateGenericBindingsWithTransforms(*set, *root, avatar, controller, false, allocator)
                                    : AnimatorBindings::CreateGenericBindings(*set, *root, avatar, controller, false, allocator);
    tavrine::AnimationSetMemory* clipMemory = tavrine::CreateAnimationSetMemory(*set->animationSet, 0, allocator);
    tavrine::ValueArray* values = nullptr;
    bool sampled = false;
    // From here on a failure does not return early: values stays null, the sampling is skipped,
    // and control still reaches the release of the bindings and the set.
    if (bindings != nullptr && bindings->valueBinding != nullptr && clipMemory != nullptr &&
        clipMemory->m_ClipMemories != nullptr && clipMemory->m_ClipMemories[0] != nullptr && clipMemory->m_ClipOutput != nullptr)
        values = tavrine::ValueArrayConstant::InstantiateValueArray(*bindings->valueBinding->valueConstant, allocator);
    if (values != nullptr)
    {
        // Two steps: the clip's curves are evaluated into the clip output, then ValuesFromClip
        // carries that output over to the value array the bindings write from, with the bindings'
        // default values at hand.
        tavrine::EvaluateClip(*muscle->m_Clip, time, *clipMemory->m_ClipMemories[0], *clipMemory->m_ClipOutput);
        tavrine::ValuesFromClip(set->animationSet->m_ClipArray[0], *clipMemory->m_ClipOutput,
                                *bindings->valueBinding->defaultValues, *values, nullptr);
        // Read before the first write, while the animator is certainly alive. Asking for the ID
        // after a script had destroyed the object would read freed memory.
        const int id = GetInstanceID();
        // The human pose goes to the skeleton first and the generic Transform values follow, so
        // the clip's own Transform curves are applied on top of it.
        if (human)
            WriteHumanPose(*avatar, muscle, clipMemory->m_ClipOutput, *controller, *root, allocator);
        AnimatorBindings::ApplyAnimatedTransformValues(*bindings, *values, nullptr);
        // The human pose was written through its own skeleton set, which the generic bindings know
        // nothing of, so a human flushes without asking them.
        if (human)
            root->FlushPendingChanges();
        else
            AnimatorBindings::FlushTransformsIfAnimated(*root, bindings, nullptr);
        // The flush and the float writes tell scripts, which may destroy the
        // animator: the remaining writes then stop (the records are ours).
        if (InstanceIDToObjectAnyThread(id) == this)
            AnimatorBindings::ApplyAnimatedFloatValues(*bindings, *values);
        // Looked up again because the float writes just above may have run scripts too.
        if (InstanceIDToObjectAnyThread(id) == this)
            AnimatorBindings::ApplyAnimatedObjectReferences(*bindings, *values);
        // Stays true even if the writes stopped halfway, because the clip was sampled here and the
        // caller should not sample it a second time.
        sampled = true;
    }
    // Only locals are used from here to the return, so the cleanup still works when the animator
    // itself is gone. The bindings were built from the set and are released before it.
    if (bindings != nullptr)
        AnimatorBindings::DestroyGenericCurveSet(bindings, allocator);
    DestroyClipSetBindings(set, allocator);
    return sampled;
}

// One function serves all animators, since it looks up the component from the game object it is
// given.
void Animator::InstallClipSampler() { SetAnimatorClipSampler(SampleThroughAnimator); }

void Animator::RemoveClipSampler() { SetAnimatorClipSampler(nullptr); }
