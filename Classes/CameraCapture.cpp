/*
 * Feeds the frames of one camera to the engine's web-cam texture and answers for their size,
 * rotation and pixels. RegisterCameraCapture fills the engine's slots, whose untyped handles are
 * cast back to a controller and passed to the C functions here. A controller has to be created
 * first, which picks the preset and frame rates, and then started; each frame then passes through
 * CaptureOutput, which refreshes the sampling record and the frame size that later reads are
 * checked against. Stopping through the slot also frees the controller, so its handle must not be
 * used again.
 */
#include "Classes/CameraCapture.h"

#include "Classes/QortaView.h"
#include "platform/ios/DeviceAssert.h"
#include "runtime/audio/VideoTexture.h"
#include "runtime/core/utility/Registration.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
const char kCameraCaptureFile[] = "Classes/Qorta/CameraCapture";
// Fixed numbers passed to the assertion reports as the line, so moving code in this file does not
// change what is reported.
const int kPresetLine = 128;
const int kFrameRateLine = 154;
const int kCameraKind = 1;
const int kCaptureDenied = 2;
const int kPositionFront = 2;

struct PresetRow
{
    int width;
    const char* preset;
};
// Kept in rising order of width: the search replaces its choice only for a strictly nearer row, so
// on a tie the smaller size wins.
const PresetRow kPresets[] = {
    { 352, "AVCaptureSessionPreset352x288" },
    { 640, "AVCaptureSessionPreset640x480" },
    { 1280, "AVCaptureSessionPreset1280x720" },
    { 1920, "AVCaptureSessionPreset1920x1080" },
};
} // namespace

CameraCaptureController::~CameraCaptureController() { Stop(); }

// All refusals come before the session is made, so a failed call leaves nothing to undo. Only the
// denied answer stops it; any other authorization state goes on.
bool CameraCaptureController::InitCapture(int deviceIndex, int width, int height, float fps)
{
    if (QueryCaptureAuthorization(kCameraKind) == kCaptureDenied)
        return false;
    if (deviceIndex < 0 || deviceIndex >= DeviceCaptureDevice::VideoDeviceCount() ||
        DeviceCaptureDevice::RefusesInput(deviceIndex))
        return false;
    m_DeviceIndex = deviceIndex;
    m_Session.reset(new DeviceCaptureSession(deviceIndex));

    const int range = PickFrameRateRange(deviceIndex, fps);
    if (range >= 0)
    {
        // The session gets both ends of the chosen range, not the requested rate. Asking for 24
        // where the range is 2 to 30 sets 2 and 30.
        const DeviceCaptureDevice::FrameRateRange& chosen = DeviceCaptureDevice::FrameRateRanges(deviceIndex)[(size_t)range];
        m_Session->SetActiveFrameRates(chosen.minFrameRate, chosen.maxFrameRate);
    }
    else
    {
        // The output's minimum frame duration 1 / fps, as a whole rate.
        const int rate = (int)fps;
        m_Session->SetActiveFrameRates(rate, rate);
    }
    // The handler holds a bare this, so the session must not outlive the controller. The
    // destructor sees to that by calling Stop.
    m_Session->SetFrameHandler(
        [this](std::shared_ptr<const DeviceCaptureDevice::Frame> frame) { CaptureOutput(std::move(frame)); });
    m_Session->SetSessionPreset(PickPresetFromWidth(width, height));
    VideoSampling_Initialize(m_Sampling);
    // Zero marks that no frame has arrived yet; CaptureOutput fills in the real size.
    m_Width = m_Height = 0;
    return true;
}

void CameraCaptureController::Start()
{
    if (m_Session)
        m_Session->StartRunning();
}

// Keeps the session and its settings, so Start can resume it. Stop discards them, and Start then
// does nothing until InitCapture has run again.
void CameraCaptureController::Pause()
{
    if (m_Session)
        m_Session->StopRunning();
}

// The session goes before the sampling record, so no frame can be sampled into a released one. A
// second call returns at once, which lets StopCaptureController call this and then delete.
void CameraCaptureController::Stop()
{
    if (!m_Session)
        return;
    m_Session->StopRunning();
    m_Session.reset();
    VideoSampling_Release(m_Sampling);
}

