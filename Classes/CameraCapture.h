// The shell's camera capture for the engine's web-cam texture: a capture
// session over one camera at the preset and frame-rate range nearest to what
// the script asked for; each frame becomes a texture through the sampling
// record and goes to the texture's record. Everything runs on the main thread.
#pragma once

#include "Classes/VideoSampling.h"
#include "platform/ios/DeviceCaptureDevice.h"

#include <memory>
#include <string>

struct WebCamCaptureRecord;

class CameraCaptureController
{
public:
    CameraCaptureController() = default;
    ~CameraCaptureController();
    CameraCaptureController(const CameraCaptureController&) = delete;
    CameraCaptureController& operator=(const CameraCaptureController&) = delete;

    // False when the camera may not be used or gives no input.
    bool InitCapture(int deviceIndex, int width, int height, float fps);
    void Start();
    void Pause();
    void Stop();
    // The sample-buffer delegate.
    void CaptureOutput(std::shared_ptr<const DeviceCaptureDevice::Frame> frame);

    // Walks the preset table (352, 640, 1280, 1920) for the width nearest
    // the request that the session accepts; the high preset (asserted) when
    // none fits. The height does not matter.
    static std::string PickPresetFromWidth(int width, int height);
    // Index of the active format's range nearest the rate (first on ties);
    // -1 without an active format or ranges.
    static int PickFrameRateRange(int deviceIndex, float fps);

    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    int DeviceIndex() const { return m_DeviceIndex; }
    const DeviceCaptureSession* Session() const { return m_Session.get(); }
    const VideoSampling& Sampling() const { return m_Sampling; }
    void SetUserData(WebCamCaptureRecord* record) { m_UserData = record; }

private:
    int m_DeviceIndex = -1;
    std::unique_ptr<DeviceCaptureSession> m_Session;
    VideoSampling m_Sampling;
    int m_Width = 0;
    int m_Height = 0;
    WebCamCaptureRecord* m_UserData = nullptr;
};

// The C functions the engine's texture reaches through its capture slots.
void ListCaptureDevices(void* context, void (*callback)(void* context, const char* name, bool front));
CameraCaptureController* CreateCaptureController(int deviceIndex, int width, int height, int fps,
                                                 WebCamCaptureRecord* userData);
void StartCaptureController(CameraCaptureController* controller);
void PauseCaptureController(CameraCaptureController* controller);
void StopCaptureController(CameraCaptureController* controller);
void GetCaptureFrameSize(CameraCaptureController* controller, int* width, int* height);
void QortaCameraCaptureReadToMemory(CameraCaptureController* controller, void* destination, int width, int height);
// By the view's content orientation and the camera's position.
int QortaCameraCaptureVideoRotationDeg(CameraCaptureController* controller);
int CameraRotationDegrees(int contentOrientation, bool front);
bool IsCaptureTextureFlipped(CameraCaptureController* controller);

// Fills the engine's web-cam capture slots.
void RegisterCameraCapture();
