// Scene tests of particle systems with their renderers: the real
// ParticleSystem, Renderer and ParticleSystemRenderer classes in place of
// their stand-ins.
#pragma once

#include "runtime/particles/ParticleSystem.h"
#include "runtime/particles/ParticleSystemRenderer.h"
#include "runtime/render/RendererScene.h"
#include "runtime/serialize/tests/SceneTestFixture.h"

#include <algorithm>

class ParticleSceneTest : public SceneTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        standIns.erase(std::remove_if(standIns.begin(), standIns.end(),
                                      [](const StandInClass& c) {
                                          return c.classID == kClassParticleSystem || c.classID == 25 ||
                                                 c.classID == kClassParticleSystemRenderer;
                                      }),
                       standIns.end());
        RegisterClass_Renderer();
        RegisterClass_ParticleSystem();
        RegisterClass_ParticleSystemRenderer();
    }
    void SetUp() override
    {
        SceneTest::SetUp();
        Renderer::InitializeClass();
        ParticleSystem::InitializeClass();
        ParticleSystemRenderer::InitializeClass();
        BuildMessageHandlerTable();
        CreateRendererScene();
    }
    void TearDown() override
    {
        // Must come first: a job still running could step a system while the base tears down the
        // scene that holds it.
        ParticleSystem::WaitForUpdateJobs();
        SceneTest::TearDown();
        Renderer::ClearUpdateList();
        DestroyRendererScene();
        ParticleSystemRenderer::CleanupClass();
    }
    // A system with its renderer; particles added by hand.
    ParticleSystem* NewDrawnSystem(const char* name, ParticleSystemRenderer** outRenderer = nullptr,
                                   Transform* parent = nullptr)
    {
        Qorta::GameObject* gameObject = parent != nullptr ? NewChild(parent, name)->GetGameObjectPtr() : NewObject(name);
        ParticleSystem* system = Add<ParticleSystem>(gameObject, kClassParticleSystem);
        // The renderer is added only when the caller passes somewhere to put it; with a null
        // `outRenderer` the game object carries the system alone.
        ParticleSystemRenderer* renderer = outRenderer != nullptr
                                               ? Add<ParticleSystemRenderer>(gameObject, kClassParticleSystemRenderer)
                                               : nullptr;
        if (outRenderer != nullptr)
            *outRenderer = renderer;
        return system;
    }
    static void AddParticle(ParticleSystem& system, const Vector3f& position, float size, ColorRGBA32 color,
                            float rotation = 0.0f)
    {
        // Value-initialised, so the fields not set below hold no stray stack values.
        ScriptParticle p{};
        p.position = position;
        p.size = size;
        p.color = color;
        p.rotation = rotation;
        p.lifetime = p.startLifetime = 5.0f;
        system.GetSimulation().buffer.AddFromScript(p);
    }
};
