// The state packer against a hand-written loop: 200 Transform states
// (position and rotation, half of them moving) packed with deltas and unpacked
// again each pass. The plain loop does the same change tests, record appends
// and bit writes and reads on the kit's bit stream.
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

inline float Previous(const std::vector<uint8_t>& record, uint32_t& at)
{
    float value = 0;
    if (at + 4 <= record.size())
        memcpy(&value, record.data() + at, 4);
    at += 4;
    return value;
}

inline void Append(std::vector<uint8_t>& record, float value)
{
    size_t size = record.size();
    record.resize(size + 4);
    memcpy(record.data() + size, &value, 4);
}

inline void WriteFloat(qnet::BitStream& out, const std::vector<uint8_t>& prev, uint32_t& at,
                       std::vector<uint8_t>& next, float value)
{
    float previous = Previous(prev, at);
    if (std::fabs(value - previous) < kMaxDelta)
    {
        out.Write0();
        Append(next, previous);
    }
    else
    {
        out.Write1();
        out.Write(value);
        Append(next, value);
    }
}

inline void ReadFloat(qnet::BitStream& in, const std::vector<uint8_t>& prev, uint32_t& at,
                      std::vector<uint8_t>& next, float& value)
{
    float result = Previous(prev, at);
    bool changed = false;
    if (in.ReadBit(changed) && changed)
        in.Read(result);
    value = result;
    Append(next, value);
}

void PlainPass(Side& side)
{
    side.Move();
    side.out.Reset();
    for (int i = 0; i < kObjects; ++i)
    {
        uint32_t at = 0;
        std::vector<uint8_t>& next = side.writerNew[i];
        next.clear();
        const TransformState& s = side.objects[i];
        const float values[7] = {s.position.x, s.position.y, s.position.z, s.rotation.x, s.rotation.y, s.rotation.z,
                                 s.rotation.w};
        for (float v : values)
            WriteFloat(side.out, side.writerPrev[i], at, next, v);
    }
    side.in.SetData(side.out.GetData(), side.out.GetNumberOfBytesUsed());
    for (int i = 0; i < kObjects; ++i)
    {
        uint32_t at = 0;
        std::vector<uint8_t>& next = side.readerNew[i];
        next.clear();
        TransformState& r = side.received[i];
        float* values[7] = {&r.position.x, &r.position.y, &r.position.z, &r.rotation.x, &r.rotation.y, &r.rotation.z,
                            &r.rotation.w};
        for (float* v : values)
            ReadFloat(side.in, side.readerPrev[i], at, next, *v);
    }
    side.SwapRecords();
    benchmark::DoNotOptimize(side.received.data());
}

void BM_PackTransformStates(benchmark::State& state)
{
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
