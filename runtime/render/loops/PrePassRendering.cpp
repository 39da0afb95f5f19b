// The deferred lighting pre-pass: base pass, light buffer and final pass.
#include "runtime/render/loops/PrePassRendering.h"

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
#include "runtime/render/Camera.h"
#include "runtime/render/CameraCullOutput.h"
#include "runtime/render/DeviceWorldMatrix.h"
#include "runtime/render/ImmediateDrawing.h"
#include "runtime/render/LightmapSetup.h"
#include "runtime/render/RenderSettings.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/ViewportHelpers.h"
#include "runtime/render/lights/ActiveLights.h"
#include "runtime/render/lights/Light.h"
#include "runtime/render/lights/LightProbes.h"
#include "runtime/render/lights/LightSetup.h"
#include "runtime/render/loops/PrePassRenderLoop.h"
#include "runtime/render/loops/RenderLoop.h"
#include "runtime/render/loops/RenderLoopShared.h"
#include "runtime/render/shadows/ShadowCullData.h"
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
const char kCombineDepthNormalsShaderName[] = "Hidden/Internal-CombineDepthNormals";
constexpr int kPrePassMaterialHideFlags = 13;
constexpr int kEmptyLightBufferSize = 16;
constexpr float kReceiverGrowth = 0.01f;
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
    Shader* shader = FindPrePassShader(kPrePassLightShaderName);
    if (shader == nullptr)
        return nullptr;
    Qorta::Material* made = Qorta::Material::CreateWithShader(shader, kPrePassMaterialHideFlags);
    material = PPtr<Qorta::Material>(made);
    return made;
}

Qorta::Material* CombineDepthNormalsMaterial()
{
    static PPtr<Qorta::Material> material;
    if (Qorta::Material* existing = material.Resolve())
        return existing;
    Shader* shader = FindPrePassShader(kCombineDepthNormalsShaderName);
    if (shader == nullptr)
        return nullptr;
    Qorta::Material* made = Qorta::Material::CreateWithShader(shader, kPrePassMaterialHideFlags);
    material = PPtr<Qorta::Material>(made);
    return made;
}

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

void SetGlobalVector(const char* name, const Vector4f& value)
{
    const float v[4] = {value.x, value.y, value.z, value.w};
    const FastPropertyName property(name);
    if (property.IsBuiltinVector())
        CurrentGfxDevice().GetBuiltinParamValues().SetVectorParam(property.BuiltinIndex(), value);
    else
        Tintwork::GlobalPropertySheet()->SetVectorProperty(property, v);
}

RenderTexture* AcquirePrePassTexture(RenderLoopState& state, int width, int height, int depthFormat, int format)
{
    TempRenderTexturePool* pool = TempRenderTexturePoolInstance();
    RenderTexture* texture =
        pool != nullptr ? pool->Acquire(width, height, depthFormat, format, 0, kTempRTReadWriteLinear, 1) : nullptr;
    if (texture == nullptr)
        return nullptr;
    texture->SetFilterMode(0);
    if (!texture->IsCreated())
        texture->Create();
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

// Draws every "PREPASSBASE" pass of the record's pre-pass subshader.
void DrawBasePasses(const QueuedRenderObject& record, int subShader, GfxDevice& device, int stencilReference,
                    bool withStencil)
{
    Tintwork::RuntimeShader* form = RuntimeShaderOrError(record.shader);
    if (form == nullptr || record.material == nullptr || subShader < 0 ||
        size_t(subShader) >= form->subShaders.size())
        return;
    const CulledNode& node = *record.node;
    BaseRenderer& renderer = *node.renderer;
    const Tintwork::SubShader& sub = *form->subShaders[size_t(subShader)];
    for (size_t p = 0; p < sub.passes.size(); ++p)
    {
        if (sub.passes[p]->GetLightMode() != kPassLightModePrePassBase)
            continue;
        SetObjectScaleAndLODFade(device, node.lodFade, node.info.scale);
        renderer.ApplyBlockToStateProperties(*record.material, *record.shader, subShader);
        const ShaderChannelBinding* channels = record.material->SetPassWithShader(int(p), record.shader, subShader);
        if (withStencil)
            ApplyStencil(device, true, 0xFF, PrePassStencil::kBaseWriteMask, kCompareAlways, kStencilReplace,
                         kStencilKeep, kStencilKeep, stencilReference);
        if (channels == nullptr)
            continue;
        AssignDeviceWorldMatrix(node.info.worldMatrix, node.info.transformType);
        renderer.RenderSubsetWithChannels(record.subsetIndex, static_cast<const ChannelAssigns&>(*channels));
    }
}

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
    bool IsEmpty() const { return !(min.x <= max.x); }
};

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
    const uint32_t clearMask = camera.GetClearFlags() == kCameraClearNothing && !target.ownDepth ? 1u : 7u;
    device.ClearTargets(clearMask, clearColor, 1.0f, 0);
    device.AssignViewMatrix(state.worldToCamera.GetPtr());

    const LightmapSettings* lightmaps = LightmapSettingsInstance();
    const bool dual = lightmaps != nullptr && lightmaps->GetLightmapsMode() == 1;
    const bool probesExist = GetCurrentLightProbes() != nullptr;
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
        const uint8_t layerBit = uint32_t(layer) < 32u ? layers.bits[layer] : 0;
        DrawBasePasses(record, subShader, device, PrePassBaseStencilReference(full, inShadowRange, layerBit), true);
        receivers.Grow(node.info.worldAABB);
    }
    return normals;
}

