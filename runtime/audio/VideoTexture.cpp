/*
 * Keeps every live video texture in one list, so that a single call can update, pause or stop them
 * all, and builds the web-cam texture on that base. Play() creates a capture and its record,
 * SetNativeFrameTexture() marks a new frame in the record, and UpdateFrame() takes it up at the
 * next update. Pixels are read back to memory when GetImageBuffer() is called. Camera functions
 * are reached through slots that may be null, so a platform without cameras ends in empty lists
 * and refused captures.
 */
#include "runtime/audio/VideoTexture.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/utility/Registration.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/PixelBufferView.h"
#include "runtime/gfx/TextureSettings.h"
#include "runtime/scene/object/ClassRegistry.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
const char kNoWebcams[] = "No available webcams are found. Either there is no webcam connected, or they are all in use "
                          "by other applications (like Skype).";
const char kNoCameraName[] = "no camera available.";
const int kRenderingApiMetal = 4;

// A function-local static is built on first use, so a texture can register itself whatever the
// order of static initialisation. The pointers are not owned; the constructor adds them and the
// destructor takes them out.
std::vector<BaseVideoTexture*>& List()
{
    static std::vector<BaseVideoTexture*> list;
    return list;
}

// Gives 1024 for 640, 512 for 512 and 1 for 0 or less. The bound at 1 << 30 stops the shift before
// it overflows an int; larger values get 1 << 30.
int NextPowerOfTwo(int value)
{
    int power = 1;
    while (power < value && power < (1 << 30))
        power <<= 1;
    return power;
}

// A missing slot counts as "not Metal", so UpdateFrame() then sets the sampling itself.
bool SelectedApiIsMetal()
{
    const ShellInterfaceSlots& shell = Registered<ShellInterfaceSlots>();
    return shell.SelectedRenderingApi != nullptr && shell.SelectedRenderingApi() == kRenderingApiMetal;
}

int ColorSpaceFlag(const Texture& texture) { return texture.DeviceColorSpace(); }
} // namespace

// --- BaseVideoTexture

BaseVideoTexture::BaseVideoTexture(MemoryLabel label, int creationMode) : Texture(label, creationMode)
{
    List().push_back(this);
}

// The list entry must go before the memory does, or the next UpdateAllVideoTextures() would call
// into a dead object. The device texture can be freed only while a device exists, hence the second
// test.
BaseVideoTexture::~BaseVideoTexture()
{
    FreeImageBuffer();
    std::vector<BaseVideoTexture*>& list = List();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (m_TextureID != 0 && HasCurrentGfxDevice())
        CurrentGfxDevice().FreeDeviceTexture(m_TextureID);
}

// Frees through m_ImageAllocation because m_ImageBuffer may point one row into the block. Clearing
// both pointers makes repeated calls harmless, which matters as Stop() and the destructor may both
// get here.
void BaseVideoTexture::FreeImageBuffer()
{
    if (m_ImageAllocation != nullptr)
        LabelFree(m_ImageAllocation, Object::MemoryLabelOf(this));
    m_ImageAllocation = nullptr;
    m_ImageBuffer = nullptr;
}

