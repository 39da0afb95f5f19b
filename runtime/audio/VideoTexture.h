// Video textures: textures whose image comes from a moving source. The base
// keeps the image and device sizes, an optional pixel copy of the current
// frame and the play state, and every live instance sits in one list so
// the player loop can update, pause or stop them all. WebCamTexture feeds
// the texture from a device camera through the shell's capture.
#pragma once

#include "runtime/audio/AudioClassIDs.h"
#include "runtime/gfx/Texture.h"
#include "runtime/gfx/TextureFormat.h"

#include <cstdint>
#include <string>
#include <vector>

class BaseVideoTexture : public Texture
{
public:
    BaseVideoTexture(MemoryLabel label, int creationMode);
    ~BaseVideoTexture() override;

    // Sets up the sizes, the pixel copy (one spare row before it, black) and
    // the device texture; false (logged) when the copy's size overflows.
    virtual bool InitVideoMemory(int width, int height);
    virtual void ReleaseVideoMemory();
    virtual uint32_t* GetImageBuffer() { return m_ImageBuffer; }
    virtual void UpdateFrame() = 0;
    virtual void Play() { m_IsPlaying = true; }
    virtual void Pause() { m_IsPlaying = false; }
    virtual void Stop() { m_IsPlaying = false; }
    virtual bool IsPlaying() const { return m_IsPlaying; }
    virtual int GetVideoRotationAngle() { return 0; }
    virtual bool IsVideoVerticallyMirrored() { return false; }
    virtual int GetBufferTextureFormat() const { return kTexFormatARGB32; }
    virtual bool CanSetReadable(bool wanted) { return wanted; }

    // Asks CanSetReadable; stores the flag when it answers true.
    bool SetReadable(bool readable);
    bool IsReadable() const { return m_IsReadable; }
    bool DidUpdateThisFrame() const { return m_DidUpdateThisFrame; }
    void ClearDidUpdateThisFrame() { m_DidUpdateThisFrame = false; }

    int EstimateMemorySize() const override { return m_PaddedWidth * m_PaddedHeight * 4; }
    int ReadDimension() const override { return 2; }
    bool CopyImageOut(const PixelBufferView& destination, int imageIndex) override;
    int ReadDataWidth() const override { return m_DataWidth; }
    int ReadDataHeight() const override { return m_DataHeight; }
    bool IncludesMipLevels() const override { return false; }
    int ReadMipCount() const override { return 1; }
    void DropDeviceCopy(bool) override {}
    void RestoreDeviceCopy() override {}

    int GetPaddedWidth() const { return m_PaddedWidth; }
    int GetPaddedHeight() const { return m_PaddedHeight; }
    int GetBufferRowLength() const { return m_BufferRowLength; }
    int GetBufferRows() const { return m_BufferRows; }

protected:
    // Frees the pixel copy wherever it came from.
    void FreeImageBuffer();

    uint32_t* m_ImageBuffer = nullptr;
    // Where the copy's allocation begins (one row before it when
    // InitVideoMemory made it).
    void* m_ImageAllocation = nullptr;
    int m_DataWidth = 16;
    int m_DataHeight = 16;
    int m_PaddedWidth = 16;
    int m_PaddedHeight = 16;
    int m_BufferRowLength = 0;
    int m_BufferRows = 0;
    bool m_IsPlaying = false;
    bool m_DidUpdateThisFrame = false;
    bool m_IsReadable = true;
};

class BaseWebCamTexture : public BaseVideoTexture
{
public:
    using BaseVideoTexture::BaseVideoTexture;

    int GetRequestedWidth() const { return m_RequestedWidth; }
    void SetRequestedWidth(int width) { m_RequestedWidth = width; }
    int GetRequestedHeight() const { return m_RequestedHeight; }
    void SetRequestedHeight(int height) { m_RequestedHeight = height; }
    float GetRequestedFPS() const { return m_RequestedFPS; }
    void SetRequestedFPS(float fps) { m_RequestedFPS = fps; }
    const std::string& GetDeviceName() const { return m_DeviceName; }
    void SetDeviceName(const std::string& name) { m_DeviceName = name; }

protected:
    int32_t m_RequestedWidth = 0;
    int32_t m_RequestedHeight = 0;
    float m_RequestedFPS = 0.0f;
    std::string m_DeviceName;
};

