// Patching fog into GLSL ES program texts.
#include "runtime/gfx/glsl/ShaderFogPatch.h"

#include "runtime/gfx/GfxCaps.h"

#include <cstdlib>
#include <cstring>

namespace
{
// Any other layout value selects the variant that blends in the fragment program.
const int kPerVertexLayout = 1;
// "in"/"out" declarations replace "varying" from this version on.
const int kFirstInOutVersion = 150;
const int kExtraFogVaryings = 2;
const char kPatchedColor[] = "_patchFragColor";

bool IsGlslWhitespace(char c) { return c == ' ' || (c >= 9 && c <= 13); }

size_t SkipWhitespace(const EngineString& text, size_t position)
{
    while (position < text.size() && IsGlslWhitespace(text[position]))
        ++position;
    return position;
}

// Searched in this order: the first one the fragment text holds is the output.
const char* const kFragmentOutputs[] = {"gl_FragData[0]", "gl_FragColor", "_glesFragData[0]", "_glesFragColor"};

struct FogDeclarations
{
    const char* vertex;
    const char* fragment;
};

// The per-vertex layout multiplies the fog colour in the vertex program and passes two vec4
// values, so its fragment program needs no uniform. The other layout passes one float factor and
// reads the fog colour in the fragment program. Names, types and precision of the passed values
// must agree between both strings of a pair, or the program won't link.
FogDeclarations DeclarationsFor(int layout, bool inOut)
{
    if (layout == kPerVertexLayout)
    {
        if (inOut)
            return {"uniform highp vec4 _qorta_FogParams;\nuniform lowp vec4 _qorta_FogColor;\n"
                    "out lowp vec4 _qorta_FogColorPreMul;\nout lowp vec4 _qorta_FogVar;\n",
                    "in lowp vec4 _qorta_FogColorPreMul;\nin lowp vec4 _qorta_FogVar;\n"};
        return {"uniform highp vec4 _qorta_FogParams;\nuniform lowp vec4 _qorta_FogColor;\n"
                "varying lowp vec4 _qorta_FogColorPreMul;\nvarying lowp vec4 _qorta_FogVar;\n",
                "varying lowp vec4 _qorta_FogColorPreMul;\nvarying lowp vec4 _qorta_FogVar;\n"};
    }
    if (inOut)
        return {"uniform highp vec4 _qorta_FogParams;\nout lowp float _qorta_FogVar;\n",
                "uniform lowp vec4 _qorta_FogColor;\nin lowp float _qorta_FogVar;\n"};
    return {"uniform highp vec4 _qorta_FogParams;\nvarying lowp float _qorta_FogVar;\n",
            "uniform lowp vec4 _qorta_FogColor;\nvarying lowp float _qorta_FogVar;\n"};
}

// Returns the statements that compute the fog factor from gl_Position.z, where 1 leaves the colour
// as it is and 0 gives pure fog. Mode 1 is linear, mode 2 exponential and mode 3 squares the
// exponent first: a product of 2 gives 0.25 in mode 2 and 0.0625 in mode 3. The per-vertex
// variants force the factor's alpha to 1, which makes the premultiplied fog alpha 0, so the blend
// keeps the fragment's own alpha. An unknown mode adds no statements.
const char* FogComputation(int fogMode, int layout)
{
    const bool perVertex = layout == kPerVertexLayout;
    switch (fogMode)
    {
    case 1:
        return perVertex ? "  _qorta_FogVar = vec4(clamp (_qorta_FogParams.z * gl_Position.z + _qorta_FogParams.w, 0.0, "
                           "1.0)); _qorta_FogVar.a = 1.0;\n"
                           "  _qorta_FogColorPreMul = _qorta_FogColor * (vec4(1.0)-_qorta_FogVar);\n"
                         : "  _qorta_FogVar = clamp (_qorta_FogParams.z * gl_Position.z + _qorta_FogParams.w, 0.0, 1.0);\n";
    case 2:
        return perVertex ? "  float _patchFog = _qorta_FogParams.y * gl_Position.z;\n"
                           "  _qorta_FogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _qorta_FogVar.a = 1.0;\n"
                           "  _qorta_FogColorPreMul = _qorta_FogColor * (vec4(1.0)-_qorta_FogVar);\n"
                         : "  float _patchFog = _qorta_FogParams.y * gl_Position.z;\n"
                           "  _qorta_FogVar = clamp (exp2(-_patchFog), 0.0, 1.0);\n";
    case 3:
        return perVertex ? "  float _patchFog = _qorta_FogParams.x * gl_Position.z;\n"
                           "  _patchFog = _patchFog * _patchFog;\n"
                           "  _qorta_FogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _qorta_FogVar.a = 1.0;\n"
                           "  _qorta_FogColorPreMul = _qorta_FogColor * (vec4(1.0)-_qorta_FogVar);\n"
                         : "  float _patchFog = _qorta_FogParams.x * gl_Position.z;\n"
                           "  _patchFog = _patchFog * _patchFog;\n"
                           "  _qorta_FogVar = clamp (exp2(-_patchFog), 0.0, 1.0);\n";
    default:
        return "";
    }
}
} // namespace

