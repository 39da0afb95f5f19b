// The skinned mesh renderer on a recording device: frame skinning into its own
// buffer in one batch of jobs, preparation edge cases and their messages, the
// Animator's skeleton, bounds, blend-shape weights, cloth, GPU skinning,
// baking, and the stored form.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/SkinRecord.h"
#include "runtime/mesh/SkinDeformation.h"
#include "runtime/mesh/tests/SkinnedMeshFixture.h"
#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/scene/object/ObjectPersistence.h"
#include "runtime/transfer/TypeTree.h"
#include "runtime/transfer/FieldRenameTable.h"

#include <cmath>

namespace
{
// Σ w·M·p of a strip vertex whose quad's bone has the given world matrix
// (bind pose: minus the quad's rest x), seen from the renderer's root at rest.
Vector3f SkinnedStripPoint(const Matrix4x4f& boneWorld, int quad, const Vector3f& p)
{
    // Subtracting the rest x is the strip's bind pose. For quad 1, (3, 1, 0) becomes (1, 1, 0); a
    // bone at (2, 3, 0) turned 90 degrees about z takes that to (-1, 1, 0) and then to (1, 4, 0).
    const Vector3f local = p - Vector3f(2.0f * (float)quad, 0, 0);
    return boneWorld.MultiplyPoint3(local);
}

// One node a line: "<indent><type> <name>[ v<version>][ m1][ m800][ align]".
void DumpTree(const TypeTree& node, int depth, std::string& out)
{
    // A parent is written before its children, two spaces deeper per level, so the text keeps the
    // order in which the fields are stored.
    out += std::string((size_t)depth * 2, ' ') + node.m_Type.c_str() + " " + node.m_Name.c_str();
    // Version 1 is left out as the normal case. Of the meta flags, just the three tested below are
    // printed, so a change in any other bit doesn't show in the text.
    if (node.m_Version != 1)
        out += " v" + std::to_string(node.m_Version);
    if ((node.m_MetaFlag & 1) != 0)
        out += " m1";
    if ((node.m_MetaFlag & 0x800) != 0)
        out += " m800";
    if ((node.m_MetaFlag & kAlignAfterFieldMeta) != 0)
        out += " align";
    out += "\n";
    for (const TypeTree& child : node.m_Children)
        DumpTree(child, depth + 1, out);
}

std::string TypeTreeText(SkinnedMeshRenderer& renderer)
{
    // The layout transfer walks the renderer's own serialization code and fills the tree with
    // nodes, so the text follows the code that reads and writes the object.
    TypeTree root;
    LayoutTransfer layout(root, 0, &renderer, sizeof(renderer));
    renderer.SerializeTypeTree(layout);
    std::string out;
    DumpTree(root, 0, out);
    return out;
}

// Searches for a part of a message, so a test can leave out a tail that varies, such as a channel
// mask.
bool Logged(LogCapture& capture, const std::string& text)
{
    for (const std::string& message : capture.Messages())
        if (message.find(text) != std::string::npos)
            return true;
    return false;
}

// The tolerance is absolute, 1e-5 for each component, which suits the small coordinates used here.
// A NaN fails every comparison and so counts as not near.
bool Near(const float* actual, const Vector3f& expected)
{
    return std::fabs(actual[0] - expected.x) < 1e-5f && std::fabs(actual[1] - expected.y) < 1e-5f &&
           std::fabs(actual[2] - expected.z) < 1e-5f;
}
} // namespace

TEST_F(SkinnedMeshTest, FrameSkinningWritesEachVisibleRendererInOneBatch)
{
    std::vector<Transform*> bones;
    SkinnedMeshRenderer* first = NewSkinnedObject("first", NewStripMesh(2), &bones);
    SkinnedMeshRenderer* second = NewSkinnedObject("second", NewStripMesh(1));
    SkinnedMeshRenderer* hidden = NewSkinnedObject("hidden", NewStripMesh(1));
    // Turn the second bone 90 degrees about z and lift it.
    bones[1]->SetLocalRotation(Quaternionf(0, 0, 0.70710678f, 0.70710678f));
    // Vertex 5 rests at (3, 0, 0), which is (1, 0, 0) from its bone; the turn makes that (0, 1, 0)
    // and the bone's position takes it to (2, 4, 0).
    bones[1]->SetLocalPosition(Vector3f(2, 3, 0));
    first->BecameVisible();
    second->BecameVisible();
    EXPECT_TRUE(first->IsInSkinnedList());
    EXPECT_FALSE(hidden->IsInSkinnedList());
    // One skinning outside the frame gives the first renderer its buffer; the log is then cleared
    // so that it holds the frame's batch alone. The second renderer meets its first skinning
    // within that batch.
    first->SkinNow(kVertexMaskPosition | kVertexMaskNormal);
    m_SkinDevice->log.clear();

    SkinnedMeshRenderer::UpdateAllSkinning(1, nullptr);
    // Both visible renderers share one open and close, and the count given to open is the number
    // of jobs that follow. The hidden renderer adds nothing to it.
    EXPECT_EQ(m_SkinDevice->log, (std::vector<std::string>{ "open 2", "queue", "queue", "close" }));
    SkinVBO* vbo = OwnVBO(*first);
    ASSERT_NE(vbo, nullptr);
    // 12 bytes of position and 12 of normal; the steps of 6 floats below depend on it.
    ASSERT_EQ(vbo->stride, 24);
    std::vector<Vector3f> positions;
    first->GetCachedMesh()->GetVertexPositions(positions);
    for (int v = 0; v < 8; ++v)
    {
        const int quad = v / 4;
        // The expected point comes from the bone's world matrix alone, which is enough because the
        // renderer's root stands at the origin without a turn.
        const Vector3f expected = SkinnedStripPoint(bones[(size_t)quad]->GetLocalToWorldMatrix(), quad, positions[(size_t)v]);
        EXPECT_TRUE(Near(vbo->Floats() + v * 6, expected)) << v;
    }
    // The turned bone turns its normals: (0, 0, 1) stays (0, 0, 1) about z.
    EXPECT_NEAR(vbo->Floats()[4 * 6 + 5], 1.0f, 1e-6f);
    // Neither making the object nor the frame gave the hidden renderer a buffer: it is made when a
    // renderer is first skinned or drawn.
    EXPECT_EQ(OwnVBO(*hidden), nullptr);

    // Invisible renderers leave the list; a frame with none opens no jobs.
    first->BecameInvisible();
    second->BecameInvisible();
    m_SkinDevice->log.clear();
    SkinnedMeshRenderer::UpdateAllSkinning(1, nullptr);
    // An empty list skips even the open and close, so a scene without visible skinned meshes costs
    // the device no calls.
    EXPECT_TRUE(m_SkinDevice->log.empty());
}

