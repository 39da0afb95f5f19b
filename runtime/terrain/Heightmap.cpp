// Heightmap: queries, editing, level-of-detail errors and the physics samples.
#include "runtime/terrain/Heightmap.h"

#include "platform/physics/PhysicsKit.h"
#include "runtime/core/log/EndlessValueRefusal.h"
#include "runtime/core/log/Log.h"
#include "runtime/physics/PhysicMaterial.h"
#include "runtime/scene/modules/ModuleInterfaces.h"
#include "runtime/terrain/TerrainData.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Marks a patch error that a delayed edit has put off. RecomputeDelayedPatches finds such patches
// by comparing with exactly this value, so nothing else may store infinity as an error.
const float kNotComputed = std::numeric_limits<float>::infinity();

// Samples along one side: 16 intervals per finest patch, doubled per level, plus the closing
// sample. Three levels give 16 * 8 + 1 = 129.
int SideForLevels(int levels) { return 16 * (1 << levels) + 1; }

// A sample coordinate from a normalised one, kept where an int holds it: any
// place beyond an edge reads the edge, and not-a-number reads the first row.
float SampleCoordinate(float normalised, int samples)
{
    // With 33 samples, 1.0 becomes 32 (the last sample), and 5.0 becomes 160, which is cut to 33
    // below; the sample getters then clamp 33 back to 32.
    const float f = normalised * (float)(samples - 1);
    // Written as a negated comparison so that not-a-number, which fails every comparison, takes
    // this branch too instead of reaching the cast to int.
    if (!(f >= -1.0f))
        return -1.0f;
    return std::min(f, (float)samples);
}

// A height difference over a step; a zero step (a flat size) gives no slope.
float Slope(float difference, float step) { return step != 0.0f ? difference / step : 0.0f; }

// Turns a 0..1 fraction into a stored sample, rounding to the nearest: 0.5 gives floor(16383.5) =
// 16383, and 2.0 ends at 32766.
int16_t QuantizeHeight(float value)
{
    if (!(value == value)) // not a number
        return 0;
    // The clamp works on the float, before the cast, because converting an out-of-range float to
    // an integer is undefined.
    const float s = std::floor(value * (float)Heightmap::kMaxSample + 0.5f);
    return (int16_t)std::clamp(s, 0.0f, (float)Heightmap::kMaxSample);
}
} // namespace

uint32_t MakePhysicsSample(int16_t height, int materialIndex)
{
    // The mask keeps the index to seven bits, so it cannot spill into bit 23 or bit 31 when it is
    // shifted.
    const uint32_t material = (uint32_t)materialIndex & 0x7Fu;
    // The height passes through uint16_t first, since sign extension of a negative one would
    // overwrite the upper bits. Height 1 with material 2 gives 0x02820001.
    return ((uint32_t)(uint16_t)height) | (material << 16) | (1u << 23) | (material << 24);
}

HeightmapColliderLink::~HeightmapColliderLink() { Unlink(); }

// Removes both halves of the link, the map's list entry and the back pointer. It may be called
// repeatedly; without a link it does nothing.
void HeightmapColliderLink::Unlink()
{
    if (m_Heightmap == nullptr)
        return;
    std::vector<HeightmapColliderLink*>& links = m_Heightmap->m_Colliders;
    links.erase(std::remove(links.begin(), links.end(), this), links.end());
    m_Heightmap = nullptr;
}

Heightmap::Heightmap(TerrainData* owner) : m_Owner(owner) {}

// Keeps the rule that a collider is in at most one map's list, and there only once. The early
// return prevents a duplicate entry, and Unlink takes it off its former map before the pointer is
// overwritten.
void Heightmap::AddCollider(HeightmapColliderLink& collider)
{
    if (collider.m_Heightmap == this)
        return;
    collider.Unlink();
    collider.m_Heightmap = this;
    m_Colliders.push_back(&collider);
}

void Heightmap::RecreateColliderShapes()
{
    // A collider making its shape may unlink itself or others: each is asked
    // only while it is still linked here.
    const std::vector<HeightmapColliderLink*> colliders = m_Colliders;
    // The search compares pointer values and dereferences nothing, so a collider destroyed during
    // an earlier RecreateShape is skipped: its destructor has already taken it out of m_Colliders.
    for (HeightmapColliderLink* collider : colliders)
        if (std::find(m_Colliders.begin(), m_Colliders.end(), collider) != m_Colliders.end())
            collider->RecreateShape();
}

