// The collision module: particles bounce off up to six planes or the
// physics world's colliders with dampen, bounce, energy loss and a kill
// speed, and record collision events. World detection raycasts a window of
// particles a frame and answers the others from a voxel cache.
#pragma once

#include "runtime/particles/ParticleBuffer.h"
#include "runtime/particles/ParticleSystemMainSettings.h"
#include "runtime/particles/ParticleSystemModule.h"
#include "runtime/particles/modules/ParticleCollisionCache.h"

#include <cstddef>
#include <vector>
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/transfer/PPtr.h"

// A layer mask as stored: "BitField" holding "m_Bits".
struct ParticleLayerMask
{
    uint32_t m_Bits = 0xFFFFFFFFu;
    static const char* GetTypeString() { return "BitField"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Bits, "m_Bits", kMetaFlag400000 | kMetaFlag1);
    }
};

// One particle's surface found by a detection; distance kNoHit for none.
struct CollisionHit
{
    static constexpr float kNoHit = 3.4028235e38f;
    Vector3f normal;
    float distance = kNoHit;
    bool exact = false;
    int32_t colliderID = 0;
    int32_t bodyID = 0;
};

struct CollisionResults
{
    int raycastCount = 0;
    int cachedCount = 0;
    int planeHitCount = 0;
    std::vector<CollisionHit> hits;
};

// The response's settings, built at the start of every update.
struct CollisionParameters
{
    float oneMinusBounce;
    float energyLoss;
    float minKillSpeedSquared;
    float radius;
    float oneMinusDampen;
    int raycastBudget;
    int firstRaycast;
    float voxelSize;
};

// Removes particle i of a buffer holding count particles (the last one
// takes its slot); returns the new count. The system's own kill, which also
// feeds its death sub-emitters. collided (may be null) feeds the collision
// sub-emitters with particle i just after its response.
struct ParticleKiller
{
    size_t (*kill)(void* context, ParticleBuffer& buffer, size_t i, size_t count);
    void* context;
    void (*collided)(void* context, const ParticleBuffer& buffer, size_t i) = nullptr;
};

class CollisionModule : public ParticleSystemModule
{
public:
    enum Type
    {
        kPlanes = 0,
        kWorld = 1,
    };
    static constexpr int kMaxPlanes = 6;
    CollisionModule() : ParticleSystemModule(false) {}
    static const char* GetTypeString() { return "CollisionModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kPlaneNames[kMaxPlanes] = { "plane0", "plane1", "plane2", "plane3", "plane4", "plane5" };
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(type, "type");
        for (int i = 0; i < kMaxPlanes; ++i)
            transfer.Transfer(planes[i], kPlaneNames[i]);
        transfer.Transfer(dampen, "dampen");
        transfer.Transfer(bounce, "bounce");
        transfer.Transfer(energyLossOnCollision, "energyLossOnCollision");
        transfer.Transfer(minKillSpeed, "minKillSpeed");
        transfer.Transfer(particleRadius, "particleRadius");
        transfer.AlignTo4();
        transfer.Transfer(collidesWith, "collidesWith");
        transfer.Transfer(quality, "quality");
        transfer.AlignTo4();
        transfer.Transfer(voxelSize, "voxelSize");
        transfer.Transfer(collisionMessages, "collisionMessages");
    }
    void CheckConsistency();

    // The frame's planes from the live plane transforms, in the emitter's
    // space when particles move with it; main thread, before the steps.
    void PrepareFrame(const ParticleSystemMainSettings& settings, ParticleSystemRunState& state) const;
    static void ReleaseFrame(ParticleSystemRunState& state);
    // The post-simulation step over [from, count).
    void Update(const ParticleSystemMainSettings& settings, ParticleSystemRunState& state, ParticleBuffer& buffer,
                size_t from, float dt, const ParticleKiller& killer) const;
    static void DetectPlaneCollisions(CollisionResults& results, const ParticleSystemRunState& state,
                                      const ParticleBuffer& buffer, const CollisionParameters& parameters, size_t from);
    void ResolveCollisions(bool isWorld, const ParticleSystemMainSettings& settings, const ParticleSystemRunState& state,
                           ParticleBuffer& buffer, const CollisionParameters& parameters, CollisionResults& results,
                           size_t from, float dt, const ParticleKiller& killer) const;
    // The world's surfaces the particles of [from, count) crossed in the
    // step: quality 0 raycasts every particle, the others a window of the
    // run state's budget from its next raycast index, static colliders
    // only, and look the rest up in the cache. Returns the window's start.
    size_t DetectWorldCollisions(CollisionResults& results, const ParticleSystemMainSettings& settings,
                                 const ParticleSystemRunState& state, const ParticleBuffer& buffer,
                                 const CollisionParameters& parameters, size_t from, uint32_t layerMask,
                                 float dt) const;
    int LookupCachedHits(const ParticleSystemMainSettings& settings, const ParticleSystemRunState& state,
                         const ParticleBuffer& buffer, const CollisionParameters& parameters,
                         CollisionResults& results, size_t first, size_t end, float dt) const;
    const ParticleCollisionCache& GetCache() const { return m_Cache; }
    // Moves particle i back to the contact c and reflects what is left of its step.
    static void ApplyCollisionResponse(const ParticleSystemMainSettings& settings, const ParticleSystemRunState& state,
                                       ParticleBuffer& buffer, size_t i, const CollisionParameters& parameters,
                                       const Vector3f& position, const Vector3f& velocity, const Vector3f& contact,
                                       const CollisionHit& hit);

    int32_t type = kPlanes;
    float dampen = 0.0f;
    float bounce = 1.0f;
    float energyLossOnCollision = 0.0f;
    float minKillSpeed = 0.0f;
    float particleRadius = 0.01f;
    ParticleLayerMask collidesWith;
    int32_t quality = 0;
    float voxelSize = 0.5f;
    bool collisionMessages = false;
    PPtr<Transform> planes[kMaxPlanes];

private:
    // Filled by this system's updates only (on its job), kept for the
    // module's life.
    mutable ParticleCollisionCache m_Cache;
    // The storage of an update's hits, kept from update to update (this
    // system's updates only, on its job), so that a frame like the last
    // allocates none.
    mutable std::vector<CollisionHit> m_KeptHits;
};
