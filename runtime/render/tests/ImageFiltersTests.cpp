// Image filters: their order on the GameObject, removal, the chain's
// ping-pong through the pooled targets (plain, HDR to LDR), the target after
// the opaque filters, the unsupported-device message, a camera rendered from
// inside a filter, and the depth a filter writing the final destination uses.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/TempRenderTexturePool.h"
#include "runtime/gfx/tests/RenderTargetTestDevice.h"
#include "runtime/render/loops/ImageFilters.h"
#include "runtime/render/loops/RenderLoop.h"
#include "runtime/render/tests/CameraFixture.h"

#include <set>

namespace
{
// What each filter saw: the texture it read and the one it wrote.
struct FilterCall
{
    Qorta::Component* component;
    RenderTexture* source;
    RenderTexture* destination;
};
// The callback gets no pointer to the fixture, so calls are logged in a static shared by the
// tests; SetUp empties it, or one test would count the calls of the previous one.
std::vector<FilterCall>& FilterCalls()
{
    static std::vector<FilterCall> calls;
    return calls;
}
// Extra work a test runs inside a filter. The stored lambdas capture locals of the test body by
// reference, and those are gone by the time TearDown runs, so TearDown empties the hook first.
std::function<void(RenderTexture*, RenderTexture*)>& FilterHook()
{
    static std::function<void(RenderTexture*, RenderTexture*)> hook;
    return hook;
}
void RecordFilter(Qorta::Component* component, RenderTexture* source, RenderTexture* destination)
{
    // Logged before the hook runs: a chain rendered from inside the hook appends after the outer
    // filter's entry, and a hook that destroys the camera still leaves its own call counted.
    FilterCalls().push_back({component, source, destination});
    if (FilterHook())
        FilterHook()(source, destination);
}
// Does nothing; it gives a test a second callback address, so that two filters can share a
// component and still differ.
void OtherCallback(Qorta::Component*, RenderTexture*, RenderTexture*) {}

class ImageFilterChainTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        GfxCaps& caps = GetGfxCaps();
        // These capabilities are global. The chain takes no targets while the npot level is 0,
        // which the unsupported-device test sets on purpose.
        caps.hasRenderTextures = 1;
        caps.npotRenderTextureLevel = 1;
        caps.maxRenderBufferSize = 4096;
        caps.hasDepthStencilRenderTextures = 1;
        // The HDR test expects colour format 2 for HDR textures and 0 for LDR ones, so both must
        // count as supported.
        for (int format : {0, 1, 2, 3})
            caps.supportsRenderTextureFormat[format] = 1;
        m_Device = QORTA_NEW(RenderTargetTestDevice, kMemGfxDevice)();
        SetCurrentGfxDevice(m_Device);
        // The pool is created once the device is current, and TearDown destroys it before the
        // device goes.
        CreateTempRenderTexturePool();
        GetActiveImageFilterState() = ActiveImageFilterState();
        // The pool sizes camera-sized textures by the current camera.
        Registered<RenderTargetCameraSlots>().CurrentCameraPixelRect = [](int rect[4]) {
            // The rectangle is 64 by 48. The height is no power of two, and the size differs from
            // the 128 by 128 of m_Final, so the two match only in the test that recreates m_Final.
            rect[0] = rect[1] = 0;
            rect[2] = 64;
            rect[3] = 48;
            return true;
        };
        FilterCalls().clear();
        FilterHook() = nullptr;
        m_Camera = NewCamera("camera");
        Driver().SetCurrentCamera(m_Camera);
        m_Final = static_cast<RenderTexture*>(
            Object::CreateByClassID(kClassRenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
        m_Final->SetWidth(128);
        m_Final->SetHeight(128);
        m_Final->Create();
    }
    void TearDown() override
    {
        FilterHook() = nullptr;
        // A filter may have left a texture bound, so nothing may stay active when m_Final and the
        // pool's textures are destroyed below.
        RenderTexture::SetActive(nullptr);
        // Null when the test destroyed the camera itself; its filter lists went with it, and
        // Filters() would go through a null pointer. Otherwise the targets have to be handed back
        // while the pool still exists.
        if (m_Camera != nullptr)
            Filters().ReleaseAllTargets();
        DestroyObjectNoChecks(m_Final);
        DestroyTempRenderTexturePool();
        SetCurrentGfxDevice(nullptr);
        GetGfxCaps().ResetToDefaults();
        GetActiveImageFilterState() = ActiveImageFilterState();
        Registered<RenderTargetCameraSlots>().CurrentCameraPixelRect = nullptr;
        CameraTest::TearDown();
    }
    // Reads m_Camera on each call, so it must not be called after a test has set that to null.
    ImageFilters& Filters() { return m_Camera->GetRenderLoop().ImageFilterLists(); }
    // A filter of the component (by default the camera's recorder).
    ImageFilter NewFilter(bool transformsToLDR = false, bool afterOpaque = false,
                          Qorta::Component* component = nullptr)
    {
        // Only builds the value; the test adds it to a list. Two calls with the same arguments
        // give equal filters, which the tests use to add duplicates.
        ImageFilter filter;
        filter.component = component != nullptr ? component : RecorderOf(m_Camera);
        filter.renderCallback = RecordFilter;
        filter.transformsToLDR = transformsToLDR;
        filter.afterOpaque = afterOpaque;
        return filter;
    }
    TempRenderTexturePool& Pool() { return *TempRenderTexturePoolInstance(); }

    RenderTargetTestDevice* m_Device = nullptr;
    Camera* m_Camera = nullptr;
    RenderTexture* m_Final = nullptr;
};
} // namespace

