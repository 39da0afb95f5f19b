// Runtime shaders and subshaders: life cycle, the active subshader by level
// of detail and render path, tags, dependencies and pass-state upkeep.
#include "runtime/shaders/RuntimeShader.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/ShaderTags.h"
#include "runtime/shaders/ShaderPass.h"

#include <climits>

namespace Tintwork
{
namespace
{
// Starts at the largest int, so no subshader is ruled out until a limit is set.
int gGlobalMaximumLOD = INT_MAX;
}

int GlobalMaximumShaderLOD() { return gGlobalMaximumLOD; }
// Only stores the limit. A shader keeps its current choice until its SelectActiveSubShader runs
// again.
void SetGlobalMaximumShaderLOD(int lod) { gGlobalMaximumLOD = lod; }

SubShader::SubShader() = default;

// Passes are released rather than deleted, while the subshaders themselves are deleted by their
// RuntimeShader.
SubShader::~SubShader()
{
    for (ShaderPass* pass : passes)
        pass->Release();
}

// Returns the ID of the tag's value, or -1 when the subshader lacks the tag.
int SubShader::FindTag(int tagID) const
{
    const ParserTagMap::const_iterator found = tags.find(tagID);
    return found != tags.end() ? found->second : -1;
}

void SubShader::ReleasePassPrograms()
{
    for (ShaderPass* pass : passes)
        pass->ReleasePrograms();
}

RuntimeShader::RuntimeShader() = default;

RuntimeShader::~RuntimeShader()
{
    if (defaultProperties != nullptr)
        defaultProperties->Release();
    for (SubShader* subShader : subShaders)
        QORTA_DELETE(subShader, kMemShader);
}

// Picks the active subshader and one per render path, then derives the queue and projector flag
// from the active one. It can run repeatedly, so every result is reset before it is worked out.
void RuntimeShader::SelectActiveSubShader()
{
    for (SubShader* subShader : subShaders)
        subShader->ComputeLightModeFlags();
    // A limit of -1 means the shader sets none of its own and follows the global one.
    const int limit = maximumLOD != -1 ? maximumLOD : GlobalMaximumShaderLOD();
    activeSubShader = -1;
    for (int path = 0; path < kRenderPathCount; ++path)
    {
        renderPathSubShader[path] = -1;
        for (size_t i = 0; i < subShaders.size(); ++i)
        {
            if (subShaders[i]->lod > limit)
                continue;
            // The first subshader within the limit becomes active whatever paths it serves. With
            // LODs 600, 200 and 100 and a limit of 300, that is index 1.
            if (activeSubShader == -1)
                activeSubShader = int(i);
            if ((subShaders[i]->renderPathFlags & (1 << path)) != 0)
            {
                renderPathSubShader[path] = int(i);
                break;
            }
        }
    }
    // A path served by a later subshader than an earlier path is not used:
    // vertex-lit lightmapped is never dropped.
    for (int path : {0, 2, 3})
        for (int earlier = 0; earlier < path; ++earlier)
            if (renderPathSubShader[earlier] != -1 && renderPathSubShader[path] != -1 &&
                renderPathSubShader[earlier] < renderPathSubShader[path])
            {
                // Picks of 0, 0, 1, 0 for paths 0 to 3 become 0, 0, -1, 0.
                renderPathSubShader[path] = -1;
                break;
            }
    // When every subshader is over the limit the first is used anyway. An empty list also ends up
    // with 0, so the list must be checked before indexing with it.
    if (activeSubShader == -1)
        activeSubShader = 0;

    renderQueue = 2000;
    ignoreProjector = false;
    if (subShaders.empty())
        return;
    const SubShader& active = *subShaders[size_t(activeSubShader)];
    const int queueTag = active.FindTag(ShaderTagIDForName("QUEUE"));
    if (queueTag != -1)
    {
        const EngineString text = ShaderTagNameForID(queueTag);
        // Parsed into a local, so text that cannot be parsed leaves the queue at the default set
        // above.
        int queue = 2000;
        if (ParseRenderQueueValue(text.c_str(), &queue))
            renderQueue = queue;
        else
            LogString(kLogModeError, ("Undefined Queue: '" + text + "'").c_str());
    }
    ignoreProjector = active.FindTag(ShaderTagIDForName("IGNOREPROJECTOR")) == ShaderTagIDForName("true");
}

void RuntimeShader::SetMaximumLOD(int lod)
{
    // Setting the same value does not select again, even if the global limit has changed
    // meanwhile.
    if (lod == maximumLOD)
        return;
    maximumLOD = lod;
    SelectActiveSubShader();
}

int RuntimeShader::GetSubShaderQueue(int index) const
{
    // An index out of range, or a subshader whose own queue is -1, falls back to the queue of the
    // whole shader.
    if (index < 0 || size_t(index) >= subShaders.size() || subShaders[size_t(index)]->renderQueue == -1)
        return renderQueue;
    return subShaders[size_t(index)]->renderQueue;
}

// Each call makes a new sheet, so changing one does not alter the shader's defaults. A shader
// without defaults gives an empty sheet.
PropertySheet* RuntimeShader::MakePropertySheet() const
{
    if (defaultProperties == nullptr)
        return QORTA_NEW(PropertySheet, kMemShader)();
    return QORTA_NEW(PropertySheet, kMemShader)(*defaultProperties);
}

int RuntimeShader::GetTag(int tagID, bool activeOnly) const
{
    if (subShaders.empty())
        return -1;
    if (activeOnly)
        return subShaders[size_t(activeSubShader)]->FindTag(tagID);
    // Searches in list order regardless of LOD, so the value may come from a subshader that is not
    // active.
    for (const SubShader* subShader : subShaders)
    {
        const int value = subShader->FindTag(tagID);
        if (value != -1)
            return value;
    }
    return -1;
}

// The first match wins. The result points into the dependency list and is valid only while that
// list is unchanged.
const std::string* RuntimeShader::FindDependency(const std::string& name) const
{
    for (const std::pair<std::string, std::string>& dependency : dependencies)
        if (dependency.first == name)
            return &dependency.second;
    return nullptr;
}

void RuntimeShader::UpdatePassStates(int stateHash, const PropertySheet* sheet)
{
    // Covers all subshaders, not just the active one, but only their first activePassCount passes.
    // The second bound guards against a count larger than the list.
    for (SubShader* subShader : subShaders)
        for (int i = 0; i < subShader->activePassCount && size_t(i) < subShader->passes.size(); ++i)
            subShader->passes[size_t(i)]->state.FindOrMakeDeviceStates(stateHash, sheet);
}

// Drops the programs of every pass but keeps the passes and subshaders themselves.
void RuntimeShader::ReleaseMainThreadResources()
{
    for (SubShader* subShader : subShaders)
        subShader->ReleasePassPrograms();
}
} // namespace Tintwork
