// The headless device's connected game controllers.
#include "platform/ios/DeviceGameControllers.h"

#include <algorithm>

namespace
{
std::vector<std::shared_ptr<DeviceGameController>> s_GameControllers;
}

void DeviceGameController::PressPause()
{
    // Calling an empty std::function throws, so this check is what lets a press without a handler
    // do nothing.
    if (pausedHandler)
        pausedHandler(this);
}

// Returns the live list, not a copy: connecting, disconnecting or resetting while iterating over
// it invalidates the iterators.
const std::vector<std::shared_ptr<DeviceGameController>>& DeviceGameControllers::Controllers() { return s_GameControllers; }

std::shared_ptr<DeviceGameController> DeviceGameControllers::Connect(const std::string& vendorName, bool extended,
                                                                     bool attached)
{
    auto controller = std::make_shared<DeviceGameController>();
    controller->vendorName = vendorName;
    controller->extendedGamepad = extended;
    controller->attachedToDevice = attached;
    s_GameControllers.push_back(controller);
    return controller;
}

// Matches by address, so a null or unknown pointer removes nothing. Only the list's share is
// dropped; a caller still holding the shared pointer keeps the controller alive.
void DeviceGameControllers::Disconnect(const DeviceGameController* controller)
{
    s_GameControllers.erase(std::remove_if(s_GameControllers.begin(), s_GameControllers.end(),
                                       [controller](const auto& entry) { return entry.get() == controller; }),
                        s_GameControllers.end());
}

void DeviceGameControllers::Reset() { s_GameControllers.clear(); }