TEST_F(ImageFilterChainTest, FiltersRunInComponentOrderAndGoTogether)
{
    // The camera, its recorder and a visibility recorder sit at indices 1, 2
    // and 3 of the GameObject (the transform is 0); added as 3, 1, 2.
    Qorta::Component* third = Add<VisibilityRecorder>(&m_Camera->GetGameObject(), kClassVisibilityRecorder);
    ASSERT_EQ(ComponentIndexInGameObject(third), 3);
    // Each filter is named after the index its component has on the GameObject: the camera is 1,
    // the recorder 2 and the third component 3, hence "fourth" for the filter of the last one in
    // the transform-based count.
    ImageFilter first = NewFilter(false, false, m_Camera), second = NewFilter(), fourth = NewFilter(false, false, third);
    Filters().AddImageFilter(fourth);
    Filters().AddImageFilter(first);
    Filters().AddImageFilter(second);
    std::vector<Qorta::Component*> order;
    for (const ImageFilter& filter : Filters().finalFilters)
        order.push_back(filter.component);
    // Insertion sorts by component index, so the order of the Add calls leaves no trace.
    EXPECT_EQ(order, (std::vector<Qorta::Component*>{m_Camera, second.component, third}));

    // Added twice, removed in one call; the same component with another
    // callback is another filter.
    Filters().AddImageFilter(second);
    ImageFilter other = second;
    other.renderCallback = OtherCallback;
    Filters().AddImageFilter(other);
    // The list holds first, second, second, other and fourth here. Both equal copies go at once
    // and "other" stays, which leaves three entries.
    Filters().RemoveImageFilter(second);
    order.clear();
    for (const ImageFilter& filter : Filters().finalFilters)
        order.push_back(filter.component);
    EXPECT_EQ(order, (std::vector<Qorta::Component*>{m_Camera, second.component, third}));
    // The component order alone could not tell "other" from a leftover copy of second; the
    // callback does.
    EXPECT_EQ(Filters().finalFilters[1].renderCallback, OtherCallback);
}

