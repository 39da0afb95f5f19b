// Tile blobs and tile sets: hand-assembled bytes read by the mesh and matched
// by the writer, the magic and version checks, and every corruption of a
// stored blob refused before the mesh points into it.
#include "runtime/navigation/tests/NavMeshTestMeshes.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Checks how a mesh reads tile blobs and tile sets, with bytes typed by hand as the reference for
// the writer. Hex turns spaced digits into raw bytes, the quad helpers assemble one 408-byte tile
// per column, and the set helper wraps two of them in a set header and record headers. The first
// tests compare these bytes with the writer's output, load them and reload one tile. The later
// ones damage a copy at a known byte and expect a status and a tile count. The patches count on
// the layout spelled out in the hex, so a format change touches both.
std::string Hex(const std::string& text)
{
    std::string bytes;
    std::string digits;
    for (char ch : text)
        if (ch != ' ' && ch != '\n')
            digits.push_back(ch);
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes.push_back((char)std::stoi(digits.substr(i, 2), nullptr, 16));
    return bytes;
}

// One unit quad, its border edges facing 4, 2, 0, 6, sixteen link slots and a
// two-triangle detail fan. xHeader is the tile column; the rest by column.
std::string QuadTileHex(const char* column, const char* bounds, const char* verts)
{
    // The pieces follow the blob: a 104-byte header, 48 bytes of vertices, a 36-byte polygon, 16
    // links of 12 bytes, a 12-byte detail mesh and two 8-byte triangles, 408 in all. Numbers are
    // little-endian, so 0D000000 is version 13 and the edge word 0480 is 0x8004, the border bit
    // with direction 4. The first link FFFFFFFF is the null link, as links are made when the tile
    // is added.
    return Hex(std::string("56414E44 0D000000") + column + "00000000 00000000 00000000"
               "01000000 04000000 10000000 01000000 00000000 02000000 00000000 00000000 01000000"
               "00000000 00000040 0000003F 0000003F" +
               bounds + "00000041" + verts +
               "FFFFFFFF 0000 0100 0200 0300 0000 0000 0480 0280 0080 0680 0000 0000 01000000 04 00 0000" +
               std::string(16 * 12 * 2, '0') +
               "00000000 00000000 0000 0200"
               "0000 0100 0200 0000 0000 0200 0300 0000");
}

const std::string& FirstQuadHex()
{
    // The vertices run (0,0,0), (0,0,1), (1,0,1), (1,0,0), so edge 0 lies on x = 0 and edge 2 on x
    // = 1, where the second quad begins.
    static const std::string hex = QuadTileHex(" 00000000 ", "00000000 00000000 00000000 0000803F 0000803F 0000803F ",
                                               "00000000 00000000 00000000 00000000 00000000 0000803F "
                                               "0000803F 00000000 0000803F 0000803F 00000000 00000000 ");
    return hex;
}

const std::string& SecondQuadHex()
{
    // The same quad one unit along x: 0000803F is 1.0 and 00000040 is 2.0. Its edge 0 shares both
    // end points with the first quad's edge 2, which lets the two tiles join.
    static const std::string hex = QuadTileHex(" 01000000 ", "0000803F 00000000 00000000 00000040 0000803F 0000803F ",
                                               "0000803F 00000000 00000000 0000803F 00000000 0000803F "
                                               "00000040 00000000 0000803F 00000040 00000000 00000000 ");
    return hex;
}

std::string TwoTileSetHex()
{
    // A 40-byte set header: magic, version 1, two tiles, origin (0, 0, 0), tile size 1 by 1, room
    // for 2 tiles of 1 polygon. Each record then gives a tile reference and a blob size; 98010000
    // is 0x198 = 408, so it has to follow a change in the tile's length.
    return Hex("5445534D 01000000 02000000 00000000 00000000 00000000 0000803F 0000803F 02000000 01000000"
               "02000000 98010000") +
           FirstQuadHex() + Hex("03000000 98010000") + SecondQuadHex();
}

