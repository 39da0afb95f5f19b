// The cache of generated text meshes: a mesh of a text with given settings is
// laid out once and reused while it is asked for; entries idle for more than
// five frames are dropped. Also TempUTF16String, the temporary UTF-16 text.
#pragma once

#include "runtime/core/math/Rectf.h"
#include "runtime/core/math/Vector2f.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/VBO.h"
#include "runtime/gfx/VertexChannel.h"
#include "runtime/text/Font.h"
#include "runtime/text/TextRegistrations.h"

#include <mono/metadata/object.h>

#include <cstdint>
#include <cstring>
#include <vector>

class Mesh;

// A vertex as CachedTextMesh::Draw sends it: position, colour, uv0 (24 bytes).
struct TextDrawVertex
{
    Vector3f position;
    uint32_t color;
    Vector2f uv;
};
static_assert(sizeof(TextDrawVertex) == 24);

struct TempUTF16String
{
    uint16_t* text = nullptr;
    int length = 0;
    bool owned = false;

    void FromUTF8(const char* utf8);
    void Copy(const uint16_t* source, int count);
    void Assign(const uint16_t* source, int count) { Copy(source, count); }
    // Points at the managed string's characters without owning them (null or empty: an empty text).
    void AssignManaged(MonoString* string);
    void Release();
    // Null for an empty text.
    MonoString* ToScriptingString() const;
    ~TempUTF16String() { Release(); }
};

// What a lookup compares: the font, the text's length and the settings after
// the cache's font, size and alignment rules, compared a word at a time. Every
// byte is a member (no padding), so equal settings are equal words. Floats
// hold +0 for -0, so both zeros are one setting; a NaN matches the same NaN.
struct TextMeshKey
{
    int fontInstanceID = 0;
    int length = 0;
    // Both left out of the comparison for a request with anchor 9 (any anchor).
    int anchor = 0;
    int alignment = 0;
    float wrapWidth = 0;
    float tabSize = 4;
    float lineSpacing = 1;
    uint32_t color = 0xFFFFFFFF;
    int fontSize = 0;
    int fontStyle = 0;
    bool richText = false;
    bool pixelCorrect = false;
    uint8_t unused[6] = {};
};
static_assert(sizeof(TextMeshKey) == 48);

// Laid out for a frame of labels, from the start of a pair of cache lines:
// the first line holds the guess's link and what it compares, the second what
// Draw reads and writes, the third a short text's code units.
struct alignas(128) CachedTextMesh
{
    // The entry found right after this one the last time: the cache's guess.
    CachedTextMesh* foundNext = nullptr;
    TextMeshKey key;
    // The cache's lookup hash of text and font.
    uint64_t lookupHash = 0;
    // What Draw copies through the device's dynamic vertex buffer.
    std::vector<TextDrawVertex> drawVertices;
    std::vector<uint16_t> drawIndices;
    int lastUsedFrame = 0;
    // The next entry of the hash bucket.
    CachedTextMesh* nextInBucket = nullptr;
    // A short text's code units, so a lookup compares without reading the
    // text's own block.
    uint16_t shortText[32] = {};
    std::vector<uint16_t> text;
    Rectf textRect;
    Mesh* mesh = nullptr;
    int meshInstanceID = 0;
    std::vector<Vector2f> cursorPositions;
    // Rises with each entry made: the list's order without walking the list.
    uint64_t creation = 0;

    static Vector2f GetAlignedOffset(const CachedTextMesh& entry, const Rectf& rect);
    static Vector2f GetCursorPosition(const CachedTextMesh& entry, const Rectf& rect, int index);
    static int GetCursorIndexAtPoint(const CachedTextMesh& entry, const Rectf& rect, const Vector2f& point);
    // The entry's font, else the default font.
    static Font* GetFont(const CachedTextMesh& entry);
    // Draws the mesh with the caller's channel binding and marks the entry used.
    static void Draw(CachedTextMesh& entry, const ChannelAssigns& channels);
};

// The default font: the built-in "Arial.ttf", looked up again when destroyed.
Font* GetDefaultTextFont();
CachedTextMesh* GetCachedTextMesh(const uint16_t* text, int length, Font* font, int anchor, int alignment,
                                  float wrapWidth, float tabSize, float lineSpacing, bool richText, bool pixelCorrect,
                                  uint32_t color, int fontSize, int fontStyle);
void PruneCachedTextMeshes();
void ClearCachedTextMeshes();
int CachedTextMeshCount();

// Inline: every label of a GUI frame draws through here, and the call showed
// in the label benchmark.
inline void CachedTextMesh::Draw(CachedTextMesh& entry, const ChannelAssigns& channels)
{
    entry.lastUsedFrame = TextFrameCount();
    if (entry.drawIndices.empty())
        return;
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    DynamicVBO& buffer = CurrentGfxDevice().AccessDynamicVBO();
    void* vertices = nullptr;
    uint16_t* indices = nullptr;
    const int vertexCount = (int)entry.drawVertices.size(), indexCount = (int)entry.drawIndices.size();
    if (!buffer.LockChunk(mask, vertexCount, indexCount, kChunkTriangles, vertices, indices))
        return;
    std::memcpy(vertices, entry.drawVertices.data(), sizeof(TextDrawVertex) * (size_t)vertexCount);
    std::memcpy(indices, entry.drawIndices.data(), sizeof(uint16_t) * (size_t)indexCount);
    buffer.UnlockChunk(vertexCount, indexCount);
    buffer.DrawLastChunk(channels);
}
