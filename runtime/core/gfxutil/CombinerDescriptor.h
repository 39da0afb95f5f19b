// The packed word that describes how a fixed-function texture stage combines
// its inputs, unpacked into an operation, three arguments and a scale.
#pragma once

#include <cstdint>

// Operation codes 0-9 as the shader generator writes them; 10 is the
// three-argument form that keepCodeTen leaves apart from 5.
struct CombinerDescription
{
    int operation;
    int modifiers[3];
    int sources[3];
    int scale;
};

void DecodeCombinerDescriptor(uint32_t descriptor, int& operation, int modifiers[3], int sources[3], int& scale,
                              bool keepCodeTen);
CombinerDescription DecodeCombinerDescriptor(uint32_t descriptor, bool keepCodeTen = true);