// Works out the sizes, then, for a readable texture, makes the memory copy and uploads a black
// image. Without non-power-of-two support, 640x480 is padded to 1024x512 and the buffer is
// 641x481: the image plus one column and one row. With support, the padded size and the buffer are
// both 640x480. The sizes are already stored when an overflow or a failed allocation returns
// false.
bool BaseVideoTexture::InitVideoMemory(int width, int height)
{
    m_DataWidth = width;
    m_DataHeight = height;
    const bool npot = GetGfxCaps().npotLevel > 0;
    m_PaddedWidth = npot ? width : NextPowerOfTwo(width);
    m_PaddedHeight = npot ? height : NextPowerOfTwo(height);
    m_BufferRowLength = std::min(width + 1, m_PaddedWidth);
    m_BufferRows = std::min(height + 1, m_PaddedHeight);

    if (m_IsReadable)
    {
        // One spare row before the copy, for repeating the image edge.
        int64_t rows = (int64_t)m_BufferRows + 1;
        if (m_BufferRows < 0 || rows > INT32_MAX)
        {
            LogString(kLogModeError, "integer overflow in addition");
            return false;
        }
        const int64_t pixels = rows * (int64_t)m_BufferRowLength;
        // Dividing the limit by 4 keeps the byte count within an int as well. A 641x481 buffer has
        // 482 rows with the spare one, so 308962 pixels or 1235848 bytes.
        if (m_BufferRowLength < 0 || pixels > INT32_MAX / 4)
        {
            LogString(kLogModeError, "integer overflow in multiplication");
            return false;
        }
        FreeImageBuffer();
        m_ImageAllocation = LabelAlloc((size_t)pixels * 4, Object::MemoryLabelOf(this), 16, __FILE__, __LINE__);
        if (m_ImageAllocation == nullptr)
            return false;
        // Row 0 starts after the spare row, so index -m_BufferRowLength is still inside the block.
        m_ImageBuffer = static_cast<uint32_t*>(m_ImageAllocation) + m_BufferRowLength;
        // Opaque black in ARGB32: bytes FF 00 00 00.
        const uint8_t black[4] = { 0xFF, 0, 0, 0 };
        uint8_t* bytes = reinterpret_cast<uint8_t*>(m_ImageBuffer);
        for (int64_t i = 0; i < (int64_t)m_BufferRows * m_BufferRowLength; ++i)
            memcpy(bytes + i * 4, black, 4);

        if (HasCurrentGfxDevice())
        {
            const int format = GetBufferTextureFormat();
            const int size = m_PaddedWidth * m_PaddedHeight * 4;
            // The upload reads a full padded image. The buffer can be handed over directly only if
            // it is that large; otherwise a black image of the padded size is built, as reading
            // 1024x512 pixels from a 641x481 buffer would run past its end.
            if (m_BufferRowLength == m_PaddedWidth && m_BufferRows == m_PaddedHeight)
                CurrentGfxDevice().TransferTexture2D(m_TextureID, 2, bytes, size, m_PaddedWidth, m_PaddedHeight,
                                                     format, 1, 0, 0, 0, ColorSpaceFlag(*this));
            else
            {
                std::vector<uint8_t> blank((size_t)size);
                for (size_t i = 0; i < blank.size(); i += 4)
                    memcpy(&blank[i], black, 4);
                CurrentGfxDevice().TransferTexture2D(m_TextureID, 2, blank.data(), size, m_PaddedWidth,
                                                     m_PaddedHeight, format, 1, 0, 0, 0, ColorSpaceFlag(*this));
            }
        }
        TextureIDMap::InsertUnique(m_TextureID, this);
        m_DidUpdateThisFrame = true;
    }

    if (HasCurrentGfxDevice())
        CurrentGfxDevice().ApplyTextureParams(m_TextureID, 2, TextureSettings::kFilterBilinear,
                                              TextureSettings::kWrapClamp, 1, false, ColorSpaceFlag(*this));
    // Tells users of the texture which part holds the picture: 640 of 1024 columns give 0.625, 480
    // of 512 rows give 0.9375. A padded size of zero gets 1 to avoid the division.
    SetUVScale(m_PaddedWidth > 0 ? (float)m_DataWidth / (float)m_PaddedWidth : 1.0f,
               m_PaddedHeight > 0 ? (float)m_DataHeight / (float)m_PaddedHeight : 1.0f);
    PushUVScaleToProperties();
    return true;
}

// Drops the memory copy alone; the device texture stays until the destructor.
void BaseVideoTexture::ReleaseVideoMemory() { FreeImageBuffer(); }

// A refusal leaves the old value in place. The flag is read by InitVideoMemory(), so changing it
// neither creates nor frees a buffer by itself.
bool BaseVideoTexture::SetReadable(bool readable)
{
    const bool answer = CanSetReadable(readable);
    if (answer)
        m_IsReadable = readable;
    return answer;
}

// Describes the picture without its padding, but with the buffer's real row stride: a 640-pixel
// picture in 641-pixel rows has a stride of 2564 bytes. It copies what the buffer holds now and
// does not go through GetImageBuffer().
bool BaseVideoTexture::CopyImageOut(const PixelBufferView& destination, int)
{
    if (m_ImageBuffer == nullptr)
        return false;
    PixelBufferView source;
    PixelBufferView::Set(source, m_DataWidth, m_DataHeight, m_BufferRowLength * 4,
                         (TextureFormat)GetBufferTextureFormat(), m_ImageBuffer);
    PixelBufferView::BlitInto(destination, source, 0);
    return true;
}

const std::vector<BaseVideoTexture*>& VideoTextureList() { return List(); }

void UpdateAllVideoTextures()
{
    // A frame update may not add or remove textures, but walk by index anyway.
    std::vector<BaseVideoTexture*>& list = List();
    for (size_t i = 0; i < list.size(); ++i)
    {
        // Cleared for stopped and paused textures too, so the flag from an earlier frame does not
        // linger on a texture that no longer updates.
        list[i]->ClearDidUpdateThisFrame();
        if (list[i]->IsPlaying())
            list[i]->UpdateFrame();
    }
}

