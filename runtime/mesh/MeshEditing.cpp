// Mesh editing: channel setters, sub-mesh indices, bounds, normals, skin,
// the triangle views of the index buffer and the transformed copy.
#include "runtime/mesh/Mesh.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/math/Matrix3x3f.h"
#include "runtime/core/utility/Registration.h"
#include "runtime/mesh/MeshKernels.h"
#include "runtime/mesh/TriangleStrips.h"
#include "runtime/scene/gameobject/Component.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/serialize/ObjectMemoryCopy.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <xmmintrin.h>

namespace
{
// Edits a mesh's vertex channels, sub-mesh indices, skin and bounds in place, and reads them back
// as plain arrays. SetVertices, SetSubMeshIndices and the channel setters check their input and
// wait for the render thread before they resize storage, write the values and announce the change.
// The channel setters share BeginChannelSet and EndChannelSet; index changes go through
// ReplaceSubMeshIndices, which keeps the sub-meshes back to back in one 16-bit buffer. The
// triangle readers turn strips and quads into plain triangle lists, which RecalculateNormals uses
// too.
const char kVerticesTooLarge[] = "Mesh.vertices is too large. A mesh may not have more than 65000 vertices.";
const char kVerticesTooSmall[] = "Mesh.vertices is too small. The supplied vertex array has less vertices than are "
                                 "referenced by the triangles array.";
const char kChannelOutOfBounds[] =
    "Mesh.%s is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.";
const char kTrianglesNull[] = "failed setting triangles. triangles is NULL";
const char kSetSubMeshOutOfBounds[] = "Failed setting triangles. Submesh index is out of bounds.";
const char kTrianglesNotMultipleOf3[] =
    "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.";
const char kIndicesOutOfBounds[] = "Failed setting triangles. Some indices are referencing out of bounds vertices.";
const char kNegativeBoneIndex[] = "Bone weights name a negative bone index; the mesh keeps its weights.";
const char kBoneWeightsOutOfBounds[] =
    "Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.";
const char kGetTrianglesOutOfBounds[] = "Failed getting triangles. Submesh index is out of bounds.";
const char kGetIndicesOutOfBounds[] = "Failed getting indices. Submesh index is out of bounds.";
const char kTrianglesOfLines[] = "Failed getting triangles. Submesh topology is lines or points.";
const char kSubMeshCountTooLarge[] = "subMeshCount can't be set to %d: a mesh holds at most %d sub-meshes.";
const char kTopologyOutOfBounds[] = "Failed getting topology. Submesh index is out of bounds.";
const char kEditModeInstance[] = "Instantiating mesh due to calling MeshFilter.mesh during edit mode. This will leak "
                                 "meshes. Please use MeshFilter.sharedMesh instead.";
// Reduced stored formats cannot take the values the setters write.
const char kCompressedStreams[] = "%s is not possible on mesh '%s': its vertices are stored in reduced formats "
                                  "(m_StreamCompression %d), so the data is dropped.";

// Copies the bytes of T unconverted, so the channel must be stored in exactly T's layout; the
// setters make sure of it by calling RefuseCompressedStreams first. In an interleaved stream with
// a stride of 32, a 12-byte value is written and the 20 bytes of the other channels are stepped
// over.
template<class T>
void WriteChannel(uint8_t* destination, int stride, const T* values, int count)
{
    // A channel alone in its stream is one block.
    if (stride == (int)sizeof(T) && count > 0)
    {
        memcpy(destination, values, sizeof(T) * (size_t)count);
        return;
    }
    for (int i = 0; i < count; ++i)
        memcpy(destination + (size_t)i * stride, &values[i], sizeof(T));
}

template<class T>
void ReadChannel(const VertexData& data, int channel, std::vector<T>& out)
{
    out.clear();
    int stride = 0;
    const uint8_t* source = data.GetChannelPointer(channel, stride);
    // A channel the mesh lacks gives an empty list, not a list of zeros, so callers can tell the
    // two apart by size.
    if (source == nullptr)
        return;
    const ChannelInfo& info = data.GetChannel(channel);
    // Reduced formats are copied as stored, never past one vertex's channel.
    size_t bytes = std::min(sizeof(T), (size_t)GetChannelFormatSize(info.format) * info.dimension);
    out.resize(data.GetVertexCount());
    for (size_t v = 0; v < out.size(); ++v)
        memcpy(&out[v], source + v * stride, bytes);
}

void AppendSubMeshTriangles(const uint16_t* indices, const SubMesh& subMesh, std::vector<uint32_t>& out)
{
    // Appends rather than replaces, since GetTriangles gathers several sub-meshes into one list.
    const int n = (int)subMesh.indexCount;
    switch (subMesh.topology)
    {
    case kPrimitiveTriangles:
        out.insert(out.end(), indices, indices + n);
        break;
    case kPrimitiveTriangleStrip:
        AppendStrip16AsTriangles(indices, n, out);
        break;
    case kPrimitiveQuads:
        // Each quad is split along the diagonal from its first to its third corner: 4 5 6 7
        // becomes 4 5 6 and 4 6 7, which keeps the winding. One to three indices left over at the
        // end make no quad and are dropped.
        for (int q = 0; q + 4 <= n; q += 4)
        {
            const uint16_t* quad = indices + q;
            out.insert(out.end(), { quad[0], quad[1], quad[2], quad[0], quad[2], quad[3] });
        }
        break;
    // Lines and points add nothing but the error, so a caller that walks several sub-meshes still
    // gets the triangles of the others.
    default:
        LogString(kLogModeError, kTrianglesOfLines);
        break;
    }
}

// Minimum and maximum of the positions of the listed vertices (all of them
// without a list); indices past the vertices are passed over. Each position
// is loaded as four floats (the block's 16 spare bytes cover the last one);
// four running boxes keep neighbouring vertices' comparisons independent, and
// the loaded value comes first so that a NaN never replaces a bound.
MinMaxAABB PositionsBounds(const VertexData& data, const uint16_t* indices, uint32_t indexCount)
{
    MinMaxAABB box;
    int stride = 0;
    const uint8_t* positions = data.GetChannelPointer(kVertexChannelPosition, stride);
    if (positions == nullptr)
        return box;
    // Starting from an inverted box, plus infinity for the minimum and minus infinity for the
    // maximum, lets the first vertex set both bounds.
    const float inf = std::numeric_limits<float>::infinity();
    __m128 lo[4], hi[4];
    for (int lane = 0; lane < 4; ++lane)
        lo[lane] = _mm_set1_ps(inf), hi[lane] = _mm_set1_ps(-inf);
    auto grow = [&](int lane, uint32_t v) {
        const __m128 p = _mm_loadu_ps(reinterpret_cast<const float*>(positions + (size_t)v * stride));
        lo[lane] = _mm_min_ps(p, lo[lane]);
        hi[lane] = _mm_max_ps(p, hi[lane]);
    };
    const uint32_t count = data.GetVertexCount();
    if (indices == nullptr)
    {
        // Without a list, indexCount is the number of vertices to visit. For 10 vertices the first
        // loop takes 0 to 7 in two groups of four and the second puts 8 and 9 into lane 0.
        const uint32_t n = std::min(indexCount, count);
        uint32_t v = 0;
        for (; v + 4 <= n; v += 4)
            for (int lane = 0; lane < 4; ++lane)
                grow(lane, v + (uint32_t)lane);
        for (; v < n; ++v)
            grow(0, v);
    }
    else
    {
        // The same grouping over the list. Each index is tested by itself, so one that is out of
        // range leaves out just its own vertex and not its group of four.
        uint32_t i = 0;
        for (; i + 4 <= indexCount; i += 4)
            for (int lane = 0; lane < 4; ++lane)
                if (indices[i + (uint32_t)lane] < count)
                    grow(lane, indices[i + (uint32_t)lane]);
        for (; i < indexCount; ++i)
            if (indices[i] < count)
                grow(0, indices[i]);
    }
    // Folds the four boxes into one. The fourth float of each lane is dropped: it holds whatever
    // follows the position in memory.
    for (int lane = 0; lane < 4; ++lane)
    {
        float l[4], h[4];
        _mm_storeu_ps(l, lo[lane]);
        _mm_storeu_ps(h, hi[lane]);
        box.m_Min = Min(box.m_Min, Vector3f(l[0], l[1], l[2]));
        box.m_Max = Max(box.m_Max, Vector3f(h[0], h[1], h[2]));
    }
    return box;
}

// The extent is half the size: a box from 2 to 6 on one axis has its centre at 4 and an extent of
// 2. The box must hold at least one point, so callers test for an empty one first.
AABB ToCenterExtent(const MinMaxAABB& box)
{
    return AABB((box.m_Max + box.m_Min) * 0.5f, (box.m_Max - box.m_Min) * 0.5f);
}
} // namespace

