// The shell's location service and compass over the headless device's
// location manager: the status machine, the stored records and the heading's
// orientation compensation.
#include "Classes/LocationService.h"
#include "Classes/MotionSensors.h"
#include "Classes/QortaView.h"
#include "platform/ios/DeviceLocationManager.h"
#include "runtime/ios/LocationRecords.h"

#include <gtest/gtest.h>

namespace
{
// Drives the shell's service functions through the headless location manager: a test starts a
// service, delivers a location, heading or error, then reads status and records back. Location
// status runs 0 idle, 1 initializing, 2 running and 3 failed, and deliveries cause the last two
// moves. The services, records, sensor settings and headless device are global state shared
// between tests, so TearDown resets each of them.
class LocationServiceTest : public testing::Test
{
protected:
    void SetUp() override { SetAppQortaView(&m_View); }
    void TearDown() override
    {
        ResetLocationServiceForTests();
        ResetLocationRecordsForTests();
        ResetMotionSensorsShellForTests();
        DeviceLocationManager::Reset();
        SetAppQortaView(nullptr);
    }

    // Longitude and timestamp are the same in each location, so latitude alone tells two
    // deliveries apart. The latitudes used here are exact in both double and float, which lets the
    // tests compare the stored float with EXPECT_EQ.
    static DeviceLocation At(double latitude)
    {
        DeviceLocation location;
        location.latitude = latitude;
        location.longitude = 13.25;
        location.timestamp = 1.5e9;
        return location;
    }

