// An animator's binding sets over hierarchies built in code: path entries
// and nested animators, the skeleton sets of human and optimised avatars,
// the curve set's targets, dropped constants and defaults, and the frame's
// writes with their notifications, skipped Transforms and destroyed targets.
#include "runtime/animation/tests/AnimatorBindingsFixture.h"
#include "runtime/scene/gameobject/DestroyRules.h"
#include "testing/TavrineControllerFixture.h"

#include <cmath>

using namespace tavrine;

namespace
{
// Checks how curves and avatar nodes are matched to Transforms and component fields, and what a
// frame's writes then do to the scene. Apart from the two tests on path entries, the tests build
// tables with the fixture, bind them through AnimatorBindings, and either inspect the resulting
// set or feed it poses and values filled in by hand. In the Transform write tests the order
// matters: pending changes are flushed first, applying values then only marks the Transforms, and
// a separate flush clears the marks and makes world positions current. A set is destroyed with the
// allocator that created it.
void ExpectPosition(const Transform& transform, float x, float y, float z)
{
    const Vector3f p = transform.GetLocalPosition();
    EXPECT_FLOAT_EQ(p.x, x);
    EXPECT_FLOAT_EQ(p.y, y);
    EXPECT_FLOAT_EQ(p.z, z);
}
} // namespace

TEST_F(AnimatorBindingsTest, PathEntriesHashPathsAndLeaveNestedAnimatorsOut)
{
    // The three paths leave out arm, which is in the scene, so one entry has to come back without
    // a skeleton node.
    AvatarConstant* avatar = NewAvatar({ "", "hips", "hips/spine" }, { -1, 0, 1 });
    avatar->m_SkeletonNameIDArray[0] = PathHash("arm"); // mode 0 reads the name list
    TransformPathEntries entries;
    CollectPathEntries(*m_Root, 0xFFFFFFFFu, entries, avatar, 1);
    const struct
    {
        const char* path;
        Transform* transform;
        // The index expected in mode 1, which matches against the skeleton's own IDs. The next
        // field is the index expected in mode 0: there list entry 0 now names arm, so arm gets 0
        // and the root, whose hash is no longer listed, gets -1.
        int32_t node;
        int32_t listed;
    } expected[] = { { "", m_Root, 0, -1 }, { "hips", m_Hips, 1, 1 }, { "hips/spine", m_Spine, 2, 2 }, { "arm", m_Arm, -1, 0 } };
    ASSERT_EQ(entries.size(), 4u); // nothing of the nested animator's subtree
    // The order is part of the expectation: a parent comes before its children, and a child's
    // whole subtree before its next sibling, giving root, hips, spine, arm.
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(entries[i].pathHash, PathHash(expected[i].path)) << i;
        EXPECT_EQ(entries[i].transform, expected[i].transform) << i;
        EXPECT_EQ(entries[i].skeletonIndex, expected[i].node) << i;
    }
    // The walk extends the parent's uncomplemented state, and AppendPathHash supplies the slash
    // between names. The root adds nothing to the starting state, and the complement of all ones
    // is 0, the hash of an empty path.
    EXPECT_EQ(entries[2].pathHash, ~AppendPathHash(AppendPathHash(0xFFFFFFFFu, "hips"), "spine"));
    // Emptied so that the indices below refer to the second walk alone.
    entries.clear();
    CollectPathEntries(*m_Root, 0xFFFFFFFFu, entries, avatar, 0);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(entries[i].skeletonIndex, expected[i].listed) << i;
}

