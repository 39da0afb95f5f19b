// The render loop fixture.
#include "runtime/render/tests/RenderLoopFixture.h"

#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/ShaderKeywords.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/shaders/Shader.h"
#include "runtime/shaders/ShaderBuildHooks.h"

// Sets up what a render loop needs to run in a test: real shader and material classes, quality
// settings in their global slot and a loop state that points at the fixture's own cull output.
// Tests then make materials and drawables, list them with MakeVisible, add lights and finally hand
// the lights to the nodes. The drawables' callbacks write to the shared draw log. TearDown takes
// things apart from the state down to the shaders.
void RenderLoopTest::AddStandIns(std::vector<StandInClass>& standIns)
{
    LightTest::AddStandIns(standIns);
    RegisterClass_Shader();
    RegisterClass_Material();
}

void RenderLoopTest::SetUp()
{
    Tintwork::InitializeModule();
    LightTest::SetUp();
    GetGfxCaps().hasFixedFunction = 1;
    GlobalShaderKeywords().mask = 0;
    QualitySettings::RegisterClass();
    m_Quality = static_cast<QualitySettings*>(
        Object::CreateByClassID(kClassQualitySettings, 0, kMemManager, kCreateObjectDefault));
    m_Quality->ResetToDefaults();
    SetGlobalManagerSlot(kQualitySettingsSlot, m_Quality);
    m_State.reset(new RenderLoopState());
    // The state is its own texture owner, and it keeps a pointer to the fixture's m_Output, so it
    // must not outlive the fixture.
    m_State->tempTextureOwner = m_State.get();
    m_State->queueRangeBegin = kOpaqueQueueRangeBegin;
    m_State->queueRangeEnd = kOpaqueQueueRangeEnd;
    m_State->cullOutput = &m_Output;
    // The keys are channel bits: vertex is 1, normal 2 and color 4, so pass B gives 1 + 2 = 3 and
    // pass C 1 + 4 = 5.
    m_PassNames = {{1u, "A"}, {3u, "B"}, {0x5u, "C"}};
}

void RenderLoopTest::TearDown()
{
    m_State.reset();
    for (Qorta::Material* material : m_Materials)
    {
        // The shader is read before its material is destroyed. NewMaterial makes a new shader for
        // each material, so none is destroyed twice as long as tests don't share them.
        Shader* shader = material->GetShader();
        DestroyObjectNoChecks(material);
        DestroyObjectNoChecks(shader);
    }
    m_Materials.clear();
    // The slot is emptied first so that it never points at a destroyed object.
    SetGlobalManagerSlot(kQualitySettingsSlot, nullptr);
    DestroyObjectNoChecks(m_Quality);
    LightTest::TearDown();
    GlobalShaderKeywords().mask = 0;
    ShutdownShaders();
}

Qorta::Material* RenderLoopTest::NewMaterial(const std::string& shaderText)
{
    Qorta::Material* material = Qorta::Material::CreateWithString(shaderText.c_str(), 0);
    m_Materials.push_back(material);
    return material;
}

TestRenderer* RenderLoopTest::NewDrawable(const char* name, const Vector3f& position,
                                          std::vector<Qorta::Material*> materials)
{
    TestRenderer* renderer = NewRenderer(name, position, false);
    renderer->SetMaterialCount(int(materials.size()));
    for (size_t i = 0; i < materials.size(); ++i)
        renderer->SetMaterialSlot(int(i), PPtr<Qorta::Material>(materials[i]));
    // The callback runs long after this call, so it holds its own copy of the name. A channel mask
    // without a pass name is logged as its number.
    const std::string label = name;
    renderer->onRenderSubset = [this, label](int, uint32_t channels) {
        const auto found = m_PassNames.find(channels);
        m_Draws.push_back(label + ":" + (found != m_PassNames.end() ? found->second : std::to_string(channels)));
    };
    return renderer;
}

void RenderLoopTest::MakeVisible(std::vector<TestRenderer*> renderers, std::vector<float> lodFades)
{
    m_Output.nodes.clear();
    for (size_t i = 0; i < renderers.size(); ++i)
    {
        CulledNode node;
        AABB bounds;
        node.info = renderers[i]->GetWorldAABB(bounds);
        node.renderer = renderers[i];
        node.lodFade = i < lodFades.size() ? lodFades[i] : 0.0f;
        m_Output.nodes.push_back(node);
    }
}

void RenderLoopTest::AllLightsReachEveryNode()
{
    // Node n's lights lie between offsets n and n + 1, hence the extra offset at the end. Two
    // nodes and three lights give indices 0 1 2 0 1 2 and offsets 0, 3, 6. Call this after the
    // nodes and lights are in place.
    m_Output.lightIndices.clear();
    m_Output.lightOffsets.clear();
    for (size_t n = 0; n < m_Output.nodes.size(); ++n)
    {
        m_Output.lightOffsets.push_back(int(m_Output.lightIndices.size()));
        for (size_t l = 0; l < m_Output.activeLights.lights.size(); ++l)
            m_Output.lightIndices.push_back(int(l));
    }
    m_Output.lightOffsets.push_back(int(m_Output.lightIndices.size()));
}

ActiveLight& RenderLoopTest::AddActiveLight(Light* light)
{
    ActiveLight active;
    active.light = light;
    active.type = light->GetType();
    active.onScreen = true;
    active.screenRect = Rectf(0, 0, 1, 1);
    ActiveLights& lights = m_Output.activeLights;
    lights.lights.push_back(active);
    if (active.type == kLightDirectional)
        ++lights.directionalCount;
    else if (active.type == kLightSpot)
        ++lights.spotCount;
    else
        ++lights.pointCount;
    // The reference points into a vector, so adding another light may invalidate it.
    return lights.lights.back();
}
