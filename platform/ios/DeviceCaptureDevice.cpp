// The capture authorization state of the headless device.
#include "platform/ios/DeviceCaptureDevice.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

// Simulates capture permissions, cameras and sessions from state that tests script. An access
// request starts a thread that records the answer under s_Lock and then calls the completion;
// Reset joins those threads before restoring defaults. Cameras are addressed by their index in
// s_VideoDevices. Sessions enter s_Sessions when constructed and leave it when destroyed, and
// DeliverFrame walks that list to pass a frame to the running sessions of one camera.
const char kDeviceMediaTypeVideo[] = "vide";
const char kDeviceMediaTypeAudio[] = "soun";

namespace
{
std::mutex s_Lock;
bool s_Answers = true;
// Holds the absent types rather than the present ones, so an empty set means both exist.
std::set<std::string> s_Missing;
std::map<std::string, int> s_Status;
bool s_Granted = true;
int s_Requests = 0;
// Answer threads stay here until Reset joins them; a joinable std::thread must not be destroyed.
std::vector<std::thread> s_Answering;

struct VideoDevice
{
    std::string name;
    int position = 1;
    // A camera's usual active format: 2 to 30 frames per second.
    std::vector<DeviceCaptureDevice::FrameRateRange> ranges = {{2.0, 30.0}};
    bool answersActiveFormat = true;
    bool refusesInput = false;
};
std::vector<VideoDevice> s_VideoDevices;
// Must stay above s_Presets, which copies it during initialization: variables in one source file
// are initialized in order of definition.
const std::vector<std::string> kDefaultPresets = {"AVCaptureSessionPreset352x288", "AVCaptureSessionPreset640x480",
                                                  "AVCaptureSessionPreset1280x720", "AVCaptureSessionPreset1920x1080",
                                                  "AVCaptureSessionPresetHigh"};
std::vector<std::string> s_Presets = kDefaultPresets;
// Pointers are not owned; each session adds and removes itself.
std::vector<DeviceCaptureSession*> s_Sessions;

// Null for a negative or too large index, which the callers turn into a default answer or no
// action. The pointer goes stale once AddVideoDevice grows the vector or Reset clears it, so it
// must not be kept.
VideoDevice* VideoDeviceAt(int index)
{
    return index >= 0 && index < (int)s_VideoDevices.size() ? &s_VideoDevices[(size_t)index] : nullptr;
}

const int kStatusDenied = 2;
const int kStatusAuthorized = 3;
} // namespace

bool DeviceCaptureDevice::AnswersAuthorizationQueries() { return s_Answers; }
void DeviceCaptureDevice::SetAnswersAuthorizationQueries(bool answers) { s_Answers = answers; }

bool DeviceCaptureDevice::HasMediaType(const std::string& mediaType)
{
    // Only the two known types can exist: marking some other type present does not make this true.
    return (mediaType == kDeviceMediaTypeVideo || mediaType == kDeviceMediaTypeAudio) && s_Missing.count(mediaType) == 0;
}

void DeviceCaptureDevice::SetMediaTypePresent(const std::string& mediaType, bool present)
{
    if (present)
        s_Missing.erase(mediaType);
    else
        s_Missing.insert(mediaType);
}

int DeviceCaptureDevice::AuthorizationStatus(const std::string& mediaType)
{
    std::lock_guard<std::mutex> guard(s_Lock);
    auto found = s_Status.find(mediaType);
    // A type without an entry reads as 0, not determined.
    return found != s_Status.end() ? found->second : 0;
}

void DeviceCaptureDevice::SetAuthorizationStatus(const std::string& mediaType, int status)
{
    std::lock_guard<std::mutex> guard(s_Lock);
    s_Status[mediaType] = status;
}

void DeviceCaptureDevice::SetRequestAnswer(bool granted) { s_Granted = granted; }

// Returns without waiting for the answer. The new thread needs s_Lock to record the status, so it
// cannot get past that step until this function has released the lock.
void DeviceCaptureDevice::RequestAccess(const std::string& mediaType, std::function<void(bool granted)> completion)
{
    std::lock_guard<std::mutex> guard(s_Lock);
    ++s_Requests;
    // The answer is fixed here, so a later SetRequestAnswer does not change a request already
    // under way.
    const bool granted = s_Granted;
    s_Answering.emplace_back([mediaType, granted, completion = std::move(completion)] {
        {
            // This scope ends before the completion runs, so the completion can call
            // AuthorizationStatus or RequestAccess without deadlocking on s_Lock. The status is
            // already updated by then.
            std::lock_guard<std::mutex> inner(s_Lock);
            s_Status[mediaType] = granted ? kStatusAuthorized : kStatusDenied;
        }
        if (completion)
            completion(granted);
    });
}

int DeviceCaptureDevice::RequestCount() { return s_Requests; }

