// Texture: construction and release, settings, property entries, and the
// map from texture ID to texture.
#include "runtime/gfx/Texture.h"

#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/TextureGlobalSettings.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/settings/SettingsRegistrations.h"

#include <map>

namespace
{
// Textures made without a device (the data builder writes them) have no ID.
int MakeTextureIDIfDevice() { return HasCurrentGfxDevice() ? RenderThreadGfxDevice().MakeTextureID() : 0; }

void SetBackLink(TexturePropertyEntry* entry, Texture* texture, int index)
{
    if (auto set = Registered<TexturePropertyEntrySlots>().SetBackLink)
        set(entry, texture, index);
}

std::map<int, Texture*>* gTextureIDMap = nullptr;
} // namespace

Texture::Texture(MemoryLabel label, int creationMode)
    : NamedObject(label, creationMode), m_TextureID(MakeTextureIDIfDevice()), m_LightmapFormat(0), m_ColorSpace(0),
      m_UVScale{ 1.0f, 1.0f }, m_TexelSize{ 1.0f, 1.0f }, m_PropertyEntries(kMemDynamicArray)
{
}

Texture::~Texture()
{
    // Runs again after the main thread's release: the ID is 0 and the array
    // empty by then.
    Texture::ReleaseMainThreadResources();
}

bool Texture::ReleaseMainThreadResources()
{
    if (m_TextureID != 0)
    {
        TextureIDMap::Erase(m_TextureID);
        if (HasCurrentGfxDevice())
            RenderThreadGfxDevice().ReleaseTextureID(m_TextureID);
        m_TextureID = 0;
    }
    UnlinkAllPropertyEntries();
    return true;
}

void Texture::CheckConsistency() { m_TextureSettings.CheckConsistency(); }

void Texture::ResetToDefaults()
{
    m_LightmapFormat = 0;
    m_ColorSpace = 0;
}

int Texture::DeviceColorSpace() const { return ActiveColorSpaceOrNone() == 1 ? m_ColorSpace : 0; }

void Texture::PushSamplingSettings()
{
    m_TextureSettings.ApplyToDevice(m_TextureID, ReadDimension(), IncludesMipLevels(), DeviceColorSpace(), false);
    PushMipBiasToProperties();
}

void Texture::SetFilterMode(int mode)
{
    if (m_TextureSettings.m_FilterMode == mode)
        return;
    m_TextureSettings.m_FilterMode = mode;
    PushSamplingSettings();
}

void Texture::SetAnisoLevel(int level)
{
    if (m_TextureSettings.m_Aniso == level)
        return;
    m_TextureSettings.m_Aniso = level;
    PushSamplingSettings();
}

void Texture::SetMipMapBias(float bias)
{
    if (m_TextureSettings.m_MipBias == bias)
        return;
    m_TextureSettings.m_MipBias = bias;
    PushSamplingSettings();
}

void Texture::SetWrapMode(int mode)
{
    if (m_TextureSettings.m_WrapMode == mode)
        return;
    m_TextureSettings.m_WrapMode = mode;
    PushSamplingSettings();
}

void Texture::SetLightmapFormat(int format)
{
    if (m_LightmapFormat == format)
        return;
    m_LightmapFormat = format;
    PushSamplingSettings();
}

void Texture::SetColorSpace(int colorSpace)
{
    if (m_ColorSpace == colorSpace)
        return;
    m_ColorSpace = colorSpace;
    PushSamplingSettings();
}

void Texture::StoreColorSpace(int colorSpace) { m_ColorSpace = colorSpace; }

void* Texture::GetNativeTexturePtr() const
{
    return HasCurrentGfxDevice() ? CurrentGfxDevice().ReadNativeTexturePointer(m_TextureID) : nullptr;
}

intptr_t Texture::GetNativeTextureID() const
{
    return HasCurrentGfxDevice() ? CurrentGfxDevice().ReadNativeTextureID(m_TextureID) : 0;
}

void Texture::AddPropertyEntry(TexturePropertyEntry* entry)
{
    SetBackLink(entry, this, (int)m_PropertyEntries.size());
    m_PropertyEntries.push_back(entry);
}

void Texture::UnlinkPropertyEntry(TexturePropertyEntry* entry, int index)
{
    const int count = (int)m_PropertyEntries.size();
    if (index < 0 || index >= count)
        return;
    // The last entry takes the freed place, so every index stays dense.
    TexturePropertyEntry* last = m_PropertyEntries[count - 1];
    m_PropertyEntries[index] = last;
    SetBackLink(last, this, index);
    m_PropertyEntries.pop_back();
    SetBackLink(entry, nullptr, 0);
}

void Texture::UnlinkAllPropertyEntries()
{
    for (TexturePropertyEntry* entry : m_PropertyEntries)
        SetBackLink(entry, nullptr, 0);
    m_PropertyEntries.clear_dealloc();
}

void Texture::PushMipBiasToProperties()
{
    if (auto set = Registered<TexturePropertyEntrySlots>().SetMipBias)
        for (TexturePropertyEntry* entry : m_PropertyEntries)
            set(entry, m_TextureSettings.m_MipBias);
}

void Texture::PushUVScaleToProperties()
{
    if (auto set = Registered<TexturePropertyEntrySlots>().SetUVScale)
        for (TexturePropertyEntry* entry : m_PropertyEntries)
            set(entry, m_UVScale[0], m_UVScale[1]);
}

void Texture::RegisterClass()
{
    RegisterClassWithBase(kClassTexture, kClassNamedObject, NamedObject::RegisterClass, "Texture", sizeof(Texture),
                          nullptr, true);
}

// The quality settings push their texture values through the settings'
// device slots, which the texture code fills while its class is set up.
void Texture::InitializeClass()
{
    if (gTextureIDMap == nullptr)
        gTextureIDMap = new std::map<int, Texture*>();
    GfxDeviceSlots& slots = Registered<GfxDeviceSlots>();
    slots.SetAnisotropicFilteringMode = SetAnisotropicFilteringMode;
    slots.SetMasterTextureLimit = SetMasterTextureLimit;
}

void Texture::CleanupClass()
{
    delete gTextureIDMap;
    gTextureIDMap = nullptr;
    GfxDeviceSlots& slots = Registered<GfxDeviceSlots>();
    slots.SetAnisotropicFilteringMode = nullptr;
    slots.SetMasterTextureLimit = nullptr;
}

void RegisterClass_Texture()
{
    RegisterClassCallbacks(kClassTexture, Texture::RegisterClass, Texture::InitializeClass, nullptr,
                           Texture::CleanupClass);
}

void TextureIDMap::InsertUnique(int textureID, Texture* texture)
{
    if (gTextureIDMap == nullptr)
        gTextureIDMap = new std::map<int, Texture*>();
    gTextureIDMap->emplace(textureID, texture);
}

void TextureIDMap::Erase(int textureID)
{
    if (gTextureIDMap != nullptr)
        gTextureIDMap->erase(textureID);
}

Texture* TextureIDMap::Find(int textureID)
{
    if (gTextureIDMap == nullptr)
        return nullptr;
    auto found = gTextureIDMap->find(textureID);
    return found != gTextureIDMap->end() ? found->second : nullptr;
}