void PauseAllVideoTextures()
{
    std::vector<BaseVideoTexture*>& list = List();
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->Pause();
}

// Unlike a pause, Stop() makes a web-cam texture give up its capture, so its next Play() looks the
// device up again and creates a new one.
void StopAllVideoTextures()
{
    std::vector<BaseVideoTexture*>& list = List();
    for (size_t i = 0; i < list.size(); ++i)
    {
        list[i]->Stop();
        list[i]->DropDeviceCopy(false);
        list[i]->RestoreDeviceCopy();
    }
}

// Swaps bytes 0 and 2 of each pixel: 10 20 30 255 becomes 30 20 10 255. Source rows may have any
// stride, but destination rows are packed at width * 4 bytes.
void SwizzleBGRAToRGBA(const uint8_t* source, int sourceRowBytes, uint8_t* destination, int width, int height)
{
    for (int row = 0; row < height; ++row)
    {
        const uint8_t* in = source + (size_t)row * (size_t)sourceRowBytes;
        uint8_t* out = destination + (size_t)row * (size_t)width * 4;
        for (int x = 0; x < width; ++x)
        {
            const uint8_t* p = in + (size_t)x * 4;
            uint8_t* q = out + (size_t)x * 4;
            q[0] = p[2];
            q[1] = p[1];
            q[2] = p[0];
            q[3] = p[3];
        }
    }
}

// --- web-cam devices

void EnumerateWebCamDevices(std::vector<WebCamDeviceEntry>& devices)
{
    devices.clear();
    const WebCamCaptureSlots& shell = Registered<WebCamCaptureSlots>();
    if (shell.EnumerateCameraDevices == nullptr)
        return;
    // The lambda captures nothing, so that it converts to a plain function pointer; the list
    // travels through the context argument. Each report adds exactly one entry, in order, because
    // FindDeviceIndex() uses the position in this list as the device index.
    shell.EnumerateCameraDevices(&devices, [](void* context, const char* name, bool front) {
        std::vector<WebCamDeviceEntry>& list = *static_cast<std::vector<WebCamDeviceEntry>*>(context);
        // Same names are told apart by counts appended to the candidate as
        // it stands: N, "N 1", "N 1 2".
        std::string candidate = name != nullptr ? name : "";
        for (int attempt = 1;; ++attempt)
        {
            const bool taken = std::any_of(list.begin(), list.end(),
                                           [&](const WebCamDeviceEntry& entry) { return entry.name == candidate; });
            if (!taken)
                break;
            char suffix[16];
            snprintf(suffix, sizeof(suffix), " %d", attempt);
            candidate += suffix;
        }
        WebCamDeviceEntry entry;
        entry.name = candidate;
        entry.flags = front ? 1 : 0;
        list.push_back(entry);
    });
}

// A chosen name is returned even if no such device is attached. With no name, the first device is
// reported, the same one FindDeviceIndex() picks.
std::string GetWebCamDeviceNameOrDefault(const BaseWebCamTexture& texture)
{
    if (!texture.GetDeviceName().empty())
        return texture.GetDeviceName();
    std::vector<WebCamDeviceEntry> devices;
    EnumerateWebCamDevices(devices);
    return devices.empty() ? std::string(kNoCameraName) : devices.front().name;
}

// --- WebCamTexture

WebCamTexture::WebCamTexture(MemoryLabel label, int creationMode) : BaseWebCamTexture(label, creationMode) {}

WebCamTexture::~WebCamTexture()
{
    // No frame may reach the record once it is freed.
    Stop();
    delete m_Record;
    m_Record = nullptr;
}

// Compares with the names made unique by the enumeration, so "N 1" selects the second camera
// called N. An empty name means index 0; -1 comes with a logged error.
int WebCamTexture::FindDeviceIndex(const std::string& name)
{
    std::vector<WebCamDeviceEntry> devices;
    EnumerateWebCamDevices(devices);
    if (!name.empty())
    {
        for (size_t i = 0; i < devices.size(); ++i)
            if (devices[i].name == name)
                return (int)i;
        LogStringFormat(kLogModeError, 0, "Cannot find webcam device %s.", name.c_str());
        return -1;
    }
    if (devices.empty())
    {
        LogString(kLogModeError, kNoWebcams);
        return -1;
    }
    return 0;
}

