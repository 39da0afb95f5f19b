// Splitting GLSL program text into its stage blocks and placing the
// fragment precision statement.
#include "runtime/gfx/gles/GlslProgramText.h"

#include <gtest/gtest.h>

// Tables of literal program text check two string functions: ExtractShaderSection, which cuts one
// stage's block out of a text, and InsertFragmentPrecision, which adds the default float precision
// below the leading directives. The cases share no state, and SCOPED_TRACE puts the case's
// description into a failure message.
TEST(GlslProgramText, ExtractShaderSection)
{
    struct Case
    {
        const char* what;
        const char* text;
        const char* section;
        const char* remainder;
    };
    // Nesting is counted: in the third case #if A and #ifndef B open two more levels, so the third
    // #endif closes the block. The line break after VERTEX stays in the section, while the one
    // after the closing #endif goes with the block.
    const Case cases[] = {
        {"block and its line break leave the remainder", "common\n#ifdef VERTEX\nv();\n#endif\ntail\n", "\nv();\n",
         "common\ntail\n"},
        {"no block: empty section, text untouched", "common\n#ifdef FRAGMENT\nf\n#endif\n", "",
         "common\n#ifdef FRAGMENT\nf\n#endif\n"},
        {"nested conditionals stay inside", "#ifdef VERTEX\n#if A\na\n#ifndef B\nb\n#endif\n#endif\nv\n#endif\nrest",
         "\n#if A\na\n#ifndef B\nb\n#endif\n#endif\nv\n", "rest"},
        {"no matching #endif: empty, untouched", "#ifdef VERTEX\n#if A\n#endif\n", "", "#ifdef VERTEX\n#if A\n#endif\n"},
        {"#endif at the very end", "x#ifdef VERTEX\nv#endif", "\nv", "x"},
        {"only the first block is taken", "#ifdef VERTEX\n1\n#endif\n#ifdef VERTEX\n2\n#endif\n", "\n1\n",
         "#ifdef VERTEX\n2\n#endif\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Starts non-empty so that the cases expecting "" show the function clears its output when
        // it finds no complete block.
        EngineString section = "stale";
        EngineString remainder = c.text;
        // The same string is both source and remainder, so the result has to hold when the output
        // overwrites the input.
        ExtractShaderSection(section, "VERTEX", remainder, &remainder);
        EXPECT_EQ(section, c.section);
        EXPECT_EQ(remainder, c.remainder);
    }
}

TEST(GlslProgramText, PrecisionGoesAfterTheDirectives)
{
    struct Case
    {
        const char* what;
        const char* text;
        bool high;
        const char* expected;
    };
    // GLSL requires #version ahead of any statement, hence the insertion after the last leading
    // directive; one that ends without a line break gets one first.
    const Case cases[] = {
        {"no head", "void main(){}\n", false, "precision mediump float;\nvoid main(){}\n"},
        {"extension lines", "#extension GL_OES_standard_derivatives : enable\n#define X 1\nvoid main(){}", true,
         "#extension GL_OES_standard_derivatives : enable\n#define X 1\nprecision highp float;\nvoid main(){}"},
        {"white space before directives", "\n  #version 300 es\nout vec4 c;", false,
         "\n  #version 300 es\nprecision mediump float;\nout vec4 c;"},
        {"last directive without a line break", "#version 100", false, "#version 100\nprecision mediump float;\n"},
        {"empty text", "", true, "precision highp float;\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(InsertFragmentPrecision(c.text, c.high), c.expected);
    }
}
