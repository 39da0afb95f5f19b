// Script drawing on the OpenGL ES 2.0 device on Mesa into the 16 x 16 target,
// from the bindings fixture's GraphicsPixelProbe: an immediate-mode triangle
// after SetPass fills exactly the pixels whose centres lie inside it, a quad
// drawn at once at a matrix covers the rectangle the matrix puts it on, and a
// 2 x 2 texture blitted into a 2 x 2 render texture reads back texel for
// texel. Expected pixels come from the geometry and the texels, never from a
// drawn image.
#include "runtime/bindings/tests/BindingsTestSupport.h"
#include "runtime/gfx/GpuProgram.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/RenderTexture.h"
#include "runtime/gfx/ShaderKeywords.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/gfx/gles/GlslGpuProgramGLES.h"
#include "runtime/gfx/tests/GfxDeviceGLES20TestFixture.h"
#include "runtime/gfx/tests/MesaRequirement.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/mesh/MeshDrawing.h"
#include "runtime/render/ImmediateDrawing.h"
#include "runtime/render/loops/ImageFilters.h"
#include "runtime/scene/object/NamedObject.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/Shader.h"

#include <mono/metadata/object.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace
{
// Draws through static methods of a managed probe class on an OpenGL ES 2.0 context and checks the
// result pixel by pixel. SetUp opens the device first, then installs the shader, blit and
// immediate-drawing parts and looks up the probe class. A test builds a material from one of the
// two shader texts, resets the device matrices, draws through Probe and compares the pixels read
// back with colours worked out beforehand. What a test creates goes into m_Made, which TearDown
// destroys while the device is still open.
const char kVertexColorShader[] = R"(Shader "Test/Vertex Color" {
SubShader { Pass { ZWrite Off ZTest Always Cull Off
    Program "vp" { SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
uniform mat4 glstate_matrix_mvp;
varying lowp vec4 color;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; }
#endif
#ifdef FRAGMENT
varying lowp vec4 color;
void main() { gl_FragColor = color; }
#endif
" } } } }
Fallback Off })";

// Samples _MainTex at the vertex's own texture coordinates, with no scale or offset, so a target
// of the source's size gets each texel at its own place. With culling off and ZTest Always,
// neither winding nor depth can drop a pixel.
const char kCopyShader[] = R"(Shader "Test/Copy" {
Properties { _MainTex ("Texture", 2D) = "white" {} }
SubShader { Pass { ZTest Always Cull Off ZWrite Off
Program "vp" { SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
varying mediump vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
varying mediump vec2 uv;
void main() { gl_FragColor = texture2D(_MainTex, uv); }
#endif
" } } } }
Fallback Off })";

// Turns another test fixture into an ordinary member object. TestBody is overridden because
// googletest leaves it pure virtual, and the using declarations make inherited members public for
// the test class below. Googletest does not run this object, so its owner has to call SetUpDevice
// and TearDownDevice itself.
struct PixelTarget : GfxDeviceGLES20Test
{
    void TestBody() override {}
    using GfxDeviceGLES20Test::Clear;
    using GfxDeviceGLES20Test::Device;
    using GfxDeviceGLES20Test::ReadPixel;
    using GfxDeviceGLES20Test::SetUpDevice;
    using GfxDeviceGLES20Test::TearDownDevice;
    using GfxDeviceGLES20Test::m_Context;
    static constexpr int kSize = GfxDeviceGLES20Test::kSize;
};

// The bytes that Clear(0, 0, 0, 1) leaves behind. ExpectRegion holds outside pixels to this value,
// so the two must change together.
const Pixel kClear{0, 0, 0, 255};

class GraphicsPixelMesaTest : public BindingsTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        RegisterClass_NamedObject();
        RegisterClass_Mesh();
        RegisterClass_Shader();
        RegisterClass_Material();
        RegisterClass_Texture();
        RegisterClass_Texture2D();
        RegisterClass_RenderTexture();
        (void)standIns;
    }
    void SetUp() override
    {
        BindingsTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so this one has to
        // ask before it builds on the result.
        if (HasFatalFailure())
            return;
        m_Target = std::make_unique<PixelTarget>();
        m_Target->SetUpDevice(kGfxRendererOpenGLES20);
        QORTA_REQUIRE_GL_OR_SKIP(m_Target->m_Context && m_Target->m_Context->IsOpen(), "no Mesa OpenGL ES 2.0 context");
        Tintwork::InitializeModule();
        RegisterGpuProgramFactory(kGpuProgramFactoryGLES, &MakeGlslGpuProgramGLES);
        // The keyword mask is global; clearing it here and again in TearDown keeps one test's
        // keywords out of the next.
        GlobalShaderKeywords().mask = 0;
        InitializeBlitStatics();
        // What the mesh module gives immediate drawing when the player starts.
        Registered<ImmediateDrawingSlots>().SubMeshCount = [](Mesh* mesh) { return mesh->GetSubMeshCount(); };
        // The slot hands over a pointer where DrawMeshSubset takes a reference, so the mesh must
        // not be null here.
        Registered<ImmediateDrawingSlots>().DrawMeshSubset = [](const ChannelAssigns& channels, Mesh* mesh, int subMesh) {
            DrawMeshSubset(channels, *mesh, subMesh);
        };
        m_Probe = FixtureClass("GraphicsPixelProbe");
        ASSERT_NE(m_Probe, nullptr);
    }
    void TearDown() override
    {
        Registered<ImmediateDrawingSlots>() = {};
        // The blit test leaves its own target active, and that target is in m_Made, so it is
        // deactivated before the loop destroys it.
        RenderTexture::SetActive(nullptr);
        for (Object* object : m_Made)
            DestroyObjectNoChecks(object);
        BindingsTest::TearDown();
        GlobalShaderKeywords().mask = 0;
        RegisterGpuProgramFactory(kGpuProgramFactoryGLES, nullptr);
        // Null when the base SetUp failed and SetUp returned early; TearDown runs even then.
        if (m_Target)
            m_Target->TearDownDevice();
        ShutdownShaders();
    }

    Qorta::Material* NewMaterial(const char* shaderText)
    {
        Qorta::Material* material = Qorta::Material::CreateWithString(EngineString(shaderText), 0);
        EXPECT_TRUE(material->GetShader()->IsSupported());
        // The material goes in ahead of its shader, and TearDown destroys in list order, so the
        // shader outlives the material that uses it.
        m_Made.push_back(material);
        m_Made.push_back(material->GetShader());
        return material;
    }

    // Calls the probe's static method; false (with a failure) when it threw.
    bool Probe(const char* method, std::vector<void*> arguments)
    {
        // The lookup goes by name and number of parameters, so a list of the wrong length finds no
        // method.
        MonoMethod* probe = mono_class_get_method_from_name(m_Probe, method, (int)arguments.size());
        EXPECT_NE(probe, nullptr) << method;
        if (probe == nullptr)
            return false;
        MonoObject* exception = nullptr;
        // Mono takes a reference argument as the object pointer itself and a value type as the
        // address of its data, which is why wrappers and raw data can share one list.
        mono_runtime_invoke(probe, nullptr, arguments.data(), &exception);
        EXPECT_EQ(exception, nullptr) << method;
        return exception == nullptr;
    }

    // With identity matrices a vertex coordinate is already a clip coordinate, and the viewport
    // maps -1..1 onto 0..16: pixel = (c + 1) * 8, so -0.75 lands on 2 and 0.25 on 10. The expected
    // regions rest on this mapping.
    void ResetDeviceMatrices()
    {
        const Matrix4x4f identity;
        m_Target->Device().AssignProjectionMatrix(identity.GetPtr());
        m_Target->Device().AssignViewMatrix(identity.GetPtr());
        m_Target->Device().AssignWorldMatrix(identity.GetPtr());
        m_Target->Device().AssignViewport(0, 0, PixelTarget::kSize, PixelTarget::kSize);
    }

    // Every pixel whose centre is clearly inside (colour) or clearly outside
    // (clear): centres within `margin` pixels of an edge are not judged.
    void ExpectRegion(const std::function<float(float, float)>& signedDistance, const Pixel& inside, const char* what)
    {
        int judged = 0;
        for (int py = 0; py < PixelTarget::kSize; ++py)
            for (int px = 0; px < PixelTarget::kSize; ++px)
            {
                const float d = signedDistance(px + 0.5f, py + 0.5f);
                // The sign of d picks the expected colour, so centres too close to an edge are
                // left out. Along the quad's left edge at 6, the centre 6.5 gives 0.5 and is
                // skipped, 7.5 gives 1.5 and must be coloured, and 4.5 gives -1.5 and must be
                // clear.
                if (d > -0.75f && d < 0.75f)
                    continue;
                ++judged;
                EXPECT_TRUE(PixelNear(m_Target->ReadPixel(px, py), d > 0 ? inside : kClear, 1))
                    << what << " at " << px << ", " << py;
            }
        // Keeps the test from passing with hardly a pixel compared. The quad skips a band of 64
        // pixels around its edges and judges the other 192 of 256.
        EXPECT_GT(judged, 100) << what;
    }

    std::unique_ptr<PixelTarget> m_Target;
    MonoClass* m_Probe = nullptr;
    std::vector<Object*> m_Made;
};

