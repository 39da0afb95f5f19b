// Patches let a recorded draw re-read, at playback, the parameter values that
// may change after recording: each names the property, where its value lived
// and where in the packed buffer the value was written.
#pragma once

#include "runtime/core/math/Vector4f.h"
#include "runtime/core/memory/DynamicArray.h"
#include "runtime/gfx/FastPropertyName.h"
#include "runtime/gfx/PropertySheet.h"

#include <cstdint>

struct TexturePropertyEntry;

struct GpuProgramValuePatch
{
    FastPropertyName name;
    const void* storage; // null for the shared defaults: re-read by name
    int32_t offset;      // from the buffer start
};

struct GpuProgramTexturePatch
{
    enum
    {
        kTextureCanChange = 1,
        kMatrixCanChange = 2
    };
    FastPropertyName textureName;
    FastPropertyName matrixName;
    const TexturePropertyEntry* entry;
    int32_t shaderIndex;
    int32_t offset;
    uint32_t flags;
};

struct GpuProgramPatchSet
{
    DynamicArray<GpuProgramValuePatch> floats{kMemGfxDevice};
    DynamicArray<GpuProgramValuePatch> vectors{kMemGfxDevice};
    DynamicArray<GpuProgramValuePatch> matrices{kMemGfxDevice};
    DynamicArray<GpuProgramValuePatch> buffers{kMemGfxDevice};
    DynamicArray<GpuProgramTexturePatch> textures{kMemGfxDevice};

    // Empties the five lists and keeps their storage for the next recording.
    void Clear()
    {
        floats.clear();
        vectors.clear();
        matrices.clear();
        buffers.clear();
        textures.clear();
    }
    bool IsEmpty() const
    {
        return floats.empty() && vectors.empty() && matrices.empty() && buffers.empty() && textures.empty();
    }
};

// Appends a patch when the value came from a source that may change before
// playback (the global sheet, the device's values, the shared defaults).
void KeepGpuProgramValuePatch(DynamicArray<GpuProgramValuePatch>& list, FastPropertyName name,
                              Tintwork::PropertySource source, const void* storage, const uint8_t* at,
                              const uint8_t* bufferStart);

// A fixed-function value as a shader states it: a literal, or a property name
// whose value the sheets give.
struct FloatPropertyReference
{
    float value = 0.0f;
    FastPropertyName name; // -1: the literal
};

// A vector by property name, or, without a name, four float references.
struct VectorPropertyReference
{
    FastPropertyName name;
    FloatPropertyReference components[4];
};

// The value readers of the recording forms of the fixed-function states:
// write the value to destination and keep a patch when it may change. The
// patch set may be null (nothing is kept).
float RecordFloatPatch(GpuProgramPatchSet* patches, const FloatPropertyReference& reference, float* destination,
                       const uint8_t* bufferStart, const Tintwork::PropertySheet& sheet);
Vector4f RecordVectorPatch(GpuProgramPatchSet* patches, const VectorPropertyReference& reference, float* destination,
                           const uint8_t* bufferStart, const Tintwork::PropertySheet& sheet);
// Writes the 80-byte binding record of the texture to destination; false when
// a patch was needed but the sheets had no entry to refer to.
bool RecordTexturePatch(GpuProgramPatchSet* patches, FastPropertyName textureName, FastPropertyName matrixName,
                        int dimension, int shaderIndex, uint8_t* destination, const uint8_t* bufferStart,
                        const Tintwork::PropertySheet& sheet);
