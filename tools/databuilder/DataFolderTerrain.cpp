// The demo terrain's assets, made in code: the height map, splats and
// alphamap, the grass layer and the tree prefab the data builder stores with
// the terrain scene.
#include "tools/databuilder/DataFolderTerrain.h"

#include "runtime/core/math/Vector2f.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/mesh/MeshFilter.h"
#include "runtime/mesh/MeshRenderer.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/object/Object.h"
#include "runtime/scene/transfer/PPtr.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/Shader.h"
#include "runtime/terrain/DetailDatabase.h"
#include "runtime/terrain/SplatDatabase.h"
#include "runtime/terrain/TerrainData.h"
#include "runtime/terrain/TreeDatabase.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace
{

// Clamping first keeps the result within 0 to 255, so the cast cannot wrap. The value is rounded,
// not truncated: 0.5 gives 127.5, which becomes 128.
uint8_t TerrainAssetByte(float value) { return (uint8_t)std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f); }

// Builds a square RGBA32 texture by calling texel once for each pixel of the top mip level.
// Returns null, without calling texel, if the texture object can't be created.
Texture2D* NewTerrainTexture(const char* name, int side, const std::function<ColorRGBA32(int, int)>& texel)
{
    Texture2D* texture = NewTexture2D(kMemTexture, kCreateObjectDefault);
    if (texture == nullptr)
        return nullptr;
    texture->ResetToDefaults();
    texture->SetObjectName(name);
    texture->ResetFormatAndSize(side, side, kTexFormatRGBA32, kTexture2DMipMaps, 1, 0);
    std::vector<ColorRGBA32> texels;
    // Rows are the outer loop, so texel (x, y) lands at index y * side + x.
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            texels.push_back(texel(x, y));
    texture->SetPixels32(0, texels.data(), (int)texels.size());
    // Must follow SetPixels32, since the smaller mips are derived from the level 0 pixels just
    // written.
    texture->RegenerateMipsAndSend();
    return texture;
}

// The alpha comes from the parameter alone; any alpha in c is ignored. With the default, the
// result is opaque (255).
ColorRGBA32 TerrainAssetBytes(const ColorRGBAf& c, float alpha = 1.0f)
{
    return ColorRGBA32(TerrainAssetByte(c.r), TerrainAssetByte(c.g), TerrainAssetByte(c.b), TerrainAssetByte(alpha));
}

// A square trunk (sub-mesh 1) under a cone of 12 sides (sub-mesh 0), each
// face with its own flat normal; the tree shader draws both faces.
Mesh* NewDemoTreeMesh()
{
    using T = DataFolderTerrain;
    std::vector<Vector3f> positions, normals;
    std::vector<Vector2f> uv;
    std::vector<uint32_t> cone, trunk;
    // Appends one triangle with three vertices of its own. Nothing is shared between faces, which
    // is what keeps the shading flat. Positions, normals and uv grow together, so one index is
    // valid in all three. The finished mesh has 72 cone vertices (12 sides, 2 faces each) and 24
    // trunk vertices.
    auto face = [&](std::vector<uint32_t>& indices, const Vector3f& a, const Vector3f& b, const Vector3f& c) {
        // The normal's direction depends on the order of a, b and c; swapping any two turns the
        // face round.
        const Vector3f n = Normalize(Cross(b - a, c - a));
        const uint32_t first = (uint32_t)positions.size();
        for (const Vector3f& p : {a, b, c})
        {
            positions.push_back(p);
            normals.push_back(n);
            // Every vertex has the same uv, so a texture would add no pattern across the tree.
            uv.push_back(Vector2f(0.5f, 0.5f));
        }
        indices.insert(indices.end(), {first, first + 1, first + 2});
    };
    const int sides = 12;
    const Vector3f top(0.0f, T::kTreeHeight, 0.0f), centre(0.0f, T::kTrunkHeight, 0.0f);
    for (int i = 0; i < sides; ++i)
    {
        // Side i spans the angles a0 to a1. Side 3, for example, runs from about 1.571 to 2.094
        // radians, and side 11 ends at a full turn, closing the ring.
        const float a0 = 6.2831853f * float(i) / float(sides), a1 = 6.2831853f * float(i + 1) / float(sides);
        const Vector3f p0(T::kConeRadius * std::cos(a0), T::kTrunkHeight, T::kConeRadius * std::sin(a0));
        const Vector3f p1(T::kConeRadius * std::cos(a1), T::kTrunkHeight, T::kConeRadius * std::sin(a1));
        face(cone, p1, p0, top); // outward
        // The reversed order of p0 and p1 makes this normal point straight down, closing the
        // underside of the cone.
        face(cone, p0, p1, centre);
    }
    const float w = T::kTrunkWidth * 0.5f;
    const Vector3f corners[4] = {Vector3f(-w, 0, -w), Vector3f(w, 0, -w), Vector3f(w, 0, w), Vector3f(-w, 0, w)};
    for (int i = 0; i < 4; ++i)
    {
        // The modulo joins corner 3 back to corner 0, giving four walls. The trunk has no end
        // caps; its top meets the base of the cone.
        const Vector3f a = corners[i], b = corners[(i + 1) % 4];
        const Vector3f up(0.0f, T::kTrunkHeight, 0.0f);
        // Two triangles make one wall. For i = 0 both normals point towards -z, away from the
        // trunk's axis.
        face(trunk, a, a + up, b + up);
        face(trunk, a, b + up, b);
    }
    Mesh* mesh = Mesh::CreateForScript();
    mesh->SetObjectName("Demo Tree");
    mesh->SetVertices(positions.data(), (int)positions.size());
    mesh->SetNormals(normals.data(), (int)normals.size());
    mesh->SetUV(0, uv.data(), (int)uv.size());
    // Both sub-meshes must exist before triangles are assigned to them. Their order has to match
    // the prefab's material slots: 0 for the cone, 1 for the trunk.
    mesh->SetSubMeshCount(2, false);
    mesh->SetTrianglesFromScript(cone.data(), (int)cone.size(), 0, kPrimitiveTriangles);
    mesh->SetTrianglesFromScript(trunk.data(), (int)trunk.size(), 1, kPrimitiveTriangles);
    mesh->RecalculateBounds();
    return mesh;
}
} // namespace

