// Cloth scenes are independent: four of them step on three threads at once
// and each cloth falls as it would alone.
#include "platform/physics/tests/KitClothFixture.h"

#include <thread>
#include <vector>

namespace
{
// Four scenes, each with one cloth cut from a shared mesh, are built on the calling thread,
// stepped by three workers and read only after the join.
class KitClothConcurrency : public ClothTest
{
};

TEST_F(KitClothConcurrency, ScenesStepOnTheirOwnThreads)
{
    scene->setGravity({0, -9.81f, 0});
    qphys::ClothMesh* mesh = Cook(MakeSheet(4, 1));
    std::vector<qphys::Scene*> scenes;
    // Sized up front: the cloths write through pointers into these elements, so the vector must
    // not reallocate.
    std::vector<Buffers> buffers(4);
    for (int s = 0; s < 4; ++s)
    {
        qphys::SceneDesc desc;
        desc.gravity = {0, -9.81f, 0};
        scenes.push_back(sdk->createScene(desc));
        extraScenes.push_back(scenes.back());
        qphys::ClothDesc d;
        ASSERT_NE(Make(mesh, buffers[s], d, 1, scenes.back()), nullptr);
    }
    std::vector<std::thread> workers;
    for (int w = 0; w < 3; ++w)
        workers.emplace_back([&, w] {
            // Worker 0 takes scenes 0 and 3, worker 1 scene 1, worker 2 scene 2, so no scene is
            // stepped by two threads.
            for (int s = w; s < 4; s += 3)
                for (int i = 0; i < 10; ++i)
                    qphys::stepCloths(*scenes[s], 0.02f);
        });
    for (std::thread& t : workers)
        t.join();
    // Ten steps of 0.02 s make 0.2 s, squared 0.04: a fall of about 0.196.
    for (const Buffers& b : buffers)
        EXPECT_NEAR(b.positions[0].y, -0.5f * 9.81f * 0.04f, 0.02f);
    // Release erases from cloths, so the loop walks a copy.
    for (qphys::Cloth* c : std::vector<qphys::Cloth*>(cloths))
        Release(c);
}
} // namespace
