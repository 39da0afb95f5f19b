// Property blocks: appending, setting by shape, searching and colour-space
// conversion of colours.
#include "runtime/shaders/MaterialPropertyBlock.h"

#include "runtime/core/log/Log.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/shaders/Material.h"

#include <cstring>

namespace
{
// Asked afresh on every call. Words already stored are not converted again when the active colour
// space changes.
bool BlockUsesLinearSpace() { return ActiveColorSpaceOrNone() == 1; }

// Colours go into the block already in the space the project renders in. Alpha is passed through
// unconverted in both cases.
ColorRGBAf ToActiveColorSpace(const ColorRGBAf& color)
{
    if (!BlockUsesLinearSpace())
        return color;
    return ColorRGBAf(Qorta::GammaToLinearSpace(color.r), Qorta::GammaToLinearSpace(color.g),
                      Qorta::GammaToLinearSpace(color.b), color.a);
}
} // namespace

// The caller's memory must outlive the block. Both arrays have to belong together, because each
// entry's offset counts words from the start of the value array.
MaterialPropertyBlock::MaterialPropertyBlock(Entry* entries, size_t entryCount, uint32_t* values, size_t valueCount)
{
    m_Entries.assign_external(entries, entryCount);
    m_Values.assign_external(values, valueCount);
}

MaterialPropertyBlock::MaterialPropertyBlock(const MaterialPropertyBlock& other)
{
    // Offsets are relative to the start of the value array, not pointers, so the copied entries
    // need no adjusting.
    m_Entries.assign(other.m_Entries.begin(), other.m_Entries.end());
    m_Values.assign(other.m_Values.begin(), other.m_Values.end());
}

MaterialPropertyBlock& MaterialPropertyBlock::operator=(const MaterialPropertyBlock& other)
{
    // Assigning from its own range would read elements while they are being replaced.
    if (this != &other)
    {
        m_Entries.assign(other.m_Entries.begin(), other.m_Entries.end());
        m_Values.assign(other.m_Values.begin(), other.m_Values.end());
    }
    return *this;
}

void MaterialPropertyBlock::AppendEntry(const Entry& entry) { m_Entries.push_back(entry); }

// An entry of no elements (array size 0 or less) holds no words: searches
// pass over it.
void MaterialPropertyBlock::AddValues(FastPropertyName name, const void* words, int rows, int columns, int arraySize)
{
    // A 4 by 4 matrix array of size 3 gives 16 words per element and a count of 48.
    const uint16_t elementWords = uint16_t(rows * columns);
    const size_t count = size_t(elementWords) * size_t(arraySize > 0 ? arraySize : 0);
    Entry entry{};
    entry.name = name.index;
    entry.rowCount = uint8_t(rows);
    entry.colCount = uint8_t(columns);
    entry.arraySize = arraySize;
    // Taken before the value array grows, so it names the first new word. With 5 words already
    // stored, a single matrix gets offset 5 and fills words 5 to 20.
    entry.offset = int32_t(m_Values.size());
    AppendEntry(entry);
    const size_t start = m_Values.size();
    m_Values.reserve(start + count);
    m_Values.resize(start + count);
    // With null words the entry and its room are still added, but nothing is copied in. The words
    // must not lie in this block's own value array, since growing it may have moved them.
    if (count != 0 && words != nullptr)
        std::memcpy(m_Values.data() + start, words, count * sizeof(uint32_t));
}

void MaterialPropertyBlock::AddColor(FastPropertyName name, const ColorRGBAf& color)
{
    const ColorRGBAf value = ToActiveColorSpace(color);
    // Stored as one row of four, the shape of a plain vector, which is why GetColor can read it
    // through FindVector.
    AddValues(name, value.GetPtr(), 1, 4, 1);
}

void MaterialPropertyBlock::AddTexture(FastPropertyName name, int dimension, int textureID)
{
    AddValues(name, &textureID, 1, 1, 1);
    // AddValues has just appended the entry, so it is the last one. The ID has the 1 by 1 shape of
    // a float and only a non-zero texDim marks it as a texture; the dimension has to fit in 8
    // bits.
    m_Entries[m_Entries.size() - 1].texDim = uint8_t(dimension);
}

// The result points into the entry array and holds only until the next append. The shape is not
// checked here, so an entry of no elements is returned too.
MaterialPropertyBlock::Entry* MaterialPropertyBlock::FindEntry(FastPropertyName name)
{
    for (Entry& entry : m_Entries)
        if (entry.name == name.index)
            return &entry;
    return nullptr;
}

