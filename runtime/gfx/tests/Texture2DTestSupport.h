// Test support for the Texture2D family: a device that records every texture
// transfer with a copy of the bytes it was sent, and a fixture that registers
// the texture classes, joins the image blitter and puts the global texture
// state back after each test.
#pragma once

#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/Cubemap.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/gfx/TextureGlobalSettings.h"
#include "runtime/gfx/image/ImageBlitter.h"
#include "runtime/gfx/tests/RecordingGfxDevice.h"
#include "runtime/scene/object/ClassRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Captures what textures send to the device and gives each test a fresh state to send it from.
// SetUp makes a TransferRecordingDevice current; an upload then reaches one of its overrides,
// which appends a RecordedTransfer, while a freed ID goes to a second list. Make creates objects
// and hands them to m_Objects, which TearDown destroys while the device and the class registry are
// still in place. The bytes are copied because a texture may drop its image once its upload is
// done.
struct RecordedTransfer
{
    int textureID;
    int width;
    int height;
    int format;
    int mipCount;
    uint32_t flags;
    int mipSkip;
    int usage;
    int faceDataSize; // cube uploads only
    std::vector<uint8_t> bytes;
};

class TransferRecordingDevice : public RecordingGfxDevice
{
public:
    void TransferTexture2D(int textureID, int, const uint8_t* data, int dataSize, int width, int height, int format,
                           int mipCount, uint32_t uploadFlags, int mipSkip, int usage, int) override
    {
        // The braces fill the fields by position, so this order must follow RecordedTransfer; the
        // two unnamed integers are not kept.
        transfers.push_back(RecordedTransfer{ textureID, width, height, format, mipCount, uploadFlags, mipSkip, usage, 0,
                                              std::vector<uint8_t>(data, data + dataSize) });
    }
    // The face width stands for both sides, and mipSkip and usage are recorded as 0 because a cube
    // upload does not pass them.
    void TransferTextureCube(int textureID, const uint8_t* data, int dataSize, int faceDataSize, int faceWidth,
                             int format, int mipCount, uint32_t uploadFlags, int) override
    {
        transfers.push_back(RecordedTransfer{ textureID, faceWidth, faceWidth, format, mipCount, uploadFlags, 0, 0,
                                              faceDataSize,
                                              std::vector<uint8_t>(data, data + dataSize) });
    }
    void FreeDeviceTexture(int textureID) override { freed.push_back(textureID); }

    std::vector<RecordedTransfer> transfers;
    std::vector<int> freed;
};

// The texture classes' callbacks, entered once per process (a second entry
// of one class ID is fatal): every texture test file goes through here.
inline void RegisterTextureClassCallbacksOnce()
{
    // The static initialiser runs on the first call only, although SetUp rebuilds the registry
    // before each test.
    static const bool registered = [] {
        RegisterClass_Texture();
        RegisterClass_Texture2D();
        RegisterClass_Cubemap();
        return true;
    }();
    (void)registered;
}

class Texture2DFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Object::CleanupRegistry();
        Object::InitializeRegistry();
        Object::RegisterClass();
        RegisterTextureClassCallbacksOnce();
        RegisterAllClasses();
        m_Device = MakeDevice();
        SetCurrentGfxDevice(m_Device);
        RegisterImageBlitter();
        m_SavedNpot = GetGfxCaps().npotLevel;
        // Tests that need a more restricted device lower this before making a texture, because
        // set-up already depends on it.
        GetGfxCaps().npotLevel = 2;
        SetMasterTextureLimit(0, false);
    }
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DestroyObjectNoChecks(object);
        m_Objects.clear();
        GetGfxCaps().npotLevel = m_SavedNpot;
        SetMasterTextureLimit(0, false);
        // Empties the slots filled by RegisterImageBlitter, so the blitter does not outlast the
        // test.
        Registered<ImageBlitterSlots>() = {};
        SetCurrentGfxDevice(nullptr);
        Object::CleanupRegistry();
    }

    // Called from SetUp rather than a constructor, so an override in a derived fixture is reached.
    virtual TransferRecordingDevice* MakeDevice() { return QORTA_NEW(TransferRecordingDevice, kMemGfxDevice)(); }

    // The cast is unchecked: T must be the class that classID creates.
    template<class T = Texture2D>
    T* Make(ClassID classID = kClassTexture2D)
    {
        T* texture = static_cast<T*>(Object::CreateByClassID(classID, 0, kMemTexture, kCreateObjectDefault));
        m_Objects.push_back(texture);
        return texture;
    }
    // A readable texture whose level-0 bytes are pixel(x, y, byte).
    template<class F>
    Texture2D* MakeFilled(int width, int height, TextureFormat format, bool mipMaps, F byteAt)
    {
        Texture2D* texture = Make();
        // EXPECT, not ASSERT, since a fatal assertion cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(texture->ResetFormatAndSize(width, height, format, mipMaps ? kTexture2DMipMaps : 0, 1, 0));
        const int bpp = BytesPerPixelForFormat(format);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int b = 0; b < bpp; ++b)
                    texture->GetRawImageData()[((size_t)y * width + x) * bpp + b] = byteAt(x, y, b);
        return texture;
    }
    // For a test that destroys an object itself; otherwise TearDown would destroy it again.
    void Forget(Object* object)
    {
        for (auto it = m_Objects.begin(); it != m_Objects.end(); ++it)
            if (*it == object)
            {
                m_Objects.erase(it);
                return;
            }
    }

    TransferRecordingDevice* m_Device = nullptr;
    std::vector<Object*> m_Objects;
    int m_SavedNpot = 0;
};
