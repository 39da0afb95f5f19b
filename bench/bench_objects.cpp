// Object model throughput: creating, looking up and destroying objects by
// class ID, and delivering one message to many component lists.
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/threads/ThreadID.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/EditorExtension.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/object/TaggedReference.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace
{
// Class IDs no engine class uses: one object class and five component classes.
const ClassID kBenchObjectClass = 176;
const ClassID kFirstBenchComponentClass = 177;
// Sizes the ID lists in SetUpRegistry and BM_SendMessageToComponents, which must hold the same IDs
// in the same order; raising it alone would leave zero class IDs at their ends.
const int kComponentsPerObject = 5;

// One C++ type plays all six registered classes; only m_ClassID tells an object class from a
// component class.
class BenchObject : public EditorExtension
{
public:
    BenchObject(MemoryLabel label, int mode) : EditorExtension(label, mode) {}
    int DynamicClassID() const override { return m_ClassID; }
    ClassID m_ClassID = kBenchObjectClass;
    int m_Received = 0;
};

// The producer receives just a label and a mode, so the class ID is baked in as a template
// argument, giving each registered class its own function.
template<int ID>
Object* ProduceBenchObject(MemoryLabel label, int mode)
{
    BenchObject* object = static_cast<BenchObject*>(ProduceObject<BenchObject>(label, mode));
    // Until this assignment the object reports kBenchObjectClass, the member's default, whatever
    // ID it was created under.
    object->m_ClassID = ID;
    return object;
}

template<int ID>
void RegisterBenchClass()
{
    RegisterClassWithBase(ID, kClassEditorExtension, EditorExtension::RegisterClass, ID == kBenchObjectClass ? "BenchObject" : "BenchComponent",
                          sizeof(BenchObject), ProduceBenchObject<ID>, false);
}

// The unchecked cast holds because SetUpRegistry registers this handler for bench component
// classes only, and their producers make BenchObjects.
void CountMessage(Object* receiver, int, MessageData&) { static_cast<BenchObject*>(receiver)->m_Received++; }

// Supplies the size, ClassIDAt and ResolveAt members for SendMessageToComponentList. Class IDs sit
// beside the references, so reading one needs no Resolve.
struct ComponentList
{
    ClassID classes[kComponentsPerObject];
    TaggedReference components[kComponentsPerObject];
    size_t size() const { return kComponentsPerObject; }
    ClassID ClassIDAt(int i) const { return classes[i]; }
    Object* ResolveAt(int i) { return components[i].Resolve(); }
};

// Tears down the handler table, classes and object registry before rebuilding them, so each
// benchmark run starts with only the bench classes' callbacks added here and its own handlers.
// receivingClasses must be 0 to 5, as it indexes componentClasses.
void SetUpRegistry(int receivingClasses)
{
    DestroyMessageHandlerTable();
    CleanupAllClasses();
    Object::CleanupRegistry();
    Object::InitializeRegistry();
    RegisterClassCallbacks(kBenchObjectClass, RegisterBenchClass<kBenchObjectClass>, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(177, RegisterBenchClass<177>, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(178, RegisterBenchClass<178>, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(179, RegisterBenchClass<179>, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(187, RegisterBenchClass<187>, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(188, RegisterBenchClass<188>, nullptr, nullptr, nullptr);
    RegisterAllClasses();
    CreateMessageHandlerTable();
    const ClassID componentClasses[kComponentsPerObject] = {177, 178, 179, 187, 188};
    // Takes classes from the front of the list: 1 gives a handler to 177 alone, 5 to all five, 0
    // to none.
    for (int i = 0; i < receivingClasses; ++i)
        RegisterMessageHandler(componentClasses[i], kLayersChanged, CountMessage, 0);
    BuildMessageHandlerTable();
}

void BM_CreateLookUpDestroy(benchmark::State& state)
{
    SetUpRegistry(0);
    const int count = (int)state.range(0);
    std::vector<int> ids((size_t)count);
    for (auto _ : state)
    {
        // Separate loops keep all count objects alive together, so lookups and destroys run
        // against a full registry rather than one object at a time.
        for (int i = 0; i < count; ++i)
            ids[i] = Object::CreateByClassID(kBenchObjectClass, 0, kMemBaseObject, kCreateObjectDefault)->GetInstanceID();
        for (int i = 0; i < count; ++i)
            benchmark::DoNotOptimize(Object::InstanceIDToObjectNoLock(ids[i]));
        for (int i = 0; i < count; ++i)
            Object::DestroyByInstanceID(ids[i]);
    }
    // One item is a create, a lookup and a destroy of the same object.
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CreateLookUpDestroy)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SendMessageToComponents(benchmark::State& state)
{
    SetUpRegistry((int)state.range(1));
    const int objectCount = (int)state.range(0);
    const ClassID componentClasses[kComponentsPerObject] = {177, 178, 179, 187, 188};
    std::vector<ComponentList> lists((size_t)objectCount);
    for (ComponentList& list : lists)
    {
        // Built before the timed loop: 10,000 lists make 50,000 components, with classes[c]
        // matching the class of components[c].
        for (int c = 0; c < kComponentsPerObject; ++c)
        {
            list.classes[c] = componentClasses[c];
            list.components[c] = TaggedReference(Object::CreateByClassID(componentClasses[c], 0, kMemBaseObject, 0));
        }
    }
    MessageData data;
    for (auto _ : state)
        for (ComponentList& list : lists)
            SendMessageToComponentList(list, kLayersChanged, data);
    // An item is one message sent to one list, not one component reached, so both argument sets
    // count 10,000 per iteration.
    state.SetItemsProcessed(state.iterations() * objectCount);
    for (ComponentList& list : lists)
        for (TaggedReference& component : list.components)
            DestroyObjectNoChecks(component.Resolve());
}
// 10,000 objects of five components: one receiving class (few) or all five (many).
BENCHMARK(BM_SendMessageToComponents)->Args({10000, 1})->Args({10000, 5})->Unit(benchmark::kMicrosecond);
} // namespace