// True means the caller must stop, and the error is already logged. The callers ask this before
// they touch the mesh, so a refused call leaves it unchanged.
bool Mesh::RefuseCompressedStreams(const char* call) const
{
    if (m_StreamCompression == 0)
        return false;
    LogStringFormat(kLogModeError, GetInstanceID(), kCompressedStreams, call, GetObjectName(), (int)m_StreamCompression);
    return true;
}

// ------------------------------------------------------------ vertices

void Mesh::InitChannelsToDefault(uint32_t first, uint32_t count, uint32_t channelMask)
{
    // Fills vertices first to first + count - 1 of the channels in the mask; channels the mesh
    // doesn't store are passed over. Colours become opaque white, the second texture coordinates
    // repeat the first when both have the same format, and the rest become zero.
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        if ((channelMask & (1u << c)) == 0)
            continue;
        int stride = 0;
        uint8_t* base = m_VertexData.GetChannelPointer(c, stride);
        if (base == nullptr)
            continue;
        int uvStride = 0;
        const uint8_t* uv = c == kVertexChannelUV2 ? m_VertexData.GetChannelPointer(kVertexChannelUV, uvStride) : nullptr;
        size_t bytes = (size_t)GetChannelFormatSize(m_VertexData.GetChannel(c).format) * m_VertexData.GetChannel(c).dimension;
        for (uint32_t v = first; v < first + count; ++v)
        {
            uint8_t* value = base + (size_t)v * stride;
            if (c == kVertexChannelColor)
                memset(value, 255, 4);
            else if (uv != nullptr && m_VertexData.GetChannel(kVertexChannelUV).format == m_VertexData.GetChannel(c).format)
                memcpy(value, uv + (size_t)v * uvStride, bytes);
            else
                memset(value, 0, bytes);
        }
    }
}

