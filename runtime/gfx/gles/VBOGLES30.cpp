// GLES3VBO and DynamicGLES3VBO over the pooled buffer objects, and the
// attribute set-up of every OpenGL ES 3.0 draw.
#include "runtime/gfx/gles/VBOGLES30.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/device/DeviceInfo.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/gles/DeviceStateGLES.h"
#include "runtime/gfx/gles/GfxDeviceGLESCommon.h"
#include "runtime/gfx/gles/GLFunctions.h"
#include "runtime/gfx/gles/SameBytes.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace
{
// The vertex-input slot that feeds each GL attribute (slot 4 has none).
constexpr int kAttributeSlotsGLES30[VertexAttribLayoutGLES30::kAttributeCount] = {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12};
// The same bits as kMapChunk without the explicit flush (0x10), so Unmap alone hands over
// everything written and no FlushMappedRange is needed.
constexpr uint32_t kMapWriteInvalidateUnsynchronized = 0x2A;
constexpr uint32_t kMapChunk = 0x3A; // write, invalidate buffer, flush explicit, unsynchronized

// Bit i stands for GL attribute i, not for vertex-input slot i; kAttributeSlotsGLES30 translates
// between the two.
uint32_t gEnabledAttribsGLES30 = 0;
// Moves on at every change of the arrays' mirrors (an apply, a forget, all
// off): a mesh whose last apply of its kept layout is the latest change finds
// GL already holding that layout.
uint64_t gAttribMirrorSerialGLES30 = 1;
// When set, DrawIndexed goes through ApplyVertexAttribLayoutGLES30 on every draw instead of
// trusting the serial. The per-attribute comparison inside the apply still skips unchanged
// pointers.
bool gAlwaysApplyAttribLayoutsGLES30 = false;

// What each attribute was last pointed at with glVertexAttribPointer, so an
// unchanged attribute is not pointed again. The buffer is unknown until then
// and after the mirror is forgotten.
constexpr uint32_t kUnknownBufferGLES30 = 0xFFFFFFFFu;
// The buffer is part of the record because glVertexAttribPointer captures whichever buffer is
// bound at the call: the same offset in another buffer is a different source.
struct AppliedAttribGLES30
{
    uint32_t buffer = kUnknownBufferGLES30;
    VertexAttribLayoutGLES30::Attribute attribute = {};
};
AppliedAttribGLES30 gAppliedAttribsGLES30[VertexAttribLayoutGLES30::kAttributeCount];

// The buffer bound to GL_ELEMENT_ARRAY_BUFFER, so that a mesh drawn again
// does not bind its indices again; unknown until the first bind.
uint32_t gBoundElementBufferGLES30 = kUnknownBufferGLES30;

// Compares the description only. The buffer name is compared separately by the caller, and must
// be, since two meshes often share format, stride and offsets.
bool SameAttribute(const VertexAttribLayoutGLES30::Attribute& a, const VertexAttribLayoutGLES30::Attribute& b)
{
    return a.pointerOrOffset == b.pointerOrOffset && a.format == b.format && a.count == b.count &&
           a.stride == b.stride;
}

// Formats 2 and 3 are the byte formats, which the apply also treats specially for normalization.
// An unknown format is read as float.
GLenum GLTypeForFormatGLES30(int format)
{
    switch (format)
    {
    case 0:
        return GL_FLOAT;
    case 1:
        return GL_HALF_FLOAT;
    case 2:
        return GL_UNSIGNED_BYTE;
    case 3:
        return GL_BYTE;
    default:
        return GL_FLOAT;
    }
}

// GL ES has no quad mode. DrawQuadSubmesh expands quads first and passes kVBOTriangles, which
// takes the default.
GLenum GLModeForTopologyGLES30(int topology)
{
    switch (topology)
    {
    case kVBOTriangleStrip:
        return GL_TRIANGLE_STRIP;
    case kVBOLines:
        return GL_LINES;
    case kVBOLineStrip:
        return GL_LINE_STRIP;
    case kVBOPoints:
        return GL_POINTS;
    default:
        return GL_TRIANGLES;
    }
}

// Counts for the statistics, not for GL. A quad counts as two triangles, so 8 quad indices give (8
// / 4) * 2 = 4, and a strip of 5 indices gives 3.
int PrimitivesForTopologyGLES30(int topology, int count)
{
    switch (topology)
    {
    case kVBOTriangles:
        return count / 3;
    case kVBOTriangleStrip:
        return count - 2;
    case kVBOQuads:
        return (count / 4) * 2;
    case kVBOLines:
        return count / 2;
    case kVBOLineStrip:
        return count - 1;
    case kVBOPoints:
        return count;
    default:
        return 0;
    }
}

DataBufferManagerGLES30& Pool()
{
    return DataBufferManagerGLES30::Instance();
}

// Takes the pointer by reference so the slot is cleared with the release. A second call on the
// same slot does nothing, and the null tells later code to acquire a new buffer.
void ReleaseBuffer(DataBufferGLES30*& buffer)
{
    if (buffer != nullptr)
        buffer->Release();
    buffer = nullptr;
}

// A buffer whose name died with the context: destroyed, not pooled.
void DropLostBuffer(DataBufferGLES30*& buffer)
{
    if (buffer == nullptr)
        return;
    // The name goes first, so that the destruction has no dead name left to hand to GL, where the
    // new context may have given it to another buffer.
    buffer->ForgetName();
    QORTA_DELETE(buffer, kMemGfxDevice);
    buffer = nullptr;
}

// True only when the color slot is fed by the color channel itself; another channel routed into
// that slot does not count.
bool VertexColorsFromBinding(const ChannelAssigns& channels)
{
    return channels.GetSourceForSlot(kVertexInputColor) == kShaderChannelColor;
}

// What the draw tells the state record (when there is one) before its preparation.
void NoteDrawInputsGLES30(bool vertexColorsPresent, int topology)
{
    if (DeviceStateGLES* state = gDeviceStateGLES)
    {
        state->vertexColorsPresent = vertexColorsPresent ? 1 : 0;
        SetCurrentTopology(*state, topology);
    }
}

// Texture units that generate coordinates from the position or the normal
// read that channel through their own attribute.
void AddTexGenAttributes(VertexAttribLayoutGLES30& layout, bool hasPosition, bool hasNormal)
{
    GfxDevice& device = RenderThreadGfxDevice();
    // Unit u reads attribute 3 + u, so the cap of 8 units keeps the highest index at 10, the last
    // entry of kAttributeSlotsGLES30.
    const int units = std::min(GetGfxCaps().maxTextureUnits, 8);
    if (hasPosition && device.AnyTexSlotUsesGenGroupA())
        for (int unit = 0; unit < units; ++unit)
            if (device.TexSlotUsesGenGroupA(unit))
            {
                // Attribute 0 is the position. For unit 2 its description and buffer are copied to
                // attribute 5, replacing any texture coordinates the copy would have held there.
                layout.attribute[3 + unit] = layout.attribute[0];
                layout.buffer[3 + unit] = layout.buffer[0];
                layout.enabledMask |= 1u << (3 + unit);
            }
    // Runs after the position pass, so a unit that belongs to both groups ends up reading the
    // normal (attribute 2).
    if (hasNormal && device.AnyTexSlotUsesGenGroupB())
        for (int unit = 0; unit < units; ++unit)
            if (device.TexSlotUsesGenGroupB(unit))
            {
                layout.attribute[3 + unit] = layout.attribute[2];
                layout.buffer[3 + unit] = layout.buffer[2];
                layout.enabledMask |= 1u << (3 + unit);
            }
}

// Adds one draw to the frame's counters. The primitives may be lines or points, yet they go into
// the triangle counters as well.
void CountDraw(GfxDevice& device, int primitives, int vertices, uint64_t ticks)
{
    GfxDeviceStats::Counters& counters = device.GetFrameStats().m_Counters;
    counters.drawTicks += ticks;
    counters.drawCalls += 1;
    counters.triangles += primitives;
    counters.trianglesSecond += primitives;
    counters.vertices += vertices;
}
} // namespace

