// Internal calls of the managed ComputeShader and ComputeBuffer. The compute
// work is the engine's; these convert arguments. A buffer the finalizer
// releases is handed to the main thread, which owns the device.
#include "runtime/bindings/ComputeBufferHandle.h"
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/OwnedRecordSet.h"
#include "runtime/bindings/ScriptPropertyName.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/core/math/Vector4f.h"
#include "runtime/core/threads/ThreadID.h"
#include "runtime/gfx/Texture.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/shaders/ComputeBuffer.h"
#include "runtime/shaders/ComputeShader.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

namespace
{
// The buffers managed ComputeBuffers own (made by InitBuffer, not yet
// destroyed): the pointer field is a plain field a script can overwrite, so an
// address is taken only when it is one of them. Kept to the end of the
// process: finalizers may destroy late.
OwnedRecordSet& OwnedBuffers()
{
    static OwnedRecordSet* buffers = new OwnedRecordSet();
    return *buffers;
}

ComputeBuffer* FieldOf(MonoObject* buffer)
{
    return buffer != nullptr ? *reinterpret_cast<ComputeBuffer**>(reinterpret_cast<char*>(buffer) + sizeof(MonoObject))
                             : nullptr;
}
} // namespace

ComputeBuffer* ComputeBufferOf(MonoObject* buffer)
{
    ComputeBuffer* native = FieldOf(buffer);
    return OwnedBuffers().Contains(native) ? native : nullptr;
}

void SetComputeBufferOf(MonoObject* buffer, ComputeBuffer* native)
{
    *reinterpret_cast<ComputeBuffer**>(reinterpret_cast<char*>(buffer) + sizeof(MonoObject)) = native;
}

int ComputeBufferIDOf(MonoObject* buffer)
{
    ComputeBuffer* native = ComputeBufferOf(buffer);
    return native != nullptr ? native->bufferID : 0;
}

