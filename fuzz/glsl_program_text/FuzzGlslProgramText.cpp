// GLSL program text as shader bundles carry it: the stage blocks are cut out
// of the text and the fragment text gets its precision statement. Every cut
// must account for each byte of the text (common part, block, the two
// directive lines and at most one following character), and the precision
// statement must be inserted whole after a prefix of the text. Anything else
// is a fault, reported by aborting.
#include "fuzz/FuzzProcess.h"

#include "runtime/gfx/gles/GlslProgramText.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
[[noreturn]] void Fault(const char* what, size_t size)
{
    fprintf(stderr, "program text fault: %s (text of %zu bytes)\n", what, size);
    abort();
}

const size_t kEndifLength = 6;

// Cuts one block and checks the byte accounting; the remainder replaces the text.
void CutBlock(const char* name, EngineString& text)
{
    const EngineString before = text;
    EngineString section;
    ExtractShaderSection(section, name, text, &text);
    if (text == before)
    {
        if (!section.empty())
            Fault("a section without a cut", before.size());
        return;
    }
    const size_t opening = 7 + std::strlen(name); // "#ifdef " and the name
    const size_t cut = before.size() - text.size();
    const size_t minimum = opening + section.size() + kEndifLength;
    if (cut != minimum && cut != minimum + 1)
        Fault("the cut does not match the section", before.size());
    const size_t start = before.find(EngineString("#ifdef ") + name);
    if (start == EngineString::npos || before.compare(start + opening, section.size(), section) != 0 ||
        before.compare(start + opening + section.size(), kEndifLength, "#endif") != 0)
        Fault("the section is not the text after the opening line", before.size());
    if (text.compare(0, start, before, 0, start) != 0)
        Fault("the text before the block changed", before.size());
}

void CheckPrecision(const EngineString& text, bool high)
{
    const char* statement = high ? "precision highp float;\n" : "precision mediump float;\n";
    const size_t head = FindFragmentHeadEnd(text);
    if (head > text.size())
        Fault("head past the end", text.size());
    const EngineString result = InsertFragmentPrecision(text, high);
    const size_t added = result.size() - text.size();
    const size_t statementLength = std::strlen(statement);
    if (added != statementLength && added != statementLength + 1)
        Fault("statement not inserted whole", text.size());
    if (result.compare(0, head, text, 0, head) != 0 ||
        result.compare(head + added - statementLength, statementLength, statement) != 0 ||
        result.compare(head + added, EngineString::npos, text, head, EngineString::npos) != 0)
        Fault("text around the statement changed", text.size());
}
} // namespace

void WriteFuzzSeeds()
{
    FuzzSeeds::Add("two-stages", "#ifdef VERTEX\nattribute vec4 _glesVertex;\nvoid main() { gl_Position = "
                                 "_glesVertex; }\n#endif\n#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); "
                                 "}\n#endif\n");
    FuzzSeeds::Add("version-300", "\n#ifdef VERTEX\n#version 300 es\nin vec4 _glesVertex;\nvoid main() { gl_Position "
                                  "= _glesVertex; }\n#endif\n#ifdef FRAGMENT\n#version 300 es\n#extension "
                                  "GL_EXT_shader_framebuffer_fetch : enable\nout lowp vec4 c;\nvoid main() { c = "
                                  "vec4(1.0); }\n#endif\n");
    FuzzSeeds::Add("nested", "uniform vec4 _Color;\n#ifdef VERTEX\n#if defined(A)\n#ifndef B\n#endif\n#endif\n#endif"
                             "\n#ifdef FRAGMENT\n#ifdef C\n#endif\n#endif");
    FuzzSeeds::Add("unterminated", "#ifdef VERTEX\n#if 1\n#endif\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    EngineString text(reinterpret_cast<const char*>(bytes), size);
    CutBlock("VERTEX", text);
    CutBlock("FRAGMENT", text);
    CheckPrecision(EngineString(reinterpret_cast<const char*>(bytes), size), size % 2 == 0);
    CheckPrecision(text, true);
    return 0;
}
