// Remote payload texts decoded into device values: the kinds numbers and
// strings become, and the texts that are refused (too deep, null, keys that
// are not strings, damaged text).
#include "platform/ios/DeviceValueJSON.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Nested(2) gives "[[1]]". The number inside adds no level of its own, so the levels argument can
// be compared directly with kMaxDeviceValueDepth.
std::string Nested(int levels)
{
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += "[";
    text += "1";
    for (int i = 0; i < levels; ++i)
        text += "]";
    return text;
}

TEST(DeviceValueJSONTest, ValuesTakeTheSystemsKinds)
{
    DeviceValue value;
    // The damaged last member refuses the whole text, although the members before it are well
    // formed.
    ASSERT_TRUE(ParseDeviceValueJSON(
        " {\"aps\":{\"alert\":\"caf\\u00e9 \\ud83d\\ude00\\n\",\"badge\":3},\"r\":2.5,\"b\":true,\"big\":1e400x}",
        value) == false);
    // Spaces around the value are allowed. The escaped surrogate pair is one character, U+1F600,
    // which must come out as the four UTF-8 bytes f0 9f 98 80.
    ASSERT_TRUE(ParseDeviceValueJSON(
        " {\"aps\":{\"alert\":\"caf\\u00e9 \\ud83d\\ude00\\n\",\"badge\":3},\"r\":2.5,\"b\":true,"
        "\"huge\":123456789012345678901,\"l\":[]} ",
        value));
    ASSERT_TRUE(value.Is(DeviceValue::kDictionary));
    const DeviceValue* aps = value.Find("aps");
    ASSERT_NE(nullptr, aps);
    EXPECT_EQ("caf\xc3\xa9 \xf0\x9f\x98\x80\n", aps->Find("alert")->Text());
    EXPECT_EQ('q', aps->Find("badge")->GetNumber().objCType);
    EXPECT_EQ(3, aps->Find("badge")->GetNumber().IntValue());
    EXPECT_EQ('d', value.Find("r")->GetNumber().objCType);
    EXPECT_EQ('c', value.Find("b")->GetNumber().objCType);
    // 123456789012345678901 is above 2^64 (about 1.8e19), so it becomes a double where the small
    // whole number 3 becomes a 'q'.
    EXPECT_EQ('d', value.Find("huge")->GetNumber().objCType) << "past 64 bits";
    EXPECT_TRUE(value.Find("l")->Is(DeviceValue::kArray));
    EXPECT_EQ("aps", value.GetEntries()[0].first.Text()) << "keys keep their order";
}

TEST(DeviceValueJSONTest, DamagedDeepOrUnsupportedTextsAreRefused)
{
    // The raw byte rows each break a UTF-8 rule: ff fe never occurs, c3 lacks its second byte, c0
    // af is an overlong slash, ed a0 80 is a surrogate, and f4 90 80 80 is U+110000, one past the
    // last code point.
    struct Case
    {
        std::string text;
        bool accepted;
    } const cases[] = {
        {Nested(kMaxDeviceValueDepth), true},
        {Nested(kMaxDeviceValueDepth + 1), false},
        {"{\"a\":null}", false},
        {"{1:2}", false},
        {"{\"a\":1} x", false},
        {"{\"a\":1", false},
        {"\"\\ud800\"", false},
        {"\"caf\xc3\xa9 \xf0\x9f\x98\x80\"", true},
        {"\"\xff\xfe\"", false},
        {"\"\xc3\"", false},
        {"\"\xc0\xaf\"", false},
        {"\"\xed\xa0\x80\"", false},
        {"\"\xf4\x90\x80\x80\"", false},
        {"\"tab\tinside\"", false},
        {"01x", false},
        {"-", false},
        {"1e999", false},
        {"", false},
    };
    for (const Case& c : cases)
    {
        // A known starting value lets the refused cases show that the target was not touched.
        DeviceValue value = DeviceValue::String("unchanged");
        std::string reason;
        EXPECT_EQ(c.accepted, ParseDeviceValueJSON(c.text, value, &reason)) << c.text.substr(0, 40);
        if (!c.accepted)
        {
            EXPECT_EQ("unchanged", value.Text()) << c.text.substr(0, 40);
            EXPECT_FALSE(reason.empty());
        }
    }
}
} // namespace
