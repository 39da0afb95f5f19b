// Program parameter layouts: adding, sorting and gathering.
#include "runtime/gfx/GpuProgramParamLayout.h"

#include "runtime/gfx/GpuProgramPatches.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/PropertyUsageCollector.h"
#include "runtime/gfx/TexturePropertyEntry.h"

#include <algorithm>
#include <cstring>

namespace
{
// Collects a program's parameters by property name, keeps a running total of their packed size,
// and writes their current values from a property sheet into one buffer. Adding a value marks the
// layout changed; the next lookup or gathering then sorts each value list by name and rebuilds one
// index across all of them. Sorting moves records, so packed offsets and record pointers hold only
// until the layout changes again. Names that the device binds per object go into built-in entries
// instead and take no room in the buffer.
const char kScaleParamName[] = "qorta_Scale";
// Matrix records always carry 16 floats: the byte size counted 68 for them.
const int kMatrixFloatCount = 16;
// The index keeps positions and constant-buffer numbers in 16 bits each.
const size_t kMaxIndexable = 0x8000;

// A gathered vector holds 4 floats and a matrix 4 x 4.
bool IsGatherableSize(int count) { return count >= 1 && count <= 4; }

bool ValueNameLess(const GpuProgramParamLayout::ValueParam& a, const GpuProgramParamLayout::ValueParam& b)
{
    return a.m_Name < b.m_Name;
}

bool IndexNameLess(const GpuProgramParamLayout::IndexEntry& a, const GpuProgramParamLayout::IndexEntry& b)
{
    return a.m_Name < b.m_Name;
}
} // namespace

GpuProgramParamLayout::GpuProgramParamLayout() = default;

// The number is the buffer's position: the first call returns 0, the next 1. Equal names are not
// merged, so each call makes a new buffer.
int GpuProgramParamLayout::AddConstantBuffer(const char* name, int size, int bindIndex)
{
    ConstantBuffer& buffer = m_ConstantBuffers.emplace_back();
    buffer.m_Name.AssignFromName(name);
    buffer.m_Size = size;
    buffer.m_BindIndex = bindIndex;
    return int(m_ConstantBuffers.size()) - 1;
}

void GpuProgramParamLayout::ClearConstantBuffers()
{
    // Nothing changes without buffers, so a sorted layout stays sorted.
    if (m_ConstantBuffers.empty())
        return;
    // The sizes must come off while the records still exist. A buffer with one vector and one 4 x
    // 4 matrix takes off 16 + 68 = 84 bytes.
    for (const ConstantBuffer& buffer : m_ConstantBuffers)
        for (const ValueParam& param : buffer.m_ValueParams)
            m_ValuesSize -= param.m_RowCount == 1 ? kVectorValueBytes : kMatrixValueBytes;
    m_ConstantBuffers.clear();
    // The index still holds entries for the dropped buffers; this makes the next use rebuild it
    // before any of them is followed.
    m_State = kChanged;
}

// Chooses the list a value goes to and reports the buffer's name for the built-in entries. On null
// the name is left unset, so callers must test the result first.
DynamicArray<GpuProgramParamLayout::ValueParam>* GpuProgramParamLayout::ValueListFor(int constantBuffer,
                                                                                      FastPropertyName* bufferName)
{
    if (constantBuffer < 0)
    {
        *bufferName = FastPropertyName();
        return &m_ValueParams;
    }
    // Numbers come from the program's reflection; one that names no buffer
    // has nowhere to go, nor has one that the index cannot hold.
    if (size_t(constantBuffer) >= m_ConstantBuffers.size() || size_t(constantBuffer) >= kMaxIndexable)
        return nullptr;
    *bufferName = m_ConstantBuffers[constantBuffer].m_Name;
    // Points into m_ConstantBuffers, so it must be used before another buffer is added or the
    // buffers are cleared.
    return &m_ConstantBuffers[constantBuffer].m_ValueParams;
}

// The bytes count only when Insert accepts the name, so a name it turns down adds nothing to the
// total.
void GpuProgramParamLayout::NoteUsage(FastPropertyName name, int bytes, PropertyUsageCollector* collector)
{
    if (collector == nullptr || name.IsBuiltin())
        return;
    if (collector->Insert(name))
        collector->AddBytes(bytes);
}

void GpuProgramParamLayout::AddVectorParam(int index, ShaderParamType type, int componentCount, const char* name,
                                           int constantBuffer, PropertyUsageCollector* collector)
{
    if (!IsGatherableSize(componentCount))
        return;
    FastPropertyName bufferName;
    DynamicArray<ValueParam>* list = ValueListFor(constantBuffer, &bufferName);
    if (list == nullptr)
        return;
    if (std::strcmp(name, kScaleParamName) == 0)
    {
        // A built-in value joins no list, so the size, the state and the index stay as they are.
        // If the name is added again, the later location wins.
        BuiltinShaderParamIndices::Entry& entry = m_BuiltinParams.entries[BuiltinShaderParamIndices::kScaleEntry];
        entry.shaderIndex = index;
        entry.rows = uint16_t(componentCount);
        entry.constantBuffer = bufferName.index;
        return;
    }
    // At 32768 values the last position is 32767, the largest an int16_t holds. Built-in names
    // returned above and are not held to this limit.
    if (list->size() >= kMaxIndexable)
        return;
    FastPropertyName propertyName(name);
    // The row count of 1 is what later sends this record down the vector branch of
    // GatherValueList.
    list->push_back(ValueParam{propertyName, index, 1, type, 1, uint8_t(componentCount)});
    m_ValuesSize += kVectorValueBytes;
    m_State = kChanged;
    NoteUsage(propertyName, kVectorValueBytes, collector);
}

