// Stream-queue throughput between a writer and a reader thread with commands
// of 16 to 256 bytes, as the threaded graphics device sends them.
#include "runtime/jobs/StreamQueue.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <thread>

namespace
{
// Measures how fast commands pass through the queue, once across two threads and once as plain
// appending. In the threaded case the writer publishes each finished command and the reader
// publishes each consumed one. At 256 bytes an iteration sends 25.6 million bytes, more than the 8
// MiB queue holds, so space must be reused while both threads run.
const int kQueueSize = 0x800000;
const int kCommandsPerIteration = 100000;

struct CommandHeader
{
    int32_t type;
    int32_t payloadSize;
};

void BM_StreamQueueThreaded(benchmark::State& state)
{
    const int commandSize = (int)state.range(0);
    // Gives 8, 56 or 248 bytes: at least one for the reader to touch, and multiples of 4, so
    // alignment adds no padding.
    const int payloadSize = commandSize - (int)sizeof(CommandHeader);
    StreamQueue queue;
    queue.Create(StreamQueue::kModeThreaded, kQueueSize);
    uint8_t payload[256] = {};

    for (auto _ : state)
    {
        std::thread reader([&] {
            uint64_t sum = 0;
            for (int i = 0; i < kCommandsPerIteration; ++i)
            {
                CommandHeader header;
                queue.ReadValue(header);
                const uint8_t* bytes = static_cast<const uint8_t*>(queue.GetReadDataPointer(header.payloadSize, 4));
                sum += bytes[0];
                // Published only after the bytes are used, since this lets the writer overwrite
                // them.
                queue.PublishReadPosition();
            }
            benchmark::DoNotOptimize(sum);
        });
        for (int i = 0; i < kCommandsPerIteration; ++i)
        {
            queue.WriteValue(CommandHeader{i, payloadSize});
            memcpy(queue.GetWriteDataPointer(payloadSize, 4), payload, payloadSize);
            queue.PublishWritePosition();
        }
        // Joining each time leaves the queue drained before the next iteration.
        reader.join();
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)kCommandsPerIteration * commandSize);
    state.counters["writer_wait_s"] = queue.GetWriterWaitTime();
    state.counters["reader_wait_s"] = queue.GetReaderWaitTime();
}
BENCHMARK(BM_StreamQueueThreaded)->Arg(16)->Arg(64)->Arg(256)->UseRealTime();

// The recording queue: one thread, growing as it goes.
void BM_StreamQueueGrowable(benchmark::State& state)
{
    const int commandSize = (int)state.range(0);
    uint8_t payload[256] = {};
    for (auto _ : state)
    {
        // A new queue per iteration keeps the cost of growing inside the measurement.
        StreamQueue queue;
        queue.Create(StreamQueue::kModeGrowable, 0);
        for (int i = 0; i < kCommandsPerIteration; ++i)
            memcpy(queue.GetWriteDataPointer(commandSize, 4), payload, commandSize);
        benchmark::DoNotOptimize(queue.BufferPointer());
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)kCommandsPerIteration * commandSize);
}
BENCHMARK(BM_StreamQueueGrowable)->Arg(16)->Arg(64)->Arg(256);
}
