// SplatMaterials: the materials a terrain is drawn with. Near patches draw
// once per pass of four splats (the first pass opaque, later passes added on
// top, each blending its splats by one alphamap), far patches once with the
// baked base map. The materials are made on demand from the terrain's
// template material (or the built-in terrain shaders) and refreshed from the
// splat database every time they are asked for, so painting shows at once.
#pragma once
#include "runtime/scene/transfer/PPtr.h"

class Shader;
class TerrainData;
namespace Qorta
{
class Material;
}

class SplatMaterials
{
public:
    // 32 passes of 4: the 128 splats the database keeps.
    static constexpr int kMaxPasses = 32;

    explicit SplatMaterials(PPtr<TerrainData> terrain);
    ~SplatMaterials();
    SplatMaterials(const SplatMaterials&) = delete;
    SplatMaterials& operator=(const SplatMaterials&) = delete;

    // The pass materials, passCount of them in use (at least 1 when shaders
    // exist); a slot whose material could not be made is null.
    Qorta::Material* const* GetSplatMaterials(Qorta::Material* templateMaterial, int& passCount);
    Qorta::Material* GetSplatBaseMaterial(Qorta::Material* templateMaterial);
    void LoadSplatShaders(Qorta::Material* templateMaterial);
    // Splat splatIndex into the material's channel 0..3 ("_Splat" + channel,
    // "_Normal" + channel); an index past the splats clears the channel.
    void SetupSplat(Qorta::Material& material, int channel, int splatIndex, bool withNormals);
    // Forgets the shaders and the template, destroys every material made.
    void Cleanup();

private:
    TerrainData* ResolveTerrain() const;

    PPtr<TerrainData> m_Terrain;
    // Held by reference: a shader unloaded under the terrain resolves to
    // null and is looked up again.
    PPtr<Shader> m_BaseMapShader;
    PPtr<Shader> m_FirstPassShader;
    PPtr<Shader> m_AddPassShader;
    // Owned, held by instance ID: a clean-up that destroys every object may
    // take them first.
    PPtr<Qorta::Material> m_PassMaterials[kMaxPasses];
    PPtr<Qorta::Material> m_BaseMapMaterial;
    PPtr<Qorta::Material> m_Template;
    Qorta::Material* m_Resolved[kMaxPasses] = {};
    bool m_ReportedMissingShaders = false;
};
