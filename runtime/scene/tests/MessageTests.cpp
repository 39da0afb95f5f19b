/*
 * Exercises message delivery from handler registration to the call. The fixture creates the
 * message table, a test registers handlers per class and builds the handler table, and messages
 * then go to one object or to a holder's component list. Handlers write the receiver's name and a
 * short text to the shared test log, so comparing the log checks who was called, in which order,
 * and who was passed over. Registration has to come before the build, and nothing is delivered
 * until the build has run.
 */
#include "runtime/scene/tests/ObjectTestClasses.h"

namespace
{
// The cast is unchecked, so any object that reaches a logging handler must derive from TestBase.
void Note(Object* receiver, const char* what)
{
    TestLog().calls.push_back(static_cast<TestBase*>(receiver)->m_Name + " " + what);
}
void OwnTransformHandler(Object* r, int, MessageData& d) { Note(r, ("transform " + std::to_string(d.GetInt())).c_str()); }
void BaseLayersHandler(Object* r, int, MessageData&) { Note(r, "base layers"); }
void DerivedLayersHandler(Object* r, int, MessageData&) { Note(r, "derived layers"); }
// Looks the name up from the index it was called with, so one function can serve many messages and
// the log still shows which one arrived.
void ScriptHandler(Object* r, int index, MessageData&) { Note(r, MessageHandlerTableInstance()->MessageName(index)); }
bool ScriptQuery(Object*, int, MessageData&) { return true; }

// A handler receives only the object, the index and the data, not the list being walked. The
// removal test stores its holder here before it sends.
TestHolder* gHolder = nullptr;
// Changes the live table in the middle of a walk. Only the entry of kClassTestReceiver is switched
// off, for the message now being delivered.
void SilenceReceivers(Object* r, int index, MessageData&)
{
    Note(r, "silences receivers");
    MessageHandlerTableInstance()->SetCanReceive(kClassTestReceiver, index, false);
}
void RemoveOwnComponent(Object* r, int, MessageData&)
{
    Note(r, "removes itself");
    gHolder->Remove(r);
}

class Messages : public ObjectModelTest
{
protected:
    // The base setup runs first, then the classes are registered, then the message table is
    // created. Output is captured around that last call so that a test can check it for conflict
    // reports. Each capture must be ended before a test starts its own.
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        RegisterTestClasses();
        testing::internal::CaptureStdout();
        CreateMessageHandlerTable();
        m_IndexOutput = testing::internal::GetCapturedStdout();
    }

    // The class ID selects the class to create while the pointer stays a TestBase, so a caller
    // that needs the holder's members casts the result to TestHolder.
    TestBase* Make(ClassID classID, const char* name)
    {
        TestBase* object = NewTestObject<TestBase>(classID);
        object->m_Name = name;
        return object;
    }

    std::string m_IndexOutput;
};
} // namespace

TEST_F(Messages, IndicesFollowTheByteOrderOfTheNames)
{
    MessageHandlerTable& table = *MessageHandlerTableInstance();
    EXPECT_EQ(m_IndexOutput, "") << "the built-in messages do not conflict";
    EXPECT_EQ(table.MessageCount(), 60);
    // With 60 indexed messages the valid indices are 0 to 59. The last entry has no index: both
    // its own field and the lookup by name give -1.
    struct Case { const MessageIdentifier* message; int index; } cases[] = {
        {&kForceRecreateCollider, 0}, {&kAnimatorIK, 1}, {&kAnimatorMove, 2}, {&kAnimatorMoveBuiltin, 3},
        {&kShiftLightmapIndex, 59}, {&kDestroyedComponentNotification, -1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.message->messageIndex, c.index) << c.message->name;
        EXPECT_EQ(table.MessageIndexForName(c.message->name), c.index) << c.message->name;
    }
    EXPECT_STREQ(table.MessageName(0), "ForceRecreateCollider");
    EXPECT_EQ(table.MessageParameterType(kTransformChanged.messageIndex), kMessageParameterInt);
    EXPECT_STREQ(table.MessageAt(kServerInitialized.messageIndex).scriptParameterClass, "NetworkPlayer");
}

