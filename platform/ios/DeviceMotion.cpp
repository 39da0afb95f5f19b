// The motion sensors of the headless device: posted samples and set snapshots.
#include "platform/ios/DeviceMotion.h"

#include <algorithm>
#include <vector>

// Runs posted operations one at a time on a worker thread, and keeps one process-wide set of
// simulated sensor readings that the motion managers share. Accelerometer samples are pushed: a
// posted sample becomes one operation on the queue of each manager with updates running. Gyroscope
// and device motion readings are pulled: a setter stores the latest value and managers copy it out
// on request. The worker starts during construction and uses the queue's mutex, condition and
// deque at once, so m_Thread has to stay the last member declared.
DeviceOperationQueue::DeviceOperationQueue() : m_Thread([this] { Run(); }) {}

DeviceOperationQueue::~DeviceOperationQueue()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stopping = true;
    }
    m_Changed.notify_all();
    m_Thread.join();
}

void DeviceOperationQueue::AddOperation(std::function<void()> operation)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Operations.push_back(std::move(operation));
    }
    // The worker and threads waiting for the queue to drain share this one condition, so waking a
    // single thread could pick a waiter and leave the worker asleep.
    m_Changed.notify_all();
}

void DeviceOperationQueue::WaitUntilAllOperationsAreFinished()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // An empty deque is not enough, because the operation being run has already been popped.
    // Called from inside an operation this would never return, as m_Running stays true until that
    // operation ends.
    m_Changed.wait(lock, [this] { return m_Operations.empty() && !m_Running; });
}

void DeviceOperationQueue::Run()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;)
    {
        m_Changed.wait(lock, [this] { return m_Stopping || !m_Operations.empty(); });
        // Stopping alone does not end the loop: with three operations left at destruction, all
        // three run before the thread returns.
        if (m_Operations.empty())
            return;
        std::function<void()> operation = std::move(m_Operations.front());
        m_Operations.pop_front();
        m_Running = true;
        // The mutex is released while the operation runs, so the operation may itself call
        // AddOperation.
        lock.unlock();
        operation();
        lock.lock();
        m_Running = false;
        m_Changed.notify_all();
    }
}

namespace
{
struct SensorState
{
    bool accelerometer = true;
    bool gyro = true;
    bool deviceMotion = true;
    bool hasGyroReading = false;
    DeviceVector3 gyroReading;
    bool hasMotionReading = false;
    DeviceMotionData motionReading;
    // Not owned; the constructor and destructor of each manager add and remove its entry.
    std::vector<DeviceMotionManager*> managers;
};

// Guards s_Sensors and each manager's m_Queue and m_Handler. It is taken before a queue's own
// mutex when samples are posted, so that order must be kept.
std::mutex s_SensorMutex;
// Never destroyed: a manager may outlive static destruction at exit.
SensorState& s_Sensors = *new SensorState;
} // namespace

DeviceMotionManager::DeviceMotionManager()
{
    std::lock_guard<std::mutex> lock(s_SensorMutex);
    s_Sensors.managers.push_back(this);
}

DeviceMotionManager::~DeviceMotionManager()
{
    std::lock_guard<std::mutex> lock(s_SensorMutex);
    s_Sensors.managers.erase(std::remove(s_Sensors.managers.begin(), s_Sensors.managers.end(), this), s_Sensors.managers.end());
}

bool DeviceMotionManager::IsAccelerometerAvailable() const
{
    std::lock_guard<std::mutex> lock(s_SensorMutex);
    return s_Sensors.accelerometer;
}

bool DeviceMotionManager::IsGyroAvailable() const
{
    std::lock_guard<std::mutex> lock(s_SensorMutex);
    return s_Sensors.gyro;
}

bool DeviceMotionManager::IsDeviceMotionAvailable() const
{
    std::lock_guard<std::mutex> lock(s_SensorMutex);
    return s_Sensors.deviceMotion;
}

bool DeviceMotionManager::IsAccelerometerActive() const
{
    std::lock_guard<std::mutex> lock(s_SensorMutex);
    return m_Queue != nullptr;
}

bool DeviceMotionManager::IsGyroActive() const { return m_GyroActive; }
bool DeviceMotionManager::IsDeviceMotionActive() const { return m_DeviceMotionActive; }

