// The tessellator over GLU's (SGI's) implementation. GLU hands back a
// caller-chosen pointer per vertex; ours carries the vertex index plus one,
// never an address, since the vertex array grows while new vertices are
// combined in.
#include "platform/tess/Tessellator.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

struct Tessellator
{
    GLUtesselator* glu = nullptr;
    std::vector<std::vector<float>> contours;
    std::vector<float> vertices;
    std::vector<int> elements;
    int elementSize = 3;
    bool failed = false;
};

namespace
{
void* TagOf(int index) { return reinterpret_cast<void*>((intptr_t)index + 1); }
int IndexOf(void* tag) { return (int)(reinterpret_cast<intptr_t>(tag) - 1); }

void GLAPIENTRY OnBegin(GLenum, void*) {}
// Registering an edge-flag callback makes GLU emit independent triangles only.
void GLAPIENTRY OnEdgeFlag(GLboolean, void*) {}
void GLAPIENTRY OnVertex(void* vertex, void* data)
{
    static_cast<Tessellator*>(data)->elements.push_back(IndexOf(vertex));
}
void GLAPIENTRY OnCombine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* data)
{
    Tessellator* tess = static_cast<Tessellator*>(data);
    const int index = (int)(tess->vertices.size() / 2);
    tess->vertices.push_back((float)coords[0]);
    tess->vertices.push_back((float)coords[1]);
    *out = TagOf(index);
}
void GLAPIENTRY OnError(GLenum, void* data) { static_cast<Tessellator*>(data)->failed = true; }
} // namespace

Tessellator* NewTessellator()
{
    GLUtesselator* glu = gluNewTess();
    if (glu == nullptr)
        return nullptr;
    Tessellator* tess = new Tessellator();
    tess->glu = glu;
    gluTessCallback(glu, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(&OnBegin));
    gluTessCallback(glu, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<_GLUfuncptr>(&OnEdgeFlag));
    gluTessCallback(glu, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&OnVertex));
    gluTessCallback(glu, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&OnCombine));
    gluTessCallback(glu, GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(&OnError));
    gluTessNormal(glu, 0, 0, 1);
    return tess;
}

void DeleteTessellator(Tessellator* tess)
{
    if (tess == nullptr)
        return;
    gluDeleteTess(tess->glu);
    delete tess;
}

void TessAddContour(Tessellator* tess, const void* points, int stride, int count)
{
    std::vector<float> contour;
    contour.reserve((size_t)count * 2);
    const uint8_t* p = static_cast<const uint8_t*>(points);
    for (int i = 0; i < count; ++i, p += stride)
    {
        float xy[2];
        memcpy(xy, p, sizeof(xy));
        contour.push_back(xy[0]);
        contour.push_back(xy[1]);
    }
    tess->contours.push_back(std::move(contour));
}

namespace
{
bool TessellateTriangles(Tessellator* tess, GLdouble windingRule)
{
    tess->vertices.clear();
    tess->elements.clear();
    tess->elementSize = 3;
    tess->failed = false;
    gluTessProperty(tess->glu, GLU_TESS_WINDING_RULE, windingRule);
    // GLU clamps huge coordinates and reports them, but a NaN slips past its
    // range check and derails the sweep: such input is refused before GLU sees it.
    for (const std::vector<float>& contour : tess->contours)
        for (float c : contour)
            if (std::isnan(c))
            {
                tess->contours.clear();
                return false;
            }
    for (const std::vector<float>& contour : tess->contours)
        tess->vertices.insert(tess->vertices.end(), contour.begin(), contour.end());

    gluTessBeginPolygon(tess->glu, tess);
    int index = 0;
    for (const std::vector<float>& contour : tess->contours)
    {
        gluTessBeginContour(tess->glu);
        for (size_t i = 0; i < contour.size(); i += 2, ++index)
        {
            GLdouble coords[3] = { contour[i], contour[i + 1], 0 };
            gluTessVertex(tess->glu, coords, TagOf(index));
        }
        gluTessEndContour(tess->glu);
    }
    gluTessEndPolygon(tess->glu);
    tess->contours.clear();

    if (tess->failed || tess->elements.size() % 3 != 0)
    {
        tess->vertices.clear();
        tess->elements.clear();
        return false;
    }
    return true;
}

double Cross(const float* v, int o, int a, int b)
{
    const double ax = (double)v[a * 2] - v[o * 2], ay = (double)v[a * 2 + 1] - v[o * 2 + 1];
    const double bx = (double)v[b * 2] - v[o * 2], by = (double)v[b * 2 + 1] - v[o * 2 + 1];
    return ax * by - ay * bx;
}

// A convex piece under construction: at most 8 corners, counter-clockwise.
struct TessLoop
{
    int v[8];
    int n = 0;
};

// Counter-clockwise with no reflex corner (straight corners pass).
bool IsConvexLoop(const float* v, const TessLoop& loop)
{
    for (int i = 0; i < loop.n; ++i)
        if (Cross(v, loop.v[i], loop.v[(i + 1) % loop.n], loop.v[(i + 2) % loop.n]) < 0)
            return false;
    return true;
}

// The union of two loops that share the edge a -> b of the first (b -> a of
// the second); false when they do not share it.
bool JoinAcross(const TessLoop& first, const TessLoop& second, int a, int b, TessLoop& joined)
{
    int edge = -1, at = -1;
    for (int k = 0; k < first.n; ++k)
        if (first.v[k] == a && first.v[(k + 1) % first.n] == b)
            edge = k;
    for (int k = 0; k < second.n; ++k)
        if (second.v[k] == b && second.v[(k + 1) % second.n] == a)
            at = k;
    if (edge < 0 || at < 0)
        return false;
    joined.n = 0;
    // The first from b round to a, then the second's corners between a and b.
    for (int k = 0; k < first.n; ++k)
        joined.v[joined.n++] = first.v[(edge + 1 + k) % first.n];
    for (int k = 2; k < second.n; ++k)
        joined.v[joined.n++] = second.v[(at + k) % second.n];
    return true;
}

int FindLoop(std::vector<int>& owner, int t)
{
    while (owner[(size_t)t] != t)
        t = owner[(size_t)t] = owner[(size_t)owner[(size_t)t]];
    return t;
}
} // namespace

