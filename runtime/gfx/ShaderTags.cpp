// The shader tag table and render-queue texts.
#include "runtime/gfx/ShaderTags.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/utility/StringUtility.h"
#include "runtime/gfx/VertexChannel.h"

#include <climits>
#include <cstring>
#include <map>

namespace
{
// Two texts are one key when neither sorts before the other, so "Opaque" and "OPAQUE" meet in one
// entry and share its id.
struct IgnoreCaseLess
{
    bool operator()(const EngineString& a, const EngineString& b) const
    {
        return CompareStringsIgnoreCase(a.c_str(), b.c_str()) < 0;
    }
};

typedef std::map<EngineString, int, IgnoreCaseLess, StlAllocator<std::pair<const EngineString, int>, kMemShader>>
    ShaderTagMap;

ShaderTagMap* gTags = nullptr;

struct QueueName
{
    const char* prefix;
    int value;
};

const QueueName kQueueNames[] = {
    {"BACKGROUND", 1000}, {"GEOMETRY", 2000}, {"ALPHATEST", 2450}, {"TRANSPARENT", 3000}, {"OVERLAY", 4000},
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// A decimal number as strtol reads one with base 10 (leading white space and
// one sign), saturated to the range of long long. False when no digit follows.
bool ParseSignedDecimal(const char* text, long long& value)
{
    while (IsSpace(*text))
        ++text;
    bool negative = false;
    // One sign at most is consumed: in "+-5" the minus then stands where a digit must be, and the
    // parse fails.
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    if (*text < '0' || *text > '9')
        return false;
    long long magnitude = 0;
    // Once another digit could overflow, the remaining digits are read but no longer added. The
    // value kept is still far beyond the int range, so the caller's clamp gives the same result.
    for (; *text >= '0' && *text <= '9'; ++text)
        if (magnitude <= (LLONG_MAX - 9) / 10)
            magnitude = magnitude * 10 + (*text - '0');
    value = negative ? -magnitude : magnitude;
    return true;
}
} // namespace

int ShaderTagIDForName(const char* text)
{
    if (gTags == nullptr)
        gTags = QORTA_NEW(ShaderTagMap, kMemShader)();
    EngineString key(text);
    ShaderTagMap::const_iterator found = gTags->find(key);
    if (found != gTags->end())
        return found->second;
    // The size before insertion is the new id. Ids stay dense and unique only because entries are
    // never erased one by one.
    const int id = int(gTags->size());
    gTags->emplace(std::move(key), id);
    return id;
}

EngineString ShaderTagNameForID(int id)
{
    // The map is sorted by text, so finding an id means walking all entries, unlike the lookup by
    // name.
    if (gTags != nullptr)
        for (const ShaderTagMap::value_type& entry : *gTags)
            if (entry.second == id)
                return entry.first;
    return EngineString("<unknown tag>");
}

void CleanupShaderTagTable()
{
    if (gTags == nullptr)
        return;
    QORTA_DELETE(gTags, kMemShader);
    gTags = nullptr;
}

bool ParseRenderQueueValue(const char* text, int* queue)
{
    const EngineString upper = ToUpperCopy(text);
    for (const QueueName& row : kQueueNames)
    {
        const size_t length = std::strlen(row.prefix);
        // No queue name begins with another, so at most one row can match. "Geometry+501" matches
        // the first 8 characters and leaves "+501", giving 2501.
        if (upper.size() < length || upper.compare(0, length, row.prefix) != 0)
            continue;
        if (upper.size() == length)
        {
            *queue = row.value;
            return true;
        }
        long long offset = 0;
        if (!ParseSignedDecimal(upper.c_str() + length, offset))
            continue;
        // Only the upper end needs a guard: the row values are positive, so adding one to a
        // negative offset cannot overflow.
        const long long sum = offset > LLONG_MAX - row.value ? LLONG_MAX : offset + row.value;
        *queue = sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : int(sum);
        return true;
    }
    return false;
}
