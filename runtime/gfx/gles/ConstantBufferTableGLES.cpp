// Uniform-buffer shadows: compare before copying, re-specify the whole buffer
// when it changed.
#include "runtime/gfx/gles/ConstantBufferTableGLES.h"

#include "runtime/core/memory/AllocatorRouter.h"
#include "runtime/gfx/gles/GLFunctions.h"
#include "runtime/gfx/gles/GlesExtensionTable.h"

#include <cstring>

namespace
{
// The memory tracker's key for a GL uniform buffer: its name in the low bits.
const void* TrackedKey(uint32_t name)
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
            UnregisterTrackedAllocation(TrackedKey(buffer.name));
    }
}

void ConstantBufferTableGLES::Init()
{
    m_Keys.clear();
    m_Buffers.clear();
    std::memset(m_BoundAt, 0, sizeof(m_BoundAt));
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
    GL().glGenBuffers(1, &buffer.name);
    GL().glBindBuffer(GL_UNIFORM_BUFFER, buffer.name);
    GL().glBufferData(GL_UNIFORM_BUFFER, size, nullptr, GL_DYNAMIC_DRAW);
    RegisterTrackedAllocation(TrackedKey(buffer.name), size, this, __FILE__, __LINE__);
    buffer.bindingPoint = -1;
    buffer.dirty = 1;
    m_Buffers.push_back(buffer);
    m_Keys.push_back(key);
}

int ConstantBufferTableGLES::FindAndSetBinding(uint32_t nameId, int bindingPoint, uint32_t size)
{
    if (nameId > 0xFFFF || size > 0xFFFF)
        return -1;
    const uint32_t key = MakeKey(nameId, size);
    for (size_t i = 0; i < m_Keys.size(); ++i)
    {
        if (m_Keys[i] != key)
            continue;
        if (bindingPoint >= 0 && bindingPoint <= INT16_MAX)
            m_Buffers[i].bindingPoint = int16_t(bindingPoint);
        return int(i);
    }
    return -1;
}

void ConstantBufferTableGLES::WriteBytes(int index, int offset, const void* source, int length)
{
    if (index < 0 || size_t(index) >= m_Buffers.size() || offset < 0 || length < 0 ||
        int64_t(offset) + length > int64_t(m_Keys[index] >> 16))
        return;
    ConstantBufferGLES& buffer = m_Buffers[index];
    uint8_t* destination = buffer.shadow + offset;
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

void ConstantBufferTableGLES::ResetBindings()
{
    for (ConstantBufferGLES& buffer : m_Buffers)
        buffer.bindingPoint = -1;
}

void ConstantBufferTableGLES::UploadAndBind()
{
    // Null on OpenGL ES 2.0 and before a device filled the table: nothing can be bound then.
    PFNGLBINDBUFFERBASEPROC bindBufferBase =
        gActiveGlesExtensionTable ? gActiveGlesExtensionTable->Get<PFNGLBINDBUFFERBASEPROC>(kGlesBindBufferBase)
                                  : nullptr;
    for (size_t i = 0; i < m_Buffers.size(); ++i)
    {
        ConstantBufferGLES& buffer = m_Buffers[i];
        if (buffer.dirty)
        {
            GL().glBindBuffer(GL_UNIFORM_BUFFER, buffer.name);
            GL().glBufferData(GL_UNIFORM_BUFFER, m_Keys[i] >> 16, buffer.shadow, GL_DYNAMIC_DRAW);
        }
        // Binding points past the record (drivers offer more than 16) are bound every time.
        const bool recorded = buffer.bindingPoint < kBindingPointCount;
        if (bindBufferBase && buffer.bindingPoint >= 0 &&
            (!recorded || m_BoundAt[buffer.bindingPoint] != buffer.name))
            bindBufferBase(GL_UNIFORM_BUFFER, buffer.bindingPoint, buffer.name);
        buffer.dirty = 0;
    }
}

void ConstantBufferTableGLES::Clear()
{
    std::memset(m_BoundAt, 0, sizeof(m_BoundAt));
    for (ConstantBufferGLES& buffer : m_Buffers)
    {
        delete[] buffer.shadow;
        if (buffer.name != 0)
        {
            UnregisterTrackedAllocation(TrackedKey(buffer.name));
            GL().glDeleteBuffers(1, &buffer.name);
        }
    }
    m_Buffers.clear();
    m_Keys.clear();
}
