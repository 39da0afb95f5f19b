// The older particle components' simulation, apart from the object model:
// the particle record and the emitter's bookkeeping, emission counts, birth
// in an ellipsoid or on a mesh, the animator's aging and colour keys, the
// world collider's bounce and the renderer's quads and bounds. The
// components in this folder feed these from their transforms and settings.
#pragma once

#include "runtime/core/math/AABB.h"
#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/core/math/Matrix3x3f.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Quaternionf.h"
#include "runtime/core/math/Rectf.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/particles/ParticleRandom.h"

#include <cstdint>
#include <functional>
#include <vector>

class IRaycast;

constexpr int kMaxLegacyParticles = 16250;

struct LegacyParticle
{
    Vector3f position;
    Vector3f velocity;
    float size;
    float rotation;        // radians
    float angularVelocity; // radians per second
    float energy;          // remaining life; dead when not above 0
    float startEnergy;
    ColorRGBA32 color;
};
static_assert(sizeof(LegacyParticle) == 48);

// The particle as scripts see it: rotations in degrees, colour as floats.
struct ScriptLegacyParticle
{
    Vector3f position;
    Vector3f velocity;
    float size;
    float rotation;
    float angularVelocity;
    float energy;
    float startEnergy;
    ColorRGBAf color;
};
static_assert(sizeof(ScriptLegacyParticle) == 60);

using LegacyParticleArray = std::vector<LegacyParticle>;

struct LegacyParticleInfo
{
    MinMaxAABB aabb;
    float maxEmitterParticleSize = 0.0f;
    float maxParticleSize = 0.0f;
    float maxEnergy = 0.0f;
    bool useWorldSpace = false;
    bool hadEverEmitted = false;
    bool isEmitting = false;
};

// The generators of the legacy classes (seeds 5, 3, 4 and 2); each draw
// advances its one sequence. Re-seeded at start-up and after a level load.
struct LegacyParticleGenerators
{
    ParticleRandomGenerator emitter, ellipsoid, mesh, animator;
};
LegacyParticleGenerators& LegacyGenerators();
void ResetLegacyParticleRandom();

// min when the draw is 1, max when it is 0.
inline float LegacyRandomRange(ParticleRandomGenerator& generator, float min, float max)
{
    const float t = generator.NextFloat();
    return min * t + max * (1.0f - t);
}

// A script colour as bytes (each channel as PackColorChannel: NaN is 0).
ColorRGBA32 LegacyColor32(const ColorRGBAf& color);
ColorRGBAf UnpackColor32(ColorRGBA32 color);

ScriptLegacyParticle ToScriptParticle(const LegacyParticle& particle);

// Where new particles are born.
enum LegacyEmitterShape
{
    kLegacyEllipsoid,
    kLegacyMesh,
};

// The mesh a mesh emitter places particles on, as read from the mesh.
struct LegacyMeshSurface
{
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals; // empty: zero normals
    std::vector<uint32_t> indices; // sub-mesh 0
    int topology = 0;              // of sub-mesh 0
    int subMeshCount = 0;
    bool hasVertexData = false;
};

// The world pose an emitter step reads from its transform.
struct LegacyEmitterPose
{
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf rotation = Quaternionf::Identity();
    Matrix4x4f scale = Matrix4x4f::Identity(); // the world scale matrix
};

// One emitter's settings, state and particles.
struct LegacyEmitter
{
    // Stored settings.
    bool enabled = true;
    bool emit = true;
    float minSize = 0.1f, maxSize = 0.1f;
    float minEnergy = 3.0f, maxEnergy = 3.0f;
    float minEmission = 50.0f, maxEmission = 50.0f;
    Vector3f worldVelocity = Vector3f(0.0f, 0.0f, 0.0f), localVelocity = Vector3f(0.0f, 0.0f, 0.0f),
             rndVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    float emitterVelocityScale = 0.05f;
    Vector3f tangentVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    float angularVelocity = 0.0f, rndAngularVelocity = 0.0f;
    bool rndRotation = false;
    bool useWorldSpace = true;
    bool oneShot = false;

    // The concrete emitter.
    LegacyEmitterShape shape = kLegacyEllipsoid;
    Vector3f ellipsoid = Vector3f(1.0f, 1.0f, 1.0f);
    float minEmitterRange = 0.0f;
    bool interpolateTriangles = false;
    bool systematic = false;
    float minNormalVelocity = 0.0f, maxNormalVelocity = 0.0f;
    int systematicCursor = 0;
    const LegacyMeshSurface* mesh = nullptr; // set for the call that emits

    // State.
    Vector3f currentPosition = Vector3f(0.0f, 0.0f, 0.0f), previousPosition = Vector3f(0.0f, 0.0f, 0.0f);
    LegacyParticleArray particles;
    LegacyParticleInfo info;
    float emissionRemainder = 0.0f;
    bool firstEmission = true;

