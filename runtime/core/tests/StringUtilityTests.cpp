/*
 * Checks text conversion, comparison and splitting, the text form of GUIDs, the reuse of freed IDs
 * and the copy buffer. Most string tests walk a table of inputs with exact results, including
 * empty, short and malformed text. The free-list test is one long sequence in which each expected
 * ID follows from the calls before it, and the copy buffer keeps its text between calls.
 */
#include "runtime/core/utility/CopyBuffer.h"
#include "runtime/core/utility/Guid.h"
#include "runtime/core/utility/IndexFreeList.h"
#include "runtime/core/utility/StringUtility.h"

#include <gtest/gtest.h>
#include <string>

TEST(StringUtility, StringToFloatReadsSignDigitsAndFraction)
{
    struct Case { const char* text; float value; int consumed; };
    const Case cases[] = {
        { "12.5", 12.5f, 4 },
        { "-0.25", -0.25f, 5 },
        { "+3", 3.0f, 2 },
        { "7.", 7.0f, 2 },
        { ".5", 0.5f, 2 },
        { "1e5", 1.0f, 1 },          // no exponent
        { " 4", 0.0f, 0 },           // no spaces
        { "2.5x", 2.5f, 3 },
        { "", 0.0f, 0 },
        { "-", 0.0f, 1 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Starts at a value that no case expects, so a count of 0 must really have been written. A
        // lone sign counts as one character read, although it gives no number.
        int consumed = -1;
        EXPECT_FLOAT_EQ(StringToFloat(c.text, &consumed), c.value);
        EXPECT_EQ(consumed, c.consumed);
    }
    EXPECT_FLOAT_EQ(StringToFloat("0.1"), 0.1f) << "the consumed count is optional";
}

TEST(StringUtility, HexRoundTripAndLenientDigits)
{
    const uint8_t bytes[] = { 0x00, 0x7f, 0xa5, 0xff };
    EXPECT_EQ(std::string(BytesToHexString(bytes, 4)), "007fa5ff");

    struct Case { const char* text; uint8_t expected[2]; };
    const Case cases[] = {
        { "A5ff", { 0xa5, 0xff } },
        { "zz1g", { 0x00, 0x10 } },   // characters that are not digits count as 0
        { "1", { 0x10, 0x00 } },       // short text: missing digits count as 0
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Filled with a value that no case expects, so a byte left unwritten shows up. For "1"
        // both bytes must be written: the digit becomes the high half of the first, 0x10, and the
        // second is 0.
        uint8_t out[2] = { 0xEE, 0xEE };
        // The 2 counts output bytes, so up to four characters are read.
        HexStringToBytes(c.text, 2, out);
        EXPECT_EQ(out[0], c.expected[0]);
        EXPECT_EQ(out[1], c.expected[1]);
    }
}

TEST(StringUtility, FormatToStringCutsLongOutput)
{
    std::string long20000(20000, 'x');
    EngineString formatted = FormatToString("%s", long20000.c_str());
    // One less than 10 * 1024; the rest of the 20000 characters is dropped.
    EXPECT_EQ(formatted.size(), 10239u);
    EXPECT_EQ(std::string(FormatToString("%d-%s", 42, "a")), "42-a");
    EXPECT_EQ(std::string(IntegerToString(-17)), "-17");
    EXPECT_EQ(StringToInt("123abc"), 123);
}

TEST(StringUtility, Comparisons)
{
    // The result is the difference between the first two characters that differ, not just a sign:
    // 'D' - 'd' is -32. Where one text ends first its terminator counts as 0, so "ab" against
    // "abc" gives -'c'.
    struct Case { const char* a; const char* b; int ignoringCase; int exact; };
    const Case cases[] = {
        { "Data", "data", 0, 'D' - 'd' },
        { "abc", "abd", 'c' - 'd', 'c' - 'd' },
        { "ab", "abc", -'c', -'c' },
        { "", "", 0, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(CompareStringsIgnoreCase(c.a, c.b), c.ignoringCase);
        EXPECT_EQ(CompareStrings(c.a, c.b), c.exact);
    }
    EXPECT_TRUE(StartsWithCString("library/x", "library"));
    EXPECT_FALSE(StartsWithCString("lib", "library"));
    EXPECT_EQ(std::string(ConcatCStrings("a", "b")), "ab");
}

TEST(StringUtility, SplitStringDropsEmptyPieces)
{
    struct Case { const char* text; std::vector<std::string> pieces; };
    const Case cases[] = {
        { "a,b,c", { "a", "b", "c" } },
        { ",,a,,b,", { "a", "b" } },
        { "", {} },
        { "one", { "one" } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The length is passed separately. Empty text gives no pieces at all, not one empty piece.
        EngineStringArray pieces = SplitString(c.text, strlen(c.text), ',');
        std::vector<std::string> got(pieces.begin(), pieces.end());
        EXPECT_EQ(got, c.pieces);
    }
}

TEST(Guid, TextFormListsEachWordsDigitsFromTheLeastSignificant)
{
    QortaGUID guid;
    // Each word fills eight digits, lowest first: 0x12345678 becomes 87654321 and 0xf becomes
    // f0000000. The words themselves keep their order.
    guid.data[0] = 0x12345678;
    guid.data[1] = 0x0;
    guid.data[2] = 0xdeadbeef;
    guid.data[3] = 0xf;
    EXPECT_EQ(std::string(GuidToString(guid)), "8765432100000000feebdaedf0000000");
}

TEST(Guid, CreatedGuidsDiffer)
{
    QortaGUID a = CreateGuid();
    QortaGUID b = CreateGuid();
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(a == QortaGUID());
}

TEST(IndexFreeList, HandsOutFromOneAndReusesFreedIds)
{
    IndexFreeList list;
    EXPECT_EQ(list.Allocate(), 1);
    EXPECT_EQ(list.Allocate(), 2);
    EXPECT_EQ(list.Allocate(), 3);
    list.Free(2);
    EXPECT_EQ(list.Allocate(), 2);
    // The freed 2 has been used up, so numbering goes on after the highest ID so far.
    EXPECT_EQ(list.Allocate(), 4);
    list.Free(3);
    list.Free(1);
    EXPECT_EQ(list.Allocate(), 1) << "the last freed comes back first";
    EXPECT_EQ(list.Allocate(), 3);

    // IDs 1 to 4 are in use here. Had one of these three been stored, the next Allocate would
    // return it instead of 5.
    list.Free(0);
    list.Free(-5);
    list.Free(1000);
    EXPECT_EQ(list.Allocate(), 5) << "IDs that were never handed out are ignored";
}

TEST(CopyBuffer, StartsEmptyAndKeepsTheLastText)
{
    // Holds only while nothing in the process has set the buffer before. The test leaves it empty
    // again, so it can be repeated.
    EXPECT_TRUE(CopyBuffer().empty());
    SetCopyBuffer("copied");
    EXPECT_EQ(std::string(CopyBuffer()), "copied");
    SetCopyBuffer("");
    EXPECT_TRUE(CopyBuffer().empty());
}
