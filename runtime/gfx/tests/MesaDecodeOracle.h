// Mesa as the reference decoder of compressed formats: the blocks are
// uploaded as a compressed texture on an ES3 context, drawn nearest-sampled
// into an RGBA8 framebuffer of the same size and read back.
#pragma once

#include "runtime/gfx/gles/GLEntryPoints.h"
#include "runtime/gfx/gles/GLFunctions.h"
#include "runtime/gfx/tests/GlesTestContext.h"

#include <GLES2/gl2ext.h>

#include <cstdint>
#include <string>
#include <vector>

// Decodes compressed blocks by letting the GL driver sample them and reading the drawn pixels
// back. The constructor opens the context, looks up the upload function and links the one program
// that Decode draws with; if a step fails, IsOpen stays false, so callers must ask it before using
// the other methods. Decode makes and deletes its own textures and framebuffer on each call, and
// reports a refused upload as an empty result.
class MesaDecodeOracle
{
public:
    MesaDecodeOracle() : m_Context(kEAGLRenderingAPIOpenGLES3)
    {
        // Leaves the program 0 and the function pointer null, which is how IsOpen reports a
        // missing context.
        if (!m_Context.IsOpen())
            return;
        m_CompressedTexImage2D =
            reinterpret_cast<PFNGLCOMPRESSEDTEXIMAGE2DPROC>(LookupGLEntryPoint("glCompressedTexImage2D"));
        m_Program = LinkProgram();
    }
    ~MesaDecodeOracle()
    {
        // The destructor's body runs before m_Context is destroyed, so the program is deleted
        // while its context exists. Without a context m_Program is 0 and GL is not called.
        if (m_Program)
            GL().glDeleteProgram(m_Program);
    }

    // A non-zero program implies that the context opened, so the context needs no test of its own.
    bool IsOpen() const { return m_Program != 0 && m_CompressedTexImage2D != nullptr; }

    bool HasExtension(const char* name) const
    {
        GLint count = 0;
        GL().glGetIntegerv(GL_NUM_EXTENSIONS, &count);
        // Compares whole names one at a time, so a name that is only the beginning of a longer one
        // does not match.
        for (GLint i = 0; i < count; ++i)
            if (std::string(reinterpret_cast<const char*>(GL().glGetStringi(GL_EXTENSIONS, (GLuint)i))) == name)
                return true;
        return false;
    }

    // RGBA8 rows of the width x height image Mesa decodes from the blocks;
    // empty when GL refused the upload.
    std::vector<uint8_t> Decode(GLenum internalFormat, const std::vector<uint8_t>& blocks, int width, int height)
    {
        GLFunctions& gl = GL();
        // Clears errors left by earlier calls, which would otherwise be taken for a refused upload
        // below.
        while (gl.glGetError() != GL_NO_ERROR)
        {
        }
        GLuint texture = 0, target = 0, framebuffer = 0;
        gl.glGenTextures(1, &texture);
        gl.glBindTexture(GL_TEXTURE_2D, texture);
        // GL checks the byte count against the format and size, so too few or too many blocks are
        // refused as well.
        m_CompressedTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, (GLsizei)blocks.size(), blocks.data());
        const bool uploaded = gl.glGetError() == GL_NO_ERROR;
        // The default minifying filter wants mipmaps; with only level 0 a texture larger than 1x1
        // would be incomplete and not sample its texels. Nearest also keeps neighbouring texels
        // from blending.
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

        gl.glGenTextures(1, &target);
        gl.glBindTexture(GL_TEXTURE_2D, target);
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        gl.glGenFramebuffers(1, &framebuffer);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);

        std::vector<uint8_t> pixels;
        // A refused upload or an incomplete framebuffer skips only the drawing; the objects are
        // still deleted below.
        if (uploaded && gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
        {
            gl.glViewport(0, 0, width, height);
            gl.glUseProgram(m_Program);
            // The sampler uniform is never set and so keeps its initial value 0, meaning texture
            // unit 0.
            gl.glActiveTexture(GL_TEXTURE0);
            // The target is still bound from its creation; without this bind the draw would sample
            // the texture it renders to.
            gl.glBindTexture(GL_TEXTURE_2D, texture);
            gl.glDrawArrays(GL_TRIANGLES, 0, 3);
            pixels.assign((size_t)width * height * 4, 0);
            // Keeps the rows tightly packed, whatever alignment was set before, to fit the width x
            // height x 4 bytes.
            gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
            gl.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        }
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.glDeleteFramebuffers(1, &framebuffer);
        gl.glDeleteTextures(1, &target);
        gl.glDeleteTextures(1, &texture);
        return pixels;
    }

private:
    static GLuint Compile(GLenum type, const char* text)
    {
        GLuint shader = GL().glCreateShader(type);
        GL().glShaderSource(shader, 1, &text, nullptr);
        GL().glCompileShader(shader);
        // The compile status is not queried here: a shader that failed to compile makes the link
        // fail, and LinkProgram checks that.
        return shader;
    }

    // Vertex IDs 0, 1 and 2 give p = (0,0), (2,0) and (0,2), hence the corners (-1,-1), (3,-1) and
    // (-1,3), which need no vertex buffer.
    static GLuint LinkProgram()
    {
        // One triangle covering the viewport; each fragment samples the
        // texel under its centre, and texel row 0 lands in framebuffer row 0.
        const char* vertex = "#version 300 es\n"
                             "void main() {\n"
                             "  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));\n"
                             "  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);\n"
                             "}\n";
        // In an image 4 texels wide, fragment 1 has its centre at 1.5, and 1.5 / 4 = 0.375 is the
        // middle of texel 1.
        const char* fragment = "#version 300 es\n"
                               "precision highp float;\n"
                               "uniform highp sampler2D image;\n"
                               "out vec4 colour;\n"
                               "void main() {\n"
                               "  colour = texture(image, gl_FragCoord.xy / vec2(textureSize(image, 0)));\n"
                               "}\n";
        GLuint program = GL().glCreateProgram();
        GLuint vs = Compile(GL_VERTEX_SHADER, vertex), fs = Compile(GL_FRAGMENT_SHADER, fragment);
        GL().glAttachShader(program, vs);
        GL().glAttachShader(program, fs);
        GL().glLinkProgram(program);
        // An attached shader is only marked here and goes away with the program, so nothing else
        // has to keep the two names.
        GL().glDeleteShader(vs);
        GL().glDeleteShader(fs);
        GLint linked = 0;
        GL().glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!linked)
        {
            GL().glDeleteProgram(program);
            return 0;
        }
        return program;
    }

    // Declared first, so it is destroyed after the other members.
    GlesTestContext m_Context;
    PFNGLCOMPRESSEDTEXIMAGE2DPROC m_CompressedTexImage2D = nullptr;
    GLuint m_Program = 0;
};
