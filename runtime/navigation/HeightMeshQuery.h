// The height query of a mesh asset: polygon heights from the baked height
// mesh (the polygons' detail triangles) and from the terrains recorded with
// the mesh, whichever lies nearer to the point raised by the climb offset.
#pragma once

#include "runtime/core/math/Vector3f.h"
#include "runtime/navigation/core/NavMeshQuery.h"
#include "runtime/scene/transfer/PPtr.h"
#include "runtime/scene/transfer/TransferPasses.h"
#include "runtime/transfer/MathTransfer.h"

#include <cstddef>
#include <vector>

// A terrain that refines heights: its world origin and its TerrainData.
struct HeightmapData
{
    // In a resource image: three floats and the reference's instance ID.
    static constexpr size_t kStoredSize = 16;
    Vector3f position{0.0f, 0.0f, 0.0f};
    PPtr<Object> terrainData;

    static const char* GetTypeString() { return "HeightmapData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(position, "position", 0x200000);
        transfer.Transfer(terrainData, "terrainData");
    }
};

class HeightMeshQuery final : public dtHeightQuery
{
public:
    HeightMeshQuery() = default;
    ~HeightMeshQuery() override = default;
    // The asset's own array (the query never outlives the asset) and the
    // vertical offset that raises each sample point.
    void Init(const std::vector<HeightmapData>* heightmaps, float verticalOffset)
    {
        m_Heightmaps = heightmaps;
        m_VerticalRayOffset = verticalOffset;
    }
    dtStatus getHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* height) const override;

    const std::vector<HeightmapData>* Heightmaps() const { return m_Heightmaps; }
    float VerticalOffset() const { return m_VerticalRayOffset; }

private:
    const std::vector<HeightmapData>* m_Heightmaps = nullptr;
    float m_VerticalRayOffset = 0.0f;
};