// Finds where declarations can go: behind the leading # lines, since #version must stay ahead of
// them. A comment is not skipped and ends the search. Returns the text's size when nothing else
// follows.
size_t SkipWhitespaceAndDirectives(const EngineString& text, size_t position)
{
    for (;;)
    {
        position = SkipWhitespace(text, position);
        if (position >= text.size() || text[position] != '#')
            return position;
        while (position < text.size() && text[position] != '\n' && text[position] != '\r')
            ++position;
    }
}

// Returns 0 unless the first thing after whitespace is a version directive; "# version" with a gap
// is accepted too. atoi stops at the first non-digit, so "#version 300 es" gives 300.
int ParseGLSLVersion(const EngineString& text, size_t position)
{
    position = SkipWhitespace(text, position);
    if (position >= text.size() || text[position] != '#')
        return 0;
    position = SkipWhitespace(text, position + 1);
    if (text.compare(position, 7, "version") != 0)
        return 0;
    position = SkipWhitespace(text, position + 7);
    return std::atoi(text.c_str() + position);
}

// Moves position behind the next semicolon and the line breaks after it: in "gl_Position = p;\n}"
// it ends on the brace. False means that nothing follows the statement, and position is then the
// text's size.
bool AdvancePastStatement(const EngineString& text, size_t& position)
{
    const size_t semicolon = text.find(';', position);
    position = semicolon == EngineString::npos ? text.size() : semicolon + 1;
    while (position < text.size() && (text[position] == '\n' || text[position] == '\r'))
        ++position;
    return position < text.size();
}

void ReplaceAll(EngineString& text, const char* pattern, const char* replacement, size_t start)
{
    const size_t patternLength = std::strlen(pattern);
    if (patternLength == 0)
        return;
    const size_t replacementLength = std::strlen(replacement);
    // The search resumes behind the inserted text, so a replacement that contains the pattern is
    // not matched again and the loop ends.
    for (size_t found = text.find(pattern, start); found != EngineString::npos;
         found = text.find(pattern, found + replacementLength))
        text.replace(found, patternLength, replacement);
}

