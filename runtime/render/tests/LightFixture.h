// Light tests: the renderer scene fixture with the real Light, RenderSettings
// and LightProbes classes, a render settings manager in its slot, the light
// manager, and recorders standing in for the halo and flare managers.
#pragma once

#include "runtime/render/RenderSettings.h"
#include "runtime/render/lights/Light.h"
#include "runtime/render/lights/LightProbes.h"
#include "runtime/render/tests/RendererSceneFixture.h"

#include <string>
#include <vector>

class LightTest : public RendererSceneTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override;
    void SetUp() override;
    void TearDown() override;
    void RegisterMoreHandlers() override;

    // A joined light of the type at the position, reset to defaults.
    Light* NewLight(const char* name, int type, const Vector3f& position = Vector3f(0, 0, 0));
    std::vector<std::string> LightNames();

    RenderSettings* m_Settings = nullptr;
    // What the halo and flare slots saw: "add 1", "update 1", "delete 1" ...
    static std::vector<std::string>& EffectLog();
};
