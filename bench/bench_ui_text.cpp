// Long texts in the UI kit: one key at the start of a text entry holding 4,000
// and 40,000 letters (the insertion filters the whole rest after the caret
// again, under the letters-and-digits rule), and a CSV record whose quoted cell
// spans 2,000 and 20,000 lines. Work that is linear in the text takes ten
// times as long for the ten times longer text; quadratic work a hundred times.
// Each timed call starts after a collection of the managed heap.
// Counters: each side's median ("key_4000_ms", ...) and "key_per_char_ratio",
// "csv_per_line_ratio": the longer side's time per character (per line) over
// the shorter's (target <= 2).
#include "bench/support/BenchInTurn.h"
#include "bench/support/BenchManaged.h"
#include "bench/support/BenchmarkProcess.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
const int kShortLength = 4000;

MonoClass* StartWorld()
{
    return BenchWorldOnce([]() -> MonoClass* {
        StartBenchPlayerEngine();
        MonoClass* fixture = LoadBenchGameFixture("uitextbench", "UiTextBenchFixture.dll", "UiTextBench");
        if (fixture == nullptr || CallBenchInt(BenchFixtureMethod(fixture, "Prepare"), kShortLength) != 1)
            return nullptr;
        return fixture;
    });
}

void BM_LongTextKeyAndCsvCell(benchmark::State& state)
{
    MonoClass* fixture = BenchFixtureOrSkip(
        state, StartWorld(), "the managed runtime, the game assembly or the benchmark's fixture are not available");
    if (fixture == nullptr)
        return;
    MonoMethod* key = BenchFixtureMethod(fixture, "Key");
    MonoMethod* csv = BenchFixtureMethod(fixture, "Csv");
    MonoMethod* cellLines = BenchFixtureMethod(fixture, "CellLines");
    MonoMethod* settle = BenchFixtureMethod(fixture, "Settle");
    // Side 0 and 1: a key in the short and the long entry; 2 and 3: the short and the long cell.
    std::vector<std::vector<double>> times = TimeSidesInTurn(state, 4, [&](int side, std::vector<double>& sideTimes) {
        MonoMethod* method = side < 2 ? key : csv;
        const int which = side % 2;
        CallBenchInt(settle, 0);
        sideTimes.push_back(SecondsFor([method, which] { CallBenchInt(method, which); }));
    });
    const double shortKey = BenchMedian(times[0]), longKey = BenchMedian(times[1]);
    const double shortCsv = BenchMedian(times[2]), longCsv = BenchMedian(times[3]);
    state.counters["key_4000_ms"] = shortKey * 1e3;
    state.counters["key_40000_ms"] = longKey * 1e3;
    state.counters["csv_2000_lines_ms"] = shortCsv * 1e3;
    state.counters["csv_20000_lines_ms"] = longCsv * 1e3;
    const double lineRatio = double(CallBenchInt(cellLines, 1)) / double(CallBenchInt(cellLines, 0));
    state.counters["key_per_char_ratio"] = shortKey > 0 ? longKey / shortKey / 10.0 : 0;
    state.counters["csv_per_line_ratio"] = shortCsv > 0 ? longCsv / shortCsv / lineRatio : 0;
    state.SetLabel("target per-character and per-line ratios <= 2");
}
BENCHMARK(BM_LongTextKeyAndCsvCell)->Unit(benchmark::kMillisecond)->Iterations(20);
} // namespace
