// Program creation and the recognition of program text by its prefix.
#include "runtime/gfx/GpuProgram.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/GpuProgramParamLayout.h"
#include "runtime/gfx/ShaderChannelBinding.h"
#include "runtime/gfx/ShaderErrors.h"

#include <algorithm>
#include <cstring>

namespace
{
// Sorts program text into kinds by its prefix and hands text that suits the renderer to the
// factory registered for that kind. The usability check and the creation both start from
// ClassifyProgramText, so a new kind of text needs a case in each of their switches. Factories sit
// in one shared table and must be registered before creation, because an empty slot yields null.
// Empty or unrecognized text leaves an error in the setup, which makes its parts on first request
// and deletes them with itself.
enum ProgramTextKind
{
    kTextUnusable,  // an API this platform never runs
    kTextATIfs,
    kTextGLES3,
    kTextGLES,
    kTextMetal,
    kTextUnknown
};

const char kGLES3Prefix[] = "!!GLES3";
const char kGLESPrefix[] = "!!GLES";
const char kATIfsPrefix[] = "!!ATIfs1.0";
const char kATIfsMessage[] = "@TODO: found ATIfs1.0 shader; those are not supported anymore\n";
const char kErrorProgram[] = "!!error";
const char kErrorProgramMessage[] = "Shader had programs with errors, disabling subshader\n";
// Characters of unknown text that its error shows.
const size_t kUnrecognizedShownLength = 10;

// Matching is by prefix, so "vs_4_0" also covers longer text such as "vs_4_0_level_9".
const char* const kUnusablePrefixes[] = {
    "!!ARBvp1.0", "3.0-!!ARBvp1.0", "!!ARBfp1.0", "3.0-!!ARBfp1.0", "!!GLSL",
    "vs_1_1", "vs_2_0", "vs_3_0", "ps_2_0", "ps_3_0", "vs_4_0_level_9", "ps_4_0_level_9", "vs_dx11", "vs_4_0",
    "vs_5_0", "ps_dx11", "ps_4_0", "ps_5_0", "gs_4_0", "gs_5_0", "hs_5_0", "ds_5_0", "vs_360", "ps_360",
    "sce_vp_rsx", "sce_fp_rsx", "agal_vs", "agal_ps", "sce_vp_psp2", "sce_fp_psp2", "sce_vs", "sce_ps", "sce_hs",
    "sce_ds", "sce_gs",
};

const char* const kMetalPrefixes[] = {"metal_vs", "metal_fs"};

// Text shorter than the prefix fails at its terminator: "!!GL" against "!!GLES" compares the end
// of the text with 'E'. The text must not be null.
bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

ProgramTextKind ClassifyProgramText(const char* text)
{
    for (const char* prefix : kUnusablePrefixes)
        if (StartsWith(text, prefix))
            return kTextUnusable;
    // "!!GLES3" text also starts with "!!GLES"; no other prefix starts another.
    if (StartsWith(text, kGLES3Prefix))
        return kTextGLES3;
    // Tested before the longer prefix, this would take "!!GLES3" text as well and leave a "3" in
    // front of the source given to the factory.
    if (StartsWith(text, kGLESPrefix))
        return kTextGLES;
    if (StartsWith(text, kATIfsPrefix))
        return kTextATIfs;
    for (const char* prefix : kMetalPrefixes)
        if (StartsWith(text, prefix))
            return kTextMetal;
    return kTextUnknown;
}

// OpenGL ES 2.0 devices also take text written for renderer kind 10.
bool IsGLES2Renderer(int kind) { return kind == kGfxRendererOpenGLES20 || kind == 10; }

// Constant initialization sets the slots to null before any constructor of a static object runs,
// so a factory registered from such a constructor is not overwritten.
GpuProgramFactory gFactories[kGpuProgramFactoryCount] = {};

GpuProgram* MakeWithFactory(GpuProgramFactoryKind kind, const char* text, GpuProgramSetup& setup)
{
    GpuProgramFactory factory = gFactories[kind];
    return factory != nullptr ? factory(text, setup) : nullptr;
}
} // namespace

// The setup owns its three parts, so pointers from its getters end with it; whoever needs the
// contents longer must copy them first.
GpuProgramSetup::~GpuProgramSetup()
{
    if (m_ParamLayout != nullptr)
        QORTA_DELETE(m_ParamLayout, kMemGfxDevice);
    if (m_Errors != nullptr)
        QORTA_DELETE(m_Errors, kMemGfxDevice);
    if (m_ChannelBinding != nullptr)
        QORTA_DELETE(m_ChannelBinding, kMemGfxDevice);
}