TEST_F(Messages, ConflictingDefinitionsAreReportedAndTheFirstCounts)
{
    // Constructing these identifiers is enough for the next table creation to find them, so they
    // must exist before that call. Each reuses a built-in name with a different parameter type or
    // option.
    MessageIdentifier otherParameter("OnTransformChanged", 0, kMessageParameterBool);
    MessageIdentifier otherOptions("OnLayersChanged", 1, kMessageParameterNone);
    testing::internal::CaptureStdout();
    CreateMessageHandlerTable();
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("There are conflicting definitions of the message: OnTransformChanged. The parameter of one "
                          "message has to be the same across all definitions of that message."), std::string::npos) << output;
    EXPECT_NE(output.find("There are conflicting options of the message: OnLayersChanged"), std::string::npos) << output;
    // Definitions with the same name share one index, so the count stays at 60 and the parameter
    // type remains the built-in one.
    EXPECT_EQ(MessageHandlerTableInstance()->MessageCount(), 60);
    EXPECT_EQ(otherParameter.messageIndex, kTransformChanged.messageIndex);
    EXPECT_EQ(MessageHandlerTableInstance()->MessageParameterType(kTransformChanged.messageIndex), kMessageParameterInt);
}

TEST_F(Messages, HandlersAreInheritedAndOwnHandlersWin)
{
    RegisterMessageHandler(kClassTestReceiver, kTransformChanged, OwnTransformHandler, kMessageParameterInt);
    RegisterMessageHandler(kClassTestReceiver, kLayersChanged, BaseLayersHandler, 0);
    // The derived class now has its own handler for this message but none for kTransformChanged,
    // which it takes from the base class.
    RegisterMessageHandler(kClassTestDerived, kLayersChanged, DerivedLayersHandler, 0);
    BuildMessageHandlerTable();

    Object* base = Make(kClassTestReceiver, "base");
    Object* derived = Make(kClassTestDerived, "derived");
    Object* holder = Make(kClassTestHolder, "holder");
    MessageData data;
    data.SetInt(7);
    // Six sends give four log entries: the holder's class has no handler for either message, so
    // its two sends do nothing.
    for (Object* receiver : {base, derived, holder})
    {
        SendMessageToObject(receiver, kTransformChanged, data);
        SendMessageToObject(receiver, kLayersChanged, data);
    }
    EXPECT_EQ(TestLog().calls, (std::vector<std::string>{"base transform 7", "base base layers", "derived transform 7",
                                                          "derived derived layers"}));
}

TEST_F(Messages, HandlerForAnotherPayloadTypeIsReportedAndNeverCalled)
{
    // The message is defined with an int payload, while this handler is registered for a bool. The
    // build reports the mismatch and leaves the class unable to receive the message.
    RegisterMessageHandler(kClassTestReceiver, kTransformChanged, OwnTransformHandler, kMessageParameterBool);
    testing::internal::CaptureStdout();
    BuildMessageHandlerTable();
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("The message: OnTransformChanged in the class with classID: 173 uses a parameter type that is "
                          "different from the message's parameter type: 100001 != 100000."), std::string::npos) << output;
    EXPECT_NE(output.find("classID: 174"), std::string::npos) << "the inheriting class is refused too";
    MessageData data;
    SendMessageToObject(Make(kClassTestReceiver, "r"), kTransformChanged, data);
    EXPECT_TRUE(TestLog().calls.empty());
    EXPECT_FALSE(MessageHandlerTableInstance()->CanReceive(kClassTestReceiver, kTransformChanged.messageIndex));
}

TEST_F(Messages, GenericHandlerReceivesOnlyScriptMessages)
{
    // Registered on the base class only; the object below is of the derived class, so the test
    // also shows that a generic handler is inherited.
    RegisterAllMessagesHandler(kClassTestReceiver, ScriptHandler, ScriptQuery);
    BuildMessageHandlerTable();
    Object* script = Make(kClassTestDerived, "script");
    MessageData data;
    SendMessageToObject(script, kOnCollisionEnter, data);
    SendMessageToObject(script, kTransformChanged, data);
    EXPECT_EQ(TestLog().calls, (std::vector<std::string>{"script OnCollisionEnter"}));

    TestHolder holder(kMemBaseObject, 0);
    holder.m_Components.push_back({kClassTestDerived, TaggedReference(script)});
    EXPECT_TRUE(WillComponentListHandleMessage(holder, kOnCollisionEnter));
    // ScriptQuery answers true to everything, yet the result is false: the query cannot make a
    // class receive a message that is not a script message.
    EXPECT_FALSE(WillComponentListHandleMessage(holder, kTransformChanged));
}