// --- Attribute set-up ---

void ApplyVertexAttribLayoutGLES30(const VertexAttribLayoutGLES30& layout)
{
    // The buffer bound to GL_ARRAY_BUFFER during this call; other code binds
    // the target too, so nothing is assumed before the first bind.
    uint32_t bound = kUnknownBufferGLES30;
    // Only arrays the layout uses or GL has on need a look.
    const uint32_t all = (1u << VertexAttribLayoutGLES30::kAttributeCount) - 1;
    // Walks the set bits of the union of wanted and enabled arrays, clearing the lowest each time.
    // With a layout of 0b101 and 0b011 enabled, pending is 0b111: attribute 0 stays on, 1 is
    // disabled and 2 is enabled.
    for (uint32_t pending = (layout.enabledMask | gEnabledAttribsGLES30) & all; pending != 0; pending &= pending - 1)
    {
        const int i = __builtin_ctz(pending);
        const uint32_t bit = 1u << i;
        if (layout.enabledMask & bit)
        {
            // Enabling comes before the pointer comparison because GL keeps the two states apart:
            // an array that was off still has its last pointer and may need nothing more than this
            // call.
            if ((gEnabledAttribsGLES30 & bit) == 0)
                GL().glEnableVertexAttribArray(GLuint(i));
            const VertexAttribLayoutGLES30::Attribute& attribute = layout.attribute[i];
            AppliedAttribGLES30& applied = gAppliedAttribsGLES30[i];
            if (applied.buffer == layout.buffer[i] && SameAttribute(applied.attribute, attribute))
                continue;
            // glVertexAttribPointer takes its source from the buffer bound at that moment, so the
            // bind has to come first. Name 0 is bound like any other, since client-memory
            // addresses are only read as such with no buffer bound.
            if (layout.buffer[i] != bound)
            {
                GL().glBindBuffer(GL_ARRAY_BUFFER, layout.buffer[i]);
                bound = layout.buffer[i];
            }
            // Byte data is scaled to 0..1 (unsigned) or -1..1 (signed), except in attribute 0:
            // position bytes reach the shader with their integer values.
            const bool normalized = (attribute.format == 2 || attribute.format == 3) && i != 0;
            GL().glVertexAttribPointer(GLuint(i), attribute.count, GLTypeForFormatGLES30(attribute.format),
                                       normalized ? GL_TRUE : GL_FALSE, attribute.stride,
                                       reinterpret_cast<const void*>(attribute.pointerOrOffset));
            // Recorded only after the GL call. Disabling an array leaves its record alone, so
            // turning it on again with the same source does not point it again.
            applied.buffer = layout.buffer[i];
            applied.attribute = attribute;
        }
        else if (gEnabledAttribsGLES30 & bit)
            GL().glDisableVertexAttribArray(GLuint(i));
    }
    gEnabledAttribsGLES30 = layout.enabledMask;
    // Moves on even when no GL call was needed. A mesh that wants to remember this apply must
    // therefore read the serial after the call, as DrawIndexed does.
    ++gAttribMirrorSerialGLES30;
}

// Brings GL and the mirrors to a known state. The disables do not consult the enabled mask, so the
// result holds even if other code has turned arrays on behind its back.
void DisableAllVertexAttribsGLES30()
{
    gEnabledAttribsGLES30 = 0;
    ForgetVertexAttribPointersGLES30();
    // GL raises an error for an attribute index at or above its own limit, so the loop stops at
    // the smaller of the two counts.
    const int count = std::min(GetGfxCaps().maxVertexAttributes, int(VertexAttribLayoutGLES30::kAttributeCount));
    for (int i = 0; i < count; ++i)
        GL().glDisableVertexAttribArray(GLuint(i));
}

// Leaves the enabled mask as it is: only pointers and the element buffer become unknown. Moving
// the serial makes meshes with a kept layout apply it again instead of skipping.
void ForgetVertexAttribPointersGLES30()
{
    ++gAttribMirrorSerialGLES30;
    // Clearing the buffer is enough, because the apply compares it first and no layout is expected
    // to carry the unknown value as a name.
    for (AppliedAttribGLES30& applied : gAppliedAttribsGLES30)
        applied.buffer = kUnknownBufferGLES30;
    gBoundElementBufferGLES30 = kUnknownBufferGLES30;
}

// Name 0 is a real request: it makes glDrawElements read its last argument as a client-memory
// address instead of an offset.
void BindElementBufferGLES30(uint32_t name)
{
    if (gBoundElementBufferGLES30 == name)
        return;
    GL().glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
    gBoundElementBufferGLES30 = name;
}

// Records 0 rather than unknown, so a following draw from client-memory indices can skip its bind.
// It makes no GL call, so the target must already be unbound when this is called.
void NoteElementBufferUnboundGLES30()
{
    gBoundElementBufferGLES30 = 0;
}

// To be called when a buffer name is deleted. GL may hand the name out again, and a new buffer
// with the same offset and stride would then compare equal and leave the attribute on the old
// storage.
void ForgetVertexAttribBufferGLES30(uint32_t name)
{
    ++gAttribMirrorSerialGLES30;
    for (AppliedAttribGLES30& applied : gAppliedAttribsGLES30)
        if (applied.buffer == name)
            applied.buffer = kUnknownBufferGLES30;
    // GL unbinds a deleted buffer from the target.
    if (gBoundElementBufferGLES30 == name)
        gBoundElementBufferGLES30 = 0;
}

