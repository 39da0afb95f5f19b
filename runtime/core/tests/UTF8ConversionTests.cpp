/*
 * Checks UTF-8 to UTF-16 conversion through four entry points: a whole-buffer converter, a
 * validity test, a converter that moves cursors, and one that fills an array. Tables pair raw
 * bytes with the expected outcome, and much the same edge cases recur across them. The entry
 * points differ on a sequence cut off at the end: the buffer converter drops it and succeeds, the
 * validity test refuses it, and the cursor converter reports the source as exhausted. Target
 * buffers are prefilled with a marker value and have one spare element.
 */
#include "runtime/core/utility/UTF8Conversion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct ToUTF16Case
{
    const char* name;
    std::string bytes;
    bool converted;
    // Also the expectation for refused input: an empty list means the count must come back as 0,
    // even when good text precedes the bad byte.
    std::vector<UTF16> values;
};

// The pair case is U+1F600: less 0x10000 that leaves 0xF600, whose upper ten bits 0x3D give 0xD83D
// and lower ten bits 0x200 give 0xDE00. "A\xBF" "B" is split because B is a hex digit and would
// otherwise join the escape.
const ToUTF16Case kToUTF16Cases[] = {
    {"empty", "", true, {}},
    {"cut-off tail dropped", "\x41\xE2\x82", true, {0x41}},
    {"encoded surrogate", "\xED\xA0\x80", false, {}},
    {"above U+10FFFF", "\xF4\x90\x80\x80", false, {}},
    {"pair", "\xF0\x9F\x98\x80", true, {0xD83D, 0xDE00}},
    {"highest value", "\xF4\x8F\xBF\xBF", true, {0xDBFF, 0xDFFF}},
    {"ascii edge", "\x7F", true, {0x7F}},
    {"two-byte edges", "\xC2\x80\xDF\xBF", true, {0x80, 0x7FF}},
    {"three-byte edges", "\xE0\xA0\x80\xEF\xBF\xBF", true, {0x800, 0xFFFF}},
    {"around the surrogates", "\xED\x9F\xBF\xEE\x80\x80", true, {0xD7FF, 0xE000}},
    {"overlong slash in two", "\xC0\xAF", false, {}},
    {"overlong lead C1", "\xC1\xBF", false, {}},
    {"overlong slash in three", "\xE0\x80\xAF", false, {}},
    {"overlong slash in four", "\xF0\x80\x80\xAF", false, {}},
    {"lone continuation", "\x80", false, {}},
    {"lone continuation inside", "A\xBF" "B", false, {}},
    {"lead past F4", "\xF5\x80\x80\x80", false, {}},
    {"bad third byte", "\xE2\x82\x41", false, {}},
    {"text before a malformed byte", "ab\xFF", false, {}},
};

class UTF8ToUTF16Table : public testing::TestWithParam<ToUTF16Case>
{
};

TEST_P(UTF8ToUTF16Table, ConvertsOrRefuses)
{
    const ToUTF16Case& c = GetParam();
    // One unit per byte is enough, since one to three bytes make one unit and four bytes make two.
    // The extra element keeps the buffer non-empty for empty input.
    std::vector<UTF16> target(c.bytes.size() + 1, 0xEEEE);
    // Starts at a value no case expects, so a call that leaves the count unwritten fails.
    size_t count = 99;
    EXPECT_EQ(UTF8ToUTF16(c.bytes.data(), c.bytes.size(), target.data(), count), c.converted);
    // Must stop the test on a mismatch, because the next check uses count as the length of a range
    // in target.
    ASSERT_EQ(count, c.values.size());
    EXPECT_EQ(std::vector<UTF16>(target.begin(), target.begin() + count), c.values);
}

INSTANTIATE_TEST_SUITE_P(Cases, UTF8ToUTF16Table, testing::ValuesIn(kToUTF16Cases),
                         [](const testing::TestParamInfo<ToUTF16Case>& info) {
                             std::string name = info.param.name;
                             // Test names may hold only letters, digits and underscores: "above
                             // U+10FFFF" becomes above_U_10FFFF. The cast matters because isalnum
                             // is undefined for negative values.
                             for (char& ch : name)
                                 if (!isalnum((unsigned char)ch))
                                     ch = '_';
                             return name;
                         });

