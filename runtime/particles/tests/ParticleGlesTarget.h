// The OpenGL ES 2.0 device on Mesa that the particle renderers' pixel
// checks draw into, with the fixture's helpers opened to them.
#pragma once

#include "runtime/gfx/tests/GfxDeviceGLES20TestFixture.h"

struct ParticleGlesTarget : GfxDeviceGLES20Test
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