// One bit per GL attribute index; a caller that thinks in vertex-input slots has to translate.
uint32_t EnabledVertexAttribMaskGLES30()
{
    return gEnabledAttribsGLES30;
}

void AlwaysApplyAttribLayoutsGLES30(bool always)
{
    gAlwaysApplyAttribLayoutsGLES30 = always;
}

// --- GLES3VBO ---

GLES3VBO::GLES3VBO() = default;

GLES3VBO::~GLES3VBO()
{
    DeleteBuffers();
}

// The pool is asked for a buffer by usage, so each acquire for a stream has to go through here to
// follow the stream's mode.
DataBufferBinding GLES3VBO::StreamBinding(int stream) const
{
    return m_StreamModes[stream] == kVBOStreamModeDynamic ? kDataBufferVertexDynamic : kDataBufferVertexStatic;
}

// Channel masks, strides, m_IndexCopy and m_StreamsWithBuffers stay as they were, so loops over
// that mask must still test each stream's buffer for null.
void GLES3VBO::DeleteBuffers()
{
    ReleaseBuffer(m_IndexBuffer);
    for (GLES3VBOStream& stream : m_GLStreams)
    {
        for (DataBufferGLES30*& buffer : stream.buffers)
            ReleaseBuffer(buffer);
        QORTA_FREE(kMemGfxDevice, stream.copy);
        stream.copy = nullptr;
        stream.copyBytes = 0;
    }
}

// Replaces all streams and their layout. With a null data pointer the buffers get storage of the
// right size but no content, for a caller that will fill them through LockVertexStream.
void GLES3VBO::UploadVertexData(const VertexBufferData& data)
{
    // All three rotating buffers go, not just the current one: LockVertexStream reuses whatever it
    // finds in a slot without checking its size.
    for (GLES3VBOStream& stream : m_GLStreams)
    {
        for (DataBufferGLES30*& buffer : stream.buffers)
            ReleaseBuffer(buffer);
    }
    for (int s = 0; s < kVBOStreamCount; ++s)
    {
        GLES3VBOStream& stream = m_GLStreams[s];
        const VertexStreamRecord& record = data.streams[s];
        stream.channelMask = record.channelMask;
        stream.stride = record.stride;
        m_Streams[s] = VBOStream{record.channelMask, record.offset, record.stride};
        const int32_t size = data.vertexCount * int32_t(record.stride);
        // At least one byte, so a mesh with no vertices still gets a valid copy pointer. The
        // buffer and the memcpy use the true size, 0.
        const size_t copyBytes = size_t(std::max(size, 1));
        // A mesh whose vertices change every frame keeps the size: its copy stays.
        if (stream.copy != nullptr && (record.channelMask == 0 || stream.copyBytes != copyBytes))
        {
            QORTA_FREE(kMemGfxDevice, stream.copy);
            stream.copy = nullptr;
            stream.copyBytes = 0;
        }
        if (record.channelMask == 0)
            continue;
        DataBufferGLES30* buffer = Pool().AcquireBuffer(size, StreamBinding(s));
        // stream.current is not reset; the new buffer takes the slot where the rotation stands,
        // and the other two stay empty until a lock needs them.
        stream.buffers[stream.current] = buffer;
        const uint8_t* source = data.data != nullptr ? data.data + record.offset : nullptr;
        if (source != nullptr)
            buffer->RecreateStorage(size, source);
        else
            buffer->Allocate(size);
        if (stream.copy == nullptr)
        {
            stream.copy = static_cast<uint8_t*>(QORTA_MALLOC_ALIGNED(kMemGfxDevice, copyBytes, 16));
            stream.copyBytes = copyBytes;
        }
        // The copy is what RebuildBuffers restores from, and what LockVertexStream hands out when
        // buffers cannot be mapped.
        if (source != nullptr)
            std::memcpy(stream.copy, source, size_t(size));
    }
    // Bit 0 is set whatever stream 0 holds, because TransformFeedbackBuffer may give that stream a
    // buffer without looking at its channels. The other bits follow their channel masks.
    m_StreamsWithBuffers = 1;
    for (int s = 1; s < kVBOStreamCount; ++s)
        if (m_GLStreams[s].channelMask != 0)
            m_StreamsWithBuffers |= 1u << s;
    std::memcpy(m_Channels, data.channels, sizeof(m_Channels));
    m_VertexCount = data.vertexCount;
    m_LayoutKept = false; // channel records and strides changed
}

void GLES3VBO::UploadIndexData(const uint16_t* indices, int indexCount)
{
    // Null indices count as zero bytes, whatever indexCount says; the copy below is then emptied
    // too.
    const int32_t bytes = indices != nullptr ? indexCount * 2 : 0;
    const DataBufferBinding binding = m_DynamicIndices ? kDataBufferIndexDynamic : kDataBufferIndexStatic;
    // Storage the GPU may still read is not respecified: the buffer is released and another one
    // acquired in its place.
    if (m_IndexBuffer != nullptr && m_IndexBuffer->IsInFlight())
        ReleaseBuffer(m_IndexBuffer);
    if (m_IndexBuffer == nullptr)
        m_IndexBuffer = Pool().AcquireBuffer(bytes, binding);
    m_IndexBuffer->RecreateStorage(bytes, indices);
    m_IndexCopy.assign(indices, indices + (indices != nullptr ? indexCount : 0));
    // Kept for its address alone. DrawUploadedIndexRange compares it with the caller's array; the
    // contents are read from m_IndexCopy.
    m_IndexSource = indices;
}

