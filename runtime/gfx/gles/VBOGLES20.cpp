// GLES2VBO: uploads into one or three GL buffers (or none for small dynamic
// meshes drawn from client memory), locks through buffer mapping when the
// driver has it, and draws with quads expanded into triangle indices.
#include "runtime/gfx/gles/VBOGLES20.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/memory/AllocatorRouter.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/device/DeviceInfo.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/GfxDeviceSetup.h"
#include "runtime/gfx/gles/DeviceStateGLES.h"
#include "runtime/gfx/gles/DynamicVBOGLES20.h"
#include "runtime/gfx/gles/GLFunctions.h"
#include "runtime/gfx/gles/GlesExtensionTable.h"

#include <GLES2/gl2ext.h>
#include <algorithm>
#include <cstring>

namespace
{
// Client memory is worth it only for small dynamic data.
constexpr int kClientMemoryVertexBytes = 1024;
// The limit is inclusive, and 512 indices of two bytes take 1024 bytes, the same size as the
// vertex limit above.
constexpr int kClientMemoryIndexCount = 512;

// The vertex-input slot that feeds each GL attribute (slot 4 has none).
constexpr int kAttributeSlots[] = {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12};
constexpr int kAttributeCount = int(sizeof(kAttributeSlots) / sizeof(kAttributeSlots[0]));
// The slot fixed for each channel, dropped when the vertices lack the channel.
constexpr int kChannelSlots[kShaderChannelCount] = {1, 3, 2, 5, 6, 7};

// One bit per vertex-input slot, not per GL attribute: attribute 3 is fed by slot 5, so its array
// being on shows as bit 0x20. SetupVertexAttribsGLES20 compares the next layout with this mask and
// touches only the arrays that change.
uint32_t gEnabledAttribSlots = 0;

// What the attribute arrays and the two buffer bindings hold, so that a draw
// of the same buffers in the same layout reaches GL only with its draw call.
// kUnknown after a reset: the next request always goes to GL.
constexpr uint32_t kUnknown = 0xFFFFFFFFu;
// Attributes numbered 16 or higher are not mirrored; PointVertexAttribGLES20 sends those to GL on
// each call.
constexpr int kMirroredAttributes = 16;
// The arguments of the last glVertexAttribPointer call for one attribute, plus the array buffer
// bound at that moment. The buffer belongs in the record because GL latches it in that call: the
// same offset into another buffer is a different source. Buffer 0 means the pointer is a client
// memory address.
struct AttributeMirror
{
    uint32_t buffer;
    int count;
    uint32_t type;
    bool normalized;
    int stride;
    const void* pointer;
};
AttributeMirror gAttributes[kMirroredAttributes];
uint32_t gBoundArrayBuffer = kUnknown;
uint32_t gBoundElementBuffer = kUnknown;

// Marking the buffer field alone is enough for an attribute, since PointVertexAttribGLES20 skips
// its GL call only when every field matches and the bound buffer is known.
void ForgetVertexBindings()
{
    gBoundArrayBuffer = gBoundElementBuffer = kUnknown;
    for (AttributeMirror& attribute : gAttributes)
        attribute.buffer = kUnknown;
}

// Builds a made-up address under which a GL buffer is entered in the allocation tracker. Buffer 5
// becomes 0xC0000005, and names below 0x40000000 keep distinct keys. Registering and unregistering
// must both go through this function, or the entry is not found again.
const void* TrackedVBOKey(uint32_t name)
{
    return reinterpret_cast<const void*>(uintptr_t(name | 0xC0000000u));
}

// Zeroes the caller's name, so a second call does nothing and UploadVertexBuffers or
// UploadIndexBuffer sees that a new buffer has to be generated. The tracker entry goes first,
// while the name is still there to form its key.
void DeleteTrackedBuffer(uint32_t& name)
{
    if (name == 0)
        return;
    UnregisterTrackedAllocation(TrackedVBOKey(name));
    DeleteVertexBuffersGLES20(1, &name);
    name = 0;
}

bool RenderingThreaded()
{
    return GetGfxThreadingMode() == kGfxThreaded;
}

// The half-float value is read from the caps because the OES extension and ES 3.0 define different
// enum values for it. A result of 0 marks an unknown format, which DrawIndexed logs if the channel
// has a dimension.
uint32_t GLTypeForFormat(int format)
{
    switch (format)
    {
        case 0: return GL_FLOAT;
        case 1: return GetGfxCaps().halfFloatType;
        case 2: return GL_UNSIGNED_BYTE;
        case 3: return GL_BYTE;
        default: return 0;
    }
}

// Quads fall to the default together with triangles: DrawSubmesh has already turned their indices
// into triangle indices when the mode is chosen.
uint32_t GLModeForTopology(int topology)
{
    switch (topology)
    {
        case kVBOTriangleStrip: return GL_TRIANGLE_STRIP;
        case kVBOLines: return GL_LINES;
        case kVBOLineStrip: return GL_LINE_STRIP;
        case kVBOPoints: return GL_POINTS;
        default: return GL_TRIANGLES;
    }
}

// Does not set the bit itself. The callers update gEnabledAttribSlots afterwards, and
// SetupVertexAttribsGLES20 depends on the old mask staying intact through its loop.
void EnableSlot(int attribute, int slot)
{
    if ((gEnabledAttribSlots & (1u << slot)) == 0)
        GL().glEnableVertexAttribArray((GLuint)attribute);
}
} // namespace

