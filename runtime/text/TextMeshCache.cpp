// The text-mesh cache and the temporary UTF-16 text.
#include "runtime/text/TextMeshCache.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/math/TruncateToInt.h"
#include "runtime/core/utility/UTF8Conversion.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/text/TextMeshGenerator.h"
#include "runtime/text/TextRegistrations.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace
{
const int kMaxCursorIndex = 16382;
const int kShortText = (int)(sizeof(CachedTextMesh::shortText) / sizeof(uint16_t));
std::vector<CachedTextMesh*> gCache;
// Entries by the hash of their text and font, chained through the entries
// themselves in power-of-two buckets, so a frame of many labels finds each
// without walking the list and without allocating. Anchor and alignment stay
// out of the hash: anchor 9 matches any.
std::vector<CachedTextMesh*> gBuckets;
// Creation order of the entries: the bucket order of the index is not the
// list's, and anchor 9 may match several entries of which the oldest wins.
uint64_t gNextCreation = 0;

uint64_t Mix(uint64_t h)
{
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    return h ^ (h >> 32);
}

// Four code units a step: a label's hash costs a few multiplies.
uint64_t LookupHash(const uint16_t* text, int length, int fontInstanceID)
{
    const uint64_t k = 0x9E3779B97F4A7C15ull;
    uint64_t hash = ((uint64_t)(uint32_t)fontInstanceID << 32) ^ (uint64_t)(uint32_t)length;
    int i = 0;
    for (; i + 4 <= length; i += 4)
    {
        uint64_t word;
        std::memcpy(&word, text + i, sizeof word);
        hash = std::rotl((hash ^ word) * k, 29);
    }
    if (i < length)
    {
        uint64_t word = 0;
        std::memcpy(&word, text + i, 2 * (size_t)(length - i));
        hash = std::rotl((hash ^ word) * k, 29);
    }
    return Mix(hash);
}

CachedTextMesh*& BucketOf(uint64_t hash) { return gBuckets[(size_t)hash & (gBuckets.size() - 1)]; }

void Index(CachedTextMesh* entry)
{
    if (gBuckets.size() < gCache.size())
    {
        // Rebuilt from the list (which already holds the entry) at twice the size.
        gBuckets.assign(std::max<size_t>(64, 2 * gBuckets.size()), nullptr);
        for (CachedTextMesh* listed : gCache)
        {
            CachedTextMesh*& head = BucketOf(listed->lookupHash);
            listed->nextInBucket = head;
            head = listed;
        }
        return;
    }
    CachedTextMesh*& head = BucketOf(entry->lookupHash);
    entry->nextInBucket = head;
    head = entry;
}

void Unindex(CachedTextMesh* entry)
{
    for (CachedTextMesh** link = &BucketOf(entry->lookupHash); *link != nullptr; link = &(*link)->nextInBucket)
        if (*link == entry)
        {
            *link = entry->nextInBucket;
            entry->nextInBucket = nullptr;
            return;
        }
}

void DestroyEntry(CachedTextMesh* entry)
{
    if (entry->mesh != nullptr && Object::InstanceIDToObjectNoLock(entry->meshInstanceID) == entry->mesh)
        DestroyObjectNoChecks(entry->mesh);
    delete entry;
}

void Generate(CachedTextMesh& entry, Font& font)
{
    TextMeshSettings settings;
    const TextMeshKey& key = entry.key;
    settings.color = key.color;
    settings.fontSize = key.fontSize;
    settings.width = key.wrapWidth;
    settings.richText = key.richText;
    settings.fontStyle = key.fontStyle;
    settings.lineSpacing = key.lineSpacing;
    settings.alignment = key.alignment;
    // A script's tab size may be NaN or past the int range.
    settings.tabSize = TruncateToInt(key.tabSize);
    settings.pixelCorrect = key.pixelCorrect;
    TextMeshGenerator generator(entry.text.data(), (int)entry.text.size(), font, settings);
    generator.Prepare();
    generator.Generate();
    entry.textRect = generator.GetTextRect();
    if (entry.mesh == nullptr)
    {
        entry.mesh = Mesh::CreateForEngine();
        entry.meshInstanceID = entry.mesh->GetInstanceID();
        entry.mesh->MarkDynamic();
    }
    else
        entry.mesh->Clear(false);
    const std::vector<TextVertex>& vertices = generator.GetVertices();
    std::vector<Vector3f> positions(vertices.size());
    std::vector<ColorBytes> colors(vertices.size());
    std::vector<Vector2f> uv(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i)
    {
        positions[i] = vertices[i].position;
        const uint32_t c = vertices[i].color;
        colors[i] = ColorBytes{ uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(c >> 24) };
        uv[i] = vertices[i].uv;
    }
    entry.drawVertices.resize(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i)
        entry.drawVertices[i] = TextDrawVertex{vertices[i].position, vertices[i].color, vertices[i].uv};
    entry.drawIndices.clear();
    for (int m = 0; m < generator.GetMaterialCount(); ++m)
        entry.drawIndices.insert(entry.drawIndices.end(), generator.GetIndices(m).begin(), generator.GetIndices(m).end());
    Mesh& mesh = *entry.mesh;
    mesh.SetVertices(positions.data(), (int)positions.size());
    mesh.SetColors32(colors.data(), (int)colors.size());
    mesh.SetUV(0, uv.data(), (int)uv.size());
    mesh.SetSubMeshCount(generator.GetMaterialCount(), false);
    for (int m = 0; m < generator.GetMaterialCount(); ++m)
    {
        const std::vector<uint16_t>& list = generator.GetIndices(m);
        if (list.empty())
            continue;
        std::vector<uint32_t> wide(list.begin(), list.end());
        mesh.SetTrianglesFromScript(wide.data(), (int)wide.size(), m, kPrimitiveTriangles);
    }
    const Rectf& r = entry.textRect;
    mesh.SetBounds(AABB(Vector3f(r.x + r.width / 2, r.y + r.height / 2, 0),
                        Vector3f(std::fabs(r.width) / 2, std::fabs(r.height) / 2, 0)));
    entry.cursorPositions = generator.GetPositions();
}
} // namespace

