// One stored field's bytes through the binary write and read passes, as the
// stored-form tests and the fuzz targets of the runtime's records use them.
#pragma once

#include "runtime/core/memory/DynamicArray.h"
#include "runtime/scene/transfer/BinaryReadTransfer.h"
#include "runtime/scene/transfer/BinaryWriteTransfer.h"
#include "runtime/transfer/MemoryCacheReader.h"
#include "runtime/transfer/MemoryCacheWriter.h"

#include <string>

namespace storedfield
{
template<class T>
std::string Write(T& value)
{
    DynamicArray<UInt8> data(kMemTempAlloc);
    {
        MemoryCacheWriter writer(data);
        BinaryWriteTransfer transfer(0, -2, 0);
        transfer.GetCursor().Begin(writer);
        transfer.Transfer(value, "data");
        transfer.GetCursor().Finish();
    }
    return std::string(reinterpret_cast<const char*>(data.data()), data.size());
}

template<class T>
void Read(const std::string& bytes, T& value)
{
    DynamicArray<UInt8> data(kMemTempAlloc);
    data.assign(bytes.begin(), bytes.end());
    MemoryCacheReader reader(data);
    BinaryReadTransfer transfer(0);
    transfer.GetCursor().Begin(reader, 0, data.size());
    transfer.Transfer(value, "data");
    transfer.GetCursor().EndReading();
}

// Bytes from the hex text the stored-form oracles print.
inline std::string FromHex(const std::string& hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += (char)std::stoi(hex.substr(i, 2), nullptr, 16);
    return bytes;
}
} // namespace storedfield
