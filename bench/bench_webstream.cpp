// Streamed web containers: a 20 MB "QortaWeb" container handed to a web
// stream at once until done, set against liblzma decoding the same payload
// in one call (aim: at most 1.3 times); and a 10 MB plain download fed to the
// download base in 16 KB pieces, set against 1 MB (aim: at most 12 times, so
// the cost per delivery does not grow with what came before).
#include "runtime/serialize/WebStream.h"
#include "testing/TestWWWBackend.h"
#include "testing/WebContainerWriter.h"

#include <benchmark/benchmark.h>
#include <lzma.h>

#include <string>

namespace
{
// Measures two costs of streamed downloads: decoding a whole compressed container, and taking in a
// plain body piece by piece. One container is built on first use and shared by the stream
// benchmark, which gets header and payload, and the liblzma benchmark, which gets the payload
// alone. Both report throughput in unpacked bytes, so their rates compare directly. The plain
// download runs at two sizes to show how the cost grows with length.
const size_t kContainerDataSize = 20 << 20;

struct Container
{
    std::string bytes;
    std::string payload;
    size_t dataAreaSize;
};

const Container& TwentyMegabyteContainer()
{
    // The order matters: the level entry needs the packed and unpacked sizes, so the payload is
    // built first, and the levels are set before the header is built. Each of the eight files gets
    // 2,621,440 bytes from its own seed, 100 to 107.
    static Container container = [] {
        WebContainerWriter writer;
        for (int i = 0; i < 8; ++i)
            writer.AddFile("CAB-" + std::to_string(i), WebContainerTestBytes(kContainerDataSize / 8, 100 + i));
        std::string area = writer.BuildDataArea();
        Container made;
        made.payload = writer.BuildLzmaPayload(area);
        made.dataAreaSize = area.size();
        writer.levels = {{uint32_t(made.payload.size()), uint32_t(area.size())}};
        made.bytes = writer.BuildHeader(uint32_t(made.payload.size())) + made.payload;
        return made;
    }();
    return container;
}

void BM_WebStreamDecodeWholeContainer(benchmark::State& state)
{
    const Container& container = TwentyMegabyteContainer();
    for (auto _ : state)
    {
        WebStream* stream = new WebStream(nullptr, 0, 0);
        stream->AddReference();
        stream->AddData(reinterpret_cast<const uint8_t*>(container.bytes.data()), container.bytes.size(), 1);
        stream->WaitAndUpdate();
        // A stream that reports no error but is not done counts as a failure too, so a partial
        // decode is not timed as a full one.
        if (stream->HasError() || !stream->IsDone())
            state.SkipWithError(stream->GetError().c_str());
        stream->Release();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(container.dataAreaSize));
}
BENCHMARK(BM_WebStreamDecodeWholeContainer)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LzmaDecodeInOneCall(benchmark::State& state)
{
    const Container& container = TwentyMegabyteContainer();
    std::string output(container.dataAreaSize, '\0');
    for (auto _ : state)
    {
        // The filter list must end with LZMA_VLI_UNKNOWN. The payload's first 5 bytes hold the
        // LZMA properties, from which liblzma allocates the options.
        lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
        lzma_properties_decode(&filters[0], nullptr, reinterpret_cast<const uint8_t*>(container.payload.data()), 5);
        lzma_options_lzma* options = static_cast<lzma_options_lzma*>(filters[0].options);
        // The extended filter lets a raw decoder be told the unpacked size, while still accepting
        // an end marker in the data.
        filters[0].id = LZMA_FILTER_LZMA1EXT;
        options->ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
        options->ext_size_low = uint32_t(container.dataAreaSize);
        options->ext_size_high = 0;
        lzma_stream stream = LZMA_STREAM_INIT;
        lzma_ret ready = lzma_raw_decoder(&stream, filters);
        // The decoder has taken what it needs from the options by now, and they were allocated
        // with malloc because no allocator was given.
        free(options);
        if (ready != LZMA_OK)
            state.SkipWithError("decoder set-up failed");
        // Decoding starts after 13 bytes; the 8 that follow the properties are skipped, as the
        // size was given above.
        stream.next_in = reinterpret_cast<const uint8_t*>(container.payload.data()) + 13;
        stream.avail_in = container.payload.size() - 13;
        stream.next_out = reinterpret_cast<uint8_t*>(output.data());
        stream.avail_out = output.size();
        if (lzma_code(&stream, LZMA_RUN) != LZMA_STREAM_END && stream.avail_out != 0)
            state.SkipWithError("decoding failed");
        lzma_end(&stream);
        benchmark::DoNotOptimize(output.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(container.dataAreaSize));
}
BENCHMARK(BM_LzmaDecodeInOneCall)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FeedPlainDownload(benchmark::State& state)
{
    const size_t total = size_t(state.range(0)) << 20;
    const size_t piece = 16 << 10;
    std::string bytes(total, 'x');
    for (auto _ : state)
    {
        // Creating, preloading and dropping the download stay outside the timing, which covers the
        // deliveries and the check after them.
        state.PauseTiming();
        TestWWWBackend* download = new TestWWWBackend("http://example.com/plain");
        download->Preload(bytes);
        state.ResumeTiming();
        // At 1 MB this makes 64 deliveries and at 10 MB 640, with the flag set to 1 on the last
        // one only. A constant cost per delivery would make the larger run take about ten times as
        // long.
        for (size_t sent = 0; sent < total; sent += piece)
            download->Reveal(piece, sent + piece >= total ? 1 : 0);
        if (download->GetWebStream() != nullptr)
            state.SkipWithError("a plain download became a stream");
        state.PauseTiming();
        download->DropReference();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(total));
}
BENCHMARK(BM_FeedPlainDownload)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
} // namespace
