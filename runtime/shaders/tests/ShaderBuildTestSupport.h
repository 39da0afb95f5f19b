// Test support for the shader build: a recording device of a chosen renderer
// kind whose programs come from a stand-in factory (text containing
// "unusable" makes an unusable program), a lookup of shaders by name that
// tests fill with shaders they built, and helpers that build from text.
#pragma once

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GpuProgram.h"
#include "runtime/gfx/GpuProgramParamLayout.h"
#include "runtime/gfx/GpuProgramParameters.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/ShaderErrors.h"
#include "runtime/gfx/ShaderKeywords.h"
#include "runtime/gfx/ShaderTags.h"
#include "runtime/gfx/tests/RecordingGfxDevice.h"
#include "runtime/shaders/RuntimeShader.h"
#include "runtime/shaders/ShaderPass.h"
#include "runtime/shaders/ShaderProgram.h"
#include "runtime/shaders/tintwork/BuildShader.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class StandInProgram : public GpuProgram
{
public:
    explicit StandInProgram(const char* text) : text(text)
    {
        m_ProgramKind = 6;
        // The parameter hides the member of the same name, so this-> is needed to search the
        // std::string. The word may stand anywhere in the program text, and case matters.
        if (this->text.find("unusable") != std::string::npos)
            m_NotSupported = 1;
    }
    void ApplyParameters(const uint8_t*) override {}
    std::string text;
};

inline GpuProgram* MakeStandInProgram(const char* text, GpuProgramSetup&)
{
    // Uses the same memory label with which ReleaseGpuProgram deletes; the two must stay in step.
    return QORTA_NEW(StandInProgram, kMemGfxDevice)(text);
}

class ShaderTestDevice : public RecordingGfxDevice
{
public:
    explicit ShaderTestDevice(GfxDeviceRenderer renderer) : RecordingGfxDevice(renderer) {}

    void ReleaseGpuProgram(GpuProgram* program) override { QORTA_DELETE(program, kMemGfxDevice); }
    void RegisterConstantBuffer(int name, int size) override
    {
        // The name arrives as a property index and is turned back into text, giving entries such
        // as "constant buffer Globals 64".
        log.push_back(std::string("constant buffer ") + FastPropertyName(name).GetName() + " " + std::to_string(size));
    }
    DeviceBlendState* MakeBlendState(const GfxBlendStateDesc& desc) override
    {
        // Counts requests, so asking twice for the same description counts as two.
        ++blendStatesMade;
        return RecordingGfxDevice::MakeBlendState(desc);
    }
    void ApplyBlendState(const DeviceBlendState* state, float alphaRef) override
    {
        // Keeps the state last applied and does not call the base class; an earlier state is
        // overwritten.
        appliedBlend = state;
        appliedAlphaRef = alphaRef;
    }
    void ApplyStencilState(const DeviceStencilState* state, int stencilRef) override
    {
        appliedStencil = state;
        appliedStencilRef = stencilRef;
    }
    void SetShadersOnRenderThread(GpuProgram* const programs[kShaderStageCount],
                                  const GpuProgramParameters* const parameters[kShaderStageCount],
                                  const uint8_t* const values[kShaderStageCount]) override
    {
        for (int stage = 0; stage < kShaderStageCount; ++stage)
        {
            boundPrograms[stage] = programs[stage];
            // A stage may come without parameters, in which case its layout is recorded as null.
            boundLayouts[stage] = parameters[stage] != nullptr ? parameters[stage]->GetGatherLayout() : nullptr;
            // Stores the pointer and not the bytes, so a test that reads through it later sees
            // what the buffer holds at that time.
            boundValues[stage] = values[stage];
        }
    }
    void ApplyFog(const GfxFogParams& fog) override
    {
        log.push_back("fog " + std::to_string(fog.mode));
        RecordingGfxDevice::ApplyFog(fog);
    }
    void TurnOffFog() override
    {
        log.push_back("fog off");
        RecordingGfxDevice::TurnOffFog();
    }

    int blendStatesMade = 0;
    const DeviceBlendState* appliedBlend = nullptr;
    // Starts at -1 so that an applied reference of 0 can be told from none applied; the stencil
    // reference does the same.
    float appliedAlphaRef = -1.0f;
    const DeviceStencilState* appliedStencil = nullptr;
    int appliedStencilRef = -1;
    // Borrowed pointers from the last call; releasing a program does not clear them, so don't
    // follow one after its release.
    GpuProgram* boundPrograms[kShaderStageCount] = {};
    // The layout the parameters gave each stage, and its gathered values.
    const GpuProgramParamLayout* boundLayouts[kShaderStageCount] = {};
    const uint8_t* boundValues[kShaderStageCount] = {};
};

// Shaders that lookups by name find, by the name their text gives.
inline std::map<std::string, Tintwork::RuntimeShader*>& KnownShaders()
{
    // One map shared by every source file that includes this header, since the function is inline.
    // It outlives each test, so entries must be removed before their shaders are deleted or right
    // after.
    static std::map<std::string, Tintwork::RuntimeShader*> shaders;
    return shaders;
}

// Stands in for the asset lookup: the dependency list, the mode and the asking shader are ignored,
// and nothing is added to the list.
inline bool FindKnownShader(const char* name, Tintwork::ShaderDependencyList&, int, Shader*,
                            Tintwork::RuntimeShader** runtime)
{
    const auto found = KnownShaders().find(name);
    // On a miss the output pointer is left untouched, so the caller must go by the result.
    if (found == KnownShaders().end())
        return false;
    *runtime = found->second;
    return true;
}

