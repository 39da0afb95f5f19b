// The renderer scene: moving the last entry on removal, one became-visible
// message per frame for any number of cameras, and changes deferred while
// the scene calls scripts.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/render/tests/RendererSceneFixture.h"

// Drives the renderer scene by handles and checks its entries together with the log of visibility
// messages. Prepare adds new renderers newest first, which fixes the handles each test starts
// from. A frame is NotifyInvisible followed by one NotifyVisible for each camera, and the
// visibility flags carry over from frame to frame. Removing a renderer fills its place with the
// last entry, at once or, when a callback asked for it, in ApplyDeferredRemovals. Handles can
// therefore change after any removal and are read again from the renderer.
TEST_F(RendererSceneTest, RemovalMovesTheLastEntryWithItsVisibility)
{
    TestRenderer* a = NewRenderer("a");
    TestRenderer* b = NewRenderer("b", Vector3f(1, 0, 0));
    TestRenderer* c = NewRenderer("c", Vector3f(2, 0, 0));
    Prepare();
    // The update list is walked newest first.
    ASSERT_EQ(c->GetSceneHandle(), 0);
    ASSERT_EQ(b->GetSceneHandle(), 1);
    ASSERT_EQ(a->GetSceneHandle(), 2);
    // Marks a, at handle 2, as seen. The NotifyInvisible that follows turns this into seen last
    // frame, a state that must survive the move.
    See({2});
    Scene().NotifyInvisible(); // a: seen in the previous frame
    c->MarkBoundsDirty();
    a->MarkBoundsDirty();
    TakeLog();

    // Entry 0 goes and a moves from 2 to 0 with its flags and bounds. The pending list held 0 and
    // 2; the move appends 0 for a's new place. The old 2 now lies past the end, and
    // ApplyPendingBounds has to cope with it.
    c->SetEnabled(false);
    ASSERT_EQ(Scene().GetEntryCount(), 2);
    EXPECT_EQ(a->GetSceneHandle(), 0);
    EXPECT_EQ(Scene().VisibilityAt(0), kSeenLastFrame);
    EXPECT_EQ(Scene().BoundsAt(0).m_Center, Vector3f(0, 0, 0));
    EXPECT_EQ(Scene().PendingBoundsList(), (std::vector<int>{0, 2, 0}));
    Scene().ApplyPendingBounds();
    EXPECT_TRUE(Scene().PendingBoundsList().empty());

    b->SetEnabled(false); // the last entry: only shrinks
    EXPECT_EQ(Scene().GetEntryCount(), 1);
    EXPECT_EQ(a->GetSceneHandle(), 0);
    // Nothing has seen a since the earlier call, so its message is due now. It arrives only if the
    // flags moved along with the entry.
    Scene().NotifyInvisible();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"a invisible"}));
}

TEST_F(RendererSceneTest, TwoCamerasOneMessageAndInvisibleAFrameLater)
{
    NewRenderer("a");
    NewRenderer("b");
    Prepare();
    struct Frame
    {
        std::vector<std::vector<int>> cameras;
        std::vector<std::string> log;
    };
    // Index 0 is b, the newer one, and 1 is a. In the first frame two cameras see b, but it is
    // told once. It is last seen in the second frame, so the third stays quiet and the fourth
    // opens with "b invisible"; a follows one frame later. After that, being seen counts as new
    // again.
    const Frame frames[] = {
        {{{0}, {0, 1}}, {"b visible", "a visible"}},
        {{{0, 1}}, {}},
        {{{1}}, {}},
        {{}, {"b invisible"}},
        {{}, {"a invisible"}},
        {{{0}}, {"b visible"}},
    };
    int frame = 0;
    for (const Frame& f : frames)
    {
        SCOPED_TRACE(frame++);
        Scene().NotifyInvisible();
        for (const std::vector<int>& seen : f.cameras)
        {
            // IndexList takes a pointer to writable indices, so the constant row is copied first.
            std::vector<int> indices = seen;
            IndexList none, list{indices.data(), int(indices.size()), int(indices.size())};
            Scene().NotifyVisible(none, list);
        }
        EXPECT_EQ(TakeLog(), f.log);
    }
}

