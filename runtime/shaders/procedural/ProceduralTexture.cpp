// ProceduralTexture: uploads of generated, baked and placeholder texels, the
// memory copy scripts read, clones for material instances, and the stored form.
#include "runtime/shaders/procedural/ProceduralTexture.h"

#include "runtime/core/log/Log.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/ImageSize.h"
#include "runtime/gfx/TextureGlobalSettings.h"
#include "runtime/gfx/TexturePropertyEntry.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/serialize/PersistentManager.h"
#include "runtime/shaders/procedural/ProceduralMaterial.h"
#include "runtime/shaders/procedural/SubstanceSystem.h"

#include <algorithm>
#include <cstring>

// Turns texels from three sources into device textures: generated records from the kit, baked
// bytes from the stored object, and a one-texel placeholder. Each upload path makes or reuses the
// device texture under m_TextureID, then sets kFlagHasDeviceTexture and m_State, and
// ReleaseDeviceTexture undoes both. The m_Uploaded fields remember the last real upload, so a
// later generation can overwrite it in place. m_BakedData serves two purposes: stored bytes
// waiting for upload, which are freed afterwards, and the copy of a readable material's texels
// that GetPixels32 reads. A clone starts on the placeholder and takes its source's place in the
// owner's property sheet at its first generated upload.
int ProceduralTextureFormatToTextureFormat(int format, int lightmapFormat)
{
    int device;
    switch (format)
    {
    case 1:
    case 3: device = kTexFormatRGBA32; break;
    case 2: device = kTexFormatPVRTC_RGB4; break;
    default: device = kTexFormatPVRTC_RGBA4; break;
    }
    // Overrides the switch, so format 2 with lightmap format 3 first gets PVRTC_RGB4 and ends as
    // RGBA32. The linker's layout for lightmap format 3 puts a colour channel into alpha, which an
    // RGB-only format could not hold.
    if (lightmapFormat == 3)
        device = kTexFormatRGBA32;
    if ((lightmapFormat == 3 || lightmapFormat == 4) && device == kTexFormatDXT1)
        device = kTexFormatDXT5;
    return device;
}

ProceduralTexture::ProceduralTexture(MemoryLabel label, int creationMode) : Texture(label, creationMode) {}

// Runs with the object map locked, hence the NoLock lookup. The lock is dropped around
// UnregisterTexture and taken again before the owner is touched. Slots in the owner's
// m_TexturePointers are set to null rather than erased, which is why loops over that list test for
// null.
ProceduralTexture::~ProceduralTexture()
{
    if (m_Owner == nullptr && m_SubstanceMaterial.GetInstanceID() != 0)
        m_Owner = dynamic_cast<ProceduralMaterial*>(Object::InstanceIDToObjectNoLock(m_SubstanceMaterial.GetInstanceID()));
    if (SubstanceSystem* system = SubstanceSystemInstance())
    {
        UnlockObjectMap();
        system->UnregisterTexture(this);
        LockObjectMap();
    }
    // The owner outlives this texture: its next generation must not reach it,
    // and its own destruction must still wait for the worker.
    if (m_Owner != nullptr)
    {
        for (ProceduralTexture*& texture : m_Owner->m_TexturePointers)
            if (texture == this)
                texture = nullptr;
        m_Owner->m_Flags &= ~ProceduralMaterial::kUnregistered;
    }
    ReleaseDeviceTexture();
}

void ProceduralTexture::UpdateDeviceFormat() { m_DeviceFormat = ProceduralTextureFormatToTextureFormat(m_Format, m_LightmapFormat); }

// For loading behaviours 2 and 3 the answer is the format last uploaded, which for baked data
// comes from the stored parameters and can differ from the format derived from m_Format.
int ProceduralTexture::GetScriptFormat() const
{
    if (m_Owner != nullptr && (m_Owner->GetLoadingBehavior() == 2 || m_Owner->GetLoadingBehavior() == 3))
        return m_UploadedFormat;
    return m_DeviceFormat;
}

void ProceduralTexture::ApplySampling(bool mipMaps, int colorSpace)
{
    m_TextureSettings.ApplyToDevice(m_TextureID, 2, mipMaps, colorSpace, false);
}