// Creates the objects in dependency order and reports them twice: in assets and in the returned
// struct. If a needed class is not registered or the shader is null, it returns the struct as
// constructed and leaves assets untouched.
DataFolderTerrainAssets NewDataFolderTerrainAssets(Shader* treeShader, std::vector<Object*>& assets)
{
    using T = DataFolderTerrain;
    DataFolderTerrainAssets made;
    if (Object::FindClassRecord(kClassTerrainData) == nullptr || Object::FindClassRecord(kClassMeshRenderer) == nullptr ||
        treeShader == nullptr)
        return made;
    // Records an object in both lists. The prefab and the terrain data do not go through here.
    auto keep = [&](Object* object) {
        assets.push_back(object);
        made.stored.push_back(object);
    };

    // The tree prefab comes first: the data's prototypes name it.
    Mesh* treeMesh = NewDemoTreeMesh();
    keep(treeMesh);
    Qorta::Material* treeMaterials[2] = {};
    const ColorRGBAf treeColors[2] = {T::ConeColor(), T::TrunkColor()};
    const char* const treeMaterialNames[2] = {"Demo Tree Cone", "Demo Tree Trunk"};
    for (int i = 0; i < 2; ++i)
    {
        treeMaterials[i] = static_cast<Qorta::Material*>(
            Object::CreateByClassID(Qorta::Material::kClassID, 0, kMemShader, kCreateObjectDefault));
        treeMaterials[i]->SetObjectName(treeMaterialNames[i]);
        treeMaterials[i]->SetShader(treeShader);
        // The colour is keyed by name, so it takes effect only if the shader reads a property
        // called _Color.
        treeMaterials[i]->GetSavedProperties().m_Colors[FastPropertyName("_Color")] = treeColors[i];
        keep(treeMaterials[i]);
    }
    Qorta::GameObject* prefab = NewGameObjectWithComponents("Demo Tree", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    static_cast<MeshFilter*>(prefab->FindComponentExactClass(kClassMeshFilter))->SetSharedMesh(PPtr<Mesh>(treeMesh));
    auto* renderer = static_cast<MeshRenderer*>(prefab->FindComponentExactClass(kClassMeshRenderer));
    renderer->SetMaterialCount(2);
    for (int i = 0; i < 2; ++i)
        renderer->SetMaterialSlot(i, PPtr<Qorta::Material>(treeMaterials[i]));
    // A prototype only: the terrain draws its trees.
    prefab->SetActive(false);
    // The prefab is in neither list; the caller reaches it only through this field.
    made.treePrefab = prefab;

    Texture2D* splats[2] = {};
    for (int k = 0; k < 2; ++k)
    {
        // One colour fills all 16 texels, so tiling shows no seams.
        const ColorRGBA32 solid = TerrainAssetBytes(T::SplatColor(k));
        splats[k] = NewTerrainTexture(k == 0 ? "Demo Splat Valley" : "Demo Splat Hilltop", 4,
                                      [&](int, int) { return solid; });
        keep(splats[k]);
    }
    // Blades of grass: columns of full alpha of varying height, clear between.
    const ColorRGBA32 blade = TerrainAssetBytes(T::GrassColor());
    // Every fourth column is clear. Column 1 is filled for 9 + 5 = 14 rows, column 2 for 12 and
    // column 3 for 10. The tallest is 15, so the row at y = 15 is clear throughout. Clear texels
    // keep the blade colour, so filtering doesn't darken the edges.
    Texture2D* grass = NewTerrainTexture("Demo Grass", 16, [&](int x, int y) {
        const bool inBlade = x % 4 != 0 && y < 9 + (x * 5) % 7;
        return ColorRGBA32(blade.r, blade.g, blade.b, inBlade ? 255 : 0);
    });
    keep(grass);

    TerrainData* data =
        static_cast<TerrainData*>(Object::CreateByClassID(kClassTerrainData, 0, kMemBaseObject, kCreateObjectDefault));
    data->SetObjectName("Demo Terrain Data");
    Heightmap& heightmap = data->GetHeightmap();
    heightmap.SetResolution(T::kResolution);
    heightmap.SetSize(Vector3f(T::kSize, T::kHeight, T::kSize));
    // N samples have N - 1 gaps between them, so the last sample falls on the terrain's far edge.
    // Five samples would give four steps.
    const float step = T::kSize / float(T::kResolution - 1);
    std::vector<float> heights((size_t)T::kResolution * T::kResolution);
    // Heights are stored as fractions of kHeight, with x varying fastest and j running along z.
    for (int j = 0; j < T::kResolution; ++j)
        for (int i = 0; i < T::kResolution; ++i)
            heights[(size_t)j * T::kResolution + i] = T::Height(float(i) * step, float(j) * step) / T::kHeight;
    heightmap.SetHeights(0, 0, T::kResolution, T::kResolution, heights.data(), false);

    SplatDatabase& splatDatabase = data->GetSplatDatabase();
    std::vector<SplatPrototype> splatPrototypes(2);
    for (int k = 0; k < 2; ++k)
    {
        splatPrototypes[(size_t)k].texture = PPtr<Texture2D>(splats[k]);
        splatPrototypes[(size_t)k].tileSize = Vector2f(8.0f, 8.0f);
    }
    splatDatabase.SetSplatPrototypes(splatPrototypes);
    splatDatabase.SetAlphamapResolution(T::kAlphamapResolution);
    // Two weights per texel, interleaved in the order of the splat prototypes: valley, then
    // hilltop. The texel at tx = 3, ty = 0 uses entries 6 and 7.
    std::vector<float> weights((size_t)T::kAlphamapResolution * T::kAlphamapResolution * 2);
    for (int ty = 0; ty < T::kAlphamapResolution; ++ty)
        for (int tx = 0; tx < T::kAlphamapResolution; ++tx)
        {
            // The pair always sums to 1: a w of 0.25 gives 0.75 valley and 0.25 hilltop.
            const float w = T::Weight(tx, ty);
            weights[((size_t)ty * T::kAlphamapResolution + tx) * 2 + 0] = 1.0f - w;
            weights[((size_t)ty * T::kAlphamapResolution + tx) * 2 + 1] = w;
        }
    splatDatabase.SetAlphamaps(0, 0, T::kAlphamapResolution, T::kAlphamapResolution, weights.data());
    // The alphamap textures belong to the splat database and are separate objects, so they must be
    // listed too. They are collected after the weights are set.
    for (int i = 0; i < splatDatabase.GetAlphamapCount(); ++i)
        if (Texture2D* alphamap = splatDatabase.GetAlphamapTexture(i))
            keep(alphamap);

    DetailDatabase& details = data->GetDetailDatabase();
    DetailPrototype grassPrototype;
    grassPrototype.prototypeTexture = PPtr<Texture2D>(grass);
    grassPrototype.minWidth = 0.3f;
    grassPrototype.maxWidth = 0.5f;
    grassPrototype.minHeight = 0.4f;
    grassPrototype.maxHeight = 0.7f;
    grassPrototype.renderMode = kDetailBillboardWaving;
    // Set as stored: the atlas is packed where the scene loads.
    details.GetDetailPrototypes() = {grassPrototype};
    details.SetDetailResolution(T::kDetailResolution, T::kDetailPatchSamples);
    // The upper bounds are exclusive: X0 = 10 and X1 = 14 would cover samples 10 to 13.
    const int grassWide = T::kGrassX1 - T::kGrassX0, grassDeep = T::kGrassZ1 - T::kGrassZ0;
    std::vector<int> grassLayer((size_t)grassWide * grassDeep, T::kGrassPerSample);
    // Layer 0 corresponds to the single grass prototype set above. The rectangle is uniform, with
    // kGrassPerSample in every sample.
    details.SetLayers(T::kGrassX0, T::kGrassZ0, grassWide, grassDeep, 0, grassLayer.data());

    TreeDatabase& trees = data->GetTreeDatabase();
    TreePrototype treePrototype;
    treePrototype.prefab = PPtr<Qorta::GameObject>(prefab);
    trees.GetTreePrototypes() = {treePrototype};
    for (int i = 0; i < T::kTreeCount; ++i)
    {
        TreeInstance tree;
        const Vector3f base = T::TreeBase(i);
        // Tree positions are fractions of the terrain's size. Dividing y by kHeight puts it on the
        // same scale as the height samples.
        tree.position = Vector3f(base.x / T::kSize, base.y / T::kHeight, base.z / T::kSize);
        // Indexes the prototype list, which holds one entry.
        tree.index = 0;
        trees.GetInstances().push_back(tree);
    }
    // The data goes in last, after the listed objects it refers to, and is left out of
    // made.stored; made.data carries it instead.
    assets.push_back(data);
    made.data = data;
    return made;
}
