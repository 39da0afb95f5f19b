// Drawing a set of objects with one replacement shader, the subshader chosen
// per object by a tag's value in the object's own shader: the camera's depth
// and depth-normals textures and replacement-shader cameras. Nearest first,
// never batched.
#pragma once

#include "runtime/core/memory/DynamicArray.h"

#include <cstddef>
#include <cstdint>

class Camera;
class RenderTexture;
class Shader;
struct CulledNode;
struct Matrix4x4f;
struct QueuedRenderObject;
namespace Qorta
{
class Material;
}

struct ReplacementDraw
{
    // Larger is nearer.
    float depth;
    int32_t subShaderIndex;
    Qorta::Material* material;
    const CulledNode* node;
    Shader* shader;
    int32_t materialIndex;
    int16_t sortingLayer;
    int16_t sortingOrder;
    uint16_t rendererSortValue;
};

typedef DynamicArray<ReplacementDraw> ReplacementDrawList;

// An empty tag name means no tag: every object takes subshader 0.
void RenderNodesWithReplacement(const CulledNode* nodes, size_t count, Shader& shader, const char* tag);
void RenderObjectsWithReplacement(const QueuedRenderObject* records, size_t count, Shader& shader, const char* tag);
// False when the material's shader has no value for the tag or no replacement
// subshader carries it (nothing appended).
bool AppendReplacementDraw(ReplacementDrawList& draws, Qorta::Material* material, Shader& shader, bool noTag,
                           int tagId, const CulledNode* node, int materialIndex, int32_t sortKey,
                           uint16_t rendererSortValue, float depth);
void SortReplacementDraws(ReplacementDraw* draws, size_t count);
void DrawReplacementDraws(const Matrix4x4f& viewMatrix, ReplacementDrawList& draws);
// Adds the records to the camera's depth textures (none in leftover mode for
// the depth texture itself).
void RenderDepthTexturesForList(Camera& camera, RenderTexture* depthTexture, RenderTexture* depthNormalsTexture,
                                const QueuedRenderObject* records, size_t count, bool separateDepthTexture,
                                bool leftoverMode);

constexpr char kDepthTextureReplacementTag[] = "RenderType";
// Camera::SetupRender flags after drawing into a depth texture.
constexpr int kDepthTextureSetupLeftover = 2;
constexpr int kDepthTextureSetupTransparent = 18;

// What the depth textures need of the camera, filled by the camera's rendering.
// Any empty entry: the depth textures get nothing from the lists.
struct DepthTextureCameraSlots
{
    // Bit 0 depth, bit 1 depth-normals.
    int (*DepthTextureMode)(Camera& camera);
    Shader* (*DepthTextureShader)(Camera& camera);
    Shader* (*DepthNormalsTextureShader)(Camera& camera);
    // Makes the texture active (separate) or binds its colour with the camera target's depth.
    void (*BindDepthTarget)(Camera& camera, RenderTexture* texture, bool separate);
    void (*SetupRender)(Camera& camera, int flags);
};
DepthTextureCameraSlots& GetDepthTextureCameraSlots();
