// A written scene loaded on a loading thread while the main thread integrates
// it in time slices and looks its objects up by ID meanwhile: every object is
// made once, and the hierarchy comes out as it was written.
#include "runtime/core/threads/Thread.h"
#include "runtime/serialize/PersistentManager.h"
#include "runtime/serialize/tests/SceneTestFixture.h"
#include "tools/writers/SerializedFileWriter.h"

#include <atomic>
#include <set>

using Qorta::GameObject;

namespace
{
const char kSceneFile[] = "level0";
// These give 12 * (1 + 4 * (1 + 2)) = 156 game objects. With a Transform and a TestPlain each that
// makes 468 stored objects, under local IDs 1 to 468.
const int kRoots = 12;
const int kChildren = 4;
const int kGrandchildren = 2;

// Shared by both threads. The IDs are filled in before the thread starts and only read afterwards,
// so the flag is the one member that needs to be atomic.
struct SceneLoadingJob
{
    std::vector<int> localIDs;
    std::atomic<bool> done{false};
};

// Hands the manager an explicit list of local IDs. The flag goes up only after the wait for
// integration returns: the main thread integrates just as long as the flag is down, so raising it
// earlier could end that loop with objects still pending.
int RunSceneLoadingJob(void* userData)
{
    SceneLoadingJob& job = *static_cast<SceneLoadingJob*>(userData);
    DynamicArray<int> instanceIDs;
    PersistentManagerInstance().LoadObjectsForIntegration(kSceneFile, job.localIDs.data(), instanceIDs,
                                                          (int)job.localIDs.size(), false, nullptr);
    PersistentManagerInstance().WaitForIntegration();
    job.done = true;
    return 0;
}

class SceneLoadingConcurrency : public StoredSceneTest
{
protected:
    // Roots "R<i>" with children "R<i>/C<j>" with children "R<i>/C<j>/G<k>",
    // each a game object with a Transform and a TestPlain; returns the local
    // IDs written.
    std::vector<int> WriteScene()
    {
        SerializedFileWriter writer;
        std::vector<GameObject*> written;
        int localID = 0;
        std::vector<int> localIDs;
        // The TestPlain is added before the components are walked, so each game object takes three
        // IDs in a row: R0 gets 1 to 3, R0/C0 gets 4 to 6, R0/C0/G0 gets 7 to 9. A parent is
        // stored before its children exist, which works because bodies are written only when the
        // file is built.
        auto store = [&](GameObject* gameObject) {
            Add<TestPlain>(gameObject, kClassTestPlain);
            written.push_back(gameObject);
            writer.AddObject(++localID, *gameObject);
            localIDs.push_back(localID);
            for (int i = 0; i < gameObject->GetComponentCount(); ++i)
            {
                writer.AddObject(++localID, *gameObject->ComponentAtIndex(i));
                localIDs.push_back(localID);
            }
        };
        std::vector<GameObject*> roots;
        for (int r = 0; r < kRoots; ++r)
        {
            std::string root = "R" + std::to_string(r);
            roots.push_back(NewObject(root.c_str()));
            store(roots.back());
            for (int c = 0; c < kChildren; ++c)
            {
                std::string child = root + "/C" + std::to_string(c);
                Transform* childTransform = NewChild(TransformOf(roots.back()), child.c_str());
                store(&childTransform->GetGameObject());
                for (int g = 0; g < kGrandchildren; ++g)
                {
                    std::string grandchild = child + "/G" + std::to_string(g);
                    store(&NewChild(childTransform, grandchild.c_str())->GetGameObject());
                }
            }
        }
        // The file has to be written while the objects live. They are destroyed afterwards, or the
        // count of live objects in the test would include them.
        WriteFixture(kSceneFile, writer);
        for (GameObject* root : roots)
            DestroyGameObjectHierarchy(*root);
        SceneLog().clear();
        return localIDs;
    }
};
} // namespace

