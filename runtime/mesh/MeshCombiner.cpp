// Mesh combining. Every pass walks the instances that take part in list
// order with a running first vertex; values are written in full precision
// whatever the destination's stream compression asks for.
#include "runtime/mesh/MeshCombiner.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/math/Vector2f.h"
#include "runtime/gfx/GfxDeviceTypes.h"
#include "runtime/mesh/Mesh.h"

#include <cmath>
#include <cstring>

namespace
{
// Holds scale in x and y and offset in z and w. The comparison is exact, so any deviation, however
// small, makes the vertex pass write a UV2 channel.
bool IsIdentityTilingOffset(const Vector4f& v) { return v.x == 1.0f && v.y == 1.0f && v.z == 0.0f && v.w == 0.0f; }

// The 3x3 matrix that carries directions through an instance's transform, leaving translation out.
// A result of length 0 is returned as it is, which avoids a division by zero.
struct NormalMatrix
{
    float m[3][3];
    bool renormalize = false;

    Vector3f Apply(const Vector3f& v) const
    {
        Vector3f r((m[0][0] * v.x + m[0][1] * v.y) + m[0][2] * v.z, (m[1][0] * v.x + m[1][1] * v.y) + m[1][2] * v.z,
                   (m[2][0] * v.x + m[2][1] * v.y) + m[2][2] * v.z);
        if (renormalize)
        {
            const float length = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
            if (length > 0.0f)
                r = Vector3f(r.x / length, r.y / length, r.z / length);
        }
        return r;
    }
};

NormalMatrix MakeNormalMatrix(const Matrix4x4f& transform)
{
    NormalMatrix n;
    float scale = 1.0f;
    const int kind = Matrix4x4f::ClassifyScale(transform, scale, 1e-5f);
    // Scale that differs by axis tilts normals away from their surface, so the transpose of the
    // inverse is used; note the swapped indices in Get(c, r). With scale (2, 1, 1) the direction
    // (1, 1, 0) becomes (0.5, 1, 0), whose length is no longer that of the input, hence the
    // renormalizing.
    if ((kind & 2) != 0)
    {
        Matrix4x4f inverse;
        Matrix4x4f::InvertAffinePart(transform, inverse);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                n.m[r][c] = inverse.Get(c, r);
        n.renormalize = true;
    }
    else
    {
        // Dividing the scale out once keeps unit normals at unit length without a square root per
        // vertex: a uniform scale of 2 has 2 on the diagonal, and times 0.5 that is 1 again.
        const float inverseScale = 1.0f / scale;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                n.m[r][c] = transform.Get(r, c) * inverseScale;
    }
    return n;
}

template<class T>
T* Channel(Mesh& mesh, int channel, int& stride)
{
    return reinterpret_cast<T*>(mesh.GetVertexData().GetChannelPointer(channel, stride));
}

// Writes sizeof(T) raw bytes at index times stride, so index 3 with stride 32 lands at byte 96. T
// has to match the channel's stored format exactly; memcpy spares any need for alignment.
template<class T>
void Store(uint8_t* base, int stride, uint32_t index, const T& value)
{
    memcpy(base + (size_t)index * (size_t)stride, &value, sizeof(T));
}

// Only the sign is used: AppendInstanceIndices takes a negative value as mirroring. Scale (-1, 1,
// 1) gives -1, while (-1, -1, 1) gives 1, a mere rotation.
double Determinant3x3(const Matrix4x4f& m)
{
    const double a = m.Get(0, 0), b = m.Get(0, 1), c = m.Get(0, 2);
    const double d = m.Get(1, 0), e = m.Get(1, 1), f = m.Get(1, 2);
    const double g = m.Get(2, 0), h = m.Get(2, 1), i = m.Get(2, 2);
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}
} // namespace

// The single test for who takes part. Vertex and index passes both rely on it, because an instance
// counted in one and skipped in the other would shift the indices of all that follow it.
bool CombineInstanceTakesPart(const CombineInstance& instance)
{
    return instance.mesh != nullptr && instance.mesh->HasVertexData() &&
           (instance.wholeMesh || (instance.subMeshIndex >= 0 && instance.subMeshIndex < instance.mesh->GetSubMeshCount()));
}

