// ProceduralTexture: one generated output of a procedural material. It holds
// no image of its own (except optional baked data), takes the kit's texels
// when its material is generated, uploads them and, for readable materials,
// keeps a memory copy for scripts.
#pragma once

#include "platform/procedural/ProceduralKit.h"
#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/core/memory/StlAllocator.h"
#include "runtime/gfx/Texture.h"
#include "runtime/scene/object/ClassID.h"
#include "runtime/scene/transfer/TransferPasses.h"

#include <atomic>
#include <cstdint>
#include <vector>

class ProceduralMaterial;

// The parameters that describe baked data.
struct ProceduralTextureParameters
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t mipLevels = 0;
    int32_t textureFormat = 60;

    static const char* GetTypeString() { return "TextureParameters"; }
    static constexpr size_t kMinStoredSize = 16;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
        transfer.Transfer(mipLevels, "mipLevels");
        transfer.Transfer(textureFormat, "textureFormat");
    }
};

// Device texture format for a stored procedural format (0-3).
int ProceduralTextureFormatToTextureFormat(int format, int lightmapFormat);

class ProceduralTexture : public Texture
{
public:
    enum : ClassID
    {
        kClassID = kClassProceduralTexture
    };
    enum : uint32_t
    {
        kFlagHasDeviceTexture = 0x2,
        kFlagReplaceInSheet = 0x4,
    };
    enum : int32_t
    {
        kStateNothing = 0,
        kStatePlaceholder = 1,
        kStateBaked = 3,
        kStateGenerated = 4,
    };
    typedef std::vector<uint8_t, StlAllocator<uint8_t, kMemTexture>> Bytes;

    ProceduralTexture(MemoryLabel label, int creationMode);
    ~ProceduralTexture() override;

    int DynamicClassID() const override { return kClassID; }
    int ClassTraitFlag() const override { return 0; }
    static const char* GetClassStringStatic() { return "ProceduralTexture"; }
    static void RegisterClass();
    static Object* Produce(MemoryLabel label, int creationMode);

    void AwakeAfterLoad(int mode) override;
    void AwakeOnLoadingThread() override { UpdateDeviceFormat(); }

    int ReadDimension() const override { return 2; }
    bool CopyImageOut(const PixelBufferView&, int) override { return false; }
    int ReadDataWidth() const override { return m_UploadedWidth; }
    int ReadDataHeight() const override { return m_UploadedHeight; }
    bool IncludesMipLevels() const override { return m_UploadedMipCount != 1; }
    int ReadMipCount() const override { return m_UploadedMipCount; }
    void DropDeviceCopy(bool) override { ReleaseDeviceTexture(); }
    void RestoreDeviceCopy() override;

    // --- engine (main thread)
    void UploadGeneratedData(ProceduralKitTextureRecord& record);
    void UploadBakedData();
    // Whether m_BakedData holds every byte its parameters describe.
    bool BakedDataFitsParameters() const;
    void UploadPlaceholder();
    void ReleaseDeviceTexture();
    void ResetUploadState();
    ProceduralTexture* Clone(ProceduralMaterial* owner);
    void ReplaceInMaterialSheet();
    void SetLinkedUID(uint32_t uid) { m_SubstanceTextureUID = (m_SubstanceTextureUID & 0xFFFFFFFF00000000ull) | uid; }
    void SetOwnerMaterial(ProceduralMaterial* material);
    void UpdateDeviceFormat();

    // --- scripting
    int GetProceduralOutputType() const { return m_Type; }
    ProceduralMaterial* GetProceduralMaterial() const { return m_Owner; }
    bool HasAlpha() const { return m_Format < 2; }
    bool HasBeenGenerated() const { return m_State == kStateGenerated; }
    int GetScriptFormat() const;
    // Writes at most `capacity` colours (row 0 first) of the memory copy;
    // answers how many were written.
    int GetPixels32(ColorRGBA32* colors, int capacity) const;

    // --- fields the material and the linker use
    uint32_t GetLinkedUID() const { return (uint32_t)m_SubstanceTextureUID; }
    uint32_t GetPackageUID() const { return (uint32_t)(m_SubstanceTextureUID >> 32); }
    void SetPackageUID(uint32_t uid) { m_SubstanceTextureUID = ((uint64_t)uid << 32) | GetLinkedUID(); }
    uint32_t GetLinkedAlphaUID() const { return (uint32_t)m_AlphaSourceUID; }
    void SetLinkedAlphaUID(uint32_t uid) { m_AlphaSourceUID = (m_AlphaSourceUID & 0xFFFFFFFF00000000ull) | uid; }
    uint32_t GetPackageAlphaUID() const { return (uint32_t)(m_AlphaSourceUID >> 32); }
    void SetPackageAlphaUID(uint32_t uid) { m_AlphaSourceUID = ((uint64_t)uid << 32) | GetLinkedAlphaUID(); }

    PPtr<ProceduralMaterial> m_SubstanceMaterial;
    ProceduralMaterial* m_Owner = nullptr;
    uint64_t m_SubstanceTextureUID = 0;
    uint32_t m_SelectedUID = 0;
    int32_t m_Type = 0;
    int32_t m_AlphaSource = 0;
    uint64_t m_AlphaSourceUID = 0;
    bool m_AlphaSourceIsGrayscale = true;
    int32_t m_Mipmaps = 0;
    uint32_t m_Flags = 0;
    int32_t m_State = kStateNothing;
    int32_t m_Format = 0;
    int32_t m_DeviceFormat = 0;
    // The worker asks whether the texture was ever uploaded (0: not yet)
    // while the main thread uploads it.
    std::atomic<int32_t> m_UploadedWidth{0};
    int32_t m_UploadedHeight = 0;
    int32_t m_UploadedMipCount = 0;
    int32_t m_UploadedFormat = 60;
    Bytes m_BakedData;
    ProceduralTextureParameters m_BakedParameters;
    int32_t m_SourceTextureID = 0;

    QORTA_DECLARE_OBJECT_SERIALIZE(ProceduralTexture)

private:
    void ApplySampling(bool mipMaps, int colorSpace);
};

void RegisterClass_ProceduralTexture();