// Replaces the positions and makes their count the mesh's vertex count, so the other channels grow
// or shrink along with it. The refusals come before the first change and leave the mesh as it was.
void Mesh::SetVertices(const Vector3f* positions, int count)
{
    if (RefuseCompressedStreams("Setting Mesh.vertices"))
        return;
    if (count >= 65536)
    {
        LogString(kLogModeError, kVerticesTooLarge, GetInstanceID());
        return;
    }
    count = std::max(count, 0);
    const uint32_t oldCount = GetVertexCount();
    // Shrinking must not leave an index without its vertex. If the highest index in use is 9, a
    // count of 10 is accepted and 9 is refused. The whole buffer is searched, whichever sub-mesh
    // an index belongs to.
    if ((uint32_t)count < oldCount)
    {
        const uint16_t* indices = reinterpret_cast<const uint16_t*>(m_IndexBuffer.data());
        for (size_t i = 0; i < m_IndexBuffer.size() / 2; ++i)
            if (indices[i] >= (uint32_t)count)
            {
                LogString(kLogModeError, kVerticesTooSmall, GetInstanceID());
                return;
            }
    }
    WaitForRenderThread();
    // Read before the resize, which adds the position channel to the mask.
    const uint32_t oldMask = GetAvailableChannels();
    if ((uint32_t)count != oldCount)
    {
        ResizeVertices((uint32_t)count, oldMask | kVertexMaskPosition);
        const uint32_t others = oldMask & ~kVertexMaskPosition;
        // Going from 4 to 6 vertices gives vertices 4 and 5 default values in the other channels.
        // Positions are left out, as they are written in full just below.
        if (oldCount != 0 && (uint32_t)count > oldCount && others != 0)
            InitChannelsToDefault(oldCount, (uint32_t)count - oldCount, others);
    }
    int stride = 0;
    // The pointer is fetched after the resize, since that may move the vertex block.
    if (uint8_t* destination = m_VertexData.GetChannelPointer(kVertexChannelPosition, stride))
        WriteChannel(destination, stride, positions, count);
    MarkDataDirty(kVertexMaskPosition, false);
    // With an unchanged count the bounds stay as they are; RecalculateBoundsAndNotify brings them
    // up to date with moved vertices.
    if ((uint32_t)count != oldCount)
    {
        RecalculateBounds();
        NotifyBoundsChanged();
    }
}

// The common first half of the channel setters. Null or no values remove the channel; otherwise
// there must be one value per vertex, and the channel is added if it isn't there yet. On false
// nothing has changed and EndChannelSet must not be called.
template<class T>
bool Mesh::BeginChannelSet(const T* values, int count, int channel, const char* name, const char* call)
{
    if (RefuseCompressedStreams(call))
        return false;
    WaitForRenderThread();
    if (values != nullptr && count != 0)
    {
        if ((uint32_t)count != GetVertexCount())
        {
            LogStringFormat(kLogModeError, GetInstanceID(), kChannelOutOfBounds, name);
            return false;
        }
        ResizeVertices(GetVertexCount(), GetAvailableChannels() | (1u << channel));
        int stride = 0;
        if (uint8_t* destination = m_VertexData.GetChannelPointer(channel, stride))
            WriteChannel(destination, stride, values, count);
    }
    else
        ResizeVertices(GetVertexCount(), GetAvailableChannels() & ~(1u << channel));
    return true;
}

// The second half, called once the values are in place. With mark set the channel goes through
// MarkDataDirty; without it the vertices are flagged and the mesh's users are messaged directly.
// SetUV is the caller that asks for marking.
void Mesh::EndChannelSet(int channel, bool mark)
{
    if (mark)
        MarkDataDirty(1u << channel, false);
    else
    {
        m_VerticesDirty = true;
        SendMessageToUsers(kDidModifyMesh);
    }
}

void Mesh::SetNormals(const Vector3f* normals, int count)
{
    if (BeginChannelSet(normals, count, kVertexChannelNormal, "normals", "Setting Mesh.normals"))
        EndChannelSet(kVertexChannelNormal, false);
}

