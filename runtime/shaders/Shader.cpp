// Shader assets: parsing into the runtime form, the error-form fallback, the
// shadow passes, level of detail and the process-wide built-in shaders.
#include "runtime/shaders/Shader.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/utility/StartupShutdownHooks.h"
#include "runtime/gfx/CurrentLoadingShader.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/ShaderErrors.h"
#include "runtime/gfx/ShaderTags.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/shaders/RuntimeShader.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/ShaderPass.h"
#include "runtime/shaders/ShaderProgram.h"
#include "runtime/shaders/tintwork/BuildShader.h"
#include "runtime/shaders/tintwork/ParseShaderText.h"

#include <algorithm>
#include <cstring>

namespace
{
// Turns shader text into runtime forms and keeps each shader on a form of its own or on the one
// shared error form. Parse builds the form and PostParse then selects the subshader and caches the
// shadow passes; loading, script changes and reloads all run the two in that order. Lookups by
// name come back to the same pair through EnsureParsed, so builds can nest. Comparing a pointer
// with gErrorForm is how the code tells a borrowed form from an owned one, so the moments at which
// that global is set and cleared decide what may be deleted.
Shader* gErrorShader = nullptr;
Tintwork::RuntimeShader* gErrorForm = nullptr;
// Tells "not fetched yet" from "fetched but not found", since gErrorShader is null in both cases.
bool gErrorShaderFetched = false;
Shader* gClearShader = nullptr;
bool gClearShaderFetched = false;

// Made by the engine's start-up step and freed by its shut-down step; a
// process that records before start-up (tools, tests) makes it on first use.
DynamicArray<int>* gMissingPrograms = nullptr;

void CreateMissingProgramsList()
{
    if (gMissingPrograms == nullptr)
        gMissingPrograms = QORTA_NEW(DynamicArray<int>, kMemShader)(kMemShader);
}

void DestroyMissingProgramsList()
{
    if (gMissingPrograms != nullptr)
        QORTA_DELETE(gMissingPrograms, kMemShader);
    // Nulled so that a later MissingProgramsList call makes a new list instead of returning the
    // freed one.
    gMissingPrograms = nullptr;
}

void* gMissingProgramsHook =
    AddStartupShutdownHook(&gMissingProgramsHook, CreateMissingProgramsList, DestroyMissingProgramsList, 0);

DynamicArray<int>& MissingProgramsList()
{
    CreateMissingProgramsList();
    return *gMissingPrograms;
}

// Takes the pointer by reference and leaves it null in every case, but deletes only a form that is
// not the shared one.
void DestroyForm(Tintwork::RuntimeShader*& form)
{
    if (form != nullptr && form != gErrorForm)
        QORTA_DELETE(form, kMemShader);
    form = nullptr;
}

int RendererKind() { return HasCurrentGfxDevice() ? int(CurrentGfxDevice().GetRenderer()) : 0; }

// The first active pass, over the subshaders in order, of that light mode.
Tintwork::ShaderPass* FirstPassOfLightMode(Tintwork::RuntimeShader& form, const char* lightMode)
{
    // Both the tag and its value are compared as ids, not as text. Passes from activePassCount on
    // are ignored: with three passes and a count of 2, a match in the third is not found.
    const int tag = ShaderTagIDForName("LIGHTMODE");
    const int value = ShaderTagIDForName(lightMode);
    for (Tintwork::SubShader* subShader : form.subShaders)
        for (int i = 0; i < subShader->activePassCount && i < int(subShader->passes.size()); ++i)
            if (subShader->passes[size_t(i)]->FindTag(tag) == value)
                return subShader->passes[size_t(i)];
    return nullptr;
}

// The result is a snapshot of plain pointers without ownership, so callers may replace the
// shaders' forms while they walk it, but must not keep it beyond the life of the shaders.
std::vector<Shader*> LoadedShaders()
{
    std::vector<Object*> objects;
    Object::FindAllDerivedObjectPointers(kClassShader, &objects, 0);
    std::vector<Shader*> shaders;
    for (Object* object : objects)
        if (Shader* shader = dynamic_cast<Shader*>(object))
            shaders.push_back(shader);
    return shaders;
}

void CallHook(void (*hook)())
{
    if (hook != nullptr)
        hook();
}

// True means that a shader was found, not that it has a form: one met again during its own Parse,
// as when its fallback leads back to it, still has a null form. The form stays owned by the shader
// found.
bool FindShaderForBuildHook(const char* name, Tintwork::ShaderDependencyList& dependencies, int mode, Shader*,
                            Tintwork::RuntimeShader** runtime)
{
    Shader* shader = FindShaderForBuild(name, dependencies, mode);
    if (shader == nullptr)
        return false;
    *runtime = shader->GetRuntimeShader();
    return true;
}

// Reads the global at the time of the call, so the hook may be installed before the error shader
// is fetched.
Tintwork::RuntimeShader* ErrorFormHook() { return gErrorForm; }
} // namespace

