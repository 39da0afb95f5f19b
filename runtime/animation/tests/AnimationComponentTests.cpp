// The Animation component: states from the clip list, play and cross-fade
// per layer, queued clones, stop and rewind by name, clips added and removed
// (also by event handlers inside the update), the default clip, culling by
// renderers, the update lists of the player loop, the stored form and the
// network state provider.
#include "runtime/animation/tests/AnimationTestSupport.h"

#include "runtime/scene/SceneRegistrations.h"
#include "runtime/scene/modules/ModuleInterfaces.h"
#include "runtime/transfer/FieldRenameTable.h"
#include "runtime/transfer/TypeTree.h"

#include <cstring>

namespace
{
// Builds the expected name lists, so one EXPECT_EQ checks the number of names, their text and
// their order together. A null entry is not allowed, as std::string can't be built from one.
std::vector<std::string> Strings(std::initializer_list<const char*> names) { return {names.begin(), names.end()}; }

// The two clips drive the same transform in opposite directions, so the sign of ArmX tells which
// clip wrote the pose and its size tells how far that clip has run. With both applied, the value
// gives away their weights.
class AnimationPlayTest : public AnimationComponentTest
{
protected:
    void SetUp() override
    {
        AnimationComponentTest::SetUp();
        // Four seconds each: the arm's x is the time, or its negative.
        m_Walk = NewClip("walk");
        // After the path come time and value pairs: one key at time 0 with value 0, one at time 4
        // with value 4.
        AddPositionX(*m_Walk, "arm", 0, 0, 4, 4);
        m_Run = NewClip("run");
        AddPositionX(*m_Run, "arm", 0, 0, 4, -4);
        // The order matters to tests that go by index: walk is state 0 and run is state 1.
        Attach({m_Walk, m_Run});
    }
    float ArmX() const { return m_Arm->GetLocalPosition().x; }

    AnimationClip* m_Walk = nullptr;
    AnimationClip* m_Run = nullptr;
};
} // namespace

TEST_F(AnimationPlayTest, StatesComeFromTheClipListInOrder)
{
    EXPECT_EQ(2, m_Animation->GetStateCount());
    EXPECT_STREQ("walk", m_Animation->GetStateAtIndex(0)->GetName().c_str());
    EXPECT_STREQ("run", m_Animation->GetStateAtIndex(1)->GetName().c_str());
    EXPECT_EQ(m_Walk, m_Animation->GetState("walk")->GetClip());
    // A lookup needs the whole name: neither a shorter prefix nor a longer name that begins with
    // "walk" finds the state.
    EXPECT_EQ(nullptr, m_Animation->GetState("wal"));
    EXPECT_EQ(nullptr, m_Animation->GetState("walk2"));
    EXPECT_FALSE(m_Animation->IsPlaying());
    // Being in the update list doesn't depend on playing: the component is listed while idle.
    EXPECT_TRUE(m_Animation->IsInUpdateList());
}

TEST_F(AnimationPlayTest, PlayMovesTheHierarchyAndKeepsATimeAlreadyRunning)
{
    EXPECT_TRUE(m_Animation->Play("walk", kPlayStopSameLayer));
    UpdateAt(0.25);
    EXPECT_NEAR(0.25f, ArmX(), 1e-5);
    EXPECT_TRUE(m_Animation->IsPlaying("walk"));
    // Playing a state that already runs doesn't restart it. A restart at 0.25 would leave the arm
    // at 0.25 after the next update, not at 0.5.
    m_Animation->Play("walk", kPlayStopSameLayer);
    UpdateAt(0.5);
    EXPECT_NEAR(0.5f, ArmX(), 1e-5);
    // Rewind puts the time back to 0 and leaves the state enabled, so the step from 0.5 to 0.6
    // gives 0.1.
    m_Animation->Rewind("walk");
    EXPECT_TRUE(m_Animation->IsPlaying("walk"));
    UpdateAt(0.6);
    EXPECT_NEAR(0.1f, ArmX(), 1e-5);
    // Past the end: stopped, and its last pose written in full (the curve
    // holds its last key past the end).
    UpdateAt(5.0);
    // The time would be 0.1 + 4.4 = 4.5, beyond the four-second clip, so the arm must rest at the
    // last key's value of 4.
    EXPECT_FALSE(m_Animation->IsPlaying());
    EXPECT_NEAR(4.0f, ArmX(), 1e-5);
}

