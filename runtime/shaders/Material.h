// Material: one shader bound to saved property values, keywords and a render
// queue. The saved values are what files store; the runtime sheet holds every
// property the shader declares (its defaults overlaid with the saved values)
// and is what passes read. Every setter writes both (the saved view only for
// names it already holds).
#pragma once

#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Vector2f.h"
#include "runtime/core/memory/StlAllocator.h"
#include "runtime/gfx/FastPropertyName.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/scene/object/NamedObject.h"
#include "runtime/scene/transfer/TransferPasses.h"
#include "runtime/shaders/Shader.h"
#include "runtime/transfer/MathTransfer.h"

#include <map>
#include <string>
#include <vector>

class Texture;

// Stored as its name text, read back by looking the text up.
template<>
struct SerializeTraits<FastPropertyName>
{
    static const char* GetTypeString() { return "FastPropertyName"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = false;
    static constexpr size_t kMinStoredSize = 4;
    template<class TransferFunction>
    static void Transfer(FastPropertyName& data, TransferFunction& transfer)
    {
        if constexpr (TransferFunction::kIsReading)
        {
            EngineString name;
            transfer.Transfer(name, "name");
            data.AssignFromName(name.c_str());
        }
        else if constexpr (TransferFunction::kIsWriting || TransferFunction::kIsDescribingLayout)
        {
            EngineString name(data.IsSet() ? data.GetName() : "");
            transfer.Transfer(name, "name");
        }
    }
};

namespace Qorta
{
struct QortaTexEnv
{
    Vector2f m_Scale{1.0f, 1.0f};
    Vector2f m_Offset{0.0f, 0.0f};
    PPtr<Texture> m_Texture;

    static const char* GetTypeString() { return "QortaTexEnv"; }
    static constexpr size_t kMinStoredSize = 24;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Texture, "m_Texture");
        transfer.Transfer(m_Scale, "m_Scale");
        transfer.Transfer(m_Offset, "m_Offset");
    }
};

// The saved properties: three maps ordered by the signed name value.
class QortaPropertySheet
{
public:
    template<class Value>
    using NameMap = std::map<FastPropertyName, Value, std::less<FastPropertyName>,
                             StlAllocator<std::pair<const FastPropertyName, Value>, kMemShader>>;
    typedef NameMap<QortaTexEnv> TexEnvMap;
    typedef NameMap<float> FloatMap;
    typedef NameMap<ColorRGBAf> ColorMap;

    // Adds what the shader's defaults declare and this lacks; never overwrites.
    bool AddNewShaderProperties(const Tintwork::PropertySheet& defaults);
    // Writes the saved values of names the sheet holds into it.
    void AssignToPropertySheet(Tintwork::PropertySheet& sheet) const;
    // Adds the other's entries whose names are missing here.
    void AddMissingFrom(const QortaPropertySheet& other);
    void Clear();

    static const char* GetTypeString() { return "QortaPropertySheet"; }
    static constexpr size_t kMinStoredSize = 12;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_TexEnvs, "m_TexEnvs");
        transfer.Transfer(m_Floats, "m_Floats");
        transfer.Transfer(m_Colors, "m_Colors");
    }

    TexEnvMap m_TexEnvs;
    FloatMap m_Floats;
    ColorMap m_Colors;
};

// sRGB to linear and back, one channel.
float GammaToLinearSpace(float value);
float LinearToGammaSpace(float value);

class Material : public NamedObject, public Tintwork::PropertySheetOwner
{
public:
    enum : ClassID
    {
        kClassID = 21,
        kProceduralClassID = 185
    };
    typedef std::vector<EngineString, StlAllocator<EngineString, kMemShader>> KeywordList;

    Material(MemoryLabel label, int creationMode);
    ~Material() override;