ShaderAssetHooks& GetShaderAssetHooks()
{
    static ShaderAssetHooks hooks;
    return hooks;
}

void InstallShaderAssetBuildHooks()
{
    Tintwork::ShaderBuildHooks& hooks = Tintwork::GetShaderBuildHooks();
    hooks.findShaderForBuild = FindShaderForBuildHook;
    hooks.errorShader = ErrorFormHook;
    hooks.recordShaderMissingPrograms = RecordShaderMissingPrograms;
}

Shader::Shader(MemoryLabel label, int creationMode) : TextAsset(label, creationMode), m_Dependencies()
{
    if (gErrorForm == nullptr)
        Tintwork::InitializeModule();
    m_RuntimeShader = gErrorForm;
    // PostParse selects a subshader in the form, which is the shared one here, so objects made off
    // the main thread leave it out; AwakeAfterLoad runs it for them.
    if (creationMode != kCreateObjectFromNonMainThread)
        PostParse();
}

Shader::~Shader()
{
    DestroyForm(m_RuntimeShader);
    // The error form outlives its shader: other shaders still point at it
    // until ShutdownShaders.
    if (gErrorShader == this)
        gErrorShader = nullptr;
    if (gClearShader == this)
        gClearShader = nullptr;
}

Object* Shader::Produce(MemoryLabel label, int creationMode) { return ProduceObject<Shader>(label, creationMode); }

void Shader::RegisterClass()
{
    RegisterClassWithBase(kClassShader, kClassTextAsset, TextAsset::RegisterClass, "Shader", sizeof(Shader), Produce,
                          false);
}

void RegisterClass_Shader()
{
    RegisterClassCallbacks(kClassShader, Shader::RegisterClass, InstallShaderAssetBuildHooks, nullptr, nullptr);
}

// The cached passes are plain pointers into a form, so they have to be cleared whenever that form
// is replaced or released, or the shadow getters would return freed passes.
void Shader::ClearShadowPasses()
{
    m_FirstShadowCasterPass = nullptr;
    m_FirstShadowCollectorPass = nullptr;
}

void Shader::AwakeOnLoadingThread()
{
    // A shader that already has a form of its own keeps it. The others swap the error form for
    // null and a pending mark, so a lookup that reaches them before AwakeAfterLoad builds them
    // through EnsureParsed.
    if (m_RuntimeShader == gErrorForm)
    {
        m_RuntimeShader = nullptr;
        ClearShadowPasses();
        m_ParsePending = true;
    }
}

void Shader::AwakeAfterLoad(int mode)
{
    TextAsset::AwakeAfterLoad(mode);
    // Runs even if a lookup has already parsed this shader; the form built then is replaced by a
    // new one.
    Parse(m_Script.data(), m_Script.size());
    PostParse();
}

bool Shader::AssignScript(const EngineString& text)
{
    m_Script = text;
    ClearShadowPasses();
    Parse(m_Script.data(), m_Script.size());
    PostParse();
    return m_RuntimeShader != gErrorForm;
}

bool Shader::ReleaseMainThreadResources()
{
    // The error form is left alone because other shaders may still be using it.
    if (m_RuntimeShader != nullptr && m_RuntimeShader != gErrorForm)
        m_RuntimeShader->ReleaseMainThreadResources();
    return true;
}

