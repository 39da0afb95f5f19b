// The keyboard script's reader, writer and player.
#include "platform/ios/DeviceKeyboardScript.h"

#include "platform/ios/DeviceKeyboard.h"
#include "platform/ios/DeviceScriptLines.h"
#include "platform/ios/DeviceUTF8Text.h"

#include <cerrno>
#include <cstdlib>

namespace
{
// Turns script text into keyboard steps, writes steps back as text and plays them into the
// keyboard. ParseKeyboardStep checks one line's frame, action and text in turn and gives the
// reason for the first failure. This table links both directions: the parser searches it and the
// formatter indexes it, so its order must match the Action enum. The player walks the steps with
// an index that only moves forward, so a step is used up once its frame is reached.
const char* const kKeyboardActionNames[] = {"type", "return", "done", "cancel"};

bool ParseKeyboardStep(const std::string& scriptLine, DeviceKeyboardStep& step, std::string& reason)
{
    // Needs a character other than space or tab: on a blank line the search gives npos and substr
    // throws.
    const std::string line = scriptLine.substr(scriptLine.find_first_not_of(" \t"));
    const size_t frameEnd = line.find(' ');
    const std::string frame = line.substr(0, frameEnd);
    char* end = nullptr;
    errno = 0;
    step.frame = strtol(frame.c_str(), &end, 10);
    // "12x" stops at the x and is refused. An empty field needs its own test, as strtol leaves end
    // on the terminator there too. ERANGE shows an overflow only because errno was cleared first.
    if (frame.empty() || *end != '\0' || errno == ERANGE || step.frame < 0)
    {
        reason = "frame must be a count of 0 or more";
        return false;
    }
    // With a frame alone, or two spaces after it, the action comes out empty and matches no name.
    const size_t actionStart = frameEnd == std::string::npos ? line.size() : frameEnd + 1;
    const size_t actionEnd = line.find(' ', actionStart);
    const std::string action = line.substr(actionStart, actionEnd == std::string::npos ? std::string::npos
                                                                                       : actionEnd - actionStart);
    step.action = -1;
    for (int i = 0; i < DeviceKeyboardStep::kActionCount; ++i)
        if (action == kKeyboardActionNames[i])
            step.action = i;
    if (step.action < 0)
    {
        reason = "action must be type, return, done or cancel";
        return false;
    }
    // Drops just one space, so "5 type  hi" types " hi" with its leading space.
    step.text = actionEnd == std::string::npos ? std::string() : line.substr(actionEnd + 1);
    if (step.action == DeviceKeyboardStep::kType && step.text.empty())
    {
        reason = "type needs the text to type";
        return false;
    }
    // The cast keeps UTF-8 bytes from 0x80 up from counting as negative, and so as control
    // characters, where char is signed.
    for (const char c : step.text)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
        {
            reason = "type takes text without control characters";
            return false;
        }
    // The keyboard's text is a device string, which takes no malformed UTF-8:
    // it would empty the text for good.
    if (!IsWellFormedUTF8(step.text))
    {
        reason = "type takes UTF-8 text";
        return false;
    }
    // Tests for the space, not for text, so "30 done " with a trailing space is refused as well.
    if (step.action != DeviceKeyboardStep::kType && actionEnd != std::string::npos)
    {
        reason = action + " takes nothing more";
        return false;
    }
    return true;
}
} // namespace

bool ParseDeviceKeyboardScript(const std::string& text, std::vector<DeviceKeyboardStep>& steps, std::string& error)
{
    return ReadFrameOrderedScript(text, steps, ParseKeyboardStep, error);
}

std::string FormatDeviceKeyboardScript(const std::vector<DeviceKeyboardStep>& steps)
{
    std::string text;
    for (const DeviceKeyboardStep& step : steps)
    {
        // The action is used as an index and must be below kActionCount.
        text += std::to_string(step.frame) + " " + kKeyboardActionNames[step.action];
        if (step.action == DeviceKeyboardStep::kType)
            text += " " + step.text;
        text += "\n";
    }
    return text;
}

void DeviceKeyboardScriptPlayer::FeedFrame(long frame)
{
    // With steps at frames 3, 3 and 7, feeding frame 5 plays both 3s in order and leaves the 7.
    for (; m_Next < m_Steps.size() && m_Steps[m_Next].frame <= frame; ++m_Next)
    {
        const DeviceKeyboardStep& step = m_Steps[m_Next];
        // Asked anew for each step, since an earlier one, such as done, may have taken the
        // keyboard down.
        if (DeviceKeyboard::FirstResponder() == nullptr)
            continue;
        switch (step.action)
        {
        case DeviceKeyboardStep::kType: DeviceKeyboard::Type(step.text); break;
        case DeviceKeyboardStep::kReturn: DeviceKeyboard::PressReturn(); break;
        case DeviceKeyboardStep::kDone: DeviceKeyboard::PressDone(); break;
        default: DeviceKeyboard::PressCancel(); break;
        }
    }
}
