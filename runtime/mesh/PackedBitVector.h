// Bit-packed arrays: floats quantised over their range, unsigned integers of
// just enough bits, and unit quaternions in 32 bits. Items follow each other
// from bit 0 of byte 0 upwards, lower bits of an item first.
#pragma once

#include "runtime/core/math/Quaternionf.h"
#include "runtime/scene/transfer/TransferPasses.h"

#include <cstdint>
#include <vector>

// Reads and writes runs of bits in a byte string.
class BitStreamCursor
{
public:
    explicit BitStreamCursor(size_t startBit = 0) : m_Bit(startBit) {}
    // Values wider than bitSize are cut to their low bits.
    void Write(std::vector<uint8_t>& data, uint32_t value, int bitSize);
    // Bits past the end of the data read as 0.
    uint32_t Read(const std::vector<uint8_t>& data, int bitSize);

private:
    size_t m_Bit;
};

struct PackedFloatVector
{
    uint32_t m_NumItems = 0;
    float m_Range = 0.0f;
    float m_Start = 0.0f;
    uint8_t m_BitSize = 0;
    std::vector<uint8_t> m_Data;

    void Clear() { *this = PackedFloatVector(); }
    // Bit size at most 32 and enough bytes for every item.
    bool IsConsistent() const;

    static const char* GetTypeString() { return "PackedBitVector"; }
    static constexpr size_t kMinStoredSize = 20;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Range, "m_Range");
        transfer.Transfer(m_Start, "m_Start");
        transfer.Transfer(m_Data, "m_Data");
        transfer.AlignTo4();
        transfer.Transfer(m_BitSize, "m_BitSize");
        transfer.AlignTo4();
    }
};

struct PackedIntVector
{
    uint32_t m_NumItems = 0;
    uint8_t m_BitSize = 0;
    std::vector<uint8_t> m_Data;

    void Clear() { *this = PackedIntVector(); }
    bool IsConsistent() const;

    static const char* GetTypeString() { return "PackedBitVector"; }
    static constexpr size_t kMinStoredSize = 12;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Data, "m_Data");
        transfer.AlignTo4();
        transfer.Transfer(m_BitSize, "m_BitSize");
        transfer.AlignTo4();
    }
};

// Every item takes 32 bits: no stored bit size.
struct PackedQuatVector
{
    uint32_t m_NumItems = 0;
    std::vector<uint8_t> m_Data;

    void Clear() { *this = PackedQuatVector(); }
    bool IsConsistent() const { return (uint64_t)m_NumItems * 4 <= m_Data.size(); }

    static const char* GetTypeString() { return "PackedBitVector"; }
    static constexpr size_t kMinStoredSize = 8;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Data, "m_Data");
        transfer.AlignTo4();
        transfer.AlignTo4();
    }
};

// count elements of valuesPerElement floats each, elementStride bytes apart.
void PackFloats(PackedFloatVector& vector, const float* values, int valuesPerElement, int elementStride, int count,
                int bitSize, bool adjustToRange);
// elementCount -1 unpacks every item. Writes nothing past the stored items.
void UnpackFloats(const PackedFloatVector& vector, float* destination, int valuesPerElement, int destinationStride,
                  int firstValue = 0, int elementCount = -1);

void PackInts(PackedIntVector& vector, const uint32_t* values, int count);
void PackInts(PackedIntVector& vector, const uint16_t* values, int count);
// Writes m_NumItems values.
void UnpackInts(const PackedIntVector& vector, uint32_t* destination);
void UnpackInts(const PackedIntVector& vector, uint16_t* destination);

void PackQuaternions(PackedQuatVector& vector, const Quaternionf* quaternions, int count);
void UnpackQuaternions(const PackedQuatVector& vector, Quaternionf* destination);

// The number of bits of the largest value (0 for 0).
int BitLengthOf(uint32_t value);
