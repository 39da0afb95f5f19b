// The temporary render-texture pool: sizes from the camera, matching and
// reuse, refusals, ageing, a steady state that creates nothing, and releases
// of textures that were not handed out.
#include "runtime/gfx/TempRenderTexturePool.h"
#include "runtime/gfx/tests/RenderTargetTestDevice.h"

#include <climits>

namespace
{
// Runs each test on a newly created pool over the render-target test device, which the base
// fixture sets up first and tears down last. A request goes through Acquire, gets a texture or
// null, and the texture comes back through Release; each ReleaseIdle call moves the frame counter
// that ages free textures. Reuse is judged by comparing pointers and by the count of textures
// created, so a request that fails to match shows up as a higher count. The camera rectangle comes
// from a global slot table, which some tests fill and TearDown empties.
class TempRenderTexturePoolTest : public RenderTargetTest
{
protected:
    void SetUp() override
    {
        RenderTargetTest::SetUp();
        CreateTempRenderTexturePool();
        m_Pool = TempRenderTexturePoolInstance();
    }
    void TearDown() override
    {
        // The textures go before the pool, and both go while the base fixture still stands.
        m_Pool->ReleaseAll();
        DestroyTempRenderTexturePool();
        // The slots are global: a camera left here would give later tests one and break the check
        // that there is none.
        Registered<RenderTargetCameraSlots>() = {};
        RenderTargetTest::TearDown();
    }
    // Fixes the third and fourth pool arguments, so requests made here differ only in size,
    // read-write mode, samples and flags. The flags come last here, but before the read-write mode
    // in the pool's own call.
    RenderTexture* Acquire(int width, int height, int readWrite = 0, int samples = 1, uint32_t flags = 0)
    {
        return m_Pool->Acquire(width, height, 2, 7, flags, readWrite, samples);
    }

    TempRenderTexturePool* m_Pool = nullptr;
};

TEST_F(TempRenderTexturePoolTest, SizesFromTheCurrentCamera)
{
    // Sides of zero or less are worked out from the camera, so without one the request has no
    // size.
    EXPECT_EQ(Acquire(-2, -2), nullptr); // no camera
    // The origin is not zero, so mixing it up with the size would show in the results.
    Registered<RenderTargetCameraSlots>().CurrentCameraPixelRect = [](int rect[4]) {
        rect[0] = 10, rect[1] = 20, rect[2] = 1024, rect[3] = 768;
        return true;
    };
    struct Case
    {
        int width, height, expectedWidth, expectedHeight;
    };
    // A negative side divides the camera's: -2 gives 1024 / 2 = 512, -3 gives 341 rounded down.
    // One side of zero or less is enough to size both from the camera, and the other then counts
    // as the full side if it is positive: {300, 0} is 1024 wide, not 300.
    for (const Case& c : {Case{-2, -2, 512, 384}, Case{0, 0, 1024, 768}, Case{300, 0, 1024, 768}, Case{-3, 16, 341, 768}})
    {
        RenderTexture* rt = Acquire(c.width, c.height);
        ASSERT_NE(rt, nullptr);
        EXPECT_EQ(rt->GetWidth(), c.expectedWidth) << c.width << " x " << c.height;
        EXPECT_EQ(rt->GetHeight(), c.expectedHeight) << c.width << " x " << c.height;
    }
    // The camera's 1024 x 768 is not square, so it cannot become a cube map.
    EXPECT_EQ(m_Pool->Acquire(0, 0, 2, 7, kTempRTCubeMap, 0, 1), nullptr);
    // The most negative divisor leaves a single pixel, without overflow.
    RenderTexture* thin = Acquire(INT_MIN, 16);
    ASSERT_NE(thin, nullptr);
    // 1024 / 2147483648 is 0 in whole numbers and is raised to 1.
    EXPECT_EQ(thin->GetWidth(), 1);
}

TEST_F(TempRenderTexturePoolTest, RefusedRequests)
{
    EXPECT_EQ(m_Pool->Acquire(256, 128, 0, 0, kTempRTCubeMap, 0, 1), nullptr);
    // Square alone is not enough: 96 is not a power of two.
    EXPECT_EQ(m_Pool->Acquire(96, 96, 0, 0, kTempRTCubeMap, 0, 1), nullptr);
    for (int samples : {0, 3, 16})
        EXPECT_EQ(Acquire(64, 64, 0, samples), nullptr) << samples;
    // Refusals come before anything is made, so none of the requests above may count.
    EXPECT_EQ(m_Pool->GetCreatedCount(), 0);
    RenderTexture* cube = m_Pool->Acquire(64, 64, 0, 0, kTempRTCubeMap, 0, 1);
    ASSERT_NE(cube, nullptr);
    // Shows that the cube flag reaches the texture and not only the size checks.
    EXPECT_EQ(cube->ReadDimension(), 4);
}

TEST_F(TempRenderTexturePoolTest, GivenBackTexturesAreReusedByMatchingRequests)
{
    RenderTexture* first = Acquire(64, 32);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->GetObjectName(), "TempBuffer 1");
    EXPECT_EQ(first->GetHideFlags(), 4);
    EXPECT_EQ(first->GetColorFormat(), 0); // the device's default
    // Acquire hands out the object without creating it on the device, which is why the discard
    // check below calls Create itself.
    EXPECT_FALSE(first->IsCreated());
    // Changed on purpose, so that the next hand-out can show the wrap mode put back to 1.
    first->SetWrapMode(0);
    m_Pool->Release(first);

