// Quad corners, texcoords, size limits and normals of the particle render
// modes, against values worked out by hand.
#include "runtime/particles/ParticleGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Data() hands out pointers to this object's own members, so the particle must outlive the
// Generate call that reads them. A test may change a field such as frame after construction and
// the next Generate sees the new value.
struct OneParticle
{
    ParticleBuffer buffer;
    ColorRGBA32 color{ 10, 20, 30, 40 };
    float size;
    float frame = 0.0f;

    OneParticle(const Vector3f& position, float particleSize, float rotation = 0.0f, const Vector3f& velocity = {})
        : size(particleSize)
    {
        buffer.Resize(1);
        buffer.position[0] = position;
        buffer.velocity[0] = velocity;
        buffer.animatedVelocity[0] = Vector3f(0, 0, 0);
        buffer.rotation[0] = rotation;
    }
    ParticleRenderData Data() const { return ParticleRenderData{ &color, &size, &frame }; }
};

// The width of 1000 puts the size limit far above the quads of size 1 and 2 used here, so the
// tests that take this camera measure unlimited quads.
ParticleQuadCamera OrthoCamera()
{
    ParticleQuadCamera camera;
    camera.view = Matrix4x4f::Identity();
    camera.orthographic = true;
    camera.widthAtFar = 1000.0f;
    return camera;
}

// Takes its matrices from the context, so PrepareQuadContext must have run on c first. CW is the
// inverse of the view, and the range 0, 1 covers the single particle and fills all four vertices.
void Generate(const ParticleQuadContext& c, const OneParticle& p, ParticleQuadVertex quad[4])
{
    Matrix4x4f CW;
    Matrix4x4f::InvertAffinePart(c.view, CW);
    GenerateQuads(c, c.view, CW, p.buffer, p.Data(), quad, 0, 1);
}

void ExpectNear(const Vector3f& a, const Vector3f& b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}
} // namespace

TEST(GeometryTests, BillboardCornersAndTexcoords)
{
    ParticleQuadContext c;
    PrepareQuadContext(c, OrthoCamera(), ParticleQuadSettings(), 1, 1, false);
    OneParticle p(Vector3f(0, 0, -10), 1.0f);
    ParticleQuadVertex quad[4];
    Generate(c, p, quad);
    // Size 1 puts the corners half a unit from the centre. They start at the top left and run
    // clockwise, with v = 1 along the top edge.
    const Vector3f corners[4] = { { -0.5f, 0.5f, -10 }, { 0.5f, 0.5f, -10 }, { 0.5f, -0.5f, -10 }, { -0.5f, -0.5f, -10 } };
    const Vector2f uv[4] = { { 0, 1 }, { 1, 1 }, { 1, 0 }, { 0, 0 } };
    for (int k = 0; k < 4; ++k)
    {
        ExpectNear(quad[k].position, corners[k], "corner");
        EXPECT_EQ(quad[k].uv.x, uv[k].x);
        EXPECT_EQ(quad[k].uv.y, uv[k].y);
        EXPECT_EQ(quad[k].color.GetUInt32(), p.color.GetUInt32());
    }
}

TEST(GeometryTests, SizeLimits)
{
    struct Case
    {
        const char* name;
        float depth;
        float size;
        // Corner 0 of an unrotated quad is (-s/2, s/2) with s the smaller of size and K times
        // depth. Size 30 at depth -10 becomes 10, so the corner is at -5, 5. At depth +2 the limit
        // is -2, which flips the signs to 1, -1.
        Vector3f corner0;
    };
    // A perspective camera 20 wide at distance 10, max size 0.5: K = -1.
    const Case cases[] = {
        { "limited to 10", -10.0f, 30.0f, { -5.0f, 5.0f, -10.0f } },
        { "below the limit", -10.0f, 4.0f, { -2.0f, 2.0f, -10.0f } },
        { "behind the camera turns", 2.0f, 4.0f, { 1.0f, -1.0f, 2.0f } },
    };
    ParticleQuadCamera camera;
    camera.view = Matrix4x4f::Identity();
    camera.farClip = 100.0f;
    camera.widthAtFar = 200.0f;
    ParticleQuadContext c;
    PrepareQuadContext(c, camera, ParticleQuadSettings(), 1, 1, false);
    for (const Case& test : cases)
    {
        OneParticle p(Vector3f(0, 0, test.depth), test.size);
        ParticleQuadVertex quad[4];
        Generate(c, p, quad);
        ExpectNear(quad[0].position, test.corner0, test.name);
    }
}

TEST(GeometryTests, NormalsBetweenFacingAndCorners)
{
    ParticleQuadSettings settings;
    ParticleQuadVertex quad[4];
    OneParticle p(Vector3f(0, 0, -10), 1.0f);
    settings.normalDirection = 1.0f;
    ParticleQuadContext c;
    PrepareQuadContext(c, OrthoCamera(), settings, 1, 1, false);
    Generate(c, p, quad);
    for (int k = 0; k < 4; ++k)
        ExpectNear(quad[k].normal, Vector3f(0, 0, 1), "facing");
    settings.normalDirection = 0.0f;
    // The context is prepared again because Generate passes on the context alone; a changed
    // setting has no effect until then.
    PrepareQuadContext(c, OrthoCamera(), settings, 1, 1, false);
    Generate(c, p, quad);
    // One over the square root of two: the corner direction (-0.5, 0.5) brought to length 1.
    const float r = 0.70710677f;
    ExpectNear(quad[0].normal, Vector3f(-r, r, 0), "corner 0");
    ExpectNear(quad[2].normal, Vector3f(r, -r, 0), "corner 2");
}

