// Avatar assets from outside bytes, as downloaded bundles carry them: a
// stored avatar (constant and path table) is read, checked and woken; every
// human-description query is asked for every bone number and a few outside
// them, limits and body parameters are edited, the avatar is played by an
// Animator and asked for through the skinning interface, and it is written
// back. A refused constant leaves an empty avatar; nothing may read or write
// outside the data.
#include "fuzz/FuzzProcess.h"

#include "runtime/animation/AnimationClip.h"
#include "runtime/animation/animator/Animator.h"
#include "runtime/animation/animator/AnimatorController.h"
#include "runtime/animation/animator/Avatar.h"
#include "runtime/animation/animator/AvatarBuilder.h"
#include "runtime/animation/animator/HumanTrait.h"
#include "runtime/animation/tavrine/ControllerConstant.h"
#include "runtime/animation/tavrine/HumanPose.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/scene/modules/ModuleInterfaces.h"
#include "runtime/serialize/ObjectMemoryCopy.h"
#include "testing/TavrineControllerFixture.h"

#include <string>
#include <vector>

namespace
{
// Builds one node of a test rig and returns its transform. The parent is set before the position,
// so x and y are offsets from the parent whatever SetParent does to the local position; a null
// parent leaves the node a root. Activation comes last, on a node that is already placed. The
// caller does not free the node: it lives until DestroyAllObjects.
Transform* NewNode(const char* name, Transform* parent, float x, float y)
{
    Qorta::GameObject* gameObject =
        Qorta::AsGameObject(Object::CreateByClassID(kClassGameObject, 0, kMemBaseObject, kCreateObjectDefault));
    gameObject->ResetToDefaults();
    gameObject->SetObjectName(name);
    Transform* transform =
        static_cast<Transform*>(AddComponentByClassID(*gameObject, kClassTransform, nullptr, nullptr));
    if (parent != nullptr)
        transform->SetParent(parent);
    transform->SetLocalPosition(Vector3f(x, y, 0));
    gameObject->Activate();
    return transform;
}

Avatar* NewAvatar()
{
    return static_cast<Avatar*>(Object::CreateByClassID(kClassAvatar, 0, kMemBaseObject, kCreateObjectDefault));
}

// Everything an Animator and the skinning interface read of an avatar's
// constant: evaluation data, updates, the default and evaluated pose, the
// bone-hash map of an animator without its hierarchy.
void Play(Avatar& avatar)
{
    // The three nodes carry names that the seed rigs use too, so paths in a seed's table have
    // something to match. The spine ends up at height 1.3 (1 + 0.3).
    Transform* top = NewNode("character", nullptr, 0, 0);
    Transform* hips = NewNode("pelvis", top, 0, 1);
    NewNode("spine", hips, 0, 0.3f);
    AnimationClip* clip =
        static_cast<AnimationClip*>(Object::CreateByClassID(kClassAnimationClip, 0, kMemAnimation, kCreateObjectDefault));
    clip->SetAnimationType(kClipTypeGeneric);
    // A human controller's layers: the base one with its IK pass, an
    // override one without, masking out muscles and a hand.
    tavrine::memory::ChainedAllocator scratch(1 << 14);
    controllertest::Controller made =
        controllertest::Build({ 1, 4, tavrine::kLayerBlendOverride, false, 0.5f }, scratch);
    tavrine::LayerConstant& upper = *made.constant->m_LayerArray[1];
    upper.m_IKPass = false;
    // Clears nine bits, kFirstMuscleBit to kFirstMuscleBit + 8, and leaves the others as Build
    // made them, so the layer is masked in part and not simply on or off.
    for (int bit = tavrine::HumanPoseMask::kFirstMuscleBit; bit < tavrine::HumanPoseMask::kFirstMuscleBit + 9; ++bit)
        upper.m_BodyMask.Set(bit, false);
    upper.m_BodyMask.Set(tavrine::HumanPoseMask::kLeftHandBit, false);
    AnimatorController* controller = static_cast<AnimatorController*>(
        Object::CreateByClassID(kClassAnimatorController, 0, kMemBaseObject, kCreateObjectDefault));
    // One clip object fills both entries of the clip list.
    controller->SetController(*made.constant, TOSMap::Table(), { PPtr<AnimationClip>(clip), PPtr<AnimationClip>(clip) });
    Animator* animator =
        static_cast<Animator*>(AddComponentByClassID(*top->GetGameObjectPtr(), kClassAnimator, nullptr, nullptr));
    IAnimation* skinning = IAnimationInstance();
    // Without an animator or the skinning interface there is nothing to play. The objects made so
    // far stay for the caller's DestroyAllObjects, and the caller still writes the avatar back.
    if (animator == nullptr || skinning == nullptr)
        return;
    std::vector<uint16_t> nodes;
    std::vector<uint32_t> hashes;
    // The hashes asked for are the keys of the avatar's own path table, so their number follows
    // the input and may be zero.
    for (const auto& entry : avatar.GetTOSMap())
        hashes.push_back(entry.first);
    // Node numbers 0 to 69 are asked for however many nodes the skeleton has, so a small one is
    // also asked for nodes past its end. The matrices below need one element for each number.
    for (uint16_t n = 0; n < 70; ++n)
        nodes.push_back(n);
    std::vector<Matrix4x4f> matrices(nodes.size());
    // One element more than there are hashes, so that data() points at real storage even when the
    // path table is empty.
    std::vector<uint16_t> mapped(hashes.size() + 1);
    animator->SetAvatar(&avatar);
    animator->SetRuntimeAnimatorController(controller);
    // Asked once before the first Update, so the query also meets an animator that these calls
    // have not yet advanced; the loop repeats it after updates.
    skinning->GetSkeletonWorldMatrices(*animator, nodes.data(), (int)nodes.size(), matrices.data());
    // The first pass runs with the hierarchy flag as the animator was created, the second with the
    // flag cleared at the end of the first. A single pass would leave the queries without a
    // hierarchy untried.
    for (int pass = 0; pass < 2; ++pass)
    {
        animator->Update(0.1f);
        animator->Update(0.2f);
        skinning->GetSkeletonPose(*animator);
        skinning->GetSkeletonWorldMatrices(*animator, nodes.data(), (int)nodes.size(), matrices.data());
        skinning->MapBoneHashesToNodes(*animator, hashes.data(), (int)hashes.size(), mapped.data());
        // Each goal gets back the position just read from it. The range starts below zero on
        // purpose, so getter and setter both have to cope with a number that is no goal.
        for (int goal = -1; goal <= 4; ++goal)
            animator->SetIKPosition(goal, animator->GetIKPosition(goal));
        animator->SetTransformHierarchyFlag(false);
    }
}

// Returns the avatar's stored form as a string of its own, which outlives the temporary array. The
// flags of 0 must match those LLVMFuzzerTestOneInput reads with, or the seeds would not be in the
// form it expects.
std::string Stored(Avatar& avatar)
{
    DynamicArray<UInt8> bytes(kMemTempAlloc);
    WriteObjectToMemory(avatar, bytes, 0);
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}
} // namespace

