// The software-rendered context the GL benchmarks draw in: a fresh device root,
// the GL table loaded, the ES caps of the context's API, and a square
// offscreen target bound as the framebuffer.
#pragma once

#include "platform/gpu/EAGLContext.h"
#include "runtime/gfx/gles/GLFunctions.h"

#include <memory>

struct BenchGLTarget
{
    std::unique_ptr<EAGLContext> context;
    GLFunctions functions{};
};

// False when Mesa gives no context of the API. `name` tells the device root
// apart in /tmp; the target is size x size, RGBA8 colour and 24/8 depth-stencil.
bool OpenBenchGLTarget(BenchGLTarget& target, EAGLRenderingAPI api, const char* name, int size);

// The plain side's program: the two texts with "pos" at attribute 0 and "col"
// at 1. 0 when it does not link.
GLuint LinkBenchPositionColourProgram(const char* vertexText, const char* fragmentText);

class GfxDeviceGLES20;

// The player's class set-up in its order (core classes, managers' class IDs,
// the shader module), then the ES 2.0 caps and device made current with the
// GLES program factory, as the player makes them after the classes. Once a
// process, on a target already open.
GfxDeviceGLES20* StartBenchPlayerClassesAndGLES2Device();

// The program the device drew its last draw with and the location of its
// model-view-projection matrix, for plain GL to draw with the same shading.
// False, and neither output touched, when the current program has no such
// matrix (or there is no current program).
bool TakeDeviceMVPProgram(GLuint& program, GLint& mvpLocation);
