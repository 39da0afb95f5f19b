// Table-driven float to half-float conversion for vertex and uniform data that
// the Metal back end uploads as halves. Mantissas are truncated, not rounded.
#pragma once

#include <cstdint>

struct FloatToHalfTables
{
    std::uint16_t base[256];
    std::uint8_t shift[256];
    std::uint8_t built;
};

// Fills both tables by biased float exponent and sets built.
void BuildFloatToHalfTables(FloatToHalfTables& tables);

// Half bits of value; builds the tables first when they are not built yet. The
// tables belong to one user, which calls this from one thread.
std::uint16_t FloatToHalf(FloatToHalfTables& tables, float value);
