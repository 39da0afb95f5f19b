// The cache of generated text meshes: a mesh of a text with given settings is
// laid out once and reused while it is asked for; entries idle for more than
// five frames are dropped. Also TempUTF16String, the temporary UTF-16 text.
#pragma once

#include "runtime/core/math/Rectf.h"
#include "runtime/core/math/Vector2f.h"
#include "runtime/text/Font.h"

#include <mono/metadata/object.h>

#include <cstdint>
#include <vector>

struct ChannelAssigns;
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

// Laid out for the lookup of a frame of labels: the hash, the links, the
// compared settings and what Draw copies share one aligned 128-byte pair of
// cache lines.
struct alignas(128) CachedTextMesh
{
    // The cache's lookup hash of text and font, and the next entry of its bucket.
    uint64_t lookupHash = 0;
    CachedTextMesh* nextInBucket = nullptr;
    // The entry found right after this one the last time: the cache's guess.
    CachedTextMesh* foundNext = nullptr;
    float wrapWidth = 0;
    int anchor = 0;
    int alignment = 0;
    float lineSpacing = 1;
    float tabSize = 4;
    bool richText = false;
    bool pixelCorrect = false;
    int fontInstanceID = 0;
    int fontSize = 0;
    int fontStyle = 0;
    uint32_t color = 0xFFFFFFFF;
    int lastUsedFrame = 0;
    // What Draw copies through the device's dynamic vertex buffer.
    std::vector<TextDrawVertex> drawVertices;
    std::vector<uint16_t> drawIndices;
    std::vector<uint16_t> text;
    // A short text's code units kept beside the settings, so a lookup compares
    // without reading the text's own block.
    uint16_t shortText[32] = {};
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