Heightmap::~Heightmap()
{
    // The back pointers are cleared directly, because Unlink would erase from m_Colliders while
    // this loop walks it. Afterwards a collider's own destructor finds no map and leaves this
    // memory alone.
    for (HeightmapColliderLink* collider : m_Colliders)
        collider->m_Heightmap = nullptr;
    m_Colliders.clear();
    // The field belongs to this map and goes back through the physics module; if that module is
    // absent, only the pointer is dropped.
    if (m_PhysicsHeightField != nullptr)
        if (IPhysics* physics = IPhysicsInstance())
            physics->ReleaseKitHeightField(m_PhysicsHeightField);
    m_PhysicsHeightField = nullptr;
}

// The base of all the height queries: coordinates off the map read the nearest edge sample.
int Heightmap::GetRawSample(int i, int j) const
{
    // An empty map has a width of 0, so clamping would yield index -1; this return keeps the
    // lookup below from being reached.
    if (m_Heights.empty())
        return 0;
    return m_Heights[(size_t)ClampI(i) * m_Height + ClampJ(j)];
}

float Heightmap::GetHeight(int i, int j) const
{
    // Sample 16383 is half of kMaxSample, so with m_Scale.y at 600 it reads as 300.
    return (float)GetRawSample(i, j) / (float)kMaxSample * m_Scale.y;
}

// Moves a coordinate that lies past the border into the neighbour's own grid, then reads there.
// Where that neighbour is null the coordinate stays as it is, and GetHeight clamps it to this
// map's edge.
float Heightmap::GetHeightRespectingNeighbors(int i, int j, const HeightmapNeighbors* neighbors) const
{
    const Heightmap* map = this;
    if (neighbors != nullptr)
    {
        if (i < 0 && neighbors->left != nullptr)
        {
            map = neighbors->left;
            // Adjoining maps share their border samples, so the shift is the width less one: with
            // 33 samples, i = -1 becomes 31, the sample just before the shared one at 32.
            i += map->m_Width - 1;
        }
        else if (i >= m_Width && neighbors->right != nullptr)
        {
            map = neighbors->right;
            // The same sharing on the other side: with 33 samples, i = 33 becomes 1, because the
            // neighbour's sample 0 is this map's sample 32.
            i -= m_Width - 1;
        }
        if (j < 0 && neighbors->bottom != nullptr)
        {
            j += neighbors->bottom->m_Height - 1;
            map = neighbors->bottom;
        }
        else if (j >= map->m_Height && neighbors->top != nullptr)
        {
            j -= map->m_Height - 1;
            map = neighbors->top;
        }
    }
    // The read uses the m_Scale.y of whichever map was chosen, so a neighbour's samples are scaled
    // by its own height.
    return map->GetHeight(i, j);
}

// Reads the height on the two flat triangles of a grid cell, not a bilinear patch. The cell is
// split along the diagonal from (i, j) to (i + 1, j + 1), and both formulas agree on that
// diagonal.
float Heightmap::GetInterpolatedHeight(float x, float z) const
{
    const float fx = SampleCoordinate(x, m_Width), fz = SampleCoordinate(z, m_Height);
    const int i = (int)fx, j = (int)fz;
    const float tx = fx - (float)i, tz = fz - (float)j;
    const float h00 = GetHeight(i, j);
    // Here the place lies on the triangle with corner (i + 1, j). With h00 = 0, h10 = 10, the far
    // corner at 30, tx = 0.75 and tz = 0.25, the result is 7.5 + 0.25 * 20 = 12.5.
    if (tz < tx)
    {
        const float h10 = GetHeight(i + 1, j);
        return h00 + tx * (h10 - h00) + tz * (GetHeight(i + 1, j + 1) - h10);
    }
    const float h01 = GetHeight(i, j + 1);
    return h00 + tx * (GetHeight(i + 1, j + 1) - h01) + tz * (h01 - h00);
}

