// LODManager: records of the enabled LOD groups and the per-camera level choice.
#include "runtime/render/LODManager.h"

#include "runtime/render/LODGroup.h"

#include <algorithm>
#include <cmath>

namespace
{
// Turns each group's levels into distances when the group is added or updated, so that ComputeLODs
// can choose levels for a camera from the records alone. A record's place in the array is the
// group's index and also its place in the output masks and fades, so RemoveGroup has to correct
// the index of the record it moves. CreateLODManager has to run before LODManagerInstance returns
// anything but null.
LODManager* gLODManager = nullptr;
constexpr float kDegreesToRadians = 3.14159265358979323846f / 180.0f;
} // namespace

void CreateLODManager()
{
    if (gLODManager == nullptr)
        gLODManager = new LODManager();
}

void DestroyLODManager()
{
    delete gLODManager;
    gLODManager = nullptr;
}

LODManager* LODManagerInstance() { return gLODManager; }

// Starts with the reserved record, so the first group added gets index 1.
LODManager::LODManager() : m_Records(1) {}

void LODManager::AddGroup(LODGroup& group, const Vector3f& position, float worldSize)
{
    m_Records.emplace_back();
    const int index = int(m_Records.size()) - 1;
    group.SetManagerIndex(index);
    UpdateGroup(index, group, position, worldSize);
    m_Records.back().forcedMask = 0;
}

// Leaves forcedMask alone, so a forced level survives a refresh of the group.
void LODManager::UpdateGroup(int index, LODGroup& group, const Vector3f& position, float worldSize)
{
    LODRecord& record = m_Records[size_t(index)];
    record.worldReferencePoint = position;
    record.group = &group;
    const LODGroup::LODArray& levels = group.GetLODs();
    // The group cuts its levels to the record's room; never read past it.
    record.levelCount = std::min(int(levels.size()), LODGroup::kMaximumLODLevels);
    float cullDistance = 0.0f;
    for (int i = 0; i < record.levelCount; ++i)
    {
        record.distances[i] = worldSize / levels[size_t(i)].screenRelativeHeight;
        cullDistance = std::max(cullDistance, record.distances[i]);
    }
    record.cullDistanceSquared = cullDistance * cullDistance;
    const float transition = group.GetScreenRelativeTransitionHeight();
    record.fadeWidth = 0.0f;
    if (transition > 1e-5f && record.levelCount > 0)
    {
        const float first = levels[0].screenRelativeHeight;
        // World size 2, first height 0.5 and transition 0.1 give 2 / 0.4 - 2 / 0.5 = 1. The same
        // width then serves every level of the group.
        record.fadeWidth = worldSize / (first - transition) - worldSize / first;
    }
}

void LODManager::UpdateGroupPosition(int index, const Vector3f& position)
{
    m_Records[size_t(index)].worldReferencePoint = position;
}

void LODManager::RemoveGroup(LODGroup& group)
{
    const int index = group.GetManagerIndex();
    if (index <= 0 || index >= GetRecordCount())
        return;
    const int last = GetRecordCount() - 1;
    if (index != last)
    {
        // Fills the gap with the last record to keep the indexes dense: removing 1 from records 0
        // to 3 moves record 3 to 1 and tells its group. An index remembered from before the
        // removal may now mean another group.
        m_Records[size_t(index)] = m_Records[size_t(last)];
        m_Records[size_t(index)].group->SetManagerIndex(index);
    }
    m_Records.pop_back();
    group.SetManagerIndex(-1);
}

void LODManager::SetForcedMask(int index, uint32_t mask)
{
    if (index > 0 && index < GetRecordCount())
        m_Records[size_t(index)].forcedMask = int(mask);
}

void LODManager::ComputeLODs(const LODCullParameters& parameters, uint8_t* masks, float* fades) const
{
    // f is the height of the view at distance 1, or the whole view height when orthographic. With
    // 90 degrees and bias 1 it is 2, so limits of 4 and 20 are reached 2 and 10 units from the
    // camera; a bias of 2 doubles those ranges.
    float f = parameters.orthographic ? 2.0f * parameters.orthographicSize
                                      : 2.0f * std::tan(parameters.fieldOfView * 0.5f * kDegreesToRadians);
    f /= m_LODBias;
    masks[0] = 0;
    fades[0] = 0.0f;
    const int maximumLevel = m_MaximumLODLevel;
    for (size_t r = 1; r < m_Records.size(); ++r)
    {
        const LODRecord& record = m_Records[r];
        uint8_t mask = 0;
        float fade = 0.0f;
        // A forced mask bypasses both the distance test and the maximum level.
        if (record.forcedMask != 0)
        {
            mask = uint8_t(record.forcedMask & 0xFF);
            fade = 1.0f;
        }
        else if (!parameters.orthographic)
        {
            const Vector3f offset = parameters.position - record.worldReferencePoint;
            const float q = f * f * Dot(offset, offset);
            if (q <= record.cullDistanceSquared)
            {
                uint32_t bit = maximumLevel < 32 && maximumLevel >= 0 ? 1u << maximumLevel : 0u;
                // Starting at the maximum level skips the finer ones: level 2 begins with bit 4. A
                // group without that level keeps mask 0 and is not drawn.
                for (int k = std::max(maximumLevel, 0); k < record.levelCount; ++k, bit <<= 1)
                {
                    if (q < record.distances[k] * record.distances[k])
                    {
                        const float margin = record.distances[k] - std::sqrt(q);
                        if (record.fadeWidth != 0.0f && margin < record.fadeWidth)
                        {
                            // Inside the band this level and the next are both drawn. With limit
                            // 4, width 1 and a scaled distance of 3.25, the margin and the fade
                            // are 0.75; the fade reaches 0 at the limit. For level 7 the second
                            // bit falls out of the byte.
                            mask = uint8_t(bit | (bit << 1));
                            fade = margin / record.fadeWidth;
                        }
                        else
                        {
                            mask = uint8_t(bit);
                            fade = 1.0f;
                        }
                        break;
                    }
                }
            }
        }
        else
        {
            uint32_t bit = maximumLevel < 32 && maximumLevel >= 0 ? 1u << maximumLevel : 0u;
            for (int k = std::max(maximumLevel, 0); k < record.levelCount; ++k, bit <<= 1)
            {
                // Distance plays no part in an orthographic view, so f itself is compared: size 5
                // with bias 1 gives 10, which passes a limit of 20 but not one of 4.
                if (f < record.distances[k])
                {
                    const float margin = record.distances[k] - f;
                    if (record.fadeWidth > margin)
                    {
                        mask = uint8_t(bit | (bit << 1));
                        fade = margin / record.fadeWidth;
                    }
                    else
                    {
                        mask = uint8_t(bit);
                        fade = 1.0f;
                    }
                    break;
                }
            }
        }
        masks[r] = mask;
        fades[r] = fade;
    }
}
