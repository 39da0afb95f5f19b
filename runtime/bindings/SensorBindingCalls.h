// The sensor calls that both the cross-platform classes (Input,
// LocationService) and their iOS forms (iPhoneInput, iPhoneSettings) bind.
#pragma once

#include "runtime/ios/LocationRecords.h"
#include "runtime/ios/MotionSensors.h"

// The event at the index; a zeroed one and "Index out of bounds." outside
// 0..count-1.
AccelerationEvent ScriptAccelerationEvent(int index);
// The last location; a console line first while the service is not running.
LocationRecord ScriptLastLocation();
bool ScriptLocationServiceEnabledByUser();
int ScriptLocationServiceStatus();
// Stores both values, then starts (which does nothing while running).
void ScriptStartLocationService(float desiredAccuracy, float updateDistance);
void ScriptStopLocationService();
