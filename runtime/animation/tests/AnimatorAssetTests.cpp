// The assets an Animator uses, over hierarchies built in code: the avatar
// and its builder (a generic and a human T-pose build, their stored form
// through our writer, the human-description queries, the change messages,
// the descriptions the builder refuses) and the animator controller (its
// stored form, its clip registrations and the set a changed clip drops).
#include "runtime/animation/AnimationEvents.h"
#include "runtime/animation/AnimationModule.h"
#include "runtime/animation/ClipMuscleConstant.h"
#include "runtime/animation/SampleAnimationClip.h"
#include "runtime/animation/animator/Animator.h"
#include "runtime/animation/animator/AnimatorController.h"
#include "runtime/animation/animator/AnimatorManager.h"
#include "runtime/animation/animator/AnimatorOverrideController.h"
#include "runtime/animation/animator/TavrineAnimation.h"
#include "runtime/animation/tavrine/ClipCurves.h"
#include "runtime/animation/animator/Avatar.h"
#include "runtime/animation/animator/AvatarBuilder.h"
#include "runtime/animation/animator/AvatarPlayback.h"
#include "runtime/animation/animator/AnimatorUtility.h"
#include "runtime/animation/animator/HumanTrait.h"
#include "runtime/animation/tavrine/Human.h"
#include "runtime/animation/tests/AnimationTestSupport.h"
#include "runtime/core/tests/LogCapture.h"
#include "runtime/jobs/JobScheduler.h"
#include "runtime/mesh/SkinnedMeshRenderer.h"
#include "runtime/render/Renderer.h"
#include "runtime/scene/animation/AnimationBinding.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/object/MessageIdentifier.h"
#include "runtime/scene/modules/RootMotionPayload.h"
#include "runtime/scene/gameobject/Behaviour.h"
#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/serialize/ObjectMemoryCopy.h"
#include "runtime/serialize/StreamHashes.h"
#include "tools/writers/BentStripAnimator.h"
#include "testing/TavrineControllerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
// The handlers that write here are lambdas without captures, so they cannot reach the fixture and
// use this function-local list instead. SetUp clears it, and tests clear it again between steps to
// look at one step's messages alone.
std::vector<std::string>& Heard()
{
    static std::vector<std::string> heard;
    return heard;
}

// An object that uses avatars: it records each message with what the
// avatar still answers at that moment.
class AvatarUser : public NamedObject
{
public:
    // Must differ from the 233 of AnimatorListener, since AnimatorUpdateTest registers both
    // classes.
    static constexpr ClassID kClassID = 235;
    AvatarUser(MemoryLabel label, int mode) : NamedObject(label, mode), list(this) {}
    int DynamicClassID() const override { return kClassID; }
    static void RegisterClass()
    {
        RegisterClassWithBase(kClassID, kClassNamedObject, NamedObject::RegisterClass, "AvatarUser", sizeof(AvatarUser),
                              ProduceObject<AvatarUser>, false);
    }
    static void RegisterHandlers()
    {
        RegisterMessageHandler(kClassID, kDidModifyAvatar, [](Object* o, int, MessageData&) {
            AvatarUser* user = static_cast<AvatarUser*>(o);
            // Checked left to right, so the constant is followed only for a set and valid avatar.
            // Reading the node count through the constant is deliberate: a message sent after the
            // constant was freed would show up here, as a wrong text or under a memory checker.
            const bool valid = user->avatar != nullptr && user->avatar->IsValid() &&
                               user->avatar->GetAvatarConstant()->m_AvatarSkeleton->m_Count > 0;
            Heard().push_back(std::string(o->GetObjectName()) + (valid ? " valid" : " empty"));
        }, 0);
        RegisterMessageHandler(kClassID, kDidModifyAnimatorController, [](Object* o, int, MessageData&) {
            // This handler does not look at the avatar: users linked to a controller leave that
            // pointer null.
            Heard().push_back(std::string(o->GetObjectName()) + " controller changed");
        }, 0);
    }
    ObjectUserList list;
    // Set by NewUser and not owned. It is a plain pointer that nothing resets, so it may be
    // followed only while the avatar lives, which includes the moment of its last message.
    Avatar* avatar = nullptr;
};

// Returns the stored form as a string so that two objects can be compared with one EXPECT_EQ and
// bytes can be patched in place. The length is passed explicitly, as the data holds zero bytes.
std::string WriteAsset(Object& object)
{
    DynamicArray<UInt8> data;
    WriteObjectToMemory(object, data, 0);
    return std::string(reinterpret_cast<const char*>(data.data()), data.size());
}

// Only reads. The waking step is left to the caller, and the controller tests depend on that: they
// check that no animation set exists between ReadAsset and AwakeAfterLoad(2).
void ReadAsset(Object& object, const std::string& bytes)
{
    DynamicArray<UInt8> data;
    data.assign(bytes.begin(), bytes.end());
    ReadObjectFromMemory(object, data, 0);
}

// CRC-32 with the usual start value of all ones and the final complement. The tests use it to work
// out the identifiers of paths and names on their own and compare them with those the builder
// stored.
uint32_t Crc(const std::string& text) { return ~Crc32Update(0xFFFFFFFFu, text.data(), text.size()); }

// Compares lane by lane with a strict limit. A quaternion and its negative are the same rotation
// but count as different here, and a NaN in a lane makes the result false.
bool Near(const math::float4& a, const math::float4& b, float tolerance = 1e-5f)
{
    return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance && std::fabs(a.z - b.z) < tolerance &&
           std::fabs(a.w - b.w) < tolerance;
}

