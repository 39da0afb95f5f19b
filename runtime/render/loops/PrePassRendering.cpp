// The deferred lighting pre-pass: base pass, light buffer and final pass.
#include "runtime/render/loops/PrePassRendering.h"

#include "runtime/gfx/BuiltinTextures.h"
#include "runtime/gfx/FastPropertyName.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/LightmapSettings.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/RenderSurfaceBase.h"
#include "runtime/gfx/RenderTexture.h"
#include "runtime/gfx/ShaderKeywords.h"
#include "runtime/gfx/TempRenderTexturePool.h"
#include "runtime/gfx/VBO.h"
#include "runtime/render/BatchRenderer.h"
#include "runtime/render/Camera.h"
#include "runtime/render/CameraCullOutput.h"
#include "runtime/render/DeviceWorldMatrix.h"
#include "runtime/render/ImmediateDrawing.h"
#include "runtime/render/LightmapSetup.h"
#include "runtime/render/RenderSettings.h"
#include "runtime/render/TargetClearing.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/ViewportHelpers.h"
#include "runtime/render/lights/ActiveLights.h"
#include "runtime/render/lights/Light.h"
#include "runtime/render/lights/LightProbes.h"
#include "runtime/render/lights/LightSetup.h"
#include "runtime/render/loops/ForwardRenderLoop.h"
#include "runtime/render/loops/PrePassRenderLoop.h"
#include "runtime/render/loops/RenderLoop.h"
#include "runtime/render/loops/RenderLoopShared.h"
#include "runtime/render/loops/ReplacementRenderLoop.h"
#include "runtime/render/shadows/ShadowCullData.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/RuntimeShader.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "runtime/shaders/ShaderBuildHooks.h"
#include "runtime/shaders/ShaderPass.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

PrePassSlots& GetPrePassSlots()
{
    static PrePassSlots slots{};
    return slots;
}

namespace
{
const char kPrePassLightShaderName[] = "Hidden/Internal-PrePassLighting";
const char kCollectShadowsShaderName[] = "Hidden/Internal-PrePassCollectShadows";
const char kCombineDepthNormalsShaderName[] = "Hidden/Internal-CombineDepthNormals";
constexpr int kPrePassMaterialHideFlags = 13;
constexpr int kEmptyLightBufferSize = 16;
constexpr float kReceiverGrowth = 0.01f;
// Cookies are read at their finest level whatever the screen-space slope.
constexpr float kLightCookieMipBias = -8.0f;
// Compare functions and stencil operations as the device numbers them.
constexpr uint8_t kCompareEqual = 3, kCompareLEqual = 4, kCompareGreater = 5, kCompareNotEqual = 6,
                  kCompareAlways = 8;
constexpr uint8_t kStencilKeep = 0, kStencilZero = 1, kStencilReplace = 2, kStencilInvert = 5;
// The constant spherical-harmonics term that evaluates to the ambient colour: 2·sqrt(pi).
constexpr float kPrePassAmbientToSH = 3.5449078f;

Shader* FindPrePassShader(const char* name)
{
    ScriptMapper* mapper = ScriptMapperInstance();
    Shader* shader = mapper != nullptr ? mapper->FindShaderByName(name) : nullptr;
    return shader != nullptr && shader->IsSupported() ? shader : nullptr;
}

// Made once and kept, like the engine's other internal materials.
Qorta::Material* PrePassLightMaterial()
{
    static PPtr<Qorta::Material> material;
    if (Qorta::Material* existing = material.Resolve())
        return existing;
    // A failed lookup is not remembered: the handle stays empty and the next call searches again.
    // The same path makes a new material when the old one no longer resolves.
    Shader* shader = FindPrePassShader(kPrePassLightShaderName);
    if (shader == nullptr)
        return nullptr;
    Qorta::Material* made = Qorta::Material::CreateWithShader(shader, kPrePassMaterialHideFlags);
    material = PPtr<Qorta::Material>(made);
    return made;
}

Qorta::Material* InternalMaterial(PPtr<Qorta::Material>& material, const char* shaderName)
{
    if (Qorta::Material* existing = material.Resolve())
        return existing;
    Shader* shader = FindPrePassShader(shaderName);
    if (shader == nullptr)
        return nullptr;
    Qorta::Material* made = Qorta::Material::CreateWithShader(shader, kPrePassMaterialHideFlags);
    material = PPtr<Qorta::Material>(made);
    return made;
}

Qorta::Material* CombineDepthNormalsMaterial()
{
    static PPtr<Qorta::Material> material;
    return InternalMaterial(material, kCombineDepthNormalsShaderName);
}

Qorta::Material* CollectShadowsMaterial()
{
    static PPtr<Qorta::Material> material;
    return InternalMaterial(material, kCollectShadowsShaderName);
}

// An index already chosen for the record wins. With -1 the shader's own subshader for the pre-pass
// path is taken, and if that is -1 too, or the record has no shader, the object cannot take part:
// the base pass hands it to the leftovers and the final pass skips it.
int PrePassSubShaderOf(const QueuedRenderObject& record)
{
    if (record.subShaderIndex != -1)
        return record.subShaderIndex;
    Tintwork::RuntimeShader* form = record.shader != nullptr ? record.shader->GetRuntimeShader() : nullptr;
    return form != nullptr ? form->renderPathSubShader[kShaderPathPrePass] : -1;
}

int MaterialID(const QueuedRenderObject& record)
{
    return record.material != nullptr ? record.material->GetInstanceID() : 0;
}

// A strict order for std::sort: a key decides only when the keys before it are equal, and two
// equal records are less in neither direction. Lightmap index, static batch key and material come
// before the distance, so records that PrePassBatch can join tend to lie side by side.
bool PrePassRecordLess(const QueuedRenderObject& a, const QueuedRenderObject& b)
{
    if (a.sortingLayer != b.sortingLayer)
        return a.sortingLayer < b.sortingLayer;
    if (a.sortingOrder != b.sortingOrder)
        return a.sortingOrder < b.sortingOrder;
    if (a.queue != b.queue)
        return a.queue < b.queue;
    if (a.lightmapIndex != b.lightmapIndex)
        return a.lightmapIndex < b.lightmapIndex;
    if (a.staticBatchKey != b.staticBatchKey)
        return a.staticBatchKey > b.staticBatchKey;
    if (MaterialID(a) != MaterialID(b))
        return MaterialID(a) < MaterialID(b);
    if (a.sortDistance != b.sortDistance)
        return a.sortDistance > b.sortDistance;
    return a.rendererSortValue > b.rendererSortValue;
}

// The name decides where the value is stored: built-in vectors in the device's own parameter
// values, others in the global property sheet. Callers can pass either kind without knowing which
// it is.
void SetGlobalVector(const char* name, const Vector4f& value)
{
    const float v[4] = {value.x, value.y, value.z, value.w};
    const FastPropertyName property(name);
    if (property.IsBuiltinVector())
        CurrentGfxDevice().GetBuiltinParamValues().SetVectorParam(property.BuiltinIndex(), value);
    else
        Tintwork::GlobalPropertySheet()->SetVectorProperty(property, v);
}

// Takes a texture from the temporary pool and creates it now, since callers bind its surfaces
// directly. With registerForRelease the state takes charge of giving it back; without it the
// caller has to release it or register it later, as is done for screen-space shadows. Null comes
// back without a pool or when the pool cannot deliver.
RenderTexture* AcquirePrePassTexture(RenderLoopState& state, int width, int height, int depthFormat, int format,
                                     bool registerForRelease = true)
{
    TempRenderTexturePool* pool = TempRenderTexturePoolInstance();
    RenderTexture* texture =
        pool != nullptr ? pool->Acquire(width, height, depthFormat, format, 0, kTempRTReadWriteLinear, 1) : nullptr;
    if (texture == nullptr)
        return nullptr;
    texture->SetFilterMode(0);
    if (!texture->IsCreated())
        texture->Create();
    if (registerForRelease)
        state.AddTempTexture(texture);
    return texture;
}

struct CameraTarget
{
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    // The depth and stencil the pre-pass's textures share: the target's, or
    // the normals texture's own when the target is the screen (whose depth
    // cannot join a texture's framebuffer on OpenGL ES).
    RenderSurfaceBase* sharedDepth = nullptr;
    bool ownDepth = false;
};

CameraTarget CameraTargetSurfaces(Camera& camera, GfxDevice& device)
{
    CameraTarget target;
    if (RenderTexture* texture = camera.GetCurrentTarget())
    {
        if (!texture->IsCreated())
            texture->Create();
        target.color = texture->GetColorSurface();
        target.depth = texture->GetDepthSurface();
    }
    else
    {
        target.color = device.ReadBackBufferColor();
        target.depth = device.ReadBackBufferDepth();
    }
    // A target without a depth surface, or with the screen's, cannot be shared. sharedDepth is
    // then left null here and RenderPrePassBase fills it in from the normals texture, so the base
    // pass has to run before anything binds it.
    target.ownDepth = target.depth == nullptr || target.depth->backBuffer != 0;
    target.sharedDepth = target.ownDepth ? nullptr : target.depth;
    return target;
}

// Binds the texture's colour with another surface's depth, over the whole texture.
void BindColorWithDepth(GfxDevice& device, RenderTexture& color, RenderSurfaceBase* depth)
{
    device.BindRenderTarget(color.GetColorSurface(), depth, 0, -1);
    device.AssignViewport(0, 0, color.GetWidth(), color.GetHeight());
}

// Sets both faces alike, which matters for light volumes drawn without culling: front and back
// faces must change the stencil in the same way. The operations come in the order pass, stencil
// fail, depth fail. A call with enable false switches the test off for draws that have nothing to
// do with the lighting classes.
void ApplyStencil(GfxDevice& device, bool enable, uint8_t readMask, uint8_t writeMask, uint8_t func, uint8_t pass,
                  uint8_t fail, uint8_t zFail, int reference)
{
    GfxStencilStateDesc desc;
    desc.stencilEnable = enable;
    desc.readMask = readMask;
    desc.writeMask = writeMask;
    desc.front = {func, pass, fail, zFail};
    desc.back = desc.front;
    device.ApplyStencilState(device.MakeStencilState(desc), reference);
}

void ApplyDepthAndCull(GfxDevice& device, bool depthWrite, int depthFunc, int cullMode)
{
    GfxDepthStateDesc depth;
    depth.depthWrite = depthWrite ? 1 : 0;
    depth.depthFunc = depthFunc;
    device.ApplyDepthState(device.MakeDepthState(depth));
    GfxRasterStateDesc raster;
    raster.cullMode = cullMode;
    device.ApplyRasterState(device.MakeRasterState(raster));
}

// The record's pre-pass subshader, or null when its shader, material or
// subshader index cannot draw.
const Tintwork::SubShader* PrePassSubShader(const QueuedRenderObject& record, int subShader)
{
    Tintwork::RuntimeShader* form = RuntimeShaderOrError(record.shader);
    if (form == nullptr || record.material == nullptr || subShader < 0 ||
        size_t(subShader) >= form->subShaders.size())
        return nullptr;
    return form->subShaders[size_t(subShader)];
}

// Draws every "PREPASSBASE" pass of the record's pre-pass subshader, one
// draw an object with its own world matrix (the depth texture's second base
// pass).
void DrawBasePasses(const QueuedRenderObject& record, int subShader, GfxDevice& device)
{
    const Tintwork::SubShader* found = PrePassSubShader(record, subShader);
    if (found == nullptr)
        return;
    const CulledNode& node = *record.node;
    BaseRenderer& renderer = *node.renderer;
    const Tintwork::SubShader& sub = *found;
    for (size_t p = 0; p < sub.passes.size(); ++p)
    {
        if (sub.passes[p]->GetLightMode() != kPassLightModePrePassBase)
            continue;
        SetObjectScaleAndLODFade(device, node.lodFade, node.info.scale);
        renderer.ApplyBlockToStateProperties(*record.material, *record.shader, subShader);
        const ShaderChannelBinding* channels = record.material->SetPassWithShader(int(p), record.shader, subShader);
        if (channels == nullptr)
            continue;
        AssignDeviceWorldMatrix(node.info.worldMatrix, node.info.transformType);
        renderer.RenderSubsetWithChannels(record.subsetIndex, static_cast<const ChannelAssigns&>(*channels));
    }
}

// Consecutive draws share one set-up and one batch only when the renderer is
// statically batched and object and pass state equal the previous draw's;
// the base pass also needs the same stencil reference.
struct PrePassBatch
{
    BatchRenderer batch;
    BatchDrawState previous;
    // References lie between 0 and 255, so -1 equals none of them.
    int previousStencil = -1;
    // The binding of the pass set up last, or null when that set-up failed. Add then drops the
    // record and Continues refuses to join it, so the next record tries a set-up of its own.
    const ShaderChannelBinding* channels = nullptr;
    bool any = false;

