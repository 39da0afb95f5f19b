// The packed 32-bit form of engine version strings ("4.6.3f1"), which
// compares as a number: a later version packs to a larger value.
#pragma once

#include <cstdint>
#include <string_view>

// Major (two decimal digits), minor, build, letter code, release (three
// decimal digits), one 4-bit field each from the top. An empty text is 0.
uint32_t PackVersionString(std::string_view text);
