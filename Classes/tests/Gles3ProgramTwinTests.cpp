// The data builder's OpenGL ES 3.0 twins of "!!GLES" sub-programs: where the
// twin goes in the shader text and how the GLSL is rewritten.
#include "tools/databuilder/DataFolderBuilder.h"

#include <gtest/gtest.h>

namespace
{
// One row is a whole shader text and the whole text that must come back, so a stray change outside
// the inserted twin fails the row as well.
struct TwinCase
{
    const char* what;
    const char* text;
    const char* expected;
};

// A row with a twin repeats its "!!GLES" body untouched and expects the rewritten copy right after
// that body's closing brace. In the copy, attribute becomes in, while varying becomes out in the
// vertex stage and in in the fragment stage. The fragment stage also gains a declared output, even
// in the lookup row, where nothing writes gl_FragColor. A body with neither stage, such as "A",
// gains just the version line. Where input and expected text are equal, no twin may be added.
const TwinCase kTwinCases[] = {
    {"no sub-program", "Pass { }", "Pass { }"},
    {"a vertex body only",
     "SubProgram \"gles \" { \"!!GLES\n#ifdef VERTEX\nattribute vec4 p;\nvarying vec4 c;\n#endif\n\" }",
     "SubProgram \"gles \" { \"!!GLES\n#ifdef VERTEX\nattribute vec4 p;\nvarying vec4 c;\n#endif\n\" }"
     " SubProgram \"gles3\" { \"!!GLES3\n#version 300 es\n#ifdef VERTEX\nin vec4 p;\nout vec4 c;\n#endif\n\" }"},
    {"identifiers that contain the words stay",
     "SubProgram \"gles \" { \"!!GLES\n#ifdef FRAGMENT\nvarying vec4 my_varying;\nvec4 gl_FragColorX;\n"
     "void main() { gl_FragColor = mytexture2D(my_varying); }\n#endif\n\" }",
     "SubProgram \"gles \" { \"!!GLES\n#ifdef FRAGMENT\nvarying vec4 my_varying;\nvec4 gl_FragColorX;\n"
     "void main() { gl_FragColor = mytexture2D(my_varying); }\n#endif\n\" }"
     " SubProgram \"gles3\" { \"!!GLES3\n#version 300 es\n#ifdef FRAGMENT\nout mediump vec4 qorta_FragColor;\n"
     "in vec4 my_varying;\nvec4 gl_FragColorX;\nvoid main() { qorta_FragColor = mytexture2D(my_varying); }\n#endif\n\" }"},
    // The body ends at its quote even when the brace is not one blank away;
    // the next pass's sub-program gets its own twin.
    {"two passes, the first closed without a blank",
     "Pass { SubProgram \"gles \" { \"!!GLES\nA\"} } Pass { SubProgram \"gles \" { \"!!GLES\nB\" } }",
     "Pass { SubProgram \"gles \" { \"!!GLES\nA\"} SubProgram \"gles3\" { \"!!GLES3\n#version 300 es\nA\" } } "
     "Pass { SubProgram \"gles \" { \"!!GLES\nB\" } SubProgram \"gles3\" { \"!!GLES3\n#version 300 es\nB\" } }"},
    {"lookups in both stages, with blanks and level or projection",
     "SubProgram \"gles \" { \"!!GLES\n#ifdef VERTEX\nv = texture2DLod (t, uv, 0.0);\n#endif\n"
     "#ifdef FRAGMENT\nc = texture2D (t, uv) * textureCube(s, n) * texture2DProj(t, p);\n#endif\n\" }",
     "SubProgram \"gles \" { \"!!GLES\n#ifdef VERTEX\nv = texture2DLod (t, uv, 0.0);\n#endif\n"
     "#ifdef FRAGMENT\nc = texture2D (t, uv) * textureCube(s, n) * texture2DProj(t, p);\n#endif\n\" }"
     " SubProgram \"gles3\" { \"!!GLES3\n#version 300 es\n#ifdef VERTEX\nv = textureLod (t, uv, 0.0);\n#endif\n"
     "#ifdef FRAGMENT\nout mediump vec4 qorta_FragColor;\nc = texture (t, uv) * texture(s, n) * textureProj(t, p);\n"
     "#endif\n\" }"},
    {"an unclosed body is left alone", "SubProgram \"gles \" { \"!!GLES\nA", "SubProgram \"gles \" { \"!!GLES\nA"},
    {"a body without its brace is left alone", "SubProgram \"gles \" { \"!!GLES\nA\" Pass",
     "SubProgram \"gles \" { \"!!GLES\nA\" Pass"},
    {"a sub-program followed by a 3.0 one of its own keeps that",
     "SubProgram \"gles \" { \"!!GLES\nA\" }\nSubProgram \"gles3\" { \"!!GLES3\nB\" }",
     "SubProgram \"gles \" { \"!!GLES\nA\" }\nSubProgram \"gles3\" { \"!!GLES3\nB\" }"},
};

// Both directions matter here: a missing twin leaves the text too short, and a second twin beside
// an existing "gles3" sub-program makes it too long.
TEST(Gles3ProgramTwin, SitsBesideEachGlesSubProgram)
{
    // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the row's own
    // description says which rule broke.
    for (const TwinCase& c : kTwinCases)
        EXPECT_EQ(WithGles3Programs(c.text), c.expected) << c.what;
}
} // namespace
