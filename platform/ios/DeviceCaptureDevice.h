// Camera and microphone authorization of the headless device: the status per
// media type, systems that lack the query, media types that do not exist, and
// access requests whose answer arrives on another thread, as the system's
// does. Tests choose the statuses and the answer.
//
// The device's video cameras, in the system's order: a localized name, a
// position, the frame-rate ranges of the active format and whether the camera
// can be opened. A capture session over one camera delivers scripted BGRA
// frames to its handler on the thread that feeds them (the main thread: the
// system's sessions deliver on the main queue the shell names).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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

    // Waits for every answer under way, then back to the defaults (and no
    // cameras); for tests.
    static void Reset();

    // --- video cameras
    // Positions: 1 back, 2 front.
    static void AddVideoDevice(const std::string& localizedName, int position);
    static int VideoDeviceCount();
    static std::string VideoDeviceName(int index);
    static int VideoDevicePosition(int index);
    // The active format's ranges (minimum, maximum frames per second); 2-30
    // by default. Without an active format the camera does not answer it at all.
    struct FrameRateRange
    {
        double minFrameRate;
        double maxFrameRate;
    };
    static void SetFrameRateRanges(int index, const std::vector<FrameRateRange>& ranges);
    static const std::vector<FrameRateRange>& FrameRateRanges(int index);
    static void SetAnswersActiveFormat(int index, bool answers);
    static bool AnswersActiveFormat(int index);
    // A refused camera gives no input (in use, or taken away).
    static void SetRefusesInput(int index, bool refuses);
    static bool RefusesInput(int index);
    // The session presets the device's sessions accept; all four sizes by
    // default ("AVCaptureSessionPreset352x288" and so on, and the high one).
    static void SetSupportedPresets(const std::vector<std::string>& presets);
    static bool CanSetSessionPreset(const std::string& preset);

    // One frame: BGRA rows, rowBytes apart (at least width x 4).
    struct Frame
    {
        int width = 0;
        int height = 0;
        int rowBytes = 0;
        std::vector<uint8_t> bytes;
    };
    // Hands the frame to every running session of the camera; false when
    // none runs.
    static bool DeliverFrame(int index, std::shared_ptr<const Frame> frame);
};

// A capture session over one camera, as the system's session with its input
// and video-data output.
class DeviceCaptureSession
{
public:
    explicit DeviceCaptureSession(int deviceIndex);
    ~DeviceCaptureSession();
    DeviceCaptureSession(const DeviceCaptureSession&) = delete;
    DeviceCaptureSession& operator=(const DeviceCaptureSession&) = delete;

    int DeviceIndex() const { return m_DeviceIndex; }
    void SetSessionPreset(const std::string& preset) { m_Preset = preset; }
    const std::string& SessionPreset() const { return m_Preset; }
    // Frame durations as frames per second (0: the camera's own).
    void SetActiveFrameRates(double minFrameRate, double maxFrameRate);
    double ActiveMinFrameRate() const { return m_MinFrameRate; }
    double ActiveMaxFrameRate() const { return m_MaxFrameRate; }
    void SetFrameHandler(std::function<void(std::shared_ptr<const DeviceCaptureDevice::Frame>)> handler);
    void StartRunning();
    void StopRunning();
    bool IsRunning() const { return m_Running; }
    // Called by DeliverFrame.
    void Deliver(const std::shared_ptr<const DeviceCaptureDevice::Frame>& frame);

private:
    int m_DeviceIndex;
    std::string m_Preset;
    double m_MinFrameRate = 0.0;
    double m_MaxFrameRate = 0.0;
    bool m_Running = false;
    std::function<void(std::shared_ptr<const DeviceCaptureDevice::Frame>)> m_Handler;
};
