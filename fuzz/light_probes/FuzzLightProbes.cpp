// Light probes from outside bytes: a stored LightProbes asset is read,
// awakened (which refuses tessellations whose indices leave their arrays)
// and looked up at points inside, on and far outside the probe cloud, from
// every starting cell. Nothing may read outside the asset's arrays.
//
// Input: the stored asset, then nothing else.
#include "fuzz/FuzzProcess.h"

#include "runtime/render/lights/LightProbes.h"
#include "runtime/serialize/ObjectMemoryCopy.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
LightProbes* NewProbes()
{
    return static_cast<LightProbes*>(Object::CreateByClassID(kClassLightProbes, 0, kMemResource, kCreateObjectDefault));
}

// A unit tetrahedron of probes, its inner cell and a hull cell per face
// (quadratic or cubic by the flag).
LightProbes* NewSeedProbes(bool cubic)
{
    std::vector<Vector3f> positions{Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, 0)};
    std::vector<LightProbeCoefficients> coefficients(4);
    for (int p = 0; p < 4; ++p)
        for (int j = 0; j < kLightProbeCoefficientCount; ++j)
            coefficients[size_t(p)].sh[j] = float(p + j) * 0.1f;
    const float s = 1.0f / std::sqrt(3.0f);
    std::vector<Vector3f> rays(4, Vector3f(s, s, s));
    std::vector<Tetrahedron> cells;
    Tetrahedron inner;
    for (int k = 0; k < 4; ++k)
    {
        inner.indices[k] = k;
        inner.neighbors[k] = k + 1;
    }
    for (int k = 0; k < 3; ++k)
        inner.matrix.Get(k, k) = 1.0f;
    cells.push_back(inner);
    static const int kFaces[4][3] = {{1, 2, 3}, {0, 3, 2}, {0, 1, 3}, {0, 2, 1}};
    for (int face = 0; face < 4; ++face)
    {
        Tetrahedron hull;
        for (int k = 0; k < 3; ++k)
            hull.indices[k] = kFaces[face][k];
        hull.indices[3] = cubic ? -1 : -2;
        hull.neighbors[0] = hull.neighbors[1] = hull.neighbors[2] = 1 + (face + 1) % 4;
        hull.neighbors[3] = 0;
        hull.matrix.Get(0, 3) = cubic ? -6.0f : 0.0f;
        hull.matrix.Get(1, 3) = cubic ? 11.0f : 1.0f;
        for (int c = 0; c < 3; ++c)
            hull.matrix.Get(2, c) = -s;
        hull.matrix.Get(2, 3) = s;
        cells.push_back(hull);
    }
    LightProbes* probes = NewProbes();
    probes->SetData(positions, coefficients, cells, rays);
    return probes;
}
} // namespace

void WriteFuzzSeeds()
{
    for (bool cubic : {false, true})
    {
        LightProbes* probes = NewSeedProbes(cubic);
        DynamicArray<UInt8> bytes(kMemTempAlloc);
        WriteObjectToMemory(*probes, bytes, 0);
        FuzzSeeds::Add(cubic ? "cubic-hull" : "quadratic-hull",
                       std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        DestroyObjectNoChecks(probes);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LightProbes* probes = NewProbes();
    DynamicArray<UInt8> bytes(kMemTempAlloc);
    bytes.assign(data, data + size);
    ReadObjectFromMemory(*probes, bytes, 0);
    probes->AwakeAfterLoad(kDidLoadFromDisk);
    const Vector3f points[] = {Vector3f(0.1f, 0.2f, 0.3f), Vector3f(2, 2, 2), Vector3f(-5, 0.5f, 0),
                               Vector3f(0, 0, 0), Vector3f(1e30f, -1e30f, 0), Vector3f(NAN, 0, 0)};
    float sh[kLightProbeCoefficientCount];
    for (const Vector3f& p : points)
        for (int start = -1; start <= std::min(probes->GetTetrahedronCount(), 8); ++start)
        {
            int index = start;
            probes->GetInterpolatedLightProbe(p, nullptr, sh, index);
        }
    std::vector<float> coefficients(size_t(probes->GetProbeCount()) * kLightProbeCoefficientCount, 1.0f);
    probes->SetCoefficients(coefficients.data(), int(coefficients.size()));
    DestroyObjectNoChecks(probes);
    return 0;
}
