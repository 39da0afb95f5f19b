// The occlusion layer's shadow-caster culler: box sweeps away from the light
// against the cells the camera's portal query reached.
#include "platform/occlusion/OcclusionShadowCuller.h"
#include "platform/occlusion/OcclusionKitInternal.h"

#include <cmath>
#include <cstdint>
#include <new>

// Picks out shadow casters box by box, with a frustum test first and a sweep over the cells only
// for boxes still undecided. Creation works out the sweep direction and the joint bounds of the
// cells once and otherwise stores borrowed pointers; both queries then only read that state. They
// share one sweep routine that reports two facts, from which each query draws its own conclusion.
// The reached bytes and object marks are read in place from the camera's query, so they must still
// hold its results when casters are asked for.
struct OcclusionShadowCuller
{
    const OcclusionData* data;
    const OcclusionQuery* query; // the camera's: its reached cells and listed-object marks
    float sweep[3];              // unit direction the shadow travels
    OcclusionBox cellBounds;     // all cells together
    const float* boxes;
    int boxCount;
    const int* visible;
    int visibleCount;
};

static_assert(sizeof(OcclusionShadowCuller) <= kOcclusionShadowCullerSize, "the culler fits its work area");

namespace
{
// Adds the box's half size, projected on the plane normal, to the centre's signed distance, which
// gives the distance of the corner farthest inside. Only a box wholly behind one plane is dropped:
// for plane {-1, 0, 0, 21.5} and x 24 to 26, 21.5 - 25 + 1 = -2.5. Only the sign counts, so planes
// need not be normalised.
bool CasterBoxInFrustum(const OcclusionFrustum& frustum, const float* minimum, const float* maximum)
{
    for (int i = 0; i < frustum.planeCount; ++i)
    {
        const float* p = frustum.planes[i];
        float s = p[3];
        for (int a = 0; a < 3; ++a)
        {
            const float center = (minimum[a] + maximum[a]) * 0.5f;
            const float extent = (maximum[a] - minimum[a]) * 0.5f;
            s += p[a] * center + std::fabs(p[a]) * extent;
        }
        if (s < 0.0f)
            return false;
    }
    return true;
}

bool CasterTouchesBox(const OcclusionBox& box, const float* minimum, const float* maximum)
{
    for (int a = 0; a < 3; ++a)
        if (maximum[a] < box.minimum[a] || minimum[a] > box.maximum[a])
            return false;
    return true;
}

// Whether the box moved along the sweep direction by any distance in
// [0, length] touches the cell: the centre's segment against the cell grown
// by the box's half size, one slab per axis.
bool SweepTouchesBox(const OcclusionBox& cell, const float* center, const float* extent, const float* sweep,
                     float length)
{
    // Starting at 0 rules out cells behind the motion. A box at x 24 to 26 swept towards -x meets
    // cell [10,20], grown to [9,21], at distances 4 to 16; swept towards +x it gets -16 to -4, so
    // leave falls below enter.
    float enter = 0.0f, leave = length;
    for (int a = 0; a < 3; ++a)
    {
        const float low = cell.minimum[a] - extent[a], high = cell.maximum[a] + extent[a];
        // With no movement along this axis the division is meaningless, so the centre must already
        // lie within the slab.
        if (std::fabs(sweep[a]) < 1e-12f)
        {
            if (center[a] < low || center[a] > high)
                return false;
            continue;
        }
        float t0 = (low - center[a]) / sweep[a], t1 = (high - center[a]) / sweep[a];
        if (t0 > t1)
        {
            const float t = t0;
            t0 = t1;
            t1 = t;
        }
        enter = std::fmax(enter, t0);
        leave = std::fmin(leave, t1);
        if (enter > leave)
            return false;
    }
    return true;
}

// A touched reached cell ends the walk early, so insideSomeCell is complete only when
// touchesReached is false.
struct SweepAnswer
{
    bool touchesReached;
    bool insideSomeCell;
};

SweepAnswer Sweep(const OcclusionShadowCuller& culler, const float* minimum, const float* maximum)
{
    float center[3], extent[3], reach = 0.0f;
    for (int a = 0; a < 3; ++a)
    {
        center[a] = (minimum[a] + maximum[a]) * 0.5f;
        extent[a] = (maximum[a] - minimum[a]) * 0.5f;
        // Far enough for the centre to pass every cell grown by the box's
        // half size (a large box touches a cell long after its centre passed
        // the cell's own bounds): the farthest corner of their grown bounds.
        const float far = std::fmax(std::fabs(center[a] - (culler.cellBounds.minimum[a] - extent[a])),
                                    std::fabs(center[a] - (culler.cellBounds.maximum[a] + extent[a])));
        // For cells spanning x 0 to 30, y and z 0 to 10, and a box at {24, 4, 4} to {26, 6, 6},
        // the farthest distances are 26, 6 and 6, giving a length of about 27.3. The sweep
        // direction is a unit vector, so this length compares directly with the slab distances.
        reach += far * far;
    }
    const float length = std::sqrt(reach);
    SweepAnswer answer = {false, false};
    const OcclusionData& data = *culler.data;
    for (size_t c = 0; c < data.cells.size(); ++c)
    {
        const OcclusionBox& cell = data.cells[c].box;
        if (CasterTouchesBox(cell, minimum, maximum))
            answer.insideSomeCell = true;
        // The sweep includes distance 0, so a box already touching a reached cell counts whatever
        // the light's direction.
        if (culler.query->reached[c] && SweepTouchesBox(cell, center, extent, culler.sweep, length))
        {
            answer.touchesReached = true;
            return answer;
        }
    }
    return answer;
}
} // namespace

