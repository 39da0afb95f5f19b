#pragma once

// A Mesa OpenGL ES 2.0 device with the shader system open and a fresh object
// registry holding objects, shaders and materials: the base of the pixel tests
// that draw through shader objects. A test's own TearDown destroys what it
// made first, then calls this one.
#include "runtime/gfx/GpuProgram.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/ShaderKeywords.h"
#include "runtime/gfx/gles/GlslGpuProgramGLES.h"
#include "runtime/gfx/tests/GfxDeviceGLES20TestFixture.h"
#include "runtime/gfx/tests/MesaRequirement.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/Shader.h"

class ShaderObjectsMesaTest : public GfxDeviceGLES20Test
{
protected:
    void SetUp() override
    {
        GfxDeviceGLES20Test::SetUp();
        QORTA_REQUIRE_GL_OR_SKIP(m_Context && m_Context->IsOpen(), "no Mesa OpenGL ES 2.0 context");
        if (HasFatalFailure() || IsSkipped())
            return;
        Tintwork::InitializeModule();
        RegisterGpuProgramFactory(kGpuProgramFactoryGLES, &MakeGlslGpuProgramGLES);
        GlobalShaderKeywords().mask = 0;
        Object::CleanupRegistry();
        Object::InitializeRegistry();
        Object::RegisterClass();
        Shader::RegisterClass();
        Qorta::Material::RegisterClass();
    }
    void TearDown() override
    {
        Object::CleanupRegistry();
        GlobalShaderKeywords().mask = 0;
        RegisterGpuProgramFactory(kGpuProgramFactoryGLES, nullptr);
        GfxDeviceGLES20Test::TearDown();
        ShutdownShaders();
    }
};
