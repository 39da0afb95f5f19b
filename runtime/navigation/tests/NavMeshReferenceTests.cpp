// Reference widths per mesh, salts across remove and re-add, and the checked
// lookups of references.
#include "runtime/navigation/tests/NavMeshTestMeshes.h"

#include <gtest/gtest.h>

namespace
{
// Checks how a 32-bit reference is divided into salt, tile and polygon fields, and that lookups
// reject references that no longer match. The mesh parameters fix the widths at init; adding a
// tile yields its base reference, and a polygon index is or-ed into the low bits. Removing a tile
// makes references built on that base stale.
TEST(NavMeshReferences, FieldWidthsFollowTheParameters)
{
    struct Case
    {
        int maxTiles, maxPolys;
        dtStatus status;
        uint32_t tileBits, polyBits, saltBits;
    };
    // Each count is rounded up to a power of two and the salt gets the rest: 100 tiles need 7
    // bits, 1000 polygons 10, leaving 32 - 17 = 15. The last row would leave 8, which init
    // refuses; its zero widths are not compared.
    const Case cases[] = {
        {128, 4096, DT_SUCCESS, 7, 12, 13},
        {1, 4096, DT_SUCCESS, 0, 12, 20},
        {100, 1000, DT_SUCCESS, 7, 10, 15},
        {1 << 16, 1 << 8, DT_FAILURE | DT_INVALID_PARAM, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.maxTiles << " tiles, " << c.maxPolys << " polygons");
        NavMeshPtr mesh(dtAllocNavMesh());
        const dtNavMeshParams params = NavParams(1, 1, c.maxTiles, c.maxPolys);
        EXPECT_EQ(c.status, mesh->init(&params, 1));
        if (c.status != DT_SUCCESS)
            continue;
        EXPECT_EQ(c.tileBits, mesh->getTileBits());
        EXPECT_EQ(c.polyBits, mesh->getPolyBits());
        EXPECT_EQ(c.saltBits, mesh->getSaltBits());
    }
}

TEST(NavMeshReferences, SingleTileMeshHasNoTileIndex)
{
    NavMeshPtr mesh = MakeMesh(NavParams(3, 3, 1, 16), 1);
    dtTileRef ref = 0;
    ASSERT_EQ(DT_SUCCESS, AddTile(*mesh, FloorWithoutCentre().Build(), &ref));
    EXPECT_EQ(1u << 4, ref); // salt 1 right above the polygon field
    EXPECT_TRUE(mesh->isValidPolyRef(ref | 7));
    // Index 8 fits the 4-bit field, but the tile's polygons end at 7.
    EXPECT_FALSE(mesh->isValidPolyRef(ref | 8));
}

TEST(NavMeshReferences, ReAddedTileGetsANewSaltAndOldReferencesFail)
{
    NavMeshPtr mesh = MakeMesh(NavParams(3, 3, 4, 16), 4);
    dtTileRef first = 0, second = 0;
    ASSERT_EQ(DT_SUCCESS, AddTile(*mesh, FloorWithoutCentre().Build(), &first));
    ASSERT_EQ(DT_SUCCESS, mesh->removeTile(first, nullptr, nullptr));
    ASSERT_EQ(DT_SUCCESS, AddTile(*mesh, FloorWithoutCentre().Build(), &second));
    // The tile returns to the same slot, so the salt alone tells old references from new.
    EXPECT_EQ(mesh->decodePolyIdTile(first), mesh->decodePolyIdTile(second));
    EXPECT_NE(mesh->decodePolyIdSalt(first), mesh->decodePolyIdSalt(second));

    const dtMeshTile* tile;
    const dtPoly* poly;
    EXPECT_FALSE(mesh->isValidPolyRef(first | 2));
    EXPECT_EQ(DT_FAILURE | DT_INVALID_PARAM, mesh->getTileAndPolyByRef(first | 2, &tile, &poly));
    EXPECT_EQ(nullptr, mesh->getTileByRef(first));
    EXPECT_EQ(DT_SUCCESS, mesh->getTileAndPolyByRef(second | 2, &tile, &poly));
    EXPECT_EQ(DT_FAILURE | DT_INVALID_PARAM, mesh->removeTile(first, nullptr, nullptr));
    // The null reference gives plain DT_FAILURE, without the DT_INVALID_PARAM a stale one gets.
    EXPECT_EQ(DT_FAILURE, mesh->getTileAndPolyByRef(0, &tile, &poly));
}
} // namespace