// A first walk sums the sizes and collects the channels, then the destination is cleared and laid
// out, and one pass per channel fills it. Too many vertices is detected before the clearing, so on
// false the destination is unchanged. No instance may use the destination as its source, since
// clearing would empty it before it is read; CombineMeshes checks this beforehand.
bool StaticBatching::InternalCombineVertices(const std::vector<CombineInstance>& instances, const char* name,
                                             Mesh& destination, bool useMatrices)
{
    // 64 bits wide, so the sum over many meshes cannot wrap round and slip under the limit below.
    uint64_t vertexTotal = 0;
    uint32_t bindPoseTotal = 0;
    uint32_t mask = kVertexMaskPosition;
    bool skinned = false;
    for (const CombineInstance& instance : instances)
    {
        if (!CombineInstanceTakesPart(instance))
            continue;
        const Mesh& mesh = *instance.mesh;
        vertexTotal += mesh.GetVertexCount();
        bindPoseTotal += (uint32_t)mesh.GetBindposes().size();
        const VertexData& data = mesh.GetVertexData();
        // The destination gets the union of the sources' channels. If one mesh of three has
        // normals, all three parts receive a normal, and the passes below fill the gaps with
        // defaults.
        for (int c : {kVertexChannelNormal, kVertexChannelColor, kVertexChannelUV, kVertexChannelTangent, kVertexChannelUV2})
            if (data.HasChannel(c))
                mask |= 1u << c;
        // Tiling is baked into UV2, so an instance that has any needs the channel even when no
        // source mesh brings one.
        if (!IsIdentityTilingOffset(instance.lightmapTilingOffset))
            mask |= kVertexMaskUV2;
        skinned |= !mesh.GetBindposes().empty() && !mesh.GetSkin().empty();
    }
    if (vertexTotal > kMaxCombinedVertices)
    {
        LogStringFormat(kLogModeError, destination.GetInstanceID(),
                        "Cannot combine into mesh %s: %llu vertices are more than the %u that 16-bit indices can address",
                        destination.GetObjectName(), (unsigned long long)vertexTotal, kMaxCombinedVertices);
        return false;
    }
    const uint32_t count = (uint32_t)vertexTotal;
    // Copied before the destination is cleared, so that a pointer into its own name does not have
    // to outlive that step.
    std::string keptName = name != nullptr ? name : "";
    destination.Clear(true);
    // The passes store plain Vector2f, Vector3f and Vector4f values, so the block needs
    // full-precision formats: in a smaller format each store would run over into the neighbouring
    // channel.
    destination.ReformatVertexData(count, mask, destination.SelectVertexStreamLayout(), kFullPrecisionChannelFormats);
    destination.SetObjectName(keptName.c_str());

    std::vector<NormalMatrix> normalMatrices;
    if ((mask & (kVertexMaskNormal | kVertexMaskTangent)) != 0)
    {
        normalMatrices.reserve(instances.size());
        // Instances that take no part get a matrix as well, so that index i means the same here as
        // in the instance list.
        for (const CombineInstance& instance : instances)
            normalMatrices.push_back(MakeNormalMatrix(instance.transform));
    }

    int stride = 0;
    std::vector<Vector3f> vectors;
    std::vector<Vector4f> tangents;
    std::vector<Vector2f> uvs;
    std::vector<ColorBytes> colors;

    // Positions.
    uint8_t* out = Channel<uint8_t>(destination, kVertexChannelPosition, stride);
    // Runs on across instances: after a mesh of 4 vertices the next one starts at 4. Each later
    // pass restarts at 0 and has to advance by the same amounts, or channels would belong to the
    // wrong vertices.
    uint32_t v = 0;
    for (const CombineInstance& instance : instances)
    {
        if (!CombineInstanceTakesPart(instance))
            continue;
        instance.mesh->GetVertexPositions(vectors);
        for (const Vector3f& p : vectors)
            Store(out, stride, v++, useMatrices ? instance.transform.MultiplyPoint3(p) : p);
    }

    if ((mask & kVertexMaskNormal) != 0)
    {
        out = Channel<uint8_t>(destination, kVertexChannelNormal, stride);
        v = 0;
        for (size_t i = 0; i < instances.size(); ++i)
        {
            const CombineInstance& instance = instances[i];
            if (!CombineInstanceTakesPart(instance))
                continue;
            const uint32_t n = instance.mesh->GetVertexCount();
            if (!instance.mesh->GetVertexData().HasChannel(kVertexChannelNormal))
            {
                // A mesh without normals still moves v on by its vertex count; the default is up,
                // untouched by the instance's transform.
                for (uint32_t k = 0; k < n; ++k)
                    Store(out, stride, v++, Vector3f(0.0f, 1.0f, 0.0f));
                continue;
            }
            instance.mesh->GetNormals(vectors);
            for (const Vector3f& normal : vectors)
                Store(out, stride, v++, useMatrices ? normalMatrices[i].Apply(normal) : normal);
        }
    }

    if ((mask & kVertexMaskTangent) != 0)
    {
        out = Channel<uint8_t>(destination, kVertexChannelTangent, stride);
        v = 0;
        for (size_t i = 0; i < instances.size(); ++i)
        {
            const CombineInstance& instance = instances[i];
            if (!CombineInstanceTakesPart(instance))
                continue;
            const uint32_t n = instance.mesh->GetVertexCount();
            if (!instance.mesh->GetVertexData().HasChannel(kVertexChannelTangent))
            {
                // The default tangent is at right angles to the default normal (0, 1, 0), so the
                // two still span a usable frame.
                for (uint32_t k = 0; k < n; ++k)
                    Store(out, stride, v++, Vector4f(1.0f, 0.0f, 0.0f, 1.0f));
                continue;
            }
            instance.mesh->GetTangents(tangents);
            for (const Vector4f& t : tangents)
            {
                if (!useMatrices)
                {
                    Store(out, stride, v++, t);
                    continue;
                }
                // Only x, y and z form a direction. The w component holds the sign of the
                // bitangent and is carried over as it is.
                const Vector3f r = normalMatrices[i].Apply(Vector3f(t.x, t.y, t.z));
                Store(out, stride, v++, Vector4f(r.x, r.y, r.z, t.w));
            }
        }
    }

    if ((mask & kVertexMaskUV) != 0)
    {
        out = Channel<uint8_t>(destination, kVertexChannelUV, stride);
        v = 0;
        for (const CombineInstance& instance : instances)
        {
            if (!CombineInstanceTakesPart(instance))
                continue;
            const uint32_t n = instance.mesh->GetVertexCount();
            if (!instance.mesh->GetVertexData().HasChannel(kVertexChannelUV))
            {
                for (uint32_t k = 0; k < n; ++k)
                    Store(out, stride, v++, Vector2f(0.0f, 0.0f));
                continue;
            }
            instance.mesh->GetUV(0, uvs);
            for (const Vector2f& uv : uvs)
                Store(out, stride, v++, uv);
        }
    }

    if ((mask & kVertexMaskUV2) != 0)
    {
        out = Channel<uint8_t>(destination, kVertexChannelUV2, stride);
        v = 0;
        for (const CombineInstance& instance : instances)
        {
            if (!CombineInstanceTakesPart(instance))
                continue;
            const Mesh& mesh = *instance.mesh;
            const uint32_t n = mesh.GetVertexCount();
            const VertexData& data = mesh.GetVertexData();
            // Falls back on the first texture coordinate, as BuildVertexUpload does, so a mesh
            // without UV2 looks the same after combining; with neither channel the coordinates are
            // 0.
            if (data.HasChannel(kVertexChannelUV2))
                mesh.GetUV(1, uvs);
            else if (data.HasChannel(kVertexChannelUV))
                mesh.GetUV(0, uvs);
            else
                uvs.assign(n, Vector2f(0.0f, 0.0f));
            const Vector4f& st = instance.lightmapTilingOffset;
            const bool tiled = !IsIdentityTilingOffset(st);
            // Scale first, then offset: with (0.5, 0.5, 0.25, 0) the coordinate (1, 1) becomes
            // (0.75, 0.5).
            for (const Vector2f& uv : uvs)
                Store(out, stride, v++, tiled ? Vector2f(st.z + st.x * uv.x, st.w + st.y * uv.y) : uv);
        }
    }

    if ((mask & kVertexMaskColor) != 0)
    {
        out = Channel<uint8_t>(destination, kVertexChannelColor, stride);
        v = 0;
        for (const CombineInstance& instance : instances)
        {
            if (!CombineInstanceTakesPart(instance))
                continue;
            const uint32_t n = instance.mesh->GetVertexCount();
            if (!instance.mesh->GetVertexData().HasChannel(kVertexChannelColor))
            {
                // White matches what AddDefaultColors would give the mesh if it were drawn alone.
                for (uint32_t k = 0; k < n; ++k)
                    Store(out, stride, v++, ColorBytes{255, 255, 255, 255});
                continue;
            }
            instance.mesh->GetColors32(colors);
            for (const ColorBytes& c : colors)
                Store(out, stride, v++, c);
        }
    }

    if (skinned)
    {
        // Sized for all vertices, so those from meshes without a skin keep their value-initialized
        // entry and the skin stays parallel to the vertex block.
        std::vector<BoneInfluence> skin(count);
        std::vector<Matrix4x4f> bindPoses(bindPoseTotal);
        std::vector<uint32_t> hashes(bindPoseTotal, 0);
        uint32_t b = 0;
        v = 0;
        for (const CombineInstance& instance : instances)
        {
            if (!CombineInstanceTakesPart(instance))
                continue;
            Mesh& mesh = *instance.mesh;
            const uint32_t n = mesh.GetVertexCount();
            const std::vector<BoneInfluence>& source = mesh.GetSkin();
            if (!source.empty())
                for (uint32_t k = 0; k < n && k < source.size(); ++k)
                {
                    BoneInfluence influence = source[k];
                    // Bind poses are joined end to end without merging equal bones, so indices
                    // move up by the number of poses before them: after a mesh with 3 poses, bone
                    // 1 becomes bone 4. All four slots move, those of zero weight included.
                    for (int32_t& bone : influence.boneIndex)
                        bone += (int32_t)b;
                    skin[v + k] = influence;
                }
            const std::vector<Matrix4x4f>& poses = mesh.GetBindposes();
            std::copy(poses.begin(), poses.end(), bindPoses.begin() + b);
            const std::vector<uint32_t>& sourceHashes = mesh.GetBoneNameHashes();
            // Hashes are copied when there is one per pose; otherwise the zeros stay, which keeps
            // later hashes in line with their bind poses.
            if (sourceHashes.size() == poses.size())
                std::copy(sourceHashes.begin(), sourceHashes.end(), hashes.begin() + b);
            b += (uint32_t)poses.size();
            v += n;
        }
        destination.SetBoneWeights(skin.data(), (int)skin.size());
        destination.SetBindposes(bindPoses.data(), (int)bindPoses.size());
        destination.SetBoneNameHashes(hashes);
        // The root bone comes from the first list entry, whichever instances contributed a skin.
        if (!instances.empty() && instances[0].mesh != nullptr)
            destination.SetRootBoneNameHash(instances[0].mesh->GetRootBoneNameHash());
    }
    // Reports the vertex channels only; the indices are set afterwards by InternalCombineIndices.
    destination.MarkDataDirty(mask, false);
    return true;
}

