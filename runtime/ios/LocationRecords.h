// The last location and compass heading the shell's location delegate
// stored, as the script API reads them. Main thread only; zero at program
// start.
#pragma once

// Exactly the managed LocationInfo: 28 bytes, the floats right after the
// timestamp.
#pragma pack(push, 4)
struct LocationRecord
{
    double timestamp; // seconds since 1970
    float latitude, longitude;
    float altitude;
    float horizontalAccuracy, verticalAccuracy;
};
#pragma pack(pop)
static_assert(sizeof(LocationRecord) == 28, "the managed record's layout");

struct HeadingRecord
{
    float magneticHeading, trueHeading;
    float headingAccuracy; // nothing fills it
    float rawX, rawY, rawZ;
    double timestamp; // seconds since 1970
};

extern "C"
{
    // The delegate's entry points.
    void StoreLocation(double timestamp, float latitude, float longitude, float altitude, float horizontalAccuracy,
                       float verticalAccuracy);
    void StoreHeading(float magneticHeading, float trueHeading, float rawX, float rawY, float rawZ, double timestamp);
}

LocationRecord GetLastLocation();
HeadingRecord GetHeadingRecord();
// Zero again; for tests.
void ResetLocationRecordsForTests();
