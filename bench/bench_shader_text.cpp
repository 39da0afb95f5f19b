// Shader text parsing against a plain tokenizer over the same bytes: the
// Tintwork scanner and parser (tree building, property names, tags, program
// texts) should cost a small multiple of one loop that only splits the text
// into words, numbers, strings and punctuation. The text is the corpus's
// shader bodies repeated to about 100 KB, GLSL program strings included.
#include "bench/support/AllocationCount.h"

#include "runtime/gfx/ShaderErrors.h"
#include "runtime/shaders/tintwork/ParseShaderText.h"
#include "testing/ShaderTextCorpus.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>

namespace
{
const size_t kTextBytes = 100 * 1024;
const int kGLES20 = 8;

// Every valid corpus text's shader body (from its first subshader or
// category to the shader's closing brace), repeated in one shader.
std::string BenchShaderText()
{
    static const char* const kBodies[] = {"RenderStates", "Combiners", "Programs", "BindChannels",
                                          "CategoryZWrite", "TagPrecedence", "PassNamesAndFallback"};
    std::string properties = FindShaderText("Properties").text;
    const size_t open = properties.find("Properties");
    const size_t close = properties.find("SubShader");
    std::string text = "Shader \"Bench\" {\n" + properties.substr(open, close - open);
    while (text.size() < kTextBytes)
    {
        for (const char* name : kBodies)
        {
            const std::string shader = FindShaderText(name).text;
            const size_t begin = std::min(shader.find("SubShader"), shader.find("Category"));
            text += shader.substr(begin, shader.rfind('}') - begin) + "\n";
        }
    }
    return text + "}\n";
}

// The plain pass is kept out of line on 64-byte boundaries, so that its
// speed does not move with the placement of unrelated code in the program
// (a 16-byte shift of the same loop has measured 15 % apart).
__attribute__((noinline, aligned(64))) bool IsWordChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '#' ||
           c == '.';
}

// One pass: words and numbers, quoted strings, single punctuation; spaces skipped.
__attribute__((noinline, aligned(64))) size_t PlainTokenCount(const char* text, size_t length)
{
    size_t tokens = 0;
    size_t i = 0;
    while (i < length)
    {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            ++i;
        else if (c == '"')
        {
            const char* end = static_cast<const char*>(std::memchr(text + i + 1, '"', length - i - 1));
            i = end ? size_t(end - text) + 1 : length;
            ++tokens;
        }
        else if (IsWordChar(c) || c == '-')
        {
            ++i;
            while (i < length && IsWordChar(text[i]))
                ++i;
            ++tokens;
        }
        else
        {
            ++i;
            ++tokens;
        }
    }
    return tokens;
}

double ParseSeconds(const std::string& text)
{
    const auto start = std::chrono::steady_clock::now();
    Tintwork::ShaderErrors errors;
    Tintwork::ParserShader* shader = Tintwork::ParseShaderText(text.data(), text.size(), kGLES20, errors);
    const auto end = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(shader);
    delete shader;
    return std::chrono::duration<double>(end - start).count();
}

void BM_ParseShaderTextAgainstPlainTokenizer(benchmark::State& state)
{
    const std::string text = BenchShaderText();
    {
        Tintwork::ShaderErrors errors;
        Tintwork::ParserShader* shader = Tintwork::ParseShaderText(text.data(), text.size(), kGLES20, errors);
        if (shader == nullptr)
        {
            state.SkipWithError("the benchmark text does not parse");
            delete shader;
            return;
        }
        delete shader;
    }
    const uint64_t before = AllocationCount();
    ParseSeconds(text);
    const uint64_t allocations = AllocationCount() - before;

    double parseSeconds = 0, plainSeconds = 0;
    size_t tokens = 0;
    for (auto _ : state)
    {
        parseSeconds += ParseSeconds(text);
        const auto start = std::chrono::steady_clock::now();
        tokens = PlainTokenCount(text.data(), text.size());
        benchmark::DoNotOptimize(tokens);
        plainSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double n = double(state.iterations());
    state.counters["text_bytes"] = double(text.size());
    state.counters["plain_tokens"] = double(tokens);
    state.counters["parse_us"] = parseSeconds * 1e6 / n;
    state.counters["plain_us"] = plainSeconds * 1e6 / n;
    state.counters["ratio"] = plainSeconds > 0 ? parseSeconds / plainSeconds : 0;
    state.counters["allocations_per_parse"] = double(allocations);
}
BENCHMARK(BM_ParseShaderTextAgainstPlainTokenizer)->Unit(benchmark::kMillisecond);
} // namespace
