// A full-mesh tree drawn on the OpenGL ES 2.0 device on Mesa through the tree
// renderer's per-tree mesh renderers and the built-in tree shader: its pixels
// are the material colour times the tree's tint (colour and lightmap colour
// bytes combined as the renderer combines them) times the first tree light.
// Every expected value is worked out here from the formulas.
#include "runtime/render/tests/CameraFixture.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/RenderTexture.h"
#include "runtime/shaders/MaterialPropertyBlock.h"
#include "runtime/gfx/GpuProgram.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/gfx/gles/GlslGpuProgramGLES.h"
#include "runtime/gfx/image/ImageBlitter.h"
#include "runtime/gfx/tests/GlesSizedTarget.h"
#include "runtime/gfx/tests/MesaRequirement.h"
#include "runtime/mesh/MeshDrawing.h"
#include "runtime/mesh/MeshFilter.h"
#include "runtime/mesh/MeshIntermediateRenderer.h"
#include "runtime/mesh/MeshRenderer.h"
#include "runtime/render/ImmediateDrawing.h"
#include "runtime/render/lights/Light.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/time/TimeManager.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "runtime/shaders/tintwork/BuildShader.h"
#include "runtime/terrain/ImposterRenderTexture.h"
#include "runtime/terrain/TerrainData.h"
#include "runtime/terrain/TreeRenderer.h"
#include "tools/writers/TerrainDetailShaderText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
// The pixel ranges in the full tree test rest on this size: 64 pixels over 8 m are 8 pixels per
// metre.
constexpr int kTreeTargetSize = 64;

// A view as cameras make theirs (right = back x up, which mirrors).
Matrix4x4f TreeViewLookingAlong(const Vector3f& eye, const Vector3f& forward, const Vector3f& upHint)
{
    // For forward (0, 0, 1) and up hint (0, 1, 0), back is (0, 0, -1), right is (1, 0, 0) and up
    // is (0, 1, 0), so world +x lands on the right of the image. The hint must not be parallel to
    // forward, since their cross product would then have no direction.
    const Vector3f back = Normalize(forward) * -1.0f;
    const Vector3f right = Normalize(Cross(back, upHint));
    const Vector3f up = Cross(right, back);
    Matrix4x4f view;
    for (int c = 0; c < 3; ++c)
    {
        // The three axes become the rows of the rotation. Indexing from the address of x relies on
        // x, y and z lying next to each other. The bottom row is not written, so it stays as the
        // constructor of Matrix4x4f left it.
        view.Get(0, c) = (&right.x)[c];
        view.Get(1, c) = (&up.x)[c];
        view.Get(2, c) = (&back.x)[c];
    }
    // The translation is the eye projected on each axis and negated, which puts the eye at the
    // origin of view space.
    view.Get(0, 3) = -Dot(right, eye);
    view.Get(1, 3) = -Dot(up, eye);
    view.Get(2, 3) = -Dot(back, eye);
    return view;
}

// Covers 2 * half metres each way, centred on the view axis. The view looks along -z, so depth
// runs from -nearPlane to -farPlane: with 1 and 100, z = -1 gives 2/99 - 101/99 = -1 and z = -100
// gives 200/99 - 101/99 = 1.
Matrix4x4f TreeOrthographic(float half, float nearPlane, float farPlane)
{
    Matrix4x4f projection;
    projection.Get(0, 0) = 1.0f / half;
    projection.Get(1, 1) = 1.0f / half;
    projection.Get(2, 2) = -2.0f / (farPlane - nearPlane);
    projection.Get(2, 3) = -(farPlane + nearPlane) / (farPlane - nearPlane);
    return projection;
}

