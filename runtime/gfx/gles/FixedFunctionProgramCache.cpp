// Cache lookups and clearing for the generated fixed-function programs.
#include "runtime/gfx/gles/FixedFunctionProgramCache.h"

#include "runtime/gfx/gles/FixedFunctionProgramGLES.h"
#include "runtime/gfx/gles/FixedFunctionShaderGenerator.h"
#include "runtime/gfx/gles/GLFunctions.h"
#include "runtime/gfx/gles/GlslShaderCompile.h"

#include <cstring>
#include <string>
#include <tuple>

namespace
{
// Lexicographic over the units below a's unitCount (equal in both keys by
// the time this is reached).
bool UnitsLess(const FixedFunctionKey& a, const FixedFunctionKey& b)
{
    // Combiners past unitCount are filler, so the walk ends there. Equal units fall through to
    // false, which std::map needs in order to treat the two keys as one.
    for (int k = 0; k < a.unitCount && k < FixedFunctionKey::kMaxUnits; ++k)
    {
        const auto left = std::tie(a.texGen[k], a.colorCombiner[k], a.alphaCombiner[k]);
        const auto right = std::tie(b.texGen[k], b.colorCombiner[k], b.alphaCombiner[k]);
        if (left != right)
            return left < right;
    }
    return false;
}

template<class Map>
typename Map::mapped_type Find(const Map& map, const FixedFunctionKey& key)
{
    // A missing key gives a value-initialized result, 0 for a shader name, which FindOrMakeProgram
    // takes as not cached. Using find keeps the map free of the empty entries operator[] would
    // insert.
    const auto found = map.find(key);
    return found == map.end() ? typename Map::mapped_type() : found->second;
}

uint32_t CompileGenerated(GLenum stage, int kind, const std::string& text)
{
    const uint32_t shader = GL().glCreateShader(stage);
    CompileShaderSource(shader, kind, text.c_str());
    return shader;
}
} // namespace

// Covers the whole key, since a program joins both shaders. Keys that are equal here must produce
// the same texts on both sides, so a member newly read by a generator also has to be compared in
// the order of that side.
bool FixedFunctionProgramOrder::operator()(const FixedFunctionKey& a, const FixedFunctionKey& b) const
{
    const auto left = std::tie(a.lightTypes, a.texMatrixFlags, a.cubeMask, a.unitCount, a.lightCount, a.fogMode,
                               a.alphaFunc, a.flags);
    const auto right = std::tie(b.lightTypes, b.texMatrixFlags, b.cubeMask, b.unitCount, b.lightCount, b.fogMode,
                                b.alphaFunc, b.flags);
    if (left != right)
        return left < right;
    return UnitsLess(a, b);
}

// Keys that differ only in alphaFunc are equal here: functions 0 and 5 give two programs and two
// fragment shaders but one vertex shader.
bool FixedFunctionVertexOrder::operator()(const FixedFunctionKey& a, const FixedFunctionKey& b) const
{
    const auto left =
        std::tie(a.lightTypes, a.texMatrixFlags, a.cubeMask, a.unitCount, a.lightCount, a.fogMode, a.flags);
    const auto right =
        std::tie(b.lightTypes, b.texMatrixFlags, b.cubeMask, b.unitCount, b.lightCount, b.fogMode, b.flags);
    if (left != right)
        return left < right;
    return UnitsLess(a, b);
}

// The fragment text depends on these members and on the texGen and combiners of its units, so a
// change of lighting alone reuses the shader.
bool FixedFunctionFragmentOrder::operator()(const FixedFunctionKey& a, const FixedFunctionKey& b) const
{
    const auto left = std::tie(a.cubeMask, a.unitCount, a.fogMode, a.alphaFunc);
    const auto right = std::tie(b.cubeMask, b.unitCount, b.fogMode, b.alphaFunc);
    if (left != right)
        return left < right;
    return UnitsLess(a, b);
}

FixedFunctionProgramGLES& FixedFunctionProgramCache::FindOrMakeProgram(const FixedFunctionKey& key)
{
    // The key changes first and both exits then set m_LastProgram to match it; the shortcut in
    // GetProgram relies on the two agreeing.
    m_LastKey = key;
    const auto found = m_Programs.find(key);
    if (found != m_Programs.end())
    {
        m_LastProgram = found->second;
        return *found->second;
    }

    uint32_t vertexShader = Find(m_VertexShaders, key);
    if (vertexShader == 0)
    {
        vertexShader = CompileGenerated(GL_VERTEX_SHADER, kGlslVertexShader,
                                        GenerateFixedFunctionVertexShader(key, m_GlslVersion));
        m_VertexShaders[key] = vertexShader;
    }
    uint32_t fragmentShader = Find(m_FragmentShaders, key);
    if (fragmentShader == 0)
    {
        fragmentShader = CompileGenerated(GL_FRAGMENT_SHADER, kGlslFragmentShader,
                                          GenerateFixedFunctionFragmentShader(key, m_GlslVersion));
        m_FragmentShaders[key] = fragmentShader;
    }

    FixedFunctionProgramGLES* program = new FixedFunctionProgramGLES(vertexShader, fragmentShader);
    m_Programs[key] = program;
    m_LastProgram = program;
    return *program;
}

uint32_t FixedFunctionProgramCache::s_Generation = 0;

void FixedFunctionProgramCache::Clear()
{
    // The shortcut pointer goes before the program behind it is deleted. GL keeps a deleted shader
    // alive while a program still has it attached, so the shaders can be deleted ahead of the
    // programs.
    ForgetLast();
    ++s_Generation;
    for (const auto& entry : m_VertexShaders)
        GL().glDeleteShader(entry.second);
    for (const auto& entry : m_FragmentShaders)
        GL().glDeleteShader(entry.second);
    for (auto& entry : m_Programs)
    {
        delete entry.second;
        entry.second = nullptr;
    }
    m_VertexShaders.clear();
    m_FragmentShaders.clear();
    m_Programs.clear();
}

void FixedFunctionProgramCache::ForgetAll()
{
    ForgetLast();
    ++s_Generation;
    for (auto& entry : m_Programs)
    {
        // Zeroing the name makes the destructor skip glDeleteProgram, while the client-side object
        // is still freed.
        entry.second->ForgetProgram();
        delete entry.second;
    }
    m_VertexShaders.clear();
    m_FragmentShaders.clear();
    m_Programs.clear();
}

FixedFunctionProgramCache& GetFixedFunctionProgramCacheGLES20()
{
    // 200 makes the generators write attribute and varying declarations without a #version line;
    // the 300 used below selects in, out and "#version 300 es".
    static FixedFunctionProgramCache* cache = new FixedFunctionProgramCache(200);
    return *cache;
}

FixedFunctionProgramCache& GetFixedFunctionProgramCacheGLES30()
{
    static FixedFunctionProgramCache* cache = new FixedFunctionProgramCache(300);
    return *cache;
}
