// How a clip chooses its kit open mode, and the sound type of a URL's extension.
#include "runtime/audio/AudioClipModes.h"

#include <gtest/gtest.h>

// Both tests walk a table of inputs through plain functions, with no kit or clip involved. EXPECT
// is used inside the loop, so one wrong row is reported by its label and the remaining rows still
// run.
TEST(AudioClipModes, ModeByOriginLoadModeAndType)
{
    // Bits expected in every row. A row adds only what its inputs bring: the first gives 0x4008042
    // | 0x10 | 0x800 = 0x4008852.
    const uint32_t base = 0x2 | 0x40 | 0x8000 | 0x4000000;
    struct Case
    {
        const char* what;
        // Filled by position, so reordering fields of the same type would compile and silently
        // change what each row tests.
        AudioClipModeInputs in;
        uint32_t expected;
    } cases[] = {
        {"decompress on load, 3D WAV", {true, false, false, true, false, 0, 20}, base | 0x10 | 0x800},
        {"decompress on load, 2D", {false, false, false, true, false, 0, 0}, base | 0x8 | 0x800},
        {"compressed MPEG in memory", {true, false, false, true, false, 1, 13}, base | 0x10 | 0x800 | 0x200 | 0x4000},
        {"compressed Ogg streams from memory", {true, false, false, true, false, 1, 14}, base | 0x10 | 0x800 | 0x80},
        {"stream mode of a tracker", {true, false, false, true, false, 2, 12}, base | 0x10 | 0x800 | 0x200 | 0x4000},
        {"streamed resource", {true, false, false, true, true, 2, 14}, base | 0x10 | 0x80},
        {"script clip that streams", {false, false, true, true, false, 0, 0}, base | 0x8 | 0x400 | 0x80},
        {"script clip as a sample", {false, false, true, false, false, 0, 0}, base | 0x8 | 0x400},
        {"web download wins over the rest", {true, true, true, true, true, 1, 13}, base | 0x10 | 0x80 | 0x4000},
        {"an unknown load mode decodes", {true, false, false, true, false, 7, 20}, base | 0x10 | 0x800},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalculateClipMode(c.in), c.expected) << c.what;
}

TEST(AudioClipModes, TypeFromExtension)
{
    struct Case
    {
        const char* extension;
        int type;
        // False for Ogg and for unknown extensions alike; only the type (14 against 0) tells those
        // two apart.
        bool knownNonOgg;
    } cases[] = {
        {"ogg", 14, false}, {"OGG", 14, false}, {"mp2", 13, true}, {"Mp3", 13, true}, {"wav", 20, true},
        {"it", 10, true},   {"xm", 21, true},   {"s3m", 17, true}, {"mod", 12, true}, {"aiff", 0, false},
        {"", 0, false},     {"mp", 0, false},
    };
    for (const Case& c : cases)
    {
        // Letter case must not matter, and the whole extension has to match: "mp" gives 0 although
        // "mp2" and "mp3" begin with it.
        EXPECT_EQ(AudioTypeFromExtension(c.extension), c.type) << c.extension;
        EXPECT_EQ(IsKnownNonOggAudioExtension(c.extension), c.knownNonOgg) << c.extension;
    }
}
