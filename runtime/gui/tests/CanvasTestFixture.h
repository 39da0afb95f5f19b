// Canvas tests: the scene classes with the real UI classes, meshes and
// materials over a recording device, a screen of a chosen size, and helpers
// that build rectangle-transform hierarchies, canvases and quads.
#pragma once

#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/ScreenManager.h"
#include "runtime/gfx/tests/RecordingGfxDevice.h"
#include "runtime/gui/canvas/Canvas.h"
#include "runtime/gui/canvas/CanvasGroup.h"
#include "runtime/gui/canvas/CanvasManager.h"
#include "runtime/gui/canvas/CanvasRenderer.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/scene/gameobject/RectTransform.h"
#include "runtime/serialize/tests/SceneTestFixture.h"
#include "runtime/shaders/Material.h"

#include <vector>

class CanvasSceneTest : public SceneTest
{
protected:
    void AddStandIns(std::vector<StandInClass>&) override
    {
        RegisterClass_NamedObject();
        RegisterClass_Mesh();
        RegisterClass_CanvasRenderer();
        RegisterClass_CanvasGroup();
        RegisterClass_Canvas();
    }
    // The class set-ups ran before the fixture made its message table.
    void RegisterMoreHandlers() override
    {
        RectTransform::InitializeClass();
        UI::CanvasRenderer::InitializeClass();
        UI::CanvasGroup::InitializeClass();
        UI::Canvas::InitializeClass();
        RegisterTestHandlers();
    }
    void SetUp() override
    {
        SceneTest::SetUp();
        CreateScreenManager().SetScreenSize(1024.0f, 768.0f);
        m_Device = QORTA_NEW(RecordingGfxDevice, kMemGfxDevice)();
        SetCurrentGfxDevice(m_Device);
    }
    void TearDown() override
    {
        DestroyRootHierarchies();
        UI::Canvas::CleanupClass();
        SceneTest::TearDown();
        DestroyScreenManager();
        SetCurrentGfxDevice(nullptr);
    }

    // Handlers of the tests' own classes, registered before the table is built.
    virtual void RegisterTestHandlers() {}

    // A game object with a rectangle transform, under the parent when given.
    RectTransform* NewRect(const char* name, Transform* parent = nullptr, bool active = true)
    {
        Qorta::GameObject* gameObject = NewBareObject(name);
        RectTransform* rect = Add<RectTransform>(gameObject, kClassRectTransform);
        if (parent != nullptr)
            rect->SetParent(parent, 0);
        if (active)
            gameObject->Activate();
        return rect;
    }
    UI::Canvas* NewCanvas(const char* name, int mode, Transform* parent = nullptr)
    {
        RectTransform* rect = NewRect(name, parent, false);
        UI::Canvas* canvas = Add<UI::Canvas>(&rect->GetGameObject(), UI::Canvas::kClassID);
        canvas->SetRenderMode(mode);
        rect->GetGameObject().Activate();
        return canvas;
    }
    UI::CanvasRenderer* NewRenderer(const char* name, Transform* parent)
    {
        RectTransform* rect = NewRect(name, parent);
        return Add<UI::CanvasRenderer>(&rect->GetGameObject(), UI::CanvasRenderer::kClassID);
    }
    // An axis-aligned quad (left, bottom) to (right, top) of one colour.
    static std::vector<UI::UIVertex> Quad(float x0, float y0, float x1, float y1, uint8_t r = 255, uint8_t g = 255,
                                          uint8_t b = 255, uint8_t a = 255)
    {
        std::vector<UI::UIVertex> quad(4);
        const Vector3f corners[4] = {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}};
        for (int i = 0; i < 4; ++i)
        {
            quad[(size_t)i] = UI::UIVertex();
            quad[(size_t)i].position = corners[i];
            quad[(size_t)i].normal = Vector3f(0, 0, -1);
            quad[(size_t)i].color[0] = r;
            quad[(size_t)i].color[1] = g;
            quad[(size_t)i].color[2] = b;
            quad[(size_t)i].color[3] = a;
            quad[(size_t)i].tangent = Vector4f(1, 0, 0, -1);
        }
        return quad;
    }
    static Transform* T(UI::Canvas* canvas) { return canvas->GetTransformPtr(); }
    static Transform* T(UI::CanvasRenderer* renderer) { return renderer->GetGameObject().FindTransformComponent(); }

    RecordingGfxDevice* m_Device = nullptr;
};