void DeviceMotionManager::StartAccelerometerUpdates(DeviceOperationQueue* queue, DeviceAccelerometerHandler handler)
{
    std::lock_guard<std::mutex> lock(s_SensorMutex);
    // A refused start leaves an earlier queue and handler as they were.
    if (!s_Sensors.accelerometer)
        return;
    m_Queue = queue;
    m_Handler = std::move(handler);
}

void DeviceMotionManager::StopAccelerometerUpdates()
{
    std::lock_guard<std::mutex> lock(s_SensorMutex);
    m_Queue = nullptr;
    m_Handler = nullptr;
}

void DeviceMotionManager::StartGyroUpdates()
{
    // IsGyroAvailable locks s_SensorMutex, which is not recursive, so this call must not be made
    // with it held.
    if (IsGyroAvailable())
        m_GyroActive = true;
}

void DeviceMotionManager::StopGyroUpdates() { m_GyroActive = false; }

void DeviceMotionManager::StartDeviceMotionUpdates()
{
    if (IsDeviceMotionAvailable())
        m_DeviceMotionActive = true;
}

void DeviceMotionManager::StopDeviceMotionUpdates() { m_DeviceMotionActive = false; }

bool DeviceMotionManager::GyroData(DeviceVector3& rotationRate) const
{
    std::lock_guard<std::mutex> lock(s_SensorMutex);
    // On false the caller's value is left untouched.
    if (!m_GyroActive || !s_Sensors.hasGyroReading)
        return false;
    rotationRate = s_Sensors.gyroReading;
    return true;
}

bool DeviceMotionManager::DeviceMotion(DeviceMotionData& motion) const
{
    std::lock_guard<std::mutex> lock(s_SensorMutex);
    if (!m_DeviceMotionActive || !s_Sensors.hasMotionReading)
        return false;
    motion = s_Sensors.motionReading;
    return true;
}

void DeviceMotionManager::SetAccelerometerAvailable(bool available)
{
    std::lock_guard<std::mutex> lock(s_SensorMutex);
    // Checked only when updates start; a manager already running keeps receiving samples.
    s_Sensors.accelerometer = available;
}

void DeviceMotionManager::SetGyroAvailable(bool available)
{
    std::lock_guard<std::mutex> lock(s_SensorMutex);
    s_Sensors.gyro = available;
}

void DeviceMotionManager::SetDeviceMotionAvailable(bool available)
{
    std::lock_guard<std::mutex> lock(s_SensorMutex);
    s_Sensors.deviceMotion = available;
}

void DeviceMotionManager::PostAccelerometerSample(const DeviceAccelerometerData* data)
{
    std::lock_guard<std::mutex> lock(s_SensorMutex);
    for (DeviceMotionManager* manager : s_Sensors.managers)
    {
        if (manager->m_Queue == nullptr)
            continue;
        // The operation runs later on another thread, so it carries its own copies of handler and
        // sample; the manager or the caller's data may be gone by then.
        DeviceAccelerometerHandler handler = manager->m_Handler;
        const bool present = data != nullptr;
        const DeviceAccelerometerData copy = present ? *data : DeviceAccelerometerData();
        manager->m_Queue->AddOperation([handler, present, copy] { handler(present ? &copy : nullptr); });
    }
}

void DeviceMotionManager::SetGyroRotationRate(const DeviceVector3& rotationRate)
{
    std::lock_guard<std::mutex> lock(s_SensorMutex);
    s_Sensors.hasGyroReading = true;
    s_Sensors.gyroReading = rotationRate;
}

void DeviceMotionManager::SetDeviceMotion(const DeviceMotionData& motion)
{
    std::lock_guard<std::mutex> lock(s_SensorMutex);
    s_Sensors.hasMotionReading = true;
    s_Sensors.motionReading = motion;
}

int DeviceMotionManager::LiveManagerCount()
{
    std::lock_guard<std::mutex> lock(s_SensorMutex);
    return int(s_Sensors.managers.size());
}

void DeviceMotionManager::Reset()
{
    std::lock_guard<std::mutex> lock(s_SensorMutex);
    // The list is carried over the reset so that living managers stay registered; their own queues
    // and active flags are not changed.
    std::vector<DeviceMotionManager*> managers = std::move(s_Sensors.managers);
    s_Sensors = SensorState();
    s_Sensors.managers = std::move(managers);
}