// Fixture of the asset tests: it adds the message table, avatar and controller users, clips built
// from curves, two hierarchies (the strip and the T-pose) and scratch memory for records built by
// hand. Derived fixtures add their own handlers through RegisterHandlers.
class AnimatorAssetTest : public AnimationComponentTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        AnimationComponentTest::AddStandIns(standIns);
        RegisterClassCallbacks(AvatarUser::kClassID, AvatarUser::RegisterClass, nullptr, nullptr, nullptr);
    }
    void SetUp() override
    {
        AnimationComponentTest::SetUp();
        // The mesh fixture rebuilds the message table from its own handlers.
        AvatarUser::RegisterHandlers();
        AnimatorController::InitializeClass();
        AnimatorOverrideController::InitializeClass();
        Animator::InitializeClass();
        // Virtual, so a derived fixture's handlers join here, ahead of the table build below.
        // Handlers registered after that build would not be in the table.
        RegisterHandlers();
        // A build takes every handler registered since the last one: all of
        // them go in before this one.
        BuildMessageHandlerTable();
        // Cleared last, so a message sent during the set-up cannot appear in a test's
        // expectations.
        Heard().clear();
    }
    virtual void RegisterHandlers() {}

    // A fresh avatar has a name and nothing else: it needs AvatarBuilder::BuildAvatar, ReadAsset
    // or SetAvatarConstant before it answers for a skeleton.
    Avatar* NewAvatar(const char* name = "avatar")
    {
        Avatar* avatar = static_cast<Avatar*>(Object::CreateByClassID(kClassAvatar, 0, kMemBaseObject, kCreateObjectDefault));
        avatar->SetObjectName(name);
        return avatar;
    }
    AvatarUser* NewUser(Avatar& avatar, const char* name)
    {
        AvatarUser* user =
            static_cast<AvatarUser*>(Object::CreateByClassID(AvatarUser::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        user->SetObjectName(name);
        user->avatar = &avatar;
        // The link is made on both sides, so either object can go first. One test destroys a user
        // and then the avatar, and hears only from the user that is left.
        ObjectUserList::LinkMutually(user->list, avatar.GetUserList());
        return user;
    }

    // Like NewUser but linked to a controller's list. The same class serves for both because each
    // message has its own handler.
    AvatarUser* NewControllerUser(AnimatorController& controller, const char* name)
    {
        AvatarUser* user =
            static_cast<AvatarUser*>(Object::CreateByClassID(AvatarUser::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        user->SetObjectName(name);
        ObjectUserList::LinkMutually(user->list, controller.GetUserList());
        return user;
    }
    static AnimatorController* NewController(const char* name = "controller")
    {
        AnimatorController* controller = static_cast<AnimatorController*>(
            Object::CreateByClassID(kClassAnimatorController, 0, kMemBaseObject, kCreateObjectDefault));
        controller->SetObjectName(name);
        return controller;
    }
    static AnimationClip* NewGenericClip(const char* name)
    {
        AnimationClip* clip = static_cast<AnimationClip*>(
            Object::CreateByClassID(kClassAnimationClip, 0, kMemBaseObject, kCreateObjectDefault));
        clip->SetObjectName(name);
        // The type is set before the clip awakes, so the waking step already sees a generic clip.
        // This is what separates it from NewClip, which makes legacy ones.
        clip->SetAnimationType(kClipTypeGeneric);
        clip->AwakeAfterLoad(0);
        return clip;
    }
    // A two-leaf blend tree controller over the two clips.
    AnimatorController* TwoClipController(AnimationClip* a, AnimationClip* b)
    {
        // The built constant lies in m_Scratch and refers to its clips by position, so the list
        // given to SetController must hold one entry per leaf: a for the first, b for the second.
        // Passing the same clip twice is allowed, and one test does.
        controllertest::Options options;
        options.treeClips = 2;
        controllertest::Controller made = controllertest::Build(options, m_Scratch);
        TOSMap names;
        // Only this path is entered, so StringFromID can answer for "First Layer", while an
        // identifier nobody added gives an empty string.
        names.AddPathHash("First Layer");
        AnimatorController* controller = NewController();
        controller->SetController(*made.constant, names.GetTable(), { PPtr<AnimationClip>(a), PPtr<AnimationClip>(b) });
        return controller;
    }

    // A generic clip turning `path` about z from 0 to 90 degrees over a second.
    AnimationClip* TurnClip(const char* name, const char* path) { return TurnClip(name, { path }); }
    // The same turn of every path, one rotation's four curves each.
    AnimationClip* TurnClip(const char* name, std::initializer_list<const char*> paths)
    {
        AnimationClip* clip = NewGenericClip(name);
        ClipMuscleConstant* muscle = tavrine::CreateRecords<ClipMuscleConstant>(m_Scratch, 1);
        Clip* data = tavrine::CreateRecords<Clip>(m_Scratch, 1);
        tavrine::ClipDataBuilder builder;
        // A turn by 90 degrees about z is (0, 0, sin 45°, cos 45°), and both are 0.7071. The angle
        // in radians here is therefore half the turn.
        const float s = std::sin(0.78539816f);
        const float from[4] = { 0, 0, 0, 1 }, to[4] = { 0, 0, s, s };
        for (size_t path = 0; path < paths.size(); ++path)
            for (int c = 0; c < 4; ++c)
            {
                const float times[] = { 0.0f, 1.0f };
                const float values[] = { from[c], to[c] };
                // Each lane is a straight line: z runs from 0 to 0.7071, w from 1 to 0.7071. The
                // angle is then not linear in time: at 0.5 s the lanes are 0.3536 and 0.8536,
                // exactly 45 degrees, but at 0.25 s they are 0.1768 and 0.9268, which is 21.6
                // degrees and not 22.5.
                const float slopes[] = { to[c] - from[c], to[c] - from[c] };
                builder.AddStreamedCurve(times, values, slopes, 2);
            }
        // Build comes after the last curve is added. The curves lie in the order of the loops
        // above: four lanes of the first path, then four of the second.
        builder.Build(*data, m_Scratch);
        muscle->m_Clip.Set(data);
        muscle->m_StartTime = 0.0f;
        muscle->m_StopTime = 1.0f;
        clip->SetMuscleClip(*muscle);
        for (const char* path : paths)
        {
            // Curves are matched to bindings by order, each rotation taking the next four. This
            // loop must walk the paths as the curve loop did, or one path would receive another's
            // lanes. The bindings also go in after SetMuscleClip, as they do wherever these tests
            // give a clip a constant.
            GenericBinding rotation;
            rotation.path = Crc(path);
            rotation.attribute = 2;
            rotation.classID = kClassTransform;
            clip->GetBindingConstant().genericBindings.push_back(rotation);
        }
        return clip;
    }
    AnimatorController* OneClipController(AnimationClip* clip)
    {
        // The default options and a single clip, with no names in the table. Tests that look up
        // states or layers by name use TwoClipController or the bent strip instead.
        controllertest::Controller made = controllertest::Build(controllertest::Options(), m_Scratch);
        AnimatorController* controller = NewController();
        controller->SetController(*made.constant, TOSMap::Table(), { PPtr<AnimationClip>(clip) });
        return controller;
    }
    // "rig" with a child "bone" that has a mesh renderer, the target of custom properties.
    Transform* RigWithRenderedBone()
    {
        // The renderer sits on the child, not on the rig, so a binding has to resolve the path
        // "bone" before it finds the component.
        Transform* rig = TransformOf(NewObject("rig"));
        Add<Renderer>(Child(rig, "bone", 0, 0)->GetGameObjectPtr(), kClassMeshRenderer);
        return rig;
    }
    // The generic clip "switch": `curves` ramps from 0 to 1 over a second on
    // the custom float properties 1, 2, ... of type `type` at "bone".
    AnimationClip* CustomPropertyClip(int type, uint32_t curves)
    {
        AnimationClip* clip = NewGenericClip("switch");
        ClipMuscleConstant* muscle = tavrine::CreateRecords<ClipMuscleConstant>(m_Scratch, 1);
        Clip* data = tavrine::CreateRecords<Clip>(m_Scratch, 1);
        tavrine::ClipDataBuilder builder;
        // One ramp shared by all the curves, value equal to time. A test that counts writes does
        // not care which property gets which curve.
        const float times[] = { 0.0f, 1.0f }, values[] = { 0.0f, 1.0f }, slopes[] = { 1.0f, 1.0f };
        for (uint32_t c = 0; c < curves; ++c)
            builder.AddStreamedCurve(times, values, slopes, 2);
        builder.Build(*data, m_Scratch);
        muscle->m_Clip.Set(data);
        muscle->m_StopTime = 1.0f;
        clip->SetMuscleClip(*muscle);
        // Attributes count from 1 and there is one binding per curve, in curve order: with curves
        // = 2 the properties are 1 and 2. A float property takes one curve, where a rotation takes
        // four.
        for (uint32_t attribute = 1; attribute <= curves; ++attribute)
        {
            GenericBinding property;
            property.path = Crc("bone");
            property.attribute = attribute;
            property.classID = kClassMeshRenderer;
            // Must equal the type under which the test registered its binding, since that pair of
            // class and type is how the write finds it.
            property.customType = type;
            clip->GetBindingConstant().genericBindings.push_back(property);
        }
        return clip;
    }
    static float TurnDegrees(const Transform& t)
    {
        // For a turn by a about z, z = sin(a/2) and w = cos(a/2), so a = 2·atan2(z, w), here in
        // degrees. Only the ratio counts, so a quaternion that is not of unit length gives the
        // same angle: (0, 0, 0.7071, 0.7071) gives 90. Turns about other axes are not measured.
        const Quaternionf& q = t.GetLocalRotation();
        return 2.0f * std::atan2(q.z, q.w) * 57.2957795f;
    }

    // The demo strip with its generic avatar, clips, controller and Animator.
    Animator* BentStripAnimator(Transform*& bone)
    {
    Transform* strip = TransformOf(NewObject("Bent Strip"));
        Child(strip, "Strip Bone 0", 0, 0);
        // Handed back through the reference, as this is the transform that bends. Its offset of
        // 0.6 along x returns in the expected world position of the skinning test.
        bone = Child(strip, "Strip Bone 1", 0.6f, 0);
        AnimationClip* clips[2] = { NewGenericClip("straight"), NewGenericClip("bent") };
        for (int k = 0; k < 2; ++k)
        {
            clips[k]->SetMuscleClip(*bentstrip::TurnClip(k == 0 ? 0.0f : 90.0f, m_Scratch));
            clips[k]->GetBindingConstant().genericBindings.push_back(bentstrip::BoneRotation());
        }
        bentstrip::Controller made = bentstrip::BuildController(m_Scratch);
        AnimationClipReferences list;
        // The controller's constant refers to clips by their place in the list, so the list
        // follows the order the strip's builder reports and not the order of the array above.
        for (int k : made.clipOrder)
            list.push_back(PPtr<AnimationClip>(clips[k]));
        AnimatorController* controller = NewController("strip");
        controller->SetController(*made.constant, made.names.GetTable(), list);
        // EXPECT and not ASSERT: the ASSERT macros return without a value, which a function
        // returning a pointer cannot do. Callers therefore assert HasEvaluationData themselves
        // before going on.
        EXPECT_NE(controller->GetControllerConstant(), nullptr);
        EXPECT_EQ(controller->StringFromID(TOSMap::PathHash("First Layer.Bend")), "First Layer.Bend");
        Avatar* avatar = NewAvatar("strip");
        EXPECT_EQ(AvatarBuilder::BuildAvatar(*avatar, *strip->GetGameObjectPtr(), HumanDescription(), AvatarBuilder::kGeneric, 0), "");
        // The avatar is set before the controller, so when the controller arrives both assets are
        // already there.
        Animator* animator = Add<Animator>(strip->GetGameObjectPtr(), kClassAnimator);
        animator->SetAvatar(avatar);
        animator->SetRuntimeAnimatorController(controller);
        return animator;
    }

    // Memory for constants, clips and poses made by hand. It is a member of the fixture, so these
    // records last for the whole test, longer than any local of the helper that built them.
    tavrine::memory::ChainedAllocator m_Scratch{ 1 << 16 };

    Transform* Child(Transform* parent, const char* name, float x, float y)
    {
        Transform* t = NewChild(parent, name);
        t->SetLocalPosition(Vector3f(x, y, 0));
        return t;
    }
    // A character in the T-pose below "character", every required bone and a
    // chest between the spine and the head.
    Transform* TPose()
    {
        // Left is negative x. In world space the hips are at height 1, the head at 1 + 0.2 + 0.2 +
        // 0.3 = 1.7, the feet at 1 − 0.9 = 0.1 and the left hand at (−0.7, 1.6). With the top
        // object there are 17 transforms, the count the human build is checked against.
        Transform* top = TransformOf(NewObject("character"));
        Transform* hips = Child(top, "pelvis", 0, 1);
        Transform* lul = Child(hips, "thigh.L", -0.1f, 0);
        Transform* lll = Child(lul, "shin.L", 0, -0.45f);
        Child(lll, "foot.L", 0, -0.45f);
        Transform* rul = Child(hips, "thigh.R", 0.1f, 0);
        Transform* rll = Child(rul, "shin.R", 0, -0.45f);
        Child(rll, "foot.R", 0, -0.45f);
        Transform* spine = Child(hips, "spine", 0, 0.2f);
        Transform* chest = Child(spine, "chest", 0, 0.2f);
        Child(chest, "head", 0, 0.3f);
        Transform* lua = Child(chest, "arm.L", -0.15f, 0.2f);
        Transform* lla = Child(lua, "forearm.L", -0.3f, 0);
        Child(lla, "hand.L", -0.25f, 0);
        Transform* rua = Child(chest, "arm.R", 0.15f, 0.2f);
        Transform* rla = Child(rua, "forearm.R", 0.3f, 0);
        Child(rla, "hand.R", 0.25f, 0);
        return top;
    }
    static HumanDescription TPoseDescription()
    {
        // The order matters: the test of refused descriptions changes entries by index, namely 0
        // (Hips), 5 and 6 (the feet), 8 (Chest) and 9 (Head). Moving a row would make it alter
        // another bone and miss its message.
        const char* pairs[][2] = { { "pelvis", "Hips" },          { "thigh.L", "LeftUpperLeg" },  { "thigh.R", "RightUpperLeg" },
                                   { "shin.L", "LeftLowerLeg" },  { "shin.R", "RightLowerLeg" },  { "foot.L", "LeftFoot" },
                                   { "foot.R", "RightFoot" },     { "spine", "Spine" },           { "chest", "Chest" },
                                   { "head", "Head" },            { "arm.L", "LeftUpperArm" },    { "arm.R", "RightUpperArm" },
                                   { "forearm.L", "LeftLowerArm" }, { "forearm.R", "RightLowerArm" }, { "hand.L", "LeftHand" },
                                   { "hand.R", "RightHand" } };
        HumanDescription d;
        for (auto& p : pairs)
        {
            HumanBoneDescription bone;
            bone.m_BoneName = p[0];
            bone.m_HumanName = p[1];
            d.m_Human.push_back(bone);
        }
        return d;
    }
    // Fills in names only; every other field keeps its default. The one test that uses it lists
    // each transform but the chest.
    static void AddSkeletonBones(HumanDescription& d, const std::vector<const char*>& names)
    {
        for (const char* name : names)
        {
            SkeletonBoneDescription bone;
            bone.m_Name = name;
            d.m_Skeleton.push_back(bone);
        }
    }
};
} // namespace

// Builds a four-node rig, checks it, saves it, loads it and runs the same checks on the copy.
// Afterwards the copy is given its own parts again, which only works if the new constant is made
// before the old one is freed.
TEST_F(AnimatorAssetTest, GenericBuildWithRootMotionSavesAndReloadsIntoOneExactBlock)
{
    Transform* top = TransformOf(NewObject("rig"));
    Transform* hips = Child(top, "hips", 0, 1);
    Child(hips, "spine", 0, 0.5f);
    Child(top, "prop", 2, 0);
    Avatar* avatar = NewAvatar();
    HumanDescription description;
    description.m_RootMotionBoneName = "hips";
    ASSERT_EQ(AvatarBuilder::BuildAvatar(*avatar, *top->GetGameObjectPtr(), description, AvatarBuilder::kGeneric, 0), "");

    // One set of checks for the built, the loaded and the reassigned avatar. An ASSERT in here
    // leaves the lambda only, so the test goes on to its later checks even when one fails.
    auto check = [](const Avatar& a) {
        ASSERT_TRUE(a.IsValid());
        EXPECT_FALSE(a.IsHuman());
        EXPECT_EQ(a.GetHumanScale(), 1.0f);
        EXPECT_EQ(a.GetLeftFeetBottomHeight(), 0.0f);
        EXPECT_EQ(a.GetHumanSkeletonIndex(0), -1);
        EXPECT_TRUE(a.HasRootMotionBone());
        const tavrine::AvatarConstant& c = *a.GetAvatarConstant();
        // The nodes in order are the rig (0), hips (1), hips/spine (2) and prop (3), which is what
        // the indices below refer to.
        ASSERT_EQ(c.m_AvatarSkeleton->m_Count, 4u);
        // Depth first, parents before children; the root's path is empty.
        EXPECT_EQ(c.m_AvatarSkeleton->m_ID[0], 0u);
        EXPECT_EQ(c.m_AvatarSkeleton->m_ID[2], Crc("hips/spine"));
        EXPECT_EQ(c.m_AvatarSkeleton->m_Node[2].m_ParentId, 1);
        // Node identifiers are taken from the whole path and name identifiers from the last part
        // alone, so node 2 has both "hips/spine" and "spine".
        EXPECT_EQ(c.m_SkeletonNameIDArray[2], Crc("spine"));
        EXPECT_EQ(c.m_RootMotionBoneIndex, 1);
        // The root-motion skeleton holds just the chain from the top down to the chosen bone: rig
        // and hips. Its index array leads back to the avatar skeleton, entry 1 to node 1.
        ASSERT_EQ(c.m_RootMotionSkeleton->m_Count, 2u);
        EXPECT_EQ(c.m_RootMotionSkeletonIndexArray[1], 1);
        // Without the current-pose flag the reference pose is the identity;
        // the default pose is the transforms' own.
        EXPECT_EQ(c.m_AvatarSkeletonPose->m_X[1].t.y, 0.0f);
        EXPECT_EQ(c.m_DefaultPose->m_X[1].t.y, 1.0f);
        EXPECT_EQ(c.m_RootMotionBoneX.t.y, 0.0f);
        ASSERT_EQ(a.GetTOSMap().count(Crc("hips/spine")), 1u);
        EXPECT_STREQ(a.GetTOSMap().at(Crc("hips/spine")).c_str(), "hips/spine");
    };
    check(*avatar);
    EXPECT_GT(avatar->GetAvatarSize(), 0u);

    Avatar* loaded = NewAvatar("loaded");
    ReadAsset(*loaded, WriteAsset(*avatar));
    check(*loaded);
    EXPECT_EQ(loaded->GetAvatarSize(), avatar->GetAvatarSize());
    // Loading knows the full size beforehand, so everything fits one block whose capacity equals
    // the avatar's size, with nothing to spare. A second write must then give the same bytes as
    // the first avatar.
    EXPECT_EQ(loaded->GetAllocator().BlockCount(), 1);
    EXPECT_EQ(loaded->GetAllocator().TotalCapacity(), loaded->GetAvatarSize());
    EXPECT_EQ(WriteAsset(*loaded), WriteAsset(*avatar));

    // Given its own constant and table again (ASan): the same avatar.
    loaded->SetAvatarConstant(*loaded->GetAvatarConstant(), loaded->GetTOSMap());
    check(*loaded);
    EXPECT_EQ(WriteAsset(*loaded), WriteAsset(*avatar));
}

// Two siblings give two table entries. Patching one identifier into the other makes a stored table
// with a repeated key, and the load has to settle for one of the two strings.
TEST_F(AnimatorAssetTest, StoredTableKeepsTheFirstStringOfARepeatedIdentifier)
{
    Transform* top = TransformOf(NewObject("rig"));
    Child(top, "a", 0, 0);
    Child(top, "b", 0, 0);
    Avatar* avatar = NewAvatar();
    ASSERT_EQ(AvatarBuilder::BuildAvatar(*avatar, *top->GetGameObjectPtr(), HumanDescription(), AvatarBuilder::kGeneric, 0), "");
    std::string bytes = WriteAsset(*avatar);
    // The table is last: give the entry of "b" the identifier of "a".
    const uint32_t a = Crc("a"), b = Crc("b");
    // Searched from the end, because the same four bytes also stand in the skeleton's identifiers
    // further up. The next two checks make sure that a match was found and that it lies in the
    // last 40 bytes, where the table is.
    const size_t at = bytes.rfind(std::string(reinterpret_cast<const char*>(&b), 4));
    ASSERT_NE(at, std::string::npos);
    ASSERT_GT(at, bytes.size() - 40);
    // Four bytes replace four, so every offset and length in the stored form still holds.
    bytes.replace(at, 4, std::string(reinterpret_cast<const char*>(&a), 4));
    Avatar* loaded = NewAvatar("loaded");
    ReadAsset(*loaded, bytes);
    ASSERT_EQ(loaded->GetTOSMap().count(a), 1u);
    // The entries are stored by ascending identifier, so the one whose unpatched identifier was
    // smaller comes first and its string stays. The patched identifier itself then has no entry
    // left, as the last check shows.
    EXPECT_STREQ(loaded->GetTOSMap().at(a).c_str(), a < b ? "a" : "b");
    EXPECT_EQ(loaded->GetTOSMap().count(b), 0u);
}

// A human build from the T-pose, followed by three things: the queries for mapped, unmapped and
// impossible bones, a changed muscle range, and a reload that must answer every query the same
// way.
TEST_F(AnimatorAssetTest, HumanBuildFromTPoseAnswersQueriesAndSurvivesReload)
{
    Transform* top = TPose();
    Avatar* avatar = NewAvatar();
    ASSERT_EQ(AvatarBuilder::BuildAvatar(*avatar, *top->GetGameObjectPtr(), TPoseDescription(), AvatarBuilder::kHuman,
                                         AvatarBuilder::kUseCurrentPose),
              "");
    ASSERT_TRUE(avatar->IsHuman());
    const tavrine::Human& human = *avatar->GetAvatarConstant()->m_Human;
    // Node 0 is the hips' parent, then the marked nodes in avatar order.
    EXPECT_EQ(human.m_Skeleton->m_ID[0], 0u);
    EXPECT_EQ(avatar->GetHumanSkeletonIndex(tavrine::kHips), 1);
    // The 16 described bones and the hips' parent make 17. No neck is described, so its index is
    // −1, and without finger bones there is no left hand either.
    EXPECT_EQ(human.m_Skeleton->m_Count, 17u);
    EXPECT_EQ(avatar->GetHumanSkeletonIndex(tavrine::kNeck), -1);
    EXPECT_FALSE(human.m_HasLeftHand);
    EXPECT_GT(avatar->GetHumanScale(), 0.5f);
    EXPECT_TRUE(std::isfinite(avatar->GetHumanScale()));
    EXPECT_GT(avatar->GetAxisLength(tavrine::kLeftLowerArm), 0.0f);
    // One number below the table, the first one past it and one far beyond. Each query must give
    // its neutral answer: −1, a length of 0, the identity rotation and no collider.
    for (int bone : { -1, 54, 1000 })
    {
        EXPECT_EQ(avatar->GetHumanSkeletonIndex(bone), -1);
        EXPECT_EQ(avatar->GetAxisLength(bone), 0.0f);
        EXPECT_TRUE(Near(avatar->GetPreRotation(bone), math::quatIdentity()));
        EXPECT_FALSE(avatar->HasCollider(bone));
    }

    avatar->SetMuscleMinMax(0, -30.0f, 45.0f); // "Spine Front-Back"
    const int32_t spine = avatar->GetHumanSkeletonIndex(tavrine::kSpine);
    const tavrine::Axes& axes = *tavrine::Skeleton::NodeAxes(*human.m_Skeleton, spine);
    // Which lane of the spine's limits belongs to muscle 0 is asked from HumanTrait rather than
    // assumed. Of the three lanes the one that maps back to muscle 0 is kept, and −1 would mean
    // that none does.
    int lane = -1;
    for (int d = 0; d < 3; ++d)
        if (HumanTrait::MuscleFromBone(tavrine::kSpine, d) == 0)
            lane = d;
    ASSERT_GE(lane, 0);
    // The range is given in degrees and stored in radians: −30 becomes −0.5235988 and 45 becomes
    // 0.7853982. Indexing from the address of x treats the vector as an array of lanes.
    EXPECT_NEAR((&axes.m_Limit.m_Min.x)[lane], -0.5235988f, 1e-6f);
    EXPECT_NEAR((&axes.m_Limit.m_Max.x)[lane], 0.7853982f, 1e-6f);
    for (int d = 0; d < 3; ++d)
    {
        if (d == lane)
            continue;
        // The other two lanes must not have taken the new minimum, which a write to the whole
        // vector would cause.
        EXPECT_NE((&axes.m_Limit.m_Min.x)[d], -0.5235988f);
    }

    Avatar* loaded = NewAvatar("loaded");
    ReadAsset(*loaded, WriteAsset(*avatar));
    ASSERT_TRUE(loaded->IsHuman());
    // Runs over every human bone, also those the character lacks, so the "not there" answers have
    // to survive the reload too.
    for (int bone = 0; bone < HumanTrait::BoneCount(); ++bone)
    {
        EXPECT_EQ(loaded->GetHumanSkeletonIndex(bone), avatar->GetHumanSkeletonIndex(bone)) << bone;
        EXPECT_EQ(loaded->GetAxisLength(bone), avatar->GetAxisLength(bone)) << bone;
        EXPECT_TRUE(Near(loaded->GetPostRotation(bone), avatar->GetPostRotation(bone), 1e-7f)) << bone;
    }
    EXPECT_EQ(loaded->GetHumanScale(), avatar->GetHumanScale());
}

TEST_F(AnimatorAssetTest, ZYRollAndPostQOnHandMadeAxes)
{
    // A human whose spine node has axes of type 3, y limits −1 .. 2.
    Transform* top = TPose();
    Avatar* avatar = NewAvatar();
    ASSERT_EQ(AvatarBuilder::BuildAvatar(*avatar, *top->GetGameObjectPtr(), TPoseDescription(), AvatarBuilder::kHuman,
                                         AvatarBuilder::kUseCurrentPose),
              "");
    const tavrine::Human& human = *avatar->GetAvatarConstant()->m_Human;
    // The constant is read-only to its users. The cast lets the test write into the avatar's own
    // axes, so the queries below work with these limits and not with those the build chose.
    tavrine::Axes& axes =
        const_cast<tavrine::Axes&>(*tavrine::Skeleton::NodeAxes(*human.m_Skeleton, avatar->GetHumanSkeletonIndex(tavrine::kSpine)));
    // Everything the build put in is reset first; the two limits below are then the only values
    // that differ from the defaults.
    axes = tavrine::Axes();
    axes.m_Limit.m_Min = { -1, -1, -1, 0 };
    axes.m_Limit.m_Max = { 1, 2, 1, 0 };
    const float s8 = std::sin(3.14159265f / 8), c8 = std::cos(3.14159265f / 8), s4 = std::sin(3.14159265f / 4);
    // Turns by +90 and −90 degrees about y, so the half angle of 45 degrees appears in both lanes.
    const math::float4 up90 = { 0, s4, 0, s4 }, down90 = { 0, -s4, 0, s4 };
    // The angle is divided by the limit on its side. The upper y limit is 2, so 90 degrees come
    // back as 45, whose half angle gives s8 and c8. The lower limit is −1, so −90 degrees in the
    // next line come back unchanged.
    EXPECT_TRUE(Near(avatar->GetZYPostQ(tavrine::kSpine, math::quatIdentity(), up90), { 0, s8, 0, c8 }));
    EXPECT_TRUE(Near(avatar->GetZYPostQ(tavrine::kSpine, math::quatIdentity(), down90), { 0, -s4, 0, s4 }));
    EXPECT_TRUE(Near(avatar->GetZYPostQ(-1, math::quatIdentity(), up90), math::quatIdentity()));

    EXPECT_TRUE(Near(avatar->GetZYRoll(tavrine::kSpine, { 0, 0, 0, 0 }), math::quatIdentity()));
    // A limit of 0 on one side locks that side of its lane only.
    axes.m_Limit.m_Min.y = 0.0f;
    // With the lower limit at 0 a negative y value is scaled to no turn at all, while the positive
    // side keeps its limit of 2.
    const math::float4 locked = avatar->GetZYRoll(tavrine::kSpine, { 0, -0.5f, 0, 0 });
    EXPECT_TRUE(Near(locked, math::quatIdentity()));
    const math::float4 free = avatar->GetZYRoll(tavrine::kSpine, { 0, 0.5f, 0, 0 });
    EXPECT_NEAR(free.y, std::sin(0.5f), 2e-3f); // angle 0.5·2 = 1 rad
}

// Every way an avatar changes must reach each linked user: a build, a waking and the destruction.
// The word "valid" in the records shows that the constant could still be read when the message
// came.
TEST_F(AnimatorAssetTest, UsersHearEveryChangeAndTheDestructionWhileTheConstantLives)
{
    Transform* top = TransformOf(NewObject("rig"));
    Child(top, "a", 0, 0);
    Avatar* avatar = NewAvatar();
    AvatarUser* first = NewUser(*avatar, "first");
    NewUser(*avatar, "second");
    ASSERT_EQ(AvatarBuilder::BuildAvatar(*avatar, *top->GetGameObjectPtr(), HumanDescription(), AvatarBuilder::kGeneric, 0), "");
    // The user linked last hears first. The expectation fixes this order, so a change to how the
    // list is walked will show here.
    EXPECT_EQ(Heard(), (std::vector<std::string>{ "second valid", "first valid" }));
    Heard().clear();
    avatar->AwakeAfterLoad(2);
    EXPECT_EQ(Heard().size(), 2u);
    Heard().clear();
    // The first user goes before the avatar and must leave its list. If it stayed there, the
    // avatar's destruction would send a message to a freed object.
    DestroyObjectNoChecks(first);
    DestroyObjectNoChecks(avatar);
    EXPECT_EQ(Heard(), (std::vector<std::string>{ "second valid" }));
}

// Each case damages the T-pose description in one place and expects the exact message. The avatar
// holds a good build beforehand, and its stored bytes must be the same after every refusal, so a
// build has to check everything before it changes anything.
TEST_F(AnimatorAssetTest, RefusedDescriptionsGiveTheirMessageAndLeaveTheAvatarAlone)
{
    Transform* top = TPose();
    Transform* lone = TransformOf(NewObject("lonely"));
    Child(lone, "x", 0, 0);
    // Each human name occurs once in the description, so this takes out exactly one entry.
    auto without = [](const char* humanName) {
        HumanDescription d = TPoseDescription();
        for (size_t i = 0; i < d.m_Human.size(); ++i)
            if (d.m_Human[i].m_HumanName == humanName)
                d.m_Human.erase(d.m_Human.begin() + (long)i);
        return d;
    };
    HumanDescription twoSpines = TPoseDescription();
    twoSpines.m_Human.push_back({ "chest", "Spine", HumanLimit() });
    // The chest entry becomes the neck, so the chest transform stands twice as well, once as neck
    // and once as spine. The expected message names the doubled human bone, which fixes that this
    // is reported ahead of the doubled transform.
    twoSpines.m_Human[8].m_HumanName = "Neck";
    HumanDescription sameTransform = TPoseDescription();
    sameTransform.m_Human.push_back({ "spine", "Neck", HumanLimit() });
    HumanDescription missingTransform = TPoseDescription();
    // Entry 9 is the head. No transform is called "skull", so the bone has a name but nothing to
    // stand for it.
    missingTransform.m_Human[9].m_BoneName = "skull";
    HumanDescription hipsAtTop = TPoseDescription();
    // Makes the top object itself the hips. The message shows that the hips need a parent inside
    // the hierarchy being built.
    hipsAtTop.m_Human[0].m_BoneName = "character";
    HumanDescription crossed = TPoseDescription();
    crossed.m_Human[5].m_BoneName = "foot.R"; // LeftFoot under the right leg
    crossed.m_Human[6].m_BoneName = "foot.L";
    // The filter leaves the chest out: the head's chain to the hips breaks.
    HumanDescription filtered = TPoseDescription();
    filtered.m_Human.erase(filtered.m_Human.begin() + 8);
    AddSkeletonBones(filtered, { "character", "pelvis", "thigh.L", "shin.L", "foot.L", "thigh.R", "shin.R", "foot.R",
                                 "spine", "head", "arm.L", "forearm.L", "hand.L", "arm.R", "forearm.R", "hand.R" });
    HumanDescription rootMotion;
    rootMotion.m_RootMotionBoneName = "nowhere";

    // Root, description, build kind, flags and the full expected message. Only the row with the
    // filtered skeleton list passes a flag, as the list is not consulted in the other rows.
    struct Case
    {
        Transform* root;
        HumanDescription description;
        int kind, flags;
        std::string message;
    } cases[] = {
        { top, without("LeftUpperLeg"), 3, 0, "AvatarBuilder 'character': Required human bone 'LeftUpperLeg' not found" },
        { top, twoSpines, 3, 0, "AvatarBuilder 'character': Found duplicate human bone 'Spine' with transform 'chest' and 'spine'" },
        { top, sameTransform, 3, 0, "AvatarBuilder 'character': Found duplicate transform 'spine' for human bone 'Neck' and 'Spine'" },
        { top, missingTransform, 3, 0, "AvatarBuilder 'character': Transform 'skull' for human bone 'Head' not found" },
        { top, hipsAtTop, 3, 0, "AvatarBuilder 'character': Hips bone 'character' must have a parent" },
        { top, crossed, 3, 0, "AvatarBuilder 'character': Transform 'shin.L' is not an ancestor of 'foot.R'" },
        { top, filtered, 3, 256,
          "AvatarBuilder 'character': Transform 'chest' between human bone 'head' and the hips must be included in the "
          "HumanDescription Skeleton" },
        { lone, rootMotion, 2, 0, "AvatarBuilder 'lonely': Cannot find root motion transform 'nowhere'" },
    };
    Avatar* avatar = NewAvatar();
    // A good build on the small rig, so the comparison below has real content to protect and not
    // an empty avatar.
    ASSERT_EQ(AvatarBuilder::BuildAvatar(*avatar, *lone->GetGameObjectPtr(), HumanDescription(), 2, 0), "");
    const std::string before = WriteAsset(*avatar);
    for (const Case& c : cases)
    {
        // BuildAvatar returns an empty string for success and the message for a refusal, so one
        // comparison covers both whether and why it failed.
        EXPECT_EQ(AvatarBuilder::BuildAvatar(*avatar, *c.root->GetGameObjectPtr(), c.description, c.kind, c.flags), c.message);
        EXPECT_EQ(WriteAsset(*avatar), before) << c.message;
    }
}

// Damages one number in a stored avatar and expects the load to notice, log the reason and leave
// the avatar without data, so that later queries do not follow a bad index.
TEST_F(AnimatorAssetTest, StoredConstantThatFailsItsCheckLeavesAnInertAvatar)
{
    Transform* top = TransformOf(NewObject("rig"));
    Child(top, "hips", 0, 1);
    Avatar* avatar = NewAvatar();
    HumanDescription description;
    description.m_RootMotionBoneName = "hips";
    ASSERT_EQ(AvatarBuilder::BuildAvatar(*avatar, *top->GetGameObjectPtr(), description, AvatarBuilder::kGeneric, 0), "");
    std::string bytes = WriteAsset(*avatar);
    // The root-motion bone index (1) becomes 7, past the two nodes.
    const int32_t one = 1, seven = 7;
    std::string pattern(reinterpret_cast<const char*>(&one), 4);
    size_t at = std::string::npos;
    // The place of the index in the stored form is not assumed. Each spot where the bytes of 1
    // occur is changed in a copy and loaded, and the right one is known by its message. The step
    // is one byte, so matches at any alignment are tried.
    for (size_t p = bytes.find(pattern); p != std::string::npos; p = bytes.find(pattern, p + 1))
    {
        std::string trial = bytes;
        trial.replace(p, 4, std::string(reinterpret_cast<const char*>(&seven), 4));
        Avatar* probe = NewAvatar("probe");
        // A new capture for each try, so a message from an earlier try cannot count for this one.
        LogCapture log;
        ReadAsset(*probe, trial);
        bool refused = false;
        for (const std::string& m : log.Messages())
            refused |= m.find("the root motion bone lies outside the avatar skeleton") != std::string::npos;
        if (refused)
        {
            at = p;
            // A refused constant must leave nothing half made: not valid, no root-motion bone and
            // no memory block held.
            EXPECT_FALSE(probe->IsValid());
            EXPECT_FALSE(probe->HasRootMotionBone());
            EXPECT_EQ(probe->GetAllocator().BlockCount(), 0);
        }
        DestroyObjectNoChecks(probe);
    }
    // At least one spot must have given the message. Otherwise the checks inside the loop never
    // ran and the test would have shown nothing.
    EXPECT_NE(at, std::string::npos);
}

// Checks when the animation set comes to be: SetController builds it, reading alone does not, and
// waking after the read does. The stored bytes must be the same after a round trip.
TEST_F(AnimatorAssetTest, ControllerStoredFormRoundTripsAndBuildsItsSet)
{
    AnimationClip* a = NewGenericClip("a");
    AnimationClip* b = NewGenericClip("b");
    AnimatorController* controller = TwoClipController(a, b);
    ASSERT_NE(controller->GetControllerConstant(), nullptr);
    EXPECT_TRUE(controller->HasAnimationSet());
    EXPECT_EQ(controller->StringFromID(Crc("First Layer")), "First Layer");
    EXPECT_EQ(controller->StringFromID(12345), "");

    AnimatorController* loaded = NewController("loaded");
    const std::string bytes = WriteAsset(*controller);
    ReadAsset(*loaded, bytes);
    // Looked at before AwakeAfterLoad on purpose, since the waking on the next line is what builds
    // the set.
    EXPECT_FALSE(loaded->HasAnimationSet());
    loaded->AwakeAfterLoad(2);
    ASSERT_NE(loaded->GetControllerConstant(), nullptr);
    EXPECT_EQ(loaded->GetControllerConstant()->LeafCount(), 2u);
    EXPECT_TRUE(loaded->HasAnimationSet());
    EXPECT_EQ(loaded->GetAnimationClips(), controller->GetAnimationClips());
    EXPECT_EQ(loaded->StringFromID(Crc("First Layer")), "First Layer");
    // Compared after the set was built, so this also shows that building it changes nothing that
    // is stored.
    EXPECT_EQ(WriteAsset(*loaded), bytes);
    // Given its own parts again (ASan): the same controller.
    loaded->SetController(*loaded->GetControllerConstant(), loaded->GetTOS(), loaded->GetAnimationClips());
    EXPECT_TRUE(loaded->HasAnimationSet());
    ASSERT_NE(loaded->GetControllerConstant(), nullptr);
    EXPECT_EQ(loaded->GetControllerConstant()->LeafCount(), 2u);
    EXPECT_EQ(loaded->GetAnimationClips(), controller->GetAnimationClips());
    EXPECT_EQ(loaded->StringFromID(Crc("First Layer")), "First Layer");

    // Without a constant there is nothing to build from.
    AnimatorController* empty = NewController("empty");
    empty->AwakeAfterLoad(2);
    EXPECT_EQ(empty->GetControllerConstant(), nullptr);
    EXPECT_EQ(empty->GetAnimationSet(), nullptr);
}

// A handler that takes the animator's records away (or the animator
// itself) ends the firing of its update; the rest of the update passes the
// animator over (ASan).
TEST_F(AnimatorAssetTest, AnEventHandlerThatDropsTheAnimatorEndsItsEvents)
{
    // What the first event's handler does to the animator that is firing.
    enum Action
    {
        kNothing,
        kDropController,
        kDestroyAnimator,
    };
    const struct
    {
        Action action;
        std::vector<std::string> fired;
    } cases[] = {
        { kNothing, { "a", "b" } },
        { kDropController, { "a" } },
        { kDestroyAnimator, { "a" } },
    };
    // Static because the firer is a plain function pointer and its lambda cannot capture. They
    // outlive the test, so each round sets all three again.
    static Animator* playing = nullptr;
    static Action action = kNothing;
    static std::vector<std::string> fired;
    for (const auto& c : cases)
    {
        Transform* rig = TransformOf(NewObject("rig"));
        Child(rig, "bone", 0, 0);
        AnimationClip* a = TurnClip("a", "bone");
        AnimationClip* b = TurnClip("b", "bone");
        for (AnimationClip* clip : { a, b })
        {
            AnimationEvent event;
            event.functionName = clip->GetObjectName();
            // Both events lie at 0.25 s and the single update below covers 0.4 s, so without
            // interference each clip fires exactly once.
            event.time = 0.25f;
            clip->AddEvent(event);
        }
        playing = Add<Animator>(rig->GetGameObjectPtr(), kClassAnimator);
        playing->SetRuntimeAnimatorController(TwoClipController(a, b));
        ASSERT_TRUE(playing->HasEvaluationData());
        // Both leaves at half weight.
        ASSERT_EQ(playing->SetValueFloat(controllertest::kBlendParameter, 0.5f), Animator::kParameterDone);
        action = c.action;
        // Emptied in every round, as the list is static and would otherwise carry the names of the
        // case before.
        fired.clear();
        AnimationClip::SetAnimationEventFirer([](AnimationEvent& event, AnimationState*, Object* target) {
            fired.push_back(event.functionName.c_str());
            EXPECT_EQ(target, playing);
            if (action == kDropController)
                playing->SetRuntimeAnimatorController(nullptr);
            else if (action == kDestroyAnimator)
                DestroyObjectWithChecks(playing, 0);
            // Only the first event acts. The animator may already be gone here, so after the
            // action nothing but this static is touched.
            action = kNothing;
        });
        playing->Update(0.4f);
        // The firer is global, so the regular one is put back as soon as the update is over.
        AnimationClip::SetAnimationEventFirer(CallAnimationEventHandlers);
        EXPECT_EQ(fired, c.fired) << c.action;
    }
}

// A handler that updates the next animator of the batch again fires the
// events of each step once: those of the step it ran, and the rest of the
// step being fired; its own animator's update is refused (it would recurse
// from every step's handler). One that destroys the next animator
// or gives it new records leaves it nothing to fire (ASan).
TEST_F(AnimatorAssetTest, AnEventHandlerThatUpdatesAnAnimatorAgainFiresEachStepOnce)
{
    // What the first handler does to the animator chosen by `other`.
    enum Action
    {
        kUpdate,
        kDestroy,
        kNewController,
    };
    // In the second row both animators have stepped to 0.4 s before anything fires. The handler of
    // "0 a" then moves animator 1 on by 0.3 s to 0.7 s, which passes only the event at 0.6, so "1
    // b late" comes first. The events of its own first step, "1 a" and "1 b", follow after "0 b".
    const struct
    {
        int other; // the animator the first handler acts on
        Action action;
        std::vector<std::string> fired;
    } cases[] = {
        { 0, kUpdate, { "0 a", "0 b", "1 a", "1 b" } }, // refused: the animator is inside its own step
        { 1, kUpdate, { "0 a", "1 b late", "0 b", "1 a", "1 b" } },
        { 1, kDestroy, { "0 a", "0 b" } },
        { 1, kNewController, { "0 a", "0 b" } },
    };
    static Animator* animators[2] = {};
    static Animator* other = nullptr;
    static Action action = kUpdate;
    static AnimatorController* replacement = nullptr;
    static std::vector<std::string> fired;
    for (const auto& c : cases)
    {
        AnimationClip* clips[2] = {};
        for (Animator*& animator : animators)
        {
            Transform* rig = TransformOf(NewObject("rig"));
            Child(rig, "bone", 0, 0);
            AnimationClip* a = clips[0] = TurnClip("a", "bone");
            AnimationClip* b = clips[1] = TurnClip("b", "bone");
            // The third event lies beyond the batch step of 0.4 s. It can fire only if a handler
            // moves an animator further, so its name marks the extra update.
            const std::pair<AnimationClip*, float> events[] = { { a, 0.25f }, { b, 0.25f }, { b, 0.6f } };
            for (const auto& e : events)
            {
                AnimationEvent event;
                event.functionName = std::string(e.first->GetObjectName()) + (e.second > 0.5f ? " late" : "");
                event.time = e.second;
                e.first->AddEvent(event);
            }
            animator = Add<Animator>(rig->GetGameObjectPtr(), kClassAnimator);
            animator->SetRuntimeAnimatorController(TwoClipController(a, b));
            ASSERT_TRUE(animator->HasEvaluationData());
            ASSERT_EQ(animator->SetValueFloat(controllertest::kBlendParameter, 0.5f), Animator::kParameterDone);
        }
        // Made from the last animator's clips before the batch starts, so the handler only has to
        // hand it over.
        replacement = TwoClipController(clips[0], clips[1]);
        other = animators[c.other];
        action = c.action;
        fired.clear();
        AnimationClip::SetAnimationEventFirer([](AnimationEvent& event, AnimationState*, Object* target) {
            fired.push_back(std::string(target == animators[0] ? "0 " : "1 ") + event.functionName.c_str());
            // Taken and cleared before acting, because the update below fires events of its own
            // and comes back into this lambda. Without that the nested call would act again.
            Animator* once = other;
            other = nullptr;
            if (once == nullptr)
                return;
            if (action == kUpdate)
                once->Update(0.3f);
            else if (action == kDestroy)
                DestroyObjectWithChecks(once, 0);
            else
            {
                once->SetRuntimeAnimatorController(replacement);
                EXPECT_TRUE(once->HasEvaluationData());
            }
        });
        Animator::UpdateBatch(animators, 2, 0.4f, true, true, 0.0f);
        AnimationClip::SetAnimationEventFirer(CallAnimationEventHandlers);
        EXPECT_EQ(fired, c.fired) << c.other << " " << c.action;
    }
}

// Follows a clip's change through the controller to its users, and shows when the set is dropped
// and when it returns. Two separate users are linked, so a message that stops at the first would
// be noticed.
TEST_F(AnimatorAssetTest, ChangedClipReachesEveryUserAndTheSetIsBuiltAgainWhenAsked)
{
    AnimationClip* a = NewGenericClip("a");
    AnimationClip* b = NewGenericClip("b");
    AnimatorController* controller = TwoClipController(a, b);
    NewControllerUser(*controller, "first");
    NewControllerUser(*controller, "second");
    // A destroyed clip tells its users too; one that went away is passed over.
    DestroyObjectNoChecks(b);
    EXPECT_EQ(Heard().size(), 2u);
    EXPECT_FALSE(controller->HasAnimationSet());
    controller->RebuildClipUserList();
    // Of the two clips only a is left, so the rebuilt list links to one object. The reference to
    // the destroyed clip is skipped and not linked.
    EXPECT_EQ(controller->GetDependencyList().Count(), 1);
    Heard().clear();

    a->NotifyObjectUsers(kDidModifyMotion);
    EXPECT_EQ(Heard(), (std::vector<std::string>{ "second controller changed", "first controller changed" }));
    // The three lines belong in this order: the change has dropped the set, asking for it with
    // GetAnimationSet builds it, and only then does HasAnimationSet say yes. HasAnimationSet
    // itself builds nothing.
    EXPECT_FALSE(controller->HasAnimationSet());
    EXPECT_NE(controller->GetAnimationSet(), nullptr);
    EXPECT_TRUE(controller->HasAnimationSet());
    Heard().clear();
    DestroyObjectNoChecks(controller);
    EXPECT_EQ(Heard().size(), 2u);
}

// The counterpart of the avatar's check: a stored controller with an index out of range must end
// with no constant and no set, even after waking.
TEST_F(AnimatorAssetTest, StoredControllerThatFailsItsCheckBuildsNothing)
{
    AnimationClip* a = NewGenericClip("a");
    AnimatorController* controller = TwoClipController(a, a);
    std::string bytes = WriteAsset(*controller);
    // Every layer's state machine index (0) pointed past the machines.
    bool refusedOne = false;
    const uint32_t zero = 0, far = 9;
    // Tries each zero word in turn and stops at the first one whose change is refused. Here the
    // step is four bytes, as the index sought lies on a word boundary, which keeps the number of
    // tries small.
    for (size_t p = 0; p + 4 <= bytes.size() && !refusedOne; p += 4)
    {
        if (std::memcmp(bytes.data() + p, &zero, 4) != 0)
            continue;
        std::string trial = bytes;
        std::memcpy(&trial[p], &far, 4);
        AnimatorController* probe = NewController("probe");
        {
            // The capture ends with this block, so it covers the read alone and not the waking
            // further down.
            LogCapture log;
            ReadAsset(*probe, trial);
            for (const std::string& m : log.Messages())
                refusedOne |= m.find("has an unusable constant") != std::string::npos;
        }
        if (refusedOne)
        {
            // Waking is where a set would normally be built. It has to accept that there is no
            // constant.
            probe->AwakeAfterLoad(2);
            EXPECT_EQ(probe->GetControllerConstant(), nullptr);
            EXPECT_EQ(probe->GetAnimationSet(), nullptr);
        }
        DestroyObjectNoChecks(probe);
    }
    EXPECT_TRUE(refusedOne);
}

// One animator from its start to its deactivation: joining the manager, a direct update, the two
// passes of a batch, the rebuild after a change, and leaving and joining again.
TEST_F(AnimatorAssetTest, AnimatorPlaysItsControllerOntoTheTransforms)
{
    Transform* rig = TransformOf(NewObject("rig"));
    Transform* bone = Child(rig, "bone", 0, 1);
    AnimatorController* controller = OneClipController(TurnClip("turn", "bone"));
    Animator* animator = Add<Animator>(rig->GetGameObjectPtr(), kClassAnimator);
    // Without a controller it never joins the manager.
    EXPECT_FALSE(animator->IsInManagerList());
    animator->SetRuntimeAnimatorController(controller);
    ASSERT_NE(controller->GetAnimationSet(), nullptr);
    ASSERT_TRUE(animator->HasEvaluationData());
    ASSERT_NE(AnimatorManager::Instance(), nullptr);
    ASSERT_TRUE(animator->IsJoined());
    ASSERT_TRUE(animator->IsInManagerList());
    // Half of the clip's second. The lanes are 0.3536 and 0.8536, and 2·atan2 of them is 45
    // degrees.
    animator->Update(0.5f);
    EXPECT_NEAR(TurnDegrees(*bone), 45.0f, 0.05f);
    // Through the manager's two passes, a quarter second further.
    m_Time->SetTime(0.0);
    AnimatorManager* manager = AnimatorManager::Instance();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->NormalAnimators().size(), 1u);
    Animator* const batch[] = { animator };
    // The two flags choose the passes. This call only evaluates, so the bone still shows the pose
    // of the update before; the next call, with the flags exchanged, writes it.
    Animator::UpdateBatch(batch, 1, 0.25f, true, false, 0.0f);
    EXPECT_NEAR(TurnDegrees(*bone), 45.0f, 0.05f); // the write waits for the second pass
    Animator::UpdateBatch(batch, 1, 0.25f, false, true, 0.0f);
    // The clip is at 0.75 s now, with lanes 0.5303 and 0.7803, about 68 degrees. The limit of 60
    // sits clear of both this value and the old 45.
    EXPECT_GT(TurnDegrees(*bone), 60.0f);

    // A changed controller frees the data; the next update builds it again.
    controller->OnDidModifyMotion();
    EXPECT_FALSE(animator->HasAvatarMemory());
    // A step of zero rebuilds the memory without moving time, so the rebuild is tested by itself.
    animator->Update(0.0f);
    EXPECT_TRUE(animator->HasAvatarMemory());
    // The same controller again rebuilds nothing.
    const tavrine::AvatarMemory* memory = animator->GetAvatarMemory();
    animator->SetRuntimeAnimatorController(controller);
    EXPECT_EQ(animator->GetAvatarMemory(), memory);
    // Deactivation returns the memory and leaves the manager.
    rig->GetGameObjectPtr()->Deactivate(0);
    EXPECT_FALSE(animator->HasAvatarMemory());
    EXPECT_FALSE(animator->IsInManagerList());
    rig->GetGameObjectPtr()->Activate();
    EXPECT_TRUE(animator->IsInManagerList());
    EXPECT_TRUE(animator->HasAvatarMemory());
}

// The lists keep no order on removal: the last entry moves into the gap. That makes removal cheap,
// but every animator has to know its own index, and the moved one needs it corrected.
TEST_F(AnimatorAssetTest, ManagerListsRemoveBySwappingWithTheLast)
{
    AnimatorController* controller = OneClipController(TurnClip("turn", "bone"));
    std::vector<Animator*> animators;
    for (const char* name : { "a", "b", "c" })
    {
        Transform* rig = TransformOf(NewObject(name));
        Child(rig, "bone", 0, 0);
        Animator* animator = Add<Animator>(rig->GetGameObjectPtr(), kClassAnimator);
        animator->SetRuntimeAnimatorController(controller);
        animators.push_back(animator);
    }
    AnimatorManager& manager = *AnimatorManager::Instance();
    ASSERT_EQ(manager.NormalAnimators(), animators);
    animators[0]->ChangeEnabled(false);
    // From a, b, c the first is taken out, c moves to place 0 and b stays at 1. The index of c
    // must now be 0, and the removed one has −1.
    EXPECT_EQ(manager.NormalAnimators(), (std::vector<Animator*>{ animators[2], animators[1] }));
    EXPECT_EQ(animators[2]->NormalListIndex(), 0);
    EXPECT_EQ(animators[0]->NormalListIndex(), -1);
    manager.RemoveAnimator(*animators[0]); // in no list: nothing changes
    EXPECT_EQ(manager.NormalAnimators().size(), 2u);
    // A change of the update mode moves the animator from one list to the other at once, without
    // it being disabled in between.
    animators[1]->SetUpdateMode(Animator::kUpdateAnimatePhysics);
    EXPECT_EQ(manager.NormalAnimators(), (std::vector<Animator*>{ animators[2] }));
    EXPECT_EQ(manager.PhysicsAnimators(), (std::vector<Animator*>{ animators[1] }));
    // A destroyed animator leaves its list at once.
    DestroyObjectWithChecks(animators[1], 0);
    EXPECT_TRUE(manager.PhysicsAnimators().empty());
    // Both passes run after the removals. An entry left behind for the destroyed animator would be
    // followed here.
    manager.Prepass();
    manager.WritePass();
}

// Saves an animator whose settings differ from the defaults and reads them into another one. The
// last bytes are checked directly as well, since a change of padding there would still survive a
// round trip through the same code.
TEST_F(AnimatorAssetTest, AnimatorStoredFormAndCulling)
{
    Transform* rig = TransformOf(NewObject("rig"));
    Animator* animator = Add<Animator>(rig->GetGameObjectPtr(), kClassAnimator);
    animator->SetApplyRootMotion(false);
    animator->SetCullingMode(Animator::kCullBasedOnRenderers);
    // No renderer anywhere below: never visible.
    EXPECT_FALSE(animator->IsVisible());
    const std::string bytes = WriteAsset(*animator);
    Animator* loaded = Add<Animator>(TransformOf(NewObject("other"))->GetGameObjectPtr(), kClassAnimator);
    ReadAsset(*loaded, bytes);
    EXPECT_FALSE(loaded->GetApplyRootMotion());
    EXPECT_EQ(loaded->GetCullingMode(), 1);
    EXPECT_TRUE(loaded->GetHasTransformHierarchy());
    // m_ApplyRootMotion, three padding bytes, then the two last flags unpadded.
    ASSERT_GE(bytes.size(), 6u);
    // The length is passed because the literal contains zero bytes, at the first of which a string
    // made from the plain literal would end.
    EXPECT_EQ(bytes.substr(bytes.size() - 6), std::string("\0\0\0\0\1\1", 6));
    animator->SetCullingMode(Animator::kCullAlwaysAnimate);
    EXPECT_TRUE(animator->IsVisible());
}

// Plays the strip through its transition and checks the bend at four moments. The step of 1/32 s
// is a power of two, so the sums of steps are exact and the moments are hit without rounding.
TEST_F(AnimatorAssetTest, BentStripControllerBendsTheBoneOverItsTransition)
{
    Transform* bone = nullptr;
    Animator* animator = BentStripAnimator(bone);
    ASSERT_TRUE(animator->HasEvaluationData());

    // Steps of 1/32 s: straight until the exit time (1/8 s), the
    // transition's midpoint at 1/4 s, the tree's 45 degrees once it is over.
    auto run = [&](int steps) {
        for (int i = 0; i < steps; ++i)
            animator->Update(1.0f / 32.0f);
    };
    // 3/32 s is one step short of the exit time at 4/32, so the strip must still be straight.
    run(3);
    EXPECT_NEAR(TurnDegrees(*bone), 0.0f, 1e-3f);
    // Eight steps in all, 8/32 = 1/4 s.
    run(5);
    // Source weight 1 − f = 0.5, each tree leaf 0.25: normalize(0.75·q0 + 0.25·q90).
    const float mid = 2.0f * std::atan2(0.25f * std::sin(0.78539816f), 0.75f + 0.25f * std::cos(0.78539816f)) * 57.2957795f;
    EXPECT_NEAR(TurnDegrees(*bone), mid, 0.2f);
    // Checks the formula itself against a number worked out by hand: z is 0.25·0.7071 = 0.1768, w
    // is 0.75 + 0.1768 = 0.9268, and twice the arc tangent of their ratio is 21.6 degrees. A slip
    // in the formula would otherwise go unnoticed with the test above.
    EXPECT_NEAR(mid, 21.6f, 0.1f);
    // Sixteen steps, 1/2 s: the transition is over. The further 40 steps show that the pose then
    // holds.
    run(8);
    EXPECT_NEAR(TurnDegrees(*bone), 45.0f, 0.05f);
    run(40);
    EXPECT_NEAR(TurnDegrees(*bone), 45.0f, 0.05f);
}

// The setters and getters answer with codes instead of failing silently. The test takes each code
// in turn: no data, playback, wrong type, no such parameter and done.
TEST_F(AnimatorAssetTest, ParameterResultCodesAndLayerQueries)
{
    const uint32_t bend = TOSMap::PathHash("Bend"), straighten = TOSMap::PathHash("Straighten");
    // Not ready: no data (3); playback outranks it (5); layer 0 weighs 1, others 0, silently.
    Animator* idle = Add<Animator>(TransformOf(NewObject("idle"))->GetGameObjectPtr(), kClassAnimator);
    {
        LogCapture log;
        EXPECT_EQ(idle->SetValueFloat(bend, 1.0f), Animator::kParameterNoData);
        EXPECT_EQ(idle->GetLayerWeight(0), 1.0f);
        EXPECT_EQ(idle->GetLayerWeight(1), 0.0f);
        EXPECT_TRUE(log.Messages().empty());
    }
    // Set on an animator that also has no data. The answer is then the playback code, which fixes
    // the order in which the two are looked at.
    idle->SetRecorderMode(1);
    EXPECT_EQ(idle->SetValueFloat(bend, 1.0f), Animator::kParameterPlayback);

    Transform* bone = nullptr;
    Animator* animator = BentStripAnimator(bone);
    ASSERT_TRUE(animator->HasEvaluationData());
    // A value the parameter does not have, so reading 0.5 below proves that the getter wrote it.
    float value = -1.0f;
    EXPECT_EQ(animator->GetValueFloat(bend, value), Animator::kParameterDone);
    EXPECT_EQ(value, 0.5f);
    // The calls run while the array is being filled, from top to bottom; the loop afterwards only
    // compares. None of the refused calls may change the parameter, and the damping below relies
    // on it still being 0.5.
    struct Case
    {
        int code, expected;
    } cases[] = {
        { animator->SetValueInt(bend, 3), Animator::kParameterWrongType },
        { animator->SetValueFloat(12345u, 1.0f), Animator::kParameterMissing },
        { animator->SetValueBool(bend, true), Animator::kParameterWrongType },
        { animator->SetValueFloat(straighten, 1.0f), Animator::kParameterWrongType },
        { animator->ParameterCurveState(bend), Animator::kParameterDone },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.code, c.expected);
    // Damping takes the magnitude of a negative delta time.
    EXPECT_EQ(animator->SetFloatDamped(bend, 1.0f, 0.5f, -0.5f), Animator::kParameterDone);
    animator->GetValueFloat(bend, value);
    // Half the way from 0.5 to the target of 1 is covered when damping time and time step are both
    // 0.5, which gives 0.75.
    EXPECT_FLOAT_EQ(value, 0.75f);
    // With no damping time the value jumps to its target. This also returns the parameter to 0.5
    // for the playing below.
    EXPECT_EQ(animator->SetFloatDamped(bend, 0.5f, 0.0f, 0.1f), Animator::kParameterDone);
    animator->GetValueFloat(bend, value);
    EXPECT_EQ(value, 0.5f);

    // Into "Bend", then the trigger (set as a bool) leads back to "Straight".
    for (int i = 0; i < 16; ++i)
        animator->Update(1.0f / 32.0f);
    Animator::StateInfo info;
    ASSERT_TRUE(animator->GetAnimatorStateInfo(0, true, info));
    EXPECT_EQ((uint32_t)info.shortNameHash, TOSMap::PathHash("Bend"));
    EXPECT_EQ(info.loop, 1);
    Animator::StateInfo next;
    // There is no next state outside a transition. The call says so and also clears the structure,
    // so a caller who ignores the result reads zeros.
    EXPECT_FALSE(animator->GetAnimatorStateInfo(0, false, next));
    EXPECT_EQ(next.shortNameHash, 0);
    // The trigger accepts a bool here, whereas the table above shows that it refuses a float.
    EXPECT_EQ(animator->SetValueBool(straighten, true), Animator::kParameterDone);
    animator->Update(1.0f / 32.0f);
    EXPECT_TRUE(animator->IsInTransition(0));
    ASSERT_TRUE(animator->GetAnimatorStateInfo(0, false, next));
    EXPECT_EQ((uint32_t)next.pathHash, TOSMap::PathHash("First Layer.Straight"));
    EXPECT_EQ(animator->GetLayerCount(), 1);
    {
        LogCapture log;
        EXPECT_EQ(animator->GetLayerWeight(3), 0.0f);
        EXPECT_FALSE(animator->IsInTransition(-1));
        // One message for layer 3, which is too high, and one for −1, which is too low. The
        // queries still give a usable answer.
        ASSERT_EQ(log.Messages().size(), 2u);
        EXPECT_NE(log.Messages()[0].find("Invalid Layer Index"), std::string::npos);
    }
    // Playback refuses setters but not getters.
    animator->SetRecorderMode(1);
    EXPECT_EQ(animator->SetValueFloat(bend, 0.0f), Animator::kParameterPlayback);
    EXPECT_EQ(animator->GetValueFloat(bend, value), Animator::kParameterDone);
}

// Three separate matters on one animator: when a target match begins and ends, how goal and target
// indices out of range are refused, and how Play finds a state without being told its layer.
TEST_F(AnimatorAssetTest, PlaybackControlMatchTargetWindowsAndRefusedIndices)
{
    Transform* bone = nullptr;
    Animator* animator = BentStripAnimator(bone);
    ASSERT_TRUE(animator->HasEvaluationData());
    Animator::StateInfo info;
    auto runUntil = [&](float time) {
        // Steps until "Bend" is the current state, has reached the given time and is not in a
        // transition. The bound of 400 steps, 6.25 s, keeps a state that never comes from hanging
        // the test; the caller then sees it in the time returned.
        for (int i = 0; i < 400 && animator->GetAnimatorStateInfo(0, true, info) &&
                        (info.shortNameHash != (int32_t)TOSMap::PathHash("Bend") || info.normalizedTime < time || animator->IsInTransition(0));
             ++i)
            animator->Update(1.0f / 64.0f);
        return info.normalizedTime;
    };
    // Matching from 0.2 to 0.5 of the state: begun inside the window it starts
    // at once, begun past it waits for the next loop.
    struct Window
    {
        // Normalised times count loops in their whole part. At 1.3 the window of this loop, 1.2 to
        // 1.5, is open, so the match starts right away and ends at 1.5. At 1.7 it has passed, so
        // the window of the next loop is taken, 2.2 to 2.5.
        float at, start, end;
    } windows[] = { { 1.3f, 1.3f, 1.5f }, { 1.7f, 2.2f, 2.5f } };
    for (const Window& w : windows)
    {
        const float t = runUntil(w.at);
        ASSERT_NEAR(t, w.at, 0.02f);
        animator->MatchTarget(Vector3f(0, 1, 0), Quaternionf(0, 0, 0, 1), 0, Vector3f(1, 1, 1), 0.0f, 0.2f, 0.5f);
        ASSERT_TRUE(animator->IsMatchingTarget());
        // A match that starts at once starts at the time really reached, which may lie up to a
        // step past the wanted one. One that waits starts at the exact edge of its window.
        EXPECT_NEAR(animator->GetMatchStartTime(), w.start == w.at ? t : w.start, 1e-5f);
        EXPECT_NEAR(animator->GetTargetNormalizedTime(), w.end, 1e-5f);
        // Ends the match before the next row, which needs an animator that is not matching.
        animator->InterruptMatchTarget(false);
        EXPECT_FALSE(animator->IsMatchingTarget());
    }
    {
        LogCapture log;
        // The first index past the end and one below zero. Setter and getter each log, so the two
        // goals give four messages and the two targets below four more; the loop at the end tells
        // them apart by position.
        for (int goal : { 4, -1 })
        {
            animator->SetIKPositionWeight(goal, 1.0f);
            EXPECT_EQ(animator->GetIKPositionWeight(goal), 0.0f);
        }
        for (int target : { 6, -1 })
        {
            animator->SetTarget(target, 1.0f);
            animator->MatchTarget(Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), target, Vector3f(1, 1, 1), 1.0f, 0.0f, 1.0f);
        }
        EXPECT_FALSE(animator->IsMatchingTarget());
        std::vector<std::string> messages = log.Messages();
        ASSERT_EQ(messages.size(), 8u);
        for (size_t i = 0; i < messages.size(); ++i)
            EXPECT_NE(messages[i].find(i < 4 ? "Invalid Goal Index" : "Invalid Target Index"), std::string::npos) << messages[i];
    }
    // Play on layer −1 finds the state's layer; the next update goes there.
    animator->Play(TOSMap::PathHash("Straight"), -1, 0.0f);
    // Play only notes the request. The state is asked for after this update, since it takes effect
    // there.
    animator->Update(1.0f / 64.0f);
    ASSERT_TRUE(animator->GetAnimatorStateInfo(0, true, info));
    EXPECT_EQ((uint32_t)info.shortNameHash, TOSMap::PathHash("Straight"));
    {
        LogCapture log;
        animator->Play(TOSMap::PathHash("Nowhere"), -1, 0.0f);
        std::vector<std::string> messages = log.Messages();
        // Two messages from one call: the state is not found on any layer, and the layer −1 that
        // is left is then refused as an index.
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_NE(messages[0].find("Animator.GotoState: State could not be found"), std::string::npos);
        EXPECT_NE(messages[1].find("Invalid Layer Index"), std::string::npos);
    }
}