TEST_F(AnimatorBindingsTest, PathEntriesOfAChainFarDeeperThanTheStack)
{
    // A stored hierarchy may be as deep as its file holds (links made
    // directly, as a read makes them).
    const int kDepth = 100000;
    Qorta::GameObject* top = NewObject("c");
    Transform* last = TransformOf(top);
    for (int node = 1; node < kDepth; ++node)
    {
        Transform* child = TransformOf(NewObject("c"));
        // Both ends of the link are set by hand: the child's reference to its parent and the
        // parent's list of children. A walk down the chain depends on the second.
        child->FatherReference().SetObject(last);
        last->ChildrenReferences().push_back(TaggedReference(child));
        last = child;
    }
    TransformPathEntries entries;
    CollectPathEntries(*TransformOf(top), 0xFFFFFFFFu, entries, nullptr, 1);
    ASSERT_EQ(entries.size(), (size_t)kDepth);
    // Entry 0 is the top itself with the empty path, so entry 2 has gone through two names, "c/c".
    EXPECT_EQ(entries[2].pathHash, PathHash("c/c"));
    EXPECT_EQ(entries.back().transform, last);
    // The avatar root search walks it too: every node but the leaf has a
    // child named "c", and ties go to the first.
    const uint32_t names[] = { PathHash("c") };
    Skeleton* skeleton = Skeleton::Create(1, 0, m_Allocator);
    EXPECT_EQ(FindBestAvatarRoot(*skeleton, names, 1, *TransformOf(top), 0), TransformOf(top));
    DestroyObjectWithChecks(top, 0);
}

TEST_F(AnimatorBindingsTest, HumanSkeletonSetBindsBonesAndTheirChainAndWritesNoScale)
{
    // arm is a bone, hips only an ancestor of the first bone; "extra" is no
    // human node and stays unbound.
    Transform* extra = NewChild(m_Root, "extra");
    AvatarConstant* avatar = NewAvatar({ "", "hips", "hips/spine", "arm", "extra" }, { -1, 0, 1, 0, 0 });
    // The first human bone has no node; the other two are spine (node 2) and arm (node 3). Hips
    // and the root are then bound only because they lie on the way up from the spine.
    SetHumanBones(*avatar, { -1, 2, 3 });
    SkeletonTransformSet* set = AnimatorBindings::BindSkeletonTransforms(*m_Root, avatar, m_Allocator);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->nodeCount, 5u);
    // Position is bit 1 and rotation bit 2. Scale is absent, which is why the scale of 5 in the
    // pose below must not reach the arm.
    EXPECT_EQ(set->changeFlags, 3u);
    Transform* const bound[] = { m_Root, m_Hips, m_Spine, m_Arm, nullptr };
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(set->nodeTransforms[i], bound[i]) << i;

    math::xform pose[5];
    for (int i = 0; i < 5; ++i)
    {
        // The x value carries the node index: 11 can only have come from node 1 and 13 from node
        // 3, so a pose written to the wrong Transform shows up.
        pose[i].t = { 10.0f + i, 0, 0, 0 };
        pose[i].q = { 0, 0, 2.0f, 0 }; // not unit: written normalised
        pose[i].s = { 5, 5, 5, 5 };
    }
    // Creating the scene left changes pending. They are flushed so that the masks read below come
    // from the pose alone.
    m_Root->FlushPendingChanges();
    AnimatorBindings::WritePoseToBoundTransforms(*set, pose, 5);
    ExpectPosition(*m_Root, 0, 0, 0); // node 0 is the animator's own
    ExpectPosition(*m_Hips, 11, 0, 0);
    ExpectPosition(*m_Arm, 13, 0, 0);
    EXPECT_FLOAT_EQ(m_Spine->GetLocalRotation().z, 1.0f);
    // Both bits are still pending, so writing a pose marks a Transform but does not send the
    // change on; the flush below does that.
    EXPECT_EQ(m_Spine->GetPendingChangeMask() & 3, 3);
    EXPECT_FLOAT_EQ(m_Arm->GetLocalScale().x, 2.0f);
    ExpectPosition(*extra, 0, 0, 0);
    // The curve set may be null when only a skeleton set has written anything; the set's own flags
    // then say that there is something to flush.
    AnimatorBindings::FlushTransformsIfAnimated(*m_Root, nullptr, set);
    EXPECT_EQ(m_Spine->GetPendingChangeMask(), 0);

    // A destroyed bone leaves its node unbound.
    DestroyGameObjectHierarchy(*m_Arm->GetGameObjectPtr());
    // The live set is updated by the destruction itself, without a new binding. The write that
    // follows still covers all five nodes and has to pass over the empty one.
    EXPECT_EQ(set->nodeTransforms[3], nullptr);
    AnimatorBindings::WritePoseToBoundTransforms(*set, pose, 5);
    AnimatorBindings::DestroySkeletonTransformSet(set, m_Allocator);

    // A generic avatar binds no node here.
    AvatarConstant* generic = NewAvatar({ "", "hips" }, { -1, 0 });
    set = AnimatorBindings::BindSkeletonTransforms(*m_Root, generic, m_Allocator);
    // An avatar without human bones still yields a set, so the caller has to look at the flags and
    // node entries and not at the pointer to learn whether anything is bound.
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->changeFlags, 0u);
    EXPECT_EQ(set->nodeTransforms[0], nullptr);
    AnimatorBindings::DestroySkeletonTransformSet(set, m_Allocator);
}

