// Cloning throughput: game object hierarchies of 10, 100 and 1,000 objects,
// each with a transform and a component whose references point inside the
// hierarchy (remapped) and outside it (kept).
#include "runtime/core/threads/ThreadID.h"
#include "runtime/core/utility/StartupShutdownHooks.h"
#include "runtime/scene/clone/CloneObject.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/ComponentRequirements.h"
#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/transfer/TransferPasses.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace
{
// Builds a tree of game objects, then repeatedly clones it from its root and destroys the copy,
// timing the clone alone. SetUpClasses must run before any object is created, because NewNode
// makes its objects and components by class ID. NewNode wires each BenchLink as the tree grows, so
// a parent has to exist before its children. One extra node, outside the tree, serves as the
// target of the references that leave it.
const ClassID kBenchLinkClass = 226;

class BenchLink : public Qorta::Component
{
public:
    BenchLink(MemoryLabel label, int mode) : Qorta::Component(label, mode) {}
    int DynamicClassID() const override { return kBenchLinkClass; }

    QORTA_DECLARE_OBJECT_SERIALIZE(BenchLink)

    PPtr<Object> m_Root;
    PPtr<Object> m_Parent;
    PPtr<Object> m_Outside;
    float m_Weight = 1.0f;
};

// One template body serves whichever transfer function is passed in, so a new field must be listed
// here to be visited at all. The base class goes first, then the fields in declaration order.
template<class TransferFunction>
void BenchLink::Transfer(TransferFunction& transfer)
{
    Qorta::Component::Transfer(transfer);
    transfer.Transfer(m_Root, "m_Root");
    transfer.Transfer(m_Parent, "m_Parent");
    transfer.Transfer(m_Outside, "m_Outside");
    transfer.Transfer(m_Weight, "m_Weight");
}
QORTA_IMPLEMENT_OBJECT_SERIALIZE(BenchLink)

void SetUpClasses()
{
    static bool ready = false;
    // The benchmark library calls the benchmark function several times, for each argument and
    // while settling on an iteration count, yet the classes may be registered just once per
    // process.
    if (ready)
        return;
    ready = true;
    Object::InitializeRegistry();
    RegisterClass_GameObject();
    RegisterClass_Component();
    RegisterClass_Transform();
    RegisterClassCallbacks(kBenchLinkClass, [] {
        RegisterClassWithBase(kBenchLinkClass, kClassComponent, Qorta::Component::RegisterClass, "BenchLink",
                              sizeof(BenchLink), ProduceObject<BenchLink>, false);
    }, nullptr, nullptr, nullptr);
    RegisterAllClasses();
    InitializeAllClasses();
    CreateMessageHandlerTable();
    BuildMessageHandlerTable();
    BuildComponentRequirementTable();
}

Transform* NewNode(Transform* parent, Object* outside)
{
    Qorta::GameObject* object = Qorta::AsGameObject(Object::CreateByClassID(kClassGameObject, 0, kMemBaseObject, 0));
    object->ResetToDefaults();
    Transform* transform = static_cast<Transform*>(AddComponentByClassID(*object, kClassTransform, nullptr, nullptr));
    BenchLink* link = static_cast<BenchLink*>(AddComponentByClassID(*object, kBenchLinkClass, nullptr, nullptr));
    if (parent != nullptr)
        transform->SetParent(parent, 0);
    // A node without a parent is its own root, so m_Root is set on every node while m_Parent stays
    // null at the top.
    link->m_Root = PPtr<Object>(parent != nullptr ? parent->FindRoot() : transform);
    link->m_Parent = PPtr<Object>(parent);
    link->m_Outside = PPtr<Object>(outside);
    return transform;
}

// Arg: objects in the hierarchy, four children to a node.
void BM_CloneHierarchy(benchmark::State& state)
{
    SetUpClasses();
    Transform* outside = NewNode(nullptr, nullptr);
    std::vector<Transform*> nodes{NewNode(nullptr, outside)};
    // Node i hangs under node (i - 1) / 4: nodes 1 to 4 under node 0, 5 to 8 under node 1, and
    // node 9 under node 2. The parent's index is lower than i, so it is already in the vector.
    for (int i = 1; i < state.range(0); ++i)
        nodes.push_back(NewNode(nodes[(size_t)(i - 1) / 4], outside));
    Qorta::GameObject* root = nodes.front()->GetGameObjectPtr();
    for (auto _ : state)
    {
        Qorta::GameObject* clone = Qorta::AsGameObject(CloneObject(root));
        state.PauseTiming();
        // Destroying each copy untimed keeps clones from piling up over the iterations.
        DestroyGameObjectHierarchy(*clone);
        state.ResumeTiming();
    }
    // Counts objects rather than clones, so the rates for the three sizes can be compared.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    DestroyGameObjectHierarchy(*root);
    // This node was never parented under root, so destroying root's hierarchy does not reach it.
    DestroyGameObjectHierarchy(*outside->GetGameObjectPtr());
}
BENCHMARK(BM_CloneHierarchy)->Arg(10)->Arg(100)->Arg(1000);
} // namespace