// Works in two passes: first the attributes the binding asks for and the mesh has, then those that
// generate texture coordinates from position or normal. It only adds to the layout, which must
// arrive freshly initialized.
void GLES3VBO::BuildAttribLayout(VertexAttribLayoutGLES30& layout, const ChannelAssigns& channels) const
{
    uint32_t present = 0;
    for (const GLES3VBOStream& stream : m_GLStreams)
        present |= stream.channelMask;
    const uint32_t targets = channels.GetTargetMask();
    for (int i = 0; i < VertexAttribLayoutGLES30::kAttributeCount; ++i)
    {
        const int slot = kAttributeSlotsGLES30[i];
        if ((targets & (1u << slot)) == 0)
            continue;
        const int channel = channels.GetSourceForSlot(slot);
        // A slot without a source, or whose channel no stream carries, leaves its array off. The
        // shader then reads GL's constant value for that attribute.
        if (channel < 0 || (present & (1u << channel)) == 0)
            continue;
        const VertexChannelRecord& record = m_Channels[channel];
        // The mask keeps the stream index within 0 to 3, whatever the record says.
        const GLES3VBOStream& stream = m_GLStreams[record.stream & 3];
        const DataBufferGLES30* buffer = stream.buffers[stream.current];
        VertexAttribLayoutGLES30::Attribute& attribute = layout.attribute[i];
        attribute.format = record.format;
        // Unsigned-byte channels are read as four components whatever dimension the record gives;
        // other formats use the recorded dimension.
        attribute.count = record.format == 2 ? 4 : record.dimension;
        attribute.pointerOrOffset = record.offset;
        attribute.stride = uint16_t(stream.stride);
        layout.buffer[i] = buffer != nullptr ? buffer->GetName() : 0;
        layout.enabledMask |= 1u << i;
    }
    // The position and normal attributes as the channels alone describe them.
    VertexAttribLayoutGLES30 channelsOnly;
    // Fills in a description without setting its enabled bit. Attributes 0 and 2 serve here only
    // as sources for AddTexGenAttributes and must not be switched on for a shader that did not ask
    // for them.
    const auto describe = [&](int channel, int attributeIndex) {
        const VertexChannelRecord& record = m_Channels[channel];
        const GLES3VBOStream& stream = m_GLStreams[record.stream & 3];
        const DataBufferGLES30* buffer = stream.buffers[stream.current];
        VertexAttribLayoutGLES30::Attribute& attribute = channelsOnly.attribute[attributeIndex];
        attribute.format = record.format;
        attribute.count = record.format == 2 ? 4 : record.dimension;
        attribute.pointerOrOffset = record.offset;
        attribute.stride = uint16_t(stream.stride);
        channelsOnly.buffer[attributeIndex] = buffer != nullptr ? buffer->GetName() : 0;
    };
    const bool hasPosition = (present & (1u << kShaderChannelVertex)) != 0;
    const bool hasNormal = (present & (1u << kShaderChannelNormal)) != 0;
    if (!hasPosition && !hasNormal)
        return;
    if (hasPosition)
        describe(kShaderChannelVertex, 0);
    if (hasNormal)
        describe(kShaderChannelNormal, 2);
    AddTexGenAttributes(channelsOnly, hasPosition, hasNormal);
    // Generated coordinates win over what the first pass put in the same attribute. Attributes
    // below 3 keep the first pass's result.
    for (int i = 3; i < VertexAttribLayoutGLES30::kAttributeCount; ++i)
        if (channelsOnly.enabledMask & (1u << i))
        {
            layout.attribute[i] = channelsOnly.attribute[i];
            layout.buffer[i] = channelsOnly.buffer[i];
        }
    // Adds only bits from 3 up, since AddTexGenAttributes is the one place that sets any in
    // channelsOnly.
    layout.enabledMask |= channelsOnly.enabledMask;
}

// The key holds everything a layout without generated coordinates depends on that can change
// between uploads: the binding's bytes and the name of each stream's current buffer. An upload
// clears m_LayoutKept instead.
void GLES3VBO::MakeAttribLayoutKey(AttribLayoutKey& key, const ChannelAssigns& channels) const
{
    // Copying and comparing a binding as raw bytes is only valid while the type is trivially
    // copyable.
    static_assert(std::is_trivially_copyable_v<ChannelAssigns>);
    std::memcpy(key.channels, &channels, sizeof(ChannelAssigns));
    for (int s = 0; s < kVBOStreamCount; ++s)
    {
        const GLES3VBOStream& stream = m_GLStreams[s];
        const DataBufferGLES30* buffer = stream.buffers[stream.current];
        key.buffers[s] = buffer != nullptr ? buffer->GetName() : 0;
    }
}

// Turns false when a stream's current buffer has another name, as after LockVertexStream rotates
// to the next one, because the kept layout would still point at the earlier buffer.
bool GLES3VBO::SameStreamBuffers(const AttribLayoutKey& key) const
{
    // The other streams hold no buffer, and their key entries are 0.
    for (uint32_t streams = m_StreamsWithBuffers; streams != 0; streams &= streams - 1)
    {
        const int s = __builtin_ctz(streams);
        const GLES3VBOStream& stream = m_GLStreams[s];
        const DataBufferGLES30* buffer = stream.buffers[stream.current];
        if (key.buffers[s] != (buffer != nullptr ? buffer->GetName() : 0))
            return false;
    }
    return true;
}

// For callers that do not hold the device; DrawIndexed already has it and calls the other overload
// directly.
const VertexAttribLayoutGLES30& GLES3VBO::AttribLayoutFor(const ChannelAssigns& channels)
{
    return AttribLayoutFor(channels, RenderThreadGfxDevice());
}

// Inline in the draw; the rebuild is not.
__attribute__((always_inline)) inline const VertexAttribLayoutGLES30&
GLES3VBO::AttribLayoutFor(const ChannelAssigns& channels, const GfxDevice& device)
{
    // The render thread's ES 3.0 device is answered without two virtual calls.
    const bool texGen = device.GetRenderer() == kGfxRendererOpenGLES30
                            ? static_cast<const GfxDeviceGLESCommon&>(device).AnyTexSlotUsesGenGroups()
                            : device.AnyTexSlotUsesGenGroupA() || device.AnyTexSlotUsesGenGroupB();
    // The kept key is compared in place: most draws find it unchanged.
    if (m_LayoutKept && !texGen && SameBytes<sizeof(ChannelAssigns)>(m_LayoutKey.channels, &channels) &&
        SameStreamBuffers(m_LayoutKey))
        return m_Layout;
    return RebuildAttribLayout(channels, texGen);
}

const VertexAttribLayoutGLES30& GLES3VBO::RebuildAttribLayout(const ChannelAssigns& channels, bool texGen)
{
    AttribLayoutKey key;
    MakeAttribLayoutKey(key, channels);
    // The serial starts at 1 and only goes up, so 0 matches no state and forces the next draw to
    // apply the new layout.
    m_AppliedSerial = 0;
    m_Layout = VertexAttribLayoutGLES30{};
    BuildAttribLayout(m_Layout, channels);
    m_LayoutKey = key;
    // A layout with generated coordinates depends on the device's texture units, which the key
    // does not cover, so it is built anew for each draw.
    m_LayoutKept = !texGen;
    return m_Layout;
}

