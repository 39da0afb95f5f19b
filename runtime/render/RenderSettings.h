// RenderSettings: the per-scene look. Fog (pushed into the device's built-in
// values whenever it changes), the ambient light, the skybox material, the
// halo and flare strengths, the halo falloff texture and the default spot
// cookie. Its class set-up owns the light manager and its post set-up the
// graphics layer's built-in textures.
#pragma once

#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/scene/managers/GameManager.h"
#include "runtime/scene/transfer/PPtr.h"
#include "runtime/scene/transfer/TransferPasses.h"
#include "runtime/shaders/Material.h"
#include "runtime/transfer/MathTransfer.h"

class GfxDevice;

enum : ClassID
{
    kClassRenderSettings = 104,
};

// The built-in "Soft.psd" lives with the player's built-in resources; the
// player fills this at start-up. Empty: spot lights without a cookie get none.
struct RenderSettingsSlots
{
    Texture2D* (*FindBuiltinSpotCookie)();
};

class RenderSettings : public LevelGameManager
{
public:
    RenderSettings(MemoryLabel label, int creationMode);
    ~RenderSettings() override;

    int DynamicClassID() const override { return kClassRenderSettings; }
    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;

    QORTA_DECLARE_OBJECT_SERIALIZE(RenderSettings)

    static const char* GetClassStringStatic() { return "RenderSettings"; }
    static void RegisterClass();
    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass();
    static Object* Produce(MemoryLabel label, int creationMode);

    bool GetUseFog() const { return m_Fog; }
    void SetUseFog(bool value);
    int GetFogMode() const { return m_FogMode; }
    void SetFogMode(int mode);
    const ColorRGBAf& GetFogColor() const { return m_FogColor; }
    void SetFogColor(const ColorRGBAf& color);
    float GetFogDensity() const { return m_FogDensity; }
    void SetFogDensity(float value);
    float GetLinearFogStart() const { return m_LinearFogStart; }
    void SetLinearFogStart(float value);
    float GetLinearFogEnd() const { return m_LinearFogEnd; }
    void SetLinearFogEnd(float value);
    const ColorRGBAf& GetAmbientLight() const { return m_AmbientLight; }
    void SetAmbientLight(const ColorRGBAf& color) { m_AmbientLight = color; }
    // The ambient light, converted to linear when the project renders linear.
    ColorRGBAf GetAmbientLightInActiveColorSpace() const;
    float GetHaloStrength() const { return m_HaloStrength; }
    void SetHaloStrength(float value);
    float GetFlareStrength() const { return m_FlareStrength; }
    void SetFlareStrength(float value);
    float GetFlareFadeSpeed() const { return m_FlareFadeSpeed; }
    void SetFlareFadeSpeed(float value);
    PPtr<Qorta::Material> GetSkyboxMaterialReference() const { return m_SkyboxMaterial; }
    Qorta::Material* GetSkyboxMaterial() const { return m_SkyboxMaterial.Resolve(); }
    void SetSkybox(Qorta::Material* material) { m_SkyboxMaterial = material; }
    void SetHaloTexture(Texture2D* texture) { m_HaloTexture = texture; }
    void SetSpotCookieReference(Texture2D* texture) { m_SpotCookie = texture; }

    // The global fog mode (0 when fog is off), the built-in fog vectors.
    void ApplyFog();
    void SetupAmbient(GfxDevice& device) const;
    // What SetupAmbient gives the device: half the ambient light, in the
    // active colour space. A render loop asks once and assigns it per draw.
    ColorRGBAf GetDeviceAmbient() const;
    float CalcFogFactor(float distance) const;
    Texture2D* GetSpotCookie() const;
    void ApplyHaloTexture();
    // Every light rebuilds its halo and flare.
    static void RefreshLightEffects();

private:
    ColorRGBAf m_AmbientLight{0.2f, 0.2f, 0.2f, 1.0f};
    float m_HaloStrength = 0.5f;
    float m_FlareStrength = 1.0f;
    float m_FlareFadeSpeed = 3.0f;
    bool m_Fog = false;
    int32_t m_FogMode = 3;
    ColorRGBAf m_FogColor{0.5f, 0.5f, 0.5f, 1.0f};
    float m_LinearFogStart = 0.0f;
    float m_LinearFogEnd = 300.0f;
    float m_FogDensity = 0.01f;
    PPtr<Texture2D> m_SpotCookie;
    PPtr<Texture2D> m_HaloTexture;
    PPtr<Qorta::Material> m_SkyboxMaterial;
};

// The manager in slot 18, or null.
RenderSettings* RenderSettingsInstance();
// The global fog mode last applied (0 off); shader builds read it.
int GlobalFogMode();
void RegisterClass_RenderSettings();

template<class TransferFunction>
void RenderSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Fog, "m_Fog", kMetaFlag800);
    transfer.AlignTo4();
    transfer.Transfer(m_FogColor, "m_FogColor", kMetaFlag800);
    transfer.Transfer(m_FogMode, "m_FogMode", kMetaFlag800);
    transfer.Transfer(m_FogDensity, "m_FogDensity", kMetaFlag800);
    transfer.Transfer(m_LinearFogStart, "m_LinearFogStart", kMetaFlag800);
    transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd", kMetaFlag800);
    transfer.Transfer(m_AmbientLight, "m_AmbientLight", kMetaFlag800);
    transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial", kMetaFlag800);
    transfer.Transfer(m_HaloStrength, "m_HaloStrength");
    transfer.Transfer(m_FlareStrength, "m_FlareStrength");
    transfer.Transfer(m_FlareFadeSpeed, "m_FlareFadeSpeed");
    transfer.Transfer(m_HaloTexture, "m_HaloTexture");
    transfer.Transfer(m_SpotCookie, "m_SpotCookie");
    LevelGameManager::Transfer(transfer);
}
