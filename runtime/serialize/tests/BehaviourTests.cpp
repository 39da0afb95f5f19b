/*
 * Exercises when a behaviour joins and leaves the frame's update list, and the order in which a
 * frame walks that list. NewBehaviour attaches a TestBehaviour to a fresh scene object and
 * RunFrame performs one walk; the scene log carries what ran back to the tests, while joins and
 * leaves are counted on the behaviour itself. Tests that change the list during a walk run two
 * frames, because a change may show only in the second.
 */
#include "runtime/serialize/tests/SceneTestFixture.h"

namespace
{
class Behaviours : public SceneTest
{
public:
    TestBehaviour* NewBehaviour(const char* name, int queue = 0, bool enabled = true, bool active = true)
    {
        Qorta::GameObject* object = NewObject(name, active);
        TestBehaviour* behaviour = static_cast<TestBehaviour*>(Object::CreateByClassID(kClassTestBehaviour, 0, kMemBaseObject, 0));
        behaviour->queue = queue;
        // Queue and enabled flag are set before the component is attached: attaching to an active
        // object is what makes an enabled behaviour join, and it joins with the values it has
        // then.
        behaviour->SetEnabledStored(enabled);
        object->AddComponentInternal(behaviour);
        return behaviour;
    }
protected:
    static std::vector<std::string> RunFrame()
    {
        // Emptied first, so the result holds this walk's entries and nothing from set-up or an
        // earlier frame.
        SceneLog().clear();
        BehaviourManagerInstance().RunAll();
        return SceneLog();
    }
};
} // namespace

TEST_F(Behaviours, MembershipFollowsTheEnabledFlagAndTheObjectsActivity)
{
    TestBehaviour* behaviour = NewBehaviour("b", 0, false, false);
    EXPECT_EQ(behaviour->joins, 0);

    behaviour->ChangeEnabled(true);
    EXPECT_TRUE(behaviour->GetEnabled());
    EXPECT_EQ(behaviour->joins, 0) << "enabled on an inactive object";

    behaviour->GetGameObjectPtr()->Activate();
    EXPECT_EQ(behaviour->joins, 1);
    behaviour->ChangeEnabled(true);
    EXPECT_EQ(behaviour->joins, 1) << "enabling an enabled behaviour does nothing";

    behaviour->GetGameObjectPtr()->Deactivate(0);
    EXPECT_EQ(behaviour->leaves, 1);
    // The second activation joins again, and disabling then leaves while the object is still
    // active, which brings both counts to 2.
    behaviour->GetGameObjectPtr()->Activate();
    behaviour->ChangeEnabled(false);
    EXPECT_EQ(behaviour->joins, 2);
    EXPECT_EQ(behaviour->leaves, 2);
    EXPECT_TRUE(RunFrame().empty());
}

TEST_F(Behaviours, QueuesRunInExecutionOrderAndWithinAQueueInJoiningOrder)
{
    NewBehaviour("late", 5);
    NewBehaviour("first", 0);
    NewBehaviour("early", -1);
    NewBehaviour("second", 0);
    // Queue -1 comes before 0 and 0 before 5, although "late" was created first; the two in queue
    // 0 keep their creation order.
    EXPECT_EQ(RunFrame(), (std::vector<std::string>{"early update", "first update", "second update", "late update"}));
}

TEST_F(Behaviours, ChangesDuringTheWalk)
{
    struct Case
    {
        const char* name;
        std::function<void(TestBehaviour& self, TestBehaviour& other, Behaviours& test)> onFirstUpdate;
        std::vector<std::string> firstFrame;
        std::vector<std::string> secondFrame;
    } cases[] = {
        {"a behaviour disabled by an earlier one is not called",
         [](TestBehaviour&, TestBehaviour& other, Behaviours&) { other.ChangeEnabled(false); },
         {"a update"}, {"a update"}},
        {"one that leaves and joins again waits for the next walk",
         [](TestBehaviour&, TestBehaviour& other, Behaviours&) { other.ChangeEnabled(false); other.ChangeEnabled(true); },
         {"a update"}, {"a update", "b update"}},
        {"one that joins during the walk runs next frame",
         [](TestBehaviour&, TestBehaviour&, Behaviours& test) { test.NewBehaviour("new", 0); },
         {"a update", "b update"}, {"a update", "b update", "new update"}},
        {"a new queue joins the map and runs next frame",
         [](TestBehaviour&, TestBehaviour&, Behaviours& test) { test.NewBehaviour("queued", 3); },
         {"a update", "b update"}, {"a update", "b update", "queued update"}},
        {"a behaviour may destroy its own object",
         [](TestBehaviour& self, TestBehaviour&, Behaviours&) { DestroyObjectWithChecks(self.GetGameObjectPtr(), 0); },
         {"a update", "b update"}, {"b update"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The fixture is already set up when the test body starts, so each case tears down first
        // and then begins with an empty scene.
        TearDown();
        SetUp();
        TestBehaviour* a = NewBehaviour("a");
        TestBehaviour* b = NewBehaviour("b");
        bool first = true;
        // The flag is captured by reference and shared by both frames, so the change happens once;
        // b is copied into the closure.
        a->onUpdate = [&, b](TestBehaviour& self) {
            if (!first)
                return;
            // Cleared before the call, since the closure may no longer exist when the call
            // returns.
            first = false;
            // The call may destroy this closure with its behaviour: only locals after it.
            auto call = c.onFirstUpdate;
            TestBehaviour* other = b;
            Behaviours* test = this;
            call(self, *other, *test);
        };
        EXPECT_EQ(RunFrame(), c.firstFrame);
        EXPECT_EQ(RunFrame(), c.secondFrame);
    }
}

TEST_F(Behaviours, TheOtherManagersCallTheirOwnSlot)
{
    NewBehaviour("a");
    SceneLog().clear();
    FixedBehaviourManagerInstance().RunAll();
    LateBehaviourManagerInstance().RunAll();
    UpdateManagerInstance().RunAll();
    EXPECT_TRUE(SceneLog().empty()) << "the test behaviour joins only the frame list";
}
