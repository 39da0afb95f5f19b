// Strip and list conversions.
#include "runtime/mesh/TriangleStrips.h"

#include "runtime/core/geometry/TriangleStripBuilder.h"

namespace
{
// Walks a triangle strip with a sliding window of three indices and hands each real triangle to a
// callback. The counting, converting and appending functions all run on this one walk, so a count
// always agrees with what a conversion of the same strip writes. The vector resizers stand apart,
// and the last function goes the other way, from a triangle list to a strip.
template<class Index, class Emit>
void WalkStrip(const Index* strip, int count, Emit emit)
{
    for (int i = 0; i + 2 < count; ++i)
    {
        const Index a = strip[i], b = strip[i + 1], c = strip[i + 2];
        // A skipped triangle still advances i, so the winding of the later ones keeps following
        // their position in the strip.
        if (a == b || b == c || a == c)
            continue;
        // Strip 0 1 2 3 gives (0,1,2) and then (2,1,3): the swap at odd positions keeps both
        // triangles facing the same way.
        if ((i & 1) == 0)
            emit(a, b, c);
        else
            emit(b, a, c);
    }
}

// The strip's triangles written one after the other; the count of indices.
template<class Index, class OutIndex>
int WriteStripAsTriangles(const Index* strip, int count, OutIndex* out)
{
    // out needs room for up to 3 * (count - 2) indices, 9 for a strip of 5, and must not overlap
    // the strip, which is still being read.
    int written = 0;
    WalkStrip(strip, count, [&](Index a, Index b, Index c) {
        out[written++] = a;
        out[written++] = b;
        out[written++] = c;
    });
    return written;
}
} // namespace

int CountStripTriangles(const uint16_t* strip, int count)
{
    int triangles = 0;
    WalkStrip(strip, count, [&](uint16_t, uint16_t, uint16_t) { ++triangles; });
    return triangles;
}

int CountStripTriangles32(const uint32_t* strip, int count)
{
    int triangles = 0;
    WalkStrip(strip, count, [&](uint32_t, uint32_t, uint32_t) { ++triangles; });
    return triangles;
}

int ConvertStripToTriangleList(const uint16_t* strip, int count, uint16_t* out)
{
    return WriteStripAsTriangles(strip, count, out);
}

int ConvertStrip32ToTriangles(const uint32_t* strip, int count, uint32_t* out)
{
    return WriteStripAsTriangles(strip, count, out);
}

int ConvertStrip16ToTriangles32(const uint16_t* strip, int count, uint32_t* out)
{
    return WriteStripAsTriangles(strip, count, out);
}

// The sign is tested before the cast, since a negative n cast to size_t would become a huge size.
void ResizeIntVector2(std::vector<int32_t>& values, int n, int32_t fill) { values.resize(n > 0 ? (size_t)n : 0, fill); }

void ResizeShortVector(std::vector<int16_t>& values, int n, int16_t fill) { values.resize(n > 0 ? (size_t)n : 0, fill); }

void AppendStrip32AsTriangles(const uint32_t* strip, int count, std::vector<uint32_t>& out)
{
    // A first walk counts, so the second appends without reallocating. strip must not point into
    // out, whose storage may move here.
    out.reserve(out.size() + (size_t)CountStripTriangles32(strip, count) * 3);
    WalkStrip(strip, count, [&](uint32_t a, uint32_t b, uint32_t c) { out.insert(out.end(), { a, b, c }); });
}

void AppendStrip16AsTriangles(const uint16_t* strip, int count, std::vector<uint32_t>& out)
{
    out.reserve(out.size() + (size_t)CountStripTriangles(strip, count) * 3);
    WalkStrip(strip, count, [&](uint32_t a, uint32_t b, uint32_t c) { out.insert(out.end(), { a, b, c }); });
}

bool StripifyToSingleStrip(const uint32_t* indices, int count, std::vector<uint32_t>& out)
{
    out.clear();
    // out is already cleared, so each failure returns with it empty.
    if (count <= 0)
        return false;
    TriangleStripBuilder builder;
    // The division drops an incomplete last triangle: 7 indices are read as 2 triangles.
    if (!builder.Init((uint32_t)(count / 3), indices))
        return false;
    TriangleStripResult result;
    if (!builder.Compute(result) || result.stripCount != 1)
        return false;
    out.reserve(result.lengths[0]);
    out.assign(result.vertices, result.vertices + result.lengths[0]);
    return true;
}