// Shared by a web-cam texture and its shell capture: the shell writes the
// frame fields, the texture the rest.
struct WebCamCaptureRecord
{
    void* capture = nullptr;
    intptr_t latestNativeTexture = 0;
    int textureID = 0;
    bool newFramePending = false;
    bool pixelCopyCurrent = false;
};

// One camera as the scripts' WebCamDevice sees it (name, bit 0 front-facing).
struct WebCamDeviceEntry
{
    std::string name;
    int32_t flags = 0;
};

// The shell's camera capture. Filled by the shell; while empty there is no
// camera.
struct WebCamCaptureSlots
{
    // Calls back once per camera, in the system's order.
    void (*EnumerateCameraDevices)(void* context, void (*callback)(void* context, const char* name, bool front));
    // Null when the camera cannot be opened.
    void* (*CreateCameraCapture)(int deviceIndex, int width, int height, int fps, WebCamCaptureRecord* record);
    void (*StartCameraCapture)(void* capture);
    void (*PauseCameraCapture)(void* capture);
    // Stops and releases the capture.
    void (*StopCameraCapture)(void* capture);
    void (*GetCameraCaptureFrameSize)(void* capture, int* width, int* height);
    // Copies the last frame bottom row first, w x 4 bytes a row; nothing
    // unless (w, h) is the frame's size.
    void (*ReadCameraCaptureToMemory)(void* capture, void* destination, int width, int height);
    int (*GetCameraCaptureVideoRotationDeg)(void* capture);
    bool (*IsCameraCaptureVerticallyMirrored)(void* capture);
    bool (*IsTextureCacheAvailable)();
};

class WebCamTexture : public BaseWebCamTexture
{
public:
    WebCamTexture(MemoryLabel label, int creationMode);
    ~WebCamTexture() override;

    int DynamicClassID() const override { return kClassWebCamTexture; }

    void Play() override;
    void Pause() override;
    void Stop() override;
    void UpdateFrame() override;
    uint32_t* GetImageBuffer() override;
    int GetVideoRotationAngle() override;
    bool IsVideoVerticallyMirrored() override;
    int GetBufferTextureFormat() const override { return kTexFormatBGRA32; }
    bool CanSetReadable(bool wanted) override;
    virtual bool IsCaptureCreated() const { return m_CaptureCreated; }

    // -1 (logged) when the named camera, or with an empty name any camera,
    // is missing.
    static int FindDeviceIndex(const std::string& name);
    void CreateCapture();
    // The shell's delivery of one frame, on the main thread.
    static void SetNativeFrameTexture(intptr_t nativeTexture, WebCamCaptureRecord* record);

    // The current frame as RGBA bytes, element 0 the bottom-left pixel:
    // width x height pixels from the pixel copy's rows; false when there is
    // no frame. The copy is taken at most once per camera frame.
    bool ReadPixels32(uint8_t* rgba, int width, int height);

    static const char* GetClassStringStatic() { return "WebCamTexture"; }
    static void RegisterClass();

private:
    bool m_CaptureCreated = false;
    WebCamCaptureRecord* m_Record = nullptr;
};

// BGRA rows (sourceRowBytes apart) into tightly packed RGBA rows, same order.
void SwizzleBGRAToRGBA(const uint8_t* source, int sourceRowBytes, uint8_t* destination, int width, int height);

void EnumerateWebCamDevices(std::vector<WebCamDeviceEntry>& devices);
std::string GetWebCamDeviceNameOrDefault(const BaseWebCamTexture& texture);

// The module-wide entries the player loop reaches through IAudio.
void UpdateAllVideoTextures();
void PauseAllVideoTextures();
void StopAllVideoTextures();
// Every live video texture, in construction order.
const std::vector<BaseVideoTexture*>& VideoTextureList();

void RegisterClass_WebCamTexture();