TEST_F(SceneLoadingConcurrency, MainThreadLooksObjectsUpWhileTheSceneLoadsAndIntegratesInSlices)
{
    SceneLoadingJob job;
    job.localIDs = WriteScene();
    // Index i here belongs to index i of the local IDs. The failure message in the loop relies on
    // that pairing.
    std::vector<int> instanceIDs;
    for (int local : job.localIDs)
        instanceIDs.push_back(PersistentManagerInstance().InstanceIdFor(kSceneFile, local));

    Thread loadingThread;
    loadingThread.SetName("QortaPreload");
    loadingThread.Start(RunSceneLoadingJob, &job);
    // From the far end of the file, which the loading thread reaches last.
    size_t next = instanceIDs.size();
    // Each pass integrates one slice and makes at most one lookup. With 468 objects the lookups go
    // to index 461, 454 and so on down to 6, then 0, and stop there. How many of them happen
    // before the flag is raised depends on timing.
    while (!job.done)
    {
        PersistentManagerInstance().IntegrateThreadedObjects(0.0005);
        if (next > 0)
        {
            // The index is unsigned, so a plain subtraction from 6 would wrap around; the last
            // step goes to 0 instead.
            next = next > 7 ? next - 7 : 0;
            EXPECT_NE(PPtrResolve(instanceIDs[next]), nullptr) << "local ID " << job.localIDs[next];
        }
    }
    // The job lives on this stack frame, so the thread must have ended before the test returns.
    loadingThread.Join(0);
    EXPECT_FALSE(PersistentManagerInstance().HasPendingIntegration());

    std::set<Object*> made;
    for (int instanceID : instanceIDs)
    {
        Object* object = Object::InstanceIDToObjectNoLock(instanceID);
        ASSERT_NE(object, nullptr) << instanceID;
        made.insert(object);
    }
    // The set shrinks if two IDs lead to the same object, and the live count grows if an object
    // was made a second time. Both have to come to 468.
    std::vector<int> live;
    Object::FindAllDerivedObjects(kClassObject, &live, 0);
    EXPECT_EQ(made.size(), instanceIDs.size());
    EXPECT_EQ(live.size(), made.size()) << "every stored object made once, nothing else";

    std::vector<Object*> gameObjects;
    Object::FindAllDerivedObjectPointers(kClassGameObject, &gameObjects, 0);
    ASSERT_EQ(gameObjects.size(), (size_t)(kRoots * (1 + kChildren * (1 + kGrandchildren))));
    for (Object* object : gameObjects)
    {
        GameObject* gameObject = static_cast<GameObject*>(object);
        std::string name = gameObject->GetObjectName();
        SCOPED_TRACE(name);
        ASSERT_EQ(gameObject->GetComponentCount(), 2);
        Transform* transform = gameObject->FindTransformComponent();
        ASSERT_NE(transform, nullptr);
        EXPECT_EQ(transform->GetGameObjectPtr(), gameObject);
        EXPECT_EQ(gameObject->ComponentAtIndex(1)->GetGameObjectPtr(), gameObject);
        // The name tells the place in the hierarchy. For "R3/C1/G0" the last slash is at 5, so the
        // parent must be "R3/C1"; the first slash is at 2, so it is a grandchild and has no
        // children. In "R3/C1" both searches give 2, so two children are expected.
        size_t slash = name.rfind('/');
        Transform* parent = transform->GetParent();
        if (slash == std::string::npos)
        {
            EXPECT_EQ(parent, nullptr);
            EXPECT_EQ(transform->GetChildrenCount(), kChildren);
            continue;
        }
        ASSERT_NE(parent, nullptr);
        EXPECT_EQ(parent->GetGameObject().GetObjectName(), name.substr(0, slash));
        EXPECT_LT(parent->FindChildSlot(transform), parent->GetChildrenCount()) << "its parent lists it";
        EXPECT_EQ(transform->GetChildrenCount(), name.find('/') == slash ? kGrandchildren : 0);
    }
}
