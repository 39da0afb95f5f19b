// The tessellator over GLU's (SGI's) implementation. GLU hands back a
// caller-chosen pointer per vertex; ours carries the vertex index plus one,
// never an address, since the vertex array grows while new vertices are
// combined in.
#include "platform/tess/Tessellator.h"

#include <GL/glu.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

struct Tessellator
{
    GLUtesselator* glu = nullptr;
    std::vector<std::vector<float>> contours;
    std::vector<float> vertices;
    std::vector<int> elements;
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
    gluTessProperty(glu, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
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

bool TessTessellate(Tessellator* tess)
{
    tess->vertices.clear();
    tess->elements.clear();
    tess->failed = false;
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

const float* TessGetVertices(const Tessellator* tess) { return tess->vertices.data(); }
int TessGetVertexCount(const Tessellator* tess) { return (int)(tess->vertices.size() / 2); }
const int* TessGetElements(const Tessellator* tess) { return tess->elements.data(); }
int TessGetElementCount(const Tessellator* tess) { return (int)(tess->elements.size() / 3); }
