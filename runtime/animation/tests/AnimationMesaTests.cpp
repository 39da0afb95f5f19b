// An animated quad drawn on the OpenGL ES 2.0 device on Mesa into the 16 x 16
// target: its Animation moves it along x from -0.5 to 0.5 over one second,
// and sampled at 0.25 and 0.75 s the quad fills exactly the pixels whose
// centres the curve's positions put under it.
#include "runtime/animation/Animation.h"
#include "runtime/animation/AnimationModule.h"
#include "runtime/mesh/tests/MeshMesaFixture.h"

namespace
{
// The quad's half extents, around its own origin.
constexpr float kHalfWidth = 0.25f;
constexpr float kHalfHeight = 0.5f;

class AnimationMesaTest : public MeshMesaTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        MeshMesaTest::AddStandIns(standIns);
        RegisterAnimationModuleClasses(nullptr);
    }
    static Mesh* NewQuad()
    {
        const std::vector<Vector3f> positions = {
            {-kHalfWidth, -kHalfHeight, 0}, {kHalfWidth, -kHalfHeight, 0}, {kHalfWidth, kHalfHeight, 0}, {-kHalfWidth, kHalfHeight, 0}};
        const std::vector<ColorBytes> colors(4, ColorBytes{255, 255, 255, 255});
        const std::vector<uint32_t> triangles = {0, 1, 2, 0, 2, 3};
        Mesh* mesh = Mesh::CreateForScript();
        mesh->SetVertices(positions.data(), (int)positions.size());
        mesh->SetColors32(colors.data(), (int)colors.size());
        mesh->SetTrianglesFromScript(triangles.data(), (int)triangles.size(), 0, kPrimitiveTriangles);
        return mesh;
    }
};
} // namespace

TEST_F(AnimationMesaTest, TheAnimatedQuadFillsThePixelsOfItsCurve)
{
    MeshRenderer* renderer = NewMeshObject("quad", NewQuad());
    AnimationClip* clip = static_cast<AnimationClip*>(
        Object::CreateByClassID(kClassAnimationClip, 0, kMemAnimation, kCreateObjectDefault));
    clip->SetObjectName("slide");
    Vector3Curve record;
    KeyframeTpl<Vector3f> start(0.0f, Vector3f(-0.5f, 0, 0));
    KeyframeTpl<Vector3f> end(1.0f, Vector3f(0.5f, 0, 0));
    start.inSlope = start.outSlope = end.inSlope = end.outSlope = Vector3f(1, 0, 0);
    record.curve.AddKey(start);
    record.curve.AddKey(end);
    clip->GetPositionCurves().push_back(record); // the empty path: the quad itself
    clip->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    Animation* animation = Add<Animation>(renderer->GetGameObjectPtr(), kClassAnimation);
    animation->AddClip(*clip);
    animation->Play("slide", 0);

    for (float time : {0.25f, 0.75f})
    {
        SCOPED_TRACE(time);
        animation->GetState("slide")->SetTime(time);
        animation->Sample();
        const float x = -0.5f + time; // the curve's value
        ASSERT_NEAR(x, TransformOf(renderer->GetGameObjectPtr())->GetLocalPosition().x, 1e-6);
        m_Target->Device().ApplyRasterState(m_Target->Raster(kCullOff));
        m_Target->Clear(0, 0, 0, 1);
        m_Target->Device().SetVertexColorsPresent(true);
        // As the render loop does for each renderer: its transform's matrix first.
        const Matrix4x4f world = TransformOf(renderer->GetGameObjectPtr())->GetLocalToWorldMatrix();
        m_Target->Device().AssignWorldMatrix(world.GetPtr());
        renderer->RenderSubset(0, kVertexMaskPosition | kVertexMaskColor);
        const int n = MeshGlesTarget::kSize;
        int lit = 0;
        for (int py = 0; py < n; ++py)
            for (int px = 0; px < n; ++px)
            {
                const float cx = (px + 0.5f) * 2.0f / n - 1.0f, cy = (py + 0.5f) * 2.0f / n - 1.0f;
                const bool inside = cx > x - kHalfWidth && cx < x + kHalfWidth && cy > -kHalfHeight && cy < kHalfHeight;
                const Pixel expected = inside ? Pixel{255, 255, 255, 255} : Pixel{0, 0, 0, 255};
                lit += inside ? 1 : 0;
                ASSERT_TRUE(PixelNear(m_Target->ReadPixel(px, py), expected)) << px << ", " << py;
            }
        EXPECT_EQ(4 * 8, lit); // four columns, eight rows
    }
}
