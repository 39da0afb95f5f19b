// ParticleRenderer: draws the particles of the legacy emitter on its game
// object as view-space quads in the device's dynamic buffer, with an
// optional sprite sheet played over each particle's life.
#pragma once

#include "runtime/particles/legacy/LegacyParticles.h"
#include "runtime/render/Renderer.h"

#include <vector>

enum : ClassID
{
    kClassParticleRenderer = 26
};

class ParticleRenderer : public Renderer
{
public:
    enum : ClassID
    {
        kClassID = kClassParticleRenderer
    };
    ParticleRenderer(MemoryLabel label, int creationMode);
    ~ParticleRenderer() override;

    int DynamicClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "ParticleRenderer"; }
    static void RegisterClass();
    static Object* Produce(MemoryLabel label, int creationMode);

    QORTA_DECLARE_OBJECT_SERIALIZE(ParticleRenderer)

    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void RefreshLocalBounds() override;
    void RefreshTransformInfo() override;
    void RefreshSceneRegistration() override;
    void RenderSubset(int subsetIndex, uint32_t channels) override;

    void RebuildUVTiles();
    void SetUVAnimationXTile(int n);
    void SetUVAnimationYTile(int n);
    void SetUVAnimationCycles(float cycles);
    // Replaces the sheet by n rectangles (none for a negative or oversized n).
    void SetUvTiles(const Rectf* rects, int n);
    const std::vector<Rectf>& GetUvTiles() const { return m_Tiles; }
    int GetXTile() const { return m_XTile; }
    int GetYTile() const { return m_YTile; }

    LegacyQuadSettings settings;

private:
    int m_XTile = 1, m_YTile = 1;
    std::vector<Rectf> m_Tiles;
};

void RegisterClass_ParticleRenderer();

// The stored sprite sheet: columns, rows and cycles over a life.
struct StoredUVAnimationRef
{
    int& xTile;
    int& yTile;
    float& cycles;
    static const char* GetTypeString() { return "UVAnimation"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(xTile, "x Tile", kMetaFlag800);
        transfer.Transfer(yTile, "y Tile", kMetaFlag800);
        transfer.Transfer(cycles, "cycles", kMetaFlag800);
    }
};

template<class TransferFunction>
void ParticleRenderer::Transfer(TransferFunction& transfer)
{
    Renderer::Transfer(transfer);
    if constexpr (TransferFunction::kIsRemapping)
        return;
    transfer.SetVersion(2);
    transfer.Transfer(settings.cameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(settings.renderMode, "m_StretchParticles", kMetaFlag800);
    transfer.Transfer(settings.lengthScale, "m_LengthScale", kMetaFlag800);
    transfer.Transfer(settings.velocityScale, "m_VelocityScale");
    transfer.Transfer(settings.maxParticleSize, "m_MaxParticleSize");
    StoredUVAnimationRef sheet{ m_XTile, m_YTile, settings.cycles };
    transfer.Transfer(sheet, "UV Animation");
}