NavMeshTileWriter UnitQuad(int x)
{
    NavMeshTileWriter tile;
    tile.x = x;
    tile.bmin = {(float)x, 0, 0};
    tile.bmax = {(float)x + 1, 1, 1};
    tile.AddQuadGrid(1, 1, 0.0f, [](int, int) { return false; });
    return tile;
}

TEST(NavMeshTileData, HandAssembledBytesMatchTheWriterAndLoad)
{
    ASSERT_EQ(408u, FirstQuadHex().size());
    EXPECT_EQ(FirstQuadHex(), UnitQuad(0).Build());
    EXPECT_EQ(SecondQuadHex(), UnitQuad(1).Build());
    NavMeshSetWriter set;
    set.tileWidth = set.tileHeight = 1;
    set.maxTiles = 2;
    set.maxPolys = 1;
    // Reference 2 is salt 1 with slot 0 and reference 3 is salt 1 with slot 1; with maxTiles 2 the
    // slot takes the lowest bit.
    set.records = {{2, UnitQuad(0).Build()}, {3, UnitQuad(1).Build()}};
    const std::string hex = TwoTileSetHex();
    EXPECT_EQ(hex, set.Build());

    NavMeshPtr mesh(dtAllocNavMesh());
    ASSERT_EQ(DT_SUCCESS, mesh->initFromTileSet(reinterpret_cast<const uint8_t*>(hex.data()), (int)hex.size()));
    EXPECT_EQ(2, mesh->getTileCount());
    // The stored references give the slots and salts: tile 1 bit, no polygon bits.
    const dtMeshTile* first = mesh->getTileByRef(2);
    const dtMeshTile* second = mesh->getTileByRef(3);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(1, second->header->x);
    // With no polygon bits a polygon reference equals its tile reference, so the link out of the
    // first quad holds 3. It leaves by edge 2 towards side 0 (+x), and the way back leaves by edge
    // 0 towards side 4 (-x). The null next shows that the three outer edges got no link.
    const dtLink& across = first->links[first->polys[0].firstLink];
    EXPECT_EQ(3u, across.ref);
    EXPECT_EQ(2, across.edge);
    EXPECT_EQ(0, across.side);
    EXPECT_EQ(kDtNullLink, across.next);
    const dtLink& back = second->links[second->polys[0].firstLink];
    EXPECT_EQ(2u, back.ref);
    EXPECT_EQ(0, back.edge);
    EXPECT_EQ(4, back.side);
}

TEST(NavMeshTileData, ReloadingOneTileOfTheSetRestoresIt)
{
    const std::string hex = TwoTileSetHex();
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(hex.data());
    NavMeshPtr mesh(dtAllocNavMesh());
    ASSERT_EQ(DT_SUCCESS, mesh->initFromTileSet(bytes, (int)hex.size()));
    ASSERT_EQ(DT_SUCCESS, mesh->removeTile(3, nullptr, nullptr));
    // Index 1 picks the second record, the tile just removed. Index 2 at the end of the test is
    // one past the last record and fails.
    EXPECT_EQ(DT_SUCCESS, mesh->ReloadNavMeshSetTile(bytes, (int)hex.size(), 1));
    EXPECT_EQ(2, mesh->getTileCount());
    const dtMeshTile* back = mesh->getTileAt(1, 0, 0);
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(1, CountExternalLinks(back, 0)) << "joined to its neighbour again";
    EXPECT_EQ(DT_FAILURE, mesh->ReloadNavMeshSetTile(bytes, (int)hex.size(), 2));
}