// Writes one instance's triangles to output, which needs room for all of them, and returns how
// many indices it wrote. An instance that takes no part writes nothing and leaves runningOffset
// alone, just as the vertex passes skip it.
size_t AppendInstanceIndices(const CombineInstance& instance, bool useGivenOffsets, uint32_t& runningOffset,
                             uint16_t* output)
{
    if (!CombineInstanceTakesPart(instance))
        return 0;
    const uint32_t base = useGivenOffsets ? instance.vertexOffset : runningOffset;
    // Advances by the whole mesh even when a single sub-mesh is used, because the vertex passes
    // copy all of a mesh's vertices. The given offsets do not stop this count.
    runningOffset += instance.mesh->GetVertexCount();
    std::vector<uint32_t> triangles;
    instance.mesh->GetSubMeshTriangles(triangles, instance.subMeshIndex);
    const size_t n = triangles.size();
    // A mirroring transform flips every triangle's winding: written reversed.
    const bool mirrored = Determinant3x3(instance.transform) < 0.0;
    // Reading the list backwards turns every triangle round and also reverses their order: 0 1 2 3
    // 4 5 becomes 5 4 3, then 2 1 0. On the way from CombineMeshes the sums fit 16 bits, as
    // InternalCombineVertices has already refused larger totals.
    for (size_t k = 0; k < n; ++k)
        output[k] = (uint16_t)(base + triangles[mirrored ? n - 1 - k : k]);
    return n;
}

