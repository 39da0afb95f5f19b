// Building passes from the parse tree: the stage programs with their keyword
// variants compiled on the device, parameter layouts from the declarations,
// vertex channel bindings and fixed-function texture stages.
#pragma once

#include "runtime/shaders/tintwork/ParserShader.h"

#include <cstdint>

class GpuProgramParamLayout;
class PropertyUsageCollector;
class ShaderChannelBinding;

namespace Tintwork
{
class Program;
class ShaderErrors;
class SubProgram;

// The stage's program from its parsed sub-programs: one variant per keyword
// set (usable variants preferred), sub-programs the device cannot run left
// out. One reference, owned by the caller.
Program* BuildStageProgram(const ParserSubProgramList& parsed, int stage, int programID, ShaderErrors& errors,
                           PropertyUsageCollector& passUsage);
SubProgram* BuildProgramVariant(const ParserSubProgram& parsed, ShaderErrors& errors, PropertyUsageCollector& passUsage);
void AddValueParams(GpuProgramParamLayout& layout, const std::vector<ParserMatrixParam>& matrices,
                    const std::vector<ParserVectorParam>& vectors, int constantBuffer,
                    PropertyUsageCollector& passUsage);
void CopyChannelBindings(ShaderChannelBinding& binding, const ParserChannelBindings& parsed);
} // namespace Tintwork