// Covers the calls a skinned mesh makes for an animator without bone transforms: turning path
// hashes into node numbers, getting world matrices and running the matrix job.
TEST_F(AnimatorAssetTest, SkinningInterfaceMapsBonesAndPlacesTheDefaultPose)
{
    Transform* bone = nullptr;
    Animator* animator = BentStripAnimator(bone);
    animator->GetGameObjectPtr()->FindTransformComponent()->SetLocalPosition(Vector3f(2, 3, 0));
    TavrineAnimation animation;
    const uint32_t hashes[] = { 0u, TOSMap::PathHash("Strip Bone 1"), 777u, TOSMap::PathHash("Strip Bone 0") };
    // Filled with 9, which is no node of this three-node skeleton, so an entry that was not
    // written can be recognised.
    uint16_t nodes[4] = { 9, 9, 9, 9 };
    {
        LogCapture log;
        // An animator keeping its Transforms needs no mapping.
        EXPECT_FALSE(animation.MapBoneHashesToNodes(*animator, hashes, 2, nodes));
        EXPECT_TRUE(log.Messages().empty());
        EXPECT_EQ(nodes[0], 9);
    }
    // From here on the animator counts as having no bone transforms, which is what makes the same
    // call succeed.
    animator->SetTransformHierarchyFlag(false);
    EXPECT_TRUE(animation.MapBoneHashesToNodes(*animator, hashes, 2, nodes));
    // Node 0 is the strip itself, node 1 "Strip Bone 0" and node 2 "Strip Bone 1".
    EXPECT_EQ(nodes[0], 0);
    EXPECT_EQ(nodes[1], 2);
    {
        LogCapture log;
        // Now with all four hashes, of which 777 belongs to no bone.
        EXPECT_FALSE(animation.MapBoneHashesToNodes(*animator, hashes, 4, nodes));
        ASSERT_EQ(log.Messages().size(), 1u);
        EXPECT_NE(log.Messages()[0].find("the Avatar(strip).\nPlease check if the Avatar is generated in optimized mode"),
                  std::string::npos)
            << log.Messages()[0];
        EXPECT_EQ(nodes[3], 9); // after the unknown bone nothing is written
    }
    // Before any evaluation: the default pose placed at the Animator's Transform.
    EXPECT_EQ(animation.GetSkeletonPose(*animator), nullptr);
    const uint16_t wanted[] = { 2 };
    Matrix4x4f world;
    ASSERT_TRUE(animation.GetSkeletonWorldMatrices(*animator, wanted, 1, &world));
    const Vector3f at = world.MultiplyPoint3(Vector3f(0, 0, 0));
    // The animator stands at (2, 3) and the bone 0.6 further along x, with "Strip Bone 0" between
    // them adding nothing: 2 + 0.6 = 2.6, and the height stays 3.
    EXPECT_NEAR(at.x, 2.6f, 1e-5f);
    EXPECT_NEAR(at.y, 3.0f, 1e-5f);

    // The job: root × TRS of the pose node × bind pose.
    tavrine::SkeletonPose* pose = tavrine::SkeletonPose::Create(2, m_Scratch);
    pose->m_X[1].t = { 1, 0, 0, 0 };
    // Scaled by 2 on purpose: the job has to allow for the length of the quaternion, or the result
    // would be scaled as well.
    pose->m_X[1].q = { 0, 0, 2 * std::sin(0.39269908f), 2 * std::cos(0.39269908f) }; // 45 degrees, not unit length
    const uint16_t indices[] = { 1 };
    const Matrix4x4f bind = Matrix4x4f::FromTranslation(Vector3f(-1, 0, 0));
    Matrix4x4f out;
    SkinPoseJob job;
    job.pose = pose;
    job.skeletonIndices = indices;
    job.rootMatrix = Matrix4x4f::FromTranslation(Vector3f(0, 5, 0));
    job.boneCount = 1;
    job.bindPoses = &bind;
    job.destination = &out;
    EXPECT_EQ(TavrineAnimation::BoneMatricesJob(&job), 0);
    // The point (2, 0, 0) goes through the bind pose to (1, 0, 0), is turned by 45 degrees to
    // (0.7071, 0.7071), moved by the bone to (1.7071, 0.7071) and by the root to (1.7071, 5.7071).
    const Vector3f p = out.MultiplyPoint3(Vector3f(2, 0, 0)); // one unit past the bone along x
    EXPECT_NEAR(p.x, 1.0f + std::cos(0.78539816f), 1e-5f);
    EXPECT_NEAR(p.y, 5.0f + std::sin(0.78539816f), 1e-5f);
}