void DrawLightQuad(GfxDevice& device, Camera& camera, const Rectf& rect)
{
    DeviceViewProjectionGuard guard(device);
    LoadOrthoZeroToOne(0.0f, camera.GetFar(), false, device);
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

void DrawLightVolume(GfxDevice& device, Camera& camera, const ActiveLight& active, const Light& light, bool asQuad)
{
    Mesh* mesh = nullptr;
    if (!asQuad && GetPrePassSlots().FindLightVolumeMesh != nullptr)
    {
        if (active.type == kLightPoint)
            mesh = GetPrePassSlots().FindLightVolumeMesh(PointLightVolumeMeshName(active.screenRect.height));
        else if (active.type == kLightSpot)
            mesh = GetPrePassSlots().FindLightVolumeMesh(kSpotLightVolumeMeshName);
    }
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
        const float side = range / light.GetSpotCotangent();
        matrix = lightToWorld;
        matrix.Scale(Vector3f(side, side, range));
    }
    ChannelAssigns positionOnly;
    positionOnly.Bind(kShaderChannelVertex, ShaderChannelBinding::DefaultSlotForChannel(kShaderChannelVertex));
    DrawMeshNow(positionOnly, mesh, matrix, 0);
}

// Draws one light into the light buffer (made on first use).
void RenderPrePassLight(RenderLoopState& state, const ActiveLight& active, const CameraTarget& target,
                        RenderTexture*& lightBuffer, Qorta::Material& material, const LayerStencilTable& layers,
                        bool linear, bool dual)
{
    GfxDevice& device = CurrentGfxDevice();
    Camera& camera = *state.camera;
    const Light& light = *active.light;
    const bool hdr = camera.GetHDR();
    if (lightBuffer == nullptr)
    {
        // LDR light is kept in 8-bit ARGB32: the device's default format
        // follows the back buffer, which may be a 16-bit one.
        lightBuffer = AcquirePrePassTexture(state, int(state.viewportRect.width), int(state.viewportRect.height),
                                            kDepthFormatNone, hdr ? kRTFormatDefaultHDR : kRTFormatARGB32);
        if (lightBuffer == nullptr)
            return;
        BindColorWithDepth(device, *lightBuffer, target.sharedDepth);
        const ColorRGBAf clear = EmptyLightBufferColor(hdr);
        const float color[4] = {clear.r, clear.g, clear.b, clear.a};
        device.ClearTargets(1, color, 1.0f, 0);
    }

    const Vector3f position = light.GetWorldPosition();
    const Vector3f forward = light.GetWorldForward();
    const float range = light.GetRange();
    const bool asQuad = active.type == kLightDirectional || active.type == kLightArea ||
                        (active.crossesNearPlane && active.crossesFarPlane);
    // Published globally and on the light material, whose own values the
    // light passes read first.
    const Vector4f color = PrePassLightColor(light, linear);
    const Vector4f lightPos(position.x, position.y, position.z, range > 0 ? 1.0f / (range * range) : 0);
    const Vector4f lightDir(forward.x, forward.y, forward.z, 0);
    SetGlobalVector("_LightColor", color);
    SetGlobalVector("_LightPos", lightPos);
    SetGlobalVector("_LightDir", lightDir);
    SetGlobalVector("_LightAsQuad", Vector4f(asQuad ? 1.0f : 0.0f, 0, 0, 0));
    material.SetColor(FastPropertyName("_LightColor"), ColorRGBAf(color.x, color.y, color.z, color.w));
    material.SetColor(FastPropertyName("_LightPos"), ColorRGBAf(lightPos.x, lightPos.y, lightPos.z, lightPos.w));
    material.SetColor(FastPropertyName("_LightDir"), ColorRGBAf(lightDir.x, lightDir.y, lightDir.z, lightDir.w));
    material.SetFloat(FastPropertyName("_LightAsQuad"), asQuad ? 1.0f : 0.0f);
    const FastPropertyName lightMatrix("_LightMatrix0");
    if (lightMatrix.IsBuiltinMatrix())
        device.GetBuiltinParamValues().SetMatrixParam(lightMatrix.BuiltinIndex(), light.GetWorldToLightMatrix());
    // Shadow maps reach the pre-pass through the shadow seam; without one the
    // light draws unshadowed.
    ResetShadowKeywords();

    const int lightClass = PrePassLightClass(light);
    const uint8_t excluded = ExcludedLayerStencilBits(layers, light.GetCullingMask());
    const bool marksVolume = lightClass == 0 && !asQuad && active.type != kLightDirectional &&
                             !active.crossesNearPlane && !active.crossesFarPlane &&
                             GetPrePassSlots().FindLightVolumeMesh != nullptr;
    const Tintwork::RuntimeShader* form = material.GetShader() != nullptr ? material.GetShader()->GetRuntimeShader()
                                                                          : nullptr;
    const int passCount = form != nullptr && !form->subShaders.empty() ? int(form->subShaders[0]->passes.size()) : 1;
    const int lightPass = passCount >= 2 && hdr ? 1 : 0;

    if (marksVolume)
    {
        // The volume's back faces behind the scene and front faces in front
        // of it leave bit 4 set where the scene lies inside the volume.
        material.SetPassWithShader(lightPass, material.GetShader(), 0);
        GfxBlendStateDesc noColor;
        noColor.renderTargetWriteMask = 0;
        device.ApplyBlendState(device.MakeBlendState(noColor), 0);
        ApplyDepthAndCull(device, false, kCompareLEqual, kCullOff);
        ApplyStencil(device, true, 0xFF, PrePassStencil::kVolumeScratch, excluded != 0 ? kCompareNotEqual : kCompareAlways,
                     kStencilKeep, kStencilKeep, kStencilInvert, 0xC0 | excluded);
        DrawLightVolume(device, camera, active, light, false);
    }

    PrePassStencilPass passes[2];
    const int count = PrePassLightStencilPasses(lightClass, dual, excluded, passes);
    for (int i = 0; i < count; ++i)
    {
        material.SetPassWithShader(lightPass, material.GetShader(), 0);
        uint8_t readMask = passes[i].readMask, reference = passes[i].reference;
        if (marksVolume)
        {
            readMask |= PrePassStencil::kVolumeScratch;
            reference |= PrePassStencil::kVolumeScratch;
            ApplyStencil(device, true, readMask, PrePassStencil::kVolumeScratch, kCompareEqual, kStencilZero,
                         kStencilZero, kStencilZero, reference);
        }
        else
            ApplyStencil(device, true, readMask, 0, kCompareEqual, kStencilKeep, kStencilKeep, kStencilKeep, reference);
        const bool nearOnly = !asQuad && active.crossesNearPlane && !active.crossesFarPlane;
        // The screen quad faces the camera whatever the winding convention.
        const int cull = asQuad ? kCullOff : nearOnly ? kCullFront : kCullBack;
        ApplyDepthAndCull(device, false, nearOnly ? kCompareGreater : kCompareLEqual, cull);
        DrawLightVolume(device, camera, active, light, asQuad);
    }
}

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
    sh[0] = ambient.r * kPrePassAmbientToSH;
    sh[1] = ambient.g * kPrePassAmbientToSH;
    sh[2] = ambient.b * kPrePassAmbientToSH;
    const LightmapSettings* lightmaps = LightmapSettingsInstance();
    LightProbes* probes = GetCurrentLightProbes();
    if (probes != nullptr && probes->GetTetrahedronCount() == 0)
        probes = nullptr;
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
            if (lightmaps != nullptr)
                SetupLightmaps(*lightmaps, record.lightmapIndex,
                               record.staticBatchKey != 0 ? Vector4f(1, 1, 0, 0) : renderer.GetLightmapTilingOffset(),
                               false);
            float objectSH[27];
            std::copy(sh, sh + 27, objectSH);
            if (probes != nullptr && PrePassRendererUsesLightProbes(renderer))
            {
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
            const ShaderChannelBinding* channels =
                record.material->SetPassWithShader(int(p), record.shader, subShader);
            if (channels == nullptr)
                continue;
            AssignDeviceWorldMatrix(node.info.worldMatrix, node.info.transformType);
            renderer.RenderSubsetWithChannels(record.subsetIndex, static_cast<const ChannelAssigns&>(*channels));
        }
    }
    device.SetSRGBWrite(false);
}
// The light shader lights from the normals alone: directional lights. Point
// and spot lights need the pixel's position from the depth texture, which it
// does not reconstruct yet, so they are left out rather than lit wrongly.
bool LightShaderCovers(const ActiveLight& active) { return active.type == kLightDirectional; }
} // namespace

