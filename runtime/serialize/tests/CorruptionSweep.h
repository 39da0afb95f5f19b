// The corruptions every reader of stored bytes is swept with: each truncation
// of a valid file and each single-bit flip of it.
#pragma once

#include <cstddef>
#include <sstream>
#include <string>

// Calls visit(bytes, what) for every cut of valid to a shorter length (in
// ascending length) and then for every single-bit flip, byte by byte.
template<class Visit>
void SweepCorruptions(const std::string& valid, Visit visit)
{
    for (size_t length = 0; length < valid.size(); ++length)
    {
        std::ostringstream what;
        what << "cut to " << length;
        visit(valid.substr(0, length), what.str());
    }
    for (size_t byte = 0; byte < valid.size(); ++byte)
    {
        for (int bit = 0; bit < 8; ++bit)
        {
            std::ostringstream what;
            what << "byte " << byte << " bit " << bit;
            std::string flipped = valid;
            flipped[byte] = (char)(flipped[byte] ^ (1 << bit));
            visit(flipped, what.str());
        }
    }
}