// The statistics print shares as percentages of the curve count. With no curves that would be zero
// divided by zero, so the test looks for 0.0% and for the absence of "nan".
TEST_F(AnimatorAssetTest, StatisticsOfClipsWithoutCurvesShowNoShares)
{
    // An inactive animator has no evaluation data.
    Animator* idle = Add<Animator>(NewObject("idle", false), kClassAnimator);
    // Without evaluation data the answer is a fixed text and no numbers.
    EXPECT_EQ(idle->DumpStatistics(), "Not initialized");
    // Two clips without a constant: no curves, so every share is 0.0%.
    AnimatorController* controller = TwoClipController(NewGenericClip("a"), NewGenericClip("b"));
    Transform* rig = TransformOf(NewObject("rig"));
    Animator* animator = Add<Animator>(rig->GetGameObjectPtr(), kClassAnimator);
    animator->SetRuntimeAnimatorController(controller);
    const std::string text = animator->DumpStatistics();
    EXPECT_NE(text.find("Clip Count: 2\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Curves Count: 0 Constant: 0 (0.0%) Dense: 0 (0.0%) Stream: 0 (0.0%)\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("nan"), std::string::npos);
}

// Visibility under renderer culling follows what is attached below the animator at each moment: no
// renderer, one that appears and disappears, and one that is destroyed while visible.
TEST_F(AnimatorAssetTest, CullingFollowsTheRenderersBelowTheAnimator)
{
    Transform* rig = TransformOf(NewObject("rig"));
    Animator* animator = Add<Animator>(rig->GetGameObjectPtr(), kClassAnimator);
    animator->SetCullingMode(Animator::kCullBasedOnRenderers);
    EXPECT_FALSE(animator->IsVisible());
    // A renderer added to the animator's object later is watched at once.
    Renderer* renderer = Add<Renderer>(rig->GetGameObjectPtr(), kClassMeshRenderer);
    ASSERT_NE(renderer, nullptr);
    // The renderer is told directly, in place of a camera, so the test needs no drawing.
    renderer->NotifyBecameVisible();
    EXPECT_TRUE(animator->IsVisible());
    renderer->NotifyBecameInvisible();
    EXPECT_FALSE(animator->IsVisible());
    renderer->NotifyBecameVisible();
    EXPECT_TRUE(animator->IsVisible());
    // A destroyed renderer leaves the watch list before visibility is taken again.
    DestroyObjectWithChecks(renderer, 0);
    EXPECT_FALSE(animator->IsVisible());
    animator->SetCullingMode(Animator::kCullAlwaysAnimate);
    EXPECT_TRUE(animator->IsVisible());
}

// Runs the same five frames twice, first on the calling thread and then on four workers, and
// compares poses and events. The results must be equal to the last bit, because the work for one
// animator does not depend on which thread does it.
TEST_F(AnimatorAssetTest, BatchOnWorkersWritesWhatTheCallingThreadWrites)
{
    AnimationClip* turn = TurnClip("turn", "bone");
    // Its event fires on the calling thread only, as often on workers.
    AnimationEvent event;
    event.functionName = "turning";
    event.time = 0.05f;
    turn->AddEvent(event);
    // Static because the firer below cannot capture. The counters are set to zero here in case the
    // test is repeated in the same process.
    static std::thread::id caller;
    static int fired = 0, elsewhere = 0;
    caller = std::this_thread::get_id();
    fired = elsewhere = 0;
    AnimationClip::SetAnimationEventFirer([](AnimationEvent&, AnimationState*, Object*) {
        ++fired;
        // The comparison adds 1 when an event fires on another thread than the caller's, so the
        // sum must stay 0.
        elsewhere += std::this_thread::get_id() != caller;
    });
    AnimatorController* controller = OneClipController(turn);
    std::vector<Animator*> animators;
    std::vector<Transform*> bones;
    for (int i = 0; i < 12; ++i)
    {
        Transform* rig = TransformOf(NewObject(("rig" + std::to_string(i)).c_str()));
        bones.push_back(Child(rig, "bone", 0, 0));
        Animator* animator = Add<Animator>(rig->GetGameObjectPtr(), kClassAnimator);
        animator->SetRuntimeAnimatorController(controller);
        // Different speeds: each animator ends at its own pose.
        animator->SetSpeed(0.05f * (float)(i + 1));
        animators.push_back(animator);
    }
    auto frames = [&](int count) {
        for (int f = 0; f < count; ++f)
        {
            Animator::UpdateBatch(animators.data(), (int)animators.size(), 1.0f / 30.0f, true, false, 0.0f);
            Animator::UpdateBatch(animators.data(), (int)animators.size(), 1.0f / 30.0f, false, true, 0.0f);
        }
    };
    ASSERT_EQ(JobSchedulerInstance(), nullptr); // the first run stays on this thread
    frames(5);
    std::vector<Quaternionf> inline_;
    for (Transform* bone : bones)
        inline_.push_back(bone->GetLocalRotation());
    const int firedInline = fired;
    // The same frames again from the start, now on four workers.
    for (Animator* animator : animators)
        animator->Rebind();
    // Jobs go to workers as long as a scheduler exists. It is destroyed right after the frames,
    // because other tests assert that there is none.
    CreateJobSchedulerWithWorkers(4);
    frames(5);
    DestroyJobScheduler();
    AnimationClip::SetAnimationEventFirer(CallAnimationEventHandlers);
    // Speeds from 0.3 up pass 0.05 s in five frames.
    EXPECT_EQ(firedInline, 7);
    EXPECT_EQ(fired, 2 * firedInline);
    EXPECT_EQ(elsewhere, 0);
    for (size_t i = 0; i < bones.size(); ++i)
        EXPECT_EQ(bones[i]->GetLocalRotation(), inline_[i]) << i;
    // The slowest and the fastest animator must differ. If nothing had moved, the comparison above
    // would hold for the wrong reason.
    EXPECT_NE(inline_[0], inline_[11]);
}

// An animator claims its Transforms again only after a parent change in its
// own hierarchy: moves elsewhere leave its claim alone, a bone moved within
// it, out of it or into it makes it claim again, and a bone moved below
// another animator is no longer its to write.
TEST_F(AnimatorAssetTest, OnlyParentChangesInItsHierarchyMakeAnAnimatorClaimAgain)
{
    // One controller serves both animators, so a difference between them can come only from their
    // hierarchies.
    AnimatorController* controller = OneClipController(TurnClip("turn", "bone"));
    Transform* rigs[2] = {};
    Transform* bones[2] = {};
    std::vector<Animator*> animators;
    for (int i = 0; i < 2; ++i)
    {
        rigs[i] = TransformOf(NewObject(("rig" + std::to_string(i)).c_str()));
        bones[i] = Child(rigs[i], "bone", 0, 0);
        Animator* animator = Add<Animator>(rigs[i]->GetGameObjectPtr(), kClassAnimator);
        animator->SetRuntimeAnimatorController(controller);
        animators.push_back(animator);
    }
    Transform* rest = Child(rigs[0], "rest", 1, 0);
    Transform* strayParent = TransformOf(NewObject("stray parent"));
    Transform* stray = TransformOf(NewObject("stray"));
    Child(stray, "stray child", 0, 0);
    // Both passes for both animators. Claims are counted over a whole frame, since a parent change
    // alone does not count until the next update.
    const auto frame = [&] {
        Animator::UpdateBatch(animators.data(), (int)animators.size(), 1.0f / 30.0f, true, false, 0.0f);
        Animator::UpdateBatch(animators.data(), (int)animators.size(), 1.0f / 30.0f, false, true, 0.0f);
    };
    frame();
    ASSERT_GT(animators[0]->GetClaimCount(), 0u);
    struct Move
    {
        const char* what;
        Transform* moved;
        Transform* to;
        bool firstClaims, secondClaims;
    };
    // The rows build on each other: each starts where the one before left the objects, so they
    // cannot be reordered. In the last one the bone leaves the first hierarchy and enters the
    // second, so both have to claim again.
    const Move moves[] = {
        { "an object elsewhere below another", stray, strayParent, false, false },
        { "that object back to the top", stray, nullptr, false, false },
        { "the first rig's bone within it", bones[0], rest, true, false },
        { "that bone back", bones[0], rigs[0], true, false },
        { "an object into the second rig", stray, rigs[1], false, true },
        { "that object out of it", stray, strayParent, false, true },
        { "the first rig's bone below the second's", bones[0], bones[1], true, true },
    };
    for (const Move& move : moves)
    {
        // Only the difference to this moment is checked, exactly one claim or none, whatever the
        // count was before.
        const uint32_t before[2] = { animators[0]->GetClaimCount(), animators[1]->GetClaimCount() };
        ASSERT_TRUE(move.moved->SetParent(move.to, 0)) << move.what;
        frame();
        EXPECT_EQ(animators[0]->GetClaimCount() - before[0], move.firstClaims ? 1u : 0u) << move.what;
        EXPECT_EQ(animators[1]->GetClaimCount() - before[1], move.secondClaims ? 1u : 0u) << move.what;
    }
    // Below the second rig the first rig's bone is left alone; the second's
    // own bone still turns.
    const Quaternionf moved = bones[0]->GetLocalRotation(), own = bones[1]->GetLocalRotation();
    frame();
    EXPECT_EQ(bones[0]->GetLocalRotation(), moved);
    EXPECT_NE(bones[1]->GetLocalRotation(), own);
}

// A second read into a live asset frees the constant its animators are built on. They must be told
// first and let go of their memory, and an update between the read and the waking has to get along
// without the asset.
TEST_F(AnimatorAssetTest, ReadingAnAssetAgainTellsItsAnimatorsBeforeTheOldConstantGoes)
{
    Transform* bone = nullptr;
    Animator* animator = BentStripAnimator(bone);
    Avatar* avatar = animator->GetAvatar();
    AnimatorController* controller = static_cast<AnimatorController*>(animator->GetRuntimeAnimatorController());
    animator->Update(1.0f / 32.0f);
    ASSERT_TRUE(animator->HasAvatarMemory());

    // Each read frees the old constant; the animator's update in between
    // must not read it (ASan).
    ReadAsset(*controller, WriteAsset(*controller));
    EXPECT_FALSE(animator->HasAvatarMemory());
    // The controller has been read but not woken here, the state in between that this test is
    // about.
    animator->Update(1.0f / 32.0f);
    controller->AwakeAfterLoad(2);
    animator->Update(1.0f / 32.0f);
    ReadAsset(*avatar, WriteAsset(*avatar));
    EXPECT_FALSE(animator->HasAvatarMemory());
    animator->Update(1.0f / 32.0f);
    avatar->AwakeAfterLoad(2);
    animator->Update(1.0f / 32.0f);
    EXPECT_TRUE(animator->HasAvatarMemory());
    EXPECT_EQ(animator->GetAvatarConstant(), avatar->GetAvatarConstant());
    // All five updates together come to 5/32 s, past the exit time at 4/32. The bone is still
    // straight because the memory was freed on the way and the states began again from the start.
    EXPECT_NEAR(TurnDegrees(*bone), 0.0f, 1e-3f);
}

namespace
{
// A custom float property whose write switches a GameObject off, as a
// script told of the animated values might.
class SwitchOffBinding : public IAnimationBinding
{
public:
    float ReadFloat(const CurveTarget&) const override { return 0.0f; }
    void WriteFloat(const CurveTarget&, float) const override
    {
        // The interface makes the write const, so the counter and the object to destroy are
        // mutable members.
        ++writes;
        // The clip may write more than one property, so a later write can arrive when the object
        // is already off; it is then left as it is.
        if (switchedOff != nullptr && switchedOff->IsSelfActive())
            switchedOff->Deactivate(0);
        if (Object* object = destroyed)
        {
            // Cleared before the destruction, so a further write, also one reached from within the
            // destruction, does not destroy it again. The test reads the null afterwards as proof
            // that this branch ran.
            destroyed = nullptr;
            DestroyObjectWithChecks(object, 0);
        }
    }
    void WriteReference(const CurveTarget&, int) const override {}
    int ReadReference(const CurveTarget&) const override { return 0; }
    bool ParseAttribute(const char*, bool, GenericBinding&) const override { return false; }
    // Every binding offered resolves to a float, so the clip's properties need no real counterpart
    // on the renderer.
    int Resolve(Object&, const GenericBinding&, CurveTarget&) const override { return kBoundValueFloat; }
    std::string PropertyPathToAttribute(Object&, const char*) const override { return std::string(); }
    std::string AttributeToPropertyPath(const CurveTarget&) const override { return std::string(); }
    mutable int writes = 0;
    // Both targets are set by the test and not owned. Left null, a write does nothing but count.
    Qorta::GameObject* switchedOff = nullptr;
    mutable Object* destroyed = nullptr;
};
} // namespace

TEST_F(AnimatorAssetTest, AnimatorsSwitchedOffOrDestroyedByAWriteStepLeaveTheBatchSafely)
{
    // The same number goes into the registry and into the clip's bindings; that is how the
    // animator's write comes to the local binding.
    const int kType = 12;
    SwitchOffBinding binding;
    AnimationBindingRegistryInstance().Register(kClassMeshRenderer, kType, &binding);
    Transform* rig = RigWithRenderedBone();
    binding.switchedOff = rig->GetGameObjectPtr();
    // Two properties, so there is still something left to write when the first write has switched
    // the object off.
    AnimationClip* clip = CustomPropertyClip(kType, 2);
    Animator* animator = Add<Animator>(rig->GetGameObjectPtr(), kClassAnimator);
    animator->SetRuntimeAnimatorController(OneClipController(clip));
    ASSERT_TRUE(animator->HasEvaluationData());

    // The first write frees the animator's data; the rest of the write must
    // not walk it (ASan), and the switched-off animator holds nothing.
    animator->Update(0.1f);
    // At least one write must have happened. Whether the second still comes is left open.
    EXPECT_GE(binding.writes, 1);
    EXPECT_FALSE(rig->GetGameObjectPtr()->IsSelfActive());
    EXPECT_FALSE(animator->HasAvatarMemory());
    EXPECT_FALSE(animator->IsInManagerList());

    // A write step that destroys a later animator of the batch: its own
    // step is passed over.
    binding.switchedOff = nullptr;
    // The switch is taken out of the binding before the object is activated again, otherwise the
    // next write would turn it off once more.
    rig->GetGameObjectPtr()->Activate();
    Transform* second = TransformOf(NewObject("second"));
    Child(second, "bone", 0, 0);
    Animator* later = Add<Animator>(second->GetGameObjectPtr(), kClassAnimator);
    later->SetRuntimeAnimatorController(OneClipController(TurnClip("turn", "bone")));
    ASSERT_TRUE(animator->HasEvaluationData() && later->HasEvaluationData());
    binding.destroyed = later;
    Animator* const batch[] = { animator, later };
    // Both passes in one call, with the animator that destroys ahead of the one destroyed. The
    // batch has to notice that its second entry is gone.
    Animator::UpdateBatch(batch, 2, 0.1f, true, true, 0.0f);
    EXPECT_EQ(binding.destroyed, nullptr);
    EXPECT_EQ(AnimatorManager::Instance()->NormalAnimators(), (std::vector<Animator*>{ animator }));
    // The registry holds a pointer to a local object, so it must be taken out before the test
    // returns.
    AnimationBindingRegistryInstance().Unregister(kType, &binding);
}

namespace
{
// A custom float property whose write edits the override controller the
// animator plays, or destroys it, as a script told of the animated values might.
class OverrideEditingBinding : public SwitchOffBinding
{
public:
    void WriteFloat(const CurveTarget&, float) const override
    {
        ++writes;
        // Without a controller to edit, the write is only counted. The base class's switching and
        // destroying is not used here.
        if (over == nullptr)
            return;
        // The name is the one CustomPropertyClip gives its clip. A replacement means the clip is
        // exchanged; none means the controller itself is destroyed.
        if (replacement != nullptr)
            over->SetClipByName("switch", replacement);
        else
            DestroyObjectWithChecks(over, 0);
        // Acts once per arming. The test sets the pointer again for its second round and reads the
        // null as a sign that the write took place.
        over = nullptr;
    }
    mutable AnimatorOverrideController* over = nullptr;
    AnimationClip* replacement = nullptr;
};
} // namespace

// The override's set goes while the write step that told the script still
// walks the animator's records: nothing of the old set may be read (ASan),
// and the next update plays from the new set, or from nothing.
TEST_F(AnimatorAssetTest, AnOverrideEditedOrDestroyedByAWriteStepLeavesTheBatchSafely)
{
    // A type of its own, apart from the 12 of the test above, so the two bindings never stand for
    // the same key.
    const int kType = 13;
    OverrideEditingBinding binding;
    AnimationBindingRegistryInstance().Register(kClassMeshRenderer, kType, &binding);
    Transform* rig = RigWithRenderedBone();
    AnimationClip* clip = CustomPropertyClip(kType, 1);
    auto* over = static_cast<AnimatorOverrideController*>(
        Object::CreateByClassID(kClassAnimatorOverrideController, 0, kMemBaseObject, kCreateObjectDefault));
    over->SetRuntimeAnimatorController(OneClipController(clip));
    Animator* animator = Add<Animator>(rig->GetGameObjectPtr(), kClassAnimator);
    // The animator plays the override, which in turn refers to the inner controller, so the set
    // that goes away belongs to the override.
    animator->SetRuntimeAnimatorController(over);
    ASSERT_TRUE(animator->HasEvaluationData());
    ASSERT_TRUE(over->HasAnimationSet());

    binding.over = over;
    binding.replacement = TurnClip("turn", "bone");
    animator->Update(0.1f);
    EXPECT_EQ(binding.over, nullptr);
    ASSERT_EQ(over->GetPairs().size(), 1u);
    // Asked before HasEvaluationData in the next line. The edit has released the memory, yet there
    // is still a controller to play from, so the two answers differ.
    EXPECT_FALSE(animator->HasAvatarMemory());
    EXPECT_TRUE(animator->HasEvaluationData());
    animator->Update(0.1f);

    // The turn clip now stands in for the custom property, so the binding is no longer written.
    // The count is kept to show later that writes begin again.
    const int writes = binding.writes;
    ASSERT_TRUE(over->HasAnimationSet());
    ASSERT_TRUE(animator->HasAvatarMemory());
    DestroyObjectWithChecks(binding.replacement, 0); // back to the clip with the custom property
    EXPECT_FALSE(over->HasAnimationSet());
    EXPECT_FALSE(animator->HasAvatarMemory());
    animator->Update(0.1f);
    EXPECT_GT(binding.writes, writes);
    binding.over = over;
    // With no replacement the next write takes the other branch and destroys the controller that
    // is being played.
    binding.replacement = nullptr;
    animator->Update(0.1f);
    EXPECT_EQ(binding.over, nullptr);
    EXPECT_EQ(animator->GetRuntimeAnimatorController(), nullptr);
    animator->Update(0.1f);
    EXPECT_FALSE(animator->HasEvaluationData());
    AnimationBindingRegistryInstance().Unregister(kType, &binding);
}

// A clip's constant can be exchanged while a controller plays it. The set points into the old
// constant, so it has to be dropped in the same call, and the animator's memory with it.
TEST_F(AnimatorAssetTest, AClipGivenANewConstantTellsTheControllersPlayingIt)
{
    Transform* rig = TransformOf(NewObject("rig"));
    Transform* bone = Child(rig, "bone", 0, 1);
    AnimationClip* clip = TurnClip("turn", "bone");
    AnimatorController* controller = OneClipController(clip);
    Animator* animator = Add<Animator>(rig->GetGameObjectPtr(), kClassAnimator);
    animator->SetRuntimeAnimatorController(controller);
    animator->Update(0.25f);
    const float quarter = TurnDegrees(*bone);
    ASSERT_TRUE(controller->HasAnimationSet());
    // The old constant goes with the call: the set into it must go too (ASan).
    AnimationClip* other = TurnClip("other", "bone");
    // The argument lies inside the constant being replaced, so the call has to copy it before it
    // frees anything.
    other->SetMuscleClip(*other->GetMuscleClipConstant()); // its own, copied out first
    // Copied by value before the clip gets its new constant, then added again below. A reference
    // into the clip's list might not outlast the call.
    const GenericBinding rotation = clip->GetBindingConstant().genericBindings[0];
    clip->SetMuscleClip(*other->GetMuscleClipConstant());
    clip->GetBindingConstant().genericBindings.push_back(rotation);
    EXPECT_FALSE(controller->HasAnimationSet());
    EXPECT_FALSE(animator->HasAvatarMemory());
    // Built again from the start: the same quarter of the turn.
    animator->Update(0.25f);
    EXPECT_NEAR(TurnDegrees(*bone), quarter, 1e-3f);
    // A quarter second gives about 21.6 degrees. The limit makes sure the bone moved at all, since
    // two angles of zero would be equal too.
    EXPECT_GT(quarter, 20.0f);
}

// When the controller is destroyed the animator goes on being updated. It may build its memory
// once without a controller, but must not do so again every frame.
TEST_F(AnimatorAssetTest, AnAnimatorWhoseControllerWentAwayBuildsNothingEachFrame)
{
    Transform* rig = TransformOf(NewObject("rig"));
    Child(rig, "bone", 0, 1);
    AnimatorController* controller = OneClipController(TurnClip("turn", "bone"));
    Animator* animator = Add<Animator>(rig->GetGameObjectPtr(), kClassAnimator);
    animator->SetRuntimeAnimatorController(controller);
    animator->Update(0.1f);
    DestroyObjectNoChecks(controller);
    EXPECT_FALSE(animator->HasAvatarMemory());
    animator->Update(0.1f);
    // Taken after the first update without the controller. The three frames below must keep this
    // address, and there is still nothing to evaluate.
    const tavrine::AvatarMemory* memory = animator->GetAvatarMemory();
    ASSERT_NE(memory, nullptr);
    for (int frame = 0; frame < 3; ++frame)
    {
        animator->Update(0.1f);
        EXPECT_EQ(animator->GetAvatarMemory(), memory);
        EXPECT_FALSE(animator->HasEvaluationData());
    }
}

// ---- the update's human pass, IK callbacks, root motion, target matching
// and recording, with a listener component standing in for scripts and
// bodies.
namespace
{
// What the listener heard and what it should do in reply. The functions are set by the tests and
// often capture their locals by reference, so the log must be replaced before those are used
// again.
struct ListenerLog
{
    std::vector<int> ikLayers;
    int moves = 0;
    int builtinMoves = 0;
    // A copy, taken before the listener marks the message as handled, so it can be read after the
    // sender's own record is gone.
    RootMotionPayload lastPayload;
    bool handleBuiltin = false;
    std::function<void(Animator&, int)> onIK;
    std::function<void(Animator&)> onMove;
    std::function<void(Animator&)> onBuiltinMove;
};
// Shared by all listeners in the scene: with several characters the layers and counts of all of
// them come together in one place.
ListenerLog& Listened()
{
    static ListenerLog log;
    return log;
}

// Answers what a script with OnAnimatorMove and OnAnimatorIK (mask bits) or
// a physics body (the builtin move) would.
class AnimatorListener : public Behaviour
{
public:
    static constexpr ClassID kClassID = 233;
    AnimatorListener(MemoryLabel label, int mode) : Behaviour(label, mode) {}
    int DynamicClassID() const override { return kClassID; }
    // Decides which of the script callbacks this object asks for. The game object keeps its own
    // combined mask, so after a change to `mask` its UpdateMessageMask has to run.
    uint32_t MessageInterestMask() override { return mask; }
    void JoinUpdateLists() override {}
    void LeaveUpdateLists() override {}
    static void RegisterClass()
    {
        RegisterClassWithBase(kClassID, kClassBehaviour, Behaviour::RegisterClass, "AnimatorListener",
                              sizeof(AnimatorListener), ProduceObject<AnimatorListener>, false);
    }
    static void RegisterHandlers()
    {
        // The call is recorded first, then passed on with the animator found on the same object.
        // If that animator has been destroyed, nothing is found and the function is not called.
        RegisterMessageHandler(kClassID, kAnimatorIK, [](Object* o, int, MessageData& data) {
            Listened().ikLayers.push_back(data.GetInt());
            if (Listened().onIK)
                if (Component* animator = static_cast<AnimatorListener*>(o)->GetGameObjectPtr()->FindComponentExactClass(kClassAnimator))
                    Listened().onIK(*static_cast<Animator*>(animator), data.GetInt());
        }, kMessageParameterInt);
        RegisterMessageHandler(kClassID, kAnimatorMove, [](Object* o, int, MessageData&) {
            ++Listened().moves;
            if (Listened().onMove)
                if (Component* animator = static_cast<AnimatorListener*>(o)->GetGameObjectPtr()->FindComponentExactClass(kClassAnimator))
                    Listened().onMove(*static_cast<Animator*>(animator));
        }, 0);
        RegisterMessageHandler(kClassID, kAnimatorMoveBuiltin, [](Object* o, int, MessageData& data) {
            // The payload is reached through a pointer, not a copy, so setting its handled field
            // tells the sender that the motion has been taken care of.
            RootMotionPayload& payload = *reinterpret_cast<RootMotionPayload*>(data.data);
            ++Listened().builtinMoves;
            Listened().lastPayload = payload;
            if (Listened().handleBuiltin)
                payload.handled = 1;
            // Runs after the reply is written, so a function that disturbs the animator cannot
            // change the answer already given.
            if (Listened().onBuiltinMove)
                if (Component* animator = static_cast<AnimatorListener*>(o)->GetGameObjectPtr()->FindComponentExactClass(kClassAnimator))
                    Listened().onBuiltinMove(*static_cast<Animator*>(animator));
        }, kMessageParameterAnimatorRootMotion);
    }
    uint32_t mask = 0;
};

// Adds a listener component to the asset fixture, with a human character on a two-layer
// controller. It serves the tests in which the update calls out to scripts and bodies.
class AnimatorUpdateTest : public AnimatorAssetTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        AnimatorAssetTest::AddStandIns(standIns);
        RegisterClassCallbacks(AnimatorListener::kClassID, AnimatorListener::RegisterClass, nullptr, nullptr, nullptr);
    }
    void RegisterHandlers() override { AnimatorListener::RegisterHandlers(); }
    void SetUp() override
    {
        AnimatorAssetTest::SetUp();
        Listened() = ListenerLog();
    }
    void TearDown() override
    {
        // The functions in the log may refer to locals of a test that has returned. They are
        // dropped before the base teardown, during which a message could still reach a listener.
        Listened() = ListenerLog();
        AnimatorAssetTest::TearDown();
    }
    // The T-pose character with its human avatar and a two-layer controller.
    Animator* HumanAnimator(Transform*& top)
    {
        top = TPose();
        Avatar* avatar = NewAvatar("human");
        EXPECT_EQ(AvatarBuilder::BuildAvatar(*avatar, *top->GetGameObjectPtr(), TPoseDescription(), AvatarBuilder::kHuman,
                                             AvatarBuilder::kUseCurrentPose),
                  "");
        controllertest::Options options;
        options.secondLayer = 0;
        controllertest::Controller made = controllertest::Build(options, m_Scratch);
        AnimatorController* controller = NewController("human");
        // The clips have no curves, so the character keeps the pose its avatar gives. Whatever
        // moves then comes from IK, root motion or a target match.
        controller->SetController(*made.constant, TOSMap::Table(),
                                  { PPtr<AnimationClip>(NewGenericClip("a")), PPtr<AnimationClip>(NewGenericClip("b")) });
        Animator* animator = Add<Animator>(top->GetGameObjectPtr(), kClassAnimator);
        animator->SetAvatar(avatar);
        animator->SetRuntimeAnimatorController(controller);
        return animator;
    }
    AnimatorListener* Listen(Transform* top, uint32_t mask)
    {
        AnimatorListener* listener = Add<AnimatorListener>(top->GetGameObjectPtr(), AnimatorListener::kClassID);
        listener->mask = mask;
        // The mask was set after the component was added, so the object's combined mask has to be
        // worked out again.
        top->GetGameObjectPtr()->UpdateMessageMask();
        return listener;
    }
    static Vector3f WorldOf(Transform* top, const char* name)
    {
        // Walks the hierarchy with a stack of its own and returns the first object of that name.
        // Without a match it records a failure and returns zero, since an ASSERT cannot leave a
        // function that returns a value.
        std::vector<Transform*> stack{ top };
        while (!stack.empty())
        {
            Transform* t = stack.back();
            stack.pop_back();
            if (std::strcmp(t->GetGameObjectPtr()->GetObjectName(), name) == 0)
                return t->WorldPosition();
            for (int c = 0; c < t->GetChildrenCount(); ++c)
                stack.push_back(t->ChildAt(c));
        }
        ADD_FAILURE() << name;
        return Vector3f(0, 0, 0);
    }
};
} // namespace