class TreePixelsMesaTest : public CameraTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        CameraTest::AddStandIns(standIns);
        const auto drop = [&standIns](ClassID id) {
            standIns.erase(std::remove_if(standIns.begin(), standIns.end(),
                                          [id](const StandInClass& c) { return c.classID == id; }),
                           standIns.end());
        };
        for (ClassID id : { ClassID(kClassTimeManager), ClassID(21), ClassID(23), ClassID(25), ClassID(27),
                            ClassID(28), ClassID(33), ClassID(43), ClassID(48), ClassID(108) })
            drop(id);
        RegisterClass_TimeManager();
        RegisterClass_Texture();
        RegisterClass_Texture2D();
        RegisterClass_Shader();
        RegisterClass_Material();
        RegisterClass_Mesh();
        RegisterClass_MeshRenderer();
        RegisterClass_Light();
        RegisterClass_MeshFilter();
        RegisterClass_TerrainData();
        RegisterClass_ScriptMapper();
        RegisterClass_RenderTexture();
    }
    void SetUp() override
    {
        CameraTest::SetUp();
        m_Time = static_cast<TimeManager*>(
            Object::CreateByClassID(kClassTimeManager, 0, kMemBaseObject, kCreateObjectDefault));
        // The slot holds a bare pointer, so TearDown empties it before it destroys the manager.
        SetGlobalManagerSlot(kTimeManagerSlot, m_Time);
        m_Time->ResetState();
        // Kept before the flag is changed below, so that TearDown can put it back.
        m_SavedRenderTextures = GetGfxCaps().hasRenderTextures;
        // A light manager may already exist. One made here is marked as owned, and TearDown
        // destroys no other.
        if (LightManagerInstance() == nullptr)
        {
            CreateLightManager();
            m_OwnsLights = true;
        }
        // Cleaning up first gives a fresh start even if the module was still initialized from
        // before.
        Tintwork::CleanupModule();
        Tintwork::InitializeModule();
        // The context has to be open before shaders, textures and meshes are made, because they
        // create device objects in it. Without a context SetUp can end here, with m_Mapper still
        // null.
        const bool open = m_Target.Open(kTreeTargetSize);
        QORTA_REQUIRE_GL_OR_SKIP(open, "no Mesa OpenGL ES 2.0 context");
        // Full meshes only: billboards need the imposter texture.
        GetGfxCaps().hasRenderTextures = false;
        RegisterGpuProgramFactory(kGpuProgramFactoryGLES, &MakeGlslGpuProgramGLES);
        InstallShaderAssetBuildHooks();
        // The white texture is filled through the image blitter.
        RegisterImageBlitter();
        // The tree shader finds its billboard shader by name.
        m_Mapper = static_cast<ScriptMapper*>(
            Object::CreateByClassID(kClassScriptMapper, 0, kMemManager, kCreateObjectDefault));
        // The mapper has to be in its slot before a test makes the tree shader, whose billboard
        // shader is looked up by name.
        SetGlobalManagerSlot(kScriptMapperSlot, m_Mapper);
        Shader* imposter = NewShader(TerrainTreeImposterShaderText());
        m_Mapper->AddShader(imposter);
    }
    void TearDown() override
    {
        // Both were built from the terrain's tree database, so they go before the terrain, which
        // is among m_Objects.
        m_Renderer.reset();
        m_Imposter.reset();
        // Null when SetUp stopped before it made the mapper.
        if (m_Mapper != nullptr)
        {
            SetGlobalManagerSlot(kScriptMapperSlot, nullptr);
            DestroyObjectNoChecks(m_Mapper);
            m_Mapper = nullptr;
        }
        SetGlobalManagerSlot(kTimeManagerSlot, nullptr);
        DestroyObjectNoChecks(m_Time);
        // Everything holding device objects goes while Mesa's device is current.
        for (Object* object : m_Objects)
            DestroyObjectNoChecks(object);
        m_Objects.clear();
        // The render texture must not stay active while the sweep below destroys textures.
        RenderTexture::SetActive(nullptr);
        // Catches objects that were not passed to Keep, such as the shaders of NewShader, the
        // quad's material and the copies made for the prototype records. Users go before what they
        // use: terrain, then materials, then shaders, then textures.
        for (ClassID classID : { ClassID(kClassTerrainData), ClassID(Qorta::Material::kClassID), ClassID(kClassShader),
                                 ClassID(kClassTexture) })
        {
            // The pointers are gathered in a list first, so that the destruction does not disturb
            // the search.
            std::vector<Object*> objects;
            Object::FindAllDerivedObjectPointers(classID, &objects, 0);
            for (Object* object : objects)
                DestroyObjectNoChecks(object);
        }
        RegisterGpuProgramFactory(kGpuProgramFactoryGLES, nullptr);
        // Closing the target takes the context with it, so it comes after the last object that
        // holds something on the device.
        m_Target.Close();
        CameraTest::TearDown();
        ShutdownShaders();
        Tintwork::GetShaderBuildHooks() = Tintwork::ShaderBuildHooks();
        Tintwork::CleanupModule();
        GetGfxCaps().ResetToDefaults();
        // ResetToDefaults overwrites this flag as well, so the saved value is written after it.
        GetGfxCaps().hasRenderTextures = m_SavedRenderTextures;
        if (m_OwnsLights)
            DestroyLightManager();
    }
    template<class T>
    T* Keep(T* object)
    {
        // The fixture destroys what is kept here, in the order it was added, while the context is
        // still open.
        m_Objects.push_back(object);
        return object;
    }
    // The shader is not kept in m_Objects; the sweep by class in TearDown destroys it. The text is
    // assigned before AwakeAfterLoad, so that the shader wakes with its script in place.
    Shader* NewShader(const std::string& text)
    {
        Shader* shader = static_cast<Shader*>(Object::CreateByClassID(kClassShader, 0, kMemShader, kCreateObjectDefault));
        shader->ResetToDefaults();
        shader->AssignScript(EngineString(text.c_str()));
        shader->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return shader;
    }
    // A 100 m terrain whose one prototype is an upright quad 2 m wide and 4 m
    // tall facing -z, on a material of the tree shader with colour c and a
    // white texture.
    TreeDatabase& NewQuadForest(const ColorRGBAf& c)
    {
        m_Terrain = Keep(static_cast<TerrainData*>(
            Object::CreateByClassID(kClassTerrainData, 0, kMemBaseObject, kCreateObjectDefault)));
        m_Terrain->GetHeightmap().SetResolution(33);
        m_Terrain->GetHeightmap().SetSize(Vector3f(100, 10, 100));
        Shader* shader = NewShader(TerrainTreeShaderText());
        // An EXPECT, because the ASSERT macros return without a value and this method returns a
        // reference.
        EXPECT_TRUE(shader->IsSupported());
        Texture2D* white = Keep(NewTexture2D(kMemTexture, kCreateObjectDefault));
        white->ResetToDefaults();
        white->ResetFormatAndSize(4, 4, kTexFormatRGBA32, 0, 1, 0);
        // 16 texels for 4 x 4. White multiplies by 1, so the expected pixels need no texture term.
        const std::vector<ColorRGBA32> texels(16, ColorRGBA32(255, 255, 255, 255));
        white->SetPixels32(0, texels.data(), (int)texels.size());
        white->Apply(false, false);
        Qorta::Material* material = Qorta::Material::CreateWithShader(shader, 0);
        material->SetColor(FastPropertyName("_Color"), c);
        material->SetTexture(FastPropertyName("_MainTex"), white);

        Qorta::GameObject* prefab = NewObject("quad tree");
        Mesh* mesh = Keep(Mesh::CreateForScript());
        // The base is centred on the origin at y = 0, so the position of an instance is the middle
        // of the quad's bottom edge.
        const Vector3f corners[4] = { { -1, 0, 0 }, { 1, 0, 0 }, { 1, 4, 0 }, { -1, 4, 0 } };
        const Vector3f normals[4] = { { 0, 0, -1 }, { 0, 0, -1 }, { 0, 0, -1 }, { 0, 0, -1 } };
        const Vector2f uvs[4] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
        // Two triangles that share the diagonal from corner 0 to corner 2.
        const uint32_t triangles[6] = { 0, 1, 2, 0, 2, 3 };
        mesh->SetVertices(corners, 4);
        mesh->SetNormals(normals, 4);
        mesh->SetUV(0, uvs, 4);
        mesh->SetTrianglesFromScript(triangles, 6, 0, kPrimitiveTriangles);
        // Needed before the prototypes are set: the record takes its height of 4 and its width of
        // 1.9 * 1 from these bounds.
        mesh->RecalculateBounds();
        Add<MeshFilter>(prefab, kClassMeshFilter)->SetSharedMesh(PPtr<Mesh>(mesh));
        MeshRenderer* renderer = Add<MeshRenderer>(prefab, kClassMeshRenderer);
        renderer->SetMaterialCount(1);
        renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(material));
        TreeDatabase& trees = m_Terrain->GetTreeDatabase();
        std::vector<TreePrototype> prototypes(1);
        prototypes[0].prefab = PPtr<Qorta::GameObject>(prefab);
        // Comes last, because the prototype record is made from the prefab's mesh and materials at
        // this point.
        trees.SetTreePrototypes(prototypes);
        return trees;
    }
    // Clamps first and then rounds to the nearest byte: 0.2 gives 51, and a value above 1 gives
    // 255.
    static int Byte(float value) { return (int)std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f); }

    GlesSizedTarget m_Target;
    ScriptMapper* m_Mapper = nullptr;
    std::unique_ptr<ImposterRenderTexture> m_Imposter;
    std::unique_ptr<TreeRenderer> m_Renderer;
    TerrainData* m_Terrain = nullptr;
    TimeManager* m_Time = nullptr;
    std::vector<Object*> m_Objects;
    bool m_OwnsLights = false;
    bool m_SavedRenderTextures = false;
};