TEST_F(AnimationPlayTest, UnknownNamesLogAndPlayStillAnswersTrue)
{
    LogCapture log;
    // The return value doesn't tell whether the state exists; only the log does. The three calls
    // log three lines between them, and the text of the first is checked in full.
    EXPECT_TRUE(m_Animation->Play("jump", kPlayStopSameLayer));
    EXPECT_EQ(nullptr, m_Animation->PlayQueued("jump", 0, 0));
    m_Animation->Blend("jump", 1, 0);
    const auto lines = log.Lines();
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ("The animation state jump could not be played because it couldn't be found!\nPlease attach an animation "
              "clip with the name 'jump' or call this function only for existing animations.",
              LoggedMessage(lines[0]));
    EXPECT_FALSE(m_Animation->IsPlaying());
}

TEST_F(AnimationPlayTest, WithoutClipsEveryLookupFails)
{
    Attach({});
    LogCapture log;
    m_Animation->Play("walk", 0);
    EXPECT_EQ(0, m_Animation->GetStateCount());
    EXPECT_FALSE(m_Animation->IsPlaying());
    EXPECT_FALSE(m_Animation->IsPlaying("walk"));
    // With no clips the component stays out of the update list, unlike the idle component with two
    // clips in the first test.
    EXPECT_FALSE(m_Animation->IsInUpdateList());
}

