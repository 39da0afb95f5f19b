// The collision cache against sparsehash's dense_hash_map on the same keys:
// 10,000 particles over 1,000 cells each look up their cell and direction
// and store a result on a miss, key computation included.
#include "runtime/core/collision/CollisionCache.h"

#include <benchmark/benchmark.h>
#include <sparsehash/dense_hash_map>

#include <random>
#include <vector>

namespace
{
const int kParticles = 10000;
const int kCellsPerAxis = 10; // 1,000 cells
const float kCellSize = 1.0f;

struct Particle
{
    Vector3f position;
    Vector3f direction;
};

const std::vector<Particle>& Particles()
{
    static const std::vector<Particle> particles = [] {
        std::mt19937 random(11);
        std::uniform_real_distribution<float> along(0.0f, kCellsPerAxis * kCellSize);
        std::uniform_real_distribution<float> up(0.0f, kCellsPerAxis * kCellSize * 4.0f);
        std::uniform_int_distribution<int> axis(0, 5);
        std::vector<Particle> list(kParticles);
        for (Particle& p : list)
        {
            p.position = Vector3f(along(random), up(random), along(random));
            const int a = axis(random);
            const float sign = (a & 1) ? -1.0f : 1.0f;
            p.direction = Vector3f(a / 2 == 0 ? sign : 0.1f, a / 2 == 1 ? sign : 0.1f, a / 2 == 2 ? sign : 0.1f);
        }
        return list;
    }();
    return particles;
}

struct Hit
{
    Vector4f value;
    int a;
    int b;
};

// One frame of particles: a miss stores the result, a hit reads it.
template<class Table>
int RunParticles(Table& table, const std::vector<Particle>& particles)
{
    int hits = 0;
    for (const Particle& p : particles)
    {
        Vector4f value;
        int a, b;
        if (table.Find(p.position, p.direction, value, a, b, kCellSize))
            hits += a;
        else
            table.Store(p.position, p.direction, Vector4f{1.0f, 2.0f, 3.0f, 4.0f}, 1, 2, kCellSize);
    }
    return hits;
}

// The same operations over sparsehash's table, keyed identically.
class DenseTable
{
public:
    DenseTable() { m_Map.set_empty_key(~0ull); }
    // Keeps the buckets, as CollisionCache::Clear does.
    void Clear() { m_Map.clear_no_resize(); }
    bool Find(const Vector3f& position, const Vector3f& direction, Vector4f& value, int& a, int& b, float cellSize) const
    {
        uint64_t key;
        if (!CollisionCache::ComputeKey(position, direction, cellSize, key))
            return false;
        auto found = m_Map.find(key);
        if (found == m_Map.end())
            return false;
        value = found->second.value;
        a = found->second.a;
        b = found->second.b;
        return true;
    }
    bool Store(const Vector3f& position, const Vector3f& direction, const Vector4f& value, int a, int b, float cellSize)
    {
        uint64_t key;
        if (!CollisionCache::ComputeKey(position, direction, cellSize, key))
            return false;
        m_Map[key] = Hit{value, a, b};
        return true;
    }

private:
    google::dense_hash_map<uint64_t, Hit> m_Map;
};

// A new table each frame: growth from 32 buckets included.
template<class Table>
void BM_FreshTable(benchmark::State& state)
{
    const std::vector<Particle>& particles = Particles();
    for (auto _ : state)
    {
        Table table;
        benchmark::DoNotOptimize(RunParticles(table, particles));
    }
    state.SetItemsProcessed((int64_t)state.iterations() * kParticles);
}

// One table emptied each frame: the bucket block of the last frame is reused.
template<class Table>
void BM_ClearedTable(benchmark::State& state)
{
    const std::vector<Particle>& particles = Particles();
    Table table;
    RunParticles(table, particles);
    for (auto _ : state)
    {
        table.Clear();
        benchmark::DoNotOptimize(RunParticles(table, particles));
    }
    state.SetItemsProcessed((int64_t)state.iterations() * kParticles);
}

// One table over many frames: lookups that hit.
template<class Table>
void BM_WarmTable(benchmark::State& state)
{
    const std::vector<Particle>& particles = Particles();
    Table table;
    RunParticles(table, particles);
    for (auto _ : state)
        benchmark::DoNotOptimize(RunParticles(table, particles));
    state.SetItemsProcessed((int64_t)state.iterations() * kParticles);
}
} // namespace

BENCHMARK_TEMPLATE(BM_FreshTable, CollisionCache);
BENCHMARK_TEMPLATE(BM_FreshTable, DenseTable);
BENCHMARK_TEMPLATE(BM_ClearedTable, CollisionCache);
BENCHMARK_TEMPLATE(BM_ClearedTable, DenseTable);
BENCHMARK_TEMPLATE(BM_WarmTable, CollisionCache);
BENCHMARK_TEMPLATE(BM_WarmTable, DenseTable);
