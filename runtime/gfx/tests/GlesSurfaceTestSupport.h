// Test support for the OpenGL ES 2.0 texture and surface code without the
// whole device: a Mesa context, capabilities set by the test, a render-thread
// device that binds and clears through GL, and a GL table that records the
// texture uploads (and forwards them to Mesa).
#pragma once

#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxDeviceNull.h"
#include "runtime/gfx/TextureIdMap.h"
#include "runtime/gfx/gles/DeviceStateGLES.h"
#include "runtime/gfx/gles/GLFunctions.h"
#include "runtime/gfx/gles/RenderSurfaceGLES20.h"
#include "runtime/gfx/gles/TextureUploadGLES20.h"
#include "runtime/gfx/tests/GlesTestContext.h"

#include <GLES2/gl2ext.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

// What a render-thread device does for the texture and surface code.
class BindingTestDevice : public GfxDeviceNull
{
public:
    void BindTexture(int, int unit, int, int textureID, int dimension, float) override
    {
        if (textureID != 0)
            bound.insert(textureID);
        GL().glActiveTexture(GL_TEXTURE0 + unit);
        GL().glBindTexture(dimension == 4 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, GLuint(TextureIdMap::Find(textureID)));
    }
    void ClearTargets(uint32_t flags, const float color[4], float depth, int stencil) override
    {
        ApplyPendingRenderTargets();
        GL().glClearColor(color[0], color[1], color[2], color[3]);
        GL().glClearDepthf(depth);
        GL().glClearStencil(stencil);
        GL().glClear(((flags & 1) ? GL_COLOR_BUFFER_BIT : 0) | ((flags & 2) ? GL_DEPTH_BUFFER_BIT : 0) |
                     ((flags & 4) ? GL_STENCIL_BUFFER_BIT : 0));
    }
    void FreeDeviceTexture(int textureID) override { textures.FreeDeviceTexture(textureID); }
    // Frees every texture the test left: the names die with the context, but
    // the process-wide map would keep them under IDs that MakeTextureID hands
    // out later, and a later context would bind its own, unrelated texture.
    void FreeLeftTextures()
    {
        for (int textureID : bound)
            textures.FreeDeviceTexture(textureID);
        bound.clear();
    }

    TexturesGLES20 textures;
    std::set<int> bound; // every texture ID the code bound (uploads and surfaces bind theirs)
};

struct RecordedUpload
{
    const char* function;
    GLenum target;
    GLint level;
    GLint internalFormat;
    GLsizei width, height;
    GLenum format, type;
    const void* pixels;
};

// Records uploads and counts a few calls, forwarding everything to the context.
class UploadRecorder
{
public:
    explicit UploadRecorder(const GLFunctions& forwardTo) : m_Table(forwardTo), m_Previous(gGLFunctions)
    {
        Forward() = forwardTo;
        Active() = this;
        m_Table.glTexImage2D = [](GLenum target, GLint level, GLint internalFormat, GLsizei w, GLsizei h, GLint border,
                                  GLenum format, GLenum type, const void* pixels) {
            Active()->uploads.push_back({"glTexImage2D", target, level, internalFormat, w, h, format, type, pixels});
            Forward().glTexImage2D(target, level, internalFormat, w, h, border, format, type, pixels);
        };
        m_Table.glCompressedTexImage2D = [](GLenum target, GLint level, GLenum internalFormat, GLsizei w, GLsizei h,
                                            GLint border, GLsizei size, const void* pixels) {
            Active()->uploads.push_back(
                {"glCompressedTexImage2D", target, level, GLint(internalFormat), w, h, 0, GLenum(size), pixels});
            Forward().glCompressedTexImage2D(target, level, internalFormat, w, h, border, size, pixels);
        };
        m_Table.glTexSubImage2D = [](GLenum target, GLint level, GLint x, GLint y, GLsizei w, GLsizei h, GLenum format,
                                     GLenum type, const void* pixels) {
            Active()->uploads.push_back({"glTexSubImage2D", target, level, x * 65536 + y, w, h, format, type, pixels});
            Forward().glTexSubImage2D(target, level, x, y, w, h, format, type, pixels);
        };
        m_Table.glFinish = [] {
            ++Active()->finishes;
            Forward().glFinish();
        };
        m_Table.glBindFramebuffer = [](GLenum target, GLuint name) {
            ++Active()->framebufferBinds;
            Forward().glBindFramebuffer(target, name);
        };
        m_Table.glGenerateMipmap = [](GLenum target) {
            ++Active()->mipmapBuilds;
            Forward().glGenerateMipmap(target);
        };
        m_Table.glGenFramebuffers = [](GLsizei n, GLuint* names) {
            Active()->framebuffersMade += n;
            Forward().glGenFramebuffers(n, names);
        };
        m_Table.glCopyTexSubImage2D = [](GLenum target, GLint level, GLint dx, GLint dy, GLint x, GLint y, GLsizei w,
                                         GLsizei h) {
            ++Active()->copies;
            Forward().glCopyTexSubImage2D(target, level, dx, dy, x, y, w, h);
        };
        SetActiveGLFunctions(&m_Table);
    }
    ~UploadRecorder()
    {
        SetActiveGLFunctions(m_Previous);
        Active() = nullptr;
    }
    UploadRecorder(const UploadRecorder&) = delete;
    UploadRecorder& operator=(const UploadRecorder&) = delete;

