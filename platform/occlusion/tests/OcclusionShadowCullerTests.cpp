// The occlusion layer's shadow-caster culler: casters hidden from the camera
// that can throw a shadow into a reached cell are kept, ones that cannot are
// dropped, and a culler is refused where the camera's query gives nothing to
// go on.
#include "platform/occlusion/OcclusionKit.h"
#include "platform/occlusion/OcclusionShadowCuller.h"
#include "testing/OcclusionDataWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
// Three cells along x: A [0,10], B [10,20], C [20,30]; portal A-B open, B-C
// closed; object i sits in cell i. The camera stands in A: A and B are reached.
struct CameraInA
{
    CameraInA()
    {
        OcclusionDataWriter w;
        for (uint32_t i = 0; i < 3; ++i)
        {
            const float x = 10.0f * float(i);
            w.cells.push_back({{{x, 0, 0}, {x + 10, 10, 10}}, {i}});
            w.objects.push_back({100 + i, {{x + 4, 4, 4}, {x + 6, 6, 6}}});
        }
        w.portals.push_back({3, 0, 1, {{10, 2, 2}, {10, 8, 8}}});
        w.portals.push_back({4, 1, 2, {{20, 2, 2}, {20, 8, 8}}});
        const std::string bytes = w.Build();
        data = OcclusionLoadData(bytes.data(), bytes.size());
        block.resize(kOcclusionQueryBlockSize);
        query = OcclusionCreateQuery(block.data(), block.size(), data);
        bits.assign(OcclusionPortalBitsSize(data), 0x1);
        OcclusionBindPortalBits(query, bits.data());
        frustum = Frustum(1000.0f);
        staticVisible.resize(8);
        visibility.staticIndices = staticVisible.data();
        visibility.staticCapacity = 8;
    }
    ~CameraInA()
    {
        OcclusionDestroyQuery(query);
        OcclusionReleaseData(data);
    }
    static OcclusionFrustum Frustum(float maxX)
    {
        float planes[6][4] = {{1, 0, 0, 1000}, {-1, 0, 0, maxX}, {0, 1, 0, 1000},
                              {0, -1, 0, 1000}, {0, 0, 1, 1000}, {0, 0, -1, 1000}};
        OcclusionFrustum frustum;
        OcclusionFrustumInit(frustum, planes);
        return frustum;
    }
    int Look(float eyeX)
    {
        const float eye[3] = {eyeX, 5, 5};
        OcclusionFrustumSetEye(frustum, eye);
        return OcclusionQueryPortalVisibility(query, 2, frustum, visibility);
    }

    OcclusionData* data;
    std::vector<uint8_t> block;
    OcclusionQuery* query;
    std::vector<uint8_t> bits;
    OcclusionFrustum frustum;
    std::vector<int> staticVisible;
    OcclusionVisibility visibility;
};

struct AlignedArea
{
    AlignedArea() : bytes(static_cast<uint8_t*>(std::aligned_alloc(16, 40976))) {}
    ~AlignedArea() { std::free(bytes); }
    uint8_t* bytes;
};

// Dynamic boxes: 0 in C, 1 outside every cell (x 50), 2 in C but seen by the
// camera, 3 in A, 4 in C and very tall (its centre lies in C's height).
const float kBoxes[5][6] = {{24, 4, 4, 26, 6, 6}, {50, 4, 4, 51, 5, 5},      {22, 4, 4, 23, 5, 5},
                            {4, 4, 4, 5, 5, 5},    {25, 4, -3000, 26, 6, 3000}};
const int kSeen[] = {2};
} // namespace