// Edits both texts in place, and a false return does not undo the insertions made before it.
// Declarations go in first, then the factor computation in the vertex text, then the redirected
// output and the blend in the fragment text.
bool PatchShaderFog(EngineString& vertexText, EngineString& fragmentText, int fogMode, int layout)
{
    const size_t vertexInsert = SkipWhitespaceAndDirectives(vertexText, 0);
    const size_t fragmentInsert = SkipWhitespaceAndDirectives(fragmentText, 0);
    // One text's version decides the keywords for both, because an "out" in one stage has to meet
    // an "in" in the other.
    const int version = ParseGLSLVersion(layout == kPerVertexLayout ? vertexText : fragmentText, 0);
    const FogDeclarations declarations = DeclarationsFor(layout, version >= kFirstInOutVersion);
    vertexText.insert(vertexInsert, declarations.vertex);
    fragmentText.insert(fragmentInsert, declarations.fragment);

    // The computation reads gl_Position.z, so it goes behind the statement holding the first
    // mention of gl_Position.
    size_t position = vertexText.find("gl_Position");
    if (position == EngineString::npos || !AdvancePastStatement(vertexText, position))
        return false;
    vertexText.insert(position, FogComputation(fogMode, layout));

    const char* output = nullptr;
    for (const char* candidate : kFragmentOutputs)
        if (fragmentText.find(candidate) != EngineString::npos)
        {
            output = candidate;
            break;
        }
    if (output == nullptr)
        return false;

    // A text without main, without its opening brace, or whose last brace
    // opens it gives no place to put the temporary or the blend.
    const size_t mainAt = fragmentText.find("main");
    if (mainAt == EngineString::npos)
        return false;
    const size_t brace = fragmentText.find('{', mainAt);
    if (brace == EngineString::npos)
        return false;
    static const char kTemporary[] = "\nlowp vec4 _patchFragColor;\n";
    fragmentText.insert(brace + 1, kTemporary);
    // Replacing starts just behind the inserted temporary (the - 1 drops the literal's
    // terminator), so a declaration of the output ahead of main keeps its name. From there on the
    // shader writes to the temporary instead.
    ReplaceAll(fragmentText, output, kPatchedColor, brace + 1 + sizeof(kTemporary) - 1);

    // The last closing brace in the text is taken as the end of main, so main has to be the last
    // function. Index 0 is refused because the insertion point is one character earlier.
    const size_t lastBrace = fragmentText.rfind('}');
    if (lastBrace == EngineString::npos || lastBrace == 0)
        return false;
    EngineString blend;
    // Both forms give the same colour. With factor 0.25, fog red 0.8 and shader red 0.4, the
    // premultiplied form computes 0.4 * 0.25 + 0.6 = 0.7, and mix gives 0.8 * 0.75 + 0.4 * 0.25 =
    // 0.7. The blend names the real output, so it must be added after ReplaceAll or it would be
    // renamed as well.
    if (layout == kPerVertexLayout)
        blend.append("\n  ").append(output).append(" = _patchFragColor * _qorta_FogVar + _qorta_FogColorPreMul;\n");
    else
        blend.append("\n  _patchFragColor.rgb = mix (_qorta_FogColor.rgb, _patchFragColor.rgb, _qorta_FogVar); ")
            .append(output)
            .append(" = _patchFragColor;\n");
    // Before the character that precedes the brace, as the patched programs
    // have always had it.
    fragmentText.insert(lastBrace - 1, blend);
    return true;
}

// Counts one vector per "varying " in the text and reserves two more, the number the per-vertex
// layout adds. With a limit of 8, six declarations pass and seven do not.
bool CanAddFogVaryings(const EngineString& vertexText)
{
    static const char kVarying[] = "varying ";
    int count = 0;
    for (size_t found = vertexText.find(kVarying); found != EngineString::npos;
         found = vertexText.find(kVarying, found + sizeof(kVarying) - 1))
        ++count;
    return GetGfxCaps().maxVaryingVectors >= count + kExtraFogVaryings;
}

bool IsArrayShaderParameter(const char* name, size_t length, int arraySize, bool& endsWithZeroIndex)
{
    // A length of at least 4 requires a character before the suffix, so a bare "[0]" does not
    // count. The suffix is located by length, so the name needs no terminator there. An array of
    // one element is still recognised by its "[0]", and the flag is set whatever arraySize says.
    endsWithZeroIndex = length >= 4 && std::strncmp(name + length - 3, "[0]", 3) == 0;
    return arraySize > 1 || endsWithZeroIndex;
}
