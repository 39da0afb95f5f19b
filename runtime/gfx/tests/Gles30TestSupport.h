// Test support for the OpenGL ES 3.0 texture, surface and buffer code
// without the whole device: a Mesa ES 3.0 context with its capabilities, a
// state record, and a render-thread device whose BindTexture skips GL when
// its record already shows the texture on the unit, as the device's does.
#pragma once

#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxDeviceNull.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/TextureIdMap.h"
#include "runtime/gfx/gles/DeviceStateGLES.h"
#include "runtime/gfx/image/ImageBlitter.h"
#include "runtime/gfx/gles/GLESCaps.h"
#include "runtime/gfx/gles/GLFunctions.h"
#include "runtime/gfx/tests/GlesTestContext.h"
#include "runtime/gfx/tests/MesaRequirement.h"

#include <cstdint>
#include <string>
#include <vector>

class CachingBindTestDevice : public GfxDeviceNull
{
public:
    void BindTexture(int, int unit, int, int textureID, int dimension, float) override
    {
        const GLuint name = GLuint(TextureIdMap::Find(textureID));
        TextureUnitStateGLES& record = gDeviceStateGLES->textureUnits[unit];
        if (record.boundTextureId == int32_t(name) && record.textureDimension == dimension)
            return;
        SelectActiveTextureUnit(unit);
        GL().glBindTexture(dimension == 4 ? GL_TEXTURE_CUBE_MAP : dimension == 3 ? GL_TEXTURE_3D : GL_TEXTURE_2D, name);
        record.boundTextureId = int32_t(name);
        record.textureDimension = dimension;
    }
    void FreeDeviceTexture(int textureID) override
    {
        const GLuint name = GLuint(TextureIdMap::Find(textureID));
        if (name == 0)
            return;
        GL().glDeleteTextures(1, &name);
        for (TextureUnitStateGLES& unit : gDeviceStateGLES->textureUnits)
            if (unit.boundTextureId == int32_t(name))
                unit.Reset();
        TextureIdMap::Remove(textureID);
        ++freed;
    }
    int freed = 0;
};

class Gles30Fixture : public testing::Test
{
protected:
    Gles30Fixture() : context(kEAGLRenderingAPIOpenGLES3) {}
    void SetUp() override
    {
        QORTA_REQUIRE_GL_OR_SKIP(context.IsOpen(), "no OpenGL ES 3.0 context");
        TextureIdMap::Initialize();
        testing::internal::CaptureStdout();
        InitGles30Caps(GetGfxCaps());
        testing::internal::GetCapturedStdout();
        SetRenderThreadGfxDevice(&device);
        RegisterImageBlitter(); // conversions blit through the registered blitter
    }
    void TearDown() override
    {
        Registered<ImageBlitterSlots>() = {};
        SetRenderThreadGfxDevice(nullptr);
        GetGfxCaps().ResetToDefaults();
    }

    // Level 0 of a 2D texture drawn nearest-sampled into an RGBA8 target of
    // its size and read back.
    std::vector<uint8_t> SampleTexture(GLuint texture, int width, int height)
    {
        const char* vertexText =
            "attribute vec2 p; varying vec2 uv; void main(){ uv = p * 0.5 + 0.5; gl_Position = vec4(p, 0.0, 1.0); }";
        const char* fragmentText = "precision highp float; uniform sampler2D t; varying vec2 uv;"
                                   " void main(){ gl_FragColor = texture2D(t, uv); }";
        GLuint shaders[2] = {GL().glCreateShader(GL_VERTEX_SHADER), GL().glCreateShader(GL_FRAGMENT_SHADER)};
        GL().glShaderSource(shaders[0], 1, &vertexText, nullptr);
        GL().glShaderSource(shaders[1], 1, &fragmentText, nullptr);
        const GLuint program = GL().glCreateProgram();
        for (GLuint shader : shaders)
        {
            GL().glCompileShader(shader);
            GL().glAttachShader(program, shader);
        }
        GL().glBindAttribLocation(program, 0, "p");
        GL().glLinkProgram(program);

        GLuint target = 0, framebuffer = 0;
        GL().glGenTextures(1, &target);
        GL().glActiveTexture(GL_TEXTURE0);
        GL().glBindTexture(GL_TEXTURE_2D, target);
        GL().glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        GL().glGenFramebuffers(1, &framebuffer);
        GL().glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        GL().glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);

        GL().glBindTexture(GL_TEXTURE_2D, texture);
        GL().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        GL().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        GL().glUseProgram(program);
        const float quad[12] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
        GL().glBindBuffer(GL_ARRAY_BUFFER, 0);
        GL().glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
        GL().glEnableVertexAttribArray(0);
        GL().glViewport(0, 0, width, height);
        GL().glDrawArrays(GL_TRIANGLES, 0, 6);
        std::vector<uint8_t> pixels(size_t(width) * height * 4);
        GL().glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());

        GL().glDisableVertexAttribArray(0);
        GL().glUseProgram(0);
        GL().glBindFramebuffer(GL_FRAMEBUFFER, 0);
        GL().glDeleteFramebuffers(1, &framebuffer);
        GL().glDeleteTextures(1, &target);
        GL().glDeleteProgram(program);
        GL().glDeleteShader(shaders[0]);
        GL().glDeleteShader(shaders[1]);
        // The device's record no longer matches what unit 0 holds.
        gDeviceStateGLES->textureUnits[0].Reset();
        gDeviceStateGLES->activeTextureUnit = -1;
        return pixels;
    }

    // An RGBA8-readable colour image (a 2D texture or cube face) read back.
    std::vector<uint8_t> ReadColor(GLenum target, GLuint texture, int width, int height)
    {
        std::vector<uint8_t> pixels(size_t(width) * height * 4, 0xCD);
        GLuint framebuffer = 0;
        GL().glGenFramebuffers(1, &framebuffer);
        GL().glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        GL().glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, texture, 0);
        GL().glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        GL().glBindFramebuffer(GL_FRAMEBUFFER, 0);
        GL().glDeleteFramebuffers(1, &framebuffer);
        return pixels;
    }

    GlesTestContext context;
    DeviceStateGLES state;
    CachingBindTestDevice device;
};
