// Scene node culling: the entry filter's rules one by one, and the frustum
// cull with extra planes.
#include "runtime/render/BaseRenderer.h"
#include "runtime/render/SceneCulling.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Gives the nodes a renderer to point at; no scene or game object is involved.
class PlainRenderer : public BaseRenderer
{
public:
    PlainRenderer() : BaseRenderer(1) {}
};

// The normals point inward and a point is inside when dot(normal, p) + 100 is not negative. For
// the plane with normal (-1, 0, 0), x = 100 gives 0 and x = 101 gives -1.
SceneCullSetup OpenSetup()
{
    SceneCullSetup setup;
    // A box of planes around the origin, 100 on each side; far looks down -z.
    const Vector3f normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, -1}, {0, 0, 1}};
    for (int i = 0; i < 6; ++i)
        setup.planes[i] = Plane{normals[i], 100.0f};
    setup.planeCount = 6;
    return setup;
}
} // namespace

TEST(SceneCulling, EntryFilter)
{
    PlainRenderer renderer;
    // Indexed by LOD group. Group 1 currently shows bit 0x2, so a node mask of 0x2 passes and 0x1
    // does not.
    const uint8_t lodMasks[3] = {0, 0x2, 0x1};
    struct Case
    {
        const char* name;
        SceneNode node;
        Vector3f center;
        uint32_t mask;
        int mode;
        float distance; // of layer 3
        bool visible;
    };
    SceneNode plain;
    plain.renderer = &renderer;
    plain.layer = 3;
    SceneNode placeholder = plain;
    placeholder.renderer = nullptr;
    SceneNode removing = plain;
    removing.pendingRemoval = true;
    SceneNode lodShown = plain, lodHidden = plain, lodDisabled = plain;
    lodShown.lodGroup = lodHidden.lodGroup = 1;
    lodShown.lodMask = 0x2;
    lodHidden.lodMask = 0x1;
    lodDisabled.lodMask = 0x1; // group 0: a disabled group's mask is always 0
    // The entry at z = -900 passes although the planes end at 100, so this filter leaves the
    // frustum to the cull itself. The spherical limit is inclusive: (30, 0, -40) lies at sqrt(900
    // + 1600) = 50 exactly. In the planar case at -52 the nearest face is at -50.5, still past 50.
    const Case cases[] = {
        {"plain", plain, {0, 0, 0}, ~0u, 0, 0, true},
        {"layer outside the mask", plain, {0, 0, 0}, ~(1u << 3), 0, 0, false},
        {"placeholder", placeholder, {0, 0, 0}, ~0u, 0, 0, false},
        {"removal pending", removing, {0, 0, 0}, ~0u, 0, 0, false},
        {"LOD bit shown", lodShown, {0, 0, 0}, ~0u, 0, 0, true},
        {"LOD bit not shown", lodHidden, {0, 0, 0}, ~0u, 0, 0, false},
        {"disabled LOD group", lodDisabled, {0, 0, 0}, ~0u, 0, 0, false},
        {"spherical 0 is unlimited", plain, {0, 0, -900}, ~0u, kLayerCullSpherical, 0, true},
        {"spherical centre at 50", plain, {30, 0, -40}, ~0u, kLayerCullSpherical, 50, true},
        {"spherical centre at 50.001", plain, {0, 0, -50.001f}, ~0u, kLayerCullSpherical, 50, false},
        {"planar inside", plain, {0, 0, -49}, ~0u, kLayerCullPlanar, 50, true},
        {"planar beyond", plain, {0, 0, -52}, ~0u, kLayerCullPlanar, 50, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SceneCullSetup setup = OpenSetup();
        setup.cullingMask = c.mask;
        setup.layerCullMode = c.mode;
        // Layer 3 is the layer of every node above; a limit written to another slot would have no
        // effect.
        setup.layerCullDistances[3] = c.distance;
        setup.lodMasks = lodMasks;
        // A box reaching 1.5 closer than its centre: spherical tests use the centre.
        EXPECT_EQ(IsSceneNodeVisible(c.node, AABB(c.center, Vector3f(1.5f, 1.5f, 1.5f)), setup), c.visible);
    }
}

TEST(SceneCulling, FrustumCullKeepsOrderAndHonoursExtraPlanes)
{
    PlainRenderer renderer;
    std::vector<SceneNode> nodes(5);
    for (SceneNode& node : nodes)
        node.renderer = &renderer;
    // Node 3 lies well inside the planes, so its absence from the results comes from the pending
    // removal alone.
    nodes[3].pendingRemoval = true;
    // With a half size of 1, node 1 gives -200 + 100 + 1 = -99 and is out, while node 4 gives -101
    // + 100 + 1 = 0 and is kept.
    const std::vector<AABB> bounds = {
        {{0, 0, 0}, {1, 1, 1}}, {{200, 0, 0}, {1, 1, 1}}, {{0, 10, 0}, {1, 1, 1}}, {{5, 0, 0}, {1, 1, 1}},
        {{101, 0, 0}, {1, 1, 1}}, // touches the right plane from behind: inside
    };
    struct Case
    {
        const char* name;
        int planeCount;
        std::vector<int> visible;
    };
    // The extra plane removes node 2: -10 + 5 + 1 = -4. The remaining indices stay in ascending
    // order.
    const Case cases[] = {{"six planes", 6, {0, 2, 4}}, {"a seventh plane y <= 5", 7, {0, 4}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SceneCullSetup setup = OpenSetup();
        // Written in both cases; planeCount alone decides whether it is used.
        setup.planes[6] = Plane{{0, -1, 0}, 5.0f};
        setup.planeCount = c.planeCount;
        setup.lists[1] = {bounds.data(), nodes.data(), int(nodes.size())};
        std::vector<int> storage[kSceneCullListCount];
        IndexList output[kSceneCullListCount];
        for (int l = 0; l < kSceneCullListCount; ++l)
        {
            // The output lists do not own memory. Each points into storage sized for the worst
            // case, every node visible, and starts with size 0.
            storage[l].resize(size_t(setup.lists[l].count));
            output[l] = {storage[l].data(), 0, setup.lists[l].count};
        }
        CullSceneFrustum(setup, output);
        EXPECT_EQ(std::vector<int>(output[1].indices, output[1].indices + output[1].size), c.visible);
        // List 0 had no nodes, so the results of list 1 must not spill into it.
        EXPECT_EQ(output[0].size, 0);
    }
}
