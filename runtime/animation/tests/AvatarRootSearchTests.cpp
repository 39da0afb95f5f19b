// Transform path hashes and the avatar root search, over hierarchies built
// in code: the path registers agree with the path hash of joined names, ties
// go to the first candidate depth first, and stopping early finds what an
// exhaustive search finds.
#include "runtime/animation/TOSMap.h"
#include "runtime/animation/animator/AvatarRootSearch.h"
#include "runtime/animation/tavrine/Memory.h"
#include "runtime/animation/tavrine/Skeleton.h"
#include "runtime/animation/tests/AnimationTestSupport.h"
#include "runtime/serialize/StreamHashes.h"

#include <functional>

#include <random>
#include <string>
#include <vector>

namespace
{
class AvatarRootSearchTest : public AnimationComponentTest
{
protected:
    // A skeleton of the hierarchy below top: node 0 is top, the others
    // follow depth first, each identified by its path below top.
    tavrine::Skeleton* SkeletonOf(Transform* top, tavrine::memory::Allocator& allocator)
    {
        std::vector<std::pair<int32_t, uint32_t>> nodes; // parent, path register
        std::vector<Transform*> order;
        std::function<void(Transform*, int32_t, uint32_t)> walk = [&](Transform* t, int32_t parent, uint32_t reg) {
            const int32_t index = (int32_t)nodes.size();
            nodes.push_back({ parent, reg });
            for (int c = 0; c < t->GetChildrenCount(); ++c)
            {
                Transform* child = t->ChildAt(c);
                walk(child, index, AppendPathHash(reg, child->GetObjectName()));
            }
        };
        walk(top, -1, 0xFFFFFFFFu);
        tavrine::Skeleton* skeleton = tavrine::Skeleton::Create((uint32_t)nodes.size(), 0, allocator);
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            skeleton->m_Node[i].m_ParentId = nodes[i].first;
            skeleton->m_ID[i] = ~nodes[i].second;
        }
        return skeleton;
    }
};

Transform* Exhaustive(const tavrine::Skeleton& skeleton, Transform& root)
{
    DynamicArray<Transform*> all;
    CollectTransformsDepthFirst(root, all);
    Transform* best = nullptr;
    int bestScore = 0;
    for (Transform* t : all)
    {
        const int score = CountMatchingSkeletonNodes(*t, skeleton, 0, 0xFFFFFFFFu);
        if (score > bestScore)
            bestScore = score, best = t;
    }
    return best;
}
} // namespace

TEST_F(AvatarRootSearchTest, PathHashesOfChildrenAndGrandchildren)
{
    const uint32_t a = AppendPathHash(0xFFFFFFFFu, "arm");
    const uint32_t b = AppendPathHash(a, "hand");
    EXPECT_EQ(~a, TOSMap::PathHash("arm"));
    EXPECT_EQ(~b, TOSMap::PathHash("arm/hand"));
    EXPECT_EQ(~b, ~Crc32Update(0xFFFFFFFFu, "arm/hand", 8));
    uint32_t reg = 0;
    EXPECT_EQ(FindChildByPathHash(*m_Arm, a, ~b, reg, 0), m_Hand);
    EXPECT_EQ(reg, b);
    EXPECT_EQ(FindChildByPathHash(*m_Arm, a, TOSMap::PathHash("hand"), reg, 0), nullptr);
}

TEST_F(AvatarRootSearchTest, BestRootTiesAndEarlyStop)
{
    tavrine::memory::ChainedAllocator allocator(1 << 14);
    // Two copies of the same rig: the first one met depth first wins, by
    // path (mode 1) and by child names (mode 2).
    Transform* top = NewChild(m_Root, "characters");
    Transform* rigs[2];
    for (Transform*& rig : rigs)
    {
        rig = NewChild(top, "rig");
        Transform* hips = NewChild(rig, "hips");
        NewChild(NewChild(hips, "spine"), "head");
        NewChild(hips, "leg");
    }
    tavrine::Skeleton* skeleton = SkeletonOf(rigs[1], allocator);
    EXPECT_EQ(FindBestAvatarRoot(*skeleton, nullptr, 0, *m_Root, 1), rigs[0]);
    const uint32_t hashes[] = { TOSMap::PathHash("hips") };
    EXPECT_EQ(FindBestAvatarRoot(*skeleton, hashes, 1, *m_Root, 2), rigs[0]);
    const uint32_t unknown[] = { TOSMap::PathHash("tail") };
    EXPECT_EQ(FindBestAvatarRoot(*skeleton, unknown, 1, *m_Root, 2), nullptr);

    // Random hierarchies over few names, against every candidate scored.
    std::mt19937 random(108);
    const char* names[] = { "a", "b", "c" };
    for (int round = 0; round < 20; ++round)
    {
        Transform* base = NewChild(m_Root, ("random" + std::to_string(round)).c_str());
        std::vector<Transform*> all{ base };
        const int count = 5 + (int)(random() % 20);
        for (int i = 0; i < count; ++i)
            all.push_back(NewChild(all[random() % all.size()], names[random() % 3]));
        tavrine::Skeleton* rig = SkeletonOf(all[random() % all.size()], allocator);
        EXPECT_EQ(FindBestAvatarRoot(*rig, nullptr, 0, *base, 1), Exhaustive(*rig, *base)) << round;
    }
}
