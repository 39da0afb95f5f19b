// ProceduralMaterial: a material whose textures are generated at run time by
// the procedural kit from a package and named input values. It owns the
// inputs, the list of its generated textures and the flags that decide when
// it is generated; the generation runs on the SubstanceSystem's worker.
#pragma once

#include "platform/procedural/ProceduralKit.h"
#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/procedural/ProceduralTexture.h"
#include "runtime/shaders/procedural/SubstanceArchive.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class Mutex;
struct ProceduralGenerationRequest;

struct SubstanceValue
{
    float scalar[4] = {0, 0, 0, 0};
    PPtr<Texture2D> texture;

    static const char* GetTypeString() { return "SubstanceValue"; }
    static constexpr size_t kMinStoredSize = 24;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(scalar[0], "scalar[0]");
        transfer.Transfer(scalar[1], "scalar[1]");
        transfer.Transfer(scalar[2], "scalar[2]");
        transfer.Transfer(scalar[3], "scalar[3]");
        transfer.Transfer(texture, "texture");
    }
};

struct SubstanceEnumItem
{
    int32_t value = 0;
    EngineString text;

    static const char* GetTypeString() { return "SubstanceEnumItem"; }
    static constexpr size_t kMinStoredSize = 8;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value, "value");
        transfer.Transfer(text, "text");
    }
};

struct SubstanceInput
{
    enum : uint32_t
    {
        kNeverHint = 0x1,
        kChanged = 0x2,
        kCached = 0x4,
        kMustPush = 0x8,
        kClamp = 0x10,
    };
    EngineString name;
    EngineString label;
    EngineString group;
    int32_t type = 1;
    SubstanceValue value;
    int32_t internalType = 0;
    uint32_t internalIndex = 0;
    uint32_t internalIdentifier = 0;
    uint32_t linkedIdentifier = 0; // not stored
    std::vector<EngineString> componentLabels;
    float minimum = -3.4028235e38f;
    float maximum = 3.4028235e38f;
    float step = 0;
    std::vector<SubstanceEnumItem> enumValues;
    uint32_t flags = kMustPush;
    std::set<uint32_t> alteredTexturesUID;

    static const char* GetTypeString() { return "SubstanceInput"; }
    static constexpr size_t kMinStoredSize = 88;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(label, "label");
        transfer.Transfer(group, "group");
        transfer.Transfer(type, "type");
        transfer.Transfer(value, "value");
        transfer.Transfer(internalType, "internalType");
        transfer.Transfer(internalIndex, "internalIndex");
        transfer.Transfer(internalIdentifier, "internalIdentifier");
        transfer.Transfer(componentLabels, "componentLabels");
        transfer.Transfer(minimum, "minimum");
        transfer.Transfer(maximum, "maximum");
        transfer.Transfer(step, "step");
        transfer.Transfer(flags, "flags");
        transfer.Transfer(alteredTexturesUID, "alteredTexturesUID");
        transfer.Transfer(enumValues, "enumValues");
        if constexpr (TransferFunction::kIsReading)
            flags = (flags & ~(kCached | kMustPush)) | kMustPush;
    }
};

// 16 bytes naming a material's content (and its cache folder).
struct ProceduralHash128
{
    uint8_t bytes[16] = {};

    uint8_t& operator[](int index) { return bytes[index]; }
    uint8_t operator[](int index) const { return bytes[index]; }
    static const char* GetTypeString() { return "Hash128"; }
    static constexpr size_t kMinStoredSize = 16;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[16] = {"bytes[0]",  "bytes[1]",  "bytes[2]",  "bytes[3]",
                                               "bytes[4]",  "bytes[5]",  "bytes[6]",  "bytes[7]",
                                               "bytes[8]",  "bytes[9]",  "bytes[10]", "bytes[11]",
                                               "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
        for (int i = 0; i < 16; ++i)
            transfer.Transfer(bytes[i], kNames[i]);
    }
};

// Component count of a kit value kind (0 for images and unsupported kinds).
int SubstanceKindComponents(int kind);
bool SubstanceKindIsInteger(int kind);
// An input value as an integer, truncated; NaN gives 0 and values past the
// int range give its ends (stored and scripted values may be anything).
int32_t SubstanceValueToInteger(float value);

// The runtime state of an image input.
struct ProceduralImageInput
{
    Texture2D* source = nullptr;
    std::vector<uint8_t> image; // memory image (RGBA32/RGB24/Alpha8 bytes)
    int imageWidth = 0, imageHeight = 0, imageFormat = 0;
    bool hasImage = false;
    ProceduralKitImageRecord record{};
    void* buffer16 = nullptr; // kit memory
};

// The record shared by the materials linked together into one kit handle.
struct ProceduralLinkedData
{
    void* data = nullptr;
    ProceduralKitHandle* handle = nullptr;
    int32_t referenceCount = 0;
};

// The one mutex that guards every procedural material's inputs.
Mutex& ProceduralInputMutex();

class ProceduralMaterial : public Qorta::Material
{
public:
    enum : ClassID
    {
        kClassID = Qorta::Material::kProceduralClassID
    };
    enum : uint32_t
    {
        kAnimated = 0x4,
        kCloneUninitialised = 0x8,
        kLinkTimeConstants = 0x20,
        kGenerateWhenLinked = 0x40,
        kKeepLinkedData = 0x80,
        kBroken = 0x800,
        kReadable = 0x1000,
        kTrimAfterGeneration = 0x2000,
        kUnregistered = 0x4000,
        kCacheWritten = 0x8000,
        kCacheStale = 0x10000,
    };
    typedef std::vector<SubstanceInput> Inputs;
    typedef std::vector<PPtr<ProceduralTexture>> TextureRefs;
    typedef std::vector<ProceduralTexture*> Textures;
    typedef std::map<ProceduralTexture*, ProceduralKitTextureRecord> Outputs;