TEST_F(SkinnedMeshTest, PreparationCountsActiveBlendWeightsAndAllowsTheGpuOnlyWithoutThem)
{
    struct Case
    {
        std::vector<float> weights;
        int channels;
        int expectedBlendCount;
        bool expectedGpu;
    };
    // The count is the index of the last weight above 1e-4 plus one, within the mesh's channels. {
    // 0, 30, 0 } gives 2: the inactive channel 0 is still counted, because the kernels walk the
    // weights from the start. The GPU is allowed when the count is 0.
    const Case cases[] = {
        { { 0.0001f, 0.00005f }, 2, 0, true },  // at or below 1e-4: no blending
        { { 0.0f, 30.0f, 0.0f }, 3, 2, false }, // up to the last active weight
        { { 0.0f, 0.0f, 50.0f }, 2, 0, true },  // weights beyond the channels are ignored
        { { 5.0f }, 3, 1, false },              // a short array limits the count
    };
    // Both switches are on, so a record that refuses the GPU does so because of its blend weights.
    m_SkinDevice->gpuSkinning = true;
    PlayerSettingsInstance().m_GPUSkinning = true;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expectedBlendCount);
        Mesh* mesh = NewStripMesh(1);
        AddBlendShapeChannels(*mesh, c.channels);
        SkinnedMeshRenderer* renderer = NewSkinnedObject("r", mesh);
        // The setter refuses an index beyond the channels, so such weights are skipped here and
        // written straight into the stored array below.
        for (size_t i = 0; i < c.weights.size(); ++i)
            if ((int)i < c.channels)
                renderer->SetBlendShapeWeight((int)i, c.weights[i]);
        if (c.weights.size() > (size_t)c.channels)
        {
            // Weights stored beyond the channels (an older mesh had more).
            std::vector<float>& stored = const_cast<std::vector<float>&>(renderer->GetBlendShapeWeights());
            stored = c.weights;
        }
        SkinRecord record;
        // Prepares the job without queuing it, which lets the test read the decision from the
        // record.
        ASSERT_TRUE(renderer->PrepareSkinJob(kVertexMaskPosition, kSkinGpuAllowed, record, nullptr));
        EXPECT_EQ(record.blendCount, c.expectedBlendCount);
        EXPECT_EQ(record.gpu, c.expectedGpu);
        // A prepared record may own a buffer. No job runs here that would use it, so the test has
        // to release it in each round.
        record.ReleaseBuffer();
    }
    PlayerSettingsInstance().m_GPUSkinning = false;
}

TEST_F(SkinnedMeshTest, GpuSkinningUploadsTheSourceOnceAndTheBonesEachFrame)
{
    m_SkinDevice->gpuSkinning = true;
    PlayerSettingsInstance().m_GPUSkinning = true;
    SkinnedMeshRenderer* renderer = NewSkinnedObject("gpu", NewStripMesh(2));
    renderer->BecameVisible();
    SkinnedMeshRenderer::UpdateAllSkinning(1, nullptr);
    SkinnedMeshRenderer::UpdateAllSkinning(1, nullptr);
    // Each frame runs the GPU skinning once and queues no CPU job, so the two paths exclude each
    // other for a renderer.
    EXPECT_EQ(CountLog("gpu"), 2);
    EXPECT_EQ(CountLog("queue"), 0);
    EXPECT_EQ(m_SkinDevice->GetFrameStats().m_Counters.external[0], 2);
    // The strip has 2 quads of 4 vertices; 8 vertices in each of two frames add up to 16.
    EXPECT_EQ(m_SkinDevice->GetFrameStats().m_Counters.external[1], 16);
    PlayerSettingsInstance().m_GPUSkinning = false;
}

TEST_F(SkinnedMeshTest, PreparationFailuresAndTheirMessages)
{
    // Empty bones and no Animator: nothing is queued.
    SkinnedMeshRenderer* noBones = NewSkinnedObject("no bones", NewStripMesh(1));
    // The renderer then has to look for an Animator among its ancestors, and this object has none.
    noBones->SetBones({});
    SkinRecord record;
    EXPECT_FALSE(noBones->PrepareSkin(kVertexMaskPosition, 0, record, nullptr));
    // A refused preparation leaves no buffer in the record, so a caller has nothing to release and
    // can use the record again.
    EXPECT_EQ(record.ownedBuffer, nullptr);

    // The largest bone index equals the bone count.
    Mesh* mesh = NewStripMesh(2);
    std::vector<BoneInfluence> skin = mesh->GetSkin();
    // Two bones allow the indices 0 and 1, so 2 is the first one outside. It sits on vertex 5, in
    // the middle of the array, so checking just the first vertex would miss it.
    skin[5].boneIndex[0] = 2;
    mesh->SetBoneWeights(skin.data(), (int)skin.size());
    SkinnedMeshRenderer* outside = NewSkinnedObject("outside", mesh);
    // The capture stays open to the end of the test, so the message counts below add up: one here,
    // a second for the refused weights and a third for the unskinned mesh.
    LogCapture capture;
    EXPECT_FALSE(outside->PrepareSkin(kVertexMaskPosition, 0, record, nullptr));
    ASSERT_EQ(capture.Messages().size(), 1u);
    EXPECT_TRUE(Logged(capture, "Bone influences do not match bones."));

    // A negative bone index never reaches the kernels: the weights are refused.
    std::vector<BoneInfluence> negative = mesh->GetSkin();
    // Slot 3 carries no weight in the strip. The index is refused all the same, because a
    // four-bone kernel reads the matrix of each slot whatever its weight.
    negative[0].boneIndex[3] = -1;
    EXPECT_FALSE(mesh->SetBoneWeights(negative.data(), (int)negative.size()));
    // The refused call keeps the weights the mesh had, so index 0 is still there.
    EXPECT_EQ(mesh->GetSkin()[0].boneIndex[3], 0);
    EXPECT_TRUE(Logged(capture, "Bone weights name a negative bone index"));

    // No skin and no blend shapes: drawing says so.
    Mesh* plain = NewQuadMesh("plain");
    SkinnedMeshRenderer* unskinned = NewSkinnedObject("plain", plain);
    unskinned->RenderSubset(0, kVertexMaskPosition);
    ASSERT_EQ(capture.Messages().size(), 3u);
    EXPECT_TRUE(Logged(capture, "SkinnedMeshRenderer requires a mesh with skinning or blendshape information."));
}

TEST_F(SkinnedMeshTest, AStreamWithOtherChannelsIsReportedAndSkinnedByThePortableLoop)
{
    Mesh* mesh = NewStripMesh(1);
    const ColorBytes colors[4] = { { 1, 2, 3, 4 }, { 1, 2, 3, 4 }, { 1, 2, 3, 4 }, { 1, 2, 3, 4 } };
    mesh->SetColors32(colors, 4);
    // Puts every channel into stream 0, so the colours lie between the data that the kernels write
    // and the next vertex.
    VertexStreamLayout single{};
    single.channelMasks[0] = kVertexMaskAll;
    mesh->ReformatVertexData(4, mesh->GetAvailableChannels(), single, mesh->GetVertexData().GetChannelFormats());
    std::vector<Transform*> bones;
    SkinnedMeshRenderer* renderer = NewSkinnedObject("coloured", mesh, &bones);
    bones[0]->SetLocalPosition(Vector3f(0, 5, 0));
    LogCapture capture;
    // The odd layout is reported but isn't an error: skinning still succeeds.
    ASSERT_TRUE(renderer->SkinNow(kVertexMaskPosition | kVertexMaskColor));
    EXPECT_TRUE(Logged(capture, "Skinned mesh stream should contain only positions, normals and tangents. "
                                "channelMask was "));
    SkinVBO* vbo = OwnVBO(*renderer);
    // The vertex size is taken from the buffer's stride, because the 6 floats of a position and
    // normal stream don't hold with colours in it. Vertex 1 rests at (1, 0, 0), and the bone lifts
    // it to (1, 5, 0).
    const float* second = vbo->Floats() + vbo->stride / 4;
    EXPECT_EQ(second[0], 1.0f);
    EXPECT_EQ(second[1], 5.0f);
}

