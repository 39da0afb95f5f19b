// The terrain's splat and base-map materials.
#include "runtime/terrain/SplatMaterials.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/math/Vector2f.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/gfx/FastPropertyName.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "runtime/terrain/Heightmap.h"
#include "runtime/terrain/SplatDatabase.h"
#include "runtime/terrain/TerrainData.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// Turns a terrain's splats into materials, refreshed at each request. Both getters first run
// LoadSplatShaders, which settles the three shaders from the template or the built-in ones and
// drops the old materials when the template changes. GetSplatMaterials then walks the splats four
// to a pass, creating materials where none survive and handing each splat to SetupSplat, while
// GetSplatBaseMaterial fills one material with the baked base map. Terrain, shaders and materials
// are held as references and resolved anew on each call, since any of them may have been destroyed
// in between.
const char kFirstPassShaderName[] = "Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass";
const char kAddPassShaderName[] = "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass";
const char kDiffuseShaderName[] = "Diffuse";

// Gives null both for an unknown name and while no script mapper exists, so callers treat the two
// alike.
Shader* FindShader(const char* name)
{
    ScriptMapper* mapper = ScriptMapperInstance();
    return mapper != nullptr ? mapper->FindShaderByName(name) : nullptr;
}

// Names are looked up at each use, not kept: the name table is emptied
// when the shaders shut down.
FastPropertyName SplatName(int channel)
{
    static const char* const names[4] = {"_Splat0", "_Splat1", "_Splat2", "_Splat3"};
    // The mask keeps the index inside the table: channel 5 would read entry 1.
    return FastPropertyName(names[channel & 3]);
}

FastPropertyName NormalName(int channel)
{
    static const char* const names[4] = {"_Normal0", "_Normal1", "_Normal2", "_Normal3"};
    return FastPropertyName(names[channel & 3]);
}

// The template's properties and keywords, without its shader.
void CopyFromTemplate(Qorta::Material& material, const Qorta::Material& templateMaterial)
{
    material.CopyPropertiesFrom(templateMaterial);
    material.SetShaderKeywords(templateMaterial.GetShaderKeywords());
}

// A tile that is not a positive size (zero, negative, NaN, infinite) would
// give an infinite or NaN texture scale: such a splat covers the terrain once.
bool UsableTile(float size) { return std::isfinite(size) && size > 0.0f; }
} // namespace

SplatMaterials::SplatMaterials(PPtr<TerrainData> terrain) : m_Terrain(terrain) {}

SplatMaterials::~SplatMaterials() { Cleanup(); }

TerrainData* SplatMaterials::ResolveTerrain() const { return m_Terrain.Resolve(); }

// Runs from the destructor and whenever the template changes. The resolved pointers are cleared
// along with the materials they point to, so none is left dangling. The missing-shader report flag
// stays set, so the error is not logged again.
void SplatMaterials::Cleanup()
{
    m_BaseMapShader = PPtr<Shader>();
    m_FirstPassShader = PPtr<Shader>();
    m_AddPassShader = PPtr<Shader>();
    for (int i = 0; i < kMaxPasses; ++i)
    {
        DestroyOwned(m_PassMaterials[i]);
        m_Resolved[i] = nullptr;
    }
    DestroyOwned(m_BaseMapMaterial);
    m_Template = PPtr<Qorta::Material>();
}