// Here n counts the indices of the topology as given, so for quads it is the count before
// expansion: 8 indices are 2 quads and give 4 triangles. Division drops an incomplete last
// primitive, as with 7 triangle indices giving 2.
int PrimitiveCountForTopology(int topology, int n)
{
    switch (topology)
    {
        case kVBOTriangles: return n / 3;
        case kVBOTriangleStrip: return n - 2;
        case kVBOQuads: return (n / 4) * 2;
        case kVBOLines: return n / 2;
        case kVBOLineStrip: return n - 1;
        case kVBOPoints: return n;
        default: return 0;
    }
}

// Skips the GL call when the mirror already shows this name. A target other than GL_ARRAY_BUFFER
// is taken as the element array. The mirror holds only while bindings go through here; code that
// binds these targets directly must be followed by ForgetVertexBindingsGLES20.
void BindVertexBufferGLES20(uint32_t target, uint32_t name)
{
    uint32_t& bound = target == GL_ARRAY_BUFFER ? gBoundArrayBuffer : gBoundElementBuffer;
    if (bound == name)
        return;
    GL().glBindBuffer(target, name);
    bound = name;
}

// Clears the mirrors along with the buffers. Without that, a new buffer that received a recycled
// name would look already bound, and attributes with the same layout would look already pointed at
// it, so the needed GL calls would be skipped.
void DeleteVertexBuffersGLES20(int count, const uint32_t* names)
{
    // GL unbinds a deleted buffer; a new buffer may get the name back.
    for (int i = 0; i < count; ++i)
    {
        if (names[i] == 0)
            continue;
        if (gBoundArrayBuffer == names[i])
            gBoundArrayBuffer = kUnknown;
        if (gBoundElementBuffer == names[i])
            gBoundElementBuffer = kUnknown;
        for (AttributeMirror& attribute : gAttributes)
            if (attribute.buffer == names[i])
                attribute.buffer = kUnknown;
    }
    // The mirrors above are updated even when no GL function table is loaded; only the driver call
    // is left out.
    if (gGLFunctions != nullptr)
        GL().glDeleteBuffers(count, names);
}

// Sends the pointer to GL unless the mirror proves that nothing changed. The target buffer must be
// bound through BindVertexBufferGLES20 first, because both GL and the mirror take the source
// buffer from the current binding.
void PointVertexAttribGLES20(int attribute, int count, uint32_t type, bool normalized, int stride, const void* pointer)
{
    if (attribute < kMirroredAttributes)
    {
        AttributeMirror& mirror = gAttributes[attribute];
        const AttributeMirror wanted{gBoundArrayBuffer, count, type, normalized, stride, pointer};
        // An unknown binding never counts as a match. Otherwise an attribute recorded or reset as
        // kUnknown would compare equal to it and its call would be dropped.
        if (gBoundArrayBuffer != kUnknown && mirror.buffer == wanted.buffer && mirror.count == count &&
            mirror.type == type && mirror.normalized == normalized && mirror.stride == stride &&
            mirror.pointer == pointer)
            return;
        mirror = wanted;
    }
    GL().glVertexAttribPointer((GLuint)attribute, count, type, normalized ? GL_TRUE : GL_FALSE, stride, pointer);
}

