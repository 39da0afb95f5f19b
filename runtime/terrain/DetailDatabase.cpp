// DetailDatabase: the patch grid, layer painting and reading.
#include "runtime/terrain/DetailDatabase.h"

#include "runtime/core/log/EndlessValueRefusal.h"
#include "runtime/core/log/Log.h"
#include "runtime/terrain/TerrainData.h"

#include <algorithm>
#include <cstdint>

namespace
{
const char* const kZeroResolution = "Terrain has zero detail resolution";
}

DetailDatabase::DetailDatabase(TerrainData* owner, TreeDatabase& trees) : m_Owner(owner), m_TreeDatabase(trees) {}

DetailDatabase::~DetailDatabase()
{
    // Goes through LiveAtlas instead of the stored pointer, because something else may have
    // destroyed the atlas already.
    DestroyObjectNoChecks(LiveAtlas());
    m_AtlasTexture = nullptr;
}

// Success throws away all painted densities, even when the figures are unchanged, and sends no
// notice. The resolution is rounded down to whole patches: 1000 with 16 samples per patch gives 62
// patches, so GetResolution then returns 992.
bool DetailDatabase::SetDetailResolution(int resolution, int resolutionPerPatch)
{
    const int ownerID = m_Owner != nullptr ? m_Owner->GetInstanceID() : 0;
    // Checked before any member changes, so that a refusal leaves the existing grid intact.
    if (resolution > kMaxDetailResolution)
    {
        if (RefusalIsNew("TerrainData.SetDetailResolution", ownerID))
            LogStringFormat(kLogModeError, ownerID,
                            "TerrainData.SetDetailResolution: a detail resolution of %d is more than the %d a terrain "
                            "can hold; the details stay as they were",
                            resolution, kMaxDetailResolution);
        return false;
    }
    RefusalOver("TerrainData.SetDetailResolution", ownerID);
    m_PatchSamples = std::clamp(resolutionPerPatch, kMinPatchSamples, kMaxPatchSamples);
    // The samples are clamped first, so the divisor is at least 8. A resolution smaller than one
    // patch, or a negative one, gives an empty grid.
    m_PatchCount = std::clamp(resolution / m_PatchSamples, 0, kMaxPatchCount);
    m_Patches.clear();
    m_Patches.resize((size_t)m_PatchCount * m_PatchCount);
    return true;
}

template<class Visit>
void DetailDatabase::WalkPatches(int xBase, int yBase, int totalWidth, int totalHeight, Visit visit) const
{
    const int64_t N = m_PatchCount, S = m_PatchSamples;
    if (N <= 0 || totalWidth <= 0 || totalHeight <= 0)
        return;
    // The ends are computed in 64 bits, since base plus size can exceed the int range.
    const int64_t xEnd = (int64_t)xBase + totalWidth, yEnd = (int64_t)yBase + totalHeight;
    // The last patch comes from the exclusive end, so it can be one too many. With 16 samples per
    // patch and xEnd 32, px1 is 2, although the rectangle stops at sample 31.
    const int64_t px0 = std::clamp<int64_t>(xBase / S, 0, N - 1), px1 = std::clamp<int64_t>(xEnd / S, 0, N - 1);
    const int64_t py0 = std::clamp<int64_t>(yBase / S, 0, N - 1), py1 = std::clamp<int64_t>(yEnd / S, 0, N - 1);
    for (int64_t py = py0; py <= py1; ++py)
    {
        // Starts clamp to S, not S - 1: a rectangle wholly past the far edge
        // lands on the clamped last patch and must find nothing there rather
        // than its last sample (which lies before the caller's array).
        const int ly0 = (int)std::clamp<int64_t>(yBase - py * S, 0, S);
        const int ly1 = (int)std::clamp<int64_t>(yEnd - py * S, 0, S);
        for (int64_t px = px0; px <= px1; ++px)
        {
            const int lx0 = (int)std::clamp<int64_t>(xBase - px * S, 0, S);
            const int lx1 = (int)std::clamp<int64_t>(xEnd - px * S, 0, S);
            // Drops patches that the rectangle only borders or misses, whose clipped range is
            // empty.
            if (lx0 >= lx1 || ly0 >= ly1)
                continue;
            visit((size_t)(px + py * N), px * S - xBase, py * S - yBase, lx0, lx1, ly0, ly1);
        }
    }
}

