// The detail renderer: lazy patch meshes, the window around the camera, and
// the per-mode property blocks of the detail shaders.
#include "runtime/terrain/DetailRenderer.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/math/AABB.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Quaternionf.h"
#include "runtime/gfx/FastPropertyName.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/mesh/MeshIntermediateRenderer.h"
#include "runtime/render/Camera.h"
#include "runtime/render/CullingGeometry.h"
#include "runtime/render/ViewportHelpers.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/time/TimeManager.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/MaterialPropertyBlock.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "runtime/terrain/TerrainData.h"

#include <algorithm>
#include <cmath>

namespace
{
// Indexed by render mode, so the order must follow the mode numbers. Slot 0 is the billboard
// shader, the one Render checks for support.
const char* const kDetailShaderNames[DetailRenderer::kRenderModeCount] = {
    "Hidden/TerrainEngine/Details/BillboardWavingDoublePass",
    "Hidden/TerrainEngine/Details/Vertexlit",
    "Hidden/TerrainEngine/Details/WavingDoublePass",
};
const char* const kDetailFallbackShaderName = "Diffuse";
const float kDetailCutoff = 0.375f;

// A missing mapper gives null just like an unknown name, so the constructor handles both with its
// fallback.
Shader* FindDetailShader(const char* name)
{
    ScriptMapper* mapper = ScriptMapperInstance();
    return mapper != nullptr ? mapper->FindShaderByName(name) : nullptr;
}

float DetailLinearChannel(float value, bool linear) { return linear ? Qorta::GammaToLinearSpace(value) : value; }
} // namespace

// Makes one material per render mode up front; patch meshes come later, during Render. A mode
// without its own shader takes the fallback, and the error is logged once after the loop, however
// many modes fell back.
DetailRenderer::DetailRenderer(PPtr<TerrainData> terrainData, const Vector3f& position, int lightmapIndex)
    : m_TerrainData(terrainData), m_LightmapIndex((uint8_t)lightmapIndex), m_Position(position),
      m_Properties(std::make_unique<MaterialPropertyBlock>())
{
    bool fellBack = false;
    for (int mode = 0; mode < kRenderModeCount; ++mode)
    {
        Shader* shader = FindDetailShader(kDetailShaderNames[mode]);
        if (shader == nullptr)
        {
            shader = FindDetailShader(kDetailFallbackShaderName);
            fellBack = true;
        }
        Qorta::Material* material = Qorta::Material::CreateWithShader(shader, kTerrainOwnedHideFlags);
        if (material != nullptr)
            material->SetFloat(FastPropertyName("_Cutoff"), kDetailCutoff);
        m_Materials[mode] = PPtr<Qorta::Material>(material);
    }
    if (fellBack)
        LogString(kLogModeError, "Unable to find shaders used for the terrain engine. Please include "
                                 "Nature/Terrain/Diffuse shader in Graphics settings.");
}

// Cleanup has to run before the maps are cleared, because the entries hold the pointers through
// which the meshes are destroyed.
DetailRenderer::~DetailRenderer()
{
    Cleanup();
    for (std::map<int, DetailPatchRender>& map : m_Patches)
        map.clear();
}

Qorta::Material* DetailRenderer::GetMaterial(int renderMode) const { return m_Materials[renderMode].Resolve(); }

// Erasing invalidates the iterator passed in, so a caller that walks the map must fetch the next
// one first. Entries of empty patches arrive here with a null mesh.
void DetailRenderer::RemoveEntry(std::map<int, DetailPatchRender>& map,
                                 std::map<int, DetailPatchRender>::iterator entry)
{
    DestroyObjectNoChecks(entry->second.mesh);
    map.erase(entry);
}

// Keeps the entries but marks them uninitialised, so GetOrCreatePatch would build their meshes
// again. The materials are not remade that way, as only the constructor creates them.
void DetailRenderer::Cleanup()
{
    for (PPtr<Qorta::Material>& material : m_Materials)
        DestroyOwned(material);
    for (std::map<int, DetailPatchRender>& map : m_Patches)
        for (auto& [key, entry] : map)
        {
            DestroyObjectNoChecks(entry.mesh);
            entry.mesh = nullptr;
            entry.initialised = false;
        }
}

// Drops the meshes but keeps the materials; the next Render builds what it needs again.
void DetailRenderer::ReloadAllDetails()
{
    for (std::map<int, DetailPatchRender>& map : m_Patches)
        while (!map.empty())
            RemoveEntry(map, map.begin());
}

void DetailRenderer::ReloadDirtyDetails()
{
    TerrainData* terrain = m_TerrainData.Resolve();
    if (terrain == nullptr)
        return;
    const DetailDatabase& details = terrain->GetDetailDatabase();
    for (std::map<int, DetailPatchRender>& map : m_Patches)
        for (auto entry = map.begin(); entry != map.end();)
        {
            auto next = std::next(entry);
            // Uses the coordinates stored in the entry, since the map key alone cannot be split
            // without the patch count.
            if (details.IsPatchDirty(entry->second.x, entry->second.z))
                RemoveEntry(map, entry);
            entry = next;
        }
}