    // The comparison is with the draw that began the batch, since previous changes only in Begin.
    // Small fade steps therefore cannot add up along a long batch. A record with static batch key
    // 0 never continues, however equal its state is.
    bool Continues(const QueuedRenderObject& record, const BatchDrawState& current, int stencil, float lodTolerance) const
    {
        return any && record.staticBatchKey != 0 && channels != nullptr && stencil == previousStencil &&
               BatchDrawObjectEquals(current, previous) && BatchDrawPassEquals(current, previous) &&
               std::fabs(current.lodFade - previous.lodFade) <= lodTolerance;
    }
    // Flushes first, because the collected draws must reach the device under the state they were
    // collected for. The caller changes that state right after this call and must also store the
    // new channels; until then the member still holds the old binding.
    void Begin(const BatchDrawState& current, int stencil)
    {
        batch.Flush();
        previous = current;
        previousStencil = stencil;
        any = true;
    }
    void Add(const QueuedRenderObject& record)
    {
        if (channels != nullptr)
            batch.Add(record.node->renderer, record.subsetIndex, static_cast<const ChannelAssigns*>(channels),
                      record.node->info.worldMatrix, record.node->info.transformType);
    }
};

// The base pass of one record, batched: every "PREPASSBASE" pass of its
// pre-pass subshader with the stencil reference of its pixels.
void DrawBasePassesBatched(const QueuedRenderObject& record, int subShader, GfxDevice& device, int stencilReference,
                           PrePassBatch& batching)
{
    const Tintwork::SubShader* found = PrePassSubShader(record, subShader);
    if (found == nullptr)
        return;
    const CulledNode& node = *record.node;
    BaseRenderer& renderer = *node.renderer;
    const Tintwork::SubShader& sub = *found;
    for (size_t p = 0; p < sub.passes.size(); ++p)
    {
        if (sub.passes[p]->GetLightMode() != kPassLightModePrePassBase)
            continue;
        BatchDrawState current;
        FillBatchDrawState(current, record, renderer, node.info.scale, node.lodFade, subShader, int(p));
        // Lightmaps play no part in the normals.
        current.lightmapIndex = -1;
        current.lightmapScaleOffset = Vector4f(0, 0, 0, 0);
        // The tolerance of 1/16 lets fades of 0.50 and 0.55 share one batch, which is then drawn
        // with the fade of its first record. The stencil reference has no tolerance: it is device
        // state for the whole batch, and a mixed batch would mark some objects with another
        // object's class.
        if (!batching.Continues(record, current, stencilReference, 0.0625f))
        {
            batching.Begin(current, stencilReference);
            SetObjectScaleAndLODFade(device, node.lodFade, node.info.scale);
            renderer.ApplyBlockToStateProperties(*record.material, *record.shader, subShader);
            batching.channels = record.material->SetPassWithShader(int(p), record.shader, subShader);
            // The stencil test always passes, and a surface that also passes the depth test
            // replaces the reference of what it covers; a hidden one leaves it alone. A covered
            // pixel thus ends with the class of its nearest surface. The write mask 0xEF spares
            // bit 4, which the light volumes use.
            ApplyStencil(device, true, 0xFF, PrePassStencil::kBaseWriteMask, kCompareAlways, kStencilReplace,
                         kStencilKeep, kStencilKeep, stencilReference);
        }
        batching.Add(record);
    }
}

// Starts inside out, with min at plus and max at minus infinity, so the first box grown in becomes
// the bounds exactly and needs no special case.
struct ReceiverBox
{
    Vector3f min{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                 std::numeric_limits<float>::infinity()};
    Vector3f max{-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                 -std::numeric_limits<float>::infinity()};
    void Grow(const AABB& box)
    {
        min = Min(min, box.GetMin());
        max = Max(max, box.GetMax());
    }
    // One axis is enough, because growing by a box moves all three together. Written as a negated
    // comparison, it also reports NaN bounds as empty.
    bool IsEmpty() const { return !(min.x <= max.x); }
    void Grow(float margin)
    {
        if (IsEmpty())
            return;
        min = min - Vector3f(margin, margin, margin);
        max = max + Vector3f(margin, margin, margin);
    }
    // Centre and half size: min 2 and max 6 on an axis give centre 4 and extent 2. An empty box
    // must not come here, since infinity plus minus infinity is NaN; RenderPrePassLight tests
    // IsEmpty first.
    AABB Grown() const { return AABB((min + max) * 0.5f, (max - min) * 0.5f); }
};

// Draws normals, depth and stencil classes of the pre-pass objects and gathers two things for
// later: records without a pre-pass subshader go to leftovers, and receivers collects the bounds
// that shadow maps have to cover. It also completes target.sharedDepth, which the lighting binds.
// Null means that no texture was available; nothing has then been drawn and leftovers is
// unchanged.
RenderTexture* RenderPrePassBase(RenderLoopState& state, RenderObjectList& opaque, CameraTarget& target,
                                 const LayerStencilTable& layers, RenderObjectList& leftovers, ReceiverBox& receivers,
                                 float shadowDistance)
{
    GfxDevice& device = CurrentGfxDevice();
    Camera& camera = *state.camera;
    const int width = int(state.viewportRect.width), height = int(state.viewportRect.height);
    RenderTexture* normals = AcquirePrePassTexture(state, width, height,
                                                   target.ownDepth ? kDepthFormat24 : kDepthFormatNone, kRTFormatARGB32);
    if (normals == nullptr)
        return nullptr;
    if (target.ownDepth)
        target.sharedDepth = normals->GetDepthSurface();
    BindColorWithDepth(device, *normals, target.sharedDepth);
    const float clearColor[4] = {0, 0, 0, 0};
    // When the camera clears nothing and shares its depth, only the colour of the normals texture
    // is cleared, and the depth already in the target goes on hiding what lies behind it. In the
    // other cases colour, depth and stencil are cleared together.
    const uint32_t clearMask = camera.GetClearFlags() == kCameraClearNothing && !target.ownDepth ? 1u : 7u;
    device.ClearTargets(clearMask, clearColor, 1.0f, 0);
    device.AssignViewMatrix(state.worldToCamera.GetPtr());

    const LightmapSettings* lightmaps = LightmapSettingsInstance();
    const bool dual = lightmaps != nullptr && lightmaps->GetLightmapsMode() == 1;
    const bool probesExist = GetCurrentLightProbes() != nullptr;
    PrePassBatch batching;
    for (const QueuedRenderObject& record : opaque)
    {
        const CulledNode& node = *record.node;
        BaseRenderer& renderer = *node.renderer;
        const bool inShadowRange = PrePassInShadowRange(record.depth, shadowDistance, state.worldToCamera.GetPtr(),
                                                        node.info.worldAABB.m_Extent);
        const int subShader = PrePassSubShaderOf(record);
        if (subShader == -1)
        {
            leftovers.push_back(record);
            if (inShadowRange && renderer.GetReceiveShadows())
                receivers.Grow(node.info.worldAABB);
            continue;
        }
        const bool full = PrePassGetsFullRealtimeLight(renderer.IsLightmapped(), probesExist, dual,
                                                       PrePassRendererUsesLightProbes(renderer));
        const int layer = renderer.ReadLayer();
        // The cast turns a negative layer into a large number, so one comparison keeps the index
        // within the 32 entries; a layer outside gets no bit.
        const uint8_t layerBit = uint32_t(layer) < 32u ? layers.bits[layer] : 0;
        DrawBasePassesBatched(record, subShader, device, PrePassBaseStencilReference(full, inShadowRange, layerBit),
                              batching);
        receivers.Grow(node.info.worldAABB);
    }
    // The last batch is still pending. It has to be drawn while the normals texture is bound,
    // because the caller may change targets next.
    batching.batch.Flush();
    return normals;
}

// Draws a rectangle given in viewport fractions, 0 to 1 on both axes, under a matching
// orthographic projection. The texture coordinates repeat the positions, so a shader finds its own
// screen position in them. The guard puts the previous matrices back for the next volume mesh.
void DrawLightQuad(GfxDevice& device, Camera& camera, const Rectf& rect)
{
    DeviceViewProjectionGuard guard(device);
    LoadOrthoZeroToOne(0.0f, camera.GetFar(), false, device);
    // A little beyond the near plane, so that rounding does not clip the quad: a near distance of
    // 0.3 gives z = -0.3003.
    const float z = -camera.GetNear() * 1.001f;
    const float x0 = rect.x, y0 = rect.y, x1 = rect.x + rect.width, y1 = rect.y + rect.height;
    device.ImmModeBegin(kPrimitiveQuads);
    device.ImmModeTexCoordAllSlots(x0, y0, 0);
    device.ImmModeVertex(x0, y0, z);
    device.ImmModeTexCoordAllSlots(x1, y0, 0);
    device.ImmModeVertex(x1, y0, z);
    device.ImmModeTexCoordAllSlots(x1, y1, 0);
    device.ImmModeVertex(x1, y1, z);
    device.ImmModeTexCoordAllSlots(x0, y1, 0);
    device.ImmModeVertex(x0, y1, z);
    device.ImmModeEnd();
}

// The volume mesh of a spot or point light, or null (the built-in meshes are
// not reachable: the light is drawn as a quad over its screen rectangle).
Mesh* LightVolumeMeshFor(const ActiveLight& active)
{
    if (GetPrePassSlots().FindLightVolumeMesh == nullptr)
        return nullptr;
    if (active.type == kLightPoint)
        return GetPrePassSlots().FindLightVolumeMesh(PointLightVolumeMeshName(active.screenRect.height));
    if (active.type == kLightSpot)
        return GetPrePassSlots().FindLightVolumeMesh(kSpotLightVolumeMeshName);
    return nullptr;
}

// mesh: the light's volume, or null for a quad (the whole screen when asQuad,
// else the light's rectangle). channels: the binding the light pass returned
// (null: the position channel at its default slot).
void DrawLightVolume(GfxDevice& device, Camera& camera, const ActiveLight& active, const Light& light, bool asQuad,
                     Mesh* mesh, const ShaderChannelBinding* channels)
{
    if (mesh == nullptr)
    {
        DrawLightQuad(device, camera, asQuad ? Rectf(0, 0, 1, 1) : active.screenRect);
        return;
    }
    const float range = light.GetRange();
    Matrix4x4f matrix;
    if (active.type == kLightPoint)
        matrix = Matrix4x4f::FromRotationTranslationScale(light.GetWorldPosition(), Quaternionf(),
                                                          Vector3f(range, range, range));
    else
    {
        Matrix4x4f lightToWorld;
        Matrix4x4f::InvertAffinePart(light.GetWorldToLightMatrix(), lightToWorld);
        // The cone's half width at the end of its range is the range divided by the cotangent:
        // range 10 and cotangent 2 give 5. The inverted world-to-light matrix places the volume in
        // the world, and the scale stretches it in the light's own axes.
        const float side = range / light.GetSpotCotangent();
        matrix = lightToWorld;
        matrix.Scale(Vector3f(side, side, range));
    }
    // The pass's own binding knows where its program reads the position on
    // every device.
    if (channels != nullptr)
    {
        DrawMeshNow(static_cast<const ChannelAssigns&>(*channels), mesh, matrix, 0);
        return;
    }
    ChannelAssigns positionOnly;
    positionOnly.Bind(kShaderChannelVertex, ShaderChannelBinding::DefaultSlotForChannel(kShaderChannelVertex));
    DrawMeshNow(positionOnly, mesh, matrix, 0);
}

// What the lights of one camera have in common, filled in by RenderLightPrePass and handed to
// RenderPrePassLight by reference. The pointers own nothing: layers refers to a local of
// RenderLightPrePass, so the struct must not outlive that call. material has to be set before the
// first light draws, while a null quality only switches shadows off.
struct PrePassLighting
{
    Qorta::Material* material = nullptr;
    const LayerStencilTable* layers = nullptr;
    bool linear = false;
    bool dual = false;
    // The fade values of the camera's shadow distance (strength 1).
    Vector4f fade;
    // The receivers' bounds, grown a little; empty when nothing receives.
    ReceiverBox receivers;
    // The camera's matrices while lights draw.
    Matrix4x4f projection;
    Matrix4x4f view;
    const QualitySetting* quality = nullptr;
};

void SetLightVector(Qorta::Material& material, const char* name, const Vector4f& value)
{
    SetGlobalVector(name, value);
    material.SetColor(FastPropertyName(name), ColorRGBAf(value.x, value.y, value.z, value.w));
}

// "_LightMatrix0" of the pre-pass: world-to-light for a point light (its
// cookie is a cube looked up by direction); a directional cookie's plane;
// a spot light's projection, x and y mapped to the cookie's 0..1.
Matrix4x4f PrePassLightMatrix(const Light& light, int type)
{
    const Matrix4x4f& worldToLight = light.GetWorldToLightMatrix();
    if (type == kLightDirectional)
    {
        const float size = light.GetCookieSize();
        // The light's origin lands on 0.5 and one cookie size spans 0 to 1: with size 10, a point
        // 5 units to the side gets 5/10 + 0.5 = 1. A size of 0 counts as 1, which avoids a
        // division by zero. The z scale of 0 drops the distance along the light.
        const float inverse = size != 0.0f ? 1.0f / size : 1.0f;
        Matrix4x4f scale;
        scale.SetScale(Vector3f(inverse, inverse, 0.0f));
        scale.Get(0, 3) = 0.5f;
        scale.Get(1, 3) = 0.5f;
        scale *= worldToLight;
        return scale;
    }
    if (type == kLightSpot)
    {
        Matrix4x4f projection;
        projection.SetIdentity();
        const float cotangent = light.GetSpotCotangent();
        projection.Get(0, 0) = cotangent;
        projection.Get(1, 1) = cotangent;
        // Near 0, far at the range: depth stays -z, w = -z.
        projection.Get(2, 2) = -1.0f;
        projection.Get(2, 3) = 0.0f;
        projection.Get(3, 2) = -1.0f;
        projection.Get(3, 3) = 0.0f;
        Matrix4x4f toCookie;
        // The projection makes w = -z, negative in front of the light, and the factor -0.5 cancels
        // that sign. With cotangent 1 and a point at x = 2, z = 4 in light space, the projection
        // gives x = 2 and w = -4; this matrix gives -1 - 2 = -3, and -3 / -4 = 0.75, the same as
        // 0.5 + 0.5 * 2/4.
        toCookie.SetScale(Vector3f(-0.5f, -0.5f, 1.0f));
        toCookie.Get(0, 3) = 0.5f;
        toCookie.Get(1, 3) = 0.5f;
        toCookie *= projection;
        toCookie *= worldToLight;
        return toCookie;
    }
    return worldToLight;
}

// The light's keyword ("POINT", "SPOT", ...) picks the light shader's
// variant; the lighting step clears them again when it ends.
void ClearLightKindKeywords()
{
    static const char* const kLightKeywords[] = {"SPOT", "DIRECTIONAL", "DIRECTIONAL_COOKIE", "POINT",
                                                 "POINT_COOKIE"};
    for (const char* name : kLightKeywords)
        GlobalShaderKeywords().Disable(ShaderKeywordIndex(name));
}

// The main directional light's shadow gathered in screen space: each pixel's
// position from the depth texture, looked up in the shadow map. The quad's
// normals carry the camera-space far-plane corners for the shader's rays.
RenderTexture* CollectScreenSpaceShadows(RenderLoopState& state, const Light& light, RenderTexture& shadowMap,
                                         ShadowCascadeInfo& cascades, const Matrix4x4f matrices[4])
{
    Qorta::Material* collector = CollectShadowsMaterial();
    if (collector == nullptr)
        return nullptr;
    GfxDevice& device = CurrentGfxDevice();
    Camera& camera = *state.camera;
    const int width = int(state.viewportRect.width), height = int(state.viewportRect.height);
    // Not registered with the state, because ownership goes to the caller: the texture may be
    // replaced by its blurred version, released after the light, or kept as the main light's
    // shadow. The shadow map itself also stays the caller's to release.
    RenderTexture* shadows = AcquirePrePassTexture(state, width, height, kDepthFormatNone, kRTFormatARGB32, false);
    if (shadows == nullptr)
        return nullptr;
    // With the third argument false the collector samples the shadow map itself.
    // RenderPrePassLight sets the keywords again with true before the light pass, which reads the
    // collected texture instead.
    SetShadowKeywords(kLightDirectional, light.GetShadowType(), false, SoftShadowsEnabled());
    const FastPropertyName world2Shadow("_World2Shadow");
    if (world2Shadow.IsBuiltinMatrix())
        device.GetBuiltinParamValues().SetMatrixParam(world2Shadow.BuiltinIndex(), matrices[0]);
    if (GetShadowMapSlots().SetCascadeShadowParams != nullptr)
        GetShadowMapSlots().SetCascadeShadowParams(cascades, matrices);
    RenderTexture::SetActive(shadows);
    const float clear[4] = {1, 0, 1, 0};
    device.ClearTargets(1, clear, 1.0f, 0);
    DeviceMatricesGuard matrixGuard(device);
    LoadOrthoZeroToOne(-1.0f, 100.0f, false, device);
    collector->SetTexture(FastPropertyName("_ShadowMapTexture"), &shadowMap);
    collector->SetPassWithShader(0, collector->GetShader(), 0);
    // Far-plane corners in the camera's own space (z forward).
    Matrix4x4f worldToCamera;
    Matrix4x4f::InvertAffinePart(camera.GetCameraToWorldMatrix(), worldToCamera);
    const float far = camera.GetFar();
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    device.ImmModeBegin(kPrimitiveQuads);
    for (const auto& corner : corners)
    {
        // The corners are taken at the far distance, so a pixel's interpolated normal is its point
        // on the far plane; scaled by the pixel's depth over the far distance it becomes the
        // camera-space position. With a symmetric view and far 100 the screen centre gets (0, 0,
        // 100), and a depth of 0.2 of far means 20 units ahead.
        const Vector3f world = camera.ViewportToWorldPoint(Vector3f(corner[0], corner[1], far));
        const Vector3f local = worldToCamera.MultiplyPoint3(world);
        device.ImmModeNormal(local.x, local.y, local.z);
        device.ImmModeVertex(corner[0], corner[1], 0.1f);
    }
    device.ImmModeEnd();
    return shadows;
}

// Draws one light into the light buffer (made on first use); returns its
// screen-space shadow when keepShadowTexture asks for it. A caster's script
// may destroy the light during its shadow map (it then draws nothing) or the
// camera (cameraGone: nothing of the state may be touched again).
RenderTexture* RenderPrePassLight(RenderLoopState& state, const ActiveLight& active, const CameraTarget& target,
                                  RenderTexture*& lightBuffer, PrePassLighting& lighting, bool keepShadowTexture,
                                  ActiveLights& activeLights, const ShadowMapSurvivors& survivors, bool& cameraGone)
{
    GfxDevice& device = CurrentGfxDevice();
    Camera& camera = *state.camera;
    Qorta::Material& material = *lighting.material;
    // Valid only while active.light is not null: a script run during the shadow map may destroy
    // the light. After that call the reference is used only behind a test of active.light, or of
    // shadowMap, which is set to null for a destroyed light.
    Light& light = *active.light;
    const bool hdr = camera.GetHDR();
    if (lightBuffer == nullptr)
    {
        // LDR light is kept in 8-bit ARGB32: the device's default format
        // follows the back buffer, which may be a 16-bit one.
        lightBuffer = AcquirePrePassTexture(state, int(state.viewportRect.width), int(state.viewportRect.height),
                                            kDepthFormatNone, hdr ? kRTFormatDefaultHDR : kRTFormatARGB32);
        // Without a buffer this light draws nothing, and the next one tries again. On success the
        // buffer stays bound for the lights that follow; the clear touches colour only, since the
        // depth and stencil classes of the base pass are attached to it.
        if (lightBuffer == nullptr)
            return nullptr;
        BindColorWithDepth(device, *lightBuffer, target.sharedDepth);
        const ColorRGBAf clear = EmptyLightBufferColor(hdr);
        const float color[4] = {clear.r, clear.g, clear.b, clear.a};
        device.ClearTargets(1, color, 1.0f, 0);
    }

    const Vector3f position = light.GetWorldPosition();
    const Vector3f forward = light.GetWorldForward();
    const float range = light.GetRange();
    const bool asQuad = LightDrawnAsQuad(active.type, active.crossesNearPlane, active.crossesFarPlane);
    // Published globally and on the light material, whose own values the
    // light passes read first.
    SetLightVector(material, "_LightColor", PrePassLightColor(light, lighting.linear));
    // w is the inverse squared range, which turns a squared distance into a relative one with a
    // single multiplication: range 10 gives 0.01, and a pixel 5 units away 25 * 0.01 = 0.25. A
    // range of 0 gives 0 and not a division by zero.
    SetLightVector(material, "_LightPos",
                   Vector4f(position.x, position.y, position.z, range > 0 ? 1.0f / (range * range) : 0));
    SetLightVector(material, "_LightDir", Vector4f(forward.x, forward.y, forward.z, 0));
    SetGlobalVector("_LightAsQuad", Vector4f(asQuad ? 1.0f : 0.0f, 0, 0, 0));
    material.SetFloat(FastPropertyName("_LightAsQuad"), asQuad ? 1.0f : 0.0f);
    const FastPropertyName lightMatrix("_LightMatrix0");
    if (lightMatrix.IsBuiltinMatrix())
        device.GetBuiltinParamValues().SetMatrixParam(lightMatrix.BuiltinIndex(), PrePassLightMatrix(light, active.type));
    Texture* cookie = light.GetCookie();
    if (cookie == nullptr && active.type == kLightSpot)
        if (const RenderSettings* settings = RenderSettingsInstance())
            cookie = settings->GetSpotCookie();
    if (cookie != nullptr)
        material.SetTexture(FastPropertyName("_LightTexture0"), cookie);
    if (Texture* attenuation = BuiltinAttenuationTexture())
        material.SetTexture(FastPropertyName("_LightTextureB0"), attenuation);
    light.SetupKeyword();

    // Shadows.
    RenderTexture* screenShadow = nullptr;
    const QualitySetting* quality = lighting.quality;
    const ShadowMapSlots& shadowSlots = GetShadowMapSlots();
    bool shadowed = false;
    // A shadow map is made only if there is a receiver to show it, the quality level allows
    // shadows, the shadow map slot is filled and the camera has shadow cull data. If one is
    // missing the light still draws, unshadowed, and the keywords are reset further down.
    if (ActiveLightRendersShadows(active) && !lighting.receivers.IsEmpty() && quality != nullptr && quality->shadows != 0 &&
        shadowSlots.RenderShadowMap != nullptr && state.shadowCullInfo != nullptr)
    {
        // Hard shadows only at quality level 1.
        const int shadowType = quality->shadows == 1 ? 1 : light.GetShadowType();
        const bool soft = shadowType == 2 && SoftShadowsEnabled();
        SetShadowKeywords(active.type, shadowType, false, soft);
        device.AssignViewMatrix(lighting.view.GetPtr());
        // The shadow casters draw into another target, where the lighting classes mean nothing; a
        // test left on from the previous light could reject them.
        ApplyStencil(device, false, 0xFF, 0xFF, kCompareAlways, kStencilKeep, kStencilKeep, kStencilKeep, 0);
        ShadowCascadeInfo cascades;
        // Copies the camera's shared cull data into the base part of a local. The shadow code can
        // fill in the rest for this light without disturbing what the next light starts from.
        static_cast<ShadowCullData&>(cascades) = *state.shadowCullInfo;
        Matrix4x4f matrices[4];
        RenderTexture* shadowMap =
            shadowSlots.RenderShadowMap(cascades, active, lighting.receivers.Grown(), false, matrices);
        // Must come directly after the call that may run scripts: it finds out whether the camera
        // still exists and lets a destroyed light show as null in activeLights. Reading state,
        // camera or light before it could reach destroyed objects.
        cameraGone = !survivors.Recheck(activeLights);
        // The map is not yet registered with the state, so it has to be given back here. The pool
        // is reached through its own accessor, which needs neither the camera nor its state.
        if ((cameraGone || active.light == nullptr) && shadowMap != nullptr)
        {
            if (TempRenderTexturePool* pool = TempRenderTexturePoolInstance())
                pool->Release(shadowMap);
            shadowMap = nullptr;
        }
        if (cameraGone)
        {
            ResetShadowKeywords();
            return nullptr;
        }
        if (shadowMap != nullptr)
        {
            shadowed = true;
            const float strength = light.GetShadowSettings().m_Strength;
            // x is the light left in full shadow: strength 0.8 gives 0.2. The fade terms are still
            // 0 here and get their values in the draw loop below, separately for each stencil
            // pass.
            SetGlobalVector("_LightShadowData", Vector4f(1.0f - strength, 0, 0, 0));
            RenderTexture* published = shadowMap;
            if (active.type == kLightDirectional)
            {
                // For a directional light the light pass reads a screen-space texture, so the
                // shadow map has done its work once the shadows are collected and goes straight
                // back to the pool. If the collection fails, screenShadow is null, shadowed
                // becomes false and the light draws without shadows.
                screenShadow = CollectScreenSpaceShadows(state, light, *shadowMap, cascades, matrices);
                if (TempRenderTexturePool* pool = TempRenderTexturePoolInstance())
                    pool->Release(shadowMap);
                shadowMap = nullptr;
                SetShadowKeywords(active.type, shadowType, true, soft);
                if (screenShadow != nullptr && soft && shadowSlots.BlurScreenSpaceShadows != nullptr)
                    screenShadow = shadowSlots.BlurScreenSpaceShadows(screenShadow, camera.GetFar(),
                                                                      light.GetShadowSettings().m_Softness,
                                                                      light.GetShadowSettings().m_SoftnessFade);
                published = screenShadow;
                shadowed = screenShadow != nullptr;
            }
            else
            {
                // The map goes back with the camera's other textures.
                state.AddTempTexture(shadowMap);
                const FastPropertyName world2Shadow("_World2Shadow");
                if (world2Shadow.IsBuiltinMatrix())
                    device.GetBuiltinParamValues().SetMatrixParam(world2Shadow.BuiltinIndex(), matrices[0]);
            }
            if (published != nullptr)
            {
                SetShadowMapParams(camera, light, *published, matrices[0], false);
                material.SetTexture(FastPropertyName("_ShadowMapTexture"), published);
            }
        }
        // Shadow map and collector may leave their own target, matrices and winding behind, so all
        // of it is set again, also when no map came back. The clip planes depend on the matrices
        // and therefore come after them.
        BindColorWithDepth(device, *lightBuffer, target.sharedDepth);
        device.AssignProjectionMatrix(lighting.projection.GetPtr());
        device.AssignViewMatrix(lighting.view.GetPtr());
        device.AssignWorldMatrix(Matrix4x4f::Identity().GetPtr());
        UpdateCameraWorldClipPlanes(device);
        device.AssignNormalizationAndWinding(0, false);
    }
    if (!shadowed)
        ResetShadowKeywords();
    if (active.light == nullptr)
        return nullptr;

    const int lightClass = PrePassLightClass(light);
    const uint8_t excluded = ExcludedLayerStencilBits(*lighting.layers, light.GetCullingMask());
    Mesh* volume = asQuad ? nullptr : LightVolumeMeshFor(active);
    // Marking counts the volume's faces behind the scene, so the mesh must be whole: one cut by
    // the near or far plane would lose faces and give wrong marks. Lights of the other classes do
    // without marking and rely on the class bits and the depth test.
    const bool marksVolume = lightClass == 0 && volume != nullptr && !active.crossesNearPlane && !active.crossesFarPlane;
    const Tintwork::RuntimeShader* form = material.GetShader() != nullptr ? material.GetShader()->GetRuntimeShader()
                                                                          : nullptr;
    const int passCount = form != nullptr && !form->subShaders.empty() ? int(form->subShaders[0]->passes.size()) : 1;
    // The light shader's second pass is for HDR, where light adds up from black; LDR uses the
    // first, as does a shader with a single pass.
    const int lightPass = passCount >= 2 && hdr ? 1 : 0;

    if (marksVolume)
    {
        // The volume's back faces behind the scene and front faces in front
        // of it leave bit 4 set where the scene lies inside the volume.
        const ShaderChannelBinding* channels = material.SetPassWithShader(lightPass, material.GetShader(), 0);
        // Set after the pass, whose own blend state would otherwise win. The marking may change
        // the stencil only, not the light already in the buffer.
        GfxBlendStateDesc noColor;
        noColor.renderTargetWriteMask = 0;
        device.ApplyBlendState(device.MakeBlendState(noColor), 0);
        ApplyDepthAndCull(device, false, kCompareLEqual, kCullOff);
        // Only a depth failure inverts bit 4, and the write mask protects the classes. Take a
        // pixel of 0xC0: inside the volume just the back face fails, giving 0xD0. With the whole
        // volume behind the surface both faces fail, and 0xC0 becomes 0xD0 and then 0xC0 again.
        // With the volume in front neither fails.
        ApplyStencil(device, true, 0xFF, PrePassStencil::kVolumeScratch, excluded != 0 ? kCompareNotEqual : kCompareAlways,
                     kStencilKeep, kStencilKeep, kStencilInvert, 0xC0 | excluded);
        DrawLightVolume(device, camera, active, light, false, volume, channels);
    }

    const Vector4f& fade = lighting.fade;
    const float strength = light.GetShadowSettings().m_Strength;
    PrePassStencilPass passes[2];
    const int count = PrePassLightStencilPasses(lightClass, lighting.dual, excluded, passes);
    for (int i = 0; i < count; ++i)
    {
        // The second pass of a lightmapped light lights inside the shadow
        // range only: its fade moves from the lightmap to the shadow.
        if (i == 0 || lightClass == 0)
        {
            // The first pass reaches the full-realtime pixels, or all drawn ones for class 0, and
            // has the distance fade in z and w of _LightShadowData. In the second pass these two
            // terms are in qorta_LightmapFade instead.
            SetGlobalVector("qorta_LightmapFade", Vector4f(fade.x, fade.y, 0, 0));
            SetGlobalVector("_LightShadowData", Vector4f(1.0f - strength, fade.y, fade.z, fade.w));
        }
        else
        {
            SetGlobalVector("qorta_LightmapFade", fade);
            SetGlobalVector("_LightShadowData", Vector4f(1.0f - strength, fade.y, 0, 0));
        }
        if (cookie != nullptr)
            cookie->SetMipMapBias(kLightCookieMipBias);
        // Set up again in each round, because the fade values above have changed and the marking
        // draw switched off colour writes.
        const ShaderChannelBinding* channels = material.SetPassWithShader(lightPass, material.GetShader(), 0);
        uint8_t readMask = passes[i].readMask, reference = passes[i].reference;
        if (marksVolume)
        {
            // Adds bit 4 to mask and reference, so 0x80 becomes 0x90 and only pixels marked as
            // inside the volume match. Zero in all three outcomes wipes bit 4 wherever the volume
            // is drawn, so the next light finds it cleared. Writing is limited to that bit, and
            // the classes survive.
            readMask |= PrePassStencil::kVolumeScratch;
            reference |= PrePassStencil::kVolumeScratch;
            ApplyStencil(device, true, readMask, PrePassStencil::kVolumeScratch, kCompareEqual, kStencilZero,
                         kStencilZero, kStencilZero, reference);
        }
        else
            ApplyStencil(device, true, readMask, 0, kCompareEqual, kStencilKeep, kStencilKeep, kStencilKeep, reference);
        // When the near plane cuts the volume, its front faces may be missing, so the back faces
        // draw instead, with the depth test turned round: a pixel is lit where the back face lies
        // behind the scene. If only the far plane cuts it, the front faces are still there and the
        // usual test holds.
        const bool nearOnly = volume != nullptr && active.crossesNearPlane && !active.crossesFarPlane;
        // A quad faces the camera whatever the winding convention.
        const int cull = volume == nullptr ? kCullOff : nearOnly ? kCullFront : kCullBack;
        ApplyDepthAndCull(device, false, nearOnly ? kCompareGreater : kCompareLEqual, cull);
        DrawLightVolume(device, camera, active, light, asQuad, volume, channels);
    }

    // Ownership ends here unless the caller asked to keep the texture; a caller that did must
    // register or release it.
    if (screenShadow != nullptr && !keepShadowTexture)
    {
        if (TempRenderTexturePool* pool = TempRenderTexturePoolInstance())
            pool->Release(screenShadow);
        screenShadow = nullptr;
    }
    return screenShadow;
}

// Draws the same objects a second time, now into the camera's target, with their final passes
// reading the accumulated light from _LightBuffer. It relies on the list still being sorted, which
// keeps joinable records together. Records without a pre-pass subshader are passed over.
void RenderPrePassFinal(RenderLoopState& state, RenderObjectList& opaque, const CameraTarget& target,
                        RenderTexture* lightBuffer, bool hdr, bool linear)
{
    GfxDevice& device = CurrentGfxDevice();
    Camera& camera = *state.camera;
    device.BindRenderTarget(target.color, target.depth, 0, -1);
    const Rectf& viewport = state.viewportRect;
    device.AssignViewport(int(viewport.x), int(viewport.y), int(viewport.width), int(viewport.height));
    device.SetSRGBWrite(!hdr && linear);
    // With depth of its own the pre-pass left the target untouched: the
    // final pass clears it and fills its depth.
    if (target.ownDepth)
        camera.Clear();
    device.AssignViewMatrix(state.worldToCamera.GetPtr());

    if (lightBuffer != nullptr)
        Tintwork::GlobalPropertySheet()->SetTextureProperty(FastPropertyName("_LightBuffer"), lightBuffer);
    ShaderKeywordSet& keywords = GlobalShaderKeywords();
    // Tells the shaders how to read the light buffer: LDR light is stored inverted and starts at
    // white, HDR light adds up from black. The keyword is global, so it is set explicitly both
    // ways.
    const int hdrKeyword = ShaderKeywordIndex("HDR_LIGHT_PREPASS_ON");
    if (hdr)
        keywords.Enable(hdrKeyword);
    else
        keywords.Disable(hdrKeyword);

    const RenderSettings* settings = RenderSettingsInstance();
    const ColorRGBAf ambient = settings != nullptr ? (linear ? settings->GetAmbientLightInActiveColorSpace()
                                                             : settings->GetAmbientLight())
                                                   : ColorRGBAf();
    float sh[27] = {};
    // Nine coefficients for three channels; the first three entries are the constant terms of red,
    // green and blue. The constant basis function is about 0.2821, so ambient 0.2 is stored as
    // 0.709 and evaluates to 0.709 * 0.2821 = 0.2 in every direction.
    sh[0] = ambient.r * kPrePassAmbientToSH;
    sh[1] = ambient.g * kPrePassAmbientToSH;
    sh[2] = ambient.b * kPrePassAmbientToSH;
    const LightmapSettings* lightmaps = LightmapSettingsInstance();
    LightProbes* probes = GetCurrentLightProbes();
    if (probes != nullptr && probes->GetTetrahedronCount() == 0)
        probes = nullptr;
    PrePassBatch batching;
    for (const QueuedRenderObject& record : opaque)
    {
        const int subShader = PrePassSubShaderOf(record);
        Tintwork::RuntimeShader* form = RuntimeShaderOrError(record.shader);
        if (subShader == -1 || form == nullptr || record.material == nullptr ||
            size_t(subShader) >= form->subShaders.size())
            continue;
        const CulledNode& node = *record.node;
        BaseRenderer& renderer = *node.renderer;
        const Tintwork::SubShader& sub = *form->subShaders[size_t(subShader)];
        for (size_t p = 0; p < sub.passes.size(); ++p)
        {
            if (sub.passes[p]->GetLightMode() != kPassLightModePrePassFinal)
                continue;
            BatchDrawState current;
            FillBatchDrawState(current, record, renderer, node.info.scale, node.lodFade, subShader, int(p));
            // The fade tolerance is far tighter than in the base pass: two fades must practically
            // agree to share a batch. The stencil argument is a constant 0 and never splits one.
            if (!batching.Continues(record, current, 0, 1e-6f))
            {
                batching.Begin(current, 0);
                if (lightmaps != nullptr)
                    SetupLightmaps(*lightmaps, record.lightmapIndex, current.lightmapScaleOffset, false);
                float objectSH[27];
                // Starts from the ambient terms for each batch and adds the probe's on top, so a
                // batch never inherits the probe light of the one before.
                std::copy(sh, sh + 27, objectSH);
                if (probes != nullptr && PrePassRendererUsesLightProbes(renderer))
                {
                    // The cast holds because PrePassRendererUsesLightProbes has ruled out
                    // one-frame renderers and found a Renderer component.
                    Renderer& component = static_cast<Renderer&>(renderer);
                    float probe[27];
                    int index = -1;
                    probes->GetInterpolatedLightProbe(
                        component.GetLightProbeSamplePosition(node.info.worldAABB.m_Center), &component, probe, index);
                    for (int j = 0; j < 27; ++j)
                        objectSH[j] += probe[j];
                }
                SetSHConstants(device, objectSH);
                SetObjectScaleAndLODFade(device, node.lodFade, node.info.scale);
                batching.channels = record.material->SetPassWithShader(int(p), record.shader, subShader);
            }
            batching.Add(record);
        }
    }
    batching.batch.Flush();
    device.SetSRGBWrite(false);
}
} // namespace

