// Writes navigation tile blobs ("DNAV" 13) and tile sets ("MSET" 1) from
// hand-made convex polygons, for the navigation tests, benchmarks and fuzz
// seeds. It knows only the stored layout, not the engine's reader, so each
// checks the other. Polygons of one tile share an edge when their vertices
// match exactly; an edge on the tile's bounds becomes a portal to the
// neighbouring tile in that direction.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct NavMeshTileWriter
{
    typedef std::array<float, 3> Point;
    struct Polygon
    {
        std::vector<Point> verts; // convex, counter-clockwise seen from above (+y)
        uint8_t area = 0;
        uint32_t flags = 0;       // 0: the bit of the polygon's area
    };
    struct Connection
    {
        Point start{}, end{};
        float radius = 0.5f;
        bool bidirectional = true;
        uint8_t area = 0;
        float costOverride = -1.0f;
        uint32_t userId = 0;
        uint8_t side = 0xff;      // direction of the neighbour tile holding the end, 0xff: this tile
        uint16_t linkType = 0;
    };

    int32_t x = 0, y = 0, layer = 0;
    uint32_t userValue = 0;
    Point bmin{}, bmax{};
    float walkableHeight = 2.0f, walkableRadius = 0.5f, walkableClimb = 0.5f;
    std::vector<Polygon> polygons;
    std::vector<Connection> connections;
    bool heightMesh = false;   // flag the tile as height-mesh backed instead of writing detail fans
    bool bvTree = false;       // write a quantised depth-first BV tree over the ground polygons
    float bvQuantFactor = 8.0f;
    int spareLinks = 0;

    std::string Build() const;

    // A grid of axis-aligned quads of one cell size over the tile's bounds
    // (at height y), leaving out the cells for which skip returns true.
    template<class Skip>
    void AddQuadGrid(int columns, int rows, float y, Skip skip)
    {
        const float dx = (bmax[0] - bmin[0]) / (float)columns, dz = (bmax[2] - bmin[2]) / (float)rows;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
            {
                if (skip(c, r))
                    continue;
                const float x0 = c == 0 ? bmin[0] : bmin[0] + dx * (float)c;
                const float x1 = c + 1 == columns ? bmax[0] : bmin[0] + dx * (float)(c + 1);
                const float z0 = r == 0 ? bmin[2] : bmin[2] + dz * (float)r;
                const float z1 = r + 1 == rows ? bmax[2] : bmin[2] + dz * (float)(r + 1);
                Polygon quad;
                quad.verts = {Point{x0, y, z0}, Point{x0, y, z1}, Point{x1, y, z1}, Point{x1, y, z0}};
                polygons.push_back(quad);
            }
    }
};

struct NavMeshSetWriter
{
    struct Record
    {
        uint32_t tileRef = 0;
        std::string blob;
    };
    float orig[3] = {0, 0, 0};
    float tileWidth = 1.0f, tileHeight = 1.0f;
    int32_t maxTiles = 1, maxPolys = 1;
    std::vector<Record> records;

    std::string Build() const;
};