void ForgetVertexBindingsGLES20()
{
    ForgetVertexBindings();
}

uint32_t EnabledVertexAttribSlotsGLES20()
{
    return gEnabledAttribSlots;
}

void DisableAllVertexAttribsGLES20()
{
    // Runs over every attribute the device has instead of the mask, so arrays enabled behind the
    // mask's back are turned off too and the zero stored below is true.
    for (int i = 0; i < GetGfxCaps().maxVertexAttributes; ++i)
        GL().glDisableVertexAttribArray((GLuint)i);
    gEnabledAttribSlots = 0;
    ForgetVertexBindings();
}

// Brings the attribute arrays in line with one draw. It starts from the slots the channel
// assignment targets, removes those without data, then enables, points or disables each attribute
// by comparison with the previous mask. The array buffer must already be bound, since each pointer
// is taken relative to it.
void SetupVertexAttribsGLES20(const ChannelAssigns& channels, const void* const pointers[kShaderChannelCount],
                              const int strides[kShaderChannelCount], const int counts[kShaderChannelCount],
                              const uint32_t types[kShaderChannelCount], uint32_t missing)
{
    uint32_t targets = channels.GetTargetMask();
    for (int c = 0; c < kShaderChannelCount; ++c)
        if (missing & (1u << c))
            targets &= ~(1u << kChannelSlots[c]);

    for (int i = 0; i < kAttributeCount; ++i)
    {
        const int slot = kAttributeSlots[i];
        const uint32_t bit = 1u << slot;
        // Bindings come from stored shader data and may name no channel, or
        // one past the six: such a slot is fed nothing and stays off.
        const ShaderChannel source = channels.GetSourceForSlot(slot);
        // Tested before source is used as an index into the per-channel arrays, which have
        // kShaderChannelCount entries.
        if (source < 0 || source >= kShaderChannelCount)
            targets &= ~bit;
        if (targets & bit)
        {
            EnableSlot(i, slot);
            // Attribute 0 is passed as plain numbers. Attribute 1 is normalized whatever its type,
            // so unsigned bytes 0 to 255 reach the shader as 0 to 1. The others are normalized
            // only for signed bytes, which arrive as about -1 to 1; unsigned bytes there keep
            // their raw values.
            const bool normalized = i == 0 ? false : i == 1 ? true : types[source] == GL_BYTE;
            PointVertexAttribGLES20(i, counts[source], types[source], normalized, strides[source], pointers[source]);
        }
        else if (gEnabledAttribSlots & bit)
            GL().glDisableVertexAttribArray((GLuint)i);
    }
    // Stored only after the loop, because EnableSlot and the disable branch both need the mask of
    // the previous draw.
    gEnabledAttribSlots = targets;

    // Texture-coordinate generation reads the position or the normal through
    // the texture-coordinate inputs of the units that generate.
    GfxDevice& device = RenderThreadGfxDevice();
    const int units = GetGfxCaps().maxTextureImageUnits;
    // Pairs a test for whether a texture unit generates coordinates in one way with the vertex
    // channel that this way reads, so that one loop serves both groups.
    struct Group
    {
        bool any;
        bool (GfxDevice::*uses)(int) const;
        ShaderChannel channel;
    } const groups[] = {
        {device.AnyTexSlotUsesGenGroupA(), &GfxDevice::TexSlotUsesGenGroupA, kShaderChannelVertex},
        {device.AnyTexSlotUsesGenGroupB(), &GfxDevice::TexSlotUsesGenGroupB, kShaderChannelNormal},
    };
    for (const Group& group : groups)
    {
        if (!group.any || (channels.GetSourceMask() & (1u << group.channel)) == 0)
            continue;
        // Unit u is fed through attribute 3 + u, which is slot 5 + u in kAttributeSlots. With 11
        // attributes the second bound stops at unit 7, attribute 10 and slot 12, even if the
        // device has more units.
        for (int u = 0; u < units && 3 + u < kAttributeCount; ++u)
        {
            if (!(device.*group.uses)(u))
                continue;
            const int slot = 5 + u;
            EnableSlot(3 + u, slot);
            // Replaces whatever pointer the first loop gave this attribute: a generating unit gets
            // the position or normal in place of its own texture coordinates.
            PointVertexAttribGLES20(3 + u, counts[group.channel], types[group.channel], false, strides[group.channel],
                           pointers[group.channel]);
            gEnabledAttribSlots |= 1u << slot;
        }
    }
}