// Appends to selected and does not empty it first. If the camera itself wants depth, all leftovers
// go in. Otherwise the depth serves only the main light's screen-space shadow, so only shadow
// receivers whose shader has a forward subshader are of use.
void SelectLeftoversForDepth(const RenderObjectList& leftovers, bool cameraWantsDepth, RenderObjectList& selected)
{
    for (const QueuedRenderObject& record : leftovers)
    {
        if (!cameraWantsDepth)
        {
            const Tintwork::RuntimeShader* form = record.shader != nullptr ? record.shader->GetRuntimeShader() : nullptr;
            if (record.node == nullptr || !record.node->renderer->GetReceiveShadows() || form == nullptr ||
                form->renderPathSubShader[kShaderPathForward] == -1)
                continue;
        }
        selected.push_back(record);
    }
}

bool PrePassAvailable()
{
    // The device flag is tested first, so no material is made on a device without deferred
    // lighting. Otherwise the first call here makes the light material that RenderLightPrePass
    // fetches later.
    return GetGfxCaps().supportsDeferredLighting != 0 && PrePassLightMaterial() != nullptr;
}

// Runs steps that depend on each other: base pass, depth for shaders to read, lights, final pass.
// The lights need the stencil, depth and normals of the base pass, and the final pass needs the
// finished light buffer. True covers two early exits as well, no camera and no normals texture, in
// which case result has no textures. False means the camera was destroyed, and state must not be
// touched any more.
bool RenderLightPrePass(RenderLoopState& state, RenderObjectList& opaque, RenderObjectList& leftovers,
                        ActiveLights& activeLights, bool linear, PrePassResult& result)
{
    result = PrePassResult();
    if (state.camera == nullptr)
        return true;
    GfxDevice& device = CurrentGfxDevice();
    Camera& camera = *state.camera;
    std::sort(opaque.begin(), opaque.end(), PrePassRecordLess);

    PrePassLighting lighting;
    lighting.linear = linear;
    float fade[4] = {0, 0, 0, 0}, fadeCenter[4] = {0, 0, 0, 0};
    ComputeShadowFadeParams(camera, 1.0f, fade, fadeCenter);
    lighting.fade = Vector4f(fade[0], fade[1], fade[2], fade[3]);
    SetGlobalVector("qorta_LightmapFade", lighting.fade);
    SetGlobalVector("qorta_ShadowFadeCenterAndType", Vector4f(fadeCenter[0], fadeCenter[1], fadeCenter[2], fadeCenter[3]));
    const RenderSettings* settings = RenderSettingsInstance();
    if (settings != nullptr)
    {
        const ColorRGBAf ambient = linear ? settings->GetAmbientLightInActiveColorSpace() : settings->GetAmbientLight();
        SetGlobalVector("qorta_Ambient", Vector4f(ambient.r, ambient.g, ambient.b, ambient.a));
    }
    CameraTarget target = CameraTargetSurfaces(camera, device);
    LightManager* lightManager = LightManagerInstance();
    // Without a light manager the excluded mask is 0 and no layer gets a bit. The table has to
    // live until the lights are done, because lighting keeps a pointer to it.
    const LayerStencilTable layers =
        BuildLayerStencilBits(lightManager != nullptr ? ExcludedLayerMask(*lightManager) : 0u);
    lighting.layers = &layers;
    const LightmapSettings* lightmaps = LightmapSettingsInstance();
    lighting.dual = lightmaps != nullptr && lightmaps->GetLightmapsMode() == 1;
    const float shadowDistance = state.shadowCullInfo != nullptr ? state.shadowCullInfo->shadowDistance : 0.0f;
    const QualitySettings* quality = QualitySettingsPointer();
    lighting.quality = quality != nullptr ? &quality->GetCurrent() : nullptr;

    // While this is off a shader's own stencil settings cannot overwrite the lighting classes.
    // Each way out of the function from here on switches it back on.
    Tintwork::SetPerPassStencilAllowed(false);
    result.normalsTexture =
        RenderPrePassBase(state, opaque, target, layers, leftovers, lighting.receivers, shadowDistance);
    if (result.normalsTexture == nullptr)
    {
        Tintwork::SetPerPassStencilAllowed(true);
        return true;
    }
    result.depthTexture = result.normalsTexture;
    const int width = int(state.viewportRect.width), height = int(state.viewportRect.height);

    // OpenGL ES 2.0 reads depth from a texture of its own: the base pass
    // draws once more into it.
    if (device.GetRenderer() == kGfxRendererOpenGLES20)
    {
        RenderTexture* depth = AcquirePrePassTexture(state, width, height, kDepthFormat24, kRTFormatDepth);
        if (depth != nullptr)
        {
            ApplyStencil(device, false, 0xFF, 0xFF, kCompareAlways, kStencilKeep, kStencilKeep, kStencilKeep, 0);
            RenderTexture::SetActive(depth);
            const float clear[4] = {0, 0, 0, 0};
            device.ClearTargets(7, clear, 1.0f, 0);
            device.AssignViewMatrix(state.worldToCamera.GetPtr());
            for (const QueuedRenderObject& record : opaque)
            {
                const int subShader = PrePassSubShaderOf(record);
                if (subShader != -1)
                    DrawBasePasses(record, subShader, device);
            }
            result.depthTexture = depth;
            result.separateDepthTexture = true;
            BindColorWithDepth(device, *result.normalsTexture, target.sharedDepth);
        }
    }

    // The forward leftovers join the depth when something reads it: the
    // camera's own request, or the main directional light's shadow, gathered
    // in screen space from that depth.
    const bool wantsDepth = (camera.GetDepthTextureMode() & 1) != 0;
    const ActiveLight* mainLight = activeLights.hasMainLight && !activeLights.lights.empty() ? &activeLights.lights[0]
                                                                                             : nullptr;
    const bool mainShadowed = mainLight != nullptr && mainLight->light != nullptr &&
                              mainLight->type == kLightDirectional && mainLight->light->GetShadowType() != 0;
    const DepthTextureCameraSlots& depthSlots = GetDepthTextureCameraSlots();
    Shader* depthShader = depthSlots.DepthTextureShader != nullptr ? depthSlots.DepthTextureShader(camera) : nullptr;
    if (GetGfxCaps().hasDepthTextures && (wantsDepth || mainShadowed) && !leftovers.empty() && depthShader != nullptr)
    {
        RenderObjectList selected(kMemTempAlloc);
        SelectLeftoversForDepth(leftovers, wantsDepth, selected);
        // The base pass's stencil classes are for pre-pass pixels only.
        ApplyStencil(device, false, 0xFF, 0xFF, kCompareAlways, kStencilKeep, kStencilKeep, kStencilKeep, 0);
        // With a depth texture of its own, the leftovers must be drawn into that one, because it
        // is what shaders will read. Otherwise they write the depth shared with the normals.
        if (result.separateDepthTexture)
            RenderTexture::SetActive(result.depthTexture);
        else
            BindColorWithDepth(device, *result.normalsTexture, target.sharedDepth);
        RenderObjectsWithReplacement(selected.data(), selected.size(), *depthShader, kDepthTextureReplacementTag);
        BindColorWithDepth(device, *result.normalsTexture, target.sharedDepth);
        device.AssignViewMatrix(state.worldToCamera.GetPtr());
    }

    // OpenGL ES 3.0 copies the depth the base pass left into a texture.
    if (device.GetRenderer() == kGfxRendererOpenGLES30)
    {
        RenderTexture* targetTexture = camera.GetCurrentTarget();
        const int depthBits = targetTexture != nullptr && targetTexture->GetDepthFormat() == kDepthFormat16
                                  ? kDepthFormat16
                                  : kDepthFormat24;
        RenderTexture* depth = AcquirePrePassTexture(state, width, height, depthBits, kRTFormatDepth);
        if (depth != nullptr)
        {
            // No source is passed: the copy takes what is bound, which is why the leftovers step
            // ends by binding the normals texture again. Coming after that step, it contains the
            // leftovers' depth too.
            device.CopyDepthIntoSurface(depth->GetColorSurface(), depth->GetDepthSurface());
            result.depthTexture = depth;
            result.separateDepthTexture = true;
        }
    }

    // Lighting.
    lighting.material = PrePassLightMaterial();
    if (GetGfxCaps().hasDepthTextures || result.separateDepthTexture)
        Tintwork::GlobalPropertySheet()->SetTextureProperty(FastPropertyName("_CameraDepthTexture"), result.depthTexture);
    Tintwork::GlobalPropertySheet()->SetTextureProperty(FastPropertyName("_CameraNormalsTexture"), result.normalsTexture);
    // The light shader rebuilds a pixel's camera-space position from its depth:
    // x = depth (ndc.x + p02) / p00, y = depth (ndc.y + p12) / p11.
    const Matrix4x4f& projection = camera.GetProjectionMatrix();
    const float p00 = projection.Get(0, 0), p11 = projection.Get(1, 1);
    // A square 90-degree view has p00 = 1 and p02 = 0, so a pixel at depth 10 with ndc.x = 0.5
    // lies at x = 5. A zero diagonal element gives 0 and not infinity.
    SetGlobalVector("_CameraRayScale", Vector4f(p00 != 0 ? 1.0f / p00 : 0.0f, p11 != 0 ? 1.0f / p11 : 0.0f,
                                                projection.Get(0, 2), projection.Get(1, 2)));
    // The margin gives a perfectly flat receiver some thickness: a floor with no height ends up
    // 0.02 high. Empty bounds stay empty, which keeps the lights from making shadow maps.
    lighting.receivers.Grow(kReceiverGrowth);
    {
        const bool wireframe = device.GetWireframe();
        // Quads and volumes must fill their pixels, which wireframe drawing would prevent. The old
        // setting is restored on both ways out of this block.
        device.SetWireframe(false);
        device.AssignNormalizationAndWinding(0, false);
        DeviceMatricesGuard matrices(device);
        device.ReadProjectionMatrix(lighting.projection.GetPtr());
        device.ReadViewMatrix(lighting.view.GetPtr());
        device.AssignWorldMatrix(Matrix4x4f::Identity().GetPtr());
        // A main light is entry 0; the loop leaves it out and it draws afterwards, as the one
        // light whose screen-space shadow is kept and passed on in result.mainShadowTexture.
        const size_t first = activeLights.hasMainLight ? 1 : 0;
        bool cameraGone = false;
        if (lighting.material != nullptr)
        {
            // Has to be made before the first light draws, while the camera and the lights in the
            // list still exist; RenderPrePassLight asks it after each shadow map what is left.
            const ShadowMapSurvivors survivors(activeLights, &camera);
            for (size_t i = first; i < activeLights.lights.size() && !cameraGone; ++i)
            {
                const ActiveLight& active = activeLights.lights[i];
                // Tested in each round, since the shadow map of an earlier light may have
                // destroyed this one.
                if (active.light != nullptr && !active.offScreen)
                    RenderPrePassLight(state, active, target, result.lightBuffer, lighting, false, activeLights,
                                       survivors, cameraGone);
            }
            if (first == 1 && !cameraGone && activeLights.lights[0].light != nullptr)
            {
                result.mainShadowTexture = RenderPrePassLight(state, activeLights.lights[0], target, result.lightBuffer,
                                                              lighting, true, activeLights, survivors, cameraGone);
                // CollectScreenSpaceShadows did not register the texture, so the state takes
                // charge of it only here.
                if (result.mainShadowTexture != nullptr)
                    state.AddTempTexture(result.mainShadowTexture);
            }
        }
        if (cameraGone)
        {
            // The camera's textures went back to the pool with its state.
            device.SetWireframe(wireframe);
            Tintwork::SetPerPassStencilAllowed(true);
            return false;
        }
        ResetShadowKeywords();
        ClearLightKindKeywords();
        // Without dual lightmaps z and w become 1 for the passes that follow, in place of the
        // shadow-distance fade the lights used.
        SetGlobalVector("qorta_LightmapFade", Vector4f(lighting.fade.x, lighting.fade.y,
                                                       lighting.dual ? lighting.fade.z : 1.0f,
                                                       lighting.dual ? lighting.fade.w : 1.0f));
        ApplyStencil(device, false, 0xFF, 0xFF, kCompareAlways, kStencilKeep, kStencilKeep, kStencilKeep, 0);
        // No light drew, or none got a buffer, but the final pass still samples _LightBuffer. The
        // small texture holds one uniform colour, so its size does not matter: black for HDR or
        // white for LDR, both of which stand for no light.
        if (result.lightBuffer == nullptr)
        {
            result.lightBuffer =
                AcquirePrePassTexture(state, kEmptyLightBufferSize, kEmptyLightBufferSize, kDepthFormatNone,
                                      camera.GetHDR() ? kRTFormatDefaultHDR : kRTFormatARGB32);
            if (result.lightBuffer != nullptr)
            {
                device.BindRenderTarget(result.lightBuffer->GetColorSurface(), nullptr, 0, -1);
                device.AssignViewport(0, 0, kEmptyLightBufferSize, kEmptyLightBufferSize);
                const ColorRGBAf clear = EmptyLightBufferColor(camera.GetHDR());
                const float color[4] = {clear.r, clear.g, clear.b, clear.a};
                device.ClearTargets(1, color, 1.0f, 0);
                device.MarkSurfaceRestoreExpected(target.sharedDepth);
            }
        }
        device.SetWireframe(wireframe);
    }
    Tintwork::SetPerPassStencilAllowed(true);

    // The stencil classes are spent: cameras that ask get it cleared for
    // what draws after the lighting.
    if (camera.GetClearStencilAfterLightingPass())
    {
        const float none[4] = {0, 0, 0, 0};
        device.ClearTargets(kClearStencil, none, 1.0f, 0);
    }

    RenderPrePassFinal(state, opaque, target, result.lightBuffer, camera.GetHDR(), linear);
    if (result.lightBuffer != nullptr)
    {
        for (RenderSurfaceBase* surface : {result.lightBuffer->GetColorSurface(), result.lightBuffer->GetDepthSurface()})
            if (surface != nullptr)
                device.ConfigureSurface(surface, 0, -4);
    }

    // Only on request: a full-screen quad writes depth and normals into one texture. A missing
    // shader or texture leaves result.depthNormalsTexture null, and the function still succeeds.
    if ((camera.GetDepthTextureMode() & 2) != 0)
        if (Qorta::Material* combine = CombineDepthNormalsMaterial())
        {
            RenderTexture* combined = AcquirePrePassTexture(state, width, height, kDepthFormatNone, kRTFormatARGB32);
            if (combined != nullptr)
            {
                RenderTexture::SetActive(combined);
                const float clear[4] = {0.5f, 0.5f, 1.0f, 1.0f};
                device.ClearTargets(1, clear, 1.0f, 0);
                DeviceMatricesGuard matrices(device);
                combine->SetPassWithShader(0, combine->GetShader(), 0);
                DrawLightQuad(device, camera, Rectf(0, 0, 1, 1));
                Tintwork::GlobalPropertySheet()->SetTextureProperty(FastPropertyName("_CameraDepthNormalsTexture"), combined);
                result.depthNormalsTexture = combined;
                // The quad was drawn into the combined texture; what draws next needs the camera's
                // target and rectangle back.
                device.BindRenderTarget(target.color, target.depth, 0, -1);
                const Rectf& viewport = state.viewportRect;
                device.AssignViewport(int(viewport.x), int(viewport.y), int(viewport.width), int(viewport.height));
            }
        }
    device.AssignViewMatrix(state.worldToCamera.GetPtr());
    return true;
}
