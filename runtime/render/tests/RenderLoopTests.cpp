// The camera's render loop from its cull output: the phases' order (opaque,
// skybox, transparent), the path's loop, the device state it restores;
// replacement-shader draws chosen by tag, nearest first; and which of the
// pre-pass's leftovers join the depth texture.
#include "runtime/render/tests/RenderLoopFixture.h"

#include "runtime/render/Camera.h"
#include "runtime/render/CameraRenderDriver.h"
#include "runtime/render/RenderRegistrations.h"
#include "runtime/render/loops/PrePassRendering.h"
#include "runtime/render/loops/ReplacementRenderLoop.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Runs the camera's render loop and its helpers on a few visible nodes and compares the draw log,
// or the selected renderers, with what each case expects. The shaders differ in their LightMode
// and RenderType tags, which decide whether a path or a replacement draws them. Skybox rendering
// is replaced by a hook that writes "sky" to the same log, so one list shows the order of the
// phases.
const char kLoopForwardOnly[] = "Shader \"T/Forward\" { SubShader { Tags { \"RenderType\" = \"Opaque\" }"
                            " Pass { Tags { \"LightMode\" = \"ForwardBase\" } " QT_PASS_A " } } }";
const char kLoopVertexOnly[] = "Shader \"T/VertexOnly\" { SubShader { Pass { Tags { \"LightMode\" = \"Vertex\" } " QT_PASS_A " } } }";
const char kLoopReplacement[] = "Shader \"T/Replacement\" {"
                            " SubShader { Tags { \"RenderType\" = \"Other\" } Pass { " QT_PASS_B " } }"
                            " SubShader { Tags { \"RenderType\" = \"Opaque\" } Pass { " QT_PASS_C " } } }";

// The skybox hook captures nothing and reaches the running test's log through this pointer, which
// SetUp sets.
std::vector<std::string>* gLoopLog = nullptr;

// Draws of one phase may come in either order (their materials' ids decide).
std::vector<std::string> SortedWithinPhases(std::vector<std::string> draws)
{
    auto begin = draws.begin();
    // Each stretch between "sky" entries is sorted on its own, and the last one ends at the end of
    // the list. So vl:A, fwd:A, sky, vlT:A, fwdT:A becomes fwd:A, vl:A, sky, fwdT:A, vlT:A, while
    // a draw on the wrong side of the sky stays there and fails the comparison. An empty log
    // passes through unchanged.
    for (auto it = draws.begin();; ++it)
        if (it == draws.end() || *it == "sky")
        {
            std::sort(begin, it);
            if (it == draws.end())
                break;
            begin = it + 1;
        }
    return draws;
}

class RunRenderLoopTest : public RenderLoopTest
{
protected:
    void SetUp() override
    {
        // The base comes first because it creates the loop state that receives the camera below.
        RenderLoopTest::SetUp();
        m_Camera = NewCamera("Main", 0.0f);
        gLoopLog = &Draws();
        Registered<CameraSlots>().RenderSkybox = [](Camera&) { gLoopLog->push_back("sky"); };
        m_Camera->SetClearFlags(kCameraClearSkybox);
        m_State->camera = m_Camera;
    }
    void TearDown() override
    {
        // The hook is removed while the fixture still exists, so it cannot write to a log that is
        // gone.
        Registered<CameraSlots>().RenderSkybox = nullptr;
        RenderLoopTest::TearDown();
    }
    Camera* m_Camera = nullptr;
};

TEST_F(RunRenderLoopTest, OpaqueThenSkyThenTransparentThroughThePathsLoop)
{
    struct Case
    {
        int path;
        std::vector<std::string> draws;
    };
    // The pre-pass path expects the same log as forward, because neither shader has a pre-pass
    // pass and both are left to be drawn the forward way.
    const Case cases[] = {
        // Forward draws vertex-lit shaders through their vertex passes; vertex-lit skips forward-only shaders.
        {kRenderingPathForward, {"fwd:A", "vl:A", "sky", "fwdT:A", "vlT:A"}},
        {kRenderingPathPrePass, {"fwd:A", "vl:A", "sky", "fwdT:A", "vlT:A"}},
        {kRenderingPathVertexLit, {"vl:A", "sky", "vlT:A"}},
    };
    for (const Case& c : cases)
    {
        Qorta::Material* forward = NewMaterial(kLoopForwardOnly);
        Qorta::Material* vertex = NewMaterial(kLoopVertexOnly);
        Qorta::Material* forwardT = NewMaterial(kLoopForwardOnly);
        // Queue 3000 lies above the opaque limit of 2500, so this material lands in the
        // transparent list although its shader is the same as the opaque one's.
        forwardT->SetCustomRenderQueue(3000);
        Qorta::Material* vertexT = NewMaterial(kLoopVertexOnly);
        vertexT->SetCustomRenderQueue(3000);
        // The transparent drawables are listed first, so the expected order cannot come from the
        // node order. Within a phase both have the same depth.
        MakeVisible({NewDrawable("fwdT", Vector3f(0, 0, 5), {forwardT}), NewDrawable("vlT", Vector3f(0, 0, 5), {vertexT}),
                     NewDrawable("fwd", Vector3f(0, 0, 6), {forward}), NewDrawable("vl", Vector3f(0, 0, 6), {vertex})});
        Draws().clear();
        // Wireframe is switched on beforehand so that a loop which leaves it off, or resets it, is
        // noticed.
        m_Device->SetWireframe(true);
        RunRenderLoop(*m_State, c.path, m_Output, false);
        EXPECT_EQ(SortedWithinPhases(Draws()), c.draws) << "path " << c.path;
        EXPECT_TRUE(m_Device->GetWireframe());
        EXPECT_EQ(m_State->cullOutput, nullptr);
        // Four records remain even on the vertex-lit path, which draws two of them. The count also
        // stays at four in later cases, so records of an earlier run do not pile up.
        EXPECT_EQ(m_State->lists[0].size() + m_State->lists[1].size(), 4u);
    }
}