// Leaves the shader on a new form or, if the build gives none, on the error form. It does not
// select a subshader or find the shadow passes, so PostParse must follow.
void Shader::Parse(const char* text, size_t length)
{
    // Cleared before the build, so that a lookup leading back here does not start a second parse:
    // if A falls back to B and B to A, the build of B finds A no longer pending.
    m_ParsePending = false;
    DestroyForm(m_RuntimeShader);

    // Builds search and extend a list of live shaders; the stored list keeps
    // references to what is not loaded.
    const int mode = m_ShaderIsBaked ? Tintwork::kShaderLookupDependencies : Tintwork::kShaderLookupByName;
    // A baked shader can find only what this list holds, while lookups by name append what they
    // find to it.
    Tintwork::ShaderDependencyList dependencies(kMemShader);
    for (const PPtr<Shader>& reference : m_Dependencies)
        if (Shader* dependency = reference.Resolve())
            dependencies.push_back(dependency);
    Tintwork::ParserShader* tree = nullptr;
    {
        Tintwork::ShaderErrors errors;
        m_RuntimeShader = Tintwork::BuildShaderFromText(text, length, dependencies, mode, &tree, errors,
                                                        RendererKind(), this);
    }
    // The build hands the tree over through the pointer; delete accepts the null that remains if
    // none was made.
    delete tree;
    if (mode == Tintwork::kShaderLookupByName)
    {
        // The stored list becomes the working list: with A resolved, B unresolved and C found by
        // the build, {A, B} turns into {A, C}. A baked shader skips this and keeps its list, the
        // only source for its lookups.
        m_Dependencies.clear();
        for (Shader* dependency : dependencies)
            m_Dependencies.push_back(PPtr<Shader>(dependency));
    }

    ClearShadowPasses();
    // Reads the process-wide name left by the build. Nested builds change the same name, which is
    // why EnsureParsed and FindShaderForBuild save and restore it.
    m_ShaderName = CurrentLoadingShaderName();

    // Applies when the device has no fixed function and the first subshader has nothing but shadow
    // passes, so it would have no pass for normal drawing. The emptiness tests must come before
    // the accesses they guard, as GetActiveSubShader indexes without a check.
    if (!GetGfxCaps().hasFixedFunction && m_RuntimeShader != nullptr && gErrorForm != nullptr &&
        !m_RuntimeShader->subShaders.empty() && m_RuntimeShader->subShaders[0]->shadowPassesOnly &&
        !gErrorForm->subShaders.empty() && !gErrorForm->GetActiveSubShader().passes.empty())
    {
        PrintConsole("WARNING: Shader ");
        PrintConsole("Unsupported: '%s' - Inserting default pass.\n", m_ShaderName.c_str());
        // The subshader takes its own reference on the shared pass.
        Tintwork::ShaderPass* pass = gErrorForm->GetActiveSubShader().passes[0];
        m_RuntimeShader->subShaders[0]->InsertPassAtFront(pass);
    }
    if (m_RuntimeShader == nullptr)
    {
        PrintConsole("WARNING: Shader ");
        PrintConsole("Unsupported: '%s' - Setting to default shader.\n", m_ShaderName.c_str());
        // Borrowed, not owned; this is still null if no error form has been set.
        m_RuntimeShader = gErrorForm;
    }
}

void Shader::PostParse()
{
    if (m_RuntimeShader == nullptr || m_RuntimeShader->subShaders.empty())
    {
        ClearShadowPasses();
        return;
    }
    m_RuntimeShader->SelectActiveSubShader();
    // The search covers all subshaders, not just the active one, so the result can stand in for a
    // subshader without a shadow pass of its own.
    m_FirstShadowCasterPass = FirstPassOfLightMode(*m_RuntimeShader, "SHADOWCASTER");
    m_FirstShadowCollectorPass = FirstPassOfLightMode(*m_RuntimeShader, "SHADOWCOLLECTOR");
}

namespace
{
// Builds nest through lookups by name (fallbacks, use-passes, dependencies);
// a long stored chain would otherwise run the stack out.
int gNestedBuilds = 0;
// Only EnsureParsed raises the counter, and FindShaderForBuild tests it. At 63 a lookup still goes
// ahead and its parse raises the count to 64; lookups made inside that parse then return null.
constexpr int kMaxNestedBuilds = 64;
} // namespace

