// The layer's GPU thread: committed command buffers run there, in commit
// order, translated into OpenGL ES 3.0 on a surfaceless context of its own.
#pragma once

#include <string>

class MTLCommandBuffer;
class MTLRenderPipelineState;
class MetalGpuMirror;
struct MetalPipelineProgram;
struct MetalShaderFunction;

// Queues a committed buffer (retained until it has run).
void MetalExecutorQueue(MTLCommandBuffer* buffer);
// Runs one buffer's passes on the calling (GPU) thread's context.
void MetalExecuteCommandBuffer(MTLCommandBuffer& buffer);
// A texture's GL object is deleted on the GPU thread before its next buffer.
void MetalExecutorForgetMirror(MetalGpuMirror* mirror);
// Whether the caller is the GPU thread (a completion handler).
bool MetalOnLayerGpuThread();
// Off: committed buffers complete (handlers run) without touching GL, for
// measuring the recording alone. On by default.
void SetMetalLayerExecutes(bool executes);
// Compiles one translated function on the GPU thread (waiting for it);
// false with the compiler's log when Mesa refuses it or there is no context.
bool MetalExecutorCheckShader(const MetalShaderFunction& function, std::string& log);
// Links the pipeline's two functions on the GPU thread; null with the log on
// failure.
MetalPipelineProgram* MetalExecutorLinkPipeline(const MTLRenderPipelineState& pipeline, std::string& log);
// The program's GL objects are deleted on the GPU thread before its next buffer.
void MetalExecutorForgetProgram(MetalPipelineProgram* program);