// The found flag separates the two null results. Setters append only when it is false, so a name
// stored in another shape is left alone and gains no second entry.
MaterialPropertyBlock::Entry* MaterialPropertyBlock::FindShaped(FastPropertyName name, int rows, int columns,
                                                                bool& found)
{
    Entry* entry = FindEntry(name);
    found = entry != nullptr;
    if (entry == nullptr)
        return nullptr;
    // Arrays are refused as well: SetVector on a name holding three vectors, 1 by 4 with array
    // size 3, ends here.
    if (entry->rowCount != rows || entry->colCount != columns || entry->arraySize != 1)
    {
        LogString(kLogModeError, "The material property is different from already stored property.");
        return nullptr;
    }
    return entry;
}

void MaterialPropertyBlock::SetVector(FastPropertyName name, const float value[4])
{
    bool found = false;
    // Overwriting in place keeps the entry and its offset, so setting the same name every frame
    // does not grow the block.
    if (Entry* entry = FindShaped(name, 1, 4, found))
        std::memcpy(m_Values.data() + entry->offset, value, 4 * sizeof(float));
    else if (!found)
        AddValues(name, value, 1, 4, 1);
}

void MaterialPropertyBlock::SetColor(FastPropertyName name, const ColorRGBAf& color)
{
    // Converted here because SetVector stores the floats as they come.
    const ColorRGBAf value = ToActiveColorSpace(color);
    SetVector(name, value.GetPtr());
}

void MaterialPropertyBlock::SetMatrix(FastPropertyName name, const float matrix[16])
{
    bool found = false;
    if (Entry* entry = FindShaped(name, 4, 4, found))
        std::memcpy(m_Values.data() + entry->offset, matrix, 16 * sizeof(float));
    else if (!found)
        AddValues(name, matrix, 4, 4, 1);
}

void MaterialPropertyBlock::SetTexture(FastPropertyName name, int dimension, int textureID)
{
    bool found = false;
    if (Entry* entry = FindShaped(name, 1, 1, found))
    {
        std::memcpy(m_Values.data() + entry->offset, &textureID, sizeof(uint32_t));
        // The new texture may have another dimension than the one it replaces, so this is
        // rewritten along with the ID.
        entry->texDim = uint8_t(dimension);
    }
    else if (!found)
        AddTexture(name, dimension, textureID);
}

void MaterialPropertyBlock::SetComponent(FastPropertyName name, float value, int columns, int component)
{
    // The upper limit of 4 matches the scratch array below, and a component outside the columns
    // would land in a neighbouring entry's words.
    if (columns < 1 || columns > 4 || component < 0 || component >= columns)
        return;
    bool found = false;
    if (Entry* entry = FindShaped(name, 1, columns, found))
        std::memcpy(m_Values.data() + entry->offset + component, &value, sizeof(float));
    else if (!found)
    {
        // Components not given start at zero: setting component 2 of 4 to 0.5 on a new name stores
        // 0, 0, 0.5, 0.
        float words[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        words[component] = value;
        AddValues(name, words, 1, columns, 1);
    }
}

void MaterialPropertyBlock::SetColorComponent(FastPropertyName name, float value, int columns, int component)
{
    if (BlockUsesLinearSpace())
        value = Qorta::GammaToLinearSpace(value);
    SetComponent(name, value, columns, component);
}

// Unlike FindEntry, this goes on past entries of another shape: with a float and then a vector
// under one name, FindVector returns the vector. For an array the result points at its first
// element. The pointer holds only until the value array next changes.
const float* MaterialPropertyBlock::Find(FastPropertyName name, int rows, int columns) const
{
    for (const Entry& entry : m_Entries)
        if (entry.name == name.index && entry.rowCount == rows && entry.colCount == columns && entry.arraySize > 0)
            return reinterpret_cast<const float*>(m_Values.data() + entry.offset);
    return nullptr;
}

// Undoes the conversion made when the colour was stored, so callers get back what they set, within
// float precision. The output is left untouched when the name has no 1 by 4 entry.
bool MaterialPropertyBlock::GetColor(FastPropertyName name, ColorRGBAf& color) const
{
    const float* value = FindVector(name);
    if (value == nullptr)
        return false;
    color = ColorRGBAf(value[0], value[1], value[2], value[3]);
    if (BlockUsesLinearSpace())
        color = ColorRGBAf(Qorta::LinearToGammaSpace(color.r), Qorta::LinearToGammaSpace(color.g),
                           Qorta::LinearToGammaSpace(color.b), color.a);
    return true;
}

int MaterialPropertyBlock::GetTexture(FastPropertyName name) const
{
    // The texDim test passes over floats of the same name, which share the 1 by 1 shape.
    for (const Entry& entry : m_Entries)
        if (entry.name == name.index && entry.texDim != 0 && entry.arraySize > 0)
            return int(m_Values[size_t(entry.offset)]);
    // A stored ID of 0 gives the same result, so callers cannot tell it from a missing texture.
    return 0;
}

void MaterialPropertyBlock::Clear()
{
    // A view has nothing to keep; an owning block keeps its storage.
    m_Entries.clear();
    // Emptied together with the entries, whose offsets would otherwise point past the end.
    m_Values.clear();
}
