// Texture: the abstract base of every texture asset. It owns the sampling
// settings, the texture ID the device knows the texture by, the material
// property entries that reference it, and the operations through which
// renderers, materials and scripts reach any texture without its kind.
// TextureIDMap turns a texture ID back into the texture uploaded under it.
#pragma once

#include "runtime/core/memory/DynamicArray.h"
#include "runtime/gfx/PixelBufferView.h"
#include "runtime/gfx/TextureSettings.h"
#include "runtime/scene/object/NamedObject.h"

#include <cstdint>

struct TexturePropertyEntry;

class Texture : public NamedObject
{
public:
    Texture(MemoryLabel label, int creationMode);
    ~Texture() override;

    bool ReleaseMainThreadResources() override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    int ClassTraitFlag() const override { return 1; }
    int DynamicClassID() const override { return kClassTexture; }

    // --- what every kind of texture answers
    virtual int ReadDimension() const = 0;
    // Copies the image, scaled to the destination, into the view.
    virtual bool CopyImageOut(const PixelBufferView& destination, int imageIndex) = 0;
    virtual int ReadSamplingTextureID() const { return m_TextureID; }
    virtual int ReadDataWidth() const = 0;
    virtual int ReadDataHeight() const = 0;
    virtual bool SupportsNPOTSize() const { return false; }
    // The size of the device copy.
    virtual int GetGLWidth() const { return ReadDataWidth(); }
    virtual int GetGLHeight() const { return ReadDataHeight(); }
    virtual bool IncludesMipLevels() const = 0;
    virtual int ReadMipCount() const = 0;
    // Applies the settings to the device, then the mip bias to the entries.
    virtual void PushSamplingSettings();
    virtual void DropDeviceCopy(bool force) = 0;
    virtual void RestoreDeviceCopy() = 0;

    // --- settings; each setter stores only a changed value, and all but the
    // colour-space ones then push the sampling settings
    const TextureSettings& GetSettings() const { return m_TextureSettings; }
    TextureSettings& AccessSettings() { return m_TextureSettings; }
    void SetFilterMode(int mode);
    void SetAnisoLevel(int level);
    void SetMipMapBias(float bias);
    void SetWrapMode(int mode);
    void SetLightmapFormat(int format);
    void SetColorSpace(int colorSpace);
    void StoreColorSpace(int colorSpace);
    int GetLightmapFormat() const { return m_LightmapFormat; }
    int GetColorSpace() const { return m_ColorSpace; }
    // The colour space the device is sent: the texture's own only while the
    // active colour space is linear (1), else 0.
    int DeviceColorSpace() const;

    int GetTextureID() const { return m_TextureID; }
    void* GetNativeTexturePtr() const;
    intptr_t GetNativeTextureID() const;

    void SetUVScale(float x, float y) { m_UVScale[0] = x, m_UVScale[1] = y; }
    const float* GetUVScale() const { return m_UVScale; }
    void SetTexelSize(float x, float y) { m_TexelSize[0] = x, m_TexelSize[1] = y; }
    const float* GetTexelSize() const { return m_TexelSize; }

    // --- property entries that reference this texture
    void AddPropertyEntry(TexturePropertyEntry* entry);
    void UnlinkPropertyEntry(TexturePropertyEntry* entry, int index);
    void UnlinkAllPropertyEntries();
    void PushMipBiasToProperties();
    void PushUVScaleToProperties();
    int PropertyEntryCount() const { return (int)m_PropertyEntries.size(); }
    TexturePropertyEntry* PropertyEntryAt(int index) const { return m_PropertyEntries[index]; }

    // -1 stands for the defaults 9 (minimum) and 16 (maximum); a changed pair
    // re-applies the anisotropic filtering mode to every texture.
    static void SetGlobalAnisotropicFilteringLimits(int minimum, int maximum);

    static const char* GetClassStringStatic() { return "Texture"; }
    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();

protected:
    TextureSettings m_TextureSettings;
    int m_TextureID;
    int32_t m_LightmapFormat;
    int32_t m_ColorSpace;
    float m_UVScale[2];
    float m_TexelSize[2];

private:
    DynamicArray<TexturePropertyEntry*> m_PropertyEntries;
};

// Registers the abstract class (and NamedObject first when it is missing).
void RegisterClass_Texture();

// Texture ID -> the texture uploaded under it (a Texture2D can own two IDs).
namespace TextureIDMap
{
// Inserts unless the ID is present: an existing entry is not replaced.
void InsertUnique(int textureID, Texture* texture);
void Erase(int textureID);
// Null when no texture was uploaded under the ID.
Texture* Find(int textureID);
} // namespace TextureIDMap