void ProceduralTexture::UploadGeneratedData(ProceduralKitTextureRecord& record)
{
    int mipCount = record.mipCount;
    // A record without a mip count gets the full chain, and the count is written back so the
    // record and the upload agree.
    if (mipCount == 0)
    {
        mipCount = MipChainLength(record.width, record.height, 1);
        record.mipCount = (uint8_t)mipCount;
    }
    const int width = record.width, height = record.height;
    bool create = true;
    // A texture regenerated with the same size, levels and format is overwritten in place. The
    // flag must be tested too, because ReleaseDeviceTexture leaves the m_Uploaded fields as they
    // were.
    if (width == m_UploadedWidth && height == m_UploadedHeight && mipCount == m_UploadedMipCount &&
        m_DeviceFormat == m_UploadedFormat && (m_Flags & kFlagHasDeviceTexture) != 0)
        create = false;
    else
        ReleaseDeviceTexture();
    const int colorSpace = DeviceColorSpace();
    // The offset of the level just past the last one is the byte size of the whole chain: a 4x4
    // RGBA32 image with 3 levels takes 64 + 16 + 4 = 84 bytes. The clamp on the master texture
    // limit below keeps at least the smallest level, so a limit of 3 with 2 levels becomes 1.
    const int size = MipLevelByteOffset(width, height, (TextureFormat)m_DeviceFormat, mipCount);
    if (HasCurrentGfxDevice() && record.pixels != nullptr)
        CurrentGfxDevice().TransferTexture2D(m_TextureID, 2, static_cast<const uint8_t*>(record.pixels), size, width,
                                             height, m_DeviceFormat, mipCount, create ? 1u : 0u,
                                             std::min(MasterTextureLimit(), mipCount - 1), m_LightmapFormat,
                                             colorSpace);
    TextureIDMap::InsertUnique(m_TextureID, this);
    m_Flags |= kFlagHasDeviceTexture;
    m_UploadedWidth = width;
    m_UploadedHeight = height;
    m_UploadedMipCount = mipCount;
    m_UploadedFormat = m_DeviceFormat;
    // Only four-byte formats are copied, since GetPixels32 steps four bytes per texel. The copy
    // holds the top level alone: 64x64 keeps 16384 bytes whatever the mip count.
    if (m_Owner != nullptr && m_Owner->IsReadable() &&
        (m_DeviceFormat == kTexFormatRGBA32 || m_DeviceFormat == kTexFormatARGB32) && record.pixels != nullptr)
    {
        const uint8_t* pixels = static_cast<const uint8_t*>(record.pixels);
        m_BakedData.assign(pixels, pixels + (size_t)width * height * 4);
        m_BakedParameters = ProceduralTextureParameters{width, height, mipCount, m_DeviceFormat};
    }
    // Comes after the transfer, so the sheet is switched to this texture once its generated texels
    // have been handed over.
    if (m_Flags & kFlagReplaceInSheet)
        ReplaceInMaterialSheet();
    ApplySampling(mipCount != 1, colorSpace);
    m_State = kStateGenerated;
}

// Dimensions and level count are checked before the size is computed, so the helper gets only
// sensible values. An 8x8 RGBA32 chain of 4 levels needs 256 + 64 + 16 + 4 = 340 bytes; a longer
// buffer passes, a shorter one fails.
bool ProceduralTexture::BakedDataFitsParameters() const
{
    const ProceduralTextureParameters& p = m_BakedParameters;
    if (p.width <= 0 || p.height <= 0 || p.mipLevels < 1 || p.mipLevels > MipChainLength(p.width, p.height, 1))
        return false;
    const int needed = MipLevelByteOffset(p.width, p.height, (TextureFormat)p.textureFormat, p.mipLevels);
    return needed > 0 && (size_t)needed <= m_BakedData.size();
}

void ProceduralTexture::UploadBakedData()
{
    // The device reads as many bytes as the stored parameters describe.
    if (!BakedDataFitsParameters())
    {
        // Swapping with a temporary really frees the memory, where clear() would keep the
        // capacity.
        Bytes().swap(m_BakedData);
        UploadPlaceholder();
        return;
    }
    // Must precede the state change below, because a release sets m_State back to kStateNothing.
    ReleaseDeviceTexture();
    const int colorSpace = DeviceColorSpace();
    const ProceduralTextureParameters& p = m_BakedParameters;
    if (HasCurrentGfxDevice())
        CurrentGfxDevice().TransferTexture2D(m_TextureID, 2, m_BakedData.data(), (int)m_BakedData.size(), p.width,
                                             p.height, p.textureFormat, p.mipLevels, 1u, 0, m_LightmapFormat,
                                             colorSpace);
    TextureIDMap::InsertUnique(m_TextureID, this);
    m_Flags |= kFlagHasDeviceTexture;
    m_State = kStateBaked;
    ApplySampling(p.mipLevels != 1, colorSpace);
    m_UploadedWidth = p.width;
    m_UploadedHeight = p.height;
    m_UploadedMipCount = p.mipLevels;
    m_UploadedFormat = p.textureFormat;
    // The bytes are dropped once uploaded but m_BakedParameters stays, which is how
    // RestoreDeviceCopy knows there is something to read again from the file.
    Bytes().swap(m_BakedData);
}

