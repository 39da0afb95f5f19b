// The acceleration events and device-motion values.
#include "runtime/ios/MotionSensors.h"

#include "runtime/core/threads/Mutex.h"
#include "runtime/core/utility/Registration.h"
#include "runtime/ios/IosRegistrations.h"
#include "runtime/ios/TouchInput.h"

namespace
{
struct AccelerationEvents
{
    std::vector<AccelerationEvent> events;
    MotionVector last;
    uint32_t inputFrame = 0;
    // Negative until the first sample arrives; AppendAccelerationSample takes only a value above 0
    // as a real previous time.
    double previousTimestamp = -1.0;
};

// The sensor queue's thread appends while the main thread reads; the push may
// clear while holding it, hence the recursive mutex.
Mutex& EventsMutex()
{
    static Mutex mutex;
    return mutex;
}

AccelerationEvents s_AccelerationEvents;

struct MotionValues
{
    MotionVector rotationRate, rotationRateUnbiased, gravity, userAcceleration;
    MotionQuaternion attitude;
};

// No lock guards these values, unlike the events: they are stored on the main thread and must be
// read there too.
MotionValues s_MotionValues;
} // namespace

void InstallMotionSensors()
{
    MotionSensorSlots& slots = Registered<MotionSensorSlots>();
    // These slots are assigned without a check, replacing whatever they held. The gyroscope's
    // interval, query and stop slots are left alone.
    slots.SetRotationRate = StoreMotionRotationRate;
    slots.SetRotationRateUnbiased = StoreMotionRotationRateUnbiased;
    slots.SetGravity = StoreMotionGravity;
    slots.SetUserAcceleration = StoreMotionUserAcceleration;
    slots.SetAttitude = StoreMotionAttitude;
    slots.PushAccelerationSample = AppendAccelerationSample;
    Registered<TouchInputSlots>().ClearAccelerationEvents = ClearAccelerationEvents;
}

void AppendAccelerationSample(float x, float y, float z, double timestamp)
{
    // Held for the whole append, so a reader never finds a new event beside an old last
    // acceleration.
    Mutex::AutoLock lock(EventsMutex());
    const uint32_t frame = GetInputFrameNumber();
    // Clearing waits for a sample: if a new input frame brings none, the earlier events stay until
    // someone calls ClearAccelerationEvents. That call takes the mutex a second time on this
    // thread.
    if (s_AccelerationEvents.inputFrame != frame)
        ClearAccelerationEvents();
    // Samples at 10.00 and 10.02 get deltas 0 and about 0.02. The subtraction is done in double,
    // because a large timestamp cut to float first would lose such small steps. The previous time
    // survives a clear, so deltas run on across input frames.
    const float delta = s_AccelerationEvents.previousTimestamp > 0.0 ? float(timestamp - s_AccelerationEvents.previousTimestamp) : 0.0f;
    s_AccelerationEvents.events.push_back(AccelerationEvent{x, y, z, delta});
    s_AccelerationEvents.last = MotionVector{x, y, z};
    s_AccelerationEvents.previousTimestamp = timestamp;
    s_AccelerationEvents.inputFrame = frame;
}

void ClearAccelerationEvents()
{
    Mutex::AutoLock lock(EventsMutex());
    s_AccelerationEvents.events.clear();
    s_AccelerationEvents.last = MotionVector();
}

int GetAccelerationEventCount()
{
    Mutex::AutoLock lock(EventsMutex());
    return int(s_AccelerationEvents.events.size());
}

bool GetAccelerationEvent(int index, AccelerationEvent* event)
{
    Mutex::AutoLock lock(EventsMutex());
    // The negative test comes first, since the cast would turn -1 into a huge index.
    if (index < 0 || size_t(index) >= s_AccelerationEvents.events.size())
        return false;
    *event = s_AccelerationEvents.events[size_t(index)];
    return true;
}

MotionVector GetAcceleration()
{
    Mutex::AutoLock lock(EventsMutex());
    // The copy is made before the lock is released, so x, y and z come from the same sample.
    return s_AccelerationEvents.last;
}

void StoreMotionRotationRate(float x, float y, float z) { s_MotionValues.rotationRate = {x, y, z}; }
void StoreMotionRotationRateUnbiased(float x, float y, float z) { s_MotionValues.rotationRateUnbiased = {x, y, z}; }
void StoreMotionGravity(float x, float y, float z) { s_MotionValues.gravity = {x, y, z}; }
void StoreMotionUserAcceleration(float x, float y, float z) { s_MotionValues.userAcceleration = {x, y, z}; }
void StoreMotionAttitude(float x, float y, float z, float w) { s_MotionValues.attitude = {x, y, z, w}; }
MotionVector GetMotionRotationRate() { return s_MotionValues.rotationRate; }
MotionVector GetMotionRotationRateUnbiased() { return s_MotionValues.rotationRateUnbiased; }
MotionVector GetMotionGravity() { return s_MotionValues.gravity; }
MotionVector GetMotionUserAcceleration() { return s_MotionValues.userAcceleration; }
MotionQuaternion GetMotionAttitude() { return s_MotionValues.attitude; }

void CollectJoystickNames(std::vector<std::string>& names)
{
    names.clear();
    const ShellSensorSlots& shell = Registered<ShellSensorSlots>();
    // Both slots are needed. The list is already cleared by now, so the caller gets no names
    // rather than stale ones.
    if (shell.JoystickCount == nullptr || shell.JoystickName == nullptr)
        return;
    const int count = shell.JoystickCount();
    for (int index = 0; index < count; ++index)
    {
        // Zeroed anew for each controller, so if the shell writes nothing the entry is an empty
        // name and the list still has one entry per index.
        char buffer[128] = {};
        shell.JoystickName(index, buffer, sizeof(buffer));
        names.emplace_back(buffer);
    }
}

void ResetMotionSensorsForTests()
{
    Mutex::AutoLock lock(EventsMutex());
    // Fresh objects bring back the member defaults: input frame 0, previous timestamp -1 and,
    // below, an attitude with w at 1.
    s_AccelerationEvents = AccelerationEvents();
    s_MotionValues = MotionValues();
}
