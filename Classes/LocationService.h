// The shell's location service and compass (CoreLocation of the device): one
// location manager, made on first use with its delegate, whose callbacks store
// the last location and heading in the engine's records. Statuses: 0 stopped,
// 1 initializing, 2 running, 3 failed. Main thread only.
#pragma once

extern "C"
{
    bool IsLocationServiceEnabledByUser();
    int GetLocationServiceStatus();
    void SetLocationDesiredAccuracy(float metres);
    void SetLocationDistanceFilter(float metres);
    void StartLocationService();
    void StopLocationService();
    void SetCompassEnabled(bool enabled);
    bool IsCompassEnabled();
}

class DeviceLocationManager;
// The service's manager; null before its first use.
const DeviceLocationManager* ServiceLocationManager();
// The heading status (same numbering).
int GetHeadingStatus();
// Fills the sensor slots' location and compass entries.
void RegisterLocationService();
// Program-start state again (the manager goes); for tests.
void ResetLocationServiceForTests();