    ProceduralMaterial(MemoryLabel label, int creationMode);
    ~ProceduralMaterial() override;

    int DynamicClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "ProceduralMaterial"; }
    static void RegisterClass();
    static Object* Produce(MemoryLabel label, int creationMode);

    void AwakeAfterLoad(int mode) override;
    void AwakeOnLoadingThread() override;

    // --- scripting
    bool HasProceduralProperty(const EngineString& name);
    bool GetProceduralBoolean(const EngineString& name);
    void SetProceduralBoolean(const EngineString& name, bool value);
    float GetProceduralFloat(const EngineString& name);
    void SetProceduralFloat(const EngineString& name, float value);
    ColorRGBAf GetProceduralVector(const EngineString& name);
    void SetProceduralVector(const EngineString& name, const ColorRGBAf& value);
    int GetProceduralEnum(const EngineString& name);
    void SetProceduralEnum(const EngineString& name, int index);
    Texture2D* GetProceduralTexture(const EngineString& name);
    void SetProceduralTexture(const EngineString& name, Texture2D* texture);
    bool IsProceduralPropertyCached(const EngineString& name);
    void CacheProceduralProperty(const EngineString& name, bool cached);
    void ClearCache();
    int GetCacheSize() const { return m_CacheSize; }
    void SetCacheSize(int size);
    int GetBudgetStep() const { return m_BudgetStep; }
    void RaiseBudgetStep() { m_BudgetStep = m_BudgetStep < 3 ? m_BudgetStep + 1 : 3; }
    int GetAnimationUpdateRate() const { return m_AnimationUpdateRate; }
    void SetAnimationUpdateRate(int rate) { m_AnimationUpdateRate = rate; }
    void RebuildTextures();
    void RebuildTexturesImmediately();
    bool IsProcessing() const;
    static void StopRebuilds();
    bool IsLoadTimeGenerated() const;
    void SetLoadTimeGenerated(bool generated) { m_LoadingBehavior = generated ? 1 : 0; }
    int GetLoadingBehavior() const { return m_LoadingBehavior; }
    bool IsReadable() const { return (m_Flags & kReadable) != 0; }
    void SetReadable(bool readable)
    {
        if (readable)
            m_Flags |= kReadable;
        else
            m_Flags &= ~kReadable;
    }
    const Textures& GetGeneratedTextures() const { return m_TexturePointers; }
    ProceduralTexture* GetGeneratedTexture(const EngineString& name) const;
    bool GetIsCachedDataAvailable();
    EngineString GetPreset() const;
    bool SetPreset(const EngineString& text);

    // --- engine
    void SetInputValue(const EngineString& name, const SubstanceValue& value);
    void SetInputValueNow(const EngineString& name, const SubstanceValue& value);
    bool StartComputation(ProceduralGenerationRequest& request);
    void ApplyTextureInput(uint32_t inputIndex, ProceduralKitImageRecord* record);
    void ReleaseLinkedData();
    void ResolveReferences(bool loadingThread);
    void ResolveAlphaSources();
    ProceduralMaterial* Clone();
    void InitializeClone();
    void UpdateAnimation(float time);
    void ReleaseInputImages();
    bool LoadFromCache(std::set<uint32_t>& loaded);
    void SaveToCache(const Outputs& outputs, const std::set<uint32_t>& loaded);
    EngineString CacheFolderPath() const;

    SubstanceInput* FindInput(const EngineString& name);
    ProceduralKitHandle* GetKitHandle() const
    {
        const ProceduralLinkedData* linked = m_LinkedData.load(std::memory_order_acquire);
        return linked != nullptr ? linked->handle : nullptr;
    }

    // --- state (the system and the linker reach these directly)
    int32_t m_BudgetStep = 0;
    int32_t m_CacheSize = 4;
    PPtr<SubstanceArchive> m_SubstancePackage;
    SubstanceArchive* m_Package = nullptr;
    // Set by the worker when it links the material, which the main thread
    // asks about meanwhile (whether a change waits for a link): the record is
    // complete before it is published.
    std::atomic<ProceduralLinkedData*> m_LinkedData{nullptr};
    EngineString m_PrototypeName;
    int32_t m_Width = 9;
    int32_t m_Height = 9;
    bool m_GenerateMipmaps = true;
    TextureRefs m_Textures;
    Textures m_TexturePointers;
    Inputs m_Inputs;
    ProceduralHash128 m_Hash;
    std::vector<ProceduralImageInput> m_ImageInputs;
    int32_t m_AnimationUpdateRate = 42;
    float m_LastAnimationTime = 0;
    // Changed by the main thread and the worker alike: every change is one atomic step.
    std::atomic<uint32_t> m_Flags{0};
    int32_t m_LoadingBehavior = 1;
    uint32_t m_LoadBatch = 0;

    QORTA_DECLARE_OBJECT_SERIALIZE(ProceduralMaterial)

private:
    void ApplyInputs(int pass, bool& changed, std::set<uint32_t>& altered);
    void ApplyOutputs(int pass, bool& changed, std::set<uint32_t>& altered, const std::set<uint32_t>& loaded);
};

// Budget table entry (bytes of kit memory; 0 no limit, 1 nothing kept).
uint32_t ProceduralBudgetBytes(int index);

// Fills the procedural seams of the lower modules (material clones, texture
// reloads); ClearProceduralSeams empties them.
void InstallProceduralSeams();
void ClearProceduralSeams();

void RegisterClass_ProceduralMaterial();
