// MaterialPropertyBlock: per-object property values that override a
// material's sheet for one draw: a flat entry list over raw 32-bit value
// words, searched linearly. A second entry of an existing name is kept behind
// the first; searches and setters find the first.
#pragma once

#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/core/memory/DynamicArray.h"
#include "runtime/gfx/FastPropertyName.h"

#include <cstdint>

class MaterialPropertyBlock
{
public:
    // Fixed layout: copied byte for byte into the device's command stream.
    struct Entry
    {
        int32_t name;
        uint8_t rowCount;
        uint8_t colCount;
        uint8_t texDim; // 0 for every entry but textures
        uint8_t pad;
        int32_t arraySize;
        int32_t offset; // first word in the value array
    };
    static_assert(sizeof(Entry) == 16, "entries are 16 bytes");

    MaterialPropertyBlock() = default;
    // A view of storage the block does not own (a command's copy).
    MaterialPropertyBlock(Entry* entries, size_t entryCount, uint32_t* values, size_t valueCount);
    MaterialPropertyBlock(const MaterialPropertyBlock& other);
    MaterialPropertyBlock& operator=(const MaterialPropertyBlock& other);

    // --- appending
    void AddValues(FastPropertyName name, const void* words, int rows, int columns, int arraySize);
    void AddFloat(FastPropertyName name, float value) { AddValues(name, &value, 1, 1, 1); }
    void AddVector(FastPropertyName name, const float value[4]) { AddValues(name, value, 1, 4, 1); }
    void AddColor(FastPropertyName name, const ColorRGBAf& color);
    void AddMatrix(FastPropertyName name, const float matrix[16]) { AddValues(name, matrix, 4, 4, 1); }
    void AddTexture(FastPropertyName name, int dimension, int textureID);

    // --- setting: the first entry of the name, or a new one. A first entry
    // of another shape logs an error and changes nothing.
    void SetVector(FastPropertyName name, const float value[4]);
    void SetColor(FastPropertyName name, const ColorRGBAf& color);
    void SetMatrix(FastPropertyName name, const float matrix[16]);
    void SetTexture(FastPropertyName name, int dimension, int textureID);
    void SetComponent(FastPropertyName name, float value, int columns, int component);
    void SetFloat(FastPropertyName name, float value) { SetComponent(name, value, 1, 0); }
    void SetColorComponent(FastPropertyName name, float value, int columns, int component);

    // --- reading
    const float* Find(FastPropertyName name, int rows, int columns) const;
    const float* FindFloat(FastPropertyName name) const { return Find(name, 1, 1); }
    const float* FindVector(FastPropertyName name) const { return Find(name, 1, 4); }
    const float* GetMatrix(FastPropertyName name) const { return Find(name, 4, 4); }
    bool GetColor(FastPropertyName name, ColorRGBAf& color) const;
    int GetTexture(FastPropertyName name) const;

    void Clear();
    bool IsEmpty() const { return m_Entries.empty(); }
    const DynamicArray<Entry>& GetEntries() const { return m_Entries; }
    const DynamicArray<uint32_t>& GetValues() const { return m_Values; }

private:
    // The first entry of the name, or null.
    Entry* FindEntry(FastPropertyName name);
    // The first entry of the name when it has the shape; logs the error when
    // it has another. Null with found false when there is none.
    Entry* FindShaped(FastPropertyName name, int rows, int columns, bool& found);
    void AppendEntry(const Entry& entry);

    DynamicArray<Entry> m_Entries{kMemShader};
    DynamicArray<uint32_t> m_Values{kMemShader};
};
