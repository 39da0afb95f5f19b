// Main-thread state, as on a device.
#include "platform/ios/DeviceOrientationState.h"

namespace
{
// Stores any number unchecked and posts no notification;
// DeviceViewController::AttemptRotationToDeviceOrientation turns the interface only for 1 to 4.
int s_Orientation = 0;
// A flag, not a count: one End undoes several Begins.
bool s_Generating = false;
}

int DeviceOrientationState::Orientation() { return s_Orientation; }
void DeviceOrientationState::SetOrientation(int orientation) { s_Orientation = orientation; }
bool DeviceOrientationState::IsGeneratingNotifications() { return s_Generating; }
void DeviceOrientationState::BeginGeneratingNotifications() { s_Generating = true; }
void DeviceOrientationState::EndGeneratingNotifications() { s_Generating = false; }