TEST_F(AnimatorBindingsTest, SkinnedRootsGoToTheirRootBoneOrTheirOwnNode)
{
    // Makes a skinned object directly below the root. A root bone hash of 0 means that the mesh
    // names no root bone.
    const auto skinned = [&](const char* name, uint32_t rootBone) {
        Mesh* mesh = NewStripMesh(1);
        mesh->SetRootBoneNameHash(rootBone);
        SkinnedMeshRenderer* renderer = NewSkinnedObject(name, mesh);
        Transform* transform = TransformOf(renderer->GetGameObjectPtr());
        transform->SetParent(m_Root, 0);
        return transform;
    };
    Transform* boned = skinned("boned", NameHash("pelvis"));
    Transform* bare = skinned("bare", 0);
    skinned("unknown", 0);
    AvatarConstant* avatar = NewAvatar({ "", "boned", "bare", "hips" }, { -1, 0, 0, 0 });
    // Gives the pelvis hash to index 0 of the name list. No object in the scene has that name, so
    // the root bone can be found only through the avatar.
    avatar->m_SkeletonNameIDArray[0] = NameHash("pelvis");
    SkeletonTransformSet* set = AnimatorBindings::BindSkinnedMeshRoots(*m_Root, avatar, m_Allocator);
    ASSERT_NE(set, nullptr);
    // hips (no renderer) keeps its own node; unknown is not in the avatar.
    ASSERT_EQ(set->rootCount, 3u);
    EXPECT_EQ(set->skinnedRoots[0].transform, m_Hips);
    EXPECT_EQ(set->skinnedRoots[0].rootBoneIndex, 3);
    EXPECT_EQ(set->skinnedRoots[1].transform, boned);
    EXPECT_EQ(set->skinnedRoots[1].rootBoneIndex, 0);
    EXPECT_EQ(set->skinnedRoots[2].transform, bare);
    EXPECT_EQ(set->skinnedRoots[2].rootBoneIndex, 2);

    math::xform global[4];
    global[0].t = { 1, 2, 3, 0 };
    // Not of unit length, so the expected w of 1 shows that the rotation is normalised on its way
    // to the Transform.
    global[0].q = { 0, 0, 0, 3 };
    // The pose is global and indexed by rootBoneIndex, so boned receives element 0 as its world
    // position and rotation.
    AnimatorBindings::PlaceSkinnedMeshRoots(*set, global, 4);
    const Vector3f world = boned->WorldPosition();
    EXPECT_FLOAT_EQ(world.x, 1.0f);
    EXPECT_FLOAT_EQ(world.z, 3.0f);
    EXPECT_FLOAT_EQ(boned->WorldRotation().w, 1.0f);
    AnimatorBindings::DestroySkeletonTransformSet(set, m_Allocator);
}

