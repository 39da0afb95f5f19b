// LODManager: one record per enabled LOD group (position, per-level
// distances, fade band, forced level) and, per camera, a byte mask and a
// fade value per record. Record 0 is never a group: its mask is always 0, so
// the renderers of a disabled group (index 0) are not drawn.
#pragma once

#include "runtime/core/math/Vector3f.h"

#include <cstdint>
#include <vector>

class LODGroup;

struct LODRecord
{
    Vector3f worldReferencePoint;
    float cullDistanceSquared = 0.0f;
    float distances[8] = {};
    int levelCount = 0;
    float fadeWidth = 0.0f;
    LODGroup* group = nullptr;
    int forcedMask = 0;
};

// What a camera hands over: position, field of view in degrees, orthographic
// size and whether it is orthographic.
struct LODCullParameters
{
    Vector3f position;
    float fieldOfView = 60.0f;
    float orthographicSize = 5.0f;
    bool orthographic = false;
};

class LODManager
{
public:
    LODManager();

    void AddGroup(LODGroup& group, const Vector3f& position, float worldSize);
    void UpdateGroup(int index, LODGroup& group, const Vector3f& position, float worldSize);
    void UpdateGroupPosition(int index, const Vector3f& position);
    void RemoveGroup(LODGroup& group);
    void SetForcedMask(int index, uint32_t mask);
    // masks and fades hold GetRecordCount() entries.
    void ComputeLODs(const LODCullParameters& parameters, uint8_t* masks, float* fades) const;

    int GetRecordCount() const { return int(m_Records.size()); }
    const LODRecord& RecordAt(int index) const { return m_Records[size_t(index)]; }
    float GetLODBias() const { return m_LODBias; }
    void SetLODBias(float bias) { m_LODBias = bias; }
    int GetMaximumLODLevel() const { return m_MaximumLODLevel; }
    void SetMaximumLODLevel(int level) { m_MaximumLODLevel = level; }

private:
    std::vector<LODRecord> m_Records;
    float m_LODBias = 1.0f;
    int m_MaximumLODLevel = 0;
};

void CreateLODManager();
void DestroyLODManager();
// Null before creation and after destruction.
LODManager* LODManagerInstance();
