// One-frame mesh draws: the sub-mesh drawn, the list each lands in, the mesh
// going away or losing sub-meshes before the frame, and the sorting value.
#include "runtime/mesh/MeshIntermediateRenderer.h"
#include "runtime/mesh/tests/MeshSceneFixture.h"
#include "runtime/shaders/MaterialPropertyBlock.h"
#include "runtime/render/Camera.h"

#include <random>
#include <vector>

namespace
{
class MeshIntermediateRendererTest : public MeshSceneTest
{
protected:
    // Two sub-meshes: the quad's first triangle, then its second.
    static Mesh* NewTwoPartMesh()
    {
        Mesh* mesh = NewQuadMesh("two parts");
        const uint32_t first[3] = {0, 1, 2}, second[3] = {0, 2, 3};
        mesh->SetSubMeshCount(2, false);
        mesh->SetTrianglesFromScript(first, 3, 0, kPrimitiveTriangles);
        mesh->SetTrianglesFromScript(second, 3, 1, kPrimitiveTriangles);
        return mesh;
    }
    // The first index byte of every sub-mesh draw made on the mesh's buffer.
    std::vector<int> DrawnFirstBytes()
    {
        std::vector<int> bytes;
        for (UploadRecordingVBO* vbo : m_Device->made)
            for (const std::vector<int>& draw : vbo->draws)
                bytes.push_back(draw[0]);
        return bytes;
    }
    static IntermediateRenderers& FrameList() { return RendererSceneInstance()->GetIntermediateRenderers(); }
};
} // namespace

TEST_F(MeshIntermediateRendererTest, OutOfRangeSubMeshIndicesDrawTheFirstSubMesh)
{
    Mesh* mesh = NewTwoPartMesh();
    struct Case
    {
        int given;
        int stored;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {2, 0}, {3, 0}, {-1, 0}};
    for (const Case& c : cases)
    {
        MeshIntermediateRenderer* renderer =
            ScheduleMeshDraw(Matrix4x4f(), mesh, PPtr<Qorta::Material>(), 0, true, true, c.given, nullptr);
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(renderer->GetSubMeshIndex(), c.stored) << "given " << c.given;
        EXPECT_EQ(renderer->ReadSubsetIndex(7), c.stored);
    }
    // Sub-mesh 1 starts after the three indices of sub-mesh 0 (6 bytes).
    for (int i = 0; i < FrameList().Count(); ++i)
        FrameList().GetNodes()[i].renderer->RenderSubset(9, kVertexMaskPosition);
    EXPECT_EQ(DrawnFirstBytes(), (std::vector<int>{0, 6, 0, 0, 0}));
    FrameList().Clear(0);
    EXPECT_TRUE(mesh->GetMeshUsers().IsEmptyRing());
}

TEST_F(MeshIntermediateRendererTest, AnIndexTheMeshLostBeforeTheFrameDrawsNothing)
{
    Mesh* mesh = NewTwoPartMesh();
    MeshIntermediateRenderer* renderer =
        ScheduleMeshDraw(Matrix4x4f(), mesh, PPtr<Qorta::Material>(), 0, true, true, 1, nullptr);
    mesh->SetSubMeshCount(1, true);
    renderer->RenderSubset(0, kVertexMaskPosition);
    EXPECT_TRUE(DrawnFirstBytes().empty());
}

TEST_F(MeshIntermediateRendererTest, AMeshDestroyedBeforeTheFrameIsForgotten)
{
    Mesh* mesh = NewTwoPartMesh();
    MeshIntermediateRenderer* first =
        ScheduleMeshDraw(Matrix4x4f(), mesh, PPtr<Qorta::Material>(), 0, true, true, 0, nullptr);
    MeshIntermediateRenderer* second =
        ScheduleMeshDraw(Matrix4x4f(), mesh, PPtr<Qorta::Material>(), 0, true, true, 1, nullptr);
    EXPECT_TRUE(first->IsMeshUserLinked() && second->IsMeshUserLinked());
    DestroyObjectNoChecks(mesh);
    for (MeshIntermediateRenderer* renderer : {first, second})
    {
        EXPECT_EQ(renderer->GetMesh(), nullptr);
        EXPECT_FALSE(renderer->IsMeshUserLinked());
        renderer->RenderSubset(0, kVertexMaskPosition);
    }
    EXPECT_TRUE(DrawnFirstBytes().empty());
    // Clearing later does not touch the destroyed mesh.
    FrameList().Clear(0);
    EXPECT_EQ(FrameList().Count(), 0);
}

