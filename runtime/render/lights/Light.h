// Light: a spot, directional, point or area light on a game object. Beside
// its stored settings it keeps what the render loops read every frame: the
// final colour, the spot cone values, the light texture and keyword, the
// cached world-to-light matrix and position, and the fixed-function record.
// While joined it is a member of the LightManager list and keeps its halo
// and lens flare registered.
#pragma once

#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/gfx/GfxDeviceTypes.h"
#include "runtime/gfx/Texture.h"
#include "runtime/render/Camera.h"
#include "runtime/scene/gameobject/Behaviour.h"
#include "runtime/scene/transfer/PPtr.h"
#include "runtime/scene/transfer/TransferPasses.h"
#include "runtime/transfer/MathTransfer.h"

#include <algorithm>
#include <vector>

class Light;
class Flare;

enum : ClassID
{
    kClassLight = 108,
    kClassFlare = 121,
};

template<>
struct PPtrClassName<Flare>
{
    static const char* Get() { return "Flare"; }
};

enum LightType
{
    kLightSpot = 0,
    kLightDirectional = 1,
    kLightPoint = 2,
    kLightArea = 3,
};

enum LightRenderMode
{
    kLightRenderAuto = 0,
    kLightRenderImportant = 1,
    kLightRenderNotImportant = 2,
};

enum LightmappingMode
{
    kLightmappingRealtimeOnly = 0,
    kLightmappingAuto = 1,
    kLightmappingBakedOnly = 2,
};

// The light texture's kind, which also picks the light matrix.
enum LightTextureKind
{
    kLightTextureSpot = 0,
    kLightTexturePoint = 1,
    kLightTextureDirectionalCookie = 2,
    kLightTextureDirectional = 3,
};

// The first five keywords of the keyword table, in this order.
enum LightKeyword
{
    kLightKeywordSpot = 0,
    kLightKeywordDirectional = 1,
    kLightKeywordDirectionalCookie = 2,
    kLightKeywordPoint = 3,
    kLightKeywordPointCookie = 4,
    kLightKeywordCount = 5,
};

struct ShadowSettings
{
    int32_t m_Type = 0;
    int32_t m_Resolution = -1; // -1: the quality level's setting
    float m_Strength = 1.0f;
    float m_Bias = 0.05f;
    float m_Softness = 4.0f;
    float m_SoftnessFade = 1.0f;

    static const char* GetTypeString() { return "ShadowSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Type, "m_Type", kMetaFlag800);
        transfer.Transfer(m_Resolution, "m_Resolution");
        transfer.Transfer(m_Strength, "m_Strength");
        transfer.Transfer(m_Bias, "m_Bias");
        transfer.Transfer(m_Softness, "m_Softness");
        transfer.Transfer(m_SoftnessFade, "m_SoftnessFade");
    }
};

// The global list of joined lights, in the order they joined: a circular
// doubly linked list through the node inside each light.
struct LightListNode
{
    LightListNode* previous = nullptr;
    LightListNode* next = nullptr;
    Light* light = nullptr;
    bool IsLinked() const { return next != nullptr; }
};

class LightManager
{
public:
    LightManager();
    ~LightManager();
    LightManager(const LightManager&) = delete;
    LightManager& operator=(const LightManager&) = delete;

    void AddLight(Light& light);
    void RemoveLight(Light& light);
    int Count() const { return m_Count; }
    // The lights in list order whose type matches and whose culling mask holds the layer.
    std::vector<Light*> CollectLights(int type, int layer) const;
    // The same into the caller's list (cleared first), whose storage a caller
    // that collects every frame keeps.
    void CollectLights(int type, int layer, std::vector<Light*>& lights) const;

    template<class Function>
    void ForEach(Function function) const
    {
        for (LightListNode* node = m_Head.next; node != &m_Head; node = node->next)
            function(*node->light);
    }

private:
    LightListNode m_Head;
    int m_Count = 0;
};

void CreateLightManager();
void DestroyLightManager();
// Null before the render settings' class set-up made it.
LightManager* LightManagerInstance();