void Shader::EnsureParsed()
{
    if (!m_ParsePending)
        return;
    // A copy is needed because Parse changes the current name; the outer build must go on under
    // its own name afterwards.
    const std::string saved = CurrentLoadingShaderName();
    ++gNestedBuilds;
    Parse(m_Script.data(), m_Script.size());
    PostParse();
    --gNestedBuilds;
    Tintwork::SetCurrentShaderName(saved.c_str());
}

bool Shader::IsSupported() const { return m_RuntimeShader != gErrorForm; }

Tintwork::PropertySheet* Shader::MakePropertySheet() const
{
    return m_RuntimeShader != nullptr ? m_RuntimeShader->MakePropertySheet() : nullptr;
}

const ShaderChannelBinding* Shader::ApplyPass(int subShader, int pass, int stateHash,
                                              const Tintwork::PropertySheet* sheet)
{
    if (m_RuntimeShader == nullptr || subShader < 0 || size_t(subShader) >= m_RuntimeShader->subShaders.size())
        return nullptr;
    Tintwork::SubShader& sub = *m_RuntimeShader->subShaders[size_t(subShader)];
    // The limit is the number of stored passes, not activePassCount.
    if (pass < 0 || size_t(pass) >= sub.passes.size())
        return nullptr;
    return sub.passes[size_t(pass)]->Apply(stateHash, sheet, this);
}

Tintwork::ShaderPass* Shader::GetShadowCasterPass(int subShader) const
{
    if (m_RuntimeShader == nullptr || subShader < 0 || size_t(subShader) >= m_RuntimeShader->subShaders.size())
        return nullptr;
    const Tintwork::SubShader& sub = *m_RuntimeShader->subShaders[size_t(subShader)];
    // Tested before the cached pass is considered, so a subshader that casts no shadows does not
    // borrow a caster from another one.
    if (!sub.castsShadows)
        return nullptr;
    if (sub.shadowCasterPass >= 0 && size_t(sub.shadowCasterPass) < sub.passes.size())
        return sub.passes[size_t(sub.shadowCasterPass)];
    // For example, a subshader whose shadowCasterPass is -1 uses the first caster found in any
    // subshader.
    return m_FirstShadowCasterPass;
}

Tintwork::ShaderPass* Shader::GetShadowCollectorPass(int subShader) const
{
    // Unlike the caster getter, this one answers a bad index with the cached pass and does not
    // look at castsShadows.
    if (m_RuntimeShader == nullptr || subShader < 0 || size_t(subShader) >= m_RuntimeShader->subShaders.size())
        return m_FirstShadowCollectorPass;
    const Tintwork::SubShader& sub = *m_RuntimeShader->subShaders[size_t(subShader)];
    if (sub.shadowCollectorPass >= 0 && size_t(sub.shadowCollectorPass) < sub.passes.size())
        return sub.passes[size_t(sub.shadowCollectorPass)];
    return m_FirstShadowCollectorPass;
}

int Shader::GetActiveSubShaderIndex() const { return m_RuntimeShader != nullptr ? m_RuntimeShader->activeSubShader : 0; }

// The first match in subshader order wins; -1 stands for no match as well as for no form.
int Shader::FindSubShaderIndexByTag(int tag, int value) const
{
    if (m_RuntimeShader == nullptr)
        return -1;
    for (size_t i = 0; i < m_RuntimeShader->subShaders.size(); ++i)
    {
        const Tintwork::ParserTagMap& tags = m_RuntimeShader->subShaders[i]->tags;
        const auto found = tags.find(tag);
        if (found != tags.end() && found->second == value)
            return int(i);
    }
    return -1;
}

Shader* Shader::GetDependency(const std::string& name)
{
    if (m_RuntimeShader == nullptr)
        return nullptr;
    // Works in two steps: the form maps the dependency's name to a shader name, and that name is
    // then looked up as in a build.
    const std::string* shaderName = m_RuntimeShader->FindDependency(name);
    if (shaderName == nullptr || shaderName->empty())
        return nullptr;
    Tintwork::ShaderDependencyList dependencies(kMemShader);
    for (const PPtr<Shader>& reference : m_Dependencies)
        if (Shader* dependency = reference.Resolve())
            dependencies.push_back(dependency);
    const int mode = m_ShaderIsBaked ? Tintwork::kShaderLookupDependencies : Tintwork::kShaderLookupByName;
    Shader* found = FindShaderForBuild(*shaderName, dependencies, mode);
    // The lookup extends only the local list, so a shader found by name is added to the stored
    // list here, once.
    if (mode == Tintwork::kShaderLookupByName && found != nullptr &&
        std::find(m_Dependencies.begin(), m_Dependencies.end(), PPtr<Shader>(found)) == m_Dependencies.end())
        m_Dependencies.push_back(PPtr<Shader>(found));
    return found;
}

