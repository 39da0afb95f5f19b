// The acceleration events of one input frame, filled from the sensor queue's
// thread, and the joystick names collected through the shell.
#include "runtime/core/utility/Registration.h"
#include "runtime/ios/IosRegistrations.h"
#include "runtime/ios/LocationRecords.h"
#include "runtime/ios/MotionSensors.h"
#include "runtime/ios/TouchInput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <thread>

namespace
{
// The samples and the input frame live outside the fixture, so they are reset before each test.
// TearDown also empties the shell's slots, so that the callbacks one test sets do not answer in
// the next.
class MotionSensorsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetMotionSensorsForTests();
        ResetInputState();
    }
    void TearDown() override
    {
        ResetMotionSensorsForTests();
        Registered<ShellSensorSlots>() = {};
    }
};

TEST_F(MotionSensorsTest, SamplesOfOneFrameCarryTheirTimeStepsAndTheNextFrameEmptiesTheListLazily)
{
    // The time step is the distance to the previous timestamp: 0 for the first sample, which has
    // none before it, then 10.25 - 10.0 = 0.25. Quarters are exact in binary, so the steps can be
    // compared with plain equality.
    AppendAccelerationSample(0.5f, 0.25f, -1.0f, 10.0);
    AppendAccelerationSample(0.0f, 1.0f, 0.0f, 10.25);
    ASSERT_EQ(GetAccelerationEventCount(), 2);
    AccelerationEvent first{}, second{};
    ASSERT_TRUE(GetAccelerationEvent(0, &first));
    ASSERT_TRUE(GetAccelerationEvent(1, &second));
    EXPECT_EQ(first.deltaTime, 0.0f) << "the first sample ever";
    EXPECT_EQ(first.x, 0.5f);
    EXPECT_EQ(second.deltaTime, 0.25f);
    EXPECT_EQ(GetAcceleration().y, 1.0f);

    // A new input frame keeps the samples readable until its first sample.
    AdvanceTouchFrame();
    EXPECT_EQ(GetAccelerationEventCount(), 2);
    // The first sample of the new frame empties the list before it is added, so the count drops
    // from 2 to 1 and the new sample has index 0. Its step is 10.5 - 10.25.
    AppendAccelerationSample(0.0f, 0.0f, 2.0f, 10.5);
    ASSERT_EQ(GetAccelerationEventCount(), 1);
    AccelerationEvent third{};
    ASSERT_TRUE(GetAccelerationEvent(0, &third));
    EXPECT_EQ(third.z, 2.0f);
    EXPECT_EQ(third.deltaTime, 0.25f) << "the previous timestamp survives the clear";
}

TEST_F(MotionSensorsTest, AnEventPastTheCountLeavesTheOutputAlone)
{
    AppendAccelerationSample(1.0f, 2.0f, 3.0f, 1.0);
    const AccelerationEvent marker{7.0f, 7.0f, 7.0f, 7.0f};
    // With one sample stored only index 0 is valid. These are the count itself, a negative index
    // and one far past the end.
    for (int index : {1, -1, 1 << 30})
    {
        AccelerationEvent event = marker;
        EXPECT_FALSE(GetAccelerationEvent(index, &event)) << index;
        EXPECT_EQ(std::memcmp(&event, &marker, sizeof event), 0) << index;
    }
}

TEST_F(MotionSensorsTest, ClearingEmptiesTheListAndTheLastAccelerationButKeepsTheTimestamp)
{
    AppendAccelerationSample(1.0f, 2.0f, 3.0f, 4.0);
    // An explicit clear takes effect at once, unlike a new frame, which waits for its first
    // sample. The step after it is still 4.5 - 4.0 = 0.5.
    ClearAccelerationEvents();
    EXPECT_EQ(GetAccelerationEventCount(), 0);
    EXPECT_EQ(GetAcceleration().x, 0.0f);
    AppendAccelerationSample(1.0f, 2.0f, 3.0f, 4.5);
    AccelerationEvent event{};
    ASSERT_TRUE(GetAccelerationEvent(0, &event));
    EXPECT_EQ(event.deltaTime, 0.5f);
}

// The sensor thread appends while the main thread advances frames and reads:
// every event read is a whole sample, and the count never passes the samples.
TEST_F(MotionSensorsTest, TheSensorThreadAppendsWhileTheMainThreadReads)
{
    const int kSamples = 2000;
    std::thread sensor([] {
        // Each sample carries the same number on all three axes, so a read that mixed two samples
        // would show as unequal axes.
        for (int i = 1; i <= kSamples; ++i)
            AppendAccelerationSample(float(i), float(i), float(i), double(i));
    });
    for (int frame = 0; frame < 200; ++frame)
    {
        AdvanceTouchFrame();
        const int count = GetAccelerationEventCount();
        EXPECT_LE(count, kSamples);
        for (int i = 0; i < count; ++i)
        {
            AccelerationEvent event{};
            // The read may fail even for an index below the count: after the frame has advanced,
            // the sensor thread's next sample empties the list, and that can happen between the
            // count and this call.
            if (GetAccelerationEvent(i, &event))
                EXPECT_TRUE(event.x == event.y && event.y == event.z);
        }
    }
    sensor.join();
}

TEST_F(MotionSensorsTest, JoystickNamesComeFromTheShellAndAreEmptyWithoutIt)
{
    // The old entry shows that the list is emptied even when no shell callback is set.
    std::vector<std::string> names{"stale"};
    CollectJoystickNames(names);
    EXPECT_TRUE(names.empty());

    Registered<ShellSensorSlots>().JoystickCount = [] { return 2; };
    // The shell writes each name into a buffer of the caller's, so the given size bounds the text
    // and its terminator.
    Registered<ShellSensorSlots>().JoystickName = [](int index, char* buffer, int size) {
        std::snprintf(buffer, size_t(size), "pad %d", index);
    };
    CollectJoystickNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"pad 0", "pad 1"}));
}

TEST_F(MotionSensorsTest, TheLocationAndHeadingRecordsKeepWhatWasStored)
{
    // The fixture does not reset the location and heading records, so this test does so at both
    // ends.
    ResetLocationRecordsForTests();
    EXPECT_EQ(GetLastLocation().latitude, 0.0f);
    StoreLocation(1.5e9, 52.5f, 13.25f, 34.0f, 5.0f, 8.0f);
    // The second argument comes back as trueHeading and the fifth as rawZ.
    StoreHeading(100.0f, 101.0f, 1.0f, 2.0f, 3.0f, 1.5e9 + 1);
    const LocationRecord location = GetLastLocation();
    EXPECT_EQ(location.timestamp, 1.5e9);
    EXPECT_EQ(location.verticalAccuracy, 8.0f);
    const HeadingRecord heading = GetHeadingRecord();
    EXPECT_EQ(heading.trueHeading, 101.0f);
    EXPECT_EQ(heading.headingAccuracy, 0.0f) << "nothing fills the accuracy";
    EXPECT_EQ(heading.rawZ, 3.0f);
    ResetLocationRecordsForTests();
}
} // namespace
