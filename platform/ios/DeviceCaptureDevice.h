// Camera and microphone authorization of the headless device: the status per
// media type, systems that lack the query, media types that do not exist, and
// access requests whose answer arrives on another thread, as the system's
// does. Tests choose the statuses and the answer.
#pragma once

#include <functional>
#include <string>

// The system's media types.
extern const char kDeviceMediaTypeVideo[]; // "vide"
extern const char kDeviceMediaTypeAudio[]; // "soun"

// The system's statuses: 0 not determined, 1 restricted, 2 denied, 3 authorized.
class DeviceCaptureDevice
{
public:
    // Whether the class answers authorizationStatusForMediaType: and
    // requestAccessForMediaType:completionHandler: (from iOS 7); true by default.
    static bool AnswersAuthorizationQueries();
    static void SetAnswersAuthorizationQueries(bool answers);
    // Whether the system has the media type's constant; both exist by default.
    static bool HasMediaType(const std::string& mediaType);
    static void SetMediaTypePresent(const std::string& mediaType, bool present);

    static int AuthorizationStatus(const std::string& mediaType);
    static void SetAuthorizationStatus(const std::string& mediaType, int status);
    // The user's answer to the next requests (granted by default); a granted
    // request authorizes the media type, a refused one denies it.
    static void SetRequestAnswer(bool granted);
    // The completion runs on a thread of its own with the answer.
    static void RequestAccess(const std::string& mediaType, std::function<void(bool granted)> completion);
    // Number of requests made; for tests.
    static int RequestCount();

    // Waits for every answer under way, then back to the defaults; for tests.
    static void Reset();
};
