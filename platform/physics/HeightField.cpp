// Height fields: the kit's copy of the samples and material table.
#include "platform/physics/PhysicsKit.h"

#include <algorithm>
#include <cstring>

namespace qphys
{
// Copies caller samples into split height and material arrays, keeps their range and a revision
// count current, and ties a field's lifetime to the SDK list and its shapes. Creation runs through
// reload, which checks the descriptor before it changes anything; replaceSamples overwrites a
// rectangle of an existing grid. Both unpack through store and finish with updateRange. Release
// takes the field off the SDK's list, at once or with deletion left to the last shape.
bool HeightFieldDesc::valid() const
{
    return nbRows >= 2 && nbColumns >= 2 && format == 1 && sampleStride >= 4 && samples != nullptr &&
           (uint64_t)nbRows * nbColumns <= (1u << 28);
}

// Splits one packed sample: 0x8502FFF6 gives height -10 (0xFFF6 as signed), then material bytes 2
// and 5. The masks drop bits 23 and 31.
void HeightField::store(size_t index, uint32_t sample)
{
    m_heights[index] = (int16_t)(sample & 0xFFFFu);
    m_materials[index * 2] = (uint8_t)((sample >> 16) & 0x7Fu);
    m_materials[index * 2 + 1] = (uint8_t)((sample >> 24) & 0x7Fu);
}

void HeightField::updateRange()
{
    // Scans the whole grid, since an overwritten sample may have been the old extreme.
    const auto range = std::minmax_element(m_heights.begin(), m_heights.end());
    m_minHeight = range.first != m_heights.end() ? *range.first : 0;
    m_maxHeight = range.second != m_heights.end() ? *range.second : 0;
    ++m_revision;
}

bool HeightField::reload(const HeightFieldDesc& desc)
{
    if (!desc.valid())
        return false;
    m_rows = desc.nbRows;
    m_columns = desc.nbColumns;
    const size_t count = (size_t)m_rows * m_columns;
    m_heights.assign(count, 0);
    m_materials.assign(count * 2, 0);
    const uint8_t* bytes = static_cast<const uint8_t*>(desc.samples);
    for (uint32_t row = 0; row < m_rows; ++row)
        for (uint32_t column = 0; column < m_columns; ++column)
        {
            uint32_t sample;
            memcpy(&sample, bytes + ((size_t)row * m_columns + column) * desc.sampleStride, 4);
            store(index(row, column), sample);
        }
    updateRange();
    // The heights may have moved and the grid changed size under the shapes.
    for (Shape* shape : m_shapes)
        shape->rebuildGeometry();
    return true;
}

bool HeightField::replaceSamples(uint32_t row0, uint32_t column0, uint32_t rows, uint32_t columns,
                                uint32_t strideBytes, const uint32_t* samples)
{
    // Each start is checked before its subtraction, so the unsigned difference cannot wrap: with
    // 10 rows and row0 8, at most 2 rows pass.
    if (samples == nullptr || rows == 0 || columns == 0 || row0 >= m_rows || column0 >= m_columns ||
        rows > m_rows - row0 || columns > m_columns - column0 || strideBytes < columns * 4)
        return false;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(samples);
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < columns; ++c)
        {
            uint32_t sample;
            memcpy(&sample, bytes + (size_t)r * strideBytes + (size_t)c * 4, 4);
            store(index(row0 + r, column0 + c), sample);
        }
    updateRange();
    return true;
}

HeightField* Sdk::createHeightField(const HeightFieldDesc& desc)
{
    HeightField* field = new HeightField();
    if (!field->reload(desc))
    {
        delete field;
        report(kErrorInvalidParameter, "createHeightField: invalid descriptor", __FILE__, __LINE__);
        return nullptr;
    }
    field->m_sdk = this;
    m_heightFields.push_back(field);
    return field;
}

void HeightField::release()
{
    // m_sdk is null once the SDK has handed the field over to its shapes, so a second release does
    // nothing.
    if (m_sdk != nullptr)
        m_sdk->releaseHeightField(*this);
}

void Sdk::releaseHeightField(HeightField& field)
{
    if (field.m_shapes.empty() || std::find(m_heightFields.begin(), m_heightFields.end(), &field) == m_heightFields.end())
    {
        releaseListed(m_heightFields, field, "releaseHeightField: not a height field of this SDK");
        return;
    }
    // Shapes still read it: no new shape may name it, and the last shape
    // to go deletes it.
    m_heightFields.erase(std::find(m_heightFields.begin(), m_heightFields.end(), &field));
    field.m_sdk = nullptr;
    field.m_released = true;
}
} // namespace qphys