// Leaves the m_Uploaded fields alone, so a texture that has had no other upload keeps a width of 0
// and still counts as not uploaded for the worker.
void ProceduralTexture::UploadPlaceholder()
{
    ReleaseDeviceTexture();
    // Bytes A, R, G, B of format 5: an opaque blue texel.
    static const uint8_t kPlaceholderTexel[4] = {0xFF, 0x00, 0x00, 0xFF};
    if (HasCurrentGfxDevice())
        CurrentGfxDevice().TransferTexture2D(m_TextureID, 2, kPlaceholderTexel, 4, 1, 1, kTexFormatARGB32, 1, 1u, 0,
                                             m_LightmapFormat, 0);
    TextureIDMap::InsertUnique(m_TextureID, this);
    m_Flags |= kFlagHasDeviceTexture;
    m_State = kStatePlaceholder;
    ApplySampling(false, 0);
}

// Does nothing without a device texture, so it can be called repeatedly. The flag and state are
// reset even when there is no current device.
void ProceduralTexture::ReleaseDeviceTexture()
{
    if ((m_Flags & kFlagHasDeviceTexture) == 0)
        return;
    if (HasCurrentGfxDevice())
        CurrentGfxDevice().FreeDeviceTexture(m_TextureID);
    m_Flags &= ~kFlagHasDeviceTexture;
    m_State = kStateNothing;
}

// Zero sizes match no real record, so the next generated upload releases the old texture and
// creates a new one.
void ProceduralTexture::ResetUploadState()
{
    m_UploadedWidth = m_UploadedHeight = m_UploadedMipCount = 0;
    m_UploadedFormat = 60;
}

void ProceduralTexture::RestoreDeviceCopy()
{
    if (m_BakedParameters.width == 0)
        return;
    if (!m_BakedData.empty())
        UploadBakedData();
    else
        PersistentManagerInstance().RereadObjectFromFile(this);
}

void ProceduralTexture::SetOwnerMaterial(ProceduralMaterial* material)
{
    // The first owner wins; later calls have no effect while one is set.
    if (m_Owner == nullptr)
        m_Owner = material;
}

void ProceduralTexture::AwakeAfterLoad(int mode)
{
    Texture::AwakeAfterLoad(mode);
    if ((mode & 0x2) == 0 && m_SubstanceMaterial.GetInstanceID() != 0)
    {
        if (ProceduralMaterial* material = m_SubstanceMaterial.Resolve())
            m_Owner = material;
    }
    if (m_BakedParameters.width != 0 && !m_BakedData.empty())
    {
        // States below 2 are nothing and placeholder, so baked bytes never replace an image that
        // is already baked or generated.
        if (m_State < 2)
            UploadBakedData();
    }
    else if (m_State == kStateNothing)
        UploadPlaceholder();
    // Can come last because the baked upload uses the format in its own parameters, not
    // m_DeviceFormat.
    UpdateDeviceFormat();
}

ProceduralTexture* ProceduralTexture::Clone(ProceduralMaterial* owner)
{
    ProceduralTexture* clone =
        static_cast<ProceduralTexture*>(Object::CreateByClassID(kClassID, 0, kMemTexture, kCreateObjectDefault));
    if (clone == nullptr)
        return nullptr;
    clone->ResetToDefaults();
    // Waking happens before the fields are copied, while the clone has no material reference to
    // resolve and no baked bytes, so it gets the placeholder. It also derives m_DeviceFormat from
    // the default m_Format, so the source's value has to be copied afterwards.
    clone->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    clone->m_SubstanceMaterial = PPtr<ProceduralMaterial>(owner);
    clone->m_Owner = owner;
    clone->m_SubstanceTextureUID = m_SubstanceTextureUID;
    clone->m_Type = m_Type;
    clone->m_AlphaSource = m_AlphaSource;
    clone->m_AlphaSourceUID = m_AlphaSourceUID;
    clone->m_AlphaSourceIsGrayscale = m_AlphaSourceIsGrayscale;
    clone->m_Mipmaps = m_Mipmaps;
    clone->m_Format = m_Format;
    clone->m_DeviceFormat = m_DeviceFormat;
    // Remembers which texture the clone stands in for; ReplaceInMaterialSheet looks for this ID in
    // the owner's sheet.
    clone->m_SourceTextureID = m_TextureID;
    clone->SetObjectName(GetObjectName());
    clone->m_Flags |= kFlagReplaceInSheet;
    clone->SetLightmapFormat(m_LightmapFormat);
    clone->SetColorSpace(m_ColorSpace);
    return clone;
}

