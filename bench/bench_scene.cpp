// Scene graph throughput: the cached world matrix of chains after a change at
// the root or the leaf, change messages over a large subtree with and without
// listeners, one frame's update walk over many behaviours, and the
// integration of a loaded scene (read, then awoken) that is flat or one deep
// chain, at two sizes so that the growth can be read off one run.
#include "bench/support/BenchScene.h"
#include "runtime/core/files/BaseDirectory.h"
#include "runtime/core/threads/ThreadID.h"
#include "runtime/core/utility/StartupShutdownHooks.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/BaseBehaviourManager.h"
#include "runtime/scene/gameobject/Behaviour.h"
#include "runtime/scene/gameobject/ComponentRequirements.h"
#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/transfer/LoadedObjectQueues.h"
#include "runtime/serialize/PathNamePersistentManager.h"
#include "runtime/serialize/PersistentManager.h"

#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <vector>

namespace
{
// Builds real game object hierarchies and times four kinds of work on them: world matrix reads,
// change messages, update walks and scene integration. Each benchmark calls SetUpScene first,
// since creating objects by class ID, adding components and delivering messages all rest on the
// tables filled there. NewTransform then builds the nodes, the timed loop runs over them, and
// DestroyGameObjectHierarchy removes them. The class registry, the message table and the behaviour
// manager are shared by the whole process, so a benchmark that left objects behind would change
// what a later one measures.
const ClassID kBenchListenerClass = 226;
const ClassID kBenchBehaviourClass = 228;

// A component that does nothing but count the messages it gets, so the cost measured with
// listeners is that of finding and calling the handler. The counter is public because the handler
// registered in SetUpScene raises it from outside.
class BenchListener : public Qorta::Component
{
public:
    BenchListener(MemoryLabel label, int mode) : Qorta::Component(label, mode) {}
    int DynamicClassID() const override { return kBenchListenerClass; }
    int received = 0;
};

class BenchBehaviour : public Behaviour
{
public:
    // The update list is handed only m_Node, so the node must point back to its behaviour before
    // JoinUpdateLists can be called.
    BenchBehaviour(MemoryLabel label, int mode) : Behaviour(label, mode) { m_Node.behaviour = this; }
    // The node is a member and dies with the object. Unlinking it here keeps the manager's list
    // from holding a pointer into freed memory.
    ~BenchBehaviour() override { m_Node.Unlink(); }
    int DynamicClassID() const override { return kBenchBehaviourClass; }
    void FrameUpdate() override { ++updates; }
    void JoinUpdateLists() override { BehaviourManagerInstance().AddBehaviour(m_Node, 0); }
    void LeaveUpdateLists() override { BaseBehaviourManager::RemoveBehaviour(m_Node); }
    int updates = 0;

private:
    BehaviourListNode m_Node;
};

void SetUpScene()
{
    static bool ready = false;
    // Every benchmark calls this, and the library may call one benchmark several times to find its
    // iteration count, while the registration must run once.
    if (ready)
        return;
    ready = true;
    // The order matters: the registry comes before the classes, the engine's classes before the
    // bench classes that name them as bases, and all of them before InitializeAllClasses. The
    // message handler goes in between the creation and the building of its table.
    Object::InitializeRegistry();
    RegisterSceneClasses();
    RegisterBenchClass<BenchListener, Qorta::Component>(kBenchListenerClass, kClassComponent, "BenchListener");
    RegisterBenchClass<BenchBehaviour, Behaviour>(kBenchBehaviourClass, kClassBehaviour, "BenchBehaviour");
    RegisterAllClasses();
    InitializeAllClasses();
    CreateMessageHandlerTable();
    // The cast to BenchListener is unchecked. It holds because the handler is registered for the
    // listener's class ID alone.
    RegisterMessageHandler(kBenchListenerClass, kTransformChanged,
                           [](Object* r, int, MessageData&) { static_cast<BenchListener*>(r)->received++; },
                           kMessageParameterInt);
    BuildMessageHandlerTable();
    BuildComponentRequirementTable();
}

Transform* NewTransform(Transform* parent)
{
    Qorta::GameObject* object = Qorta::AsGameObject(Object::CreateByClassID(kClassGameObject, 0, kMemBaseObject, 0));
    object->ResetToDefaults();
    Transform* transform = static_cast<Transform*>(AddComponentByClassID(*object, kClassTransform, nullptr, nullptr));
    object->Activate();
    if (parent != nullptr)
        transform->SetParent(parent, 0);
    // Set after the parenting, so these are the final local values whatever SetParent does to
    // them. Rotation and uneven scale give every level a full matrix to combine, not a plain
    // offset.
    transform->SetLocalTRS(Vector3f(1, 0.5f, 0), Quaternionf::FromEulerRadians(Vector3f(0.1f, 0.2f, 0.3f)),
                           Vector3f(1.01f, 1.0f, 0.99f));
    return transform;
}

void DestroyScene(Transform* root)
{
    DestroyGameObjectHierarchy(*root->GetGameObjectPtr());
}

// Args: chain depth, change at the root (0) or at the leaf (1).
void BM_WorldMatrixAfterChange(benchmark::State& state)
{
    SetUpScene();
    std::vector<Transform*> chain{NewTransform(nullptr)};
    for (int i = 1; i < state.range(0); ++i)
        chain.push_back(NewTransform(chain.back()));
    // The leaf's matrix is read in both cases, so a change at the root of a chain of 40 lies 39
    // links above the node that is read. At depth 1 front and back are the same node, and both
    // arguments measure the same thing.
    Transform* changed = state.range(1) == 0 ? chain.front() : chain.back();
    Matrix4x4f world;
    float x = 0.0f;
    for (auto _ : state)
    {
        changed->SetLocalPosition(Vector3f(x, 0, 0));
        x += 1.0f;
        benchmark::DoNotOptimize(chain.back()->LocalToWorldMatrix(world));
        benchmark::DoNotOptimize(world);
    }
    DestroyScene(chain.front());
}
BENCHMARK(BM_WorldMatrixAfterChange)->ArgsProduct({{1, 10, 40}, {0, 1}});

// Args: listeners on every node (1) or none (0).
void BM_TransformChangedOverSubtree(benchmark::State& state)
{
    SetUpScene();
    Transform* root = NewTransform(nullptr);
    std::vector<Transform*> level{root};
    // The root counts as the first node. Full levels give 1 + 10 + 100 + 1000 = 1111 nodes, and
    // the inner limit cuts the last level to 8889, which makes exactly 10,000.
    int count = 1;
    // A wide tree of 10,000 nodes, ten children per node.
    while (count < 10000)
    {
        std::vector<Transform*> next;
        for (Transform* parent : level)
            for (int i = 0; i < 10 && count < 10000; ++i, ++count)
                next.push_back(NewTransform(parent));
        level = next;
    }
    if (state.range(0) == 1)
    {
        // The search goes by class and not by tree, so it finds every game object in the process.
        // The listeners land on this tree alone only if earlier scenes are gone. The IDs are
        // gathered before the first component is added.
        std::vector<int> objects;
        Object::FindAllDerivedObjects(kClassGameObject, &objects, 0);
        for (int id : objects)
            AddComponentByClassID(*static_cast<Qorta::GameObject*>(Object::InstanceIDToObjectNoLock(id)),
                                  kBenchListenerClass, nullptr, nullptr);
    }
    float x = 0.0f;
    for (auto _ : state)
    {
        root->SetLocalPosition(Vector3f(x, 0, 0));
        x += 1.0f;
    }
    state.SetItemsProcessed(state.iterations() * count);
    DestroyScene(root);
}
BENCHMARK(BM_TransformChangedOverSubtree)->Arg(0)->Arg(1);

void BM_UpdateWalk(benchmark::State& state)
{
    SetUpScene();
    Transform* root = NewTransform(nullptr);
    for (int i = 0; i < 10000; ++i)
    {
        BenchBehaviour* behaviour = static_cast<BenchBehaviour*>(Object::CreateByClassID(kBenchBehaviourClass, 0, kMemBaseObject, 0));
        // The enabled flag is stored and the component attached before the awake call, so that the
        // awake finds an enabled behaviour that already has its game object.
        behaviour->SetEnabledStored(true);
        root->GetGameObjectPtr()->AddComponentNoAwake(behaviour);
        behaviour->AwakeAfterLoad(0);
    }
    for (auto _ : state)
        BehaviourManagerInstance().RunAll();
    state.SetItemsProcessed(state.iterations() * 10000);
    DestroyScene(root);
}
BENCHMARK(BM_UpdateWalk);

// Args: objects (game object and transform pairs), deep chain (1) or flat (0).
// Times the integration only: the awake of every object of the read scene,
// with the repair of its stored links.
void BM_IntegrateScene(benchmark::State& state)
{
    SetUpScene();
    // The manager is one per process, while this function runs for each argument pair, so a static
    // initialiser creates it on the first run only.
    static bool managerReady = [] {
        PathNamePersistentManager::Create();
        return true;
    }();
    benchmark::DoNotOptimize(managerReady);
    const int count = (int)state.range(0);
    const bool deep = state.range(1) != 0;
    std::string folder = "/tmp/qorta-bench-scene-" + std::to_string(getpid());
    mkdir(folder.c_str(), 0700);
    SetBaseDirectory(folder);
    std::string name = "level" + std::to_string(count) + (deep ? "deep" : "flat");
    WriteBenchFile(folder + "/" + name,
                   StoredTransformScene(count, deep ? StoredSceneShape::kChain : StoredSceneShape::kOneParent));
    for (auto _ : state)
    {
        // Reading the file, filling the queues and registering the objects are kept off the clock.
        // Each pass reads the scene anew, because an awoken object cannot serve as a freshly
        // loaded one.
        state.PauseTiming();
        DynamicArray<int> instanceIDs;
        PersistentManagerInstance().LoadObjectsForIntegration(name, nullptr, instanceIDs, -1, true, nullptr);
        LoadedObjectQueues queues;
        queues.Init(kMemTempAlloc);
        PersistentManagerInstance().MovePendingToQueues(queues);
        queues.RegisterAll();
        state.ResumeTiming();

        queues.AwakeAll(kDidLoadThreaded);

        state.PauseTiming();
        queues.ClearAll();
        // Destroying a root takes its children along, though their IDs are still in the list. Each
        // ID is therefore looked up afresh, and no object pointers are kept across the loop.
        for (int instanceID : instanceIDs)
            if (Qorta::GameObject* gameObject = Qorta::AsGameObject(Object::InstanceIDToObjectNoLock(instanceID)))
            {
                Transform* transform = gameObject->FindTransformComponent();
                if (transform != nullptr && transform->GetParent() == nullptr)
                    DestroyGameObjectHierarchy(*gameObject);
            }
        state.ResumeTiming();
    }
    // The file goes first, since rmdir removes only an empty directory.
    unlink((folder + "/" + name).c_str());
    rmdir(folder.c_str());
    ClearBaseDirectory();
    state.SetItemsProcessed(state.iterations() * count);
}
// Four runs: 1000 and 10,000 objects, each flat and deep. If the cost grows in line with the size,
// the larger run takes ten times as long and the items per second stay level.
BENCHMARK(BM_IntegrateScene)->ArgsProduct({{1000, 10000}, {0, 1}})->Unit(benchmark::kMillisecond);
} // namespace
