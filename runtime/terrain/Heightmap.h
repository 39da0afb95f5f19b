// Heightmap: the square grid of 16-bit height samples of a terrain with its
// world scale, the per-patch bounds and level-of-detail errors that the patch
// renderer needs, and the physics kit's height field made from the samples.
//
// Sample (i, j), i along world x and j along world z, is m_Heights[i * m_Height
// + j]; sample s stands for s / 32766 * m_Scale.y. Level 0 patches cover 17 x
// 17 samples at full resolution, each level up doubles the step; level
// m_Levels is one patch over the whole map.
#pragma once

#include "runtime/core/math/AABB.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/physics/PhysicsManager.h" // the stored name of PPtr<PhysicMaterial>
#include "runtime/scene/transfer/TransferPasses.h"
#include "runtime/transfer/MathTransfer.h"

#include <cstdint>
#include <vector>

class PhysicMaterial;
class TerrainData;
namespace qphys
{
class HeightField;
struct HeightFieldDesc;
} // namespace qphys

// The heights across the borders of neighbouring terrains (each may be null).
struct HeightmapNeighbors
{
    const class Heightmap* left = nullptr;   // toward -x
    const class Heightmap* right = nullptr;  // toward +x
    const class Heightmap* bottom = nullptr; // toward -z
    const class Heightmap* top = nullptr;    // toward +z
};

// A collider whose shape is made from a height map: linked to the map, it is
// asked to make its shape anew whenever the samples, size, resolution or
// physic material change and when the map's owner wakes. It unlinks itself
// when it goes; a map that goes first unlinks it.
class HeightmapColliderLink
{
public:
    HeightmapColliderLink() = default;
    virtual ~HeightmapColliderLink();
    HeightmapColliderLink(const HeightmapColliderLink&) = delete;
    HeightmapColliderLink& operator=(const HeightmapColliderLink&) = delete;

    virtual void RecreateShape() = 0;
    void Unlink();
    const class Heightmap* GetLinkedHeightmap() const { return m_Heightmap; }

private:
    friend class Heightmap;
    class Heightmap* m_Heightmap = nullptr;
};

// The bits of one physics sample: the height in the low 16, the material
// index of both triangles in 16-22 and 24-30, bit 23 set.
uint32_t MakePhysicsSample(int16_t height, int materialIndex);

class Heightmap
{
public:
    static constexpr int kMaxSample = 32766;
    // Above this many levels (a 4097-sample side) a map would need gigabytes.
    static constexpr int kMaxLevels = 8;

    explicit Heightmap(TerrainData* owner = nullptr);
    virtual ~Heightmap();
    Heightmap(const Heightmap&) = delete;
    Heightmap& operator=(const Heightmap&) = delete;