// The shared path of the indexed draws: tell the state record, prepare the device, settle the
// attributes, bind the indices, draw, then mark the buffers. The serial is compared after
// PrepareDrawCall so that changes to the arrays during the preparation are noticed.
void GLES3VBO::DrawIndexed(DataBufferGLES30* indexBuffer, const ChannelAssigns& channels, int topology,
                           int indexCount, uint32_t firstByte, int vertexCount)
{
    NoteDrawInputsGLES30(VertexColorsFromBinding(channels), topology);
    GfxDevice& device = RenderThreadGfxDevice();
    device.PrepareDrawCall();
    const VertexAttribLayoutGLES30& layout = AttribLayoutFor(channels, device);
    // Nothing changed the arrays since this mesh applied the same kept layout:
    // the apply would find every array as it is and make no call.
    if (m_AppliedSerial != gAttribMirrorSerialGLES30 || gAlwaysApplyAttribLayoutsGLES30)
    {
        ApplyVertexAttribLayoutGLES30(layout);
        // Read after the apply, which has itself moved the serial. A layout that is not kept
        // stores 0, so the next draw applies again.
        m_AppliedSerial = m_LayoutKept ? gAttribMirrorSerialGLES30 : 0;
    }
    // The index buffer stays bound after the draw: every index bind and every
    // draw from client-memory indices goes through BindElementBufferGLES30.
    BindElementBufferGLES30(indexBuffer != nullptr ? indexBuffer->GetName() : 0);
    // The two stamps enclose nothing but the GL call, so drawTicks leaves out state preparation
    // and attribute set-up.
    const uint64_t start = IntervalStamp();
    GL().glDrawElements(GLModeForTopologyGLES30(topology), indexCount, GL_UNSIGNED_SHORT,
                        reinterpret_cast<const void*>(uintptr_t(firstByte)));
    const uint64_t end = IntervalStamp();
    CountDraw(device, PrimitivesForTopologyGLES30(topology, indexCount), vertexCount, IntervalTicks(start, end));
    // Marking follows the draw, and the locks and uploads ask IsInFlight before they write to a
    // buffer again. A buffer left unmarked could be overwritten while the GPU still reads it.
    for (uint32_t streams = m_StreamsWithBuffers; streams != 0; streams &= streams - 1)
    {
        GLES3VBOStream& stream = m_GLStreams[__builtin_ctz(streams)];
        if (DataBufferGLES30* buffer = stream.buffers[stream.current])
            buffer->MarkUsed();
    }
    if (indexBuffer != nullptr)
        indexBuffer->MarkUsed();
}

// The first vertex is not needed, as indices address the stream from its start. The vertex count
// only feeds the statistics.
void GLES3VBO::DrawSubmesh(const ChannelAssigns& channels, uint32_t firstByte, int indexCount, int topology,
                           uint32_t, int vertexCount)
{
    if (topology != kVBOQuads)
        DrawIndexed(m_IndexBuffer, channels, topology, indexCount, firstByte, vertexCount);
    else
        DrawQuadSubmesh(channels, firstByte, indexCount, vertexCount);
}

void GLES3VBO::DrawQuadSubmesh(const ChannelAssigns& channels, uint32_t firstByte, int indexCount, int vertexCount)
{
    // Quads are expanded from the main-memory copy; indices past it are left out.
    const size_t first = firstByte / 2;
    // With firstByte 24, first is 12; if the copy has 20 indices, 8 are available. A request for
    // 12 is then cut to 8 / 4 = 2 quads, drawn as 12 triangle indices. A start past the end gives
    // 0 and no draw.
    const int available = first < m_IndexCopy.size() ? int(m_IndexCopy.size() - first) : 0;
    const int quads = std::min(indexCount, available) / 4;
    if (quads == 0)
        return;
    const int count = quads * 6;
    m_QuadScratch.resize(size_t(count));
    QuadIndicesToTriangles(m_QuadScratch.data(), count * 2, m_IndexCopy.data() + first, quads);
    DataBufferGLES30* buffer = Pool().AcquireBuffer(count * 2, kDataBufferIndexDynamic);
    buffer->RecreateStorage(count * 2, m_QuadScratch.data());
    // The offset is 0 because the temporary buffer begins with the first requested quad, not with
    // the start of the mesh's indices.
    DrawIndexed(buffer, channels, kVBOTriangles, count, 0, vertexCount);
    // Given up only after DrawIndexed has issued the draw and marked the buffer used.
    buffer->Release();
}

// Copies the caller's indices into a temporary buffer, so the array may be changed or freed once
// this returns. The vertex range only yields the count for the statistics.
void GLES3VBO::DrawIndexArray(const ChannelAssigns& channels, const uint16_t* indices, int indexCount, int topology,
                              uint32_t firstVertex, uint32_t endVertex, int)
{
    if (indices == nullptr || indexCount <= 0)
        return;
    DataBufferGLES30* buffer = Pool().AcquireBuffer(indexCount * 2, kDataBufferIndexDynamic);
    buffer->RecreateStorage(indexCount * 2, indices);
    DrawIndexed(buffer, channels, topology, indexCount, 0, int(endVertex - firstVertex));
    buffer->Release();
}

// Returns false without drawing when the uploaded indices cannot serve, and the caller has to draw
// another way. Only the array's address is compared, so its contents must be unchanged since
// UploadIndexData.
bool GLES3VBO::DrawUploadedIndexRange(const ChannelAssigns& channels, const uint16_t* source, uint32_t firstByte,
                                      int indexCount, int topology, uint32_t firstVertex, uint32_t endVertex, int)
{
    // The index buffer holds what was uploaded from exactly this array; quads
    // need their triangle expansion.
    if (m_IndexBuffer == nullptr || source == nullptr || source != m_IndexSource || topology == kVBOQuads ||
        indexCount <= 0 || (firstByte & 1u) != 0 || size_t(firstByte / 2) + size_t(indexCount) > m_IndexCopy.size())
        return false;
    DrawIndexed(m_IndexBuffer, channels, topology, indexCount, firstByte, int(endVertex - firstVertex));
    return true;
}

// Gives out memory for the whole stream; each successful lock is to be paired with
// UnlockVertexStream. A stream index out of range, or a stream without channels, gives false and
// leaves outLock untouched.
bool GLES3VBO::LockVertexStream(VertexStreamLock& outLock, int streamIndex)
{
    if (streamIndex < 0 || streamIndex >= kVBOStreamCount)
        return false;
    GLES3VBOStream& stream = m_GLStreams[streamIndex];
    if (stream.channelMask == 0)
        return false;
    const int32_t size = m_VertexCount * int32_t(stream.stride);
    DataBufferGLES30* current = stream.buffers[stream.current];
    if (current != nullptr && current->IsInFlight())
    {
        // Moves to the next of three slots, 0, 1, 2 and back to 0, instead of waiting for the GPU.
        // The new buffer's name also makes SameStreamBuffers fail, so the next draw rebuilds its
        // layout.
        stream.current = (stream.current + 1) % 3;
        if (stream.buffers[stream.current] == nullptr)
            stream.buffers[stream.current] = Pool().AcquireBuffer(size, StreamBinding(streamIndex));
    }
    void* pointer = stream.copy;
    // The mapping discards the old contents, so the caller has to write every vertex, not just the
    // changed ones. Without mapping, the pointer is the main-memory copy, which still holds its
    // values.
    if (GetGfxCaps().hasVertexBufferMapping)
        pointer = stream.buffers[stream.current]->Map(0, size, kMapWriteInvalidateUnsynchronized);
    outLock.data = pointer;
    outLock.channelMask = stream.channelMask;
    outLock.stride = int32_t(stream.stride);
    outLock.vertexCount = m_VertexCount;
    m_StreamLocked[streamIndex] = 1;
    return true;
}

