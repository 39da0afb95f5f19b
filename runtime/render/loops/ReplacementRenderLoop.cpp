// Replacement-shader draws: collected per material slot, sorted nearest
// first within sorting layer, order and subshader, drawn pass by pass.
#include "runtime/render/loops/ReplacementRenderLoop.h"

#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/ShaderTags.h"
#include "runtime/gfx/VBO.h"
#include "runtime/render/BaseRenderer.h"
#include "runtime/render/Camera.h"
#include "runtime/render/CameraCullOutput.h"
#include "runtime/render/CameraRenderDriver.h"
#include "runtime/render/DeviceWorldMatrix.h"
#include "runtime/render/loops/RenderObjectLists.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/RuntimeShader.h"
#include "runtime/shaders/Shader.h"

#include <algorithm>

namespace
{
// When noTag is set the id is a mere filler and is not looked at.
struct ReplacementTag
{
    bool noTag;
    int id;
};

ReplacementTag ResolveTag(const char* tag)
{
    if (tag == nullptr || tag[0] == '\0')
        return ReplacementTag{true, 0};
    return ReplacementTag{false, ShaderTagIDForName(tag)};
}

// Gives the address of the matrix the camera returns by reference, not a copy, so it is valid only
// as long as the camera keeps it. Null without a driver or a current camera, in which case both
// callers draw nothing.
const Matrix4x4f* CurrentWorldToCamera()
{
    CameraRenderDriver* driver = CameraRenderDriverInstanceUnchecked();
    Camera* camera = driver != nullptr ? driver->GetCurrentCamera() : nullptr;
    return camera != nullptr ? &camera->GetWorldToCameraMatrix() : nullptr;
}
} // namespace

// The subshader is settled here and not while drawing, because it is one of the sort keys. The
// node is stored as a pointer and later dereferenced unchecked, so it must be non-null, have a
// renderer and outlive the list.
bool AppendReplacementDraw(ReplacementDrawList& draws, Qorta::Material* material, Shader& shader, bool noTag,
                           int tagId, const CulledNode* node, int materialIndex, int32_t sortKey,
                           uint16_t rendererSortValue, float depth)
{
    if (material == nullptr)
        material = Qorta::SharedInternalMaterial();
    if (material == nullptr)
        return false;
    int subShader = 0;
    if (!noTag)
    {
        // The own shader supplies only the tag value that picks the replacement's subshader; the
        // draw itself goes through the replacement.
        Shader* own = material->GetShaderOrError();
        const Tintwork::RuntimeShader* form = own != nullptr ? own->GetRuntimeShader() : nullptr;
        const int value = form != nullptr ? form->GetTag(tagId, false) : -1;
        if (value == -1)
            return false;
        subShader = shader.FindSubShaderIndexByTag(tagId, value);
        if (subShader == -1)
            return false;
    }
    ReplacementDraw draw;
    draw.depth = depth;
    draw.subShaderIndex = subShader;
    draw.material = material;
    draw.node = node;
    draw.shader = &shader;
    draw.materialIndex = materialIndex;
    draw.sortingLayer = int16_t(sortKey & 0xFFFF);
    draw.sortingOrder = int16_t(uint32_t(sortKey) >> 16);
    draw.rendererSortValue = rendererSortValue;
    // Doubles the capacity, starting from at least 1: the callers reserve count / 4, which is 0
    // for three objects.
    if (draws.size() == draws.capacity())
        draws.reserve(std::max<size_t>(1, draws.capacity() * 2));
    draws.push_back(draw);
    return true;
}

// The subshader outranks depth, so nearest first holds only within one subshader. Draws that tie
// on all five keys may come out in any order.
void SortReplacementDraws(ReplacementDraw* draws, size_t count)
{
    std::sort(draws, draws + count, [](const ReplacementDraw& a, const ReplacementDraw& b) {
        if (a.sortingLayer != b.sortingLayer)
            return a.sortingLayer < b.sortingLayer;
        if (a.sortingOrder != b.sortingOrder)
            return a.sortingOrder < b.sortingOrder;
        if (a.subShaderIndex != b.subShaderIndex)
            return a.subShaderIndex < b.subShaderIndex;
        if (a.depth != b.depth)
            return a.depth > b.depth;
        return a.rendererSortValue > b.rendererSortValue;
    });
}

// Sorts the caller's list in place and leaves viewMatrix set on the device. Each pass of a draw is
// issued before the next draw starts, unlike the loops that sort single passes.
void DrawReplacementDraws(const Matrix4x4f& viewMatrix, ReplacementDrawList& draws)
{
    SortReplacementDraws(draws.data(), draws.size());
    GfxDevice& device = CurrentGfxDevice();
    device.AssignViewMatrix(viewMatrix.GetPtr());
    for (const ReplacementDraw& draw : draws)
    {
        BaseRenderer& renderer = *draw.node->renderer;
        device.AssignScaleParam(1.0f);
        renderer.ApplyBlockToStateProperties(*draw.material, *draw.shader, draw.subShaderIndex);
        const Tintwork::RuntimeShader* form = draw.shader->GetRuntimeShader();
        // With no tag, subshader 0 was chosen without looking at the shader, so one that has no
        // subshaders is caught here.
        if (form == nullptr || draw.subShaderIndex < 0 || size_t(draw.subShaderIndex) >= form->subShaders.size())
            continue;
        const size_t passCount = form->subShaders[size_t(draw.subShaderIndex)]->passes.size();
        for (size_t p = 0; p < passCount; ++p)
        {
            const ShaderChannelBinding* channels =
                draw.material->SetPassWithShader(int(p), draw.shader, draw.subShaderIndex);
            // Skips just this pass; the object's other passes are still tried.
            if (channels == nullptr)
                continue;
            AssignDeviceWorldMatrix(draw.node->info.worldMatrix, draw.node->info.transformType);
            renderer.RenderSubsetWithChannels(renderer.ReadSubsetIndex(draw.materialIndex),
                                              static_cast<const ChannelAssigns&>(*channels));
        }
    }
}