// Writes the layer numbers in ascending order and returns their count; a null out only counts. The
// answer is per patch: a layer is reported if a touched patch holds it, even when its densities
// inside the rectangle are zero. The array needs room for up to one entry per prototype.
int DetailDatabase::GetSupportedLayers(int xBase, int yBase, int totalWidth, int totalHeight, int* out) const
{
    if (m_PatchCount <= 0)
    {
        LogString(kLogModeError, kZeroResolution);
        return 0;
    }
    std::vector<uint8_t> marks(m_DetailPrototypes.size(), 0);
    WalkPatches(xBase, yBase, totalWidth, totalHeight, [&](size_t patch, int64_t, int64_t, int, int, int, int) {
        // Stored layer indices can lie past the prototype list, and those are passed over.
        for (uint8_t index : m_Patches[patch].layerIndices)
            if (index < marks.size())
                marks[index] = 1;
    });
    int count = 0;
    for (size_t i = 0; i < marks.size(); ++i)
        if (marks[i] != 0)
        {
            if (out != nullptr)
                out[count] = (int)i;
            ++count;
        }
    return count;
}

// Writes only the samples of patches that hold the layer. Everything else in out keeps its former
// value, so the caller clears the array beforehand.
void DetailDatabase::GetLayer(int xBase, int yBase, int totalWidth, int totalHeight, int layer, int* out) const
{
    if (m_PatchCount <= 0)
    {
        LogString(kLogModeError, kZeroResolution);
        return;
    }
    if (out == nullptr)
        return;
    const int S = m_PatchSamples;
    WalkPatches(xBase, yBase, totalWidth, totalHeight,
                [&](size_t index, int64_t dx, int64_t dy, int lx0, int lx1, int ly0, int ly1) {
                    const DetailPatch& patch = m_Patches[index];
                    for (size_t k = 0; k < patch.layerIndices.size(); ++k)
                    {
                        if (patch.layerIndices[k] != layer)
                            continue;
                        const uint8_t* block = patch.numberOfObjects.data() + k * S * S;
                        // The offsets turn patch samples into array cells: with offset -10, sample
                        // 10 lands in column 0.
                        for (int ly = ly0; ly < ly1; ++ly)
                            for (int lx = lx0; lx < lx1; ++lx)
                                out[(dy + ly) * totalWidth + (dx + lx)] = block[ly * S + lx];
                    }
                });
}

// Listeners are notified after every accepted call, even if no density changed. The dirty marks
// are cleared only after they have seen them.
void DetailDatabase::SetLayers(int xBase, int yBase, int totalWidth, int totalHeight, int layer, const int* in)
{
    if (layer < 0 || layer >= (int)m_DetailPrototypes.size())
    {
        LogString(kLogModeError, "Detail index out of bounds in DetailDatabase.SetLayers");
        return;
    }
    if (m_PatchCount <= 0)
    {
        LogString(kLogModeError, kZeroResolution);
        return;
    }
    if (in == nullptr)
        return;
    const int S = m_PatchSamples;
    WalkPatches(xBase, yBase, totalWidth, totalHeight,
                [&](size_t index, int64_t dx, int64_t dy, int lx0, int lx1, int ly0, int ly1) {
                    DetailPatch& patch = m_Patches[index];
                    // Must come before the block pointer is taken, because adding a layer can
                    // reallocate the densities.
                    const int k = AddLayerIndex(layer, patch);
                    uint8_t* block = patch.numberOfObjects.data() + (size_t)k * S * S;
                    for (int ly = ly0; ly < ly1; ++ly)
                        for (int lx = lx0; lx < lx1; ++lx)
                        {
                            // Densities are stored as bytes, so 300 becomes 255 and -5 becomes 0.
                            const uint8_t v = (uint8_t)std::clamp(in[(dy + ly) * totalWidth + (dx + lx)], 0, 255);
                            // Painting the value already there leaves the patch unmarked.
                            if (block[ly * S + lx] != v)
                            {
                                block[ly * S + lx] = v;
                                patch.dirty = 1;
                            }
                        }
                    // Tests the whole block, not just the painted part, so a layer goes only when
                    // nothing of it is left in the patch. This also takes back a block that was
                    // added above and then painted with zeros.
                    if (std::all_of(block, block + (size_t)S * S, [](uint8_t b) { return b == 0; }))
                        RemoveLayerIndex(k, patch);
                });
    // The receivers read the dirty marks; one of them may destroy the terrain.
    if (Notify(kTerrainDetailsChangedNow))
        ResetDirtyDetails();
}

