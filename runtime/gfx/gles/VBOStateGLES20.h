// What the OpenGL ES 2.0 device keeps for vertex buffers, immediate mode and
// frames: the dynamic vertex buffer and the immediate-mode buffer.
#pragma once

#include <cstdint>
#include <vector>

class DynamicGLES2VBO;

// One vertex of immediate mode, as it is handed to GL (124 bytes).
struct ImmediateVertexGLES20
{
    float position[3];
    float normal[3];
    uint8_t color[4]; // R, G, B, A
    float texCoords[8][3];
};
static_assert(sizeof(ImmediateVertexGLES20) == 124, "immediate vertices are drawn with a stride of 124");

class VertexBuffersGLES20
{
public:
    static constexpr int kImmediateQuads = 2048;
    static constexpr int kImmediateQuadIndexBytes = 12288; // what the GL buffer holds of the quad index data

    VertexBuffersGLES20();
    ~VertexBuffersGLES20();
    VertexBuffersGLES20(const VertexBuffersGLES20&) = delete;
    VertexBuffersGLES20& operator=(const VertexBuffersGLES20&) = delete;

    // The device's state cache was reset: the immediate-mode buffer drops what
    // it collected and its quad index buffer (the next quad batch makes it again).
    void ResetWithStateCache();
    // The GL context is gone: names are forgotten, not deleted.
    void ForgetContextObjects();

    DynamicGLES2VBO* dynamicVBO = nullptr; // made on first use

    // Immediate mode.
    std::vector<ImmediateVertexGLES20> vertices;
    ImmediateVertexGLES20 current{};
    uint16_t* quadIndices = nullptr;
    uint32_t quadIndexBuffer = 0;
};
