// A program's parameters by property name and shader location, and the
// gathering of their current values into one packed buffer per draw. A back
// end adds the parameters it reflects when the program is made; the layout is
// sorted before its first use and read-only afterwards.
#pragma once

#include "runtime/core/memory/DynamicArray.h"
#include "runtime/gfx/BuiltinShaderParamIndices.h"
#include "runtime/gfx/FastPropertyName.h"

#include <cstdint>

class PropertyUsageCollector;
struct GpuProgramPatchSet;
namespace Tintwork { class PropertySheet; }

enum ShaderParamType
{
    kShaderParamFloat = 0,
    kShaderParamInt = 1,
    kShaderParamBool = 2,
    // Declared by program text: the Metal device stores them in 2 bytes.
    kShaderParamHalf = 3,
    kShaderParamShort = 4
};

class GpuProgramParamLayout
{
public:
    // Bytes each parameter takes in the packed buffer.
    static constexpr int kVectorValueBytes = 16;
    static constexpr int kMatrixValueBytes = 68;  // float count, then 16 floats
    static constexpr int kTextureValueBytes = 80; // one TextureBindingRecord
    static constexpr int kBufferValueBytes = 4;

    struct ValueParam
    {
        FastPropertyName m_Name;
        int32_t m_Index;     // the program's location of the parameter
        int32_t m_ArraySize; // 1: arrays are added element by element
        int32_t m_Type;      // ShaderParamType
        uint8_t m_RowCount;
        uint8_t m_ColCount;
    };
    static_assert(sizeof(ValueParam) == 20, "20-byte value records");

    // The sorted index over every value parameter, own and in constant buffers.
    struct IndexEntry
    {
        FastPropertyName m_Name;
        int16_t m_ConstantBuffer; // -1: the layout's own list
        int16_t m_Position;       // in that list
    };

    struct TextureParam
    {
        FastPropertyName m_Name;
        int32_t m_Index;
        int32_t m_SamplerIndex;
        int32_t m_Dimension;
    };

    struct BufferParam
    {
        FastPropertyName m_Name;
        int32_t m_Index;
    };

    struct ConstantBuffer
    {
        FastPropertyName m_Name;
        DynamicArray<ValueParam> m_ValueParams{kMemDynamicArray};
        // Filled by the program reflection that declares the buffer.
        int32_t m_Size = 0;
        int32_t m_BindIndex = -1;
    };

    enum State
    {
        kEmpty = 0,
        kChanged = 1,
        kSorted = 2
    };

    GpuProgramParamLayout();
    GpuProgramParamLayout(const GpuProgramParamLayout&) = default;
    GpuProgramParamLayout& operator=(const GpuProgramParamLayout&) = default;

    // A constant buffer for the value parameters that name its number; the
    // result is that number.
    int AddConstantBuffer(const char* name, int size, int bindIndex);
    // Drops every constant buffer with its values, so that a reflection can
    // number the buffers from 0 again.
    void ClearConstantBuffers();

    // constantBuffer is a number from AddConstantBuffer, or -1. The collector
    // (may be null) hears of every non-built-in name added. A name added twice
    // is kept twice. "qorta_Scale" and the per-object matrices only fill their
    // built-in entries: the device binds them from its per-object state.
    // Left out: component counts, rows or columns outside 1-4 (a gathered
    // value holds at most 4 x 4 floats), constant-buffer numbers past 32767
    // and a list's values past its 32768th (the index holds 16-bit numbers).
    void AddVectorParam(int index, ShaderParamType type, int componentCount, const char* name, int constantBuffer,
                        PropertyUsageCollector* collector);
    void AddMatrixParam(int index, ShaderParamType type, const char* name, int rowCount, int colCount,
                        int constantBuffer, PropertyUsageCollector* collector);
    void AddTextureParam(int index, int samplerIndex, const char* name, int dimension, PropertyUsageCollector* collector);
    void AddBufferParam(int index, const char* name, PropertyUsageCollector* collector);

    void SortAndSeal();
    void EnsureSorted()
    {
        if (m_State == kChanged)
            SortAndSeal();
    }

    const TextureParam* FindTextureParam(FastPropertyName name, int dimension) const;
    // The record and its constant-buffer number (-1 for the own list); null
    // when the layout has no such value (sorts first when it changed).
    const ValueParam* FindValueParam(FastPropertyName name, int* constantBuffer);

    // Writes the packed values from destination on, in the layout's order
    // (own values, constant buffers' values, textures, buffers) and returns
    // the end. Offsets of patches count from bufferStart. With patches
    // (recording), values that may change before playback get a patch, and
    // missingPatch (may be null) is set when a texture that needed one had no
    // entry to refer to. Allocates nothing once the layout is sorted.
    uint8_t* GatherValues(const Tintwork::PropertySheet& sheet, uint8_t* destination, const uint8_t* bufferStart,
                          GpuProgramPatchSet* patches, bool* missingPatch);

    int GetValuesSize() const { return m_ValuesSize; }
    State GetState() const { return State(m_State); }
    const DynamicArray<ValueParam>& GetValueParams() const { return m_ValueParams; }
    const DynamicArray<IndexEntry>& GetIndex() const { return m_Index; }
    const DynamicArray<TextureParam>& GetTextureParams() const { return m_TextureParams; }
    const DynamicArray<BufferParam>& GetBufferParams() const { return m_BufferParams; }
    const DynamicArray<ConstantBuffer>& GetConstantBuffers() const { return m_ConstantBuffers; }
    const BuiltinShaderParamIndices& GetBuiltinParams() const { return m_BuiltinParams; }

private:
    DynamicArray<ValueParam>* ValueListFor(int constantBuffer, FastPropertyName* bufferName);
    void NoteUsage(FastPropertyName name, int bytes, PropertyUsageCollector* collector);

    DynamicArray<ValueParam> m_ValueParams{kMemDynamicArray};
    DynamicArray<IndexEntry> m_Index{kMemDynamicArray};
    DynamicArray<TextureParam> m_TextureParams{kMemDynamicArray};
    DynamicArray<BufferParam> m_BufferParams{kMemDynamicArray};
    DynamicArray<ConstantBuffer> m_ConstantBuffers{kMemDynamicArray};
    BuiltinShaderParamIndices m_BuiltinParams;
    int32_t m_ValuesSize = 0;
    int32_t m_State = kEmpty;
};
