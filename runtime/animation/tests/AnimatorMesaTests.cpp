// The demo's bent strip under its Animator, drawn on the OpenGL ES 2.0
// device on Mesa: after the controller's transition the second bone stands
// at 45 degrees and the skinned strip fills exactly the pixels whose centres
// lie inside its triangles as Σ w·M·p places their corners.
#include "runtime/animation/AnimationModule.h"
#include "runtime/animation/animator/Animator.h"
#include "runtime/animation/animator/AnimatorController.h"
#include "runtime/animation/animator/AnimatorManager.h"
#include "runtime/animation/animator/AnimatorUtility.h"
#include "runtime/animation/animator/Avatar.h"
#include "runtime/animation/animator/AvatarBuilder.h"
#include "runtime/mesh/tests/MeshMesaFixture.h"
#include "runtime/mesh/SkinnedMeshRenderer.h"
#include "runtime/mesh/tests/SkinnedMeshFixture.h"
#include "tools/writers/BentStripAnimator.h"

#include <algorithm>
#include <cmath>

namespace
{
// The skinned-mesh fixture's set-up with the real Animator in place of its
// stand-in for class 95.
class AnimatorMesaTest : public MeshSceneTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        // The base fixture's list comes first, then the classes this test needs for real: the
        // skinned renderer, the two settings managers and the animation module.
        MeshSceneTest::AddStandIns(standIns);
        RegisterClass_SkinnedMeshRenderer();
        RegisterClass_PlayerSettings();
        RegisterClass_QualitySettings();
        RegisterAnimationModuleClasses(nullptr);
    }
    void SetUp() override
    {
        MeshSceneTest::SetUp();
        m_PlayerSettings = static_cast<PlayerSettings*>(
            Object::CreateByClassID(kClassPlayerSettings, 0, kMemManager, kCreateObjectDefault));
        m_PlayerSettings->ResetToDefaults();
        // Set after ResetToDefaults, because a later reset could put the default back and change
        // which skinning path the test draws through.
        m_PlayerSettings->m_GPUSkinning = false;
        SetGlobalManagerSlot(kPlayerSettingsSlot, m_PlayerSettings);
        m_QualitySettings = static_cast<QualitySettings*>(
            Object::CreateByClassID(kClassQualitySettings, 0, kMemManager, kCreateObjectDefault));
        m_QualitySettings->ResetToDefaults();
        SetGlobalManagerSlot(kQualitySettingsSlot, m_QualitySettings);
        SkinnedMeshRenderer::InitializeClass();
        AnimatorController::InitializeClass();
        Animator::InitializeClass();
        BuildMessageHandlerTable();
        m_Target = std::make_unique<MeshGlesTarget>();
        m_Target->SetUpDevice(kGfxRendererOpenGLES20);
        // A skip here ends SetUp but not the fixture: GoogleTest still runs TearDown, so
        // everything made above is released even without a context.
        QORTA_REQUIRE_GL_OR_SKIP(m_Target->m_Context && m_Target->m_Context->IsOpen(), "no Mesa OpenGL ES 2.0 context");
    }
    void TearDown() override
    {
        // The slots are emptied before the objects are destroyed, so that no global slot is left
        // pointing at a dead manager.
        SetGlobalManagerSlot(kPlayerSettingsSlot, nullptr);
        SetGlobalManagerSlot(kQualitySettingsSlot, nullptr);
        DestroyObjectNoChecks(m_PlayerSettings);
        DestroyObjectNoChecks(m_QualitySettings);
        SceneTest::TearDown();
        Renderer::ClearUpdateList();
        DestroyRendererScene();
        SkinnedMeshRenderer::CleanupClass();
        // DrawAndCheckStrip creates the scheduler, but it is destroyed here because a failing
        // ASSERT returns early from that function and would skip any clean-up at its end.
        DestroyJobScheduler();
        AnimatorManager::Destroy();
        // The target is the last thing SetUp makes, so it is still null if SetUp stopped before
        // reaching it.
        if (m_Target)
            m_Target->TearDownDevice();
    }
    // The strip drawn after the transition, its bones kept as Transforms or,
    // in the optimised form, only in the Animator's skeleton pose.
    void DrawAndCheckStrip(bool optimised);
    std::unique_ptr<MeshGlesTarget> m_Target;
    // Both settings objects are created in SetUp and destroyed in TearDown; the global manager
    // slots only borrow them.
    PlayerSettings* m_PlayerSettings = nullptr;
    QualitySettings* m_QualitySettings = nullptr;
    // Holds the muscle clips and the controller constant. As a member it outlives the test body
    // and TearDown, so pointers into it stay valid while the objects that were given them exist.
    tavrine::memory::ChainedAllocator m_Scratch{ 1 << 16 };
};

