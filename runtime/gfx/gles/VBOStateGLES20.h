// What the OpenGL ES 2.0 device keeps for vertex buffers, immediate mode and
// frames: the dynamic vertex buffer and the immediate-mode buffer.
#pragma once

class VertexBuffersGLES20
{
public:
    // The device's state cache was reset: the immediate-mode buffer drops what
    // it collected and the vertex attributes are put back to off.
    void ResetWithStateCache() {}
};
