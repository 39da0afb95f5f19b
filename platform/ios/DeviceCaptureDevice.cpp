// The capture authorization state of the headless device.
#include "platform/ios/DeviceCaptureDevice.h"

#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

const char kDeviceMediaTypeVideo[] = "vide";
const char kDeviceMediaTypeAudio[] = "soun";

namespace
{
std::mutex s_Lock;
bool s_Answers = true;
std::set<std::string> s_Missing;
std::map<std::string, int> s_Status;
bool s_Granted = true;
int s_Requests = 0;
std::vector<std::thread> s_Answering;

const int kStatusDenied = 2;
const int kStatusAuthorized = 3;
} // namespace

bool DeviceCaptureDevice::AnswersAuthorizationQueries() { return s_Answers; }
void DeviceCaptureDevice::SetAnswersAuthorizationQueries(bool answers) { s_Answers = answers; }

bool DeviceCaptureDevice::HasMediaType(const std::string& mediaType)
{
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
    return found != s_Status.end() ? found->second : 0;
}

void DeviceCaptureDevice::SetAuthorizationStatus(const std::string& mediaType, int status)
{
    std::lock_guard<std::mutex> guard(s_Lock);
    s_Status[mediaType] = status;
}

void DeviceCaptureDevice::SetRequestAnswer(bool granted) { s_Granted = granted; }

void DeviceCaptureDevice::RequestAccess(const std::string& mediaType, std::function<void(bool granted)> completion)
{
    std::lock_guard<std::mutex> guard(s_Lock);
    ++s_Requests;
    const bool granted = s_Granted;
    s_Answering.emplace_back([mediaType, granted, completion = std::move(completion)] {
        {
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
}