OcclusionShadowCuller* OcclusionCreateShadowCuller(void* area, size_t areaSize, const OcclusionData* data,
                                                   const OcclusionVisibility& cameraVisibility,
                                                   const OcclusionLight& light, const float* boxes, int boxCount,
                                                   const int* visible, int visibleCount)
{
    if (area == nullptr || areaSize < kOcclusionShadowCullerSize || (reinterpret_cast<uintptr_t>(area) & 15) != 0)
        return nullptr;
    const OcclusionQuery* query = cameraVisibility.query;
    // The reached bytes and object marks are indexed by the cells and objects of the query's own
    // data, so a query over other data cannot be used. The bounds below also need a first cell.
    if (data == nullptr || query == nullptr || query->data != data || !query->anyReached || data->cells.empty())
        return nullptr;
    const float* d = light.toLight;
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (!std::isfinite(length) || length < 1e-6f)
        return nullptr;
    if (boxCount < 0 || (boxCount > 0 && boxes == nullptr))
        return nullptr;

    // Placement new builds in the caller's memory, which stays the caller's: destroying the culler
    // runs the destructor and frees nothing.
    OcclusionShadowCuller* culler = new (area) OcclusionShadowCuller();
    culler->data = data;
    culler->query = query;
    for (int a = 0; a < 3; ++a)
        culler->sweep[a] = -d[a] / length;
    // Seeding from a real cell keeps the origin out of the bounds when no cell is near it.
    culler->cellBounds = data->cells[0].box;
    for (const OcclusionCell& cell : data->cells)
        for (int a = 0; a < 3; ++a)
        {
            culler->cellBounds.minimum[a] = std::fmin(culler->cellBounds.minimum[a], cell.box.minimum[a]);
            culler->cellBounds.maximum[a] = std::fmax(culler->cellBounds.maximum[a], cell.box.maximum[a]);
        }
    culler->boxes = boxes;
    culler->boxCount = boxCount;
    // The camera's list is a shortcut for boxes it saw; one out of order is not used.
    bool ordered = visible != nullptr && visibleCount > 0;
    // The dynamic query walks this list with a single forward cursor, so it must be strictly
    // increasing; a duplicate such as {2, 2} discards the whole list too.
    for (int i = 1; ordered && i < visibleCount; ++i)
        ordered = visible[i - 1] < visible[i];
    culler->visible = ordered ? visible : nullptr;
    culler->visibleCount = ordered ? visibleCount : 0;
    return culler;
}

void OcclusionDestroyShadowCuller(OcclusionShadowCuller* culler)
{
    if (culler != nullptr)
        culler->~OcclusionShadowCuller();
}

int OcclusionQueryStaticShadowCasters(const OcclusionShadowCuller* culler, const OcclusionFrustum& frustum,
                                      int* indices, int capacity)
{
    if (culler == nullptr || indices == nullptr)
        return 0;
    const OcclusionData& data = *culler->data;
    int count = 0;
    // Stops once capacity is filled, so an answer equal to capacity may mean that later casters
    // were left out.
    for (size_t o = 0; o < data.objects.size() && count < capacity; ++o)
    {
        const OcclusionBox& box = data.objects[o].box;
        if (!CasterBoxInFrustum(frustum, box.minimum, box.maximum))
            continue;
        // A marked object skips the sweep. Unlike a dynamic box, a static object outside every
        // cell gets no benefit of the doubt.
        if (culler->query->objectMarks[o] || Sweep(*culler, box.minimum, box.maximum).touchesReached)
            indices[count++] = int(o);
    }
    return count;
}

int OcclusionQueryDynamicShadowCasters(const OcclusionShadowCuller* culler, const OcclusionFrustum& frustum,
                                       int* indices, int capacity)
{
    if (culler == nullptr || indices == nullptr)
        return 0;
    int count = 0, next = 0;
    for (int i = 0; i < culler->boxCount && count < capacity; ++i)
    {
        const float* minimum = culler->boxes + size_t(i) * 6;
        const float* maximum = minimum + 3;
        // Both sequences rise, so the cursor never goes back: with {2} it waits at 2 for boxes 0
        // and 1, matches box 2 and moves past it at box 3.
        while (next < culler->visibleCount && culler->visible[next] < i)
            ++next;
        const bool seen = next < culler->visibleCount && culler->visible[next] == i;
        // Being seen by the camera does not excuse a box from this frustum, which may differ from
        // the camera's.
        if (!CasterBoxInFrustum(frustum, minimum, maximum))
            continue;
        if (seen)
        {
            indices[count++] = i;
            continue;
        }
        const SweepAnswer answer = Sweep(*culler, minimum, maximum);
        if (answer.touchesReached || !answer.insideSomeCell)
            indices[count++] = i;
    }
    return count;
}