// A callback comes for each layer with an IK pass, in layer order, on a human animator. What it
// sets must act in that same pass and be gone afterwards.
TEST_F(AnimatorUpdateTest, IKCallbacksComePerIKLayerAndTheirGoalsMoveTheHand)
{
    Transform* top = nullptr;
    Animator* animator = HumanAnimator(top);
    ASSERT_TRUE(animator->HasEvaluationData());
    ASSERT_TRUE(animator->IsHuman());
    Listen(top, 0x80);
    animator->Update(0.1f);
    // The hand's place before any goal. The goal is set relative to it, within reach, and the
    // result is measured against it.
    const Vector3f restHand = WorldOf(top, "hand.L");
    EXPECT_EQ(Listened().ikLayers, (std::vector<int>{ 0, 1 }));

    // Goals set in the callback are consumed by its pass, then cleared.
    const Vector3f goal = restHand + Vector3f(0.1f, -0.25f, 0.1f);
    const Quaternionf turn(0.0f, 0.38268343f, 0.0f, 0.92387953f);
    Quaternionf readBack(0, 0, 0, 0);
    Listened().onIK = [&](Animator& a, int layer) {
        // Only the first layer sets goals, so the pass of the second shows whether they are left
        // over.
        if (layer != 0)
            return;
        a.SetIKPosition(2, goal);
        a.SetIKPositionWeight(2, 1.0f);
        a.SetIKRotation(2, turn);
        a.SetIKRotationWeight(2, 1.0f);
        readBack = a.GetIKRotation(2);
    };
    Listened().ikLayers.clear();
    animator->Update(0.1f);
    EXPECT_EQ(Listened().ikLayers, (std::vector<int>{ 0, 1 }));
    // The sign is ignored, because a quaternion and its negative are the same rotation.
    EXPECT_NEAR(std::fabs(Dot(readBack, turn)), 1.0f, 1e-5f);
    // The goal is about 0.29 from the rest position. The hand has to cover more than half of that;
    // an exact hit is not asked for.
    EXPECT_LT(Magnitude(WorldOf(top, "hand.L") - goal), Magnitude(restHand - goal) * 0.5f)
        << restHand.x << " " << restHand.y << " " << restHand.z << " / " << WorldOf(top, "hand.L").x << " "
        << WorldOf(top, "hand.L").y << " " << WorldOf(top, "hand.L").z;
    // A weight of 0 after the update means a goal must be set again in every frame that is to use
    // it.
    EXPECT_EQ(animator->GetIKPositionWeight(2), 0.0f);
    EXPECT_EQ(animator->GetIKRotationWeight(2), 0.0f);

    // A layer without the IK pass gets no callback; a generic animator none.
    const_cast<tavrine::LayerConstant&>(animator->GetRuntimeAnimatorController()->GetControllerConstant()->Layer(1)).m_IKPass = false;
    Listened().ikLayers.clear();
    Listened().onIK = nullptr;
    animator->Update(0.1f);
    EXPECT_EQ(Listened().ikLayers, (std::vector<int>{ 0 }));
}