GLES2VBO::GLES2VBO() : m_VertexUsage(GL_STATIC_DRAW), m_IndexUsage(GL_STATIC_DRAW)
{
    std::memset(m_Channels, 0, sizeof(m_Channels));
}

GLES2VBO::~GLES2VBO()
{
    DeleteBuffers();
}

// Vertices stay in client memory only if every condition holds; one that fails sends them to a GL
// buffer. Exactly 1024 bytes still qualifies, 1025 does not. The answer can change with the stream
// modes and data size, so UploadVertexBuffers stores it in m_VerticesInGL and draws and locks use
// the stored value.
bool GLES2VBO::UsesGLVertexBuffer() const
{
    const GfxCaps& caps = GetGfxCaps();
    const bool clientMemory = HasDynamicStream() && !RenderingThreaded() && caps.clientMemoryVertices &&
                              !caps.vertexBufferFlag && GetUsedSize() <= kClientMemoryVertexBytes;
    return !clientMemory;
}

bool GLES2VBO::UsesGLIndexBuffer() const
{
    const bool clientMemory = HasDynamicIndices() && !RenderingThreaded() && GetGfxCaps().clientMemoryVertices &&
                              m_IndexCount <= kClientMemoryIndexCount;
    return !clientMemory;
}

void GLES2VBO::UploadVertexData(const VertexBufferData& data)
{
    // Read before the new streams are copied in, so the comparison below tells whether the buffers
    // need larger storage.
    const int oldSize = GetUsedSize();
    for (int s = 0; s < kVBOStreamCount; ++s)
        m_Streams[s] = VBOStream{data.streams[s].channelMask, data.streams[s].offset, data.streams[s].stride};
    std::memcpy(m_Channels, data.channels, sizeof(m_Channels));
    CopyAllStreams(data);
    UploadVertexBuffers(GetUsedSize() > oldSize);
}

// Makes the GL buffers match the current data: three copies for dynamic streams, so that
// LockVertexStream can rotate among them, and one for static data. With grows set, storage is
// specified anew; otherwise the existing storage is refilled.
void GLES2VBO::UploadVertexBuffers(bool grows)
{
    const bool dynamic = HasDynamicStream();
    const int count = dynamic ? 3 : 1;
    // The index of the first name to generate; 3 means none. New dynamic data starts at 0 and gets
    // three names, while static data turned dynamic keeps buffer 0 and generates two from index 1.
    int generateFrom = 3;
    if (m_VertexBuffers[0] == 0)
    {
        generateFrom = 0;
        grows = true;
    }
    else if (dynamic && m_VertexBuffers[1] == 0)
    {
        generateFrom = 1;
        // The two new buffers have no storage yet, so glBufferSubData would fail on them. All
        // three are therefore specified in full.
        grows = true;
    }
    else if (!dynamic && m_VertexBuffers[1] != 0)
    {
        // The data has become static, so the two spare copies are given back and buffer 0 alone
        // remains.
        DeleteTrackedBuffer(m_VertexBuffers[1]);
        DeleteTrackedBuffer(m_VertexBuffers[2]);
    }
    m_VertexUsage = dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW;
    m_VerticesInGL = UsesGLVertexBuffer();

    if (m_VerticesInGL)
    {
        if (generateFrom < count)
            GL().glGenBuffers(count - generateFrom, &m_VertexBuffers[generateFrom]);
        const int bytes = GetUsedSize();
        for (int i = 0; i < count; ++i)
        {
            BindVertexBufferGLES20(GL_ARRAY_BUFFER, m_VertexBuffers[i]);
            if (grows)
            {
                GL().glBufferData(GL_ARRAY_BUFFER, bytes, GetCopy(), m_VertexUsage);
                // The name may already be registered from an earlier upload, so the old entry is
                // removed before the new size is recorded.
                UnregisterTrackedAllocation(TrackedVBOKey(m_VertexBuffers[i]));
                RegisterTrackedAllocation(TrackedVBOKey(m_VertexBuffers[i]), (size_t)bytes, this, __FILE__, __LINE__);
            }
            else if (GetGfxCaps().respecifyBuffers)
                GL().glBufferData(GL_ARRAY_BUFFER, bytes, GetCopy(), m_VertexUsage);
            else
                GL().glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, GetCopy());
        }
        // The client copy is dropped once GL holds the data, unless a stream is dynamic or asks to
        // keep it. This stays inside the m_VerticesInGL branch because drawing from client memory
        // reads that very copy.
        if (!HasStreamWithMode(kVBOStreamModeDynamic) && !HasStreamWithMode(kVBOStreamModeKeepsData))
            ReleaseSourceData();
    }
    BindVertexBufferGLES20(GL_ARRAY_BUFFER, 0);
    // All buffers now hold the same data, and static data has only buffer 0, so drawing starts
    // from there again.
    m_CurrentVertexBuffer = 0;
}