TEST_F(Messages, HandlerRemovingItsOwnComponentDoesNotStopTheWalk)
{
    RegisterMessageHandler(kClassTestReceiver, kLayersChanged, BaseLayersHandler, 0);
    RegisterMessageHandler(kClassTestDerived, kLayersChanged, RemoveOwnComponent, 0);
    BuildMessageHandlerTable();

    TestHolder* holder = static_cast<TestHolder*>(Make(kClassTestHolder, "holder"));
    gHolder = holder;
    Object* stored = Make(kClassTestReceiver, "stored");
    Object* skippedClass = Make(kClassTestHolder, "not a receiver");
    // Removal closes the gap while the walk keeps counting. "remover" runs at index 1 and leaves,
    // the third component slides into index 1, and the walk continues at index 2, so that
    // component is not called. The last two are then met at indices 2 and 3, and the walk ends at
    // the new size of 4.
    holder->m_Components = {
        {kClassTestReceiver, TaggedReference(Make(kClassTestReceiver, "a"))},
        {kClassTestDerived, TaggedReference(Make(kClassTestDerived, "remover"))},
        {kClassTestReceiver, TaggedReference(Make(kClassTestReceiver, "moved into the freed index"))},
        {kClassTestHolder, TaggedReference::FromInstanceID(skippedClass->GetInstanceID())},
        {kClassTestReceiver, TaggedReference::FromInstanceID(stored->GetInstanceID())},
    };
    MessageData data;
    SendMessageToComponentList(*holder, kLayersChanged, data);
    EXPECT_EQ(TestLog().calls, (std::vector<std::string>{"a base layers", "remover removes itself", "stored base layers"}));
    ASSERT_EQ(holder->size(), 4u);
    EXPECT_TRUE(holder->m_Components[2].component.IsInstanceID()) << "a class without the message is not resolved";
    EXPECT_FALSE(holder->m_Components[3].component.IsInstanceID()) << "a receiver's reference is resolved in place";
}

TEST_F(Messages, ASwitchMadeByAHandlerCountsForTheRestOfTheWalk)
{
    RegisterMessageHandler(kClassTestReceiver, kLayersChanged, BaseLayersHandler, 0);
    RegisterMessageHandler(kClassTestDerived, kLayersChanged, SilenceReceivers, 0);
    BuildMessageHandlerTable();

    TestHolder holder(kMemBaseObject, 0);
    // "before" is called while its class can still receive. "switch" then turns that class off,
    // and "after", of the same class, is skipped because the table is consulted again for each
    // component.
    holder.m_Components = {
        {kClassTestReceiver, TaggedReference(Make(kClassTestReceiver, "before"))},
        {kClassTestDerived, TaggedReference(Make(kClassTestDerived, "switch"))},
        {kClassTestReceiver, TaggedReference(Make(kClassTestReceiver, "after"))},
    };
    MessageData data;
    SendMessageToComponentList(holder, kLayersChanged, data);
    EXPECT_EQ(TestLog().calls, (std::vector<std::string>{"before base layers", "switch silences receivers"}));
}

TEST_F(Messages, NothingIsDeliveredBeforeTheBuildOrForUnindexedMessages)
{
    RegisterMessageHandler(kClassTestReceiver, kLayersChanged, BaseLayersHandler, 0);
    // This message has index -1, so registering a handler for it must be harmless and must not
    // lead to a call even after the build.
    RegisterMessageHandler(kClassTestReceiver, kDestroyedComponentNotification, BaseLayersHandler, 0);
    Object* receiver = Make(kClassTestReceiver, "r");
    MessageData data;
    // Sent before the build, so the handler registered above is not reached. The log is checked
    // once at the end and covers both sends.
    SendMessageToObject(receiver, kLayersChanged, data);
    BuildMessageHandlerTable();
    SendMessageToObject(receiver, kDestroyedComponentNotification, data);
    EXPECT_TRUE(TestLog().calls.empty());
}

TEST(MessageData, FloatTravelsThroughThePayloadWord)
{
    MessageData data;
    // A negative value with a fraction would not survive conversion to an integer (-2.5 would
    // become -2), so equality shows that the float's bits are kept.
    data.SetFloat(-2.5f);
    EXPECT_EQ(data.type, kMessageParameterFloat);
    EXPECT_EQ(data.GetFloat(), -2.5f);
}
