// The tessellator over GLU's (SGI's) implementation. GLU hands back a
// caller-chosen pointer per vertex; ours carries the vertex index plus one,
// never an address, since the vertex array grows while new vertices are
// combined in.
#include "platform/tess/Tessellator.h"

#include <GL/glu.h>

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

// Counter-clockwise with no reflex corner (straight corners pass).
bool IsConvexLoop(const float* v, const std::vector<int>& loop)
{
    const size_t n = loop.size();
    for (size_t i = 0; i < n; ++i)
        if (Cross(v, loop[i], loop[(i + 1) % n], loop[(i + 2) % n]) < 0)
            return false;
    return true;
}

// The union of two counter-clockwise loops that share the edge a -> b of the
// first (b -> a of the second), or an empty loop when they do not.
std::vector<int> JoinAcross(const std::vector<int>& first, const std::vector<int>& second, size_t edge)
{
    const size_t n = first.size(), m = second.size();
    const int a = first[edge], b = first[(edge + 1) % n];
    size_t at = m;
    for (size_t k = 0; k < m; ++k)
        if (second[k] == b && second[(k + 1) % m] == a)
            at = k;
    if (at == m)
        return {};
    std::vector<int> joined;
    joined.reserve(n + m - 2);
    // The first from b round to a, then the second's vertices between a and b.
    for (size_t k = 0; k < n; ++k)
        joined.push_back(first[(edge + 1 + k) % n]);
    for (size_t k = 2; k < m; ++k)
        joined.push_back(second[(at + k) % m]);
    return joined;
}
} // namespace

bool TessTessellate(Tessellator* tess) { return TessellateTriangles(tess, GLU_TESS_WINDING_NONZERO); }

bool TessTessellatePolygons(Tessellator* tess, TessWindingRule rule, int maxVertices)
{
    if (maxVertices < 3)
        maxVertices = 3;
    if (!TessellateTriangles(tess, rule == kTessWindingOdd ? GLU_TESS_WINDING_ODD : GLU_TESS_WINDING_NONZERO))
        return false;
    const float* v = tess->vertices.data();
    std::vector<std::vector<int>> loops;
    loops.reserve(tess->elements.size() / 3);
    for (size_t t = 0; t + 2 < tess->elements.size(); t += 3)
    {
        std::vector<int> loop(tess->elements.begin() + (ptrdiff_t)t, tess->elements.begin() + (ptrdiff_t)t + 3);
        if (Cross(v, loop[0], loop[1], loop[2]) < 0)
            std::swap(loop[1], loop[2]);
        loops.push_back(std::move(loop));
    }
    // Greedy: each loop swallows neighbours while the union stays convex and
    // small enough; a swallowed loop is left empty.
    bool merged = true;
    while (merged)
    {
        merged = false;
        for (size_t i = 0; i < loops.size(); ++i)
        {
            if (loops[i].empty())
                continue;
            for (size_t edge = 0; edge < loops[i].size(); ++edge)
            {
                for (size_t j = 0; j < loops.size(); ++j)
                {
                    if (j == i || loops[j].empty() || loops[i].size() + loops[j].size() - 2 > (size_t)maxVertices)
                        continue;
                    std::vector<int> joined = JoinAcross(loops[i], loops[j], edge);
                    if (joined.empty() || !IsConvexLoop(v, joined))
                        continue;
                    loops[i] = std::move(joined);
                    loops[j].clear();
                    merged = true;
                    edge = (size_t)-1; // the loop changed: walk its edges again
                    break;
                }
            }
        }
    }
    tess->elements.clear();
    tess->elementSize = maxVertices;
    for (const std::vector<int>& loop : loops)
    {
        if (loop.empty())
            continue;
        for (int k = 0; k < maxVertices; ++k)
            tess->elements.push_back(k < (int)loop.size() ? loop[(size_t)k] : -1);
    }
    return true;
}

const float* TessGetVertices(const Tessellator* tess) { return tess->vertices.data(); }
int TessGetVertexCount(const Tessellator* tess) { return (int)(tess->vertices.size() / 2); }
const int* TessGetElements(const Tessellator* tess) { return tess->elements.data(); }
int TessGetElementCount(const Tessellator* tess) { return (int)(tess->elements.size() / (size_t)tess->elementSize); }
