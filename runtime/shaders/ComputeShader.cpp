// ComputeShader: runtime tables, constant values and dispatch.
#include "runtime/shaders/ComputeShader.h"

#include "runtime/core/log/Log.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/scene/object/ClassRegistry.h"

#include <cstring>

// Turns the stored description of a compute shader into tables that a dispatch can hand straight
// to the graphics device. Awake rebuilds those tables, one binding row per kernel plus a single
// block holding the constant values of all buffers. The setters then change only this memory and
// mark changed constant buffers in a bit mask. Dispatch uploads the constants, binds the kernel's
// resources and runs it. The rows are parallel to the stored kernels and their resource lists, so
// those lists must not change between one awake and the next.
ComputeShader::ComputeShader(MemoryLabel label, int creationMode) : NamedObject(label, creationMode) {}

// Device objects are released only while a device is current; the tables in memory are freed
// either way.
ComputeShader::~ComputeShader() { DestroyRuntimeData(); }

Object* ComputeShader::Produce(MemoryLabel label, int creationMode)
{
    return ProduceObject<ComputeShader>(label, creationMode);
}

void ComputeShader::RegisterClass()
{
    RegisterClassWithBase(kClassComputeShader, kClassNamedObject, NamedObject::RegisterClass, "ComputeShader",
                          sizeof(ComputeShader), Produce, false);
}

void RegisterClass_ComputeShader()
{
    RegisterClassCallbacks(kClassComputeShader, ComputeShader::RegisterClass, nullptr, nullptr, nullptr);
}

// A repeated awake must free the old tables before building new ones, or programs, handles and
// arrays would leak. Since the teardown also sets the counts to zero, a shader that is then
// refused is left empty and its setters and dispatches do nothing.
void ComputeShader::AwakeAfterLoad(int mode)
{
    NamedObject::AwakeAfterLoad(mode);
    DestroyRuntimeData();
    CreateRuntimeData();
}

// The tables have 16 slots of each kind; a stored shader with more is refused
// whole rather than overrunning them.
bool ComputeShader::DescriptionFitsTables() const
{
    // Exactly 16 still fits; 17 refuses the shader.
    if (m_ConstantBuffers.size() > (size_t)kMaxComputeSlots)
        return false;
    for (const ComputeShaderKernel& kernel : m_Kernels)
        if (kernel.cbs.size() > (size_t)kMaxComputeSlots || kernel.textures.size() > (size_t)kMaxComputeSlots ||
            kernel.builtinSamplers.size() > (size_t)kMaxComputeSlots ||
            kernel.inBuffers.size() > (size_t)kMaxComputeSlots || kernel.outBuffers.size() > (size_t)kMaxComputeSlots)
            return false;
    // A negative size, or one past what a device constant buffer can hold, is
    // a broken file: a few stored bytes must not claim gigabytes of values.
    for (const ComputeShaderCB& cb : m_ConstantBuffers)
        if (cb.byteSize < 0 || cb.byteSize > kMaxComputeConstantBufferSize)
            return false;
    return true;
}

