// NavMesh: the stored asset with a scene's baked navigation tile set and the
// terrains that refine heights on it. Loading (or re-creating) it builds the
// run-time mesh, a query of 2048 search nodes for the scene's questions and,
// when the data asks for one, the height query; the scene's path, corner,
// ray, sample, wall and triangle questions run on them.
#pragma once

#include "runtime/core/math/Vector3f.h"
#include "runtime/navigation/HeightMeshQuery.h"
#include "runtime/navigation/NavMeshSceneRecords.h"
#include "runtime/navigation/core/NavMeshStatus.h"
#include "runtime/scene/object/NamedObject.h"
#include "runtime/scene/transfer/PPtr.h"
#include "runtime/scene/transfer/TransferPasses.h"
#include "runtime/transfer/MathTransfer.h"
#include "runtime/transfer/ResourceImage.h"
#include "runtime/transfer/TransferFlags.h"

#include <cstdint>
#include <cstring>
#include <vector>

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

class NavMesh final : public NamedObject
{
public:
    static constexpr int kQueryNodeCount = 2048;

    NavMesh(MemoryLabel label, int creationMode);
    ~NavMesh() override;

    int DynamicClassID() const override { return kClassNavMesh; }
    void AwakeAfterLoad(int mode) override;

    QORTA_DECLARE_OBJECT_SERIALIZE(NavMesh)

    static const char* GetClassStringStatic() { return "NavMesh"; }
    static void RegisterClass();
    static Object* Factory(MemoryLabel label, int creationMode);

    // Rebuilds the mesh, the query and the height query from the stored data.
    void Create();
    // Frees all three (telling the navigation manager first).
    void Destroy();

    void SetData(const uint8_t* data, size_t size) { m_MeshData.assign(data, data + size); }
    const std::vector<uint8_t>& GetData() const { return m_MeshData; }
    std::vector<HeightmapData>& Heightmaps() { return m_Heightmaps; }

    // The two stored arrays. A reader that selected a resource image before
    // them takes both from that image.
    template<class TransferFunction>
    void TransferMeshArrays(TransferFunction& transfer);

    dtNavMesh* GetInternalNavMesh() const { return m_NavMesh; }
    dtNavMeshQuery* GetInternalNavMeshQuery() const { return m_NavMeshQuery; }
    const HeightMeshQuery* GetHeightMeshQuery() const { return m_HeightMeshQuery; }
    const Vector3f& GetQueryExtents() const { return m_QueryExtents; }

    // The scene questions. Each answers nothing (0 or false, a reset hit, an
    // untouched path) when the asset has no query.
    int CalculatePolygonPath(NavMeshPath& path, const Vector3f& source, const Vector3f& target,
                             const dtQueryFilter& filter);
    int CalculatePathCorners(Vector3f* corners, int maxCorners, const NavMeshPath& path) const;
    void Triangulate(NavMeshTriangulation& triangulation) const;
    bool Raycast(NavMeshHit& hit, const Vector3f& source, const Vector3f& target, const dtQueryFilter& filter) const;
    bool SamplePosition(NavMeshHit& hit, const Vector3f& source, const dtQueryFilter& filter, float maxDistance) const;
    bool FindClosestEdge(NavMeshHit& hit, const Vector3f& source, const dtQueryFilter& filter) const;

private:
    void Build();
    // The polygon nearest to the point within the query extents (0 for none).
    dtPolyRef NearestPolygon(const Vector3f& point, const dtQueryFilter& filter, Vector3f& nearest) const;

    Vector3f m_QueryExtents;
    std::vector<uint8_t> m_MeshData;
    std::vector<HeightmapData> m_Heightmaps;
    dtNavMesh* m_NavMesh;
    dtNavMeshQuery* m_NavMeshQuery;
    HeightMeshQuery* m_HeightMeshQuery;
};

void RegisterClass_NavMesh();

template<class TransferFunction>
void NavMesh::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    TransferMeshArrays(transfer);
}

template<class TransferFunction>
void NavMesh::TransferMeshArrays(TransferFunction& transfer)
{
    // In resource-image mode each array is its count and offset in the
    // image, checked against the image's bytes.
    bool fromImage = false;
    if constexpr (TransferFunction::kIsReading)
        fromImage = transfer.GetCursor().HasActiveResourceImage();
    transfer.Transfer(m_MeshData, "m_MeshData");
    transfer.AlignTo4();
    if constexpr (TransferFunction::kIsReading)
    {
        if (fromImage)
        {
            transfer.GetCursor().SelectResourceImage(kResourceImage);
            int32_t count = 0;
            const uint8_t* records = transfer.ReadResourceImageArray(HeightmapData::kStoredSize, count);
            m_Heightmaps.resize((size_t)(records != nullptr ? count : 0));
            for (size_t i = 0; i < m_Heightmaps.size(); ++i)
            {
                const uint8_t* record = records + i * HeightmapData::kStoredSize;
                int32_t instanceID = 0;
                memcpy(&m_Heightmaps[i].position, record, sizeof(Vector3f));
                memcpy(&instanceID, record + sizeof(Vector3f), sizeof(instanceID));
                m_Heightmaps[i].terrainData.SetInstanceID(instanceID);
            }
            return;
        }
    }
    transfer.Transfer(m_Heightmaps, "m_Heightmaps");
}
