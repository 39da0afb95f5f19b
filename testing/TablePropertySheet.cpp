// The table-backed property sheet.
#include "testing/TablePropertySheet.h"

namespace
{
// Sixteen values, enough for a whole matrix, because LookupFloatArray returns this too when
// nothing is set.
const float kZeros[16] = {};
const Vector4f kZeroVector;
const int32_t kZeroBuffer = 0;

// Replaces the value of a known name, so a table holds each name once. A new name can move the
// whole table in memory, so pointers from an earlier lookup must not be used after a set.
template<class T>
void Put(std::vector<std::pair<FastPropertyName, T>>& table, FastPropertyName name, const T& value)
{
    for (std::pair<FastPropertyName, T>& entry : table)
        if (entry.first == name)
        {
            entry.second = value;
            return;
        }
    table.emplace_back(name, value);
}
} // namespace

void TablePropertySheet::SetFloat(FastPropertyName name, float value) { Put(m_Floats, name, value); }
void TablePropertySheet::SetVector(FastPropertyName name, const Vector4f& value) { Put(m_Vectors, name, value); }
void TablePropertySheet::SetFloatArray(FastPropertyName name, const float* values, int count)
{
    // Filled up with zeros to 16 values, so that a reader taking a full matrix stays inside the
    // array: 4 values get 12 zeros, while 20 are kept as they are.
    std::vector<float> padded(values, values + count);
    if (padded.size() < 16)
        padded.resize(16, 0.0f);
    Put(m_FloatArrays, name, padded);
}
void TablePropertySheet::SetTexture(FastPropertyName name, const TexturePropertyEntry& entry)
{
    Put(m_Textures, name, entry);
}
void TablePropertySheet::SetBuffer(FastPropertyName name, int32_t value) { Put(m_Buffers, name, value); }

// Asks this sheet, then the global sheet, then the builtin value, then the defaults; the first hit
// wins and source names it. Only the tables of the linked sheets are read, not their own chains. A
// builtin therefore hides a default of the same name, but never a value set on a sheet.
template<class T, class Find>
const T* TablePropertySheet::Chained(Find find, Tintwork::PropertySource& source, const T* builtin) const
{
    if (const T* value = find(*this))
    {
        source = Tintwork::kPropertySourceSheet;
        return value;
    }
    if (m_Chain.global != nullptr)
        if (const T* value = find(*m_Chain.global))
        {
            source = Tintwork::kPropertySourceGlobalSheet;
            return value;
        }
    if (builtin != nullptr)
    {
        source = Tintwork::kPropertySourceBuiltin;
        return builtin;
    }
    if (m_Chain.defaults != nullptr)
        if (const T* value = find(*m_Chain.defaults))
        {
            source = Tintwork::kPropertySourceDefaults;
            return value;
        }
    source = Tintwork::kPropertySourceNotSet;
    return nullptr;
}

const float* TablePropertySheet::LookupFloat(FastPropertyName name, Tintwork::PropertySource& source) const
{
    const float* builtin = nullptr;
    if (m_Chain.builtins != nullptr && name.IsBuiltinVector() && name.BuiltinIndex() < kShaderVecCount)
        builtin = &m_Chain.builtins->GetVectorParam(name.BuiltinIndex()).x;
    const float* value = Chained<float>([name](const TablePropertySheet& sheet) { return FindIn(sheet.m_Floats, name); },
                                        source, builtin);
    // Never null: source, not the pointer, tells a missing value from a stored zero.
    return value != nullptr ? value : kZeros;
}

const Vector4f* TablePropertySheet::LookupVector(FastPropertyName name, Tintwork::PropertySource& source) const
{
    const Vector4f* builtin = nullptr;
    if (m_Chain.builtins != nullptr && name.IsBuiltinVector() && name.BuiltinIndex() < kShaderVecCount)
        builtin = &m_Chain.builtins->GetVectorParam(name.BuiltinIndex());
    const Vector4f* value = Chained<Vector4f>(
        [name](const TablePropertySheet& sheet) { return FindIn(sheet.m_Vectors, name); }, source, builtin);
    return value != nullptr ? value : &kZeroVector;
}

const float* TablePropertySheet::LookupFloatArray(FastPropertyName name, int, Tintwork::PropertySource& source) const
{
    const float* builtin = nullptr;
    if (m_Chain.builtins != nullptr && name.IsBuiltinMatrix() && name.BuiltinIndex() < kShaderMatCount)
        builtin = m_Chain.builtins->GetMatrixParam(name.BuiltinIndex()).m_Data;
    // The unnamed count is not used, so a caller may get an array longer or shorter than it asked
    // for, though not below 16 values.
    const float* value = Chained<float>(
        [name](const TablePropertySheet& sheet) -> const float* {
            const std::vector<float>* values = FindIn(sheet.m_FloatArrays, name);
            return values != nullptr ? values->data() : nullptr;
        },
        source, builtin);
    return value != nullptr ? value : kZeros;
}

const TexturePropertyEntry* TablePropertySheet::LookupTexture(FastPropertyName name, int,
                                                              Tintwork::PropertySource& source) const
{
    const TexturePropertyEntry* builtin = nullptr;
    if (m_Chain.builtins != nullptr && name.IsBuiltinTexture() && name.BuiltinIndex() < kShaderTexCount)
        builtin = &m_Chain.builtins->GetTextureParam(name.BuiltinIndex());
    // Unlike the other lookups, this one returns null when the texture is nowhere in the chain, so
    // callers must check.
    return Chained<TexturePropertyEntry>(
        [name](const TablePropertySheet& sheet) { return FindIn(sheet.m_Textures, name); }, source, builtin);
}

const int32_t* TablePropertySheet::LookupBuffer(FastPropertyName name, Tintwork::PropertySource& source) const
{
    // Buffers have no builtin values, so the null goes straight on to the defaults.
    const int32_t* value = Chained<int32_t>(
        [name](const TablePropertySheet& sheet) { return FindIn(sheet.m_Buffers, name); }, source, nullptr);
    return value != nullptr ? value : &kZeroBuffer;
}