void GpuProgramParamLayout::AddMatrixParam(int index, ShaderParamType type, const char* name, int rowCount,
                                           int colCount, int constantBuffer, PropertyUsageCollector* collector)
{
    if (!IsGatherableSize(rowCount) || !IsGatherableSize(colCount))
        return;
    FastPropertyName bufferName;
    DynamicArray<ValueParam>* list = ValueListFor(constantBuffer, &bufferName);
    if (list == nullptr)
        return;
    int perObject = 0;
    // On a match perObject is the index of the built-in entry to fill.
    if (FindBuiltinPerObjectMatrixParam(name, perObject))
    {
        BuiltinShaderParamIndices::Entry& entry = m_BuiltinParams.entries[perObject];
        entry.shaderIndex = index;
        entry.rows = uint16_t(rowCount);
        entry.columns = uint16_t(colCount);
        entry.constantBuffer = bufferName.index;
        return;
    }
    if (list->size() >= kMaxIndexable)
        return;
    FastPropertyName propertyName(name);
    list->push_back(ValueParam{propertyName, index, 1, type, uint8_t(rowCount), uint8_t(colCount)});
    // A 3 x 3 matrix takes the full 68 bytes too, because gathering copies 16 floats whatever its
    // dimensions.
    m_ValuesSize += kMatrixValueBytes;
    m_State = kChanged;
    NoteUsage(propertyName, kMatrixValueBytes, collector);
}

void GpuProgramParamLayout::AddTextureParam(int index, int samplerIndex, const char* name, int dimension,
                                            PropertyUsageCollector* collector)
{
    FastPropertyName propertyName(name);
    // Textures stay in the order added and are found by a linear search, so the 16-bit limits of
    // the index do not apply to them.
    m_TextureParams.push_back(TextureParam{propertyName, index, samplerIndex, dimension});
    m_ValuesSize += kTextureValueBytes;
    m_State = kChanged;
    NoteUsage(propertyName, kTextureValueBytes, collector);
}

void GpuProgramParamLayout::AddBufferParam(int index, const char* name, PropertyUsageCollector* collector)
{
    FastPropertyName propertyName(name);
    m_BufferParams.push_back(BufferParam{propertyName, index});
    // Buffers are gathered in the order added; the sorted index does not cover them.
    m_ValuesSize += kBufferValueBytes;
    NoteUsage(propertyName, kBufferValueBytes, collector);
}

void GpuProgramParamLayout::SortAndSeal()
{
    // An empty layout has nothing to sort and a sorted one is still valid, so repeated calls cost
    // only this test.
    if (m_State != kChanged)
        return;
    m_Index.clear();
    std::sort(m_ValueParams.begin(), m_ValueParams.end(), ValueNameLess);
    // Positions are taken after the list is sorted; taken before, they would point at the wrong
    // records.
    for (size_t i = 0; i < m_ValueParams.size(); ++i)
        m_Index.push_back(IndexEntry{m_ValueParams[i].m_Name, -1, int16_t(i)});
    for (size_t buffer = 0; buffer < m_ConstantBuffers.size(); ++buffer)
    {
        DynamicArray<ValueParam>& values = m_ConstantBuffers[buffer].m_ValueParams;
        std::sort(values.begin(), values.end(), ValueNameLess);
        for (size_t i = 0; i < values.size(); ++i)
            m_Index.push_back(IndexEntry{values[i].m_Name, int16_t(buffer), int16_t(i)});
    }
    // The entries so far are sorted only within each list. With b in the own list and a in buffer
    // 0 they read b, a; this sort makes them a, b, as the binary search in FindValueParam
    // requires.
    std::sort(m_Index.begin(), m_Index.end(), IndexNameLess);
    m_State = kSorted;
}

const GpuProgramParamLayout::TextureParam* GpuProgramParamLayout::FindTextureParam(FastPropertyName name,
                                                                                  int dimension) const
{
    // Name and dimension must both match, since one name may be present with several dimensions.
    for (const TextureParam& param : m_TextureParams)
        if (param.m_Name == name && param.m_Dimension == dimension)
            return &param;
    return nullptr;
}