// Twice the signed area of (a, b, p): which side of a→b the point lies.
float Side(const Vector3f& a, const Vector3f& b, float px, float py)
{
    // The z part of the cross product (b - a) × (p - a): positive left of a→b, negative right,
    // zero on the line. For a = (0, 0), b = (1, 0), p = (0, 1) it gives 1. Divided by the length
    // of a→b it becomes the distance from the line.
    return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}
} // namespace

TEST_F(AnimatorMesaTest, BentStripFillsThePixelsItsAnimatedBonesGive)
{
    DrawAndCheckStrip(false);
}

TEST_F(AnimatorMesaTest, OptimisedBentStripFillsTheSamePixelsFromTheSkeletonPose)
{
    // Both tests compare with corners computed from the same formula, not with each other's image,
    // so either can fail alone.
    DrawAndCheckStrip(true);
}

// Builds the rig in code, steps the Animator, draws, then places the corners a second time with
// plain matrix arithmetic and compares every pixel that is not too close to an edge. An ASSERT in
// here returns only from this function, so a caller should do nothing after it that relies on
// success.
void AnimatorMesaTest::DrawAndCheckStrip(bool optimised)
{
    // The demo strip's layout: three columns of two vertices, the middle one
    // half on each bone, at a length of 0.6 and a height of 0.3, from (x0, y0).
    const float kLength = 0.6f, kHeight = 0.3f, x0 = -0.8f, y0 = -0.55f;
    std::vector<Vector3f> positions;
    std::vector<ColorBytes> colors;
    std::vector<BoneInfluence> skin;
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 2; ++row)
        {
            // Vertex index is 2 * column + row, with columns at x = -0.8, -0.2 and 0.4 and rows at
            // y = -0.55 and -0.25. The index arithmetic for the triangles depends on this order.
            positions.push_back(Vector3f(x0 + kLength * (float)column, y0 + kHeight * (float)row, 0.0f));
            colors.push_back({ 255, 255, 255, 255 });
            BoneInfluence influence;
            // The two weights add up to 1 in each column: (1, 0), (0.5, 0.5), (1, 0). The unused
            // second slot still names bone 1, a valid index.
            influence.weight[0] = column == 1 ? 0.5f : 1.0f;
            influence.boneIndex[0] = column == 2 ? 1 : 0;
            influence.weight[1] = column == 1 ? 0.5f : 0.0f;
            influence.boneIndex[1] = 1;
            skin.push_back(influence);
        }
    std::vector<uint32_t> triangles;
    for (uint32_t quad = 0; quad < 2; ++quad)
    {
        // Quad 0 gives triangles 0 2 3 and 0 3 1, quad 1 gives 2 4 5 and 2 5 3; vertices 2 and 3
        // are shared, so the strip has no gap at the bend.
        const uint32_t a = quad * 2, b = a + 2, c = a + 3, d = a + 1;
        triangles.insert(triangles.end(), { a, b, c, a, c, d });
    }
    // Each bind pose undoes its bone's rest position, so an unturned bone leaves its vertices in
    // place. Bone 1 rests at (-0.2, -0.55), hence its translation of (0.2, 0.55). The order must
    // match the bone indices, the name hashes and the Transforms below.
    const Matrix4x4f bindPoses[2] = { Matrix4x4f::FromTranslation(Vector3f(-x0, -y0, 0)),
                                      Matrix4x4f::FromTranslation(Vector3f(-x0 - kLength, -y0, 0)) };
    Mesh* mesh = Mesh::CreateForScript();
    mesh->SetVertices(positions.data(), (int)positions.size());
    mesh->SetColors32(colors.data(), (int)colors.size());
    mesh->SetTrianglesFromScript(triangles.data(), (int)triangles.size(), 0, kPrimitiveTriangles);
    mesh->SetBindposes(bindPoses, 2);
    mesh->SetBoneWeights(skin.data(), (int)skin.size());
    mesh->SetBoneNameHashes({ bentstrip::Hash("Strip Bone 0"), bentstrip::Hash(bentstrip::kBonePath) });

    Qorta::GameObject* gameObject = NewObject("Bent Strip");
    SkinnedMeshRenderer* renderer = Add<SkinnedMeshRenderer>(gameObject, kClassSkinnedMeshRenderer);
    renderer->SetQuality(2);
    renderer->SetMesh(mesh);
    Transform* bones[2] = { NewChild(TransformOf(gameObject), "Strip Bone 0"),
                            NewChild(TransformOf(gameObject), "Strip Bone 1") };
    bones[0]->SetLocalPosition(Vector3f(x0, y0, 0));
    bones[1]->SetLocalPosition(Vector3f(x0 + kLength, y0, 0));
    renderer->SetBones({ PPtr<Transform>(bones[0]), PPtr<Transform>(bones[1]) });
    renderer->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    renderer->BecameVisible();

    AnimationClip* clips[2];
    for (int k = 0; k < 2; ++k)
    {
        clips[k] = static_cast<AnimationClip*>(
            Object::CreateByClassID(kClassAnimationClip, 0, kMemBaseObject, kCreateObjectDefault));
        clips[k]->SetAnimationType(kClipTypeGeneric);
        clips[k]->SetMuscleClip(*bentstrip::TurnClip(k == 0 ? 0.0f : 90.0f, m_Scratch));
        clips[k]->GetBindingConstant().genericBindings.push_back(bentstrip::BoneRotation());
    }
    bentstrip::Controller made = bentstrip::BuildController(m_Scratch);
    AnimationClipReferences list;
    // clipOrder holds indices into clips, and the list follows that order rather than the order of
    // creation.
    for (int k : made.clipOrder)
        list.push_back(PPtr<AnimationClip>(clips[k]));
    AnimatorController* controller = static_cast<AnimatorController*>(
        Object::CreateByClassID(kClassAnimatorController, 0, kMemBaseObject, kCreateObjectDefault));
    controller->SetController(*made.constant, made.names.GetTable(), list);
    Animator* animator = Add<Animator>(gameObject, kClassAnimator);
    Avatar* avatar = static_cast<Avatar*>(Object::CreateByClassID(kClassAvatar, 0, kMemBaseObject, kCreateObjectDefault));
    // The avatar is built from the bone Transforms, so this has to come before the optimisation
    // below, which removes them. An empty string means success.
    ASSERT_EQ(AvatarBuilder::BuildAvatar(*avatar, *gameObject, HumanDescription(), AvatarBuilder::kGeneric, 0), "");
    animator->SetAvatar(avatar);
    animator->SetRuntimeAnimatorController(controller);
    if (optimised)
    {
        // From here on the optimised run has no child Transforms, so the bones array must not be
        // read again; the angle check below is left out for that reason.
        AnimatorUtility::OptimizeTransformHierarchy(*gameObject, nullptr, 0);
        ASSERT_FALSE(animator->GetHasTransformHierarchy());
        ASSERT_EQ(TransformOf(gameObject)->GetChildrenCount(), 0);
        ASSERT_TRUE(renderer->GetBones().empty());
    }
    ASSERT_TRUE(animator->HasEvaluationData());
    // 32 steps of 1/32 add up to exactly one second, since 1/32 has an exact binary form and no
    // rounding builds up.
    for (int step = 0; step < 32; ++step)
        animator->Update(1.0f / 32.0f);
    if (!optimised)
    {
        // A turn by angle t about z is the quaternion (0, 0, sin(t/2), cos(t/2)), so twice
        // atan2(z, w) gives t back in radians. For 45 degrees z is about 0.383 and w about 0.924.
        const Quaternionf& turn = bones[1]->GetLocalRotation();
        ASSERT_NEAR(2.0f * std::atan2(turn.z, turn.w) * 57.2957795f, 45.0f, 0.05f);
    }

    CreateJobSchedulerWithWorkers(2);
    // With culling off a triangle is drawn whichever way it winds, which matches the coverage test
    // below accepting both signs.
    m_Target->Device().ApplyRasterState(m_Target->Raster(kCullOff));
    m_Target->Clear(0, 0, 0, 1);
    m_Target->Device().SetVertexColorsPresent(true);
    renderer->RenderSubset(0, kVertexMaskPosition | kVertexMaskColor);
    SkinnedMeshRenderer::UpdateAllSkinning(1, nullptr);
    // Wipes the first draw, which was made before UpdateAllSkinning ran; the pixels read below
    // come from the second draw alone.
    m_Target->Clear(0, 0, 0, 1);
    renderer->RenderSubset(0, kVertexMaskPosition | kVertexMaskColor);

    // Each vertex at Σ w·M·p, M = bone world × bind pose; the bones at rest
    // places, the second turned 45 degrees about z.
    const Matrix4x4f boneWorld[2] = {
        Matrix4x4f::FromTranslation(Vector3f(x0, y0, 0)),
        Matrix4x4f::FromRotationTranslationScale(Vector3f(x0 + kLength, y0, 0),
                                                 Quaternionf(0, 0, std::sin(0.39269908f), std::cos(0.39269908f)),
                                                 Vector3f(1, 1, 1)),
    };
    std::vector<Vector3f> placed;
    for (size_t v = 0; v < positions.size(); ++v)
    {
        Vector3f p(0, 0, 0);
        for (int i = 0; i < 2; ++i)
        {
            if (skin[v].weight[i] == 0.0f)
                continue;
            Matrix4x4f m = boneWorld[skin[v].boneIndex[i]];
            // The bind pose is the right-hand factor, so it acts first: mesh space to bone space,
            // then to the world. Vertex 4 at (0.4, -0.55) becomes (0.6, 0) in bone 1, turns to
            // about (0.424, 0.424) and lands near (0.224, -0.126).
            m *= bindPoses[skin[v].boneIndex[i]];
            p = p + m.MultiplyPoint3(positions[v]) * skin[v].weight[i];
        }
        placed.push_back(p);
    }
    const int n = MeshGlesTarget::kSize;
    const float pixel = 2.0f / n;
    int inside = 0, outside = 0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            // Maps pixel centres to the -1 to 1 range, with row 0 at the bottom. If n were 4, a
            // pixel would be 0.5 wide and the first centre would lie at -0.75.
            const float cx = (x + 0.5f) * pixel - 1.0f, cy = (y + 0.5f) * pixel - 1.0f;
            // Centres within a tenth of a pixel of an edge could go either way.
            bool covered = false, near = false;
            for (size_t t = 0; t < triangles.size(); t += 3)
            {
                const Vector3f& a = placed[triangles[t]];
                const Vector3f& b = placed[triangles[t + 1]];
                const Vector3f& c = placed[triangles[t + 2]];
                const float sides[3] = { Side(a, b, cx, cy), Side(b, c, cx, cy), Side(c, a, cx, cy) };
                const Vector3f* ends[3][2] = { { &a, &b }, { &b, &c }, { &c, &a } };
                bool in = (sides[0] >= 0 && sides[1] >= 0 && sides[2] >= 0) || (sides[0] <= 0 && sides[1] <= 0 && sides[2] <= 0);
                for (int e = 0; e < 3; ++e)
                {
                    const float length = std::hypot(ends[e][1]->x - ends[e][0]->x, ends[e][1]->y - ends[e][0]->y);
                    // Side over edge length is the centre's distance from the edge's line. The
                    // flag is set only for a centre inside this triangle, and the diagonals and
                    // the shared middle edge count as edges too.
                    if (std::fabs(sides[e]) / length < 0.1f * pixel && in)
                        near = true;
                }
                covered = covered || in;
            }
            // Skipped pixels are neither compared nor counted.
            if (near)
                continue;
            const Pixel expected = covered ? Pixel{ 255, 255, 255, 255 } : Pixel{ 0, 0, 0, 255 };
            ASSERT_TRUE(PixelNear(m_Target->ReadPixel(x, y), expected)) << x << ", " << y;
            (covered ? inside : outside)++;
        }
    // Keeps the pixel loop from passing emptily: at least five compared pixels must lie on the
    // strip and five off it, as they would not if the strip were placed out of view.
    EXPECT_GT(inside, 4);
    EXPECT_GT(outside, 4);
}