// The animator is destroyed in the callback of layer 0 while its update is still running. Hearing
// layer 0 alone shows that the pass of layer 1 was given up.
TEST_F(AnimatorUpdateTest, IKCallbackThatDestroysItsAnimatorEndsItsPassesSafely)
{
    Transform* top = nullptr;
    Animator* animator = HumanAnimator(top);
    Listen(top, 0x80);
    Listened().onIK = [](Animator& a, int) { DestroyObjectWithChecks(&a, 0); };
    animator->Update(0.1f);
    EXPECT_EQ(Listened().ikLayers, (std::vector<int>{ 0 }));
}

// What a script's OnAnimatorIK or OnAnimatorMove may do to its own animator
// or to the next one of the batch; the rest of the step and the next frame
// must stay on live records (ASan).
TEST_F(AnimatorUpdateTest, HandlersThatChangeOrDestroyAnimatorsLeaveTheBatchSafely)
{
    struct Case
    {
        // Each case gets the animator whose handler runs and the other one of the batch. The
        // second is a reference to the pointer, so a case that destroys it can set it to null for
        // the steps that follow.
        const char* name;
        std::function<void(Animator& self, Animator*& other)> act;
    };
    // The characters play two layers. Changing to a controller with one in the middle of a step
    // leaves the loop over layers with a count that no longer holds.
    AnimatorController* oneLayer = OneClipController(TurnClip("turn", "pelvis"));
    const Case cases[] = {
        { "destroy self", [](Animator& a, Animator*&) { DestroyObjectWithChecks(&a, 0); } },
        { "destroy object", [](Animator& a, Animator*&) { DestroyObjectWithChecks(a.GetGameObjectPtr(), 0); } },
        { "destroy other", [](Animator&, Animator*& b) { DestroyObjectWithChecks(b, 0); b = nullptr; } },
        { "disable", [](Animator& a, Animator*&) { a.ChangeEnabled(false); } },
        { "deactivate", [](Animator& a, Animator*&) { a.GetGameObjectPtr()->Deactivate(0); } },
        { "deactivate other", [](Animator&, Animator*& b) { b->GetGameObjectPtr()->Deactivate(0); } },
        { "no avatar", [](Animator& a, Animator*&) { a.SetAvatar(nullptr); } },
        { "no controller", [](Animator& a, Animator*&) { a.SetRuntimeAnimatorController(nullptr); } },
        { "one-layer controller", [&](Animator& a, Animator*&) { a.SetRuntimeAnimatorController(oneLayer); } },
        { "other gets no avatar", [](Animator&, Animator*& b) { b->SetAvatar(nullptr); } },
        { "avatar gets a new constant",
          [](Animator& a, Animator*&) {
              Avatar& avatar = *a.GetAvatar();
              avatar.SetAvatarConstant(*avatar.GetAvatarConstant(), avatar.GetTOSMap());
          } },
        { "rebind", [](Animator& a, Animator*&) { a.Rebind(); } },
        { "rebind other", [](Animator&, Animator*& b) { b->Rebind(); } },
        { "play", [](Animator& a, Animator*&) { a.Play(0, 0, 0.5f); } },
        { "record", [](Animator& a, Animator*&) { a.StartRecording(0); } },
    };
    // Every case runs twice, once out of the IK callback and once out of the move callback, as the
    // two come at different points of the step.
    for (int where = 0; where < 2; ++where)
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(where == 0 ? "OnAnimatorIK: " : "OnAnimatorMove: ") + c.name);
            Transform* topA = nullptr;
            Transform* topB = nullptr;
            Animator* a = HumanAnimator(topA);
            Animator* b = HumanAnimator(topB);
            // Kept because the case may destroy the animator. Later it is looked up by this
            // identifier, so the old pointer is compared but not followed.
            const int idA = a->GetInstanceID();
            const int tops[2] = { topA->GetGameObjectPtr()->GetInstanceID(), topB->GetGameObjectPtr()->GetInstanceID() };
            ASSERT_TRUE(a->HasEvaluationData() && b->HasEvaluationData());
            Listen(topA, 0x80 | 0x40);
            Animator* other = b;
            bool done = false;
            // Lets the case act once and only for the first animator. The flag is set before
            // acting, since an action may lead to further callbacks.
            auto once = [&](Animator& self) {
                if (&self != a || done)
                    return;
                done = true;
                c.act(self, other);
            };
            Listened().onIK = [&](Animator& self, int) { if (where == 0) once(self); };
            Listened().onMove = [&](Animator& self) { if (where == 1) once(self); };
            Animator* batch[] = { a, b };
            Animator::UpdateBatch(batch, 2, 0.1f, true, true, 0.0f);
            // The handler must have run, otherwise the case has tested nothing.
            EXPECT_TRUE(done);
            Listened().onIK = nullptr;
            Listened().onMove = nullptr;
            // Whoever is left plays on.
            Animator* left[2] = { InstanceIDToObjectAnyThread(idA) == a ? a : nullptr, other };
            // The same batch again with a null in place of whatever was destroyed, so the update
            // has to pass over empty entries too.
            Animator::UpdateBatch(left, 2, 0.1f, true, true, 0.0f);
            // The characters are looked up by identifier before they are removed, as one of the
            // cases has already destroyed the first object.
            for (int id : tops)
                if (Object* top = InstanceIDToObjectAnyThread(id))
                    DestroyObjectWithChecks(top, 0);
        }
}

// Fixes who gets the root motion: first a script with the move callback, then a body that marks it
// as handled, and only then the transform. Each step compares the number of messages with where
// the character stands.
TEST_F(AnimatorUpdateTest, RootMotionGoesToScriptsThenBodiesThenTheTransform)
{
    Transform* top = nullptr;
    Animator* animator = HumanAnimator(top);
    ASSERT_TRUE(animator->HasEvaluationData());
    const Quaternionf facing(0.0f, 0.70710678f, 0.0f, 0.70710678f);
    top->SetWorldRotation(facing);
    // The character was turned after its animator was set up. Binding again makes the root start
    // from the new rotation, which the payload is checked for.
    animator->Rebind();

    // Unhandled, the Transform takes the root's pose.
    AnimatorListener* listener = Listen(top, 0);
    animator->SetRootPosition(Vector3f(1.0f, 2.0f, 3.0f));
    animator->Update(0.1f);
    EXPECT_EQ(Listened().builtinMoves, 1);
    EXPECT_NEAR(std::fabs(Dot(Listened().lastPayload.rotation, facing)), 1.0f, 1e-5f);
    EXPECT_LT(Magnitude(top->WorldPosition() - Vector3f(1.0f, 2.0f, 3.0f)), 1e-4f);

    // A body that handles it keeps the Transform where it is.
    Listened().handleBuiltin = true;
    animator->SetRootPosition(Vector3f(5.0f, 0.0f, 0.0f));
    animator->Update(0.1f);
    // The body was asked, but since it answered for the motion the character stays where the step
    // before left it.
    EXPECT_EQ(Listened().builtinMoves, 2);
    EXPECT_LT(Magnitude(top->WorldPosition() - Vector3f(1.0f, 2.0f, 3.0f)), 1e-4f);
    // The root starts again from the Transform.
    EXPECT_LT(Magnitude(animator->GetRootPosition() - Vector3f(1.0f, 2.0f, 3.0f)), 1e-4f);

    // A script's OnAnimatorMove takes it before any body.
    listener->mask = 0x40;
    // With the move bit on, the script hears the motion and the count of builtin messages stays at
    // 2.
    top->GetGameObjectPtr()->UpdateMessageMask();
    animator->Update(0.1f);
    EXPECT_EQ(Listened().moves, 1);
    EXPECT_EQ(Listened().builtinMoves, 2);

    // Without root motion applied nothing moves it, and the root follows the Transform.
    listener->mask = 0;
    top->GetGameObjectPtr()->UpdateMessageMask();
    animator->SetApplyRootMotion(false);
    // A root position that would be plain to see if it were applied. With root motion off it has
    // to be overwritten by the transform's own place.
    animator->SetRootPosition(Vector3f(9.0f, 0.0f, 0.0f));
    animator->Update(0.1f);
    EXPECT_EQ(Listened().builtinMoves, 2);
    EXPECT_LT(Magnitude(top->WorldPosition() - Vector3f(1.0f, 2.0f, 3.0f)), 1e-4f);
    EXPECT_LT(Magnitude(animator->GetRootPosition() - Vector3f(1.0f, 2.0f, 3.0f)), 1e-4f);
}

// The builtin root motion moves a body, and a body's handlers reach scripts
// (a character controller's hit): an update of the same animator from there
// is refused like one from "OnAnimatorMove", never recursed into.
TEST_F(AnimatorUpdateTest, AnUpdateFromABodyMovedByRootMotionIsRefused)
{
    // The listener plays the body: its answer to the builtin move is to update the animator that
    // sent it.
    Transform* top = nullptr;
    Animator* animator = HumanAnimator(top);
    ASSERT_TRUE(animator->HasEvaluationData());
    Listen(top, 0);
    int depth = 0;
    Listened().onBuiltinMove = [&](Animator& self) {
        // (bounded, so that a missing refusal fails instead of overflowing the stack)
        if (++depth < 4)
            self.Update(0.1f);
    };
    LogCapture log;
    animator->Update(0.1f);
    // One message only. Had the nested update run, it would have moved the root and sent a second
    // one.
    EXPECT_EQ(Listened().builtinMoves, 1);
    EXPECT_TRUE(HasText(log, "Animator.Update is refused while the same Animator is updating"));
    // Outside the step the animator steps again.
    Listened().onBuiltinMove = nullptr;
    animator->Update(0.1f);
    EXPECT_EQ(Listened().builtinMoves, 2);
}