TEST(GeometryTests, SheetTiles)
{
    ParticleQuadContext c;
    PrepareQuadContext(c, OrthoCamera(), ParticleQuadSettings(), 4, 2, true);
    OneParticle p(Vector3f(0, 0, -10), 1.0f);
    // 4 x 2 tiles make 8, and 0.3 x 8 = 2.4: tile 2 is shown, blended 0.4 towards tile 3. Tile 2
    // covers u from 0.5 to 0.75 in the top row; tile 3, from 0.75 to 1, goes into the tangent,
    // with the blend in its z.
    p.frame = 0.3f;
    ParticleQuadVertex quad[4];
    Generate(c, p, quad);
    EXPECT_FLOAT_EQ(quad[0].uv.x, 0.5f);
    EXPECT_FLOAT_EQ(quad[1].uv.x, 0.75f);
    EXPECT_FLOAT_EQ(quad[2].uv.y, 0.5f);
    EXPECT_FLOAT_EQ(quad[0].uv.y, 1.0f);
    EXPECT_FLOAT_EQ(quad[0].tangent.x, 0.75f);
    EXPECT_FLOAT_EQ(quad[1].tangent.x, 1.0f);
    EXPECT_NEAR(quad[0].tangent.z, 0.4f, 1e-5f);
}

// Stored tile counts have no upper bound: their product is taken in floats.
TEST(GeometryTests, HugeSheetTileCounts)
{
    ParticleQuadContext c;
    PrepareQuadContext(c, OrthoCamera(), ParticleQuadSettings(), 100000, 100000, true);
    // 100000 x 100000 does not fit a 32-bit int, whose largest value is 2147483647.
    EXPECT_FLOAT_EQ(c.tileCount, 1e10f);
}

// A render mode outside the quad modes (stored data or a script may set any)
// leaves no stale chunk bytes: its quads collapse, transparent.
TEST(GeometryTests, UnknownRenderModeWritesCollapsedQuads)
{
    ParticleQuadSettings settings;
    settings.renderMode = 9;
    ParticleQuadContext c;
    PrepareQuadContext(c, OrthoCamera(), settings, 1, 1, false);
    OneParticle p(Vector3f(1, 2, -10), 1.0f);
    ParticleQuadVertex quad[4];
    // Filled with ones first, so that a byte the generator leaves alone fails the check for zero
    // below.
    std::memset(static_cast<void*>(quad), 0xFF, sizeof(quad));
    Generate(c, p, quad);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(quad);
    EXPECT_TRUE(std::all_of(bytes, bytes + sizeof(quad), [](unsigned char b) { return b == 0; }));
}

TEST(GeometryTests, StretchedAndOrientedQuads)
{
    ParticleQuadSettings settings;
    settings.renderMode = kParticleStretched;
    settings.velocityScale = 0.1f;
    settings.lengthScale = 2.0f;
    ParticleQuadContext c;
    PrepareQuadContext(c, OrthoCamera(), settings, 1, 1, false);
    OneParticle moving(Vector3f(0, 0, -10), 1.0f, 0.0f, Vector3f(10, 0, 0));
    ParticleQuadVertex quad[4];
    Generate(c, moving, quad);
    // The edge from corner 0 to corner 1 runs along the velocity. Its length is size 1 x
    // lengthScale 2 plus speed 10 x velocityScale 0.1, which makes 3.
    EXPECT_NEAR(Magnitude(quad[1].position - quad[0].position), 3.0f, 1e-5f);
    // At rest relative to the camera: a degenerate quad.
    OneParticle still(Vector3f(0, 0, -10), 1.0f);
    Generate(c, still, quad);
    EXPECT_NEAR(Magnitude(quad[1].position - quad[0].position), 0.0f, 1e-6f);

    settings.renderMode = kParticleHorizontal;
    PrepareQuadContext(c, OrthoCamera(), settings, 1, 1, false);
    OneParticle flat(Vector3f(0, 0, -10), 2.0f);
    Generate(c, flat, quad);
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_NEAR(quad[k].position.y, 0.0f, 1e-5f);
        // The sides are sqrt(2) for size 2, so here the size is the diagonal and each corner lies
        // 1 from the centre. The modulo closes the loop from corner 3 back to corner 0.
        EXPECT_NEAR(Magnitude(quad[(k + 1) % 4].position - quad[k].position), std::sqrt(2.0f), 1e-5f);
    }
}

TEST(GeometryTests, MeshParticleWithoutAxisTurnsAboutUp)
{
    Matrix4x4f M, Ms;
    // A quarter turn about y takes x to -z. Ms then doubles this and adds the position: (1, 2, 3)
    // + 2 x (0, 0, -1) = (1, 2, 1).
    MeshParticleMatrices(Vector3f(0, 0, 0), 1.5707964f, Vector3f(1, 2, 3), 2.0f, M, Ms);
    ExpectNear(M.MultiplyVector3(Vector3f(1, 0, 0)), Vector3f(0, 0, -1), "x turns to -z");
    ExpectNear(Ms.MultiplyPoint3(Vector3f(1, 0, 0)), Vector3f(1, 2, 1), "scaled and placed");
}
