// Render loop tests: the light fixture with real shaders and materials,
// quality settings in their slot, visible nodes built in code, and draws
// logged as "<renderer>:<pass>" where the pass is read from the channels it
// binds (each test shader's passes bind different channel sets).
#pragma once

#include "runtime/render/CameraCullOutput.h"
#include "runtime/render/loops/RenderLoop.h"
#include "runtime/render/tests/LightFixture.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/shaders/Material.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class RenderLoopTest : public LightTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override;
    void SetUp() override;
    void TearDown() override;

public:
    // A material of a new shader made from the text.
    Qorta::Material* NewMaterial(const std::string& shaderText);
    // A renderer at the position with the materials; its draws go to the log.
    TestRenderer* NewDrawable(const char* name, const Vector3f& position, std::vector<Qorta::Material*> materials);
    // The renderers' visible nodes, in order, with the given LOD fades (default 0).
    void MakeVisible(std::vector<TestRenderer*> renderers, std::vector<float> lodFades = {});
    // Each node sees every active light.
    void AllLightsReachEveryNode();
    // A directional or point light as the culling reports it.
    ActiveLight& AddActiveLight(Light* light);

    std::vector<std::string>& Draws() { return m_Draws; }

    CameraCullOutput m_Output;
    std::unique_ptr<RenderLoopState> m_State;
    QualitySettings* m_Quality = nullptr;
    // Channel source mask -> pass name in the draw log.
    std::map<uint32_t, std::string> m_PassNames;

private:
    std::vector<Qorta::Material*> m_Materials;
    std::vector<std::string> m_Draws;
};

// Pass bodies binding distinct channels, so that a draw tells its pass.
#define QT_PASS_A "BindChannels { Bind \"Vertex\", vertex }"
#define QT_PASS_B "BindChannels { Bind \"Vertex\", vertex Bind \"Normal\", normal }"
#define QT_PASS_C "BindChannels { Bind \"Vertex\", vertex Bind \"Color\", color }"
