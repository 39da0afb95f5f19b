// Mesh scene tests that draw on the OpenGL ES 2.0 device on Mesa into the
// 16 x 16 target: the scene fixture plus one GL device opened per test.
#pragma once

#include "runtime/gfx/tests/GfxDeviceGLES20TestFixture.h"
#include "runtime/gfx/tests/MesaRequirement.h"
#include "runtime/mesh/tests/MeshSceneFixture.h"

#include <memory>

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

    std::unique_ptr<MeshGlesTarget> m_Target;
};
