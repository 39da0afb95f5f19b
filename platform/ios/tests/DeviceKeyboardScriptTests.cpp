// The player's keyboard script: its reader's errors, the round trip through
// the writer, and the presses reaching the first responder by frame.
#include "platform/ios/DeviceKeyboard.h"
#include "platform/ios/DeviceKeyboardScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Parses keyboard scripts into steps, writes them back, and plays them into a text field. The
// parser stops a bad script with a line number and a reason, and accepted steps keep their frame
// order. The player relies on that order: each feed performs the steps due up to the given frame,
// and each step is performed once. Presses act on whichever field is first responder at that
// moment.
TEST(DeviceKeyboardScript, MalformedLinesNameTheirLineAndReason)
{
    struct Case { const char* text; const char* error; };
    const Case cases[] = {
        {"x type a\n", "line 1: frame must be a count of 0 or more"},
        {"# x\n-1 return\n", "line 2: frame must be a count of 0 or more"},
        {"4\n", "line 1: action must be type, return, done or cancel"},
        {"4 press\n", "line 1: action must be type, return, done or cancel"},
        {"4 type\n", "line 1: type needs the text to type"},
        {"4 type \n", "line 1: type needs the text to type"},
        {"4 type a\x01z\n", "line 1: type takes text without control characters"},
        {"4 type a\r\r\n", "line 1: type takes text without control characters"},
        {"4 return now\n", "line 1: return takes nothing more"},
        // Malformed UTF-8: a stray continuation, an overlong slash, an encoded
        // surrogate, an emoji cut short, a byte that never starts one.
        {"0 type ok\n4 type \x80" "abc\n", "line 2: type takes UTF-8 text"},
        {"4 type a\xC0\xAF\n", "line 1: type takes UTF-8 text"},
        {"4 type \xED\xA0\x80\n", "line 1: type takes UTF-8 text"},
        {"4 type score \xF0\x9F\x8E\n", "line 1: type takes UTF-8 text"},
        {"4 type \xFF\n", "line 1: type takes UTF-8 text"},
        {"5 done\n3 cancel\n", "line 2: frames must not go back"},
    };
    for (const Case& c : cases)
    {
        std::vector<DeviceKeyboardStep> steps;
        std::string error;
        EXPECT_FALSE(ParseDeviceKeyboardScript(c.text, steps, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(DeviceKeyboardScript, TextKeepsItsSpacesAndReadsBackTheSame)
{
    std::vector<DeviceKeyboardStep> steps;
    std::string error;
    // Comments and blank lines give no step, and spaces before the frame are ignored. One space
    // after "type" is the separator, so the second one starts the text; the trailing tab stays and
    // the carriage return goes.
    ASSERT_TRUE(ParseDeviceKeyboardScript("# name\n\n  3 type  two  words\t\r\n3 return\n9 cancel\n", steps, error))
        << error;
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].frame, 3);
    EXPECT_EQ(steps[0].text, " two  words\t");
    EXPECT_EQ(steps[1].action, DeviceKeyboardStep::kReturn);
    EXPECT_EQ(steps[2].action, DeviceKeyboardStep::kCancel);
    std::vector<DeviceKeyboardStep> again;
    ASSERT_TRUE(ParseDeviceKeyboardScript(FormatDeviceKeyboardScript(steps), again, error)) << error;
    // Comparing the written forms covers every step at once.
    EXPECT_EQ(FormatDeviceKeyboardScript(again), FormatDeviceKeyboardScript(steps));
    // The vector still holds three steps, so finding the new text first shows that parsing
    // replaces them. The characters take two, three and four bytes.
    ASSERT_TRUE(ParseDeviceKeyboardScript("1 type Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x8E\xAE\n", steps, error)) << error;
    EXPECT_EQ(steps[0].text, "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x8E\xAE") << "well-formed text of every length";
}

TEST(DeviceKeyboardScript, PressesReachTheFirstResponderByFrame)
{
    // The keyboard's state is shared between tests, so this one starts and ends with a reset.
    DeviceKeyboard::Reset();
    std::vector<DeviceKeyboardStep> steps;
    std::string error;
    ASSERT_TRUE(ParseDeviceKeyboardScript("0 type lost\n2 type Qor\n3 type ta\n3 return\n6 done\n", steps, error));
    DeviceKeyboardScriptPlayer player(std::move(steps));
    DeviceTextInput field(DeviceTextInput::kTextField, 0, 0, 100, 30);
    int returns = 0;
    field.shouldReturn = [&returns] { ++returns; return true; };
    // The step is used up all the same: "lost" does not appear once the field is focused.
    player.FeedFrame(0); // no keyboard up: the typing goes nowhere
    field.BecomeFirstResponder();
    player.FeedFrame(1);
    EXPECT_EQ(field.text, "");
    // "Qor", "ta" and the return run in script order, giving "Qorta" and one return.
    player.FeedFrame(4); // frames 2 and 3, skipped, come first
    EXPECT_EQ(field.text, "Qorta");
    EXPECT_EQ(returns, 1);
    DeviceToolbar bar(0, 0, 100, 44);
    int dones = 0;
    bar.done = [&dones] { ++dones; };
    // The done press reaches the bar through this link, so it is set before frame 6 is fed.
    field.containingToolbar = &bar;
    player.FeedFrame(6);
    // A later frame must not repeat the done press, so the count stays at 1.
    player.FeedFrame(7);
    EXPECT_EQ(dones, 1);
    // The field is a local, so it gives up the keyboard while it still exists.
    field.ResignFirstResponder();
    DeviceKeyboard::Reset();
}
} // namespace