void Shader::SetMaximumLOD(int lod)
{
    // The error form is shared by every shader that fell back to it: only
    // the error shader itself sets its level of detail.
    if (m_RuntimeShader == gErrorForm && this != gErrorShader)
        return;
    if (m_RuntimeShader != nullptr)
        m_RuntimeShader->SetMaximumLOD(lod);
}

int Shader::GetMaximumLOD() const { return m_RuntimeShader != nullptr ? m_RuntimeShader->maximumLOD : -1; }

void Shader::SetGlobalMaximumLOD(int lod)
{
    if (lod == Tintwork::GlobalMaximumShaderLOD())
        return;
    Tintwork::SetGlobalMaximumShaderLOD(lod);
    // Forms without a limit of their own depend on the global one, so their choice of subshader
    // has to be made again.
    for (Shader* shader : LoadedShaders())
        if (shader->m_RuntimeShader != nullptr)
            shader->m_RuntimeShader->SelectActiveSubShader();
}

int Shader::GetGlobalMaximumLOD() { return Tintwork::GlobalMaximumShaderLOD(); }

bool Shader::FallBackToErrorForm()
{
    if (m_RuntimeShader == gErrorForm)
        return false;
    // The script and the dependencies stay, so a later Parse can still build a form from them.
    DestroyForm(m_RuntimeShader);
    m_RuntimeShader = gErrorForm;
    ClearShadowPasses();
    return true;
}

// Gives the pointer up without deleting anything, which suits the shared form; a form owned by
// this shader would be left without an owner.
void Shader::DetachRuntimeShader()
{
    m_RuntimeShader = nullptr;
    ClearShadowPasses();
}

void Shader::DropRuntimeShader()
{
    DestroyForm(m_RuntimeShader);
    ClearShadowPasses();
    // Lets a lookup rebuild this shader on demand before its own turn comes in a reload.
    m_ParsePending = true;
}

// ------------------------------------------------------------- process-wide

Shader* ErrorShaderInstance()
{
    if (!gErrorShaderFetched)
    {
        const ShaderAssetHooks& hooks = GetShaderAssetHooks();
        if (hooks.findBuiltinShader == nullptr)
            return nullptr;
        // Set after the hook test, so a call made before the hook exists can be repeated later,
        // and before the lookup, so a call from inside it does not search again.
        gErrorShaderFetched = true;
        gErrorShader = hooks.findBuiltinShader("Internal-ErrorShader.shader");
        // From here on pointer comparisons treat this form as shared, and DestroyForm no longer
        // deletes it.
        if (gErrorShader != nullptr)
            gErrorForm = gErrorShader->GetRuntimeShader();
    }
    return gErrorShader;
}

Shader* ClearShaderInstance()
{
    if (!gClearShaderFetched)
    {
        const ShaderAssetHooks& hooks = GetShaderAssetHooks();
        if (hooks.findBuiltinShader == nullptr)
            return nullptr;
        gClearShaderFetched = true;
        gClearShader = hooks.findBuiltinShader("Internal-Clear.shader");
    }
    return gClearShader;
}

Tintwork::RuntimeShader* ErrorShaderForm() { return gErrorForm; }

// Forgets the pointers without deleting what they point to. Shaders must no longer be on the error
// form by then, because DestroyForm recognises it only by gErrorForm.
void ResetBuiltinShaders()
{
    gErrorShader = nullptr;
    gErrorForm = nullptr;
    gErrorShaderFetched = false;
    gClearShader = nullptr;
    gClearShaderFetched = false;
    MissingProgramsList().clear();
}

