// How often a part occurs in a console or log text, overlapping ones too:
// tests count lines that must appear once.
#pragma once

#include <cstddef>
#include <string>

inline size_t CountOccurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}