// Builds a patch on first use and returns the cached entry afterwards. Density matters only for
// that first build, so a new density shows once the entry has been removed. The reference stays
// valid while other patches are added, as map insertion does not move entries.
DetailPatchRender& DetailRenderer::GetOrCreatePatch(int x, int z, int renderMode, float density)
{
    TerrainData* terrain = m_TerrainData.Resolve();
    const int N = terrain != nullptr ? terrain->GetDetailDatabase().GetPatchCount() : 0;
    DetailPatchRender& entry = m_Patches[renderMode][x + z * N];
    if (!entry.initialised)
    {
        entry.mesh = terrain != nullptr
                         ? terrain->GetDetailDatabase().BuildPatchMesh(x, z, m_TerrainSize, renderMode, density)
                         : nullptr;
        // An empty result is remembered as well, otherwise the patch would be counted again on
        // each call.
        entry.empty = entry.mesh == nullptr;
        entry.x = x;
        entry.z = z;
        entry.initialised = true;
    }
    entry.lastUsedFrame = m_FrameCounter;
    return entry;
}

// Updates the wave and the prototypes, builds and culls patches, schedules the visible ones, and
// finally drops unused ones if asked to. The frame counter ties these steps together: it counts
// calls, and GetOrCreatePatch stamps it on the entries it touches.
void DetailRenderer::Render(Camera* camera, float viewDistance, int layer, float density, bool collectPatches)
{
    TerrainData* terrain = m_TerrainData.Resolve();
    if (camera == nullptr || terrain == nullptr)
        return;
    // NaN fails the comparison with 0 and passes through std::min unchanged, so the next test is
    // needed to catch it.
    density = density < 0.0f ? 0.0f : std::min(density, 1.0f);
    if (!(density >= 0.0f))
        density = 0.0f; // NaN
    DetailDatabase& details = terrain->GetDetailDatabase();

    const TimeManager* time = TimeManagerInstance();
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
    m_WavePhase += PlayerRunningFlag() ? deltaTime * details.GetWavingGrassStrength() * 0.05f : 0.0f;
    m_FrameCounter += 1;
    // Has to be set before patches are requested, since GetOrCreatePatch builds meshes with this
    // size.
    m_TerrainSize = terrain->GetHeightmap().GetSize();

    const int N = details.GetPatchCount();
    // With no patches the upper limit N - 1 would be -1, below the lower limit given to
    // std::clamp.
    if (N == 0)
        return;
    // Comes before the atlas is read and before meshes are built, because a refresh can change
    // both the texture and the prototypes' uvs.
    details.UpdateDetailPrototypesIfDirty();
    const FastPropertyName mainTex("_MainTex");
    for (const PPtr<Qorta::Material>& pointer : m_Materials)
        if (Qorta::Material* material = pointer.Resolve())
            if (material->HasProperty(mainTex))
                material->SetTexture(mainTex, details.GetAtlasTexture());

    const Vector3f rel = camera->GetPosition() - m_Position;
    const float sizeX = m_TerrainSize.x, sizeZ = m_TerrainSize.z;
    // The centre is rounded to the nearest patch border and the radius gets one patch extra to
    // make up for it. With N = 16, size 100, camera at 30 and view distance 20, cx is 5 and rx is
    // 5, so patches 0 to 10 are considered.
    const int cx = (int)std::floor(N * rel.x / sizeX + 0.5f), cz = (int)std::floor(N * rel.z / sizeZ + 0.5f);
    const int rx = (int)std::ceil(N * viewDistance / sizeX) + 1, rz = (int)std::ceil(N * viewDistance / sizeZ) + 1;
    const int x0 = std::clamp(cx - rx, 0, N - 1), x1 = std::clamp(cx + rx, 0, N - 1);
    const int z0 = std::clamp(cz - rz, 0, N - 1), z1 = std::clamp(cz + rz, 0, N - 1);

    Plane planes[6];
    ExtractFrustumPlanesFromMatrix(camera->GetViewProjectionMatrix(), planes);
    bool takesPart[kRenderModeCount] = { false, true, true };
    {
        Qorta::Material* billboard = m_Materials[0].Resolve();
        Shader* shader = billboard != nullptr ? billboard->GetShader() : nullptr;
        takesPart[0] = shader != nullptr && shader->IsSupported();
    }

    const float distanceSqr = viewDistance * viewDistance;
    // Without collection the whole grid is walked and meshes are built for distant patches too;
    // the window then limits only what is visible.
    const int zBegin = collectPatches ? z0 : 0, zEnd = collectPatches ? z1 : N - 1;
    const int xBegin = collectPatches ? x0 : 0, xEnd = collectPatches ? x1 : N - 1;
    for (int z = zBegin; z <= zEnd; ++z)
        for (int x = xBegin; x <= xEnd; ++x)
        {
            if (details.IsPatchEmpty(x, z))
                continue;
            const bool inWindow = x >= x0 && x <= x1 && z >= z0 && z <= z1;
            for (int mode = 0; mode < kRenderModeCount; ++mode)
            {
                if (!takesPart[mode])
                    continue;
                DetailPatchRender& entry = GetOrCreatePatch(x, z, mode, density);
                // Reset before the tests, so that a patch rejected below does not keep the result
                // of an earlier call.
                entry.visible = false;
                if (!inWindow || entry.empty || entry.mesh == nullptr)
                    continue;
                const AABB& bounds = entry.mesh->GetLocalAABB();
                // Camera and mesh bounds are both relative to the terrain here, while the frustum
                // planes are in world space, which is why the bounds are moved before that test.
                if (AABB::SquaredDistanceTo(rel, bounds) > distanceSqr)
                    continue;
                const AABB world(bounds.m_Center + m_Position, bounds.m_Extent);
                entry.visible = IntersectAABBFrustum(world, planes);
            }
        }

    // The billboard quads face the camera about the vertical axis only.
    const Vector3f up(0, 1, 0);
    Vector3f back(0, 0, -1);
    if (const Transform* transform = camera->GetGameObject().FindTransformComponent())
        back = RotateVectorByQuat(transform->WorldRotation(), Vector3f(0, 0, -1));
    Vector3f right = Cross(back, up);
    const float rightLength = std::sqrt(Dot(right, right));
    // A camera looking straight up or down leaves no horizontal direction; the zero vector avoids
    // a division by almost nothing.
    right = rightLength > 0.00001f ? right * (1.0f / rightLength) : Vector3f(0, 0, 0);
    const bool linear = ActiveColorSpaceOrNone() == 1;
    const ColorRGBAf& tint = details.GetWavingGrassTint();
    const ColorRGBAf wavingTint(DetailLinearChannel(tint.r, linear), DetailLinearChannel(tint.g, linear),
                                DetailLinearChannel(tint.b, linear), tint.a);
    Matrix4x4f matrix;
    matrix.Translate(m_Position);

    for (int mode = 0; mode < kRenderModeCount; ++mode)
    {
        // One block serves all modes in turn. That works because each renderer receives its own
        // copy before the block is cleared for the next mode.
        MaterialPropertyBlock& block = *m_Properties;
        block.Clear();
        block.AddFloat(FastPropertyName("_maxDistanceSqr"), distanceSqr);
        const float cameraPosition[4] = { rel.x, rel.y, rel.z, 1.0f / distanceSqr };
        block.AddVector(FastPropertyName("_CameraPosition"), cameraPosition);
        // Vertex-lit details get a wave amount of 0, while the other two modes use the terrain's
        // setting.
        const float wave[4] = { m_WavePhase, details.GetWavingGrassSpeed() * 0.4f,
                                mode == kDetailVertexLit ? 0.0f : details.GetWavingGrassAmount() * 6.0f, distanceSqr };
        block.AddVector(FastPropertyName("_WaveAndDistance"), wave);
        block.AddColor(FastPropertyName("_WavingTint"), wavingTint);
        const float cameraRight[4] = { right.x, right.y, right.z, 0.0f };
        const float cameraUp[4] = { up.x, up.y, up.z, 0.0f };
        block.AddVector(FastPropertyName("_CameraRight"), cameraRight);
        block.AddVector(FastPropertyName("_CameraUp"), cameraUp);
        const PPtr<Qorta::Material> material = m_Materials[mode];
        for (const auto& [key, entry] : m_Patches[mode])
        {
            // Entries not touched in this call may still carry an old visible flag, so the stamp
            // is checked as well.
            if (entry.lastUsedFrame != m_FrameCounter || !entry.visible)
                continue;
            MeshIntermediateRenderer* renderer =
                ScheduleMeshDraw(matrix, entry.mesh, material, layer, false, true, 0, camera);
            if (renderer == nullptr)
                continue;
            renderer->SetPropertyBlockCopy(&block);
            renderer->UpdatePropertyBlockHash();
            renderer->SetLightmapIndex(m_LightmapIndex);
        }
    }

    // Runs after scheduling and removes what this call did not touch, such as patches the window
    // has left. Meshes just scheduled carry the current stamp and stay.
    if (collectPatches)
        for (std::map<int, DetailPatchRender>& map : m_Patches)
            for (auto entry = map.begin(); entry != map.end();)
            {
                auto next = std::next(entry);
                if (entry->second.lastUsedFrame < m_FrameCounter)
                    RemoveEntry(map, entry);
                entry = next;
            }
}
