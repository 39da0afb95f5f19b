// DetailDatabase: the prototypes' mesh arrays and the one atlas that every
// prototype texture is packed into, so that one material per render mode
// draws all the details of a terrain.
#include "runtime/terrain/DetailDatabase.h"

#include "runtime/core/log/Log.h"
#include "runtime/gfx/FastPropertyName.h"
#include "runtime/gfx/TextureFormat.h"
#include "runtime/gfx/TextureSettings.h"
#include "runtime/gfx/image/TextureAtlas.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/mesh/MeshFilter.h"
#include "runtime/mesh/VertexData.h"
#include "runtime/render/Renderer.h"
#include "runtime/scene/object/ClassID.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/shaders/Material.h"
#include "runtime/terrain/TerrainData.h"

#include <cstring>
#include <vector>

namespace
{
const int kDetailAtlasMaxSize = 2048;

// The grass quad: width 1, height 1, standing on y = 0; its foot is darker
// and transparent in alpha so that the shader can fade and shade it.
const Vector3f kGrassQuadVertices[4] = { { -0.5f, 0, 0 }, { -0.5f, 1, 0 }, { 0.5f, 1, 0 }, { 0.5f, 0, 0 } };
const Vector2f kGrassQuadUVs[4] = { { 0, 0 }, { 0, 1 }, { 1, 1 }, { 1, 0 } };
const ColorRGBA32 kGrassQuadColors[4] = { { 160, 160, 160, 0 }, { 255, 255, 255, 255 }, { 255, 255, 255, 255 },
                                          { 160, 160, 160, 0 } };
const uint16_t kGrassQuadTriangles[6] = { 0, 1, 2, 2, 3, 0 };

Texture2D* DetailTexture2D(Object* object)
{
    return object != nullptr && object->IsDerivedFrom(kClassTexture2D) ? static_cast<Texture2D*>(object) : nullptr;
}

void ClearPrototypeMesh(DetailPrototypeMeshData& data)
{
    // The normals stay: a grass quad sets none of its own either.
    data.vertices.clear();
    data.uvs.clear();
    data.colors.clear();
    data.triangles.clear();
}

// Fills the arrays from the prefab's one-material mesh; the texture the
// material draws with, or null (also when the prefab yields nothing).
bool ExtractFromPrefab(Qorta::GameObject& prefab, DetailPrototypeMeshData& data, Texture2D*& texture)
{
    auto* renderer = static_cast<Renderer*>(prefab.FindComponentDerivedFrom(kClassRenderer));
    if (renderer == nullptr || renderer->GetMaterialArray().size() != 1)
        return false;
    Qorta::Material* material = renderer->GetMaterialSlot(0).Resolve();
    if (material == nullptr)
        return false;
    auto* filter = static_cast<MeshFilter*>(prefab.FindComponentDerivedFrom(kClassMeshFilter));
    if (filter == nullptr)
        return false;
    Mesh* mesh = filter->GetSharedMeshPPtr().Resolve();
    if (mesh == nullptr)
        return false;
    const uint32_t channels = mesh->GetAvailableChannels();
    if ((channels & kVertexMaskPosition) == 0 || mesh->GetVertexCount() == 0)
        return false;
    mesh->GetVertexPositions(data.vertices);
    const size_t count = data.vertices.size();
    if ((channels & kVertexMaskColor) != 0)
    {
        std::vector<ColorBytes> colors;
        mesh->GetColors32(colors);
        data.colors.resize(count);
        for (size_t v = 0; v < count && v < colors.size(); ++v)
            data.colors[v] = ColorRGBA32(colors[v].r, colors[v].g, colors[v].b, colors[v].a);
    }
    else
        data.colors.assign(count, ColorRGBA32(255, 255, 255, 255));
    if ((channels & kVertexMaskNormal) != 0)
    {
        mesh->GetNormals(data.normals);
        data.normals.resize(count, Vector3f(0, 1, 0));
    }
    else
        data.normals.assign(count, Vector3f(0, 1, 0));
    if ((channels & kVertexMaskUV) == 0)
        return false;
    mesh->GetUV(0, data.uvs);
    data.uvs.resize(count, Vector2f(0, 0));
    std::vector<uint32_t> triangles;
    mesh->GetTriangles(triangles);
    if (triangles.empty())
        return false;
    data.triangles.resize(triangles.size());
    for (size_t t = 0; t < triangles.size(); ++t)
        data.triangles[t] = (uint16_t)triangles[t];
    texture = DetailTexture2D(material->GetTexture(FastPropertyName("_MainTex")));
    return true;
}

void RemapToAtlas(DetailPrototypeMeshData& data, const Rectf& rect)
{
    if (data.vertices.empty())
        return;
    for (Vector2f& uv : data.uvs)
        uv = Vector2f(rect.x + rect.width * uv.x, rect.y + rect.height * uv.y);
}
} // namespace

void CopyAtlasColorSpace(Texture2D& texture, Texture2D* const* textures, int count)
{
    int colorSpace = 0;
    for (int i = 0; i < count; ++i)
        if (textures[i] != nullptr && textures[i]->GetColorSpace() != 0)
            colorSpace = 1;
    texture.StoreColorSpace(colorSpace);
}

Texture2D* DetailDatabase::LiveAtlas()
{
    if (m_AtlasTexture != nullptr && m_AtlasID != 0 && InstanceIDToObjectAnyThread(m_AtlasID) != m_AtlasTexture)
    {
        m_AtlasTexture = nullptr;
        m_AtlasID = 0;
    }
    return m_AtlasTexture;
}