TEST_F(ImageFilterChainTest, FinalChainPingPongsThroughTheFirstTarget)
{
    // One filter reads the first target and writes the final one, with no temporary. Three filters
    // go first to temporary, temporary to first, first to final, so a single temporary is enough.
    struct Case
    {
        int filters;
        int temporaries; // besides the two prepared targets
    };
    for (const Case& c : {Case{1, 0}, Case{3, 1}})
    {
        // Both cases use the same camera, so the filters of the previous case have to go before
        // the new ones are counted.
        Filters().afterOpaqueFilters.clear();
        Filters().finalFilters.clear();
        FilterCalls().clear();
        for (int i = 0; i < c.filters; ++i)
            Filters().AddImageFilter(NewFilter());
        Filters().Prepare(false, false, 1);
        // Fetched between Prepare and Render, because Render gives the target back and
        // GetFirstTarget() is null afterwards.
        RenderTexture* first = Filters().GetFirstTarget();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->GetDepthFormat(), int(kDepthFormat24)) << "the first target has depth";
        Filters().Render(m_Final, false, false, false, false);
        ASSERT_EQ(int(FilterCalls().size()), c.filters);
        EXPECT_EQ(FilterCalls().front().source, first);
        EXPECT_EQ(FilterCalls().back().destination, m_Final);
        if (c.filters == 3)
        {
            // The middle filter writes back into the first target instead of asking the pool for
            // another texture. A filter never reads the texture it writes.
            RenderTexture* temporary = FilterCalls()[0].destination;
            EXPECT_NE(temporary, first);
            EXPECT_EQ(FilterCalls()[1].source, temporary);
            EXPECT_EQ(FilterCalls()[1].destination, first);
            EXPECT_EQ(FilterCalls()[2].source, first);
        }
        // A set, because a temporary shows up twice, as the destination of one filter and the
        // source of the next. For three filters the six ends hold first, the temporary and
        // m_Final, which leaves one entry.
        std::set<RenderTexture*> temporaries;
        for (const FilterCall& call : FilterCalls())
            for (RenderTexture* texture : {call.source, call.destination})
                if (texture != first && texture != m_Final)
                    temporaries.insert(texture);
        EXPECT_EQ(int(temporaries.size()), c.temporaries) << c.filters << " filters";
        EXPECT_EQ(Pool().HandedOutCount(), 0) << "everything back in the pool at the end of the frame";
        EXPECT_EQ(Filters().GetResultTarget(), m_Final);
        EXPECT_EQ(Filters().GetFirstTarget(), nullptr);
    }
}

TEST_F(ImageFilterChainTest, HDRChainTurnsLDRAtTheTransformingFilter)
{
    Filters().AddImageFilter(NewFilter());
    Filters().AddImageFilter(NewFilter(true));
    Filters().AddImageFilter(NewFilter());
    Filters().Prepare(false, true, 1);
    RenderTexture* first = Filters().GetFirstTarget();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetColorFormat(), 2) << "HDR";
    std::vector<int> handedOut;
    // Counted while the filter runs, when its source and destination are both still held; after
    // Render the count is zero and would show nothing of the replacement.
    FilterHook() = [&](RenderTexture*, RenderTexture*) { handedOut.push_back(Pool().HandedOutCount()); };
    // The last argument is true to match the HDR request given to Prepare.
    Filters().Render(m_Final, false, false, false, true);
    ASSERT_EQ(FilterCalls().size(), 3u);
    RenderTexture* hdrTemporary = FilterCalls()[0].destination;
    RenderTexture* ldrTemporary = FilterCalls()[1].destination;
    EXPECT_EQ(hdrTemporary->GetColorFormat(), 2);
    EXPECT_EQ(ldrTemporary->GetColorFormat(), 0) << "the transforming filter writes a new LDR texture";
    EXPECT_NE(ldrTemporary, first);
    EXPECT_EQ(FilterCalls()[1].source, hdrTemporary);
    EXPECT_EQ(FilterCalls()[2].source, ldrTemporary) << "later filters stay LDR";
    // first, second, the HDR temporary; then the LDR one replaced first; the
    // HDR texture read by the transforming filter went back instead of being reused.
    EXPECT_EQ(handedOut, (std::vector<int>{3, 3, 2}));
    EXPECT_EQ(Pool().HandedOutCount(), 0);
}

