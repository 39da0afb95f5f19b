// The GUI style record: its defaults, indexed states and offsets, and its
// stored body, byte for byte.
#include "runtime/gui/GUIStyle.h"

#include "runtime/scene/tests/SerializeTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// Checks the GUI style record from three sides: the values a new style starts with, the mapping
// from index to slot, and the stored body. One test pins the size and chosen byte offsets of a
// small style. Another fills a style, writes it, reads the bytes into a fresh style and writes
// that again. Writer and reader are given the same transfer flag, so the bytes of one can be fed
// to the other.
TEST(GUIStyle, DefaultsAreThoseOfANewStyle)
{
    GUIStyle style;
    EXPECT_TRUE(style.m_Name.empty());
    for (int i = 0; i < kGUIStyleStateCount; ++i)
    {
        SCOPED_TRACE(i);
        // A zero instance ID stands for no object, so a new style refers to no background texture
        // in any state.
        EXPECT_EQ(style.GetStyleState(i)->m_Background.GetInstanceID(), 0);
        EXPECT_EQ(style.GetStyleState(i)->m_TextColor, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    }
    EXPECT_FALSE(style.m_WordWrap);
    EXPECT_TRUE(style.m_RichText);
    EXPECT_TRUE(style.m_StretchWidth);
    EXPECT_FALSE(style.m_StretchHeight);
    EXPECT_EQ(style.m_Font.GetInstanceID(), 0);
}

TEST(GUIStyle, IndicesNameTheSlotsInStoredOrderAndOthersNothing)
{
    GUIStyle style;
    const struct
    {
        int index;
        GUIStyleState* state;
    } states[] = {{0, &style.m_Normal},   {1, &style.m_Hover},    {2, &style.m_Active},   {3, &style.m_Focused},
                  {4, &style.m_OnNormal}, {5, &style.m_OnHover},  {6, &style.m_OnActive}, {7, &style.m_OnFocused},
                  {8, nullptr},           {-1, nullptr},          {1 << 30, nullptr}};
    // The lookup must return the address of the member itself, not of a copy, so that a change
    // made through the pointer reaches the style. Index 8 is one past the end; -1 and 1 << 30
    // cover both far sides of the range.
    for (const auto& c : states)
        EXPECT_EQ(style.GetStyleState(c.index), c.state) << c.index;
    const struct
    {
        int index;
        RectOffset* offset;
    } offsets[] = {{0, &style.m_Border}, {1, &style.m_Margin}, {2, &style.m_Padding}, {3, &style.m_Overflow},
                   {4, nullptr},         {-1, nullptr}};
    for (const auto& c : offsets)
        EXPECT_EQ(style.GetRectOffset(c.index), c.offset) << c.index;
}

TEST(GUIStyle, TheStoredBodyOfAStyleNamedAbIsByteForByte)
{
    GUIStyle style;
    style.m_Name = "ab";
    const std::string bytes = WriteWithBody(style, kTransferFileReferences);
    // name 8, states 8 x 24, offsets 4 x 16, font 8, three ints, two bools
    // padded, two ints, content offset, fixed sizes, two bools padded.
    ASSERT_EQ(bytes.size(), 316u);
    // Length 2 as a little-endian int, then 'a' and 'b', then two zero bytes up to the next
    // multiple of four. The string is built with an explicit count because the literal holds zero
    // bytes.
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x02\x00\x00\x00\x61\x62\x00\x00", 8));
    float alpha = 0.0f;
    // Skips the name (8), the background reference (8) and red, green and blue (12), which gives
    // offset 28. The copy avoids reading a float through a char pointer.
    memcpy(&alpha, bytes.data() + 8 + 8 + 12, 4);
    EXPECT_EQ(alpha, 1.0f); // m_Normal's text colour alpha
    // Offset 284 is 8 + 192 + 64 + 8 + 12: name, states, offsets, font and three ints.
    EXPECT_EQ(bytes.substr(284, 4), std::string("\x00\x01\x00\x00", 4)); // word wrap, rich text
    EXPECT_EQ(bytes.substr(312, 4), std::string("\x01\x00\x00\x00", 4)); // stretch width, height
}

TEST(GUIStyle, AReadBackStyleKeepsEveryStoredValueButTheClipOffset)
{
    GUIStyle written;
    written.m_Name = "button";
    written.m_Hover.m_TextColor = ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f);
    written.m_Padding = RectOffset{1, 2, 3, 4};
    written.m_Alignment = 4;
    written.m_WordWrap = true;
    written.m_TextClipping = 1;
    written.m_ImagePosition = 2;
    written.m_ContentOffset = Vector2f(3.5f, -2.0f);
    // Set to a value other than zero so that the zero expected after reading proves the clip
    // offset is not stored.
    written.m_ClipOffset = Vector2f(9.0f, 9.0f);
    written.m_FixedWidth = 40.0f;
    written.m_FontSize = 14;
    written.m_FontStyle = 1;
    written.m_StretchHeight = true;
    const std::string bytes = WriteWithBody(written, kTransferFileReferences);
    GUIStyle read;
    // The reader must consume the whole body; a smaller count would mean that reader and writer
    // disagree on the layout.
    EXPECT_EQ(ReadWithBody(read, bytes, kTransferFileReferences), bytes.size());
    EXPECT_EQ(read.m_Name, "button");
    EXPECT_EQ(read.m_Hover.m_TextColor, written.m_Hover.m_TextColor);
    EXPECT_EQ(read.m_Padding.m_Left, 1);
    EXPECT_EQ(read.m_Padding.m_Bottom, 4);
    EXPECT_EQ(read.m_Alignment, 4);
    EXPECT_TRUE(read.m_WordWrap);
    EXPECT_EQ(read.m_TextClipping, 1);
    EXPECT_EQ(read.m_ImagePosition, 2);
    EXPECT_EQ(read.m_ContentOffset.x, 3.5f);
    EXPECT_EQ(read.m_ContentOffset.y, -2.0f);
    EXPECT_EQ(read.m_ClipOffset.x, 0.0f);
    EXPECT_EQ(read.m_FixedWidth, 40.0f);
    EXPECT_EQ(read.m_FontSize, 14);
    EXPECT_EQ(read.m_FontStyle, 1);
    EXPECT_TRUE(read.m_StretchHeight);
    // Writing again also covers the stored fields that have no check of their own above.
    EXPECT_EQ(WriteWithBody(read, kTransferFileReferences), bytes);
}