// The distance inside a triangle's three edges (positive inside), in pixels.
float InsideTriangle(float x, float y)
{
    // The edges are x = 2, y = 2 and x + y = 16, giving corners (2, 2), (14, 2) and (2, 14).
    // Dividing by the root of two makes the last term a perpendicular distance: at (4, 4) the
    // three are 2, 2 and about 5.66, so the result is 2.
    const float left = x - 2.0f, bottom = y - 2.0f;
    const float diagonal = (16.0f - x - y) / 1.41421356f;
    return std::min({left, bottom, diagonal});
}
} // namespace

TEST_F(GraphicsPixelMesaTest, AnImmediateTriangleAfterSetPassFillsItsPixels)
{
    Qorta::Material* material = NewMaterial(kVertexColorShader);
    ResetDeviceMatrices();
    m_Target->Clear(0, 0, 0, 1);
    // Only the material is passed, so the triangle's corners and colour are set in the probe;
    // InsideTriangle and the magenta below must follow any change there.
    ASSERT_TRUE(Probe("Triangle", {GetOrCreateManagedWrapper(material)}));
    ExpectRegion(InsideTriangle, Pixel{255, 0, 255, 255}, "triangle");
}

TEST_F(GraphicsPixelMesaTest, AQuadDrawnNowCoversTheRectangleOfItsMatrix)
{
    Qorta::Material* material = NewMaterial(kVertexColorShader);
    // Moved by (0.25, -0.25) in clip space: x from -0.25 to 0.75, y from
    // -0.75 to 0.25, pixels 6..14 and 2..10 of 16.
    const Matrix4x4f matrix = Matrix4x4f::FromTranslation(Vector3f(0.25f, -0.25f, 0.0f));
    const uint8_t colour[4] = {32, 200, 96, 255};
    ResetDeviceMatrices();
    m_Target->Clear(0, 0, 0, 1);
    // The colour and the matrix go as the addresses of four bytes and sixteen floats, so their
    // layout has to match the probe's parameters.
    ASSERT_TRUE(Probe("QuadNow", {GetOrCreateManagedWrapper(material), (void*)colour, const_cast<float*>(matrix.GetPtr())}));
    ExpectRegion(
        [](float x, float y) { return std::min({x - 6.0f, 14.0f - x, y - 2.0f, 10.0f - y}); },
        Pixel{32, 200, 96, 255}, "quad");
}