void Mesh::SetTangents(const Vector4f* tangents, int count)
{
    if (BeginChannelSet(tangents, count, kVertexChannelTangent, "tangents", "Setting Mesh.tangents"))
        EndChannelSet(kVertexChannelTangent, false);
}

void Mesh::SetUV(int uvIndex, const Vector2f* uv, int count)
{
    // Index 0 is the first set of coordinates and any other number means the second, as in GetUV.
    const int channel = uvIndex == 0 ? kVertexChannelUV : kVertexChannelUV2;
    if (BeginChannelSet(uv, count, channel, uvIndex == 0 ? "uv" : "uv2", uvIndex == 0 ? "Setting Mesh.uv" : "Setting Mesh.uv2"))
        EndChannelSet(channel, true);
}

void Mesh::SetColors32(const ColorBytes* colors, int count)
{
    if (BeginChannelSet(colors, count, kVertexChannelColor, "colors", "Setting Mesh.colors32"))
        EndChannelSet(kVertexChannelColor, false);
}

void Mesh::SetColors(const ColorRGBAf* colors, int count)
{
    // Colours are stored as four bytes, so the floats are packed into a temporary list first. Null
    // colours skip the packing and are passed on as null, which removes the channel.
    std::vector<ColorBytes> packed;
    if (colors != nullptr)
    {
        packed.resize((size_t)std::max(count, 0));
        for (size_t i = 0; i < packed.size(); ++i)
            packed[i] = PackColor32(colors[i]);
    }
    if (BeginChannelSet(colors != nullptr ? packed.data() : nullptr, count, kVertexChannelColor, "colors",
                        "Setting Mesh.colors"))
        EndChannelSet(kVertexChannelColor, false);
}

// ------------------------------------------------------------ indices

void Mesh::ReplaceSubMeshIndices(int subMesh, int newCount, int topology)
{
    // Resizes one sub-mesh's range inside the shared index buffer and moves the later ones along.
    // It checks nothing: subMesh must be valid and its range must lie inside the buffer, which
    // SetSubMeshIndices sees to beforehand.
    SubMesh& target = m_SubMeshes[(size_t)subMesh];
    // The change in bytes, two per index, signed and 64 bits wide so that it can be negative.
    // Going from 6 to 3 indices gives -6 and cuts the last 6 bytes of the range; going from 3 to 6
    // inserts 6 zero bytes at its end.
    const int64_t delta = ((int64_t)newCount - (int64_t)target.indexCount) * 2;
    const size_t rangeEnd = (size_t)target.firstByte + (size_t)target.indexCount * 2;
    if (delta <= 0)
        m_IndexBuffer.erase(m_IndexBuffer.begin() + (ptrdiff_t)(rangeEnd + delta), m_IndexBuffer.begin() + (ptrdiff_t)rangeEnd);
    else
        m_IndexBuffer.insert(m_IndexBuffer.begin() + (ptrdiff_t)rangeEnd, (size_t)delta, 0);
    target.indexCount = (uint32_t)newCount;
    target.topology = topology;
    // Each later sub-mesh starts where the one before it ends, so the loop must run in ascending
    // order. If sub-mesh 0 shrinks from 6 to 3 indices, sub-mesh 1 moves from byte 12 to byte 6.
    for (size_t i = (size_t)subMesh + 1; i < m_SubMeshes.size(); ++i)
        m_SubMeshes[i].firstByte = m_SubMeshes[i - 1].firstByte + m_SubMeshes[i - 1].indexCount * 2;
    ClampSubMeshRanges();
}

void Mesh::ClampSubMeshRanges()
{
    // The size is rounded down to whole 16-bit indices. With 14 bytes, a range that starts at byte
    // 8 and claims 6 indices is cut to (14 - 8) / 2 = 3. The start is limited first, so the
    // subtraction can't wrap below zero.
    const uint32_t size = (uint32_t)m_IndexBuffer.size() & ~1u;
    for (SubMesh& subMesh : m_SubMeshes)
    {
        subMesh.firstByte = std::min(subMesh.firstByte, size);
        subMesh.indexCount = std::min(subMesh.indexCount, (size - subMesh.firstByte) / 2);
    }
}