void TempUTF16String::FromUTF8(const char* utf8)
{
    Release();
    const size_t bytes = utf8 != nullptr ? strlen(utf8) : 0;
    if (bytes == 0)
        return;
    text = new uint16_t[bytes];
    owned = true;
    size_t count = 0;
    if (!UTF8ToUTF16(utf8, bytes, reinterpret_cast<UTF16*>(text), count))
        count = 0;
    length = (int)count;
}

void TempUTF16String::Copy(const uint16_t* source, int count)
{
    Release();
    if (count <= 0)
        return;
    text = new uint16_t[count];
    memcpy(text, source, sizeof(uint16_t) * count);
    length = count;
    owned = true;
}

void TempUTF16String::AssignManaged(MonoString* string)
{
    Release();
    if (string == nullptr || mono_string_length(string) == 0)
        return;
    text = reinterpret_cast<uint16_t*>(mono_string_chars(string));
    length = mono_string_length(string);
}

MonoString* TempUTF16String::ToScriptingString() const
{
    if (length <= 0)
        return nullptr;
    return mono_string_new_utf16(mono_domain_get(), reinterpret_cast<const mono_unichar2*>(text), length);
}

void TempUTF16String::Release()
{
    if (owned)
        delete[] text;
    text = nullptr;
    length = 0;
    owned = false;
}