TEST_F(MeshIntermediateRendererTest, BoundsListsAndSortingValue)
{
    Mesh* mesh = NewQuadMesh("quad");
    // The quad spans -1..1 in x and y; moved to x 5.
    const Matrix4x4f moved = Matrix4x4f::FromTranslation(Vector3f(5, 0, 0));
    ScheduleMeshDraw(moved, mesh, PPtr<Qorta::Material>(), 3, true, true, 0, nullptr);
    ScheduleMeshDraw(moved, nullptr, PPtr<Qorta::Material>(), 4, true, true, 2, nullptr);
    ASSERT_EQ(FrameList().Count(), 2);
    EXPECT_EQ(FrameList().GetBounds()[0], AABB(Vector3f(5, 0, 0), Vector3f(1, 1, 0)));
    EXPECT_EQ(FrameList().GetNodes()[0].layer, 3);
    // Without a mesh: a zero box moved with the matrix, the index kept, no draw.
    EXPECT_EQ(FrameList().GetBounds()[1], AABB(Vector3f(5, 0, 0), Vector3f()));
    auto* meshless = static_cast<MeshIntermediateRenderer*>(FrameList().GetNodes()[1].renderer);
    EXPECT_EQ(meshless->GetSubMeshIndex(), 2);
    EXPECT_FALSE(meshless->IsMeshUserLinked());
    meshless->RenderSubset(0, kVertexMaskPosition);
    EXPECT_TRUE(DrawnFirstBytes().empty());

    const AABB given(Vector3f(0, 1, 0), Vector3f(2, 2, 2));
    MeshIntermediateRendererWithDistanceSortingOrder* sorted = ScheduleMeshDrawWithSortingOrder(
        Matrix4x4f(), mesh, 17, given, PPtr<Qorta::Material>(), 0, false, false, 0, nullptr);
    EXPECT_EQ(sorted->ReadSortValue(), 17);
    EXPECT_EQ(FrameList().GetBounds()[2], given);
    EXPECT_FALSE(sorted->GetCastShadows());
    FrameList().Clear(0);
}

TEST_F(MeshIntermediateRendererTest, ADrawThePoolCannotHoldIsRefused)
{
    Mesh* mesh = NewQuadMesh("quad");
    ASSERT_NE(ScheduleMeshDraw(Matrix4x4f(), mesh, PPtr<Qorta::Material>(), 0, true, true, 0, nullptr), nullptr);
    MemoryPool* pool = MeshIntermediateRendererDetail::gMeshBlocks.pool;
    ASSERT_NE(pool, nullptr);
    pool->SetAllowGrowing(false);
    // The free blocks run out; the draw after that is refused and queues nothing.
    MeshIntermediateRenderer* last = nullptr;
    int scheduled = 1;
    do
    {
        last = ScheduleMeshDraw(Matrix4x4f(), mesh, PPtr<Qorta::Material>(), 0, true, true, 0, nullptr);
        scheduled += last != nullptr;
    } while (last != nullptr && scheduled < 1000000);
    pool->SetAllowGrowing(true);
    EXPECT_EQ(last, nullptr);
    EXPECT_EQ(FrameList().Count(), scheduled);
    FrameList().Clear(0);
    EXPECT_TRUE(mesh->GetMeshUsers().IsEmptyRing());
}

// A renderer made with new (a subclass of another module, a tool) from a pool
// that cannot grow is refused with bad_alloc, never built at a null address;
// Clear then gives every block back, to the pool's own list under the
// address sanitizer, so that a renderer used after its frame is caught there.
TEST_F(MeshIntermediateRendererTest, ARendererMadeWithNewFromAFullPoolIsRefused)
{
    MemoryPool* pool = MeshIntermediateRendererDetail::gMeshBlocks.pool;
    ASSERT_NE(pool, nullptr);
    pool->SetAllowGrowing(false);
    int scheduled = 0;
    while (scheduled < 1000000 &&
           ScheduleMeshDraw(Matrix4x4f(), nullptr, PPtr<Qorta::Material>(), 0, true, true, 0, nullptr) != nullptr)
        ++scheduled;
    EXPECT_THROW(delete new MeshIntermediateRenderer(), std::bad_alloc);
    pool->SetAllowGrowing(true);
    FrameList().Clear(0);
    EXPECT_EQ(MeshIntermediateRendererDetail::gMeshBlocks.spareCount, QORTA_SYSTEM_ALLOCATOR ? 0u : size_t(scheduled));
}

namespace
{
// Another module's one-frame renderer: deleted through its own destructor.
class CountedMeshRenderer : public MeshIntermediateRenderer
{
public:
    ~CountedMeshRenderer() override { ++destroyed; }
    static inline int destroyed = 0;
};
} // namespace