void ComputeShader::CreateRuntimeData()
{
    if (!DescriptionFitsTables())
    {
        LogStringFormat(kLogModeError, GetInstanceID(),
                        "Compute shader '%s' uses more than 16 constant buffers or resources of one kind in a kernel, "
                        "or a constant buffer of invalid size; it is not loaded",
                        GetObjectName());
        return;
    }
    GfxDevice* device = CurrentGfxDeviceOrNull();
    m_KernelCount = (int)m_Kernels.size();
    m_KernelBindings = m_KernelCount > 0 ? new ComputeKernelBindings[m_KernelCount] : nullptr;
    for (int i = 0; i < m_KernelCount; ++i)
    {
        const ComputeShaderKernel& kernel = m_Kernels[i];
        ComputeKernelBindings& b = m_KernelBindings[i];
        // The array form of new may leave plain fields unset, so each row is given its initial
        // value before it is filled.
        b = ComputeKernelBindings();
        b.program = device != nullptr && !kernel.code.empty()
                        ? device->MakeComputeProgram(kernel.code.data(), kernel.code.size())
                        : nullptr;
        // -1 marks a constant buffer that this kernel does not use; Dispatch relies on it when it
        // clears the dirty bits.
        for (int& word : b.constantBufferBindPoints)
            word = -1;
        // The row is indexed by the buffer's position in the shader, not in the kernel's own list.
        // With shader buffers A, B, C and a kernel that lists only C at bind point 0, the row
        // starts -1, -1, 0. A name the shader does not declare is skipped.
        for (const ComputeShaderResource& cb : kernel.cbs)
            for (size_t k = 0; k < m_ConstantBuffers.size(); ++k)
                if (m_ConstantBuffers[k].name == cb.name)
                {
                    b.constantBufferBindPoints[k] = cb.bindPoint;
                    break;
                }
        b.textureCount = (int)kernel.textures.size();
        for (int j = 0; j < b.textureCount; ++j)
        {
            b.textureBindPoints[j] = kernel.textures[j].bindPoint;
            b.textureIDs[j] = 0;
        }
        b.samplerCount = (int)kernel.builtinSamplers.size();
        // Packs two values into one word: bind point in the low 16 bits, sampler in the high 16.
        // Bind point 3 with sampler 2 gives 0x00020003.
        for (int j = 0; j < b.samplerCount; ++j)
            b.samplers[j] = (int)(((uint32_t)kernel.builtinSamplers[j].bindPoint & 0xFFFFu) |
                                  ((uint32_t)kernel.builtinSamplers[j].sampler << 16));
        b.inputCount = (int)kernel.inBuffers.size();
        for (int j = 0; j < b.inputCount; ++j)
        {
            b.inputBindPoints[j] = kernel.inBuffers[j].bindPoint;
            b.inputBufferIDs[j] = 0;
        }
        b.outputCount = (int)kernel.outBuffers.size();
        for (int j = 0; j < b.outputCount; ++j)
        {
            b.outputBindPoints[j] = kernel.outBuffers[j].bindPoint;
            b.outputBufferIDs[j] = 0;
            b.outputTextureIDs[j] = 0;
        }
    }

    // Buffers lie back to back, without alignment between them.
    m_ConstantBufferCount = (int)m_ConstantBuffers.size();
    m_ConstantDataSize = 0;
    m_DirtyConstantBuffers = 0;
    // Each offset is the sum of the sizes before it: sizes 16, 64 and 32 give offsets 0, 16 and
    // 80, and a total of 112.
    for (int i = 0; i < m_ConstantBufferCount; ++i)
    {
        m_ConstantBufferSizes[i] = m_ConstantBuffers[i].byteSize;
        m_ConstantBufferOffsets[i] = m_ConstantDataSize;
        m_ConstantDataSize += m_ConstantBuffers[i].byteSize;
    }
    // Zero-filled, and at least one byte long, so that the pointer is non-null for a loaded shader
    // even without constants; SetParamBytes takes null to mean that there are no tables.
    m_ConstantData = new uint8_t[m_ConstantDataSize > 0 ? m_ConstantDataSize : 1]();
    if (device != nullptr)
        device->MakeComputeConstantBuffers(m_ConstantBufferCount, m_ConstantBufferSizes, m_ConstantBufferHandles);
}

// The order matters: programs are released before the rows that hold them are deleted, and
// constant buffer handles before they and their count are cleared. Pointers and counts end at null
// and zero, so a second call finds nothing to free.
void ComputeShader::DestroyRuntimeData()
{
    GfxDevice* device = CurrentGfxDeviceOrNull();
    for (int i = 0; i < m_KernelCount; ++i)
        if (device != nullptr && m_KernelBindings[i].program != nullptr)
            device->ReleaseComputeProgram(m_KernelBindings[i].program);
    delete[] m_KernelBindings;
    m_KernelBindings = nullptr;
    m_KernelCount = 0;
    if (device != nullptr && m_ConstantBufferCount > 0)
        device->ReleaseComputeConstantBuffers(m_ConstantBufferCount, m_ConstantBufferHandles);
    std::memset(m_ConstantBufferHandles, 0, sizeof(m_ConstantBufferHandles));
    std::memset(m_ConstantBufferSizes, 0, sizeof(m_ConstantBufferSizes));
    std::memset(m_ConstantBufferOffsets, 0, sizeof(m_ConstantBufferOffsets));
    m_ConstantBufferCount = 0;
    delete[] m_ConstantData;
    m_ConstantData = nullptr;
    m_ConstantDataSize = 0;
    m_DirtyConstantBuffers = 0;
}

// Searches the stored kernels, not the runtime rows, so it can return an index for a shader that
// was refused. The setters and Dispatch check that index against m_KernelCount, which is then
// zero. An unknown name gives -1, which they ignore too.
int ComputeShader::FindKernel(FastPropertyName name) const
{
    for (size_t i = 0; i < m_Kernels.size(); ++i)
        if (m_Kernels[i].name == name)
            return (int)i;
    return -1;
}