Vector3f Heightmap::GetNormalRespectingNeighbors(int i, int j, const HeightmapNeighbors* neighbors) const
{
    // One step either side must stay an int.
    i = std::clamp(i, std::numeric_limits<int>::min() + 1, std::numeric_limits<int>::max() - 1);
    j = std::clamp(j, std::numeric_limits<int>::min() + 1, std::numeric_limits<int>::max() - 1);
    auto H = [&](int a, int b) { return GetHeightRespectingNeighbors(a, b, neighbors); };
    // A 3 x 3 difference with weights 1, 2, 1 taken two samples apart, so an even slope comes out
    // eight times too large.
    const float gx = Slope(
        H(i + 1, j - 1) + 2 * H(i + 1, j) + H(i + 1, j + 1) - H(i - 1, j - 1) - 2 * H(i - 1, j) - H(i - 1, j + 1),
        m_Scale.x);
    const float gz = Slope(
        H(i - 1, j + 1) + 2 * H(i, j + 1) + H(i + 1, j + 1) - H(i - 1, j - 1) - 2 * H(i, j - 1) - H(i + 1, j - 1),
        m_Scale.z);
    // The 8 matches the factor left in gx and gz. A rise of 1 per sample with m_Scale.x at 2 gives
    // gx = 8 / 2 = 4 and the direction (-4, 8, 0), a slope of one half.
    const Vector3f n(-gx, 8.0f, -gz);
    const float length = Magnitude(n);
    return length > 0.0f ? n / length : n;
}

// Blends the normals of the four samples around the place, first along x and then along z. They
// come from GetNormal, so neighbouring terrains are not consulted.
Vector3f Heightmap::GetInterpolatedNormal(float x, float z) const
{
    const float fx = SampleCoordinate(x, m_Width), fz = SampleCoordinate(z, m_Height);
    const int i = (int)fx, j = (int)fz;
    const float tx = fx - (float)i, tz = fz - (float)j;
    const Vector3f bottom = GetNormal(i, j) * (1.0f - tx) + GetNormal(i + 1, j) * tx;
    const Vector3f top = GetNormal(i, j + 1) * (1.0f - tx) + GetNormal(i + 1, j + 1) * tx;
    const Vector3f n = bottom * (1.0f - tz) + top * tz;
    // A blend of differing unit vectors is shorter than one, so it is brought back to unit length.
    const float length = Magnitude(n);
    return length > 0.0f ? n / length : n;
}

float Heightmap::GetSteepness(float x, float z) const
{
    // Rounding can push the component slightly past 1, where acos has no result. A y of 1 gives 0
    // degrees, 0.5 gives 60.
    const float y = std::clamp(GetInterpolatedNormal(x, z).y, -1.0f, 1.0f);
    return std::acos(y) * 180.0f / 3.14159265358979f;
}

void Heightmap::GetHeights(int i0, int j0, int ni, int nj, float* out) const
{
    if (out == nullptr)
        return;
    // Summed wide: a start near the int limits must not wrap before it clamps.
    auto place = [](int start, int offset) {
        // The lower bound of -1 is enough, because GetRawSample reads any negative coordinate as
        // 0.
        return (int)std::clamp<int64_t>((int64_t)start + offset, -1, std::numeric_limits<int>::max());
    };
    for (int k = 0; k < nj; ++k)
        for (int m = 0; m < ni; ++m)
            out[(size_t)k * ni + m] = (float)GetRawSample(place(i0, m), place(j0, k)) / (float)kMaxSample;
}

void Heightmap::SetHeights(int i0, int j0, int ni, int nj, const float* values, bool delayLOD)
{
    // Clipped per axis: a rectangle hanging over one edge must not wrap into
    // the next row of samples.
    const int ci0 = std::max(i0, 0), cj0 = std::max(j0, 0);
    // The end is summed in 64 bits so that a large start plus count cannot overflow. A start of -2
    // with five values gives the range 0 to 3; a rectangle wholly outside gives an empty one.
    const int ci1 = std::min((int64_t)i0 + ni, (int64_t)m_Width) > ci0 ? (int)std::min((int64_t)i0 + ni, (int64_t)m_Width) : ci0;
    const int cj1 = std::min((int64_t)j0 + nj, (int64_t)m_Height) > cj0 ? (int)std::min((int64_t)j0 + nj, (int64_t)m_Height) : cj0;
    if (ci1 <= ci0 || cj1 <= cj0 || values == nullptr)
        return;
    // The source index counts from the unclipped start, so the values that were cut off are
    // skipped: with i0 = -2, sample 0 takes column 2 of each row.
    for (int j = cj0; j < cj1; ++j)
        for (int i = ci0; i < ci1; ++i)
            m_Heights[(size_t)i * m_Height + j] = QuantizeHeight(values[(size_t)(j - j0) * ni + (i - i0)]);

    // Both updates read m_Heights, so they must follow the loop above, and they receive the
    // clipped rectangle.
    UpdatePhysicsSamples(ci0, cj0, ci1 - ci0, cj1 - cj0);
    UpdatePatches(ci0, cj0, ci1 - ci0, cj1 - cj0, delayLOD);
    Notify(delayLOD ? kTerrainHeightsChangedLodDeferred : kTerrainHeightsChanged);
}

