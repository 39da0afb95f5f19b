// DetailDatabase: one patch's detail mesh for one render mode. Placement is
// deterministic: the generator is seeded again for every sample, so the same
// densities always give the same instances and a changed sample moves only
// its own.
#include "runtime/terrain/DetailDatabase.h"

#include "runtime/core/math/PerlinNoise.h"
#include "runtime/core/math/Vector4f.h"
#include "runtime/gfx/GfxDeviceTypes.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/mesh/VertexData.h"
#include "runtime/terrain/TerrainData.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// The 8 x 8 ordered-dither matrix, values 1-64: spreads the fraction of a
// scaled density over neighbouring samples.
const uint8_t kDetailOrderedDither[8][8] = {
    { 1, 49, 13, 61, 4, 52, 16, 64 },  { 33, 17, 45, 29, 36, 20, 48, 32 }, { 9, 57, 5, 53, 12, 60, 8, 56 },
    { 41, 25, 37, 21, 44, 28, 40, 24 }, { 3, 51, 15, 63, 2, 50, 14, 62 },  { 35, 19, 47, 31, 34, 18, 46, 30 },
    { 11, 59, 7, 55, 10, 58, 6, 54 },  { 43, 27, 39, 23, 42, 26, 38, 22 },
};

// The result lies strictly between 0 and 1, from 0.5/64 to 63.5/64, so a whole product gains
// nothing and a fraction rounds up in its share of the cells. The mask repeats the matrix after 8
// samples, counted from the patch's own corner.
float DitherTerm(int sx, int sy)
{
    return ((float)kDetailOrderedDither[sx & 7][sy & 7] - 0.5f) / 64.0f;
}

// Instances a sample of the (capped) density gets at density setting d.
int DitheredCount(float n, float d, int sx, int sy)
{
    // The cast truncates, so the dither term decides the rounding. With n = 3 and d = 0.5 the
    // product is 1.5: cells holding 33 to 64 reach 2 and the other half stay at 1, which averages
    // to 1.5. At d = 1 the count is exactly n.
    return (int)(n * d + DitherTerm(sx, sy));
}

// Spreads one seed over the four state words. The added 1 keeps them from all being zero, even for
// seed 0, since from an all-zero state the shifts and xors in DrawDetailRandom would give nothing
// but zeros.
void SeedDetailRandom(uint32_t state[4], uint32_t seed)
{
    state[0] = seed;
    state[1] = state[0] * 1812433253u + 1u;
    state[2] = state[1] * 1812433253u + 1u;
    state[3] = state[2] * 1812433253u + 1u;
}

// One xorshift step: the oldest word is mixed into the newest while the others move down. The low
// 23 bits are divided by their own maximum, so both 0 and 1 can come out, and a draw of 1 lands on
// the border to the next sample.
float DrawDetailRandom(uint32_t state[4])
{
    const uint32_t t = state[0] ^ (state[0] << 11);
    state[0] = state[1];
    state[1] = state[2];
    state[2] = state[3];
    state[3] = state[3] ^ (state[3] >> 19) ^ t ^ (t >> 8);
    return (float)(state[3] & 0x7FFFFFu) / 8388607.0f;
}

// Clamps before the cast because the noise blend can leave the range 0 to 1, and converting an
// out-of-range float to a byte is undefined. The fraction is cut off: 0.5 gives 127.
uint8_t DetailColorByte(float value)
{
    if (value < 0.0f)
        return 0;
    if (value > 1.0f)
        return 255;
    return (uint8_t)(value * 255.0f);
}

// Reads the source from its start but writes from first on, where the instance's vertices begin.
// Adding 1 to the tint makes 255 neutral: 256 * 160 >> 8 is 160 again, while a tint of 127 gives
// 128 * 160 >> 8 = 80.
void MultiplyColors32(const ColorRGBA32* source, ColorBytes* destination, ColorRGBA32 color, int first, int count)
{
    for (int k = 0; k < count; ++k)
    {
        ColorBytes& out = destination[first + k];
        out.r = (uint8_t)(((color.r + 1) * source[k].r) >> 8);
        out.g = (uint8_t)(((color.g + 1) * source[k].g) >> 8);
        out.b = (uint8_t)(((color.b + 1) * source[k].b) >> 8);
        out.a = (uint8_t)(((color.a + 1) * source[k].a) >> 8);
    }
}

// v rotated by the unit quaternion (x, y, z, w).
Vector3f RotateByDetailQuaternion(float qx, float qy, float qz, float qw, const Vector3f& v)
{
    const Vector3f q(qx, qy, qz);
    const Vector3f t = Cross(q, v) * 2.0f;
    return v + t * qw + Cross(q, t);
}

