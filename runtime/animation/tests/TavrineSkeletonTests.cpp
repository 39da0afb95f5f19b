// Skeletons and poses: creation, identifier lookups and index maps, the
// consistency check of stored skeletons, the xform algebra and the space
// conversions.
#include "runtime/animation/tavrine/Skeleton.h"
#include "runtime/animation/tavrine/Xform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace tavrine;
using math::float4;
using math::xform;

namespace
{
// A repeatable source of transforms. A new instance starts from the same state, so a test sees the
// same numbers on each run; an extra draw in the middle shifts those that follow it.
struct PoseRandom
{
    uint32_t state = 12345;
    float Next(float low, float high)
    {
        // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. The next line uses
        // the upper 24 bits, a count that a float holds exactly.
        state = state * 1664525u + 1013904223u;
        return low + (high - low) * (float)(state >> 8) / 16777216.0f;
    }
    // Scale lanes have a size of at least 0.5, so inverting a transform does not divide by
    // something near zero. Passing false negates x alone, which makes a mirrored frame.
    xform Xform(bool positiveScale = true)
    {
        xform x;
        x.t = { Next(-3, 3), Next(-3, 3), Next(-3, 3), 0 };
        x.q = math::normalizeQuat({ Next(-1, 1), Next(-1, 1), Next(-1, 1), Next(-1, 1) });
        const float sign = positiveScale ? 1.0f : -1.0f;
        x.s = { sign * Next(0.5f, 2), Next(0.5f, 2), Next(0.5f, 2), 1 };
        return x;
    }
};

// A tolerance of 0 asks for equal lanes. Tests use it where a value should be copied or left
// alone, not computed.
void ExpectLanesNear(const float4& a, const float4& b, const std::string& what, float tolerance = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
    EXPECT_NEAR(a.w, b.w, tolerance) << what;
}

// The rotation check takes the absolute dot product, so q and −q are equal. It is looser than the
// lane checks: a dot of 1 − 1e-4 still allows about 0.028 radians. The added 1e-6 leaves room for
// the rounding of the dot product when the tolerance is 0.
void ExpectXformNear(const xform& a, const xform& b, const std::string& what, float tolerance = 1e-4f)
{
    ExpectLanesNear(a.t, b.t, what + " t", tolerance);
    EXPECT_NEAR(std::fabs(math::dot4(a.q, b.q)), 1.0f, tolerance + 1e-6f) << what << " q";
    ExpectLanesNear(a.s, b.s, what + " s", tolerance);
}

// Node parents: 0 root, 1 and 4 under 0, 2 under 1, 3 under 2, 5 under 4.
Skeleton* Branching(memory::Allocator& allocator)
{
    // A parent comes before its children, as the conversions need. Two branches meet at node 0: 1,
    // 2, 3 and 4, 5.
    const int32_t parents[] = { -1, 0, 1, 2, 0, 4 };
    Skeleton* skeleton = Skeleton::Create(6, 0, allocator);
    for (int i = 0; i < 6; ++i)
    {
        skeleton->m_Node[i].m_ParentId = parents[i];
        // Identifiers 100 to 105 differ from the node indices, so confusing the two shows up in
        // the lookups.
        skeleton->m_ID[i] = 100u + (uint32_t)i;
    }
    return skeleton;
}
} // namespace

