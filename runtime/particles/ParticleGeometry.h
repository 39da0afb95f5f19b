// The particles' vertices: camera-facing, stretched, horizontal and vertical
// quads built in view space (drawn with identity view and world matrices),
// and the placement of mesh particles.
#pragma once

#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Vector2f.h"
#include "runtime/core/math/Vector4f.h"
#include "runtime/particles/ParticleBuffer.h"

#include <cstddef>

enum ParticleRenderMode
{
    kParticleBillboard = 0,
    kParticleStretched = 1,
    kParticleHorizontal = 2,
    kParticleVertical = 3,
    kParticleMesh = 4,
};

// One quad corner: position, normal, colour, uv, and in the tangent the uv of
// the same corner in the next sheet frame with the blend factor.
struct ParticleQuadVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
    Vector2f uv;
    Vector4f tangent;
};
static_assert(sizeof(ParticleQuadVertex) == 52, "a quad vertex is 52 bytes (channels 0x2F)");

// The renderer's settings the geometry reads.
struct ParticleQuadSettings
{
    int renderMode = kParticleBillboard;
    float cameraVelocityScale = 0.0f;
    float velocityScale = 0.0f;
    float lengthScale = 2.0f;
    float maxParticleSize = 0.5f;
    float normalDirection = 1.0f;
};

// The camera as the geometry sees it.
struct ParticleQuadCamera
{
    Matrix4x4f view;
    bool orthographic = false;
    float widthAtFar = 1.0f; // world width of the view at the far plane
    float farClip = 1000.0f;
    Vector3f velocity{ 0.0f, 0.0f, 0.0f }; // world space
};

// Per-draw colours, sizes and optional sheet frames of the drawn particles.
struct ParticleRenderData
{
    const ColorRGBA32* colors = nullptr;
    const float* sizes = nullptr;
    const float* frames = nullptr;
};

struct ParticleQuadContext
{
    Matrix4x4f view;
    Vector3f cameraVelocity;
    ParticleQuadSettings settings;
    int tilesX = 1, tilesY = 1;
    float K = 0.0f, C = 0.0f;
    float tileCount = 1.0f, invTilesX = 1.0f, invTilesY = 1.0f;
    Vector3f right, up;
    bool frames = false;
    float cornerNormalScale = 0.0f;
    Vector3f baseNormal;
};

void PrepareQuadContext(ParticleQuadContext& context, const ParticleQuadCamera& camera,
                        const ParticleQuadSettings& settings, int tilesX, int tilesY, bool frames);
// Writes end - first quads (4 vertices each) for the particles [first, end).
// MV: particle space to view space; CW: the affine inverse of the view.
void GenerateQuads(const ParticleQuadContext& context, const Matrix4x4f& MV, const Matrix4x4f& CW,
                   const ParticleBuffer& particles, const ParticleRenderData& renderData, ParticleQuadVertex* target,
                   size_t first, size_t end);
// A mesh particle's placement M and M with its rotation scaled by size.
void MeshParticleMatrices(const Vector3f& axis, float rotation, const Vector3f& position, float size, Matrix4x4f& M,
                          Matrix4x4f& Ms);
