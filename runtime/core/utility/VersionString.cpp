// Packing of version strings into comparable numbers.
#include "runtime/core/utility/VersionString.h"

// Letters rank the release kinds: development, alpha, beta, final/release, patch.
static int VersionLetterCode(char letter)
{
    switch (letter)
    {
        case 'd': case 'D': return 2;
        case 'a': case 'A': return 4;
        case 'b': case 'B': return 6;
        case 'f': case 'F': case 'r': case 'R': return 8;
        case 'p': case 'P': return 10;
        default: return 0;
    }
}

static uint32_t PackVersionFields(int major, int minor, int build, char letter, int release)
{
    // Characters are taken as digits without testing them, so each field is
    // masked to its four bits: odd text packs to an odd number, never spills.
    auto field = [](int value, int shift) { return (uint32_t)(value & 15) << shift; };
    auto digit = [](int value) { return ((value % 10) + 10) % 10; };
    return field(major / 10, 28) | field(digit(major), 24) | field(digit(minor), 20) | field(digit(build), 16) |
           field(VersionLetterCode(letter), 12) | field(release / 100, 8) | field(digit(release / 10), 4) |
           field(digit(release), 0);
}

uint32_t PackVersionString(std::string_view text)
{
    if (text.empty())
        return 0;

    size_t i = 0;
    auto at = [&](size_t index) { return index < text.size() ? text[index] : '\0'; };

    int major = at(i++) - '0';
    // "9" is not taken as a second major digit, as in the versions the engine shipped.
    if (at(i) >= '0' && at(i) <= '8')
        major = major * 10 + (at(i++) - '0');

    char letter = 'r';
    int minor = 0, build = 0, release = 0;
    int* dotted[] = { &minor, &build };
    for (int* digit : dotted)
    {
        if (at(i) == '\0')
            return PackVersionFields(major, minor, build, letter, release);
        if (at(i) == '.')
        {
            if (at(i + 1) == '\0')
                return PackVersionFields(major, minor, build, letter, release);
            *digit = at(i + 1) - '0';
            i += 2;
        }
    }

    if (at(i) == '\0')
        return PackVersionFields(major, minor, build, letter, release);
    letter = at(i++);
    for (int count = 0; count < 3 && at(i) != '\0'; ++count)
        release = release * 10 + (at(i++) - '0');
    return PackVersionFields(major, minor, build, letter, release);
}
