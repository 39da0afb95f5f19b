// The device base through a recording device: world-matrix flags, the
// operations that forward to others, the render-texture size limit, the
// recording refusals, statistics, the Y flip, fixed-function lights, debug
// shapes, plug-in events and the VBO list.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/TextureIdMap.h"
#include "runtime/gfx/TexturePropertyEntry.h"
#include "runtime/gfx/tests/RecordingGfxDevice.h"
#include "testing/ChildTestProcess.h"

#include <cmath>

#include <gtest/gtest.h>

namespace
{
// Tests call device operations on a local RecordingGfxDevice and compare the text lines gathered
// in its log, its built-in shader values or its statistics with expected ones. Tables of cases
// cover the limits, some with a new device for each row and some carrying state from row to row.
// Some state lives outside the device: the registered slots, the render thread's device, the
// texture ID map and the ID counters. A test that fills one of the first three empties it again
// before it ends, while the counters can't be rewound and are read in a child process.
const float kPi = 3.1415927f;

TEST(GfxDeviceBase, WorldMatrixFlagsSetNormalizationAndWinding)
{
    struct Case
    {
        uint32_t flags;
        const char* expected;
    };
    // The low two bits are the normalization and the bit of value 4 is the winding: 7 splits into
    // 3 and 1, 4 into 0 and 1.
    const Case cases[] = {
        {7, "normalization 3 mirrored 1"},
        {4, "normalization 0 mirrored 1"},
        {3, "normalization 3 mirrored 0"},
        {0, "normalization 0 mirrored 0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags);
        RecordingGfxDevice device;
        Matrix4x4f world = Matrix4x4f::FromTranslation(Vector3f(1.0f, 2.0f, 3.0f));
        device.AssignWorldMatrixAndFlags(world.GetPtr(), c.flags);
        EXPECT_EQ(std::vector<std::string>{c.expected}, device.log);
        float read[16];
        device.ReadWorldMatrix(read);
        // The log line does not show the matrix, so it is read back and compared bit for bit.
        EXPECT_EQ(0, memcmp(read, world.GetPtr(), sizeof(read)));
    }
}

TEST(GfxDeviceBase, SingleTargetAndLoopPresentForwardToTheGeneralOperations)
{
    RecordingGfxDevice device;
    // Made-up addresses, fit only for comparing: the bind must pass them on without reading
    // through them.
    RenderSurfaceBase* color = reinterpret_cast<RenderSurfaceBase*>(0x10);
    RenderSurfaceBase* depth = reinterpret_cast<RenderSurfaceBase*>(0x20);
    device.BindRenderTarget(color, depth, 2, 5);
    device.PresentFrameFromLoop(0);
    // A single target arrives as a list of one, and the loop present is logged before the back
    // buffer present it leads to.
    EXPECT_EQ((std::vector<std::string>{"bind targets 1 mip 2 face 5", "present from loop 0", "present back buffer"}),
              device.log);
    EXPECT_EQ(color, device.boundColor);
    EXPECT_EQ(depth, device.boundDepth);
}

TEST(GfxDeviceBase, RenderTextureSizeFitsUpToTheMaximumOnBothSides)
{
    RecordingGfxDevice device;
    device.SetMaxRenderTextureSize(2048);
    struct Case
    {
        int width, height;
        bool fits;
    };
    // The limit itself still fits, and either side alone can break it: 2049 x 2048 and 2048 x 2049
    // both fail.
    for (const Case& c : {Case{2048, 2048, true}, Case{1, 1, true}, Case{2049, 2048, false}, Case{2048, 2049, false}})
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        EXPECT_EQ(c.fits, device.FitsMaxRenderTextureSize(c.width, c.height, 0));
    }
    const SparseTextureTileSize tile = device.MakeSparseTexture(11, 256, 256, 4, 1, 0);
    EXPECT_EQ(1, tile.width);
    EXPECT_EQ(1, tile.height);
}

TEST(GfxDeviceBase, EveryRecordingFormLogsOnceAndChangesNothing)
{
    RecordingGfxDevice device;
    GfxFogParams fog;
    fog.mode = 1;
    fog.density = 0.5f;
    // Fog is given values of its own first, so that a recorded form that wrote its parameters
    // after all would show up as a changed mode or density.
    device.ApplyFog(fog);
    // The snapshot takes the first 64 floats, 256 bytes, of the built-in values. The memcmp in the
    // loop reads the same range, so the two counts must change together.
    const std::vector<float> builtinsBefore(reinterpret_cast<const float*>(&device.GetBuiltinParamValues()),
                                            reinterpret_cast<const float*>(&device.GetBuiltinParamValues()) + 64);

    GfxPropertyRef ref;
    ref.value = 0.25f;
    GfxPropertyRef color[4] = {ref, ref, ref, ref};
    // The first form also makes a blend state, which must leave the device log empty as well.
    const std::function<void()> forms[] = {
        [&] { device.ApplyBlendStateRecorded(device.MakeBlendState(GfxBlendStateDesc{}), ref, nullptr); },
        [&] { device.ApplyMaterialColorsRecorded(GfxMaterialParamsRef{}, nullptr); },
        [&] { device.ApplyConstantColorRecorded(color, nullptr); },
        [&] { device.ApplyFogRecorded(GfxFogParamsRef{}, nullptr); },
    };
    for (size_t i = 0; i < std::size(forms); ++i)
    {
        SCOPED_TRACE(i);
        // A new capture for each form, so that exactly one message is expected every time.
        LogCapture capture;
        forms[i]();
        EXPECT_EQ(std::vector<std::string>{"GfxDevice does not support recording\n"}, capture.Messages());
        EXPECT_EQ(1, device.GetFogParams().mode);
        EXPECT_EQ(0.5f, device.GetFogParams().density);
        EXPECT_EQ(0, memcmp(builtinsBefore.data(), &device.GetBuiltinParamValues(), 64 * sizeof(float)));
        EXPECT_TRUE(device.log.empty());
    }
}

TEST(GfxDeviceStats, ScreenBytesFollowTheScreenParameters)
{
    GfxDeviceStats stats;
    // The size is width x height x (front + samples x (back + depth)). The defaults give 64 x 64 x
    // (4 + 1 x (4 + 4)), or 12 bytes a pixel.
    EXPECT_EQ(64 * 64 * 12, stats.m_ScreenBytes);
    // Each row applies to the statistics the rows above left.
    struct Case
    {
        int width, height, back, front, depth, samples;
        // 64 bits wide because the 8192 x 8192 row already needs 67,108,864 x 68 = 4,563,402,752
        // bytes. Where even 64 bits are too few, as in the row of 0x7fffffff, the result stays at
        // INT64_MAX instead of wrapping.
        int64_t screenBytes;
    } const cases[] = {
        {1024, 768, -1, -1, -1, -1, 1024 * 768 * 12},
        // Samples multiply the back and depth buffers, not the front one.
        {-1, -1, -1, -1, -1, 4, 1024 * 768 * (4 + 4 * 8)},
        // Past 2^31 bytes: 8192 x 8192 at 8 samples.
        {8192, 8192, -1, -1, -1, 8, int64_t(8192) * 8192 * (4 + 8 * 8)},
        {16384, 16384, 16, 16, 16, 64, int64_t(16384) * 16384 * (16 + 64 * 32)},
        {0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff, INT64_MAX},
        {0, 0, 4, 4, 4, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", " << c.samples << " samples");
        // An argument of -1 keeps the stored value: the second row changes only the samples and
        // still counts 1024 x 768 pixels with 4-byte buffers.
        stats.AssignScreenParams(c.width, c.height, c.back, c.front, c.depth, c.samples);
        EXPECT_EQ(c.screenBytes, stats.m_ScreenBytes);
    }
}

TEST(GfxDeviceStats, StashKeepsCountersAndTimesButNotTheScreen)
{
    RecordingGfxDevice device;
    // A reference to the device's own statistics, so stash, clear and unstash all show through it.
    GfxDeviceStats& stats = device.GetFrameStats();
    stats.m_Counters.drawCalls = 5;
    stats.m_FrameTime = 0.25f;
    device.StashFrameStats();
    device.ClearFrameStats();
    // The zero proves that the 5 read later comes from the stash.
    EXPECT_EQ(0, stats.m_Counters.drawCalls);
    // Screen size and render-texture bytes change between stash and unstash. The unstash must
    // leave them alone, so 320 x 200 x 12 = 768,000 bytes is expected and not the 64 x 64 size
    // from before.
    stats.AssignScreenParams(320, 200, -1, -1, -1, -1);
    stats.m_RenderTextureBytes = 1000;
    device.UnstashFrameStats();
    EXPECT_EQ(5, stats.m_Counters.drawCalls);
    EXPECT_EQ(0.25f, stats.m_FrameTime);
    EXPECT_EQ(320 * 200 * 12, stats.m_ScreenBytes);
    EXPECT_EQ(1000, stats.m_RenderTextureBytes);

    device.StartFrameStatsTimer();
    EXPECT_TRUE(stats.m_TimerRunning);
    device.StopFrameStatsTimer();
    EXPECT_FALSE(stats.m_TimerRunning);
    // The timer adds to the restored 0.25 and does not start over; the elapsed time may be too
    // short to measure, hence "at least".
    EXPECT_GE(stats.m_FrameTime, 0.25f);
}

TEST(GfxDeviceBase, ProjectionYFlipNegatesTheYTermsOnceAndMarksTheProjectionParams)
{
    RecordingGfxDevice device;
    Matrix4x4f projection;
    // Each element is nonzero and different, so a negated or misplaced one can be told from the
    // rest.
    for (int i = 0; i < 16; ++i)
        projection.m_Data[i] = (float)(i + 1);
    device.GetBuiltinParamValues().SetMatrixParam(kShaderMatProj, projection);
    // Points into the device's stored matrix, so the flips below are seen in place.
    const float* stored = device.GetBuiltinParamValues().GetMatrixParam(kShaderMatProj).GetPtr();

    device.SetProjectionYFlip(true);
    device.SetProjectionYFlip(true); // unchanged: no second negation
    EXPECT_TRUE(device.ReadProjectionYFlip());
    EXPECT_EQ(-1.0f, device.GetBuiltinParamValues().GetVectorParam(kShaderVecProjectionParams).x);
    // Elements are stored by column, which puts row 1 at 1, 5, 9 and 13. The flip touches 5 and 13
    // only: 6 becomes -6 and 14 becomes -14, while 2 and 10 keep their sign.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(i == 5 || i == 13 ? -(float)(i + 1) : (float)(i + 1), stored[i]) << "element " << i;

    device.SetProjectionYFlip(false);
    EXPECT_EQ(1.0f, device.GetBuiltinParamValues().GetVectorParam(kShaderVecProjectionParams).x);
    // Negating a float twice loses nothing, so the matrix must return bit for bit.
    EXPECT_EQ(0, memcmp(stored, projection.GetPtr(), sizeof(projection.m_Data)));
}

TEST(GfxDeviceBase, DeviceProjectionMapsDepthToZeroOneUnlessOpenGLClipSpace)
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m.m_Data[i] = (float)(i + 1);
    float gl[16], flipped[16];
    memcpy(gl, m.m_Data, sizeof(gl));
    memcpy(flipped, m.m_Data, sizeof(flipped));
    // With OpenGL clip space the matrix stays as it is, even though the last argument is true here
    // too.
    CalculateDeviceProjectionMatrix(gl, true, true);
    EXPECT_EQ(0, memcmp(gl, m.m_Data, sizeof(gl)));
    // Row 1 is negated and row 2 becomes the mean of rows 2 and 3, which takes depth from -w..w to
    // 0..w. Column 0 holds 1, 2, 3, 4 and turns into 1, -2, 3.5, 4.
    CalculateDeviceProjectionMatrix(flipped, false, true);
    for (int column = 0; column < 4; ++column)
    {
        EXPECT_EQ(-m.Get(1, column), flipped[1 + 4 * column]);
        EXPECT_EQ(0.5f * m.Get(2, column) + 0.5f * m.Get(3, column), flipped[2 + 4 * column]);
    }
}

