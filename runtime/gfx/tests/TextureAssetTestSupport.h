// Test support for the texture asset classes: their classes registered once
// per process, and a recording device that also logs volume, sparse and
// freeing calls.
#pragma once

#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/LightProbeGroup.h"
#include "runtime/gfx/LightmapSettings.h"
#include "runtime/gfx/SparseTexture.h"
#include "runtime/gfx/Texture3D.h"
#include "runtime/gfx/sprite/Sprite.h"
#include "runtime/gfx/tests/RecordingGfxDevice.h"
#include "runtime/gfx/tests/Texture2DTestSupport.h"
#include "runtime/scene/object/ClassRegistry.h"

#include <string>

class AssetRecordingGfxDevice : public RecordingGfxDevice
{
public:
    void TransferTexture3D(int textureID, const uint8_t*, int dataSize, int width, int height, int depth, int format,
                           int mipCount, uint32_t) override
    {
        log.push_back("3d " + std::to_string(textureID) + " " + std::to_string(width) + "x" + std::to_string(height) +
                      "x" + std::to_string(depth) + " format " + std::to_string(format) + " mips " +
                      std::to_string(mipCount) + " bytes " + std::to_string(dataSize));
    }
    void FreeDeviceTexture(int textureID) override { log.push_back("free " + std::to_string(textureID)); }
    SparseTextureTileSize MakeSparseTexture(int, int width, int height, int, int mipCount, int) override
    {
        log.push_back("sparse " + std::to_string(width) + "x" + std::to_string(height) + " mips " +
                      std::to_string(mipCount));
        return tile;
    }
    void UploadSparseTextureTile(int, int x, int y, int mip, const uint8_t* bytes, int length, int rowBytes) override
    {
        log.push_back("tile " + std::to_string(x) + "," + std::to_string(y) + " mip " + std::to_string(mip) +
                      (bytes != nullptr ? " bytes " : " null ") + std::to_string(length) + " row " +
                      std::to_string(rowBytes));
    }
    void BlockOnCommandFence(uint32_t fence) override { log.push_back("block " + std::to_string(fence)); }

    SparseTextureTileSize tile;
};

// Registers the asset classes' callbacks (once per process: the derivation
// matrix is built from them), then rebuilds the registry.
inline void RegisterTextureAssetClasses()
{
    Object::CleanupRegistry();
    Object::InitializeRegistry();
    Object::RegisterClass();
    static const bool registered = [] {
        RegisterTextureClassCallbacksOnce();
        RegisterClass_Texture3D();
        RegisterClass_SparseTexture();
        RegisterClass_Sprite();
        RegisterClass_LightmapSettings();
        RegisterClass_LightProbeGroup();
        return true;
    }();
    (void)registered;
    RegisterAllClasses();
}

// A device with the capabilities the asset classes ask for, made current
// while it lives; the capability record is reset after.
class AssetDeviceScope
{
public:
    AssetDeviceScope()
    {
        device = QORTA_NEW(AssetRecordingGfxDevice, kMemGfxDevice)();
        SetCurrentGfxDevice(device);
    }
    ~AssetDeviceScope()
    {
        SetCurrentGfxDevice(nullptr);
        GetGfxCaps().ResetToDefaults();
    }
    AssetRecordingGfxDevice* device;
};

template<class T>
T* NewAsset(ClassID classID)
{
    return static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault));
}