// Chooses the permitted side for a requested size, from 33 to 4097. A size of 100 gives n = 5,
// then k = 3 because 8 is the first power of two not below 5, and so 129.
int Heightmap::GetAdjustedSize(int size)
{
    const int n = size > 0 ? size / 17 : 0;
    int k = -1;
    if (n > 0)
    {
        k = 0;
        while ((1 << k) < n && k < 30)
            ++k;
    }
    k = std::min(k, kMaxLevels);
    return k > 1 ? 16 * (1 << k) + 1 : 33;
}

// Makes a flat map at height zero. The zero errors and bounds already match such samples, so no
// patch needs computing; every array is sized here together, which the patch code relies on.
void Heightmap::ResetToLevels(int levels)
{
    m_Levels = std::clamp(levels, 1, kMaxLevels);
    m_Width = m_Height = SideForLevels(m_Levels);
    m_Heights.assign((size_t)m_Width * m_Height, 0);
    m_PrecomputedError.assign(GetPatchCount(), 0.0f);
    m_MinMaxPatchHeights.assign((size_t)GetPatchCount() * 2, 0.0f);
}

// Discards all heights. m_Scale is kept, so the world size follows the sample count: at an x scale
// of 2, a side of 33 spans 64 and a side of 65 spans 128.
void Heightmap::SetResolution(int size)
{
    const int side = GetAdjustedSize(size);
    int k = 0;
    while (SideForLevels(k) < side)
        ++k;
    ResetToLevels(std::max(1, k));
    ReloadPhysics();
    RecreateColliderShapes();
    Notify(kTerrainHeightsChanged);
}

Vector3f Heightmap::GetSize() const
{
    // A side of n samples has n - 1 intervals, which is why one is taken off; SetSize divides by
    // the same number. The y part is the full height, not a step.
    return Vector3f(m_Scale.x * (float)(m_Width - 1), m_Scale.y, m_Scale.z * (float)(m_Height - 1));
}

bool Heightmap::SetSize(const Vector3f& size)
{
    // A negative side turns the collider inside out (bodies fall through where
    // rays still hit), and a NaN height reaches every height read and every
    // patch bound.
    auto side = [](float v) { return v >= 0.0f && v <= kMaxSize; };
    const int ownerID = m_Owner != nullptr ? m_Owner->GetInstanceID() : 0;
    // Not-a-number fails both comparisons in the lambda and is refused here as well. Zero is
    // accepted, and nothing has been changed when this returns.
    if (!side(size.x) || !side(size.y) || !side(size.z))
    {
        if (RefusalIsNew("TerrainData.size", ownerID))
            LogStringFormat(kLogModeError, ownerID, "TerrainData.size (%g, %g, %g) is refused: each side must be from 0 to %g",
                            (double)size.x, (double)size.y, (double)size.z, (double)kMaxSize);
        return false;
    }
    RefusalOver("TerrainData.size", ownerID);
    // A size of 1000 over 513 samples gives a step of 1000 / 512 = 1.953125.
    m_Scale = Vector3f(size.x / (float)(m_Width - 1), size.y, size.z / (float)(m_Height - 1));
    // The stored errors are world heights and depend on m_Scale.y, so they are computed again
    // after the scale has changed.
    RecomputeAllPatches();
    ReloadPhysics();
    RecreateColliderShapes();
    Notify(kTerrainHeightsChanged);
    return true;
}

// Patches are stored level by level, finest first, and level k holds 4^(levels - k) of them. With
// three levels, level 2 starts at 64 + 16 = 80.
int Heightmap::PatchOffset(int levels, int level)
{
    int offset = 0;
    for (int k = 0; k < level; ++k)
        offset += 1 << (2 * (levels - k));
    return offset;
}

