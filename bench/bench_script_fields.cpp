// Reading the stored fields of 10,000 script components (int, float, bool,
// byte, double, Vector3, Quaternion, Color, an 8-character string and an
// int[4]) through their class's cached command lists, against 10,000 records
// of a bench-only native class with the same fields, read from the same bytes
// by the engine's ordinary transfer code. Each component is read from its own
// body, as a load reads them. The figure is the ratio of the two (target 2).
#include "bench/support/BenchManaged.h"
#include "bench/support/BenchScene.h"
#include "bench/support/BenchmarkProcess.h"
#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/core/math/Quaternionf.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/ComponentRequirements.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/transfer/BinaryReadTransfer.h"
#include "runtime/scene/transfer/BinaryWriteTransfer.h"
#include "runtime/scripting/MonoBehaviour.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/ScriptingRuntime.h"
#include "runtime/scripting/serialize/ScriptFieldSerialization.h"
#include "runtime/transfer/MathTransfer.h"
#include "runtime/transfer/MemoryCacheReader.h"
#include "runtime/transfer/MemoryCacheWriter.h"

#include <benchmark/benchmark.h>
#include <mono/metadata/object.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Compares two readers of the same stored bytes: the command lists cached for a script class and
// the templated Transfer of a native struct. StartWorld prepares everything once: it starts the
// managed runtime, writes one sample body, creates the components and repeats the body for each of
// them. It then proves that the script class writes the same bytes back. The benchmark times a
// script pass and a native pass in every iteration and reports their ratio, which means something
// only while both layouts agree.
const int kComponents = 10000;

// The native twin of the script class: the same fields, stored the same way.
struct NativeFields
{
    int i = 0;
    float f = 0;
    bool b = false;
    uint8_t by = 0;
    double d = 0;
    Vector3f v;
    Quaternionf q;
    ColorRGBAf c;
    EngineString s;
    std::vector<int> a;

    // The order of these calls and the alignment steps are the stored layout. A field moved, added
    // or left unaligned here no longer matches the script class, and StartWorld then refuses to
    // run the benchmark.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(i, "i");
        transfer.Transfer(f, "f");
        transfer.Transfer(b, "b");
        // A bool and a byte do not fill four bytes, so each is followed by padding that lets the
        // next field start on a multiple of four. The string below needs the same, because its
        // length can be any number.
        transfer.AlignTo4();
        transfer.Transfer(by, "by");
        transfer.AlignTo4();
        transfer.Transfer(d, "d");
        transfer.Transfer(v, "v");
        transfer.Transfer(q, "q");
        transfer.Transfer(c, "c");
        transfer.Transfer(s, "s");
        transfer.AlignTo4();
        transfer.Transfer(a, "a");
    }
};

struct FieldWorld
{
    std::vector<MonoBehaviour*> behaviours;
    MonoClass* klass = nullptr;
    std::vector<NativeFields> natives;
    DynamicArray<UInt8> bodies{kMemTempAlloc}; // every component's body, one after another
    // The size of one body and also the stride in bodies: the body of component n starts at n *
    // bodySize. This works because every body is a copy of the same sample.
    size_t bodySize = 0;
};

// Runs the given transfer against a fresh writer on data. Both the native record and the script
// instance are written through here, so a difference in the bytes can come only from their fields.
// The bytes are complete once Finish has run.
template<class Body>
void WriteBody(DynamicArray<UInt8>& data, Body body)
{
    MemoryCacheWriter writer(data);
    BinaryWriteTransfer transfer(0);
    transfer.GetCursor().Begin(writer);
    body(transfer);
    transfer.GetCursor().Finish();
}

