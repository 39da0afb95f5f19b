// Scene tests of renderers: the real Renderer and LODGroup classes in place
// of their stand-ins, a test renderer with settable local bounds, a recorder
// component that logs the visibility messages it receives, and the renderer
// scene and LOD manager made for each test.
#pragma once

#include "runtime/render/LODGroup.h"
#include "runtime/render/LODManager.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/RendererScene.h"
#include "runtime/serialize/tests/SceneTestFixture.h"

#include <functional>
#include <string>
#include <vector>

enum : ClassID
{
    kClassTestRenderer = 233,         // base Renderer: a unit box unless told otherwise
    kClassVisibilityRecorder = 234,   // base Component: logs "<name> visible" / "<name> invisible"
};

class TestRenderer : public Renderer
{
public:
    TestRenderer(MemoryLabel label, int mode) : Renderer(kRendererMesh, label, mode) {}
    int DynamicClassID() const override { return kClassTestRenderer; }
    void RefreshLocalBounds() override { m_TransformInfo.localAABB = localBounds; }
    void RenderSubset(int subsetIndex, uint32_t channels) override
    {
        if (onRenderSubset)
            onRenderSubset(subsetIndex, channels);
    }
    // Stands in for another kind of renderer (batching tests).
    void SetRendererKind(int kind) { m_RendererType = uint8_t(kind); }
    AABB localBounds{Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)};
    std::function<void(int subsetIndex, uint32_t channels)> onRenderSubset;
    static void RegisterClass();
};

class VisibilityRecorder : public Qorta::Component
{
public:
    VisibilityRecorder(MemoryLabel label, int mode) : Qorta::Component(label, mode) {}
    int DynamicClassID() const override { return kClassVisibilityRecorder; }
    std::function<void(bool visible)> onMessage;
    static void RegisterClass();
};

class RendererSceneTest : public SceneTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override;
    void SetUp() override;
    void TearDown() override;
    // Class set-ups and message handlers of derived fixtures, before the
    // handler table is built (it is built once).
    virtual void RegisterMoreHandlers() {}

    // A game object at the position with a test renderer (and a recorder).
    TestRenderer* NewRenderer(const char* name, const Vector3f& position = Vector3f(0, 0, 0), bool recorder = true);
    // What the player does before the cameras: the update list.
    static void Prepare() { Renderer::ProcessUpdateList(); }
    RendererScene& Scene() { return *RendererSceneInstance(); }
    // Reports the entries as seen by one camera (dynamic indices).
    void See(std::initializer_list<int> dynamicIndices);
    std::vector<std::string> TakeLog();
};