TEST(TavrineSkeleton, CreationCopiesAndIndexMaps)
{
    memory::ChainedAllocator allocator(4096);
    // A skeleton without nodes is allowed; its arrays are null and must not be indexed.
    Skeleton* empty = Skeleton::Create(0, 0, allocator);
    EXPECT_EQ(empty->m_Count, 0u);
    EXPECT_TRUE(empty->m_Node.IsNull() && empty->m_ID.IsNull() && empty->m_AxesArray.IsNull());

    Skeleton* skeleton = Branching(allocator);
    EXPECT_EQ(skeleton->m_Node[0].m_AxesId, -1);
    SkeletonPose* pose = SkeletonPose::Create(*skeleton, allocator);
    EXPECT_EQ(pose->m_Count, 6u);
    ExpectXformNear(pose->m_X[5], xform(), "new pose", 0);

    // Copies between poses of different counts touch only the shared part.
    SkeletonPose* small = SkeletonPose::Create(3, allocator);
    PoseRandom random;
    for (uint32_t i = 0; i < 6; ++i)
        pose->m_X[i] = random.Xform();
    SkeletonPose::CopyFrom(*pose, *small);
    ExpectXformNear(small->m_X[2], pose->m_X[2], "5 into 3", 0);
    // Taken by value before the copy back, to show that node 4, beyond the smaller pose, keeps its
    // transform.
    const xform kept = pose->m_X[4];
    small->m_X[0].t.x = 42;
    SkeletonPose::CopyFrom(*small, *pose);
    EXPECT_EQ(pose->m_X[0].t.x, 42);
    ExpectXformNear(pose->m_X[4], kept, "3 into 5 leaves the rest", 0);

    skeleton->m_ID[5] = 102u; // a duplicate of node 2
    // The first match wins: both nodes 2 and 5 now carry 102, and the search returns 2.
    EXPECT_EQ(Skeleton::IndexOfNodeID(*skeleton, 102u), 2);
    EXPECT_EQ(Skeleton::IndexOfNodeID(*skeleton, 7u), -1);
    int32_t map[6];
    Skeleton::BuildIndexMap(map, *skeleton, *skeleton);
    // Mapping a skeleton onto itself gives each node its own index, except node 5, whose duplicate
    // identifier is found at node 2.
    const int32_t expectedMap[] = { 0, 1, 2, 3, 4, 2 };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(map[i], expectedMap[i]) << i;

    Skeleton* a = Skeleton::Create(3, 0, allocator);
    Skeleton* b = Skeleton::Create(4, 0, allocator);
    // Nodes 0 and 2 of a both map to node 2 of b. The inverse has room for one of them and the
    // later one stays, so entry 2 holds 2; nodes of b that nothing maps to hold −1.
    const int32_t forward[] = { 2, -1, 2 };
    int32_t inverse[4];
    Skeleton::InvertIndexMap(inverse, forward, *a, *b);
    const int32_t expectedInverse[] = { -1, -1, 2, -1 };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(inverse[i], expectedInverse[i]) << i;

    // A map entry of −1 or past the destination copies nothing.
    SkeletonPose* target = SkeletonPose::Create(3, allocator);
    // The map is indexed by source node and holds destinations: node 0 goes to 2, node 1 nowhere,
    // and 7 lies beyond the three nodes of the target.
    const int32_t partial[] = { 2, -1, 7 };
    SkeletonPose::CopyByIndexMap(*pose, *target, 3, partial);
    ExpectXformNear(target->m_X[2], pose->m_X[0], "mapped", 0);
    ExpectXformNear(target->m_X[0], xform(), "untouched", 0);

    // Copy by identifier leaves destination nodes without a source match.
    Skeleton* other = Skeleton::Create(2, 0, allocator);
    // 103 belongs to node 3 of the source, so node 0 here receives that node's transform; 999 has
    // no counterpart.
    other->m_ID[0] = 103u;
    other->m_ID[1] = 999u;
    SkeletonPose* otherPose = SkeletonPose::Create(*other, allocator);
    Skeleton::CopyPoseByID(*skeleton, *pose, *other, *otherPose);
    ExpectXformNear(otherPose->m_X[0], pose->m_X[3], "matched", 0);
    ExpectXformNear(otherPose->m_X[1], xform(), "unmatched", 0);
}