// A curve of the animator's own Transform is the root pass's: a script that
// takes the root motion (OnAnimatorMove) leaves the Transform where it is,
// the frame's job writes only the Transforms below it; without the script
// the root pass turns it.
TEST_F(AnimatorUpdateTest, OwnTransformCurvesWaitForTheRootPass)
{
    // The same rig with and without the script, so the only difference is who takes the root
    // motion.
    for (bool script : {true, false})
    {
        Transform* rig = TransformOf(NewObject(script ? "scripted rig" : "rig"));
        Transform* bone = Child(rig, "bone", 0, 1);
        Animator* animator = Add<Animator>(rig->GetGameObjectPtr(), kClassAnimator);
        // The first path is the animator's own object and the second its bone, both with the same
        // turn. Comparing the two angles therefore shows whether the rig's own curve was applied.
        AnimationClip* clip = TurnClip("turn both", { "", "bone" });
        animator->SetRuntimeAnimatorController(OneClipController(clip));
        if (script)
            Listen(rig, 0x40);
        ASSERT_TRUE(animator->HasEvaluationData());
        Animator* const batch[] = { animator };
        // After 0.5 s the bone stands near 45 degrees in both rounds, as it is not part of the
        // root motion.
        Animator::UpdateBatch(batch, 1, 0.5f, true, false, 0.0f);
        Animator::UpdateBatch(batch, 1, 0.5f, false, true, 0.0f);
        EXPECT_GT(TurnDegrees(*bone), 10.0f) << script;
        if (script)
            EXPECT_NEAR(TurnDegrees(*rig), 0.0f, 1e-4f) << "the script took the root motion";
        else
            EXPECT_NEAR(TurnDegrees(*rig), TurnDegrees(*bone), 1e-3f) << "the root pass";
    }
    // The script must have been called at all; a rig that stays still proves nothing without it.
    EXPECT_GE(Listened().moves, 1);
}

// Interrupting a match has two forms. With true the next update puts the root on the target and
// ends the match; with false the match ends where it is.
TEST_F(AnimatorUpdateTest, CompletedMatchPutsTheRootOnTheTargetAndEnds)
{
    Transform* top = nullptr;
    Animator* animator = HumanAnimator(top);
    ASSERT_TRUE(animator->HasEvaluationData());
    const Vector3f place(1.0f, 0.0f, 2.0f);
    const Quaternionf facing(0.0f, 0.70710678f, 0.0f, 0.70710678f);
    animator->MatchTarget(place, facing, 0, Vector3f(1, 1, 1), 1.0f, 0.0f, 0.9f);
    ASSERT_TRUE(animator->IsMatchingTarget());
    animator->InterruptMatchTarget(true);
    // A single step of 0.1 s, far from the end of the window at 0.9, so it is the interruption and
    // not the time that brings the root to its target.
    animator->Update(0.1f);
    EXPECT_FALSE(animator->IsMatchingTarget());
    EXPECT_LT(Magnitude(top->WorldPosition() - place), 1e-4f);
    EXPECT_NEAR(std::fabs(Dot(top->WorldRotation(), facing)), 1.0f, 1e-5f);

    // InterruptMatchTarget(false) ends a match at once.
    animator->MatchTarget(Vector3f(0, 0, 0), facing, 1, Vector3f(1, 1, 1), 0.0f, 0.0f, 0.9f);
    ASSERT_TRUE(animator->IsMatchingTarget());
    animator->InterruptMatchTarget(false);
    EXPECT_FALSE(animator->IsMatchingTarget());
}

// Reads the body, root and bone values on an animator that has no controller or avatar, then on a
// working human one, and last with indices out of range.
TEST_F(AnimatorUpdateTest, BodyAndRootValuesAnswerDefaultsUntilReady)
{
    Transform* top = nullptr;
    Animator* animator = HumanAnimator(top);
    // A rotation nobody would compute here, so getting it back shows that the caller's own
    // fallback was returned.
    const Quaternionf fallback(0.0f, 0.0f, 1.0f, 0.0f);
    Transform* rig = TransformOf(NewObject("generic"));
    Animator* generic = Add<Animator>(rig->GetGameObjectPtr(), kClassAnimator);
    EXPECT_EQ(generic->GetBodyRotation(fallback), fallback);
    EXPECT_EQ(generic->GetRootRotation(), Quaternionf(0, 0, 0, 1));
    EXPECT_EQ(generic->GetHumanScale(), 1.0f);
    EXPECT_EQ(generic->GetBoneTransform(0), nullptr);
    ASSERT_TRUE(animator->HasEvaluationData());
    animator->Update(0.1f);
    animator->SetBodyPosition(Vector3f(0.0f, 1.5f, 0.0f));
    EXPECT_EQ(animator->GetBodyPosition(), Vector3f(0.0f, 1.5f, 0.0f));
    // Bones: the hips is bone 0; numbers outside the table answer none.
    Transform* hips = animator->GetBoneTransform(0);
    ASSERT_NE(hips, nullptr);
    EXPECT_STREQ(hips->GetGameObjectPtr()->GetObjectName(), "pelvis");
    EXPECT_TRUE(animator->IsBoneTransform(hips));
    EXPECT_TRUE(animator->IsBoneTransform(top)); // the skeleton's node 0
    EXPECT_FALSE(animator->IsBoneTransform(TransformOf(NewObject("prop"))));
    EXPECT_EQ(animator->GetBoneTransform(-1), nullptr);
    EXPECT_EQ(animator->GetBoneTransform(54), nullptr);
    // Goal 4 and −1 are refused and change nothing.
    LogCapture log;
    animator->SetIKRotationWeight(4, 1.0f);
    animator->SetIKRotationWeight(-1, 1.0f);
    EXPECT_EQ(animator->GetIKRotation(4), Quaternionf(0, 0, 0, 1));
    // Two setters and one getter with a goal out of range, one message each.
    EXPECT_EQ(log.Messages().size(), 3u);
}

// Two equal strips run side by side: one records, the other shows what the recorded one should
// look like at any given time.
TEST_F(AnimatorUpdateTest, RecordingKeepsContiguousFramesThatPlayBackAndRefuseSetters)
{
    Transform* bone = nullptr;
    Animator* animator = BentStripAnimator(bone);
    Transform* twinBone = nullptr;
    Animator* twin = BentStripAnimator(twinBone);
    ASSERT_TRUE(animator->HasEvaluationData());
    ASSERT_TRUE(twin->HasEvaluationData());
    EXPECT_EQ(animator->GetPlaybackTime(), -1.0f);
    EXPECT_EQ(animator->GetRecorderStartTime(), -1.0f);
    {
        LogCapture log;
        animator->StartRecording(20000);
        // More frames were asked for than the recorder accepts. It says so and goes on with 10000,
        // which the frame count below confirms.
        ASSERT_EQ(log.Messages().size(), 1u);
        EXPECT_NE(log.Messages()[0].find("10000 frames where allocated"), std::string::npos);
    }
    ASSERT_NE(animator->GetRecorder(), nullptr);
    EXPECT_EQ(animator->GetRecorder()->FrameCount(), 10000);
    EXPECT_GT(animator->GetMemoryBlobSize(), 0u);
    EXPECT_EQ(animator->GetRecorderMode(), 2);
    // Playback is refused while recording.
    animator->StartPlayback();
    EXPECT_EQ(animator->GetRecorderMode(), 2);

    // The one-block memory evaluates like the structured one: the same blob.
    for (int i = 0; i < 12; ++i)
    {
        animator->Update(1.0f / 32.0f);
        twin->Update(1.0f / 32.0f);
    }
    // Both memories are cloned into one flat form, because their own layouts differ and their
    // bytes could not be compared directly.
    tavrine::memory::TavrineAllocator scratch(kMemTempAlloc);
    size_t a = 0, b = 0;
    tavrine::AvatarMemory* contiguous = Animator::CloneMemoryBlob(*animator->GetAvatarMemory(), scratch, a);
    tavrine::AvatarMemory* structured = Animator::CloneMemoryBlob(*twin->GetAvatarMemory(), scratch, b);
    ASSERT_EQ(a, b);
    EXPECT_EQ(std::memcmp(contiguous, structured, a), 0);
    scratch.Deallocate(contiguous);
    scratch.Deallocate(structured);
    EXPECT_NEAR(TurnDegrees(*bone), TurnDegrees(*twinBone), 1e-5f);
    // The first of the 12 frames is stamped 0, whatever its step, so the last stands at 11/32 s.
    EXPECT_NEAR(animator->GetRecorderStopTime(), 11.0f / 32.0f, 1e-5f);
    EXPECT_EQ(animator->GetRecorderStartTime(), 0.0f);

    animator->StopRecording();
    animator->StartPlayback();
    ASSERT_EQ(animator->GetRecorderMode(), 1);
    EXPECT_EQ(animator->SetValueFloat(Animator::StringToHash("Bend"), 1.0f), Animator::kParameterPlayback);
    // Between frames 4 and 5: frame 4 comes back, the rest becomes the next delta.
    animator->SetPlaybackTime(4.5f / 32.0f);
    EXPECT_NEAR(animator->GetPlaybackTime(), 4.5f / 32.0f, 1e-6f);
    // Frame 4 is stamped 4/32. Of the wanted 4.5/32 half a step is left over, and it waits for the
    // next update.
    EXPECT_NEAR(animator->GetPendingPlaybackDelta(), 0.5f / 32.0f, 1e-6f);
    // Frame 4 is the state after the fifth update: 5/32 s, in the transition;
    // played on by the remaining half step.
    animator->Update(1.0f / 32.0f);
    // The twin starts anew and goes the same way: five steps to the state of frame 4, then the
    // half step. The delta given to the animator's update above is not used, as the pending one
    // takes its place.
    twin->Rebind();
    for (int i = 0; i < 5; ++i)
        twin->Update(1.0f / 32.0f);
    twin->Update(0.5f / 32.0f);
    EXPECT_NEAR(TurnDegrees(*bone), TurnDegrees(*twinBone), 1e-4f);
    // The pending delta is used once.
    EXPECT_EQ(animator->GetPendingPlaybackDelta(), 0.0f);
    animator->StopPlayback();
    EXPECT_EQ(animator->GetPlaybackTime(), -1.0f);
    // A rebuilt set drops the frames it no longer fits.
    animator->Rebind();
    EXPECT_EQ(animator->GetRecorderStartTime(), -1.0f);
}

// The frame store alone, without an animator: empty, full, sought at various times and without a
// limit.
TEST(AvatarPlaybackTest, RingOverwritesTheOldestAndSeeksToTheFrameBefore)
{
    tavrine::memory::TavrineAllocator allocator(kMemTempAlloc);
    tavrine::AvatarMemory* memory = tavrine::CreateAvatarMemory(allocator);
    AvatarPlayback playback(kMemAnimation);
    float time = 0.0f;
    size_t size = 0;
    // Nothing recorded yet, so there is no frame and the cursor stands at −1.
    EXPECT_EQ(playback.PlayFrame(1.0f, time, size), nullptr);
    EXPECT_EQ(playback.CursorTime(), -1.0f);
    {
        LogCapture log;
        playback.RecordFrame(0.1f, *memory);
        ASSERT_EQ(log.Messages().size(), 1u);
        EXPECT_NE(log.Messages()[0].find("Frame allocation has failed"), std::string::npos);
    }
    playback.Init(3);
    for (int i = 0; i < 4; ++i)
    {
        // Marks each frame with its number, so the test can tell which one comes back and not only
        // its time.
        memory->m_PivotWeight = (float)i;
        playback.RecordFrame(0.5f, *memory);
    }
    // Frames at 0, 0.5, 1, 1.5; the first was overwritten.
    EXPECT_EQ(playback.StartTime(), 0.5f);
    EXPECT_EQ(playback.StopTime(), 1.5f);
    // A time before the first kept frame gives that frame, one between two gives the earlier, one
    // beyond the end gives the last, and NaN gives the first. The weight equals the frame's
    // number: the frame at 0.5 s is number 1.
    const struct
    {
        float seek, frameTime, pivotWeight;
    } cases[] = { { 0.0f, 0.5f, 1.0f }, { 0.75f, 0.5f, 1.0f }, { 1.0f, 1.0f, 2.0f }, { 9.0f, 1.5f, 3.0f }, { NAN, 0.5f, 1.0f } };
    for (const auto& c : cases)
    {
        const tavrine::AvatarMemory* frame = playback.PlayFrame(c.seek, time, size);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(time, c.frameTime) << c.seek;
        EXPECT_EQ(frame->m_PivotWeight, c.pivotWeight) << c.seek;
        EXPECT_EQ(playback.CursorTime(), c.frameTime);
    }
    // Without limit the frames append; the first is at time 0 whatever the delta.
    playback.Init(0);
    // The 7 seconds do not count, as the first frame is at 0. The second then stands at 0.25.
    playback.RecordFrame(7.0f, *memory);
    playback.RecordFrame(0.25f, *memory);
    EXPECT_EQ(playback.StartTime(), 0.0f);
    EXPECT_EQ(playback.StopTime(), 0.25f);
    tavrine::DestroyAvatarMemory(memory, allocator);
}

// Sampling a clip writes its pose without touching what the animator plays. The test samples in
// the middle of playing and then checks that playing goes on as if nothing had happened.
TEST_F(AnimatorUpdateTest, SamplingAClipOnAnAnimatorGoesThroughItsOwnController)
{
    Transform* rig = TransformOf(NewObject("rig"));
    Transform* bone = Child(rig, "bone", 0, 1);
    AnimationClip* clip = TurnClip("turn", "bone");
    Animator* animator = Add<Animator>(rig->GetGameObjectPtr(), kClassAnimator);
    // Without a controller playing, the clip is still sampled.
    SampleAnimationClip(*rig->GetGameObjectPtr(), *clip, 0.5f, 0);
    EXPECT_NEAR(TurnDegrees(*bone), 45.0f, 0.05f);
    animator->SetRuntimeAnimatorController(OneClipController(clip));
    ASSERT_TRUE(animator->HasEvaluationData());
    animator->Update(0.25f);
    const tavrine::AvatarMemory* memory = animator->GetAvatarMemory();
    SampleAnimationClip(*rig->GetGameObjectPtr(), *clip, 1.0f, 0);
    // At 1 s the lanes are both 0.7071, the full 90 degrees.
    EXPECT_NEAR(TurnDegrees(*bone), 90.0f, 0.05f);
    // The playing state is untouched: the next update goes on from 0.25 s.
    EXPECT_EQ(animator->GetAvatarMemory(), memory);
    // 0.25 + 0.25 s is the middle of the clip, 45 degrees. Had the sample moved the state, it
    // would go on from 1 s instead.
    animator->Update(0.25f);
    EXPECT_NEAR(TurnDegrees(*bone), 45.0f, 0.05f);
    // A legacy clip is left to the legacy sampling.
    EXPECT_FALSE(animator->SampleClip(*NewClip("legacy"), 0.0f));

    // Clips lacking curves: none at all, an empty constant, and bindings
    // promising curves the constant does not hold. The bone stays put.
    AnimationClip* bare = NewGenericClip("bare");
    AnimationClip* empty = NewGenericClip("empty");
    ClipMuscleConstant* muscle = tavrine::CreateRecords<ClipMuscleConstant>(m_Scratch, 1);
    Clip* data = tavrine::CreateRecords<Clip>(m_Scratch, 1);
    // A builder without curves makes a clip that is well formed but empty, different from a clip
    // without a constant.
    tavrine::ClipDataBuilder().Build(*data, m_Scratch);
    muscle->m_Clip.Set(data);
    muscle->m_StopTime = 1.0f;
    empty->SetMuscleClip(*muscle);
    AnimationClip* promising = NewGenericClip("promising");
    promising->SetMuscleClip(*muscle);
    // The bindings announce four curves while the constant has none. The sampling has to compare
    // the two before it reads a value.
    promising->GetBindingConstant().genericBindings = clip->GetBindingConstant().genericBindings;
    for (AnimationClip* lacking : { bare, empty, promising })
    {
        SampleAnimationClip(*rig->GetGameObjectPtr(), *lacking, 0.5f, 0);
        EXPECT_NEAR(TurnDegrees(*bone), 45.0f, 0.05f) << lacking->GetObjectName();
    }
}

// Optimising removes the bone transforms the character does not need, and deoptimising brings them
// back from the avatar. Kept objects must be the same ones afterwards and the new ones must stand
// where the old ones stood.
TEST_F(AnimatorUpdateTest, OptimisingFlattensAndStripsThenDeoptimisingRebuildsTheBones)
{
    Transform* top = nullptr;
    Animator* animator = HumanAnimator(top);
    ASSERT_TRUE(animator->HasEvaluationData());
    Transform* forearm = top->FindByPath("pelvis/spine/chest/arm.L/forearm.L");
    Transform* handR = top->FindByPath("pelvis/spine/chest/arm.R/forearm.R/hand.R");
    ASSERT_NE(forearm, nullptr);
    ASSERT_NE(handR, nullptr);
    // A component deep in the bones keeps its object (and ancestors) alive.
    Add<AnimatorListener>(forearm->GetGameObjectPtr(), AnimatorListener::kClassID);
    struct Rest
    {
        std::string path;
        Vector3f position;
    };
    std::vector<Rest> rest;
    // Taken before anything is removed, at several depths and on both sides, for the comparison at
    // the end.
    for (const char* path : { "pelvis", "pelvis/thigh.L/shin.L", "pelvis/spine/chest/head", "pelvis/spine/chest/arm.R/forearm.R/hand.R" })
        rest.push_back({ path, top->FindByPath(path)->GetLocalPosition() });

    // The second path names no bone. It has to be passed over without disturbing the first.
    const char* exposed[] = { "pelvis/spine/chest/arm.R/forearm.R/hand.R", "no/such/bone" };
    AnimatorUtility::OptimizeTransformHierarchy(*top->GetGameObjectPtr(), exposed, 2);
    EXPECT_FALSE(animator->GetHasTransformHierarchy());
    // Left: the component's object and the exposed bone, direct children.
    ASSERT_EQ(top->GetChildrenCount(), 2);
    // The pointers are compared, not the names: the two objects were moved up to the character and
    // not made again.
    EXPECT_EQ(forearm->GetParent(), top);
    EXPECT_EQ(handR->GetParent(), top);
    EXPECT_EQ(top->FindByPath("pelvis"), nullptr);
    // The pose now lives in the skeleton pose only, in world space.
    animator->Update(0.1f);
    const tavrine::SkeletonPose* pose = animator->GetSkeletonPoseOutput();
    ASSERT_NE(pose, nullptr);
    // The pose covers every node of the avatar's skeleton, including those that have no transform
    // any more.
    ASSERT_EQ(pose->m_Count, animator->GetAvatarConstant()->m_AvatarSkeleton->m_Count);
    for (uint32_t i = 0; i < pose->m_Count; ++i)
        EXPECT_TRUE(std::isfinite(pose->m_X[i].t.x) && std::isfinite(pose->m_X[i].q.w)) << i;
    // Optimising again changes nothing.
    AnimatorUtility::OptimizeTransformHierarchy(*top->GetGameObjectPtr(), exposed, 2);
    EXPECT_EQ(top->GetChildrenCount(), 2);

    AnimatorUtility::DeoptimizeTransformHierarchy(*top->GetGameObjectPtr());
    EXPECT_TRUE(animator->GetHasTransformHierarchy());
    // The same Transforms come back in their places, the rest made anew.
    EXPECT_EQ(top->FindByPath("pelvis/spine/chest/arm.L/forearm.L"), forearm);
    EXPECT_EQ(top->FindByPath("pelvis/spine/chest/arm.R/forearm.R/hand.R"), handR);
    for (const Rest& r : rest)
    {
        Transform* rebuilt = top->FindByPath(r.path.c_str());
        ASSERT_NE(rebuilt, nullptr) << r.path;
        EXPECT_LT(Magnitude(rebuilt->GetLocalPosition() - r.position), 1e-5f) << r.path;
    }
    // Only the pelvis is a direct child again, so the forearm and the hand have gone back to their
    // parents. A second call must leave it at that.
    EXPECT_EQ(top->GetChildrenCount(), 1);
    AnimatorUtility::DeoptimizeTransformHierarchy(*top->GetGameObjectPtr());
    EXPECT_EQ(top->GetChildrenCount(), 1);
    ASSERT_TRUE(animator->HasEvaluationData());
    EXPECT_EQ(animator->GetBoneTransform(0), top->FindByPath("pelvis"));
}

