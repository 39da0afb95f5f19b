// The short fixed names of the inputs and outputs of the runtime's
// evaluation steps, identified by the CRC-32 of the name (the hash that
// identifies parameters and values elsewhere).
#pragma once

#include <cstdint>

namespace tavrine
{
constexpr int kPlugNameCount = 103;

struct PlugNameEntry
{
    uint32_t hash;
    const char* name;
};

struct PlugNameTable
{
    PlugNameEntry entries[kPlugNameCount];
};

const PlugNameTable& InitPlugNameHashes();
// index is 0 to 102 (not checked).
uint32_t PlugNameHash(int index);
} // namespace tavrine
