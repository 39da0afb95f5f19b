// LightProbes: the scene's baked light probes, their spherical-harmonics
// lighting and a tetrahedral tessellation whose outer faces extend to
// infinity along per-probe hull rays. A lookup walks from the cell found last
// time to the one holding the point and blends its corners' coefficients.
#pragma once

#include "runtime/core/math/Vector3f.h"
#include "runtime/scene/object/NamedObject.h"
#include "runtime/scene/transfer/TransferPasses.h"
#include "runtime/transfer/MathTransfer.h"

#include <cstdint>
#include <vector>

class Renderer;

enum : ClassID
{
    kClassLightProbes = 197,
};

constexpr int kLightProbeCoefficientCount = 27;

// Nine coefficients per channel, interleaved: element 3·i + c.
struct LightProbeCoefficients
{
    float sh[kLightProbeCoefficientCount] = {};

    static const char* GetTypeString() { return "LightmapData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[kLightProbeCoefficientCount] = {
            "sh[0]",  "sh[1]",  "sh[2]",  "sh[3]",  "sh[4]",  "sh[5]",  "sh[6]",  "sh[7]",  "sh[8]",
            "sh[9]",  "sh[10]", "sh[11]", "sh[12]", "sh[13]", "sh[14]", "sh[15]", "sh[16]", "sh[17]",
            "sh[18]", "sh[19]", "sh[20]", "sh[21]", "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]"};
        for (int i = 0; i < kLightProbeCoefficientCount; ++i)
            transfer.Transfer(sh[i], kNames[i]);
    }
};

// 3 rows, 4 columns, column-major in memory (element (r, c) at 3·c + r),
// stored row by row as "e00" .. "e23".
struct Matrix3x4f
{
    float m_Data[12] = {};
    float& Get(int row, int column) { return m_Data[3 * column + row]; }
    float Get(int row, int column) const { return m_Data[3 * column + row]; }

    static const char* GetTypeString() { return "Matrix3x4f"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[12] = {"e00", "e01", "e02", "e03", "e10", "e11",
                                               "e12", "e13", "e20", "e21", "e22", "e23"};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                transfer.Transfer(Get(r, c), kNames[4 * r + c]);
    }
};

struct Tetrahedron
{
    // indices[3] < 0: an open hull cell of three probes, -1 cubic, other negatives quadratic.
    int32_t indices[4] = {0, 0, 0, 0};
    int32_t neighbors[4] = {-1, -1, -1, -1};
    Matrix3x4f matrix;

    static const char* GetTypeString() { return "Tetrahedron"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kIndices[4] = {"indices[0]", "indices[1]", "indices[2]", "indices[3]"};
        static const char* const kNeighbors[4] = {"neighbors[0]", "neighbors[1]", "neighbors[2]", "neighbors[3]"};
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(indices[i], kIndices[i]);
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(neighbors[i], kNeighbors[i]);
        transfer.Transfer(matrix, "matrix");
    }
};

class LightProbes : public NamedObject
{
public:
    LightProbes(MemoryLabel label, int creationMode);
    ~LightProbes() override;

    int DynamicClassID() const override { return kClassLightProbes; }
    // Checks the stored indices and array sizes (see ValidateTessellation).
    void AwakeAfterLoad(int mode) override;

    QORTA_DECLARE_OBJECT_SERIALIZE(LightProbes)

    static const char* GetClassStringStatic() { return "LightProbes"; }
    static void RegisterClass();
    static Object* Factory(MemoryLabel label, int creationMode);

    int GetProbeCount() const { return int(m_BakedPositions.size()); }
    int GetTetrahedronCount() const { return int(m_Tetrahedra.size()); }
    const std::vector<Vector3f>& GetPositions() const { return m_BakedPositions; }
    const std::vector<LightProbeCoefficients>& GetCoefficients() const { return m_BakedCoefficients; }
    const std::vector<Tetrahedron>& GetTetrahedra() const { return m_Tetrahedra; }

    // Replaces the whole asset; ValidateTessellation runs unless told not to
    // (writers of test data that must reach a file as given).
    void SetData(std::vector<Vector3f> positions, std::vector<LightProbeCoefficients> coefficients,
                 std::vector<Tetrahedron> tetrahedra, std::vector<Vector3f> hullRays, bool validate = true);
    // Logs and changes nothing unless count is 27 × the probe count.
    void SetCoefficients(const float* data, int count);

    // The 27 interpolated coefficients at the position; index in/out is the
    // cell to start from (the renderer's last one when out of range).
    void GetInterpolatedLightProbe(const Vector3f& position, Renderer* renderer, float* coefficients,
                                   int& tetrahedronIndex) const;
    void FindTetrahedron(const Vector3f& position, int& index, float weights[4]) const;
    void TetrahedronCoordinates(const Vector3f& position, const Tetrahedron& cell, float weights[4]) const;

    // Stored indices name probes and cells of other arrays: an asset whose
    // indices leave them, or whose coefficient or hull-ray count is not its
    // probe count, keeps no tetrahedra (lookups give zero lighting) and logs.
    bool ValidateTessellation();

private:
    std::vector<Vector3f> m_BakedPositions;
    std::vector<LightProbeCoefficients> m_BakedCoefficients;
    std::vector<Tetrahedron> m_Tetrahedra;
    std::vector<Vector3f> m_HullRays;
};

// The hull parameter t of a cell: the largest real root of t³ + a t² + b t + c
// (cubic) or the root of a t² + b t + c (quadratic); a non-finite result is 0.
float SolveHullCubic(float a, float b, float c);
float SolveHullQuadratic(float a, float b, float c);

// The asset of the current lightmap settings, or null.
LightProbes* GetCurrentLightProbes();
LightProbes* AsLightProbes(Object* object);
void RegisterClass_LightProbes();

template<class TransferFunction>
void LightProbes::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_BakedPositions, "bakedPositions", kMetaFlag1);
    transfer.Transfer(m_BakedCoefficients, "bakedCoefficients");
    transfer.Transfer(m_Tetrahedra, "tetrahedra", kMetaFlag1);
    transfer.Transfer(m_HullRays, "hullRays", kMetaFlag1);
}