// Called by Play() while there is no capture. On each failure m_CaptureCreated stays false and no
// record is left, which is the state the other methods test for before they touch m_Record.
void WebCamTexture::CreateCapture()
{
    m_IsReadable = false;
    const int index = FindDeviceIndex(m_DeviceName);
    if (index == -1)
        return;
    const WebCamCaptureSlots& shell = Registered<WebCamCaptureSlots>();
    // The shell gets this pointer, so the record has to outlive the capture.
    m_Record = new WebCamCaptureRecord();
    void* capture = shell.CreateCameraCapture != nullptr
                        ? shell.CreateCameraCapture(index, m_RequestedWidth, m_RequestedHeight, (int)m_RequestedFPS,
                                                    m_Record)
                        : nullptr;
    m_Record->capture = capture;
    m_Record->textureID = m_TextureID;
    m_CaptureCreated = capture != nullptr;
    if (!m_CaptureCreated)
    {
        // The refused record is never used again.
        delete m_Record;
        m_Record = nullptr;
    }
}

// After Pause() the capture still exists and is just started again; after Stop() a new one is
// made.
void WebCamTexture::Play()
{
    if (!m_CaptureCreated)
        CreateCapture();
    if (m_CaptureCreated)
        CallSlot(Registered<WebCamCaptureSlots>().StartCameraCapture, m_Record->capture);
    // Playing only with a capture: a refused camera does not read as playing.
    m_IsPlaying = m_CaptureCreated;
}

void WebCamTexture::Pause()
{
    if (m_CaptureCreated)
        CallSlot(Registered<WebCamCaptureSlots>().PauseCameraCapture, m_Record->capture);
    m_IsPlaying = false;
}

// The capture is stopped before its record is deleted, since frames are reported through that
// record. The image buffer goes as well, so a pointer obtained from GetImageBuffer() is invalid
// from here on. Without a capture this only clears the playing flag, so it can be called twice.
void WebCamTexture::Stop()
{
    if (m_CaptureCreated)
    {
        CallSlot(Registered<WebCamCaptureSlots>().StopCameraCapture, m_Record->capture);
        delete m_Record;
        m_Record = nullptr;
        m_CaptureCreated = false;
        FreeImageBuffer();
    }
    m_IsPlaying = false;
}

// Only marks the frame and points the texture ID at the new native texture. If several frames
// arrive before the next UpdateFrame(), they count as one and the latest is used. Clearing
// pixelCopyCurrent makes the next GetImageBuffer() read again.
void WebCamTexture::SetNativeFrameTexture(intptr_t nativeTexture, WebCamCaptureRecord* record)
{
    if (record == nullptr)
        return;
    record->latestNativeTexture = nativeTexture;
    record->newFramePending = true;
    record->pixelCopyCurrent = false;
    if (HasCurrentGfxDevice())
        CurrentGfxDevice().RegisterNativeTexture(record->textureID, nativeTexture);
}

// Does nothing until a frame is pending, so m_DidUpdateThisFrame is set only on updates that bring
// a new picture.
void WebCamTexture::UpdateFrame()
{
    if (!m_CaptureCreated || m_Record == nullptr || !m_Record->newFramePending)
        return;
    const WebCamCaptureSlots& shell = Registered<WebCamCaptureSlots>();
    int width = 0, height = 0;
    if (shell.GetCameraCaptureFrameSize != nullptr)
        shell.GetCameraCaptureFrameSize(m_Record->capture, &width, &height);
    m_DataWidth = width;
    m_DataHeight = height;
    // The buffer sizes are taken from the first frame if still unset; no memory is allocated here.
    if (m_BufferRowLength == 0 || m_BufferRows == 0)
    {
        m_BufferRowLength = m_PaddedWidth = width;
        m_BufferRows = m_PaddedHeight = height;
    }
    // Each frame arrives as a new device texture: its sampling is set again.
    if (!SelectedApiIsMetal() && HasCurrentGfxDevice())
    {
        GfxDevice& device = CurrentGfxDevice();
        device.BindTexture(0, 0, 0, m_TextureID, 2, 0.0f);
        device.ApplyTextureParams(m_TextureID, 2, TextureSettings::kFilterBilinear, TextureSettings::kWrapClamp, 1,
                                  false, 0);
    }
    m_Record->newFramePending = false;
    m_DidUpdateThisFrame = true;
}