// What a light asks of the halo and flare managers, built with the render
// loops; an empty slot gives "no handle" (halo 0, flare -1).
struct LightEffectSlots
{
    int (*AddHalo)();
    void (*UpdateHalo)(int handle, const Vector3f& position, ColorRGBA32 color, float size, uint32_t layerMask);
    void (*DeleteHalo)(int handle);
    int (*AddFlare)();
    void (*UpdateFlare)(int handle, Object* flare, const Vector3f& position, bool infinite, float brightness,
                        const ColorRGBAf& color, float fadeSpeed, uint32_t layerMask, uint32_t ignoredLayers);
    void (*DeleteFlare)(int handle);
};

class Light : public Behaviour
{
public:
    Light(MemoryLabel label, int creationMode);
    ~Light() override;

    int DynamicClassID() const override { return kClassLight; }
    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void JoinUpdateLists() override;
    void LeaveUpdateLists() override;

    QORTA_DECLARE_OBJECT_SERIALIZE(Light)

    static const char* GetClassStringStatic() { return "Light"; }
    static void RegisterClass();
    static void InitializeClass();
    static Object* Factory(MemoryLabel label, int creationMode);
    static LightManager* GetLights() { return LightManagerInstance(); }

    // --- settings
    int GetType() const { return m_Type; }
    void SetType(int type);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color);
    float GetIntensity() const { return m_Intensity; }
    void SetIntensity(float value);
    float GetRange() const { return m_Range; }
    void SetRange(float value);
    float GetSpotAngle() const { return m_SpotAngle; }
    void SetSpotAngle(float value);
    float GetCookieSize() const { return m_CookieSize; }
    void SetCookieSize(float value);
    PPtr<Texture> GetCookieReference() const { return m_Cookie; }
    Texture* GetCookie() const { return m_Cookie.Resolve(); }
    void SetCookie(Texture* texture);
    PPtr<Flare> GetFlareReference() const { return m_Flare; }
    Object* GetFlare() const;
    void SetFlare(Object* flare);
    int GetRenderMode() const { return m_RenderMode; }
    // False for a value outside 0..2 (the scripting setter raises for it).
    bool SetRenderMode(int mode);
    int GetLightmappingMode() const { return m_Lightmapping; }
    void SetLightmappingMode(int mode) { m_Lightmapping = mode; }
    bool GetActuallyLightmapped() const { return m_ActuallyLightmapped; }
    void SetAlreadyLightmapped(bool value);
    uint32_t GetCullingMask() const { return m_CullingMask.m_Bits; }
    void SetCullingMask(uint32_t mask) { m_CullingMask.m_Bits = mask; }
    bool GetDrawHalo() const { return m_DrawHalo; }
    void SetDrawHalo(bool value);
    ShadowSettings& GetShadowSettings() { return m_Shadows; }
    const ShadowSettings& GetShadowSettings() const { return m_Shadows; }
    int GetShadowType() const { return m_Shadows.m_Type; }
    // Read by the render loops each frame: a change shows in the next one.
    void SetShadowType(int type) { m_Shadows.m_Type = std::clamp(type, 0, 2); }
    int GetShadowResolution() const;

    // --- derived
    const ColorRGBAf& GetFinalColor() const { return m_FinalColor; }
    float GetSpotCotangent() const { return m_SpotCotangent; }
    float GetSpotInverseCosine() const { return m_SpotInverseCosine; }
    int GetLightTextureID() const { return m_LightTexture; }
    Texture* GetLightTexture() const;
    int GetLightTextureKind() const { return m_LightTextureKind; }
    int GetLightKeyword() const { return m_LightKeyword; }
    const Matrix4x4f& GetWorldToLightMatrix() const { return m_WorldToLight; }
    const Vector3f& GetWorldPosition() const { return m_WorldPosition; }
    // The light's forward axis (its local +z) in world space, from the cached matrix.
    Vector3f GetWorldForward() const;
    // Effective lightmapping: 2 for area lights, the mode when baked, else 0.
    int GetEffectiveLightmapping() const;
    bool IsValidToRender() const;
    float AttenuationAtSquaredDistance(float squaredDistance) const;
    int GetHaloHandle() const { return m_HaloHandle; }
    int GetFlareHandle() const { return m_FlareHandle; }
    bool IsInLightList() const { return m_ListNode.IsLinked(); }

    void RecalculateDerivedData();
    void UpdateHalo();
    void UpdateFlare();
    void OnTransformChanged();

    // --- fixed-function record
    const GfxVertexLight& GetVertexLight() const { return m_VertexLight; }
    bool IsVertexLightValid() const { return m_VertexLightValid; }
    void MarkVertexLightStale() { m_VertexLightValid = false; }
    void BuildVertexLightData();
    void AssignVertexLight(class GfxDevice& device, int slot, float scale);

    // --- shader set-up (defined with the light set-up)
    // "_LightColor0" = final colour × scale; "_LightTexture0" = the light texture.
    void SetupColorAndTexture(class GfxDevice& device, float scale) const;
    // Clears the five light keywords and sets the light's own.
    void SetupKeyword() const;
    // False (out untouched) for a directional light without a cookie.
    bool ComputeLightMatrix(const Matrix4x4f& worldToLight, Matrix4x4f& out) const;

