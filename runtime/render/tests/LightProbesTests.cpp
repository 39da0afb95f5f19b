// LightProbes: inner and hull weights, the hull equations, the walk and
// blend through an asset written by the engine's own write pass, the
// coefficient setter and the refusal of malformed stored indices.
#include "runtime/render/tests/LightFixture.h"

#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/serialize/ObjectMemoryCopy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Four probes on the corners of a unit tetrahedron, the inner cell and one
// hull cell per face; only the cell across the face x + y + z = 1 carries a
// real hull equation (rays along (1, 1, 1)/√3, quadratic with a = 0, b = 1).
struct ProbeAsset
{
    std::vector<Vector3f> positions{Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, 0)};
    std::vector<LightProbeCoefficients> coefficients;
    std::vector<Tetrahedron> tetrahedra;
    std::vector<Vector3f> hullRays;

    ProbeAsset()
    {
        coefficients.resize(4);
        for (int p = 0; p < 4; ++p)
            for (int j = 0; j < 27; ++j)
                coefficients[size_t(p)].sh[j] = float(p + 1) * (j == 0 ? 1.0f : 0.01f);
        const float s = 1.0f / std::sqrt(3.0f);
        hullRays.assign(4, Vector3f(s, s, s));
        Tetrahedron inner;
        for (int k = 0; k < 4; ++k)
        {
            inner.indices[k] = k;
            inner.neighbors[k] = k + 1;
        }
        for (int k = 0; k < 3; ++k)
            inner.matrix.Get(k, k) = 1.0f;
        tetrahedra.push_back(inner);
        for (int face = 0; face < 4; ++face)
        {
            Tetrahedron hull;
            hull.indices[0] = 0, hull.indices[1] = 2, hull.indices[2] = 1, hull.indices[3] = -2;
            hull.neighbors[0] = hull.neighbors[1] = hull.neighbors[2] = 1 + (face + 1) % 4;
            hull.neighbors[3] = 0;
            hull.matrix.Get(1, 3) = 1.0f; // b = 1
            for (int c = 0; c < 3; ++c)
                hull.matrix.Get(2, c) = -s; // c = -(x + y + z - 1)/√3
            hull.matrix.Get(2, 3) = s;
            tetrahedra.push_back(hull);
        }
    }
};

LightProbes* NewProbes()
{
    return static_cast<LightProbes*>(Object::CreateByClassID(kClassLightProbes, 0, kMemResource, kCreateObjectDefault));
}

// The asset as written by the engine's write pass and read into a new object, as a load does.
LightProbes* StoreAndLoad(const ProbeAsset& asset)
{
    LightProbes* source = NewProbes();
    source->SetData(asset.positions, asset.coefficients, asset.tetrahedra, asset.hullRays, false);
    DynamicArray<UInt8> written;
    WriteObjectToMemory(*source, written, 0);
    LightProbes* loaded = NewProbes();
    ReadObjectFromMemory(*loaded, written, 0);
    return loaded;
}

TEST_F(LightTest, InnerTetrahedronWeightsAreTheBarycentricCoordinates)
{
    ProbeAsset asset;
    LightProbes* probes = NewProbes();
    probes->SetData(asset.positions, asset.coefficients, asset.tetrahedra, asset.hullRays);
    ASSERT_EQ(probes->GetTetrahedronCount(), 5);
    float w[4];
    probes->TetrahedronCoordinates(Vector3f(0.1f, 0.2f, 0.3f), probes->GetTetrahedra()[0], w);
    EXPECT_NEAR(w[0], 0.1f, 1e-6);
    EXPECT_NEAR(w[1], 0.2f, 1e-6);
    EXPECT_NEAR(w[2], 0.3f, 1e-6);
    EXPECT_NEAR(w[3], 0.4f, 1e-6);
}

