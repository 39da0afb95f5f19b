// Where a program reads the per-object matrices and the "qorta_Scale" vector:
// one entry per built-in, in the per-object table's order, then the scale.
// Program layouts fill one such table each; the device keeps one per shader
// stage, all pointing at an unbound table until a program is bound.
#pragma once

#include "runtime/gfx/BuiltinShaderParamNames.h"

#include <cstdint>

struct BuiltinShaderParamIndices
{
    static constexpr int kScaleEntry = kShaderInstanceMatCount; // 15
    static constexpr int kEntryCount = kShaderInstanceMatCount + 1;

    struct Entry
    {
        int32_t shaderIndex = -1; // -1: the program does not read it
        uint16_t rows = 0;        // the scale entry: its component count
        uint16_t columns = 0;
        int32_t constantBuffer = -1; // the enclosing constant buffer's property name, -1 none

        bool IsBound() const { return shaderIndex >= 0; }
    };
    static_assert(sizeof(Entry) == 12, "12-byte entries of the stored index table");

    Entry entries[kEntryCount];

    bool AnyBound() const
    {
        for (const Entry& entry : entries)
            if (entry.IsBound())
                return true;
        return false;
    }
};