    static const char* GetTypeString() { return "Heightmap"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetLevels() const { return m_Levels; }
    const Vector3f& GetScale() const { return m_Scale; }
    const std::vector<int16_t>& GetSamples() const { return m_Heights; }
    int GetRawSample(int i, int j) const;

    float GetHeight(int i, int j) const;
    float GetHeightRespectingNeighbors(int i, int j, const HeightmapNeighbors* neighbors) const;
    float GetInterpolatedHeight(float x, float z) const;
    Vector3f GetNormal(int i, int j) const { return GetNormalRespectingNeighbors(i, j, nullptr); }
    Vector3f GetNormalRespectingNeighbors(int i, int j, const HeightmapNeighbors* neighbors) const;
    Vector3f GetInterpolatedNormal(float x, float z) const;
    float GetSteepness(float x, float z) const;

    // out[k * ni + m] = sample(i0 + m, j0 + k) / 32766; coordinates clamp.
    void GetHeights(int i0, int j0, int ni, int nj, float* out) const;
    // values[k * ni + m] goes to sample (i0 + m, j0 + k); the part of the
    // rectangle outside the map is dropped.
    void SetHeights(int i0, int j0, int ni, int nj, const float* values, bool delayLOD);

    static int GetAdjustedSize(int size);
    void SetResolution(int size);
    Vector3f GetSize() const;
    // False, with an error and the size as it was, for a side that is not a
    // number, negative or past kMaxSize.
    bool SetSize(const Vector3f& size);
    static constexpr float kMaxSize = 1e8f;

    static int PatchOffset(int levels, int level);
    // -1 for a patch off the grid (its error is 0, its bounds empty).
    int GetPatchIndex(int x, int y, int level) const;
    int GetPatchCount() const { return PatchOffset(m_Levels, m_Levels) + 1; }
    float GetPatchError(int x, int y, int level) const;
    AABB GetPatchBounds(int x, int y, int level) const;
    // Computes every error left at +infinity by a delayed edit and lists the
    // patches it computed.
    void RecomputeDelayedPatches(std::vector<int>& patches);
    const std::vector<float>& GetPrecomputedErrors() const { return m_PrecomputedError; }
    const std::vector<float>& GetMinMaxPatchHeights() const { return m_MinMaxPatchHeights; }
    // Every patch's error and min/max from the samples.
    void RecomputeAllPatches();

    // The physics samples of the rectangle (clipped to the map), row by row.
    void BuildPhysicsSamples(int i0, int j0, int ni, int nj, std::vector<uint32_t>& samples) const;
    PPtr<PhysicMaterial> GetDefaultPhysicMaterial() const { return m_DefaultPhysicMaterial; }
    void SetDefaultPhysicMaterial(PPtr<PhysicMaterial> material);
    int GetPhysicsMaterialIndex() const;

    // The kit's height field of the samples: made on demand when 3D physics
    // is present, else null.
    qphys::HeightField* GetPhysicsHeightField();
    qphys::HeightField* GetExistingPhysicsHeightField() const { return m_PhysicsHeightField; }
    // Makes the height field, or reloads it when it exists.
    void InitializePhysics();

    // Links the collider to this map (leaving any map it was linked to).
    void AddCollider(HeightmapColliderLink& collider);
    int GetColliderCount() const { return (int)m_Colliders.size(); }

    // Repairs a map whose stored figures disagree (after reading a file).
    void RepairAfterRead();

private:
    friend class HeightmapColliderLink;
    int ClampI(int i) const { return i < 0 ? 0 : (i >= m_Width ? m_Width - 1 : i); }
    int ClampJ(int j) const { return j < 0 ? 0 : (j >= m_Height ? m_Height - 1 : j); }
    void ResetToLevels(int levels);
    float ComputeMaxHeightError(int x, int y, int level) const;
    void ComputeMinMax(int x, int y, int level, float& low, float& high) const;
    bool HasPatchArrays() const;
    void UpdatePatches(int i0, int j0, int ni, int nj, bool delayLOD);
    void Notify(int flags) const;
    void ReloadPhysics();
    void RecreateColliderShapes();
    void CreatePhysics(class IPhysics& physics);
    void DescribePhysics(std::vector<uint32_t>& samples, qphys::HeightFieldDesc& desc) const;
    void UpdatePhysicsSamples(int i0, int j0, int ni, int nj);

    TerrainData* m_Owner;
    std::vector<int16_t> m_Heights;
    std::vector<float> m_PrecomputedError;
    std::vector<float> m_MinMaxPatchHeights;
    int m_Width = 0;
    int m_Height = 0;
    int m_Levels = 0;
    Vector3f m_Scale = Vector3f(1.0f, 1.0f, 1.0f);
    PPtr<PhysicMaterial> m_DefaultPhysicMaterial;
    qphys::HeightField* m_PhysicsHeightField = nullptr;
    std::vector<HeightmapColliderLink*> m_Colliders;
};

template<class TransferFunction>
void Heightmap::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Heights, "m_Heights");
    transfer.AlignTo4();
    transfer.Transfer(m_PrecomputedError, "m_PrecomputedError");
    transfer.Transfer(m_MinMaxPatchHeights, "m_MinMaxPatchHeights");
    transfer.Transfer(m_DefaultPhysicMaterial, "m_DefaultPhysicMaterial");
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_Levels, "m_Levels");
    transfer.Transfer(m_Scale, "m_Scale");
    if constexpr (TransferFunction::kIsReading)
        RepairAfterRead();
}