void DetailDatabase::ExtractPrototypeMeshes(Texture2D** out)
{
    for (size_t i = 0; i < m_DetailPrototypes.size(); ++i)
    {
        DetailPrototype& prototype = m_DetailPrototypes[i];
        DetailPrototypeMeshData& data = prototype.meshData;
        out[i] = nullptr;
        if (prototype.usePrototypeMesh != 0)
        {
            Qorta::GameObject* prefab = prototype.prototype.Resolve();
            Texture2D* texture = nullptr;
            if (prefab != nullptr && ExtractFromPrefab(*prefab, data, texture))
                out[i] = texture;
            else
                ClearPrototypeMesh(data);
            continue;
        }
        Texture2D* texture = prototype.prototypeTexture.Resolve();
        if (texture == nullptr)
        {
            ClearPrototypeMesh(data);
            continue;
        }
        data.vertices.assign(kGrassQuadVertices, kGrassQuadVertices + 4);
        data.uvs.assign(kGrassQuadUVs, kGrassQuadUVs + 4);
        data.colors.assign(kGrassQuadColors, kGrassQuadColors + 4);
        data.triangles.assign(kGrassQuadTriangles, kGrassQuadTriangles + 6);
        out[i] = texture;
    }
}

void DetailDatabase::RefreshPrototypes()
{
    const size_t count = m_DetailPrototypes.size();
    std::vector<Texture2D*> textures(count, nullptr);
    ExtractPrototypeMeshes(textures.data());

    Texture2D* atlas = LiveAtlas();
    if (atlas != nullptr && m_AtlasID == 0)
    {
        // Packed on the loading thread: register it here, where device calls
        // are allowed, and map the uvs with the rectangles packed there.
        Object::RegisterNewObject(atlas);
        m_AtlasID = atlas->GetInstanceID();
        atlas->ApplyHideFlags(kTerrainOwnedHideFlags);
        atlas->SetWrapMode(TextureSettings::kWrapClamp);
        for (size_t i = 0; i < count && i < m_AtlasRects.size(); ++i)
            RemapToAtlas(m_DetailPrototypes[i].meshData, m_AtlasRects[i]);
        atlas->AwakeAfterLoad(0);
        m_PrototypesDirty = false;
        return;
    }
    if (atlas == nullptr)
    {
        atlas = NewTexture2D(kMemTexture, kCreateObjectDefault);
        atlas->ResetToDefaults();
        atlas->ApplyHideFlags(kTerrainOwnedHideFlags);
        atlas->ResetFormatAndSize(2, 2, kTexFormatARGB32, kTexture2DMipMaps, 1, 0);
        atlas->SetWrapMode(TextureSettings::kWrapClamp);
        m_AtlasTexture = atlas;
        m_AtlasID = atlas->GetInstanceID();
    }
    CopyAtlasColorSpace(*atlas, textures.data(), (int)count);
    std::vector<AtlasTexture*> inputs(textures.begin(), textures.end());
    std::vector<Rectf> rects(count, Rectf(0, 0, 0, 0));
    // A failed pack leaves the uvs in the prototype's own space: the details
    // then draw with the whole atlas rather than with a random part of it.
    if (PackTextures(*atlas, kDetailAtlasMaxSize, (int)count, inputs.data(), rects.data(), 0, true, false))
    {
        m_AtlasRects = rects;
        for (size_t i = 0; i < count; ++i)
            RemapToAtlas(m_DetailPrototypes[i].meshData, rects[i]);
    }
    m_PrototypesDirty = false;
}

bool DetailDatabase::SetDetailPrototypes(const std::vector<DetailPrototype>& prototypes)
{
    m_DetailPrototypes = prototypes;
    RefreshPrototypes();
    return Notify(kTerrainFlushAllRenderers);
}

void DetailDatabase::RemoveDetailPrototype(int)
{
    LogString(kLogModeError, "only implemented in editor");
}

void DetailDatabase::SetupPreloadedAtlas()
{
    const size_t count = m_PreloadTextureAtlasData.size();
    if (count == 0)
        return;
    std::vector<Texture2D*> textures(count, nullptr);
    for (size_t i = 0; i < count; ++i)
    {
        const int id = m_PreloadTextureAtlasData[i].GetInstanceID();
        textures[i] = DetailTexture2D(id != 0 ? InstanceIDToObjectAnyThread(id) : nullptr);
        if (textures[i] == nullptr)
            return;
    }
    if (m_AtlasTexture != nullptr)
        return; // an atlas from an earlier refresh is still in use
    // Not registered and not uploaded: no device call happens off the main
    // thread; the first refresh registers and uploads it.
    Texture2D* atlas = static_cast<Texture2D*>(ProduceObject<Texture2D>(kMemTexture, kCreateObjectFromNonMainThread));
    atlas->ResetToDefaults();
    atlas->AwakeOnLoadingThread();
    m_AtlasRects.assign(count, Rectf(0, 0, 0, 0));
    CopyAtlasColorSpace(*atlas, textures.data(), (int)count);
    std::vector<AtlasTexture*> inputs(textures.begin(), textures.end());
    // Without rectangles the main-thread refresh keeps the prototypes' uvs.
    if (!PackTextures(*atlas, kDetailAtlasMaxSize, (int)count, inputs.data(), m_AtlasRects.data(), 0, false, false))
        m_AtlasRects.clear();
    m_AtlasTexture = atlas;
    m_AtlasID = 0;
}
