// Shader: the asset that holds one shader's Tintwork text and, once parsed,
// the runtime form drawn with it. Text that cannot be built here falls back
// to the built-in error shader's form, which many shaders then share.
#pragma once

#include "runtime/core/memory/StlAllocator.h"
#include "runtime/scene/transfer/TransferPasses.h"
#include "runtime/scripting/TextAsset.h"
#include "runtime/shaders/ShaderBuildHooks.h"

#include <string>
#include <vector>

class ShaderChannelBinding;

namespace Tintwork
{
class PropertySheet;
class RuntimeShader;
class ShaderPass;
} // namespace Tintwork

enum : ClassID
{
    kClassShader = 48,
};

class Shader : public TextAsset
{
public:
    typedef std::vector<PPtr<Shader>, StlAllocator<PPtr<Shader>, kMemShader>> DependencyList;

    Shader(MemoryLabel label, int creationMode);
    ~Shader() override;

    int DynamicClassID() const override { return kClassShader; }
    static const char* GetClassStringStatic() { return "Shader"; }
    static void RegisterClass();
    static Object* Produce(MemoryLabel label, int creationMode);

    void AwakeOnLoadingThread() override;
    void AwakeAfterLoad(int mode) override;
    bool AssignScript(const EngineString& text) override;
    bool ReleaseMainThreadResources() override;
    const char* GetObjectName() const override { return m_ShaderName.c_str(); }
    EngineString ReadScriptName() const override { return m_ShaderName; }

    void Parse(const char* text, size_t length);
    void PostParse();
    // Parses now when the form was dropped; keeps the current shader name.
    void EnsureParsed();

    bool IsSupported() const;
    Tintwork::PropertySheet* MakePropertySheet() const;
    const ShaderChannelBinding* ApplyPass(int subShader, int pass, int stateHash, const Tintwork::PropertySheet* sheet);
    Tintwork::ShaderPass* GetShadowCasterPass(int subShader) const;
    Tintwork::ShaderPass* GetShadowCollectorPass(int subShader) const;
    Tintwork::ShaderPass* GetFirstShadowCasterPass() const { return m_FirstShadowCasterPass; }
    Tintwork::ShaderPass* GetFirstShadowCollectorPass() const { return m_FirstShadowCollectorPass; }
    int GetActiveSubShaderIndex() const;
    int FindSubShaderIndexByTag(int tag, int value) const;
    Shader* GetDependency(const std::string& name);
    void SetMaximumLOD(int lod);
    int GetMaximumLOD() const;
    static void SetGlobalMaximumLOD(int lod);
    static int GetGlobalMaximumLOD();

    // Null only while a parse is pending (or before the error shader exists).
    Tintwork::RuntimeShader* GetRuntimeShader() const { return m_RuntimeShader; }
    const EngineString& GetShaderName() const { return m_ShaderName; }
    DependencyList& GetDependencies() { return m_Dependencies; }
    bool IsBaked() const { return m_ShaderIsBaked; }
    void SetBaked(bool baked) { m_ShaderIsBaked = baked; }
    bool IsParsePending() const { return m_ParsePending; }

    // Replaces the form by the error form (missing programs); false when it
    // already was that.
    bool FallBackToErrorForm();
    // Drops the form and marks the text for a new parse (shader reload).
    void DropRuntimeShader();
    // Forgets the form without destroying it (the error form at shut-down).
    void DetachRuntimeShader();

    QORTA_DECLARE_OBJECT_SERIALIZE(Shader)

private:
    void ClearShadowPasses();

    Tintwork::RuntimeShader* m_RuntimeShader = nullptr;
    Tintwork::ShaderPass* m_FirstShadowCasterPass = nullptr;
    Tintwork::ShaderPass* m_FirstShadowCollectorPass = nullptr;
    EngineString m_ShaderName;
    DependencyList m_Dependencies;
    bool m_ShaderIsBaked = false;
    bool m_ParsePending = false;
};

// The built-in error shader (the default resource "Internal-ErrorShader.shader"),
// fetched on the first call; its form is what unbuildable shaders draw.
Shader* ErrorShaderInstance();
// The built-in clear shader ("Internal-Clear.shader"), fetched on the first call.
Shader* ClearShaderInstance();
// The error shader's runtime form, or null before it is loaded.
Tintwork::RuntimeShader* ErrorShaderForm();
void RecordShaderMissingPrograms(const Shader* shader);
// Once a frame and after each camera: shaders recorded as missing programs
// switch to the error form, and materials drop their pass states.
void FallbackShadersWithMissingPrograms();
void ReloadAllShaders();
void ShutdownShaders();

// What the shader assets ask of the layers above: the built-in resource of
// class Shader with that file name (the player's table), and the material
// maintenance that shader changes call for. Unfilled, there are no built-in
// shaders and nothing else happens.
struct ShaderAssetHooks
{
    Shader* (*findBuiltinShader)(const char* fileName) = nullptr;
    // Every material drops its cached pass states.
    void (*releaseMaterialPassStates)() = nullptr;
    // Every material recomputes what it caches from its shader.
    void (*rebuildMaterialShaderData)() = nullptr;
};
ShaderAssetHooks& GetShaderAssetHooks();
// Fills the shader build's hooks (lookup by name, error form, missing
// programs) with the shader assets' own; the Shader class set-up calls it.
void InstallShaderAssetBuildHooks();
// Forgets the error and clear shaders (a test that tears the objects down).
void ResetBuiltinShaders();

void RegisterClass_Shader();

// The text asset's fields, then the dependencies and the baked mark; the
// write pass always stores the mark as set.
template<class TransferFunction>
void Shader::Transfer(TransferFunction& transfer)
{
    TextAsset::Transfer(transfer);
    transfer.Transfer(m_Dependencies, "m_Dependencies");
    if constexpr (TransferFunction::kIsWriting)
    {
        bool baked = true;
        transfer.Transfer(baked, "m_ShaderIsBaked");
    }
    else
        transfer.Transfer(m_ShaderIsBaked, "m_ShaderIsBaked");
    transfer.AlignTo4();
}