int Heightmap::GetPatchIndex(int x, int y, int level) const
{
    // A level or place off the grid would shift by a negative count or name
    // a patch of another row or level.
    if (level < 0 || level > m_Levels)
        return -1;
    const int count = 1 << (m_Levels - level);
    if (x < 0 || y < 0 || x >= count || y >= count)
        return -1;
    // Within a level, patches run along x first. With three levels, patch (2, 1) of level 1 has
    // index 64 + 2 + 1 * 4 = 70.
    return PatchOffset(m_Levels, level) + x + y * count;
}

float Heightmap::GetPatchError(int x, int y, int level) const
{
    const int index = GetPatchIndex(x, y, level);
    return index >= 0 && index < (int)m_PrecomputedError.size() ? m_PrecomputedError[index] : 0.0f;
}

AABB Heightmap::GetPatchBounds(int x, int y, int level) const
{
    const int index = GetPatchIndex(x, y, level);
    if (index < 0)
        return AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    // Without stored bounds the box is flat at height zero but still has its place and extent in x
    // and z.
    float low = 0.0f, high = 0.0f;
    if ((size_t)index * 2 + 1 < m_MinMaxPatchHeights.size())
    {
        low = m_MinMaxPatchHeights[(size_t)index * 2];
        high = m_MinMaxPatchHeights[(size_t)index * 2 + 1];
    }
    // Samples per patch side at this level. The stored low and high are fractions of the full
    // height, so only here are they multiplied by m_Scale.y.
    const float span = (float)(16 * (1 << level));
    const Vector3f minimum(m_Scale.x * span * (float)x, m_Scale.y * low, m_Scale.z * span * (float)y);
    const Vector3f maximum(m_Scale.x * span * (float)(x + 1), m_Scale.y * high, m_Scale.z * span * (float)(y + 1));
    return AABB((minimum + maximum) * 0.5f, (maximum - minimum) * 0.5f);
}

// Finds the largest world-height gap between the full-resolution samples and the surface blended
// bilinearly from the patch's 17 x 17 coarse ones. Level 0 uses every sample, so its error is
// zero.
float Heightmap::ComputeMaxHeightError(int x, int y, int level) const
{
    if (level == 0)
        return 0.0f;
    const int step = 1 << level;
    const int i0 = 16 * x * step, j0 = 16 * y * step;
    float grid[17][17];
    for (int a = 0; a < 17; ++a)
        for (int b = 0; b < 17; ++b)
            grid[a][b] = GetHeight(i0 + a * step, j0 + b * step);
    float error = 0.0f;
    const float inverseStep = 1.0f / (float)step;
    for (int a = 0; a <= 16 * step; ++a)
    {
        // The last sample belongs to cell 15, not to a sixteenth that would read past the grid. At
        // step 2, a = 32 gives ca = 15 and ta = (32 - 30) / 2 = 1.
        const int ca = std::min(a / step, 15);
        const float ta = (float)(a - ca * step) * inverseStep;
        for (int b = 0; b <= 16 * step; ++b)
        {
            const int cb = std::min(b / step, 15);
            const float tb = (float)(b - cb * step) * inverseStep;
            const float interpolated = (grid[ca][cb] * (1.0f - ta) + grid[ca + 1][cb] * ta) * (1.0f - tb) +
                                       (grid[ca][cb + 1] * (1.0f - ta) + grid[ca + 1][cb + 1] * ta) * tb;
            error = std::max(error, std::fabs(GetHeight(i0 + a, j0 + b) - interpolated));
        }
    }
    return error;
}

void Heightmap::ComputeMinMax(int x, int y, int level, float& low, float& high) const
{
    const int step = 1 << level;
    const int i0 = 16 * x * step, j0 = 16 * y * step;
    // The limits start reversed, so the first sample read sets both.
    int lowSample = kMaxSample, highSample = 0;
    for (int a = 0; a < 17; ++a)
        for (int b = 0; b < 17; ++b)
        {
            const int s = GetRawSample(i0 + a * step, j0 + b * step);
            lowSample = std::min(lowSample, s);
            highSample = std::max(highSample, s);
        }
    // From the samples rather than world heights over m_Scale.y: the same
    // fractions, and a flat (zero-height) terrain gives no division by zero.
    low = (float)lowSample / (float)kMaxSample;
    high = (float)highSample / (float)kMaxSample;
}

bool Heightmap::HasPatchArrays() const
{
    // A map made in code has none until its resolution is set.
    const size_t patches = (size_t)GetPatchCount();
    return m_Levels >= 1 && m_PrecomputedError.size() == patches && m_MinMaxPatchHeights.size() == patches * 2;
}