// Replaces one sub-mesh's indices, given as 16 or 32 bits wide, and then refreshes its vertex
// range and bounds. The checks all come before the first change, so false means the mesh is
// untouched. With kIndicesNoData the range is sized but neither checked nor filled from the
// caller's array.
bool Mesh::SetSubMeshIndices(const void* indices, int count, int subMesh, int topology, int options)
{
    WaitForRenderThread();
    const bool noData = (options & kIndicesNoData) != 0;
    count = std::max(count, 0);
    if (indices == nullptr && count > 0 && !noData)
    {
        LogString(kLogModeError, kTrianglesNull, GetInstanceID());
        return false;
    }
    if (subMesh < 0 || subMesh >= (int)m_SubMeshes.size())
    {
        LogString(kLogModeError, kSetSubMeshOutOfBounds, GetInstanceID());
        return false;
    }
    if (topology == kPrimitiveTriangles && count % 3 != 0)
    {
        LogString(kLogModeError, kTrianglesNotMultipleOf3, GetInstanceID());
        return false;
    }
    const bool sixteen = (options & kIndices16Bit) != 0;
    if (!noData && count > 0)
    {
        // The largest index decides; a plain maximum loop vectorises.
        uint32_t largest = 0;
        if (sixteen)
            for (int i = 0; i < count; ++i)
                largest = std::max<uint32_t>(largest, ((const uint16_t*)indices)[i]);
        else
            for (int i = 0; i < count; ++i)
                largest = std::max(largest, ((const uint32_t*)indices)[i]);
        // On a mesh without vertices even index 0 is refused, so vertices have to be set before
        // indices.
        if (largest >= GetVertexCount())
        {
            LogString(kLogModeError, kIndicesOutOfBounds, GetInstanceID());
            return false;
        }
    }
    // A sub-mesh range that damaged data left outside the buffer starts at its end.
    SubMesh& target = m_SubMeshes[(size_t)subMesh];
    // The sum is taken in 64 bits so that damaged values can't wrap around and pass the test.
    if ((uint64_t)target.firstByte + (uint64_t)target.indexCount * 2 > m_IndexBuffer.size())
    {
        target.firstByte = (uint32_t)m_IndexBuffer.size() & ~1u;
        target.indexCount = 0;
    }
    ReplaceSubMeshIndices(subMesh, count, topology);
    // No indices leave an empty buffer, whose data pointer may be null.
    if (!noData && count > 0)
    {
        // The pointer must be taken after ReplaceSubMeshIndices, which may reallocate the buffer.
        // The target reference stays valid, as the list of sub-meshes itself isn't resized.
        uint16_t* destination = reinterpret_cast<uint16_t*>(m_IndexBuffer.data() + target.firstByte);
        if (sixteen)
            memcpy(destination, indices, (size_t)count * 2);
        else
            for (int i = 0; i < count; ++i)
                destination[i] = (uint16_t)((const uint32_t*)indices)[i];
    }
    // Saves the two scans below by claiming the whole mesh: the range covers all vertices and the
    // bounds are the mesh's own, which therefore have to be current at this point.
    if ((options & kIndicesSpanWholeMesh) != 0)
    {
        target.firstVertex = 0;
        target.vertexCount = GetVertexCount();
        target.localAABB = m_LocalAABB;
    }
    else
    {
        RecalculateSubMeshVertexRange(subMesh);
        if ((options & kIndicesDontRecalculateBounds) == 0)
        {
            RecalculateSubMeshBounds(subMesh);
            NotifyBoundsChanged();
        }
    }
    // The collision slot is optional: with none registered, the call is left out.
    if ((options & kIndicesFromScript) != 0)
        if (auto slot = Registered<MeshCollisionSlots>().MarkDirty)
        slot(*this);
    MarkDataDirty(0, true);
    return true;
}

bool Mesh::SetSubMeshCount(int count, bool notify)
{
    if (count > kMaxSubMeshCount)
    {
        LogStringFormat(kLogModeError, GetInstanceID(), kSubMeshCountTooLarge, count, kMaxSubMeshCount);
        return false;
    }
    WaitForRenderThread();
    count = std::max(count, 0);
    const size_t oldCount = m_SubMeshes.size();
    if ((size_t)count == oldCount)
        return true;
    // Zero removes the index buffer and all sub-meshes, whereas Clear leaves one empty sub-mesh
    // behind.
    if (count == 0)
    {
        m_IndexBuffer.clear();
        m_SubMeshes.clear();
        return true;
    }
    if ((size_t)count < oldCount)
    {
        // Cutting at the start of the first removed sub-mesh drops the indices of all removed
        // ones, because the sub-meshes lie back to back. The minimum keeps a start beyond the end
        // from growing the buffer instead.
        m_IndexBuffer.resize(std::min<size_t>(m_IndexBuffer.size(), m_SubMeshes[(size_t)count].firstByte));
        m_SubMeshes.resize((size_t)count);
        ClampSubMeshRanges();
        return true;
    }
    // New sub-meshes start at the end of the buffer with the counts of a default SubMesh, so the
    // buffer itself doesn't grow until SetSubMeshIndices fills them.
    SubMesh added;
    added.firstByte = (uint32_t)m_IndexBuffer.size();
    m_SubMeshes.resize((size_t)count, added);
    if (notify)
    {
        RecalculateBounds();
        NotifyBoundsChanged();
    }
    return true;
}