TEST_F(SkinnedMeshTest, AnAnimatorOnAnAncestorSuppliesTheBones)
{
    Mesh* mesh = NewStripMesh(2);
    mesh->SetBoneNameHashes({ 11, 22 });
    m_Animation.nodeMatrices = { Matrix4x4f::FromTranslation(Vector3f(0, 1, 0)),
                                 Matrix4x4f::FromTranslation(Vector3f(2, 2, 0)) };
    // The nodes are crossed on purpose: bone 0 has hash 11 and takes node 1, bone 1 has hash 22
    // and takes node 0. Using the bone number as the node would give other positions.
    m_Animation.nodeForHash = { { 11, 1 }, { 22, 0 } };
    Qorta::GameObject* parent = NewObject("rig");
    TestAnimator* animator = Add<TestAnimator>(parent, kClassAnimator);
    SkinnedMeshRenderer* renderer = NewSkinnedObject("body", mesh);
    TransformOf(&renderer->GetGameObject())->SetParent(TransformOf(parent));
    // Without its own bones the renderer has to use the Animator. The reparenting above comes
    // first, so that the Animator is found among the ancestors.
    renderer->SetBones({});

    // The same result is expected from both sources of matrices: GetSkeletonWorldMatrices without
    // a pose, and RunPoseJob with one.
    for (bool posed : { false, true })
    {
        SCOPED_TRACE(posed);
        m_Animation.posed = posed; // posed: through the pose job on the scheduler
        renderer->BecameVisible();
        SkinnedMeshRenderer::UpdateAllSkinning(1, nullptr);
        EXPECT_EQ(renderer->GetBoundAnimator(), animator);
        EXPECT_EQ(renderer->GetSkeletonIndices(), (std::vector<uint16_t>{ 1, 0 }));
        const float* p = OwnVBO(*renderer)->Floats();
        // Vertex 4 (quad 1 at x 2): node 0 moves it by (0, 1, 0) from x 0.
        EXPECT_TRUE(Near(p + 4 * 6, Vector3f(0, 1, 0)));
        // Vertex 0 is at the origin and belongs to bone 0, whose node 1 stands at (2, 2, 0).
        EXPECT_TRUE(Near(p + 0, Vector3f(2, 2, 0)));
    }

    // The Animator clearing its data unbinds; a destroyed renderer leaves no callback.
    Object::InvokeEventCallbacks(animator, 3);
    // The binding is dropped, not lost for good: the next skinning looks for the Animator again
    // and binds to it.
    EXPECT_EQ(renderer->GetBoundAnimator(), nullptr);
    renderer->SkinNow(kVertexMaskPosition);
    EXPECT_EQ(renderer->GetBoundAnimator(), animator);
    DestroyObjectWithChecks(renderer, 1);
    // If the destroyed renderer had left its callback on the Animator, this call would run it on
    // freed memory.
    Object::InvokeEventCallbacks(animator, 3);

    // Bind poses and hashes of different counts.
    Mesh* mismatched = NewStripMesh(2);
    // Two bind poses but one hash: bone 1 could not be given a node, so the skinning is refused
    // with a message before anything is mapped.
    mismatched->SetBoneNameHashes({ 11 });
    SkinnedMeshRenderer* other = NewSkinnedObject("other", mismatched);
    TransformOf(&other->GetGameObject())->SetParent(TransformOf(parent));
    other->SetBones({});
    LogCapture capture;
    EXPECT_FALSE(other->SkinNow(kVertexMaskPosition));
    ASSERT_EQ(capture.Messages().size(), 1u);
    EXPECT_TRUE(Logged(capture, "Bones do not match bindpose."));
}

TEST_F(SkinnedMeshTest, QualityZeroFollowsTheQualityLevel)
{
    SkinnedMeshRenderer* renderer = NewSkinnedObject("r", NewStripMesh(1));
    QualitySettings& quality = QualitySettingsInstance();
    // The quality level is shared by the whole process's settings object, so its value is put back
    // at the end.
    const int saved = quality.GetCurrent().blendWeights;
    struct Case
    {
        int rendererQuality, levelWeights;
        bool normalizes;
    };
    // A renderer quality of 0 takes the level's number of weights; any other value wins over the
    // level. { 1, 4 } therefore uses one weight and { 2, 1 } uses two. The transform asks for
    // normalizing once more than one bone per vertex is used.
    for (const Case& c : { Case{ 0, 1, false }, Case{ 0, 2, true }, Case{ 0, 4, true }, Case{ 1, 4, false },
                           Case{ 2, 1, true } })
    {
        renderer->SetQuality(c.rendererQuality);
        const_cast<QualitySetting&>(quality.GetCurrent()).blendWeights = c.levelWeights;
        // The transform info is kept between calls, so each case has to mark it dirty or it would
        // read the previous case's result.
        renderer->MarkLocalBoundsDirty();
        AABB bounds;
        const TransformInfo& info = renderer->GetWorldAABB(bounds);
        EXPECT_EQ((info.transformType & 2) != 0, c.normalizes) << c.rendererQuality << " " << c.levelWeights;
    }
    const_cast<QualitySetting&>(quality.GetCurrent()).blendWeights = saved;
}