Font* GetDefaultTextFont()
{
    // Kept by instance ID: once the font is destroyed it is looked up again.
    static int s_DefaultID = 0;
    Object* object = s_DefaultID != 0 ? Object::InstanceIDToObjectNoLock(s_DefaultID) : nullptr;
    if (object == nullptr)
    {
        s_DefaultID = 0;
        if (Object* (*builtin)() = Registered<TextSlots>().GetBuiltinFont)
            object = builtin();
        if (object != nullptr && object->DynamicClassID() == kClassFont)
            s_DefaultID = object->GetInstanceID();
    }
    return object != nullptr && object->DynamicClassID() == kClassFont ? static_cast<Font*>(object) : nullptr;
}

Vector2f CachedTextMesh::GetAlignedOffset(const CachedTextMesh& entry, const Rectf& rect)
{
    const float th = entry.textRect.height;
    const int anchor = entry.key.anchor;
    if (anchor < 0 || anchor > 8)
        return Vector2f(0, 0);
    const int column = anchor % 3, row = anchor / 3;
    float x = column == 0 ? rect.x : column == 1 ? (anchor == 7 ? (rect.x + (rect.x + rect.width)) / 2 : rect.x + rect.width / 2) : rect.x + rect.width;
    float y = row == 0 ? rect.y : row == 1 ? (rect.y + (rect.y + rect.height) - th) / 2 : rect.y + rect.height - th;
    if (entry.key.pixelCorrect)
    {
        x = std::floor(x + 0.5f);
        y = std::floor(y + 0.5f);
    }
    return Vector2f(x, y);
}

Vector2f CachedTextMesh::GetCursorPosition(const CachedTextMesh& entry, const Rectf& rect, int index)
{
    index = std::max(index, 0);
    index = std::min(index, (int)entry.text.size());
    // A text past the 16-bit index range was laid out only that far.
    if (4 * index + 4 > 65535)
        index = kMaxCursorIndex;
    const Vector2f offset = GetAlignedOffset(entry, rect);
    if (entry.cursorPositions.empty())
        return offset;
    index = std::min(index, (int)entry.cursorPositions.size() - 1);
    return offset + entry.cursorPositions[(size_t)index];
}

int CachedTextMesh::GetCursorIndexAtPoint(const CachedTextMesh& entry, const Rectf& rect, const Vector2f& point)
{
    const std::vector<Vector2f>& positions = entry.cursorPositions;
    if (positions.empty())
        return 0;
    const Vector2f offset = GetAlignedOffset(entry, rect);
    const float px = point.x - offset.x, py = point.y - offset.y;
    Font* font = GetFont(entry);
    float lh = font != nullptr ? font->GetLineSpacingForSize(entry.key.fontSize) * entry.key.lineSpacing : 0.0f;
    if (entry.key.pixelCorrect)
        lh = std::floor(lh + 0.5f);
    int lo = 0, hi = (int)positions.size() - 1;
    while (lo <= hi)
    {
        const int mid = (lo + hi) / 2;
        const Vector2f& m = positions[(size_t)mid];
        if (m.y <= py - lh)
            lo = mid + 1;
        else if (m.y > py)
            hi = mid - 1;
        else
        {
            const int next = mid + 1 < (int)positions.size() ? mid + 1 : mid;
            const int previous = mid > 0 ? mid - 1 : mid;
            const float nx = positions[(size_t)next].y == m.y ? positions[(size_t)next].x : 10000.0f;
            const float bx = positions[(size_t)previous].y == m.y ? positions[(size_t)previous].x : -10000.0f;
            if ((m.x + nx) / 2 < px)
                lo = mid + 1;
            else if ((m.x + bx) / 2 > px)
                hi = mid - 1;
            else
                return mid;
        }
    }
    return std::max(hi, 0);
}

Font* CachedTextMesh::GetFont(const CachedTextMesh& entry)
{
    Object* object = entry.key.fontInstanceID != 0 ? Object::InstanceIDToObjectNoLock(entry.key.fontInstanceID) : nullptr;
    if (object != nullptr && object->DynamicClassID() == kClassFont)
        return static_cast<Font*>(object);
    return GetDefaultTextFont();
}

