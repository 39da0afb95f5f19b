// SpriteRenderer: draws one Sprite tinted by a colour. It owns no vertex
// buffer: every draw streams the sprite's vertices and indices into the
// device's dynamic buffer with the tint as vertex colour, and consecutive
// sprites of one pass are merged into dynamic batches of up to 2048 indices.
// The sprite's texture reaches the shader through the renderer's property
// block ("_MainTex" and its texel size).
#pragma once

#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/gfx/sprite/Sprite.h"
#include "runtime/render/Renderer.h"
#include "runtime/scene/animation/AnimationBinding.h"

#include <cstddef>
#include <cstdint>

class MaterialPropertyBlock;
class Texture;
struct BatchEntry;
struct ChannelAssigns;

enum : ClassID
{
    kClassSpriteRenderer = 212
};

// The one door to the default sprite material, which the built-in resources
// above this module own. Empty, sprite renderers get no default material.
struct SpriteRendererSlots
{
    // The built-in material of that file name ("Sprites-Default.mat").
    Qorta::Material* (*FindBuiltinMaterial)(const char* fileName);
};

constexpr int kSpriteBatchMaxIndices = 2048;
// 16-bit indices number this many vertices of one batch.
constexpr int kSpriteBatchMaxVertices = 65536;

class SpriteRenderer : public Renderer
{
public:
    enum : ClassID
    {
        kClassID = kClassSpriteRenderer
    };

    SpriteRenderer(MemoryLabel label, int creationMode);

    int DynamicClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "SpriteRenderer"; }
    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();
    static Object* Produce(MemoryLabel label, int creationMode);
    static void LoadDefaultMaterial();
    static Qorta::Material* GetDefaultMaterial();

    QORTA_DECLARE_OBJECT_SERIALIZE(SpriteRenderer)

    void AwakeAfterLoad(int mode) override;
    void ResetFromSiblings() override;
    void RefreshTransformInfo() override;
    void RefreshLocalBounds() override;
    void RenderSubset(int subsetIndex, uint32_t channels) override;
    void RenderSubsetWithChannels(int subsetIndex, const ChannelAssigns& channels) override;

    PPtr<Sprite> GetSprite() const { return m_Sprite; }
    void SetSprite_INTERNAL(PPtr<Sprite> sprite);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color) { m_Color = color; }
    void RefreshPropertyBlock();

    // Both 0 unless the sprite resolves and holds indices.
    void GetGeometryCounts(int& indexCount, int& vertexCount) const;
    void GetGeometryData(const void*& vertices, const uint16_t*& indices) const;
    // The tint as drawn: linear when the project renders in linear space.
    uint32_t SpriteVertexColor() const;

    static void RenderMultiple(const BatchEntry* nodes, size_t count, const ChannelAssigns& channels);
    static void DrawBatch(const BatchEntry* nodes, size_t count, int indexTotal, int vertexTotal,
                          const ChannelAssigns& channels);

private:
    PPtr<Sprite> m_Sprite;
    ColorRGBAf m_Color{1.0f, 1.0f, 1.0f, 1.0f};
};

// The vertex channels a sprite is written with for a pass reading mask.
uint32_t SpriteChannelMask(uint32_t passChannelMask);
// "_MainTex" and "_MainTex_TexelSize" of the texture (none: 0 and zeros).
void SetSpriteTextureProperties(MaterialPropertyBlock& block, Texture* texture);
// sRGB to linear of one channel, as sprite tints are converted.
float SpriteGammaToLinear(float value);

// Animation clips swap the sprite through this binding ("m_Sprite", object
// references only).
class SpriteRendererAnimationBinding : public IAnimationBinding
{
public:
    float ReadFloat(const CurveTarget&) const override { return 0.0f; }
    void WriteFloat(const CurveTarget&, float) const override {}
    void WriteReference(const CurveTarget& target, int instanceID) const override;
    int ReadReference(const CurveTarget& target) const override;
    bool ParseAttribute(const char* propertyName, bool isObjectReference, GenericBinding& binding) const override;
    int Resolve(Object& targetObject, const GenericBinding& binding, CurveTarget& target) const override;
    std::string PropertyPathToAttribute(Object&, const char*) const override { return {}; }
    std::string AttributeToPropertyPath(const CurveTarget&) const override { return {}; }
};

void RegisterClass_SpriteRenderer();

template<class TransferFunction>
void SpriteRenderer::Transfer(TransferFunction& transfer)
{
    Renderer::Transfer(transfer);
    transfer.Transfer(m_Sprite, "m_Sprite");
    transfer.Transfer(m_Color, "m_Color");
    transfer.AlignTo4();
}
