// Fog for OpenGL ES programs, which have no fixed-function fog: the vertex and
// fragment texts of a program are rewritten to compute a fog factor after
// gl_Position is written and to blend the fog colour into the fragment colour
// at the end of main.
#pragma once

#include "runtime/core/memory/StlAllocator.h"

#include <cstddef>

// Layout 1 passes a premultiplied fog colour and a four-component factor (two
// extra varyings); any other layout passes one float factor. Fog modes 1-3 are
// linear, exponential and exponential squared; any other mode only declares
// the fog variables and redirects the colour output. False when a text lacks
// what the patch needs (the texts may then be partly changed: discard them).
bool PatchShaderFog(EngineString& vertexText, EngineString& fragmentText, int fogMode, int layout);

// Whether the device has room for the two varyings of layout 1.
bool CanAddFogVaryings(const EngineString& vertexText);

// A program parameter is an array when its size is above 1 or its name ends
// in "[0]" (then endsWithZeroIndex is set).
bool IsArrayShaderParameter(const char* name, size_t length, int arraySize, bool& endsWithZeroIndex);

// The number after a leading "#version", 0 without one.
int ParseGLSLVersion(const EngineString& text, size_t start);
// Where the first line of code begins after leading preprocessor lines.
size_t SkipWhitespaceAndDirectives(const EngineString& text, size_t start);
// Moves past the next ";" and the line breaks after it; false at the end.
bool AdvancePastStatement(const EngineString& text, size_t& position);
void ReplaceAll(EngineString& text, const char* pattern, const char* replacement, size_t start);