// Not const, because it may have to sort first. If a name is in several lists, one of its records
// is returned, with no promise which.
const GpuProgramParamLayout::ValueParam* GpuProgramParamLayout::FindValueParam(FastPropertyName name,
                                                                              int* constantBuffer)
{
    EnsureSorted();
    // The comparison reads only the name, so the two zeros have no effect.
    const IndexEntry key{name, 0, 0};
    const IndexEntry* found = std::lower_bound(m_Index.begin(), m_Index.end(), key, IndexNameLess);
    // The search stops at the first entry not less than the name, which may be a different name,
    // hence the second test.
    if (found == m_Index.end() || found->m_Name != name)
        return nullptr;
    if (constantBuffer != nullptr)
        *constantBuffer = found->m_ConstantBuffer;
    if (found->m_ConstantBuffer < 0)
        return &m_ValueParams[found->m_Position];
    return &m_ConstantBuffers[found->m_ConstantBuffer].m_ValueParams[found->m_Position];
}

namespace
{
// Writes one list's records back to back and returns the position after the last, where the next
// list continues. The parameter's declared type plays no part: values are copied as the sheet
// holds them.
uint8_t* GatherValueList(const DynamicArray<GpuProgramParamLayout::ValueParam>& values,
                         const Tintwork::PropertySheet& sheet, uint8_t* out, const uint8_t* bufferStart,
                         GpuProgramPatchSet* patches)
{
    for (const GpuProgramParamLayout::ValueParam& param : values)
    {
        Tintwork::PropertySource source = Tintwork::kPropertySourceNotSet;
        if (param.m_RowCount == 1 && param.m_ArraySize == 1)
        {
            if (param.m_ColCount == 1)
            {
                const float* value = sheet.LookupFloat(param.m_Name, source);
                // A single float still fills a 16-byte slot; the zeros keep old buffer contents
                // out of the other 12 bytes.
                const float padded[4] = {*value, 0.0f, 0.0f, 0.0f};
                if (patches != nullptr)
                    KeepGpuProgramValuePatch(patches->floats, param.m_Name, source, value, out, bufferStart);
                std::memcpy(out, padded, sizeof(padded));
            }
            else
            {
                const Vector4f* value = sheet.LookupVector(param.m_Name, source);
                if (patches != nullptr)
                    KeepGpuProgramValuePatch(patches->vectors, param.m_Name, source, value, out, bufferStart);
                // Copies all four floats even for 2 or 3 components, so every vector slot has the
                // same size.
                std::memcpy(out, value, sizeof(Vector4f));
            }
            out += GpuProgramParamLayout::kVectorValueBytes;
            continue;
        }
        const float* values = sheet.LookupFloatArray(param.m_Name, kMatrixFloatCount, source);
        if (patches != nullptr)
            KeepGpuProgramValuePatch(patches->matrices, param.m_Name, source, values, out, bufferStart);
        // The count goes into the first 4 bytes and the floats into the 64 after it. Using memcpy
        // puts no alignment demand on the output position.
        const int32_t count = kMatrixFloatCount;
        std::memcpy(out, &count, sizeof(count));
        std::memcpy(out + sizeof(count), values, sizeof(float) * kMatrixFloatCount);
        out += GpuProgramParamLayout::kMatrixValueBytes;
    }
    return out;
}
} // namespace

// The destination needs room for GetValuesSize() bytes. Two vectors, a 4 x 4 matrix, a texture and
// a buffer start at 0, 16, 32, 100 and 180, and the end is 184.
uint8_t* GpuProgramParamLayout::GatherValues(const Tintwork::PropertySheet& sheet, uint8_t* destination,
                                             const uint8_t* bufferStart, GpuProgramPatchSet* patches,
                                             bool* missingPatch)
{
    // Sorting must come before the first list is walked, because the packed order is the sorted
    // order.
    EnsureSorted();
    uint8_t* out = GatherValueList(m_ValueParams, sheet, destination, bufferStart, patches);
    for (const ConstantBuffer& buffer : m_ConstantBuffers)
        out = GatherValueList(buffer.m_ValueParams, sheet, out, bufferStart, patches);

    for (const TextureParam& param : m_TextureParams)
    {
        // The call stands first in the condition so that it runs even when missingPatch is null.
        // The flag is only ever set here, so the caller must clear it beforehand.
        if (!RecordTexturePatch(patches, param.m_Name, FastPropertyName(), param.m_Dimension, param.m_Index, out,
                                bufferStart, sheet) &&
            missingPatch != nullptr)
            *missingPatch = true;
        // The position moves on even when the patch failed, which keeps every later value at its
        // expected offset.
        out += kTextureValueBytes;
    }

    for (const BufferParam& param : m_BufferParams)
    {
        Tintwork::PropertySource source = Tintwork::kPropertySourceNotSet;
        const int32_t* value = sheet.LookupBuffer(param.m_Name, source);
        if (patches != nullptr)
            KeepGpuProgramValuePatch(patches->buffers, param.m_Name, source, value, out, bufferStart);
        std::memcpy(out, value, sizeof(int32_t));
        out += kBufferValueBytes;
    }
    return out;
}