// Counting and generating both filter layers through this test, so they agree on which ones take
// part. Rejecting empty meshes also keeps the vertex count per instance above zero, and both
// passes divide by it.
bool TakesPart(const std::vector<DetailPrototype>& prototypes, uint8_t index, int renderMode)
{
    return index < prototypes.size() && prototypes[index].renderMode == renderMode &&
           !prototypes[index].meshData.vertices.empty();
}
} // namespace

// Finds the array sizes for GeneratePatchMesh without placing anything. The totals are a capacity,
// not a promise: the generator may place fewer instances, but must not place more.
void DetailDatabase::CountPatchVerticesAndIndices(const DetailPatch& patch, int renderMode, float density,
                                                  int& vertexCount, int& indexCount) const
{
    const int S = m_PatchSamples;
    vertexCount = 0;
    indexCount = 0;
    for (size_t k = 0; k < patch.layerIndices.size(); ++k)
    {
        if (!TakesPart(m_DetailPrototypes, patch.layerIndices[k], renderMode))
            continue;
        const DetailPrototypeMeshData& data = m_DetailPrototypes[patch.layerIndices[k]].meshData;
        const int pv = (int)data.vertices.size(), pi = (int)data.triangles.size();
        // Layers lie one after another, S * S bytes each, with sx running fastest. With S = 8,
        // layer 1 starts at byte 64.
        const uint8_t* block = patch.numberOfObjects.data() + k * (size_t)S * S;
        // A layer whose block is incomplete is left out as a whole. GeneratePatchMesh applies the
        // same condition, and the two must stay alike.
        if (patch.numberOfObjects.size() < (k + 1) * (size_t)S * S)
            continue;
        int count = 0;
        for (int sy = 0; sy < S; ++sy)
            for (int sx = 0; sx < S; ++sx)
                if (const int n = block[sy * S + sx])
                    count += DitheredCount((float)n, density, sx, sy);
        // Only whole instances are kept. If 10 vertices are left and the prototype has 4, two
        // instances fit and the last 2 vertices stay free for a later, smaller prototype.
        count = std::min(count, (kMaxDetailVerticesPerPatch - vertexCount) / pv);
        vertexCount += count * pv;
        indexCount += count * pi;
    }
}

// Returns null for coordinates outside the grid and for a patch with nothing to draw;
// DetailRenderer remembers that null as an empty patch. A returned mesh belongs to the caller,
// which has to destroy it.
Mesh* DetailDatabase::BuildPatchMesh(int px, int pz, const Vector3f& terrainSize, int renderMode, float density)
{
    if (px < 0 || pz < 0 || px >= m_PatchCount || pz >= m_PatchCount)
        return nullptr;
    int vertexCount = 0, indexCount = 0;
    CountPatchVerticesAndIndices(m_Patches[(size_t)px + (size_t)pz * m_PatchCount], renderMode, density, vertexCount,
                                 indexCount);
    // Tested before the mesh is created, so that no object is left over for an empty patch. Layers
    // with vertices but no triangles end here too when nothing else takes part.
    if (vertexCount == 0 || indexCount == 0)
        return nullptr;
    Mesh* mesh = Mesh::CreateForScript();
    if (mesh == nullptr)
        return nullptr;
    mesh->ApplyHideFlags(kTerrainOwnedHideFlags);
    GeneratePatchMesh(*mesh, px, pz, terrainSize, renderMode, density, vertexCount, indexCount);
    return mesh;
}