void CameraCaptureController::CaptureOutput(std::shared_ptr<const DeviceCaptureDevice::Frame> frame)
{
    const intptr_t texture = VideoSampling_SampleBuffer(m_Sampling, std::move(frame), &m_Width, &m_Height);
    WebCamTexture::SetNativeFrameTexture(texture, m_UserData);
}

std::string CameraCaptureController::PickPresetFromWidth(int width, int)
{
    // Far below the table's widths, so the first accepted row replaces it for any ordinary
    // request. A width of 1000 takes 640 first (360 away), then 1280 (280 away), and 1920 is too
    // far. If 1280 is refused, best stays at 640 and the search goes on from there.
    int best = -10000;
    const char* chosen = nullptr;
    for (const PresetRow& row : kPresets)
    {
        if (std::abs(width - row.width) < std::abs(width - best) && DeviceCaptureDevice::CanSetSessionPreset(row.preset))
        {
            best = row.width;
            chosen = row.preset;
        }
    }
    if (chosen != nullptr)
        return chosen;
    DeviceAssertionFailure(kCameraCaptureFile, kPresetLine, "Cannot pick capture preset");
    return "AVCaptureSessionPresetHigh";
}

int CameraCaptureController::PickFrameRateRange(int deviceIndex, float fps)
{
    if (!DeviceCaptureDevice::AnswersActiveFormat(deviceIndex))
        return -1;
    const std::vector<DeviceCaptureDevice::FrameRateRange>& ranges = DeviceCaptureDevice::FrameRateRanges(deviceIndex);
    if (ranges.empty())
    {
        DeviceAssertionFailure(kCameraCaptureFile, kFrameRateLine, "Cannot pick frame rate range");
        return -1;
    }
    int chosen = -1;
    float bestDistance = std::numeric_limits<float>::infinity();
    const double rate = fps;
    for (size_t i = 0; i < ranges.size(); ++i)
    {
        // The rate is clamped into the range, so the distance is 0 inside it and otherwise the gap
        // to the nearer end. For 45 against 2 to 30 and 60 to 60 both gaps are 15, and the first
        // range is kept.
        const double clamped = rate > ranges[i].maxFrameRate   ? ranges[i].maxFrameRate
                               : rate > ranges[i].minFrameRate ? rate
                                                               : ranges[i].minFrameRate;
        const float distance = (float)std::fabs(rate - clamped);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            chosen = (int)i;
        }
    }
    return chosen;
}

// The callback gets no index: the order of the calls is the device index that
// CreateCaptureController expects. It should copy the name if it needs it later, as nothing here
// keeps the text beyond the call.
void ListCaptureDevices(void* context, void (*callback)(void* context, const char* name, bool front))
{
    for (int i = 0; i < DeviceCaptureDevice::VideoDeviceCount(); ++i)
        callback(context, DeviceCaptureDevice::VideoDeviceName(i).c_str(),
                 DeviceCaptureDevice::VideoDevicePosition(i) == kPositionFront);
}

// The caller owns the result and releases it through StopCaptureController. The record is attached
// after InitCapture but before anyone can call Start, so running frames find it set.
CameraCaptureController* CreateCaptureController(int deviceIndex, int width, int height, int fps,
                                                 WebCamCaptureRecord* userData)
{
    if (deviceIndex < 0 || deviceIndex >= DeviceCaptureDevice::VideoDeviceCount())
        return nullptr;
    CameraCaptureController* controller = new CameraCaptureController();
    if (!controller->InitCapture(deviceIndex, width, height, (float)fps))
    {
        delete controller;
        return nullptr;
    }
    controller->SetUserData(userData);
    return controller;
}

void StartCaptureController(CameraCaptureController* controller)
{
    if (controller != nullptr)
        controller->Start();
}

void PauseCaptureController(CameraCaptureController* controller)
{
    if (controller != nullptr)
        controller->Pause();
}

void StopCaptureController(CameraCaptureController* controller)
{
    if (controller == nullptr)
        return;
    controller->Stop();
    delete controller;
}

