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
#include "runtime/gfx/gles/GLESCaps.h"
#include "runtime/gfx/gles/GLFunctions.h"
#include "runtime/gfx/image/ImageBlitter.h"
#include "runtime/gfx/tests/GlesSurfaceTestSupport.h"
#include "runtime/gfx/tests/GlesTestContext.h"
#include "runtime/gfx/tests/MesaRequirement.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

struct UploadCall
{
    std::string function;
    GLenum target;
    GLint level;
    GLint internalFormat;
    GLsizei width, height, depth;
    const void* pixels;
    std::vector<uint8_t> bytes; // glTexImage3D: the data as it was passed
};

// Records texture uploads, the maximum level set and invalidated attachment
// lists, forwarding every call to the context.
class Gles30CallRecorder
{
public:
    explicit Gles30CallRecorder(const GLFunctions& forwardTo) : m_Table(forwardTo), m_Previous(gGLFunctions)
    {
        Forward() = forwardTo;
        Active() = this;
        m_Table.glTexImage2D = [](GLenum target, GLint level, GLint internalFormat, GLsizei w, GLsizei h, GLint border,
                                  GLenum format, GLenum type, const void* pixels) {
            Active()->calls.push_back({"glTexImage2D", target, level, internalFormat, w, h, 1, pixels, {}});
            Forward().glTexImage2D(target, level, internalFormat, w, h, border, format, type, pixels);
        };
        m_Table.glCompressedTexImage2D = [](GLenum target, GLint level, GLenum internalFormat, GLsizei w, GLsizei h,
                                            GLint border, GLsizei size, const void* pixels) {
            Active()->calls.push_back(
                {"glCompressedTexImage2D", target, level, GLint(internalFormat), w, h, 1, pixels, {}});
            Forward().glCompressedTexImage2D(target, level, internalFormat, w, h, border, size, pixels);
        };
        m_Table.glTexImage3D = [](GLenum target, GLint level, GLint internalFormat, GLsizei w, GLsizei h, GLsizei d,
                                  GLint border, GLenum format, GLenum type, const void* pixels) {
            const uint8_t* bytes = static_cast<const uint8_t*>(pixels);
            Active()->calls.push_back({"glTexImage3D", target, level, internalFormat, w, h, d, pixels,
                                       std::vector<uint8_t>(bytes, bytes + size_t(w) * h * d * 4)});
            Forward().glTexImage3D(target, level, internalFormat, w, h, d, border, format, type, pixels);
        };
        m_Table.glInvalidateFramebuffer = [](GLenum target, GLsizei count, const GLenum* attachments) {
            Active()->invalidated.emplace_back(attachments, attachments + count);
            Forward().glInvalidateFramebuffer(target, count, attachments);
        };
        m_Table.glTexParameteri = [](GLenum target, GLenum name, GLint value) {
            if (name == GL_TEXTURE_MAX_LEVEL)
                Active()->maxLevel = value;
            Forward().glTexParameteri(target, name, value);
        };
        SetActiveGLFunctions(&m_Table);
    }
    ~Gles30CallRecorder()
    {
        SetActiveGLFunctions(m_Previous);
        Active() = nullptr;
    }
    Gles30CallRecorder(const Gles30CallRecorder&) = delete;
    Gles30CallRecorder& operator=(const Gles30CallRecorder&) = delete;

    std::vector<UploadCall> calls;
    GLint maxLevel = -100;
    std::vector<std::vector<GLenum>> invalidated;

private:
    static Gles30CallRecorder*& Active()
    {
        static Gles30CallRecorder* active = nullptr;
        return active;
    }
    static GLFunctions& Forward()
    {
        static GLFunctions forward;
        return forward;
    }
    GLFunctions m_Table;
    GLFunctions* m_Previous;
};

class CachingBindTestDevice : public GfxDeviceNull
{
public:
    void BindTexture(int, int unit, int, int textureID, int dimension, float) override
    {
        if (textureID != 0)
            bound.insert(textureID);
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
    // Frees every texture the test left: the names die with the context, but
    // the process-wide map would keep them under IDs that MakeTextureID hands
    // out later, and a later context would bind its own, unrelated texture.
    void FreeLeftTextures()
    {
        for (int textureID : bound)
            if (TextureIdMap::Find(textureID) != 0)
                FreeDeviceTexture(textureID);
        bound.clear();
    }
    int freed = 0;
    std::set<int> bound; // every texture ID the code bound (uploads and surfaces bind theirs)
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
        if (context.IsOpen())
            device.FreeLeftTextures();
        Registered<ImageBlitterSlots>() = {};
        SetRenderThreadGfxDevice(nullptr);
        GetGfxCaps().ResetToDefaults();
    }

    // Level 0 of a 2D texture drawn nearest-sampled into an RGBA8 target of
    // its size and read back.
    std::vector<uint8_t> SampleTexture(GLuint texture, int width, int height)
    {
        std::vector<uint8_t> pixels = SampleTextureNearest(texture, width, height);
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
