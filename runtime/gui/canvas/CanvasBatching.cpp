// Canvas batching: depths, sort, batches and the batched meshes.
#include "runtime/gui/canvas/CanvasBatching.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/math/AABB.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/gfx/FastPropertyName.h"
#include "runtime/gfx/GfxDeviceTypes.h"
#include "runtime/gfx/Texture.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/render/lights/Light.h"
#include "runtime/scene/transfer/PPtr.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/shaders/MaterialPropertyBlock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace UI
{
namespace
{
constexpr int kGroupSize = 16;
constexpr int kPrefetchAhead = 4;
// Caps the prefetch at 8 lines of 64 bytes. Those 512 bytes hold eight whole 60-byte vertices, two
// quads; of a longer block only the start is asked for.
constexpr uintptr_t kPrefetchLines = 8;
constexpr int kBatchedMeshHideFlags = 13;
const char* const kTooManyVertices = "Canvas element contains more than %d vertices. This is not supported";

bool RectsOverlap(const Rectf& a, const Rectf& b)
{
    // The comparisons are strict, so rectangles that merely touch count as overlapping: x 0 with
    // width 10 overlaps x 10 with width 5.
    return !(a.x + a.width < b.x || a.x > b.x + b.width || a.y + a.height < b.y || a.y > b.y + b.height);
}

Rectf Enclose(const Rectf& a, const Rectf& b)
{
    const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const float x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
    return Rectf(x0, y0, x1 - x0, y1 - y0);
}

// Copies of the compared fields, so sorting moves five ints instead of whole elements; index leads
// back to the element afterwards.
struct SortKey
{
    int depth, index, primary, material, texture;
};

// Depth must come first, or an element could be drawn before one it has to cover. Material and
// texture then bring elements that can share a batch next to each other: materials 7, 3, 7 at one
// depth become 3, 7, 7, two batches instead of three.
bool KeyLess(const SortKey& a, const SortKey& b)
{
    if (a.depth != b.depth)
        return a.depth < b.depth;
    if (a.material != b.material)
        return a.material < b.material;
    if (a.texture != b.texture)
        return a.texture < b.texture;
    return a.primary < b.primary;
}

uint8_t ToByte(float c)
{
    if (c > 1.0f)
        return 255;
    // Adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128. With 0.0f as the first argument,
    // std::max also turns a NaN into 0, so the cast stays in range.
    return (uint8_t)(std::max(0.0f, c) * 255.0f + 0.5f);
}

// The working arrays of one mesh, kept from one batching to the next.
struct MeshScratch
{
    std::vector<Vector3f> positions, normals;
    std::vector<ColorBytes> colors;
    std::vector<Vector2f> uv0, uv1;
    std::vector<Vector4f> tangents;
    std::vector<uint16_t> indices;
    std::vector<int> depths;
    std::vector<const CanvasElement*> sorted;
    std::vector<BatchRecord> batches;
    std::vector<SortKey> keys;
    std::vector<Rectf> groupRects;
    std::vector<uint8_t> groupUsed;
};
// One set of arrays serves all callers, so two threads must not batch at once. Nested calls get
// along by using different members: the depth search fills groupRects and groupUsed, the sort
// fills depths and keys, and the mesh writer uses the vertex arrays and indices.
MeshScratch& Scratch()
{
    static MeshScratch scratch;
    return scratch;
}

// The record holds an instance ID, not a pointer: when that no longer resolves, a new mesh is made
// and its ID stored. The result is null when creation fails, and the caller has to check for it.
Mesh* EnsureBatchedMesh(BatchedMeshRecord& record)
{
    if (Mesh* mesh = PPtr<Mesh>(record.meshID).Resolve())
        return mesh;
    Mesh* mesh = Mesh::CreateForEngine();
    if (mesh == nullptr)
        return nullptr;
    mesh->SetObjectName("BatchedMesh");
    mesh->ApplyHideFlags(kBatchedMeshHideFlags);
    record.meshID = mesh->GetInstanceID();
    return mesh;
}

// A vertex colour channel over 255, and that in linear space: the division
// and the conversion once per byte value instead of once per vertex.
struct ChannelTables
{
    float gamma[256];
    float linear[256];
};
// Filled by the lambda on the first call and only read after that. The 256 entries cover all
// values of a uint8_t, so a vertex colour byte can index them without a range check.
const ChannelTables& Channels()
{
    static const ChannelTables tables = [] {
        ChannelTables t;
        for (int i = 0; i < 256; ++i)
        {
            t.gamma[i] = (float)i / 255.0f;
            t.linear[i] = GammaToLinearChannel(t.gamma[i]);
        }
        return t;
    }();
    return tables;
}

// The batches' vertices into the scratch arrays: positions, normals and
// tangents through each element's matrix, colours by the element's colour
// and alphas. Apart per colour space so the gamma one converts nothing.
template<bool Linear>
void WriteVertices(const BatchRecord* batches, int n, const std::vector<const CanvasElement*>& sorted, float alpha,
                   MeshScratch& s)
{
    auto convert = [](float c) { return Linear ? GammaToLinearChannel(c) : c; };
    const ChannelTables& tables = Channels();
    const float* rgbChannel = Linear ? tables.linear : tables.gamma;
    // Alpha is not converted in either colour space; its channel is the byte over 255.
    const float* alphaChannel = tables.gamma;
    const float clamped = std::min(std::max(alpha, 0.0f), 1.0f);
    // The canvas alpha is rounded to a byte step first: 0.5 becomes 128, so canvasA is 128 / 255,
    // about 0.502.
    const int a8 = (int)(clamped * 255.0f + 0.5f);
    const float canvasRGB = convert(1.0f);
    const float canvasA = (float)a8 / 255.0f;
    // Plain pointers: stores through the vectors' own would reload their
    // addresses on every vertex.
    Vector3f* positions = s.positions.data();
    Vector3f* normals = s.normals.data();
    ColorBytes* colors = s.colors.data();
    Vector2f* uv0 = s.uv0.data();
    Vector2f* uv1 = s.uv1.data();
    Vector4f* tangents = s.tangents.data();
    const CanvasElement* const* elements = sorted.data();
    // Runs on across batches without a reset, so the vertices lie in batch order, the layout the
    // index loop in BuildBatchedMesh counts on. The arrays must already be sized to the total, as
    // nothing here checks bounds.
    size_t written = 0;
    for (int b = 0; b < n; ++b)
    {
        const BatchRecord& batch = batches[b];
        // Skipping leaves no gap, because SortAndFormBatches leaves the vertexCount of an undrawn
        // batch at 0.
        if (!batch.drawn)
            continue;
        const CanvasElement* const* batchElements = elements + batch.firstElement;
        for (int k = 0; k < batch.elementCount; ++k)
        {
            const CanvasElement& e = *batchElements[k];
            // Each renderer holds its vertices in a block of its own: ask for
            // a later element's block while this one is written.
            if (k + kPrefetchAhead < batch.elementCount)
            {
                const CanvasElement& later = *batchElements[k + kPrefetchAhead];
                if (later.vertices != nullptr)
                {
                    // Every cache line the block spans, its last one included.
                    const uintptr_t first = reinterpret_cast<uintptr_t>(later.vertices) & ~(uintptr_t)63;
                    // Four vertices take 240 bytes. A block starting 32 bytes into a line ends at
                    // byte 272 from that line's start, so the loop asks for five lines, at 0, 64,
                    // 128, 192 and 256.
                    const uintptr_t end = reinterpret_cast<uintptr_t>(later.vertices + later.vertexCount);
                    for (uintptr_t line = first; line < end && line < first + 64 * kPrefetchLines; line += 64)
                        __builtin_prefetch(reinterpret_cast<const void*>(line));
                }
            }
            if (e.vertices == nullptr || e.vertexCount == 0)
                continue;
            // The factors shared by an element's vertices are multiplied once. With canvasA 1,
            // colour alpha 0.5 and group alpha 0.5, ma is 0.25, and a vertex alpha of 255 is
            // written as 64.
            const float mr = canvasRGB * convert(e.color.r), mg = canvasRGB * convert(e.color.g),
                        mb = canvasRGB * convert(e.color.b), ma = canvasA * e.color.a * e.groupAlpha;
            const Matrix4x4f& m = e.matrix;
            Vector3f column0(m.Get(0, 0), m.Get(1, 0), m.Get(2, 0));
            // Most elements are unscaled: a unit column skips the square root
            // and division, whose results would be 1 exactly.
            const float squared = SqrMagnitude(column0);
            float normalScale = 1.0f;
            if (squared != 1.0f)
            {
                const float length = Magnitude(column0);
                // Undoes a uniform scale: a matrix scaled by 2 doubles a normal, and 0.5 brings it
                // back to its length. A column of nearly zero length keeps 1 rather than dividing
                // by almost nothing.
                normalScale = length > 0.000001f ? 1.0f / length : 1.0f;
            }
            const UIVertex* in = e.vertices;
            for (int v = 0; v < e.vertexCount; ++v, ++written)
            {
                const UIVertex& vertex = in[v];
                positions[written] = m.MultiplyPoint3(vertex.position);
                normals[written] = m.MultiplyVector3(vertex.normal) * normalScale;
                colors[written] = ColorBytes{ToByte(mr * rgbChannel[vertex.color[0]]), ToByte(mg * rgbChannel[vertex.color[1]]),
                                             ToByte(mb * rgbChannel[vertex.color[2]]), ToByte(ma * alphaChannel[vertex.color[3]])};
                uv0[written] = vertex.uv0;
                uv1[written] = vertex.uv1;
                const Vector3f t = m.MultiplyVector3(Vector3f(vertex.tangent.x, vertex.tangent.y, vertex.tangent.z)) * normalScale;
                // w bypasses the matrix and the scale because it carries the bitangent's sign, not
                // part of a direction.
                tangents[written] = Vector4f(t.x, t.y, t.z, vertex.tangent.w);
            }
        }
    }
}

// Positions unchanged since the last batching (colours and alphas only) keep
// the mesh's bounds; otherwise the mesh finds them from what it was set.
void BuildBatchedMesh(const BatchRecord* batches, int n, const std::vector<const CanvasElement*>& sorted,
                      BatchedMeshRecord& record, float alpha, bool positionsChanged)
{
    Mesh* mesh = EnsureBatchedMesh(record);
    int total = 0;
    for (int b = 0; b < n; ++b)
        total += batches[b].vertexCount;
    // Indices are 16-bit, and with 65535 vertices the highest is 65534, which fits. BuildBatches
    // cuts before the limit is passed, so this branch is reached only when a single batch exceeds
    // it alone.
    if (total > kMaxBatchedMeshVertices)
    {
        LogStringFormat(kLogModeError, 0, kTooManyVertices, kMaxBatchedMeshVertices);
        if (mesh != nullptr)
            mesh->Clear(true);
    }
    else if (mesh != nullptr)
    {
        MeshScratch& s = Scratch();
        s.positions.resize((size_t)total);
        s.normals.resize((size_t)total);
        s.colors.resize((size_t)total);
        s.uv0.resize((size_t)total);
        s.uv1.resize((size_t)total);
        s.tangents.resize((size_t)total);
        // A mesh kept from the last batching: fewer vertices than its indices reach would be refused.
        if (mesh->GetVertexCount() > (uint32_t)total)
            mesh->Clear(true);
        // Undrawn batches get a sub-mesh too, so that sub-mesh b, materialIDs[b] and
        // propertyBlocks[b] describe the same batch. The count has to be set before the loop below
        // fills the sub-meshes by index.
        mesh->SetSubMeshCount(n, false);
        // Setting a new vertex count has the mesh find its bounds.
        const bool countChanged = mesh->GetVertexCount() != (uint32_t)total;

        if (ActiveColorSpaceOrNone() == 1)
            WriteVertices<true>(batches, n, sorted, alpha, s);
        else
            WriteVertices<false>(batches, n, sorted, alpha, s);
        // countChanged has to be read before this call, since afterwards the mesh's count equals
        // total.
        mesh->SetVertices(s.positions.data(), total);
        mesh->SetNormals(s.normals.data(), total);
        mesh->SetColors32(s.colors.data(), total);
        mesh->SetUV(0, s.uv0.data(), total);
        mesh->SetUV(1, s.uv1.data(), total);
        mesh->SetTangents(s.tangents.data(), total);
        // Each batch's whole quads from its own first vertex: a batch whose
        // count is not a multiple of four must not shift the next ones.
        int start = 0;
        for (int b = 0; b < n; ++b)
        {
            // Integer division drops an incomplete quad: 10 vertices give 2 quads and 12 indices,
            // and the last two vertices stay in the mesh without being indexed. start still
            // advances by 10.
            const int quads = batches[b].vertexCount / 4;
            s.indices.resize((size_t)quads * 6);
            for (int q = 0; q < quads; ++q)
            {
                // With start 10 and q 1 this is 14, giving the triangles 14, 15, 16 and 16, 17,
                // 14, which share the quad's diagonal.
                const uint16_t v = (uint16_t)(start + 4 * q);
                uint16_t* out = &s.indices[(size_t)q * 6];
                out[0] = v;
                out[1] = (uint16_t)(v + 1);
                out[2] = (uint16_t)(v + 2);
                out[3] = (uint16_t)(v + 2);
                out[4] = (uint16_t)(v + 3);
                out[5] = v;
            }
            mesh->SetSubMeshIndices(s.indices.data(), quads * 6, b, kPrimitiveTriangles, kIndices16Bit);
            start += batches[b].vertexCount;
        }
        // An empty mesh gets a zero box at the origin. Moved vertices with an unchanged count need
        // an explicit recalculation. When only colours changed, the bounds the mesh has still
        // hold.
        if (total == 0)
            mesh->SetBounds(AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)));
        else if (positionsChanged && !countChanged)
            mesh->RecalculateBoundsAndNotify();
    }

    // Sized to n even when there is no mesh. An undrawn batch keeps material 0 and gets a
    // placeholder flag of 1.
    record.materialIDs.assign((size_t)n, 0);
    record.placeholderFlags.assign((size_t)n, 0);
    // The last batching's blocks are rewritten in place: a textured canvas
    // rebuilt every frame makes no block a frame.
    std::vector<MaterialPropertyBlock*>& blocks = record.propertyBlocks;
    // The vector owns its blocks through raw pointers, so the surplus must be deleted before
    // resize drops them: going from five batches to three deletes 3 and 4. When the list grows,
    // this loop does nothing and the new entries start as null.
    for (size_t b = (size_t)n; b < blocks.size(); ++b)
        delete blocks[b];
    blocks.resize((size_t)n, nullptr);
    for (int b = 0; b < n; ++b)
    {
        const BatchRecord& batch = batches[b];
        MaterialPropertyBlock*& block = blocks[(size_t)b];
        Texture* texture = nullptr;
        if (!batch.drawn)
            record.placeholderFlags[(size_t)b] = 1;
        else
        {
            // The first element can speak for the whole batch, because SortAndFormBatches joins
            // only elements of equal material and texture.
            const CanvasElement& first = *sorted[(size_t)batch.firstElement];
            record.materialIDs[(size_t)b] = first.materialID;
            texture = PPtr<Texture>(first.textureID).Resolve();
        }
        if (texture == nullptr)
        {
            // block is a reference into the vector, so nulling it clears the entry as well;
            // otherwise the next batching would reuse a deleted block.
            delete block;
            block = nullptr;
            continue;
        }
        if (block == nullptr)
            block = new MaterialPropertyBlock();
        else
            block->Clear();
        block->AddTexture(FastPropertyName("_MainTex"), texture->ReadDimension(), texture->GetTextureID());
    }
}
} // namespace

