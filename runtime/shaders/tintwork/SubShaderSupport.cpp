// Which passes and subshaders the device can run, and the summary of a
// subshader's light modes that the render loops read.
#include "runtime/core/log/Log.h"
#include "runtime/gfx/CurrentLoadingShader.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/ShaderTags.h"
#include "runtime/shaders/RuntimeShader.h"
#include "runtime/shaders/ShaderPass.h"

namespace Tintwork
{
namespace
{
// A pass without the tag gives -1 from FindTag and is turned away before its value is compared
// with the two names.
bool IsShadowPass(const ShaderPass& pass, int lightModeTag)
{
    const int value = pass.FindTag(lightModeTag);
    return value != -1 &&
           (value == ShaderTagIDForName("SHADOWCASTER") || value == ShaderTagIDForName("SHADOWCOLLECTOR"));
}

// The format must hold exactly one %s, which takes the name of the shader being loaded.
void PrintSubShaderWarning(const char* format)
{
    PrintConsole("WARNING: Shader ");
    PrintConsole(format, CurrentLoadingShaderName());
}
} // namespace

// False means the subshader cannot be used. True may still leave it changed: unsupported passes
// dropped, or activePassCount lowered.
bool SubShader::CheckPassSupport(const PropertySheet* sheet)
{
    if (passes.empty())
        return true;
    const int lightModeTag = ShaderTagIDForName("LIGHTMODE");
    const int rgbmTag = ShaderTagIDForName("VertexLMRGBM");
    const bool fixedFunction = GetGfxCaps().hasFixedFunction != 0;
    bool removed = false;
    for (size_t i = 0; i < passes.size();)
    {
        ShaderPass* pass = passes[i];
        if (pass->IsSupported(sheet))
        {
            ++i;
            continue;
        }
        if (IsShadowPass(*pass, lightModeTag))
        {
            // An unsupported shadow pass never fails the subshader. It stays in the list and only
            // the active count drops, so activePassCount can be smaller than passes.size().
            --activePassCount;
            ++i;
            continue;
        }
        if (fixedFunction)
        {
            // With fixed function, one unsupported pass rejects the whole subshader, unless its
            // light mode is VertexLMRGBM. Such a pass is dropped without a warning, and removed
            // stays false.
            if (pass->FindTag(lightModeTag) != rgbmTag)
                return false;
        }
        else
        {
            PrintConsole("WARNING: Shader ");
            PrintConsole("Unsupported: '%s' - Pass '%s' removed.\n", CurrentLoadingShaderName(), pass->name.c_str());
            removed = true;
        }
        // The index stays put because the erase moves the next pass into slot i. The list's
        // reference is released last, once the list no longer holds the pointer.
        passes.erase(passes.begin() + i);
        --activePassCount;
        pass->Release();
    }
    if (!removed)
        return true;
    if (passes.empty())
    {
        PrintSubShaderWarning("Unsupported: '%s' - All passes removed\n");
        return false;
    }
    // After a removal the subshader survives only as a source of shadow passes. If a lit pass and
    // a shadow caster remain, the result is false; if just the caster remains, it is true and
    // shadowPassesOnly is set.
    for (const ShaderPass* pass : passes)
        if (!IsShadowPass(*pass, lightModeTag))
        {
            PrintSubShaderWarning("Unsupported: '%s' - Has unsupported passes\n");
            return false;
        }
    shadowPassesOnly = true;
    return true;
}

void SubShader::ComputeLightModeFlags()
{
    renderPathFlags = 0;
    forwardAddShadows = false;
    const int shadowSupportTag = ShaderTagIDForName("SHADOWSUPPORT");
    bool alwaysPass = false;
    for (const ShaderPass* pass : passes)
    {
        switch (pass->GetLightMode())
        {
        case kLightModeVertex: renderPathFlags |= kRenderPathVertexLit; break;
        case kLightModePrePassBase:
        case kLightModePrePassFinal: renderPathFlags |= kRenderPathPrePass; break;
        case kLightModeVertexLM:
        case kLightModeVertexLMRGBM: renderPathFlags |= kRenderPathVertexLitLightmapped; break;
        case kLightModeAlways: alwaysPass = true; break;
        case kLightModeForwardAdd:
            // An additive pass sets no render path flag, so it does not make the subshader count
            // as forward by itself.
            hasForwardAddPass = true;
            if (pass->state.UsesShadowKeywords() || pass->FindTag(shadowSupportTag) != -1)
                forwardAddShadows = true;
            break;
        case kLightModeForwardBase: renderPathFlags |= kRenderPathForward; break;
        default: break;
        }
    }
    // Always passes count only when no other pass named a path. Always alone gives vertex lit and
    // forward, while Always with ForwardBase gives forward alone.
    if (renderPathFlags == 0 && alwaysPass)
        renderPathFlags = kRenderPathVertexLit | kRenderPathForward;
    // These are positions in the pass list, so they hold only until a pass is inserted or removed
    // before them.
    shadowCasterPass = FindPassByLightMode(kLightModeShadowCaster);
    shadowCollectorPass = FindPassByLightMode(kLightModeShadowCollector);
    if (FindTag(ShaderTagIDForName("ForceNoShadowCasting")) == ShaderTagIDForName("true"))
        castsShadows = false;
    renderQueue = -1;
    const int queueTag = FindTag(ShaderTagIDForName("QUEUE"));
    if (queueTag != -1)
    {
        const EngineString text = ShaderTagNameForID(queueTag);
        // Parsed into a local, so a text that fails to parse leaves renderQueue at -1.
        int queue = -1;
        if (ParseRenderQueueValue(text.c_str(), &queue))
            renderQueue = queue;
        else
            LogString(kLogModeError, ("Undefined Queue: '" + text + "'").c_str());
    }
}

int SubShader::FindPassByLightMode(int lightMode) const
{
    if (activePassCount <= 0)
        return -1;
    const int lightModeTag = ShaderTagIDForName("LIGHTMODE");
    const int wanted = ShaderTagIDForName(LightModeName(lightMode));
    // Bounded by both figures, since CheckPassSupport can lower the active count without
    // shortening the list. The first match wins.
    for (int i = 0; i < activePassCount && size_t(i) < passes.size(); ++i)
    {
        const int value = passes[size_t(i)]->FindTag(lightModeTag);
        if (value != -1 && value == wanted)
            return i;
    }
    return -1;
}

void SubShader::ComputeChannelsMask(const PropertySheet* sheet)
{
    channelsMask = 0;
    for (ShaderPass* pass : passes)
        channelsMask |= pass->PrepareChannels(sheet);
}

void SubShader::InsertPassAtFront(ShaderPass* pass)
{
    // The list owns a reference to each pass it takes in; CheckPassSupport releases it when it
    // drops the pass.
    pass->AddReference();
    passes.insert(passes.begin(), pass);
    ++activePassCount;
}
} // namespace Tintwork
