// The location manager, its delegate and the two statuses.
#include "Classes/LocationService.h"

#include "Classes/MotionSensors.h"
#include "platform/ios/DeviceLocationManager.h"
#include "runtime/core/utility/Registration.h"
#include "runtime/ios/IosRegistrations.h"
#include "runtime/ios/LocationRecords.h"

#include <memory>

namespace
{
// Moves two status numbers and the accuracy and distance settings between exported functions and
// the device manager's callbacks, all held in one shared state object. Starting a service sets its
// status to 1; the first update raises it to 2 and an error sets it to 3, so the callbacks decide
// when a service counts as running. Location and compass share one manager, which
// GetLocationManager makes when first needed. RegisterLocationService places the exported
// functions in the sensor slots.
class LocationServiceDelegate : public DeviceLocationDelegate
{
public:
    void DidUpdateToLocation(DeviceLocationManager* manager, const DeviceLocation* newLocation,
                             const DeviceLocation* oldLocation) override;
    void DidUpdateHeading(DeviceLocationManager* manager, const DeviceHeading& heading) override;
    bool ShouldDisplayHeadingCalibration(DeviceLocationManager*) override { return false; }
    void DidFailWithError(DeviceLocationManager* manager, const std::string& description) override;
};

struct LocationState
{
    // The manager is given only a raw pointer to this object, so this field is what keeps the
    // delegate alive for the callbacks.
    std::unique_ptr<LocationServiceDelegate> delegate;
    std::unique_ptr<DeviceLocationManager> manager;
    int locationStatus = 0;
    int headingStatus = 0;
    float desiredAccuracy = float(kDeviceLocationAccuracyKilometer);
    float distanceFilter = 500.0f;
};

// Never destroyed: the application ends without releasing the manager.
LocationState& s_LocationService = *new LocationState;

DeviceLocationManager& GetLocationManager()
{
    // Manager and delegate are made together, so a manager found here already has its delegate
    // set.
    if (!s_LocationService.manager)
    {
        s_LocationService.manager = std::make_unique<DeviceLocationManager>();
        s_LocationService.delegate = std::make_unique<LocationServiceDelegate>();
        s_LocationService.manager->SetDelegate(s_LocationService.delegate.get());
    }
    return *s_LocationService.manager;
}

void LocationServiceDelegate::DidUpdateToLocation(DeviceLocationManager*, const DeviceLocation* location,
                                                  const DeviceLocation*)
{
    s_LocationService.locationStatus = 2;
    // A null location still counts as an update: the status becomes 2 and a default DeviceLocation
    // is stored.
    const DeviceLocation value = location != nullptr ? *location : DeviceLocation();
    StoreLocation(value.timestamp, float(value.latitude), float(value.longitude), float(value.altitude),
                  float(value.horizontalAccuracy), float(value.verticalAccuracy));
}

void LocationServiceDelegate::DidUpdateHeading(DeviceLocationManager*, const DeviceHeading& heading)
{
    s_LocationService.headingStatus = 2;
    float x = float(heading.x), y = float(heading.y);
    float magnetic = float(heading.magneticHeading), trueHeading = float(heading.trueHeading);
    // One orientation is read and used for the x and y parts and for both angles, so the stored
    // values agree with each other. The z part is passed on unturned.
    if (GetCompensateSensors())
    {
        const int orientation = SensorContentOrientation();
        CompensateForOrientation(orientation, x, y);
        magnetic = CompensateHeadingForOrientation(orientation, magnetic);
        trueHeading = CompensateHeadingForOrientation(orientation, trueHeading);
    }
    StoreHeading(magnetic, trueHeading, x, y, float(heading.z), heading.timestamp);
}

void LocationServiceDelegate::DidFailWithError(DeviceLocationManager*, const std::string&)
{
    // The records stay readable; both services count as failed.
    s_LocationService.locationStatus = 3;
    // Both start paths test only for status 2, so a failed service can be started again, while the
    // stop paths ignore status 3.
    s_LocationService.headingStatus = 3;
}
} // namespace

extern "C" bool IsLocationServiceEnabledByUser() { return DeviceLocationManager::LocationServicesEnabled(); }
extern "C" int GetLocationServiceStatus() { return s_LocationService.locationStatus; }
// Only remembered here: the manager gets the value at the next StartLocationService that finds the
// service not running.
extern "C" void SetLocationDesiredAccuracy(float metres) { s_LocationService.desiredAccuracy = metres; }
extern "C" void SetLocationDistanceFilter(float metres) { s_LocationService.distanceFilter = metres; }

extern "C" void StartLocationService()
{
    // Only status 2 returns early. A call at status 1 or 3 goes through again and hands the
    // current settings to the manager.
    if (s_LocationService.locationStatus == 2)
        return;
    DeviceLocationManager& manager = GetLocationManager();
    if (DeviceLocationManager::RespondsToRequestWhenInUseAuthorization())
        manager.RequestWhenInUseAuthorization();
    manager.SetDesiredAccuracy(double(s_LocationService.desiredAccuracy));
    manager.SetDistanceFilter(double(s_LocationService.distanceFilter));
    manager.StartUpdatingLocation();
    s_LocationService.locationStatus = 1;
}

extern "C" void StopLocationService()
{
    // While initializing nothing stops: the first location still sets running.
    if (s_LocationService.locationStatus != 2)
        return;
    GetLocationManager().StopUpdatingLocation();
    s_LocationService.locationStatus = 0;
}

extern "C" void SetCompassEnabled(bool enabled)
{
    if (enabled)
    {
        // Without heading hardware the status stays as it was, so a later IsCompassEnabled does
        // not report a compass that was never started.
        if (s_LocationService.headingStatus != 2 && DeviceLocationManager::HeadingAvailable())
        {
            GetLocationManager().StartUpdatingHeading();
            s_LocationService.headingStatus = 1;
        }
    }
    else if (s_LocationService.headingStatus == 2)
    {
        GetLocationManager().StopUpdatingHeading();
        s_LocationService.headingStatus = 0;
    }
}

// Stays false at status 1, so right after SetCompassEnabled(true) it turns true only once a first
// heading has arrived.
extern "C" bool IsCompassEnabled() { return s_LocationService.headingStatus == 2; }

const DeviceLocationManager* ServiceLocationManager() { return s_LocationService.manager.get(); }

int GetHeadingStatus() { return s_LocationService.headingStatus; }

void RegisterLocationService()
{
    ShellSensorSlots& sensors = Registered<ShellSensorSlots>();
    sensors.IsLocationServiceEnabledByUser = IsLocationServiceEnabledByUser;
    sensors.GetLocationServiceStatus = GetLocationServiceStatus;
    sensors.SetLocationDesiredAccuracy = SetLocationDesiredAccuracy;
    sensors.SetLocationDistanceFilter = SetLocationDistanceFilter;
    sensors.StartLocationService = StartLocationService;
    sensors.StopLocationService = StopLocationService;
    sensors.SetCompassEnabled = SetCompassEnabled;
    sensors.IsCompassEnabled = IsCompassEnabled;
}

void ResetLocationServiceForTests() { s_LocationService = LocationState(); }