    // The step's copies into info (before emission).
    void FillInfo();
    void ResetEmitterPosition(const LegacyEmitterPose& pose);
    // The particle count the timed emission aims for.
    int TargetPopulation() const;
    // One timed emission over dt; birthDeltaTime is the frame's delta time
    // that new particles' energy and spread read.
    void TimedEmit(float dt, const LegacyEmitterPose& pose, float birthDeltaTime);
    // Appends count particles set up by the concrete emitter.
    void Emit(int count, float invDeltaTime, const LegacyEmitterPose& pose, float birthDeltaTime);
    // One particle with exactly these values (rotations in degrees).
    void EmitOne(const Vector3f& position, const Vector3f& velocity, float size, float energy, ColorRGBA32 color,
                 float rotationDegrees, float angularVelocityDegrees);
    // Copies count particles from first; false (with the error logged) when
    // the range is not within the particles.
    bool GetParticles(ScriptLegacyParticle* out, int first, int count) const;
    // Replaces the particles by the living ones among count inputs (at most
    // the particle limit, with an error past it).
    void SetParticles(const ScriptLegacyParticle* in, int count);

    void InitParticles(const Vector3f& v, const Matrix3x3f& R, size_t first, float dt, const LegacyEmitterPose& pose);
};

// The animator's stored settings; colorAnimation[0] holds at birth.
struct LegacyAnimatorSettings
{
    Vector3f worldRotationAxis = Vector3f(0.0f, 0.0f, 0.0f), localRotationAxis = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f rndForce = Vector3f(0.0f, 0.0f, 0.0f), force = Vector3f(0.0f, 0.0f, 0.0f);
    float damping = 1.0f;
    float sizeGrow = 0.0f;
    ColorRGBA32 colorAnimation[5] = { { 255, 255, 255, 10 }, { 255, 255, 255, 180 }, { 255, 255, 255, 255 },
                                      { 255, 255, 255, 180 }, { 255, 255, 255, 10 } };
    bool doesAnimateColor = true;
    bool stopSimulation = false;
};

// Ages, colours, moves, grows and turns the particles over dt and removes
// the dead (the last particle takes a dead one's slot). axis is the step's
// rotation axis in the particles' space, not yet multiplied by dt.
void AnimateLegacyParticles(const LegacyAnimatorSettings& settings, const Vector3f& axis, LegacyParticleArray& particles,
                            LegacyParticleInfo& info, float dt, ParticleRandomGenerator& generator);
// The colour of a particle at energy / startEnergy from the five keys.
ColorRGBA32 LegacyKeyColor(const ColorRGBA32 keys[5], float energy, float startEnergy);

struct LegacyColliderSettings
{
    float minKillVelocity = 0.0f;
    float bounceFactor = 0.5f;
    float collisionEnergyLoss = 0.0f;
    uint32_t collidesWith = 0xFFFFFFFFu;
    bool sendCollisionMessage = false;
};

// Bounces the particles' motion over dt off the raycast's colliders.
// localToWorld is the emitter's pose without scale for local particles
// (null in world space); onHit gets each hit collider's instance ID.
void CollideLegacyParticles(const LegacyColliderSettings& settings, LegacyParticleArray& particles,
                            LegacyParticleInfo& info, float dt, const Matrix4x4f* localToWorld, IRaycast* raycast,
                            const std::function<void(int colliderInstanceID)>& onHit);

// The renderer's sheet: tile i at column i mod x, row i div x from the top;
// none for a 1 x 1 sheet.
std::vector<Rectf> BuildLegacyUVTiles(int& xTile, int& yTile);

struct LegacyQuadSettings
{
    int renderMode = 0;
    float lengthScale = 2.0f;
    float velocityScale = 0.0f;
    float maxParticleSize = 0.25f;
    float cameraVelocityScale = 0.0f;
    float cycles = 1.0f;
};

// What a draw reads of its camera.
struct LegacyQuadCamera
{
    Matrix4x4f M = Matrix4x4f::Identity(); // particle space to view space
    Vector3f velocity = Vector3f(0.0f, 0.0f, 0.0f); // in particle space
    Vector3f forward = Vector3f(0.0f, 0.0f, 1.0f);  // world rotation applied to +z
    bool orthographic = false;
    float farClip = 1000.0f;
    float widthAtFar = 1.0f;
};

struct LegacyQuadVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(LegacyQuadVertex) == 36);

// Sorts the particles farthest first along the view's depth (in place, the
// order kept for the following steps); scratch keeps the keys.
void SortLegacyParticles(LegacyParticleArray& particles, const Matrix4x4f& M, std::vector<float>& scratch);
// Four view-space vertices per particle into out (room for 4 x count).
void BuildLegacyQuads(const LegacyParticle* particles, size_t count, const LegacyQuadSettings& settings,
                      const LegacyQuadCamera& camera, const std::vector<Rectf>& tiles, LegacyQuadVertex* out);
// The renderer's box in the particles' space: the emitter's box grown by
// the stretched quads' far ends (modes 1 and 3) and padded by the largest
// particle's half diagonal.
MinMaxAABB LegacyRendererBounds(const LegacyParticleInfo& info, const LegacyParticleArray& particles,
                                const LegacyQuadSettings& settings);
