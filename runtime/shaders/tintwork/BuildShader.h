// The shader build: text to parse tree to the runtime shader for the current
// device, with the fallback appended and what the device cannot run removed.
#pragma once

#include "runtime/shaders/ShaderBuildHooks.h"

#include <cstddef>

class Shader;

namespace Tintwork
{
class RuntimeShader;
class ShaderErrors;
struct ParserShader;

// Null when the text does not parse, holds errors, or leaves no subshader
// that can run. The parse tree (when there is one) comes back through tree
// even then; the caller destroys it.
RuntimeShader* BuildShaderFromText(const char* text, size_t length, ShaderDependencyList& dependencies, int mode,
                                   ParserShader** tree, ShaderErrors& errors, int rendererKind, Shader* asset);
} // namespace Tintwork