// A name declared in several buffers is written into each; a write that would
// not fit its buffer ends the whole operation there.
void ComputeShader::SetParamBytes(FastPropertyName name, int byteCount, const void* data)
{
    if (m_ConstantData == nullptr || byteCount < 0 || (byteCount > 0 && data == nullptr))
        return;
    for (int i = 0; i < m_ConstantBufferCount; ++i)
        for (const ComputeShaderParam& param : m_ConstantBuffers[i].params)
        {
            if (param.name != name)
                continue;
            const int size = m_ConstantBufferSizes[i];
            // The sum is taken in 64 bits so that a large byte count cannot wrap around. In a
            // 16-byte buffer, 4 bytes at offset 12 fit exactly, while 8 bytes there would end at
            // 20 and are refused. Buffers written earlier in the loop keep their new values.
            if (param.offset < 0 || param.offset >= size || (int64_t)param.offset + byteCount > size)
                return;
            m_DirtyConstantBuffers |= 1u << i;
            if (byteCount > 0)
                std::memcpy(m_ConstantData + m_ConstantBufferOffsets[i] + param.offset, data, (size_t)byteCount);
        }
}

// A name may be both an input texture and an output, so both lists are searched, and the first
// match in each takes the ID. An unknown name changes nothing.
void ComputeShader::SetTexture(int kernel, FastPropertyName name, int textureID)
{
    if (kernel < 0 || kernel >= m_KernelCount)
        return;
    ComputeKernelBindings& b = m_KernelBindings[kernel];
    const ComputeShaderKernel& stored = m_Kernels[kernel];
    for (int j = 0; j < b.textureCount; ++j)
        if (stored.textures[j].name == name)
        {
            b.textureIDs[j] = textureID;
            break;
        }
    for (int j = 0; j < b.outputCount; ++j)
        if (stored.outBuffers[j].name == name)
        {
            b.outputTextureIDs[j] = textureID;
            // An output slot has room for a texture ID and a buffer ID; this flag in the bind
            // point tells which one counts. SetBuffer clears it again, so the last setter called
            // decides.
            b.outputBindPoints[j] = (int)((uint32_t)b.outputBindPoints[j] | kComputeOutputIsTexture);
            break;
        }
}

void ComputeShader::SetBuffer(int kernel, FastPropertyName name, int bufferID)
{
    if (kernel < 0 || kernel >= m_KernelCount)
        return;
    ComputeKernelBindings& b = m_KernelBindings[kernel];
    const ComputeShaderKernel& stored = m_Kernels[kernel];
    for (int j = 0; j < b.inputCount; ++j)
        if (stored.inBuffers[j].name == name)
        {
            b.inputBufferIDs[j] = bufferID;
            break;
        }
    // Only outputs need the flag cleared, because input buffers and textures have separate lists.
    for (int j = 0; j < b.outputCount; ++j)
        if (stored.outBuffers[j].name == name)
        {
            b.outputBufferIDs[j] = bufferID;
            b.outputBindPoints[j] = (int)((uint32_t)b.outputBindPoints[j] & ~kComputeOutputIsTexture);
            break;
        }
}

void ComputeShader::Dispatch(int kernel, int x, int y, int z)
{
    // Tested before the kernel index, so the error is logged even when the index is invalid.
    if (!GetGfxCaps().supportsComputeShaders)
    {
        LogString(kLogModeError, "Platform does not support compute shaders");
        return;
    }
    if (kernel < 0 || kernel >= m_KernelCount)
        return;
    GfxDevice* device = CurrentGfxDeviceOrNull();
    if (device == nullptr)
        return;
    const ComputeKernelBindings& b = m_KernelBindings[kernel];
    // Constants and resources must be in place before the dispatch, which reads them. The mask
    // goes along with the whole value block, so the device can tell which buffers have changed.
    device->UploadComputeConstants(m_ConstantBufferCount, m_ConstantBufferHandles, m_DirtyConstantBuffers,
                                   m_ConstantDataSize, m_ConstantData, m_ConstantBufferSizes, m_ConstantBufferOffsets,
                                   b.constantBufferBindPoints);
    device->BindComputeResources(b.textureCount, b.textureIDs, b.textureBindPoints, b.samplerCount, b.samplers,
                                 b.inputCount, b.inputBufferIDs, b.inputBindPoints, b.outputCount, b.outputBufferIDs,
                                 b.outputTextureIDs, b.outputBindPoints);
    device->DispatchCompute(b.program, x, y, z);
    // Only buffers bound by this kernel count as uploaded. If buffers 0 and 2 are dirty (mask 5)
    // and the kernel uses just buffer 0, the mask becomes 4, and buffer 2 stays marked for a later
    // kernel that uses it.
    for (int i = 0; i < m_ConstantBufferCount; ++i)
        if (b.constantBufferBindPoints[i] >= 0)
            m_DirtyConstantBuffers &= ~(1u << i);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(ComputeShader)