TEST(GfxDeviceLights, LightRecordsBecomeViewSpaceBuiltins)
{
    RecordingGfxDevice device;
    // A view that moves the world by (0, 0, -10) and turns nothing.
    const Matrix4x4f view = Matrix4x4f::FromTranslation(Vector3f(0.0f, 0.0f, -10.0f));
    device.GetBuiltinParamValues().SetMatrixParam(kShaderMatView, view);
    const BuiltinShaderParamValues& values = device.GetBuiltinParamValues();

    GfxVertexLight spot;
    spot.type = kGfxLightSpot;
    spot.position = Vector4f(1.0f, 2.0f, 3.0f, 1.0f);
    spot.spotDirection = Vector4f(0.0f, 0.0f, 1.0f, 0.0f);
    spot.color = ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f);
    spot.range = 4.0f;
    spot.quadAtten = 0.7f;
    spot.spotAngle = 60.0f;
    device.StoreFixedFunctionLight(1, spot);
    const Vector4f atten = values.GetVectorParam(kShaderVecLightAtten0 + 1);
    // The spot angle is the full cone, so 60 degrees gives a half angle of 30 and x = cos 30 =
    // 0.866. The scale in y spans from there to the quarter angle: 1 / (cos 15 - cos 30) = 1 /
    // 0.0999, about 10.01.
    EXPECT_FLOAT_EQ(cosf(30.0f * kPi / 180.0f), atten.x);
    EXPECT_FLOAT_EQ(1.0f / (cosf(15.0f * kPi / 180.0f) - cosf(30.0f * kPi / 180.0f)), atten.y);
    EXPECT_FLOAT_EQ(0.7f, atten.z);
    // The range is stored squared: 4 x 4.
    EXPECT_FLOAT_EQ(16.0f, atten.w);
    const Vector4f position = values.GetVectorParam(kShaderVecLightPosition0 + 1);
    EXPECT_EQ(1.0f, position.x);
    EXPECT_EQ(2.0f, position.y);
    // The view moves the point along z: 3 - 10 = -7.
    EXPECT_EQ(-7.0f, position.z);
    EXPECT_EQ(1.0f, position.w);
    // The spot direction is stored negated, so 1 becomes -1, and the view's translation leaves it
    // alone.
    EXPECT_EQ(-1.0f, values.GetVectorParam(kShaderVecSpotDirection0 + 1).z);
    EXPECT_EQ(0.5f, values.GetVectorParam(kShaderVecLightColor0 + 1).y);

    GfxVertexLight directional;
    directional.type = kGfxLightDirectional;
    directional.position = Vector4f(0.0f, 1.0f, 0.0f, 0.0f);
    device.StoreFixedFunctionLight(2, directional);
    const Vector4f direction = values.GetVectorParam(kShaderVecLightPosition0 + 2);
    // The direction turns with the view but does not move with it.
    EXPECT_EQ(0.0f, direction.x);
    // A directional light keeps its negated direction in the position slot, and w = 0 marks it as
    // a direction: (0, 1, 0) is stored as (0, -1, 0).
    EXPECT_EQ(-1.0f, direction.y);
    EXPECT_EQ(0.0f, direction.z);
    EXPECT_EQ(0.0f, direction.w);
    const Vector4f noCone = values.GetVectorParam(kShaderVecLightAtten0 + 2);
    // Values for a light without a cone: -1 is the lowest cosine there is, so a limit there leaves
    // out no direction.
    EXPECT_EQ(-1.0f, noCone.x);
    EXPECT_EQ(1.0f, noCone.y);
    EXPECT_EQ(1.0f, values.GetVectorParam(kShaderVecSpotDirection0 + 2).z);
}

