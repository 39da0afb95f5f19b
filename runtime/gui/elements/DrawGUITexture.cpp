// Four vertices for a whole texture, sixteen in four rows for nine slices,
// sent through the device's dynamic vertex buffer once per material pass.
#include "runtime/gui/elements/DrawGUITexture.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/math/Vector2f.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/gfx/FastPropertyName.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/Texture.h"
#include "runtime/gfx/VBO.h"
#include "runtime/gfx/VertexChannel.h"
#include "runtime/gui/IMGUI/GUIResources.h"
#include "runtime/shaders/Material.h"

#include <cmath>
#include <cstring>

// Cells in row order; cell (R, K) starts at a = 4R + K.
const uint16_t kGUITextureNineSliceIndices[54] = {
    0, 4, 1, 1, 4, 5,   1, 5, 2,   2, 5, 6,   2, 6, 3,   3, 6, 7,
    4, 8, 5, 5, 8, 9,   5, 9, 6,   6, 9, 10,  6, 10, 7,  7, 10, 11,
    8, 12, 9, 9, 12, 13, 9, 13, 10, 10, 13, 14, 10, 14, 11, 11, 14, 15,
};

namespace
{
// Fits the vertex order bottom left, bottom right, top left, top right that DrawGUITexture builds;
// the two triangles share the edge between vertices 1 and 2.
const uint16_t kQuadIndices[6] = {0, 2, 1, 1, 2, 3};
} // namespace

void DrawGUITextureVertices(Qorta::Material& material, const GUITextureVertex* vertices, int vertexCount, const uint16_t* indices,
          int indexCount)
{
    // The channels named here must match the members of GUITextureVertex in number and order,
    // because the vertices are copied into the buffer as raw bytes.
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    DynamicVBO& buffer = CurrentGfxDevice().AccessDynamicVBO();
    for (int pass = 0; pass < material.GetPassCount(); ++pass)
    {
        const ShaderChannelBinding* channels = material.SetPass(pass);
        if (channels == nullptr)
            continue;
        void* vertexOut = nullptr;
        uint16_t* indexOut = nullptr;
        // Geometry is written anew for every pass that can be set. A pass without channels is
        // merely skipped, but a failed lock ends the whole draw.
        if (!buffer.LockChunk(mask, vertexCount, indexCount, kChunkTriangles, vertexOut, indexOut))
            return;
        std::memcpy(vertexOut, vertices, sizeof(GUITextureVertex) * (size_t)vertexCount);
        std::memcpy(indexOut, indices, sizeof(uint16_t) * (size_t)indexCount);
        buffer.UnlockChunk(vertexCount, indexCount);
        // Draws the chunk locked last, so no other use of the buffer may come between the unlock
        // and this call.
        buffer.DrawLastChunk(static_cast<const ChannelAssigns&>(*channels));
    }
}

void DrawGUITexture(const Rectf& rect, Texture* texture, const Rectf& source, int left, int right, int top, int bottom,
                    uint32_t color, Qorta::Material* material)
{
    Qorta::Material* shared = GUI::GetBlendMaterial();
    if (texture == nullptr)
    {
        LogString(kLogModeError, "DrawGUITexture: texture is null");
        return;
    }
    if (material == nullptr)
        material = shared;
    // Without a material or a device the call ends silently, whereas a missing texture is logged.
    if (material == nullptr || !HasCurrentGfxDevice())
        return;
    static const FastPropertyName kMainTex("_MainTex");
    // Texture, scale and offset are written into the material itself and stay there after the
    // draw, also when it is the shared blend material.
    material->SetTexture(kMainTex, texture);
    const float* uvScale = texture->GetUVScale();
    material->SetTextureScale(kMainTex, Vector2f(uvScale[0], uvScale[1]));
    material->SetTextureOffset(kMainTex, Vector2f(0, 0));

    const float w = (float)texture->ReadDataWidth(), h = (float)texture->ReadDataHeight();
    // Edges are rounded rather than the size, so rectangles that touch still share an edge: x =
    // 10.4 with width 20.3 runs from 10 to 31.
    const float x0 = std::floor(rect.x + 0.5f), x3 = std::floor(rect.x + rect.width + 0.5f);
    const float y0 = std::floor(rect.y + 0.5f), y3 = std::floor(rect.y + rect.height + 0.5f);
    const float sx = source.x, sy = source.y, sw = source.width, sh = source.height;
    if (left == 0 && right == 0 && top == 0 && bottom == 0)
    {
        // The lower screen edge y3 takes the smaller v, because y grows downwards on screen while
        // v grows upwards in the texture.
        const GUITextureVertex quad[4] = {{{x0, y3, 0}, color, {sx, sy}},
                                          {{x3, y3, 0}, color, {sx + sw, sy}},
                                          {{x0, y0, 0}, color, {sx, sy + sh}},
                                          {{x3, y0, 0}, color, {sx + sw, sy + sh}}};
        DrawGUITextureVertices(*material, quad, 4, kQuadIndices, 6);
        return;
    }
    // Rows run from the bottom of the screen to the top, in step with vs. Borders keep their pixel
    // size in position and are divided by the texture size for the coordinates: a left border of
    // 16 on a texture 64 wide, drawn whole at x0 = 10, puts the second column at x = 26 and u =
    // 0.25.
    const float ys[4] = {y3, y3 - (float)bottom, y0 + (float)top, y0};
    const float vs[4] = {sy, sy + (float)bottom / h, sy + sh - (float)top / h, sy + sh};
    const float xs[4] = {x0, x0 + (float)left, x3 - (float)right, x3};
    const float us[4] = {sx, sx + (float)left / w, sx + sw - (float)right / w, sx + sw};
    GUITextureVertex vertices[16];
    // Vertex 4 * row + column is the numbering the nine-slice index table relies on, so the loops
    // and that table must change together.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            vertices[4 * row + column] = {{xs[column], ys[row], 0}, color, {us[column], vs[row]}};
    DrawGUITextureVertices(*material, vertices, 16, kGUITextureNineSliceIndices, 54);
}
