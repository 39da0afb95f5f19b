// Texture assets on the OpenGL ES 2.0 device on Mesa: a 2 x 2 Texture2D drawn
// nearest-sampled over the 16 x 16 target, each Cubemap face sampled along
// its axis, and ReadPixels of a cleared target into every format it takes.
// Expected pixels are the values the tests write.
#include "runtime/gfx/TextureIdMap.h"
#include "runtime/gfx/tests/GfxDeviceGLES20TestFixture.h"
#include "runtime/gfx/tests/MesaRequirement.h"
#include "runtime/gfx/tests/Texture2DTestSupport.h"

namespace texture2d_mesa_tests
{
// Fills textures in main memory, uploads them with Apply and compares what comes back from the
// target, or reads the target into a texture and compares its bytes. The fixture starts the device
// first, then a new object registry with its classes and the image blitter. It keeps the textures
// that Make returns and destroys them while registry and device still exist. The cube test calls
// OpenGL directly and must afterwards make the device forget the state it has cached.
class Texture2DMesaTest : public GfxDeviceGLES20Test
{
protected:
    void SetUp() override
    {
        GfxDeviceGLES20Test::SetUp();
        // The registry is global, so anything left in it is cleared before the classes are
        // registered anew.
        Object::CleanupRegistry();
        Object::InitializeRegistry();
        Object::RegisterClass();
        RegisterTextureClassCallbacksOnce();
        RegisterAllClasses();
        RegisterImageBlitter();
    }
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DestroyObjectNoChecks(object);
        Registered<ImageBlitterSlots>() = {};
        Object::CleanupRegistry();
        GfxDeviceGLES20Test::TearDown();
    }
    template<class T>
    T* Make(ClassID classID)
    {
        // The cast is unchecked: T has to be the class that classID names.
        T* texture = static_cast<T*>(Object::CreateByClassID(classID, 0, kMemTexture, kCreateObjectDefault));
        // TearDown destroys what is listed here, so a test must not destroy the texture itself.
        m_Objects.push_back(texture);
        return texture;
    }
    std::vector<Object*> m_Objects;
};

// Returns 0 if the program does not link. Compile errors are not asked for separately, because a
// shader that failed to compile also makes the link fail.
GLuint CompileProgram(const char* vertex, const char* fragment)
{
    GLuint program = GL().glCreateProgram();
    for (auto [kind, text] : { std::pair{ GLenum(GL_VERTEX_SHADER), vertex }, { GLenum(GL_FRAGMENT_SHADER), fragment } })
    {
        GLuint shader = GL().glCreateShader(kind);
        GL().glShaderSource(shader, 1, &text, nullptr);
        GL().glCompileShader(shader);
        GL().glAttachShader(program, shader);
        // An attached shader is only marked for deletion here and goes away with the program.
        GL().glDeleteShader(shader);
    }
    // A binding takes effect at the next link, so it has to come before glLinkProgram. The cube
    // test feeds its positions to attribute 0.
    GL().glBindAttribLocation(program, 0, "position");
    GL().glLinkProgram(program);
    GLint linked = 0;
    GL().glGetProgramiv(program, GL_LINK_STATUS, &linked);
    return linked ? program : 0;
}

TEST_F(Texture2DMesaTest, TwoByTwoTextureIsSampledTexelByTexel)
{
    Texture2D* texture = Make<Texture2D>(kClassTexture2D);
    ASSERT_TRUE(texture->ResetFormatAndSize(2, 2, kTexFormatRGBA32, 0, 1, 0));
    const ColorRGBAf texels[4] = { ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1), ColorRGBAf(0, 0, 1, 1),
                                   ColorRGBAf(1, 1, 0, 1) };
    // Texels run along x first: i = 2 is x 0, y 1, the blue one.
    for (int i = 0; i < 4; ++i)
        texture->SetPixel(0, i % 2, i / 2, texels[i]);
    // Linear filtering would blend neighbouring texels and spoil the exact comparison.
    texture->SetFilterMode(TextureSettings::kFilterNearest);
    texture->Apply(false, false);
    ASSERT_TRUE(texture->IsUploaded());

    Clear(0, 0, 0, 1);
    SampleUnit0(texture->ReadSamplingTextureID());
    const std::vector<float> white = SameColor(6, 1, 1, 1, 1);
    // One pair for each of the six vertices of the two triangles, in the order in which Quad lists
    // the corners.
    const float uvs[] = { 0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1 };
    DrawTriangles(Quad(-1, -1, 1, 1), white.data(), uvs);
    // Texture row 0 is at v = 0, the bottom of the target.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            // Each texel covers 8 x 8 pixels: pixel (9, 3) is in column 1 of row 0, so it takes
            // texel 1, green.
            const ColorRGBAf& c = texels[(y / 8) * 2 + x / 8];
            ASSERT_TRUE(PixelNear(ReadPixel(x, y), { (int)(c.r * 255), (int)(c.g * 255), (int)(c.b * 255), 255 }))
                << x << ", " << y;
        }
}

