// Uniform-buffer shadows: compare before copying; a changed shadow
// re-specifies its buffer.
#include "runtime/gfx/gles/ConstantBufferTableGLES.h"

#include "runtime/core/memory/AllocatorRouter.h"
#include "runtime/gfx/gles/GLFunctions.h"
#include "runtime/gfx/gles/GlesExtensionTable.h"
#include "runtime/gfx/gles/SameBytes.h"

#include <cstring>

namespace
{
// What binds a buffer at a binding point; null when nothing can be bound (on
// OpenGL ES 2.0, and before a device filled the entry table). The GL table's
// function is taken where it has one: every other call of a draw goes through
// that table, and recordings and call counts read it.
PFNGLBINDBUFFERBASEPROC ActiveBindBufferBase()
{
    const auto entry = gActiveGlesExtensionTable != nullptr
                           ? gActiveGlesExtensionTable->Get<PFNGLBINDBUFFERBASEPROC>(kGlesBindBufferBase)
                           : nullptr;
    if (entry == nullptr)
        return nullptr;
    return GL().glBindBufferBase != nullptr ? GL().glBindBufferBase : entry;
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
    MakeStorage(buffer, size);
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

void ConstantBufferTableGLES::UploadAndBind()
{
    PFNGLBINDBUFFERBASEPROC bindBufferBase = ActiveBindBufferBase();
    for (size_t i = 0; i < m_Buffers.size(); ++i)
    {
        ConstantBufferGLES& buffer = m_Buffers[i];
        const bool bound = bindBufferBase != nullptr && buffer.bindingPoint >= 0;
        // Binding the point also binds the buffer to GL_UNIFORM_BUFFER, which
        // the upload below goes through.
        if (bound)
            bindBufferBase(GL_UNIFORM_BUFFER, GLuint(buffer.bindingPoint), buffer.name);
        if (buffer.dirty == 0)
            continue;
        buffer.dirty = 0;
        if (!bound)
            GL().glBindBuffer(GL_UNIFORM_BUFFER, buffer.name);
        // The whole buffer, same size and usage every time: a name whose
        // storage went (as with a lost context) gets it back here too.
        GL().glBufferData(GL_UNIFORM_BUFFER, m_Keys[i] >> 16, buffer.shadow, GL_DYNAMIC_DRAW);
    }
}

void ConstantBufferTableGLES::MakeStorage(ConstantBufferGLES& buffer, uint32_t size)
{
    buffer.name = 0;
    GL().glGenBuffers(1, &buffer.name);
    GL().glBindBuffer(GL_UNIFORM_BUFFER, buffer.name);
    GL().glBufferData(GL_UNIFORM_BUFFER, size, nullptr, GL_DYNAMIC_DRAW);
    RegisterTrackedAllocation(TrackedUniformBufferKey(buffer.name), size, this, __FILE__, __LINE__);
}

void ConstantBufferTableGLES::TakeNewNames()
{
    // Every old key leaves the tracker first: a new name may equal another
    // buffer's old one.
    for (ConstantBufferGLES& buffer : m_Buffers)
        if (buffer.name != 0)
            UnregisterTrackedAllocation(TrackedUniformBufferKey(buffer.name));
    for (size_t i = 0; i < m_Buffers.size(); ++i)
    {
        MakeStorage(m_Buffers[i], m_Keys[i] >> 16);
        m_Buffers[i].dirty = 1;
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
