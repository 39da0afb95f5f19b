// Shader keywords as bit numbers, keyword sets as 64-bit masks, and the
// process's current keyword set.
//
// At most 64 keywords exist. The table starts with the light, shadow and
// lightmap keywords at fixed bits ("SPOT" 0 ... "HDR_LIGHT_PREPASS_ON" 18)
// before any other name is looked up; later names get the next free bit in
// order of first use. Bits never change until the table is freed at
// shader-system shutdown. Main thread only: the table and the current set
// have no lock.
#pragma once

#include <cstdint>
#include <string>

constexpr int kMaxShaderKeywords = 64;

// The bit number of a keyword (case-sensitive), registering it when new;
// kMaxShaderKeywords (64, a bit that no set holds) when the table is full
// and the name is new. A name refused that way stays unregistered.
int ShaderKeywordIndex(const char* name);
// The names of a set's registered keywords in bit order, one space apart;
// "" for the empty set.
std::string ShaderKeywordNames(uint64_t mask);
// Creates the table with its fixed keywords (idempotent) / frees it.
void InitShaderKeywordTable();
void CleanupShaderKeywordTable();
// Counts the frees of the table: a bit kept from a count that has passed may
// be another keyword's now.
uint32_t ShaderKeywordTableGeneration();

// Keyword n is bit n: bits 0-31 in the low word, 32-63 in the high word.
// Index 64 (a refused keyword) and anything else outside 0-63 sets, clears
// and holds nothing.
struct ShaderKeywordSet
{
    uint64_t mask = 0;

    static bool InRange(int index) { return index >= 0 && index < kMaxShaderKeywords; }
    void Enable(int index)
    {
        if (InRange(index))
            mask |= uint64_t(1) << index;
    }
    void Disable(int index)
    {
        if (InRange(index))
            mask &= ~(uint64_t(1) << index);
    }
    bool IsEnabled(int index) const { return InRange(index) && (mask >> index & 1) != 0; }
    uint32_t LowWord() const { return uint32_t(mask); }
    uint32_t HighWord() const { return uint32_t(mask >> 32); }

    friend bool operator==(ShaderKeywordSet a, ShaderKeywordSet b) { return a.mask == b.mask; }
    friend bool operator!=(ShaderKeywordSet a, ShaderKeywordSet b) { return a.mask != b.mask; }
};

// The current keyword set of the whole process: render loops and scripts
// enable and disable keywords in it, and passes choose program variants by it.
ShaderKeywordSet& GlobalShaderKeywords();
