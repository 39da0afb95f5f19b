// Eight vec4 uniforms per draw, seven of them unchanged, sent through the
// uniform value cache against plain glUniform4fv calls, on one Mesa ES 2.0
// context with a linked program that uses all eight. The unchanged and the
// changed uniform are also timed alone, so their ratios can be read apart.
#include "platform/gpu/EAGLContext.h"
#include "runtime/gfx/GpuProgramParamLayout.h"
#include "runtime/gfx/gles/GLFunctions.h"
#include "runtime/gfx/gles/UniformValueCache.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace
{
// Times the calls that set eight vec4 uniforms; nothing is drawn, so only the cost of setting them
// is measured. The benchmarks share one fixture, built on first use, which makes the context
// current, loads the GL function table, links the program and fills the cache's set-up from the
// uniform locations. Each raw benchmark has a cached twin that sends the same values to the same
// locations in the same order, so the two times differ by the path alone. When the fixture is not
// ready, a benchmark skips itself with an error.
const int kUniformCount = 8;

// Every uniform feeds gl_Position. The linker may drop an unused one, its location would then be
// -1, and glUniform4fv silently ignores that location, so the raw side would be timing empty
// calls.
const char* const kVertexShader =
    "uniform vec4 u0; uniform vec4 u1; uniform vec4 u2; uniform vec4 u3;\n"
    "uniform vec4 u4; uniform vec4 u5; uniform vec4 u6; uniform vec4 u7;\n"
    "attribute vec4 position;\n"
    "void main() { gl_Position = position + u0 + u1 + u2 + u3 + u4 + u5 + u6 + u7; }\n";
const char* const kFragmentShader = "void main() { gl_FragColor = vec4(1.0); }\n";

struct UniformFixture
{
    std::unique_ptr<EAGLContext> context;
    GLFunctions functions{};
    GLint locations[kUniformCount] = {};
    UniformValueCache cache;
    // Set only at the end of the constructor, so any early return leaves it false.
    bool ready = false;

    UniformFixture()
    {
        // Both variables must be set before the context is created, because Mesa reads them while
        // it starts up. They ask for software rendering with two rasteriser threads.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("LP_NUM_THREADS", "2", 1);
        context = EAGLContext::Create(kEAGLRenderingAPIOpenGLES2);
        if (!context || !SetCurrentEAGLContext(context.get()))
            return;
        LoadGLFunctions(functions);
        // Has to come before the first GL() call below. The table is a member, so its address
        // holds for as long as the fixture lives.
        SetActiveGLFunctions(&functions);

        GLuint program = GL().glCreateProgram();
        for (auto [kind, source] : {std::pair{GLenum(GL_VERTEX_SHADER), kVertexShader},
                                    std::pair{GLenum(GL_FRAGMENT_SHADER), kFragmentShader}})
        {
            GLuint shader = GL().glCreateShader(kind);
            GL().glShaderSource(shader, 1, &source, nullptr);
            GL().glCompileShader(shader);
            GL().glAttachShader(program, shader);
        }
        GL().glLinkProgram(program);
        GLint linked = 0;
        GL().glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!linked)
            return;
        GL().glUseProgram(program);

        GpuProgramParamLayout layout;
        int highest = 0;
        for (int i = 0; i < kUniformCount; ++i)
        {
            // Builds the name from one digit, so i = 3 gives "u3"; this works for at most ten
            // uniforms.
            const char name[] = {'u', char('0' + i), 0};
            locations[i] = GL().glGetUniformLocation(program, name);
            if (locations[i] > highest)
                highest = locations[i];
        }
        // Takes the highest location, not the count, since the linker picks the locations and they
        // need not run from 0 to 7.
        UniformValueCache::Create(cache, layout, highest, 0);
        ready = true;
    }
};

UniformFixture& Fixture()
{
    static UniformFixture fixture;
    return fixture;
}

// Alternates between two values so the "changed" uniform differs every time.
const float kValues[2][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}};

void BM_DrawRaw(benchmark::State& state)
{
    UniformFixture& f = Fixture();
    if (!f.ready)
        return state.SkipWithError("no Mesa context");
    int frame = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kUniformCount - 1; ++i)
            GL().glUniform4fv(f.locations[i], 1, kValues[0]);
        // The increment comes before the mask, so the first pass sends kValues[1], the next
        // kValues[0], and so on.
        GL().glUniform4fv(f.locations[kUniformCount - 1], 1, kValues[++frame & 1]);
    }
}
BENCHMARK(BM_DrawRaw);

void BM_DrawCached(benchmark::State& state)
{
    UniformFixture& f = Fixture();
    if (!f.ready)
        return state.SkipWithError("no Mesa context");
    int frame = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kUniformCount - 1; ++i)
            f.cache.Set4(false, f.locations[i], kValues[0]);
        f.cache.Set4(false, f.locations[kUniformCount - 1], kValues[++frame & 1]);
    }
}
BENCHMARK(BM_DrawCached);

void BM_UnchangedRaw(benchmark::State& state)
{
    UniformFixture& f = Fixture();
    if (!f.ready)
        return state.SkipWithError("no Mesa context");
    for (auto _ : state)
        GL().glUniform4fv(f.locations[0], 1, kValues[0]);
}
BENCHMARK(BM_UnchangedRaw);

void BM_UnchangedCached(benchmark::State& state)
{
    UniformFixture& f = Fixture();
    if (!f.ready)
        return state.SkipWithError("no Mesa context");
    for (auto _ : state)
        f.cache.Set4(false, f.locations[0], kValues[0]);
}
BENCHMARK(BM_UnchangedCached);

// Uses the second uniform, so the first one is never sent anything but kValues[0] and stays
// unchanged for the benchmarks that rely on it.
void BM_ChangedRaw(benchmark::State& state)
{
    UniformFixture& f = Fixture();
    if (!f.ready)
        return state.SkipWithError("no Mesa context");
    int frame = 0;
    for (auto _ : state)
        GL().glUniform4fv(f.locations[1], 1, kValues[++frame & 1]);
}
BENCHMARK(BM_ChangedRaw);

void BM_ChangedCached(benchmark::State& state)
{
    UniformFixture& f = Fixture();
    if (!f.ready)
        return state.SkipWithError("no Mesa context");
    int frame = 0;
    for (auto _ : state)
        f.cache.Set4(false, f.locations[1], kValues[++frame & 1]);
}
BENCHMARK(BM_ChangedCached);
} // namespace
