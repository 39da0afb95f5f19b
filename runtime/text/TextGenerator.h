// TextGenerator: the native side of the scripts' text generator. One layout
// on request (best-fit sizing, overflow modes, a 9-way anchor with a pivot)
// into UI vertices, character entries and line entries that scripts copy out
// byte for byte.
#pragma once

#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/core/math/Vector2f.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/core/math/Vector4f.h"
#include "runtime/core/memory/StlAllocator.h"

#include <cstdint>
#include <type_traits>
#include <vector>

class Font;

// The managed UIVertex's layout (60 bytes).
struct UIVertex
{
    Vector3f position{0.0f, 0.0f, 0.0f};
    Vector3f normal{0.0f, 0.0f, -1.0f};
    ColorRGBA32 color{255, 255, 255, 255};
    Vector2f uv0{0.0f, 0.0f};
    Vector2f uv1{0.0f, 0.0f};
    Vector4f tangent{1.0f, 0.0f, 0.0f, -1.0f};
};

// The managed UICharInfo's layout: the cursor position before the character
// and its advance.
struct UICharInfo
{
    Vector2f cursorPos{0.0f, 0.0f};
    float charWidth = 0.0f;
};

// The managed UILineInfo's layout: the line's first character and its height.
struct UILineInfo
{
    int32_t startCharIdx = 0;
    int32_t height = 0;
};

static_assert(sizeof(UIVertex) == 60 && std::is_trivially_copyable_v<UIVertex>);
static_assert(sizeof(UICharInfo) == 12 && sizeof(UILineInfo) == 8);

// The generation settings, in the order scripts pass them.
struct TextGenerationSettings
{
    ColorRGBA32 color{255, 255, 255, 255};
    int fontSize = 0;
    float lineSpacing = 1.0f;
    int fontStyle = 0;
    bool richText = false;
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 0;
    int resizeTextMaxSize = 0;
    int verticalOverflow = 0;   // 1: overflow (no height limit)
    int horizontalOverflow = 0; // 1: overflow (no wrapping)
    bool updateBounds = false;  // with overflow, the extents become the text's
    int textAnchor = 0;         // 0..8: upper, middle, lower rows x left, centre, right
    Vector2f generationExtents{0.0f, 0.0f};
    Vector2f pivot{0.0f, 0.0f};
    bool generateOutOfBounds = false;
};

struct TextGenerator
{
    template<class T>
    using List = std::vector<T, StlAllocator<T, kMemDynamicArray>>;

    List<UIVertex> vertices;
    List<UICharInfo> characters;
    List<UILineInfo> lines;
    bool valid = false;
    float extentsWidth = 0.0f;
    float extentsHeight = 0.0f;
    int32_t vertexCount = 0;
    int32_t fontSizeUsedForBestFit = 0;

    // Refills the record from the UTF-8 text; valid stays false without a font.
    void Populate(const char* text, Font* font, const TextGenerationSettings& settings);
};

// A script's colour as the generator takes it: each channel as PackColorChannel.
ColorRGBA32 TextColorToColor32(const ColorRGBAf& color);