// Reads the camera at most once per frame: while pixelCopyCurrent is set, further calls return the
// same buffer. The texture owns the result, and a change of frame size or Stop() frees it. An
// empty frame or a failed allocation gives null.
uint32_t* WebCamTexture::GetImageBuffer()
{
    if (!m_CaptureCreated || m_Record == nullptr)
        return m_ImageBuffer;
    if (m_Record->pixelCopyCurrent && m_ImageBuffer != nullptr)
        return m_ImageBuffer;
    const WebCamCaptureSlots& shell = Registered<WebCamCaptureSlots>();
    int width = 0, height = 0;
    if (shell.GetCameraCaptureFrameSize != nullptr)
        shell.GetCameraCaptureFrameSize(m_Record->capture, &width, &height);
    m_DataWidth = width;
    m_DataHeight = height;
    if (m_ImageBuffer == nullptr || m_PaddedWidth != width || m_PaddedHeight != height)
    {
        m_BufferRowLength = m_PaddedWidth = width;
        m_BufferRows = m_PaddedHeight = height;
        FreeImageBuffer();
        const size_t bytes = (size_t)std::max(width, 0) * (size_t)std::max(height, 0) * 4;
        if (bytes == 0)
            return nullptr;
        m_ImageAllocation = LabelAlloc(bytes, Object::MemoryLabelOf(this), 16, __FILE__, __LINE__);
        // This buffer has no spare row, so both pointers are equal, unlike those set by
        // InitVideoMemory().
        m_ImageBuffer = static_cast<uint32_t*>(m_ImageAllocation);
        if (m_ImageBuffer == nullptr)
            return nullptr;
    }
    if (shell.ReadCameraCaptureToMemory != nullptr)
        shell.ReadCameraCaptureToMemory(m_Record->capture, m_ImageBuffer, width, height);
    m_Record->pixelCopyCurrent = true;
    return m_ImageBuffer;
}

// Rows and columns outside the frame keep what the caller had in them. The result is false when
// there is no buffer to read or write, but true when nothing overlaps.
bool WebCamTexture::ReadPixels32(uint8_t* rgba, int width, int height)
{
    const uint32_t* buffer = GetImageBuffer();
    if (buffer == nullptr || rgba == nullptr)
        return false;
    // The row length is the one the read just set; a frame smaller than the
    // request is copied as far as it goes.
    const int copyWidth = std::min(width, m_DataWidth), copyHeight = std::min(height, m_DataHeight);
    if (copyWidth <= 0 || copyHeight <= 0)
        return true;
    // The swizzle packs its output by the width it is given, so a narrower frame must go row by
    // row. For a 320-pixel frame in a 640-pixel request, row 1 starts at byte 2560 and 1280 bytes
    // are written; one call for all rows would put it at 1280.
    if (copyWidth == width)
        SwizzleBGRAToRGBA(reinterpret_cast<const uint8_t*>(buffer), m_BufferRowLength * 4, rgba, width, copyHeight);
    else
        for (int row = 0; row < copyHeight; ++row)
            SwizzleBGRAToRGBA(reinterpret_cast<const uint8_t*>(buffer) + (size_t)row * m_BufferRowLength * 4, 0,
                              rgba + (size_t)row * width * 4, copyWidth, 1);
    return true;
}

int WebCamTexture::GetVideoRotationAngle()
{
    const WebCamCaptureSlots& shell = Registered<WebCamCaptureSlots>();
    if (!m_CaptureCreated || shell.GetCameraCaptureVideoRotationDeg == nullptr)
        return 0;
    return shell.GetCameraCaptureVideoRotationDeg(m_Record->capture);
}

bool WebCamTexture::IsVideoVerticallyMirrored()
{
    const WebCamCaptureSlots& shell = Registered<WebCamCaptureSlots>();
    if (!m_CaptureCreated || shell.IsCameraCaptureVerticallyMirrored == nullptr)
        return false;
    return shell.IsCameraCaptureVerticallyMirrored(m_Record->capture);
}

// Turning readability on needs no support from the platform; turning it off needs the texture
// cache, and a missing slot counts as no cache. Neither is allowed during play.
bool WebCamTexture::CanSetReadable(bool wanted)
{
    if (IsPlaying())
    {
        LogString(kLogModeError, "Can't change readable state while already playing.");
        return false;
    }
    const WebCamCaptureSlots& shell = Registered<WebCamCaptureSlots>();
    if (wanted || (shell.IsTextureCacheAvailable != nullptr && shell.IsTextureCacheAvailable()))
        return true;
    LogString(kLogModeWarning, "Can't change readable state because CVOpenGLESTextureCache is not supported.");
    return false;
}

// Names Texture as the registered base, although the C++ class derives from it through two classes
// in between.
void WebCamTexture::RegisterClass()
{
    RegisterClassWithBase(kClassWebCamTexture, kClassTexture, Texture::RegisterClass, "WebCamTexture",
                          sizeof(WebCamTexture), ProduceObject<WebCamTexture>, false);
}

void RegisterClass_WebCamTexture()
{
    RegisterClassCallbacks(kClassWebCamTexture, WebCamTexture::RegisterClass, nullptr, nullptr, nullptr);
}
