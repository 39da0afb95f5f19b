// A property sheet backed by small tables, for tests and benchmarks of
// parameter gathering: its own values, then an optional global sheet, the
// device's built-in values and a defaults sheet, each reported as its source.
#pragma once

#include "runtime/gfx/BuiltinShaderParamValues.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/TexturePropertyEntry.h"

#include <utility>
#include <vector>

class TablePropertySheet : public Tintwork::PropertySheet
{
public:
    struct Chain
    {
        const TablePropertySheet* global = nullptr;
        const BuiltinShaderParamValues* builtins = nullptr;
        const TablePropertySheet* defaults = nullptr;
    };

    TablePropertySheet() = default;
    explicit TablePropertySheet(const Chain& chain) : m_Chain(chain) {}

    void SetFloat(FastPropertyName name, float value);
    void SetVector(FastPropertyName name, const Vector4f& value);
    // Kept padded with zeros to at least 16 floats.
    void SetFloatArray(FastPropertyName name, const float* values, int count);
    void SetTexture(FastPropertyName name, const TexturePropertyEntry& entry);
    void SetBuffer(FastPropertyName name, int32_t value);

    const float* LookupFloat(FastPropertyName name, Tintwork::PropertySource& source) const override;
    const Vector4f* LookupVector(FastPropertyName name, Tintwork::PropertySource& source) const override;
    const float* LookupFloatArray(FastPropertyName name, int count, Tintwork::PropertySource& source) const override;
    const TexturePropertyEntry* LookupTexture(FastPropertyName name, int dimension,
                                              Tintwork::PropertySource& source) const override;
    const int32_t* LookupBuffer(FastPropertyName name, Tintwork::PropertySource& source) const override;

private:
    template<class T>
    static const T* FindIn(const std::vector<std::pair<FastPropertyName, T>>& table, FastPropertyName name)
    {
        for (const std::pair<FastPropertyName, T>& entry : table)
            if (entry.first == name)
                return &entry.second;
        return nullptr;
    }
    // The sheet and the sheets it falls back on, in order, with their sources.
    template<class T, class Find>
    const T* Chained(Find find, Tintwork::PropertySource& source, const T* builtin) const;

    Chain m_Chain;
    std::vector<std::pair<FastPropertyName, float>> m_Floats;
    std::vector<std::pair<FastPropertyName, Vector4f>> m_Vectors;
    std::vector<std::pair<FastPropertyName, std::vector<float>>> m_FloatArrays;
    std::vector<std::pair<FastPropertyName, TexturePropertyEntry>> m_Textures;
    std::vector<std::pair<FastPropertyName, int32_t>> m_Buffers;
};