TEST(GfxDeviceLights, ExtremeSpotAnglesAndIndicesOutsideTheLights)
{
    struct Case
    {
        const char* name;
        float angle;
        float cosHalf; // NaN: no cone
    };
    const float kNoCone = NAN;
    // Zero, negative and NaN angles must all end up as a light without a cone, and none of them
    // may put a NaN into the built-in values.
    const Case cases[] = {
        {"no angle", 0.0f, kNoCone},
        {"negative", -30.0f, kNoCone},
        {"NaN", NAN, kNoCone},
        {"half turn", 180.0f, cosf(90.0f * kPi / 180.0f)},
        {"full turn", 360.0f, -1.0f},
        {"too narrow to tell apart", 1e-30f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordingGfxDevice device;
        GfxVertexLight light;
        light.type = kGfxLightSpot;
        light.spotAngle = c.angle;
        light.range = 2.0f;
        device.StoreFixedFunctionLight(0, light);
        const Vector4f atten = device.GetBuiltinParamValues().GetVectorParam(kShaderVecLightAtten0);
        EXPECT_EQ(4.0f, atten.w);
        // NaN is unequal even to itself, so the marker has to be found with isnan and not with a
        // comparison.
        if (std::isnan(c.cosHalf))
        {
            EXPECT_EQ(-1.0f, atten.x);
            EXPECT_EQ(1.0f, atten.y);
            continue;
        }
        EXPECT_NEAR(c.cosHalf, atten.x, 1e-6f);
        // angle x pi / 720 is the quarter angle in radians. A full turn gives cos 90 - cos 180 = 1
        // and so a scale of 1. At 1e-30 degrees both cosines round to 1 and the difference is 0;
        // the scale must then be 1, not infinity.
        const float difference = cosf(c.angle * kPi / 720.0f) - c.cosHalf;
        EXPECT_TRUE(std::isfinite(atten.y));
        EXPECT_NEAR(difference != 0.0f ? 1.0f / difference : 1.0f, atten.y, 1e-4f);
    }

    // The built-in values hold eight lights: other indices change nothing.
    RecordingGfxDevice device;
    GfxVertexLight light;
    // White and a real cone, so that a stray write would change the bytes compared below.
    light.color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    light.spotAngle = 30.0f;
    std::vector<uint8_t> before(sizeof(BuiltinShaderParamValues));
    memcpy(before.data(), &device.GetBuiltinParamValues(), before.size());
    LogCapture capture;
    for (int index : {-1, 8, 200})
        device.StoreFixedFunctionLight(index, light);
    EXPECT_EQ(0, memcmp(before.data(), &device.GetBuiltinParamValues(), before.size()));
    // One message for each refused index.
    EXPECT_EQ(3u, capture.Messages().size());
    // 7 is the last valid index. The same light does get stored there, so it was the index alone
    // that stopped the others.
    device.StoreFixedFunctionLight(7, light);
    EXPECT_EQ(1.0f, device.GetBuiltinParamValues().GetVectorParam(kShaderVecLightColor0 + 7).x);
}

TEST(GfxDeviceShapes, BoxSphereAndUnknownShape)
{
    RecordingGfxDevice device;
    // Shape 0 is the box, and the size is the distance from its centre to a face: x runs from 0.5
    // to 1.5 here.
    device.DrawImmediateShape(1.0f, 2.0f, 3.0f, 0.5f, 0);
    EXPECT_EQ(kPrimitiveQuads, device.immTopology);
    // Six faces of four corners with three floats each; faces share no vertices.
    ASSERT_EQ(24u * 3, device.immVertices.size());
    for (size_t v = 0; v < 24; ++v)
    {
        EXPECT_EQ(0.5f, std::fabs(device.immVertices[v * 3] - 1.0f));
        EXPECT_EQ(0.5f, std::fabs(device.immVertices[v * 3 + 1] - 2.0f));
        EXPECT_EQ(0.5f, std::fabs(device.immVertices[v * 3 + 2] - 3.0f));
    }
    // The first face is the one at -z.
    EXPECT_EQ(2.5f, device.immVertices[2]);

    device.DrawImmediateShape(0.0f, 0.0f, 0.0f, 2.0f, 1);
    EXPECT_EQ(kPrimitiveTriangles, device.immTopology);
    // 36 triangles of three vertices with three floats, 324 in all. The box's 72 floats are gone,
    // so the buffer holds the latest shape only.
    ASSERT_EQ(36u * 3 * 3, device.immVertices.size());
    for (size_t v = 0; v < device.immVertices.size(); v += 3)
    {
        const float* p = &device.immVertices[v];
        // Each vertex lies at the size times 1.258408 from the centre, here about 2.517.
        EXPECT_NEAR(2.0f * 1.258408f, std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 0.01f);
    }
    EXPECT_EQ((std::vector<std::string>{"imm end 24", "imm end 108"}), device.log);

    LogCapture capture;
    device.log.clear();
    device.DrawImmediateShape(0.0f, 0.0f, 0.0f, 1.0f, 2);
    EXPECT_EQ(std::vector<std::string>{"Unknown ImmediateShape\n"}, capture.Messages());
    // The unknown shape is refused before an immediate batch is ended, so nothing reaches the log.
    EXPECT_TRUE(device.log.empty());
}

TEST(GfxDeviceBase, PluginEventsRunBetweenEnterAndLeave)
{
    RecordingGfxDevice device;
    device.DispatchPluginEvent(7); // no registry: skipped
    EXPECT_TRUE(device.log.empty());

    static RecordingGfxDevice* sDevice = &device;
    // The initializer above runs only once in a process. When the test is repeated, this
    // assignment replaces the pointer to the earlier, destroyed device.
    sDevice = &device;
    Registered<RenderPluginSlots>().InvokeRenderPluginEvents = [](int id) { sDevice->log.push_back("event " + std::to_string(id)); };
    device.DispatchPluginEvent(7);
    Registered<RenderPluginSlots>() = {};
    // State is invalidated before the event and again after it, so neither side relies on what the
    // other left set.
    EXPECT_EQ((std::vector<std::string>{"invalidate", "event 7", "invalidate"}), device.log);
}

TEST(GfxDeviceBase, VBOListRebuildsForgetsAndDetachesOnDestruction)
{
    // Declared outside the block so that they outlive the device, whose destructor must then clear
    // their links.
    RecordingVBO first, second, removed;
    {
        RecordingGfxDevice device;
        device.LinkVBO(first);
        device.LinkVBO(removed);
        device.LinkVBO(second);
        // Takes the middle one of the three out of the list. Its neighbours have to be joined
        // again, or the calls below would miss first or second.
        device.UnlinkVBO(removed);
        device.RebuildAllVBOs();
        device.ForgetAllVBOBuffers();
        EXPECT_EQ(1, device.dynamicVBO.drops);
    }
    EXPECT_EQ(1, first.rebuilds);
    EXPECT_EQ(1, second.forgets);
    EXPECT_EQ(0, removed.rebuilds);
    // The device is gone; its VBOs survive, unlinked.
    EXPECT_EQ(nullptr, first.m_ListNext);
    EXPECT_EQ(nullptr, second.m_ListPrev);
}

TEST(GfxDeviceBase, NativeTextureNamesByID)
{
    RecordingGfxDevice device;
    // An ID without a native name reads as 0.
    EXPECT_EQ(0, device.ReadNativeTextureID(4321));
    device.RegisterNativeTexture(4321, 77);
    // The value needs 33 bits, so a name cut to 32 bits would read back as 0x23456789 where
    // pointers have 64.
    device.RegisterNativeTexture(4321, (intptr_t)0x123456789LL); // replaced; pointer-sized
    EXPECT_EQ((intptr_t)0x123456789LL, device.ReadNativeTextureID(4321));
    // The map is the process's: the next test (or this one repeated) finds the ID unnamed.
    TextureIdMap::Remove(4321);
}

TEST(GfxDeviceBase, TextureBindingRecordsBindOnTheRenderThreadDevice)
{
    struct Case
    {
        int unit;
        uint32_t flags;
        std::vector<std::string> expected;
    };
    // The flags pack the dimension in the low bits, the texgen from bit 4 up and a separate bit
    // for the identity matrix: 2 | (5 << 4) is dimension 2 with texgen 5.
    const uint32_t cube = 4 | (3u << 4) | TextureBindingRecord::kIdentityMatrix;
    const Case cases[] = {
        {3, cube,
         {"bind texture stage 2 unit 3 sampler 9 id 42 dimension 4 bias 0.500000",
          "texture transform unit 3 dimension 4 texgen 3 identity 1 m12 7.000000"}},
        {0, 2 | (5u << 4),
         {"bind texture stage 2 unit 0 sampler 9 id 42 dimension 2 bias 0.500000",
          "texture transform unit 0 dimension 2 texgen 5 identity 0 m12 7.000000"}},
        {7, 2, {"bind texture stage 2 unit 7 sampler 9 id 42 dimension 2 bias 0.500000",
                "texture transform unit 7 dimension 2 texgen 0 identity 0 m12 7.000000"}},
        // Past the fixed-function units: the texture only.
        {8, cube, {"bind texture stage 2 unit 8 sampler 9 id 42 dimension 4 bias 0.500000"}},
    };
    RecordingGfxDevice renderThreadDevice;
    // BindTextureAndTransform takes no device; it works on the one set here. The pointer is to a
    // local, so it must be cleared before the test returns.
    SetRenderThreadGfxDevice(&renderThreadDevice);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.unit);
        renderThreadDevice.log.clear();
        TextureBindingRecord record{};
        record.textureID = 42;
        record.flags = c.flags;
        record.mipBias = 0.5f;
        // The only nonzero matrix element, logged as m12 to show that the record's matrix reaches
        // the transform call.
        record.matrix[12] = 7.0f;
        BindTextureAndTransform(c.unit, 9, record);
        EXPECT_EQ(c.expected, renderThreadDevice.log);
    }
    SetRenderThreadGfxDevice(nullptr);
}