// Expects coordinates already checked by BuildPatchMesh, and totals counted with the same mode and
// density, since the arrays are sized once and then written by index.
void DetailDatabase::GeneratePatchMesh(Mesh& mesh, int px, int pz, const Vector3f& terrainSize, int renderMode,
                                       float density, int vertexCount, int indexCount)
{
    const int N = m_PatchCount, S = m_PatchSamples;
    const DetailPatch& patch = m_Patches[(size_t)px + (size_t)pz * N];
    const bool billboard = renderMode == kDetailBillboardWaving;
    const Heightmap* heightmap = m_Owner != nullptr ? &m_Owner->GetHeightmap() : nullptr;

    std::vector<Vector3f> positions((size_t)vertexCount), normals((size_t)vertexCount);
    std::vector<ColorBytes> colors((size_t)vertexCount);
    std::vector<Vector2f> uvs((size_t)vertexCount), uvs2((size_t)vertexCount);
    std::vector<Vector4f> tangents(billboard ? (size_t)vertexCount : 0);
    std::vector<uint16_t> indices((size_t)indexCount);

    // Write positions shared by all layers: Vr is also the base that is added to each instance's
    // indices, so both advance only after an instance is complete.
    int Vr = 0, Ir = 0;
    float largestHeight = 0.0f, largestHalfWidth = 0.0f;
    const float samplesAcross = (float)(N * S);
    for (size_t k = 0; k < patch.layerIndices.size(); ++k)
    {
        if (!TakesPart(m_DetailPrototypes, patch.layerIndices[k], renderMode))
            continue;
        if (patch.numberOfObjects.size() < (k + 1) * (size_t)S * S)
            continue;
        const DetailPrototype& prototype = m_DetailPrototypes[patch.layerIndices[k]];
        const DetailPrototypeMeshData& data = prototype.meshData;
        const int pv = (int)data.vertices.size(), pi = (int)data.triangles.size();
        const uint8_t* block = patch.numberOfObjects.data() + k * (size_t)S * S;
        for (int sy = 0; sy < S; ++sy)
            for (int sx = 0; sx < S; ++sx)
            {
                const int n = block[sy * S + sx];
                if (n == 0)
                    continue;
                // Patch, layer position and sample all enter the seed. The instances of a sample
                // continue one sequence, so a higher count appends instances and leaves the
                // earlier ones in place. With N = 4, S = 8, patch (1, 2), layer 1 and sample (3,
                // 0), the seed is 6 * 1013 + 67 = 6145.
                SeedDetailRandom(m_Random, (uint32_t)(N * px + pz) * 1013u + (uint32_t)(k * S * S + sy * S + sx));
                // Here the stored density is capped before scaling: n = 10 at density 0.5 with
                // room for 4 gives 2 instances, where the counting pass would have added 5 to its
                // layer total.
                const int room = (kMaxDetailVerticesPerPatch - Vr) / pv;
                int count = DitheredCount((float)std::min(n, room), density, sx, sy);
                // The arrays hold what counting found and no more: the count
                // caps each layer after dithering and this one before, so
                // near the cap the two can disagree.
                count = std::min(count, (vertexCount - Vr) / pv);
                // A prototype without triangles has pi = 0 and would divide by zero here.
                if (pi > 0)
                    count = std::min(count, (indexCount - Ir) / pi);
                for (int instance = 0; instance < count; ++instance)
                {
                    // The order of the draws is part of the placement: swapping them or inserting
                    // another moves the existing instances.
                    const float r1 = DrawDetailRandom(m_Random), r2 = DrawDetailRandom(m_Random);
                    // Position as a fraction of the whole terrain. With N = 4, S = 8, patch 1,
                    // sample 3 and a draw of 0.5, u is 11.5 / 32, about 0.36.
                    const float u = ((float)(px * S + sx) + r1) / samplesAcross;
                    const float v = ((float)(pz * S + sy) + r2) / samplesAcross;
                    const Vector3f p(terrainSize.x * u, heightmap != nullptr ? heightmap->GetInterpolatedHeight(u, v) : 0.0f,
                                     terrainSize.z * v);
                    // Maps noise from -0.69 to 0 and from 0.793 to 1, without clamping. The one
                    // value drives colour, height and width together, so instances nearer the
                    // healthy colour are also nearer the maximum size.
                    const float t =
                        (PerlinNoise2D(prototype.noiseSpread * p.x, prototype.noiseSpread * p.z) + 0.69f) / 1.483f;
                    const ColorRGBAf& wet = prototype.healthyColor;
                    const ColorRGBAf& dry = prototype.dryColor;
                    const ColorRGBA32 color(DetailColorByte(wet.r * t + dry.r * (1.0f - t)),
                                            DetailColorByte(wet.g * t + dry.g * (1.0f - t)),
                                            DetailColorByte(wet.b * t + dry.b * (1.0f - t)),
                                            DetailColorByte(wet.a * t + dry.a * (1.0f - t)));
                    for (int j = 0; j < pv; ++j)
                    {
                        uvs2[(size_t)(Vr + j)] = Vector2f(u, v);
                        uvs[(size_t)(Vr + j)] = j < (int)data.uvs.size() ? data.uvs[(size_t)j] : Vector2f(0, 0);
                    }
                    // Skipped when the prototype has fewer colours than vertices, as the multiply
                    // reads pv source entries.
                    if ((int)data.colors.size() >= pv)
                        MultiplyColors32(data.colors.data(), colors.data(), color, Vr, pv);
                    const float h = prototype.minHeight + (prototype.maxHeight - prototype.minHeight) * t;
                    if (billboard)
                    {
                        const float hw = (prototype.minWidth + (prototype.maxWidth - prototype.minWidth) * t) / 2.0f;
                        largestHeight = std::max(largestHeight, h);
                        largestHalfWidth = std::max(largestHalfWidth, hw);
                        const Vector3f normal =
                            heightmap != nullptr ? heightmap->GetInterpolatedNormal(u, v) : Vector3f(0, 1, 0);
                        // The shader spreads the quad from its common point by
                        // the corner offsets; vertices past the fourth have
                        // no corner and stay on the point.
                        const Vector4f corners[4] = { { -hw, 0, 0, 0 }, { -hw, h, 0, 0 }, { hw, h, 0, 0 }, { hw, 0, 0, 0 } };
                        // All vertices sit on the ground point, and the tangent channel carries
                        // the corner offsets instead of tangents. The corners run in the same
                        // order as the grass quad's vertices, so its uvs match them.
                        for (int j = 0; j < pv; ++j)
                        {
                            positions[(size_t)(Vr + j)] = p;
                            normals[(size_t)(Vr + j)] = normal;
                            tangents[(size_t)(Vr + j)] = j < 4 ? corners[j] : Vector4f(0, 0, 0, 0);
                        }
                    }
                    else
                    {
                        // Drawn only for meshes that are turned in place; billboards use two draws
                        // per instance. The angle covers a full turn and is halved because a
                        // quaternion holds the half angle.
                        const float r3 = DrawDetailRandom(m_Random);
                        const float theta = r3 * 6.283185f;
                        const float qy = std::sin(theta / 2.0f), qw = std::cos(theta / 2.0f);
                        const float w = prototype.minWidth + (prototype.maxWidth - prototype.minWidth) * t;
                        const Vector3f terrainNormal = renderMode == kDetailWaving && heightmap != nullptr
                                                           ? heightmap->GetInterpolatedNormal(u, v)
                                                           : Vector3f(0, 1, 0);
                        for (int j = 0; j < pv; ++j)
                        {
                            const Vector3f& vertex = data.vertices[(size_t)j];
                            // Scaled first, then turned about the vertical axis, then moved to the
                            // ground point; moving first would swing the instance around the
                            // terrain's origin.
                            positions[(size_t)(Vr + j)] =
                                p + RotateByDetailQuaternion(0, qy, 0, qw, Vector3f(vertex.x * w, vertex.y * h, vertex.z * w));
                            if (renderMode == kDetailWaving)
                                normals[(size_t)(Vr + j)] = terrainNormal;
                            else
                            {
                                // A grass quad carries no normals: it is lit as if it faced up.
                                const Vector3f normal =
                                    j < (int)data.normals.size() ? data.normals[(size_t)j] : Vector3f(0, 1, 0);
                                normals[(size_t)(Vr + j)] = RotateByDetailQuaternion(0, qy, 0, qw, normal);
                            }
                        }
                    }
                    // Prototype indices count from 0, so they are shifted to the instance's first
                    // vertex: with Vr = 8 the quad's 0, 1, 2 become 8, 9, 10. They are stored in
                    // 16 bits, which limits the vertices a patch may hold.
                    for (int i = 0; i < pi; ++i)
                        indices[(size_t)(Ir + i)] = (uint16_t)(data.triangles[(size_t)i] + Vr);
                    Vr += pv;
                    Ir += pi;
                }
            }
    }

    mesh.Clear(false);
    uint32_t channels = kVertexMaskPosition | kVertexMaskNormal | kVertexMaskColor | kVertexMaskUV | kVertexMaskUV2;
    if (billboard)
        channels |= kVertexMaskTangent;
    // Uses the number written rather than the number counted, so unused array ends do not reach
    // the mesh.
    mesh.ResizeVertices((uint32_t)Vr, channels);
    mesh.SetVertices(positions.data(), Vr);
    mesh.SetNormals(normals.data(), Vr);
    mesh.SetColors32(colors.data(), Vr);
    mesh.SetUV(0, uvs.data(), Vr);
    mesh.SetUV(1, uvs2.data(), Vr);
    if (billboard)
        mesh.SetTangents(tangents.data(), Vr);
    mesh.SetSubMeshIndices(indices.data(), Ir, 0, kPrimitiveTriangles, kIndices16Bit);
    mesh.MarkDataDirty(channels, true);
    mesh.RecalculateBounds();
    if (billboard)
    {
        // The quads open up in the shader from their common point.
        AABB bounds = mesh.GetLocalAABB();
        // The bounds so far cover only the ground points. Half the height goes to both centre and
        // extent, which keeps the bottom and lifts the top: for height 2 both grow by 1 and the
        // top rises by 2. Without this, culling would drop patches whose quads are still in view.
        const float e = std::max(largestHalfWidth, largestHeight);
        Vector3f center = bounds.m_Center, extent = bounds.m_Extent;
        center.y += largestHeight / 2.0f;
        extent.y += largestHeight / 2.0f;
        extent.x += e;
        extent.z += e;
        mesh.SetBounds(AABB(center, extent));
    }
}