void Mesh::Clear(bool keepVertexLayout)
{
    WaitForRenderThread();
    // The mask is kept from before the clearing, so that the final MarkDataDirty still names the
    // channels that were there.
    const uint32_t oldMask = GetAvailableChannels();
    m_SubMeshes.assign(1, SubMesh());
    BlendShapeData::Clear(m_Shapes);
    m_IndexBuffer.clear();
    // A mesh without vertices can still hold a block, hence the second test.
    if (GetVertexCount() != 0 || m_VertexData.GetDataPtr() != nullptr)
    {
        if (keepVertexLayout)
            ResizeVertices(0, oldMask);
        else
            m_VertexData.ClearKeepingBlock();
    }
    // Swapping with an empty temporary also gives the memory back, which clear() would not do.
    std::vector<BoneInfluence>().swap(m_Skin);
    FreeSkinningCaches();
    MarkDataDirty(oldMask, true);
}

// ------------------------------------------------------------ bounds

void Mesh::SetBounds(const AABB& bounds)
{
    m_LocalAABB = bounds;
    NotifyBoundsChanged();
}

void Mesh::RecalculateBoundsAndNotify()
{
    RecalculateBounds();
    NotifyBoundsChanged();
}

void Mesh::RecalculateBounds()
{
    const uint32_t count = GetVertexCount();
    MinMaxAABB box = PositionsBounds(m_VertexData, nullptr, count);
    int stride = 0;
    // A blend shape vertex holds an offset from its base position, so the box also takes in base
    // plus offset: a base of 1 with an offset of 3 grows it to 4. Each offset is applied alone,
    // not summed with others. Entries that name a vertex past the end are passed over.
    if (const uint8_t* positions = m_VertexData.GetChannelPointer(kVertexChannelPosition, stride))
        for (const BlendShapeVertex& vertex : m_Shapes.vertices)
        {
            if (vertex.index >= count)
                continue;
            Vector3f p;
            memcpy(&p, positions + (size_t)vertex.index * stride, sizeof(p));
            box.Encapsulate(p + vertex.vertex);
        }
    m_LocalAABB = count != 0 && m_VertexData.HasChannel(kVertexChannelPosition) ? ToCenterExtent(box) : AABB();
    for (int i = 0; i < (int)m_SubMeshes.size(); ++i)
        RecalculateSubMeshBounds(i);
}

void Mesh::RecalculateSubMeshBounds(int subMesh)
{
    SubMesh& target = m_SubMeshes[(size_t)subMesh];
    const uint16_t* indices = GetSubMeshIndexData(subMesh);
    if (indices == nullptr || target.indexCount == 0)
    {
        target.localAABB = AABB();
        return;
    }
    MinMaxAABB box = PositionsBounds(m_VertexData, indices, target.indexCount);
    // When no index in the list named an existing vertex, the minimum is still above the maximum,
    // and the bounds become a default box instead of infinite values.
    target.localAABB = box.m_Min.x <= box.m_Max.x ? ToCenterExtent(box) : AABB();
}

void Mesh::RecalculateSubMeshVertexRange(int subMesh)
{
    SubMesh& target = m_SubMeshes[(size_t)subMesh];
    const uint16_t* indices = GetSubMeshIndexData(subMesh);
    if (indices == nullptr || target.indexCount == 0)
    {
        target.firstVertex = target.vertexCount = 0;
        return;
    }
    // Plain running bounds: the compiler keeps them in vector registers.
    uint16_t lowest = 0xFFFF, highest = 0;
    for (uint32_t i = 0; i < target.indexCount; ++i)
    {
        lowest = std::min(lowest, indices[i]);
        highest = std::max(highest, indices[i]);
    }
    // The range is the span between the extremes, not the number of distinct vertices: indices 5,
    // 9 and 7 give first vertex 5 and a count of 5.
    target.firstVertex = lowest;
    target.vertexCount = (uint32_t)highest - lowest + 1;
}

// ------------------------------------------------------------ normals and skin

void Mesh::RecalculateNormals()
{
    if (RefuseCompressedStreams("RecalculateNormals()"))
        return;
    WaitForRenderThread();
    if (GetVertexCount() != 0)
    {
        // Also brings a stored normal of another format to full precision.
        ResizeVertices(GetVertexCount(), GetAvailableChannels() | kVertexMaskNormal);
        std::vector<uint32_t> triangles;
        // Takes in all sub-meshes at once. Those made of lines or points log an error and
        // contribute no triangles.
        GetTriangles(triangles);
        int positionStride = 0, normalStride = 0;
        // Both pointers are fetched after ResizeVertices, which may move the block when it adds
        // the normals.
        const uint8_t* positions = m_VertexData.GetChannelPointer(kVertexChannelPosition, positionStride);
        uint8_t* normals = m_VertexData.GetChannelPointer(kVertexChannelNormal, normalStride);
        if (positions != nullptr && normals != nullptr)
            RecalculateNormalsKernel(positions, positionStride, triangles.data(), GetVertexCount(),
                                     (int)(triangles.size() / 3), normals, normalStride);
    }
    m_VerticesDirty = true;
    SendMessageToUsers(kDidModifyMesh);
}