TEST_F(SkinnedMeshTest, LocalBoundsFromTheBonesOrTheStoredBox)
{
    std::vector<Transform*> bones;
    SkinnedMeshRenderer* renderer = NewSkinnedObject("r", NewStripMesh(2), &bones);
    bones[1]->SetLocalPosition(Vector3f(2, 4, 0));
    renderer->MarkLocalBoundsDirty();
    // The stored box: computed once from the bones relative to the root.
    const AABB stored = renderer->GetLocalBounds();
    // Reading the bounds computed the box and cleared the flag, so later reads return the stored
    // box.
    EXPECT_FALSE(renderer->IsAABBDirty());
    // Quad 0 covers x 0 to 1 and y 0 to 1, quad 1 covers x 2 to 3 and y 4 to 5. Together that is x
    // 0 to 3 and y 0 to 5, so centre and half size are both (1.5, 2.5, 0).
    EXPECT_EQ(stored, AABB(Vector3f(1.5f, 2.5f, 0), Vector3f(1.5f, 2.5f, 0)));
    bones[1]->SetLocalPosition(Vector3f(2, 8, 0));
    renderer->MarkLocalBoundsDirty();
    // MarkLocalBoundsDirty drops what is derived from the bounds but doesn't set the stored box's
    // own dirty flag, so the bone's move to y = 8 has no effect here.
    EXPECT_EQ(renderer->GetLocalBounds(), stored) << "kept until marked dirty";

    renderer->SetUpdateWhenOffscreen(true);
    // With offscreen updates the box is taken from the bones as they stand: y now runs from 0 to
    // 9, which gives 4.5.
    EXPECT_EQ(renderer->GetLocalBounds(), AABB(Vector3f(1.5f, 4.5f, 0), Vector3f(1.5f, 4.5f, 0)));
    renderer->SetLocalBounds(AABB(Vector3f(1, 1, 1), Vector3f(2, 2, 2)));
    renderer->SetUpdateWhenOffscreen(false);
    // A box set by hand while the bones supply the bounds isn't lost; it is returned once
    // offscreen updates are off.
    EXPECT_EQ(renderer->GetLocalBounds(), AABB(Vector3f(1, 1, 1), Vector3f(2, 2, 2)));
}

TEST_F(SkinnedMeshTest, ScaledRootsDrawBlendOnlyMeshesWithTheFullMatrix)
{
    Mesh* blendOnly = NewQuadMesh("blend only");
    AddBlendShapeChannels(*blendOnly, 1);
    // The quad has no bind poses, so this renderer has no bones and its vertices stay in the
    // root's local space.
    SkinnedMeshRenderer* blend = NewSkinnedObject("blend", blendOnly);
    SkinnedMeshRenderer* skinned = NewSkinnedObject("skinned", NewStripMesh(1));
    for (SkinnedMeshRenderer* r : { blend, skinned })
    {
        Transform* root = TransformOf(&r->GetGameObject());
        root->SetLocalScale(Vector3f(2, 2, 2));
        root->SetLocalPosition(Vector3f(1, 0, 0));
        r->MarkLocalBoundsDirty();
    }
    AABB bounds;
    const Matrix4x4f scaled = TransformOf(&blend->GetGameObject())->GetLocalToWorldMatrix();
    const Matrix4x4f moved = Matrix4x4f::FromTranslation(Vector3f(1, 0, 0));
    // No bone applies the root's scale to the blend-only mesh, so the draw matrix has to carry it.
    // The comparison is bit for bit, with no tolerance.
    EXPECT_EQ(0, std::memcmp(blend->GetWorldAABB(bounds).worldMatrix.m_Data, scaled.m_Data, sizeof(scaled.m_Data)));
    // The bones are children of the scaled root and bring the scale into the vertices already.
    // With the scale in the draw matrix too, the mesh would come out four times as large instead
    // of twice.
    EXPECT_EQ(0, std::memcmp(skinned->GetWorldAABB(bounds).worldMatrix.m_Data, moved.m_Data, sizeof(moved.m_Data)));
    // The blend-only mesh is deformed though every weight is 0.
    EXPECT_TRUE(blend->SkinNow(kVertexMaskPosition));
}

TEST_F(SkinnedMeshTest, WeightsGrowToTheChannelCountAndRefuseBeyondIt)
{
    Mesh* mesh = NewStripMesh(1);
    AddBlendShapeChannels(*mesh, 3);
    SkinnedMeshRenderer* renderer = NewSkinnedObject("r", mesh);
    // A reference to the renderer's own array, so clearing it changes the renderer, and the growth
    // below is seen through it.
    std::vector<float>& weights = const_cast<std::vector<float>&>(renderer->GetBlendShapeWeights());
    weights.clear();
    renderer->SetBlendShapeWeight(0, 10.0f);
    // Setting one weight extends the short array to the mesh's 3 channels, with zeros for the
    // others.
    EXPECT_EQ(weights, (std::vector<float>{ 10.0f, 0.0f, 0.0f }));
    LogCapture capture;
    // Three channels have the indices 0 to 2. Index 3 is refused with a message, the array doesn't
    // grow, and reading index 3 gives 0.
    renderer->SetBlendShapeWeight(3, 1.0f);
    ASSERT_EQ(capture.Messages().size(), 1u);
    EXPECT_TRUE(Logged(capture, "Array index (3) is out of bounds (size=3)"));
    EXPECT_EQ(renderer->GetBlendShapeWeight(3), 0.0f);
    EXPECT_EQ(renderer->GetBlendShapeWeight(0), 10.0f);
}

TEST_F(SkinnedMeshTest, ClothRenderersSkinOnlyInTheClothPass)
{
    // The player runs (the flag is never cleared): cloth renderers belong to pass 0.
    SkinnedMeshRenderer* cloth = NewSkinnedObject("cloth", NewStripMesh(1));
    SkinnedMeshRenderer* plain = NewSkinnedObject("plain", NewStripMesh(1));
    TestPlain* clothObject = Add<TestPlain>(&cloth->GetGameObject(), kClassTestPlain);
    cloth->SetCloth(clothObject);
    // A turned root: the frame pass's matrix turns back, the cloth pass's only moves.
    TransformOf(&cloth->GetGameObject())->SetLocalRotation(Quaternionf(0, 0, 0.70710678f, 0.70710678f));
    cloth->BecameVisible();
    plain->BecameVisible();
    // Fills the vertex buffer by the ordinary path first, so the test can tell later whether the
    // cloth pass has touched it.
    cloth->SkinNow(kVertexMaskPosition | kVertexMaskNormal);
    m_SkinDevice->log.clear();

    SkinnedMeshRenderer::UpdateAllSkinning(1, nullptr);
    // The frame pass leaves the cloth renderer out although it is visible; the single job is the
    // plain one's.
    EXPECT_EQ(m_SkinDevice->log, (std::vector<std::string>{ "open 1", "queue", "close" }));
    m_SkinDevice->log.clear();
    std::vector<SkinnedMeshRenderer*> skinned;
    // The cloth pass also returns the renderers it skinned, which CopySkinnedVerticesToBuffers
    // needs afterwards.
    SkinnedMeshRenderer::UpdateAllSkinning(0, &skinned);
    EXPECT_EQ(m_SkinDevice->log, (std::vector<std::string>{ "open 1", "queue to copy", "close" }));
    ASSERT_EQ(skinned, std::vector<SkinnedMeshRenderer*>{ cloth });
    ASSERT_EQ(m_Physics.received.size(), 1u);
    EXPECT_EQ(m_Physics.received[0].cloth, clothObject);
    EXPECT_EQ(m_Physics.received[0].positions, cloth->GetProcessorCopy().data());
    // The physics gets pointers into the renderer's copy, not a copy of its own: the normals start
    // 12 bytes after the positions, and both advance by the 24-byte vertex.
    EXPECT_EQ(m_Physics.received[0].normals, cloth->GetProcessorCopy().data() + 12);
    EXPECT_EQ(m_Physics.received[0].stride, 24);

    // The cloth pass translates by minus the root's position; its vertices
    // reach the buffer only through the copy.
    SkinVBO* vbo = OwnVBO(*cloth);
    // The root's turn is what makes the two results differ. Vertex 1 is (1, 0, 0) in the buffer,
    // where the root's turn is undone, and (0, 1, 0) in the copy, where it is kept. With an
    // unturned root this check would fail.
    EXPECT_NE(vbo->stream0, cloth->GetProcessorCopy());
    CopySkinnedVerticesToBuffers(skinned);
    EXPECT_EQ(vbo->stream0, cloth->GetProcessorCopy());
}

