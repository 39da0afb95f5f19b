// The UI kit text tests' calls: the fixture writer's bitmap fonts (their glyph
// table and kerning as flat integer arrays) and FreeType's own metrics of one
// glyph, to hold the kit's text geometry against.
#include "managed/host/TestInternalCalls.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "tools/writers/BitmapFontWriter.h"

#include <string>
#include <vector>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

namespace
{
// Fields of one glyph row in WriterFontTable, after its four header values.
constexpr int kGlyphFields = 8;

std::string PathOf(MonoString* path) { return std::string(ScriptStringToUTF8String(path).c_str()); }

MonoArray* IntArray(const std::vector<int>& values)
{
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_int32_class(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
        mono_array_set(array, int32_t, i, values[i]);
    return array;
}

// Pixel size, ascender, texture width and height, then per glyph: code, x, y,
// width, height, offsetX, offsetY, advance. Empty when the face cannot be read.
MonoArray* WriterFontTable(MonoString* path, int size)
{
    BitmapFont font;
    std::vector<int> values;
    if (WriteBitmapFont(PathOf(path), size, font))
    {
        values = { font.pixelSize, font.ascender, font.textureWidth, font.textureHeight };
        values.reserve(4 + font.glyphs.size() * kGlyphFields);
        for (const BitmapFontGlyph& g : font.glyphs)
            values.insert(values.end(), { g.code, g.x, g.y, g.width, g.height, g.offsetX, g.offsetY, g.advance });
    }
    return IntArray(values);
}

// Triples of previous code, code and amount.
MonoArray* WriterFontKerning(MonoString* path, int size)
{
    BitmapFont font;
    std::vector<int> values;
    if (WriteBitmapFont(PathOf(path), size, font))
        for (const BitmapFontKerning& k : font.kerning)
            values.insert(values.end(), { k.previous, k.code, k.amount });
    return IntArray(values);
}

MonoBoolean FreeTypeGlyph(MonoString* path, int size, int code, int* left, int* top, int* width, int* rows, int* advance)
{
    FreeTypeGlyphImage image;
    if (!RenderFreeTypeGlyph(PathOf(path), size, code, image))
        return 0;
    *left = image.left;
    *top = image.top;
    *width = image.width;
    *rows = image.rows;
    *advance = image.advance;
    return 1;
}

struct UiKitTextTestCall
{
    const char* name;
    const void* function;
};

const UiKitTextTestCall kUiKitTextTestCalls[] = {
    {"QortaEngine.Tests.TestEngine::BitmapFontTable", (const void*)WriterFontTable},
    {"QortaEngine.Tests.TestEngine::BitmapFontKerning", (const void*)WriterFontKerning},
    {"QortaEngine.Tests.TestEngine::FreeTypeGlyph", (const void*)FreeTypeGlyph},
};
} // namespace

void RegisterUiKitTextTestCalls()
{
    for (const UiKitTextTestCall& call : kUiKitTextTestCalls)
        mono_add_internal_call(call.name, call.function);
}
