// The integer-key map against the standard library's hash map, with keys as
// instance IDs come (consecutive even numbers): lookups at a small and a large
// live count, and a long run of insert/erase pairs at a steady live count,
// whose cost per operation must not drift as deleted buckets come and go.
#include "runtime/scene/object/IntKeyHashMap.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <type_traits>
#include <random>
#include <unordered_map>
#include <vector>

namespace
{
const int32_t kEmptyKey = 0;
const int32_t kDeletedKey = -1;
const int kLookupBatch = 4096;

int32_t InstanceID(int index) { return 2 * (index + 1); }

template<class Map>
void Prepare(Map& map)
{
    if constexpr (!std::is_same_v<Map, std::unordered_map<int32_t, intptr_t>>)
    {
        map.set_empty_key(kEmptyKey);
        map.set_deleted_key(kDeletedKey);
    }
}

// Keys looked up in a shuffled order, so the standard map's node chasing
// is not flattered by allocation order.
std::vector<int32_t> ShuffledKeys(int live)
{
    std::vector<int32_t> keys((size_t)kLookupBatch);
    std::mt19937 random(7);
    for (int32_t& key : keys)
        key = InstanceID((int)(random() % (unsigned)live));
    return keys;
}

template<class Map>
void BM_Lookup(benchmark::State& state)
{
    const int live = (int)state.range(0);
    Map map;
    Prepare(map);
    for (int i = 0; i < live; ++i)
        map.insert({InstanceID(i), i});
    const std::vector<int32_t> keys = ShuffledKeys(live);
    for (auto _ : state)
    {
        intptr_t sum = 0;
        for (int32_t key : keys)
            sum += map.find(key)->second;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLookupBatch);
}

// Each lookup's key comes from the value found before it, as when code
// follows a chain of references by ID: the latency of one lookup, which the
// standard map's node chasing lengthens.
template<class Map>
void BM_DependentLookup(benchmark::State& state)
{
    const int live = (int)state.range(0);
    Map map;
    Prepare(map);
    // Each value holds the index of the next key of a random cycle over every key.
    std::vector<int> order((size_t)live);
    for (int i = 0; i < live; ++i)
        order[(size_t)i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(11));
    for (int i = 0; i < live; ++i)
        map.insert({InstanceID(order[(size_t)i]), order[(size_t)((i + 1) % live)]});
    int index = order[0];
    for (auto _ : state)
    {
        for (int i = 0; i < kLookupBatch; ++i)
            index = (int)map.find(InstanceID(index))->second;
        benchmark::DoNotOptimize(index);
    }
    state.SetItemsProcessed(state.iterations() * kLookupBatch);
}

// Pairs of (insert the next ID, erase the oldest live one) at 10,000 live:
// the IDs only grow, as instance IDs do.
template<class Map>
void BM_InsertErasePairs(benchmark::State& state)
{
    const int live = 10000;
    const int64_t pairs = state.range(0);
    for (auto _ : state)
    {
        state.PauseTiming();
        Map map;
        Prepare(map);
        for (int i = 0; i < live; ++i)
            map.insert({InstanceID(i), i});
        state.ResumeTiming();
        for (int64_t pair = 0; pair < pairs; ++pair)
        {
            map.insert({InstanceID((int)(live + pair)), 0});
            map.erase(InstanceID((int)pair));
        }
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * pairs * 2);
}

typedef IntKeyHashMap<intptr_t> EngineMap;
typedef std::unordered_map<int32_t, intptr_t> StandardMap;
} // namespace

BENCHMARK_TEMPLATE(BM_Lookup, EngineMap)->Arg(1000)->Arg(1000000);
BENCHMARK_TEMPLATE(BM_Lookup, StandardMap)->Arg(1000)->Arg(1000000);
BENCHMARK_TEMPLATE(BM_DependentLookup, EngineMap)->Arg(1000)->Arg(1000000);
BENCHMARK_TEMPLATE(BM_DependentLookup, StandardMap)->Arg(1000)->Arg(1000000);
BENCHMARK_TEMPLATE(BM_InsertErasePairs, EngineMap)->Arg(1000000)->Arg(10000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_InsertErasePairs, StandardMap)->Arg(1000000)->Arg(10000000)->Iterations(1)->Unit(benchmark::kMillisecond);