    QortaView m_View{0, 0, 320, 480, 1.0f};
};

TEST_F(LocationServiceTest, TheStatusMovesFromStartToRunningToStopped)
{
    EXPECT_EQ(GetLocationServiceStatus(), 0);
    // A stop in status 0 must leave nothing behind that blocks the start on the next line.
    StopLocationService();
    StartLocationService();
    EXPECT_EQ(GetLocationServiceStatus(), 1);
    ASSERT_NE(ServiceLocationManager(), nullptr);
    EXPECT_EQ(ServiceLocationManager()->AuthorizationRequestCount(), 1);
    // No setter ran before this start, so these are the service's default accuracy and distance
    // filter.
    EXPECT_EQ(ServiceLocationManager()->DesiredAccuracy(), 1000.0) << "a kilometre";
    EXPECT_EQ(ServiceLocationManager()->DistanceFilter(), 500.0);
    StopLocationService();
    EXPECT_EQ(GetLocationServiceStatus(), 1) << "a stop while initializing changes nothing";

    const DeviceLocation location = At(52.5);
    // The first delivered location, not the start call, moves the status from 1 to 2.
    DeviceLocationManager::DeliverLocation(&location);
    EXPECT_EQ(GetLocationServiceStatus(), 2) << "updates went on after the stop";
    EXPECT_EQ(GetLastLocation().latitude, 52.5f);
    EXPECT_EQ(GetLastLocation().timestamp, 1.5e9);

    StopLocationService();
    EXPECT_EQ(GetLocationServiceStatus(), 0);
    const DeviceLocation later = At(10.0);
    DeviceLocationManager::DeliverLocation(&later);
    EXPECT_EQ(GetLastLocation().latitude, 52.5f) << "stopped updates deliver nothing";
}

TEST_F(LocationServiceTest, AnErrorFailsBothServicesAndKeepsTheRecords)
{
    StartLocationService();
    SetCompassEnabled(true);
    const DeviceLocation location = At(1.0);
    DeviceLocationManager::DeliverLocation(&location);
    // The two services are in different states here: location is running at 2, while the compass
    // is still at 1 because no heading has arrived. One error takes both to 3.
    DeviceLocationManager::DeliverError("The operation couldn't be completed.");
    EXPECT_EQ(GetLocationServiceStatus(), 3);
    EXPECT_EQ(GetHeadingStatus(), 3);
    EXPECT_FALSE(IsCompassEnabled());
    EXPECT_EQ(GetLastLocation().latitude, 1.0f);
    StartLocationService();
    EXPECT_EQ(GetLocationServiceStatus(), 1) << "a new start after a failure";
}

TEST_F(LocationServiceTest, ASecondStartWhileRunningOnlyStoresTheValues)
{
    SetLocationDesiredAccuracy(5.0f);
    SetLocationDistanceFilter(7.0f);
    StartLocationService();
    const DeviceLocation location = At(1.0);
    DeviceLocationManager::DeliverLocation(&location);
    ASSERT_EQ(GetLocationServiceStatus(), 2);
    // The setter stores 50, but only a start that really begins updates hands the stored values to
    // the manager. In status 2 the start does not, so the manager still reports 5 and 7.
    SetLocationDesiredAccuracy(50.0f);
    StartLocationService();
    EXPECT_EQ(GetLocationServiceStatus(), 2);
    EXPECT_EQ(ServiceLocationManager()->DesiredAccuracy(), 5.0) << "the manager keeps the old accuracy";
    EXPECT_EQ(ServiceLocationManager()->DistanceFilter(), 7.0);
    EXPECT_EQ(ServiceLocationManager()->AuthorizationRequestCount(), 1);
}

TEST_F(LocationServiceTest, LocationServicesFollowTheUsersSwitch)
{
    EXPECT_TRUE(IsLocationServiceEnabledByUser());
    DeviceLocationManager::SetLocationServicesEnabled(false);
    EXPECT_FALSE(IsLocationServiceEnabledByUser());
}

TEST_F(LocationServiceTest, TheCompassIsOnAtTheFirstHeading)
{
    // The refused request must leave the status at 0, so that the same call can succeed once
    // headings become available.
    DeviceLocationManager::SetHeadingAvailable(false);
    SetCompassEnabled(true);
    EXPECT_EQ(GetHeadingStatus(), 0) << "no heading support";
    DeviceLocationManager::SetHeadingAvailable(true);
    SetCompassEnabled(true);
    EXPECT_EQ(GetHeadingStatus(), 1);
    EXPECT_FALSE(IsCompassEnabled());
    DeviceHeading heading;
    heading.magneticHeading = 10.0;
    DeviceLocationManager::DeliverHeading(heading);
    EXPECT_TRUE(IsCompassEnabled());
    SetCompassEnabled(false);
    EXPECT_EQ(GetHeadingStatus(), 0);
}

TEST_F(LocationServiceTest, HeadingsAndTheRawVectorTurnWithTheOrientation)
{
    struct Case { int orientation; bool compensate; float magnetic, trueHeading, rawX, rawY; };
    // Orientation 3 adds 90 degrees and maps raw (x, y) to (-y, x): 10 becomes 100 and (1, 2)
    // becomes (-2, 1). Orientation 2 adds 180 and negates both: 200 becomes 380, which wraps to
    // 20.
    const Case cases[] = {
        {3, true, 100.0f, 290.0f, -2.0f, 1.0f},
        {2, true, 190.0f, 20.0f, -1.0f, -2.0f},
        {3, false, 10.0f, 200.0f, 1.0f, 2.0f},
        {1, true, 10.0f, 200.0f, 1.0f, 2.0f},
    };
    SetCompassEnabled(true);
    for (const Case& c : cases)
    {
        m_View.WillRotateTo(c.orientation);
        // Orientation and switch are set before the delivery because the stored record already
        // holds the turned values. Z is the same in each case.
        SetCompensateSensors(c.compensate);
        DeviceHeading heading;
        heading.magneticHeading = 10.0;
        heading.trueHeading = 200.0;
        heading.x = 1.0;
        heading.y = 2.0;
        heading.z = 3.0;
        heading.timestamp = 42.0;
        DeviceLocationManager::DeliverHeading(heading);
        const HeadingRecord record = GetHeadingRecord();
        EXPECT_EQ(record.magneticHeading, c.magnetic) << c.orientation << " " << c.compensate;
        EXPECT_EQ(record.trueHeading, c.trueHeading) << c.orientation << " " << c.compensate;
        EXPECT_EQ(record.rawX, c.rawX) << c.orientation << " " << c.compensate;
        EXPECT_EQ(record.rawY, c.rawY) << c.orientation << " " << c.compensate;
        EXPECT_EQ(record.rawZ, 3.0f);
        EXPECT_EQ(record.timestamp, 42.0);
    }
}
} // namespace
