// Which uniforms of a linked GLSL program carry which engine properties: the
// active uniforms and uniform blocks become a parameter layout, with the GLSL
// names the engine knows under other names renamed by a fixed alias table.
#pragma once

#include <cstdint>

class GpuProgramParamLayout;
class PropertyUsageCollector;

// GL name buffers of the reflection; "[i]" is written after a name of up to
// kUniformNameBufferSize - 1 bytes, so the buffers leave room for it.
constexpr int kUniformNameBufferSize = 1024;
constexpr int kUniformArrayIndexRoom = 16; // "[" any int "]" and its null
// Arrays are reflected element by element, up to this many.
constexpr int kMaxReflectedArraySize = 99;

// The program must be current. With bindSamplers, samplers get units in the
// order the driver lists them and become texture parameters.
void ReflectUniforms(uint32_t program, GpuProgramParamLayout& layout, PropertyUsageCollector* collector,
                     bool bindSamplers);

// The engine name of a GLSL name in the alias table, or null.
const char* LookupBuiltinAlias(const char* glslName);

// One parameter, or one per element (named base name + index, at the
// location of "name[index]"). nameBuffer holds the name with room for the
// index after indexPosition.
void AddVectorUniform(GpuProgramParamLayout& layout, int valueType, uint32_t program, int componentCount, int location,
                      int elementCount, int blockIndex, const char* paramName, char* nameBuffer, int indexPosition,
                      PropertyUsageCollector* collector);
void AddMatrixUniform(GpuProgramParamLayout& layout, uint32_t program, int rows, int columns, int location,
                      int elementCount, int blockIndex, const char* paramName, char* nameBuffer, int indexPosition,
                      PropertyUsageCollector* collector);
