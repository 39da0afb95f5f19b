// The Tintwork scanner: text to tokens with their values and lines, the
// condition changes that make the same word a keyword or an identifier, and
// the directives.
#include "runtime/core/memory/StackAllocator.h"
#include "runtime/gfx/ShaderErrors.h"
#include "runtime/shaders/tintwork/TintworkParseState.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace
{
// Tokens and errors are flattened to text so that a case can compare whole lists at once and a
// failure prints readably.
struct Scanned
{
    std::vector<std::string> tokens; // "<kind> <value>@<line>"
    std::vector<std::string> errors; // "<E|W> <line> <message>"
};

// Runs a complete scan: points the parse state at a local allocator and error list, pulls tokens
// until the end, then copies the errors out as text. The result owns its strings, so nothing in it
// refers to the allocator after the return.
Scanned Scan(const std::string& text)
{
    using namespace Tintwork;
    Scanned out;
    ShaderErrors errors;
    StackAllocator strings(32768, "ALLOC_TEMP_STRINGS");
    ParseState::gStrings = &strings;
    ParseState::gErrors = &errors;
    BeginScan(text.data(), text.size());
    // A token of zero or below ends the stream. The line is read after the token has been scanned,
    // so a string spanning lines carries the line it ends on: the one holding a, newline, b is
    // reported at 2.
    for (int token = NextToken(); token > 0; token = NextToken())
        out.tokens.push_back(TakeTokenDescription(token) + "@" + std::to_string(CurrentLine()));
    EndScan();
    // The allocator and the error list live on this function's stack, so the shared pointers must
    // not outlive the call.
    ParseState::gStrings = nullptr;
    ParseState::gErrors = nullptr;
    for (const ShaderError& e : errors)
        out.errors.push_back(std::string(e.warning ? "W " : "E ") + std::to_string(e.line) + " " + e.message.c_str());
    return out;
}

typedef std::vector<std::string> Texts;

// The cases lean on longest match and on conditions. After SetTexture, "previous alpha" with one
// space is the single source 4, but with two spaces it is source 0 and an identifier. After ZTest,
// "2D" splits into the number 2 and the identifier D. "ZTest Off" stays in its condition, so a
// following SetTexture is an identifier, whereas "ZTest LEqual" leaves it and SetTexture is a
// keyword again.
TEST(TintworkScanner, TextBecomesTokensWithValuesAndLines)
{
    // Numbers take a leading minus or point but no exponent: "1e5" is 1 and the identifier e5, and
    // "5..5" is 5 and 0.5. Colour masks are bits, with A as 1 and RGB as 14, together 15.
    struct Case
    {
        const char* text;
        Texts tokens;
    } cases[] = {
        {"SHADER shader sHaDeR Shaders", {"SHADER@1", "SHADER@1", "SHADER@1", "IDENTIFIER Shaders@1"}},
        {"SetTexture previous alpha previous  alpha",
         {"SETTEXTURE@1", "COMBINE_SOURCE 4@1", "COMBINE_SOURCE 0@1", "IDENTIFIER alpha@1"}},
        {"SetTexture TEXTURE ALPHA texture alphax constant\talpha Primary  Alpha one alpha",
         {"SETTEXTURE@1", "COMBINE_SOURCE 5@1", "COMBINE_SOURCE 5@1", "IDENTIFIER x@1", "COMBINE_SOURCE 2@1",
          "IDENTIFIER alpha@1", "COMBINE_SOURCE 3@1", "IDENTIFIER Alpha@1", "COMBINE_ONE@1", "IDENTIFIER alpha@1"}},
        {"SetTexture combine 2D previous } ZTest 2D", {"SETTEXTURE@1", "COMBINE@1", "TEXTURE_DIM 2@1",
                                                    "COMBINE_SOURCE 0@1", "'}'@1", "ZTEST@1", "NUMBER 2@1",
                                                    "IDENTIFIER D@1"}},
        {"Offset -1, -2.5 -x -.5 -2d ColorMask -0 -",
         {"OFFSET@1", "NUMBER -1@1", "','@1", "NUMBER -2.5@1", "'-'@1", "IDENTIFIER x@1", "NUMBER -0.5@1", "NUMBER -2@1",
          "IDENTIFIER d@1", "COLORMASK@1", "NUMBER -0@1", "'-'@1"}},
        {"[_Color] [_Color (x)] [ _Color]",
         {"BRACKET _Color@1", "BRACKET _Color (x)@1", "'['@1", "IDENTIFIER _Color@1", "']'@1"}},
        {"-.5 5. 5..5", {"NUMBER -0.5@1", "NUMBER 5@1", "NUMBER 5@1", "NUMBER 0.5@1"}},
        {"1e5", {"NUMBER 1@1", "IDENTIFIER e5@1"}},
        {"ColorMask RGB ColorMask A ColorMask 0 ColorMask RGBX Back",
         {"COLORMASK@1", "COLOR_MASK_VALUE 14@1", "COLORMASK@1", "COLOR_MASK_VALUE 1@1", "COLORMASK@1",
          "COLOR_MASK_VALUE 0@1", "COLORMASK@1", "IDENTIFIER RGBX@1", "CULL_VALUE 2@1"}},
        {"Fog { Mode Off ZWrite }", {"FOG@1", "'{'@1", "MODE@1", "FOG_MODE 0@1", "IDENTIFIER ZWrite@1", "'}'@1"}},
        {"ZTest Off SetTexture [_MainTex]", {"ZTEST@1", "OFF@1", "IDENTIFIER SetTexture@1", "BRACKET _MainTex@1"}},
        {"ZTest LEqual SetTexture [_MainTex]",
         {"ZTEST@1", "COMPARE_FUNC 4@1", "SETTEXTURE@1", "BRACKET _MainTex@1"}},
        {"SetTexture Color TexGen CubeNormal Combine",
         {"SETTEXTURE@1", "IDENTIFIER Color@1", "TEXGEN@1", "TEXGEN_MODE 5@1", "COMBINE@1"}},
        {"Stencil { Pass Zero Comp Always }",
         {"STENCIL@1", "'{'@1", "STENCIL_PASS@1", "STENCIL_OP 1@1", "COMP@1", "COMPARE_FUNC 8@1", "'}'@1"}},
        {"Bind texcoord7 Bind attr15 Bind Color Bind Vertex",
         {"BIND@1", "BIND_TARGET 12@1", "BIND@1", "BIND_TARGET 28@1", "BIND@1", "BIND_TARGET 2@1", "BIND@1",
          "BIND_TARGET 1@1"}},
        {"Blend ConstantAlpha OneMinusConstantColor LogicalOrInverted",
         {"BLEND@1", "BLEND_FACTOR 1@1", "BLEND_FACTOR 0@1", "BLEND_OP_VALUE 20@1"}},
        {"Rect 3D Cube Any", {"TEXTURE_DIM 2@1", "TEXTURE_DIM 3@1", "TEXTURE_DIM 4@1", "TEXTURE_DIM 5@1"}},
        {"/* a /* b */ c */ x", {"IDENTIFIER x@1"}},
        {"/* a */*/", {"'*'@1", "'/'@1"}},
        {"/* /* */*/ */ */ x", {"IDENTIFIER x@1"}},
        {"/*\r\r*/ x /*\n*/ y // z\n w", {"IDENTIFIER x@3", "IDENTIFIER y@4", "IDENTIFIER w@5"}},
        {"a\n#line 20\nb", {"IDENTIFIER a@1", "IDENTIFIER b@20"}},
        {"#line 20\r\nb", {"IDENTIFIER b@21"}},
        {"#line 1 2\nb #linex", {"IDENTIFIER b@12", "IDENTIFIER #linex@12"}},
        {"#line 99999999999\nb", {"IDENTIFIER b@2147483647"}},
        {"#line 2147483647\n\r\n\"\n\" /*\n\r\r*/ b", {"STRING \n@2147483647", "IDENTIFIER b@2147483647"}},
        {"a\r\nb\n\rc\rd\ne", {"IDENTIFIER a@1", "IDENTIFIER b@2", "IDENTIFIER c@3", "IDENTIFIER d@4", "IDENTIFIER e@5"}},
        {"a\n\r\nb \r \n\r\r\t\n\nc", {"IDENTIFIER a@1", "IDENTIFIER b@3", "IDENTIFIER c@8"}},
        {"ColorMaterial x\n\n{ Emission z", {"COLORMATERIAL@1", "COLOR_MATERIAL_MODE 1@1", "IDENTIFIER z@1"}},
        {"\"a\nb\r\" c", {"STRING a\nb\r@2", "IDENTIFIER c@2"}},
        {"\"\" x \"a\nb", {"STRING @1", "IDENTIFIER x@1", "'\"'@1", "IDENTIFIER a@1", "IDENTIFIER b@2"}},
        {"\xC3 x", {"byte 195@1", "IDENTIFIER x@1"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Scan(c.text).tokens, c.tokens) << c.text;
}

// Texts that begin a longer token without finishing it give the tokens of
// the shorter matches, as before the longer rule existed.
TEST(TintworkScanner, UnfinishedLongerTokensFallBackToTheShorterMatch)
{
    // A bracket name has to close on its own line: without the closing bracket, or with a newline
    // before it, "[" becomes a token of its own and the name is scanned separately.
    struct Case
    {
        const char* text;
        Texts tokens;
    } cases[] = {
        {"[_Color (x) y", {"'['@1", "IDENTIFIER _Color@1", "'('@1", "IDENTIFIER x@1", "')'@1", "IDENTIFIER y@1"}},
        {"[a\n]", {"'['@1", "IDENTIFIER a@1", "']'@2"}},
        {"-.x -", {"'-'@1", "'.'@1", "IDENTIFIER x@1", "'-'@1"}},
        {"SetTexture texture alph primary a Constant", {"SETTEXTURE@1", "COMBINE_SOURCE 1@1", "IDENTIFIER alph@1",
                                                         "COMBINE_SOURCE 3@1", "IDENTIFIER a@1", "COMBINE_SOURCE 2@1"}},
        {"ColorMaterial emissio ambientanddiffus\n emission", {"COLORMATERIAL@1", "COLOR_MATERIAL_MODE 1@1"}},
        {" \r\n\t x \n\n", {"IDENTIFIER x@2"}},
    };
    // After ColorMaterial, text that is not a mode is dropped and its line breaks are not counted.
    // So "emissio" and "ambientanddiffus" yield nothing, and the final "emission" on the second
    // line is reported at 1.
    for (const Case& c : cases)
        EXPECT_EQ(Scan(c.text).tokens, c.tokens) << c.text;
}

// Names and punctuation packed together, with the closing braces that end a
// condition and those that do not.
TEST(TintworkScanner, AdjacentTokensSplitAsTheRulesSay)
{
    // The closing brace ends the Fog and Stencil conditions, so Mode or Ref right behind it is an
    // identifier. It does not end those of ZTest and ColorMask: "ZTest}Less" still gives a compare
    // function and "ColorMask}rgb" still gives mask 14.
    struct Case
    {
        const char* text;
        Texts tokens;
    } cases[] = {
        {"Rect rects RECT3 _a#b#c x9{y}Rect",
         {"TEXTURE_DIM 2@1", "IDENTIFIER rects@1", "IDENTIFIER RECT3@1", "IDENTIFIER _a#b#c@1", "IDENTIFIER x9@1",
          "'{'@1", "IDENTIFIER y@1", "'}'@1", "TEXTURE_DIM 2@1"}},
        {"(a,b)=c*d+e", {"'('@1", "IDENTIFIER a@1", "','@1", "IDENTIFIER b@1", "')'@1", "'='@1", "IDENTIFIER c@1",
                         "'*'@1", "IDENTIFIER d@1", "'+'@1", "IDENTIFIER e@1"}},
        {"Fog{Mode Exp}Mode", {"FOG@1", "'{'@1", "MODE@1", "FOG_MODE 2@1", "'}'@1", "IDENTIFIER Mode@1"}},
        {"Stencil{Ref 1}Ref", {"STENCIL@1", "'{'@1", "REF@1", "NUMBER 1@1", "'}'@1", "IDENTIFIER Ref@1"}},
        {"ZTest}Less", {"ZTEST@1", "'}'@1", "COMPARE_FUNC 2@1"}},
        {"ColorMask}rgb", {"COLORMASK@1", "'}'@1", "COLOR_MASK_VALUE 14@1"}},
        {"#linex#error2 x", {"IDENTIFIER #linex#error2@1", "IDENTIFIER x@1"}},
        {"2D 2 d 3d4 22d 2.5\"s\"9", {"TEXTURE_DIM 2@1", "NUMBER 2@1", "IDENTIFIER d@1", "TEXTURE_DIM 3@1", "NUMBER 4@1",
                                      "NUMBER 22@1", "IDENTIFIER d@1", "NUMBER 2.5@1", "STRING s@1", "NUMBER 9@1"}},
        {"ColorMask 01 0", {"COLORMASK@1", "NUMBER 1@1", "COLOR_MASK_VALUE 0@1"}},
        {"[a b(c),d.E#_9][#x][_]]{[1][x", {"BRACKET a b(c),d.E#_9@1", "BRACKET #x@1", "BRACKET _@1", "']'@1", "'{'@1",
                                             "'['@1", "NUMBER 1@1", "']'@1", "'['@1", "IDENTIFIER x@1"}},
    };
    // Longest match also decides the packed numbers: "3d4" is dimension 3 and then 4, but "22d" is
    // the number 22 and then d. After ColorMask a lone 0 is a mask value, while 01 is the plain
    // number 1.
    for (const Case& c : cases)
        EXPECT_EQ(Scan(c.text).tokens, c.tokens) << c.text;
}

// A finished #warning or #error only records its text, and scanning goes on with the next line. An
// unclosed comment or an unfinished directive records a parse error and ends the stream: in
// "#error" directly followed by a newline, the x behind it is not delivered.
TEST(TintworkScanner, DirectivesReportAndScannerErrorsEndTheStream)
{
    struct Case
    {
        const char* text;
        Texts tokens;
        Texts errors;
    } cases[] = {
        {"#warning look here\nx", {"IDENTIFIER x@2"}, {"W 1 look here"}},
        {"a\n#error  broken\r\nx", {"IDENTIFIER a@1", "IDENTIFIER x@3"}, {"E 2 broken"}},
        {"a /* x\n", {"IDENTIFIER a@1"}, {"E 2 Parse error: Block comment not closed (EOF in comment)"}},
        {"#line 5", {}, {"E 1 Parse error: EOF in #LINE directive"}},
        {"#error\nx", {}, {"E 1 Parse error: #error not terminated"}},
        {"#warning text", {}, {"E 1 Parse error: #warning not terminated"}},
    };
    for (const Case& c : cases)
    {
        const Scanned scanned = Scan(c.text);
        EXPECT_EQ(scanned.tokens, c.tokens) << c.text;
        EXPECT_EQ(scanned.errors, c.errors) << c.text;
    }
}

// A text whose copy cannot be made is a parse error at line 1 and scans
// nothing; only the length is looked at, so the text behind it is never read.
TEST(TintworkScanner, ATextThatCannotBeCopiedIsAParseError)
{
    using namespace Tintwork;
    const char text[] = "Shader";
    // The two lengths are the largest int and a value eight below the largest size_t, so both a
    // merely huge request and one near the limit of the type are covered.
    for (size_t length : {size_t(INT_MAX), ~size_t(0) - 8})
    {
        SCOPED_TRACE(length);
        // Sets up the parse state by hand instead of calling Scan, because Scan passes the text's
        // real size and does not hand back the result of BeginScan.
        ShaderErrors errors;
        StackAllocator strings(32768, "ALLOC_TEMP_STRINGS");
        ParseState::gStrings = &strings;
        ParseState::gErrors = &errors;
        EXPECT_FALSE(BeginScan(text, length));
        EXPECT_EQ(nullptr, gScanBufferBegin);
        // EndScan is called after a failed BeginScan as well, so it has to cope with there being
        // no buffer.
        EndScan();
        ParseState::gStrings = nullptr;
        ParseState::gErrors = nullptr;
        ASSERT_EQ(1u, errors.size());
        EXPECT_EQ(1, errors.begin()->line);
        EXPECT_STREQ("Parse error: out of dynamic memory in yy_scan_bytes()", errors.begin()->message.c_str());
    }
    // A normal scan afterwards shows that the failed attempts left no state behind that would
    // disturb the next one.
    EXPECT_EQ(Texts{"IDENTIFIER x@1"}, Scan("x").tokens) << "the scanner works again";
}

TEST(TintworkScanner, ATokenLongerThanTheTextAllocatorStillScans)
{
    // 100000 characters against the 32768 bytes Scan gives its allocator, so the string cannot fit
    // there and has to be stored some other way without being cut.
    const std::string code(100000, 'x');
    const Scanned scanned = Scan("\"" + code + "\" y");
    // Stops the test on a wrong count, since the next two checks index into the list.
    ASSERT_EQ(scanned.tokens.size(), 2u);
    EXPECT_EQ(scanned.tokens[0], "STRING " + code + "@1");
    EXPECT_EQ(scanned.tokens[1], "IDENTIFIER y@1");
}
} // namespace
