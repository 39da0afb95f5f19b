// Shadow casters: the cull planes built from the camera frustum and the light,
// the per-light filters and the draw lists collected from material slots.
#include "runtime/render/tests/RenderLoopFixture.h"

#include "runtime/render/SceneCulling.h"
#include "runtime/render/ViewportHelpers.h"
#include "runtime/render/shadows/ShadowCasterCulling.h"
#include "runtime/render/shadows/ShadowCullData.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The caster shader has the shadow pass behind a forward pass, so it must be found by its tag and
// not by position. The other shader has only the forward pass.
const char kCasterShader[] = "Shader \"T/Caster\" { SubShader {"
                             " Pass { Tags { \"LightMode\" = \"ForwardBase\" } " QT_PASS_A " }"
                             " Pass { Tags { \"LightMode\" = \"ShadowCaster\" } " QT_PASS_B " } } }";
const char kNoCasterShader[] =
    "Shader \"T/NoCaster\" { SubShader { Pass { Tags { \"LightMode\" = \"ForwardBase\" } " QT_PASS_A " } } }";

// A camera at the origin looking down -z, near 1, far 10.
struct TestFrustum
{
    Plane planes[6];
    Matrix4x4f inverse;
    TestFrustum()
    {
        // No view matrix takes part: the camera sits at the origin without rotation, so planes and
        // inverse are already in world space.
        Matrix4x4f projection;
        projection.SetPerspective(60.0f, 1.0f, 1.0f, 10.0f);
        ExtractFrustumPlanesFromMatrix(projection, planes);
        Matrix4x4f::InvertGeneral(projection, inverse);
    }
};

// Runs the builder for a camera at the origin with no plane skipped. The light vector is a
// position for a point light and a direction for a directional one.
ShadowCasterPlanes BuildPlanes(const TestFrustum& f, int lightType, const Vector3f& lightVector)
{
    ShadowCasterPlanes out;
    const bool skip[6] = {};
    BuildShadowCasterCullPlanes(f.planes, f.inverse, Vector3f(0, 0, 0), 1.0f, 1.0f, lightType, lightVector, out,
                                skip);
    return out;
}

// The light is in front of all six planes, so none can be dropped and no silhouette plane is
// added. The planes come out unchanged and in the same order.
TEST(ShadowCasterPlanes, APointLightInsideKeepsTheSixFrustumPlanesOnly)
{
    const TestFrustum f;
    const ShadowCasterPlanes out = BuildPlanes(f, kLightPoint, Vector3f(0, 0, -5));
    ASSERT_EQ(out.count, 6);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(out.planes[i].normal, f.planes[i].normal) << i;
        EXPECT_EQ(out.planes[i].distance, f.planes[i].distance) << i;
    }
}

// A light slightly behind a plane counts as touching it: at 0.005 the plane stays, at 0.02 it is
// dropped.
TEST(ShadowCasterPlanes, ALightJustOutsideAPlaneKeepsItShiftedOntoTheLight)
{
    const TestFrustum f;
    const Plane& left = f.planes[0];
    const struct
    {
        float outside;
        bool kept;
    } cases[] = {{0.005f, true}, {0.02f, false}};
    for (const auto& c : cases)
    {
        const Vector3f inside(0, 0, -5);
        // Moves a point inside the frustum back along the unit normal by its own distance plus the
        // wanted amount, which leaves the light at a signed distance of exactly -outside.
        const Vector3f light = inside - left.normal * (PlaneDistance(left, inside) + c.outside);
        const ShadowCasterPlanes out = BuildPlanes(f, kLightPoint, light);
        bool found = false;
        for (int i = 0; i < out.count; ++i)
            if (out.planes[i].normal == left.normal)
            {
                found = true;
                EXPECT_NEAR(PlaneDistance(out.planes[i], light), 0.0f, 1e-5f) << c.outside;
            }
        EXPECT_EQ(found, c.kept) << c.outside;
    }
}

