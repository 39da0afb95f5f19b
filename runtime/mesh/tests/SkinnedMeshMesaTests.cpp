// A skinned strip drawn on the OpenGL ES 2.0 device on Mesa with fixed-function
// vertex colours into the 16 x 16 target: two quads, one bone each, the
// second bone turned 90 degrees; after the frame's skinning on two workers
// each quad fills the pixels that Σ w·M·p of its corners gives, in its
// colour, and the rest stays clear.
#include "runtime/mesh/tests/MeshMesaFixture.h"
#include "runtime/mesh/tests/SkinnedMeshFixture.h"

#include <algorithm>

namespace
{
class SkinnedMeshMesaTest : public SkinnedMeshTest
{
protected:
    void SetUp() override
    {
        SkinnedMeshTest::SetUp();
        m_Target = std::make_unique<MeshGlesTarget>();
        m_Target->SetUpDevice(kGfxRendererOpenGLES20);
        QORTA_REQUIRE_GL_OR_SKIP(m_Target->m_Context && m_Target->m_Context->IsOpen(), "no Mesa OpenGL ES 2.0 context");
    }
    void TearDown() override
    {
        SetIAnimationInstance(nullptr);
        SetIPhysicsInstance(nullptr);
        SetGlobalManagerSlot(kPlayerSettingsSlot, nullptr);
        SetGlobalManagerSlot(kQualitySettingsSlot, nullptr);
        DestroyObjectNoChecks(m_PlayerSettings);
        DestroyObjectNoChecks(m_QualitySettings);
        // The renderers release their buffers through the GL device.
        SceneTest::TearDown();
        Renderer::ClearUpdateList();
        DestroyRendererScene();
        SkinnedMeshRenderer::CleanupClass();
        DestroyJobScheduler();
        m_Target->TearDownDevice();
    }
    std::unique_ptr<MeshGlesTarget> m_Target;
};

struct Quad
{
    Vector3f corners[4];
    ColorBytes color;
};
} // namespace

TEST_F(SkinnedMeshMesaTest, TheBentStripFillsThePixelsItsBonesGive)
{
    // Quad 0 at x in [-0.75, 0], quad 1 at x in [0.25, 1], both y in [-0.25, 0.25].
    const Quad quads[2] = {
        { { { -0.75f, -0.25f, 0 }, { 0, -0.25f, 0 }, { 0, 0.25f, 0 }, { -0.75f, 0.25f, 0 } }, { 255, 0, 0, 255 } },
        { { { 0.25f, -0.25f, 0 }, { 1, -0.25f, 0 }, { 1, 0.25f, 0 }, { 0.25f, 0.25f, 0 } }, { 0, 255, 0, 255 } },
    };
    std::vector<Vector3f> positions;
    std::vector<ColorBytes> colors;
    std::vector<uint32_t> triangles;
    std::vector<BoneInfluence> skin;
    for (int q = 0; q < 2; ++q)
    {
        const uint32_t first = (uint32_t)positions.size();
        positions.insert(positions.end(), quads[q].corners, quads[q].corners + 4);
        colors.insert(colors.end(), 4, quads[q].color);
        triangles.insert(triangles.end(), { first, first + 1, first + 2, first, first + 2, first + 3 });
        BoneInfluence influence;
        influence.weight[0] = 1.0f;
        influence.boneIndex[0] = q;
        skin.insert(skin.end(), 4, influence);
    }
    // Bone 1 rests at (0.25, 0, 0).
    const Matrix4x4f bindPoses[2] = { Matrix4x4f::Identity(), Matrix4x4f::FromTranslation(Vector3f(-0.25f, 0, 0)) };
    Mesh* mesh = Mesh::CreateForScript();
    mesh->SetVertices(positions.data(), 8);
    mesh->SetColors32(colors.data(), 8);
    mesh->SetTrianglesFromScript(triangles.data(), 12, 0, kPrimitiveTriangles);
    mesh->SetBindposes(bindPoses, 2);
    mesh->SetBoneWeights(skin.data(), 8);

    Qorta::GameObject* gameObject = NewObject("strip");
    SkinnedMeshRenderer* renderer = Add<SkinnedMeshRenderer>(gameObject, kClassSkinnedMeshRenderer);
    renderer->SetQuality(1);
    renderer->SetMesh(mesh);
    Transform* bone0 = NewChild(TransformOf(gameObject), "bone0");
    Transform* bone1 = NewChild(TransformOf(gameObject), "bone1");
    // Turned 90 degrees about z and moved up: quad 1 stands above the strip's end.
    bone1->SetLocalPosition(Vector3f(0.25f, 0.5f, 0));
    bone1->SetLocalRotation(Quaternionf(0, 0, 0.70710678f, 0.70710678f));
    renderer->SetBones({ PPtr<Transform>(bone0), PPtr<Transform>(bone1) });
    renderer->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    renderer->BecameVisible();

    CreateJobSchedulerWithWorkers(2);
    // The first draw sets the buffer up; the frame's pass deforms into it.
    m_Target->Device().ApplyRasterState(m_Target->Raster(kCullOff));
    m_Target->Clear(0, 0, 0, 1);
    m_Target->Device().SetVertexColorsPresent(true);
    renderer->RenderSubset(0, kVertexMaskPosition | kVertexMaskColor);
    SkinnedMeshRenderer::UpdateAllSkinning(1, nullptr);
    m_Target->Clear(0, 0, 0, 1);
    renderer->RenderSubset(0, kVertexMaskPosition | kVertexMaskColor);

    // Each quad's corners by Σ w·M·p (one bone, weight 1): M = bone world x bind pose.
    struct Box
    {
        float x0, y0, x1, y1;
        ColorBytes color;
    };
    std::vector<Box> boxes;
    for (int q = 0; q < 2; ++q)
    {
        Matrix4x4f m = (q == 0 ? bone0 : bone1)->GetLocalToWorldMatrix();
        m *= bindPoses[q];
        Box box{ 1e9f, 1e9f, -1e9f, -1e9f, quads[q].color };
        for (const Vector3f& corner : quads[q].corners)
        {
            const Vector3f p = m.MultiplyPoint3(corner);
            box.x0 = std::min(box.x0, p.x), box.y0 = std::min(box.y0, p.y);
            box.x1 = std::max(box.x1, p.x), box.y1 = std::max(box.y1, p.y);
        }
        boxes.push_back(box);
    }
    // The turned quad spans x in [0, 0.5], y in [0.5, 1.25]: apart from quad 0.
    ASSERT_NEAR(boxes[1].x0, 0.0f, 1e-5f);
    ASSERT_NEAR(boxes[1].y0, 0.5f, 1e-5f);
    const int n = MeshGlesTarget::kSize;
    int covered[2] = {};
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            const float cx = (x + 0.5f) * 2.0f / n - 1.0f, cy = (y + 0.5f) * 2.0f / n - 1.0f;
            Pixel expected = { 0, 0, 0, 255 };
            for (int q = 0; q < 2; ++q)
                if (cx > boxes[(size_t)q].x0 && cx < boxes[(size_t)q].x1 && cy > boxes[(size_t)q].y0 && cy < boxes[(size_t)q].y1)
                {
                    const ColorBytes c = boxes[(size_t)q].color;
                    expected = { c.r, c.g, c.b, c.a };
                    ++covered[q];
                }
            ASSERT_TRUE(PixelNear(m_Target->ReadPixel(x, y), expected)) << x << ", " << y;
        }
    EXPECT_GT(covered[0], 0);
    EXPECT_GT(covered[1], 0);
}