TEST_F(LightTest, HullEquations)
{
    const struct
    {
        bool cubic;
        float a, b, c, t;
    } cases[] = {
        {true, -6, 11, -6, 3}, {true, 0, 1, -2, 1},   {true, 0, 0, 0, 0}, // 0/0: not finite, counts as 0
        {false, 1, -3, 2, 2},  {false, 0, 2, -4, 2},  {false, 1, 0, 1, 0},
    };
    for (const auto& c : cases)
    {
        const float t = c.cubic ? SolveHullCubic(c.a, c.b, c.c) : SolveHullQuadratic(c.a, c.b, c.c);
        EXPECT_NEAR(t, c.t, 1e-4) << c.cubic << " " << c.a << " " << c.b << " " << c.c;
    }
}

TEST_F(LightTest, StoredProbesBlendInsideAndWalkIntoTheHull)
{
    LightProbes* probes = StoreAndLoad(ProbeAsset());
    probes->AwakeAfterLoad(0);
    ASSERT_EQ(probes->GetTetrahedronCount(), 5);
    float sh[27];
    int index = -1;
    probes->GetInterpolatedLightProbe(Vector3f(0.1f, 0.2f, 0.3f), nullptr, sh, index);
    EXPECT_EQ(index, 0);
    EXPECT_NEAR(sh[0], 0.1f * 1 + 0.2f * 2 + 0.3f * 3 + 0.4f * 4, 1e-5);
    // (2, 2, 2) lies beyond the face x + y + z = 1: the centroid of the hull
    // triangle of probes 0, 2, 1 there, so each weighs a third.
    index = -1;
    probes->GetInterpolatedLightProbe(Vector3f(2, 2, 2), nullptr, sh, index);
    EXPECT_EQ(index, 4);
    EXPECT_NEAR(sh[0], (1.0f + 3.0f + 2.0f) / 3.0f, 1e-4);
}

TEST_F(LightTest, MalformedStoredIndicesLoadWithoutTetrahedra)
{
    const struct
    {
        const char* name;
        void (*spoil)(ProbeAsset&);
    } cases[] = {
        {"corner beyond the probes", [](ProbeAsset& a) { a.tetrahedra[0].indices[2] = 7; }},
        {"negative inner corner", [](ProbeAsset& a) { a.tetrahedra[2].indices[1] = -1; }},
        {"neighbour beyond the cells", [](ProbeAsset& a) { a.tetrahedra[3].neighbors[0] = 5; }},
        {"coefficients short of the probes", [](ProbeAsset& a) { a.coefficients.pop_back(); }},
        {"hull rays short of the probes", [](ProbeAsset& a) { a.hullRays.pop_back(); }},
    };
    for (const auto& c : cases)
    {
        ProbeAsset asset;
        c.spoil(asset);
        LightProbes* loaded = StoreAndLoad(asset);
        EXPECT_EQ(loaded->GetTetrahedronCount(), 5) << c.name;
        const std::string out = Output([&] { loaded->AwakeAfterLoad(0); });
        EXPECT_EQ(loaded->GetTetrahedronCount(), 0) << c.name;
        EXPECT_NE(out.find("Light probe data is malformed"), std::string::npos) << c.name << out;
        float sh[27];
        int index = 3;
        loaded->GetInterpolatedLightProbe(Vector3f(0.1f, 0.1f, 0.1f), nullptr, sh, index);
        EXPECT_EQ(index, -1) << c.name;
        EXPECT_EQ(sh[0], 0.0f) << c.name;
    }
}

TEST_F(LightTest, CoefficientCountMustMatchTheProbes)
{
    LightProbes* probes = NewProbes();
    std::vector<Vector3f> positions(10);
    std::vector<LightProbeCoefficients> coefficients(10);
    probes->SetData(positions, coefficients, {}, positions);
    std::vector<float> data(269, 1.0f);
    const std::string out = Output([&] { probes->SetCoefficients(data.data(), 269); });
    EXPECT_NE(out.find("Number of coefficient sets (9) has to be equal to current light probe count (10)."),
              std::string::npos)
        << out;
    EXPECT_EQ(probes->GetCoefficients()[0].sh[0], 0.0f);
    data.resize(270, 1.0f);
    probes->SetCoefficients(data.data(), 270);
    EXPECT_EQ(probes->GetCoefficients()[9].sh[26], 1.0f);
}
} // namespace
