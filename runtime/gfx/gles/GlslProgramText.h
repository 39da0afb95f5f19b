// Reading a GLSL program text as the shader compiler writes it: the common
// part with "#ifdef VERTEX" and "#ifdef FRAGMENT" blocks, and the head of a
// fragment text where its precision statement goes. The text may come from
// downloaded bundles: nothing here trusts its shape.
#pragma once

#include "runtime/core/memory/StlAllocator.h"

#include <cstddef>

// The block "#ifdef <name>" ... its matching "#endif" (nested "#if" lines
// counted). Without the opening line or a matching "#endif" the section is
// empty and the remainder untouched; otherwise, when a remainder is given, it
// becomes the text without the block (the character after "#endif" goes
// too, normally its line break).
void ExtractShaderSection(EngineString& section, const char* name, const EngineString& text, EngineString* remainder);

// Where the head of a fragment text ends: leading white space and whole lines
// starting with "#" (version and extension lines must precede statements).
size_t FindFragmentHeadEnd(const EngineString& text);

// The fragment text with the default precision statement after its head.
EngineString InsertFragmentPrecision(const EngineString& text, bool highPrecision);