void StaticBatching::InternalCombineIndices(const std::vector<CombineInstance>& instances, Mesh& destination,
                                            bool mergeSubMeshes, bool useGivenOffsets)
{
    size_t total = 0;
    std::vector<uint32_t> triangles;
    for (const CombineInstance& instance : instances)
    {
        if (!CombineInstanceTakesPart(instance))
            continue;
        instance.mesh->GetSubMeshTriangles(triangles, instance.subMeshIndex);
        // Sizes one scratch buffer for either mode. Parts of 6 and 12 indices need 18 when merged,
        // but 12 when separate, since each part then overwrites the one before.
        total = mergeSubMeshes ? total + triangles.size() : std::max(total, triangles.size());
    }
    // The extra element keeps the buffer from being empty, so data() points at real memory even
    // when no instance takes part.
    std::vector<uint16_t> scratch(total + 1);
    uint32_t running = 0;
    if (mergeSubMeshes)
    {
        destination.SetSubMeshCount(1, true);
        size_t written = 0;
        for (const CombineInstance& instance : instances)
            written += AppendInstanceIndices(instance, useGivenOffsets, running, scratch.data() + written);
        destination.SetSubMeshIndices(scratch.data(), (int)written, 0, kPrimitiveTriangles, kIndices16Bit);
        return;
    }
    // One sub-mesh per list entry, skipped ones included, so sub-mesh j always belongs to instance
    // j and materials assigned by position stay matched.
    destination.SetSubMeshCount((int)instances.size(), true);
    for (size_t j = 0; j < instances.size(); ++j)
    {
        if (instances[j].mesh == nullptr)
            continue;
        // An instance with a mesh that takes no part gives a count of 0, so its sub-mesh is set to
        // no indices.
        const size_t c = AppendInstanceIndices(instances[j], useGivenOffsets, running, scratch.data());
        destination.SetSubMeshIndices(scratch.data(), (int)c, (int)j, kPrimitiveTriangles, kIndices16Bit);
    }
}

