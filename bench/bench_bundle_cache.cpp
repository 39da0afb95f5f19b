// The bundle cache's account of its entries: the start-up scan of a cache
// folder of 1000 and of 8000 entries, and registering as many entries (the
// scan's step without the disk). Both should grow with the entry count, not
// its square: the aim is at most 12 times the 1000-entry time for 8 times the
// entries (the time order is a balanced tree).
#include "bench/support/BenchmarkProcess.h"
#include "platform/ios/DeviceContainer.h"
#include "runtime/core/files/DirectoryUtility.h"
#include "runtime/serialize/BundleCache.h"
#include "runtime/serialize/SharedBundleCache.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace
{
// A device root of its own under /tmp, removed after the run.
std::string gRoot;

const std::string& BenchRoot()
{
    if (gRoot.empty())
    {
        char pattern[] = "/tmp/qorta-bench-cache-XXXXXX";
        gRoot = mkdtemp(pattern) != nullptr ? pattern : "";
        DeviceContainer::SetRoot(gRoot);
    }
    return gRoot;
}

std::string EntryName(int number)
{
    char name[41];
    snprintf(name, sizeof(name), "%040x", number);
    return name;
}

// A cache folder named after the count, holding that many entries of one
// small file each, with valid records of distinct times.
std::string CacheWithEntries(int count)
{
    BenchRoot();
    std::string name = "Bench" + std::to_string(count);
    std::string folder = BundleCache::PathInRoot(name, true).c_str();
    if (IsExistingFile(folder + "/made"))
        return name;
    int now = int(time(nullptr));
    for (int i = 0; i < count; ++i)
    {
        std::string entry = folder + "/" + EntryName(i);
        CreateDirectoryRecursive(entry);
        FILE* file = fopen((entry + "/CAB-data").c_str(), "wb");
        fputs("data", file);
        fclose(file);
        BundleCache::WriteInfoFile(entry, {"CAB-data"}, now - count + i);
    }
    fclose(fopen((folder + "/made").c_str(), "wb"));
    return name;
}

void BM_BundleCacheScan(benchmark::State& state)
{
    const int count = int(state.range(0));
    std::string name = CacheWithEntries(count);
    for (auto _ : state)
    {
        BundleCache cache;
        cache.SetMaximumSpace(kUnlimitedBundleCacheSpace);
        cache.Load(name, true);
        cache.WaitForScan();
        if (cache.EntriesSnapshot().size() != size_t(count))
            state.SkipWithError("the scan missed entries");
    }
    state.SetItemsProcessed(state.iterations() * count);
}
// The scan runs on its own thread: wall time.
BENCHMARK(BM_BundleCacheScan)->Arg(1000)->Arg(8000)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_BundleCacheRegisterEntries(benchmark::State& state)
{
    const int count = int(state.range(0));
    BenchRoot();
    std::vector<std::string> folders;
    for (int i = 0; i < count; ++i)
        folders.push_back(BundleCache::PathInRoot("Missing/" + EntryName(i), false).c_str());
    for (auto _ : state)
    {
        BundleCache cache;
        cache.Load("Missing", false);
        for (const std::string& folder : folders)
            cache.AddEntry(folder, 100);
        benchmark::DoNotOptimize(cache.BytesUsed());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_BundleCacheRegisterEntries)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarkProcess(argc, argv, [] {
        if (!gRoot.empty())
            DeleteTreeAtPath(gRoot);
    });
}