TEST(NavMeshTileData, MagicVersionAndEmptyRecords)
{
    NavMeshPtr mesh = MakeMesh(NavParams(1, 1, 4, 4), 4);
    std::string bigEndian = FirstQuadHex();
    // The same four magic bytes in reverse order, as a big-endian writer would store them.
    bigEndian.replace(0, 4, Hex("444E4156"));
    EXPECT_EQ(DT_FAILURE | DT_WRONG_MAGIC, AddTile(*mesh, bigEndian));
    std::string oldVersion = FirstQuadHex();
    // Byte 4 is the low byte of the version, right after the magic; 12 is one below the 13 the
    // mesh accepts.
    oldVersion[4] = 12;
    EXPECT_EQ(DT_FAILURE | DT_WRONG_VERSION, AddTile(*mesh, oldVersion));
    EXPECT_EQ(0, mesh->getTileCount());

    std::string set = TwoTileSetHex();
    // Loads into a fresh mesh and returns the tile count with the status, so a refusal that left
    // tiles behind would show.
    auto load = [](const std::string& bytes) {
        NavMeshPtr loaded(dtAllocNavMesh());
        const dtStatus status = loaded->initFromTileSet(reinterpret_cast<const uint8_t*>(bytes.data()), (int)bytes.size());
        return std::make_pair(status, loaded->getTileCount());
    };
    std::string setBigEndian = set;
    setBigEndian.replace(0, 4, Hex("4D534554"));
    EXPECT_EQ(DT_FAILURE | DT_WRONG_MAGIC, load(setBigEndian).first);
    std::string setVersion = set;
    setVersion[4] = 2;
    EXPECT_EQ(DT_FAILURE | DT_WRONG_VERSION, load(setVersion).first);
    NavMeshSetWriter empty;
    EXPECT_EQ(std::make_pair(DT_SUCCESS, 0), load(empty.Build()));

    NavMeshSetWriter skipped;
    skipped.maxTiles = 4;
    // A record with reference 0 or with an empty blob is passed over without failing the load,
    // which leaves the tile of reference 6.
    skipped.records = {{0, UnitQuad(0).Build()}, {5, ""}, {6, UnitQuad(1).Build()}};
    EXPECT_EQ(std::make_pair(DT_SUCCESS, 1), load(skipped.Build()));

    // A record claiming more bytes than are left, after a good one: the set
    // is refused whole.
    std::string cut = set.substr(0, set.size() - 1);
    // The second record still claims 408 bytes with 407 left. The first record is intact, yet the
    // count stays 0.
    EXPECT_EQ(std::make_pair(DT_FAILURE | DT_INVALID_PARAM, 0), load(cut));
    std::string badSecond = set;
    badSecond[badSecond.size() - 4] = 9; // the last detail triangle names a vertex past its polygon
    EXPECT_EQ(std::make_pair(DT_FAILURE | DT_INVALID_PARAM, 0), load(badSecond));
}

// A tile with every array present: quads, a detail fan, a BV tree and one
// off-mesh connection.
NavMeshTileWriter FullTile()
{
    NavMeshTileWriter tile = FloorWithoutCentre();
    tile.bvTree = true;
    NavMeshTileWriter::Connection con;
    con.start = {0.5f, 0, 0.5f};
    con.end = {2.5f, 0, 2.5f};
    tile.connections.push_back(con);
    return tile;
}