// The result of one build. The shader is null if the build failed; otherwise the fixture owns it,
// and it lasts until TearDown or the next StartDevice.
struct BuiltShader
{
    Tintwork::RuntimeShader* shader = nullptr;
    std::vector<std::string> errors; // "<E|W> <message>"
    std::string console;             // what the build printed

    bool HasError(const std::string& text) const
    {
        for (const std::string& e : errors)
            if (e == text)
                return true;
        return false;
    }
};

class ShaderBuildTest : public ::testing::Test
{
protected:
    void SetUp() override { StartDevice(kGfxRendererOpenGLES20); }

    void TearDown() override
    {
        // Shaders are deleted while the device they were built with is still current; it is unset
        // further down.
        for (const auto& known : m_Owned)
            QORTA_DELETE(known, kMemShader);
        m_Owned.clear();
        KnownShaders().clear();
        Tintwork::GetShaderBuildHooks() = Tintwork::ShaderBuildHooks();
        SetCurrentGfxDevice(nullptr);
        RegisterGpuProgramFactory(kGpuProgramFactoryGLES, nullptr);
        GetGfxCaps().ResetToDefaults();
        GlobalShaderKeywords().mask = 0;
        Tintwork::CleanupModule();
    }

    // Renderer kind and caps of an OpenGL ES device with everything but
    // logical blend operations.
    void StartDevice(GfxDeviceRenderer renderer)
    {
        // A test may call this again to change the renderer. That destroys the shaders built so
        // far, so earlier BuiltShader results must not be used afterwards.
        for (const auto& known : m_Owned)
            QORTA_DELETE(known, kMemShader);
        m_Owned.clear();
        KnownShaders().clear();
        Tintwork::InitializeModule();
        GfxCaps& caps = GetGfxCaps();
        // Must come before the assignments below, which it would otherwise undo.
        caps.ResetToDefaults();
        caps.hasFixedFunction = caps.hasRenderTargetCopy = caps.hasRenderTextures = 1;
        caps.hasBlendOtherOperandColors = caps.hasSeparateAlphaBlend = caps.hasBlendSubtract = caps.hasBlendMinMax = 1;
        caps.maxProgramValueParams = 128;
        RegisterGpuProgramFactory(kGpuProgramFactoryGLES, &MakeStandInProgram);
        m_Device = QORTA_NEW(ShaderTestDevice, kMemGfxDevice)(renderer);
        SetCurrentGfxDevice(m_Device);
        Tintwork::GetShaderBuildHooks().findShaderForBuild = &FindKnownShader;
    }

    // Builds the text; a shader that builds is kept for lookups by its name
    // and destroyed at the end of the test.
    BuiltShader Build(const std::string& text, int mode = Tintwork::kShaderLookupByName)
    {
        BuiltShader built;
        Tintwork::ShaderErrors errors;
        Tintwork::ParserShader* tree = nullptr;
        {
            LogCapture capture;
            built.shader = Tintwork::BuildShaderFromText(text.data(), text.size(), m_Dependencies, mode, &tree, errors,
                                                         int(m_Device->GetRenderer()), nullptr);
            for (const CapturedConsoleLine& line : capture.Lines())
                built.console += line.text;
            for (const std::string& message : capture.Messages())
                built.console += "LOG " + message + "\n";
        }
        // The name for the lookup map comes from the parse tree, so both results are needed.
        if (built.shader != nullptr && tree != nullptr)
        {
            // A second shader of the same name replaces the first in lookups, while m_Owned keeps
            // both so that both are destroyed.
            KnownShaders()[tree->name] = built.shader;
            m_Owned.push_back(built.shader);
        }
        // Must wait until the name has been copied into the map; if the builder left the pointer
        // null, this does nothing.
        delete tree;
        for (const Tintwork::ShaderError& e : errors)
            built.errors.push_back(std::string(e.warning ? "W " : "E ") + e.message.c_str());
        return built;
    }

    Tintwork::ShaderPass& Pass(const BuiltShader& built, size_t subShader = 0, size_t pass = 0)
    {
        // Call this just for a build that succeeded, as the shader pointer is not checked.
        return *built.shader->subShaders.at(subShader)->passes[pass];
    }

    ShaderTestDevice* m_Device = nullptr;
    Tintwork::ShaderDependencyList m_Dependencies{kMemShader};
    std::vector<Tintwork::RuntimeShader*> m_Owned;
};

// One program block of the given kind ("vp" or "fp") whose sub-programs are
// the given "<keywords>|<code>" entries, for program texts made in tests.
inline std::string ProgramBlock(const char* kind, const std::vector<std::string>& subPrograms)
{
    std::string text = std::string("Program \"") + kind + "\" {\n";
    for (const std::string& entry : subPrograms)
    {
        // Each entry needs a bar. Without one the whole entry would be used both as keywords and
        // as code.
        const size_t bar = entry.find('|');
        text += "SubProgram \"gles \" {";
        // An entry that starts with the bar has no keywords, and the Keywords block is left out
        // altogether.
        if (bar != 0)
        {
            text += " Keywords {";
            size_t start = 0;
            const std::string keywords = entry.substr(0, bar);
            while (start < keywords.size())
            {
                // For "FOG SHADOWS|x" the bar is at 11: the first round takes 0 to 3, "FOG", and
                // the next starts at 4, finds no space and ends at 11 with "SHADOWS". Two spaces
                // in a row would give an empty keyword.
                size_t end = keywords.find(' ', start);
                if (end == std::string::npos)
                    end = keywords.size();
                text += " \"" + keywords.substr(start, end - start) + "\"";
                start = end + 1;
            }
            text += " }";
        }
        // The code is put between quotes as it is, so it must not contain a quote itself; further
        // bars stay part of it.
        text += " \"" + entry.substr(bar + 1) + "\" }\n";
    }
    return text + "}\n";
}
