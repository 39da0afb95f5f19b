// The stored location and heading.
#include "runtime/ios/LocationRecords.h"

namespace
{
LocationRecord s_LastLocation = {};
HeadingRecord s_LastHeading = {};
} // namespace

extern "C" void StoreLocation(double timestamp, float latitude, float longitude, float altitude,
                              float horizontalAccuracy, float verticalAccuracy)
{
    s_LastLocation = LocationRecord{timestamp, latitude, longitude, altitude, horizontalAccuracy, verticalAccuracy};
}

extern "C" void StoreHeading(float magneticHeading, float trueHeading, float rawX, float rawY, float rawZ,
                             double timestamp)
{
    // The 0.0f holds headingAccuracy's place, since the values fill the fields in declaration
    // order and the delegate passes no accuracy.
    s_LastHeading = HeadingRecord{magneticHeading, trueHeading, 0.0f, rawX, rawY, rawZ, timestamp};
}

// Both getters return copies, so a record already read does not change when the delegate stores a
// new one.
LocationRecord GetLastLocation() { return s_LastLocation; }
HeadingRecord GetHeadingRecord() { return s_LastHeading; }

void ResetLocationRecordsForTests()
{
    s_LastLocation = {};
    s_LastHeading = {};
}