void GLES3VBO::UnlockVertexStream(int streamIndex)
{
    if (streamIndex < 0 || streamIndex >= kVBOStreamCount)
        return;
    GLES3VBOStream& stream = m_GLStreams[streamIndex];
    DataBufferGLES30* buffer = stream.buffers[stream.current];
    if (buffer != nullptr)
    {
        // The test has to match the one in LockVertexStream: it tells whether the caller wrote
        // into a mapping or into the copy, which still has to be uploaded.
        if (GetGfxCaps().hasVertexBufferMapping)
            buffer->Unmap();
        else
            buffer->RecreateStorage(m_VertexCount * int32_t(stream.stride), stream.copy);
    }
    m_StreamLocked[streamIndex] = 0;
}

// For use after a lost context: the old names mean nothing in the new one, so buffers are dropped
// rather than released to the pool, then refilled from the main-memory copies.
void GLES3VBO::RebuildBuffers()
{
    if (m_IndexBuffer != nullptr)
    {
        DropLostBuffer(m_IndexBuffer);
        const int32_t bytes = int32_t(m_IndexCopy.size() * 2);
        m_IndexBuffer =
            Pool().AcquireBuffer(bytes, m_DynamicIndices ? kDataBufferIndexDynamic : kDataBufferIndexStatic);
        m_IndexBuffer->RecreateStorage(bytes, m_IndexCopy.empty() ? nullptr : m_IndexCopy.data());
    }
    for (int s = 0; s < kVBOStreamCount; ++s)
    {
        GLES3VBOStream& stream = m_GLStreams[s];
        for (DataBufferGLES30*& buffer : stream.buffers)
            DropLostBuffer(buffer);
        // The rotation starts over with one buffer in slot 0. LockVertexStream acquires the others
        // when it reaches them.
        stream.current = 0;
        const int32_t size = m_VertexCount * int32_t(stream.stride);
        if (size > 0 && stream.channelMask != 0)
        {
            stream.buffers[0] = Pool().AcquireBuffer(size, StreamBinding(s));
            stream.buffers[0]->RecreateStorage(size, stream.copy);
        }
    }
}

// Adds up the buffer objects, all rotating ones included; the main-memory copies of vertices and
// indices are not counted.
int GLES3VBO::ReadMemorySize() const
{
    int total = m_IndexBuffer != nullptr ? m_IndexBuffer->GetSize() : 0;
    for (const GLES3VBOStream& stream : m_GLStreams)
        for (const DataBufferGLES30* buffer : stream.buffers)
            if (buffer != nullptr)
                total += buffer->GetSize();
    return total;
}

// Returns the name of a stream 0 buffer for GL to write vertices into. The vertices are not
// carried over when the buffer is replaced or rotated, so the caller must capture the whole
// stream.
uint32_t GLES3VBO::TransformFeedbackBuffer()
{
    GLES3VBOStream& stream = m_GLStreams[0];
    const int32_t size = int32_t(stream.stride) * m_VertexCount;
    DataBufferGLES30*& current = stream.buffers[stream.current];
    // A buffer acquired for ordinary vertex use is exchanged for one with the transform feedback
    // binding; later calls find it in place and keep it.
    if (current == nullptr || current->GetBinding() != kDataBufferTransformFeedback)
    {
        ReleaseBuffer(current);
        current = Pool().AcquireBuffer(size, kDataBufferTransformFeedback);
        current->EnsureStorage(size);
    }
    if (current->IsInFlight())
    {
        stream.current = (stream.current + 1) % 3;
        DataBufferGLES30*& next = stream.buffers[stream.current];
        if (next != nullptr && next->GetBinding() != kDataBufferTransformFeedback)
            ReleaseBuffer(next);
        if (next == nullptr)
        {
            next = Pool().AcquireBuffer(size, kDataBufferTransformFeedback);
            next->EnsureStorage(size);
        }
    }
    // Read again from the stream, because current still refers to the slot that was chosen before
    // the rotation.
    DataBufferGLES30* buffer = stream.buffers[stream.current];
    buffer->MarkUpdated();
    return buffer->GetName();
}

// --- DynamicGLES3VBO ---

DynamicGLES3VBO::~DynamicGLES3VBO()
{
    ResetChunk();
    ReleaseBuffer(m_QuadIndices);
}

void DynamicGLES3VBO::DropBuffers()
{
    ResetChunk();
    ReleaseBuffer(m_QuadIndices);
}

// Returns to the state of no chunk: zero written vertices make DrawLastChunk do nothing. The
// scratch vectors must be emptied, as DrawLastChunk tells client-memory indices by a non-empty
// m_IndexScratch. The quad indices and the m_LastChunk fields survive.
void DynamicGLES3VBO::ResetChunk()
{
    ReleaseBuffer(m_ChunkVertices);
    ReleaseBuffer(m_ChunkIndices);
    m_ChunkKind = 0;
    m_ChunkMask = 0;
    m_ChunkStride = 0;
    m_WrittenVertices = 0;
    m_WrittenIndices = 0;
    m_VertexScratch.clear();
    m_IndexScratch.clear();
}

namespace
{
// Rounds up to a multiple of 64: 0 stays 0, 1 becomes 64, 64 stays 64 and 100 becomes 128.
int32_t RoundUp64(int32_t bytes)
{
    return (bytes + 63) & ~63;
}
} // namespace

