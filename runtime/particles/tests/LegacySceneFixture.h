// Scene tests of the legacy particle components: the real Renderer and the
// legacy classes in place of their stand-ins, with a renderer scene.
#pragma once

#include "runtime/particles/legacy/LegacyComponents.h"
#include "runtime/particles/legacy/ParticleRenderer.h"
#include "runtime/render/RendererScene.h"
#include "runtime/scene/modules/ModuleInterfaces.h"
#include "runtime/serialize/tests/SceneTestFixture.h"

#include <algorithm>

class LegacySceneTest : public SceneTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        standIns.erase(std::remove_if(standIns.begin(), standIns.end(), [](const StandInClass& c) { return c.classID == 25; }),
                       standIns.end());
        RegisterClass_Renderer();
        RegisterClass_ParticleEmitter();
        RegisterClass_EllipsoidParticleEmitter();
        RegisterClass_MeshParticleEmitter();
        RegisterClass_ParticleAnimator();
        RegisterClass_WorldParticleCollider();
        RegisterClass_ParticleRenderer();
    }
    void SetUp() override
    {
        SceneTest::SetUp();
        Renderer::InitializeClass();
        CreateRendererScene();
        ResetLegacyParticleRandom();
    }
    void TearDown() override
    {
        SceneTest::TearDown();
        Renderer::ClearUpdateList();
        DestroyRendererScene();
    }
};

// The floor y = 0 seen from above: every ray that reaches it hits collider
// 'collider'; casts counts the hits.
class LegacyFloorRaycast : public IRaycast
{
public:
    int BatchRaycast(const RaycastSegment*, int, RaycastSegmentHit*, uint32_t, bool) override { return 0; }
    bool Raycast(const Ray& ray, float distance, uint32_t, RaycastServiceHit& hit) override
    {
        const Vector3f o = ray.m_Origin, d = ray.m_Direction;
        if (!(d.y < 0.0f) || o.y < 0.0f || -o.y / d.y > distance)
            return false;
        hit.point = o + d * (-o.y / d.y);
        hit.normal = Vector3f(0, 1, 0);
        hit.colliderInstanceID = hit.rigidbodyInstanceID = collider;
        ++casts;
        return true;
    }
    int collider = 42;
    int casts = 0;
};