bool TessTessellate(Tessellator* tess) { return TessellateTriangles(tess, GLU_TESS_WINDING_NONZERO); }

bool TessTessellatePolygons(Tessellator* tess, TessWindingRule rule, int maxVertices)
{
    maxVertices = maxVertices < 3 ? 3 : (maxVertices > 8 ? 8 : maxVertices);
    if (!TessellateTriangles(tess, rule == kTessWindingOdd ? GLU_TESS_WINDING_ODD : GLU_TESS_WINDING_NONZERO))
        return false;
    const float* v = tess->vertices.data();
    const int triangles = (int)(tess->elements.size() / 3);
    // Scratch kept per thread: rebuilding colliders every step allocates
    // nothing here once the buffers have grown.
    static thread_local std::vector<TessLoop> loops;
    static thread_local std::vector<std::pair<uint64_t, int>> edges;
    static thread_local std::vector<int> owner;
    loops.assign((size_t)triangles, TessLoop());
    for (int t = 0; t < triangles; ++t)
    {
        TessLoop& loop = loops[(size_t)t];
        loop.n = 3;
        for (int k = 0; k < 3; ++k)
            loop.v[k] = tess->elements[(size_t)t * 3 + (size_t)k];
        if (Cross(v, loop.v[0], loop.v[1], loop.v[2]) < 0)
            std::swap(loop.v[1], loop.v[2]);
    }
    // The inner edges: a directed edge of one triangle met reversed in
    // another. Removing them one by one wherever the union stays convex and
    // small enough gives the pieces; an edge refused once stays refused, as
    // merging elsewhere only sharpens the corners at its ends.
    edges.clear();
    for (int t = 0; t < triangles; ++t)
        for (int k = 0; k < 3; ++k)
        {
            const uint32_t a = (uint32_t)loops[(size_t)t].v[k], b = (uint32_t)loops[(size_t)t].v[(k + 1) % 3];
            edges.push_back({((uint64_t)a << 32) | b, t});
        }
    std::sort(edges.begin(), edges.end());
    owner.resize((size_t)triangles);
    for (int t = 0; t < triangles; ++t)
        owner[(size_t)t] = t;
    for (const std::pair<uint64_t, int>& edge : edges)
    {
        const int a = (int)(edge.first >> 32), b = (int)(edge.first & 0xFFFFFFFFu);
        if (a > b)
            continue; // each inner edge once, from its lower end
        const uint64_t reversed = ((uint64_t)(uint32_t)b << 32) | (uint32_t)a;
        auto found = std::lower_bound(edges.begin(), edges.end(), std::make_pair(reversed, -1));
        if (found == edges.end() || found->first != reversed)
            continue;
        const int first = FindLoop(owner, edge.second), second = FindLoop(owner, found->second);
        if (first == second || loops[(size_t)first].n + loops[(size_t)second].n - 2 > maxVertices)
            continue;
        TessLoop joined;
        if (!JoinAcross(loops[(size_t)first], loops[(size_t)second], a, b, joined) || !IsConvexLoop(v, joined))
            continue;
        loops[(size_t)first] = joined;
        loops[(size_t)second].n = 0;
        owner[(size_t)second] = first;
    }
    tess->elements.clear();
    tess->elementSize = maxVertices;
    for (const TessLoop& loop : loops)
    {
        if (loop.n == 0)
            continue;
        for (int k = 0; k < maxVertices; ++k)
            tess->elements.push_back(k < loop.n ? loop.v[k] : -1);
    }
    return true;
}

const float* TessGetVertices(const Tessellator* tess) { return tess->vertices.data(); }
int TessGetVertexCount(const Tessellator* tess) { return (int)(tess->vertices.size() / 2); }
const int* TessGetElements(const Tessellator* tess) { return tess->elements.data(); }
int TessGetElementCount(const Tessellator* tess) { return (int)(tess->elements.size() / (size_t)tess->elementSize); }