TEST_F(AnimatorBindingsTest, ConstantTransformCurvesAlreadyInTheSceneAreDropped)
{
    // Animated: root and hips positions; constants: spine position, arm scale.
    const struct
    {
        Vector3f spine;
        Vector3f armScale;
        // Two animated transforms plus the constants that are kept. Constants are given up from
        // the end of the list: the last case stops at the arm at once and so keeps the spine as
        // well, although the spine matches.
        uint32_t bound;
    } cases[] = {
        { Vector3f(0, 0.5f, 0), Vector3f(2, 2, 2), 2 },          // both hold: both dropped
        { Vector3f(0, 0.5f + 4e-6f, 0), Vector3f(2, 2, 2), 2 },  // within 1e-5
        { Vector3f(0, 0.7f, 0), Vector3f(2, 2, 2), 3 },          // spine differs: arm still dropped
        { Vector3f(0, 0.5f, 0), Vector3f(1, 1, 1), 4 },          // the last differs: both kept
    };
    for (const auto& c : cases)
    {
        HandMadeClipSet hand;
        // A float curve ahead of the transforms, so that the value list is one longer than the
        // transform targets.
        hand.floats = { FieldCurve("hips/spine", "m_A") };
        hand.Transform("", 1);
        hand.Transform("hips", 1);
        hand.Transform("hips/spine", 1);
        hand.Transform("arm", 3);
        hand.animated = 2;
        // Six floats in binding order: the spine's position, then the arm's scale.
        hand.constants = { c.spine.x, c.spine.y, c.spine.z, c.armScale.x, c.armScale.y, c.armScale.z };
        const ClipSetBindings& bindings = hand.Finish(m_Allocator);
        GenericCurveSet* set =
            AnimatorBindings::CreateGenericBindingsWithTransforms(bindings, *m_Root, nullptr, nullptr, true, m_Allocator);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->transformTargetCount, c.bound) << c.bound;
        // True only when no constant is left, that is, when just the two animated positions remain
        // bound. One kept constant is enough to make it false.
        EXPECT_EQ(set->allConstantsDropped, c.bound == 2) << c.bound;
        EXPECT_EQ(set->valueBinding->valueConstant->m_ValueArray.size(), 1 + c.bound);
        // Position curves alone give 3, and a bound scale curve adds 8. The arm's scale survives
        // only in the last case, so only there is the mask 11.
        EXPECT_EQ(set->changeMask, c.bound == 4 ? 11u : 3u);
        // The root's position curve is the first position value, hence index 0; with no rotation
        // curve for the root the other index is -1.
        EXPECT_EQ(set->rootPositionIndex, 0);
        EXPECT_EQ(set->rootRotationIndex, -1);
        // Defaults are the scene's values.
        EXPECT_FLOAT_EQ(set->valueBinding->defaultValues->m_PositionValues[1].y, 1.0f);
        AnimatorBindings::DestroyGenericCurveSet(set, m_Allocator);
    }
    // Without the optimisation every binding is kept.
    HandMadeClipSet hand;
    hand.Transform("hips", 1);
    // Exactly the position hips already has, so with the optimisation on this constant would be
    // dropped. It stays only because the flag passed below is false.
    hand.constants = { 0, 1, 0 };
    GenericCurveSet* set = AnimatorBindings::CreateGenericBindingsWithTransforms(hand.Finish(m_Allocator), *m_Root, nullptr,
                                                                               nullptr, false, m_Allocator);
    EXPECT_EQ(set->transformTargetCount, 1u);
    EXPECT_FALSE(set->allConstantsDropped);
    AnimatorBindings::DestroyGenericCurveSet(set, m_Allocator);
}