void RecordShaderMissingPrograms(const Shader* shader)
{
    // Stores the id rather than the pointer, so a shader destroyed before the list is processed is
    // simply not found.
    if (shader != nullptr)
        MissingProgramsList().push_back(shader->GetInstanceID());
}

void FallbackShadersWithMissingPrograms()
{
    DynamicArray<int>& list = MissingProgramsList();
    if (list.empty())
        return;
    // An id recorded twice does no harm: the second call finds the shader already on the error
    // form and returns false.
    for (int instanceID : list)
        if (Shader* shader = dynamic_cast<Shader*>(Object::InstanceIDToObjectNoLock(instanceID)))
            shader->FallBackToErrorForm();
    list.clear();
    CallHook(GetShaderAssetHooks().releaseMaterialPassStates);
}

void ReloadAllShaders()
{
    const std::vector<Shader*> shaders = LoadedShaders();
    // All forms go before any is rebuilt. Otherwise a shader parsed early could take passes from
    // the old form of its fallback; now the lookup finds the fallback pending and parses its text
    // first.
    for (Shader* shader : shaders)
        if (shader->GetRuntimeShader() != gErrorForm)
            shader->DropRuntimeShader();
    CallHook(GetShaderAssetHooks().releaseMaterialPassStates);
    // The error shader is left out because a parse would give it a new form while gErrorForm and
    // the shaders sharing it stayed on the old one.
    for (Shader* shader : shaders)
        if (shader != gErrorShader)
        {
            shader->Parse(shader->GetScript().data(), shader->GetScript().size());
            shader->PostParse();
        }
    CallHook(GetShaderAssetHooks().rebuildMaterialShaderData);
}

void ShutdownShaders()
{
    if (gErrorShader != nullptr)
        gErrorShader->DetachRuntimeShader();
    if (gErrorForm != nullptr)
    {
        // Shaders that fell back still point at the form; once it is gone
        // their destructors would no longer know it is shared.
        for (Shader* shader : LoadedShaders())
            if (shader->GetRuntimeShader() == gErrorForm)
                shader->DetachRuntimeShader();
        Tintwork::RuntimeShader* form = gErrorForm;
        // Cleared before the delete, so that code running during the destruction no longer gets
        // the form through ErrorFormHook.
        gErrorForm = nullptr;
        QORTA_DELETE(form, kMemShader);
    }
    Tintwork::ForgetLoggedMissingVariants();
    Tintwork::CleanupModule();
}

// ----------------------------------------------------------- lookup by name

Shader* FindShaderForBuild(const std::string& name, Tintwork::ShaderDependencyList& dependencies, int lookupMode)
{
    if (gNestedBuilds >= kMaxNestedBuilds)
    {
        LogStringFormat(kLogModeError, 0, "Shader '%s' not looked up: shader builds nest more than %d deep",
                        name.c_str(), kMaxNestedBuilds);
        return nullptr;
    }
    const std::string saved = CurrentLoadingShaderName();
    Shader* result = nullptr;
    if (lookupMode == Tintwork::kShaderLookupDependencies)
    {
        // Both names are tested on each candidate, so the first match in list order wins, while
        // the script mapper prefers the name as given over the renamed one.
        const char* renamed = RenamedShaderName(name);
        for (Shader* candidate : dependencies)
        {
            if (candidate == nullptr)
                continue;
            // The name is set by Parse, so a candidate must be parsed before its name can be
            // compared. That parse works on its own list and does not disturb this loop.
            candidate->EnsureParsed();
            const char* candidateName = candidate->GetShaderName().c_str();
            if (name == candidateName || (renamed != nullptr && std::strcmp(candidateName, renamed) == 0))
            {
                result = candidate;
                break;
            }
        }
    }
    else if (ScriptMapper* mapper = ScriptMapperInstance())
        result = mapper->FindShaderByName(name);
    Tintwork::SetCurrentShaderName(saved.c_str());
    if (result != nullptr)
    {
        // A shader that is already being parsed is no longer pending and comes back as it stands,
        // which ends a cycle of fallbacks.
        result->EnsureParsed();
        if (lookupMode == Tintwork::kShaderLookupByName &&
            std::find(dependencies.begin(), dependencies.end(), result) == dependencies.end())
            dependencies.push_back(result);
    }
    return result;
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(Shader)
