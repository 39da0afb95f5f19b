// ComputeBuffer: the native side of a script's GPU buffer: a fixed number of
// elements of a fixed stride in device storage. Data moves in whole elements
// and never past count x stride bytes.
#pragma once

#include <cstdint>

// Types with an append or counter value.
enum : int32_t
{
    kComputeBufferAppend = 1 << 1,
    kComputeBufferCounter = 1 << 2,
};

class ComputeBuffer
{
public:
    // Field order matters: the script bindings read the count and the stride
    // as the first two words.
    int32_t count = 0;
    int32_t stride = 0;
    int32_t type = 0;
    int32_t bufferID = 0;

    ComputeBuffer(int elementCount, int elementStride, int bufferType);
    ~ComputeBuffer();
    ComputeBuffer(const ComputeBuffer&) = delete;
    ComputeBuffer& operator=(const ComputeBuffer&) = delete;

    void InternalSetData(const void* data, int byteLength);
    void InternalGetData(void* data, int byteLength) const;
    static void CopyCount(const ComputeBuffer* source, const ComputeBuffer* destination, int destinationOffset);

private:
    int TransferSize(const void* data, int byteLength) const;
};