TEST_F(RunRenderLoopTest, ReplacementDrawsPickTheSubshaderByTagNearestFirst)
{
    // RenderNodesWithReplacement takes no camera argument, so the driver's current camera is set
    // for the draws and cleared at the end.
    CameraRenderDriverInstance()->SetCurrentCamera(m_Camera);
    Shader* replacement = NewMaterial(kLoopReplacement)->GetShader();
    Qorta::Material* tagged = NewMaterial(kLoopForwardOnly);
    Qorta::Material* untagged = NewMaterial(kLoopVertexOnly);
    MakeVisible({NewDrawable("far", Vector3f(0, 0, 9), {tagged}), NewDrawable("near", Vector3f(0, 0, 3), {tagged}),
                 NewDrawable("plain", Vector3f(0, 0, 5), {untagged})});
    struct Case
    {
        const char* tag;
        std::vector<std::string> draws;
    };
    // The first case draws all three with the first subshader, pass B, at depths 3, 5 and 9. With
    // RenderType, "Opaque" matches the second subshader, pass C, and "plain" drops out because its
    // shader has no such tag.
    const Case cases[] = {
        {"", {"near:B", "plain:B", "far:B"}},
        {"RenderType", {"near:C", "far:C"}},
    };
    for (const Case& c : cases)
    {
        Draws().clear();
        RenderNodesWithReplacement(m_Output.nodes.data(), m_Output.nodes.size(), *replacement, c.tag);
        EXPECT_EQ(Draws(), c.draws) << "tag '" << c.tag << "'";
    }
    CameraRenderDriverInstance()->SetCurrentCamera(nullptr);
}
// A camera that asked for a depth texture gets every leftover in it; else
// only the main light's screen-space shadow reads the depth, and only
// shadow receivers that draw forward join.
TEST_F(RunRenderLoopTest, LeftoversJoinTheDepthTextureByTheCamerasRequestOrAsShadowReceivers)
{
    TestRenderer* receiver = NewDrawable("receiver", Vector3f(0, 0, 5), {NewMaterial(kLoopForwardOnly)});
    TestRenderer* unshadowed = NewDrawable("unshadowed", Vector3f(0, 0, 6), {NewMaterial(kLoopForwardOnly)});
    unshadowed->SetReceiveShadows(false);
    TestRenderer* vertexLit = NewDrawable("vertexLit", Vector3f(0, 0, 7), {NewMaterial(kLoopVertexOnly)});
    MakeVisible({receiver, unshadowed, vertexLit});
    FillRenderObjectLists(*m_State, m_Output);
    // The selection below reads this list, so the test stops here if a renderer is missing from
    // it.
    ASSERT_EQ(m_State->lists[0].size(), 3u);
    struct Case
    {
        bool cameraWantsDepth;
        std::vector<const BaseRenderer*> selected;
    };
    const Case cases[] = {
        {true, {receiver, unshadowed, vertexLit}},
        {false, {receiver}},
    };
    for (const Case& c : cases)
    {
        RenderObjectList selected(kMemTempAlloc);
        SelectLeftoversForDepth(m_State->lists[0], c.cameraWantsDepth, selected);
        std::vector<const BaseRenderer*> renderers;
        for (const QueuedRenderObject& record : selected)
            renderers.push_back(record.node->renderer);
        // Both sides are sorted by address because the test checks which renderers are chosen, not
        // their order.
        std::sort(renderers.begin(), renderers.end());
        std::vector<const BaseRenderer*> expected = c.selected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(renderers, expected) << "camera wants depth " << c.cameraWantsDepth;
    }
}
} // namespace