// An element takes the highest depth among the earlier ones it overlaps, plus one where material
// or texture differs. Say A has material 1 and depth 0, and B with material 2 lies over A: B gets
// 1. A later C with material 1 gets 0 if it overlaps only A, and can share its batch, but 2 if it
// overlaps B.
void ComputeElementDepths(const CanvasElement* elements, int count, std::vector<int>& depths)
{
    MeshScratch& s = Scratch();
    depths.assign((size_t)count, -1);
    // Rounds up so that a partly filled last group counts: 33 elements give 48 / 16 = 3 groups.
    const int groups = (count + kGroupSize - 1) / kGroupSize;
    s.groupRects.assign((size_t)groups, Rectf());
    s.groupUsed.assign((size_t)groups, 0);
    for (int i = 0; i < count; ++i)
    {
        const CanvasElement& e = elements[i];
        if (!e.Draws())
            continue;
        int depth = 0;
        for (int g = 0; g <= i / kGroupSize; ++g)
        {
            // One test against the group's enclosing rectangle can rule out up to 16 elements. It
            // loses none, since that rectangle covers all of the group's drawing elements so far.
            if (s.groupUsed[(size_t)g] == 0 || !RectsOverlap(s.groupRects[(size_t)g], e.rect))
                continue;
            // Stops before the element itself: for i = 20, group 0 covers 0 to 15 and group 1
            // covers 16 to 19.
            const int end = std::min(i, (g + 1) * kGroupSize);
            for (int j = g * kGroupSize; j < end; ++j)
            {
                if (depths[(size_t)j] < 0 || !RectsOverlap(elements[j].rect, e.rect))
                    continue;
                const bool same = elements[j].materialID == e.materialID && elements[j].textureID == e.textureID;
                depth = std::max(depth, same ? depths[(size_t)j] : depths[(size_t)j] + 1);
            }
        }
        depths[(size_t)i] = depth;
        const size_t g = (size_t)(i / kGroupSize);
        // The first drawing element sets the rectangle outright; enclosing the initial Rectf would
        // mix in an area that no element has. This comes after the search, so an element is not
        // tested against its own rectangle.
        s.groupRects[g] = s.groupUsed[g] != 0 ? Enclose(s.groupRects[g], e.rect) : e.rect;
        s.groupUsed[g] = 1;
    }
}