TEST_F(TreePixelsMesaTest, AFullTreeIsItsColourTimesTheTintTimesTheLight)
{
    const ColorRGBAf c(0.8f, 0.6f, 0.4f, 1.0f);
    TreeDatabase& trees = NewQuadForest(c);
    TreeInstance tree;
    tree.position = Vector3f(0.5f, 0.0f, 0.4f); // world (50, 0, 40)
    // Unit scales keep the quad at 2 x 4 m, which the pixel ranges below assume.
    tree.widthScale = tree.heightScale = 1.0f;
    // The three channels of both colours are chosen so that the combined tint differs from the
    // plain colour in green and blue, where the lightmap byte is below 255.
    tree.color = ColorRGBA32(200, 150, 255, 255);
    tree.lightmapColor = ColorRGBA32(255, 128, 200, 255);
    tree.index = 0;
    trees.GetInstances() = { tree };
    m_Renderer = std::make_unique<TreeRenderer>(trees, Vector3f(0, 0, 0), -1);
    ASSERT_FALSE(m_Renderer->IsInert());

    // A light turned 30 degrees about y: its rays run along (sin 30, 0, cos 30).
    Light* light = Add<Light>(NewObject("sun"), kClassLight);
    const ColorRGBAf lightColor(1.0f, 0.9f, 0.8f, 1.0f);
    light->SetColor(lightColor);
    light->SetIntensity(1.0f);
    light->GetGameObject().FindTransformComponent()->SetLocalEulerAngles(Vector3f(0, 30, 0));
    const float kPi = 3.14159265f;
    // The direction to the light is the ray direction reversed: (-0.5, 0, -0.866). Its dot product
    // with the quad's normal (0, 0, -1) is 0.866, the diffuse factor. Max keeps a light from
    // behind at 0.
    const Vector3f toLight(-std::sin(kPi / 6.0f), 0.0f, -std::cos(kPi / 6.0f));
    const float diffuse = std::max(0.0f, Dot(Vector3f(0, 0, -1), toLight));

    // The camera stands 10 m in front of the tree at z = 40, near enough for these settings to
    // draw it as a full mesh.
    Camera* camera = NewCamera("eye", 0.0f, Vector3f(50, 2, 30));
    m_Renderer->Render(*camera, { light }, 50, 100, 5, 50, 0);
    ASSERT_EQ(m_Renderer->GetFullTrees().size(), 1u);
    std::vector<AABB> bounds;
    std::vector<SceneNode> nodes;
    // One full tree with one material makes one node, and that node is drawn by hand below.
    m_Renderer->CollectTreeRenderers(bounds, nodes);
    ASSERT_EQ(nodes.size(), 1u);

    // Looking along +z from (50, 2, 30) over 8 x 8 m: the quad (x 49..51,
    // y 0..4) covers columns 24..39 and rows 16..47.
    GfxDeviceGLESCommon& device = m_Target.Device();
    // Black, so that any red beside the quad would show in the last check.
    m_Target.Clear(0.0f, 0.0f, 0.0f, 1.0f);
    const Matrix4x4f view = TreeViewLookingAlong(Vector3f(50, 2, 30), Vector3f(0, 0, 1), Vector3f(0, 1, 0));
    // Four metres each way from x = 50 and y = 2: the image starts at x = 46 and y = -2. At 8
    // pixels per metre, x = 49 gives column 24 and x = 51 gives 40, the first one past the quad; y
    // = 0 gives row 16 and y = 4 gives row 48.
    const Matrix4x4f projection = TreeOrthographic(4.0f, 1.0f, 100.0f);
    // The cast is unchecked and relies on the tree renderer handing out mesh intermediate
    // renderers.
    auto* node = static_cast<MeshIntermediateRenderer*>(nodes[0].renderer);
    Qorta::Material* material = node->ReadMaterial(0);
    ASSERT_NE(material, nullptr);
    device.AssignProjectionMatrix(projection.GetPtr());
    device.AssignViewMatrix(view.GetPtr());
    AABB box;
    // The call is made for the world matrix in its result; the box is filled but not used. The
    // three matrices are set before the passes, since the draws depend on them.
    device.AssignWorldMatrix(node->GetWorldAABB(box).worldMatrix.GetPtr());
    for (int pass = 0; pass < material->GetPassCount(); ++pass)
    {
        material->SetPass(pass);
        // The mask names the three channels the quad's mesh was given: position, normal and the
        // first UV set.
        node->RenderSubset(0, kVertexMaskPosition | kVertexMaskNormal | kVertexMaskUV);
    }

    const uint8_t c8[3] = { tree.color.r, tree.color.g, tree.color.b };
    const uint8_t l8[3] = { tree.lightmapColor.r, tree.lightmapColor.g, tree.lightmapColor.b };
    const std::vector<uint8_t> rgba = m_Target.ReadAll();
    int checked = 0;
    // The samples keep at least two pixels away from the quad's edges: rows 18 to 45 of 16 to 47
    // and columns 26 to 36 of 24 to 39, 10 * 6 = 60 pixels.
    for (int py = 18; py < 46; py += 3)
        for (int px = 26; px < 38; px += 2)
        {
            const uint8_t* p = &rgba[((size_t)py * kTreeTargetSize + px) * 4];
            for (int k = 0; k < 3; ++k)
            {
                // Done in whole numbers, as the bytes are combined. Adding 1 makes a lightmap byte
                // of 255 leave the colour alone: red is 200 * 256 >> 8 = 200, green 150 * 129 >> 8
                // = 75 and blue 255 * 201 >> 8 = 200.
                const float tint = float((c8[k] * (l8[k] + 1)) >> 8) / 255.0f;
                // Worked out for red: 0.8 * 200 / 255 * 1.0 * 0.866 = 0.543, byte 139. Green comes
                // to 35 and blue to 55.
                const int expected = Byte((&c.r)[k] * tint * (&lightColor.r)[k] * diffuse);
                // Two steps of slack for the rounding between shader arithmetic and 8-bit
                // channels.
                EXPECT_LE(std::abs(int(p[k]) - expected), 2)
                    << "pixel " << px << ", " << py << " channel " << k << ": " << int(p[k]) << " for " << expected;
            }
            ++checked;
        }
    // Guards against loop bounds that would let the test pass without looking at pixels.
    EXPECT_GT(checked, 50);
    // Beside the quad the clear colour stays.
    for (int px : { 2, 61 })
        EXPECT_EQ(rgba[((size_t)32 * kTreeTargetSize + px) * 4], 0) << px;
}

