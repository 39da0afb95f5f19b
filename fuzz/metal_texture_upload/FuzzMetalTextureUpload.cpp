// Texture uploads as they reach the Metal device from bundles and the
// command stream: a header (kind, format, sizes, level count, x, y) and the
// data block, whose size is what the device is told. Every upload must read
// only inside the block and leave the layer without a complaint: sizes the
// device cannot make are refused before the layer sees them.
#include "fuzz/FuzzProcess.h"

#include "platform/gpu/metal/MetalLayer.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/ImageSize.h"
#include "runtime/gfx/TextureIdMap.h"
#include "runtime/gfx/image/ImageBlitter.h"
#include "runtime/gfx/metal/GfxDeviceMetal.h"
#include "runtime/gfx/metal/MetalCaps.h"
#include "runtime/gfx/metal/MetalPassState.h"
#include "runtime/gfx/metal/MetalTextures.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
enum UploadKind : int32_t
{
    kUpload2D = 0,
    kUploadCube = 1,
    kUpload3D = 2,
    kUploadRegion = 3,
};

struct UploadHeader
{
    int32_t kind, format, width, height, depth, mipCount, x, y;
};

std::string WriteUpload(const UploadHeader& header, const std::vector<uint8_t>& data)
{
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    bytes.append(reinterpret_cast<const char*>(data.data()), data.size());
    return bytes;
}

// A chain of levels of the format, as a Texture2D stores it.
std::vector<uint8_t> Chain(int width, int height, int depth, TextureFormat format, int levels)
{
    std::vector<uint8_t> data(size_t(MetalTextures::ChainBytes(width, height, depth, format, levels)));
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 31 + 7);
    return data;
}

GfxDeviceMetal& Device()
{
    static GfxDeviceMetal* device = [] {
        TextureIdMap::Initialize();
        RegisterImageBlitter();
        MTLDevice* mtl = MTLCreateSystemDefaultDevice();
        MetalPassStateInit();
        InitMetalGraphicsCaps(GetGfxCaps(), *mtl);
        return new GfxDeviceMetal(mtl);
    }();
    return *device;
}
} // namespace

void WriteFuzzSeeds()
{
    const struct
    {
        const char* name;
        UploadHeader header;
    } seeds[] = {
        {"rgb24_chain", {kUpload2D, kTexFormatRGB24, 8, 4, 1, 4, 0, 0}},
        {"etc2_6x6", {kUpload2D, kTexFormatETC2_RGB, 6, 6, 1, 3, 0, 0}},
        {"eac_rg", {kUpload2D, kTexFormatEAC_RG_SIGNED, 8, 8, 1, 4, 0, 0}},
        {"pvrtc4_chain", {kUpload2D, kTexFormatPVRTC_RGBA4, 32, 32, 1, 6, 0, 0}},
        {"pvrtc2", {kUpload2D, kTexFormatPVRTC_RGB2, 16, 16, 1, 1, 0, 0}},
        {"argb4444_cube", {kUploadCube, kTexFormatARGB4444, 4, 4, 1, 3, 0, 0}},
        {"float_volume", {kUpload3D, kTexFormatARGBFloat, 2, 2, 4, 3, 0, 0}},
        {"alpha8_region", {kUploadRegion, kTexFormatAlpha8, 3, 2, 1, 1, 2, 1}},
    };
    for (const auto& seed : seeds)
    {
        const UploadHeader& h = seed.header;
        const int levels = h.kind == kUploadRegion ? 1 : h.mipCount;
        std::vector<uint8_t> data = Chain(h.width, h.height, h.depth, TextureFormat(h.format), levels);
        if (h.kind == kUploadCube)
        {
            const std::vector<uint8_t> face = data;
            for (int i = 1; i < 6; ++i)
                data.insert(data.end(), face.begin(), face.end());
        }
        FuzzSeeds::Add(seed.name, WriteUpload(h, data));
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size < sizeof(UploadHeader))
        return 0;
    UploadHeader h;
    std::memcpy(&h, bytes, sizeof h);
    // The block exactly as large as the device is told, so a read past it is caught.
    const size_t dataSize = size - sizeof h;
    std::unique_ptr<uint8_t[]> data(new uint8_t[std::max<size_t>(dataSize, 1)]);
    std::memcpy(data.get(), bytes + sizeof h, dataSize);
    GfxDeviceMetal& device = Device();
    ClearMetalLayerErrors();
    const int id = device.MakeTextureID();
    const int format = int(uint32_t(h.format) % kTexFormatCount);
    switch (uint32_t(h.kind) % 4)
    {
    case kUpload2D:
        device.TransferTexture2D(id, 2, data.get(), int(dataSize), h.width, h.height, format, h.mipCount, 0, h.x, 0,
                                 h.y & 1);
        break;
    case kUploadCube:
        device.TransferTextureCube(id, data.get(), int(dataSize), int(dataSize / 6), h.width, format, h.mipCount, 0,
                                   h.y & 1);
        break;
    case kUpload3D:
        device.TransferTexture3D(id, data.get(), int(dataSize), h.width, h.height, h.depth, format, h.mipCount, 0);
        break;
    default:
    {
        // A region into a texture of the header's size made first.
        const int w = std::clamp(h.depth, 1, 64), hh = std::clamp(h.mipCount, 1, 64);
        const std::vector<uint8_t> base(size_t(ImageByteSizeForFormat(w, hh, TextureFormat(format))), 0);
        device.TransferTexture2D(id, 2, base.data(), int(base.size()), w, hh, format, 1, 0, 0, 0, 0);
        device.TransferTexture2DRegion(id, data.get(), int(dataSize), 0, h.x, h.y, h.width, h.height, format, 0);
        break;
    }
    }
    const std::vector<std::string> errors = MetalLayerErrors();
    device.FreeDeviceTexture(id);
    device.ReleaseTextureID(id);
    if (!errors.empty())
    {
        fprintf(stderr, "Metal texture upload fault: the layer refused \"%s\"\n", errors[0].c_str());
        abort();
    }
    return 0;
}