// Discards the previous chunk and gives out room for a new one, in mapped buffers or scratch
// memory, chosen separately for vertices and indices. An output whose count is 0 stays null. After
// false there is no chunk and UnlockChunk must not follow.
bool DynamicGLES3VBO::LockChunk(uint32_t channelMask, int vertexCount, int indexCount, int kind, void*& outVertices,
                                uint16_t*& outIndices)
{
    ResetChunk();
    outVertices = nullptr;
    outIndices = nullptr;
    int32_t stride = 0;
    // Vertices are tightly interleaved in channel order. BuildChunkLayout walks the mask the same
    // way, and the two must agree or attributes would read each other's bytes.
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
        if (channelMask & (1u << channel))
            stride += VertexChannelByteSize(ShaderChannel(channel));
    const int32_t vertexBytes = RoundUp64(vertexCount * stride);
    const int32_t indexBytes = RoundUp64(indexCount * 2);
    const GfxCaps& caps = GetGfxCaps();
    const bool buffersAllowed = caps.hasVertexBufferMapping && !caps.es3VertexBufferFlag;
    // Chunks below kClientMemoryBytes stay in scratch memory unless the caps ask for buffers. The
    // size compared is the rounded one.
    if (buffersAllowed && vertexBytes > 0 && (vertexBytes >= kClientMemoryBytes || caps.respecifyBuffers))
        m_ChunkVertices = Pool().AcquireBuffer(vertexBytes, kDataBufferVertexDynamic);
    if (buffersAllowed && indexBytes != 0 && (indexBytes >= kClientMemoryBytes || caps.respecifyBuffers))
        m_ChunkIndices = Pool().AcquireBuffer(indexBytes, kDataBufferIndexDynamic);
    if (vertexBytes > 0)
    {
        // Mapped with explicit flush, so that UnlockChunk can hand over only the part that was
        // written.
        if (m_ChunkVertices != nullptr)
            outVertices = m_ChunkVertices->Map(0, vertexBytes, kMapChunk);
        else
        {
            if (m_VertexScratch.size() < size_t(vertexBytes))
                m_VertexScratch.resize(size_t(vertexBytes), 0);
            outVertices = m_VertexScratch.data();
        }
    }
    if (indexBytes > 0)
    {
        if (m_ChunkIndices != nullptr)
            outIndices = static_cast<uint16_t*>(m_ChunkIndices->Map(0, indexBytes, kMapChunk));
        else
        {
            if (m_IndexScratch.size() < size_t(indexBytes))
                m_IndexScratch.resize(size_t(indexBytes), 0);
            outIndices = m_IndexScratch.data();
        }
    }
    // A mapping GL refused is no place to write to: the chunk is refused.
    if ((vertexBytes > 0 && outVertices == nullptr) || (indexBytes > 0 && outIndices == nullptr))
    {
        // Only a mapping that succeeded is ended, and before ResetChunk releases its buffer.
        if (m_ChunkVertices != nullptr && outVertices != nullptr)
            m_ChunkVertices->Unmap();
        if (m_ChunkIndices != nullptr && outIndices != nullptr)
            m_ChunkIndices->Unmap();
        ResetChunk();
        return false;
    }
    m_ChunkKind = kind;
    m_ChunkMask = channelMask;
    m_ChunkStride = stride;
    // The m_LastChunk fields repeat the description because ResetChunk clears the chunk's own
    // fields but not these.
    m_LastChunkChannels = channelMask;
    m_LastChunkStride = stride;
    m_LastChunkTopology = kind;
    m_ChunkLocked = 1;
    return true;
}

// Takes the counts really written, which may be smaller than those locked but not larger: the
// mapping and the scratch memory were sized for the locked counts.
void DynamicGLES3VBO::UnlockChunk(int verticesWritten, int indicesWritten)
{
    const int32_t vertexBytes = RoundUp64(verticesWritten * m_ChunkStride);
    if (m_ChunkVertices != nullptr)
    {
        // With an explicit-flush mapping, writes that are not flushed are lost, so this has to
        // precede Unmap. For 10 locked vertices of 12 bytes, 128 bytes are mapped; with 3 written,
        // 36 bytes round to 64, still inside.
        m_ChunkVertices->FlushMappedRange(0, vertexBytes);
        m_ChunkVertices->Unmap();
    }
    else if (verticesWritten * m_ChunkStride > kClientMemoryBytes - 1)
    {
        // Enough data in scratch memory is moved to a buffer after all, and BuildChunkLayout then
        // uses offsets instead of addresses. The rounded size may reach past the last vertex, but
        // the scratch memory was rounded up the same way.
        m_ChunkVertices = Pool().AcquireBuffer(vertexBytes, kDataBufferVertexDynamic);
        m_ChunkVertices->Upload(0, vertexBytes, m_VertexScratch.data());
    }
    const int32_t indexBytes = RoundUp64(indicesWritten * 2);
    if (m_ChunkIndices != nullptr)
    {
        m_ChunkIndices->FlushMappedRange(0, indexBytes);
        m_ChunkIndices->Unmap();
    }
    else if (indicesWritten * 2 >= kClientMemoryBytes)
    {
        m_ChunkIndices = Pool().AcquireBuffer(indexBytes, kDataBufferIndexDynamic);
        m_ChunkIndices->Upload(0, indexBytes, m_IndexScratch.data());
    }
    // Set last, once the data is in place; DrawLastChunk draws nothing while the vertex count is
    // 0.
    m_WrittenVertices = verticesWritten;
    m_WrittenIndices = indicesWritten;
    m_LastChunkVertexCount = verticesWritten;
    m_LastChunkIndexCount = indicesWritten;
    m_ChunkLocked = 0;
}