// Clear tears the pooled classes down inline and deletes other renderers; from
// any index the mesh's user list keeps exactly the renderers still queued.
TEST_F(MeshIntermediateRendererTest, ClearingFromAnIndexLeavesTheMeshUsersOfTheRest)
{
    Mesh* mesh = NewQuadMesh("quad");
    MaterialPropertyBlock block;
    block.SetFloat(FastPropertyName("_Tint"), 1.0f);
    MeshIntermediateRenderer* kept =
        ScheduleMeshDraw(Matrix4x4f(), mesh, PPtr<Qorta::Material>(), 0, true, true, 0, nullptr);
    for (int i = 0; i < 3; ++i)
    {
        ScheduleMeshDraw(Matrix4x4f(), mesh, PPtr<Qorta::Material>(), 0, true, true, 0, nullptr)
            ->SetPropertyBlockCopy(&block);
        ScheduleMeshDrawWithSortingOrder(Matrix4x4f(), mesh, i, AABB(), PPtr<Qorta::Material>(), 0, true, true, 0,
                                         nullptr);
        auto* other = new CountedMeshRenderer();
        other->Setup(Matrix4x4f(), mesh, AABB(), PPtr<Qorta::Material>(), 0, true, true, 0);
        FrameList().Add(other, 0);
    }
    CountedMeshRenderer::destroyed = 0;
    FrameList().Clear(1);
    EXPECT_EQ(CountedMeshRenderer::destroyed, 3);
    ASSERT_EQ(FrameList().Count(), 1);
    IntrusiveRingLink& users = mesh->GetMeshUsers();
    ASSERT_TRUE(kept->IsMeshUserLinked());
    EXPECT_EQ(users.next->next, &users);
    EXPECT_EQ(users.previous->previous, &users);
    // The blocks come back for the next frame's draws, which join the list as before.
    MeshIntermediateRenderer* next =
        ScheduleMeshDraw(Matrix4x4f(), mesh, PPtr<Qorta::Material>(), 0, true, true, 0, nullptr);
    EXPECT_EQ(next->GetPropertyBlock(), nullptr);
    EXPECT_EQ(users.previous->previous->previous, &users);
    FrameList().Clear(0);
    EXPECT_TRUE(users.IsEmptyRing());
}

// Clear unlinks runs of draws that joined their mesh's users one after the
// other at the run's two ends. Random frames mixing meshes, draws without a
// mesh, sorted draws, draws with property blocks, other renderers and meshes
// destroyed before the frame, cleared from random indices: every mesh's users
// stay exactly its queued renderers, in the order they were queued.
TEST_F(MeshIntermediateRendererTest, RandomFramesClearedFromAnyIndexKeepEachMeshsUsers)
{
    std::mt19937 random(54);
    Mesh* meshes[3] = {NewQuadMesh("a"), NewQuadMesh("b"), NewQuadMesh("c")};
    MaterialPropertyBlock block;
    block.SetFloat(FastPropertyName("_Tint"), 1.0f);
    auto check = [&](int round) {
        for (Mesh* mesh : meshes)
        {
            std::vector<IntrusiveRingLink*> expected, found;
            for (int i = 0; i < FrameList().Count(); ++i)
            {
                auto* renderer = static_cast<MeshIntermediateRenderer*>(FrameList().GetNodes()[i].renderer);
                if (renderer->GetMesh() == mesh)
                    expected.push_back(&renderer->GetMeshUserNode());
            }
            IntrusiveRingLink& users = mesh->GetMeshUsers();
            for (IntrusiveRingLink* node = users.next; node != &users && found.size() <= expected.size();
                 node = node->next)
            {
                EXPECT_EQ(node->next->previous, node);
                found.push_back(node);
            }
            EXPECT_EQ(found, expected) << "round " << round;
        }
    };
    for (int round = 0; round < 60; ++round)
    {
        // Every few rounds a long run of plain draws on one mesh.
        const int draws = round % 6 == 0 ? 70 : int(random() % 40);
        const bool longRun = round % 6 == 0;
        for (int d = 0; d < draws; ++d)
        {
            const unsigned pick = random() % 16;
            // (The long run is broken once by a draw on another mesh.)
            Mesh* mesh = longRun ? meshes[d == 40 ? 1 : 0] : pick == 0 ? nullptr : meshes[pick < 11 ? 0 : pick % 3];
            switch (longRun ? 7 : random() % 8)
            {
            case 0:
                ScheduleMeshDrawWithSortingOrder(Matrix4x4f(), mesh, d, AABB(), PPtr<Qorta::Material>(), 0, true,
                                                 true, 0, nullptr);
                break;
            case 1:
                ScheduleMeshDraw(Matrix4x4f(), mesh, PPtr<Qorta::Material>(), 0, true, true, 0, nullptr)
                    ->SetPropertyBlockCopy(&block);
                break;
            case 2:
            {
                auto* other = new CountedMeshRenderer();
                other->Setup(Matrix4x4f(), mesh, AABB(), PPtr<Qorta::Material>(), 0, true, true, 0);
                FrameList().Add(other, 0);
                break;
            }
            default:
                ScheduleMeshDraw(Matrix4x4f(), mesh, PPtr<Qorta::Material>(), 0, true, true, 0, nullptr);
            }
        }
        if (random() % 10 == 0)
        {
            // Its renderers stay queued without a mesh; a new mesh takes its place.
            Mesh*& gone = meshes[random() % 3];
            DestroyObjectNoChecks(gone);
            gone = NewQuadMesh("new");
        }
        check(round);
        // A long run is cleared from a node inside it, before its break.
        FrameList().Clear(longRun && random() % 2 == 0 ? FrameList().Count() - draws + int(random() % 8)
                                                      : int(random() % (FrameList().Count() + 1)));
        check(round);
    }
    FrameList().Clear(0);
    for (Mesh* mesh : meshes)
        EXPECT_TRUE(mesh->GetMeshUsers().IsEmptyRing());
    EXPECT_EQ(IntermediateRenderer::PropertyBlockCopiesHeld(), 0u);
}