namespace
{
// Buffers released on the finalizer's thread wait here for the main thread:
// the device is not to be called from any other.
std::mutex gOrphanedBuffersMutex;
std::vector<ComputeBuffer*> gOrphanedBuffers;

void ReleaseOrphanedComputeBuffers()
{
    std::vector<ComputeBuffer*> orphans;
    {
        std::lock_guard<std::mutex> lock(gOrphanedBuffersMutex);
        orphans.swap(gOrphanedBuffers);
    }
    for (ComputeBuffer* buffer : orphans)
        delete buffer;
}

ComputeShader* ComputeShaderSelf(MonoObject* self) { return ScriptingObjectToChecked<ComputeShader>(self, kClassComputeShader); }

ComputeBuffer* BufferOrRaise(MonoObject* buffer)
{
    ComputeBuffer* native = ComputeBufferOf(buffer);
    if (native == nullptr)
        (void)ThrowNullReferenceException("GetRef");
    return native;
}

int ComputeShader_FindKernel(MonoObject* self, MonoString* name)
{
    ComputeShader* shader = ComputeShaderSelf(self);
    return shader != nullptr ? shader->FindKernel(FastPropertyNameFromScriptString(name)) : -1;
}

void ComputeShader_SetFloat(MonoObject* self, MonoString* name, float value)
{
    if (ComputeShader* shader = ComputeShaderSelf(self))
        shader->SetParamBytes(FastPropertyNameFromScriptString(name), 4, &value);
}

void ComputeShader_SetInt(MonoObject* self, MonoString* name, int value)
{
    if (ComputeShader* shader = ComputeShaderSelf(self))
        shader->SetParamBytes(FastPropertyNameFromScriptString(name), 4, &value);
}

void ComputeShader_SetVector(MonoObject* self, MonoString* name, const Vector4f* value)
{
    if (ComputeShader* shader = ComputeShaderSelf(self))
        shader->SetParamBytes(FastPropertyNameFromScriptString(name), 16, value);
}

// Four bytes an element, taken from the array in place.
void SetParamArray(MonoObject* self, MonoString* name, MonoArray* values)
{
    ComputeShader* shader = ComputeShaderSelf(self);
    if (shader == nullptr)
        return;
    const int length = values != nullptr ? ScriptArrayLength(values) : 0;
    // No parameter holds more than a buffer; a longer array must not wrap the count.
    const int bytes = (int)std::min<int64_t>(4 * (int64_t)length, INT32_MAX);
    shader->SetParamBytes(FastPropertyNameFromScriptString(name), bytes,
                          length > 0 ? ScriptArrayElementAddress4(values, 0) : nullptr);
}

void ComputeShader_SetTexture(MonoObject* self, int kernel, MonoString* name, MonoObject* texture)
{
    ComputeShader* shader = ComputeShaderSelf(self);
    if (shader == nullptr)
        return;
    Texture* native = ScriptingObjectToChecked<Texture>(texture, kClassTexture);
    if (native == nullptr)
        return;
    shader->SetTexture(kernel, FastPropertyNameFromScriptString(name), native->GetTextureID());
}

void ComputeShader_SetBuffer(MonoObject* self, int kernel, MonoString* name, MonoObject* buffer)
{
    ComputeShader* shader = ComputeShaderSelf(self);
    if (shader == nullptr)
        return;
    ComputeBuffer* native = BufferOrRaise(buffer);
    if (native == nullptr)
        return;
    shader->SetBuffer(kernel, FastPropertyNameFromScriptString(name), native->bufferID);
}

void ComputeShader_Dispatch(MonoObject* self, int kernel, int x, int y, int z)
{
    if (ComputeShader* shader = ComputeShaderSelf(self))
        shader->Dispatch(kernel, x, y, z);
}

void ComputeBuffer_InitBuffer(MonoObject* buffer, int count, int stride, int type)
{
    ReleaseOrphanedComputeBuffers();
    if (buffer == nullptr)
        return;
    SetComputeBufferOf(buffer, OwnedBuffers().Adopt(new ComputeBuffer(count, stride, type)));
}

// The managed caller clears its field afterwards. Only a buffer the engine
// made and has not freed is freed: a forged address, or one another managed
// buffer already let go, is left alone.
void ComputeBuffer_DestroyBuffer(MonoObject* buffer)
{
    ComputeBuffer* native = FieldOf(buffer);
    if (!OwnedBuffers().Release(native))
        return;
    if (!CurrentThreadIsMainThread())
    {
        std::lock_guard<std::mutex> lock(gOrphanedBuffersMutex);
        gOrphanedBuffers.push_back(native);
        return;
    }
    delete native;
    ReleaseOrphanedComputeBuffers();
}

int ComputeBuffer_get_count(MonoObject* self)
{
    ComputeBuffer* native = BufferOrRaise(self);
    return native != nullptr ? native->count : 0;
}

int ComputeBuffer_get_stride(MonoObject* self)
{
    ComputeBuffer* native = BufferOrRaise(self);
    return native != nullptr ? native->stride : 0;
}

// elemSize comes from the managed marshalling size, which can exceed the
// array's own element (bool: 4 against 1): never past the array's storage.
int ArrayByteLength(MonoArray* data, int elemSize)
{
    const int length = ScriptArrayLength(data);
    if (length <= 0 || elemSize <= 0)
        return 0;
    const int stored = ScriptArrayClassElementSize(mono_object_get_class(reinterpret_cast<MonoObject*>(data)));
    const int64_t bytes = (int64_t)std::min(elemSize, stored) * length;
    return (int)std::min<int64_t>(bytes, INT32_MAX);
}

void ComputeBuffer_InternalSetData(MonoObject* self, MonoArray* data, int elemSize)
{
    ComputeBuffer* native = BufferOrRaise(self);
    if (native == nullptr || data == nullptr)
        return;
    const int bytes = ArrayByteLength(data, elemSize);
    if (bytes > 0)
        native->InternalSetData(ScriptArrayElementAddress(data, 0, 1), bytes);
}

void ComputeBuffer_InternalGetData(MonoObject* self, MonoArray* data, int elemSize)
{
    ComputeBuffer* native = BufferOrRaise(self);
    if (native == nullptr || data == nullptr)
        return;
    const int bytes = ArrayByteLength(data, elemSize);
    if (bytes > 0)
        native->InternalGetData(ScriptArrayElementAddress(data, 0, 1), bytes);
}

void ComputeBuffer_CopyCount(MonoObject* source, MonoObject* destination, int destinationOffset)
{
    ComputeBuffer::CopyCount(ComputeBufferOf(source), ComputeBufferOf(destination), destinationOffset);
}

#define COMPUTE_SHADER_ROW(Name) INTERNAL_CALL_ROW("QortaEngine.ComputeShader::" #Name, &ComputeShader_##Name)
#define COMPUTE_BUFFER_ROW(Name) INTERNAL_CALL_ROW("QortaEngine.ComputeBuffer::" #Name, &ComputeBuffer_##Name)

const InternalCallRow kComputeRows[] = {
    COMPUTE_SHADER_ROW(FindKernel),
    COMPUTE_SHADER_ROW(SetFloat),
    COMPUTE_SHADER_ROW(SetInt),
    INTERNAL_CALL_ROW("QortaEngine.ComputeShader::INTERNAL_CALL_SetVector", &ComputeShader_SetVector),
    INTERNAL_CALL_ROW("QortaEngine.ComputeShader::Internal_SetFloats", &SetParamArray),
    INTERNAL_CALL_ROW("QortaEngine.ComputeShader::Internal_SetInts", &SetParamArray),
    COMPUTE_SHADER_ROW(SetTexture),
    COMPUTE_SHADER_ROW(SetBuffer),
    COMPUTE_SHADER_ROW(Dispatch),
    COMPUTE_BUFFER_ROW(InitBuffer),
    COMPUTE_BUFFER_ROW(DestroyBuffer),
    COMPUTE_BUFFER_ROW(get_count),
    COMPUTE_BUFFER_ROW(get_stride),
    COMPUTE_BUFFER_ROW(InternalSetData),
    COMPUTE_BUFFER_ROW(InternalGetData),
    COMPUTE_BUFFER_ROW(CopyCount),
};
#undef COMPUTE_SHADER_ROW
#undef COMPUTE_BUFFER_ROW
} // namespace

InternalCallGroup ComputeBindingRows() { return MakeInternalCallGroup(kComputeRows); }