// Takes one path out of the names before the bones are rebuilt. That branch cannot be placed, and
// the objects made on the way must not stay behind in the scene.
TEST_F(AnimatorUpdateTest, DeoptimisingWithoutTheNameOfABoneLeavesNoStrayObjects)
{
    Transform* top = nullptr;
    Animator* animator = HumanAnimator(top);
    ASSERT_TRUE(animator->HasEvaluationData());
    AnimatorUtility::OptimizeTransformHierarchy(*top->GetGameObjectPtr(), nullptr, 0);
    ASSERT_FALSE(animator->GetHasTransformHierarchy());
    // The stored names lose the spine: it and everything below it have no
    // place to go back to.
    TOSMap::Table names = animator->GetAvatar()->GetTOSMap();
    size_t dropped = 0;
    for (TOSMap::Table::iterator it = names.begin(); it != names.end();)
        if (std::strcmp(it->second.c_str(), "pelvis/spine") == 0)
        {
            // Erasing gives the next entry, so the loop moves on only when nothing was erased.
            it = names.erase(it);
            ++dropped;
        }
        else
            ++it;
    ASSERT_EQ(dropped, 1u);
    animator->GetAvatar()->SetAvatarConstant(*animator->GetAvatar()->GetAvatarConstant(), names);
    std::vector<int> before;
    // All game objects there are before the rebuild. Those missing from this list afterwards were
    // made by it.
    Object::FindAllDerivedObjects(kClassGameObject, &before, 0);

    AnimatorUtility::DeoptimizeTransformHierarchy(*top->GetGameObjectPtr());
    EXPECT_TRUE(animator->GetHasTransformHierarchy());
    // The legs do not pass through the spine, so they must come back complete.
    ASSERT_NE(top->FindByPath("pelvis/thigh.L/shin.L/foot.L"), nullptr);
    EXPECT_EQ(top->FindByPath("pelvis/spine"), nullptr);
    // Every object made is in the character's hierarchy.
    std::vector<int> after;
    Object::FindAllDerivedObjects(kClassGameObject, &after, 0);
    for (int id : after)
    {
        Qorta::GameObject* made = static_cast<Qorta::GameObject*>(InstanceIDToObjectAnyThread(id));
        if (std::find(before.begin(), before.end(), id) != before.end())
            continue;
        Transform* t = made->FindTransformComponent();
        EXPECT_TRUE(t != nullptr && t->IsDescendantOrSelfOf(top)) << made->GetObjectName();
    }
}

// Two bones are called "tip" under different parents. Their local heights of 1 and 2 differ, so a
// rebuild that goes by the name alone and mixes them up is caught by the positions.
TEST_F(AnimatorUpdateTest, DeoptimisingBonesOfTheSameNameGivesEachItsOwnTransform)
{
    Transform* rig = TransformOf(NewObject("rig"));
    Child(Child(rig, "a", 1, 0), "tip", 0, 1);
    Child(Child(rig, "b", -1, 0), "tip", 0, 2);
    Avatar* avatar = NewAvatar("rig");
    ASSERT_EQ(AvatarBuilder::BuildAvatar(*avatar, *rig->GetGameObjectPtr(), HumanDescription(), AvatarBuilder::kGeneric, 0), "");
    Animator* animator = Add<Animator>(rig->GetGameObjectPtr(), kClassAnimator);
    animator->SetAvatar(avatar);
    animator->SetRuntimeAnimatorController(OneClipController(TurnClip("turn", "a")));
    ASSERT_TRUE(animator->HasEvaluationData());
    AnimatorUtility::OptimizeTransformHierarchy(*rig->GetGameObjectPtr(), nullptr, 0);
    // No path was exposed and no bone has another component, so nothing is left below the rig.
    ASSERT_EQ(rig->GetChildrenCount(), 0);

    AnimatorUtility::DeoptimizeTransformHierarchy(*rig->GetGameObjectPtr());
    Transform* tipA = rig->FindByPath("a/tip");
    Transform* tipB = rig->FindByPath("b/tip");
    ASSERT_NE(tipA, nullptr);
    ASSERT_NE(tipB, nullptr);
    EXPECT_NE(tipA, tipB);
    EXPECT_EQ(tipA->GetLocalPosition(), Vector3f(0, 1, 0));
    EXPECT_EQ(tipB->GetLocalPosition(), Vector3f(0, 2, 0));
}

TEST_F(AnimatorUpdateTest, DeltaTimeFollowsTheUpdateModeAndTheSpeed)
{
    // Frame delta 0.5 s, unscaled 0.25 s: the clip time each case reaches.
    const struct
    {
        // The time reached is the delta of the mode times the speed: 0.5·1, 0.25·1, 0.5·0.5 =
        // 0.25, 0.25·2 = 0.5, and 0 for a speed of 0.
        int mode;
        float speed, clipTime;
    } cases[] = { { Animator::kUpdateNormal, 1.0f, 0.5f }, { Animator::kUpdateUnscaledTime, 1.0f, 0.25f },
                  { Animator::kUpdateNormal, 0.5f, 0.25f }, { Animator::kUpdateUnscaledTime, 2.0f, 0.5f },
                  { Animator::kUpdateNormal, 0.0f, 0.0f } };
    for (const auto& c : cases)
    {
        Transform* rig = TransformOf(NewObject("rig"));
        Transform* bone = Child(rig, "bone", 0, 1);
        Animator* animator = Add<Animator>(rig->GetGameObjectPtr(), kClassAnimator);
        animator->SetRuntimeAnimatorController(OneClipController(TurnClip("turn", "bone")));
        animator->SetUpdateMode(c.mode);
        animator->SetSpeed(c.speed);
        ASSERT_TRUE(animator->HasEvaluationData());
        Animator* const batch[] = { animator };
        // The fourth argument is the scaled delta and the last the unscaled one. They differ, so
        // using the wrong one gives another angle.
        Animator::UpdateBatch(batch, 1, 0.5f, true, true, 0.25f);
        // The clip's quaternion lanes run linearly from (0,0,0,1) to (0,0,s,s).
        const float s = std::sin(0.78539816f);
        // The lanes at time t are z = s·t and w = 1 + (s − 1)·t. For t = 0.25 that is 0.1768 and
        // 0.9268, or 21.6 degrees; for t = 0.5 it is 45.
        const float expected = 2.0f * std::atan2(s * c.clipTime, 1.0f + (s - 1.0f) * c.clipTime) * 57.2957795f;
        EXPECT_NEAR(TurnDegrees(*bone), expected, 0.05f) << c.mode << " " << c.speed;
    }
}

// While recording, a negative speed does not run the states backwards but goes back to frames
// already kept. The twin shows the pose the frame should have.
TEST_F(AnimatorUpdateTest, RecordingWithANegativeSpeedWalksBackThroughTheFrames)
{
    Transform* bone = nullptr;
    Animator* animator = BentStripAnimator(bone);
    Transform* twinBone = nullptr;
    Animator* twin = BentStripAnimator(twinBone);
    ASSERT_TRUE(animator->HasEvaluationData());
    animator->StartRecording(0);
    for (int i = 0; i < 8; ++i)
        animator->Update(1.0f / 32.0f);
    // Eight frames, the first at 0, so the last is at 7/32 s.
    EXPECT_NEAR(animator->GetRecorderStopTime(), 7.0f / 32.0f, 1e-6f);
    animator->SetSpeed(-1.0f);
    animator->Update(1.0f / 32.0f);
    animator->Update(1.0f / 32.0f);
    // Two steps back from frame 7: frame 5 (six updates), nothing recorded meanwhile.
    for (int i = 0; i < 6; ++i)
        twin->Update(1.0f / 32.0f);
    EXPECT_NEAR(TurnDegrees(*bone), TurnDegrees(*twinBone), 1e-4f);
    // The end of the recording has not moved, so the two steps back added no frame.
    EXPECT_NEAR(animator->GetRecorderStopTime(), 7.0f / 32.0f, 1e-6f);
    // Six steps are 6/32 s, within the transition, so the bone is already bent. Two straight
    // strips would also have been equal.
    EXPECT_GT(TurnDegrees(*bone), 1.0f);
}

// A time or speed of NaN or infinity must not get into the state times, from which it would never
// leave again. Both ways in are tried, seeking and speed.
TEST_F(AnimatorUpdateTest, NonFiniteSeekTimesAndSpeedsLeaveTheStatesSound)
{
    Transform* bone = nullptr;
    Animator* animator = BentStripAnimator(bone);
    ASSERT_TRUE(animator->HasEvaluationData());
    animator->StartRecording(0);
    for (int i = 0; i < 8; ++i)
        animator->Update(1.0f / 32.0f);
    animator->StopRecording();
    animator->StartPlayback();
    // A good position to begin with. Each bad seek below must leave the time here and add nothing
    // to the pending delta.
    animator->SetPlaybackTime(3.0f / 32.0f);
    for (float bad : { std::nanf(""), INFINITY, -INFINITY })
    {
        animator->SetPlaybackTime(bad);
        EXPECT_EQ(animator->GetPlaybackTime(), 3.0f / 32.0f) << bad;
        EXPECT_EQ(animator->GetPendingPlaybackDelta(), 0.0f) << bad;
    }
    animator->Update(1.0f / 32.0f);
    Animator::StateInfo info;
    ASSERT_TRUE(animator->GetAnimatorStateInfo(0, true, info));
    EXPECT_TRUE(std::isfinite(info.normalizedTime));
    EXPECT_TRUE(std::isfinite(TurnDegrees(*bone)));

    // A speed that is not finite does not advance the states (nor stamp the
    // recording), and they go on once the speed is sound again.
    animator->StopPlayback();
    // A new recording, so that the stamps of the frames can be watched while the speed is bad.
    animator->StartRecording(0);
    animator->Update(1.0f / 32.0f);
    for (float bad : { std::nanf(""), INFINITY })
    {
        animator->SetSpeed(bad);
        animator->Update(1.0f / 32.0f);
        EXPECT_TRUE(std::isfinite(animator->GetRecorderStopTime())) << bad;
    }
    animator->SetSpeed(1.0f);
    animator->Update(1.0f / 32.0f);
    // After a normal step the state's time must be finite, which shows that no bad value was
    // stored in the meantime.
    ASSERT_TRUE(animator->GetAnimatorStateInfo(0, true, info));
    EXPECT_TRUE(std::isfinite(info.normalizedTime));
    EXPECT_TRUE(std::isfinite(TurnDegrees(*bone)));
}

// A human animator asked to sample a humanoid clip without data writes the default pose and still
// answers false, so the caller goes on to the legacy sampling. The two results are checked
// separately.
TEST_F(AnimatorUpdateTest, SamplingOnAHumanWithoutMusclesShowsTheDefaultPoseAndGoesOnToTheLegacyPath)
{
    Transform* top = nullptr;
    Animator* animator = HumanAnimator(top);
    ASSERT_TRUE(animator->HasEvaluationData());
    animator->Update(0.1f);
    const Vector3f played = WorldOf(top, "hand.L");
    // Move the hand away; a humanoid clip without a constant puts the
    // default pose back (what the update shows for no muscle curves).
    Transform* hand = top->FindByPath("pelvis/spine/chest/arm.L/forearm.L/hand.L");
    ASSERT_NE(hand, nullptr);
    // Far from any pose, so the hand can only come back if the sampling writes it.
    hand->SetLocalPosition(Vector3f(5, 5, 5));
    AnimationClip* empty = NewGenericClip("empty");
    empty->SetAnimationType(kClipTypeHumanoid);
    EXPECT_FALSE(animator->SampleClip(*empty, 0.0f));
    EXPECT_LT(Magnitude(WorldOf(top, "hand.L") - played), 1e-3f);
}

// The comparison of one thread and four workers again, now for human characters whose callbacks
// set goals. The callbacks run within the batch, and every character has to get its own goal.
TEST_F(AnimatorUpdateTest, HumanPassesAndIKOnWorkersWriteWhatTheCallingThreadWrites)
{
    std::vector<Animator*> animators;
    std::vector<Transform*> tops;
    for (int i = 0; i < 4; ++i)
    {
        Transform* top = nullptr;
        animators.push_back(HumanAnimator(top));
        tops.push_back(top);
        Listen(top, 0x80);
    }
    // Each animator reaches for its own goal in its callback.
    Listened().onIK = [&](Animator& a, int layer) {
        if (layer != 0)
            return;
        // The position in the list gives each animator its number, so the goals lie at x = 0.3,
        // 0.35, 0.4 and 0.45.
        const float k = (float)(std::find(animators.begin(), animators.end(), &a) - animators.begin());
        a.SetIKPosition(3, Vector3f(0.3f + 0.05f * k, 1.0f, 0.2f));
        a.SetIKPositionWeight(3, 1.0f);
    };
    auto run = [&] {
        for (int f = 0; f < 3; ++f)
        {
            Animator::UpdateBatch(animators.data(), (int)animators.size(), 1.0f / 30.0f, true, false, 0.0f);
            Animator::UpdateBatch(animators.data(), (int)animators.size(), 1.0f / 30.0f, false, true, 0.0f);
        }
        std::vector<Vector3f> hands;
        for (Transform* top : tops)
            hands.push_back(WorldOf(top, "hand.R"));
        return hands;
    };
    ASSERT_EQ(JobSchedulerInstance(), nullptr);
    const std::vector<Vector3f> inline_ = run();
    // Both runs must start from the same state, as the second would otherwise continue the first.
    for (Animator* animator : animators)
        animator->Rebind();
    CreateJobSchedulerWithWorkers(4);
    const std::vector<Vector3f> workers = run();
    DestroyJobScheduler();
    for (size_t i = 0; i < inline_.size(); ++i)
        EXPECT_EQ(workers[i], inline_[i]) << i;
    // The first and the last character reach for different places. Equal hands would mean that the
    // goals had no effect.
    EXPECT_NE(inline_[0], inline_[3]);
}

// Nested animators on job workers (run again under the thread sanitizer):
// one writer per Transform in every batch. The outer animator is optimised
// over "body", a skinned mesh whose bones belong to the inner animator
// "inner", which turns "bone0/bone1". A third animator put on "bone0" after
// the inner one bound its curves makes "bone1" part of its own hierarchy:
// from then on it alone turns it (at a quarter of the speed), whichever
// order the batch lists them in, and the outer one alone places "body".
class AnimatorNestingConcurrency : public AnimatorAssetTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        AnimatorAssetTest::AddStandIns(standIns);
        // The body is a skinned mesh here, a class the other fixtures do without.
        RegisterClass_SkinnedMeshRenderer();
    }
};

// Checks who writes a transform when animators lie inside each other, on one thread and then on
// workers. The angles tell the writers apart, since each one turns at its own speed or not at all.
TEST_F(AnimatorNestingConcurrency, OneAnimatorWritesEachTransformWhateverTheNesting)
{
    Transform* outer = TransformOf(NewObject("outer"));
    Transform* body = Child(outer, "body", 0, 0);
    Transform* inner = Child(outer, "inner", 0, 0);
    Transform* bone0 = Child(inner, "bone0", 0, 1);
    Transform* bone1 = Child(bone0, "bone1", 0, 1);
    auto* skin = Add<SkinnedMeshRenderer>(body->GetGameObjectPtr(), kClassSkinnedMeshRenderer);
    // The mesh belongs to the outer animator while its bones lie below the inner one, so the work
    // for the two touches the same objects.
    skin->SetBones({ PPtr<Transform>(bone0), PPtr<Transform>(bone1) });

    Avatar* avatar = NewAvatar("outer");
    ASSERT_EQ(AvatarBuilder::BuildAvatar(*avatar, *outer->GetGameObjectPtr(), HumanDescription(), AvatarBuilder::kGeneric, 0), "");
    Animator* outerAnimator = Add<Animator>(outer->GetGameObjectPtr(), kClassAnimator);
    outerAnimator->SetAvatar(avatar);
    outerAnimator->SetRuntimeAnimatorController(OneClipController(TurnClip("turn body", "body")));
    // Set after the controller, which makes the outer animator place "body" from its skeleton pose
    // and not through bound transforms.
    outerAnimator->SetTransformHierarchyFlag(false);
    Animator* innerAnimator = Add<Animator>(inner->GetGameObjectPtr(), kClassAnimator);
    innerAnimator->SetRuntimeAnimatorController(OneClipController(TurnClip("turn bone1", "bone0/bone1")));
    ASSERT_TRUE(outerAnimator->HasEvaluationData());
    ASSERT_TRUE(innerAnimator->HasEvaluationData());
    // Added last, when the inner animator has already bound "bone0/bone1". The inner one therefore
    // has to give up a transform it was writing before.
    Animator* propAnimator = Add<Animator>(bone0->GetGameObjectPtr(), kClassAnimator);
    propAnimator->SetRuntimeAnimatorController(OneClipController(TurnClip("turn bone1 slowly", "bone1")));
    propAnimator->SetSpeed(0.25f);
    ASSERT_TRUE(propAnimator->HasEvaluationData());

    // The prop first, so that without one writer the inner one's write would land last.
    std::vector<Animator*> animators{ outerAnimator, propAnimator, innerAnimator };
    auto frames = [&] {
        // Fifteen frames of 1/30 s are half a second.
        for (int f = 0; f < 15; ++f)
        {
            Animator::UpdateBatch(animators.data(), (int)animators.size(), 1.0f / 30.0f, true, false, 0.0f);
            Animator::UpdateBatch(animators.data(), (int)animators.size(), 1.0f / 30.0f, false, true, 0.0f);
        }
    };
    // Half a second: the clips' quaternion components run linearly from
    // (0, 0, 0, 1) to (0, 0, s, s), s = sin 45 degrees: 45 degrees at full
    // speed, 2 atan(0.125 s / (1 - 0.125 (1 - s))) = 10.49 degrees at a quarter.
    ASSERT_EQ(JobSchedulerInstance(), nullptr);
    frames();
    EXPECT_NEAR(TurnDegrees(*bone1), 10.49f, 0.05f) << "bone1 turned by the animator whose hierarchy holds it";
    EXPECT_NEAR(TurnDegrees(*body), 45.0f, 0.05f) << "body placed by the optimised outer animator";
    // No clip turns bone0. It lies between the two animators and must stay as it was.
    EXPECT_NEAR(TurnDegrees(*bone0), 0.0f, 1e-4f);
    const Quaternionf inline1 = bone1->GetLocalRotation(), inlineBody = body->GetLocalRotation();

    for (Animator* animator : animators)
        animator->Rebind();
    // Both transforms are turned back by hand, so the second run has to write them itself.
    // Rotations left from the first would otherwise pass the comparison.
    bone1->SetLocalRotation(Quaternionf::Identity());
    body->SetLocalRotation(Quaternionf::Identity());
    CreateJobSchedulerWithWorkers(4);
    frames();
    DestroyJobScheduler();
    EXPECT_EQ(bone1->GetLocalRotation(), inline1);
    EXPECT_EQ(body->GetLocalRotation(), inlineBody);
}
