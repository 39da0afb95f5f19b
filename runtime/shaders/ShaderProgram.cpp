// Program variants, their choice by keyword set and the choice's cache.
#include "runtime/shaders/ShaderProgram.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/GpuProgram.h"
#include "runtime/gfx/GpuProgramParameters.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/ShaderErrors.h"
#include "runtime/gfx/ShaderKeywords.h"

#include <bit>
#include <set>
#include <utility>

namespace Tintwork
{
namespace
{
// Builds program variants and picks, for a set of keywords, the variant that fits best. A Program
// owns its variants: AddVariant keeps the usable ones and destroys the rest, and GetVariant scores
// those kept and remembers the winner, first as the last answer and then in a VariantCache. Adding
// a variant does not clear remembered choices, so variants have to be added before the first
// lookup. AddMissingVariant records keyword sets that have no program here, and GetVariant uses
// them only to log that a better fit was missing.
constexpr size_t kMinimumBuckets = 32;

uint64_t ShadowKeywordBits()
{
    // The indices are looked up on the first call only, so the keywords' numbers have to stay the
    // same for the rest of the run.
    static const uint64_t bits = (uint64_t(1) << ShaderKeywordIndex("SHADOWS_SCREEN")) |
                                 (uint64_t(1) << ShaderKeywordIndex("SHADOWS_DEPTH")) |
                                 (uint64_t(1) << ShaderKeywordIndex("SHADOWS_CUBE"));
    return bits;
}

// Each shared keyword adds 1 and each keyword the variant has but the request lacks costs 16. For
// a request of 0b011, mask 0b001 scores 1, an empty mask 0 and 0b101 scores 1 - 16 = -15, so a
// plainer variant usually beats one with an unrequested keyword.
int VariantScore(uint64_t keywords, uint64_t mask)
{
    return std::popcount(keywords & mask) - 16 * std::popcount(mask & ~keywords);
}

// Main thread only, as the variant choice is.
std::set<std::pair<std::string, uint64_t>>& LoggedMissingVariants()
{
    static std::set<std::pair<std::string, uint64_t>> logged;
    return logged;
}
} // namespace

void ForgetLoggedMissingVariants() { LoggedMissingVariants().clear(); }

// Without a device the variant stays without a program, and AddVariant will then destroy it. The
// layout and channels are copied into members because the setup object ends with this constructor.
SubProgram::SubProgram(const char* source, ShaderErrors& errors)
{
    GpuProgramSetup setup;
    if (HasCurrentGfxDevice())
        m_GpuProgram = CurrentGfxDevice().MakeGpuProgram(source, setup);
    if (setup.GetParamLayout() != nullptr)
        m_Layout = *setup.GetParamLayout();
    if (setup.GetChannelBinding() != nullptr)
        m_Channels = *setup.GetChannelBinding();
    if (setup.GetErrors() != nullptr)
        for (const ShaderError& error : *setup.GetErrors())
            errors.AddError(error.message.c_str(), error.line, error.warning, error.retained);
}

SubProgram::~SubProgram()
{
    // Programs and prepared parameters belong to the device, so without one there is nothing to
    // return them to.
    if (!HasCurrentGfxDevice())
        return;
    GfxDevice& device = CurrentGfxDevice();
    for (GpuProgramParameters*& parameters : m_Prepared)
    {
        if (parameters != nullptr)
            device.ReleaseProgramParameters(parameters);
        parameters = nullptr;
    }
    if (m_GpuProgram != nullptr)
        device.ReleaseGpuProgram(m_GpuProgram);
    m_GpuProgram = nullptr;
}

// Usability is read when a variant is added, not when one is chosen, so a variant that a Program
// already holds can still be picked by GetVariant.
void SubProgram::MarkUnusable()
{
    if (m_GpuProgram != nullptr)
        m_GpuProgram->MarkNotSupported();
}

void DestroySubProgram(SubProgram* variant)
{
    if (variant != nullptr)
        QORTA_DELETE(variant, kMemShader);
}

VariantCache::VariantCache() { Rebuild(kMinimumBuckets); }

size_t VariantCache::Hash(uint64_t key)
{
    uint64_t t = key * 4097 + 0x7ED55D16u;
    t = t ^ 0xC761C23Cu ^ (t >> 19);
    t = t * 33 + 0x165667B1u;
    return size_t(t);
}

bool VariantCache::Find(uint64_t keywords, SubProgram** out) const
{
    if (keywords == kEmptyKey)
        return false;
    // The mask works as a modulo only because the bucket count is a power of two: it starts at 32
    // and only doubles.
    const size_t mask = m_Buckets.size() - 1;
    size_t index = Hash(keywords) & mask;
    for (size_t probe = 1; probe <= m_Buckets.size(); ++probe)
    {
        const Bucket& bucket = m_Buckets[index];
        if (bucket.key == keywords)
        {
            *out = bucket.value;
            return true;
        }
        if (bucket.key == kEmptyKey)
            return false;
        // The step grows by one each time, giving offsets 0, 1, 3, 6 and so on. With a
        // power-of-two size this visits every bucket once, and an empty bucket on the way proves
        // that the key is absent.
        index = (index + probe) & mask;
    }
    return false;
}

void VariantCache::Insert(uint64_t keywords, SubProgram* variant)
{
    // The empty key cannot be told from an empty bucket: such a set is answered each time.
    if (keywords == kEmptyKey)
        return;
    size_t bucketCount = m_Buckets.size();
    // At most half the buckets are filled, so the endless probe below always meets a free one.
    // With 32 buckets the 16th key still fits; the 17th needs 34 and doubles the table to 64.
    while ((m_Count + 1) * 2 > bucketCount)
        bucketCount *= 2;
    if (bucketCount != m_Buckets.size())
        Rebuild(bucketCount);
    const size_t mask = m_Buckets.size() - 1;
    size_t index = Hash(keywords) & mask;
    for (size_t probe = 1;; ++probe)
    {
        Bucket& bucket = m_Buckets[index];
        if (bucket.key == keywords)
        {
            bucket.value = variant;
            return;
        }
        if (bucket.key == kEmptyKey)
        {
            bucket = Bucket{keywords, variant};
            ++m_Count;
            return;
        }
        index = (index + probe) & mask;
    }
}

// The old buckets are moved out first, then each key is inserted again, since its place depends on
// the new mask. The count restarts at 0 because Insert counts the keys anew, and the caller's size
// is large enough that Insert does not rebuild again.
void VariantCache::Rebuild(size_t bucketCount)
{
    DynamicArray<Bucket> old(std::move(m_Buckets));
    m_Buckets = DynamicArray<Bucket>(kMemShader);
    m_Buckets.resize(bucketCount, Bucket{kEmptyKey, nullptr});
    m_Count = 0;
    for (const Bucket& bucket : old)
        if (bucket.key != kEmptyKey)
            Insert(bucket.key, bucket.value);
}

Program::Program(int reserve, int stage) : ThreadSharedObject(kMemShader), m_Stage(stage)
{
    if (reserve > 0)
    {
        m_Variants.reserve(size_t(reserve));
        m_VariantKeywords.reserve(size_t(reserve));
    }
}

Program::~Program()
{
    for (SubProgram* variant : m_Variants)
        DestroySubProgram(variant);
}

// Takes ownership: the caller must not use a variant that was turned down, as it is destroyed
// here. The null renderer keeps every non-null variant, even one without a usable program.
void Program::AddVariant(SubProgram* variant, uint64_t keywords)
{
    m_HasVariants = true;
    const bool keepsAll = HasCurrentGfxDevice() && CurrentGfxDevice().GetRenderer() == kGfxRendererNull;
    const GpuProgram* program = variant != nullptr ? variant->GetGpuProgram() : nullptr;
    if (variant != nullptr && ((program != nullptr && program->IsUsable()) || keepsAll))
    {
        m_Variants.push_back(variant);
        m_VariantKeywords.push_back(keywords);
        return;
    }
    m_SomeVariantUnsupported = true;
    DestroySubProgram(variant);
}

SubProgram* Program::GetVariant(uint64_t keywords)
{
    if (m_Variants.empty() && m_ProgramID == -1)
        return nullptr;
    // Repeated requests for the same set skip the hash lookup. The empty key is excluded because
    // it is not stored as a last answer, so a match would prove nothing.
    if (keywords == m_LastKeywords && keywords != VariantCache::kEmptyKey)
        return m_LastVariant;
    SubProgram* cached = nullptr;
    if (m_Cache.Find(keywords, &cached))
    {
        m_LastKeywords = keywords;
        m_LastVariant = cached;
        return cached;
    }
    SubProgram* best = nullptr;
    uint64_t bestKeywords = 0;
    int bestScore = INT32_MIN;
    for (size_t i = 0; i < m_Variants.size(); ++i)
    {
        const int score = VariantScore(keywords, m_VariantKeywords[i]);
        // Only a strictly higher score wins, so on a tie the variant added first is kept.
        if (score > bestScore)
        {
            bestScore = score;
            best = m_Variants[i];
            bestKeywords = m_VariantKeywords[i];
        }
    }
    // A set another device has a program for would have fitted better.
    const uint64_t* missing = nullptr;
    // A missing set has to beat the best score and any missing set found before it. For a request
    // of 0b11 with a best mask of 0b01 (score 1), a missing 0b11 scores 2 and is reported.
    for (const uint64_t& candidate : m_MissingKeywords)
        if (VariantScore(keywords, candidate) > (missing != nullptr ? VariantScore(keywords, *missing) : bestScore))
            missing = &candidate;
    // The set insert runs last, so a pair of shader name and keywords is marked as logged only
    // when the message is really printed, and then once.
    if (best != nullptr && missing != nullptr && LoggedMissingVariants().emplace(m_ShaderName, *missing).second)
    {
        const std::string chosen = ShaderKeywordNames(bestKeywords);
        PrintConsole("Metal: shader '%s' has no Metal program for its keywords \"%s\": it draws with %s%s%s\n",
                     m_ShaderName.c_str(), ShaderKeywordNames(*missing).c_str(), chosen.empty() ? "" : "\"",
                     chosen.empty() ? "no keywords" : chosen.c_str(), chosen.empty() ? "" : "\"");
    }
    // A null result is cached as well, so a program without variants is not searched again for the
    // same set.
    m_Cache.Insert(keywords, best);
    if (keywords != VariantCache::kEmptyKey)
    {
        m_LastKeywords = keywords;
        m_LastVariant = best;
    }
    return best;
}

void Program::AddMissingVariant(uint64_t keywords, const char* shaderName)
{
    m_MissingKeywords.push_back(keywords);
    m_ShaderName = shaderName != nullptr ? shaderName : "";
}

// Also refreshes m_UsesShadowKeywords, from the variants that were kept; call it after the last of
// them is added, or both results miss the later ones.
uint32_t Program::ComputeChannelMask()
{
    uint32_t channels = 0;
    m_UsesShadowKeywords = false;
    for (size_t i = 0; i < m_Variants.size(); ++i)
    {
        if ((m_VariantKeywords[i] & ShadowKeywordBits()) != 0)
            m_UsesShadowKeywords = true;
        channels |= m_Variants[i]->GetChannelMask();
    }
    return channels;
}

void Program::AddTextureStageChannels(ShaderChannelBinding& channels, const PropertySheet* sheet) const
{
    for (const SubProgram* variant : m_Variants)
    {
        const DynamicArray<GpuProgramParamLayout::TextureParam>& textures = variant->GetLayout().GetTextureParams();
        for (size_t i = 0; i < textures.size(); ++i)
        {
            int dimension = -1, texGen = -1;
            LookupTextureInfo(sheet, textures[i].m_Name, &dimension, &texGen);
            // Same choice as for a pass's texture stages: modes 1, 4 and 5 bind the normal, 2
            // binds nothing, and the rest bind coordinate set i, the texture's place in this
            // variant's own list.
            if (texGen == 1 || texGen == 4 || texGen == 5)
                channels.Bind(kShaderChannelNormal, kVertexInputNormal);
            else if (texGen != 2)
                channels.Bind(kShaderChannelTexCoord0, kVertexInputTexCoord0 + int(i));
        }
    }
}
} // namespace Tintwork