// A patch counts as empty when it has no layers, which relies on SetLayers removing blocks that
// become all zero. Positions outside the grid are empty too.
bool DetailDatabase::IsPatchEmpty(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_PatchCount || y >= m_PatchCount)
        return true;
    return m_Patches[(size_t)x + (size_t)y * m_PatchCount].layerIndices.empty();
}

bool DetailDatabase::IsPatchDirty(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_PatchCount || y >= m_PatchCount)
        return false;
    return m_Patches[(size_t)x + (size_t)y * m_PatchCount].dirty != 0;
}

void DetailDatabase::ResetDirtyDetails()
{
    for (DetailPatch& patch : m_Patches)
        patch.dirty = 0;
}

// Returns the layer's position within this patch, not the prototype number. A new layer gets a
// zeroed block at the end, so existing positions stay valid.
int DetailDatabase::AddLayerIndex(int prototypeIndex, DetailPatch& patch)
{
    for (size_t k = 0; k < patch.layerIndices.size(); ++k)
        if (patch.layerIndices[k] == prototypeIndex)
            return (int)k;
    patch.layerIndices.push_back((uint8_t)prototypeIndex);
    patch.numberOfObjects.resize(patch.numberOfObjects.size() + (size_t)m_PatchSamples * m_PatchSamples, 0);
    return (int)patch.layerIndices.size() - 1;
}

// Later layers move down by one, so positions obtained earlier may be stale. With 8 samples a
// side, removing position 1 erases bytes 64 to 127.
void DetailDatabase::RemoveLayerIndex(int position, DetailPatch& patch)
{
    const size_t block = (size_t)m_PatchSamples * m_PatchSamples;
    if (position < 0 || (size_t)position >= patch.layerIndices.size())
        return;
    patch.numberOfObjects.erase(patch.numberOfObjects.begin() + position * block,
                                patch.numberOfObjects.begin() + (position + 1) * block);
    // Both arrays must shrink together, since block k belongs to layerIndices[k].
    patch.layerIndices.erase(patch.layerIndices.begin() + position);
}

void DetailDatabase::RepairAfterRead()
{
    // Densities are addressed through the patch figures; figures that
    // disagree with the stored arrays would send reads past them.
    if (m_PatchSamples < kMinPatchSamples || m_PatchSamples > kMaxPatchSamples || m_PatchCount < 0 ||
        m_PatchCount > kMaxPatchCount || m_Patches.size() != (size_t)m_PatchCount * m_PatchCount)
    {
        LogStringFormat(kLogModeError, 0, "Terrain detail patches (%zu for %d x %d of %d samples) are invalid",
                        m_Patches.size(), m_PatchCount, m_PatchCount, m_PatchSamples);
        m_PatchSamples = std::clamp(m_PatchSamples, kMinPatchSamples, kMaxPatchSamples);
        // With no patches, layer reads and writes stop with an error until SetDetailResolution
        // makes a new grid.
        m_PatchCount = 0;
        m_Patches.clear();
        return;
    }
    const size_t block = (size_t)m_PatchSamples * m_PatchSamples;
    for (DetailPatch& patch : m_Patches)
    {
        patch.dirty = 0;
        // Only the mismatched patch loses its layers. Two layers of 8 x 8 samples, for example,
        // need exactly 128 bytes.
        if (patch.numberOfObjects.size() != patch.layerIndices.size() * block)
        {
            patch.layerIndices.clear();
            patch.numberOfObjects.clear();
        }
    }
}

// Without an owner there is nobody to tell, and the result is true. After false the caller must
// not touch this object's members again.
bool DetailDatabase::Notify(int flags) const
{
    return m_Owner == nullptr || m_Owner->UpdateUsers(flags);
}