TEST_F(AnimatorBindingsTest, FloatTargetsBindReadDefaultsAndTakeParameterDefaults)
{
    controllertest::Controller controller = controllertest::Build({ 1, 1, kLayerBlendOverride }, m_Allocator);
    controller.constant->m_DefaultValues->m_FloatValues[1] = 0.25f; // the third parameter, the second float
    m_SpineFields->m_A = 3.0f;
    m_SpineFields->m_B = 4.0f;
    m_SpineFields->m_On = true;
    // Names a controller parameter and no scene field: the class is the Animator's, the attribute
    // the parameter's ID, and the path keeps its initial value.
    GenericBinding parameter;
    parameter.attribute = controllertest::kFloatParameter;
    parameter.classID = kClassAnimator;
    HandMadeClipSet hand;
    // After the three fields that bind come the ways to fail: a path not in the scene, a field the
    // component lacks, the active flag of the animator's own object, and a path below a nested
    // animator. The arm's active flag among them does bind.
    hand.floats = { FieldCurve("hips/spine", "m_A"), FieldCurve("hips/spine", "m_B"), FieldCurve("hips/spine", "m_On"),
                    FieldCurve("missing", "m_A"),    FieldCurve("arm", "m_Nothing"), FieldCurve("arm", "m_IsActive", 1),
                    FieldCurve("", "m_IsActive", 1), FieldCurve("nested/inner", "m_A"), parameter };
    // The third parameter takes its default into curve 8, the last in the list above.
    hand.parameterMap = { -1, -1, 8 };
    GenericCurveSet* set = AnimatorBindings::CreateGenericBindingsWithTransforms(
        hand.Finish(m_Allocator), *m_Root, nullptr, controller.constant, true, m_Allocator);
    ASSERT_NE(set, nullptr);
    // 5 is a float field, 6 a bool field, 7 the active flag and 0 a curve with no scene target.
    // The parameter curve is 0 as well, since it writes to no object.
    const int kinds[] = { 5, 5, 6, 0, 0, 7, 0, 0, 0 };
    // Bound curves start from the scene, with a true flag read as 1, and unbound ones from 0. The
    // last has no target either, yet gets 0.25, because the controller's default is copied in
    // through the parameter map.
    const float defaults[] = { 3, 4, 1, 0, 0, 1, 0, 0, 0.25f };
    ASSERT_EQ(set->floatTargetCount, 9u);
    for (uint32_t f = 0; f < 9; ++f)
    {
        EXPECT_EQ(set->floatTargets[f].boundKind, kinds[f]) << f;
        EXPECT_FLOAT_EQ(set->valueBinding->defaultValues->m_FloatValues[f], defaults[f]) << f;
    }
    EXPECT_EQ(set->transformTargetCount, 0u);
    EXPECT_EQ(set->changeMask, 0u);
    // Layers without a skeleton mask move the root.
    ASSERT_EQ(set->valueBinding->layerCount, 2u);
    EXPECT_EQ(set->valueBinding->layerMovesRoot[0], 1);
    EXPECT_EQ(set->valueBinding->layerMovesRoot[1], 1);
    AnimatorBindings::DestroyGenericCurveSet(set, m_Allocator);
}

TEST_F(AnimatorBindingsTest, OptimisedCurveSetsBindThroughTheAvatarSkeleton)
{
    AvatarConstant* avatar = NewAvatar({ "", "hips", "hips/spine" }, { -1, 0, 1 });
    HandMadeClipSet hand;
    // Both objects exist in the scene and carry the field. Only the first path is also a node of
    // the avatar, and here that decides whether the curve binds.
    hand.floats = { FieldCurve("hips/spine", "m_A"), FieldCurve("arm", "m_A") };
    hand.Transform("hips", 1);
    hand.Transform("hips/spine", 1);
    hand.Transform("hips", 2);
    hand.animated = 1;
    // Three floats for the spine's position, then four for the hips' rotation, whose last
    // component of 1 makes it the identity.
    hand.constants = { 0, 2, 0, 0, 0, 0, 1 }; // the spine's default pose is (0, 2, 0)
    GenericCurveSet* set =
        AnimatorBindings::CreateGenericBindings(hand.Finish(m_Allocator), *m_Root, avatar, nullptr, true, m_Allocator);
    ASSERT_NE(set, nullptr);
    // Transform curves are tied to skeleton nodes here and not to scene objects, so there are no
    // targets to write.
    EXPECT_EQ(set->transformTargetCount, 0u);
    EXPECT_EQ(set->floatTargets[0].boundKind, 5);
    EXPECT_EQ(set->floatTargets[1].boundKind, 0); // arm is not a node of the avatar
    // The spine position matches the default pose and is dropped; the hips
    // rotation too (identity).
    const AnimatorValueBinding& binding = *set->valueBinding;
    // Two floats and the animated hips position. The unbound arm curve keeps its slot, so unbound
    // floats do not shift the values behind them.
    EXPECT_EQ(binding.valueConstant->m_ValueArray.size(), 3u);
    EXPECT_TRUE(set->allConstantsDropped);
    // The skeleton table and the default pose through it.
    EXPECT_EQ(binding.skeletonValueIndices[1 * 3 + 0], 0);
    EXPECT_EQ(binding.skeletonValueIndices[2 * 3 + 0], -1);
    // The height of 1 comes from the avatar's default pose, where node 1 rests at (0, 1, 0).
    EXPECT_FLOAT_EQ(binding.defaultValues->m_PositionValues[0].y, 1.0f);
    AnimatorBindings::DestroyGenericCurveSet(set, m_Allocator);
}

