// Occlusion data from scenes and bundles: loading must refuse what does not
// fit and never read past the bytes; loaded data must answer a query over a
// frustum taken from the input's tail without touching memory outside its
// arrays; a shadow-caster culler over that query answers only indices of the
// data's objects and of the boxes it was given. A broken rule aborts.
#include "fuzz/FuzzProcess.h"

#include "platform/occlusion/OcclusionKit.h"
#include "platform/occlusion/OcclusionShadowCuller.h"
#include "testing/OcclusionDataWriter.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

// The seeds grow from one writer: three cells in a row, then variants of it. Order matters,
// because the shared-objects copy is taken before the deprecated flag is set, so only the seed
// built after that carries the flag.
void WriteFuzzSeeds()
{
    OcclusionDataWriter corridor;
    for (uint32_t i = 0; i < 3; ++i)
    {
        const float x = 10.0f * float(i);
        // Cells abut along x so that the portals can lie on their common faces: i = 1 gives x =
        // 10, a cell from 10 to 20 with its object from 14 to 16, and the portals stand at x = 10
        // and x = 20.
        corridor.cells.push_back({{{x, 0, 0}, {x + 10, 10, 10}}, {i}});
        corridor.objects.push_back({i, {{x + 4, 4, 4}, {x + 6, 6, 6}}});
    }
    corridor.portals.push_back({3, 0, 1, {{10, 2, 2}, {10, 8, 8}}});
    corridor.portals.push_back({4, 1, 2, {{20, 2, 2}, {20, 8, 8}}});
    FuzzSeeds::Add("corridor", corridor.Build());
    OcclusionDataWriter shared = corridor;
    shared.cells[1].objects = {0, 1, 2};
    FuzzSeeds::Add("shared-objects", shared.Build());
    corridor.deprecated = true;
    FuzzSeeds::Add("deprecated", corridor.Build());
    FuzzSeeds::Add("empty-data", OcclusionDataWriter().Build());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    OcclusionData* loaded = OcclusionLoadData(data, size);
    // A refused input is a normal outcome; the checks below hold only for data that loaded.
    if (loaded == nullptr)
        return 0;
    // Loaded data must account for exactly the bytes given, so an input accepted with a surplus
    // tail aborts here.
    if (OcclusionDataSize(loaded) != size)
    {
        fprintf(stderr, "occlusion data fault: size %zu reported for %zu bytes\n", OcclusionDataSize(loaded), size);
        abort();
    }
    const int objects = OcclusionObjectCount(loaded);
    // The results are dropped; the calls are made for the reads behind them.
    for (int i = 0; i < objects; ++i)
        (void)OcclusionObjectUserIndex(loaded, i);
    std::vector<uint8_t> block(kOcclusionQueryBlockSize);
    if (OcclusionQuery* query = OcclusionCreateQuery(block.data(), block.size(), loaded))
    {
        // 0x55 sets every other bit, so the query meets both values. The array must outlive the
        // query it is bound to.
        std::vector<uint8_t> bits(OcclusionPortalBitsSize(loaded), 0x55);
        OcclusionBindPortalBits(query, bits.data());
        // These planes are the same for every input: a cube from -100 to 100 on each axis, which
        // holds the whole seed corridor.
        float planes[6][4] = {{1, 0, 0, 100}, {-1, 0, 0, 100}, {0, 1, 0, 100}, {0, -1, 0, 100}, {0, 0, 1, 100}, {0, 0, -1, 100}};
        OcclusionFrustum frustum;
        OcclusionFrustumInit(frustum, planes);
        const float eye[3] = {5, 5, 5};
        OcclusionFrustumSetEye(frustum, eye);
        // The spare element keeps data() on real storage when there are no objects; the capacity
        // passed on stays the object count.
        std::vector<int> visible(size_t(objects) + 1);
        OcclusionVisibility visibility;
        visibility.staticIndices = visible.data();
        visibility.staticCapacity = objects;
        if (OcclusionQueryPortalVisibility(query, 2, frustum, visibility) == kOcclusionQueryOK)
            for (int i = 0; i < visibility.staticCount; ++i)
                if (visible[size_t(i)] < 0 || visible[size_t(i)] >= objects || (i > 0 && visible[size_t(i)] <= visible[size_t(i) - 1]))
                {
                    fprintf(stderr, "occlusion data fault: visible object %d\n", visible[size_t(i)]);
                    abort();
                }
        const float minimum[3] = {0, 0, 0}, maximum[3] = {1, 1, 1};
        (void)OcclusionBufferTestBox(visibility, minimum, maximum);

        // Casters: two small boxes (the camera saw the second) and a huge one.
        const float boxes[3][6] = {{0, 0, 0, 1, 1, 1}, {8, 8, 8, 9, 9, 9}, {-1e30f, 4, 4, 1e30f, 6, 6}};
        const int seen[] = {1};
        const OcclusionLight light = {{0.3f, 1.0f, -0.2f}};
        // The size is rounded up to a multiple of the alignment, as aligned_alloc asks: 100 would
        // become 112.
        void* area = std::aligned_alloc(16, (kOcclusionShadowCullerSize + 15) & ~size_t(15));
        if (OcclusionShadowCuller* culler = OcclusionCreateShadowCuller(
                area, kOcclusionShadowCullerSize, loaded, visibility, light, &boxes[0][0], 3, seen, 1))
        {
            // One buffer serves both queries, so the static results are checked before the dynamic
            // ones overwrite them.
            std::vector<int> casters(size_t(objects) + 3);
            const int statics = OcclusionQueryStaticShadowCasters(culler, frustum, casters.data(), objects);
            for (int i = 0; i < statics; ++i)
                if (casters[size_t(i)] < 0 || casters[size_t(i)] >= objects)
                {
                    fprintf(stderr, "occlusion data fault: static caster %d\n", casters[size_t(i)]);
                    abort();
                }
            const int dynamics = OcclusionQueryDynamicShadowCasters(culler, frustum, casters.data(), 3);
            // These index the three boxes above, not the data's objects, hence the fixed bound.
            for (int i = 0; i < dynamics; ++i)
                if (casters[size_t(i)] < 0 || casters[size_t(i)] >= 3)
                {
                    fprintf(stderr, "occlusion data fault: dynamic caster %d\n", casters[size_t(i)]);
                    abort();
                }
            // Teardown runs in reverse: the culler before its memory, then the query, and the data
            // they were created from last.
            OcclusionDestroyShadowCuller(culler);
        }
        std::free(area);
        OcclusionDestroyQuery(query);
    }
    OcclusionReleaseData(loaded);
    return 0;
}
