// The uniform buffers of OpenGL ES 3.0 programs: a main-memory shadow of each,
// uploaded only when a write changed it, and bound at the binding point its
// program asks for. Keyed by (property-name id, byte size).
// An upload re-specifies the whole buffer from its shadow: the driver gives
// the buffer fresh storage while a draw still waiting for the GPU keeps the
// bytes it was given, and Mesa takes a same-size re-specification as a plain
// write that leaves the binding untouched (cheaper than moving a binding from
// slot to slot of a larger buffer, which makes it set up the program's blocks
// again at the next draw).
#pragma once

#include "runtime/core/memory/DynamicArray.h"
#include "runtime/gfx/gles/SameBytes.h"

#include <cstdint>
#include <cstring>

struct ConstantBufferGLES
{
    uint8_t* shadow;
    uint32_t name;        // GL buffer name
    int16_t bindingPoint; // -1: none
    uint8_t dirty;        // the shadow differs from what GL holds
};

class ConstantBufferTableGLES
{
public:
    static constexpr int kBindingPointCount = 16;

    ConstantBufferTableGLES() = default;
    // Shadows left uncleared are freed and withdrawn from the memory tracker;
    // their GL names go with the context.
    ~ConstantBufferTableGLES();
    ConstantBufferTableGLES(const ConstantBufferTableGLES&) = delete;
    ConstantBufferTableGLES& operator=(const ConstantBufferTableGLES&) = delete;

    void Init();
    // Name ids and sizes above 0xFFFF are refused: the key holds 16 bits of each.
    void Register(uint32_t nameId, uint32_t size);
    // The buffer's index, or -1; a binding point of 0 or more is recorded.
    // Inline, with WriteBytes and ResetBindings: every draw of a program with
    // a block goes through them, and the call would cost more than the work.
    int FindAndSetBinding(uint32_t nameId, int bindingPoint, uint32_t size)
    {
        const int index = FindIndex(nameId, size);
        if (index >= 0 && bindingPoint >= 0 && bindingPoint <= INT16_MAX)
            m_Buffers[index].bindingPoint = int16_t(bindingPoint);
        return index;
    }
    // Writes reaching outside the buffer's shadow are refused.
    void WriteBytes(int index, int offset, const void* source, int length)
    {
        if (index < 0 || size_t(index) >= m_Buffers.size() || offset < 0 || length < 0 ||
            int64_t(offset) + length > int64_t(m_Keys[index] >> 16))
            return;
        ConstantBufferGLES& buffer = m_Buffers[index];
        uint8_t* destination = buffer.shadow + offset;
        if (length == 64)
        {
            // A matrix, written at every draw: compared and copied without a library call.
            if (!SameBytes<64>(destination, source))
            {
                std::memcpy(destination, source, 64);
                buffer.dirty = 1;
            }
            return;
        }
        WriteOtherBytes(buffer, destination, source, length);
    }
    // The index of the buffer registered for the key; -1 when absent.
    int FindIndex(uint32_t nameId, uint32_t size) const
    {
        if (nameId > 0xFFFF || size > 0xFFFF)
            return -1;
        const uint32_t key = MakeKey(nameId, size);
        for (size_t i = 0; i < m_Keys.size(); ++i)
            if (m_Keys[i] == key)
                return int(i);
        return -1;
    }
    // Moves on whenever the buffers are dropped: an index FindIndex gave holds
    // while the generation it was given in lasts (buffers are only appended).
    uint32_t GetGeneration() const { return m_Generation; }
    // FindAndSetBinding then WriteBytes of a 64-byte matrix, for an index of
    // this generation whose binding point (-1: none to set) and in-range
    // offset the caller checked.
    void SetBindingAndWriteMatrix(int index, int bindingPoint, int offset, const float* matrix)
    {
        ConstantBufferGLES& buffer = m_Buffers[index];
        if (bindingPoint >= 0)
            buffer.bindingPoint = int16_t(bindingPoint);
        uint8_t* destination = buffer.shadow + offset;
        if (!SameBytes<64>(destination, matrix))
        {
            std::memcpy(destination, matrix, 64);
            buffer.dirty = 1;
        }
    }
    void ResetBindings()
    {
        for (ConstantBufferGLES& buffer : m_Buffers)
            buffer.bindingPoint = -1;
    }
    void UploadAndBind();
    void Clear();

    // After the context was lost: every buffer takes a name and storage in
    // the new one, its shadow kept and written again at its next upload. The
    // old names died with their context and may be other objects' by now:
    // they are never bound, written or deleted again.
    void TakeNewNames();

    int GetBufferCount() const { return int(m_Buffers.size()); }
    const ConstantBufferGLES& GetBuffer(int index) const { return m_Buffers[index]; }

private:
    static uint32_t MakeKey(uint32_t nameId, uint32_t size) { return nameId | (size << 16); }
    // WriteBytes of any length but a matrix's, into the checked range.
    static void WriteOtherBytes(ConstantBufferGLES& buffer, uint8_t* destination, const void* source, int length);
    // A new GL name for `buffer` with storage of `size` bytes, tracked.
    void MakeStorage(ConstantBufferGLES& buffer, uint32_t size);

    uint32_t m_Generation = 0;
    DynamicArray<uint32_t> m_Keys{kMemGfxDevice};
    // Bound at every upload: other code binds uniform buffers too
    // (transform-feedback skinning).
    DynamicArray<ConstantBufferGLES> m_Buffers{kMemGfxDevice};
};
