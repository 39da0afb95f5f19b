// The layer's GPU thread: committed command buffers run there, in commit
// order, translated into OpenGL ES 3.0 on a surfaceless context of its own.
#pragma once

class MTLCommandBuffer;
class MetalGpuMirror;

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