TEST(TavrineSkeleton, ValidationRefusesBrokenHierarchies)
{
    struct Case
    {
        const char* name;
        int32_t parents[3];
        int32_t axes[3];
        bool valid;
    };
    const Case cases[] = {
        { "a chain", { -1, 0, 1 }, { -1, 0, 1 }, true },
        { "a second root", { -1, -1, 1 }, { -1, -1, -1 }, false },
        { "node 0 with a parent", { 1, 0, 1 }, { -1, -1, -1 }, false },
        { "a parent after its node", { -1, 2, 0 }, { -1, -1, -1 }, false },
        { "a node its own parent", { -1, 1, 0 }, { -1, -1, -1 }, false },
        { "an axes index past the array", { -1, 0, 0 }, { -1, 2, -1 }, false },
        { "an axes index below -1", { -1, 0, 0 }, { -2, -1, -1 }, false },
        { "parents outside the skeleton", { -1, 9, -7 }, { -1, -1, -1 }, false },
    };
    memory::ChainedAllocator allocator(4096);
    PoseRandom random;
    for (const Case& c : cases)
    {
        // Two axes entries make −1, 0 and 1 the valid indices, so the row with 2 tests the first
        // index past the end.
        Skeleton* skeleton = Skeleton::Create(3, 2, allocator);
        for (int i = 0; i < 3; ++i)
        {
            skeleton->m_Node[i].m_ParentId = c.parents[i];
            skeleton->m_Node[i].m_AxesId = c.axes[i];
        }
        // Starts as null to check both outcomes: a valid skeleton leaves it null, a refused one
        // sets a message.
        const char* fault = nullptr;
        EXPECT_EQ(ValidateSkeleton(*skeleton, &fault), c.valid) << c.name;
        EXPECT_EQ(fault == nullptr, c.valid) << c.name;

        // Used unchecked all the same, the conversions take a node whose
        // parent does not come before it as a root and read nothing else.
        SkeletonPose* local = SkeletonPose::Create(*skeleton, allocator);
        SkeletonPose* global = SkeletonPose::Create(*skeleton, allocator);
        SkeletonPose* chain = SkeletonPose::Create(*skeleton, allocator);
        for (uint32_t i = 0; i < 3; ++i)
        {
            local->m_X[i] = random.Xform();
            // Both outputs start with the same random transform, not the identity, so using a
            // stale entry as a parent would change the result visibly.
            global->m_X[i] = chain->m_X[i] = random.Xform();
        }
        SkeletonPose::LocalToGlobal(*skeleton, *local, *global);
        SkeletonPose::LocalToGlobalChain(*skeleton, *local, *chain, 2, -1);
        for (int i = 0; i < 3; ++i)
        {
            const int32_t parent = c.parents[i];
            // The parent counts if it lies in 0 to i − 1; otherwise the node is treated as a root.
            // For the node that is its own parent, 1 < 1 is false, so its global transform equals
            // its local one.
            const xform expected = parent >= 0 && parent < i ? math::mul(global->m_X[parent], local->m_X[i]) : local->m_X[i];
            ExpectXformNear(global->m_X[i], expected, std::string(c.name) + " global " + std::to_string(i));
        }
        ExpectXformNear(chain->m_X[2], global->m_X[2], std::string(c.name) + " chain");
        // In place, a node has to be converted while its parent's entry is still global. Running
        // from the last node to the first ensures this; the other direction would divide by a
        // local transform.
        SkeletonPose::GlobalToLocal(*skeleton, *global, *global);
        for (int i = 0; i < 3; ++i)
            ExpectXformNear(global->m_X[i], local->m_X[i], std::string(c.name) + " back " + std::to_string(i));
    }
    Skeleton missing;
    // The count is set while the arrays are still null, so the validation has to notice this
    // before it reads a node.
    missing.m_Count = 4;
    EXPECT_FALSE(ValidateSkeleton(missing)) << "counts without arrays";
}

TEST(TavrineSkeleton, XformAlgebra)
{
    PoseRandom random;
    for (int i = 0; i < 20; ++i)
    {
        // Even rounds use a positive parent scale and odd ones a mirrored x, so the inverse is
        // tested with negative scale as well.
        const xform p = random.Xform(i % 2 == 0), c = random.Xform();
        ExpectXformNear(math::invMul(p, math::mul(p, c)), c, "P^-1 (P C) #" + std::to_string(i));
        ExpectXformNear(math::mul(xform(), c), c, "identity on the left");
        ExpectXformNear(math::mul(c, xform()), c, "identity on the right");
    }
    // Scale is applied along the child's translation in the parent's frame.
    xform parent;
    parent.t = { 1, 2, 3, 0 };
    parent.s = { 2, 1, 1, 1 };
    xform child;
    child.t = { 1, 0, 0, 0 };
    // x is 1 · 2 + 1 = 3, while y and z keep the parent's 2 and 3. Small whole numbers are exact
    // in float, hence the tolerance of 0.
    ExpectLanesNear(math::mul(parent, child).t, { 3, 2, 3, 0 }, "non-uniform scale", 0);

    // A zero rotation normalises to the identity, not NaN.
    xform zero;
    zero.q = { 0, 0, 0, 0 };
    const xform product = math::mul(zero, child);
    ExpectLanesNear(product.q, { 0, 0, 0, 1 }, "zero quaternion", 0);
    EXPECT_TRUE(std::isfinite(product.t.x));
}