void GLES2VBO::UploadIndexData(const uint16_t* indices, int indexCount)
{
    // Only the pointer is kept, not the indices. The array must outlive its use here: client
    // memory draws, quad expansion and RebuildBuffers all read it later.
    m_Indices = indices;
    m_IndexCount = indexCount;
    UploadIndexBuffer();
    m_QuadIndexSource = indices;
}

void GLES2VBO::UploadIndexBuffer()
{
    m_IndexUsage = HasDynamicIndices() ? GL_STREAM_DRAW : GL_STATIC_DRAW;
    m_IndicesInGL = UsesGLIndexBuffer();
    if (!m_IndicesInGL)
    {
        // Leaves m_IndexBuffer at 0, which is how DrawSubmesh knows to read the caller's array
        // instead.
        DeleteTrackedBuffer(m_IndexBuffer);
        return;
    }
    const int bytes = m_Indices != nullptr ? m_IndexCount * 2 : 0;
    if (m_IndexBuffer == 0)
        GL().glGenBuffers(1, &m_IndexBuffer);
    BindVertexBufferGLES20(GL_ELEMENT_ARRAY_BUFFER, m_IndexBuffer);
    GL().glBufferData(GL_ELEMENT_ARRAY_BUFFER, bytes, m_Indices, m_IndexUsage);
    UnregisterTrackedAllocation(TrackedVBOKey(m_IndexBuffer));
    RegisterTrackedAllocation(TrackedVBOKey(m_IndexBuffer), (size_t)bytes, this, __FILE__, __LINE__);
    // DrawSubmesh and DrawUploadedIndexRange limit their ranges by this size, and RebuildBuffers
    // uses it to tell that there was an index buffer to restore.
    m_IndexBufferBytes = bytes;
    BindVertexBufferGLES20(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void GLES2VBO::DrawSubmesh(const ChannelAssigns& channels, uint32_t firstByte, int indexCount, int topology,
                           uint32_t, int vertexCount)
{
    const uint32_t vertexBuffer = m_VerticesInGL ? m_VertexBuffers[m_CurrentVertexBuffer] : 0;
    // Submesh ranges come from stored mesh data: whichever indices a draw
    // reads (the GL index buffer, or the caller's array for client memory and
    // quad expansion), it never reads past their end.
    const int64_t firstIndex = int64_t(firstByte / 2);
    const bool fromIndexBuffer = topology != kVBOQuads && m_IndexBuffer != 0;
    const int64_t stored = fromIndexBuffer ? int64_t(m_IndexBufferBytes / 2) : m_Indices != nullptr ? m_IndexCount : 0;
    // With 600 bytes stored there are 300 indices; a draw of 100 from byte 500 starts at index 250
    // and is cut to 50. A start past the end gives 0. The subtraction is done in 64 bits so that a
    // large start cannot wrap.
    indexCount = int(std::clamp<int64_t>(indexCount, 0, std::max<int64_t>(0, stored - firstIndex)));
    if (topology != kVBOQuads)
    {
        // With an element buffer bound, GL reads this argument as a byte offset into it; without
        // one it is a real address.
        const void* indices = fromIndexBuffer ? reinterpret_cast<const void*>(uintptr_t(firstByte))
                                              : reinterpret_cast<const uint8_t*>(m_Indices) + firstByte;
        DrawIndexed(vertexBuffer, m_IndexBuffer, channels, indices, indexCount, topology, vertexCount);
        return;
    }
    // The triangle indices go to the device's index scratch: client memory
    // that is kept between draws, or a ring buffer handed to GL.
    const int quads = indexCount / 4;
    // Each quad becomes two triangles, six 16-bit indices or 12 bytes. Ten source indices make 2
    // quads, 24 bytes and 12 output indices, and the last two are ignored.
    const int bytes = quads * 12;
    uint16_t* target = static_cast<uint16_t*>(AcquireDynamicScratch(GL_ELEMENT_ARRAY_BUFFER, bytes, false));
    if (target == nullptr)
        return;
    const uint16_t* source =
        reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(m_QuadIndexSource) + firstByte);
    QuadIndicesToTriangles(target, bytes, source, quads);
    const uint32_t indexBuffer = FinishDynamicScratch(0, false);
    // If finishing the scratch yields a buffer, the indices start at its offset 0, hence the null
    // pointer. A result of 0 means they stayed in client memory at target.
    DrawIndexed(vertexBuffer, indexBuffer, channels, indexBuffer != 0 ? nullptr : target, quads * 6, topology,
                vertexCount);
}

// Draws indices that belong to the caller and were not uploaded beforehand. They are passed
// straight to GL where the device takes client memory indices, and otherwise copied through the
// dynamic scratch first. If no scratch is available, nothing is drawn.
void GLES2VBO::DrawIndexArray(const ChannelAssigns& channels, const uint16_t* indices, int indexCount, int topology,
                              uint32_t, uint32_t, int vertexCount)
{
    const uint32_t vertexBuffer = m_VerticesInGL ? m_VertexBuffers[m_CurrentVertexBuffer] : 0;
    if (GetGfxCaps().clientMemoryIndices)
    {
        DrawIndexed(vertexBuffer, 0, channels, indices, indexCount, topology, vertexCount);
        return;
    }
    void* target = AcquireDynamicScratch(GL_ELEMENT_ARRAY_BUFFER, indexCount * 2, true);
    if (target == nullptr)
        return;
    std::memcpy(target, indices, (size_t)indexCount * 2);
    const uint32_t indexBuffer = FinishDynamicScratch(0, true);
    DrawIndexed(vertexBuffer, indexBuffer, channels, nullptr, indexCount, topology, vertexCount);
}

// Draws without copying when the source array is the one already uploaded. It returns false, with
// nothing drawn, when the shortcut does not apply, and the caller must then draw another way. The
// match is by address only, so changed contents at the same address are not noticed.
bool GLES2VBO::DrawUploadedIndexRange(const ChannelAssigns& channels, const uint16_t* source, uint32_t firstByte,
                                      int indexCount, int topology, uint32_t, uint32_t, int vertexCount)
{
    // Only the GL index buffer made from exactly these indices holds them;
    // quads need their triangle expansion, and a range past the buffer's end
    // goes the copying way, which draws what the caller's array holds.
    if (m_IndexBuffer == 0 || !m_IndicesInGL || source == nullptr || source != m_Indices || topology == kVBOQuads ||
        indexCount < 0 || (firstByte & 1u) != 0 || int64_t(firstByte / 2) + indexCount > int64_t(m_IndexBufferBytes / 2))
        return false;
    const uint32_t vertexBuffer = m_VerticesInGL ? m_VertexBuffers[m_CurrentVertexBuffer] : 0;
    DrawIndexed(vertexBuffer, m_IndexBuffer, channels, reinterpret_cast<const void*>(uintptr_t(firstByte)), indexCount,
                topology, vertexCount);
    return true;
}

// The common end of the draw paths: binds both buffers, works out a pointer for each channel, sets
// up the attributes, then draws and counts. A vertexBuffer of 0 means the vertices come from the
// client copy. An indexBuffer of 0 means that indices is an address and not an offset.
void GLES2VBO::DrawIndexed(uint32_t vertexBuffer, uint32_t indexBuffer, const ChannelAssigns& channels,
                           const void* indices, int indexCount, int topology, int vertexCount)
{
    uint32_t present = 0;
    for (const VBOStream& stream : m_Streams)
        present |= stream.channelMask;
    // Channels the shader wants but no stream supplies; SetupVertexAttribsGLES20 switches their
    // fixed slots off.
    const uint32_t missing = channels.GetSourceMask() & ~present;
    DeviceStateGLES* state = gDeviceStateGLES;
    if (state != nullptr)
        state->vertexColorsPresent = channels.GetSourceForSlot(kVertexInputColor) == kShaderChannelColor ? 1 : 0;

    BindVertexBufferGLES20(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    // Must come before the attribute setup, because glVertexAttribPointer captures the buffer
    // bound at the time of the call.
    BindVertexBufferGLES20(GL_ARRAY_BUFFER, vertexBuffer);

    const void* pointers[kShaderChannelCount];
    int strides[kShaderChannelCount];
    int counts[kShaderChannelCount];
    uint32_t types[kShaderChannelCount];
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const VertexChannelRecord& record = m_Channels[c];
        // The mask keeps a stream number from the channel record within 0 to 3.
        const VBOStream& stream = m_Streams[record.stream & 3];
        strides[c] = (int)stream.stride;
        if (vertexBuffer != 0)
            pointers[c] = reinterpret_cast<const void*>(uintptr_t(stream.offset + record.offset));
        else
        {
            int stride = 0;
            pointers[c] = GetChannelData(c, stride);
        }
        // Format 2, unsigned bytes, is read as four components whatever the record's dimension
        // says.
        counts[c] = record.format == 2 ? 4 : record.dimension;
        types[c] = GLTypeForFormat(record.format);
        if (types[c] == 0 && record.dimension != 0)
            LogString(kLogModeError, "Vertex channel has invalid type for GLES");
    }
    SetupVertexAttribsGLES20(channels, pointers, strides, counts, types, missing);
    if (state != nullptr)
        SetCurrentTopology(*state, topology);
    GfxDevice& device = RenderThreadGfxDevice();
    device.PrepareDrawCall();

    const uint64_t start = MonotonicTicks();
    GL().glDrawElements(GLModeForTopology(topology), indexCount, GL_UNSIGNED_SHORT, indices);
    GfxDeviceStats::Counters& counters = device.GetFrameStats().m_Counters;
    // Measures the CPU time spent inside the draw call, not the time the GPU takes.
    counters.drawTicks += MonotonicTicks() - start;
    const int primitives = PrimitiveCountForTopology(topology, indexCount);
    counters.drawCalls += 1;
    counters.triangles += primitives;
    counters.trianglesSecond += primitives;
    counters.vertices += vertexCount;
}

// Gives the caller memory to write one stream into: a mapping of the GL buffer where possible,
// otherwise the client copy through BufferedVBO. Each successful lock needs an UnlockVertexStream
// before drawing, which unmaps or uploads accordingly.
bool GLES2VBO::LockVertexStream(VertexStreamLock& outLock, int stream)
{
    // Dynamic data moves on to the next of its three buffers, 0, 1, 2 and back to 0, so the write
    // goes to a different buffer from the one recent draws read.
    m_CurrentVertexBuffer = HasDynamicStream() ? (m_CurrentVertexBuffer + 1) % 3 : 0;
    const VBOStream& record = m_Streams[stream];
    const int offset = (int)record.offset;
    const int bytes = GetCopyVertexCount() * (int)record.stride;
    // True when this stream fills the entire buffer: 100 vertices with stride 32 at offset 0 in
    // 3200 used bytes. Mapping without range support is used only in this case.
    const bool whole = offset == 0 && bytes == GetUsedSize();
    const GfxCaps& caps = GetGfxCaps();
    const GlesExtensionTable* table = gActiveGlesExtensionTable;
    const bool rangeMapping = caps.hasMapBufferRange && table != nullptr;
    const bool bufferMapping = caps.hasMapBuffer && table != nullptr;
    if (!m_VerticesInGL || !(rangeMapping || (whole && bufferMapping)))
        return BufferedVBO::LockVertexStream(outLock, stream);

    BindVertexBufferGLES20(GL_ARRAY_BUFFER, m_VertexBuffers[m_CurrentVertexBuffer]);
    uint8_t* start = nullptr;
    if (rangeMapping)
    {
        auto mapRange = table->Get<PFNGLMAPBUFFERRANGEPROC>(kGlesMapBufferRange);
        // A whole-buffer write lets the driver discard all old contents. With several streams only
        // the mapped range may be discarded, since the rest of the buffer holds the others.
        const GLbitfield access = whole ? (GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT)
                                        : (GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
        start = mapRange != nullptr ? static_cast<uint8_t*>(mapRange(GL_ARRAY_BUFFER, offset, bytes, access)) : nullptr;
    }
    else
    {
        auto map = table->Get<PFNGLMAPBUFFEROESPROC>(kGlesMapBuffer);
        uint8_t* base = map != nullptr ? static_cast<uint8_t*>(map(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES)) : nullptr;
        start = base != nullptr ? base + offset : nullptr;
    }
    if (start == nullptr)
        return false;
    outLock = VertexStreamLock{start, record.channelMask, (int32_t)record.stride, GetCopyVertexCount()};
    // Writes through the mapping do not reach the client copy, which would be out of date from
    // here on.
    ReleaseSourceData();
    m_StreamLocked[stream] = 1;
    m_WholeBufferMapping = whole && bufferMapping;
    return true;
}

void GLES2VBO::UnlockVertexStream(int stream)
{
    m_StreamLocked[stream] = 0;
    if (!m_VerticesInGL)
        return;
    const GfxCaps& caps = GetGfxCaps();
    const GlesExtensionTable* table = gActiveGlesExtensionTable;
    BindVertexBufferGLES20(GL_ARRAY_BUFFER, m_VertexBuffers[m_CurrentVertexBuffer]);
    // Repeats the choice LockVertexStream made, with m_WholeBufferMapping carrying the part that
    // depended on the stream. A lock that handed out the client copy ends in the upload branch
    // instead.
    if (table != nullptr && (caps.hasMapBufferRange || (caps.hasMapBuffer && m_WholeBufferMapping)))
    {
        if (auto unmap = table->Get<PFNGLUNMAPBUFFERPROC>(kGlesUnmapBuffer))
            unmap(GL_ARRAY_BUFFER);
    }
    else if (GetCopy() != nullptr)
    {
        if (caps.respecifyBuffers)
            GL().glBufferData(GL_ARRAY_BUFFER, GetUsedSize(), GetCopy(), m_VertexUsage);
        else
            GL().glBufferSubData(GL_ARRAY_BUFFER, 0, GetUsedSize(), GetCopy());
    }
    BindVertexBufferGLES20(GL_ARRAY_BUFFER, 0);
    m_WholeBufferMapping = false;
}

// Creates the buffers again after the context was lost. The old names are forgotten first, so that
// the uploads generate new ones. Vertices come back only if the client copy still exists; indices
// are read again from the caller's array.
void GLES2VBO::RebuildBuffers()
{
    ForgetDeviceBuffers();
    if (GetUsedSize() > 0 && GetCopy() != nullptr)
        UploadVertexBuffers(true);
    if (m_IndexBufferBytes > 0)
        UploadIndexBuffer();
}

void GLES2VBO::ForgetDeviceBuffers()
{
    // The names died with the context, but the tracker still holds them: a new
    // context hands the same numbers out again.
    for (uint32_t* name : {&m_VertexBuffers[0], &m_VertexBuffers[1], &m_VertexBuffers[2], &m_IndexBuffer})
    {
        if (*name != 0)
            UnregisterTrackedAllocation(TrackedVBOKey(*name));
        *name = 0;
    }
    if (!m_VerticesInGL)
    {
        ReleaseSourceData();
        m_VerticesInGL = true;
    }
    m_IndicesInGL = true;
}

void GLES2VBO::DeleteBuffers()
{
    // Every name, not only those the stream modes call for: the modes may have changed since the upload.
    for (uint32_t& name : m_VertexBuffers)
        DeleteTrackedBuffer(name);
    DeleteTrackedBuffer(m_IndexBuffer);
    // The destructor also comes through here, possibly with no GL function table loaded, and
    // binding would call into it.
    if (gGLFunctions != nullptr)
    {
        BindVertexBufferGLES20(GL_ARRAY_BUFFER, 0);
        BindVertexBufferGLES20(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
}
