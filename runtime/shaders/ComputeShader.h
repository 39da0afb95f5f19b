// ComputeShader: an asset of precompiled compute kernels and the constant
// buffers they read. At load it flattens its description into per-kernel
// binding tables, one block of constant values and device objects; scripts
// set values and bindings by name and dispatch kernels. Devices without
// compute support refuse the dispatch, and nothing else.
#pragma once

#include "runtime/core/memory/StlAllocator.h"
#include "runtime/gfx/FastPropertyName.h"
#include "runtime/scene/object/NamedObject.h"
#include "runtime/scene/transfer/TransferPasses.h"
#include "runtime/shaders/Material.h"

#include <cstdint>
#include <vector>

struct ComputeProgramHandle;

enum : ClassID
{
    kClassComputeShader = 72,
};

struct ComputeShaderResource
{
    FastPropertyName name;
    int bindPoint = 0;

    static const char* GetTypeString() { return "ComputeShaderResource"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(bindPoint, "bindPoint");
    }
};

struct ComputeShaderBuiltinSampler
{
    int sampler = 0;
    int bindPoint = 0;

    static const char* GetTypeString() { return "ComputeShaderBuiltinSampler"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(sampler, "sampler");
        transfer.Transfer(bindPoint, "bindPoint");
    }
};

// "type", "arraySize", "rowCount" and "colCount" travel untouched: the device
// program knows what they mean.
struct ComputeShaderParam
{
    FastPropertyName name;
    int type = 0;
    int offset = 0;
    int arraySize = 0;
    int rowCount = 0;
    int colCount = 0;

    static const char* GetTypeString() { return "ComputeShaderParam"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(type, "type");
        transfer.Transfer(offset, "offset");
        transfer.Transfer(arraySize, "arraySize");
        transfer.Transfer(rowCount, "rowCount");
        transfer.Transfer(colCount, "colCount");
    }
};

struct ComputeShaderCB
{
    FastPropertyName name;
    int byteSize = 0;
    std::vector<ComputeShaderParam> params;

    static const char* GetTypeString() { return "ComputeShaderCB"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(byteSize, "byteSize");
        transfer.Transfer(params, "params");
    }
};

struct ComputeShaderKernel
{
    FastPropertyName name;
    std::vector<ComputeShaderResource> cbs;
    std::vector<ComputeShaderResource> textures;
    std::vector<ComputeShaderBuiltinSampler> builtinSamplers;
    std::vector<ComputeShaderResource> inBuffers;
    std::vector<ComputeShaderResource> outBuffers;
    std::vector<uint8_t> code;

    static const char* GetTypeString() { return "ComputeShaderKernel"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(cbs, "cbs");
        transfer.Transfer(textures, "textures");
        transfer.Transfer(builtinSamplers, "builtinSamplers");
        transfer.Transfer(inBuffers, "inBuffers");
        transfer.Transfer(outBuffers, "outBuffers");
        transfer.Transfer(code, "code", kMetaFlag1);
        transfer.AlignTo4();
    }
};

// The tables hold 16 entries of each kind: at most 16 constant buffers a
// shader and 16 resources of each kind a kernel.
constexpr int kMaxComputeSlots = 16;
// The largest constant buffer a device binds (4096 four-float registers).
constexpr int kMaxComputeConstantBufferSize = 65536;

// One kernel's runtime bindings. Slot j is the kernel's j-th entry of that
// list; an output's bind-point word has bit 31 set while a texture is bound.
struct ComputeKernelBindings
{
    ComputeProgramHandle* program = nullptr;
    int constantBufferBindPoints[kMaxComputeSlots];
    int textureBindPoints[kMaxComputeSlots];
    int textureIDs[kMaxComputeSlots];
    int samplers[kMaxComputeSlots];
    int inputBindPoints[kMaxComputeSlots];
    int inputBufferIDs[kMaxComputeSlots];
    int outputBindPoints[kMaxComputeSlots];
    int outputBufferIDs[kMaxComputeSlots];
    int outputTextureIDs[kMaxComputeSlots];
    int textureCount = 0;
    int samplerCount = 0;
    int inputCount = 0;
    int outputCount = 0;
};

constexpr uint32_t kComputeOutputIsTexture = 0x80000000u;

class ComputeShader : public NamedObject
{
public:
    ComputeShader(MemoryLabel label, int creationMode);
    ~ComputeShader() override;

    int DynamicClassID() const override { return kClassComputeShader; }
    void AwakeAfterLoad(int mode) override;

    int FindKernel(FastPropertyName name) const;
    void SetParamBytes(FastPropertyName name, int byteCount, const void* data);
    void SetTexture(int kernel, FastPropertyName name, int textureID);
    void SetBuffer(int kernel, FastPropertyName name, int bufferID);
    void Dispatch(int kernel, int x, int y, int z);

    // Stored description.
    std::vector<ComputeShaderKernel>& Kernels() { return m_Kernels; }
    std::vector<ComputeShaderCB>& ConstantBuffers() { return m_ConstantBuffers; }

    // Runtime data (tests and tools read them).
    int KernelCount() const { return m_KernelCount; }
    const ComputeKernelBindings* KernelBindings(int kernel) const
    {
        return kernel >= 0 && kernel < m_KernelCount ? &m_KernelBindings[kernel] : nullptr;
    }
    const uint8_t* ConstantData() const { return m_ConstantData; }
    int ConstantDataSize() const { return m_ConstantDataSize; }
    uint32_t DirtyConstantBuffers() const { return m_DirtyConstantBuffers; }
    int ConstantBufferOffset(int i) const { return m_ConstantBufferOffsets[i]; }

    static void RegisterClass();
    static Object* Produce(MemoryLabel label, int creationMode);

    QORTA_DECLARE_OBJECT_SERIALIZE(ComputeShader)

private:
    void CreateRuntimeData();
    void DestroyRuntimeData();
    bool DescriptionFitsTables() const;

    std::vector<ComputeShaderKernel> m_Kernels;
    std::vector<ComputeShaderCB> m_ConstantBuffers;
    ComputeKernelBindings* m_KernelBindings = nullptr;
    int m_KernelCount = 0;
    uint8_t* m_ConstantData = nullptr;
    int m_ConstantDataSize = 0;
    uint32_t m_DirtyConstantBuffers = 0;
    int m_ConstantBufferCount = 0;
    int m_ConstantBufferOffsets[kMaxComputeSlots] = {};
    int m_ConstantBufferSizes[kMaxComputeSlots] = {};
    // Device handles are pointer-sized: the threaded client hands out cells.
    intptr_t m_ConstantBufferHandles[kMaxComputeSlots] = {};
};

void RegisterClass_ComputeShader();

// The name, the kernels and the constant buffers; the reference pass visits
// nothing beyond the name (the shader holds no references).
template<class TransferFunction>
void ComputeShader::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    if constexpr (TransferFunction::kIsRemapping)
        return;
    else
    {
        transfer.Transfer(m_Kernels, "kernels");
        transfer.Transfer(m_ConstantBuffers, "constantBuffers");
    }
}
