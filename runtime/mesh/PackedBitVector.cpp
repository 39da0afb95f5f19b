// Packing and unpacking of the three bit-vector kinds.
#include "runtime/mesh/PackedBitVector.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Packs arrays of floats, unsigned integers and unit quaternions into tight bit strings and
// unpacks them. Each packing function settles the item count and bit size, fills the byte array
// with zeros and then writes the items through one BitStreamCursor, which ORs its bits in and so
// depends on that zero fill. Nothing in the data marks where an item starts, so the unpacking
// functions must read the same sizes in the same order.
inline uint32_t LowMask(int bits) { return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u; }

// Rounds up to whole bytes: 5 items of 9 bits are 45 bits, so 6 bytes. The product is taken in
// size_t because it can exceed 32 bits.
size_t PackedByteCount(uint32_t items, int bits) { return ((size_t)items * (size_t)bits + 7) / 8; }

// The largest value sets the bit size of all items: with 300 as the largest, each takes 9 bits. If
// all values are 0, no bytes are stored and unpacking yields the zeros from m_NumItems alone.
template<class T>
void PackIntsOf(PackedIntVector& vector, const T* values, int count)
{
    uint32_t largest = 0;
    for (int i = 0; i < count; ++i)
        largest = std::max<uint32_t>(largest, values[i]);
    vector.m_NumItems = (uint32_t)std::max(count, 0);
    vector.m_BitSize = (uint8_t)BitLengthOf(largest);
    vector.m_Data.assign(PackedByteCount(vector.m_NumItems, vector.m_BitSize), 0);
    BitStreamCursor cursor;
    for (int i = 0; i < count; ++i)
        cursor.Write(vector.m_Data, values[i], vector.m_BitSize);
}

template<class T>
void UnpackIntsOf(const PackedIntVector& vector, T* destination)
{
    BitStreamCursor cursor;
    int bits = std::min<int>(vector.m_BitSize, 32);
    for (uint32_t i = 0; i < vector.m_NumItems; ++i)
        destination[i] = (T)cursor.Read(vector.m_Data, bits);
}
} // namespace

int BitLengthOf(uint32_t value)
{
    int bits = 0;
    while (value != 0)
    {
        ++bits;
        value >>= 1;
    }
    return bits;
}

// Fills the current byte upwards, then goes on in the next. A 10-bit value at bit 6 puts its 2 low
// bits into the top of byte 0 and the other 8 into byte 1. Bytes past the end are skipped, but the
// position still advances.
void BitStreamCursor::Write(std::vector<uint8_t>& data, uint32_t value, int bitSize)
{
    value &= LowMask(bitSize);
    for (int written = 0; written < bitSize;)
    {
        size_t byte = m_Bit >> 3;
        int bitInByte = (int)(m_Bit & 7);
        int take = std::min(8 - bitInByte, bitSize - written);
        if (byte < data.size())
            data[byte] |= (uint8_t)(((value >> written) & LowMask(take)) << bitInByte);
        written += take;
        m_Bit += (size_t)take;
    }
}

uint32_t BitStreamCursor::Read(const std::vector<uint8_t>& data, int bitSize)
{
    uint32_t value = 0;
    for (int read = 0; read < bitSize;)
    {
        size_t byte = m_Bit >> 3;
        int bitInByte = (int)(m_Bit & 7);
        int take = std::min(8 - bitInByte, bitSize - read);
        uint32_t bits = byte < data.size() ? ((uint32_t)data[byte] >> bitInByte) & LowMask(take) : 0;
        value |= bits << read;
        read += take;
        m_Bit += (size_t)take;
    }
    return value;
}

bool PackedFloatVector::IsConsistent() const
{
    return m_BitSize <= 32 && m_Data.size() >= PackedByteCount(m_NumItems, m_BitSize);
}

bool PackedIntVector::IsConsistent() const
{
    return m_BitSize <= 32 && m_Data.size() >= PackedByteCount(m_NumItems, m_BitSize);
}

// The first pass finds the range, the second maps each value to a whole number from 0 (the
// minimum) to 2^bits - 1 (the maximum). All components share one range, so a single outlier
// coarsens every item.
void PackFloats(PackedFloatVector& vector, const float* values, int valuesPerElement, int elementStride, int count,
                int bitSize, bool adjustToRange)
{
    float minimum = std::numeric_limits<float>::infinity();
    float maximum = -std::numeric_limits<float>::infinity();
    for (int e = 0; e < count; ++e)
    {
        const float* element = (const float*)((const uint8_t*)values + (size_t)e * elementStride);
        for (int k = 0; k < valuesPerElement; ++k)
        {
            // A NaN is never the minimum or the maximum.
            if (element[k] < minimum)
                minimum = element[k];
            if (element[k] > maximum)
                maximum = element[k];
        }
    }
    vector.m_Range = maximum - minimum;
    vector.m_Start = minimum;
    vector.m_NumItems = (uint32_t)(std::max(count, 0) * valuesPerElement);
    // Keeps the step size roughly the same whatever the range: 8 bits asked for and a range of 10
    // give 8 + 4 = 12 bits, a range of 0.25 gives 6. A range of 0 is left out because its
    // logarithm is minus infinity.
    if (adjustToRange && vector.m_Range != 0.0f && std::isfinite(vector.m_Range))
        bitSize += (int)std::ceil(std::log2(vector.m_Range));
    // A small range can bring the sum below 0; at 0 bits no data is stored and every item unpacks
    // as m_Start.
    bitSize = std::clamp(bitSize, 0, 32);
    vector.m_BitSize = (uint8_t)bitSize;
    vector.m_Data.assign(PackedByteCount(vector.m_NumItems, bitSize), 0);
    if (bitSize == 0)
        return;

    const float scale = 1.0f / vector.m_Range;
    const float maxValue = (float)LowMask(bitSize);
    BitStreamCursor cursor;
    for (int e = 0; e < count; ++e)
    {
        const float* element = (const float*)((const uint8_t*)values + (size_t)e * elementStride);
        for (int k = 0; k < valuesPerElement; ++k)
        {
            float t = (element[k] - vector.m_Start) * scale;
            uint32_t q = 0;
            if (t == t) // a NaN (a range of 0) gives 0
            {
                t = std::clamp(t, 0.0f, 1.0f);
                // The conversion below truncates: 1.0 in a range of 0 to 2 with 8 bits scales to
                // 127.5, is stored as 127 and unpacks as about 0.996.
                float scaled = t * maxValue;
                // 2^32 - 1 rounds up to 2^32 in single precision.
                q = scaled >= 4294967295.0f ? 0xFFFFFFFFu : (uint32_t)scaled;
            }
            cursor.Write(vector.m_Data, q, bitSize);
        }
    }
}