bool PrePassAvailable()
{
    return GetGfxCaps().supportsDeferredLighting != 0 && PrePassLightMaterial() != nullptr;
}

void RenderLightPrePass(RenderLoopState& state, RenderObjectList& opaque, RenderObjectList& leftovers,
                        const ActiveLights& activeLights, bool linear, PrePassResult& result)
{
    result = PrePassResult();
    if (state.camera == nullptr)
        return;
    GfxDevice& device = CurrentGfxDevice();
    Camera& camera = *state.camera;
    std::sort(opaque.begin(), opaque.end(), PrePassRecordLess);

    const RenderSettings* settings = RenderSettingsInstance();
    if (settings != nullptr)
    {
        const ColorRGBAf ambient = linear ? settings->GetAmbientLightInActiveColorSpace() : settings->GetAmbientLight();
        SetGlobalVector("qorta_Ambient", Vector4f(ambient.r, ambient.g, ambient.b, ambient.a));
    }
    CameraTarget target = CameraTargetSurfaces(camera, device);
    LightManager* lightManager = LightManagerInstance();
    const LayerStencilTable layers =
        BuildLayerStencilBits(lightManager != nullptr ? ExcludedLayerMask(*lightManager) : 0u);
    const LightmapSettings* lightmaps = LightmapSettingsInstance();
    const bool dual = lightmaps != nullptr && lightmaps->GetLightmapsMode() == 1;
    const float shadowDistance = state.shadowCullInfo != nullptr ? state.shadowCullInfo->shadowDistance : 0.0f;

    Tintwork::SetPerPassStencilAllowed(false);
    ReceiverBox receivers;
    result.normalsTexture = RenderPrePassBase(state, opaque, target, layers, leftovers, receivers, shadowDistance);
    if (result.normalsTexture == nullptr)
    {
        Tintwork::SetPerPassStencilAllowed(true);
        return;
    }
    result.depthTexture = result.normalsTexture;

    // OpenGL ES reads depth from a texture of its own: the base pass draws
    // once more into it.
    if (device.GetRenderer() == kGfxRendererOpenGLES20)
    {
        RenderTexture* depth = AcquirePrePassTexture(state, int(state.viewportRect.width),
                                                     int(state.viewportRect.height), kDepthFormat24, kRTFormatDepth);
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
                    DrawBasePasses(record, subShader, device, 0, false);
            }
            result.depthTexture = depth;
            result.separateDepthTexture = true;
        }
    }

    // Lighting.
    Qorta::Material* material = PrePassLightMaterial();
    if (GetGfxCaps().hasDepthTextures || result.separateDepthTexture)
        Tintwork::GlobalPropertySheet()->SetTextureProperty(FastPropertyName("_CameraDepthTexture"), result.depthTexture);
    Tintwork::GlobalPropertySheet()->SetTextureProperty(FastPropertyName("_CameraNormalsTexture"), result.normalsTexture);
    {
        const bool wireframe = device.GetWireframe();
        device.SetWireframe(false);
        device.AssignNormalizationAndWinding(0, false);
        DeviceMatricesGuard matrices(device);
        device.AssignWorldMatrix(Matrix4x4f::Identity().GetPtr());
        const size_t first = activeLights.hasMainLight ? 1 : 0;
        if (material != nullptr)
        {
            for (size_t i = first; i < activeLights.lights.size(); ++i)
            {
                const ActiveLight& active = activeLights.lights[i];
                if (active.light != nullptr && !active.offScreen && LightShaderCovers(active))
                    RenderPrePassLight(state, active, target, result.lightBuffer, *material, layers, linear, dual);
            }
            if (first == 1 && activeLights.lights[0].light != nullptr && LightShaderCovers(activeLights.lights[0]))
                RenderPrePassLight(state, activeLights.lights[0], target, result.lightBuffer, *material, layers,
                                   linear, dual);
        }
        ResetShadowKeywords();
        ApplyStencil(device, false, 0xFF, 0xFF, kCompareAlways, kStencilKeep, kStencilKeep, kStencilKeep, 0);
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

    RenderPrePassFinal(state, opaque, target, result.lightBuffer, camera.GetHDR(), linear);

    if ((camera.GetDepthTextureMode() & 2) != 0)
        if (Qorta::Material* combine = CombineDepthNormalsMaterial())
        {
            RenderTexture* combined = AcquirePrePassTexture(state, int(state.viewportRect.width),
                                                            int(state.viewportRect.height), kDepthFormatNone,
                                                            kRTFormatARGB32);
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
                device.BindRenderTarget(target.color, target.depth, 0, -1);
            }
        }
    device.AssignViewMatrix(state.worldToCamera.GetPtr());
}
