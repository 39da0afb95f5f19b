/*
 * Checks how queued messages find their receivers, all on one thread. Posting only stores a
 * message; nothing is called until Deliver() runs a pass, which looks up the object by name or
 * path and offers the method to its components. Each test then compares two records: Calls(), for
 * what the receivers saw and in which order, and the console text, for the messages that found no
 * object or no receiver. An exact match on both also shows that nothing extra happened.
 */
#include "runtime/ios/tests/ScriptDeliveryTestSupport.h"
#include "runtime/scripting/ScriptMessageQueue.h"
#include "runtime/scripting/ScriptingRegistrations.h"

#include <gtest/gtest.h>

namespace
{
class ScriptMessageQueueTest : public ScriptReceiverTest
{
protected:
    void SetUp() override
    {
        ScriptReceiverTest::SetUp();
        ScriptMessageQueueInstance().DeliverAll(); // nothing left over from earlier tests
    }

    // One delivery pass: what the receivers saw and what the console printed.
    std::string Deliver()
    {
        // Lives for one pass: its constructor clears the text, so the result holds only the lines
        // of this pass.
        ConsoleLineRecorder console;
        ScriptMessageQueueInstance().DeliverAll();
        return console.Text();
    }
};

struct DeliveryCase
{
    const char* name;
    // Object, method and argument, each with a length; -1 means up to the terminating zero.
    std::vector<ScriptMessage> posted;
    std::vector<std::string> calls;
    std::string console;
};

TEST_F(ScriptMessageQueueTest, DeliversByObjectNameAndReportsWhatIsMissing)
{
    Qorta::GameObject* player = NewObject("Player");
    Receive(player, {"OnAd", "OnShared"});
    Receive(player, {"OnShared"});
    Transform* child = NewChild(TransformOf(NewObject("Root")), "Child");
    Receive(&child->GetGameObject(), {"OnPath"});
    // Created inactive but given a matching receiver, so the "not found" line shows that the
    // lookup skips inactive objects, not that a script was lacking.
    Qorta::GameObject* hidden = NewObject("Hidden", false);
    Receive(hidden, {"OnAd"});

    // In the length case the argument is cut to three bytes, dropping the "!", and the zero inside
    // it survives. The expected string needs its explicit 16: twelve characters up to the bracket,
    // three of argument and the closing bracket. Without it the literal would end at the zero.
    const DeliveryCase cases[] = {
        {"empty queue", {}, {}, ""},
        {"one receiver", {{{"Player", -1}, {"OnAd", -1}, {"shown", -1}}}, {"Player.OnAd(shown)"}, ""},
        {"two scripts, component order", {{{"Player", -1}, {"OnShared", -1}, {"x", -1}}},
         {"Player.OnShared(x)", "Player.OnShared(x)"}, ""},
        {"path through the hierarchy", {{{"Root/Child", -1}, {"OnPath", -1}, {"", -1}}}, {"Child.OnPath()"}, ""},
        {"unknown object", {{{"Nobody", -1}, {"OnAd", -1}, {"x", -1}}}, {}, "SendMessage: object Nobody not found!\n"},
        {"inactive object", {{{"Hidden", -1}, {"OnAd", -1}, {"x", -1}}}, {}, "SendMessage: object Hidden not found!\n"},
        {"no receiver",
         {{{"Player", -1}, {"OnNothing", -1}, {"x", -1}}},
         {},
         "SendMessage: object Player does not have receiver for function OnNothing!\n"},
        {"argument keeps its length", {{{"Player", -1}, {"OnAd", -1}, {"a\0b!", 3}}},
         {std::string("Player.OnAd(a\0b)", 16)}, ""},
        {"arrival order, a miss does not stop the pass",
         {{{"Nobody", -1}, {"OnAd", -1}, {"1", -1}}, {{"Player", -1}, {"OnAd", -1}, {"2", -1}}},
         {"Player.OnAd(2)"},
         "SendMessage: object Nobody not found!\n"},
    };
    for (const DeliveryCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Calls().clear();
        // The case's messages go in as one batch; the first case posts a count of 0, which must
        // leave the queue empty.
        ScriptMessageQueueInstance().Post((int)c.posted.size(), c.posted.data());
        EXPECT_EQ(Deliver(), c.console);
        EXPECT_EQ(Calls(), c.calls);
        Calls().clear();
        EXPECT_EQ(Deliver(), "") << "the pass must empty the queue";
        EXPECT_TRUE(Calls().empty());
    }
}

// Null is tried in each position. As an argument it is delivered as empty text; as an object name
// or method it matches nothing, which leaves one call and two console lines.
TEST_F(ScriptMessageQueueTest, PostScriptMessageTakesNullAsEmpty)
{
    Receive(NewObject("Player"), {"OnAd"});
    PostScriptMessage("Player", "OnAd", nullptr);
    PostScriptMessage(nullptr, "OnAd", "x");
    PostScriptMessage("Player", nullptr, "x");
    EXPECT_EQ(Deliver(), "SendMessage: object  not found!\n"
                         "SendMessage: object Player does not have receiver for function !\n");
    EXPECT_EQ(Calls(), std::vector<std::string>{"Player.OnAd()"});
}

// The first receiver destroys its own game object: the second script is not
// called, nothing is printed for the message, and the pass goes on.
TEST_F(ScriptMessageQueueTest, ReceiverThatDestroysItsObjectStopsTheWalk)
{
    Qorta::GameObject* doomed = NewObject("Doomed");
    // The call is recorded before this callback runs, so "Doomed.OnAd(1)" appears even though its
    // object is gone afterwards.
    Receive(doomed, {"OnAd"}, [doomed] { DestroyGameObjectHierarchy(*doomed); });
    Receive(doomed, {"OnAd"});
    Receive(NewObject("Next"), {"OnAd"});
    PostScriptMessage("Doomed", "OnAd", "1");
    PostScriptMessage("Next", "OnAd", "2");
    EXPECT_EQ(Deliver(), "");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Doomed.OnAd(1)", "Next.OnAd(2)"}));
    EXPECT_EQ(FindSceneTransformByPath("Doomed"), nullptr);
}

// Destroying another object (or a later component) does not stop the walk.
TEST_F(ScriptMessageQueueTest, DestroyingSomethingElseKeepsWalking)
{
    Qorta::GameObject* other = NewObject("Other");
    Qorta::GameObject* player = NewObject("Player");
    Receive(player, {"OnAd"}, [other] { DestroyGameObjectHierarchy(*other); });
    Receive(player, {"OnAd"});
    PostScriptMessage("Player", "OnAd", "x");
    EXPECT_EQ(Deliver(), "");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Player.OnAd(x)", "Player.OnAd(x)"}));
}

// A receiver's own post (main thread, inside the pass) is delivered in the
// same pass, after what was queued before it.
TEST_F(ScriptMessageQueueTest, ReceiverPostIsDeliveredInTheSamePass)
{
    // When OnFirst posts OnSecond, OnThird is already waiting, so the order is OnFirst, OnThird,
    // OnSecond, and a single Deliver() must show all three.
    Qorta::GameObject* player = NewObject("Player");
    Receive(player, {"OnFirst"}, [] { PostScriptMessage("Player", "OnSecond", "from a receiver"); });
    Receive(player, {"OnSecond", "OnThird"});
    PostScriptMessage("Player", "OnFirst", "a");
    PostScriptMessage("Player", "OnThird", "b");
    EXPECT_EQ(Deliver(), "");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Player.OnFirst(a)", "Player.OnThird(b)",
                                                  "Player.OnSecond(from a receiver)"}));
}

TEST_F(ScriptMessageQueueTest, WithoutScriptBehavioursNothingReceives)
{
    Receive(NewObject("Player"), {"OnAd"});
    // Emptied after the receiver was added: the object and its component exist, but without the
    // slot nothing can call them, so the message is reported as having no receiver.
    Registered<MonoBehaviourSlots>() = {};
    PostScriptMessage("Player", "OnAd", "x");
    EXPECT_EQ(Deliver(), "SendMessage: object Player does not have receiver for function OnAd!\n");
    EXPECT_TRUE(Calls().empty());
}
} // namespace
