// Serialized-file reading: a file of 100,000 small assets loaded object by
// object (objects per second) against only reading its bytes through the
// same block reader; and writing 100,000 distinct small objects with the
// fixture writer, to be set against loading them.
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/threads/ThreadID.h"
#include "runtime/core/utility/StartupShutdownHooks.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/NamedObject.h"
#include "runtime/scene/transfer/PPtr.h"
#include "runtime/serialize/SerializedFile.h"
#include "runtime/transfer/FileCacherRead.h"
#include "runtime/transfer/MathTransfer.h"
#include "tools/writers/SerializedFileWriter.h"

#include "bench/support/BenchmarkProcess.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Measures a serialized file from three sides: reading its raw blocks, loading its objects and
// building such a file in memory. BenchFilePath registers the asset class and writes the file on
// its first call, so each benchmark goes through it before it touches an object or the file. The
// two reading benchmarks use the same path and block settings and count the same number of items,
// which lets their rates be compared directly. The custom main removes the file at the end.
const ClassID kBenchAssetClass = 176;
const int kObjectCount = 100000;
// Used by the raw read and by the object load alike. Different values would make the two differ in
// file access as well as in object work.
const size_t kFileBlockSize = 7168;
const size_t kFileCachedBlocks = 2;

class BenchAsset : public NamedObject
{
public:
    BenchAsset(MemoryLabel label, int mode) : NamedObject(label, mode) {}
    int DynamicClassID() const override { return kBenchAssetClass; }
    QORTA_DECLARE_OBJECT_SERIALIZE(BenchAsset)

    int32_t m_Value = 0;
    Vector3f m_Position;
};

template<class TransferFunction>
void BenchAsset::Transfer(TransferFunction& transfer)
{
    // The base fields go first. Writing and reading both run through this one function, so the
    // order here is the stored order.
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Value, "m_Value");
    transfer.Transfer(m_Position, "m_Position");
}
QORTA_IMPLEMENT_OBJECT_SERIALIZE(BenchAsset)

// Writes the file once per run; every benchmark reads the same one.
const std::string& BenchFilePath()
{
    // The initialiser runs on the first call only and also sets up the registry. Code that creates
    // a BenchAsset must therefore have called this function before.
    static const std::string path = [] {
        Object::InitializeRegistry();
        RegisterClassWithBase(kBenchAssetClass, kClassNamedObject, NamedObject::RegisterClass, "BenchAsset",
                              sizeof(BenchAsset), ProduceObject<BenchAsset>, false);
        BenchAsset* asset = static_cast<BenchAsset*>(Object::CreateByClassID(kBenchAssetClass, 0, kMemBaseObject, 0));
        asset->SetObjectName("asset");
        asset->m_Value = 7;
        asset->m_Position = Vector3f(1, 2, 3);
        SerializedFileWriter writer;
        // The same asset is added under every file ID from 1 to 100,000, so the file holds that
        // many objects with equal content. It is destroyed only after Build, because the writer
        // was given a reference to it.
        for (int i = 1; i <= kObjectCount; ++i)
            writer.AddObject(i, *asset);
        std::string bytes = writer.Build();
        DestroyObjectNoChecks(asset);

        std::string file = "/tmp/qorta-bench-serialize-" + std::to_string(getpid());
        FILE* output = fopen(file.c_str(), "wb");
        if (output != nullptr)
        {
            fwrite(bytes.data(), 1, bytes.size(), output);
            fclose(output);
        }
        return file;
    }();
    return path;
}

void BM_ReadFileBytes(benchmark::State& state)
{
    const std::string& path = BenchFilePath();
    size_t bytes = 0;
    for (auto _ : state)
    {
        // The reader is opened anew in every pass, so opening the file is part of this figure, as
        // it is in BM_LoadObjects.
        FileCacherRead reader(path, kFileBlockSize, kFileCachedBlocks);
        uint32_t sum = 0;
        // The condition also takes in a last block that is only partly filled. A file of 10,000
        // bytes gives the blocks at 0 and 7168 and stops at 14336. An empty file gives none.
        for (size_t index = 0; index * kFileBlockSize < reader.Length(); ++index)
        {
            const uint8_t* begin = nullptr;
            const uint8_t* end = nullptr;
            reader.AcquireBlock(index, &begin, &end);
            // Touches one byte of each block and feeds a sum that is kept alive below, so the loop
            // has a result. The test guards a block with no bytes.
            sum += end > begin ? begin[0] : 0;
            reader.ReleaseBlock(index);
        }
        benchmark::DoNotOptimize(sum);
        bytes = reader.Length();
    }
    // Counts the file's objects although none are created here, so that the items per second stand
    // beside those of BM_LoadObjects.
    state.SetItemsProcessed(state.iterations() * kObjectCount);
    state.SetBytesProcessed(state.iterations() * (int64_t)bytes);
}
BENCHMARK(BM_ReadFileBytes)->Unit(benchmark::kMillisecond);