    int DynamicClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "Material"; }
    static void RegisterClass();
    static Object* Produce(MemoryLabel label, int creationMode);

    void AwakeAfterLoad(int mode) override;
    void ResetToDefaults() override;
    int EstimateMemorySize() const override;
    // A texture of the sheet changed its UV scale or mip bias.
    void OnTextureSamplingChanged() override { m_PassStatesStale = true; }

    // --- creation
    static Material* CreateEmpty(int awakeMode);
    static Material* CreateWithShader(Shader* shader, int hideFlags);
    static Material* CreateWithString(const EngineString& source, int hideFlags);
    static Material* CreateCopy(const Material& source, int hideFlags);
    // The owner's private copy (the material itself when it already is).
    static Material* InstantiateForOwner(Material* material, Object* owner);
    static Material* GetDefaultMaterial();

    // --- shader
    void SetShader(Shader* shader);
    Shader* GetShader() const { return m_Shader.Resolve(); }
    Shader* GetShaderOrError() const;
    int GetShaderReference() const { return m_Shader.GetInstanceID(); }
    int GetRenderQueue() const;
    int GetCustomRenderQueue() const { return m_CustomRenderQueue; }
    void SetCustomRenderQueue(int queue) { m_CustomRenderQueue = queue; }
    int GetPassCount() const;
    EngineString GetTag(const EngineString& tag, bool activeOnly, const EngineString& defaultValue) const;

    // --- properties
    void SetFloat(FastPropertyName name, float value);
    float GetFloat(FastPropertyName name);
    void SetColor(FastPropertyName name, const ColorRGBAf& color);
    ColorRGBAf GetColor(FastPropertyName name);
    void SetColorComponent(FastPropertyName name, int component, float value);
    void SetTexture(FastPropertyName name, Texture* texture);
    Texture* GetTexture(FastPropertyName name);
    void SetTextureOffset(FastPropertyName name, const Vector2f& offset);
    void SetTextureScale(FastPropertyName name, const Vector2f& scale);
    void SetTextureScaleOffsetComponent(FastPropertyName name, int index, float value);
    Vector2f GetTextureOffset(FastPropertyName name);
    Vector2f GetTextureScale(FastPropertyName name);
    void SetMatrix(FastPropertyName name, const Matrix4x4f& matrix);
    Matrix4x4f GetMatrix(FastPropertyName name);
    void SetBuffer(FastPropertyName name, int bufferID);
    bool HasProperty(FastPropertyName name);
    void CopyPropertiesFrom(const Material& other);
    void Lerp(Material& start, Material& end, float t);

    // --- keywords
    void SetShaderKeywords(const KeywordList& keywords);
    const KeywordList& GetShaderKeywords() const { return m_ShaderKeywords; }
    void EnableKeyword(const EngineString& keyword);
    void DisableKeyword(const EngineString& keyword);
    uint64_t GetShaderKeywordMask() const { return m_ShaderKeywordMask; }

    // --- drawing
    const ShaderChannelBinding* SetPass(int pass, int subShader = 0);
    const ShaderChannelBinding* SetPassWithShader(int pass, Shader* shader, int subShader);
    const ShaderChannelBinding* SetShadowCasterPass(int subShader);
    const ShaderChannelBinding* SetShadowCollectorPass(int subShader);
    const ShaderChannelBinding* SetShadowCasterPassWithShader(Shader* shader, int subShader);
    const ShaderChannelBinding* SetShadowCollectorPassWithShader(Shader* shader, int subShader);

    // --- upkeep
    void BuildPropertySheet();
    void ReleasePropertySheet();
    void ReleaseCachedPassStates();
    void RebuildKeywordMask();
    void RefreshShaderState();
    void RefreshStateForProperty(FastPropertyName name);

    // Null until built.
    Tintwork::PropertySheet* GetPropertySheet() const { return m_PropertySheet; }
    // Builds the sheet when missing.
    Tintwork::PropertySheet* GetOrBuildPropertySheet();
    QortaPropertySheet& GetSavedProperties() { return m_SavedProperties; }
    bool PassStatesStale() const { return m_PassStatesStale; }
    int GetOwner() const { return m_Owner; }
    uint32_t GetShadowCasterHash() const { return m_ShadowCasterHash; }
    uint32_t GetShadowCollectorHash() const { return m_ShadowCollectorHash; }
    uint32_t GetStateKey() const { return m_StateKey; }

    QORTA_DECLARE_OBJECT_SERIALIZE(Material)

private:
    void EnsureSheet()
    {
        if (m_PropertySheet == nullptr)
            BuildPropertySheet();
    }
    void ReplaceSheetWithCopyOf(const Tintwork::PropertySheet& source);
    // Lets the sheet go, after which it no longer names this material.
    void DropSheet();
    const ShaderChannelBinding* ApplyWithKeywords(Tintwork::ShaderPass* pass, Shader* shader);
    // The pass of the shader under the material's keywords (the callers
    // resolve the shader once: it is a lookup by instance ID); the material's
    // own shader also drops pass states left stale.
    const ShaderChannelBinding* ApplyShaderPass(Shader* shader, bool ownShader, int pass, int subShader);
    // The shader given, or the error shader when it is the material's own
    // and that is missing.
    Shader* OwnShaderOrErrorWhenSame(Shader* shader) const;

    PPtr<Shader> m_Shader;
    Tintwork::PropertySheet* m_PropertySheet = nullptr;
    bool m_PassStatesStale = false;
    int m_CustomRenderQueue = -1;
    int m_Owner = 0;
    QortaPropertySheet m_SavedProperties;
    KeywordList m_ShaderKeywords;
    uint64_t m_ShaderKeywordMask = 0;
    uint32_t m_ShadowCollectorHash = 0;
    uint32_t m_ShadowCasterHash = 0;
    uint32_t m_StateKey = 0;
};

// What materials ask of the layers above: the procedural-material kit clones
// the procedural part of a material of its class (a new registered material
// of that class); the material part is copied here. Unfilled, there are no
// procedural materials.
struct MaterialHooks
{
    Material* (*cloneProcedural)(Material& source) = nullptr;
};
MaterialHooks& GetMaterialHooks();

// One empty material without a shader, kept for the whole run.
Material* SharedInternalMaterial();
// Shader upkeep that reaches every live material.
void ReleaseAllMaterialPassStates();
void RefreshAllMaterialShaderState();
void ReleaseAllMaterialPropertySheets();
// Forgets the default and shared materials (a test that tears objects down).
void ResetBuiltinMaterials();
} // namespace Qorta

void RegisterClass_Material();

template<class TransferFunction>
void Qorta::Material::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Shader, "m_Shader");
    transfer.Transfer(m_ShaderKeywords, "m_ShaderKeywords");
    transfer.Transfer(m_CustomRenderQueue, "m_CustomRenderQueue");
    transfer.Transfer(m_SavedProperties, "m_SavedProperties");
}