// Refreshes, on every level, the patches that touch the edited rectangle. With delayLOD the costly
// error is only marked as pending, while the bounds are brought up to date at once.
void Heightmap::UpdatePatches(int i0, int j0, int ni, int nj, bool delayLOD)
{
    if (!HasPatchArrays())
        return;
    for (int level = 0; level <= m_Levels; ++level)
    {
        const int span = 16 * (1 << level), count = 1 << (m_Levels - level);
        for (int y = 0; y < count; ++y)
        {
            // The inclusive test matters because adjoining patches share their border samples: at
            // level 0, an edit of sample 16 alone must refresh both patch 0 and patch 1.
            if (!(y * span <= j0 + nj && y * span + 17 * (1 << level) >= j0))
                continue;
            for (int x = 0; x < count; ++x)
            {
                if (!(x * span <= i0 + ni && x * span + 17 * (1 << level) >= i0))
                    continue;
                const int index = GetPatchIndex(x, y, level);
                m_PrecomputedError[index] = delayLOD ? kNotComputed : ComputeMaxHeightError(x, y, level);
                ComputeMinMax(x, y, level, m_MinMaxPatchHeights[(size_t)index * 2],
                              m_MinMaxPatchHeights[(size_t)index * 2 + 1]);
            }
        }
    }
}

void Heightmap::RecomputeAllPatches() { UpdatePatches(0, 0, m_Width, m_Height, false); }

// Finishes the work of SetHeights calls made with delayLOD. The list is emptied first, so it holds
// just the patches of this call, and no users are notified from here.
void Heightmap::RecomputeDelayedPatches(std::vector<int>& patches)
{
    patches.clear();
    if (!HasPatchArrays())
        return;
    for (int level = 0; level <= m_Levels; ++level)
    {
        const int count = 1 << (m_Levels - level);
        for (int y = 0; y < count; ++y)
            for (int x = 0; x < count; ++x)
            {
                const int index = GetPatchIndex(x, y, level);
                if (m_PrecomputedError[index] != kNotComputed)
                    continue;
                m_PrecomputedError[index] = ComputeMaxHeightError(x, y, level);
                ComputeMinMax(x, y, level, m_MinMaxPatchHeights[(size_t)index * 2],
                              m_MinMaxPatchHeights[(size_t)index * 2 + 1]);
                patches.push_back(index);
            }
    }
}

void Heightmap::BuildPhysicsSamples(int i0, int j0, int ni, int nj, std::vector<uint32_t>& samples) const
{
    const int ci0 = std::max(i0, 0), cj0 = std::max(j0, 0);
    // Ends are summed in 64 bits against overflow; a rectangle that misses the map leaves the list
    // empty.
    const int ci1 = (int)std::min((int64_t)i0 + ni, (int64_t)m_Width);
    const int cj1 = (int)std::min((int64_t)j0 + nj, (int64_t)m_Height);
    samples.clear();
    if (ci1 <= ci0 || cj1 <= cj0)
        return;
    const int material = GetPhysicsMaterialIndex();
    samples.reserve((size_t)(ci1 - ci0) * (cj1 - cj0));
    // The i loop is the outer one, which matches the rows along x that DescribePhysics declares.
    for (int i = ci0; i < ci1; ++i)
        for (int j = cj0; j < cj1; ++j)
            samples.push_back(MakePhysicsSample(m_Heights[(size_t)i * m_Height + j], material));
}

// The material index is packed into every physics sample, so a new material means reloading the
// whole field.
void Heightmap::SetDefaultPhysicMaterial(PPtr<PhysicMaterial> material)
{
    m_DefaultPhysicMaterial = material;
    ReloadPhysics();
    RecreateColliderShapes();
}

int Heightmap::GetPhysicsMaterialIndex() const
{
    const PhysicMaterial* material = m_DefaultPhysicMaterial.Resolve();
    // A missing material and a negative index both become 0.
    return material != nullptr ? std::max(0, material->GetMaterialIndex()) : 0;
}