void SortAndFormBatches(const CanvasElement* elements, int count, std::vector<const CanvasElement*>& sorted,
                        std::vector<BatchRecord>& batches)
{
    MeshScratch& s = Scratch();
    ComputeElementDepths(elements, count, s.depths);
    s.keys.clear();
    for (int i = 0; i < count; ++i)
        if (s.depths[(size_t)i] >= 0)
            s.keys.push_back(SortKey{s.depths[(size_t)i], i, elements[i].primaryIndex, elements[i].materialID,
                                     elements[i].textureID});
    std::sort(s.keys.begin(), s.keys.end(), KeyLess);
    sorted.clear();
    // These point into the caller's array, which must not be moved or reallocated while sorted is
    // in use. With a BatchOrder that reaches across later calls that skip the sort.
    for (const SortKey& key : s.keys)
        sorted.push_back(&elements[key.index]);

    batches.clear();
    // The loop has no step of its own; both paths below advance i by at least one.
    for (size_t i = 0; i < sorted.size();)
    {
        BatchRecord batch;
        batch.firstElement = (int)i;
        const CanvasElement& first = *sorted[i];
        // A placeholder is a batch of its own with no vertices, so elements before and after it
        // are not merged across it.
        if (first.placeholder != 0)
        {
            batch.elementCount = 1;
            batch.drawn = false;
            batches.push_back(batch);
            ++i;
            continue;
        }
        // Depth is not compared, so a run may go on into the next depth: material 5 sorted last at
        // depth 0 joins material 5 sorted first at depth 1. Sorted order is kept, so overlaps
        // still draw correctly.
        while (i < sorted.size() && sorted[i]->placeholder == 0 && sorted[i]->materialID == first.materialID &&
               sorted[i]->textureID == first.textureID)
        {
            batch.vertexCount += sorted[i]->vertexCount;
            ++batch.elementCount;
            ++i;
        }
        batches.push_back(batch);
    }
}