void RenderNodesWithReplacement(const CulledNode* nodes, size_t count, Shader& shader, const char* tag)
{
    const Matrix4x4f* worldToCamera = CurrentWorldToCamera();
    if (worldToCamera == nullptr)
        return;
    const Matrix4x4f& m = *worldToCamera;
    const ReplacementTag resolved = ResolveTag(tag);
    ReplacementDrawList draws(kMemTempAlloc);
    // A starting guess of one draw per four nodes; AppendReplacementDraw grows the list when more
    // slots qualify.
    draws.reserve(count / 4);
    for (size_t i = 0; i < count; ++i)
    {
        const CulledNode& node = nodes[i];
        if (node.renderer == nullptr)
            continue;
        const Vector3f& c = node.info.worldAABB.m_Center;
        // View-space z of the bounds centre, used unnegated because the sort wants larger to mean
        // nearer: -2 is drawn before -8.
        const float depth = m.m_Data[2] * c.x + m.m_Data[6] * c.y + m.m_Data[10] * c.z + m.m_Data[14];
        const int materialCount = node.renderer->ReadMaterialCount();
        // All slots of a node share its depth, sorting key and sort value, so only their
        // subshaders can order them against each other.
        for (int slot = 0; slot < materialCount; ++slot)
            AppendReplacementDraw(draws, node.renderer->ReadMaterial(slot), shader, resolved.noTag, resolved.id, &node,
                                  slot, node.renderer->GetSortingKey(), uint16_t(node.renderer->ReadSortValue()),
                                  depth);
    }
    DrawReplacementDraws(m, draws);
}

// Unlike the node version, depth is the record's sortDistance, so the loop's distance mode and the
// renderer's sort offset carry over. The material is read again from the renderer by slot, and the
// subshader is chosen anew from the tag given here.
void RenderObjectsWithReplacement(const QueuedRenderObject* records, size_t count, Shader& shader, const char* tag)
{
    const Matrix4x4f* worldToCamera = CurrentWorldToCamera();
    if (worldToCamera == nullptr)
        return;
    const ReplacementTag resolved = ResolveTag(tag);
    ReplacementDrawList draws(kMemTempAlloc);
    draws.reserve(count / 4);
    for (size_t i = 0; i < count; ++i)
    {
        const QueuedRenderObject& record = records[i];
        BaseRenderer* renderer = record.node != nullptr ? record.node->renderer : nullptr;
        if (renderer == nullptr)
            continue;
        AppendReplacementDraw(draws, renderer->ReadMaterial(record.materialIndex), shader, resolved.noTag,
                              resolved.id, record.node, record.materialIndex, renderer->GetSortingKey(),
                              record.rendererSortValue, record.sortDistance);
    }
    DrawReplacementDraws(*worldToCamera, draws);
}

// All five pointers start out null, so RenderDepthTexturesForList returns early until the slots
// have been filled.
DepthTextureCameraSlots& GetDepthTextureCameraSlots()
{
    static DepthTextureCameraSlots slots{};
    return slots;
}

// Handles the two textures independently, each as bind, draw, then SetupRender. The records are
// only read; each draw call builds and sorts its own list.
void RenderDepthTexturesForList(Camera& camera, RenderTexture* depthTexture, RenderTexture* depthNormalsTexture,
                                const QueuedRenderObject* records, size_t count, bool separateDepthTexture,
                                bool leftoverMode)
{
    // A missing depth texture also rules out the depth-normals one, even if that was passed.
    if (depthTexture == nullptr || count == 0)
        return;
    const DepthTextureCameraSlots& slots = GetDepthTextureCameraSlots();
    // These three are needed for either texture. The two shader getters may be null, which only
    // turns off the texture they serve.
    if (slots.DepthTextureMode == nullptr || slots.BindDepthTarget == nullptr || slots.SetupRender == nullptr)
        return;
    const int mode = slots.DepthTextureMode(camera);
    const int setupFlags = leftoverMode ? kDepthTextureSetupLeftover : kDepthTextureSetupTransparent;
    Shader* depthShader = slots.DepthTextureShader != nullptr ? slots.DepthTextureShader(camera) : nullptr;
    // The mode is a bit mask, so 3 asks for both textures. In leftover mode this block is skipped
    // and only depth-normals can be drawn.
    if (GetGfxCaps().hasDepthTextures && !leftoverMode && (mode & 1) != 0 && depthShader != nullptr)
    {
        slots.BindDepthTarget(camera, depthTexture, separateDepthTexture);
        RenderObjectsWithReplacement(records, count, *depthShader, kDepthTextureReplacementTag);
        slots.SetupRender(camera, setupFlags);
    }
    Shader* normalsShader =
        slots.DepthNormalsTextureShader != nullptr ? slots.DepthNormalsTextureShader(camera) : nullptr;
    if (depthNormalsTexture != nullptr && (mode & 2) != 0 && normalsShader != nullptr)
    {
        // Passes false whatever separateDepthTexture says, so the normals are drawn against the
        // camera target's depth.
        slots.BindDepthTarget(camera, depthNormalsTexture, false);
        RenderObjectsWithReplacement(records, count, *normalsShader, kDepthTextureReplacementTag);
        slots.SetupRender(camera, setupFlags);
    }
}
