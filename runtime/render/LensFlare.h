// Lens flares: the `Flare` asset (which images of one texture to draw as
// quads along the line from a bright point to the screen centre), the
// `LensFlare` component that places one, the `FlareLayer` that marks a camera
// as drawing them, and the FlareManager that keeps one entry per source and
// one fade per source and camera. Lights with a flare asset use the same
// entries through the light effect slots.
#pragma once

#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/gfx/Texture.h"
#include "runtime/render/Camera.h"
#include "runtime/render/lights/Light.h"
#include "runtime/scene/gameobject/Behaviour.h"
#include "runtime/scene/object/NamedObject.h"
#include "runtime/scene/transfer/PPtr.h"
#include "runtime/scene/transfer/TransferPasses.h"
#include "runtime/transfer/MathTransfer.h"

#include <cstdint>
#include <map>
#include <vector>

enum : ClassID
{
    kClassLensFlare = 123,
    kClassFlareLayer = 124,
};

struct FlareElement
{
    uint32_t m_ImageIndex = 0;
    float m_Position = 0.0f;
    float m_Size = 0.5f;
    ColorRGBAf m_Color{1, 1, 1, 0};
    bool m_UseLightColor = true;
    bool m_Rotate = false;
    bool m_Zoom = true;
    bool m_Fade = true;

    static const char* GetTypeString() { return "FlareElement"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ImageIndex, "m_ImageIndex", kMetaFlag800);
        transfer.Transfer(m_Position, "m_Position", kMetaFlag800);
        transfer.Transfer(m_Size, "m_Size", kMetaFlag800);
        transfer.Transfer(m_Color, "m_Color", kMetaFlag800);
        transfer.Transfer(m_UseLightColor, "m_UseLightColor");
        transfer.Transfer(m_Rotate, "m_Rotate");
        transfer.Transfer(m_Zoom, "m_Zoom");
        transfer.Transfer(m_Fade, "m_Fade");
    }
};

class Flare : public NamedObject
{
public:
    Flare(MemoryLabel label, int creationMode);
    int DynamicClassID() const override { return kClassFlare; }
    void ResetToDefaults() override;
    void AwakeAfterLoad(int mode) override;

    QORTA_DECLARE_OBJECT_SERIALIZE(Flare)
    static const char* GetClassStringStatic() { return "Flare"; }
    static void RegisterClass();
    static Object* Factory(MemoryLabel label, int creationMode);

    PPtr<Texture> m_FlareTexture;
    int m_TextureLayout = 0;
    std::vector<FlareElement> m_Elements;
    bool m_UseFog = true;
    // Half a texel of the texture, -1 until first drawn after loading.
    float m_HalfTexel[2] = {-1.0f, -1.0f};
};

// The texture rectangle of one image: U0, U1, Va, Vb.
struct FlareImageRect
{
    float u0, u1, va, vb;
};
// Stored image indices are unsigned: one past the int range runs on down the
// grid instead of wrapping to a negative cell.
FlareImageRect FlareImageRectFor(int layout, uint32_t image, float hx, float hy);

struct FlareVertex
{
    Vector3f position;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(FlareVertex) == 24);

// Bytes of a colour component: below 0 (and not a number) 0, above 1 255,
// otherwise truncated.
uint8_t FlareColorByte(float value);

// The quads of one flare (4 vertices an element) at view-space position p
// with brightness b and tint; fogFactor dims flares that use fog. Returns the
// vertex count.
int WriteFlareQuads(Flare& flare, const Vector3f& p, float brightness, const ColorRGBAf& tint, float fogFactor,
                    FlareVertex* out);

struct FlareEntry
{
    ColorRGBAf color;
    Vector3f position;
    int flare = 0;
    int layerMask = -1;
    int ignoreLayers = -1;
    float brightness = 0.0f;
    float fadeSpeed = 3.0f;
    bool directional = false;
    bool used = false;
};