TEST(TavrineSkeleton, SpaceConversions)
{
    memory::ChainedAllocator allocator(4096);
    Skeleton* skeleton = Branching(allocator);
    PoseRandom random;
    SkeletonPose* local = SkeletonPose::Create(*skeleton, allocator);
    for (uint32_t i = 0; i < 6; ++i)
        local->m_X[i] = random.Xform();
    SkeletonPose* global = SkeletonPose::Create(*skeleton, allocator);
    SkeletonPose::LocalToGlobal(*skeleton, *local, *global);
    // Node 3 hangs under 2, 1 and 0. The root stands on the left and the node itself on the right;
    // the product is not commutative.
    ExpectXformNear(global->m_X[3], math::mul(math::mul(math::mul(local->m_X[0], local->m_X[1]), local->m_X[2]), local->m_X[3]),
                    "node 3 by hand");

    // In place gives the same in both directions, and the two undo each other.
    SkeletonPose* inPlace = SkeletonPose::Create(*skeleton, allocator);
    SkeletonPose::CopyFrom(*local, *inPlace);
    // Going from local to global in place, a parent must be finished before its children read it,
    // so the nodes run in ascending order.
    SkeletonPose::LocalToGlobal(*skeleton, *inPlace, *inPlace);
    SkeletonPose* back = SkeletonPose::Create(*skeleton, allocator);
    SkeletonPose::GlobalToLocal(*skeleton, *global, *back);
    SkeletonPose::GlobalToLocal(*skeleton, *inPlace, *inPlace);
    for (uint32_t i = 0; i < 6; ++i)
    {
        ExpectXformNear(back->m_X[i], local->m_X[i], "global to local " + std::to_string(i));
        ExpectXformNear(inPlace->m_X[i], local->m_X[i], "in place " + std::to_string(i));
    }

    // A stop node that is no ancestor: the chain runs to the root.
    SkeletonPose* chain = SkeletonPose::Create(*skeleton, allocator);
    // Node 5 lies on the other branch, so the walk up from 3 does not meet it. Nodes 3, 2, 1 and 0
    // are written; node 4 keeps the identity it was created with.
    SkeletonPose::LocalToGlobalChain(*skeleton, *local, *chain, 3, 5);
    for (int i : { 0, 1, 2, 3 })
        ExpectXformNear(chain->m_X[i], global->m_X[i], "chain " + std::to_string(i));
    ExpectXformNear(chain->m_X[4], xform(), "off the chain", 0);
    // node = stop recomputes only that node from its parent's current global.
    SkeletonPose::CopyFrom(*global, *chain);
    // Replacing the parent's global transform makes its use visible: identity times local is the
    // local transform. Recomputing node 1 as well would give another result.
    chain->m_X[1] = xform();
    SkeletonPose::LocalToGlobalChain(*skeleton, *local, *chain, 2, 2);
    ExpectXformNear(chain->m_X[2], local->m_X[2], "under an identity parent");

    // Rotation-only chains keep every translation and scale.
    SkeletonPose* rotations = SkeletonPose::Create(*skeleton, allocator);
    for (uint32_t i = 0; i < 6; ++i)
        rotations->m_X[i] = random.Xform();
    SkeletonPose* before = SkeletonPose::Create(*skeleton, allocator);
    SkeletonPose::CopyFrom(*rotations, *before);
    // The two calls work on separate branches of one pose: 3 up to 0 takes global rotations, 5 up
    // to 4 takes local ones. Translations and scales must stay bit for bit as drawn, so they are
    // compared with a copy made beforehand.
    SkeletonPose::LocalToGlobalChainRotations(*skeleton, *local, *rotations, 3, 0);
    SkeletonPose::GlobalToLocalChainRotations(*skeleton, *global, *rotations, 5, 4);
    for (uint32_t i = 0; i < 6; ++i)
    {
        ExpectLanesNear(rotations->m_X[i].t, before->m_X[i].t, "t " + std::to_string(i), 0);
        ExpectLanesNear(rotations->m_X[i].s, before->m_X[i].s, "s " + std::to_string(i), 0);
    }
    EXPECT_NEAR(std::fabs(math::dot4(rotations->m_X[3].q, global->m_X[3].q)), 1.0f, 1e-5f);
    // Node 5 turns back into its local rotation because the parent's rotation is read from global,
    // not from the pose being written.
    EXPECT_NEAR(std::fabs(math::dot4(rotations->m_X[5].q, local->m_X[5].q)), 1.0f, 1e-5f);

    // Global to local along a chain starting at the root stops there.
    SkeletonPose* up = SkeletonPose::Create(*skeleton, allocator);
    // Nodes 3, 2 and 1 are converted. Node 1 still needs the global transform of its parent 0,
    // which is read but not written.
    SkeletonPose::GlobalToLocalChain(*skeleton, *global, *up, 3, 1);
    for (int i : { 1, 2, 3 })
        ExpectXformNear(up->m_X[i], local->m_X[i], "up " + std::to_string(i));
    ExpectXformNear(up->m_X[0], xform(), "above the stop node", 0);

    // A one-node skeleton copies its root both ways.
    Skeleton* one = Skeleton::Create(1, 0, allocator);
    SkeletonPose* single = SkeletonPose::Create(*one, allocator);
    SkeletonPose* singleOut = SkeletonPose::Create(*one, allocator);
    single->m_X[0] = random.Xform();
    SkeletonPose::LocalToGlobal(*one, *single, *singleOut);
    // The root has no parent, so its transform is copied without a product and must match exactly.
    // The output began as the identity, so a skipped copy would be noticed.
    ExpectXformNear(singleOut->m_X[0], single->m_X[0], "one node", 0);
}
