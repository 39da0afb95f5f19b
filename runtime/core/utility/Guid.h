// 128-bit identifiers as four 32-bit words, and their 32-digit text form.
#pragma once

#include "runtime/core/memory/StlAllocator.h"

#include <cstdint>

struct QortaGUID
{
    uint32_t data[4] = { 0, 0, 0, 0 };

    bool operator==(const QortaGUID& other) const
    {
        return data[0] == other.data[0] && data[1] == other.data[1] && data[2] == other.data[2] && data[3] == other.data[3];
    }
};

// 32 lower-case hex digits: per word, its nibbles from the least to the most significant.
EngineString GuidToString(const QortaGUID& guid);
// A new GUID from the system's UUID generator, its bytes copied into the words in memory order.
QortaGUID CreateGuid();