// The chunk's counterpart of GLES3VBO::BuildAttribLayout: one interleaved stream in the default
// channel formats, without per-mesh channel records.
void DynamicGLES3VBO::BuildChunkLayout(VertexAttribLayoutGLES30& layout, const ChannelAssigns& channels) const
{
    int32_t offsets[kShaderChannelCount] = {};
    int32_t offset = 0;
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
        if (m_ChunkMask & (1u << channel))
        {
            // Three channels of 12, 12 and 8 bytes get the offsets 0, 12 and 24, with a stride of
            // 32 from LockChunk.
            offsets[channel] = offset;
            offset += VertexChannelByteSize(ShaderChannel(channel));
        }
    const uint32_t name = m_ChunkVertices != nullptr ? m_ChunkVertices->GetName() : 0;
    // Without a buffer the attributes hold addresses in m_VertexScratch. GL reads them at the
    // draw, so the vector must not be resized or cleared between this and the draw.
    const uintptr_t base = name != 0 ? 0 : uintptr_t(m_VertexScratch.data());
    const auto describe = [&](VertexAttribLayoutGLES30::Attribute& attribute, int channel) {
        attribute.format = uint8_t(DefaultChannelFormat(channel));
        attribute.count = uint8_t(attribute.format == 2 ? 4 : DefaultChannelDimension(channel));
        attribute.pointerOrOffset = base + uintptr_t(offsets[channel]);
        attribute.stride = uint16_t(m_ChunkStride);
    };
    const uint32_t targets = channels.GetTargetMask();
    for (int i = 0; i < VertexAttribLayoutGLES30::kAttributeCount; ++i)
    {
        const int slot = kAttributeSlotsGLES30[i];
        if ((targets & (1u << slot)) == 0)
            continue;
        const int channel = channels.GetSourceForSlot(slot);
        if (channel < 0 || (m_ChunkMask & (1u << channel)) == 0)
            continue;
        describe(layout.attribute[i], channel);
        layout.buffer[i] = name;
        layout.enabledMask |= 1u << i;
    }
    const bool hasPosition = (m_ChunkMask & (1u << kShaderChannelVertex)) != 0;
    const bool hasNormal = (m_ChunkMask & (1u << kShaderChannelNormal)) != 0;
    if (!hasPosition && !hasNormal)
        return;
    // As for meshes, attributes 0 and 2 are only sources here; their enabled bits stay clear, so
    // the final merge adds generated coordinates alone.
    VertexAttribLayoutGLES30 channelsOnly;
    if (hasPosition)
        describe(channelsOnly.attribute[0], kShaderChannelVertex);
    if (hasNormal)
        describe(channelsOnly.attribute[2], kShaderChannelNormal);
    channelsOnly.buffer[0] = channelsOnly.buffer[2] = name;
    AddTexGenAttributes(channelsOnly, hasPosition, hasNormal);
    for (int i = 3; i < VertexAttribLayoutGLES30::kAttributeCount; ++i)
        if (channelsOnly.enabledMask & (1u << i))
        {
            layout.attribute[i] = channelsOnly.attribute[i];
            layout.buffer[i] = name;
        }
    layout.enabledMask |= channelsOnly.enabledMask;
}

// Returns indices for at least vertexCount / 4 quads. Each quad's indices depend only on its
// position, so a larger buffer also serves smaller chunks and is rebuilt only to grow. Being
// 16-bit, they reach 65536 vertices, or 16384 quads.
DataBufferGLES30* DynamicGLES3VBO::QuadIndexBuffer(int vertexCount)
{
    const int quads = vertexCount / 4;
    // Six indices of two bytes for each quad.
    const int32_t bytes = quads * 12;
    if (m_QuadIndices != nullptr && m_QuadIndices->GetSize() >= bytes)
        return m_QuadIndices;
    m_QuadBuild.resize(size_t(quads) * 6);
    for (int q = 0; q < quads; ++q)
    {
        const uint16_t v = uint16_t(4 * q);
        uint16_t* out = &m_QuadBuild[size_t(q) * 6];
        // Two triangles that share the edge from v to v + 2. The second quad has v = 4 and gives
        // 5, 6, 4 and 6, 7, 4.
        out[0] = uint16_t(v + 1), out[1] = uint16_t(v + 2), out[2] = v;
        out[3] = uint16_t(v + 2), out[4] = uint16_t(v + 3), out[5] = v;
    }
    if (m_QuadIndices != nullptr && m_QuadIndices->IsInFlight())
        ReleaseBuffer(m_QuadIndices);
    if (m_QuadIndices == nullptr)
        m_QuadIndices = Pool().AcquireBuffer(bytes, kDataBufferIndexStatic);
    m_QuadIndices->RecreateStorage(bytes, m_QuadBuild.data());
    return m_QuadIndices;
}

// Draws what the last LockChunk and UnlockChunk left. The chunk is not consumed, so it can be
// drawn again with another binding until the next lock or DropBuffers.
void DynamicGLES3VBO::DrawLastChunk(const ChannelAssigns& channels)
{
    // The range test also guards the kTopologies lookup below, which uses the kind as its index.
    if (m_WrittenVertices == 0 || m_ChunkKind < 0 || m_ChunkKind > kChunkIndexedTriangles)
        return;
    VertexAttribLayoutGLES30 layout;
    BuildChunkLayout(layout, channels);
    // One topology value for each chunk kind, for the state record only; the GL mode is chosen in
    // the switch.
    static const int kTopologies[] = {0, 1, 0, 1, 3, 5, 0};
    NoteDrawInputsGLES30(VertexColorsFromBinding(channels), kTopologies[m_ChunkKind]);
    GfxDevice& device = RenderThreadGfxDevice();
    device.PrepareDrawCall();
    ApplyVertexAttribLayoutGLES30(layout);

    const void* indices = nullptr;
    // Binding 0 matters when the indices are in scratch memory: with a buffer left bound, GL would
    // take their address for an offset into it.
    BindElementBufferGLES30(m_ChunkIndices != nullptr ? m_ChunkIndices->GetName() : 0);
    if (m_ChunkIndices == nullptr && !m_IndexScratch.empty())
        indices = m_IndexScratch.data();
    const int vertices = m_WrittenVertices;
    const int count = m_WrittenIndices;
    int primitives = 0;
    switch (m_ChunkKind)
    {
    case kChunkStrip:
        GL().glDrawArrays(GL_TRIANGLE_STRIP, 0, vertices);
        primitives = vertices - 2;
        break;
    case kChunkQuads:
    {
        DataBufferGLES30* quads = QuadIndexBuffer(vertices);
        // Replaces the binding made above, as quads use the shared index buffer. The null pointer
        // in the draw is offset 0 in it; 10 vertices make 2 quads and 12 indices, and the 2 spare
        // vertices are ignored.
        BindElementBufferGLES30(quads->GetName());
        GL().glDrawElements(GL_TRIANGLES, (vertices / 4) * 6, GL_UNSIGNED_SHORT, nullptr);
        quads->MarkUsed();
        primitives = vertices / 2;
        break;
    }
    case kChunkIndexedStrip:
        GL().glDrawElements(GL_TRIANGLE_STRIP, count, GL_UNSIGNED_SHORT, indices);
        // A strip of fewer than two indices would otherwise count as negative.
        primitives = std::max(count - 2, 0);
        break;
    case kChunkLines:
        GL().glDrawElements(GL_LINES, count, GL_UNSIGNED_SHORT, indices);
        primitives = count;
        break;
    case kChunkPoints:
        GL().glDrawElements(GL_POINTS, count, GL_UNSIGNED_SHORT, indices);
        primitives = count * 2;
        break;
    // Takes the remaining kinds, kChunkIndexedTriangles among them, as plain triangle lists.
    default:
        GL().glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT, indices);
        primitives = count / 3;
        break;
    }
    if (m_ChunkVertices != nullptr)
        m_ChunkVertices->MarkUsed();
    if (m_ChunkIndices != nullptr)
        m_ChunkIndices->MarkUsed();
    // Chunk draws are not timed, so they add a draw call and its counts but no ticks.
    CountDraw(device, primitives, vertices, 0);
}
