// Scene tests of mesh filters and renderers: the real Renderer, MeshRenderer,
// MeshFilter and Mesh classes in place of their stand-ins, over a device that
// records the mesh buffers.
#pragma once

#include "runtime/mesh/MeshFilter.h"
#include "runtime/mesh/MeshRenderer.h"
#include "runtime/mesh/tests/MeshTestSupport.h"
#include "runtime/render/RendererScene.h"
#include "runtime/serialize/tests/SceneTestFixture.h"

#include <algorithm>

class MeshSceneTest : public SceneTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        standIns.erase(std::remove_if(standIns.begin(), standIns.end(),
                                      [](const StandInClass& c) { return c.classID == 25 || c.classID == 23 || c.classID == 33; }),
                       standIns.end());
        RegisterClass_NamedObject();
        RegisterClass_Mesh();
        RegisterClass_Renderer();
        RegisterClass_MeshRenderer();
        RegisterClass_MeshFilter();
    }
    void SetUp() override
    {
        SceneTest::SetUp();
        // The class set-ups ran before the fixture made its message table.
        Renderer::InitializeClass();
        MeshRenderer::InitializeClass();
        MeshFilter::InitializeClass();
        BuildMessageHandlerTable();
        CreateRendererScene();
        m_Device = MakeDevice();
        SetCurrentGfxDevice(m_Device);
    }
    void TearDown() override
    {
        SceneTest::TearDown();
        Renderer::ClearUpdateList();
        DestroyRendererScene();
        SetCurrentGfxDevice(nullptr);
    }

    // Fixtures that record more of the device make their own.
    virtual MeshRecordingDevice* MakeDevice() { return QORTA_NEW(MeshRecordingDevice, kMemGfxDevice)(); }

    // A game object with a filter and a renderer showing the mesh.
    MeshRenderer* NewMeshObject(const char* name, Mesh* mesh, MeshFilter** outFilter = nullptr)
    {
        Qorta::GameObject* gameObject = NewObject(name);
        MeshFilter* filter = Add<MeshFilter>(gameObject, kClassMeshFilter);
        filter->SetSharedMesh(PPtr<Mesh>(mesh));
        if (outFilter != nullptr)
            *outFilter = filter;
        return Add<MeshRenderer>(gameObject, kClassMeshRenderer);
    }
    static Mesh* NewQuadMesh(const char* name)
    {
        Mesh* mesh = Mesh::CreateForScript();
        mesh->SetObjectName(name);
        const Vector3f positions[4] = { { -1, -1, 0 }, { 1, -1, 0 }, { 1, 1, 0 }, { -1, 1, 0 } };
        const uint32_t triangles[6] = { 0, 1, 2, 0, 2, 3 };
        mesh->SetVertices(positions, 4);
        mesh->SetTrianglesFromScript(triangles, 6, 0, kPrimitiveTriangles);
        return mesh;
    }

    MeshRecordingDevice* m_Device = nullptr;
};
