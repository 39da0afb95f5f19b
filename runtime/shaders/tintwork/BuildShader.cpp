// Building the runtime shader and its subshaders from the parse tree.
#include "runtime/shaders/tintwork/BuildShader.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/utility/StringUtility.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/ShaderErrors.h"
#include "runtime/shaders/RuntimeShader.h"
#include "runtime/shaders/ShaderPass.h"
#include "runtime/shaders/tintwork/ParseShaderText.h"

namespace Tintwork
{
// Pass reuse (the fallbacks' file): the passes a use-pass names, one reference each.
void ResolveUsePass(const ParserUsePass& usePass, ShaderDependencyList& dependencies, int mode, ShaderErrors& errors,
                    Shader* asset, DynamicArray<ShaderPass*>& out);

namespace
{
// Turns the parsed property declarations into the sheet of default values, with one entry written
// per declaration.
void FillDefaultProperties(PropertySheet& sheet, const std::vector<ParserProperty>& properties)
{
    for (const ParserProperty& property : properties)
    {
        const FastPropertyName name(property.name.c_str());
        switch (property.type)
        {
        case kParserPropertyColor:
            // A colour and a vector are stored by the same call; registering the name is what
            // marks this one as a colour.
            sheet.AddColorName(name);
            sheet.SetVectorProperty(name, property.defaultValue);
            break;
        case kParserPropertyVector: sheet.SetVectorProperty(name, property.defaultValue); break;
        case kParserPropertyFloat:
        // A range keeps only its default here, taken from the first of the default values; its
        // limits are not stored in the sheet.
        case kParserPropertyRange: sheet.SetFloatProperty(name, property.defaultValue[0]); break;
        case kParserPropertyTexture:
        {
            // Setting a null texture creates the entry, which is then filled in with the declared
            // dimension, the texgen mode and the names. The texture itself stays unset, and only
            // its default name is recorded.
            TexturePropertyEntry& entry = *sheet.SetTextureProperty(name, nullptr).entry;
            entry.m_DeclaredDimension = property.textureDimension;
            entry.m_TexGenMode = property.texGenMode;
            // A missing name becomes a default-constructed FastPropertyName, so no property name
            // is made from an empty string.
            entry.m_DefaultTextureName = property.defaultTextureName.empty()
                                             ? FastPropertyName()
                                             : FastPropertyName(property.defaultTextureName.c_str());
            entry.m_MatrixName = property.textureMatrixName.empty()
                                     ? FastPropertyName()
                                     : FastPropertyName(property.textureMatrixName.c_str());
            break;
        }
        default: break;
        }
    }
}
} // namespace

// Builds the passes in the order they were declared. Returns null when a use-pass finds nothing,
// so the caller must check; otherwise the caller owns the result.
SubShader* SubShader::BuildFromParsed(const ParserSubShader& parsed, ShaderDependencyList& dependencies, int mode,
                                      ShaderErrors& errors, Shader* asset)
{
    SubShader* subShader = QORTA_NEW(SubShader, kMemShader)();
    subShader->passes.reserve(parsed.passes.size());
    for (const std::unique_ptr<ParserBasePass>& parsedPass : parsed.passes)
    {
        switch (parsedPass->type)
        {
        case kParserPassNormal:
            // The casts rely on the parsed type tag matching the class of the node. The state
            // property names are gathered in one list shared by the normal passes of the
            // subshader.
            subShader->passes.push_back(ShaderPass::BuildFromParsed(static_cast<const ParserPass&>(*parsedPass),
                                                                    errors, subShader->statePropertyNames, asset));
            // During the build this count grows in step with the list; the later support check can
            // make it smaller than the list, as with an unsupported shadow caster.
            ++subShader->activePassCount;
            break;
        case kParserPassGrab:
            subShader->passes.push_back(ShaderPass::BuildGrabPass(static_cast<const ParserGrabPass&>(*parsedPass)));
            ++subShader->activePassCount;
            break;
        case kParserPassUse:
        {
            DynamicArray<ShaderPass*> reused(kMemShader);
            ResolveUsePass(static_cast<const ParserUsePass&>(*parsedPass), dependencies, mode, errors, asset, reused);
            // One unresolved use-pass discards the whole subshader, including passes already
            // built, rather than leaving it with a pass short.
            if (reused.empty())
            {
                QORTA_DELETE(subShader, kMemShader);
                return nullptr;
            }
            for (ShaderPass* pass : reused)
                subShader->passes.push_back(pass);
            // A use-pass may bring in several passes: one normal pass plus a use-pass that
            // resolves to two gives a count of 3.
            subShader->activePassCount += int(reused.size());
            break;
        }
        default: break;
        }
    }
    subShader->tags = parsed.tags;
    subShader->lod = parsed.lod;
    return subShader;
}

RuntimeShader* RuntimeShader::BuildFromParsed(const ParserShader& parsed, ShaderDependencyList& dependencies, int mode,
                                              ShaderErrors& errors, Shader* asset)
{
    // Only a lookup by name starts the dependency list afresh; in other modes the caller's entries
    // are kept and passed on.
    if (mode == kShaderLookupByName)
        dependencies.clear();
    RuntimeShader* shader = QORTA_NEW(RuntimeShader, kMemShader)();
    // A shader naming itself is reported and gets no fallback name, but the build goes on. The
    // test for empty keeps an unnamed shader without a fallback from being reported.
    if (!parsed.fallback.empty() && parsed.fallback == parsed.name)
        errors.AddError(FormatToString("can't fallback to the same shader name '%s'", parsed.fallback.c_str()).c_str(),
                        0, true, false);
    else
        shader->fallbackName = parsed.fallback;
    shader->customEditorName = parsed.customEditor;
    shader->dependencies = parsed.dependencies;
    shader->defaultProperties = QORTA_NEW(PropertySheet, kMemShader)();
    FillDefaultProperties(*shader->defaultProperties, parsed.properties);
    shader->subShaders.reserve(parsed.subShaders.size());
    for (const std::unique_ptr<ParserSubShader>& parsedSubShader : parsed.subShaders)
    {
        // Dropped subshaders leave no gap, so an index here can differ from the index in the parse
        // tree.
        SubShader* subShader = SubShader::BuildFromParsed(*parsedSubShader, dependencies, mode, errors, asset);
        if (subShader != nullptr)
            shader->subShaders.push_back(subShader);
    }
    // Fallback subshaders go behind the shader's own, and before FinishBuild so that it works on
    // the complete list.
    shader->AppendFallbackSubShaders(dependencies, mode, asset);
    shader->FinishBuild(dependencies, mode, errors, asset);
    return shader;
}

// On success the caller owns the returned shader. The parse tree is handed out through tree even
// when null is returned after a successful parse, and the caller deletes it.
RuntimeShader* BuildShaderFromText(const char* text, size_t length, ShaderDependencyList& dependencies, int mode,
                                   ParserShader** tree, ShaderErrors& errors, int rendererKind, Shader* asset)
{
    errors.ClearUnretained();
    ParserShader* parsed = ParseShaderText(text, length, rendererKind, errors);
    *tree = parsed;
    // A tree can exist although errors were recorded, so both are tested before building.
    if (parsed == nullptr || errors.HasErrors())
        return nullptr;
    RuntimeShader* shader = RuntimeShader::BuildFromParsed(*parsed, dependencies, mode, errors, asset);
    if (shader->subShaders.empty())
    {
        // A shader that switched its fallback off may end up empty without this message, but the
        // result is null either way.
        if (!parsed->fallbackOff)
            errors.AddError("No subshaders can run on this graphics card", -1, true, false);
        QORTA_DELETE(shader, kMemShader);
        return nullptr;
    }
    // Reached only with at least one subshader, so there is something to select.
    shader->SelectActiveSubShader();
    return shader;
}
} // namespace Tintwork