// Draws of one mesh alternating between the frame's list and a camera's, so
// that runs of chained draws of the two lists meet in one user list: each
// clear (the camera's alone, the frame's from inside a run, the mesh
// destroyed under a run) leaves exactly the draws still queued, in order. The
// runs leave the user list before their blocks go back, which may free them
// (under the address sanitizer they are freed at once).
namespace
{
class MeshIntermediateRendererCameraTest : public MeshIntermediateRendererTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        standIns.erase(std::remove_if(standIns.begin(), standIns.end(),
                                      [](const StandInClass& c) { return c.classID == kClassCamera; }),
                       standIns.end());
        MeshIntermediateRendererTest::AddStandIns(standIns);
        RegisterClass_Camera();
    }
};
} // namespace

TEST_F(MeshIntermediateRendererCameraTest, ChainedRunsOfTwoListsOnOneMeshClearApart)
{
    Camera* camera = Add<Camera>(NewObject("camera"), kClassCamera);
    IntermediateRenderers& cameraList = camera->GetIntermediateRenderers();
    Mesh* mesh = NewQuadMesh("shared");
    Mesh* other = NewQuadMesh("other");
    auto draw = [&](Camera* to, Mesh* on) {
        return &ScheduleMeshDraw(Matrix4x4f(), on, PPtr<Qorta::Material>(), 0, true, true, 0, to)->GetMeshUserNode();
    };
    // Frame: f0 f1 f2 (chained), camera: c0 c1 (chained), frame: f3 f4, other mesh o0 between, frame f5 f6.
    std::vector<IntrusiveRingLink*> frame, cam;
    for (int i = 0; i < 3; ++i)
        frame.push_back(draw(nullptr, mesh));
    for (int i = 0; i < 2; ++i)
        cam.push_back(draw(camera, mesh));
    for (int i = 0; i < 2; ++i)
        frame.push_back(draw(nullptr, mesh));
    draw(nullptr, other);
    for (int i = 0; i < 2; ++i)
        frame.push_back(draw(nullptr, mesh));
    auto users = [](Mesh* of) {
        std::vector<IntrusiveRingLink*> found;
        IntrusiveRingLink& head = of->GetMeshUsers();
        for (IntrusiveRingLink* node = head.next; node != &head && found.size() < 100; node = node->next)
        {
            EXPECT_EQ(node->next->previous, node);
            found.push_back(node);
        }
        return found;
    };
    std::vector<IntrusiveRingLink*> all = {frame[0], frame[1], frame[2], cam[0], cam[1],
                                           frame[3], frame[4], frame[5], frame[6]};
    EXPECT_EQ(users(mesh), all);
    cameraList.Clear(0);
    EXPECT_EQ(users(mesh), (std::vector<IntrusiveRingLink*>{frame[0], frame[1], frame[2], frame[3], frame[4],
                                                             frame[5], frame[6]}));
    // The frame's draws 0..1 stay; 2..6 and the other mesh's go. A camera draw
    // after it joins behind the kept ones.
    FrameList().Clear(2);
    EXPECT_EQ(users(mesh), (std::vector<IntrusiveRingLink*>{frame[0], frame[1]}));
    EXPECT_TRUE(other->GetMeshUsers().IsEmptyRing());
    IntrusiveRingLink* late = draw(camera, mesh);
    frame.push_back(draw(nullptr, mesh));
    EXPECT_EQ(users(mesh), (std::vector<IntrusiveRingLink*>{frame[0], frame[1], late, frame.back()}));
    DestroyObjectNoChecks(mesh);
    FrameList().Clear(0);
    cameraList.Clear(0);
    EXPECT_EQ(FrameList().Count() + cameraList.Count(), 0);
}
