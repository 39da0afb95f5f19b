// LightProbes: the tetrahedron walk, barycentric weights of inner cells and of
// open hull cells, the blend, and the check of the stored indices.
#include "runtime/render/lights/LightProbes.h"

#include "runtime/core/log/Log.h"
#include "runtime/gfx/LightmapSettings.h"
#include "runtime/render/Renderer.h"
#include "runtime/scene/object/ClassRegistry.h"

#include <cmath>

namespace
{
// Finds the baked lighting at a point inside a mesh of probe cells. A lookup starts at a
// remembered cell, computes the point's four weights there, crosses the face of the smallest
// weight while one is negative, and blends the corners' coefficients by the final weights. Hull
// cells have only three probes, so the root solvers first find the triangle through the point. The
// walk reads the arrays without bounds checks, so the indices have to be validated beforehand, on
// load or when the data is replaced.
const char kMalformedProbes[] = "Light probe data is malformed (a stored probe or cell index lies outside its array, "
                                "or the coefficient or hull ray count differs from the probe count); the light "
                                "probes are used without tetrahedra";

float Component(const Vector3f& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

// The z of the 2D cross product in the plane of axes i and j.
float Cross2(const Vector3f& a, const Vector3f& b, int i, int j)
{
    return Component(a, i) * Component(b, j) - Component(a, j) * Component(b, i);
}
} // namespace

// Substituting t = s - p removes the square term and leaves s³ + 3q s + 2r = 0; the sign of d = q³
// + r² then selects the formula. With a = b = 0 and c = -8, r is -4, d is 16 and u is 2, so t is
// 2.
float SolveHullCubic(float a, float b, float c)
{
    const double da = a, db = b, dc = c;
    const double p = da / 3.0;
    const double q = db / 3.0 - p * p;
    const double r = p * p * p - da * db / 6.0 + dc / 2.0;
    const double d = q * q * q + r * r;
    double t;
    if (d >= 0.0)
    {
        const double s = std::sqrt(d);
        // pow gives NaN for a negative base with a fractional exponent, so the cube root is taken
        // of the magnitude and the sign put back.
        const double u = s - r > 0.0 ? std::pow(s - r, 1.0 / 3.0) : -std::pow(r - s, 1.0 / 3.0);
        t = u - q / u - p;
    }
    else
    {
        // q is negative here, so mRoot is sqrt(-q) and the bracket below is 2 sqrt(-q). theta / 3
        // lies between 0 and 60 degrees, which picks the largest of the three roots: t³ - t gives
        // theta = 90 degrees and t = 1, not 0 or -1.
        const double m = std::sqrt(-(q * q * q));
        const double theta = std::acos(-r / m);
        const double mRoot = std::pow(m, 1.0 / 3.0);
        t = (mRoot - q / mRoot) * std::cos(theta / 3.0) - p;
    }
    return std::isfinite(t) ? float(t) : 0.0f;
}

float SolveHullQuadratic(float a, float b, float c)
{
    float t;
    // With a near zero the equation is solved as linear instead of dividing by 2a. A negative
    // discriminant, or a and b both near zero, gives 0. For 1, -3, 2 the discriminant is 1 and t
    // is 2.
    if (std::fabs(a) >= 1e-5f)
    {
        const float discriminant = b * b - 4.0f * a * c;
        t = discriminant >= 0.0f ? (-b + std::sqrt(discriminant)) / (2.0f * a) : 0.0f;
    }
    else
        t = std::fabs(b) > 1e-5f ? -c / b : 0.0f;
    return std::isfinite(t) ? t : 0.0f;
}

LightProbes::LightProbes(MemoryLabel label, int creationMode) : NamedObject(label, creationMode) {}

LightProbes::~LightProbes() = default;

LightProbes* AsLightProbes(Object* object)
{
    return object != nullptr && object->IsDerivedFrom(kClassLightProbes) ? static_cast<LightProbes*>(object) : nullptr;
}

Object* LightProbes::Factory(MemoryLabel label, int creationMode)
{
    return ProduceObject<LightProbes>(label, creationMode);
}

void LightProbes::AwakeAfterLoad(int mode)
{
    NamedObject::AwakeAfterLoad(mode);
    // Indices read from a file are checked here, before a lookup can use them as array positions.
    ValidateTessellation();
}

void LightProbes::SetData(std::vector<Vector3f> positions, std::vector<LightProbeCoefficients> coefficients,
                          std::vector<Tetrahedron> tetrahedra, std::vector<Vector3f> hullRays, bool validate)
{
    m_BakedPositions = std::move(positions);
    m_BakedCoefficients = std::move(coefficients);
    m_Tetrahedra = std::move(tetrahedra);
    m_HullRays = std::move(hullRays);
    // A caller that passes false takes over the duty of keeping the indices in range before any
    // lookup.
    if (validate)
        ValidateTessellation();
}

bool LightProbes::ValidateTessellation()
{
    // Without cells the array sizes are not compared, because a lookup returns before it reads the
    // other arrays.
    if (m_Tetrahedra.empty())
        return true;
    const int64_t probes = int64_t(m_BakedPositions.size());
    const int64_t cells = int64_t(m_Tetrahedra.size());
    bool valid = int64_t(m_BakedCoefficients.size()) == probes && int64_t(m_HullRays.size()) == probes;
    for (size_t i = 0; valid && i < m_Tetrahedra.size(); ++i)
    {
        const Tetrahedron& cell = m_Tetrahedra[i];
        // A negative fourth index marks a hull cell and names no probe, so only three corners are
        // checked.
        const int corners = cell.indices[3] < 0 ? 3 : 4;
        for (int k = 0; k < corners; ++k)
            valid = valid && cell.indices[k] >= 0 && cell.indices[k] < probes;
        // All four neighbours must exist, for hull cells too, since the walk may step to any of
        // them. The default of -1 therefore fails.
        for (int k = 0; k < 4; ++k)
            valid = valid && cell.neighbors[k] >= 0 && cell.neighbors[k] < cells;
    }
    if (!valid)
    {
        // Only the cells are dropped. Positions and coefficients stay readable.
        m_Tetrahedra.clear();
        LogString(1, kMalformedProbes, GetInstanceID());
    }
    return valid;
}

void LightProbes::SetCoefficients(const float* data, int count)
{
    const int probes = GetProbeCount();
    // The count is in floats, not probes: 4 probes need exactly 108. Float j of probe p is at 27 p
    // + j.
    if (data == nullptr || count != kLightProbeCoefficientCount * probes)
    {
        LogStringFormat(1, 0, "Number of coefficient sets (%i) has to be equal to current light probe count (%i).",
                        count / kLightProbeCoefficientCount, probes);
        return;
    }
    m_BakedCoefficients.resize(size_t(probes));
    for (int p = 0; p < probes; ++p)
        for (int j = 0; j < kLightProbeCoefficientCount; ++j)
            m_BakedCoefficients[size_t(p)].sh[j] = data[p * kLightProbeCoefficientCount + j];
}

void LightProbes::TetrahedronCoordinates(const Vector3f& p, const Tetrahedron& cell, float w[4]) const
{
    const Matrix3x4f& m = cell.matrix;
    if (cell.indices[3] >= 0)
    {
        // An inner cell's matrix maps the offset from the fourth corner to the first three
        // weights; its fourth column is not read. The last weight makes the sum 1.
        const Vector3f d = p - m_BakedPositions[size_t(cell.indices[3])];
        for (int r = 0; r < 3; ++r)
            w[r] = m.Get(r, 0) * d.x + m.Get(r, 1) * d.y + m.Get(r, 2) * d.z;
        w[3] = 1.0f - w[0] - w[1] - w[2];
        return;
    }
    const Vector3f& v0 = m_BakedPositions[size_t(cell.indices[0])];
    const Vector3f& v1 = m_BakedPositions[size_t(cell.indices[1])];
    const Vector3f& v2 = m_BakedPositions[size_t(cell.indices[2])];
    // A point on the inner side of the base triangle is not in this hull cell. The -1 makes the
    // fourth weight the smallest, so the walk leaves through neighbour 3.
    if (Dot(p - v0, Cross(v2 - v0, v1 - v0)) < 0.0f)
    {
        w[0] = w[1] = w[2] = 0.0f;
        w[3] = -1.0f;
        return;
    }
    // Hull cells use the matrix's fourth column as well. The polynomial's root t is how far the
    // base triangle moves along its hull rays until its plane holds the point.
    float coefficient[3];
    for (int r = 0; r < 3; ++r)
        coefficient[r] = m.Get(r, 0) * p.x + m.Get(r, 1) * p.y + m.Get(r, 2) * p.z + m.Get(r, 3);
    const float t = cell.indices[3] == -1 ? SolveHullCubic(coefficient[0], coefficient[1], coefficient[2])
                                          : SolveHullQuadratic(coefficient[0], coefficient[1], coefficient[2]);
    const Vector3f a = v0 + m_HullRays[size_t(cell.indices[0])] * t;
    const Vector3f b = v1 + m_HullRays[size_t(cell.indices[1])] * t;
    const Vector3f c = v2 + m_HullRays[size_t(cell.indices[2])] * t;
    const Vector3f n = Cross(b - a, c - a);
    int i, j;
    // The axis with the largest normal component is dropped, so the projected triangle keeps the
    // largest area and the divisions below stay well conditioned.
    if (std::fabs(n.x) >= std::fabs(n.y) && std::fabs(n.x) >= std::fabs(n.z))
        i = 1, j = 2;
    else if (std::fabs(n.y) >= std::fabs(n.z))
        i = 2, j = 0;
    else
        i = 0, j = 1;
    const float area = Cross2(b - a, c - a, i, j);
    // Each weight is a sub-triangle's area over the whole. For a = (0,0), b = (2,0), c = (0,2) and
    // p = (0.5,0.5), the area term is 4 and the weights are 0.5, 0.25 and 0.25.
    w[0] = Cross2(b - p, c - p, i, j) / area;
    w[1] = Cross2(p - a, c - a, i, j) / area;
    w[2] = 1.0f - w[0] - w[1];
    w[3] = 0.0f;
}

// Needs at least one cell, which GetInterpolatedLightProbe checks before calling.
void LightProbes::FindTetrahedron(const Vector3f& p, int& index, float w[4]) const
{
    const int count = GetTetrahedronCount();
    if (index < 0 || index >= count)
        index = 0;
    int previous = -1, beforePrevious = -1;
    for (int steps = 0;;)
    {
        TetrahedronCoordinates(p, m_Tetrahedra[size_t(index)], w);
        if (w[0] >= 0.0f && w[1] >= 0.0f && w[2] >= 0.0f && w[3] >= 0.0f)
            return;
        // Back in the cell of two steps ago (A, B, A): rounding can put a point near a shared face
        // outside both cells. The walk settles for this cell, whose weights are already in w.
        if (index == beforePrevious)
            return;
        int k;
        // A negative weight k means the point lies beyond the face opposite corner k, and
        // neighbors[k] is the cell across it.
        if (w[0] < w[1] && w[0] < w[2] && w[0] < w[3])
            k = 0;
        else if (w[1] < w[2] && w[1] < w[3])
            k = 1;
        else if (w[2] < w[3])
            k = 2;
        else
            k = 3;
        beforePrevious = previous;
        previous = index;
        index = m_Tetrahedra[size_t(index)].neighbors[k];
        if (++steps >= count)
            return;
    }
}

void LightProbes::GetInterpolatedLightProbe(const Vector3f& position, Renderer* renderer, float* out,
                                            int& index) const
{
    // Zeroed first, so the early returns below give zero lighting and the blend can add up.
    for (int j = 0; j < kLightProbeCoefficientCount; ++j)
        out[j] = 0.0f;
    const int count = GetTetrahedronCount();
    if (count == 0)
    {
        index = -1;
        return;
    }
    // A valid index from the caller wins; the renderer's last cell is only the fallback.
    if ((index < 0 || index >= count) && renderer != nullptr)
        index = renderer->LastLightProbeTetrahedron();
    float w[4];
    FindTetrahedron(position, index, w);
    if (index < 0 || index >= count)
        return;
    // Remembered so that the renderer's next lookup starts near its last position and takes few
    // steps.
    if (renderer != nullptr)
        renderer->LastLightProbeTetrahedron() = index;
    const Tetrahedron& cell = m_Tetrahedra[size_t(index)];
    const int corners = cell.indices[3] < 0 ? 3 : 4;
    for (int i = 0; i < corners; ++i)
    {
        const float* sh = m_BakedCoefficients[size_t(cell.indices[i])].sh;
        for (int j = 0; j < kLightProbeCoefficientCount; ++j)
            out[j] += w[i] * sh[j];
    }
}

LightProbes* GetCurrentLightProbes()
{
    LightmapSettings* settings = LightmapSettingsInstance();
    // The result is also null when the settings hold no probe asset.
    return settings != nullptr ? AsLightProbes(settings->GetLightProbes()) : nullptr;
}

void LightProbes::RegisterClass()
{
    RegisterClassWithBase(kClassLightProbes, kClassNamedObject, NamedObject::RegisterClass, "LightProbes",
                          sizeof(LightProbes), Factory, false);
}

void RegisterClass_LightProbes()
{
    RegisterClassCallbacks(kClassLightProbes, LightProbes::RegisterClass, nullptr, nullptr, nullptr);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(LightProbes)