class FlareManager
{
public:
    static FlareManager& Get();
    // Frees the singleton (run end and tests).
    static void Destroy();

    int AddFlare();
    void UpdateFlare(int handle, Object* flare, const Vector3f& position, bool directional, float brightness,
                     const ColorRGBAf& color, float fadeSpeed, uint32_t layerMask, uint32_t ignoreLayers);
    void RemoveFlare(int handle);
    void AddCamera(Camera& camera);
    void RemoveCamera(Camera& camera);
    void UpdateFades(Camera& camera, float deltaTime);
    void RenderFlares();

    const std::vector<FlareEntry>& GetEntries() const { return m_Entries; }
    // The camera's fade of an entry, -1 without one.
    float GetFade(const Camera& camera, int handle) const;

private:
    std::map<const Camera*, std::vector<float>> m_Fades;
    std::vector<FlareEntry> m_Entries;
    std::vector<FlareVertex> m_Scratch;
};

class LensFlare : public Behaviour
{
public:
    LensFlare(MemoryLabel label, int creationMode);
    ~LensFlare() override;
    int DynamicClassID() const override { return kClassLensFlare; }
    void ResetToDefaults() override;
    void AwakeAfterLoad(int mode) override;
    void JoinUpdateLists() override;
    void LeaveUpdateLists() override;

    QORTA_DECLARE_OBJECT_SERIALIZE(LensFlare)
    static const char* GetClassStringStatic() { return "LensFlare"; }
    static void RegisterClass();
    static void InitializeClass();
    static Object* Factory(MemoryLabel label, int creationMode);

    void UpdateEntry();
    int GetHandle() const { return m_Handle; }
    void SetFlare(PPtr<Flare> flare) { m_Flare = flare; UpdateEntry(); }
    void SetColor(const ColorRGBAf& color) { m_Color = color; UpdateEntry(); }
    void SetBrightness(float value) { m_Brightness = value; UpdateEntry(); }
    void SetFadeSpeed(float value) { m_FadeSpeed = value; UpdateEntry(); }

    PPtr<Flare> m_Flare;
    ColorRGBAf m_Color{1, 1, 1, 0};
    float m_Brightness = 1.0f;
    float m_FadeSpeed = 3.0f;
    BitField m_IgnoreLayers{6};
    bool m_Directional = false;

private:
    int m_Handle = -1;
};

class FlareLayer : public Behaviour
{
public:
    FlareLayer(MemoryLabel label, int creationMode);
    int DynamicClassID() const override { return kClassFlareLayer; }
    void JoinUpdateLists() override;
    void LeaveUpdateLists() override;
    QORTA_DECLARE_OBJECT_SERIALIZE(FlareLayer)
    static const char* GetClassStringStatic() { return "FlareLayer"; }
    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();
    static Object* Factory(MemoryLabel label, int creationMode);
};

void RegisterClass_Flare();
void RegisterClass_LensFlare();
void RegisterClass_FlareLayer();

template<class TransferFunction>
void Flare::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_FlareTexture, "m_FlareTexture", kMetaFlag800);
    transfer.Transfer(m_TextureLayout, "m_TextureLayout", kMetaFlag800);
    transfer.Transfer(m_Elements, "m_Elements", kMetaFlag800);
    transfer.Transfer(m_UseFog, "m_UseFog");
    transfer.AlignTo4();
}

template<class TransferFunction>
void LensFlare::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Flare, "m_Flare", kMetaFlag800);
    transfer.Transfer(m_Color, "m_Color", kMetaFlag800);
    transfer.Transfer(m_Brightness, "m_Brightness");
    transfer.Transfer(m_FadeSpeed, "m_FadeSpeed");
    transfer.Transfer(m_IgnoreLayers, "m_IgnoreLayers");
    transfer.Transfer(m_Directional, "m_Directional");
    transfer.AlignTo4();
}

template<class TransferFunction>
void FlareLayer::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
}