    EXPECT_EQ(Acquire(64, 32), first);
    EXPECT_EQ(first->GetSettings().m_WrapMode, 1);
    EXPECT_EQ(first->GetSettings().m_Aniso, 0);
    m_Pool->Release(first);

    RenderTexture* linear = Acquire(64, 32, kTempRTReadWriteSRGB); // sRGB only in the linear colour space
    EXPECT_EQ(linear, first);
    m_Pool->Release(first);
    RenderTexture* multisampled = Acquire(64, 32, 0, 2);
    // The first texture is free at this point, so a different pointer proves that the sample count
    // takes part in matching.
    EXPECT_NE(multisampled, first);
    EXPECT_STREQ(multisampled->GetObjectName(), "TempBuffer 2");

    // Discarding reuse: contents dropped, surface hint set.
    first->Create();
    m_Pool->Release(first);
    // Empties the log, so a discard found below can only come from the Acquire.
    m_Device->TakeLog();
    EXPECT_EQ(Acquire(64, 32, 0, 1, kTempRTDiscardContents), first);
    EXPECT_TRUE(first->GetSurfaceHint());
    const std::vector<std::string> log = m_Device->TakeLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "discard color"), log.end());
}

TEST_F(TempRenderTexturePoolTest, IdleTexturesAreDestroyedAfterFifteenFrames)
{
    // Moves the counter to 10 first, so that age is seen to run from the release and not from
    // zero.
    for (int frame = 0; frame < 10; ++frame)
        m_Pool->ReleaseIdle(15);
    RenderTexture* rt = Acquire(16, 16);
    // The id is kept because the pointer must not be used once the pool has destroyed the texture.
    const int id = rt->GetInstanceID();
    m_Pool->Release(rt);
    // Fifteen calls after the release, ending at counter 25, must leave the texture alive; the
    // sixteenth, ending at 26, destroys it.
    for (int counter = 11; counter <= 25; ++counter)
    {
        m_Pool->ReleaseIdle(15);
        ASSERT_NE(Object::InstanceIDToObjectNoLock(id), nullptr) << counter;
    }
    m_Pool->ReleaseIdle(15);
    EXPECT_EQ(m_Pool->GetFrameCounter(), 26);
    EXPECT_EQ(Object::InstanceIDToObjectNoLock(id), nullptr);
    EXPECT_EQ(m_Pool->FreeCount(), 0);
}