void SplatMaterials::LoadSplatShaders(Qorta::Material* templateMaterial)
{
    const PPtr<Qorta::Material> given(templateMaterial);
    // The base map shader stands for all three here: while it is alive and the template is the
    // same, nothing is looked up again.
    if (given == m_Template && m_BaseMapShader.Resolve() != nullptr)
        return;
    // Existing materials were made with the old template's shaders, so they must go before the new
    // ones are chosen. With the same template and only a lost shader, the materials are kept.
    if (given != m_Template)
    {
        Cleanup();
        m_Template = given;
    }
    Shader* firstPass = m_FirstPassShader.Resolve();
    Shader* addPass = m_AddPassShader.Resolve();
    Shader* baseMap = m_BaseMapShader.Resolve();
    // A template decides all three shaders, replacing whatever was resolved above. A dependency
    // its shader does not name becomes null and is filled in below.
    if (templateMaterial != nullptr)
    {
        firstPass = templateMaterial->GetShaderOrError();
        addPass = firstPass != nullptr ? firstPass->GetDependency("AddPassShader") : nullptr;
        baseMap = firstPass != nullptr ? firstPass->GetDependency("BaseMapShader") : nullptr;
    }
    if (firstPass == nullptr)
    {
        // The built-in first pass names its own add pass and base map.
        firstPass = FindShader(kFirstPassShaderName);
        if (firstPass != nullptr && addPass == nullptr)
            addPass = firstPass->GetDependency("AddPassShader");
        if (firstPass != nullptr && baseMap == nullptr)
            baseMap = firstPass->GetDependency("BaseMapShader");
    }
    if (addPass == nullptr)
        addPass = FindShader(kAddPassShaderName);
    // A missing base map shader is not reported as an error; the plain diffuse shader takes its
    // place.
    if (baseMap == nullptr)
        baseMap = FindShader(kDiffuseShaderName);
    if (firstPass == nullptr || addPass == nullptr)
    {
        if (!m_ReportedMissingShaders)
            LogString(kLogModeError, "Unable to find shaders used for the terrain engine. Please include "
                                     "Nature/Terrain/Diffuse shader in Graphics settings.");
        // Set after the first failure so that the message appears once per object, although the
        // lookup may fail again on later calls.
        m_ReportedMissingShaders = true;
        if (firstPass == nullptr)
            firstPass = FindShader(kDiffuseShaderName);
        if (addPass == nullptr)
            addPass = FindShader(kDiffuseShaderName);
    }
    m_FirstPassShader = PPtr<Shader>(firstPass);
    m_AddPassShader = PPtr<Shader>(addPass);
    m_BaseMapShader = PPtr<Shader>(baseMap);
}

Qorta::Material* SplatMaterials::GetSplatBaseMaterial(Qorta::Material* templateMaterial)
{
    LoadSplatShaders(templateMaterial);
    TerrainData* terrain = ResolveTerrain();
    Texture2D* baseMap = terrain != nullptr ? terrain->GetSplatDatabase().GetBasemap() : nullptr;
    const FastPropertyName kMainTex("_MainTex");
    Qorta::Material* material = m_BaseMapMaterial.Resolve();
    // A material whose base map was destroyed is made anew; while there is no
    // base map at all, or the shader takes none, a new one would be no better.
    if (material == nullptr ||
        (baseMap != nullptr && material->HasProperty(kMainTex) && material->GetTexture(kMainTex) == nullptr))
    {
        DestroyOwned(m_BaseMapMaterial);
        material = Qorta::Material::CreateWithShader(m_BaseMapShader.Resolve(), kTerrainOwnedHideFlags);
        material->SetTexture(kMainTex, baseMap);
        m_BaseMapMaterial = PPtr<Qorta::Material>(material);
    }
    if (templateMaterial != nullptr)
    {
        CopyFromTemplate(*material, *templateMaterial);
        // Must follow the copy, which brings in the template's own properties and could replace
        // the baked map with the template's main texture.
        material->SetTexture(kMainTex, baseMap);
    }
    return material;
}