namespace
{
// A request's key as the six words a TextMeshKey holds in memory: the guess
// compares it in registers, and only a new entry stores it.
struct KeyWords
{
    uint64_t word[6];
};
static_assert(sizeof(KeyWords) == sizeof(TextMeshKey));
static_assert(std::endian::native == std::endian::little);
static_assert(offsetof(TextMeshKey, length) == 4 && offsetof(TextMeshKey, anchor) == 8 &&
              offsetof(TextMeshKey, alignment) == 12 && offsetof(TextMeshKey, wrapWidth) == 16 &&
              offsetof(TextMeshKey, tabSize) == 20 && offsetof(TextMeshKey, lineSpacing) == 24 &&
              offsetof(TextMeshKey, color) == 28 && offsetof(TextMeshKey, fontSize) == 32 &&
              offsetof(TextMeshKey, fontStyle) == 36 && offsetof(TextMeshKey, richText) == 40 &&
              offsetof(TextMeshKey, pixelCorrect) == 41);

uint64_t Pair(uint32_t low, uint32_t high) { return uint64_t(low) | uint64_t(high) << 32; }

// +0 for -0, so that comparing bits agrees with == on zeros.
uint32_t KeyFloat(float value) { return std::bit_cast<uint32_t>(value + 0.0f); }

uint64_t StoredWord(const TextMeshKey& key, size_t word)
{
    uint64_t bits;
    std::memcpy(&bits, reinterpret_cast<const unsigned char*>(&key) + 8 * word, sizeof bits);
    return bits;
}

// Every word equal; with `anyAnchor`, the second (anchor and alignment) left
// out. Branch-free: a label's lookup compares them all anyway.
bool SameKey(const TextMeshKey& stored, const KeyWords& request, bool anyAnchor)
{
    const uint64_t anchorMask = anyAnchor ? 0 : ~uint64_t(0);
    return ((StoredWord(stored, 0) ^ request.word[0]) | ((StoredWord(stored, 1) ^ request.word[1]) & anchorMask) |
            (StoredWord(stored, 2) ^ request.word[2]) | (StoredWord(stored, 3) ^ request.word[3]) |
            (StoredWord(stored, 4) ^ request.word[4]) | (StoredWord(stored, 5) ^ request.word[5])) == 0;
}

// Settings first, the text last.
bool Matches(const CachedTextMesh& entry, const KeyWords& request, int length, const uint16_t* text, bool anyAnchor)
{
    return SameKey(entry.key, request, anyAnchor) &&
           (length == 0 ||
            memcmp(length <= kShortText ? entry.shortText : entry.text.data(), text, 2 * (size_t)length) == 0);
}

// The GUI asks for the same labels in the same order every frame: the entry
// found after the last one found is tried before hashing the text.
CachedTextMesh* gLastFound = nullptr;

CachedTextMesh* Found(CachedTextMesh* entry, int frame)
{
    if (gLastFound != nullptr && gLastFound != entry)
        gLastFound->foundNext = entry;
    gLastFound = entry;
    entry->lastUsedFrame = frame;
    if (const CachedTextMesh* guess = entry->foundNext)
    {
        const char* bytes = reinterpret_cast<const char*>(guess);
        __builtin_prefetch(bytes);
        __builtin_prefetch(bytes + 64);
        __builtin_prefetch(bytes + 128);
    }
    return entry;
}
} // namespace

