// The headless device's game controllers, as the GameController framework's
// controller class lists them: a vendor name (or none), whether the
// controller is attached to the device, its profile (extended or basic
// gamepad) with the elements' states, and its pause handler, which a press of
// the pause button runs. Tests and the player connect controllers and move
// their elements; the list is main-thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct DeviceGamepadState
{
    float dpadX = 0, dpadY = 0;
    bool dpadUp = false, dpadRight = false, dpadDown = false, dpadLeft = false;
    bool buttonA = false, buttonB = false, buttonX = false, buttonY = false;
    bool leftShoulder = false, rightShoulder = false;
    // Extended profile only.
    float leftX = 0, leftY = 0, rightX = 0, rightY = 0;
    bool leftTrigger = false, rightTrigger = false;
};

class DeviceGameController
{
public:
    bool hasVendorName = true;
    std::string vendorName;
    bool attachedToDevice = false;
    // With the extended profile the controller also has the basic one.
    bool extendedGamepad = false;
    DeviceGamepadState state;
    std::function<void(DeviceGameController* controller)> pausedHandler;

    // The pause button: runs the handler when one is installed.
    void PressPause();
};

class DeviceGameControllers
{
public:
    // The connected controllers, in connection order.
    static const std::vector<std::shared_ptr<DeviceGameController>>& Controllers();
    static std::shared_ptr<DeviceGameController> Connect(const std::string& vendorName, bool extended, bool attached);
    static void Disconnect(const DeviceGameController* controller);
    static void Reset();
};