TEST_F(Texture2DMesaTest, EachCubeFaceIsSampledAlongItsAxis)
{
    Cubemap* cube = Make<Cubemap>(kClassCubemap);
    ASSERT_TRUE(cube->ResetFormatAndSize(4, 4, kTexFormatRGBA32, 0, 6, 0));
    // No two faces share a value in any channel, so a swapped face cannot pass. Face 3 gives 130,
    // 160 and 291 % 256 = 35.
    auto faceColor = [](int face) { return Pixel{ 40 * face + 10, 250 - 30 * face, (face * 97) % 256, 255 }; };
    for (int face = 0; face < 6; ++face)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
            {
                const Pixel c = faceColor(face);
                cube->SetPixel(face, x, y, ColorRGBAf(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1.0f));
            }
    cube->SetFilterMode(TextureSettings::kFilterNearest);
    cube->Apply(false, false);
    // The engine's texture ID is not the OpenGL name; the map gives the name that the direct bind
    // below needs.
    const GLuint name = (GLuint)TextureIdMap::Find(cube->GetTextureID());
    ASSERT_NE(name, 0u);

    // The direction is a uniform, so the whole target samples one point of one face and a single
    // pixel is enough to check it.
    const GLuint program = CompileProgram(
        "attribute vec4 position; void main() { gl_Position = position; }",
        "precision mediump float; uniform samplerCube cube; uniform vec3 axis;"
        "void main() { gl_FragColor = textureCube(cube, axis); }");
    ASSERT_NE(program, 0u);
    Clear(0, 0, 0, 0);
    // The program is drawn behind the device's back: plain state for it.
    for (GLenum capability : { GL_DEPTH_TEST, GL_BLEND, GL_CULL_FACE, GL_STENCIL_TEST, GL_SCISSOR_TEST })
        GL().glDisable(capability);
    GL().glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The program must be current before its uniforms are set, since glUniform calls act on the
    // program in use.
    GL().glUseProgram(program);
    GL().glActiveTexture(GL_TEXTURE0);
    GL().glBindTexture(GL_TEXTURE_CUBE_MAP, name);
    GL().glUniform1i(GL().glGetUniformLocation(program, "cube"), 0);
    const std::vector<float> quad = Quad(-1, -1, 1, 1);
    // In OpenGL's face order, +X, -X, +Y, -Y, +Z, -Z, so that the row number is also the face
    // index used for the fill.
    const float axes[6][3] = { { 1, 0, 0 }, { -1, 0, 0 }, { 0, 1, 0 }, { 0, -1, 0 }, { 0, 0, 1 }, { 0, 0, -1 } };
    for (int face = 0; face < 6; ++face)
    {
        GL().glUniform3fv(GL().glGetUniformLocation(program, "axis"), 1, axes[face]);
        GL().glEnableVertexAttribArray(0);
        GL().glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, quad.data());
        GL().glDrawArrays(GL_TRIANGLES, 0, 6);
        GL().glDisableVertexAttribArray(0);
        EXPECT_TRUE(PixelNear(ReadPixel(7, 7), faceColor(face))) << "face " << face;
    }
    GL().glUseProgram(0);
    GL().glDeleteProgram(program);
    // Without this the device could skip a bind or state change because it believes its old state
    // is still set.
    Device().InvalidateState();
}

TEST_F(Texture2DMesaTest, ReadPixelsOfAClearedTargetGivesTheClearColour)
{
    // Channels that are whole multiples of 1/255.
    Clear(1.0f, 0.2f, 0.6f, 0.4f);
    // 0.2, 0.6 and 0.4 times 255 are 51, 153 and 102. The four values differ, so channels in the
    // wrong order are caught.
    const Pixel expected{ 255, 51, 153, 102 };
    struct Case
    {
        TextureFormat format;
        // For ARGB32, { 1, 2, 3, 0 } puts red in byte 1 and alpha in byte 0, so each pixel starts
        // with 102 and then 255.
        int channels[4]; // byte of each RGBA channel in the pixel, -1 absent
    };
    const Case cases[] = {
        { kTexFormatRGB24, { 0, 1, 2, -1 } },
        { kTexFormatARGB32, { 1, 2, 3, 0 } },
        { kTexFormatAlpha8, { -1, -1, -1, 0 } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        Texture2D* texture = Make<Texture2D>(kClassTexture2D);
        ASSERT_TRUE(texture->ResetFormatAndSize(kSize, kSize, c.format, 0, 1, 0));
        {
            // Outside a frame the read is reported and still made.
            LogCapture log;
            // The rectangle covers the whole target and the whole texture, so every pixel can be
            // compared.
            texture->ReadPixels(0, 0, 0, kSize, kSize, 0, 0, false, false);
        }
        // Varies with the format, so the offset of pixel i has to be worked out for each case.
        const int bpp = BytesPerPixelForFormat(c.format);
        for (int i = 0; i < kSize * kSize; ++i)
            for (int channel = 0; channel < 4; ++channel)
                if (c.channels[channel] >= 0)
                {
                    ASSERT_EQ(texture->GetRawImageData()[i * bpp + c.channels[channel]], expected[channel])
                        << "pixel " << i << " channel " << channel;
                }
    }
}
} // namespace texture2d_mesa_tests