// All checks run before anything is written, so an error at any instance leaves the destination as
// it was. After that the order is fixed: vertices first, because that step clears the destination,
// then indices, then the bounds that depend on both.
void Mesh::CombineMeshes(const std::vector<CombineInstance>& instances, Mesh& destination, bool mergeSubMeshes,
                         bool useMatrices)
{
    if (!destination.GetCanAccess())
    {
        LogStringFormat(kLogModeError, destination.GetInstanceID(), "Cannot combine into mesh that does not allow access: %s",
                        destination.GetObjectName());
        return;
    }
    for (size_t i = 0; i < instances.size(); ++i)
    {
        const CombineInstance& instance = instances[i];
        if (instance.mesh == nullptr)
        {
            LogStringFormat(kLogModeWarning, 0, "Combine mesh instance %zu is null.", i);
            continue;
        }
        // Warns without leaving the iteration, so the access and self-reference checks below still
        // cover this mesh.
        if (instance.subMeshIndex < 0 || instance.subMeshIndex >= instance.mesh->GetSubMeshCount())
            LogStringFormat(kLogModeWarning, instance.mesh->GetInstanceID(), "Submesh index %d is invalid for mesh %s.",
                            instance.subMeshIndex, instance.mesh->GetObjectName());
        if (!instance.mesh->GetCanAccess())
        {
            LogStringFormat(kLogModeError, instance.mesh->GetInstanceID(),
                            "Cannot combine mesh that does not allow access: %s", instance.mesh->GetObjectName());
            return;
        }
        if (instance.mesh == &destination)
        {
            LogStringFormat(kLogModeError, destination.GetInstanceID(),
                            "Cannot combine into a mesh that is also in the CombineInstances input: %s",
                            destination.GetObjectName());
            return;
        }
    }
    const std::string name = destination.GetObjectName();
    if (!StaticBatching::InternalCombineVertices(instances, name.c_str(), destination, useMatrices))
        return;
    // Passing false makes the offsets follow the running vertex count, the same order in which the
    // vertices were just written; the instances' own vertexOffset is ignored.
    StaticBatching::InternalCombineIndices(instances, destination, mergeSubMeshes, false);
    destination.RecalculateBoundsAndNotify();
    // Comes last because the passes above store raw floats: the block may change its layout only
    // once nothing writes to it that way any more.
    destination.RefreshVertexLayout();
}