private:
    friend class LightManager;
    void RefreshCachedTransform();
    bool IsActiveAndEnabled() const;
    uint32_t GameObjectLayerMask() const;

    LightListNode m_ListNode;
    Matrix4x4f m_WorldToLight;
    Vector3f m_WorldPosition;
    ShadowSettings m_Shadows;
    ColorRGBAf m_Color{1, 1, 1, 1};
    ColorRGBAf m_FinalColor{1, 1, 1, 1};
    PPtr<Flare> m_Flare;
    PPtr<Texture> m_Cookie;
    BitField m_CullingMask;
    float m_Intensity = 1.0f;
    float m_Range = 10.0f;
    float m_SpotAngle = 30.0f;
    float m_CookieSize = 10.0f;
    float m_SpotCotangent = 3.7320509f;
    float m_SpotInverseCosine = 1.0352762f;
    int32_t m_RenderMode = kLightRenderAuto;
    int32_t m_Lightmapping = kLightmappingAuto;
    int32_t m_Type = kLightPoint;
    bool m_DrawHalo = false;
    bool m_ActuallyLightmapped = false;
    int m_LightTexture = 0;
    int m_LightTextureKind = kLightTexturePoint;
    int m_LightKeyword = kLightKeywordDirectional;
    int m_HaloHandle = 0;
    int m_FlareHandle = -1;
    GfxVertexLight m_VertexLight;
    bool m_VertexLightValid = false;
};

Light* AsLight(Object* object);
// 1 / (1 + 25 x), faded to 0 between x = 0.64 and 1 (x: squared distance over squared range).
float LightQuadraticAttenuation(float range);
// Gamma to linear for one channel; 1 and above follow the plain power.
float GammaToLinearChannel(float c);
// The colour converted to linear when the project renders in linear space.
ColorRGBAf LightColorForColorSpace(const ColorRGBAf& color);
// A float channel to 8 bits: above 1 gives 255, NaN gives 0.
uint8_t HaloChannelToByte(float channel);
void RegisterClass_Light();

template<class TransferFunction>
void Light::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Type, "m_Type", kMetaFlag800);
    transfer.Transfer(m_Color, "m_Color", kMetaFlag800);
    transfer.Transfer(m_Intensity, "m_Intensity");
    transfer.Transfer(m_Range, "m_Range", kMetaFlag800);
    transfer.Transfer(m_SpotAngle, "m_SpotAngle", kMetaFlag800);
    transfer.Transfer(m_CookieSize, "m_CookieSize");
    transfer.Transfer(m_Shadows, "m_Shadows");
    transfer.Transfer(m_Cookie, "m_Cookie");
    transfer.Transfer(m_DrawHalo, "m_DrawHalo", kMetaFlag800);
    transfer.Transfer(m_ActuallyLightmapped, "m_ActuallyLightmapped", kMetaFlag800000);
    transfer.AlignTo4();
    transfer.Transfer(m_Flare, "m_Flare");
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_CullingMask, "m_CullingMask");
    transfer.Transfer(m_Lightmapping, "m_Lightmapping");
}