// Sweeps 200 directions, with the two angles advancing at different rates to spread them over the
// sphere. The bound matters because the planes go into a fixed-size array.
TEST(ShadowCasterPlanes, NeverMoreThanTen)
{
    const TestFrustum f;
    for (int i = 0; i < 200; ++i)
    {
        const float a = float(i) * 0.37f, b = float(i) * 0.11f;
        // Unit length by construction: cos²a·cos²b + sin²a·cos²b + sin²b = 1.
        const Vector3f direction(std::cos(a) * std::cos(b), std::sin(b), std::sin(a) * std::cos(b));
        EXPECT_LE(BuildPlanes(f, kLightDirectional, direction).count, kMaxShadowCasterPlanes) << i;
        // At 20 units the light is outside the frustum, whose far corners are about 12.9 from the
        // origin.
        EXPECT_LE(BuildPlanes(f, kLightSpot, direction * 20.0f).count, kMaxShadowCasterPlanes) << i;
    }
}

// A silhouette plane is spanned by a frustum edge and the light direction. When the two are
// parallel they span no plane, and the function has to return false instead of producing a
// degenerate normal.
TEST(ShadowCasterPlanes, ADirectionalLightAlongAnEdgeMakesNoSilhouette)
{
    const TestFrustum f;
    // The edge shared by the left and bottom planes runs from the camera
    // through the clip corner (-1, -1).
    Vector3f corners[8];
    FrustumCornersFromInverseMatrix(f.inverse, corners);
    // Corners 0 and 4 are the near and far ends of the same edge.
    Vector3f edge = corners[4] - corners[0];
    edge = edge / Magnitude(edge);
    const struct
    {
        Vector3f light;
        bool plane;
    } cases[] = {{edge, false}, {Vector3f(0, 1, 0), true}};
    for (const auto& c : cases)
    {
        Plane plane;
        EXPECT_EQ(MakeShadowSilhouettePlane(f.planes, f.inverse, Vector3f(0, 0, 0), 1.0f, 1.0f, 0, 2, 5,
                                            kLightDirectional, c.light, plane),
                  c.plane);
    }
}

class ShadowCasterTest : public RenderLoopTest
{
protected:
    // Nodes and bounds of the renderers as one scene entry list.
    void SetEntries(const std::vector<TestRenderer*>& renderers)
    {
        // Starts from empty lists, so a second call replaces the entries. The index of a renderer
        // in the argument is its node index in the cull lists.
        m_Nodes.clear();
        m_Bounds.clear();
        for (TestRenderer* renderer : renderers)
        {
            AABB box;
            renderer->GetWorldAABB(box);
            SceneNode node;
            node.renderer = renderer;
            node.layer = 0;
            m_Nodes.push_back(node);
            m_Bounds.push_back(box);
        }
        // Set after the loop, because adding to the vectors may move their storage. The setup
        // keeps bare pointers, so any later change to either vector needs another SetEntries call.
        m_Setup.lists[0] = {m_Bounds.data(), m_Nodes.data(), int(m_Nodes.size())};
        m_Data.sceneCullSetup = &m_Setup;
    }

    std::vector<SceneNode> m_Nodes;
    std::vector<AABB> m_Bounds;
    // Points into the two vectors above, and m_Data points at it in turn, so none of the four can
    // be replaced alone.
    SceneCullSetup m_Setup;
    ShadowCullData m_Data;
};

