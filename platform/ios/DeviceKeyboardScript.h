// Scripted typing for the headless player: a text file of keyboard steps
// ("frame action [text]", one a line) read once, then handed to the device's
// keyboard before the frames they name, as the user would press them.
// Actions:
//   type <text>   types the rest of the line (after one space) into the
//                 first responder; the text may hold spaces and tabs,
//                 no other control characters
//   return        presses the return key
//   done          presses Done on the responder's tool bar
//   cancel        presses Cancel on the responder's tool bar
// A step for a frame when no text input is first responder does nothing,
// as keys do with no keyboard up. Main thread only.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct DeviceKeyboardStep
{
    enum Action { kType, kReturn, kDone, kCancel, kActionCount };
    long frame = 0; // 0 is the first frame the player runs
    int action = kType;
    std::string text;
};

// Blank lines and lines starting with '#' are skipped; steps must come in
// frame order. False with the line and the reason otherwise.
bool ParseDeviceKeyboardScript(const std::string& text, std::vector<DeviceKeyboardStep>& steps, std::string& error);
// The text ParseDeviceKeyboardScript reads back as these steps.
std::string FormatDeviceKeyboardScript(const std::vector<DeviceKeyboardStep>& steps);

class DeviceKeyboardScriptPlayer
{
public:
    explicit DeviceKeyboardScriptPlayer(std::vector<DeviceKeyboardStep> steps) : m_Steps(std::move(steps)) {}
    // Presses the steps of this frame (and any skipped earlier ones).
    void FeedFrame(long frame);

private:
    std::vector<DeviceKeyboardStep> m_Steps;
    size_t m_Next = 0;
};