TEST_F(SkinnedMeshTest, BakingKeepsTheUndeformedChannelsAndSubMeshes)
{
    Mesh* mesh = NewStripMesh(2);
    const Vector2f uv[8] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 }, { 0, 0.5f }, { 1, 0.5f }, { 1, 1 }, { 0, 1 } };
    mesh->SetUV(0, uv, 8);
    std::vector<ColorBytes> colors(8, ColorBytes{ 10, 20, 30, 40 });
    mesh->SetColors32(colors.data(), 8);
    mesh->SetSubMeshCount(2, true);
    // Submesh 1 uses a triangle that submesh 0 has as well, so mixing up the two index lists shows
    // in the comparison at the end.
    const uint32_t second[3] = { 4, 5, 6 };
    mesh->SetTrianglesFromScript(second, 3, 1, kPrimitiveTriangles);
    std::vector<Transform*> bones;
    SkinnedMeshRenderer* renderer = NewSkinnedObject("r", mesh, &bones);
    bones[1]->SetLocalPosition(Vector3f(2, 7, 0));
    Mesh* baked = Mesh::CreateForScript();
    renderer->BakeMesh(*baked);

    // The baked vertices are already deformed; weights left on the mesh would let a skinned
    // renderer deform them a second time.
    EXPECT_TRUE(baked->GetSkin().empty());
    std::vector<Vector3f> positions;
    baked->GetVertexPositions(positions);
    ASSERT_EQ(positions.size(), 8u);
    // Vertex 4 rests at (2, 0, 0) and follows its bone up by 7. Exact comparison works because the
    // bones just translate by small whole numbers.
    EXPECT_EQ(positions[4], Vector3f(2, 7, 0));
    EXPECT_EQ(positions[1], Vector3f(1, 0, 0));
    std::vector<Vector2f> bakedUV;
    baked->GetUV(0, bakedUV);
    // UVs and colours aren't touched by the deformation, so they must come through unchanged, in
    // the source's vertex order.
    EXPECT_EQ(bakedUV, std::vector<Vector2f>(uv, uv + 8));
    std::vector<ColorBytes> bakedColors;
    baked->GetColors32(bakedColors);
    EXPECT_EQ(bakedColors, colors);
    ASSERT_EQ(baked->GetSubMeshCount(), 2);
    std::vector<uint32_t> sourceIndices, bakedIndices;
    for (int s = 0; s < 2; ++s)
    {
        mesh->GetIndices(sourceIndices, s);
        baked->GetIndices(bakedIndices, s);
        EXPECT_EQ(bakedIndices, sourceIndices) << s;
    }
}

TEST_F(SkinnedMeshTest, StoredFormRoundTripsWithItsTypeTree)
{
    std::vector<Transform*> bones;
    Mesh* mesh = NewStripMesh(2);
    AddBlendShapeChannels(*mesh, 2);
    SkinnedMeshRenderer* renderer = NewSkinnedObject("r", mesh, &bones);
    renderer->SetQuality(2);
    renderer->SetUpdateWhenOffscreen(true);
    renderer->SetBlendShapeWeight(1, 40.0f);
    renderer->SetRootBone(PPtr<Transform>(bones[1]));
    renderer->SetLocalBounds(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));

    // The copy starts with another mesh, one bone and default settings, so each value checked
    // below has to come from the bytes read.
    SkinnedMeshRenderer* copy = NewSkinnedObject("copy", NewStripMesh(1));
    ReadObjectBytes(*copy, WriteObjectBytes(*renderer));
    copy->AwakeAfterLoad(kDidLoadFromDisk);
    EXPECT_EQ(copy->GetQuality(), 2);
    EXPECT_TRUE(copy->GetUpdateWhenOffscreen());
    // The stored form holds a reference, so the copy shares the very same mesh object.
    EXPECT_EQ(copy->GetSharedMesh(), mesh);
    EXPECT_EQ(copy->GetBones(), renderer->GetBones());
    EXPECT_EQ(copy->GetBlendShapeWeights(), (std::vector<float>{ 0.0f, 40.0f }));
    EXPECT_EQ(copy->GetRootBone(), renderer->GetRootBone());
    // The box was set by hand on the source, which cleared its flag; the copy has to keep the box
    // instead of computing a new one from the bones.
    EXPECT_FALSE(copy->IsAABBDirty());

    const std::string tree = TypeTreeText(*renderer);
    // The renderer's own fields in stored order. The base classes' fields come before them, so the
    // test compares the end of the tree. A change to the order, a type or an align mark here
    // changes how stored data is read.
    const std::string ownFields = "  int m_Quality m800\n"
                                  "  bool m_UpdateWhenOffscreen m800 align\n"
                                  "  PPtr<Mesh> m_Mesh\n"
                                  "    int m_FileID m1\n"
                                  "    int m_PathID m1\n"
                                  "  vector m_Bones m1 align\n"
                                  "    Array Array m1\n"
                                  "      int size m1\n"
                                  "      PPtr<Transform> data m1\n"
                                  "        int m_FileID m1\n"
                                  "        int m_PathID m1\n"
                                  "  vector m_BlendShapeWeights\n"
                                  "    Array Array\n"
                                  "      int size\n"
                                  "      float data\n"
                                  "  PPtr<Transform> m_RootBone\n"
                                  "    int m_FileID m1\n"
                                  "    int m_PathID m1\n"
                                  "  AABB m_AABB\n"
                                  "    Vector3f m_Center\n"
                                  "      float x\n"
                                  "      float y\n"
                                  "      float z\n"
                                  "    Vector3f m_Extent\n"
                                  "      float x\n"
                                  "      float y\n"
                                  "      float z\n"
                                  "  bool m_DirtyAABB m1 align\n";
    // Guards the subtraction below: with a shorter tree it would wrap around and substr would
    // throw.
    ASSERT_GE(tree.size(), ownFields.size());
    EXPECT_EQ(tree.substr(tree.size() - ownFields.size()), ownFields) << tree;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(tree.rfind("SkinnedMeshRenderer Base v2\n", 0), 0u) << tree;

    // Data stored under the field's earlier name is still read through this table, so the entry
    // has to stay.
    const std::vector<const char*> earlier = EarlierFieldNames("SkinnedMeshRenderer", "m_Mesh");
    ASSERT_EQ(earlier.size(), 1u);
    EXPECT_STREQ(earlier[0], "m_LodMesh");
}