namespace
{
// The bucket search, else a new entry: what a request pays when the guess
// misses. Kept out of line, so that the guess's path saves no registers for it.
[[gnu::noinline]] CachedTextMesh* FindOrMake(const uint16_t* text, int length, const KeyWords& request, bool anyAnchor,
                                              Font& font, bool warn)
{
    const int frame = TextFrameCount();
    const uint64_t hash = LookupHash(text, length, font.GetInstanceID());
    CachedTextMesh* oldest = nullptr;
    for (CachedTextMesh* entry = gBuckets.empty() ? nullptr : BucketOf(hash); entry != nullptr; entry = entry->nextInBucket)
    {
        if (entry->lookupHash != hash || !Matches(*entry, request, length, text, anyAnchor))
            continue;
        if (!anyAnchor)
            return Found(entry, frame);
        if (oldest == nullptr || entry->creation < oldest->creation)
            oldest = entry;
    }
    if (oldest != nullptr)
        return Found(oldest, frame);
    if (warn)
        LogString(kLogModeWarning, "Font size and style overrides are only supported for dynamic fonts.");
    CachedTextMesh* entry = new CachedTextMesh();
    entry->key = std::bit_cast<TextMeshKey>(request);
    entry->text.assign(text, text + length);
    if (length <= kShortText)
        std::copy(text, text + length, entry->shortText);
    entry->lastUsedFrame = frame;
    entry->creation = gNextCreation++;
    Generate(*entry, font);
    entry->lookupHash = hash;
    gCache.push_back(entry);
    Index(entry);
    return Found(entry, frame);
}
} // namespace

CachedTextMesh* GetCachedTextMesh(const uint16_t* text, int length, Font* font, int anchor, int alignment,
                                  float wrapWidth, float tabSize, float lineSpacing, bool richText, bool pixelCorrect,
                                  uint32_t color, int fontSize, int fontStyle)
{
    if (font == nullptr)
        font = GetDefaultTextFont();
    if (font == nullptr)
        return nullptr;
    const bool warn = !font->IsDynamic() && (fontSize != 0 || fontStyle != 0);
    if (!font->IsDynamic())
        fontSize = fontStyle = 0;
    if (alignment == 3)
        alignment = anchor == 9 ? 0 : anchor % 3;
    const bool anyAnchor = anchor == 9;
    length = std::max(length, 0);
    // The words of TextMeshKey's fields in their order; a new entry keeps anchor 9 as 0.
    const KeyWords request{{Pair(font->GetInstanceID(), length), Pair(anyAnchor ? 0 : anchor, alignment),
                            Pair(KeyFloat(wrapWidth), KeyFloat(tabSize)), Pair(KeyFloat(lineSpacing), color),
                            Pair(fontSize, fontStyle), uint64_t(richText) | uint64_t(pixelCorrect) << 8}};
    // Any anchor but 9 matches one entry at most (a second would have been
    // found instead of made), so the guess is the search's answer when it matches.
    if (!anyAnchor && gLastFound != nullptr)
        if (CachedTextMesh* guess = gLastFound->foundNext;
            guess != nullptr && Matches(*guess, request, length, text, false))
            return Found(guess, TextFrameCount());
    return FindOrMake(text, length, request, anyAnchor, *font, warn);
}

void PruneCachedTextMeshes()
{
    const int frame = TextFrameCount();
    // Out of the list, the index and every guess first: destroying a mesh may reach text code.
    std::vector<CachedTextMesh*> doomed;
    size_t kept = 0;
    for (CachedTextMesh* entry : gCache)
    {
        if (frame - entry->lastUsedFrame > 5)
        {
            Unindex(entry);
            doomed.push_back(entry);
        }
        else
            gCache[kept++] = entry;
    }
    if (doomed.empty())
        return;
    gCache.resize(kept);
    for (CachedTextMesh* entry : gCache)
        entry->foundNext = nullptr;
    gLastFound = nullptr;
    for (CachedTextMesh* entry : doomed)
        DestroyEntry(entry);
}

void ClearCachedTextMeshes()
{
    // Destroying an entry's mesh may reach text code: empty the list first.
    std::vector<CachedTextMesh*> entries;
    entries.swap(gCache);
    std::fill(gBuckets.begin(), gBuckets.end(), nullptr);
    gLastFound = nullptr;
    for (CachedTextMesh* entry : entries)
        DestroyEntry(entry);
}

int CachedTextMeshCount() { return (int)gCache.size(); }