void GetCaptureFrameSize(CameraCaptureController* controller, int* width, int* height)
{
    *width = controller != nullptr ? controller->Width() : 0;
    *height = controller != nullptr ? controller->Height() : 0;
}

// Writes nothing unless the size asked for equals the current frame size and a frame is held. The
// destination must have room for width * height * 4 bytes, 1228800 for 640 by 480. Its rows are
// packed, while the source steps by its own rowBytes, which may be larger.
void QortaCameraCaptureReadToMemory(CameraCaptureController* controller, void* destination, int width, int height)
{
    if (controller == nullptr || destination == nullptr || width != controller->Width() ||
        height != controller->Height())
        return;
    const DeviceCaptureDevice::Frame* frame = controller->Sampling().imageBuffer.get();
    if (frame == nullptr || width <= 0 || height <= 0 || frame->width < width || frame->height < height)
        return;
    // Bottom row first: destination row i is source row h - 1 - i.
    const size_t rowBytes = (size_t)width * 4;
    uint8_t* out = static_cast<uint8_t*>(destination);
    for (int i = 0; i < height; ++i)
        memcpy(out + (size_t)i * rowBytes, frame->bytes.data() + (size_t)(height - 1 - i) * (size_t)frame->rowBytes,
               rowBytes);
}

// The front and back cameras differ only for orientations 3 and 4, where their answers are swapped
// half turns.
int CameraRotationDegrees(int contentOrientation, bool front)
{
    switch (contentOrientation)
    {
    case 1: return 90;
    case 2: return 270;
    case 3: return front ? 180 : 0;
    case 4: return front ? 0 : 180;
    default: return 0; // the views never report another
    }
}

int QortaCameraCaptureVideoRotationDeg(CameraCaptureController* controller)
{
    if (controller == nullptr)
        return 0;
    const QortaView* view = AppQortaView();
    // Without a view, orientation 1 is assumed, which gives 90 degrees for either camera.
    return CameraRotationDegrees(view != nullptr ? view->ContentOrientation() : 1,
                                 DeviceCaptureDevice::VideoDevicePosition(controller->DeviceIndex()) == kPositionFront);
}

// Uploaded names are never flipped: only cache textures can be.
bool IsCaptureTextureFlipped(CameraCaptureController*) { return false; }

void RegisterCameraCapture()
{
    // Built in full and then stored in one assignment. The lambdas capture nothing, which is what
    // lets them serve as plain function pointers.
    WebCamCaptureSlots slots{};
    slots.EnumerateCameraDevices = ListCaptureDevices;
    slots.CreateCameraCapture = [](int index, int width, int height, int fps, WebCamCaptureRecord* record) -> void* {
        return CreateCaptureController(index, width, height, fps, record);
    };
    slots.StartCameraCapture = [](void* c) { StartCaptureController(static_cast<CameraCaptureController*>(c)); };
    slots.PauseCameraCapture = [](void* c) { PauseCaptureController(static_cast<CameraCaptureController*>(c)); };
    slots.StopCameraCapture = [](void* c) { StopCaptureController(static_cast<CameraCaptureController*>(c)); };
    slots.GetCameraCaptureFrameSize = [](void* c, int* w, int* h) {
        GetCaptureFrameSize(static_cast<CameraCaptureController*>(c), w, h);
    };
    slots.ReadCameraCaptureToMemory = [](void* c, void* destination, int w, int h) {
        QortaCameraCaptureReadToMemory(static_cast<CameraCaptureController*>(c), destination, w, h);
    };
    slots.GetCameraCaptureVideoRotationDeg = [](void* c) {
        return QortaCameraCaptureVideoRotationDeg(static_cast<CameraCaptureController*>(c));
    };
    slots.IsCameraCaptureVerticallyMirrored = [](void* c) {
        return IsCaptureTextureFlipped(static_cast<CameraCaptureController*>(c));
    };
    // No CoreVideo texture cache on this host.
    slots.IsTextureCacheAvailable = [] { return false; };
    Registered<WebCamCaptureSlots>() = slots;
}
