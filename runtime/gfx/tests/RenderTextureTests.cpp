// Render textures: creation within the device's limits, the surfaces each
// kind of target gets, refused description changes, target switching, grabs,
// the memory estimate and the stored form.
#include "runtime/gfx/tests/RenderTargetTestDevice.h"

#include "runtime/scene/tests/SerializeTestSupport.h"

#include <algorithm>
#include <climits>
#include <functional>

namespace
{
// Each captured text loses its trailing newlines, so the tables below can hold the bare message. A
// text of nothing but newlines becomes empty: find_last_not_of then gives npos, and npos + 1 wraps
// to 0.
std::vector<std::string> Texts(const std::vector<CapturedLog::Entry>& entries)
{
    std::vector<std::string> texts;
    for (const CapturedLog::Entry& entry : entries)
        texts.push_back(entry.text.substr(0, entry.text.find_last_not_of('\n') + 1));
    return texts;
}

using RenderTextureTest = RenderTargetTest;

// Each row starts from a 256 x 256 texture and changes just enough to meet one refusal. Create
// must then return false, log that one message and leave neither surfaces nor counted memory
// behind.
TEST_F(RenderTextureTest, CreateRefusesWhatTheDeviceCannotMake)
{
    struct Case
    {
        const char* name;
        // Runs after the fixture has been renewed and before Create, so a row may change the
        // texture, the caps and the device together.
        std::function<void(RenderTexture&, GfxCaps&, RenderTargetTestDevice&)> setUp;
        const char* message;
    };
    const Case cases[] = {
        {"empty", [](RenderTexture& rt, GfxCaps&, RenderTargetTestDevice&) { rt.SetWidth(0); },
         "RenderTexture.Create failed: width & height must be larger than 0"},
        {"cube not square",
         [](RenderTexture& rt, GfxCaps&, RenderTargetTestDevice&) { rt.SetDimension(4), rt.SetHeight(128); },
         "RenderTexture.Create failed: cube maps must be power of two and width must match height"},
        {"no cube targets",
         [](RenderTexture& rt, GfxCaps& caps, RenderTargetTestDevice&) { rt.SetDimension(4), caps.hasRenderToCubeMap = 0; },
         "RenderTexture.Create failed: cubemap not supported."},
        {"too large",
         [](RenderTexture& rt, GfxCaps&, RenderTargetTestDevice& device) {
             // 1000 is not a power of two, so it is not halved to the limit of 512 as a
             // power-of-two size would be; it is refused.
             rt.SetWidth(1000), rt.SetHeight(1000), device.SetMaxRenderTextureSize(512);
         },
         "RenderTexture.Create failed: requested size is too large."},
        {"device limit below 4",
         [](RenderTexture&, GfxCaps&, RenderTargetTestDevice& device) { device.SetMaxRenderTextureSize(2); },
         "RenderTexture.Create failed: requested size is too large."},
        {"tiny limit",
         [](RenderTexture&, GfxCaps& caps, RenderTargetTestDevice& device) {
             // With the device limit of 2 alone the row above gets the size message. Lowering
             // maxRenderBufferSize below 4 as well is what brings out this other message.
             device.SetMaxRenderTextureSize(2), caps.maxRenderBufferSize = 3;
         },
         "RenderTexture.Create failed: maxRenderTextureSize is too small"},
        {"format", [](RenderTexture& rt, GfxCaps&, RenderTargetTestDevice&) { rt.SetFormat(11); },
         "RenderTexture.Create failed: format unsupported."},
        {"format outside the table", [](RenderTexture& rt, GfxCaps&, RenderTargetTestDevice&) { rt.SetFormat(99); },
         "RenderTexture.Create failed: format unsupported."},
        {"npot",
         [](RenderTexture& rt, GfxCaps& caps, RenderTargetTestDevice&) {
             // A width of 100 passes the size checks, so the refusal comes from the missing
             // support for sizes that are not powers of two.
             rt.SetWidth(100), caps.npotRenderTextureLevel = 0;
         },
         "RenderTexture.Create failed: non-power-of-two sizes not supported."},
        {"volume", [](RenderTexture& rt, GfxCaps& caps, RenderTargetTestDevice&) { rt.SetDimension(3), caps.has3DTextures = 1; },
         "RenderTexture.Create failed: volume texture not supported."},
        {"surfaces", [](RenderTexture&, GfxCaps&, RenderTargetTestDevice& device) { device.failSurfaces = true; },
         "RenderTexture.Create failed"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The framework sets the fixture up once per test, not once per row. Renewing it by hand
        // gives each row a new device, and the framework's own TearDown then pairs with the last
        // SetUp made here.
        TearDown();
        SetUp();
        RenderTexture* rt = NewTexture(256, 256);
        c.setUp(*rt, GetGfxCaps(), *m_Device);
        // The capture starts after the row's changes, so that only what Create logs is compared.
        CapturedLog log;
        EXPECT_FALSE(rt->Create());
        // Comparing the whole list also proves that a refusal logs once and does not run on into a
        // second check with its own message.
        EXPECT_EQ(Texts(CapturedLog::Entries()), std::vector<std::string>{c.message});
        EXPECT_FALSE(rt->IsCreated());
        // This matters most for the row whose surfaces fail: Create has got past its checks by
        // then and must still leave nothing on the device or in its memory count.
        EXPECT_TRUE(m_Device->surfaces.empty());
        EXPECT_EQ(m_Device->GetRenderTextureMemory(), 0);
    }
}

// One halving takes 4096 to 2048. Create writes the reduced size back into the texture, so the
// getters, the surface and the texel size all have to agree on 2048.
TEST_F(RenderTextureTest, OversizedPowerOfTwoHalvesToTheLimit)
{
    m_Device->SetMaxRenderTextureSize(2048);
    RenderTexture* rt = NewTexture(4096, 4096);
    ASSERT_TRUE(rt->Create());
    EXPECT_EQ(rt->GetWidth(), 2048);
    EXPECT_EQ(rt->GetHeight(), 2048);
    EXPECT_EQ(rt->GetColorSurface()->width, 2048);
    EXPECT_FLOAT_EQ(rt->GetTexelSize()[0], 1.0f / 2048.0f);
}

// Below a working limit lower than the device's maximum a power-of-two size
// halves until it fits, a side already at 4 or less staying as it is; a side
// past the device's maximum is refused before any surface is made.
TEST_F(RenderTextureTest, SizesHalveToTheWorkingLimitAndStopAtTheDeviceMaximum)
{
    struct Case
    {
        int width, height;
        bool created;
        int expectWidth, expectHeight;
    };
    // In 4096 x 16 both sides halve once, giving 2048 x 8, while in 4096 x 2 the short side is
    // already at 4 or less and stays 2. 8192 is past the maximum of 4096, so it is refused even
    // though halving could have brought it down to 2048, and the texture keeps the size it was
    // given.
    const Case cases[] = {
        {4096, 1, true, 2048, 1},      {1, 4096, true, 1, 2048},          {4096, 2, true, 2048, 2},
        {4096, 16, true, 2048, 8},     {2048, 2048, true, 2048, 2048},    {8192, 8192, false, 8192, 8192},
        {8192, 1, false, 8192, 1},     {65536, 65536, false, 65536, 65536},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        TearDown();
        SetUp();
        // The table depends on this maximum: 4096 is the largest side that may still be halved,
        // and 8192 is the first power of two to be refused.
        ASSERT_EQ(GetGfxCaps().maxRenderBufferSize, 4096);
        m_Device->SetMaxRenderTextureSize(2048);
        RenderTexture* rt = NewTexture(c.width, c.height);
        CapturedLog log;
        EXPECT_EQ(rt->Create(), c.created);
        EXPECT_EQ(rt->GetWidth(), c.expectWidth);
        EXPECT_EQ(rt->GetHeight(), c.expectHeight);
        if (c.created)
        {
            // Halving is silent; the caller learns of it only by reading the size back.
            EXPECT_TRUE(CapturedLog::Entries().empty());
            ASSERT_NE(rt->GetColorSurface(), nullptr);
            EXPECT_EQ(rt->GetColorSurface()->width, c.expectWidth);
            EXPECT_EQ(rt->GetColorSurface()->height, c.expectHeight);
        }
        else
        {
            EXPECT_EQ(Texts(CapturedLog::Entries()),
                      std::vector<std::string>{"RenderTexture.Create failed: requested size is too large."});
            EXPECT_TRUE(m_Device->surfaces.empty());
            EXPECT_EQ(m_Device->GetRenderTextureMemory(), 0);
        }
    }
}

// Four targets are compared by which surface carries the texture's ID: the colour surface, the
// depth surface of a depth-format target, the resolve surface of a multisampled one, and the
// colour surface again when the device renders multisampled straight into the texture.
TEST_F(RenderTextureTest, SurfacesByKindOfTarget)
{
    GfxCaps& caps = GetGfxCaps();
    caps.hasDepthTextures = 1;
    RenderTexture* plain = NewTexture(64, 64);
    RenderTexture* depth = NewTexture(64, 64, 1, 0);
    RenderTexture* multisampled = NewTexture(64, 64);
    multisampled->SetAntiAliasing(4);
    // The texture has its ID before Create runs, so the expected log line can be built in advance.
    const std::string id = std::to_string(plain->GetTextureID());

    CapturedLog log;
    ASSERT_TRUE(plain->Create());
    // Flags 128 is the same 0x80 that the depth-format target's colour surface carries below,
    // there together with 0x40.
    EXPECT_EQ(m_Device->TakeLog()[0], "color surface id " + id + " samples 1 flags 128");
    EXPECT_TRUE(plain->IsDepthSampleable());
    // With depth textures supported, a plain target's depth surface gets a texture ID of its own,
    // which is what makes its depth sampleable.
    EXPECT_EQ(static_cast<TestSurface*>(plain->GetDepthSurface())->textureID, plain->GetDepthTextureID());

    ASSERT_TRUE(depth->Create());
    // The capture has run since before the plain target was made, so a single entry also shows
    // that the plain one logged nothing. The warning belongs to the depth target, which asked for
    // depth format 0 and is raised to 1.
    ASSERT_EQ(CapturedLog::Entries().size(), 1u);
    EXPECT_EQ(CapturedLog::Entries()[0].mode, kLogModeWarning);
    EXPECT_EQ(depth->GetDepthFormat(), 1);
    // For a depth-format target the texture itself is the depth. The depth surface therefore takes
    // the texture's ID, the colour surface has 0, and there is no second depth texture to sample.
    EXPECT_EQ(depth->GetColorSurface()->textureID, 0);
    EXPECT_EQ(static_cast<TestSurface*>(depth->GetColorSurface())->flags, 0x40u | 0x80u);
    EXPECT_EQ(depth->GetDepthSurface()->textureID, depth->GetTextureID());
    EXPECT_FALSE(depth->IsDepthSampleable());

    ASSERT_TRUE(multisampled->Create());
    // The four-sample surface cannot be sampled as the texture, so it has ID 0; the separate
    // resolve surface holds the texture's ID and receives the result.
    EXPECT_EQ(multisampled->GetColorSurface()->textureID, 0);
    EXPECT_EQ(multisampled->GetColorSurface()->samples, 4);
    ASSERT_NE(multisampled->GetResolvedColorSurface(), nullptr);
    EXPECT_EQ(multisampled->GetResolvedColorSurface()->textureID, multisampled->GetTextureID());
    EXPECT_FALSE(multisampled->IsDepthSampleable());

    // Leaving an anti-aliased target resolves it; staying does not.
    m_Device->TakeLog();
    RenderTexture::SetActive(multisampled);
    RenderTexture::SetActive(multisampled);
    // The log is read in place and not taken, so the counts add up: 0 after the repeated switch to
    // the same target, 1 after leaving it.
    EXPECT_EQ(std::count(m_Device->log.begin(), m_Device->log.end(), "resolve"), 0);
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(std::count(m_Device->log.begin(), m_Device->log.end(), "resolve"), 1);

    // Set only now, so that the target above was made with a resolve surface and just this last
    // one is made without.
    caps.hasMultisampledRenderToTexture = 1;
    RenderTexture* direct = NewTexture(64, 64);
    direct->SetAntiAliasing(2);
    ASSERT_TRUE(direct->Create());
    EXPECT_EQ(direct->GetResolvedColorSurface(), nullptr);
    EXPECT_EQ(direct->GetColorSurface()->textureID, direct->GetTextureID());
}

// The texture is created once and every row works on it, so each setter must refuse without
// altering anything the later rows or the final checks read.
TEST_F(RenderTextureTest, CreatedTextureRefusesDescriptionChanges)
{
    struct Case
    {
        const char* message;
        std::function<void(RenderTexture&)> change;
    };
    // The two size rows pass the values the texture already has, 64 and 32, and are still refused:
    // those setters do not compare first. A sample count of 3 gets the message about valid values,
    // not the one about a created texture.
    const Case cases[] = {
        {"Resizing of render texture that is loaded not supported!", [](RenderTexture& rt) { rt.SetWidth(64); }},
        {"Resizing of render texture that is loaded not supported!", [](RenderTexture& rt) { rt.SetHeight(32); }},
        {"Setting depth of render texture that is loaded not supported!", [](RenderTexture& rt) { rt.SetDepthFormat(2); }},
        {"Changing format of render texture that is loaded not supported!", [](RenderTexture& rt) { rt.SetFormat(0); }},
        {"Setting dimension of already created render texture is not supported!", [](RenderTexture& rt) { rt.SetDimension(4); }},
        {"Setting volume depth of already created render texture is not supported!", [](RenderTexture& rt) { rt.SetVolumeDepth(2); }},
        {"Setting anti-aliasing of already created render texture is not supported!", [](RenderTexture& rt) { rt.SetAntiAliasing(2); }},
        {"Invalid antiAliasing value (must be 1, 2, 4 or 8)", [](RenderTexture& rt) { rt.SetAntiAliasing(3); }},
        {"Changing srgb mode of render texture that is loaded not supported!", [](RenderTexture& rt) { rt.SetSRGBReadWrite(false); }},
        {"Can't change random write mode of already created render texture!", [](RenderTexture& rt) { rt.SetEnableRandomWrite(true); }},
        {"Can't change mipmap generation of already created RenderTexture", [](RenderTexture& rt) { rt.SetGenerateMips(false); }},
    };
    RenderTexture* rt = NewTexture(64, 32);
    ASSERT_TRUE(rt->Create());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        CapturedLog log;
        c.change(*rt);
        EXPECT_EQ(Texts(CapturedLog::Entries()), std::vector<std::string>{c.message});
        // Uses at() because the check before it does not stop the test: with an empty list at()
        // throws, where an index would read past the end.
        EXPECT_EQ(CapturedLog::Entries().at(0).mode, kLogModeError);
    }
    EXPECT_EQ(rt->GetWidth(), 64);
    EXPECT_EQ(rt->GetHeight(), 32);
    EXPECT_EQ(rt->GetDimension(), 2);
    EXPECT_EQ(rt->GetAntiAliasing(), 1);

    // Unchanged values pass silently where the rule allows.
    CapturedLog log;
    // Unlike the width and height setters, these three let the current value through on a created
    // texture, so code may assign an unchanged description again.
    rt->SetDimension(2);
    rt->SetAntiAliasing(1);
    rt->SetMipMap(false);
    EXPECT_TRUE(CapturedLog::Entries().empty());
}

TEST_F(RenderTextureTest, MipMapsAndGenerationFollowTheDevice)
{
    RenderTexture* rt = NewTexture(64, 64);
    rt->SetMipMap(true);
    // The setter drops the request silently when the cap is off, so the flag has to be set again
    // once the cap is on.
    EXPECT_FALSE(rt->GetMipMap()); // the device has no mip-mapped targets
    GetGfxCaps().hasRenderTextureMipMaps = 1;
    rt->SetMipMap(true);
    EXPECT_TRUE(rt->GetMipMap());
    CapturedLog log;
    // The texture has not been created yet, so the refusal comes from its depth buffer alone, and
    // automatic generation stays on.
    rt->SetGenerateMips(false);
    EXPECT_EQ(Texts(CapturedLog::Entries()),
              std::vector<std::string>{"Mipmapped RenderTextures with manual mip generation can't have depth buffer"});
    EXPECT_TRUE(rt->GetGenerateMips());
}

TEST_F(RenderTextureTest, SwitchingTargets)
{
    int backBufferViewport[4] = {0, 0, 320, 240};
    static int* viewport = backBufferViewport;
    // Stands in for the camera that knows the back buffer's viewport; switching to the null target
    // below must take 320 x 240 from it.
    Registered<RenderTargetCameraSlots>().BackBufferViewport = [](int out[4]) {
        std::copy(viewport, viewport + 4, out);
        return true;
    };
    RenderTexture* rt = NewTexture(128, 64);
    // Nothing has called Create: switching to a texture makes its surfaces on demand and sets the
    // viewport to the whole target.
    EXPECT_TRUE(RenderTexture::SetActive(rt));
    EXPECT_TRUE(rt->IsCreated());
    EXPECT_EQ(ActiveRenderTexture(), rt);
    EXPECT_EQ(m_Device->Viewport(), (std::vector<int>{0, 0, 128, 64}));

    // The odd viewport is a probe. Switching to the target that is already active returns false
    // and binds nothing, so a viewport set by the caller survives; a second bind would have put 0,
    // 0, 128, 64 back.
    m_Device->AssignViewport(1, 2, 3, 4);
    EXPECT_FALSE(RenderTexture::SetActive(rt));
    EXPECT_EQ(m_Device->Viewport(), (std::vector<int>{1, 2, 3, 4}));

    EXPECT_TRUE(RenderTexture::SetActive(nullptr));
    EXPECT_EQ(ActiveRenderTexture(), nullptr);
    EXPECT_EQ(m_Device->boundColor, &m_Device->m_BackColor);
    EXPECT_EQ(m_Device->Viewport(), (std::vector<int>{0, 0, 320, 240}));

    // The back buffer is bound again every time.
    EXPECT_TRUE(RenderTexture::SetActive(nullptr));
    // The registered function reads an array local to this test, so the slot must be emptied
    // before the array goes out of scope.
    Registered<RenderTargetCameraSlots>() = {};
}

// The projection is flipped only when both conditions hold: the device's targets need a flip and
// the texture asks for one. Going back to the null target has to clear the flip each time, or the
// next row would start with it set.
TEST_F(RenderTextureTest, ProjectionFlipOnDevicesWhoseTargetsNeedIt)
{
    struct Case
    {
        bool needNoFlip;
        bool flipWhenActive;
        bool flipped;
    };
    for (const Case& c : {Case{false, true, true}, Case{false, false, false}, Case{true, true, false}})
    {
        m_Device->SetRenderTargetsNeedNoYFlip(c.needNoFlip);
        RenderTexture* rt = NewTexture(16, 16);
        rt->SetFlipYWhenActive(c.flipWhenActive);
        RenderTexture::SetActive(rt);
        EXPECT_EQ(m_Device->ReadProjectionYFlip(), c.flipped);
        RenderTexture::SetActive(nullptr);
        EXPECT_FALSE(m_Device->ReadProjectionYFlip());
    }
}

TEST_F(RenderTextureTest, MipLevelIsClampedToTheChain)
{
    GetGfxCaps().hasRenderTextureMipMaps = 1;
    RenderTexture* rt = NewTexture(16, 8);
    rt->SetMipMap(true);
    // A 16 x 8 texture has levels 0 to 4, since 16 halves four times to reach 1, so level 9 is
    // bound as 4.
    RenderTexture::SetActive(rt, 9);
    EXPECT_EQ(m_Device->log.back(), "bind targets 1 mip 4 face -1");
    EXPECT_EQ(m_Device->Viewport(), (std::vector<int>{0, 0, 1, 0}));
    RenderTexture::SetActive(nullptr);
    // Without mip maps the chain is level 0 alone, so a request for level 3 binds level 0.
    RenderTexture* plain = NewTexture(16, 8);
    RenderTexture::SetActive(plain, 3);
    EXPECT_EQ(m_Device->log.back(), "bind targets 1 mip 0 face -1");
}

// Releasing the active texture is allowed but reported. The active target must become null, or it
// would go on pointing at a texture without surfaces.
TEST_F(RenderTextureTest, ReleasingTheActiveTextureLeavesNoneActive)
{
    RenderTexture* rt = NewTexture(32, 32);
    RenderTexture::SetActive(rt);
    const int64_t memory = m_Device->GetRenderTextureMemory();
    // Four bytes of colour and four of depth per pixel: 32 * 32 * 8 = 8192.
    EXPECT_EQ(memory, 32 * 32 * (4 + 4));
    CapturedLog log;
    rt->Release();
    EXPECT_EQ(Texts(CapturedLog::Entries()),
              std::vector<std::string>{"Releasing render texture that is set to be RenderTexture.active!"});
    EXPECT_EQ(ActiveRenderTexture(), nullptr);
    EXPECT_FALSE(rt->IsCreated());
    EXPECT_EQ(m_Device->GetRenderTextureMemory(), 0);
    EXPECT_TRUE(m_Device->surfaces.empty());
}

TEST_F(RenderTextureTest, DisabledTexturesRenderIntoTheBackBuffer)
{
    RenderTexture* created = NewTexture(32, 32);
    // Awakening puts the texture in the class's list, which the test of loaded values reads
    // through FirstInList. SetEnabled(false) is given no texture, yet has to release this one.
    created->AwakeAfterLoad(4);
    ASSERT_TRUE(created->Create());
    RenderTexture::SetEnabled(false);
    EXPECT_FALSE(created->IsCreated());

    RenderTexture* rt = NewTexture(32, 32);
    CapturedLog log;
    // While render textures are disabled a null result is an ordinary answer and logs nothing;
    // callers have to expect it.
    EXPECT_EQ(RenderTexture::EnsureCreated(rt), nullptr);
    // A non-null texture is passed, yet the back buffer is bound and the active texture reads as
    // null.
    RenderTexture::SetActive(rt);
    EXPECT_FALSE(rt->IsCreated());
    EXPECT_EQ(m_Device->boundColor, &m_Device->m_BackColor);
    EXPECT_EQ(ActiveRenderTexture(), nullptr);
    EXPECT_TRUE(CapturedLog::Entries().empty());
}

TEST_F(RenderTextureTest, GrabClipsToTheTexture)
{
    struct Case
    {
        int x, y, width, height;
        const char* copy; // null: nothing copied
    };
    // A start before the edge moves to 0 and takes the cut off the size: x -3 with width 20 copies
    // 17 columns from 0. At y -5 a height of 100 leaves 95, which the texture then clips to 32. At
    // x -30 nothing of 20 columns remains. In the INT_MIN rows position plus size falls below the
    // int range, so the clipping may not add them as plain ints.
    const Case cases[] = {
        {0, 0, 64, 32, "copy 0 0 64 32"},
        {-3, 2, 20, 10, "copy 0 2 17 10"},
        {4, -5, 100, 100, "copy 4 0 64 32"},
        {-30, 0, 20, 10, nullptr},
        {INT_MIN, 0, -1, 10, nullptr},
        {0, INT_MIN, 10, -1, nullptr},
    };
    RenderTexture* rt = NewTexture(64, 32);
    int copies = 0;
    for (const Case& c : cases)
    {
        // Empties the log of what came before, so that the last line read below belongs to this
        // grab.
        m_Device->TakeLog();
        rt->GrabFromActiveTarget(c.x, c.y, c.width, c.height);
        const std::vector<std::string> log = m_Device->TakeLog();
        // A grab that copies nothing may still log other work, such as making the surfaces, so
        // only lines that begin with "copy" count against it.
        if (c.copy == nullptr)
            EXPECT_TRUE(std::find_if(log.begin(), log.end(), [](const std::string& line) { return line.rfind("copy", 0) == 0; }) == log.end());
        else
        {
            ++copies;
            EXPECT_EQ(log.back(), c.copy);
        }
    }
    // The grab itself created the texture, as nothing else here does.
    EXPECT_TRUE(rt->IsCreated());
    EXPECT_EQ(m_Device->GetRenderTextureCopyCount(), copies);
}

// Without a separate resolve surface (no multisampling, or anti-aliasing
// straight into the texture) the grab goes into the colour surface.
TEST_F(RenderTextureTest, GrabIntoAnAntiAliasedTextureWithoutResolveSurface)
{
    // 0 is a device without multisampling, 1 a device that renders multisampled straight into the
    // texture. Both ask for two samples and end without a resolve surface, so the grab must not
    // rely on there being one.
    for (int direct : {0, 1})
    {
        GetGfxCaps().hasMultisampling = uint8_t(direct);
        GetGfxCaps().hasMultisampledRenderToTexture = uint8_t(direct);
        RenderTexture* rt = NewTexture(32, 32);
        rt->SetAntiAliasing(2);
        m_Device->TakeLog();
        rt->GrabFromActiveTarget(0, 0, 16, 16);
        ASSERT_EQ(rt->GetResolvedColorSurface(), nullptr);
        const std::vector<std::string> log = m_Device->TakeLog();
        // Stops the test here, because back() on an empty vector is undefined.
        ASSERT_FALSE(log.empty()) << direct;
        EXPECT_EQ(log.back(), "copy 0 0 16 16") << direct;
    }
}

// The return value says whether the sign was already right; when it was not, the call turns it and
// returns false. Start: +1/16 is wanted and present, true. The device then needs the flip: turned
// to -1/16, false. Asked again: already negative, true. With the argument true the positive sign
// is wanted: turned back, false.
TEST_F(RenderTextureTest, TexelHeightSign)
{
    RenderTexture* rt = NewTexture(16, 16);
    m_Device->SetRenderTargetsNeedNoYFlip(true);
    EXPECT_TRUE(rt->AdjustTexelHeightSign(false));
    EXPECT_GT(rt->GetTexelSize()[1], 0.0f);
    m_Device->SetRenderTargetsNeedNoYFlip(false);
    EXPECT_FALSE(rt->AdjustTexelHeightSign(false));
    EXPECT_FLOAT_EQ(rt->GetTexelSize()[1], -1.0f / 16.0f);
    EXPECT_TRUE(rt->AdjustTexelHeightSign(false));
    EXPECT_FALSE(rt->AdjustTexelHeightSign(true));
    EXPECT_FLOAT_EQ(rt->GetTexelSize()[1], 1.0f / 16.0f);
}

TEST_F(RenderTextureTest, MemoryEstimate)
{
    struct Case
    {
        int format, depthFormat, dimension, samples;
        bool mipMap;
        int expected;
    };
    GetGfxCaps().hasRenderTextureMipMaps = 1;
    // Bytes per pixel are colour plus depth, times samples and faces. Format 2 with depth format 1
    // and four samples is 16 * 16 * (8 + 2) * 4 = 10240; a cube counts six faces. Mip maps add a
    // third in whole bytes: 1024 + 341 = 1365.
    const Case cases[] = {
        {0, 2, 2, 1, false, 16 * 16 * 8},
        {0, 0, 4, 1, false, 16 * 16 * 4 * 6},
        {2, 1, 2, 4, false, 16 * 16 * (8 + 2) * 4},
        {0, 0, 2, 1, true, 16 * 16 * 4 + 16 * 16 * 4 / 3},
        {16, 0, 2, 1, false, 16 * 16},
    };
    for (const Case& c : cases)
    {
        RenderTexture* rt = NewTexture(16, 16, c.format, c.depthFormat);
        rt->SetDimension(c.dimension);
        rt->SetAntiAliasing(c.samples);
        rt->SetMipMap(c.mipMap);
        EXPECT_EQ(rt->EstimateMemorySize(), c.expected) << c.format << " " << c.dimension;
    }
    // 65536 * 65536 is 2^32 pixels before any bytes are counted, already past an int, so the
    // estimate stops at INT_MAX instead of wrapping.
    RenderTexture* huge = NewTexture(1 << 16, 1 << 16, 11);
    huge->SetAntiAliasing(8);
    EXPECT_EQ(huge->EstimateMemorySize(), INT_MAX);
    // Stored sizes up to the int range, as a downloaded file may hold them.
    RenderTexture* hostile = NewTexture(INT_MAX, INT_MAX, 11);
    // Width, height and volume depth of INT_MAX multiply to about 2^93, more than 64 bits hold.
    // Clamping only the finished product would come too late; the estimate has to be limited on
    // the way.
    hostile->SetDimension(3);
    hostile->SetVolumeDepth(INT_MAX);
    hostile->SetAntiAliasing(8);
    EXPECT_EQ(hostile->EstimateMemorySize(), INT_MAX);
}

TEST_F(RenderTextureTest, AwakeClampsLoadedValues)
{
    GetGfxCaps().hasRenderTextureMipMaps = 1;
    RenderTexture* rt = NewTexture(0, 100, 1);
    // Set with device support in place, so the flag really is on beforehand and it is the
    // awakening that clears it.
    rt->SetMipMap(true);
    rt->SetDimension(4);
    rt->AwakeAfterLoad(0);
    // The width of 0 is raised to 1 first; the cube's height then follows it and drops from 100 to
    // 1.
    EXPECT_EQ(rt->GetWidth(), 1);
    EXPECT_EQ(rt->GetHeight(), 1); // a cube takes its height from its width
    EXPECT_FALSE(rt->GetMipMap());
    EXPECT_EQ(rt->GetSettings().m_WrapMode, 1);
    EXPECT_EQ(rt->GetSettings().m_FilterMode, 0); // depth without half-float filtering
    EXPECT_EQ(RenderTexture::FirstInList(), rt);
}

// A downloaded file may hold any depth format: the loader keeps it to the
// three the devices know.
TEST_F(RenderTextureTest, AwakeKeepsLoadedDepthFormatsKnown)
{
    // Each pair is the stored value and the one kept: below 0 becomes 0, above 2 becomes 2, and
    // the three known values pass unchanged.
    const int cases[][2] = {{-5, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 2}, {INT_MAX, 2}};
    for (const auto& c : cases)
    {
        RenderTexture* rt = NewTexture(16, 16, 0, c[0]);
        rt->AwakeAfterLoad(0);
        EXPECT_EQ(rt->GetDepthFormat(), c[1]) << c[0];
    }
}

TEST_F(RenderTextureTest, StoredFormRoundTrips)
{
    RenderTexture* rt = NewTexture(128, 64, 2, 1);
    rt->SetObjectName("Target");
    // Must come before SetMipMap, which ignores the request on a device without the cap; the
    // stored flag byte would then be 0.
    GetGfxCaps().hasRenderTextureMipMaps = 1;
    rt->SetMipMap(true);
    rt->SetAntiAliasing(4);
    // The name takes 12 bytes: a length word of 6, six letters and two zeros of padding to a
    // multiple of four. The expected text gives explicit lengths, because a plain literal would
    // end at its first zero byte.
    const std::string bytes = WriteWithBody(*rt);
    // name, then width, height, samples, depth, format, three flags and padding, then the settings
    const std::string expected = Words({6}) + std::string("Target\0\0", 8) + Words({128, 64, 4, 1, 2}) +
                                 std::string("\1\1\0\0", 4) + Words({1, 1, 0, 1});
    EXPECT_EQ(bytes, expected);

    // A file may hold any sample count: loading clamps it.
    std::string stored = bytes;
    const int32_t sixteen = 16;
    // The sample count starts at byte 20: 12 bytes of name, then 4 each for width and height. The
    // 4 stored there becomes 16, which must load as 8.
    stored.replace(12 + 8, 4, reinterpret_cast<const char*>(&sixteen), 4);
    // Made as 1 x 1 so that the values checked below can only have come from the stored bytes.
    RenderTexture* loaded = NewTexture(1, 1);
    ReadWithBody(*loaded, stored);
    loaded->AwakeAfterLoad(0);
    EXPECT_EQ(loaded->GetWidth(), 128);
    EXPECT_EQ(loaded->GetColorFormat(), 2);
    EXPECT_TRUE(loaded->GetMipMap());
    EXPECT_EQ(loaded->GetAntiAliasing(), 8);
    EXPECT_STREQ(loaded->GetObjectName(), "Target");
}

TEST_F(RenderTextureTest, DiscardAndStencil)
{
    RenderTexture* rt = NewTexture(16, 16);
    rt->DiscardAllContents(); // not created: nothing
    EXPECT_TRUE(m_Device->TakeLog().empty());
    rt->Create();
    m_Device->TakeLog();
    // The first argument is colour, the second depth, so this call discards depth alone; the call
    // after it discards colour and then depth, which gives three lines in order.
    rt->DiscardContents(false, true);
    rt->DiscardAllContents();
    EXPECT_EQ(m_Device->TakeLog(), (std::vector<std::string>{"discard depth", "discard color", "discard depth"}));
    // The fixture's default depth format has a stencil; depth format 1 has none.
    EXPECT_TRUE(RenderTexture::SupportsStencil(rt));
    EXPECT_FALSE(RenderTexture::SupportsStencil(NewTexture(16, 16, 0, 1)));
}
} // namespace

namespace
{
TEST_F(RenderTextureTest, AfterALostContextCreatedTexturesMakeTheirSurfacesAgain)
{
    RenderTexture* created = NewTexture(16, 16);
    RenderTexture* idle = NewTexture(16, 16);
    // Both textures are awakened, so being created is the only difference between them when the
    // resources are made again.
    created->AwakeAfterLoad(0);
    idle->AwakeAfterLoad(0);
    ASSERT_TRUE(created->Create());
    // Pairs with CleanupClass at the end of the test, so that this setup does not carry over into
    // later tests.
    RenderTexture::InitializeClass();
    m_Device->TakeLog();
    RecreateGraphicsResources(kRecreateRenderTextures);
    EXPECT_TRUE(created->IsCreated());
    const std::vector<std::string> log = m_Device->TakeLog();
    // One colour surface is the created texture's; the idle one must not be brought to life by the
    // recovery.
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& line) { return line.rfind("color surface", 0) == 0; }), 1);
    EXPECT_FALSE(idle->IsCreated());
    // One colour and one depth surface. Four would mean that the old pair was still held next to
    // the new one.
    EXPECT_EQ(m_Device->surfaces.size(), 2u);
    RenderTexture::CleanupClass();
}
} // namespace
