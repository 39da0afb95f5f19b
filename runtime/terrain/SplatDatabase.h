// SplatDatabase: the ground textures painted on a terrain (splats), the
// alphamap textures that hold each splat's weight per terrain point, four
// splats per texture in r, g, b, a, and the base map baked in software from
// both for distant terrain.
#pragma once

#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/core/math/Vector2f.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/scene/transfer/TransferPasses.h"
#include "runtime/transfer/MathTransfer.h"

#include <cstdint>
#include <vector>

class TerrainData;
class Object;

struct SplatPrototype
{
    PPtr<Texture2D> texture;
    PPtr<Texture2D> normalMap;
    Vector2f tileSize = Vector2f(15.0f, 15.0f);
    Vector2f tileOffset = Vector2f(0.0f, 0.0f);

    static const char* GetTypeString() { return "SplatPrototype"; }
    static constexpr size_t kMinStoredSize = 32;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(texture, "texture");
        transfer.Transfer(normalMap, "normalMap");
        transfer.Transfer(tileSize, "tileSize");
        transfer.Transfer(tileOffset, "tileOffset");
    }
};

// Every pixel of the top level becomes the colour, then the mips are
// regenerated and the texture uploaded.
void FillTextureWithColor(Texture2D* texture, const ColorRGBAf& color);
// The object when it is a Texture2D (or derived), else null.
Texture2D* CastToTexture2D(Object* object);

class SplatDatabase
{
public:
    static constexpr int kMinResolution = 16;
    static constexpr int kMaxResolution = 2048;
    static constexpr int kMaxSplats = 128;

    explicit SplatDatabase(TerrainData* owner = nullptr);
    ~SplatDatabase();
    SplatDatabase(const SplatDatabase&) = delete;
    SplatDatabase& operator=(const SplatDatabase&) = delete;

    static const char* GetTypeString() { return "SplatDatabase"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void AwakeAfterLoad(int mode);
    const std::vector<SplatPrototype>& GetSplatPrototypes() const { return m_Splats; }
    void SetSplatPrototypes(const std::vector<SplatPrototype>& splats);
    int GetAlphamapCount() const { return (int)m_AlphaTextures.size(); }
    Texture2D* GetAlphamapTexture(int index) const;
    const std::vector<PPtr<Texture2D>>& GetAlphaTextures() const { return m_AlphaTextures; }
    int GetAlphamapResolution() const { return m_AlphamapResolution; }
    int GetBaseMapResolution() const { return m_BaseMapResolution; }
    void SetAlphamapResolution(int resolution);
    void SetBaseMapResolution(int resolution);

    // Floats of height rows of width pixels of one value per splat, splat
    // fastest. The rectangle must lie inside the alphamaps (callers check).
    void GetAlphamaps(int x, int y, int width, int height, float* out) const;
    void SetAlphamaps(int x, int y, int width, int height, const float* in);
    // Every weight as one byte per alphamap pixel and splat (splat fastest).
    void ReadAlphamapBytes(std::vector<uint8_t>& out);
    Texture2D* AllocateAlphamap(const ColorRGBAf& color);

    void RecalculateBasemap(bool upload);
    bool RecalculateBasemapIfDirty();
    void UploadBasemap();
    Texture2D* GetBasemap() { return LiveBasemap(); }
    bool IsBasemapDirty() const { return m_BaseMapDirty; }
    void SetBasemapDirty(bool dirty) { m_BaseMapDirty = dirty; }

private:
    // Resolutions from a file outside the range are brought into it.
    void RepairAfterRead();
    int AlphamapsNeeded() const { return ((int)m_Splats.size() + 3) / 4; }
    // The base map unless something destroyed it after it was registered
    // (every object goes at shut-down, in no particular order).
    Texture2D* LiveBasemap();

    std::vector<SplatPrototype> m_Splats;
    std::vector<PPtr<Texture2D>> m_AlphaTextures;
    Texture2D* m_BaseMap = nullptr;
    int m_BaseMapID = 0; // 0 until registered on the main thread
    TerrainData* m_Owner;
    int m_AlphamapResolution = 512;
    int m_BaseMapResolution = 512;
    bool m_BaseMapDirty = true;
};

template<class TransferFunction>
void SplatDatabase::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Splats, "m_Splats");
    transfer.Transfer(m_AlphaTextures, "m_AlphaTextures");
    transfer.Transfer(m_AlphamapResolution, "m_AlphamapResolution");
    transfer.Transfer(m_BaseMapResolution, "m_BaseMapResolution");
    if constexpr (TransferFunction::kIsReading)
        RepairAfterRead();
}