TEST_F(SkinnedMeshTest, ChangingTheMeshUploadsTheLayoutAgain)
{
    SkinnedMeshRenderer* renderer = NewSkinnedObject("r", NewStripMesh(1));
    ASSERT_TRUE(renderer->SkinNow(kVertexMaskPosition));
    SkinVBO* vbo = OwnVBO(*renderer);
    const int uploads = vbo->vertexUploads;
    ASSERT_TRUE(renderer->SkinNow(kVertexMaskPosition));
    // An unchanged mesh is skinned into the existing buffer through a lock, without uploading the
    // layout again.
    EXPECT_EQ(vbo->vertexUploads, uploads);
    const Vector3f moved[4] = { { 0, 0, 0 }, { 3, 0, 0 }, { 3, 1, 0 }, { 0, 1, 0 } };
    renderer->GetCachedMesh()->SetVertices(moved, 4);
    ASSERT_TRUE(renderer->SkinNow(kVertexMaskPosition));
    // The edited vertices cost exactly one more upload, and the skinning after it starts from the
    // new positions: vertex 1 is now at x = 3.
    EXPECT_EQ(vbo->vertexUploads, uploads + 1);
    EXPECT_EQ(vbo->Floats()[vbo->stride / 4], 3.0f);
    // A deleted mesh is dropped: nothing is drawn or skinned.
    DestroyObjectNoChecks(renderer->GetCachedMesh());
    // The renderer wasn't told about the deletion, so it has to notice by itself that the mesh is
    // gone, and skinning then fails without touching it.
    EXPECT_EQ(renderer->GetCachedMesh(), nullptr);
    EXPECT_FALSE(renderer->SkinNow(kVertexMaskPosition));
}

TEST_F(SkinnedMeshTest, ADestroyedAnimatorUnbindsItsRenderers)
{
    Mesh* mesh = NewStripMesh(1);
    mesh->SetBoneNameHashes({ 11 });
    m_Animation.nodeMatrices = { Matrix4x4f::Identity() };
    m_Animation.nodeForHash = { { 11, 0 } };
    Qorta::GameObject* rig = NewObject("rig");
    TestAnimator* animator = Add<TestAnimator>(rig, kClassAnimator);
    SkinnedMeshRenderer* renderer = NewSkinnedObject("body", mesh);
    TransformOf(&renderer->GetGameObject())->SetParent(TransformOf(rig));
    renderer->SetBones({});
    ASSERT_TRUE(renderer->SkinNow(kVertexMaskPosition));
    ASSERT_EQ(renderer->GetBoundAnimator(), animator);

    // The renderer must not keep (and later unbind from) a freed Animator.
    DestroyObjectWithChecks(animator, 1);
    // Destroying the Animator reaches the renderer through its callback, so the pointer is cleared
    // at once and not at the next skinning.
    EXPECT_EQ(renderer->GetBoundAnimator(), nullptr);
    // The indices name nodes of the destroyed Animator's skeleton and would mean nothing for
    // another one, so they go with the binding.
    EXPECT_TRUE(renderer->GetSkeletonIndices().empty());
    EXPECT_FALSE(renderer->SkinNow(kVertexMaskPosition));
    // Changing the bones drops any Animator binding, so this call would reach the freed Animator
    // if the renderer still held it.
    renderer->SetBones({});
}

TEST_F(SkinnedMeshTest, MeshEditsKeepEverySkinningReadInsideItsBuffers)
{
    // The influences have a different form for each of these counts, so every form has to follow
    // the new vertex count.
    for (int bonesPerVertex : { 1, 2, 4 })
    {
        SCOPED_TRACE(bonesPerVertex);
        // Growing the vertices after the renderer skinned once: the new
        // vertices take bone 0 with the influence form of the new count.
        Mesh* mesh = NewStripMesh(1);
        SkinnedMeshRenderer* renderer = NewSkinnedObject("grown", mesh);
        renderer->SetQuality(bonesPerVertex);
        // This first skinning builds the influence form for 4 vertices. If it were kept after the
        // mesh grows to 8, the second skinning would read past its end.
        ASSERT_TRUE(renderer->SkinNow(kVertexMaskPosition | kVertexMaskNormal));
        std::vector<Vector3f> positions;
        mesh->GetVertexPositions(positions);
        for (int v = 0; v < 4; ++v)
            positions.push_back(Vector3f(0.5f, 0.25f * (float)v, 0));
        mesh->SetVertices(positions.data(), (int)positions.size());
        ASSERT_EQ(mesh->GetSkin().size(), 8u);
        ASSERT_TRUE(renderer->SkinNow(kVertexMaskPosition | kVertexMaskNormal));
        // In the one-bone form the influences are a plain array with one 32-bit bone index per
        // vertex.
        const int32_t* firstBone = static_cast<const int32_t*>(mesh->GetBoneInfluences(1));
        for (int v = 4; v < 8; ++v)
            EXPECT_EQ(firstBone[v], 0) << v;
    }

    // Shrinking the vertices below a blend-shape delta's vertex: the delta
    // stays outside the blended copy.
    Mesh* mesh = NewStripMesh(1);
    AddBlendShapeChannels(*mesh, 1);
    // The delta now belongs to the strip's last vertex, which the edit below removes.
    mesh->GetBlendShapeData().vertices[0].index = 3;
    SkinnedMeshRenderer* renderer = NewSkinnedObject("shrunk", mesh);
    renderer->SetBlendShapeWeight(0, 100.0f);
    const uint32_t triangle[3] = { 0, 1, 2 };
    // The triangles are cut down first, so that none of them names vertex 3 when the vertex count
    // drops to 3.
    mesh->SetTrianglesFromScript(triangle, 3, 0, kPrimitiveTriangles);
    std::vector<Vector3f> positions;
    mesh->GetVertexPositions(positions);
    positions.resize(3);
    mesh->SetVertices(positions.data(), 3);
    ASSERT_EQ(mesh->GetVertexCount(), 3u);
    renderer->BecameVisible();
    ASSERT_TRUE(renderer->SkinNow(kVertexMaskPosition | kVertexMaskNormal));
    const float* p = OwnVBO(*renderer)->Floats();
    // At full weight the delta would move vertex 3, one past the end of the blended copy. It has
    // to be skipped, and the three vertices left keep their positions.
    for (int v = 0; v < 3; ++v)
        EXPECT_TRUE(Near(p + v * 6, positions[(size_t)v])) << v;
}