// The returned array is a member that the next call overwrites, so callers should not keep it.
// With 5 splats, indices 0 to 3 fill pass 0 and index 4 goes to channel 0 of pass 1, giving a
// passCount of 2.
Qorta::Material* const* SplatMaterials::GetSplatMaterials(Qorta::Material* templateMaterial, int& passCount)
{
    LoadSplatShaders(templateMaterial);
    TerrainData* terrain = ResolveTerrain();
    SplatDatabase* splats = terrain != nullptr ? &terrain->GetSplatDatabase() : nullptr;
    const int splatCount = splats != nullptr ? (int)splats->GetSplatPrototypes().size() : 0;
    // At least one step is taken even without splats, so the first pass material is still set up,
    // with its first channel and control texture cleared. The upper bound keeps pass below
    // kMaxPasses.
    const int visited = std::max(1, std::min(splatCount, kMaxPasses * 4));
    const FastPropertyName kMainTex("_MainTex");
    const FastPropertyName kControl("_Control");
    static const EngineString kSplatCountTag("SplatCount");
    static const EngineString kFourSplats("4");

    for (int i = 0; i < kMaxPasses; ++i)
        m_Resolved[i] = nullptr;
    int lastPass = 0;
    Qorta::Material* material = nullptr;
    for (int i = 0; i < visited; ++i)
    {
        const int pass = i / 4;
        // True at 0, 4, 8 and so on: the first splat of each pass prepares that pass's material.
        if (i == 0 || pass != (i - 1) / 4)
        {
            lastPass = pass;
            material = m_PassMaterials[pass].Resolve();
            if (material == nullptr)
            {
                // A surviving material keeps its shader and queue; both are chosen only on
                // creation. The offset is added to the shader's own queue, so pass 2 lands two
                // places after it.
                material = Qorta::Material::CreateWithShader(
                    pass == 0 ? m_FirstPassShader.Resolve() : m_AddPassShader.Resolve(), kTerrainOwnedHideFlags);
                // Later passes draw after earlier ones.
                material->SetCustomRenderQueue(material->GetRenderQueue() + pass);
                m_PassMaterials[pass] = PPtr<Qorta::Material>(material);
            }
            m_Resolved[pass] = material;
            if (templateMaterial != nullptr)
                CopyFromTemplate(*material, *templateMaterial);
            if (material->HasProperty(kMainTex))
                material->SetTexture(kMainTex, splats != nullptr ? splats->GetBasemap() : nullptr);
            // A shader not tagged for four splats cannot take the rest of the layout, so the walk
            // ends here. lastPass is already set, so this material still counts and is returned,
            // without control or splat textures from this call.
            if (material->GetTag(kSplatCountTag, false, EngineString()) != kFourSplats)
                break;
        }
        // One alphamap holds the weights of four splats, so the alphamap index equals the pass
        // index.
        material->SetTexture(kControl,
                             splatCount > 0 && splats != nullptr ? splats->GetAlphamapTexture(pass) : nullptr);
        SetupSplat(*material, i - 4 * pass, i, true);
    }
    passCount = lastPass + 1;
    return m_Resolved;
}

// The channel's properties are written only if the shader has them. When withNormals is false, a
// valid splat leaves the normal map as it was, whereas an index outside the list clears it either
// way.
void SplatMaterials::SetupSplat(Qorta::Material& material, int channel, int splatIndex, bool withNormals)
{
    const FastPropertyName splatName = SplatName(channel);
    const FastPropertyName normalName = NormalName(channel);
    const bool hasSplat = material.HasProperty(splatName);
    const bool hasNormal = withNormals && material.HasProperty(normalName);
    TerrainData* terrain = ResolveTerrain();
    const std::vector<SplatPrototype>* splats =
        terrain != nullptr ? &terrain->GetSplatDatabase().GetSplatPrototypes() : nullptr;
    if (splats != nullptr && splatIndex >= 0 && splatIndex < (int)splats->size())
    {
        const SplatPrototype& splat = (*splats)[splatIndex];
        const Vector3f size = terrain->GetHeightmap().GetSize();
        Vector2f scale(1.0f, 1.0f);
        Vector2f offset(0.0f, 0.0f);
        if (UsableTile(splat.tileSize.x))
        {
            // The scale is the number of repeats across the terrain: a width of 600 with tiles of
            // 15 gives 40. The offset is likewise counted in tiles, so 30 units become 2.
            scale.x = size.x / splat.tileSize.x;
            offset.x = std::isfinite(splat.tileOffset.x) ? splat.tileOffset.x / splat.tileSize.x : 0.0f;
        }
        if (UsableTile(splat.tileSize.y))
        {
            // The tile's y runs along the terrain's z axis; the terrain's own y is its height.
            scale.y = size.z / splat.tileSize.y;
            offset.y = std::isfinite(splat.tileOffset.y) ? splat.tileOffset.y / splat.tileSize.y : 0.0f;
        }
        if (hasSplat)
        {
            material.SetTexture(splatName, splat.texture.Resolve());
            material.SetTextureScale(splatName, scale);
            material.SetTextureOffset(splatName, offset);
        }
        if (hasNormal)
            material.SetTexture(normalName, splat.normalMap.Resolve());
        return;
    }
    if (hasSplat)
        material.SetTexture(splatName, nullptr);
    if (material.HasProperty(normalName))
        material.SetTexture(normalName, nullptr);
}
