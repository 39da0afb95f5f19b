// The headless device's location services, as the shell's location manager
// reaches them: the user's switch for location services, heading support, and
// managers that start and stop location and heading updates and report
// locations, headings and errors to their delegate. Nothing measures here:
// tests and the player deliver the readings, on the main thread, to every
// manager whose updates run (errors to every manager with a delegate).
#pragma once

#include <string>

struct DeviceLocation
{
    double timestamp = 0; // seconds since 1970
    double latitude = 0, longitude = 0, altitude = 0;
    double horizontalAccuracy = 0, verticalAccuracy = 0;
};

struct DeviceHeading
{
    double magneticHeading = 0, trueHeading = 0;
    double x = 0, y = 0, z = 0;
    double timestamp = 0; // seconds since 1970
};

class DeviceLocationManager;

class DeviceLocationDelegate
{
public:
    virtual ~DeviceLocationDelegate() = default;
    // The new location may be null (a delivery without one).
    virtual void DidUpdateToLocation(DeviceLocationManager* manager, const DeviceLocation* newLocation,
                                     const DeviceLocation* oldLocation) = 0;
    virtual void DidUpdateHeading(DeviceLocationManager* manager, const DeviceHeading& heading) = 0;
    virtual bool ShouldDisplayHeadingCalibration(DeviceLocationManager* manager) = 0;
    virtual void DidFailWithError(DeviceLocationManager* manager, const std::string& description) = 0;
};

// The system's kCLLocationAccuracyKilometer.
extern const double kDeviceLocationAccuracyKilometer;

class DeviceLocationManager
{
public:
    DeviceLocationManager();
    ~DeviceLocationManager();
    DeviceLocationManager(const DeviceLocationManager&) = delete;
    DeviceLocationManager& operator=(const DeviceLocationManager&) = delete;

    void SetDelegate(DeviceLocationDelegate* delegate) { m_Delegate = delegate; }
    DeviceLocationDelegate* Delegate() const { return m_Delegate; }

    // From iOS 8; true by default.
    static bool RespondsToRequestWhenInUseAuthorization();
    void RequestWhenInUseAuthorization() { ++m_AuthorizationRequests; }
    int AuthorizationRequestCount() const { return m_AuthorizationRequests; }

    void SetDesiredAccuracy(double metres) { m_DesiredAccuracy = metres; }
    double DesiredAccuracy() const { return m_DesiredAccuracy; }
    void SetDistanceFilter(double metres) { m_DistanceFilter = metres; }
    double DistanceFilter() const { return m_DistanceFilter; }

    void StartUpdatingLocation() { m_UpdatingLocation = true; }
    void StopUpdatingLocation() { m_UpdatingLocation = false; }
    bool IsUpdatingLocation() const { return m_UpdatingLocation; }
    void StartUpdatingHeading() { m_UpdatingHeading = true; }
    void StopUpdatingHeading() { m_UpdatingHeading = false; }
    bool IsUpdatingHeading() const { return m_UpdatingHeading; }

    // The user's switch (on by default) and the compass (present by default).
    static bool LocationServicesEnabled();
    static void SetLocationServicesEnabled(bool enabled);
    static bool HeadingAvailable();
    static void SetHeadingAvailable(bool available);
    static void SetRespondsToRequestWhenInUseAuthorization(bool responds);

    // Readings to every manager whose updates run; the location's previous
    // value is the one delivered before (none at first).
    static void DeliverLocation(const DeviceLocation* location);
    static void DeliverHeading(const DeviceHeading& heading);
    static void DeliverError(const std::string& description);
    // Back to the defaults; for tests.
    static void Reset();

private:
    DeviceLocationDelegate* m_Delegate = nullptr;
    double m_DesiredAccuracy = 0;
    double m_DistanceFilter = 0;
    bool m_UpdatingLocation = false;
    bool m_UpdatingHeading = false;
    int m_AuthorizationRequests = 0;
    bool m_HasPrevious = false;
    DeviceLocation m_Previous;
};