// Replaces the skin; a count of zero removes it and frees its memory. The skinning caches are
// dropped before the checks, so they are gone even when the weights are refused. The old weights
// stay in that case.
bool Mesh::SetBoneWeights(const BoneInfluence* influences, int count)
{
    WaitForRenderThread();
    FreeSkinningCaches();
    if (count != 0 && (uint32_t)count != GetVertexCount())
    {
        LogString(kLogModeError, kBoneWeightsOutOfBounds, GetInstanceID());
        return false;
    }
    // The skinning kernels index the bone matrices with these unchecked; the
    // largest index is checked against the bones before each skinning.
    for (int v = 0; v < count; ++v)
        for (int32_t bone : influences[v].boneIndex)
            if (bone < 0)
            {
                LogString(kLogModeError, kNegativeBoneIndex, GetInstanceID());
                return false;
            }
    if (count != 0)
    {
        m_Skin.assign(influences, influences + count);
        SendMessageToUsers(kDidModifyMesh);
    }
    else
        std::vector<BoneInfluence>().swap(m_Skin);
    // Neither the count nor the channels change here. The call comes after m_Skin is updated, the
    // same order CopyTransformed keeps.
    ResizeVertices(GetVertexCount(), GetAvailableChannels());
    return true;
}

void Mesh::SetBindposes(const Matrix4x4f* matrices, int count)
{
    m_BindPose.assign(matrices, matrices + std::max(count, 0));
}

// ------------------------------------------------------------ reading

void Mesh::GetTriangles(std::vector<uint32_t>& out) const
{
    out.clear();
    for (int i = 0; i < (int)m_SubMeshes.size(); ++i)
        if (const uint16_t* indices = GetSubMeshIndexData(i))
            AppendSubMeshTriangles(indices, m_SubMeshes[(size_t)i], out);
}

void Mesh::GetSubMeshTriangles(std::vector<uint32_t>& out, int subMesh) const
{
    out.clear();
    if (subMesh < 0 || subMesh >= (int)m_SubMeshes.size())
    {
        LogString(kLogModeError, kGetTrianglesOutOfBounds, GetInstanceID());
        return;
    }
    if (const uint16_t* indices = GetSubMeshIndexData(subMesh))
        AppendSubMeshTriangles(indices, m_SubMeshes[(size_t)subMesh], out);
}

void Mesh::GetIndices(std::vector<uint32_t>& out, int subMesh) const
{
    out.clear();
    if (subMesh < 0 || subMesh >= (int)m_SubMeshes.size())
    {
        LogString(kLogModeError, kGetIndicesOutOfBounds, GetInstanceID());
        return;
    }
    // The indices are handed out as stored, widened to 32 bits: strips and quads aren't turned
    // into triangles here, unlike in GetSubMeshTriangles.
    if (const uint16_t* indices = GetSubMeshIndexData(subMesh))
        out.assign(indices, indices + m_SubMeshes[(size_t)subMesh].indexCount);
}

bool Mesh::GetTriangle(int n, uint32_t out[3]) const
{
    // The number n counts through the triangles of all sub-meshes in order, so n = 2 reads entries
    // 6 to 8. The full list is built for each call; a loop over many triangles should call
    // GetTriangles once instead.
    std::vector<uint32_t> triangles;
    GetTriangles(triangles);
    if (n < 0 || (size_t)n >= triangles.size() / 3)
        return false;
    std::copy(triangles.begin() + 3 * n, triangles.begin() + 3 * n + 3, out);
    return true;
}

int Mesh::GetPrimitiveCount() const
{
    int total = 0;
    for (const SubMesh& subMesh : m_SubMeshes)
        total += SubMeshPrimitiveCount(subMesh.topology, (int)subMesh.indexCount);
    return total;
}

int Mesh::GetTopology(int subMesh) const
{
    if (subMesh < 0 || subMesh >= (int)m_SubMeshes.size())
    {
        LogString(kLogModeError, kTopologyOutOfBounds, GetInstanceID());
        return 0;
    }
    return m_SubMeshes[(size_t)subMesh].topology;
}

void Mesh::GetVertexPositions(std::vector<Vector3f>& out) const { ReadChannel(m_VertexData, kVertexChannelPosition, out); }
void Mesh::GetNormals(std::vector<Vector3f>& out) const { ReadChannel(m_VertexData, kVertexChannelNormal, out); }
void Mesh::GetTangents(std::vector<Vector4f>& out) const { ReadChannel(m_VertexData, kVertexChannelTangent, out); }
void Mesh::GetColors32(std::vector<ColorBytes>& out) const { ReadChannel(m_VertexData, kVertexChannelColor, out); }
void Mesh::GetUV(int uvIndex, std::vector<Vector2f>& out) const
{
    ReadChannel(m_VertexData, uvIndex == 0 ? kVertexChannelUV : kVertexChannelUV2, out);
}