void ProceduralTexture::ReplaceInMaterialSheet()
{
    // Cleared before the early returns, so the replacement is tried once and not at every
    // generation.
    m_Flags &= ~kFlagReplaceInSheet;
    if (m_Owner == nullptr)
        return;
    Tintwork::PropertySheet* sheet = m_Owner->GetOrBuildPropertySheet();
    if (sheet == nullptr)
        return;
    // Names are gathered first because SetTexture changes the owner's textures and could
    // invalidate the iteration. One texture may be bound under several names, and all of them are
    // switched.
    std::vector<FastPropertyName> names;
    for (const auto& entry : sheet->GetTextures())
        if (entry.second.entry != nullptr && entry.second.entry->m_TextureID == m_SourceTextureID)
            names.push_back(entry.first);
    for (FastPropertyName name : names)
        m_Owner->SetTexture(name, this);
}

int ProceduralTexture::GetPixels32(ColorRGBA32* colors, int capacity) const
{
    const char* ownerName = m_Owner != nullptr ? m_Owner->GetObjectName() : "";
    if (m_Format != 1)
    {
        LogStringFormat(kLogModeWarning, 0,
                        "Substance %s should be set to RAW in order to use GetPixels32 on its texture outputs.",
                        ownerName);
        return 0;
    }
    if (m_Owner == nullptr || !m_Owner->IsReadable())
    {
        LogStringFormat(kLogModeWarning, 0,
                        "The isReadable property of Substance %s should be set to true in order to use GetPixels32 "
                        "on its texture outputs.",
                        ownerName);
        return 0;
    }
    const ProceduralTextureParameters& p = m_BakedParameters;
    if (m_BakedData.empty() || (p.textureFormat != kTexFormatRGBA32 && p.textureFormat != kTexFormatARGB32) ||
        p.width <= 0 || p.height <= 0 || colors == nullptr || capacity <= 0)
        return 0;
    // Guards the read below against parameters that describe more texels than the copy holds; the
    // size_t cast keeps the product from overflowing an int.
    if ((size_t)p.width * p.height * 4 > m_BakedData.size())
        return 0;
    // The array is sized by the caller's rectangle: the image goes in row by
    // row up to the array's length and never past it.
    const int count = (int)std::min<int64_t>((int64_t)p.width * p.height, capacity);
    const uint8_t* texel = m_BakedData.data();
    const bool argb = p.textureFormat == kTexFormatARGB32;
    for (int i = 0; i < count; ++i, texel += 4)
        colors[i] = argb ? ColorRGBA32(texel[1], texel[2], texel[3], texel[0])
                         : ColorRGBA32(texel[0], texel[1], texel[2], texel[3]);
    return count;
}

Object* ProceduralTexture::Produce(MemoryLabel label, int creationMode)
{
    return ProduceObject<ProceduralTexture>(label, creationMode);
}

void ProceduralTexture::RegisterClass()
{
    RegisterClassWithBase(kClassID, kClassTexture, Texture::RegisterClass, "ProceduralTexture", sizeof(ProceduralTexture),
                          Produce, false);
}

void RegisterClass_ProceduralTexture()
{
    // No start or stop callbacks are needed here; the archive's registration creates and destroys
    // the procedural system.
    RegisterClassCallbacks(ProceduralTexture::kClassID, ProceduralTexture::RegisterClass, nullptr, nullptr, nullptr);
}

// The order of these calls is the stored layout, so moving one breaks existing data. It starts
// from NamedObject rather than Texture, so the lightmap format and colour space are transferred
// here by hand. m_DeviceFormat is not stored; the awake steps derive it again.
template<class TransferFunction>
void ProceduralTexture::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_SubstanceMaterial, "m_SubstanceMaterial");
    transfer.Transfer(m_SubstanceTextureUID, "m_SubstanceTextureUID");
    transfer.Transfer(m_Type, "Type");
    transfer.Transfer(m_AlphaSource, "AlphaSource");
    transfer.Transfer(m_AlphaSourceUID, "m_AlphaSourceUID");
    transfer.Transfer(m_AlphaSourceIsGrayscale, "AlphaSourceIsGrayscale");
    transfer.AlignTo4();
    transfer.Transfer(m_Mipmaps, "m_Mipmaps");
    transfer.Transfer(m_Format, "Format");
    // The unsigned cast also catches negatives: -1 becomes 0xFFFFFFFF, is greater than 3 and falls
    // back to 0.
    if ((uint32_t)m_Format > 3)
        m_Format = 0;
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_BakedData, "m_BakedData");
    transfer.AlignTo4();
    transfer.Transfer(m_BakedParameters, "m_BakedParameters");
    transfer.Transfer(m_LightmapFormat, "m_LightmapFormat");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(ProceduralTexture)
