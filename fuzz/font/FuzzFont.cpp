// Stored fonts: a Font reads its stored form from the input (tables, kerning
// and, for a dynamic font, font data that goes to Debian's FreeType), gets a
// fresh glyph texture, wakes, and is asked for characters at a size and style
// taken from the input: lookups, advances, and glyphs rendered and packed.
//
// Input: size byte pair, style byte, then the font's stored bytes.
#include "fuzz/FuzzProcess.h"

#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/serialize/ObjectMemoryCopy.h"
#include "runtime/text/Font.h"

#include <fstream>
#include <iterator>
#include <string>

namespace
{
// Fonts are built in code, written to memory and prefixed with a three-byte request, which gives
// seeds in the layout the test entry takes apart. The entry reads the remaining bytes into a new
// Font with the same zero flags that Seed writes with. Texture, wake-up, character request and
// lookups then follow in that order, each relying on the one before. Objects live until
// DestroyAllObjects, which ends both seed writing and each run, so no font pointer is valid after
// it.
std::string Seed(Font& font, uint16_t size, uint8_t style)
{
    DynamicArray<UInt8> bytes(kMemTempAlloc);
    WriteObjectToMemory(font, bytes, 0);
    std::string seed;
    // Low byte first: size 20 is stored as 0x14, 0x00.
    seed.push_back((char)(size & 0xFF));
    seed.push_back((char)(size >> 8));
    seed.push_back((char)style);
    seed.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return seed;
}

Font* NewFont()
{
    Font* font = static_cast<Font*>(Object::CreateByClassID(kClassFont, 0, kMemBaseObject, kCreateObjectDefault));
    font->ResetToDefaults();
    return font;
}

Font* NewDynamicFont(const char* path)
{
    Font* font = NewFont();
    font->SetConvertCase(kDynamicFontConvertCase);
    font->SetFontSize(16);
    // If the file cannot be opened, bytes stays empty and the font simply gets empty font data; no
    // error is raised.
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    font->SetFontData(Font::FontData(bytes.begin(), bytes.end()));
    return font;
}
} // namespace

void WriteFuzzSeeds()
{
    Font* pixel = NewFont();
    pixel->SetObjectName("pixel");
    pixel->SetFontSize(12);
    pixel->SetConvertCase(1);
    pixel->SetAsciiStartOffset(32);
    Font::CharacterArray rects;
    for (int i = 0; i < 4; ++i)
    {
        CharacterInfo e;
        // Codes 33, 34 and 35, then -1 as an index that is no character. The uv rectangles sit
        // side by side, each a quarter of the width, and the third is marked flipped.
        e.index = i == 3 ? -1 : 33 + i;
        e.width = 6.0f + i;
        e.vert = Rectf(0, 0, 6, -8);
        e.uv = Rectf(i / 4.0f, 0, 0.25f, 0.5f);
        e.flipped = i == 2;
        rects.push_back(e);
    }
    pixel->SetCharacterRects(rects);
    pixel->GetKerningValuesForWrite().push_back({ { 'A', 'V' }, -1.0f });
    FuzzSeeds::Add("static-font", Seed(*pixel, 0, 0));
    FuzzSeeds::Add("static-font-size-override", Seed(*pixel, 20, 1));
    Font* sans = NewDynamicFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    FuzzSeeds::Add("dynamic-sans", Seed(*sans, 0, 0));
    FuzzSeeds::Add("dynamic-sans-bold-italic-32", Seed(*sans, 32, 3));
    Font* bold = NewDynamicFont("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    FuzzSeeds::Add("dynamic-sans-bold", Seed(*bold, 24, 0));
    std::string truncated = Seed(*sans, 16, 0);
    // Cuts the whole seed, so the stored font ends early while its request bytes stay in front.
    // This tests the object reader, unlike the cut further down, which shortens only the font data
    // inside a complete object.
    truncated.resize(truncated.size() / 3);
    FuzzSeeds::Add("dynamic-sans-truncated", truncated);
    // Well-formed stored fonts whose font data is cut short or damaged: these
    // bytes reach FreeType.
    Font::FontData cut = sans->GetFontData();
    cut.resize(cut.size() / 3);
    Font* cutFont = NewDynamicFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    // Replaces the data just loaded from the file, so the cut data is the only intended difference
    // from the intact font.
    cutFont->SetFontData(cut);
    FuzzSeeds::Add("dynamic-sans-data-cut", Seed(*cutFont, 16, 0));
    Font::FontData damaged = sans->GetFontData();
    // Leaves the first 12 bytes, the TrueType offset table, intact so that the file is still
    // recognised, then changes bytes 12, 1009, 2006 and so on. XOR with a nonzero value changes
    // every byte it is applied to.
    for (size_t i = 12; i < damaged.size(); i += 997)
        damaged[i] = (char)(damaged[i] ^ 0x5A);
    Font* damagedFont = NewDynamicFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    damagedFont->SetFontData(damaged);
    FuzzSeeds::Add("dynamic-sans-data-damaged", Seed(*damagedFont, 16, 1));
    DestroyAllObjects();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The glyph texture is cleared and filled through the current device.
    if (!HasCurrentGfxDevice())
        SetCurrentGfxDevice(CreateNullGfxDevice());
    FuzzInput input(data, size);
    const int requestSize = input.Take<uint8_t>() | (input.Take<uint8_t>() << 8);
    // Keeps two bits, so a style byte of 7 is requested as 3.
    const int style = input.Take<uint8_t>() & 3;
    const std::string body = input.TakeRest();
    DynamicArray<UInt8> bytes(kMemTempAlloc);
    bytes.assign(reinterpret_cast<const UInt8*>(body.data()), reinterpret_cast<const UInt8*>(body.data()) + body.size());

    Font* font = NewFont();
    // Comes before the texture is set, because reading fills the object's fields from the input.
    ReadObjectFromMemory(*font, bytes, 0);
    Texture2D* texture =
        static_cast<Texture2D*>(Object::CreateByClassID(kClassTexture2D, 0, kMemTexture, kCreateObjectDefault));
    // Replaces whatever texture reference the read left behind, and is done before waking so that
    // the font wakes with a real texture.
    font->SetTexture(PPtr<Texture>(texture));
    font->AwakeAfterLoad(0);
    // Mixes ASCII letters, a space and a tab with codes above 0x7F, so both present and absent
    // characters are likely to be asked for.
    static const uint16_t kText[] = { 'Q', 'o', 'r', 't', 'a', ' ', 0x00E9, 0x4E2D, 0x85, '\t', 321 };
    const int count = (int)(sizeof(kText) / sizeof(kText[0]));
    // The lookups below repeat this size and style, so they ask for the very glyphs requested
    // here.
    font->RequestCharacters(kText, count, requestSize, style, nullptr, 0);
    for (uint16_t code : kText)
    {
        // Results are dropped on purpose: a missing character is a normal outcome, and only a
        // crash or memory error counts.
        font->HasCharacter(code, requestSize, style);
        Rectf vert, uv;
        bool flipped = false;
        font->GetCharacterRects(code, requestSize, style, vert, uv, flipped);
        font->GetCharacterAdvance(code, requestSize, style);
    }
    font->GetLineSpacingForSize(requestSize);
    // Frees the font and its texture, so that runs do not build up objects; the graphics device is
    // kept for the next input.
    DestroyAllObjects();
    return 0;
}