TEST_F(AnimatorBindingsTest, FrameWritesSkipTheAnimatorsOwnTransformUntilTheRootPass)
{
    HandMadeClipSet hand;
    // Slots are counted by type: the three positions take position slots 0, 1 and 2 in this order,
    // and the rotation takes quaternion slot 0.
    hand.Transform("", 1);
    hand.Transform("arm", 1);
    hand.Transform("hips", 1);
    hand.Transform("hips", 2);
    hand.animated = 4;
    GenericCurveSet* set = AnimatorBindings::CreateGenericBindingsWithTransforms(hand.Finish(m_Allocator), *m_Root,
                                                                               nullptr, nullptr, true, m_Allocator);
    ASSERT_NE(set, nullptr);
    ValueArray* values = ValuesFor(*set);
    values->m_PositionValues[0] = { 1, 2, 3, 0 };
    values->m_PositionValues[1] = { 4, 5, 6, 0 };
    values->m_PositionValues[2] = { 7, 8, 9, 0 };
    values->m_QuaternionValues[0] = { 0, 0, 0, 0 }; // no length: the identity
    m_Root->FlushPendingChanges();
    // Reading the world position makes the spine cache it. After hips moves to a height of 8 the
    // flush has to make that cache stale, or the later check would still see 1.5 and not 8 + 0.5.
    EXPECT_EQ(m_Spine->WorldPosition().y, 1.5f); // now cached

    // The last argument names the Transform to leave out. The root keeps its place although its
    // curve has a value, because that value is applied in a pass of its own.
    AnimatorBindings::ApplyAnimatedTransformValues(*set, *values, m_Root);
    ExpectPosition(*m_Root, 0, 0, 0);
    ExpectPosition(*m_Arm, 4, 5, 6);
    ExpectPosition(*m_Hips, 7, 8, 9);
    EXPECT_FLOAT_EQ(m_Hips->GetLocalRotation().w, 1.0f);
    EXPECT_EQ(m_Hips->GetPendingChangeMask(), 3); // only marked inside the step
    AnimatorBindings::FlushTransformsIfAnimated(*m_Root, set, nullptr);
    EXPECT_EQ(m_Hips->GetPendingChangeMask(), 0);
    EXPECT_EQ(m_Spine->WorldPosition().y, 8.5f);

    ASSERT_TRUE(AnimatorBindings::HasRootTransformCurves(*set));
    // Unlike the step above, the root pass also settles the change it makes: no mark is left on
    // the root and no separate flush is needed.
    AnimatorBindings::ApplyRootTransformValues(*set, *values, *m_Root);
    ExpectPosition(*m_Root, 1, 2, 3);
    EXPECT_EQ(m_Root->GetPendingChangeMask(), 0);

    // Sampling a single clip skips nothing.
    values->m_PositionValues[0] = { -1, 0, 0, 0 };
    // With no Transform to leave out, the root's curve is written along with the others.
    AnimatorBindings::ApplyAnimatedTransformValues(*set, *values, nullptr);
    ExpectPosition(*m_Root, -1, 0, 0);

    // A destroyed target is skipped and the values behind it stay in place.
    DestroyGameObjectHierarchy(*m_Arm->GetGameObjectPtr());
    // The destroyed target keeps its entry and its position slot. Hips therefore still reads slot
    // 2; had the list closed up, it would read slot 1 and get the arm's old value.
    EXPECT_EQ(set->transformTargets[1].targetObject, nullptr);
    values->m_PositionValues[2] = { 0, 3, 0, 0 };
    AnimatorBindings::ApplyAnimatedTransformValues(*set, *values, m_Root);
    ExpectPosition(*m_Hips, 0, 3, 0);
    AnimatorBindings::DestroyGenericCurveSet(set, m_Allocator);
}