TEST_F(SkinnedMeshTest, StreamChannelsTheKernelsCannotWriteAreLeftAsStored)
{
    // A stored mesh with half-float normals on a device that draws them:
    // stream 0 is 20-byte vertices (float position, half normal).
    const bool savedHalfFloats = GetGfxCaps().hasVertexHalfFloats;
    // The capabilities are global to the process, so the old value is saved above and put back
    // after this part.
    GetGfxCaps().hasVertexHalfFloats = true;
    Mesh* mesh = NewStripMesh(2);
    mesh->SetStreamCompression(1);
    mesh->UploadMeshData(false);
    const VertexData& data = mesh->GetVertexData();
    ASSERT_EQ(data.GetChannel(kVertexChannelNormal).format, kChannelFormatFloat16);
    // Three floats take 12 bytes and the half-float normal takes 8, which makes 20.
    ASSERT_EQ(data.GetStream(0).stride, 20u);
    const std::vector<uint8_t> stored(data.GetDataPtr() + data.GetStream(0).offset,
                                      data.GetDataPtr() + data.GetStream(0).offset + 20 * 8);

    std::vector<Transform*> bones;
    SkinnedMeshRenderer* renderer = NewSkinnedObject("half", mesh, &bones);
    bones[1]->SetLocalPosition(Vector3f(2, 1, 0));
    // Both preparations have to take the same decision about the normals, so the whole check runs
    // once with each flag value.
    for (uint32_t flags : { 0u, 2u })
    {
        SCOPED_TRACE(flags);
        SkinRecord record;
        ASSERT_TRUE(renderer->PrepareSkin(kVertexMaskPosition | kVertexMaskNormal, flags, record, nullptr));
        // Normals were asked for, but the kernels write floats: 12 bytes of them over an 8-byte
        // normal would run into the next vertex's position.
        EXPECT_FALSE(record.hasNormals);
        // Starts as a copy of the stored vertices, so that bytes the deformation leaves alone can
        // be compared afterwards.
        std::vector<uint8_t> out(stored);
        record.destination = out.data();
        // Runs the deformation directly on this thread, with the destination set by hand instead
        // of by a locked vertex buffer.
        DeformSkinnedMesh(record);
        record.ReleaseBuffer();
        for (int v = 0; v < 8; ++v)
        {
            const float* p = reinterpret_cast<const float*>(out.data() + v * 20);
            // Quad 0 at rest; quad 1's bone lifted by 1.
            const float dx[4] = { 0, 1, 1, 0 }, dy[4] = { 0, 0, 1, 1 };
            // Vertex 6, for example, is corner 2 of quad 1: x = 2 + 1 = 3, and y = 1 plus the lift
            // of 1, so (3, 2, 0).
            const Vector3f expected(2.0f * (float)(v / 4) + dx[v % 4], dy[v % 4] + (float)(v / 4), 0);
            EXPECT_TRUE(Near(p, expected)) << v;
            EXPECT_EQ(std::memcmp(out.data() + v * 20 + 12, stored.data() + v * 20 + 12, 8), 0) << v;
        }
    }
    GetGfxCaps().hasVertexHalfFloats = savedHalfFloats;

    // A stored skinned mesh without positions: stream 0 is empty, so there
    // is nothing to deform and no vertex to write.
    Mesh* bare = NewStripMesh(1);
    // With UVs as the only channel, the split layout puts nothing into stream 0, which gives it a
    // stride of 0.
    bare->GetVertexData().Resize(4, kVertexMaskUV, kSplitStreamLayout, kFullPrecisionChannelFormats);
    ASSERT_EQ(bare->GetVertexData().GetStream(0).stride, 0u);
    SkinnedMeshRenderer* bareRenderer = NewSkinnedObject("bare", bare);
    LogCapture capture;
    for (uint32_t flags : { 0u, 2u })
    {
        SkinRecord record;
        EXPECT_FALSE(bareRenderer->PrepareSkin(kVertexMaskPosition, flags, record, nullptr)) << flags;
        // The refusal comes without a buffer left in the record, so the loop doesn't release
        // anything.
        EXPECT_EQ(record.ownedBuffer, nullptr);
    }
    EXPECT_TRUE(Logged(capture, "Skinned mesh has no float positions at the start of its first stream"));
}

// Source and destination are the same mesh here, so baking has to finish reading vertices, weights
// and indices before it replaces them. The test runs once for each influence form.
TEST_F(SkinnedMeshTest, BakingIntoItsOwnMeshDeformsItInPlace)
{
    for (int bonesPerVertex : { 1, 2, 4 })
    {
        SCOPED_TRACE(bonesPerVertex);
        Mesh* mesh = NewStripMesh(2);
        std::vector<Transform*> bones;
        SkinnedMeshRenderer* renderer = NewSkinnedObject("self", mesh, &bones);
        renderer->SetQuality(bonesPerVertex);
        bones[1]->SetLocalPosition(Vector3f(2, 7, 0));
        std::vector<uint32_t> indices;
        // The indices are taken before baking, because afterwards there is no untouched source
        // left to compare with.
        mesh->GetIndices(indices, 0);
        renderer->BakeMesh(*mesh);

        EXPECT_TRUE(mesh->GetSkin().empty());
        std::vector<Vector3f> positions;
        mesh->GetVertexPositions(positions);
        ASSERT_EQ(positions.size(), 8u);
        EXPECT_EQ(positions[4], Vector3f(2, 7, 0));
        EXPECT_EQ(positions[1], Vector3f(1, 0, 0));
        std::vector<uint32_t> baked;
        mesh->GetIndices(baked, 0);
        EXPECT_EQ(baked, indices);
        // The bounds have to follow the new positions: quad 1 covers x 2 to 3 and, lifted by 7, y
        // 7 to 8, while quad 0 still starts at the origin.
        EXPECT_EQ(mesh->GetLocalAABB().GetMax(), Vector3f(3, 8, 0));
        EXPECT_EQ(mesh->GetLocalAABB().GetMin(), Vector3f(0, 0, 0));
    }
}

TEST_F(SkinnedMeshTest, BonesKeptBetweenFramesFollowDestroyedAndReplacedTransforms)
{
    std::vector<Transform*> bones;
    SkinnedMeshRenderer* renderer = NewSkinnedObject("kept", NewStripMesh(3), &bones);
    renderer->BecameVisible();
    // From here on the renderer holds its looked-up bones, so each step below tests whether it
    // notices a change to them.
    renderer->SkinNow(kVertexMaskPosition | kVertexMaskNormal);
    std::vector<Vector3f> positions;
    renderer->GetCachedMesh()->GetVertexPositions(positions);
    // The replacement hangs under another object, so it is followed through its ID and not as a
    // child of the renderer.
    Transform* replacement = NewChild(TransformOf(NewObject("replacement")), "replacement bone");
    replacement->SetLocalPosition(Vector3f(7, -2, 1));

    // The steps build on each other: nothing changed, then bone 0 moved, then bone 1 destroyed,
    // then bone 2 replaced. All three quads are checked after each step, so an earlier change has
    // to hold later on.
    for (int step = 0; step < 4; ++step)
    {
        if (step == 1)
            bones[0]->SetLocalPosition(Vector3f(0, 5, 0));
        if (step == 2)
        {
            // Destroying the game object takes its transform along. The renderer isn't told and
            // its bone array still has the old ID; the test clears its own pointer.
            DestroyObjectWithChecks(bones[1]->GetGameObjectPtr(), 1);
            bones[1] = nullptr;
        }
        if (step == 3)
        {
            SkinnedMeshRenderer::BoneArray ids = renderer->GetBones();
            ids[2] = PPtr<Transform>(replacement);
            renderer->SetBones(ids);
            bones[2] = replacement;
        }
        SkinnedMeshRenderer::UpdateAllSkinning(1, nullptr);
        const float* p = OwnVBO(*renderer)->Floats();
        for (int v = 0; v < 12; ++v)
        {
            Transform* bone = bones[(size_t)(v / 4)];
            // A destroyed bone counts as the identity.
            const Matrix4x4f world = bone != nullptr ? bone->GetLocalToWorldMatrix() : Matrix4x4f::Identity();
            // The bind pose still applies to an identity bone: vertex 4 at (2, 0, 0) lands on the
            // origin, not at its rest position.
            EXPECT_TRUE(Near(p + v * 6, SkinnedStripPoint(world, v / 4, positions[(size_t)v]))) << step << " " << v;
        }
    }
}