// The prototype quad rendered into its imposter slot by the hidden camera:
// the slot shows the quad's unlit colour, the gutters beside it the
// imposter background (0.2, 0.2, 0.2, 0).
TEST_F(TreePixelsMesaTest, APrototypeQuadFillsItsImposterSlotWithItsColour)
{
    // SetUp turned this off for the full mesh test. It has to be on before the imposter texture is
    // made, or the IsSupported check below would not hold.
    GetGfxCaps().hasRenderTextures = true;
    // What the mesh module gives immediate drawing when the player starts.
    const ImmediateDrawingSlots savedSlots = Registered<ImmediateDrawingSlots>();
    // The slots are shared by the whole program, so they are saved above and put back after the
    // update.
    Registered<ImmediateDrawingSlots>().SubMeshCount = [](Mesh* mesh) { return mesh->GetSubMeshCount(); };
    Registered<ImmediateDrawingSlots>().DrawMeshSubset = [](const ChannelAssigns& channels, Mesh* mesh, int subMesh) {
        DrawMeshSubset(channels, *mesh, subMesh);
    };
    const ColorRGBAf c(0.9f, 0.5f, 0.1f, 1.0f);
    TreeDatabase& trees = NewQuadForest(c);
    ASSERT_EQ(trees.GetPrototypes().size(), 1u);
    // Checked before the update, because the slot is drawn with these imposter materials.
    ASSERT_FALSE(trees.GetPrototypes()[0]->imposterMaterials.empty());
    ASSERT_NE(trees.GetPrototypes()[0]->imposterMaterials[0].Resolve(), nullptr);
    m_Imposter = std::make_unique<ImposterRenderTexture>(trees);
    ASSERT_TRUE(m_Imposter->IsSupported());
    Camera* viewer = NewCamera("eye", 0.0f, Vector3f(50, 2, 30));
    // Inside a frame, as the player's cameras update it.
    m_Target.Device().OpenFrame();
    m_Imposter->UpdateImposters(*viewer);
    m_Target.Device().CloseFrame();
    Registered<ImmediateDrawingSlots>() = savedSlots;
    RenderTexture* texture = m_Imposter->GetTexture();
    ASSERT_NE(texture, nullptr);
    const int width = texture->GetWidth(), height = texture->GetHeight();
    ASSERT_EQ(height, ImposterRenderTexture::kTextureHeight);
    // Aspect 1.9 / 4: a slot of 256 x 0.475 of a 128-wide texture.
    ASSERT_EQ(width, 128);
    // glReadPixels reads from the bound framebuffer, so the imposter texture has to be the active
    // one during the read.
    RenderTexture::SetActive(texture);
    // Four bytes per texel. A row of 128 * 4 bytes is a multiple of 4, so the default pack
    // alignment of GL adds no padding.
    std::vector<uint8_t> rgba((size_t)width * height * 4);
    GL().glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    RenderTexture::SetActive(nullptr);

    const Rectf slot = m_Imposter->GetSlots()[0];
    // Texel centres inside the slot by a texel are the quad's, those outside it the background's.
    const float start = slot.x * width, end = (slot.x + slot.width) * width;
    const int colour[4] = { Byte(c.r), Byte(c.g), Byte(c.b), 255 };
    // Alpha tells the two apart as well: 0 in the background and 255 on the quad.
    const int background[4] = { Byte(0.2f), Byte(0.2f), Byte(0.2f), 0 };
    int inside = 0, outside = 0;
    // Every sixteenth row is enough, as both colours are uniform from top to bottom. The rows run
    // from 8 to 232, 15 in all for a height of 256.
    for (int y = 8; y < height - 8; y += 16)
        for (int x = 0; x < width; ++x)
        {
            const float centre = float(x) + 0.5f;
            // A texel is judged by its centre. One within a texel of the slot's edge on the inner
            // side is neither in the slot nor in the gutter, and it is skipped because the edge
            // may run through it or its neighbour.
            const bool inSlot = centre > start + 1.0f && centre < end - 1.0f;
            const bool gutter = centre < start || centre > end;
            if (!inSlot && !gutter)
                continue;
            const int* expected = inSlot ? colour : background;
            const uint8_t* p = &rgba[((size_t)y * width + x) * 4];
            for (int k = 0; k < 4; ++k)
                EXPECT_LE(std::abs(int(p[k]) - expected[k]), 2)
                    << "texel " << x << ", " << y << " channel " << k << ": " << int(p[k]) << " for " << expected[k];
            // The conditional yields one of the two counters itself, so the increment lands on the
            // right one.
            ++(inSlot ? inside : outside);
        }
    // Both limits are far below what the layout gives: about 119 texels in each of 15 rows inside,
    // and about 6 in each row outside. A slot that vanished, or one that filled the whole width,
    // would fail here.
    EXPECT_GT(inside, 1000);
    EXPECT_GT(outside, 10);
}
} // namespace
