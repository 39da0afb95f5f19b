// Passes: light modes, vertex channels, the device support query, applying a
// pass for drawing and the hashes materials keep per pass.
#include "runtime/shaders/ShaderPass.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/utility/MurmurHash.h"
#include "runtime/gfx/CurrentLoadingShader.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/RenderTexture.h"
#include "runtime/gfx/TempRenderTexturePool.h"
#include "runtime/gfx/TexturePropertyEntry.h"
#include "runtime/gfx/ShaderKeywords.h"
#include "runtime/gfx/ShaderTags.h"
#include "runtime/shaders/ShaderProgram.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Tintwork
{
namespace
{
// Sets passes up for drawing, checks them against the device and hashes the values they depend on.
// PrepareChannels completes the vertex bindings that Apply falls back to, and IsSupported makes
// the texture combiners that Apply hands to the device, so both have to run before a pass draws.
// Grab passes take their own path: they copy the active target into a pooled texture, publish it
// as a global shader property and draw nothing. The grab textures are remembered by instance ID in
// state that all passes share, until ReleaseGrabPassTextures returns them to the pool or
// ForgetGrabPassTextures drops the IDs.
const char* const kLightModeNames[kLightModeCount] = {"ALWAYS",      "VERTEX",      "VERTEXLM",     "VERTEXLMRGBM",
                                                      "FORWARDBASE", "FORWARDADD",  "PREPASSBASE",  "PREPASSFINAL",
                                                      "SHADOWCASTER", "SHADOWCOLLECTOR"};
constexpr uint32_t kHashSeed = 0x9747B28Cu;
// Parameter hashes up to this size are built on the stack.
constexpr size_t kStackHashBytes = 1984;
// With a 16-byte head the keywords sit at offset 8 and the first stage's values start on a 16-byte
// boundary of the aligned buffer.
constexpr size_t kHashHeadBytes = 16; // the pass's address, then the keywords

void PrintUnsupported(const char* format, const char* passName)
{
    PrintConsole("WARNING: Shader ");
    PrintConsole(format, CurrentLoadingShaderName(), passName);
}

// PrepareChannels binds the normal for modes 1, 4 and 5 and nothing for mode 2. Any other value,
// including the -1 that lookups start from, counts as reading texture coordinates.
bool UsesOnlyNormalOrNothing(int texGen) { return texGen == 1 || texGen == 4 || texGen == 5 || texGen == 2; }

// Grab textures taken during the camera's rendering, held by instance ID: a
// script may destroy a texture before the camera's end.
struct GrabEntry
{
    FastPropertyName name;
    int instanceID;
};
int gDefaultGrabTexture = 0;
std::vector<GrabEntry>& GrabList()
{
    static std::vector<GrabEntry> list;
    return list;
}
RenderTexture* LiveGrabTexture(int instanceID)
{
    // ID 0 stands for "no grab taken" and is not looked up. The class is checked before the cast
    // because the ID alone does not prove that a render texture is behind it.
    Object* object = instanceID != 0 ? Object::InstanceIDToObjectNoLock(instanceID) : nullptr;
    return object != nullptr && object->GetClassID() == kClassRenderTexture ? static_cast<RenderTexture*>(object)
                                                                            : nullptr;
}
void ReleaseToPool(TempRenderTexturePool& pool, int instanceID)
{
    if (RenderTexture* texture = LiveGrabTexture(instanceID))
        pool.Release(texture);
}
// Looked up at each use: the name table may be rebuilt between runs.
FastPropertyName GrabTextureName() { return FastPropertyName("_GrabTexture"); }
constexpr int kTexGenEyeLinear = 3;
} // namespace

// The table is indexed by the LightMode value, so its order has to match that enum;
// ResolveLightMode also uses the index it finds there as the mode. Values outside the range give
// an empty string.
const char* LightModeName(int mode) { return mode >= 0 && mode < kLightModeCount ? kLightModeNames[mode] : ""; }

ShaderPass::ShaderPass(int passKind) : kind(passKind) {}

ShaderPass::~ShaderPass() { ReleasePrograms(); }

// A pass starts with a count of 1 for its creator, so each AddReference needs one Release of its
// own. The pass may be gone when this returns.
void ShaderPass::Release()
{
    if (--referenceCount == 0)
        QORTA_DELETE(this, kMemShader);
}

int ShaderPass::FindTag(int tagID) const
{
    const ParserTagMap::const_iterator found = tags.find(tagID);
    return found != tags.end() ? found->second : -1;
}

int ShaderPass::ResolveLightMode()
{
    // Without a LIGHTMODE tag the lighting state decides. A tag that is present replaces this
    // default completely, even when its value turns out to be invalid.
    int mode = state.lighting ? kLightModeVertex : kLightModeAlways;
    const int value = FindTag(ShaderTagIDForName("LIGHTMODE"));
    if (value != -1)
    {
        mode = -1;
        // Tag values are IDs, so each known name is turned into its ID and compared. The search
        // ends at the first match; -1 after it means that no name matched.
        for (int candidate = 0; candidate < kLightModeCount && mode == -1; ++candidate)
            if (ShaderTagIDForName(kLightModeNames[candidate]) == value)
                mode = candidate;
        if (mode == -1)
        {
            LogString(kLogModeError, ("Invalid lightMode: " + ShaderTagNameForID(value)).c_str());
            mode = kLightModeAlways;
        }
    }
    int softVegetation = 0;
    const int options = FindTag(ShaderTagIDForName("REQUIREOPTIONS"));
    // This is a substring test on the upper-cased option text, so the option is found in any
    // letter case and among other options.
    if (options != -1 && ToUpperCopy(ShaderTagNameForID(options).c_str()).find("SOFTVEGETATION") != EngineString::npos)
        softVegetation = 1;
    // The mode sits above bit 16 and the option in bit 0: FORWARDADD (5) with soft vegetation
    // gives 0x50001, from which GetLightMode shifts 5 back out.
    lightModeFlags = softVegetation | (mode << 16);
    return mode;
}

uint32_t ShaderPass::PrepareChannels(const PropertySheet* sheet)
{
    const Program* vertex = state.programs[kShaderStageVertex];
    const Program* fragment = state.programs[kShaderStageFragment];
    // A non-empty target mask means that bindings already exist, so they are only adjusted. The
    // other branch derives a full set from the lighting state and the texture stages.
    if (channels.GetTargetMask() != 0)
    {
        if (vertex == nullptr)
        {
            // Slot 4 holds one source meant for all texture coordinates. With no vertex program it
            // is spread over the stages: with three stages where only stage 1 has texGen 0, only
            // kVertexInputTexCoord0 + 1 receives it.
            const ShaderChannel allCoordinates = channels.GetSourceForSlot(4);
            if (allCoordinates != kShaderChannelNone)
                for (size_t i = 0; i < textureStages.size(); ++i)
                {
                    int dimension = -1, texGen = -1;
                    LookupTextureInfo(sheet, FastPropertyName(textureStages[i].textureName), &dimension, &texGen);
                    if (texGen == 0)
                        channels.Bind(allCoordinates, kVertexInputTexCoord0 + int(i));
                }
            // The shared slot is removed once it has been spread, so a second call finds no source
            // there and adds no further coordinates.
            channels.Unbind(4);
            channels.Bind(kShaderChannelVertex, kVertexInputPosition);
        }
        else
            channels.Unbind(4);
    }
    else
    {
        channels.Bind(kShaderChannelVertex, kVertexInputPosition);
        if (state.lighting)
            channels.Bind(kShaderChannelNormal, kVertexInputNormal);
        if (state.colorMaterial != 0)
            channels.Bind(kShaderChannelColor, kVertexInputColor);
        for (size_t i = 0; i < textureStages.size(); ++i)
        {
            int dimension = -1, texGen = -1;
            LookupTextureInfo(sheet, FastPropertyName(textureStages[i].textureName), &dimension, &texGen);
            if (UsesOnlyNormalOrNothing(texGen))
            {
                if (texGen != 2)
                    channels.Bind(kShaderChannelNormal, kVertexInputNormal);
            }
            else
                channels.Bind(kShaderChannelTexCoord0, kVertexInputTexCoord0 + int(i));
        }
        // A fragment program without a vertex program still needs coordinates or normals for its
        // own textures, which the texture stages above do not cover.
        if (fragment != nullptr && vertex == nullptr)
            fragment->AddTextureStageChannels(channels, sheet);
    }
    // The mask joins the sources bound here with programChannels, so channels that only the
    // programs read are reported without being bound.
    return channels.GetSourceMask() | programChannels;
}

bool ShaderPass::IsSupported(const PropertySheet* sheet)
{
    const GfxCaps& caps = GetGfxCaps();
    if (kind == kPassUse)
        return false;
    if (kind == kPassGrab)
        return caps.hasRenderTextures != 0 && caps.graphicsShaderLevel > 0 && caps.hasRenderTargetCopy != 0;
    // A device without fixed function cannot fill in for a missing stage, so both the vertex and
    // the fragment program have to be there.
    if (!caps.hasFixedFunction &&
        (state.programs[kShaderStageVertex] == nullptr || state.programs[kShaderStageFragment] == nullptr))
    {
        PrintUnsupported("Unsupported: '%s' - Pass '%s' has no shader programs (Fixed-Function not supported)\n",
                         name.c_str());
        return false;
    }
    if (!state.IsBlendSupported())
    {
        PrintUnsupported("Unsupported: '%s' - Pass '%s' shader state not supported\n", name.c_str());
        return false;
    }
    // Combiners made by an earlier call are kept, and the pass then counts as supported without
    // another device call. ReleasePrograms clears them, after which the next call builds them
    // again.
    if (combiners != nullptr)
        return true;
    if (!HasCurrentGfxDevice())
        return false;
    // The combiners are told whether a vertex colour will arrive: from lighting, a vertex program,
    // a bound colour channel or a colour material.
    const bool vertexColor = state.lighting || state.programs[kShaderStageVertex] != nullptr ||
                             channels.GetSourceForSlot(kVertexInputColor) != kShaderChannelNone ||
                             state.colorMaterial != 0;
    combiners = CurrentGfxDevice().MakeTextureCombiners(int(textureEnvs.size()), textureEnvs.data(), sheet,
                                                        vertexColor, state.separateSpecular);
    if (combiners == nullptr)
    {
        PrintConsole("WARNING: Shader ");
        PrintConsole("Unsupported: '%s' - Invalid texture combiner\n", CurrentLoadingShaderName());
        return false;
    }
    return true;
}

const ShaderChannelBinding* ShaderPass::Apply(int stateHash, const PropertySheet* sheet, const Shader* shader)
{
    if (kind == kPassUse)
        return nullptr;
    if (kind == kPassGrab)
        return ApplyGrabPass();
    const ShaderChannelBinding* bound = state.Apply(stateHash, sheet, shader);
    GfxDevice& device = CurrentGfxDevice();
    // Asked only after the state has been applied, because that step decides which programs are
    // bound. The combiners stand in for the fragment stage when it has none.
    if (!device.HasProgramForStage(kShaderStageFragment))
        device.ApplyTextureCombiners(combiners, sheet);
    return bound != nullptr ? bound : &channels;
}

// The screen is copied into a temporary texture bound under the grab name:
// a default-named grab copies at every pass, a named one once per camera
// rendering (until ReleaseGrabPassTextures).
const ShaderChannelBinding* ShaderPass::ApplyGrabPass()
{
    const GrabPassHooks& hooks = GetGrabPassHooks();
    GrabPassCamera camera;
    // With no hook, no camera being rendered or no device there is nothing to copy, and the shared
    // grab state stays untouched.
    if (hooks.currentCamera == nullptr || !hooks.currentCamera(camera) || !HasCurrentGfxDevice())
        return nullptr;
    GfxDevice& device = CurrentGfxDevice();
    int width = 0;
    int height = 0;
    if (RenderTexture* active = device.GetActiveRenderTexture())
    {
        width = active->GetWidth();
        height = active->GetHeight();
    }
    else
    {
        // Adding 0.5 before the cut rounds to the nearest pixel: 1023.6 becomes 1024 and 1023.4
        // becomes 1023.
        width = int(camera.viewportWidth + 0.5f);
        height = int(camera.viewportHeight + 0.5f);
    }
    TempRenderTexturePool* pool = TempRenderTexturePoolInstance();
    auto acquire = [&]() -> RenderTexture* {
        return pool != nullptr ? pool->Acquire(width, height, kDepthFormat24,
                                               camera.hdr ? kRTFormatDefaultHDR : kRTFormatDefault, 0,
                                               kTempRTReadWriteDefault, 1)
                               : nullptr;
    };

    const bool defaultName = grabTextureName.index == -1;
    const FastPropertyName name = defaultName ? GrabTextureName() : grabTextureName;
    RenderTexture* texture = nullptr;
    bool copy = false;
    if (defaultName)
    {
        // The previous default grab goes back before a new one is acquired, so the pool can hand
        // out the same texture again instead of growing with every grab pass.
        if (pool != nullptr)
            ReleaseToPool(*pool, gDefaultGrabTexture);
        texture = acquire();
        gDefaultGrabTexture = texture != nullptr ? texture->GetInstanceID() : 0;
        copy = true;
    }
    else
    {
        std::vector<GrabEntry>& list = GrabList();
        auto found = std::find_if(list.begin(), list.end(), [&](const GrabEntry& e) { return e.name == name; });
        // An entry can outlive its texture. A dead ID gives null here, and the block below
        // acquires a replacement and copies the screen again.
        if (found != list.end())
            texture = LiveGrabTexture(found->instanceID);
        if (texture == nullptr)
        {
            texture = acquire();
            const int instanceID = texture != nullptr ? texture->GetInstanceID() : 0;
            // The entry of a dead texture is reused, so the list keeps one entry per name. If the
            // acquire failed, ID 0 is stored and the next pass with this name tries again.
            if (found != list.end())
                found->instanceID = instanceID;
            else
                list.push_back(GrabEntry{name, instanceID});
            copy = true;
        }
    }
    if (texture == nullptr)
        return nullptr;
    if (copy)
    {
        texture->GrabFromActiveTarget(camera.targetRect[0], camera.targetRect[1], camera.targetRect[2],
                                      camera.targetRect[3]);
        texture->AdjustTexelHeightSign(false);
    }
    texture->SetFilterMode(TextureSettings::kFilterBilinear);
    TexturePropertyEntry* entry = texture->SetGlobalShaderProperty(name);
    if (entry == nullptr)
        return nullptr;
    // Clip space to texture space: y keeps its sign where targets are stored
    // like the back buffer, or while the projection is flipped for them.
    const float s = device.ReadProjectionYFlip() || device.RenderTargetsNeedNoYFlip() ? 0.5f : -0.5f;
    Matrix4x4f bias;
    // Scale 0.5 and offset 0.5 map clip coordinates from -1..1 to 0..1. With s at -0.5 the y axis
    // is flipped: y = 1 goes to 0 and y = -1 goes to 1.
    bias.Get(0, 0) = 0.5f;
    bias.Get(1, 1) = s;
    bias.Get(2, 2) = 0.5f;
    bias.Get(0, 3) = bias.Get(1, 3) = bias.Get(2, 3) = 0.5f;
    bias *= camera.projection;
    entry->SetMatrix(bias.GetPtr());
    entry->SetTexGenMode(kTexGenEyeLinear);
    return nullptr;
}

// The hashed bytes are the pass's address, the keywords and then each stage's parameter values.
// Because of the address, two passes with equal values still hash different input, and a hash
// means nothing outside this run.
uint32_t ShaderPass::ComputeParameterHash(uint64_t keywords, const PropertySheet* sheet)
{
    const uint64_t global = GlobalShaderKeywords().mask;
    GpuProgramParamLayout* layouts[kShaderStageCount] = {};
    size_t total = kHashHeadBytes;
    for (int stage = 0; stage < kShaderStageCount; ++stage)
    {
        SubProgram* variant = state.programs[stage] != nullptr ? state.programs[stage]->GetVariant(global) : nullptr;
        if (variant == nullptr)
            continue;
        layouts[stage] = &variant->GetLayout();
        layouts[stage]->EnsureSorted();
        // The size is summed first so that one buffer holds everything: stages of 64 and 128 bytes
        // give 16 + 64 + 128 = 208, which fits on the stack.
        total += size_t(layouts[stage]->GetValuesSize());
    }
    alignas(16) uint8_t stackBuffer[kStackHashBytes];
    uint8_t* buffer = total <= kStackHashBytes
                          ? stackBuffer
                          : static_cast<uint8_t*>(QORTA_MALLOC_ALIGNED(kMemTempAlloc, total, 16));
    const ShaderPass* self = this;
    // The head is cleared first so that bytes a shorter pointer would leave unwritten do not bring
    // stack garbage into the hash.
    std::memset(buffer, 0, kHashHeadBytes);
    std::memcpy(buffer, &self, sizeof(self));
    std::memcpy(buffer + 8, &keywords, sizeof(keywords));
    uint8_t* cursor = buffer + kHashHeadBytes;
    const PropertySheet* gatherSheet = sheet != nullptr ? sheet : GlobalPropertySheet();
    for (GpuProgramParamLayout* layout : layouts)
    {
        if (layout == nullptr || layout->GetValuesSize() == 0)
            continue;
        // With neither a given nor a global sheet the values count as zero. Left unwritten, they
        // would make the hash change from call to call.
        if (gatherSheet != nullptr)
            layout->GatherValues(*gatherSheet, cursor, buffer, nullptr, nullptr);
        else
            std::memset(cursor, 0, size_t(layout->GetValuesSize()));
        cursor += layout->GetValuesSize();
    }
    const uint32_t hash = MurmurHash2A(buffer, total, kHashSeed);
    if (buffer != stackBuffer)
        QORTA_FREE(kMemTempAlloc, buffer);
    return hash;
}

// Also run by the destructor. Without a device the combiners cannot be handed back, but the
// pointer is cleared either way, so a second call does nothing for them.
void ShaderPass::ReleasePrograms()
{
    state.ReleaseStagePrograms();
    if (combiners != nullptr && HasCurrentGfxDevice())
        CurrentGfxDevice().ReleaseTextureCombiners(combiners);
    combiners = nullptr;
}

// Only the values are hashed, in list order, not the names. Two results can therefore be compared
// only when they come from the same name list.
uint32_t ComputeStatePropertyHash(const PropertyNameList& names, const PropertySheet* sheet)
{
    if (names.empty())
        return 0;
    constexpr size_t kStackNames = 64;
    float stackValues[kStackNames];
    DynamicArray<float> heapValues(kMemTempAlloc);
    float* values = stackValues;
    if (names.size() > kStackNames)
    {
        heapValues.resize(names.size());
        values = heapValues.data();
    }
    for (size_t i = 0; i < names.size(); ++i)
    {
        PropertySource source;
        values[i] = *LookupFloat(sheet, names[i], &source);
    }
    return MurmurHash2A(values, names.size() * sizeof(float), kHashSeed);
}

void ReleaseGrabPassTextures()
{
    TempRenderTexturePool* pool = TempRenderTexturePoolInstance();
    if (pool != nullptr)
    {
        ReleaseToPool(*pool, gDefaultGrabTexture);
        for (const GrabEntry& entry : GrabList())
            ReleaseToPool(*pool, entry.instanceID);
    }
    // The IDs are dropped even when there is no pool, so the next camera starts with no grabs and
    // a named grab copies the screen afresh.
    ForgetGrabPassTextures();
}

void ForgetGrabPassTextures()
{
    gDefaultGrabTexture = 0;
    GrabList().clear();
}

GrabPassHooks& GetGrabPassHooks()
{
    static GrabPassHooks hooks;
    return hooks;
}
} // namespace Tintwork