TEST(GfxDeviceBase, RecreatingResourcesRebuildsWhatTheFlagsName)
{
    // Static, so that the captureless lambdas in the slots can reach it.
    static std::vector<std::string> calls;
    Registered<GraphicsResourceSlots>().ReuploadAllTextures = [] { calls.push_back("textures"); };
    Registered<GraphicsResourceSlots>().ReloadAllShaders = [] { calls.push_back("shaders"); };
    Registered<GraphicsResourceSlots>().RecreateAllRenderTextures = [] { calls.push_back("render textures"); };
    struct Case
    {
        uint32_t flags;
        std::vector<std::string> expected;
    };
    // Bit 4 stands for textures, 2 for shaders and 1 for render textures. With 7 they run in that
    // fixed order, and 8 names none of them.
    const Case cases[] = {
        {7, {"textures", "shaders", "render textures"}},
        {4, {"textures"}},
        {2, {"shaders"}},
        {1, {"render textures"}},
        {0, {}},
        {8, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags);
        calls.clear();
        RecreateGraphicsResources(c.flags);
        EXPECT_EQ(c.expected, calls);
    }
    // Empties the slots for later tests and sets up the last check, where a slot without a
    // function must be skipped.
    Registered<GraphicsResourceSlots>() = {};
    calls.clear();
    RecreateGraphicsResources(kRecreateAllGraphicsResources); // nothing registered: nothing to rebuild
    EXPECT_TRUE(calls.empty());
}

// Runs alone in a child process: the counters are process-wide.
TEST(GfxDeviceIDs, DISABLED_FirstIDsOfTheProcess)
{
    // Making the device must not use up an ID itself, or the first texture ID would not be 11.
    // Textures and compute buffers count separately.
    RecordingGfxDevice device;
    EXPECT_EQ(11, device.MakeTextureID());
    EXPECT_EQ(12, device.MakeTextureID());
    EXPECT_EQ(1, device.MakeComputeBufferID());
}

TEST(GfxDeviceIDs, TextureIDsStartAt11AndComputeBufferIDsAt1)
{
    // gtest leaves out tests with the DISABLED_ prefix in a normal run, so the test above is
    // started by its full name in a new process, where no other test has taken an ID.
    ChildTestResult result = RunTestInChildProcess("GfxDeviceIDs.DISABLED_FirstIDsOfTheProcess", {});
    // The child's output is added to the failure, since its own checks are reported there.
    EXPECT_TRUE(result.Passed()) << result.output;
}
} // namespace