FieldWorld* StartWorld()
{
    static FieldWorld world;
    static bool started = false;
    // Later calls reuse the first one's outcome. An empty behaviour list marks a setup that
    // failed, and it is answered with null again without another try.
    if (started)
        return world.behaviours.empty() ? nullptr : &world;
    started = true;

    // The component classes must be registered before AddComponentByClassID can create a
    // MonoBehaviour, and the runtime must be up before the fixture assembly is loaded.
    RegisterScriptComponentClasses();

    if (!StartBenchScriptingRuntime())
        return nullptr;
    MonoManager* manager = LoadBenchFixtureAssembly("ScriptFieldsFixture.dll");
    world.klass = manager->FindClass("ScriptFieldsFixture.dll", "FieldFixtures", "BenchFields");
    if (world.klass == nullptr)
        return nullptr;

    // One stored body, from a native record with values in every field.
    NativeFields sample;
    sample.i = 7;
    sample.f = 1.5f;
    sample.b = true;
    sample.by = 9;
    sample.d = 2.25;
    sample.v = Vector3f(1, 2, 3);
    sample.q = Quaternionf(0, 0, 0, 1);
    sample.c = ColorRGBAf{0.1f, 0.2f, 0.3f, 1};
    sample.s = "abcdefgh";
    sample.a = {1, 2, 3, 4};
    DynamicArray<UInt8> nativeBody(kMemTempAlloc);
    WriteBody(nativeBody, [&](BinaryWriteTransfer& transfer) { sample.Transfer(transfer); });
    world.bodySize = nativeBody.size();

    for (int n = 0; n < kComponents; ++n)
    {
        Qorta::GameObject* gameObject = Qorta::AsGameObject(Object::CreateByClassID(kClassGameObject, 0, kMemBaseObject, 0));
        gameObject->ResetToDefaults();
        AddComponentByClassID(*gameObject, kClassTransform, nullptr, nullptr);
        Object* added = AddComponentByClassID(*gameObject, kClassMonoBehaviour, reinterpret_cast<ScriptingClass*>(world.klass), nullptr);
        // A component that could not be made is left out here, and the count check at the end of
        // this function then sees that the list is short.
        if (MonoBehaviour* behaviour = AsMonoBehaviour(added))
            world.behaviours.push_back(behaviour);
        for (UInt8 byte : nativeBody)
            world.bodies.push_back(byte);
    }
    world.natives.resize(kComponents);

    // The script class must store exactly the native bytes.
    MonoBehaviour* first = world.behaviours.front();
    {
        DynamicArray<UInt8> once(kMemTempAlloc);
        once.assign(nativeBody.begin(), nativeBody.end());
        MemoryCacheReader reader(once);
        BinaryReadTransfer transfer(0);
        transfer.GetCursor().Begin(reader, 0, once.size());
        // The first instance is filled from the sample before it is written back. Without this
        // step the comparison would set the script's own initial values against the sample's and
        // fail even with equal layouts.
        TransferScriptFieldsRead(transfer, first->GetInstance(), world.klass, first->GetScriptCache());
        transfer.GetCursor().EndReading();
    }
    DynamicArray<UInt8> scriptBody(kMemTempAlloc);
    WriteBody(scriptBody, [&](BinaryWriteTransfer& transfer) {
        TransferScriptFieldsWrite(transfer, first->GetInstance(), world.klass, first->GetScriptCache());
    });
    // The sizes are compared first so that memcmp never reads past the shorter buffer. On a
    // mismatch the list is cleared, which makes this call and every later one answer null.
    if (scriptBody.size() != nativeBody.size() || memcmp(scriptBody.data(), nativeBody.data(), nativeBody.size()) != 0)
        world.behaviours.clear();
    return world.behaviours.size() == (size_t)kComponents ? &world : nullptr;
}

void BM_ScriptFieldsReadAgainstNativeFields(benchmark::State& state)
{
    FieldWorld* world = StartWorld();
    if (world == nullptr)
    {
        // Without a usable world the benchmark is reported as failed with this text and the timed
        // loop is never entered.
        state.SkipWithError("the managed runtime, the field fixture or matching bytes are not available");
        return;
    }
    MemoryCacheReader reader(world->bodies);
    double scriptSeconds = 0;
    double nativeSeconds = 0;
    // Both passes run in every iteration, so a slow spell of the machine tends to touch both sides
    // of the ratio. The time the library itself reports covers the two together, and the counters
    // below tell them apart.
    for (auto _ : state)
    {
        scriptSeconds += SecondsFor([&] {
            for (int n = 0; n < kComponents; ++n)
            {
                MonoBehaviour* behaviour = world->behaviours[(size_t)n];
                BinaryReadTransfer transfer(0);
                // Each component gets a new transfer limited to its own slice. For n = 3 it starts
                // at 3 * bodySize and covers bodySize bytes. The native loop below does the same,
                // so this setup cost is part of both figures.
                transfer.GetCursor().Begin(reader, (size_t)n * world->bodySize, world->bodySize);
                TransferScriptFieldsRead(transfer, behaviour->GetInstance(), world->klass, behaviour->GetScriptCache());
                transfer.GetCursor().EndReading();
            }
        });
        nativeSeconds += SecondsFor([&] {
            for (int n = 0; n < kComponents; ++n)
            {
                BinaryReadTransfer transfer(0);
                transfer.GetCursor().Begin(reader, (size_t)n * world->bodySize, world->bodySize);
                // The records are kept from pass to pass, as the script instances are, so both
                // sides read over values that an earlier pass left there.
                world->natives[(size_t)n].Transfer(transfer);
                transfer.GetCursor().EndReading();
            }
        });
    }
    const double passes = (double)state.iterations();
    // Milliseconds for one pass over all 10,000 components: 0.5 seconds summed over 100 iterations
    // gives 5 ms.
    state.counters["script_ms"] = scriptSeconds * 1e3 / passes;
    state.counters["native_ms"] = nativeSeconds * 1e3 / passes;
    // A ratio above 1 means the script fields are slower. The test avoids a division by zero when
    // no native time was gathered.
    state.counters["ratio"] = nativeSeconds > 0 ? scriptSeconds / nativeSeconds : 0;
}
BENCHMARK(BM_ScriptFieldsReadAgainstNativeFields)->Unit(benchmark::kMillisecond);
} // namespace
