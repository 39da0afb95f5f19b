// Mesh scene tests that draw on the OpenGL ES 2.0 device on Mesa into the
// 16 x 16 target: the scene fixture plus one GL device opened per test.
#pragma once

#include "runtime/gfx/tests/GfxDeviceGLES20TestFixture.h"
#include "runtime/gfx/tests/MesaRequirement.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/mesh/MeshRenderer.h"
#include "runtime/mesh/tests/MeshSceneFixture.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

// The GL fixture's device and target, held by the scene fixture.
struct MeshGlesTarget : GfxDeviceGLES20Test
{
    void TestBody() override {}
    using GfxDeviceGLES20Test::Clear;
    using GfxDeviceGLES20Test::Device;
    using GfxDeviceGLES20Test::Raster;
    using GfxDeviceGLES20Test::ReadPixel;
    using GfxDeviceGLES20Test::SetUpDevice;
    using GfxDeviceGLES20Test::TearDownDevice;
    using GfxDeviceGLES20Test::m_Context;
    static constexpr int kSize = GfxDeviceGLES20Test::kSize;
};

class MeshMesaTest : public MeshSceneTest
{
protected:
    void SetUp() override
    {
        MeshSceneTest::SetUp();
        m_Target = std::make_unique<MeshGlesTarget>();
        m_Target->SetUpDevice(kGfxRendererOpenGLES20);
        QORTA_REQUIRE_GL_OR_SKIP(m_Target->m_Context && m_Target->m_Context->IsOpen(), "no Mesa OpenGL ES 2.0 context");
    }
    void TearDown() override
    {
        // The meshes release their buffers through the GL device.
        SceneTest::TearDown();
        Renderer::ClearUpdateList();
        DestroyRendererScene();
        m_Target->TearDownDevice();
    }

    // The colour a normal shows as, (n + 1) / 2 of full scale.
    static Pixel NormalColour(const Vector3f& n)
    {
        return Pixel{int(std::lround((n.x + 1.0f) * 127.5f)), int(std::lround((n.y + 1.0f) * 127.5f)),
                     int(std::lround((n.z + 1.0f) * 127.5f)), 255};
    }
    // Draws the mesh on a new object over a black clear, its normals as
    // vertex colours, orthographically through view (z kept within the clip
    // range for shapes of about a unit) with back faces culled.
    void DrawNormalsAsColours(const char* name, Mesh* mesh, const Matrix4x4f& view)
    {
        std::vector<Vector3f> normals;
        mesh->GetNormals(normals);
        std::vector<ColorBytes> colours;
        for (const Vector3f& n : normals)
        {
            const Pixel c = NormalColour(n);
            colours.push_back(ColorBytes{uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]), 255});
        }
        mesh->SetColors32(colours.data(), (int)colours.size());
        MeshRenderer* renderer = NewMeshObject(name, mesh);
        Matrix4x4f projection;
        projection.Get(2, 2) = -0.5f;
        m_Target->Device().AssignViewMatrix(view.GetPtr());
        m_Target->Device().AssignProjectionMatrix(projection.GetPtr());
        m_Target->Device().ApplyRasterState(m_Target->Raster(kCullBack));
        m_Target->Clear(0, 0, 0, 1);
        m_Target->Device().SetVertexColorsPresent(true);
        renderer->RenderSubset(0, kVertexMaskPosition | kVertexMaskColor);
    }

    std::unique_ptr<MeshGlesTarget> m_Target;
};