// Each row changes little from the passing first one, so a failure names the rule that broke. The
// filter is called directly, without collecting draws.
TEST_F(ShadowCasterTest, FiltersByCastingLightmapLayerAndDistance)
{
    TestRenderer* renderer = NewRenderer("r", Vector3f(0, 0, -5), false);
    AABB box;
    renderer->GetWorldAABB(box);
    struct Case
    {
        const char* name;
        bool cast;
        int lightmap;
        bool skipLightmapped;
        int layer;
        uint32_t mask;
        float distance;
        bool spherical;
        bool passes;
    };
    // The camera looks down -z: in front of the plane at distance t is z >= -t.
    const Case cases[] = {
        {"casting", true, -1, false, 0, 1u, 0.0f, false, true},
        {"casting off", false, -1, false, 0, 1u, 0.0f, false, false},
        {"lightmapped, skipped", true, 3, true, 0, 1u, 0.0f, false, false},
        {"lightmapped, kept", true, 3, false, 0, 1u, 0.0f, false, true},
        {"layer outside the mask", true, -1, false, 1, 1u, 0.0f, false, false},
        {"layer 32", true, -1, false, 32, 0xFFFFFFFFu, 0.0f, false, false},
        {"distance 0 is unlimited", true, -1, false, 0, 1u, 0.0f, false, true},
        {"planar, reaches", true, -1, false, 0, 1u, 4.6f, false, true},
        {"planar, beyond", true, -1, false, 0, 1u, 4.4f, false, false},
        {"spherical, inside", true, -1, false, 0, 1u, 5.1f, true, true},
        {"spherical, outside", true, -1, false, 0, 1u, 4.9f, true, false},
    };
    for (const Case& c : cases)
    {
        renderer->SetCastShadows(c.cast);
        renderer->SetLightmapIndex(c.lightmap);
        // Fresh for each case, so that a layer distance from one row cannot leak into the next.
        ShadowCullData data;
        data.shadowCullPlanes[5] = Plane{Vector3f(0, 0, 1), 0.0f};
        data.farPlaneOffset = 0.0f;
        data.layerCullSpherical = c.spherical;
        // The distances have one entry per layer, 0 to 31. Layer 32 has no entry, and no bit in a
        // 32-bit mask either, which is why it fails even with all bits set.
        if (c.layer < 32)
            data.layerCullDistances[c.layer] = c.distance;
        SceneNode node;
        node.renderer = renderer;
        node.layer = c.layer;
        const ShadowCasterFilter filter{&data, c.skipLightmapped, c.mask};
        EXPECT_EQ(PassesShadowCasterFilters(filter, node, box), c.passes) << c.name;
    }
}

// A slot gives a draw only if it holds a material with a shadow caster pass, and a renderer
// without any such slot gives no item. Casters outside the camera's view are still collected,
// since their shadows may fall into it, but they do not enlarge the bounds.
TEST_F(ShadowCasterTest, CollectsOneDrawPerCasterSlotAndGrowsBoundsBySeenCasters)
{
    Qorta::Material* caster = NewMaterial(kCasterShader);
    Qorta::Material* plain = NewMaterial(kNoCasterShader);
    TestRenderer* missing = NewDrawable("missing", Vector3f(0, 0, 0), {nullptr});
    TestRenderer* noPass = NewDrawable("noPass", Vector3f(0, 0, 0), {plain});
    TestRenderer* seen = NewDrawable("seen", Vector3f(0, 0, 0), {caster, plain, caster});
    TestRenderer* unseen = NewDrawable("unseen", Vector3f(10, 0, 0), {caster});
    SetEntries({missing, noPass, seen, unseen});
    // The camera sees the box from -2 to 2 on every axis.
    const Plane box[6] = {{Vector3f(1, 0, 0), 2},  {Vector3f(-1, 0, 0), 2}, {Vector3f(0, 1, 0), 2},
                          {Vector3f(0, -1, 0), 2}, {Vector3f(0, 0, 1), 2},  {Vector3f(0, 0, -1), 2}};
    std::copy(box, box + 6, m_Data.cameraCullPlanes);
    // All four entries are handed over as survivors of the cull, so whatever goes missing was
    // rejected by the collection itself.
    int indices[4] = {0, 1, 2, 3};
    IndexList lists[5];
    lists[0] = {indices, 4, 4};
    Light* sun = NewLight("Sun", kLightDirectional);
    MinMaxAABB bounds;
    ShadowCasterItems items;
    ShadowCasterDraws draws;
    CollectShadowCasters(*sun, m_Data, lists, bounds, items, draws);

    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].node->renderer, seen);
    // An item holds a half-open range into the shared draw list: here two draws for three slots,
    // as the middle slot has no caster pass.
    EXPECT_EQ(items[0].endDraw - items[0].firstDraw, 2);
    EXPECT_EQ(items[1].node->renderer, unseen);
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].subsetIndex, 0);
    // The draw keeps the index of its slot, not its position among the draws, so the skipped slot
    // 1 leaves a gap.
    EXPECT_EQ(draws[1].subsetIndex, 2);
    // The box of "seen" alone. "unseen" at x = 10 fails the plane x <= 2 (-10 + 2 + 0.5 < 0); had
    // it counted, the maximum would be 10.5 on x.
    EXPECT_EQ(bounds.m_Min, Vector3f(-0.5f, -0.5f, -0.5f));
    EXPECT_EQ(bounds.m_Max, Vector3f(0.5f, 0.5f, 0.5f));
}
} // namespace