void UnpackFloats(const PackedFloatVector& vector, float* destination, int valuesPerElement, int destinationStride,
                  int firstValue, int elementCount)
{
    if (valuesPerElement <= 0 || firstValue < 0)
        return;
    int bits = std::min<int>(vector.m_BitSize, 32);
    // firstValue counts floats, not elements, and a partial element at the end is dropped: 10
    // items read from item 3 with 3 per element leave 7, so 2 elements.
    uint32_t available = vector.m_NumItems > (uint32_t)firstValue ? vector.m_NumItems - (uint32_t)firstValue : 0;
    uint32_t elements = available / (uint32_t)valuesPerElement;
    if (elementCount >= 0)
        elements = std::min(elements, (uint32_t)elementCount);
    // Dividing by scale * maxValue undoes the packing. With a range of 0 the scale is infinite,
    // the quotient is 0 and the item is m_Start.
    const float scale = 1.0f / vector.m_Range;
    const float maxValue = (float)LowMask(bits);
    BitStreamCursor cursor((size_t)firstValue * (size_t)bits);
    uint8_t* out = (uint8_t*)destination;
    for (uint32_t e = 0; e < elements; ++e, out += destinationStride)
    {
        float* element = (float*)out;
        for (int k = 0; k < valuesPerElement; ++k)
        {
            uint32_t q = cursor.Read(vector.m_Data, bits);
            // No bits: every item is the start.
            element[k] = bits == 0 ? vector.m_Start : (float)q / (scale * maxValue) + vector.m_Start;
        }
    }
}

void PackInts(PackedIntVector& vector, const uint32_t* values, int count) { PackIntsOf(vector, values, count); }
void PackInts(PackedIntVector& vector, const uint16_t* values, int count) { PackIntsOf(vector, values, count); }
void UnpackInts(const PackedIntVector& vector, uint32_t* destination) { UnpackIntsOf(vector, destination); }
void UnpackInts(const PackedIntVector& vector, uint16_t* destination) { UnpackIntsOf(vector, destination); }

// Drops the component of largest magnitude, which the unit length gives back. A 3-bit header holds
// its index (0 to 3), plus 4 if it is negative; the others take 9 + 10 + 10 bits, which makes 32.
// For (0, 0, 0, 1) the header is 3.
void PackQuaternions(PackedQuatVector& vector, const Quaternionf* quaternions, int count)
{
    vector.m_NumItems = (uint32_t)std::max(count, 0);
    vector.m_Data.assign((size_t)vector.m_NumItems * 4, 0);
    BitStreamCursor cursor;
    for (int i = 0; i < count; ++i)
    {
        const float components[4] = { quaternions[i].x, quaternions[i].y, quaternions[i].z, quaternions[i].w };
        int largest = 0;
        for (int k = 1; k < 4; ++k)
            if (std::fabs(components[k]) > std::fabs(components[largest]))
                largest = k;
        uint32_t header = (uint32_t)largest + (components[largest] < 0.0f ? 4u : 0u);
        cursor.Write(vector.m_Data, header, 3);
        for (int k = 0; k < 4; ++k)
        {
            if (k == largest)
                continue;
            // The component after the dropped one, wrapping from w to x, gets 9 bits.
            // UnpackQuaternions has to repeat this test and the loop order, or the later fields
            // would be read from the wrong bits.
            int bits = k == (largest + 1) % 4 ? 9 : 10;
            float t = std::clamp((components[k] + 1.0f) * 0.5f, 0.0f, 1.0f);
            cursor.Write(vector.m_Data, (uint32_t)(t * (float)LowMask(bits)), bits);
        }
    }
}

void UnpackQuaternions(const PackedQuatVector& vector, Quaternionf* destination)
{
    BitStreamCursor cursor;
    for (uint32_t i = 0; i < vector.m_NumItems; ++i)
    {
        uint32_t header = cursor.Read(vector.m_Data, 3);
        int largest = (int)(header & 3u);
        float components[4] = {};
        float sum = 0.0f;
        for (int k = 0; k < 4; ++k)
        {
            if (k == largest)
                continue;
            int bits = k == (largest + 1) % 4 ? 9 : 10;
            uint32_t raw = cursor.Read(vector.m_Data, bits);
            components[k] = (float)((double)raw / ((double)LowMask(bits) * 0.5) - 1.0);
            sum += components[k] * components[k];
        }
        // Stored bits outside a unit quaternion can sum above 1: the dropped
        // component is then 0 rather than NaN.
        float rest = std::max(1.0f - sum, 0.0f);
        components[largest] = std::sqrt(rest);
        if ((header & 4u) != 0)
            components[largest] = -components[largest];
        destination[i] = Quaternionf(components[0], components[1], components[2], components[3]);
    }
}