TEST_F(ImageFilterChainTest, IntermediateWithoutFiltersNeedsTheCopyShader)
{
    // No "Hidden/BlitCopy" here: an intermediate without filters could not be
    // copied back, so none is taken and the camera draws to its target.
    Filters().Prepare(true, false, 1);
    EXPECT_EQ(Filters().GetFirstTarget(), nullptr);
    EXPECT_EQ(Pool().HandedOutCount(), 0);
    // With a filter the chain itself writes the target.
    Filters().AddImageFilter(NewFilter(false, true));
    // The same request as above now takes targets, since a filter is in the list.
    Filters().Prepare(true, false, 1);
    ASSERT_NE(Filters().GetFirstTarget(), nullptr);
    // The first of two passes: with the third argument true the filters after the opaque geometry
    // run, and their result stays in the second target for what is drawn next.
    Filters().Render(m_Final, true, true, false, false);
    ASSERT_EQ(FilterCalls().size(), 1u);
    EXPECT_EQ(FilterCalls()[0].destination, Filters().secondTarget) << "an intermediate keeps the opaque result";
    // The closing pass has no final filters in its list, but it still has to be made: the pool
    // count is checked only after it.
    Filters().Render(m_Final, true, false, false, false);
    EXPECT_EQ(Pool().HandedOutCount(), 0);
}

TEST_F(ImageFilterChainTest, TargetAfterOpaqueFollowsTheFlags)
{
    Filters().AddImageFilter(NewFilter());
    Filters().Prepare(true, false, 1);
    RenderTexture* first = Filters().firstTarget;
    RenderTexture* second = Filters().secondTarget;
    // With equal pointers the table below could not tell one answer from the other.
    ASSERT_TRUE(first != nullptr && second != nullptr && first != second);
    struct Case
    {
        bool opaqueFilters, finalFilters, opaqueIntermediate, direct;
        bool second;
    };
    // The rows fit one rule. Without opaque filters the answer is the first target. With them it
    // is the second if there is an opaque intermediate, or if final filters follow and the camera
    // does not draw directly; otherwise it is the first. Row two has both filter kinds and neither
    // flag, so second; row three only adds direct, so first.
    const Case cases[] = {
        {false, true, true, false, false},  {true, true, false, false, true},  {true, true, false, true, false},
        {true, false, false, false, false}, {true, false, true, true, true},   {true, true, true, true, true},
    };
    for (const Case& c : cases)
    {
        // Only whether a list is empty matters here. The entries have no component or callback
        // assigned, so they must never reach Render and are cleared after the loop.
        Filters().afterOpaqueFilters.assign(c.opaqueFilters ? 1 : 0, ImageFilter());
        Filters().finalFilters.assign(c.finalFilters ? 1 : 0, ImageFilter());
        EXPECT_EQ(Filters().GetTargetAfterOpaque(c.opaqueIntermediate, c.direct), c.second ? second : first)
            << c.opaqueFilters << c.finalFilters << c.opaqueIntermediate << c.direct;
    }
    Filters().afterOpaqueFilters.clear();
    Filters().finalFilters.clear();
}

TEST_F(ImageFilterChainTest, UnsupportedDeviceReportsOnceAndTakesNothing)
{
    GetGfxCaps().npotRenderTextureLevel = 0;
    Filters().AddImageFilter(NewFilter());
    // A second camera shows that the message is given once for all filter lists, not once for
    // each: three Prepare calls on two cameras log one line.
    Camera* other = NewCamera("other");
    other->GetRenderLoop().ImageFilterLists().AddImageFilter(NewFilter());
    LogCapture capture;
    Filters().Prepare(false, false, 1);
    other->GetRenderLoop().ImageFilterLists().Prepare(false, false, 1);
    Filters().Prepare(false, false, 1);
    ASSERT_EQ(capture.Messages().size(), 1u);
    EXPECT_NE(capture.Messages()[0].find(
                  "can't use image filters (npot-RT are not supported or RT are disabled completely)"),
              std::string::npos);
    EXPECT_EQ(Filters().GetFirstTarget(), nullptr);
    // Render has to accept that Prepare took no targets, and then calls no filter.
    Filters().Render(m_Final, false, false, false, false);
    EXPECT_TRUE(FilterCalls().empty());
    // The entry names the recorder of m_Camera, not one of this camera, so it is taken out before
    // the cameras are destroyed.
    other->GetRenderLoop().ImageFilterLists().finalFilters.clear();
}

