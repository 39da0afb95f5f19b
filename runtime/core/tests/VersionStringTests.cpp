#include "runtime/core/utility/VersionString.h"

#include <gtest/gtest.h>

TEST(VersionString, PacksIntoComparableFields)
{
    struct Case { const char* text; uint32_t packed; };
    const Case cases[] = {
        { "4.6.3f1", 0x04638001 },
        { "4.6.3", 0x04638000 },        // no letter counts as a release
        { "4.6.3p2", 0x0463a002 },
        { "10.1", 0x10108000 },
        { "4.6.3b12", 0x04636012 },
        { "4.6.3a123", 0x04634123 },
        { "4.6.3a1234", 0x04634123 },   // a fourth release digit is ignored
        { "4.6.3F1", 0x04638001 },      // letters in either case
        { "4.6.3D1", 0x04632001 },
        { "4.6.3x1", 0x04630001 },      // unknown letter
        { "9", 0x09008000 },
        { "49", 0x04000000 },           // "9" is never a second major digit: it reads as a letter
        { "4.", 0x04008000 },
        { "4.6.", 0x04608000 },
        { "", 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PackVersionString(c.text), c.packed);
    }
    EXPECT_LT(PackVersionString("4.6.3b1"), PackVersionString("4.6.3f1"));
    EXPECT_LT(PackVersionString("4.6.3f1"), PackVersionString("4.6.3p1"));
    EXPECT_LT(PackVersionString("4.6.9f9"), PackVersionString("4.7.0a1"));
}

TEST(VersionString, OddTextNeverSpillsOutOfItsFields)
{
    // Characters are taken as digits untested (signed, so bytes above 0x7f are
    // negative); each field keeps only its own four bits of what they make.
    struct Case { const char* text; uint32_t packed; };
    const Case cases[] = {
        // '~' is digit 78: major 7|8, minor 8, build 8, letter '~' (code 0),
        // release 8658 whose hundreds 86 keep their low four bits (6).
        { "~.~.~~~~~", 0x78880658 },
        // Major -49: tens -4 keep 0xc, ones 1; '\xff' is the letter, and the
        // release digits ".", "\xff" make -69: tens 4, ones 1.
        { "\xff\xff.\xff", 0xc1000041 },
        { "x", 0x72008000 },
        // Release -5439: hundreds -54 keep 0xa, tens 7, ones 1.
        { "4.6.3f\xff\xff\xff", 0x04638a71 },
        // Major and minor are "." read as digit -2: ones and minor 8.
        { "...", 0x08808000 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PackVersionString(c.text), c.packed);
    }
}
