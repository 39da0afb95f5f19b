// The state packer against a hand-written loop: 200 Transform states
// (position and rotation, half of them moving) packed with deltas and unpacked
// again each pass. The plain loop does the same change tests and bit writes
// and reads on the kit's bit stream and builds the same records (checked
// before timing: same stream, records and received values).
#include "bench/support/RuntimeAgainstPlain.h"
#include "platform/net/BitStream.h"
#include "runtime/network/BitstreamPacker.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
const int kObjects = 200;
const float kMaxDelta = 0.001f;

struct TransformState
{
    Vector3f position;
    Quaternionf rotation;
};

struct Side
{
    std::vector<TransformState> objects = std::vector<TransformState>(kObjects);
    std::vector<std::vector<uint8_t>> writerPrev = std::vector<std::vector<uint8_t>>(kObjects);
    std::vector<std::vector<uint8_t>> writerNew = std::vector<std::vector<uint8_t>>(kObjects);
    std::vector<std::vector<uint8_t>> readerPrev = std::vector<std::vector<uint8_t>>(kObjects);
    std::vector<std::vector<uint8_t>> readerNew = std::vector<std::vector<uint8_t>>(kObjects);
    std::vector<TransformState> received = std::vector<TransformState>(kObjects);
    qnet::BitStream out;
    qnet::BitStream in;
    int frame = 0;

    Side()
    {
        for (int i = 0; i < kObjects; ++i)
            objects[i].position = Vector3f(float(i), 0, 0);
    }
    void Move()
    {
        ++frame;
        for (int i = 0; i < kObjects; i += 2)
            objects[i].position.x += 0.01f;
    }
    void SwapRecords()
    {
        writerPrev.swap(writerNew);
        readerPrev.swap(readerNew);
    }
};

void EnginePass(Side& side)
{
    side.Move();
    side.out.Reset();
    for (int i = 0; i < kObjects; ++i)
    {
        BitstreamPacker packer(side.out, &side.writerNew[i], side.writerPrev[i].data(),
                               uint32_t(side.writerPrev[i].size()), false);
        packer.Serialize(side.objects[i].position, kMaxDelta);
        packer.Serialize(side.objects[i].rotation, kMaxDelta);
    }
    side.in.SetData(side.out.GetData(), side.out.GetNumberOfBytesUsed());
    for (int i = 0; i < kObjects; ++i)
    {
        BitstreamPacker packer(side.in, &side.readerNew[i], side.readerPrev[i].data(),
                               uint32_t(side.readerPrev[i].size()), true);
        packer.Serialize(side.received[i].position, kMaxDelta);
        packer.Serialize(side.received[i].rotation, kMaxDelta);
    }
    side.SwapRecords();
    benchmark::DoNotOptimize(side.received.data());
}

// The previous record's seven floats (zero past its end).
inline void Previous(const std::vector<uint8_t>& record, float (&values)[7])
{
    for (uint32_t i = 0, at = 0; i < 7; ++i, at += 4)
    {
        values[i] = 0;
        if (at + 4 <= record.size())
            memcpy(&values[i], record.data() + at, 4);
    }
}

inline void Record(std::vector<uint8_t>& record, const float (&values)[7])
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(values);
    record.assign(bytes, bytes + sizeof(values));
}

// By hand, one object at a time: its previous floats into locals, a change
// bit and the changed values into the stream, its new record in one step.
void PlainPass(Side& side)
{
    side.Move();
    side.out.Reset();
    for (int i = 0; i < kObjects; ++i)
    {
        const TransformState& s = side.objects[i];
        const float values[7] = {s.position.x, s.position.y, s.position.z, s.rotation.x, s.rotation.y, s.rotation.z,
                                 s.rotation.w};
        float previous[7];
        Previous(side.writerPrev[i], previous);
        float next[7];
        for (int k = 0; k < 7; ++k)
        {
            if (std::fabs(values[k] - previous[k]) < kMaxDelta)
            {
                side.out.Write0();
                next[k] = previous[k];
            }
            else
            {
                side.out.Write1();
                side.out.Write(values[k]);
                next[k] = values[k];
            }
        }
        Record(side.writerNew[i], next);
    }
    side.in.SetData(side.out.GetData(), side.out.GetNumberOfBytesUsed());
    for (int i = 0; i < kObjects; ++i)
    {
        float values[7];
        Previous(side.readerPrev[i], values);
        for (float& value : values)
        {
            bool changed = false;
            if (side.in.ReadBit(changed) && changed)
                side.in.Read(value);
        }
        TransformState& r = side.received[i];
        r.position = Vector3f(values[0], values[1], values[2]);
        r.rotation = Quaternionf(values[3], values[4], values[5], values[6]);
        Record(side.readerNew[i], values);
    }
    side.SwapRecords();
    benchmark::DoNotOptimize(side.received.data());
}

// Both passes must leave the same stream, records and received states.
bool SameWork()
{
    Side engine, plain;
    for (int pass = 0; pass < 3; ++pass)
    {
        EnginePass(engine);
        PlainPass(plain);
        if (engine.out.GetNumberOfBitsUsed() != plain.out.GetNumberOfBitsUsed() ||
            memcmp(engine.out.GetData(), plain.out.GetData(), engine.out.GetNumberOfBytesUsed()) != 0 ||
            engine.writerPrev != plain.writerPrev || engine.readerPrev != plain.readerPrev)
            return false;
        for (int i = 0; i < kObjects; ++i)
            if (memcmp(&engine.received[i], &plain.received[i], sizeof(TransformState)) != 0)
                return false;
    }
    return true;
}

void BM_PackTransformStates(benchmark::State& state)
{
    if (!SameWork())
    {
        state.SkipWithError("the plain loop does not do the packer's work");
        return;
    }
    Side engine, plain;
    // Warm-up: records, streams and their capacities settle.
    for (int i = 0; i < 4; ++i)
    {
        EnginePass(engine);
        PlainPass(plain);
    }
    ReportInTurn(state, [&] { EnginePass(engine); }, [&] { PlainPass(plain); });
}
} // namespace

BENCHMARK(BM_PackTransformStates)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1.0);
