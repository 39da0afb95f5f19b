// Fallback shaders and pass reuse: both share passes by reference with the
// shaders they come from.
#include "runtime/core/log/Log.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/gfx/CurrentLoadingShader.h"
#include "runtime/gfx/ShaderErrors.h"
#include "runtime/shaders/RuntimeShader.h"
#include "runtime/shaders/ShaderPass.h"

#include <cstring>
#include <string>

namespace Tintwork
{
namespace
{
// Finds other shaders through a build hook and reuses their passes: a use-pass picks passes by
// name, a fallback contributes copies of whole subshaders. The passes themselves are not
// duplicated, only given one more reference for the list that takes them. The finishing step drops
// subshaders that fail the support check and gathers channel masks and state property names from
// the rest, so a fallback has to be appended before it to be checked as well.
constexpr size_t kMaxUsePassShaderName = 255;

bool FindForBuild(const char* name, ShaderDependencyList& dependencies, int mode, Shader* asset,
                  RuntimeShader** runtime)
{
    *runtime = nullptr;
    // With no hook installed, every lookup counts as not found.
    const ShaderBuildHooks& hooks = GetShaderBuildHooks();
    return hooks.findShaderForBuild != nullptr && hooks.findShaderForBuild(name, dependencies, mode, asset, runtime);
}
} // namespace

SubShader* SubShader::Copy(const SubShader& source)
{
    SubShader* copy = QORTA_NEW(SubShader, kMemShader)();
    copy->passes.reserve(source.passes.size());
    for (ShaderPass* pass : source.passes)
    {
        // The copy's list takes its own reference, so it does not rely on the source keeping the
        // pass alive.
        pass->AddReference();
        copy->passes.push_back(pass);
    }
    // The full list length, not the source's own activePassCount.
    copy->activePassCount = int(source.passes.size());
    copy->tags = source.tags;
    copy->channelsMask = source.channelsMask;
    copy->lod = source.lod;
    copy->castsShadows = source.castsShadows;
    copy->shadowCasterPass = source.shadowCasterPass;
    copy->shadowCollectorPass = source.shadowCollectorPass;
    return copy;
}

void SubShader::FindPassesByName(const char* passName, size_t length, DynamicArray<ShaderPass*>& out) const
{
    // Length and bytes must both match, so letter case counts; several passes of one name are all
    // added, in order.
    for (ShaderPass* pass : passes)
        if (pass->name.size() == length && std::memcmp(pass->name.data(), passName, length) == 0)
        {
            pass->AddReference();
            out.push_back(pass);
        }
}

void ResolveUsePass(const ParserUsePass& usePass, ShaderDependencyList& dependencies, int mode, ShaderErrors& errors,
                    Shader* asset, DynamicArray<ShaderPass*>& out)
{
    const EngineString& reference = usePass.name;
    // The last slash splits, because a shader name may itself contain slashes: "Custom/Water/BASE"
    // gives "Custom/Water" and "BASE".
    const size_t slash = reference.rfind('/');
    if (slash == EngineString::npos || slash == 0)
    {
        errors.AddError(("UsePass: unable to separate shader/passname part in '" + reference + "'").c_str(), -1, false,
                        false);
        return;
    }
    // Shader names hold at most 255 characters: a longer shader part names no
    // shader, and the use-pass adds nothing.
    if (slash > kMaxUsePassShaderName)
        return;
    const std::string shaderName(reference.data(), slash);
    RuntimeShader* shader = nullptr;
    // A shader that is not found adds nothing and no error; only a malformed reference reports
    // one.
    if (!FindForBuild(shaderName.c_str(), dependencies, mode, asset, &shader) || shader == nullptr ||
        shader->subShaders.empty())
        return;
    // Only the first subshader is searched, and each pass added to out carries a reference.
    shader->subShaders[0]->FindPassesByName(reference.data() + slash + 1, reference.size() - slash - 1, out);
}

void RuntimeShader::AppendFallbackSubShaders(ShaderDependencyList& dependencyList, int mode, Shader* asset)
{
    if (fallbackName.empty())
        return;
    RuntimeShader* fallback = nullptr;
    if (!FindForBuild(fallbackName.c_str(), dependencyList, mode, asset, &fallback))
    {
        PrintConsole("Shader '%s': fallback shader '%s' not found\n", CurrentLoadingShaderName(), fallbackName.c_str());
        return;
    }
    // A shader naming itself as fallback would otherwise append copies of its own subshaders.
    if (fallback == nullptr || fallback == this)
        return;
    subShaders.reserve(subShaders.size() + fallback->subShaders.size());
    for (const SubShader* subShader : fallback->subShaders)
        subShaders.push_back(SubShader::Copy(*subShader));
}

void RuntimeShader::FinishBuild(ShaderDependencyList& dependencyList, int mode, ShaderErrors&, Shader* asset)
{
    for (const std::pair<std::string, std::string>& dependency : dependencies)
    {
        // The result is not used further: a missing dependency is logged and the build goes on.
        RuntimeShader* found = nullptr;
        if (!FindForBuild(dependency.second.c_str(), dependencyList, mode, asset, &found))
            PrintConsole("Shader '%s': dependency '%s' shader '%s' not found\n", CurrentLoadingShaderName(),
                         dependency.first.c_str(), dependency.second.c_str());
    }
    // Backwards, so that an erase moves only entries already checked: removing index 1 of 3 shifts
    // the old index 2, which is done.
    for (size_t i = subShaders.size(); i-- > 0;)
    {
        if (!subShaders[i]->CheckPassSupport(defaultProperties))
        {
            QORTA_DELETE(subShaders[i], kMemShader);
            subShaders.erase(subShaders.begin() + std::ptrdiff_t(i));
        }
    }
    // Runs after the removal, so dropped subshaders add no names to statePropertyNames.
    for (SubShader* subShader : subShaders)
    {
        subShader->ComputeChannelsMask(defaultProperties);
        for (int i = 0; i < subShader->activePassCount && size_t(i) < subShader->passes.size(); ++i)
        {
            ShaderPass* pass = subShader->passes[size_t(i)];
            if (pass->kind == kPassNormal)
                pass->state.CollectStateProperties(defaultProperties, statePropertyNames);
        }
    }
}
} // namespace Tintwork