void WriteFuzzSeeds()
{
    // A T-pose with every required bone, and a generic rig with root motion.
    Transform* top = NewNode("character", nullptr, 0, 0);
    Transform* hips = NewNode("pelvis", top, 0, 1);
    HumanDescription human;
    // Records the name mapping and makes the node in one step, so the two cannot disagree. It
    // returns the node so that calls can nest, a child taking its parent from the inner call.
    auto bone = [&](const char* name, const char* humanName, Transform* parent, float x, float y) {
        human.m_Human.push_back({ name, humanName, HumanLimit() });
        return NewNode(name, parent, x, y);
    };
    // The hips node already exists as the parent of the limbs, so only its mapping is added here.
    human.m_Human.push_back({ "pelvis", "Hips", HumanLimit() });
    // The innermost call runs first: thigh, then shin, then foot. With the hips at height 1 and
    // two steps of -0.45, the foot ends at x -0.1 and height 0.1.
    bone("foot.L", "LeftFoot", bone("shin.L", "LeftLowerLeg", bone("thigh.L", "LeftUpperLeg", hips, -0.1f, 0), 0, -0.45f), 0, -0.45f);
    bone("foot.R", "RightFoot", bone("shin.R", "RightLowerLeg", bone("thigh.R", "RightUpperLeg", hips, 0.1f, 0), 0, -0.45f), 0, -0.45f);
    Transform* spine = bone("spine", "Spine", hips, 0, 0.3f);
    bone("head", "Head", spine, 0, 0.4f);
    // The arm leaves the spine at height 1.6 (1.3 + 0.3) and stays level, with the hand at x -0.7
    // (-0.15 - 0.3 - 0.25). The pose must be right as built, because kUseCurrentPose takes it as
    // it stands.
    bone("hand.L", "LeftHand", bone("forearm.L", "LeftLowerArm", bone("arm.L", "LeftUpperArm", spine, -0.15f, 0.3f), -0.3f, 0), -0.25f, 0);
    bone("hand.R", "RightHand", bone("forearm.R", "RightLowerArm", bone("arm.R", "RightUpperArm", spine, 0.15f, 0.3f), 0.3f, 0), 0.25f, 0);
    Avatar* avatar = NewAvatar();
    // An empty result means the build succeeded; otherwise the seed is left out without a message.
    if (AvatarBuilder::BuildAvatar(*avatar, *top->GetGameObjectPtr(), human, AvatarBuilder::kHuman,
                                   AvatarBuilder::kUseCurrentPose).empty())
        FuzzSeeds::Add("human", Stored(*avatar));
    // The same body with limits of its own on the limbs, twists, stretches
    // and a feet spacing away from the defaults.
    HumanDescription limited = human;
    // The substrings pick the upper and lower arms and legs on both sides, eight entries. Hips,
    // spine, head, hands and feet contain neither and keep the limits they had.
    for (HumanBoneDescription& described : limited.m_Human)
        if (described.m_HumanName.find("Arm") != std::string::npos || described.m_HumanName.find("Leg") != std::string::npos)
        {
            described.m_Limit.m_UseDefaultValues = 1;
            for (int axis = 0; axis < 3; ++axis)
            {
                // The range differs by axis, so mixed-up axes would show: -20 to 30, -30 to 35 and
                // -40 to 40.
                described.m_Limit.m_Min[axis] = -20.0f - 10.0f * (float)axis;
                described.m_Limit.m_Max[axis] = 30.0f + 5.0f * (float)axis;
            }
        }
    limited.m_ArmTwist = 0.2f;
    limited.m_LegTwist = 0.8f;
    limited.m_ArmStretch = 0.2f;
    limited.m_LegStretch = 0.0f;
    limited.m_FeetSpacing = 0.1f;
    Avatar* limitedAvatar = NewAvatar();
    if (AvatarBuilder::BuildAvatar(*limitedAvatar, *top->GetGameObjectPtr(), limited, AvatarBuilder::kHuman,
                                   AvatarBuilder::kUseCurrentPose).empty())
        FuzzSeeds::Add("human-limited", Stored(*limitedAvatar));
    HumanDescription generic;
    generic.m_RootMotionBoneName = "pelvis";
    // Builds into the avatar object of the first seed. That seed's bytes were copied out by then,
    // so it is not affected.
    if (AvatarBuilder::BuildAvatar(*avatar, *top->GetGameObjectPtr(), generic, AvatarBuilder::kGeneric, 0).empty())
        FuzzSeeds::Add("generic", Stored(*avatar));
    FuzzSeeds::Add("empty", Stored(*NewAvatar()));
    DestroyAllObjects();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DynamicArray<UInt8> bytes(kMemTempAlloc);
    bytes.assign(data, data + size);
    Avatar* avatar = NewAvatar();
    ReadObjectFromMemory(*avatar, bytes, 0);
    // The result of the read is not looked at, so short or garbled input takes the same path as a
    // good one. The check comes before the wake-up, and both before any query.
    avatar->CheckConsistency();
    avatar->AwakeAfterLoad(kDidLoadFromDisk);
    // A unit quaternion with w last: sine and cosine of 22.5 degrees, so a turn of 45 degrees
    // about the y axis.
    const math::float4 turn = { 0.0f, 0.38268343f, 0.0f, 0.92387953f };
    float sum = avatar->GetHumanScale() + avatar->GetLeftFeetBottomHeight() + avatar->GetRightFeetBottomHeight();
    // Runs from two below zero to two past the last bone, so every query must do its own range
    // check.
    for (int bone = -2; bone < HumanTrait::BoneCount() + 2; ++bone)
    {
        sum += (float)avatar->GetHumanSkeletonIndex(bone) + avatar->GetAxisLength(bone);
        sum += avatar->GetPreRotation(bone).w + avatar->GetPostRotation(bone).w + avatar->GetLimitSign(bone).x;
        sum += avatar->GetZYRoll(bone, { 0.5f, -0.5f, 1.0f, 0.0f }).w;
        sum += avatar->GetZYPostQ(bone, turn, math::quatIdentity()).w + (avatar->HasCollider(bone) ? 1.0f : 0.0f);
    }
    // The bound is inclusive, so one number on each side of the valid muscles is tried as well.
    for (int muscle = -1; muscle <= HumanTrait::MuscleCount(); ++muscle)
        avatar->SetMuscleMinMax(muscle, -30.0f, 45.0f);
    // The comparison is true only for NaN, which floats taken from the input can produce. Reading
    // the sum here also gives the results of all the queries above a use.
    for (int parameter = -1; parameter <= 7; ++parameter)
        avatar->SetParameter(parameter, sum != sum ? 0.0f : 0.25f);
    // Played after the edits, so the animator works with the changed limits and parameters.
    Play(*avatar);
    DynamicArray<UInt8> written(kMemTempAlloc);
    WriteObjectToMemory(*avatar, written, 0);
    // Frees the avatar together with the nodes, clip and controller that Play left behind; without
    // it they would pile up from one input to the next.
    DestroyAllObjects();
    return 0;
}
