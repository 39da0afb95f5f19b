// The shader keyword table and the process's current keyword set.
#include "runtime/gfx/ShaderKeywords.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/memory/StlAllocator.h"

#include <map>
#include <string_view>

namespace
{
typedef std::map<EngineString, int, std::less<>, StlAllocator<std::pair<const EngineString, int>, kMemShader>>
    ShaderKeywordMap;

ShaderKeywordMap* gKeywords = nullptr;
uint32_t gKeywordTableGeneration = 1;
ShaderKeywordSet gGlobalKeywords;

// Registered before any lookup, so these bits are the same in every run.
const char* const kFixedKeywords[] = {
    "SPOT", "DIRECTIONAL", "DIRECTIONAL_COOKIE", "POINT", "POINT_COOKIE",
    "SHADOWS_OFF", "SHADOWS_DEPTH", "SHADOWS_SCREEN", "SHADOWS_CUBE", "SHADOWS_SOFT", "SHADOWS_SPLIT_SPHERES",
    "SHADOWS_NATIVE", "LIGHTMAP_OFF", "LIGHTMAP_ON", "DIRLIGHTMAP_OFF", "DIRLIGHTMAP_ON",
    "VERTEXLIGHT_ON", "SOFTPARTICLES_ON", "HDR_LIGHT_PREPASS_ON",
};
} // namespace

void InitShaderKeywordTable()
{
    if (gKeywords != nullptr)
        return;
    gKeywords = QORTA_NEW(ShaderKeywordMap, kMemShader)();
    for (const char* name : kFixedKeywords)
        gKeywords->emplace(EngineString(name), int(gKeywords->size()));
}

void CleanupShaderKeywordTable()
{
    if (gKeywords == nullptr)
        return;
    QORTA_DELETE(gKeywords, kMemShader);
    gKeywords = nullptr;
    ++gKeywordTableGeneration;
}

uint32_t ShaderKeywordTableGeneration() { return gKeywordTableGeneration; }

int ShaderKeywordIndex(const char* name)
{
    InitShaderKeywordTable();
    // Looked up as a view: the render loops ask every frame, and a name past
    // the short-string size would otherwise be a heap copy each time.
    ShaderKeywordMap::const_iterator found = gKeywords->find(std::string_view(name));
    if (found != gKeywords->end())
        return found->second;
    const int index = int(gKeywords->size());
    if (index >= kMaxShaderKeywords)
        return index;
    gKeywords->emplace(EngineString(name), index);
    return index;
}

std::string ShaderKeywordNames(uint64_t mask)
{
    const char* names[kMaxShaderKeywords] = {};
    if (gKeywords != nullptr)
        for (const auto& keyword : *gKeywords)
            if (keyword.second < kMaxShaderKeywords)
                names[keyword.second] = keyword.first.c_str();
    std::string text;
    for (int index = 0; index < kMaxShaderKeywords; ++index)
        if ((mask >> index & 1) != 0 && names[index] != nullptr)
            text += (text.empty() ? "" : " ") + std::string(names[index]);
    return text;
}

ShaderKeywordSet& GlobalShaderKeywords() { return gGlobalKeywords; }