TEST_F(TempRenderTexturePoolTest, SteadyStateCreatesNothing)
{
    for (int frame = 0; frame < 40; ++frame)
    {
        RenderTexture* a = Acquire(64, 64);
        RenderTexture* b = Acquire(32, 32);
        RenderTexture* c = Acquire(64, 64);
        // The release order differs from the order of the requests and must not matter.
        m_Pool->Release(b);
        m_Pool->Release(a);
        m_Pool->Release(c);
        m_Pool->ReleaseIdle(15);
    }
    // Two 64 x 64 textures are out at once beside the 32 x 32 one, so three is the least that can
    // serve a frame.
    EXPECT_EQ(m_Pool->GetCreatedCount(), 3);
    EXPECT_EQ(m_Pool->FreeCount(), 3);
}

// Textures whose size the device or the loader adjusted still match the
// request that made them: the pool must not make a new one every frame.
TEST_F(TempRenderTexturePoolTest, AdjustedSizesStillMatchTheirRequest)
{
    m_Device->SetMaxRenderTextureSize(2048);
    Registered<RenderTargetCameraSlots>().CurrentCameraPixelRect = [](int rect[4]) {
        rect[0] = 0, rect[1] = 0, rect[2] = 100, rect[3] = 100;
        return true;
    };
    for (int frame = 0; frame < 20; ++frame)
    {
        RenderTexture* halved = Acquire(4096, 4096);
        RenderTexture* tiny = Acquire(-200, 64); // 100 / 200 = 0 pixels wide
        ASSERT_TRUE(halved != nullptr && tiny != nullptr);
        ASSERT_TRUE(RenderTexture::SetActive(halved));
        EXPECT_EQ(halved->GetWidth(), 2048);
        EXPECT_EQ(tiny->GetWidth(), 1);
        // Unset first, so that the texture does not go back to the pool while it is the active
        // target.
        RenderTexture::SetActive(nullptr);
        m_Pool->Release(halved);
        m_Pool->Release(tiny);
        m_Pool->ReleaseIdle(15);
    }
    // Matching on the final size alone would compare 4096 with 2048, or 0 with 1, and add textures
    // in every frame.
    EXPECT_EQ(m_Pool->GetCreatedCount(), 2);
    // A request for the size the device gave matches too.
    RenderTexture* exact = Acquire(2048, 2048);
    EXPECT_EQ(exact->GetWidth(), 2048);
    EXPECT_EQ(m_Pool->GetCreatedCount(), 2);
}

TEST_F(TempRenderTexturePoolTest, ReleasingWhatWasNotHandedOutIsAnError)
{
    RenderTexture* rt = Acquire(16, 16);
    m_Pool->Release(rt);
    CapturedLog log;
    m_Pool->Release(rt);
    m_Pool->Release(NewTexture(8, 8));
    m_Pool->Release(nullptr);
    // The second release and the foreign texture log one entry each; null is ignored silently.
    ASSERT_EQ(CapturedLog::Entries().size(), 2u);
    EXPECT_EQ(CapturedLog::Entries()[0].text.rfind("Attempting to release RenderTexture that were not gotten as a temp buffer", 0), 0u);
    // A texture listed as free twice could be handed to two users at once.
    EXPECT_EQ(m_Pool->FreeCount(), 1);
}

TEST_F(TempRenderTexturePoolTest, ReleaseAllDestroysEveryTexture)
{
    RenderTexture* handedOut = Acquire(16, 16);
    RenderTexture* free = Acquire(8, 8);
    m_Pool->Release(free);
    const int ids[] = {handedOut->GetInstanceID(), free->GetInstanceID()};
    m_Pool->ReleaseAll();
    for (int id : ids)
        EXPECT_EQ(Object::InstanceIDToObjectNoLock(id), nullptr);
    EXPECT_EQ(m_Pool->FreeCount(), 0);
    EXPECT_EQ(m_Pool->HandedOutCount(), 0);
    // A texture destroyed elsewhere simply stops matching.
    RenderTexture* gone = Acquire(8, 8);
    m_Pool->Release(gone);
    DestroyObjectNoChecks(gone);
    // Only null is ruled out, because a new texture may land at the old address.
    EXPECT_NE(Acquire(8, 8), nullptr);
}
} // namespace
