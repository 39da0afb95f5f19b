// Uniform-buffer shadows: compare before copying; a changed shadow goes to the
// next slot of its buffer's ring.
#include "runtime/gfx/gles/ConstantBufferTableGLES.h"

#include "runtime/core/memory/AllocatorRouter.h"
#include "runtime/gfx/gles/GLFunctions.h"
#include "runtime/gfx/gles/GlesExtensionTable.h"
#include "runtime/gfx/gles/SameBytes.h"

#include <algorithm>
#include <cstring>

namespace
{
// Storage of a new ring: blocks larger than this get a ring of one slot.
constexpr uint32_t kRingBytes = 64 * 1024;
// A ring that wraps doubles, up to this: a block written at every draw then
// wraps once every several frames instead of several times a frame.
constexpr uint32_t kMaxRingBytes = 1024 * 1024;

PFNGLBINDBUFFERBASEPROC ActiveBindBufferBase()
{
    // Null on OpenGL ES 2.0 and before a device filled the table: nothing can be bound then.
    return gActiveGlesExtensionTable ? gActiveGlesExtensionTable->Get<PFNGLBINDBUFFERBASEPROC>(kGlesBindBufferBase)
                                     : nullptr;
}

// `bindBufferBase`: what ActiveBindBufferBase gives.
bool CanWriteRanges(PFNGLBINDBUFFERBASEPROC bindBufferBase)
{
    return bindBufferBase != nullptr && GL().glMapBufferRange != nullptr && GL().glUnmapBuffer != nullptr &&
           GL().glBindBufferRange != nullptr;
}

bool CanWriteRanges()
{
    return CanWriteRanges(ActiveBindBufferBase());
}

// The memory tracker's key for a GL uniform buffer: its name in the low bits.
const void* TrackedUniformBufferKey(uint32_t name)
{
    return reinterpret_cast<const void*>(uintptr_t(name | 0xB0000000u));
}
} // namespace

ConstantBufferTableGLES::~ConstantBufferTableGLES()
{
    for (ConstantBufferGLES& buffer : m_Buffers)
    {
        delete[] buffer.shadow;
        if (buffer.name != 0)
            UnregisterTrackedAllocation(TrackedUniformBufferKey(buffer.name));
    }
}

void ConstantBufferTableGLES::Init()
{
    ++m_Generation;
    m_Keys.clear();
    m_Buffers.clear();
}

void ConstantBufferTableGLES::Register(uint32_t nameId, uint32_t size)
{
    if (nameId > 0xFFFF || size > 0xFFFF)
        return;
    const uint32_t key = MakeKey(nameId, size);
    for (uint32_t existing : m_Keys)
        if (existing == key)
            return;

    ConstantBufferGLES buffer{};
    buffer.shadow = new uint8_t[size]();
    buffer.slotBytes = size;
    buffer.ringBytes = size;
    if (size > 0 && CanWriteRanges())
    {
        GLint alignment = 0;
        GL().glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &alignment);
        const uint32_t step = uint32_t(std::clamp(alignment, 16, 4096));
        buffer.slotBytes = (size + step - 1) / step * step;
        buffer.ringBytes = std::max(kRingBytes / buffer.slotBytes, 1u) * buffer.slotBytes;
    }
    MakeStorage(buffer);
    buffer.bindingPoint = -1;
    buffer.dirty = 1;
    m_Buffers.push_back(buffer);
    m_Keys.push_back(key);
}

void ConstantBufferTableGLES::WriteOtherBytes(ConstantBufferGLES& buffer, uint8_t* destination, const void* source,
                                              int length)
{
    if (length == 4)
    {
        uint32_t word;
        std::memcpy(&word, source, 4);
        uint32_t current;
        std::memcpy(&current, destination, 4);
        if (word != current)
        {
            std::memcpy(destination, &word, 4);
            buffer.dirty = 1;
        }
        return;
    }
    if (std::memcmp(destination, source, length) != 0)
    {
        std::memcpy(destination, source, length);
        buffer.dirty = 1;
    }
}

void ConstantBufferTableGLES::Upload(ConstantBufferGLES& buffer, uint32_t size, bool ranges, bool bindRange)
{
    if (!ranges)
    {
        // No mapping or range binding: re-specify; the storage is one slot from now on.
        GL().glBindBuffer(GL_UNIFORM_BUFFER, buffer.name);
        GL().glBufferData(GL_UNIFORM_BUFFER, size, buffer.shadow, GL_DYNAMIC_DRAW);
        buffer.slotBytes = buffer.ringBytes = size;
        buffer.offset = 0;
        buffer.written = 1;
        return;
    }
    uint32_t next = buffer.written ? buffer.offset + buffer.slotBytes : 0;
    const bool wraps = next + buffer.slotBytes > buffer.ringBytes;
    if (wraps)
        next = 0;
    // Binding the range also binds the buffer to GL_UNIFORM_BUFFER, which the
    // writes below go through; GL reads the slot only when a draw comes.
    if (bindRange)
        GL().glBindBufferRange(GL_UNIFORM_BUFFER, GLuint(buffer.bindingPoint), buffer.name, next, size);
    else
        GL().glBindBuffer(GL_UNIFORM_BUFFER, buffer.name);
    if (wraps)
    {
        // Every slot was handed to a draw: fresh storage, the old one stays
        // with them. A ring that fills up grows, so it wraps less often.
        if (buffer.ringBytes < kMaxRingBytes && buffer.slotBytes < kMaxRingBytes / 2)
        {
            const uint32_t grown = std::min(buffer.ringBytes * 2, kMaxRingBytes);
            buffer.ringBytes = grown / buffer.slotBytes * buffer.slotBytes;
            UnregisterTrackedAllocation(TrackedUniformBufferKey(buffer.name));
            RegisterTrackedAllocation(TrackedUniformBufferKey(buffer.name), buffer.ringBytes, this, __FILE__,
                                      __LINE__);
        }
        GL().glBufferData(GL_UNIFORM_BUFFER, buffer.ringBytes, nullptr, GL_DYNAMIC_DRAW);
    }
    WriteSlot(buffer, next, size);
}