void DeviceCaptureDevice::Reset()
{
    // The threads are moved out under the lock but joined without it, since an answering thread
    // may still be waiting for s_Lock; joining while holding it would deadlock. For the same kind
    // of reason a completion must not call Reset, as its thread would be joining itself.
    std::vector<std::thread> answering;
    {
        std::lock_guard<std::mutex> guard(s_Lock);
        answering.swap(s_Answering);
    }
    for (std::thread& thread : answering)
        thread.join();
    std::lock_guard<std::mutex> guard(s_Lock);
    s_Answers = true;
    s_Missing.clear();
    s_Status.clear();
    s_Granted = true;
    s_Requests = 0;
    // Camera indexes handed out before are void from here on. Live sessions stay listed and keep
    // their device index.
    s_VideoDevices.clear();
    s_Presets = kDefaultPresets;
}

void DeviceCaptureDevice::AddVideoDevice(const std::string& localizedName, int position)
{
    VideoDevice device;
    device.name = localizedName;
    device.position = position;
    s_VideoDevices.push_back(device);
}

int DeviceCaptureDevice::VideoDeviceCount() { return (int)s_VideoDevices.size(); }

std::string DeviceCaptureDevice::VideoDeviceName(int index)
{
    const VideoDevice* device = VideoDeviceAt(index);
    return device != nullptr ? device->name : std::string();
}

int DeviceCaptureDevice::VideoDevicePosition(int index)
{
    const VideoDevice* device = VideoDeviceAt(index);
    // 0 is neither back nor front and stands for a camera that does not exist.
    return device != nullptr ? device->position : 0;
}

void DeviceCaptureDevice::SetFrameRateRanges(int index, const std::vector<FrameRateRange>& ranges)
{
    if (VideoDevice* device = VideoDeviceAt(index))
        device->ranges = ranges;
}

// Returns a reference to the camera's own list, or to a shared empty one for a bad index. Copy it
// if cameras may be added or reset while it is in use.
const std::vector<DeviceCaptureDevice::FrameRateRange>& DeviceCaptureDevice::FrameRateRanges(int index)
{
    static const std::vector<FrameRateRange> kNone;
    const VideoDevice* device = VideoDeviceAt(index);
    return device != nullptr ? device->ranges : kNone;
}

void DeviceCaptureDevice::SetAnswersActiveFormat(int index, bool answers)
{
    if (VideoDevice* device = VideoDeviceAt(index))
        device->answersActiveFormat = answers;
}

bool DeviceCaptureDevice::AnswersActiveFormat(int index)
{
    const VideoDevice* device = VideoDeviceAt(index);
    return device != nullptr && device->answersActiveFormat;
}

void DeviceCaptureDevice::SetRefusesInput(int index, bool refuses)
{
    if (VideoDevice* device = VideoDeviceAt(index))
        device->refusesInput = refuses;
}

bool DeviceCaptureDevice::RefusesInput(int index)
{
    const VideoDevice* device = VideoDeviceAt(index);
    // A camera that does not exist counts as refusing, so a bad index gives no input.
    return device == nullptr || device->refusesInput;
}

void DeviceCaptureDevice::SetSupportedPresets(const std::vector<std::string>& presets) { s_Presets = presets; }

bool DeviceCaptureDevice::CanSetSessionPreset(const std::string& preset)
{
    return std::find(s_Presets.begin(), s_Presets.end(), preset) != s_Presets.end();
}

// Matches sessions by camera index and running state. The result says that a running session was
// found, not that a handler took the frame: Deliver ignores a null frame and a session without a
// handler.
bool DeviceCaptureDevice::DeliverFrame(int index, std::shared_ptr<const Frame> frame)
{
    // A handler may stop its own session: deliver over a copy of the list.
    std::vector<DeviceCaptureSession*> sessions = s_Sessions;
    bool delivered = false;
    for (DeviceCaptureSession* session : sessions)
    {
        // A handler may also destroy another session, which would leave a dangling pointer in the
        // copy. Looking it up in the live list first avoids touching it. A session created by a
        // handler is not in the copy and misses this frame.
        if (std::find(s_Sessions.begin(), s_Sessions.end(), session) == s_Sessions.end())
            continue;
        if (session->DeviceIndex() == index && session->IsRunning())
        {
            session->Deliver(frame);
            delivered = true;
        }
    }
    return delivered;
}

DeviceCaptureSession::DeviceCaptureSession(int deviceIndex) : m_DeviceIndex(deviceIndex)
{
    s_Sessions.push_back(this);
}

DeviceCaptureSession::~DeviceCaptureSession()
{
    // Without this, DeliverFrame would call into a destroyed session.
    s_Sessions.erase(std::remove(s_Sessions.begin(), s_Sessions.end(), this), s_Sessions.end());
}

void DeviceCaptureSession::SetActiveFrameRates(double minFrameRate, double maxFrameRate)
{
    m_MinFrameRate = minFrameRate;
    m_MaxFrameRate = maxFrameRate;
}

void DeviceCaptureSession::SetFrameHandler(
    std::function<void(std::shared_ptr<const DeviceCaptureDevice::Frame>)> handler)
{
    m_Handler = std::move(handler);
}

void DeviceCaptureSession::StartRunning() { m_Running = true; }
void DeviceCaptureSession::StopRunning() { m_Running = false; }

void DeviceCaptureSession::Deliver(const std::shared_ptr<const DeviceCaptureDevice::Frame>& frame)
{
    if (m_Running && m_Handler && frame != nullptr)
        m_Handler(frame);
}