TEST_F(AnimationPlayTest, CrossFadeStopsOrFadesTheLayerAndPlayModeFourAllLayers)
{
    // Each row crosses from walk to run. The last two fields are what walk, the state being left,
    // must show before any update has run.
    struct Case
    {
        float fade;
        int playMode;
        int otherLayer;
        bool otherEnabled; // right after the cross-fade
        float otherWeight;
    };
    const Case cases[] = {
        {0.0f, kPlayStopSameLayer, 0, false, 0.0f},
        {0.001f, kPlayStopSameLayer, 0, false, 0.0f},
        {0.5f, kPlayStopSameLayer, 0, true, 1.0f}, // fading out from here
        {0.0f, kPlayStopSameLayer, 1, true, 1.0f}, // another layer: untouched
        {0.0f, kPlayStopAll, 1, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        // The clips are attached again for each case, so none starts from the layers and weights
        // the one before it left. The state pointers are therefore fetched inside the loop too.
        Attach({m_Walk, m_Run});
        m_Animation->GetState("walk")->SetLayer(c.otherLayer);
        m_Animation->GetState("run")->SetWrapMode(kWrapModeLoop);
        m_Animation->Play("walk", kPlayStopAll);
        m_Animation->CrossFade("run", c.fade, c.playMode);
        AnimationState* walk = m_Animation->GetState("walk");
        AnimationState* run = m_Animation->GetState("run");
        EXPECT_EQ(c.otherEnabled, walk->GetEnabled()) << c.fade << " " << c.playMode;
        EXPECT_FLOAT_EQ(c.otherWeight, walk->GetWeight()) << c.fade << " " << c.playMode;
        EXPECT_TRUE(run->GetEnabled());
        // A fade of up to 0.001 seconds counts as immediate and gives run its full weight at once.
        // The 0.5 second fade starts run at weight 0, to be raised by the updates.
        EXPECT_FLOAT_EQ(c.fade > 0.001f ? 0.0f : 1.0f, run->GetWeight());
        // The length is kept as passed, even when it is too short to fade.
        EXPECT_FLOAT_EQ(c.fade, run->GetEndFadeLength());
        if (c.fade > 0.001f)
        {
            // This flag is what lets the fade end in a stop: walk stays enabled while its weight
            // falls and is disabled once it has faded out.
            EXPECT_TRUE(walk->GetStopWhenFaded());
            // The clock runs on from case to case, so the step is taken from the current time. The
            // extra 0.01 carries the update just past the end of the fade.
            UpdateAt(m_Time->GetCurTime() + c.fade + 0.01);
            EXPECT_FALSE(walk->GetEnabled());
            EXPECT_FLOAT_EQ(1.0f, run->GetWeight());
        }
    }
}

TEST_F(AnimationPlayTest, CrossFadeBlendsThePoseBetweenTwoClips)
{
    m_Animation->Play("walk", 0);
    UpdateAt(0.5);
    m_Animation->CrossFade("run", 0.5f, 0);
    UpdateAt(0.75); // walk at 0.75 (weight 0.5), run at 0.25 (weight 0.5)
    // Halfway through the fade this is 0.375 - 0.125 = 0.25. Walk alone would give 0.75 and run
    // alone -0.25.
    EXPECT_NEAR(0.5f * 0.75f + 0.5f * -0.25f, ArmX(), 1e-4);
    // Walk has faded out: applied once more at a tiny weight beside run.
    UpdateAt(1.01);
    // Run started at 0.5, so at 1.01 it has played 0.51 seconds. The tolerance is ten times wider
    // than above to leave room for what walk still adds.
    EXPECT_NEAR(-0.51f, ArmX(), 1e-3);
    EXPECT_FALSE(m_Animation->IsPlaying("walk"));
}

TEST_F(AnimationPlayTest, QueuedClonesWaitInOrderAndGoWhenStopped)
{
    m_Animation->Play("walk", 0);
    // PlayQueued hands back the clone, not the state called "run". The pointer is good only while
    // the clone lives, and a started clone is deleted when it ends.
    AnimationState* first = m_Animation->PlayQueued("run", 0, 0);
    AnimationState* second = m_Animation->PlayQueued("run", 0, 0);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    // StateNames gives the names in alphabetical order, not in clip order, and both clones carry
    // the same name.
    EXPECT_EQ(Strings({"run", "run - Queued Clone", "run - Queued Clone", "walk"}), StateNames());
    // The parent name ties a clone to its source, which is how asking for "run" can also answer
    // for its clones.
    EXPECT_STREQ("run", first->GetParentName().c_str());
    ASSERT_EQ(2u, m_Animation->GetQueue().size());
    EXPECT_EQ(first, m_Animation->GetQueue()[0].state);
    EXPECT_TRUE(m_Animation->IsPlaying("walk"));
    EXPECT_FALSE(m_Animation->IsPlaying("run"));

    UpdateAt(0.5);
    EXPECT_FALSE(first->GetEnabled());
    UpdateAt(4.1); // walk ends: the first clone starts, the second waits for it
    EXPECT_TRUE(first->GetEnabled());
    EXPECT_FALSE(second->GetEnabled());
    EXPECT_TRUE(m_Animation->IsPlaying("run")); // only a clone plays
    // A clone leaves the queue when it starts but remains in the state list until it ends.
    EXPECT_EQ(1u, m_Animation->GetQueue().size());

    // Each step is 4.1 seconds, a little more than a clip's length: a clone started at 4.1 is over
    // by 8.2, and one started at 8.2 by 12.3. From here on first points to a deleted state and
    // must not be used.
    UpdateAt(8.2); // the first clone ends and is deleted, the second starts
    EXPECT_EQ(Strings({"run", "run - Queued Clone", "walk"}), StateNames());
    EXPECT_TRUE(m_Animation->GetQueue().empty());
    EXPECT_TRUE(second->GetEnabled());
    UpdateAt(12.3);
    EXPECT_EQ(Strings({"run", "walk"}), StateNames());
}

TEST_F(AnimationPlayTest, ALoopingStateKeepsTheQueueWaiting)
{
    // Queue mode 0 waits for the playing state to end, which a looping one doesn't do. At 20
    // seconds walk has gone through its four seconds five times and the clone still waits.
    m_Animation->GetState("walk")->SetWrapMode(kWrapModeLoop);
    m_Animation->Play("walk", 0);
    AnimationState* clone = m_Animation->PlayQueued("run", 0, 0);
    for (double now : {3.5, 7.5, 20.0})
        UpdateAt(now);
    EXPECT_FALSE(clone->GetEnabled());
    EXPECT_EQ(1u, m_Animation->GetQueue().size());
    // Queue mode other than 0 starts at once.
    AnimationState* now = m_Animation->CrossFadeQueued("run", 0.0f, 1, 0);
    // With no fade and play mode 0, the new clone takes over the layer at once, so walk is
    // disabled in spite of its loop.
    EXPECT_TRUE(now->GetEnabled());
    EXPECT_FALSE(m_Animation->GetState("walk")->GetEnabled());
    EXPECT_TRUE(m_Animation->GetQueue().empty()); // the waiting clone was dropped
}

TEST_F(AnimationPlayTest, StopByNameReachesClones)
{
    m_Animation->Play("walk", 0);
    // Queue mode 1 starts this clone immediately, and the next one waits behind it. Stop thus
    // meets one running clone and one still queued.
    AnimationState* started = m_Animation->CrossFadeQueued("run", 0.0f, 1, 0);
    m_Animation->PlayQueued("run", 0, 0);
    EXPECT_TRUE(started->GetEnabled());
    EXPECT_EQ(1u, m_Animation->GetQueue().size());
    m_Animation->Stop("run");
    EXPECT_FALSE(started->GetEnabled());
    EXPECT_TRUE(m_Animation->GetQueue().empty());
    EXPECT_FALSE(m_Animation->IsPlaying("run"));
    UpdateAt(0.1); // the stopped started clone goes
    // One clone is left in the list: the one that never started. Stop took it out of the queue,
    // but the update deletes only the clone that had been started.
    EXPECT_EQ(Strings({"run", "run - Queued Clone", "walk"}), StateNames());
}

TEST_F(AnimationPlayTest, RewindDoesNotEnable)
{
    m_Animation->Play("walk", 0);
    UpdateAt(0.5);
    m_Animation->Stop();
    // The time is set after the stop, so the zero below can only come from Rewind.
    m_Animation->GetState("walk")->SetTime(0.7f);
    m_Animation->Rewind();
    EXPECT_EQ(0.0, m_Animation->GetState("walk")->GetTime());
    EXPECT_FALSE(m_Animation->IsPlaying());
}

TEST_F(AnimationPlayTest, AStateDisabledForTenSecondsDoesNotJump)
{
    m_Animation->Play("walk", 0);
    m_Animation->GetState("walk")->SetWrapMode(kWrapModeLoop);
    UpdateAt(0.25);
    m_Animation->GetState("walk")->SetEnabled(false);
    UpdateAt(10.25);
    m_Animation->GetState("walk")->SetEnabled(true);
    UpdateAt(10.5);
    // Only enabled time counts: 0.25 before the pause and 0.25 after it. Counting the pause as
    // well would give 10.5 seconds.
    EXPECT_NEAR(0.5, m_Animation->GetState("walk")->GetTime(), 1e-5);
}

TEST_F(AnimationPlayTest, AddClipCopiesAndReplacesByName)
{
    AddEvent(*m_Walk, 0.5f, "step");
    m_Walk->SetSampleRate(10.0f);
    m_Walk->SetWrapMode(kWrapModePingPong);
    // The count is not needed here. The call asks for the states before the clip list changes, so
    // AddClip works on a component whose states are already in use.
    m_Animation->GetStateCount();
    // A sub-range under a new name: a copy of frames 0..5 with everything else.
    m_Animation->AddClip(*m_Walk, "walkStart", 0, 5, false);
    EXPECT_EQ(3, m_Animation->GetClipCount());
    AnimationState* start = m_Animation->GetState("walkStart");
    ASSERT_NE(nullptr, start);
    AnimationClip* copy = start->GetClip();
    ASSERT_NE(m_Walk, copy);
    EXPECT_STREQ("walkStart", copy->GetObjectName());
    // The event sits at 0.5 seconds, exactly on the end of the range, and is still copied.
    EXPECT_EQ(1u, copy->GetEvents().size());
    EXPECT_EQ(10.0f, copy->GetSampleRate());
    EXPECT_EQ(kWrapModePingPong, copy->GetWrapMode());
    EXPECT_EQ(kWrapModePingPong, start->GetWrapMode());
    // Five frames at 10 frames per second are 5 / 10 = 0.5 seconds, so the sample rate has to be
    // set before the clip is added.
    EXPECT_FLOAT_EQ(0.5f, start->GetRangeStop());

    // The same new name again replaces that entry and its state.
    m_Animation->AddClip(*m_Run, "walkStart", kAnimationNoFirstFrame, kAnimationNoLastFrame, false);
    EXPECT_EQ(3, m_Animation->GetClipCount());
    EXPECT_EQ(Strings({"run", "walk", "walkStart"}), StateNames());
    EXPECT_EQ(3, m_Animation->GetStateCount());
    // The old pointer is compared as an address only and not read, since its entry has been
    // replaced.
    EXPECT_NE(copy, m_Animation->GetState("walkStart")->GetClip());
}

TEST_F(AnimationPlayTest, RemoveClipDropsItsStates)
{
    m_Animation->GetStateCount();
    // The cast picks the overload that takes a name; the other one used here takes the clip
    // itself.
    m_Animation->RemoveClip(static_cast<const char*>(nullptr)); // no name: nothing to remove
    EXPECT_EQ(2, m_Animation->GetClipCount());
    m_Animation->RemoveClip(*m_Walk);
    EXPECT_EQ(Strings({"run"}), StateNames());
    m_Animation->RemoveClip("run");
    EXPECT_EQ(0, m_Animation->GetStateCount());
    EXPECT_EQ(0, m_Animation->GetClipCount());
}

TEST_F(AnimationPlayTest, ClipsNotMarkedLegacyGetNoState)
{
    AnimationClip* generic = NewClip("generic");
    generic->SetAnimationType(kClipTypeGeneric);
    LogCapture log;
    Attach({generic, m_Walk});
    EXPECT_EQ(1, m_Animation->GetStateCount());
    EXPECT_EQ(Strings({"walk"}), StateNames());
    m_Animation->AddClip(*generic, "other", kAnimationNoFirstFrame, kAnimationNoLastFrame, false);
    // The clip is refused: the count stays at the two that were attached, although one of those
    // has no state. The second log line comes from this call, the first from building the states.
    EXPECT_EQ(2, m_Animation->GetClipCount());
    const auto lines = log.Lines();
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ("The AnimationClip 'generic' used by the Animation component 'root' must be marked as Legacy.", LoggedMessage(lines[0]));
}

TEST_F(AnimationPlayTest, DefaultClip)
{
    // With no default clip set the answer is false. A default clip that is not in the list also
    // gives false, but logs as well.
    EXPECT_FALSE(m_Animation->PlayDefaultAnimation(0));
    m_Animation->SetClip(NewClip("elsewhere"));
    LogCapture log;
    EXPECT_FALSE(m_Animation->PlayDefaultAnimation(0));
    ASSERT_EQ(1u, log.Lines().size());
    EXPECT_EQ("Default clip could not be found in attached animations list.", LoggedMessage(log.Lines()[0]));
    m_Animation->SetClip(m_Run);
    EXPECT_TRUE(m_Animation->PlayDefaultAnimation(0));
    EXPECT_TRUE(m_Animation->IsPlaying("run"));
    // Run is already playing, so this flag queues a clone behind it instead of leaving the playing
    // state as it is.
    EXPECT_TRUE(m_Animation->PlayDefaultAnimation(kPlayQueued));
    EXPECT_EQ(1u, m_Animation->GetQueue().size());
}

TEST_F(AnimationPlayTest, SyncedLayerRunsAtTheAverageNormalisedSpeed)
{
    AnimationClip* slow = NewClip("slow");
    AddPositionX(*slow, "hand", 0, 0, 2, 1);
    Attach({m_Walk, slow});
    m_Animation->SyncLayer(0);
    // Syncing a layer that is already synced must change nothing, so the speeds below have to come
    // out the same.
    m_Animation->SyncLayer(0);
    for (const char* name : {"walk", "slow"})
    {
        m_Animation->Blend(name, 1, 0);
        // Equal weights make the average a plain mean of the two normalised speeds.
        m_Animation->GetState(name)->SetWeight(1.0f);
    }
    UpdateAt(0.5);
    // Normalised speeds 1/4 and 1/2 average to 3/8: walk runs at 1.5, slow at 0.75.
    EXPECT_NEAR(0.75, m_Animation->GetState("walk")->GetTime(), 1e-5);
    // Both states are then at the same normalised time: 0.75 / 4 and 0.375 / 2 are both 0.1875.
    EXPECT_NEAR(0.375, m_Animation->GetState("slow")->GetTime(), 1e-5);
}

TEST_F(AnimationPlayTest, HandlersMayRemoveTheirClipAndQueueAnother)
{
    AddEvent(*m_Walk, 0.25f, "swap");
    // This event lies within the same step, from 0 to 0.75, but its clip is gone once the first
    // handler has run, so it must not fire.
    AddEvent(*m_Walk, 0.5f, "never");
    RecordedAnimationEvents::Get().handlers["swap"] = [this](Animation& animation, AnimationState&) {
        // This runs in the middle of the update that is playing walk, so the update must cope with
        // losing the current state and with clips and queue entries added under it.
        animation.RemoveClip("walk");
        AnimationClip* extra = NewClip("extra");
        AddPositionX(*extra, "arm", 0, 5, 1, 5);
        animation.AddClip(*extra);
        animation.PlayQueued("run", 0, 0);
        animation.PlayQueued("extra", 0, 0);
    };
    m_Animation->Play("walk", 0);
    UpdateAt(0.75);
    EXPECT_EQ(Strings({"swap"}), RecordedAnimationEvents::Get().names);
    EXPECT_EQ(nullptr, m_Animation->GetState("walk"));
    EXPECT_EQ(Strings({"extra", "extra - Queued Clone", "run", "run - Queued Clone"}), StateNames());
    // Nothing else played: the run clone started in the same update, extra waits for it.
    EXPECT_TRUE(m_Animation->IsPlaying("run"));
    ASSERT_EQ(1u, m_Animation->GetQueue().size());
    // The run clone started at 0.75 and ends at 4.75, so by 4.8 extra has taken over. Its curve is
    // a constant 5, which makes the check independent of its exact time.
    UpdateAt(4.8);
    EXPECT_TRUE(m_Animation->IsPlaying("extra"));
    EXPECT_NEAR(5.0f, ArmX(), 1e-4);
}

TEST_F(AnimationPlayTest, CullingByRenderersUpdatesOnlyWhileVisible)
{
    MeshRenderer* body = NewMeshObject("body", NewQuadMesh("quad"));
    TransformOf(body->GetGameObjectPtr())->SetParent(m_Root, 0);
    m_Animation->GetStateCount();
    // The value 2 is not kept: the setter turns it into kCullingBasedOnRenderers.
    m_Animation->SetCullingType(2);
    EXPECT_EQ(kCullingBasedOnRenderers, m_Animation->GetCullingType());
    EXPECT_TRUE(m_Animation->GetAnimateOnlyIfVisible());
    ASSERT_EQ(1u, m_Animation->GetCullingRenderers().size());
    // The renderer hasn't been reported visible yet, so the component leaves the list at once.
    EXPECT_FALSE(m_Animation->IsInUpdateList());

    m_Animation->Play("walk", 0);
    m_Time->SetTime(0.5);
    // The list is updated directly at 0.5, and the state's time stays at 0 because the component
    // isn't in it.
    Animation::UpdateAnimationList(0, 0.5);
    EXPECT_EQ(0.0, m_Animation->GetState("walk")->GetTime());
    body->NotifyBecameVisible(); // updated at once with the whole time
    EXPECT_TRUE(m_Animation->IsInUpdateList());
    EXPECT_NEAR(0.5, m_Animation->GetState("walk")->GetTime(), 1e-6);
    EXPECT_NEAR(0.5f, ArmX(), 1e-5);
    body->NotifyBecameInvisible();
    EXPECT_FALSE(m_Animation->IsInUpdateList());

    // Destroying the renderer's object must also remove it from the component's list, or a
    // dangling pointer would remain there. After this, body is invalid.
    DestroyGameObjectHierarchy(*body->GetGameObjectPtr());
    EXPECT_TRUE(m_Animation->GetCullingRenderers().empty());
    m_Animation->SetAnimateOnlyIfVisible(false);
    EXPECT_TRUE(m_Animation->IsInUpdateList());
}

TEST_F(AnimationPlayTest, CulledWithoutAnyRendererOnlySamples)
{
    m_Animation->SetCullingType(kCullingBasedOnRenderers);
    m_Animation->Play("walk", 0);
    // With no renderer in the hierarchy nothing can become visible, so playing doesn't bring the
    // component into the list.
    EXPECT_FALSE(m_Animation->IsInUpdateList());
    m_Animation->GetState("walk")->SetTime(0.3f);
    // Sample writes the pose for the times as they stand and advances nothing: the 0.3 set by hand
    // is what the arm shows.
    m_Animation->Sample();
    EXPECT_NEAR(0.3f, ArmX(), 1e-5);
}

TEST_F(AnimationPlayTest, PlayerLoopHookUpdatesTheListOfItsStep)
{
    EXPECT_EQ(&Animation::PlayerLoopUpdate, Registered<PlayerLoopHooks>().hooks[kHookLegacyAnimationUpdate]);
    m_Animation->Play("walk", 0);
    m_Time->SetTime(0.25);
    Registered<PlayerLoopHooks>().hooks[kHookLegacyAnimationUpdate]();
    EXPECT_NEAR(0.25f, ArmX(), 1e-5);
    // Animating physics: only the fixed step's list.
    m_Animation->SetAnimatePhysics(true);
    // The first argument picks the list and the second is the current time, not a step. List 0 no
    // longer reaches the component, so the arm stays at 0.25 until list 1 brings it to 0.5.
    Animation::UpdateAnimationList(0, 0.5);
    EXPECT_NEAR(0.25f, ArmX(), 1e-5);
    Animation::UpdateAnimationList(1, 0.5);
    EXPECT_NEAR(0.5f, ArmX(), 1e-5);
    // Disabled or inactive components leave the lists.
    m_Animation->ChangeEnabled(false);
    EXPECT_FALSE(m_Animation->IsInUpdateList());
    m_Animation->ChangeEnabled(true);
    EXPECT_TRUE(m_Animation->IsInUpdateList());
    m_Root->GetGameObjectPtr()->SetActive(false);
    EXPECT_FALSE(m_Animation->IsInUpdateList());
    EXPECT_FALSE(m_Animation->IsPlaying()); // deactivation stops
}

TEST_F(AnimationPlayTest, StoredFormRoundTripAndOlderNames)
{
    m_Animation->SetClip(m_Walk);
    m_Animation->SetWrapMode(kWrapModeLoop);
    m_Animation->SetPlayAutomatically(false);
    m_Animation->SetAnimatePhysics(true);
    m_Animation->SetCullingType(kCullingBasedOnRenderers);

    TypeTree layout;
    BuildObjectLayout(*m_Animation, layout, 0);
    EXPECT_EQ(3, layout.m_Version);
    std::vector<std::string> fields;
    for (const TypeTree& child : layout.m_Children)
        fields.push_back(child.m_Name.c_str());
    // The order is checked as well as the names, because the stored bytes are read back in this
    // order.
    EXPECT_EQ(Strings({"m_GameObject", "m_Enabled", "m_Animation", "m_Animations", "m_WrapMode", "m_PlayAutomatically",
                       "m_AnimatePhysics", "m_CullingType"}),
              fields);
    for (const TypeTree& child : layout.m_Children)
    {
        const bool marked = std::strcmp(child.m_Name.c_str(), "m_Animation") == 0 ||
                            std::strcmp(child.m_Name.c_str(), "m_Animations") == 0 ||
                            std::strcmp(child.m_Name.c_str(), "m_PlayAutomatically") == 0;
        EXPECT_EQ(marked, (child.m_MetaFlag & kMetaFlag800) != 0) << child.m_Name.c_str();
    }

    std::string stored = WriteObjectBytes(*m_Animation);
    Animation* copy = Add<Animation>(NewObject("copy"), kClassAnimation);
    ReadObjectBytes(*copy, stored);
    // A clip reference resolves to the same clip object, so reading the component doesn't
    // duplicate its clips.
    EXPECT_EQ(m_Walk, copy->GetClip());
    ASSERT_EQ(2, copy->GetClipCount());
    EXPECT_EQ(m_Run, copy->GetClips()[1].Resolve());
    EXPECT_EQ(kWrapModeLoop, copy->GetWrapMode());
    EXPECT_FALSE(copy->GetPlayAutomatically());
    EXPECT_TRUE(copy->GetAnimatePhysics());
    EXPECT_EQ(kCullingBasedOnRenderers, copy->GetCullingType());

    // The culling type is the last word: the older types 2 and 3 read as 1.
    for (int32_t older : {2, 3, 0})
    {
        // Overwrites the last four bytes, which works only while m_CullingType is the last field
        // and four bytes wide. A field added after it would be patched instead. The 0 case shows
        // that a current value passes through unchanged.
        std::memcpy(&stored[stored.size() - 4], &older, 4);
        ReadObjectBytes(*copy, stored);
        EXPECT_EQ(older == 0 ? 0 : 1, copy->GetCullingType()) << older;
    }

    const std::vector<const char*> physics = EarlierFieldNames("Animation", "m_AnimatePhysics");
    // This field is not in the layout checked above, yet its older name must still be found in the
    // rename table.
    const std::vector<const char*> visible = EarlierFieldNames("Animation", "m_AnimateOnlyIfVisible");
    ASSERT_EQ(1u, physics.size());
    ASSERT_EQ(1u, visible.size());
    EXPECT_STREQ("m_PlayFixedFrameRate", physics[0]);
    EXPECT_STREQ("m_AnimateIfVisible", visible[0]);
}

TEST_F(AnimationPlayTest, NetworkProviderWritesAndReadsStates)
{
    IAnimationStateNetworkProvider* provider = IAnimationStateNetworkProviderInstance();
    ASSERT_NE(nullptr, provider);
    EXPECT_EQ(2, provider->GetCount(*m_Animation));
    // A fade length of 0 gives run its weight of 0.5 at once and doesn't start walk, so the two
    // records differ.
    m_Animation->Blend("run", 0.5f, 0.0f);
    UpdateAt(0.25);
    // The array must hold as many records as GetCount reported, here two. They stand in state
    // order: walk at 0, run at 1.
    AnimationStateNetworkRecord records[2];
    provider->Write(*m_Animation, records, 2);
    EXPECT_EQ(0, records[0].enabled);
    EXPECT_EQ(1, records[1].enabled);
    EXPECT_FLOAT_EQ(0.5f, records[1].weight);
    EXPECT_FLOAT_EQ(0.25f, records[1].time);

    Animation* other = Add<Animation>(NewObject("other"), kClassAnimation);
    Animation::ClipReferences clips{PPtr<AnimationClip>(m_Walk), PPtr<AnimationClip>(m_Run)};
    // The receiver gets the same clips in the same order, so each record meets the state it was
    // written from.
    other->SetClips(clips);
    provider->Read(*other, records, 2);
    EXPECT_FALSE(other->GetState("walk")->GetEnabled());
    EXPECT_TRUE(other->GetState("run")->GetEnabled());
    EXPECT_FLOAT_EQ(0.5f, other->GetState("run")->GetWeight());
    EXPECT_FLOAT_EQ(0.25f, (float)other->GetState("run")->GetTime());
    // The weight arrives as a finished value: reading it must not leave a fade running that would
    // go on changing it.
    EXPECT_FALSE(other->GetState("run")->IsFading());
}