void ClearBatchedMeshes(BatchedMeshMap& map)
{
    for (auto& entry : map)
    {
        BatchedMeshRecord& record = entry.second;
        if (Mesh* mesh = PPtr<Mesh>(record.meshID).Resolve())
            DestroyObjectNoChecks(mesh);
        // With 0 stored, the next EnsureBatchedMesh makes a new mesh for this entry.
        record.meshID = 0;
        for (MaterialPropertyBlock* block : record.propertyBlocks)
            delete block;
        record.propertyBlocks.clear();
        record.materialIDs.clear();
    }
}

// Meshes are kept from one batching to the next and rewritten in place: a
// canvas whose colours change every frame would otherwise make and destroy a
// mesh a frame. An entry the walk no longer reaches loses its mesh.
void BuildBatches(const CanvasElement* elements, int count, float alpha, BatchedMeshMap& map, BatchOrder* order,
                  bool reorder)
{
    // Property blocks stay with their entry until it is rebuilt or no longer reached.
    for (auto& entry : map)
    {
        BatchedMeshRecord& record = entry.second;
        record.materialIDs.clear();
        record.placeholderFlags.clear();
    }
    MeshScratch& s = Scratch();
    // With an order, the result lands in the caller's vectors and outlives this call. The scratch
    // vectors are overwritten by the next canvas, which is why a call without an order has to sort
    // again.
    std::vector<const CanvasElement*>& sorted = order != nullptr ? order->sorted : s.sorted;
    std::vector<BatchRecord>& batches = order != nullptr ? order->batches : s.batches;
    // A fresh or forgotten order has count -1, which matches no real count, so it gets sorted even
    // when reorder is false.
    const bool positionsChanged = order == nullptr || reorder || order->count != count;
    if (positionsChanged)
    {
        SortAndFormBatches(elements, count, sorted, batches);
        if (order != nullptr)
            order->count = count;
    }
    int meshIndex = 0;
    int runningTotal = 0;
    size_t cutStart = 0;
    for (size_t b = 0; b < batches.size(); ++b)
    {
        // Cuts fall between batches, never inside one. For 40000, 20000 and 10000 vertices the
        // total reaches 60000, and 70000 would pass the limit, so mesh 0 takes the first two
        // batches and mesh 1 starts with the third.
        if (runningTotal + batches[b].vertexCount > kMaxBatchedMeshVertices)
        {
            // Only the batch pointer moves to the cut; sorted is passed whole because firstElement
            // counts from its start.
            BuildBatchedMesh(batches.data() + cutStart, (int)(b - cutStart), sorted, map[meshIndex], alpha, positionsChanged);
            ++meshIndex;
            cutStart = b;
            runningTotal = 0;
        }
        runningTotal += batches[b].vertexCount;
    }
    // Builds the last run, and runs even without batches: mesh 0 is then emptied instead of still
    // showing the previous elements.
    BuildBatchedMesh(batches.data() + cutStart, (int)(batches.size() - cutStart), sorted, map[meshIndex], alpha, positionsChanged);
    for (auto& entry : map)
        if (entry.first > meshIndex)
        {
            // Going from three meshes to one strips entries 1 and 2 of blocks and mesh but leaves
            // them in the map, where a larger batching can fill them again.
            BatchedMeshRecord& record = entry.second;
            for (MaterialPropertyBlock* block : record.propertyBlocks)
                delete block;
            record.propertyBlocks.clear();
            if (Mesh* mesh = PPtr<Mesh>(record.meshID).Resolve())
            {
                DestroyObjectNoChecks(mesh);
                record.meshID = 0;
            }
        }
}
} // namespace UI