// Later calls return the same layout, so parameters added in several steps end up together.
GpuProgramParamLayout& GpuProgramSetup::CreateParamLayout()
{
    if (m_ParamLayout == nullptr)
        m_ParamLayout = QORTA_NEW(GpuProgramParamLayout, kMemGfxDevice)();
    return *m_ParamLayout;
}

ShaderChannelBinding& GpuProgramSetup::CreateChannelBinding()
{
    if (m_ChannelBinding == nullptr)
        m_ChannelBinding = QORTA_NEW(ShaderChannelBinding, kMemGfxDevice)();
    return *m_ChannelBinding;
}

ShaderErrors& GpuProgramSetup::CreateErrors()
{
    if (m_Errors == nullptr)
        m_Errors = QORTA_NEW(ShaderErrors, kMemGfxDevice)();
    return *m_Errors;
}

// A second registration for a kind replaces the first. The kind is used directly as an array index
// and must be below kGpuProgramFactoryCount.
void RegisterGpuProgramFactory(GpuProgramFactoryKind kind, GpuProgramFactory factory) { gFactories[kind] = factory; }

GpuProgramFactory GetGpuProgramFactory(GpuProgramFactoryKind kind) { return gFactories[kind]; }

bool CanUseProgramSourceForRenderer(int rendererKind, const char* source)
{
    // The null renderer accepts any text, and this comes first so that the text is not even read.
    if (rendererKind == kGfxRendererNull)
        return true;
    switch (ClassifyProgramText(source))
    {
    case kTextUnusable: return false;
    case kTextGLES3: return rendererKind == kGfxRendererOpenGLES30;
    case kTextGLES: return IsGLES2Renderer(rendererKind);
    case kTextATIfs:
        PrintConsole("%s", kATIfsMessage);
        return false;
    case kTextMetal: return rendererKind == kGfxRendererMetal;
    // Unknown text counts as usable, which leaves its message to MakeGpuProgramForRenderer.
    case kTextUnknown: return true;
    }
    return false;
}

bool CanUseProgramSource(const char* source)
{
    // Without a current device the kind is the null renderer's, so every text is accepted.
    const int kind = HasCurrentGfxDevice() ? CurrentGfxDevice().GetRenderer() : kGfxRendererNull;
    return CanUseProgramSourceForRenderer(kind, source);
}

GpuProgram* MakeGpuProgramForRenderer(int rendererKind, const char* source, GpuProgramSetup& setup)
{
    switch (ClassifyProgramText(source))
    {
    case kTextUnusable: return nullptr;
    case kTextGLES3:
        if (rendererKind != kGfxRendererOpenGLES30)
            return nullptr;
        // Skips the 7 characters of "!!GLES3". The factory gets a pointer into the caller's text,
        // not a copy.
        return MakeWithFactory(kGpuProgramFactoryGLES, source + std::strlen(kGLES3Prefix), setup);
    case kTextGLES:
        if (!IsGLES2Renderer(rendererKind))
            return nullptr;
        return MakeWithFactory(kGpuProgramFactoryGLES, source + std::strlen(kGLESPrefix), setup);
    case kTextATIfs:
        PrintConsole("%s", kATIfsMessage);
        return nullptr;
    case kTextMetal:
        if (rendererKind != kGfxRendererMetal)
            return nullptr;
        return MakeWithFactory(kGpuProgramFactoryMetal, source, setup);
    case kTextUnknown: break;
    }

    // The shader compiler writes "!!error" for a program it could not build;
    // it reported why already.
    if (std::strcmp(source, kErrorProgram) == 0)
    {
        PrintConsole("%s", kErrorProgramMessage);
        return nullptr;
    }
    // Empty text matches no prefix and gets here as unknown; it needs its own message, since the
    // one below would show nothing of it.
    if (source[0] == '\0')
    {
        setup.CreateErrors().AddError("Empty program string", -1, false, false);
        return nullptr;
    }
    // Text of 25 characters shows its first 10, text of 3 shows all 3. The precision in "%.*s"
    // must be an int, hence the cast below.
    const size_t shown = std::min(std::strlen(source), kUnrecognizedShownLength);
    const TempString message = FormatTempString("Unrecognized program string: %.*s ...", int(shown), source);
    setup.CreateErrors().AddError(message.c_str(), -1, false, false);
    return nullptr;
}
