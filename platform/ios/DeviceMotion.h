// The headless device's motion sensors, as the shell's motion manager reaches
// them: an accelerometer whose timestamped samples are handed to an operation
// queue's own thread, and a gyroscope and device motion read as snapshots.
// Nothing senses anything here: tests and the player post the samples and set
// the snapshots.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

struct DeviceVector3
{
    double x = 0, y = 0, z = 0;
};

struct DeviceQuaternion
{
    double x = 0, y = 0, z = 0, w = 1;
};

struct DeviceAccelerometerData
{
    DeviceVector3 acceleration;
    double timestamp = 0; // seconds since the device started
};

struct DeviceMotionData
{
    bool hasAttitude = true;
    DeviceQuaternion attitude;
    DeviceVector3 rotationRate;
    DeviceVector3 userAcceleration;
    DeviceVector3 gravity;
};

// A serial operation queue: posted operations run in order on its thread.
class DeviceOperationQueue
{
public:
    DeviceOperationQueue();
    // Runs what is posted, then ends its thread.
    ~DeviceOperationQueue();
    DeviceOperationQueue(const DeviceOperationQueue&) = delete;
    DeviceOperationQueue& operator=(const DeviceOperationQueue&) = delete;

    void AddOperation(std::function<void()> operation);
    // Returns once every operation posted before the call has run.
    void WaitUntilAllOperationsAreFinished();
    bool IsQueueThread() const { return std::this_thread::get_id() == m_Thread.get_id(); }

private:
    void Run();

    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::deque<std::function<void()>> m_Operations;
    bool m_Running = false;
    bool m_Stopping = false;
    std::thread m_Thread;
};

typedef std::function<void(const DeviceAccelerometerData* data)> DeviceAccelerometerHandler;

class DeviceMotionManager
{
public:
    DeviceMotionManager();
    // Stops every update; samples already queued may still run.
    ~DeviceMotionManager();
    DeviceMotionManager(const DeviceMotionManager&) = delete;
    DeviceMotionManager& operator=(const DeviceMotionManager&) = delete;

    bool IsAccelerometerAvailable() const;
    bool IsGyroAvailable() const;
    bool IsDeviceMotionAvailable() const;
    bool IsAccelerometerActive() const;
    bool IsGyroActive() const;
    bool IsDeviceMotionActive() const;

    // Each posted sample runs the handler on the queue's thread.
    void StartAccelerometerUpdates(DeviceOperationQueue* queue, DeviceAccelerometerHandler handler);
    void StopAccelerometerUpdates();
    void SetAccelerometerUpdateInterval(double seconds) { m_AccelerometerInterval = seconds; }
    double AccelerometerUpdateInterval() const { return m_AccelerometerInterval; }

    void StartGyroUpdates();
    void StopGyroUpdates();
    void SetGyroUpdateInterval(double seconds) { m_GyroInterval = seconds; }
    double GyroUpdateInterval() const { return m_GyroInterval; }

    void StartDeviceMotionUpdates();
    void StopDeviceMotionUpdates();
    void SetDeviceMotionUpdateInterval(double seconds) { m_DeviceMotionInterval = seconds; }
    double DeviceMotionUpdateInterval() const { return m_DeviceMotionInterval; }

    // The last gyroscope reading while its updates run and one was set;
    // false otherwise (the system's nil).
    bool GyroData(DeviceVector3& rotationRate) const;
    bool DeviceMotion(DeviceMotionData& motion) const;

    // The device's sensors (all present by default).
    static void SetAccelerometerAvailable(bool available);
    static void SetGyroAvailable(bool available);
    static void SetDeviceMotionAvailable(bool available);
    // A sample to every manager whose accelerometer runs; a null sample is a
    // delivery without data.
    static void PostAccelerometerSample(const DeviceAccelerometerData* data);
    // The readings the next snapshots give (none until set).
    static void SetGyroRotationRate(const DeviceVector3& rotationRate);
    static void SetDeviceMotion(const DeviceMotionData& motion);
    // Number of managers alive; for tests.
    static int LiveManagerCount();
    // Back to the defaults; for tests (no manager may be alive).
    static void Reset();

private:
    DeviceOperationQueue* m_Queue = nullptr;
    DeviceAccelerometerHandler m_Handler;
    bool m_GyroActive = false;
    bool m_DeviceMotionActive = false;
    double m_AccelerometerInterval = 0;
    double m_GyroInterval = 0;
    double m_DeviceMotionInterval = 0;
};