TEST_F(AnimatorBindingsTest, RectTransformWritesCompareAndLeaveTheTransformsBelowAlone)
{
    // panel ─ child ─ nested (Animator) ─ inner: the panel's animator writes
    // child; the nested animator's job may be writing nested and inner.
    Transform* panel = NewRectChild(nullptr, "panel");
    Transform* child = NewRectChild(panel, "child");
    Transform* nested = NewRectChild(child, "nested");
    Transform* inner = NewRectChild(nested, "inner");
    Add<Qorta::Component>(nested->GetGameObjectPtr(), kClassAnimator);
    child->SetLocalPosition(Vector3f(1, 2, 0));
    HandMadeClipSet hand;
    hand.Transform("child", 1);
    hand.Transform("child", 2);
    hand.animated = 2;
    GenericCurveSet* set = AnimatorBindings::CreateGenericBindingsWithTransforms(hand.Finish(m_Allocator), *panel,
                                                                               nullptr, nullptr, true, m_Allocator);
    ASSERT_NE(set, nullptr);
    // The set records that it drives a RectTransform; the writes below compare with the current
    // value before they mark anything.
    ASSERT_TRUE(set->rectTransform);
    ValueArray* values = ValuesFor(*set);
    panel->FlushPendingChanges();
    // Counts taken before the writes, so that equality afterwards proves that the step did not
    // touch the Transforms below child.
    const uint32_t nestedCount = nested->GetChangeCount(), innerCount = inner->GetChangeCount();
    // The values already in place (the rotation negated) mark nothing.
    values->m_PositionValues[0] = { 1, 2, 0, 0 };
    // A quaternion and its negative are the same rotation, so (0, 0, 0, -1) equals the identity
    // already in place. Comparing component by component would see a change.
    values->m_QuaternionValues[0] = { 0, 0, 0, -1 };
    AnimatorBindings::ApplyAnimatedTransformValues(*set, *values, panel);
    EXPECT_EQ(child->GetPendingChangeMask(), 0);
    // Only x moves. The mask of 1 below is the position bit alone: the unchanged rotation is
    // judged separately and adds nothing.
    values->m_PositionValues[0] = { 5, 2, 0, 0 };
    AnimatorBindings::ApplyAnimatedTransformValues(*set, *values, panel);
    ExpectPosition(*child, 5, 2, 0);
    EXPECT_EQ(child->GetPendingChangeMask(), 1);
    EXPECT_EQ(nested->GetChangeCount(), nestedCount);
    EXPECT_EQ(inner->GetChangeCount(), innerCount);
    // The change travels down only now, once the write step is over: inner has no offset of its
    // own and lands at the child's x of 5.
    AnimatorBindings::FlushTransformsIfAnimated(*panel, set, nullptr);
    EXPECT_FLOAT_EQ(inner->WorldPosition().x, 5.0f);
    AnimatorBindings::DestroyGenericCurveSet(set, m_Allocator);
}