TEST(OcclusionShadowCuller, CastersThatCanShadowReachedCells)
{
    CameraInA camera;
    ASSERT_EQ(camera.Look(5), kOcclusionQueryOK);
    struct Case
    {
        const char* name;
        OcclusionLight light;
        float frustumMaxX;
        std::vector<int> statics;
        std::vector<int> dynamics;
    };
    const Case cases[] = {
        // Shadows fall towards -x: C's casters reach into B.
        {"light from +x", {{1, 0, 0}}, 1000, {0, 1, 2}, {0, 1, 2, 3, 4}},
        // Shadows fall towards +x: C's casters stay in C; the seen box and the
        // one outside every cell stay.
        {"light from -x", {{-1, 0, 0}}, 1000, {0, 1}, {1, 2, 3}},
        {"light from above", {{0, 1, 0}}, 1000, {0, 1}, {1, 2, 3}},
        {"light from +x, C outside the frustum", {{1, 0, 0}}, 21.5f, {0, 1}, {3}},
        // A light slanting from +x and above still sweeps C's casters into B.
        {"slanting light from +x", {{1, 1, 0}}, 1000, {0, 1, 2}, {0, 1, 2, 3, 4}},
        // Nearly from the side (z): the small casters of C pass beside B, the
        // tall one (z -3000 to 3000) travels about 500 before it reaches B,
        // far more than the cells' own size, and still shadows it.
        {"light from +x and nearly +z", {{1, 0, 100}}, 1000, {0, 1}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AlignedArea area;
        OcclusionShadowCuller* culler =
            OcclusionCreateShadowCuller(area.bytes, kOcclusionShadowCullerSize, camera.data, camera.visibility,
                                        c.light, &kBoxes[0][0], 5, kSeen, 1);
        ASSERT_NE(culler, nullptr);
        const OcclusionFrustum frustum = CameraInA::Frustum(c.frustumMaxX);
        std::vector<int> statics(8), dynamics(8);
        statics.resize(size_t(OcclusionQueryStaticShadowCasters(culler, frustum, statics.data(), 8)));
        dynamics.resize(size_t(OcclusionQueryDynamicShadowCasters(culler, frustum, dynamics.data(), 8)));
        EXPECT_EQ(statics, c.statics);
        EXPECT_EQ(dynamics, c.dynamics);
        // The capacity bounds what is written.
        int one[1] = {-1};
        EXPECT_EQ(OcclusionQueryDynamicShadowCasters(culler, frustum, one, 1), 1);
        OcclusionDestroyShadowCuller(culler);
    }
}

TEST(OcclusionShadowCuller, RefusedWithoutAUsableCameraQuery)
{
    CameraInA camera;
    AlignedArea area;
    const OcclusionLight light = {{1, 0, 0}};
    auto make = [&](void* where, size_t size, const OcclusionData* data, const OcclusionLight& l) {
        return OcclusionCreateShadowCuller(where, size, data, camera.visibility, l, &kBoxes[0][0], 5, kSeen, 1);
    };
    EXPECT_EQ(make(area.bytes, kOcclusionShadowCullerSize, camera.data, light), nullptr) << "no query run yet";
    ASSERT_EQ(camera.Look(-50), kOcclusionQueryUnusable);
    EXPECT_EQ(make(area.bytes, kOcclusionShadowCullerSize, camera.data, light), nullptr) << "eye in no cell";
    ASSERT_EQ(camera.Look(5), kOcclusionQueryOK);
    EXPECT_EQ(make(area.bytes, kOcclusionShadowCullerSize - 1, camera.data, light), nullptr) << "small area";
    EXPECT_EQ(make(area.bytes + 4, kOcclusionShadowCullerSize, camera.data, light), nullptr) << "misaligned";
    EXPECT_EQ(make(area.bytes, kOcclusionShadowCullerSize, nullptr, light), nullptr) << "no data";
    EXPECT_EQ(make(area.bytes, kOcclusionShadowCullerSize, camera.data, OcclusionLight{{0, 0, 0}}), nullptr)
        << "no direction";
    OcclusionShadowCuller* culler = make(area.bytes, kOcclusionShadowCullerSize, camera.data, light);
    EXPECT_NE(culler, nullptr);
    OcclusionDestroyShadowCuller(culler);
}