void Mesh::GetColors(std::vector<ColorRGBAf>& out) const
{
    std::vector<ColorBytes> bytes;
    GetColors32(bytes);
    out.resize(bytes.size());
    // Bytes map to 0 to 1, so 255 gives 1.0 and 51 gives 0.2. Colours set as floats come back in
    // steps of 1/255.
    for (size_t i = 0; i < bytes.size(); ++i)
        out[i] = ColorRGBAf(bytes[i].r / 255.0f, bytes[i].g / 255.0f, bytes[i].b / 255.0f, bytes[i].a / 255.0f);
}

// ------------------------------------------------------------ copies

Mesh* Mesh::CreateInstanceForOwner(Mesh* shared, Qorta::Component& owner)
{
    // A mesh already made for this owner is returned as it is, so repeated calls don't pile up
    // copies.
    if (shared != nullptr && shared->m_InstanceOwner == owner.GetInstanceID())
        return shared;
    if (!PlayerRunningFlag())
        LogString(kLogModeError, kEditModeInstance, owner.GetInstanceID());
    if (shared != nullptr && shared->HasVertexData())
    {
        Mesh* copy = static_cast<Mesh*>(Object::CreateByClassID(kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        CloneObjectDataViaMemory(*shared, *copy);
        std::string name = std::string(shared->GetObjectName()) + " Instance";
        copy->SetObjectName(name.c_str());
        copy->m_InstanceOwner = owner.GetInstanceID();
        return copy;
    }
    // Without vertex data there is nothing to copy: the given mesh itself, or a new one if there
    // is none, is reset, named after the owner's game object and taken over by the owner.
    Mesh* mesh = shared != nullptr
                     ? shared
                     : static_cast<Mesh*>(Object::CreateByClassID(kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->ResetToDefaults();
    Qorta::GameObject* gameObject = owner.GetGameObjectPtr();
    mesh->SetObjectName(gameObject != nullptr ? gameObject->GetObjectName() : owner.GetObjectName());
    mesh->m_InstanceOwner = owner.GetInstanceID();
    mesh->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return mesh;
}

void Mesh::CopyTransformed(const Mesh& source, const Matrix4x4f& matrix)
{
    const uint32_t count = source.GetVertexCount();
    const uint32_t mask = source.GetAvailableChannels();
    // The copy lays out the source's channels in its own stream layout.
    m_Skin = source.m_Skin;
    ResizeVertices(count, mask);
    // The source's mask is narrowed to the channels this mesh really has after the resize.
    m_VertexData.CopyChannelsFrom(count, mask & m_VertexData.GetChannelMask(), source.m_VertexData);

    int stride = 0;
    if (uint8_t* positions = m_VertexData.GetChannelPointer(kVertexChannelPosition, stride))
        for (uint32_t v = 0; v < count; ++v)
        {
            Vector3f* p = reinterpret_cast<Vector3f*>(positions + (size_t)v * stride);
            *p = matrix.MultiplyPoint3(*p);
        }
    Matrix3x3f normalMatrix = Matrix3x3f::FromMatrix4x4f(matrix);
    // The inverse transpose keeps normals perpendicular to their surface under uneven scaling. A
    // scale of 2 along x turns the normal (0.6, 0.8, 0) into (0.3, 0.8, 0), which the division by
    // its length brings back to unit size.
    normalMatrix.InvertTranspose();
    auto transformDirection = [&](float* xyz) {
        Vector3f n = normalMatrix.MultiplyVector3(Vector3f(xyz[0], xyz[1], xyz[2]));
        float length = Magnitude(n);
        // A direction that shrinks to almost nothing becomes zero, which avoids a division by a
        // length near zero.
        n = length > 0.00001f ? n / length : Vector3f(0, 0, 0);
        xyz[0] = n.x, xyz[1] = n.y, xyz[2] = n.z;
    };
    // Just channels stored as floats are transformed, since the values are rewritten in place as
    // three floats. A tangent's fourth component keeps its copied value.
    for (int channel : { (int)kVertexChannelNormal, (int)kVertexChannelTangent })
        if (m_VertexData.HasChannel(channel) && m_VertexData.GetChannel(channel).format == kChannelFormatFloat)
        {
            uint8_t* values = m_VertexData.GetChannelPointer(channel, stride);
            for (uint32_t v = 0; values != nullptr && v < count; ++v)
                transformDirection(reinterpret_cast<float*>(values + (size_t)v * stride));
        }
    m_IndexBuffer = source.m_IndexBuffer;
    m_SubMeshes = source.m_SubMeshes;
    m_LocalAABB = source.m_LocalAABB;
    MarkDataDirty(mask, true);
    FreeSkinningCaches();
}
