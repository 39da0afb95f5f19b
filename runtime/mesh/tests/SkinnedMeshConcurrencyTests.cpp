// Frame skinning of many renderers on two job workers writes what the same
// skinning run inline writes (run again under the thread sanitizer).
#include "runtime/mesh/tests/SkinnedMeshFixture.h"

#include <cmath>

using SkinnedMeshConcurrency = SkinnedMeshTest;

TEST_F(SkinnedMeshConcurrency, WorkersWriteWhatTheInlineSkinningWrites)
{
    const int kRenderers = 8;
    std::vector<SkinnedMeshRenderer*> renderers;
    for (int r = 0; r < kRenderers; ++r)
    {
        std::vector<Transform*> bones;
        Mesh* mesh = NewStripMesh(6);
        AddBlendShapeChannels(*mesh, r % 3);
        SkinnedMeshRenderer* renderer = NewSkinnedObject(("r" + std::to_string(r)).c_str(), mesh, &bones);
        for (size_t b = 0; b < bones.size(); ++b)
        {
            const float angle = 0.1f * (float)(r + 1) * (float)b;
            bones[b]->SetLocalRotation(Quaternionf(0, 0, std::sin(angle), std::cos(angle)));
        }
        if (r % 3 != 0)
            renderer->SetBlendShapeWeight(0, 25.0f * (float)r);
        renderer->BecameVisible();
        renderer->SkinNow(kVertexMaskPosition | kVertexMaskNormal);
        renderers.push_back(renderer);
    }
    // Inline: no scheduler, each job runs as it is queued.
    SkinnedMeshRenderer::UpdateAllSkinning(1, nullptr);
    std::vector<std::vector<uint8_t>> inlineResults;
    for (SkinnedMeshRenderer* renderer : renderers)
    {
        inlineResults.push_back(OwnVBO(*renderer)->stream0);
        std::fill(OwnVBO(*renderer)->stream0.begin(), OwnVBO(*renderer)->stream0.end(), 0);
    }
    CreateJobSchedulerWithWorkers(2);
    for (int frame = 0; frame < 3; ++frame)
    {
        SkinnedMeshRenderer::UpdateAllSkinning(1, nullptr);
        for (int r = 0; r < kRenderers; ++r)
            ASSERT_EQ(OwnVBO(*renderers[(size_t)r])->stream0, inlineResults[(size_t)r]) << r << " frame " << frame;
    }
}
