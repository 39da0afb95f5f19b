// Mesh filters and renderers: the mesh reference's way to the renderer, the
// scaled copy, static-batch bounds, private copies and deleted meshes.
#include "runtime/mesh/tests/MeshSceneFixture.h"

TEST_F(MeshSceneTest, TheFilterHandsItsMeshToTheRenderer)
{
    Mesh* mesh = NewQuadMesh("quad");
    MeshFilter* filter = nullptr;
    MeshRenderer* renderer = NewMeshObject("object", mesh, &filter);
    // Added after the filter: the renderer takes the mesh at once.
    EXPECT_EQ(renderer->GetCachedMesh(), mesh);
    EXPECT_EQ(renderer->ReadMeshValue(), (int)mesh->GetInternalMeshID());
    filter->SetSharedMesh(PPtr<Mesh>(mesh));
    EXPECT_EQ(renderer->GetCachedMesh(), mesh);

    Mesh* other = NewQuadMesh("other");
    filter->SetMesh(other);
    EXPECT_EQ(renderer->GetSharedMeshPPtr().GetInstanceID(), other->GetInstanceID());
    EXPECT_EQ(renderer->GetCachedMesh(), other);
    // The renderer is the one user of the new mesh and left the old one's list.
    EXPECT_EQ(other->GetObjectUsers().next->next, &other->GetObjectUsers());
    EXPECT_TRUE(mesh->GetObjectUsers().IsEmptyRing());

    // Deleting the mesh makes the renderer forget it: no draws, zero bounds.
    DestroyObjectNoChecks(other);
    EXPECT_EQ(renderer->GetCachedMesh(), nullptr);
    renderer->RenderSubset(0, kVertexMaskPosition);
    renderer->RefreshMesh();
    renderer->RefreshLocalBounds();
    EXPECT_EQ(renderer->GetTransformInfo().localAABB, AABB());
}

TEST_F(MeshSceneTest, NonUniformScaleDrawsFromAScaledCopy)
{
    Mesh* mesh = NewQuadMesh("quad");
    MeshRenderer* renderer = NewMeshObject("object", mesh);
    Transform* transform = TransformOf(&renderer->GetGameObject());
    EXPECT_EQ(renderer->GetMeshForRendering(), mesh);

    transform->SetLocalScale(Vector3f(1, 2, 1));
    Mesh* copy = renderer->GetMeshForRendering();
    ASSERT_NE(copy, mesh);
    std::vector<Vector3f> positions;
    copy->GetVertexPositions(positions);
    EXPECT_EQ(positions[2], Vector3f(1, 2, 0));
    EXPECT_EQ(renderer->GetMeshForRendering(), copy);

    transform->SetLocalScale(Vector3f(2, 2, 2));
    EXPECT_EQ(renderer->GetMeshForRendering(), mesh);
    EXPECT_EQ(renderer->GetScaledMeshCopy(), nullptr);

    transform->SetLocalScale(Vector3f(1, 2, 1));
    copy = renderer->GetMeshForRendering();
    ASSERT_NE(copy, mesh);
    // A change of the mesh rebuilds the copy.
    const Vector3f moved[4] = { { 0, 0, 0 }, { 0, 0, 0 }, { 0, 3, 0 }, { 0, 0, 0 } };
    mesh->SetVertices(moved, 4);
    renderer->GetMeshForRendering()->GetVertexPositions(positions);
    EXPECT_EQ(positions[2], Vector3f(0, 6, 0));
    renderer->RenderSubset(0, kVertexMaskPosition);
    EXPECT_NE(renderer->GetScaledMeshCopy()->GetSharedVBO(), nullptr);
}

TEST_F(MeshSceneTest, StaticBatchBoundsUseTheirSubMeshesOnly)
{
    Mesh* combined = NewQuadMesh("combined");
    combined->SetSubMeshCount(6, true);
    std::vector<Vector3f> positions(8);
    for (int v = 0; v < 8; ++v)
        positions[(size_t)v] = Vector3f((float)v, (float)-v, 0);
    combined->SetVertices(positions.data(), 8);
    const uint32_t third[3] = { 1, 2, 3 }, fifth[3] = { 5, 6, 7 }, other[3] = { 0, 0, 0 };
    for (int s = 0; s < 6; ++s)
        combined->SetTrianglesFromScript(s == 3 ? third : s == 5 ? fifth : other, 3, s, kPrimitiveTriangles);
    MeshRenderer* renderer = NewMeshObject("batched", combined);
    renderer->SetMaterialCount(2);
    renderer->AssignSubsetIndex(0, 3);
    renderer->AssignSubsetIndex(1, 5);
    renderer->RefreshLocalBounds();
    EXPECT_EQ(renderer->GetTransformInfo().localAABB, AABB(Vector3f(4, -4, 0), Vector3f(3, 3, 0)));
    EXPECT_EQ(renderer->ReadStaticBatchInfo(), combined->GetInstanceID());

    // A subset index past the combined mesh's sub-meshes adds nothing.
    renderer->AssignSubsetIndex(1, 40);
    renderer->RefreshLocalBounds();
    EXPECT_EQ(renderer->GetTransformInfo().localAABB, AABB(Vector3f(2, -2, 0), Vector3f(1, 1, 0)));

    // Another mesh leaves the batch.
    renderer->SetSharedMesh(PPtr<Mesh>(NewQuadMesh("plain")));
    EXPECT_TRUE(renderer->GetSubsetIndices().empty());
    EXPECT_EQ(renderer->ReadStaticBatchInfo(), 0);
}

TEST_F(MeshSceneTest, TheScriptMeshIsAPrivateCopy)
{
    Mesh* shared = NewQuadMesh("shared");
    MeshFilter* filter = nullptr;
    MeshRenderer* renderer = NewMeshObject("object", shared, &filter);
    Mesh* copy = filter->GetMesh();
    ASSERT_NE(copy, shared);
    EXPECT_STREQ(copy->GetObjectName(), "shared Instance");
    EXPECT_EQ(filter->GetMesh(), copy);
    EXPECT_EQ(renderer->GetCachedMesh(), copy);
    EXPECT_EQ(shared->GetVertexCount(), 4u);

    // Without a shared mesh the filter gets a fresh one named after its game object.
    Qorta::GameObject* empty = NewObject("empty");
    MeshFilter* bare = Add<MeshFilter>(empty, kClassMeshFilter);
    Mesh* fresh = bare->GetMesh();
    ASSERT_NE(fresh, nullptr);
    EXPECT_STREQ(fresh->GetObjectName(), "empty");
    EXPECT_EQ(bare->GetSharedMeshPPtr().GetInstanceID(), fresh->GetInstanceID());
}
