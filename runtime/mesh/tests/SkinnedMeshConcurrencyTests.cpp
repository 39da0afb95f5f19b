// Frame skinning of many renderers on job workers writes what the same
// skinning run inline writes (run again under the thread sanitizer).
#include "runtime/mesh/tests/SkinnedMeshFixture.h"

#include <cmath>
#include <random>

// The tests build and pose their renderers first and then hand them to the helper here. It needs
// them to start without a job scheduler, since the inline run is its reference.
class SkinnedMeshConcurrency : public SkinnedMeshTest
{
protected:
    // Skins every renderer inline (no scheduler: each job runs as it is
    // queued), then for a few frames on the given workers, which must write
    // the same bytes.
    void ExpectWorkersWriteWhatInlineWrites(const std::vector<SkinnedMeshRenderer*>& renderers, int workers, int frames)
    {
        // This has to come before the scheduler is created, or the reference would itself be
        // written by workers.
        SkinnedMeshRenderer::UpdateAllSkinning(1, nullptr);
        std::vector<std::vector<uint8_t>> inlineResults;
        for (SkinnedMeshRenderer* renderer : renderers)
        {
            // The reference is a copy of the bytes. The buffer is then zeroed, so that the first
            // frame on the workers cannot pass on what the inline run left behind.
            inlineResults.push_back(OwnVBO(*renderer)->stream0);
            std::fill(OwnVBO(*renderer)->stream0.begin(), OwnVBO(*renderer)->stream0.end(), 0);
        }
        CreateJobSchedulerWithWorkers(workers);
        for (int frame = 0; frame < frames; ++frame)
        {
            // No pose or weight changes between frames, so each has to give the same bytes again.
            SkinnedMeshRenderer::UpdateAllSkinning(1, nullptr);
            for (size_t r = 0; r < renderers.size(); ++r)
                ASSERT_EQ(OwnVBO(*renderers[r])->stream0, inlineResults[r]) << r << " frame " << frame;
        }
    }
};

TEST_F(SkinnedMeshConcurrency, WorkersWriteWhatTheInlineSkinningWrites)
{
    const int kRenderers = 8;
    std::vector<SkinnedMeshRenderer*> renderers;
    for (int r = 0; r < kRenderers; ++r)
    {
        std::vector<Transform*> bones;
        Mesh* mesh = NewStripMesh(6);
        // Renderers 0, 3 and 6 get no blend-shape channel, 1, 4 and 7 get one, 2 and 5 get two.
        AddBlendShapeChannels(*mesh, r % 3);
        SkinnedMeshRenderer* renderer = NewSkinnedObject(("r" + std::to_string(r)).c_str(), mesh, &bones);
        for (size_t b = 0; b < bones.size(); ++b)
        {
            // The quaternion takes half the turn, so the bone rotates by twice this angle about z:
            // bone 1 of renderer 1 has 0.2 here and turns 0.4 radians. Bone 0 stays unturned, and
            // every renderer bends differently, so results swapped between renderers would show.
            const float angle = 0.1f * (float)(r + 1) * (float)b;
            bones[b]->SetLocalRotation(Quaternionf(0, 0, std::sin(angle), std::cos(angle)));
        }
        // Only renderers that were given a channel can have a weight on channel 0: renderer 1 gets
        // 25, renderer 2 gets 50.
        if (r % 3 != 0)
            renderer->SetBlendShapeWeight(0, 25.0f * (float)r);
        renderer->BecameVisible();
        renderer->SkinNow(kVertexMaskPosition | kVertexMaskNormal);
        renderers.push_back(renderer);
    }
    // Eight renderers share two workers, over three frames.
    ExpectWorkersWriteWhatInlineWrites(renderers, 2, 3);
}

// Meshes the device deforms in pieces of vertices on the workers (a mesh of
// one short piece, last pieces of odd and even lengths), beside one whose
// blend shapes keep it whole: every byte equals the inline deformation, for each bones-per-vertex
// form.
TEST_F(SkinnedMeshConcurrency, MeshesSkinnedInPiecesEqualTheWholeMeshInline)
{
    // With three qualities these five sizes make 15 renderers, all updated together.
    const int kVertexCounts[] = { 7, 4095, 4096, 9001, 20000 };
    const int kBones = 8;
    std::mt19937 random(121);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<SkinnedMeshRenderer*> renderers;
    for (int quality : { 1, 2, 4 })
        for (int vertices : kVertexCounts)
        {
            std::vector<Vector3f> positions, normals;
            std::vector<Vector4f> tangents;
            std::vector<BoneInfluence> skin((size_t)vertices);
            for (int v = 0; v < vertices; ++v)
            {
                positions.emplace_back(value(random), value(random), value(random));
                normals.emplace_back(value(random), value(random), value(random));
                // The tangent's w is kept at -1 or 1, a sign rather than a random length.
                tangents.emplace_back(value(random), value(random), value(random), value(random) < 0 ? -1.0f : 1.0f);
                for (int k = 0; k < 4; ++k)
                {
                    // Maps the range from -1 to 1 onto 0 to 1. The four weights are not scaled
                    // here to add up to 1.
                    skin[(size_t)v].weight[k] = 0.5f * (value(random) + 1.0f);
                    skin[(size_t)v].boneIndex[k] = (int32_t)(random() % kBones);
                }
            }
            std::vector<uint32_t> triangles;
            // Only whole triangles are made: 7 vertices give two, and vertex 6 belongs to none.
            for (uint32_t t = 0; t + 2 < (uint32_t)vertices; t += 3)
                triangles.insert(triangles.end(), { t, t + 1, t + 2 });
            // With identity bind poses the bones' own transforms alone decide how the vertices
            // move.
            std::vector<Matrix4x4f> bindPoses(kBones, Matrix4x4f::Identity());
            Mesh* mesh = Mesh::CreateForScript();
            mesh->SetVertices(positions.data(), vertices);
            mesh->SetNormals(normals.data(), vertices);
            mesh->SetTangents(tangents.data(), vertices);
            mesh->SetTrianglesFromScript(triangles.data(), (int)triangles.size(), 0, kPrimitiveTriangles);
            mesh->SetBindposes(bindPoses.data(), kBones);
            mesh->SetBoneWeights(skin.data(), vertices);
            // Just one of the 15 meshes has blend shapes, so it is skinned whole while the workers
            // also have pieces of the others to do.
            const bool blend = vertices == 9001 && quality == 4;
            if (blend)
                AddBlendShapeChannels(*mesh, 1);
            std::vector<Transform*> bones;
            SkinnedMeshRenderer* renderer =
                NewSkinnedObject(("big" + std::to_string(renderers.size())).c_str(), mesh, &bones);
            for (Transform* bone : bones)
                bone->SetLocalRotation(Quaternionf::FromEulerRadians(Vector3f(value(random), value(random), value(random))));
            // The quality picks the bones-per-vertex form, though every mesh stores four
            // influences a vertex.
            renderer->SetQuality(quality);
            if (blend)
                renderer->SetBlendShapeWeight(0, 40.0f);
            renderer->BecameVisible();
            // Unlike the strip test, this one asks for tangents too, so all three channels are
            // compared.
            renderer->SkinNow(kVertexMaskPosition | kVertexMaskNormal | kVertexMaskTangent);
            renderers.push_back(renderer);
        }
    ExpectWorkersWriteWhatInlineWrites(renderers, 3, 2);
}