TEST_F(GraphicsPixelMesaTest, ABlitIntoARenderTextureReadsBackTexelForTexel)
{
    Qorta::Material* material = NewMaterial(kCopyShader);
    auto* source = static_cast<Texture2D*>(Object::CreateByClassID(kClassTexture2D, 0, kMemTexture, kCreateObjectDefault));
    m_Made.push_back(source);
    ASSERT_TRUE(source->ResetFormatAndSize(2, 2, kTexFormatRGBA32, 0, 1, 0));
    // Row 0 (v = 0) red, green; row 1 blue, white.
    const Pixel texels[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    // i % 2 is the column and i / 2 the row: i = 2 is column 0, row 1, the blue texel.
    for (int i = 0; i < 4; ++i)
        source->SetPixel(0, i % 2, i / 2,
                         ColorRGBAf(texels[i][0] / 255.0f, texels[i][1] / 255.0f, texels[i][2] / 255.0f, 1.0f));
    // Nearest filtering keeps neighbours from mixing, so each pixel can be held to a single texel.
    source->SetFilterMode(TextureSettings::kFilterNearest);
    source->Apply(false, false);
    auto* target = static_cast<RenderTexture*>(
        Object::CreateByClassID(kClassRenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
    m_Made.push_back(target);
    target->SetWidth(2);
    target->SetHeight(2);
    target->SetDepthFormat(0);
    ASSERT_TRUE(target->Create());

    ResetDeviceMatrices();
    ASSERT_TRUE(Probe("BlitInto", {GetOrCreateManagedWrapper(source), GetOrCreateManagedWrapper(target),
                                   GetOrCreateManagedWrapper(material)}));
    RenderTexture::SetActive(target); // the blit may have left it active
    // Read at the column and row each texel was written to, so an upside-down blit would swap red
    // with blue and green with white, and fail.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(PixelNear(m_Target->ReadPixel(i % 2, i / 2), texels[i], 1)) << "texel " << i;
}