TEST(NavMeshTileData, CorruptBlobsAreRefusedAndNothingIsAdded)
{
    const std::string good = FullTile().Build();
    dtMeshHeader header;
    memcpy(&header, good.data(), sizeof(header));
    // Offsets are added up in the order the arrays lie in the blob, with the links between
    // polygons and detail meshes. No term covers detail vertices, as this tile has none. The size
    // check below fails if an array is missed or a struct changes size, before a patch could land
    // in the wrong field.
    const size_t verts = sizeof(dtMeshHeader);
    const size_t polys = verts + 12 * (size_t)header.vertCount;
    const size_t details = polys + sizeof(dtPoly) * (size_t)header.polyCount + sizeof(dtLink) * (size_t)header.maxLinkCount;
    const size_t tris = details + sizeof(dtPolyDetail) * (size_t)header.detailMeshCount;
    const size_t nodes = tris + 8 * (size_t)header.detailTriCount;
    const size_t cons = nodes + sizeof(dtBVNode) * (size_t)header.bvNodeCount;
    ASSERT_EQ(good.size(), cons + sizeof(dtOffMeshConnection) * (size_t)header.offMeshConCount);
    // One case patches the first tree node and another the last; with more than one node these are
    // different.
    ASSERT_GT(header.bvNodeCount, 1);

    auto put16 = [](std::string& b, size_t at, uint16_t v) { memcpy(&b[at], &v, 2); };
    auto put32 = [](std::string& b, size_t at, int32_t v) { memcpy(&b[at], &v, 4); };
    struct Case
    {
        const char* name;
        std::function<void(std::string&)> corrupt;
    };
    // Many cases take the smallest step over a limit. Vertex indices end at vertCount - 1, so
    // vertCount is written; edge neighbours are stored plus one, so the first bad value is
    // polyCount + 1. In a polygon, byte 4 starts the vertex indices, 16 the neighbours, 32 is the
    // vertex count and 33 the area. Floats go in as bit patterns: 0x7fc00000 is NaN, 0x7f800000
    // infinity and 0xc0a00000 is -5.
    const Case cases[] = {
        {"one byte short", [](std::string& b) { b.pop_back(); }},
        {"header only in part", [](std::string& b) { b.resize(103); }},
        {"negative count", [&](std::string& b) { put32(b, 40, -1); }},
        {"vertex index past the vertices", [&](std::string& b) { put16(b, polys + 4, (uint16_t)header.vertCount); }},
        {"seven vertices", [&](std::string& b) { b[polys + 32] = 7; }},
        {"neighbour past the polygons", [&](std::string& b) { put16(b, polys + 16, (uint16_t)(header.polyCount + 1)); }},
        {"border direction past 7", [&](std::string& b) { put16(b, polys + 16, 0x8009); }},
        {"area past the cost table", [&](std::string& b) { b[polys + 33] = 40; }},
        {"detail triangle past its vertices", [&](std::string& b) { put16(b, tris, 9); }},
        {"detail range past the triangles", [&](std::string& b) { put32(b, details + 4, header.detailTriCount); }},
        {"connections past the polygons", [&](std::string& b) { put32(b, 56, header.polyCount); }},
        {"connection on a ground polygon", [&](std::string& b) { put16(b, cons + 32, 0); }},
        {"escape past the tree", [&](std::string& b) { put32(b, nodes + 12, -(header.bvNodeCount + 1)); }},
        {"NaN vertex", [&](std::string& b) { put32(b, verts + 4, 0x7fc00000); }},
        {"infinite climb", [&](std::string& b) { put32(b, 72, 0x7f800000); }},
        {"negative connection cost", [&](std::string& b) { put32(b, cons + 28, (int32_t)0xc0a00000); }},
        {"leaf past the polygons", [&](std::string& b) { put32(b, nodes + 16 * (size_t)(header.bvNodeCount - 1) + 12, header.polyCount); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string bad = good;
        c.corrupt(bad);
        NavMeshPtr mesh = MakeMesh(NavParams(3, 3, 4, 16), 4);
        EXPECT_EQ(DT_FAILURE | DT_INVALID_PARAM, AddTile(*mesh, bad));
        EXPECT_EQ(0, mesh->getTileCount());
        EXPECT_EQ(nullptr, mesh->getTileAt(0, 0, 0));
    }
    NavMeshPtr mesh = MakeMesh(NavParams(3, 3, 4, 16), 4);
    // The undamaged blob goes into a mesh with the same parameters, so the refusals above come
    // from the patches and not from the tile or the mesh.
    EXPECT_EQ(DT_SUCCESS, AddTile(*mesh, good));
}
} // namespace