TEST_F(RendererSceneTest, ChangesFromCallbacksWaitAndApplyTopDown)
{
    TestRenderer* renderers[4];
    const char* names[] = {"d", "c", "b", "a"};
    for (int i = 0; i < 4; ++i)
        renderers[i] = NewRenderer(names[i]);
    Prepare();
    // Handles: a 0, b 1, c 2, d 3. Seeing a disables a and c, and adds e.
    renderers[3]->GetGameObject().FindComponentExactClass(kClassVisibilityRecorder);
    VisibilityRecorder* recorder =
        static_cast<VisibilityRecorder*>(renderers[3]->GetGameObject().FindComponentExactClass(kClassVisibilityRecorder));
    TestRenderer* e = nullptr;
    // Runs inside NotifyVisible, while the scene walks the list. It must ignore the invisible
    // message that disabling a sends back to it.
    recorder->onMessage = [&](bool visible) {
        if (!visible)
            return;
        // Since a was already told it is visible, disabling it sends "a invisible" at once. The
        // other renderer, c, had not had its turn and gets neither message.
        renderers[3]->SetEnabled(false);
        renderers[1]->SetEnabled(false);
        e = NewRenderer("e", Vector3f(), false);
        Prepare();
    };
    See({0, 1, 2, 3});
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"a visible", "a invisible", "b visible", "d visible"}))
        << "c was removed before its turn";
    EXPECT_EQ(Scene().GetEntryCount(), 4) << "removals wait";
    // The list holds the handles of a and c; their entries stay in place, so indices remain valid
    // during the walk.
    EXPECT_EQ(Scene().DeferredRemovalList(), (std::vector<int>{0, 2}));
    EXPECT_TRUE(Scene().EntryAt(0).pendingRemoval);
    EXPECT_FALSE(e->IsInScene()) << "additions are refused";

    // Handle 2 goes first and d moves there from 3; then handle 0 goes and d, now last, moves on
    // to 0. That leaves d at 0 and b at 1.
    Scene().ApplyDeferredRemovals();
    ASSERT_EQ(Scene().GetEntryCount(), 2);
    EXPECT_EQ(renderers[0]->GetSceneHandle(), 0) << "d moved into a's place";
    EXPECT_EQ(renderers[2]->GetSceneHandle(), 1);
    EXPECT_EQ(Scene().VisibilityAt(0), kSeenThisFrame | kBecameVisibleSent);
    // The refused addition is not repeated by itself: e has to be queued again before Prepare can
    // add it.
    e->SetRenderable(true);
    Prepare();
    EXPECT_EQ(e->GetSceneHandle(), 2);
}

TEST_F(RendererSceneTest, InvalidHandlesAreReported)
{
    // The scene is empty, so 0 is as invalid as the negative handle and the one past the end.
    for (int handle : {-1, 0, 3})
    {
        LogCapture capture;
        Scene().RemoveRenderer(handle);
        ASSERT_FALSE(capture.Messages().empty());
        EXPECT_NE(capture.Messages()[0].find("Invalid SceneHandle"), std::string::npos);
    }
}

TEST_F(RendererSceneTest, AnImmediateRemovalMovingAWaitingOneKeepsItsRemoval)
{
    // Disabled during a callback (its removal waits), then an entry below it
    // leaves outside any callback and the waiting entry is moved into its place.
    TestRenderer* c = NewRenderer("c");
    TestRenderer* b = NewRenderer("b");
    TestRenderer* a = NewRenderer("a");
    Prepare();
    ASSERT_EQ(c->GetSceneHandle(), 2);
    VisibilityRecorder* recorder =
        static_cast<VisibilityRecorder*>(a->GetGameObject().FindComponentExactClass(kClassVisibilityRecorder));
    recorder->onMessage = [&](bool visible) {
        if (visible)
            c->SetEnabled(false);
    };
    // The callback disables c at handle 2, and its removal waits.
    See({0});
    recorder->onMessage = nullptr;
    LogCapture capture;
    // No callback is running, so b leaves at once and c's entry moves from 2 to 1. The waiting
    // removal must follow it to 1; with the old handle, ApplyDeferredRemovals would look past the
    // end and leave c's entry behind.
    b->SetEnabled(false);
    EXPECT_EQ(c->GetSceneHandle(), -1) << "a renderer whose removal waits is out of the scene";
    Scene().ApplyDeferredRemovals();
    // An "Invalid SceneHandle" message here would mean that the removal had kept its old index.
    EXPECT_TRUE(capture.Messages().empty());
    ASSERT_EQ(Scene().GetEntryCount(), 1);
    EXPECT_EQ(Scene().EntryAt(0).renderer, a);
    c->SetEnabled(true);
    Prepare();
    EXPECT_EQ(c->GetSceneHandle(), 1) << "it joins again";
}
