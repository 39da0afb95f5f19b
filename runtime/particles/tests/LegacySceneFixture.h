// Scene tests of the legacy particle components: the real Renderer and the
// legacy classes in place of their stand-ins, with a renderer scene.
#pragma once

#include "runtime/particles/legacy/LegacyComponents.h"
#include "runtime/particles/legacy/ParticleRenderer.h"
#include "runtime/render/RendererScene.h"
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