// Whole-text validity: the converter's rules, and a cut-off tail is refused too.
TEST(UTF8Conversion, IsValidUTF8)
{
    const struct { const char* name; std::string bytes; bool valid; } cases[] = {
        {"empty", "", true},
        {"ascii", "Player 1", true},
        {"every length", "A\xC2\x80\xE0\xA0\x80\xF0\x9F\x98\x80", true},
        {"highest value", "\xF4\x8F\xBF\xBF", true},
        {"cut-off tail", "\x41\xE2\x82", false},
        {"cut-off lead alone", "ab\xF0", false},
        {"encoded surrogate", "\xED\xA0\x80", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"overlong slash in two", "\xC0\xAF", false},
        {"overlong slash in three", "\xE0\x80\xAF", false},
        {"lone continuation inside", "A\xBF" "B", false},
        {"lead past F4", "\xF5\x80\x80\x80", false},
        {"bad third byte", "\xE2\x82\x41", false},
        {"embedded zero", std::string("a\0b", 3), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidUTF8(c.bytes), c.valid) << c.name;
}

// The cursors stop just past the last whole character, whatever stopped them.
struct CursorCase
{
    const char* name;
    std::string bytes;
    size_t targetRoom;
    ConversionResult result;
    // Counted in bytes, while written counts UTF-16 units: "A" and a four-byte character consume 5
    // and write 3.
    size_t consumed;
    size_t written;
};

TEST(UTF8Conversion, ResultCodesAndCursors)
{
    // A tail that is too short counts as cut off before its bytes are judged: E0 80 can begin no
    // valid character, yet the result is exhausted, not illegal.
    const CursorCase cases[] = {
        {"whole source", "A\xE2\x82\xAC", 4, kConversionOK, 4, 2},
        {"cut-off source", "A\xE2\x82", 4, kConversionSourceExhausted, 1, 1},
        {"cut-off malformed tail is still cut off", "A\xE0\x80", 4, kConversionSourceExhausted, 1, 1},
        {"malformed", "A\x80", 4, kConversionSourceIllegal, 1, 1},
        {"no room for the next", "A\xE2\x82\xAC", 1, kConversionTargetExhausted, 1, 1},
        {"a pair needs room for both", "\xF0\x9F\x98\x80", 1, kConversionTargetExhausted, 0, 0},
        {"a pair fills the target exactly", "A\xF0\x9F\x98\x80", 3, kConversionOK, 5, 3},
        {"a NUL inside is a character", std::string("a\0b", 3), 3, kConversionOK, 3, 3},
        {"no room at all", "A", 0, kConversionTargetExhausted, 0, 0},
    };
    for (const CursorCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The extra element lies just past the end given to the converter and shows any write
        // beyond it.
        std::vector<UTF16> target(c.targetRoom + 1, 0xEEEE);
        const UTF8* source = reinterpret_cast<const UTF8*>(c.bytes.data());
        UTF16* cursor = target.data();
        EXPECT_EQ(ConvertUTF8ToUTF16(&source, source + c.bytes.size(), &cursor, target.data() + c.targetRoom), c.result);
        EXPECT_EQ(source - reinterpret_cast<const UTF8*>(c.bytes.data()), (ptrdiff_t)c.consumed);
        EXPECT_EQ(cursor - target.data(), (ptrdiff_t)c.written);
        EXPECT_EQ(target[c.targetRoom], 0xEEEE) << "wrote past the target end";
    }
}

TEST(UTF8Conversion, StringToArraySizesToWhatWasWritten)
{
    const struct
    {
        const char* text;
        std::vector<UTF16> values;
    } cases[] = {
        {"", {}},
        {"h\xE2\x82\xACllo", {'h', 0x20AC, 'l', 'l', 'o'}},
        {"\xF0\x9F\x98\x80!", {0xD83D, 0xDE00, '!'}},
        {"ok\xC0\xAF", {}},
    };
    // Malformed text empties the array altogether; the good "ok" before the bad bytes is not kept.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        DynamicArray<UTF16> array;
        array.push_back(0x1234); // what the array held before is replaced
        UTF8StringToUTF16Array(c.text, array);
        EXPECT_EQ(std::vector<UTF16>(array.begin(), array.end()), c.values);
    }
    DynamicArray<UTF16> array;
    // Without an old element, a call that did nothing for null would pass too.
    array.push_back(0x1234);
    UTF8StringToUTF16Array(nullptr, array);
    EXPECT_TRUE(array.empty()) << "null is the empty string";
}
} // namespace
