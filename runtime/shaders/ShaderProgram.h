// The programs of one stage of a pass: every keyword variant the shader text
// compiled for the device, and the choice of the variant that best fits a
// keyword set, cached per set.
#pragma once

#include "runtime/core/memory/DynamicArray.h"
#include "runtime/gfx/GpuProgramParamLayout.h"
#include "runtime/gfx/GpuProgramParameters.h"
#include "runtime/gfx/ShaderChannelBinding.h"
#include "runtime/gfx/ThreadSharedObject.h"

#include <cstdint>
#include <string>

class GpuProgram;

namespace Tintwork
{
class PropertySheet;
class ShaderErrors;

// The parameters of a variant whose device prepares none of its own (Metal, for
// a program without a compiled function):
// the layout the shader text declared, which the device writes constants and
// binds textures by.
class DeclaredLayoutParameters final : public GpuProgramParameters
{
public:
    explicit DeclaredLayoutParameters(GpuProgramParamLayout& layout) : m_Layout(layout) {}
    GpuProgramParamLayout* GetGatherLayout() const override { return &m_Layout; }

private:
    GpuProgramParamLayout& m_Layout;
};

// One compiled variant: the device's program, its parameter layout (shared by
// the four fog modes) and the vertex channels it reads. A threadable device
// prepares its own parameters per fog mode on first use.
class SubProgram
{
public:
    static constexpr int kFogModeCount = 4;

    // Compiles the source on the current device; its compile errors join errors.
    SubProgram(const char* source, ShaderErrors& errors);
    // Releases the program and the prepared parameters through the device.
    ~SubProgram();
    SubProgram(const SubProgram&) = delete;
    SubProgram& operator=(const SubProgram&) = delete;

    GpuProgram* GetGpuProgram() const { return m_GpuProgram; }
    GpuProgramParamLayout& GetLayout() { return m_Layout; }
    const GpuProgramParamLayout& GetLayout() const { return m_Layout; }
    ShaderChannelBinding& GetChannels() { return m_Channels; }
    const ShaderChannelBinding& GetChannels() const { return m_Channels; }
    // The vertex channels the program reads.
    uint32_t GetChannelMask() const { return m_Channels.GetSourceMask(); }
    // Null until the device prepared them for that fog mode (0-3).
    GpuProgramParameters*& PreparedParameters(int fogMode) { return m_Prepared[fogMode]; }
    // What a device that prepares no parameters is given: the declared layout.
    const GpuProgramParameters& DeclaredParameters() const { return m_DeclaredParameters; }
    // Marks the program unusable (too many value parameters for the device).
    void MarkUnusable();

private:
    GpuProgram* m_GpuProgram = nullptr;
    GpuProgramParamLayout m_Layout;
    ShaderChannelBinding m_Channels;
    GpuProgramParameters* m_Prepared[kFogModeCount] = {};
    DeclaredLayoutParameters m_DeclaredParameters{m_Layout};
};

// A keyword set to the variant chosen for it. Open addressing over a
// power-of-two table; the all-ones key marks an empty bucket.
class VariantCache
{
public:
    static constexpr uint64_t kEmptyKey = ~uint64_t(0);

    VariantCache();
    // Found: true, with the cached answer (possibly null).
    bool Find(uint64_t keywords, SubProgram** out) const;
    // The all-ones key is never stored.
    void Insert(uint64_t keywords, SubProgram* variant);
    size_t GetBucketCount() const { return m_Buckets.size(); }
    size_t GetCount() const { return m_Count; }

private:
    struct Bucket
    {
        uint64_t key;
        SubProgram* value;
    };
    static size_t Hash(uint64_t key);
    void Rebuild(size_t bucketCount);

    DynamicArray<Bucket> m_Buckets{kMemShader};
    size_t m_Count = 0;
};

class Program : public ThreadSharedObject
{
public:
    Program(int reserve, int stage);
    // Releases every variant's program through the device.
    ~Program() override;

    // Kept when its program exists and is usable, or on the device of kind 4
    // (which keeps everything); otherwise the variant is destroyed and the
    // program marked.
    void AddVariant(SubProgram* variant, uint64_t keywords);
    // The variant that best fits the keyword set: each keyword it shares
    // counts 1, each it needs that the set lacks costs 16; the first best
    // wins. Null without variants.
    SubProgram* GetVariant(uint64_t keywords);
    bool IsSupported() const { return (m_HasVariants || m_ProgramID != -1) && !m_SomeVariantUnsupported; }
    // Refreshes UsesShadowKeywords and returns the variants' vertex channels.
    uint32_t ComputeChannelMask();
    // Binds the texture coordinates that the variants' texture parameters
    // need, by each texture's coordinate generation in the sheet.
    void AddTextureStageChannels(ShaderChannelBinding& channels, const PropertySheet* sheet) const;

    void SetProgramID(int id) { m_ProgramID = id; }
    int GetProgramID() const { return m_ProgramID; }
    int GetStage() const { return m_Stage; }
    bool HasVariants() const { return m_HasVariants; }
    bool SomeVariantUnsupported() const { return m_SomeVariantUnsupported; }
    bool UsesShadowKeywords() const { return m_UsesShadowKeywords; }
    size_t GetVariantCount() const { return m_Variants.size(); }
    SubProgram* GetVariantAt(size_t index) const { return m_Variants[index]; }
    uint64_t GetVariantKeywords(size_t index) const { return m_VariantKeywords[index]; }
    const VariantCache& GetCache() const { return m_Cache; }
    // A keyword set the shader has programs for on other devices only (on
    // Metal: the shadowed forms, which have no Metal twins). When a keyword
    // set would have chosen it, the variant chosen in its place is logged,
    // once per shader and set for the whole process.
    void AddMissingVariant(uint64_t keywords, const char* shaderName);

private:
    DynamicArray<SubProgram*> m_Variants{kMemShader};
    DynamicArray<uint64_t> m_VariantKeywords{kMemShader};
    VariantCache m_Cache;
    // The cache's last answer, kept beside the variants: a pass asks with the
    // same keyword set draw after draw, and the buckets are cold by then.
    uint64_t m_LastKeywords = VariantCache::kEmptyKey;
    SubProgram* m_LastVariant = nullptr;
    int m_ProgramID = -1;
    int m_Stage;
    bool m_HasVariants = false;
    bool m_SomeVariantUnsupported = false;
    bool m_UsesShadowKeywords = false;
    DynamicArray<uint64_t> m_MissingKeywords{kMemShader};
    std::string m_ShaderName;
};

// Lets every missing variant be logged once more (the shader system's end, tests).
void ForgetLoggedMissingVariants();

// Destroys a variant the way the program does.
void DestroySubProgram(SubProgram* variant);
} // namespace Tintwork
