// A shader as it runs on the current device: its subshaders (the fallback's
// appended) with their passes, its default property sheet, and the choice of
// the active subshader by level of detail and render path.
#pragma once

#include "runtime/core/memory/DynamicArray.h"
#include "runtime/core/memory/StlAllocator.h"
#include "runtime/gfx/FastPropertyName.h"
#include "runtime/shaders/ShaderBuildHooks.h"
#include "runtime/shaders/tintwork/ParserShader.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Tintwork
{
class PropertySheet;
class ShaderErrors;
class ShaderPass;
struct ParserSubShader;

typedef DynamicArray<FastPropertyName> PropertyNameList;

enum RenderPathFlags
{
    kRenderPathVertexLit = 1,
    kRenderPathVertexLitLightmapped = 2,
    kRenderPathForward = 4,
    kRenderPathPrePass = 8
};

class SubShader
{
public:
    SubShader();
    // Drops one reference on every pass.
    ~SubShader();
    SubShader(const SubShader&) = delete;
    SubShader& operator=(const SubShader&) = delete;

    // Null when a use-pass of it found nothing.
    static SubShader* BuildFromParsed(const ParserSubShader& parsed, ShaderDependencyList& dependencies, int mode,
                                      ShaderErrors& errors, Shader* asset);
    // A copy sharing the passes (one more reference each).
    static SubShader* Copy(const SubShader& source);

    // Removes unsupported passes; false when the subshader cannot run.
    bool CheckPassSupport(const PropertySheet* sheet);
    void ComputeLightModeFlags();
    int FindPassByLightMode(int lightMode) const;
    void ComputeChannelsMask(const PropertySheet* sheet);
    // Appends every pass of that name (byte for byte), one reference each.
    void FindPassesByName(const char* passName, size_t length, DynamicArray<ShaderPass*>& out) const;
    void InsertPassAtFront(ShaderPass* pass);
    void ReleasePassPrograms();
    int FindTag(int tagID) const;

    DynamicArray<ShaderPass*> passes{kMemShader};
    int activePassCount = 0;
    ParserTagMap tags;
    uint32_t channelsMask = 0;
    PropertyNameList statePropertyNames{kMemShader};
    int lod = 0;
    int renderPathFlags = 0;
    bool hasForwardAddPass = false;
    bool forwardAddShadows = false;
    bool shadowPassesOnly = false;
    bool castsShadows = true;
    int shadowCasterPass = -1;
    int shadowCollectorPass = -1;
    int renderQueue = -1;
};

class RuntimeShader
{
public:
    static constexpr int kRenderPathCount = 4;

    RuntimeShader();
    ~RuntimeShader();
    RuntimeShader(const RuntimeShader&) = delete;
    RuntimeShader& operator=(const RuntimeShader&) = delete;

    static RuntimeShader* BuildFromParsed(const ParserShader& parsed, ShaderDependencyList& dependencies, int mode,
                                          ShaderErrors& errors, Shader* asset);
    void AppendFallbackSubShaders(ShaderDependencyList& dependencies, int mode, Shader* asset);
    void FinishBuild(ShaderDependencyList& dependencies, int mode, ShaderErrors& errors, Shader* asset);

    void SelectActiveSubShader();
    void SetMaximumLOD(int lod);
    int GetSubShaderQueue(int index) const;
    PropertySheet* MakePropertySheet() const;
    int GetTag(int tagID, bool activeOnly) const;
    const std::string* FindDependency(const std::string& name) const;
    void UpdatePassStates(int stateHash, const PropertySheet* sheet);
    void ReleaseMainThreadResources();

    SubShader& GetActiveSubShader() { return *subShaders[size_t(activeSubShader)]; }

    std::vector<SubShader*> subShaders;
    int renderPathSubShader[kRenderPathCount] = {-1, -1, -1, -1};
    int activeSubShader = 0;
    int renderQueue = 2000;
    int maximumLOD = -1;
    bool ignoreProjector = false;
    PropertyNameList statePropertyNames{kMemShader};
    PropertySheet* defaultProperties = nullptr;
    std::string customEditorName;
    std::string fallbackName;
    std::vector<std::pair<std::string, std::string>> dependencies;
};

// The global maximum level of detail that shaders without their own use.
int GlobalMaximumShaderLOD();
void SetGlobalMaximumShaderLOD(int lod);
} // namespace Tintwork