// Opens the file and reads every object (made and entered in the object map).
void BM_LoadObjects(benchmark::State& state)
{
    const std::string& path = BenchFilePath();
    std::vector<Object*> objects(kObjectCount);
    for (auto _ : state)
    {
        AssetFileStream stream;
        if (!stream.OpenFile(path, nullptr, kFileBlockSize, kFileCachedBlocks, 0, 0))
        {
            state.SkipWithError("the file did not open");
            // The library requires the loop to be left at once after SkipWithError.
            break;
        }
        for (int i = 0; i < kObjectCount; ++i)
        {
            // Clears the pointer left by the previous pass, whose object has been destroyed,
            // before the read fills it.
            objects[i] = nullptr;
            // File ID i + 1 is read into instance ID 2 * (i + 1): the first object goes from 1 to
            // 2, the last from 100,000 to 200,000.
            stream.ReadObject(i + 1, 2 * (i + 1), kCreateObjectDefault, true, &objects[i]);
        }
        // Destroying the objects is not timed, but it has to happen in each pass, since the next
        // one creates objects under the same instance IDs.
        state.PauseTiming();
        for (Object*& object : objects)
            DestroyObjectNoChecks(object);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(BM_LoadObjects)->Unit(benchmark::kMillisecond);

// Every object is its own and every one refers to the next, so the writer's
// reference table holds all of them while the bodies are written.
class BenchLinkedAsset : public BenchAsset
{
public:
    BenchLinkedAsset(MemoryLabel label, int mode) : BenchAsset(label, mode) {}
    int DynamicClassID() const override { return kBenchLinkedAssetClass; }
    QORTA_DECLARE_OBJECT_SERIALIZE(BenchLinkedAsset)
    static const ClassID kBenchLinkedAssetClass = 177;

    PPtr<Object> m_Next;
};

template<class TransferFunction>
void BenchLinkedAsset::Transfer(TransferFunction& transfer)
{
    BenchAsset::Transfer(transfer);
    transfer.Transfer(m_Next, "m_Next");
}
QORTA_IMPLEMENT_OBJECT_SERIALIZE(BenchLinkedAsset)

void BM_WriteObjects(benchmark::State& state)
{
    static bool registered = [] {
        BenchFilePath(); // the registry is set up there
        // BenchAsset is named as the base by its class ID, so it has to be registered already,
        // which the call above has done.
        RegisterClassWithBase(BenchLinkedAsset::kBenchLinkedAssetClass, kBenchAssetClass, nullptr, "BenchLinkedAsset",
                              sizeof(BenchLinkedAsset), ProduceObject<BenchLinkedAsset>, false);
        return true;
    }();
    benchmark::DoNotOptimize(registered);
    std::vector<BenchLinkedAsset*> objects(kObjectCount);
    // Runs from the back so that the object referred to already exists and has an instance ID.
    // Index 99,999 is made first and keeps an empty reference, then 99,998 refers to it, and so on
    // down to 0.
    for (int i = kObjectCount - 1; i >= 0; --i)
    {
        objects[i] = static_cast<BenchLinkedAsset*>(
            Object::CreateByClassID(BenchLinkedAsset::kBenchLinkedAssetClass, 0, kMemBaseObject, 0));
        objects[i]->SetObjectName("asset");
        objects[i]->m_Value = i;
        if (i + 1 < kObjectCount)
            objects[i]->m_Next = PPtr<Object>(objects[i + 1]->GetInstanceID());
    }
    size_t bytes = 0;
    for (auto _ : state)
    {
        SerializedFileWriter writer;
        for (int i = 0; i < kObjectCount; ++i)
            writer.AddObject(i + 1, *objects[i]);
        // Only the size of the result is kept. Nothing goes to disk, so the figure is the cost of
        // collecting the objects and building the bytes in memory.
        bytes = writer.Build().size();
    }
    // The objects serve every pass and are destroyed only after the last one, outside the timed
    // loop.
    for (BenchLinkedAsset* object : objects)
        DestroyObjectNoChecks(object);
    state.SetItemsProcessed(state.iterations() * kObjectCount);
    state.SetBytesProcessed(state.iterations() * (int64_t)bytes);
}
BENCHMARK(BM_WriteObjects)->Unit(benchmark::kMillisecond);
} // namespace

// The fixture file goes once the benchmarks are done.
static void RemoveFixtureFile()
{
    unlink(BenchFilePath().c_str());
}

// This benchmark has its own main because the clean-up must be handed to the runner as a callback.
int main(int argc, char** argv)
{
    return RunBenchmarkProcess(argc, argv, RemoveFixtureFile);
}
