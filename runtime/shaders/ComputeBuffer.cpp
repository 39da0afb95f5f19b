// ComputeBuffer: device storage of a fixed element count and stride.
#include "runtime/shaders/ComputeBuffer.h"

#include "runtime/gfx/GfxDevice.h"

#include <algorithm>

ComputeBuffer::ComputeBuffer(int elementCount, int elementStride, int bufferType)
    : count(elementCount), stride(elementStride), type(bufferType)
{
    // Without a device (a player before graphics start-up) the buffer keeps
    // its shape and holds no storage.
    GfxDevice* device = CurrentGfxDeviceOrNull();
    if (device == nullptr)
        return;
    bufferID = device->MakeComputeBufferID();
    device->MakeComputeBuffer(bufferID, count, stride, (uint32_t)type);
}

ComputeBuffer::~ComputeBuffer()
{
    if (bufferID == 0)
        return;
    if (GfxDevice* device = CurrentGfxDeviceOrNull())
    {
        device->ReleaseComputeBuffer(bufferID);
        device->ReleaseComputeBufferID(bufferID);
    }
    bufferID = 0;
}

// Whole elements only, never past count x stride; a negative count or stride
// (a script's bad arguments) moves nothing.
int ComputeBuffer::TransferSize(const void* data, int byteLength) const
{
    if (data == nullptr || byteLength <= 0 || bufferID == 0 || stride <= 0 || count <= 0)
        return 0;
    const int64_t capacity = (int64_t)count * stride;
    int64_t n = std::min<int64_t>(capacity, byteLength);
    n -= n % stride;
    return (int)n;
}

void ComputeBuffer::InternalSetData(const void* data, int byteLength)
{
    const int n = TransferSize(data, byteLength);
    GfxDevice* device = CurrentGfxDeviceOrNull();
    if (n > 0 && device != nullptr)
        device->WriteComputeBuffer(bufferID, data, n);
}

void ComputeBuffer::InternalGetData(void* data, int byteLength) const
{
    const int n = TransferSize(data, byteLength);
    GfxDevice* device = CurrentGfxDeviceOrNull();
    if (n > 0 && device != nullptr)
        device->ReadComputeBuffer(bufferID, data, n);
}

void ComputeBuffer::CopyCount(const ComputeBuffer* source, const ComputeBuffer* destination, int destinationOffset)
{
    if (source == nullptr || destination == nullptr || source->bufferID == 0 || destination->bufferID == 0)
        return;
    if ((source->type & (kComputeBufferAppend | kComputeBufferCounter)) == 0)
        return;
    if (GfxDevice* device = CurrentGfxDeviceOrNull())
        device->CopyAppendCounter(source->bufferID, destination->bufferID, destinationOffset);
}