TEST_F(ImageFilterChainTest, NestedChainLeavesTheOuterIntactAndFinalWritesKeepTheSourceDepth)
{
    Filters().AddImageFilter(NewFilter());
    Camera* inner = NewCamera("inner");
    ImageFilters& innerFilters = inner->GetRenderLoop().ImageFilterLists();
    innerFilters.AddImageFilter(NewFilter());
    Filters().Prepare(false, false, 1);
    RenderTexture* first = Filters().GetFirstTarget();
    ActiveImageFilterState seenAfterNested;
    RenderSurfaceBase* boundDepth = nullptr;
    // The inner chain's filter goes through the same hook. Without this flag the hook would start
    // another inner chain from each inner filter and never end.
    bool nested = false;
    FilterHook() = [&](RenderTexture*, RenderTexture* destination) {
        if (nested)
            return;
        nested = true;
        innerFilters.Prepare(false, false, 1);
        innerFilters.Render(nullptr, false, false, false, false);
        // Copied inside the outer filter, after the inner chain has finished: the inner Render
        // must have put back the outer values, and the outer Render resets them when it returns.
        seenAfterNested = GetActiveImageFilterState();
        // The final destination has the chain source's size: it is drawn
        // with the source's depth buffer.
        SetBlitRenderTarget(destination, 0);
        // Read at once, before the rest of the chain can bind other surfaces.
        boundDepth = m_Device->boundDepth;
    };
    // Same size as the camera-sized source, so the source's depth is used.
    m_Final->Release();
    m_Final->SetWidth(64);
    m_Final->SetHeight(48);
    m_Final->Create();
    Filters().Render(m_Final, false, false, false, false);
    EXPECT_TRUE(seenAfterNested.insideFilter);
    EXPECT_EQ(seenAfterNested.chainSource, first);
    EXPECT_EQ(seenAfterNested.finalDestination, m_Final);
    // Two null surfaces would also compare equal, so the next check means something only if the
    // source has depth.
    ASSERT_NE(first->GetDepthSurface(), nullptr);
    EXPECT_EQ(boundDepth, first->GetDepthSurface());
    EXPECT_FALSE(GetActiveImageFilterState().insideFilter);
    EXPECT_EQ(GetActiveImageFilterState().chainSource, nullptr);
    innerFilters.finalFilters.clear();
}

TEST_F(ImageFilterChainTest, AFilterRemovedByAnEarlierOneIsNotCalled)
{
    Qorta::Component* later = Add<VisibilityRecorder>(&m_Camera->GetGameObject(), kClassVisibilityRecorder);
    // Held by value outside the list, so the hook does not pass an element of the list to the call
    // that erases it.
    const ImageFilter first = NewFilter(), second = NewFilter(false, false, later);
    Filters().AddImageFilter(first);
    Filters().AddImageFilter(second);
    // The hook changes the list while Render is walking it. Both filters were present at Prepare,
    // yet the second must be looked up as gone and skipped.
    FilterHook() = [&](RenderTexture*, RenderTexture*) {
        // What a destroyed script behaviour does when it leaves its lists.
        Filters().RemoveImageFilter(second);
    };
    Filters().Prepare(false, false, 1);
    Filters().Render(m_Final, false, false, false, false);
    ASSERT_EQ(FilterCalls().size(), 1u);
    EXPECT_EQ(FilterCalls()[0].component, first.component);
    EXPECT_EQ(Pool().HandedOutCount(), 0);
}

TEST_F(ImageFilterChainTest, AFilterThatDestroysItsCameraEndsTheChain)
{
    // Three filters, so that two are still waiting when the first destroys the camera.
    for (int i = 0; i < 3; ++i)
        Filters().AddImageFilter(NewFilter());
    FilterHook() = [&](RenderTexture*, RenderTexture*) {
        // This takes along the camera, its filter lists and the recorder named by the filters, all
        // while Render is still running on those lists.
        DestroyObjectWithChecks(&m_Camera->GetGameObject(), 1);
        // Tells TearDown not to touch the destroyed camera.
        m_Camera = nullptr;
    };
    ImageFilters& filters = Filters();
    filters.Prepare(false, false, 1);
    // False tells the caller that the chain was cut short. Neither "filters" nor the camera may be
    // used from here on.
    EXPECT_FALSE(filters.Render(m_Final, false, false, false, false));
    EXPECT_EQ(FilterCalls().size(), 1u);
    EXPECT_EQ(Pool().HandedOutCount(), 0) << "the chain's temporary goes back with the camera's targets";
    EXPECT_FALSE(GetActiveImageFilterState().insideFilter);
}
