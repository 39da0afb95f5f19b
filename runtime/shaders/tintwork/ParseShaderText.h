// The parse entry: shader text to parse tree, with the program blocks of
// other platforms left out.
#pragma once

#include "runtime/shaders/tintwork/ParserShader.h"

#include <cstddef>

namespace Tintwork
{
class ShaderErrors;

// Scans and parses the text (a leading UTF-8 byte-order mark is skipped).
// Messages go to errors; null when the text does not parse, else a tree the
// caller owns. Sets the current shader name (CurrentLoadingShaderName) to
// the name the text gives, which stays set after the parse. One parse at a
// time: the parse keeps its state in module globals.
ParserShader* ParseShaderText(const char* text, size_t length, int rendererKind, ShaderErrors& errors);

// True when a subprogram compiled for the platforms named by platformText is
// not for this renderer: the renderer has a platform word and the text does
// not contain it. A null text, or a renderer without a word, never skips.
bool ProgramBlockSkippedForRenderer(int rendererKind, const char* platformText);

// Keeps room for a name of 99 characters, so that holding it does not allocate.
void SetCurrentShaderName(const char* name);
} // namespace Tintwork