namespace
{
// A look-up of the watched ID "loads" the given object (none: nothing); the
// first one also destroys a game object (a load whose awakes drop objects).
struct DroppingPersistence : ObjectPersistence
{
    // The look-up stands in for loading from storage. An ID other than this one gives nothing, and
    // the remaining overrides do nothing but fill in empty results.
    int watchedID = 0;
    Qorta::GameObject* dropped = nullptr;
    Object* loaded = nullptr;
    Object* LoadObjectImmediately(int instanceID) override
    {
        if (instanceID != watchedID)
            return nullptr;
        if (dropped != nullptr)
        {
            // The object is destroyed before the look-up returns, so a caller that gathered
            // transforms earlier in the same loop now holds a freed one.
            DestroyObjectWithChecks(dropped, 1);
            // Clearing the pointer keeps a second look-up from destroying the object again, and
            // shows the test that the look-up took place.
            dropped = nullptr;
        }
        return loaded;
    }
    Object* LoadObjectById(int) override { return nullptr; }
    bool IsLoadableInstanceID(int) override { return false; }
    void DetachObjectFromFile(int, int) override {}
    void InstanceIDToFileReference(int, FileReference& reference) override { reference = FileReference{0, 0}; }
    void FileReferenceToInstanceID(const FileReference&, int& instanceID) override { instanceID = 0; }
};
} // namespace

// Looking up a bone that names nothing may load, and a load may destroy
// another bone of the same renderer: that bone counts as the identity at once,
// on the first look-up and on the frames that keep the bones.
TEST_F(SkinnedMeshTest, BoneDestroyedByLoadingAnotherBoneCountsAsIdentity)
{
    const int kUnloaded = 0x7ffffff0;
    // The first round has the loss happen on the first look-up after the bones were set; the
    // second runs a frame in between, so it happens while the renderer keeps its bones.
    for (int keptFirst = 0; keptFirst < 2; ++keptFirst)
    {
        SCOPED_TRACE(keptFirst);
        std::vector<Transform*> bones;
        SkinnedMeshRenderer* renderer = NewSkinnedObject("dropping", NewStripMesh(3), &bones);
        renderer->BecameVisible();
        renderer->SkinNow(kVertexMaskPosition | kVertexMaskNormal);
        std::vector<Vector3f> positions;
        renderer->GetCachedMesh()->GetVertexPositions(positions);
        // At rest bone 0 is the identity, and a stale matrix would look like the right answer.
        // Moved up by 4, a stale bone puts quad 0 at y = 4 and the check fails.
        bones[0]->SetLocalPosition(Vector3f(0, 4, 0));
        SkinnedMeshRenderer::BoneArray ids = renderer->GetBones();
        ids[2].SetInstanceID(kUnloaded);
        renderer->SetBones(ids);
        if (keptFirst)
            SkinnedMeshRenderer::UpdateAllSkinning(1, nullptr);

        ObjectPersistence* previous = GetObjectPersistence();
        DroppingPersistence persistence;
        persistence.watchedID = kUnloaded;
        // Bone 0 comes before bone 2 in the array, so its transform has already been looked up
        // when the load for bone 2 destroys it.
        persistence.dropped = bones[0]->GetGameObjectPtr();
        SetObjectPersistence(&persistence);
        SkinnedMeshRenderer::UpdateAllSkinning(1, nullptr);
        // The persistence is a local object, so the earlier one has to be back in place before
        // this round ends.
        SetObjectPersistence(previous);
        ASSERT_EQ(nullptr, persistence.dropped);

        const float* p = OwnVBO(*renderer)->Floats();
        for (int v = 0; v < 12; ++v)
        {
            // Quad 0 lost its bone and quad 2's ID loads nothing, so both use the identity; quad 1
            // must still follow its own bone.
            const Matrix4x4f world = v < 4 || v >= 8 ? Matrix4x4f::Identity() : bones[1]->GetLocalToWorldMatrix();
            EXPECT_TRUE(Near(p + v * 6, SkinnedStripPoint(world, v / 4, positions[(size_t)v]))) << v;
        }
    }
}

// A bone whose ID named nothing is looked up again on the frames that keep the
// others, and follows the transform a load gives it.
TEST_F(SkinnedMeshTest, BoneNamingNothingFollowsWhatALaterLoadGivesIt)
{
    const int kUnloaded = 0x7ffffff0;
    std::vector<Transform*> bones;
    SkinnedMeshRenderer* renderer = NewSkinnedObject("late", NewStripMesh(3), &bones);
    renderer->BecameVisible();
    renderer->SkinNow(kVertexMaskPosition | kVertexMaskNormal);
    std::vector<Vector3f> positions;
    renderer->GetCachedMesh()->GetVertexPositions(positions);
    Transform* late = NewChild(TransformOf(NewObject("late root")), "late bone");
    late->SetLocalPosition(Vector3f(-3, 6, 2));
    SkinnedMeshRenderer::BoneArray ids = renderer->GetBones();
    // Bone 2 now has an ID without an object, while bones 0 and 1 stay valid and can be kept from
    // frame to frame.
    ids[2].SetInstanceID(kUnloaded);
    renderer->SetBones(ids);

    ObjectPersistence* previous = GetObjectPersistence();
    DroppingPersistence persistence;
    persistence.watchedID = kUnloaded;
    SetObjectPersistence(&persistence);
    for (int frame = 0; frame < 2; ++frame)
    {
        // In frame 0 the look-up gives nothing and quad 2 uses the identity. In frame 1 it gives
        // the late bone, with no call to SetBones in between that would make the renderer start
        // over.
        persistence.loaded = frame == 1 ? late : nullptr;
        SkinnedMeshRenderer::UpdateAllSkinning(1, nullptr);
        const float* p = OwnVBO(*renderer)->Floats();
        for (int v = 0; v < 12; ++v)
        {
            Transform* bone = v < 8 ? bones[(size_t)(v / 4)] : frame == 1 ? late : nullptr;
            const Matrix4x4f world = bone != nullptr ? bone->GetLocalToWorldMatrix() : Matrix4x4f::Identity();
            // In frame 1, vertex 8 at (4, 0, 0) is the origin of its bone's space and so lands on
            // the late bone's position, (-3, 6, 2).
            EXPECT_TRUE(Near(p + v * 6, SkinnedStripPoint(world, v / 4, positions[(size_t)v]))) << frame << " " << v;
        }
    }
    SetObjectPersistence(previous);
}