void Heightmap::RepairAfterRead()
{
    // A file's figures are trusted only when they agree with each other: a
    // side that is not 16 * 2^levels + 1 or a sample count that differs from
    // width x height would send every query outside the arrays.
    const bool shapeAgrees = m_Levels >= 1 && m_Levels <= kMaxLevels && m_Width == SideForLevels(m_Levels) &&
                             m_Height == m_Width && m_Heights.size() == (size_t)m_Width * m_Height;
    if (!shapeAgrees)
    {
        // A map with no samples and no sides is simply one never filled: it becomes a flat
        // 33-sample map without an error being logged.
        if (m_Width != 0 || m_Height != 0 || !m_Heights.empty())
            LogStringFormat(kLogModeError, 0, "Terrain heightmap of %d x %d samples (levels %d, %zu stored) is invalid",
                            m_Width, m_Height, m_Levels, m_Heights.size());
        ResetToLevels(1);
        return;
    }
    // Negative samples become 0 and 32767 becomes 32766, so each height stays within 0 to
    // m_Scale.y.
    for (int16_t& sample : m_Heights)
        sample = std::clamp<int16_t>(sample, 0, kMaxSample);
    for (float* value : {&m_Scale.x, &m_Scale.y, &m_Scale.z})
        if (!std::isfinite(*value))
            *value = 1.0f;
    const size_t patches = (size_t)GetPatchCount();
    if (m_PrecomputedError.size() != patches || m_MinMaxPatchHeights.size() != patches * 2)
    {
        // The arrays get their proper sizes first, because UpdatePatches returns without doing
        // anything while HasPatchArrays is false.
        m_PrecomputedError.assign(patches, 0.0f);
        m_MinMaxPatchHeights.assign(patches * 2, 0.0f);
        RecomputeAllPatches();
    }
}

// Always the last step of an edit: a receiver may destroy the owner.
void Heightmap::Notify(int flags) const
{
    if (m_Owner != nullptr)
        m_Owner->UpdateUsers(flags);
}

// Rows along x (the width), columns along z; the samples stay in the vector.
void Heightmap::DescribePhysics(std::vector<uint32_t>& samples, qphys::HeightFieldDesc& desc) const
{
    BuildPhysicsSamples(0, 0, m_Width, m_Height, samples);
    desc.nbRows = (uint32_t)m_Width;
    desc.nbColumns = (uint32_t)m_Height;
    // The description only points into the vector, so the caller must keep the vector alive and
    // unchanged while the description is in use.
    desc.samples = samples.data();
}

// The collider shapes are asked for again in every case, even when no physics module is present.
void Heightmap::InitializePhysics()
{
    if (m_PhysicsHeightField != nullptr)
        ReloadPhysics();
    else if (IPhysics* physics = IPhysicsInstance())
        CreatePhysics(*physics);
    RecreateColliderShapes();
}

void Heightmap::CreatePhysics(IPhysics& physics)
{
    std::vector<uint32_t> samples;
    qphys::HeightFieldDesc desc;
    DescribePhysics(samples, desc);
    m_PhysicsHeightField = static_cast<qphys::HeightField*>(physics.CreateKitHeightField(&desc));
}

// While there is no field, each call tries again to make one. Unlike InitializePhysics, it does
// not ask colliders to remake their shapes.
qphys::HeightField* Heightmap::GetPhysicsHeightField()
{
    if (m_PhysicsHeightField == nullptr)
        if (IPhysics* physics = IPhysicsInstance())
            CreatePhysics(*physics);
    return m_PhysicsHeightField;
}

void Heightmap::ReloadPhysics()
{
    // Nothing is lost by returning here: a field made later is built from the samples as they are
    // then.
    if (m_PhysicsHeightField == nullptr)
        return;
    std::vector<uint32_t> samples;
    qphys::HeightFieldDesc desc;
    DescribePhysics(samples, desc);
    // Reloads in place, so the field's pointer stays the same for those who hold it.
    m_PhysicsHeightField->reload(desc);
}

// The rectangle must already lie within the map. The samples are built from a clipped copy of it,
// but the kit receives the figures as given, and a difference would misalign the two; SetHeights
// clips beforehand.
void Heightmap::UpdatePhysicsSamples(int i0, int j0, int ni, int nj)
{
    if (m_PhysicsHeightField == nullptr)
        return;
    std::vector<uint32_t> samples;
    BuildPhysicsSamples(i0, j0, ni, nj, samples);
    // The fifth argument is the length of one row in bytes: nj samples of four bytes each.
    m_PhysicsHeightField->replaceSamples((uint32_t)i0, (uint32_t)j0, (uint32_t)ni, (uint32_t)nj, (uint32_t)nj * 4,
                                        samples.data());
    RecreateColliderShapes();
}