    std::vector<RecordedUpload> uploads;
    int finishes = 0;
    int framebufferBinds = 0;
    int framebuffersMade = 0;
    int mipmapBuilds = 0;
    int copies = 0;

private:
    static UploadRecorder*& Active()
    {
        static UploadRecorder* active = nullptr;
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

// Texel data that is the same on every run for a seed.
inline std::vector<uint8_t> RandomBytes(size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(size);
    for (uint8_t& byte : bytes)
        byte = uint8_t(random());
    return bytes;
}

// A program that covers the target from attribute 0 ("p", clip-space xy)
// and runs this fragment statement with sampler t at coordinate uv. The two
// shaders come back for deleting with the program.
inline GLuint LinkFullScreenSampler(const char* fragmentStatement, GLuint shaders[2])
{
    const char* vertexText =
        "attribute vec2 p; varying vec2 uv; void main(){ uv = p * 0.5 + 0.5; gl_Position = vec4(p, 0.0, 1.0); }";
    const std::string fragment =
        std::string("precision mediump float; uniform sampler2D t; varying vec2 uv; void main(){ ") + fragmentStatement + " }";
    const char* fragmentText = fragment.c_str();
    shaders[0] = GL().glCreateShader(GL_VERTEX_SHADER);
    shaders[1] = GL().glCreateShader(GL_FRAGMENT_SHADER);
    GL().glShaderSource(shaders[0], 1, &vertexText, nullptr);
    GL().glShaderSource(shaders[1], 1, &fragmentText, nullptr);
    const GLuint program = GL().glCreateProgram();
    for (int i = 0; i < 2; ++i)
    {
        GL().glCompileShader(shaders[i]);
        GL().glAttachShader(program, shaders[i]);
    }
    GL().glBindAttribLocation(program, 0, "p");
    GL().glLinkProgram(program);
    return program;
}

// Level 0 of any 2D texture (compressed ones too) drawn nearest-sampled
// into an RGBA8 framebuffer of its size and read back.
inline std::vector<uint8_t> SampleTextureNearest(GLuint texture, int width, int height)
{
    GLuint shaders[2];
    const GLuint program = LinkFullScreenSampler("gl_FragColor = texture2D(t, uv);", shaders);

    GLuint target = 0, framebuffer = 0;
    GL().glGenTextures(1, &target);
    GL().glBindTexture(GL_TEXTURE_2D, target);
    GL().glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    GL().glGenFramebuffers(1, &framebuffer);
    GL().glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    GL().glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);

    GL().glActiveTexture(GL_TEXTURE0);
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
    return pixels;
}

// A Mesa ES 2.0 context with the binding device as render-thread device and
// capabilities that tests adjust; everything is put back afterwards.
class GlesSurfaceFixture
{
public:
    GlesSurfaceFixture() : context(kEAGLRenderingAPIOpenGLES2)
    {
        TextureIdMap::Initialize();
        GfxCaps& caps = GetGfxCaps();
        caps.ResetToDefaults();
        caps.maxTextureSize = 4096;
        caps.maxTextureImageUnits = 8;
        caps.hasRenderTextures = 1;
        caps.hasStencil = 1;
        caps.maxSamples = 1;
        memset(caps.supportsTextureFormat, 0, sizeof(caps.supportsTextureFormat));
        memset(caps.supportsRenderTextureFormat, 0, sizeof(caps.supportsRenderTextureFormat));
        for (int format : {0, 4, 5, 6})
            caps.supportsRenderTextureFormat[format] = 1;
        for (int format : {1, 2, 3, 4, 7, 13})
            caps.supportsTextureFormat[format] = 1;
        SetRenderThreadGfxDevice(&device);
        if (context.IsOpen())
            RegisterBackBufferSurfacesGLES20(device);
    }
    ~GlesSurfaceFixture()
    {
        if (context.IsOpen())
            device.FreeLeftTextures();
        SetRenderThreadGfxDevice(nullptr);
        GetGfxCaps().ResetToDefaults();
    }
    GlesSurfaceFixture(const GlesSurfaceFixture&) = delete;
    GlesSurfaceFixture& operator=(const GlesSurfaceFixture&) = delete;

    bool HasExtension(const char* name) const
    {
        const char* extensions = reinterpret_cast<const char*>(GL().glGetString(GL_EXTENSIONS));
        return extensions && strstr(extensions, name);
    }

    // Level 0 of a 2D texture read back as RGBA32 through a framebuffer.
    std::vector<uint8_t> ReadTexture(int textureID, int width, int height, GLenum target = GL_TEXTURE_2D)
    {
        std::vector<uint8_t> pixels(size_t(width) * height * 4, 0xCD);
        GLint previous = 0;
        GL().glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        GLuint framebuffer = 0;
        GL().glGenFramebuffers(1, &framebuffer);
        GL().glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        GL().glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target,
                                    GLuint(TextureIdMap::Find(textureID)), 0);
        GL().glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        GL().glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
        GL().glDeleteFramebuffers(1, &framebuffer);
        return pixels;
    }

    // Level 0 of any 2D texture (compressed ones too) drawn nearest-sampled
    // into an RGBA8 framebuffer of its size and read back.
    std::vector<uint8_t> SampleTexture(int textureID, int width, int height)
    {
        return SampleTextureNearest(GLuint(TextureIdMap::Find(textureID)), width, height);
    }

    GlesTestContext context;
    BindingTestDevice device;
};
