// Compute shaders from outside bytes: a stored ComputeShader is read and
// awakened (which refuses descriptions past its 16-slot tables), then every
// parameter it declares is written with sizes around its buffer's bounds and
// every kernel slot is bound by name. Nothing may write outside the constant
// block or the tables.
//
// Input: the stored asset, then nothing else.
#include "fuzz/FuzzProcess.h"

#include "runtime/serialize/ObjectMemoryCopy.h"
#include "runtime/shaders/ComputeShader.h"

#include <vector>

namespace
{
// The caller owns the shader; both entry points end by destroying it.
ComputeShader* NewShader()
{
    return static_cast<ComputeShader*>(
        Object::CreateByClassID(kClassComputeShader, 0, kMemShader, kCreateObjectDefault));
}

ComputeShaderResource Resource(const char* name, int bindPoint) { return {FastPropertyName(name), bindPoint}; }

ComputeShaderParam Param(const char* name, int offset)
{
    ComputeShaderParam param;
    param.name = FastPropertyName(name);
    param.offset = offset;
    param.rowCount = 1;
    param.colCount = 4;
    return param;
}
} // namespace

void RegisterFuzzTargetClasses() {}

void WriteFuzzSeeds()
{
    ComputeShader* shader = NewShader();
    shader->SetObjectName("Blur");
    // _Size stands in both buffers, so one name leads to two places. In Globals the last parameter
    // starts at 16 of 32 bytes; in Locals only 4 of the 8 bytes remain after offset 4.
    shader->ConstantBuffers() = {ComputeShaderCB{FastPropertyName("Globals"), 32, {Param("_Size", 0), Param("_Tint", 16)}},
                                 ComputeShaderCB{FastPropertyName("Locals"), 8, {Param("_Size", 4)}}};
    ComputeShaderKernel kernel;
    kernel.name = FastPropertyName("CSMain");
    kernel.cbs = {Resource("Globals", 0), Resource("Locals", 1)};
    kernel.textures = {Resource("_Source", 0)};
    kernel.builtinSamplers = {{2, 1}};
    kernel.inBuffers = {Resource("_Points", 1)};
    // _Source is also the name of a texture above, so the same name appears in two of the kernel's
    // tables.
    kernel.outBuffers = {Resource("_Result", 2), Resource("_Source", 3)};
    kernel.code = {0xDE, 0xAD, 0xBE, 0xEF, 0x01};
    // Copied once the first kernel is complete, so the second differs only in its name and its
    // constant buffers: Locals alone, now at bind point 0.
    ComputeShaderKernel second = kernel;
    second.name = FastPropertyName("Clear");
    second.cbs = {Resource("Locals", 0)};
    shader->Kernels() = {kernel, second};
    DynamicArray<UInt8> bytes(kMemTempAlloc);
    WriteObjectToMemory(*shader, bytes, 0);
    FuzzSeeds::Add("two-kernels", std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    DestroyObjectNoChecks(shader);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ComputeShader* shader = NewShader();
    DynamicArray<UInt8> bytes(kMemTempAlloc);
    bytes.assign(data, data + size);
    ReadObjectFromMemory(*shader, bytes, 0);
    shader->AwakeAfterLoad(kDidLoadFromDisk);
    // As long as the largest size written below; a larger size there needs a longer source, or the
    // write would read past it.
    const std::vector<uint8_t> value(64, 0x5A);
    // Each parameter is written with nothing, one float, four floats and 64 bytes. For the seed's
    // Locals, with 4 bytes left after the offset, 4 fits while 16 and 64 go past the end.
    for (const ComputeShaderCB& cb : shader->ConstantBuffers())
        for (const ComputeShaderParam& param : cb.params)
            for (int bytesWritten : {0, 4, 16, 64})
                shader->SetParamBytes(param.name, bytesWritten, value.data());
    // Both ends lie outside the kernels: with two of them k runs -1, 0, 1, 2. The list is indexed
    // only inside its bounds, but Dispatch gets every number.
    for (int k = -1; k <= shader->KernelCount(); ++k)
    {
        if (k >= 0 && k < (int)shader->Kernels().size())
        {
            const ComputeShaderKernel& kernel = shader->Kernels()[(size_t)k];
            // The numbers 7 to 10 are bare ids; no texture or buffer is created for them here.
            for (const ComputeShaderResource& texture : kernel.textures)
                shader->SetTexture(k, texture.name, 7);
            for (const ComputeShaderResource& buffer : kernel.inBuffers)
                shader->SetBuffer(k, buffer.name, 8);
            for (const ComputeShaderResource& output : kernel.outBuffers)
            {
                // An output entry holds just a name and a bind point, not whether it is a buffer
                // or a texture, so it is bound as both.
                shader->SetBuffer(k, output.name, 9);
                shader->SetTexture(k, output.name, 10);
            }
        }
        shader->Dispatch(k, 1, 1, 1);
    }
    DestroyObjectNoChecks(shader);
    return 0;
}
