// Sending a program layout's values to the current GL program through its
// uniform value cache, and the sink the devices' per-draw property
// application writes into.
#pragma once

#include <cstdint>

class GfxDevice;
class GpuProgramParamLayout;
struct BuiltinShaderParamValues;
struct GfxPropertyBlockQueue;
struct UniformValueCache;

// For each of the layout's own value parameters in sorted order: with a
// cursor, the next packed value (16 bytes for a vector, a word count and that
// many words for a matrix); without one, the built-in value the parameter's
// name stands for. Answers the cursor past the values it read (null without
// one).
const uint8_t* ApplyProgramUniforms(UniformValueCache& cache, const GpuProgramParamLayout& layout,
                                    const BuiltinShaderParamValues* builtins, const uint8_t* cursor);

class UniformSink
{
public:
    UniformSink(GfxDevice& device, UniformValueCache& cache) : m_Device(device), m_Cache(cache) {}

    // componentType: a ShaderParamType (int and bool values go as integers).
    void SetVector(int componentType, int location, const float* values, int componentCount);
    void SetMatrix(int location, const float* values);
    // GfxDevice::BindTexture with a mip bias of positive infinity.
    void SetTexture(int stage, int unit, int samplerUnit, int textureID, int dimension);

private:
    GfxDevice& m_Device;
    UniformValueCache& m_Cache;
};

// The renderer's per-draw values, after the program's own: with a program
// bound, a texture entry binds its texture to the unit the layout gives its
// name, and a matrix (4 rows) or vector (1 row) entry is uploaded when the
// layout has a uniform of that name with the same row count. Entries whose
// words lie outside the queue's values are skipped. The queue is emptied in
// every case. Shared by the OpenGL ES devices.
void ApplyPendingProgramParameters(GfxPropertyBlockQueue& queue, bool programBound, GpuProgramParamLayout& layout,
                                   UniformSink& sink);