__attribute__((always_inline)) inline void ConstantBufferTableGLES::WriteSlot(ConstantBufferGLES& buffer, uint32_t next,
                                                                            uint32_t size)
{
    // No draw reads this slot of the current storage yet: no wait for the GPU.
    const GLbitfield access = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
    void* mapped = GL().glMapBufferRange(GL_UNIFORM_BUFFER, next, size, access);
    if (mapped != nullptr)
    {
        // A matrix block, nearly every upload: a copy of known size is inlined.
        if (size == 64)
            std::memcpy(mapped, buffer.shadow, 64);
        else
            std::memcpy(mapped, buffer.shadow, size);
        GL().glUnmapBuffer(GL_UNIFORM_BUFFER);
    }
    else
    {
        // Storage gone (a name that outlived its context): made again around the slot.
        GL().glBufferData(GL_UNIFORM_BUFFER, buffer.ringBytes, nullptr, GL_DYNAMIC_DRAW);
        GL().glBufferSubData(GL_UNIFORM_BUFFER, next, size, buffer.shadow);
    }
    buffer.offset = next;
    buffer.written = 1;
}

void ConstantBufferTableGLES::UploadAndBind()
{
    PFNGLBINDBUFFERBASEPROC bindBufferBase = ActiveBindBufferBase();
    const bool ranges = CanWriteRanges(bindBufferBase);
    for (size_t i = 0; i < m_Buffers.size(); ++i)
    {
        ConstantBufferGLES& buffer = m_Buffers[i];
        const uint32_t size = m_Keys[i] >> 16;
        const bool bound = bindBufferBase != nullptr && buffer.bindingPoint >= 0;
        const bool bindRange = bound && ranges && size > 0;
        const bool dirty = buffer.dirty != 0;
        buffer.dirty = 0;
        if (dirty && bindRange)
        {
            // Nearly every upload: the next slot of the storage, bound, then written.
            const uint32_t next = buffer.written ? buffer.offset + buffer.slotBytes : 0;
            if (next + buffer.slotBytes <= buffer.ringBytes)
            {
                GL().glBindBufferRange(GL_UNIFORM_BUFFER, GLuint(buffer.bindingPoint), buffer.name, next, size);
                WriteSlot(buffer, next, size);
                continue;
            }
        }
        if (dirty)
            Upload(buffer, size, ranges, bindRange);
        if (!bound || (dirty && bindRange))
            continue;
        if (bindRange)
            GL().glBindBufferRange(GL_UNIFORM_BUFFER, GLuint(buffer.bindingPoint), buffer.name, buffer.offset, size);
        else
            bindBufferBase(GL_UNIFORM_BUFFER, GLuint(buffer.bindingPoint), buffer.name);
    }
}

void ConstantBufferTableGLES::MakeStorage(ConstantBufferGLES& buffer)
{
    buffer.name = 0;
    GL().glGenBuffers(1, &buffer.name);
    GL().glBindBuffer(GL_UNIFORM_BUFFER, buffer.name);
    GL().glBufferData(GL_UNIFORM_BUFFER, buffer.ringBytes, nullptr, GL_DYNAMIC_DRAW);
    RegisterTrackedAllocation(TrackedUniformBufferKey(buffer.name), buffer.ringBytes, this, __FILE__, __LINE__);
}

void ConstantBufferTableGLES::TakeNewNames()
{
    // Every old key leaves the tracker first: a new name may equal another
    // buffer's old one.
    for (ConstantBufferGLES& buffer : m_Buffers)
        if (buffer.name != 0)
            UnregisterTrackedAllocation(TrackedUniformBufferKey(buffer.name));
    for (ConstantBufferGLES& buffer : m_Buffers)
    {
        MakeStorage(buffer);
        buffer.offset = 0;
        buffer.written = 0;
        buffer.dirty = 1;
    }
}

void ConstantBufferTableGLES::Clear()
{
    for (ConstantBufferGLES& buffer : m_Buffers)
    {
        delete[] buffer.shadow;
        if (buffer.name != 0)
        {
            UnregisterTrackedAllocation(TrackedUniformBufferKey(buffer.name));
            GL().glDeleteBuffers(1, &buffer.name);
        }
    }
    m_Buffers.clear();
    m_Keys.clear();
    ++m_Generation;
}