TEST_F(AnimatorBindingsTest, FloatWritesNotifyEachRunOfOneTargetOnce)
{
    const struct
    {
        std::vector<GenericBinding> floats;
        // How often each component should be awakened by one application. Two curves on the spine
        // in a row make one run; with the arm between them the spine has two runs and is told
        // twice.
        int spineAwakes;
        int armAwakes;
    } cases[] = {
        { { FieldCurve("hips/spine", "m_A"), FieldCurve("hips/spine", "m_B"), FieldCurve("arm", "m_A") }, 1, 1 },
        { { FieldCurve("hips/spine", "m_A"), FieldCurve("arm", "m_A"), FieldCurve("hips/spine", "m_B") }, 2, 1 },
        // the active flag reports no change and notifies nothing
        { { FieldCurve("arm", "m_IsActive", 1), FieldCurve("hips/spine", "m_A") }, 1, 0 },
    };
    // Rises with every value written and carries on across the cases, so each float field gets a
    // value it does not yet hold. A repeated value would count as no change and awaken nobody.
    float next = 1.0f;
    for (const auto& c : cases)
    {
        HandMadeClipSet hand;
        hand.floats = c.floats;
        GenericCurveSet* set = AnimatorBindings::CreateGenericBindingsWithTransforms(hand.Finish(m_Allocator), *m_Root,
                                                                                   nullptr, nullptr, true, m_Allocator);
        ASSERT_NE(set, nullptr);
        ValueArray* values = ValuesFor(*set);
        for (uint32_t f = 0; f < values->m_FloatValues.size(); ++f)
            values->m_FloatValues[f] = next++;
        // The components are shared by all the cases, so the counts start again from zero for
        // each.
        m_SpineFields->animatedAwakes = m_ArmFields->animatedAwakes = 0;
        AnimatorBindings::ApplyAnimatedFloatValues(*set, *values);
        EXPECT_EQ(m_SpineFields->animatedAwakes, c.spineAwakes);
        EXPECT_EQ(m_ArmFields->animatedAwakes, c.armAwakes);
        // The same values again change nothing and notify no one.
        AnimatorBindings::ApplyAnimatedFloatValues(*set, *values);
        EXPECT_EQ(m_SpineFields->animatedAwakes, c.spineAwakes);
        AnimatorBindings::DestroyGenericCurveSet(set, m_Allocator);
    }
    // The active flag was given 7 in the last case; any value other than zero leaves the object
    // active.
    EXPECT_TRUE(m_Arm->GetGameObjectPtr()->IsSelfActive());

    // A destroyed component's targets are zeroed and skipped.
    HandMadeClipSet hand;
    hand.floats = { FieldCurve("arm", "m_A"), FieldCurve("hips/spine", "m_A") };
    GenericCurveSet* set = AnimatorBindings::CreateGenericBindingsWithTransforms(hand.Finish(m_Allocator), *m_Root, nullptr,
                                                                               nullptr, true, m_Allocator);
    DestroyGameObjectHierarchy(*m_Arm->GetGameObjectPtr());
    // Destroying the object clears the entry at once, and the spine's curve keeps index 1 behind
    // it.
    EXPECT_EQ(set->floatTargets[0].boundKind, 0);
    EXPECT_EQ(set->floatTargets[0].targetObject, nullptr);
    ValueArray* values = ValuesFor(*set);
    // Only the surviving curve's slot is set. If the skipped entry shifted the values, the spine
    // would not receive 42.
    values->m_FloatValues[1] = 42.0f;
    AnimatorBindings::ApplyAnimatedFloatValues(*set, *values);
    EXPECT_EQ(m_SpineFields->m_A, 42.0f);
    AnimatorBindings::DestroyGenericCurveSet(set, m_Allocator);
}

TEST_F(AnimatorBindingsTest, ANotifiedTargetThatDestroysTheNextOneLeavesItUntold)
{
    // spine is told when the write moves on to arm, and destroys arm: arm,
    // written but gone, is not told at the end.
    Transform* leg = NewChild(m_Root, "leg");
    DrivenFields* legFields = Add<DrivenFields>(leg->GetGameObjectPtr(), kClassDrivenFields);
    HandMadeClipSet hand;
    // The order sets up the case: the spine is told while the arm's value has been written but its
    // notification is still due.
    hand.floats = { FieldCurve("hips/spine", "m_A"), FieldCurve("arm", "m_A"), FieldCurve("leg", "m_A") };
    GenericCurveSet* set = AnimatorBindings::CreateGenericBindingsWithTransforms(hand.Finish(m_Allocator), *m_Root, nullptr,
                                                                               nullptr, true, m_Allocator);
    ASSERT_NE(set, nullptr);
    ValueArray* values = ValuesFor(*set);
    // All differ from the fields' initial 0, so each write counts as a change and calls for a
    // notification.
    values->m_FloatValues[0] = values->m_FloatValues[1] = values->m_FloatValues[2] = 7.0f;
    m_SpineFields->destroyWhenAnimated = m_Arm->GetGameObjectPtr();
    AnimatorBindings::ApplyAnimatedFloatValues(*set, *values);
    EXPECT_EQ(m_SpineFields->animatedAwakes, 1);
    // The arm's component went with its object and can no longer be read, so the cleared target
    // entry is checked in its place.
    EXPECT_EQ(set->floatTargets[1].boundKind, 0);
    EXPECT_EQ(legFields->m_A, 7.0f);
    // The leg is the last run and is told once the loop has ended; the lost notification before it
    // does not cost the leg its own.
    EXPECT_EQ(legFields->animatedAwakes, 1);
    AnimatorBindings::DestroyGenericCurveSet(set, m_Allocator);
}
