// Object user lists: links and mutual entries stay consistent through
// removal and clearing, and a broadcast survives receivers that remove entries.
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/object/ObjectUserList.h"
#include "runtime/scene/tests/ObjectTestClasses.h"

#include <functional>
#include <map>

namespace
{
// Shared state of the message tests. The handler is a plain function with no user data, so it
// reports and finds its actions through these two globals, which SetUp clears.
std::vector<std::string> gReceived;
std::map<std::string, std::function<void()>> gOnReceive;

void Receive(Object* receiver, int, MessageData&)
{
    // The cast holds because the handler is registered for TestReceiver, which derives from
    // TestBase.
    std::string name = static_cast<TestBase*>(receiver)->m_Name;
    // Recorded before the action runs, so a receiver that releases itself still appears in the
    // list.
    gReceived.push_back(name);
    if (auto action = gOnReceive.find(name); action != gOnReceive.end())
        action->second();
}

class ObjectUserListTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        RegisterTestClasses();
        // Keeps whatever the table construction prints out of the test output; the captured text
        // is dropped.
        testing::internal::CaptureStdout();
        CreateMessageHandlerTable();
        RegisterMessageHandler(kClassTestReceiver, kLayersChanged, Receive, 0);
        // Handlers are registered between creating the table and building it, and messages are
        // sent only after this call.
        BuildMessageHandlerTable();
        testing::internal::GetCapturedStdout();
        gReceived.clear();
        gOnReceive.clear();
    }

    TestBase* Make(const char* name)
    {
        TestBase* object = NewTestObject<TestBase>(kClassTestReceiver);
        object->m_Name = name;
        return object;
    }

    // Every entry's back reference names the entry that points at it.
    static void ExpectConsistent(const ObjectUserList& list)
    {
        for (int i = 0; i < list.Count(); ++i)
        {
            const ObjectUserList::Entry& entry = list.EntryAt(i);
            // A back index of -1 marks a target that is an ObjectUserLink. Any other value means
            // the target is another list and gives the slot there that points back.
            if (entry.backIndex == -1)
            {
                const ObjectUserLink* link = static_cast<const ObjectUserLink*>(entry.target);
                EXPECT_EQ(link->GetList(), &list);
                EXPECT_EQ(link->GetIndex(), i);
            }
            else
            {
                const ObjectUserList* other = static_cast<const ObjectUserList*>(entry.target);
                // Has to pass before the slot is read, hence the assertion that ends the check on
                // failure.
                ASSERT_LT(entry.backIndex, other->Count());
                EXPECT_EQ(other->EntryAt(entry.backIndex).target, &list);
                EXPECT_EQ(other->EntryAt(entry.backIndex).backIndex, i);
            }
        }
    }
};

TEST_F(ObjectUserListTest, RemovalAndClearingKeepBothSidesConsistent)
{
    ObjectUserList asset(Make("asset"));
    ObjectUserList other(Make("other"));
    ObjectUserLink a(Make("a")), b(Make("b")), c(Make("c"));
    // The five calls give asset the entries a, other, b, c and other again. The two mutual links
    // are separate pairs, so other holds two entries for asset.
    ObjectUserLink::Bind(asset, a);
    ObjectUserList::LinkMutually(asset, other);
    ObjectUserLink::Bind(asset, b);
    ObjectUserLink::Bind(asset, c);
    ObjectUserList::LinkMutually(other, asset);
    ExpectConsistent(asset);
    ExpectConsistent(other);

    ObjectUserLink::Release(a); // the last entry (c) moves into slot 0
    EXPECT_EQ(a.GetList(), nullptr);
    EXPECT_EQ(a.GetIndex(), -1);
    EXPECT_EQ(asset.Count(), 4);
    ExpectConsistent(asset);
    ExpectConsistent(other);

    // Moves b across: asset drops from 4 entries to 3, and other grows from 2 to 3.
    ObjectUserLink::Bind(other, b); // leaves the asset's list first
    EXPECT_EQ(asset.Count(), 3);
    ExpectConsistent(asset);
    ExpectConsistent(other);

    // Also takes asset's two entries out of the other list, which falls from 3 to 1.
    ObjectUserList::Clear(asset);
    EXPECT_EQ(asset.Count(), 0);
    EXPECT_EQ(c.GetList(), nullptr);
    EXPECT_EQ(other.Count(), 1) << "only b's link is left in the other list";
    ExpectConsistent(other);
}

TEST_F(ObjectUserListTest, BroadcastGoesLastFirstAndSkipsEntriesRemovedByReceivers)
{
    ObjectUserList asset(Make("asset"));
    ObjectUserList mirror(Make("mirror"));
    ObjectUserLink a(Make("a")), b(Make("b")), c(Make("c")), d(Make("d"));
    // Linked first, so mirror comes first in the list and is reached last.
    ObjectUserList::LinkMutually(asset, mirror);
    for (ObjectUserLink* link : {&a, &b, &c, &d})
        ObjectUserLink::Bind(asset, *link);

    // The cases run in order on the same list, and each inherits what the one before removed: d is
    // gone from the third case on, and b from the fourth. When b releases itself, c may move into
    // its slot, but the walk goes downwards and does not deliver to c twice.
    struct Case
    {
        const char* name;
        std::function<void()> setUp;
        std::vector<std::string> received;
    } cases[] = {
        {"plain", [] {}, {"d", "c", "b", "a", "mirror"}},
        {"c releases d, already reached", [&] { gOnReceive["c"] = [&] { ObjectUserLink::Release(d); }; }, {"d", "c", "b", "a", "mirror"}},
        {"b releases itself", [&] { gOnReceive["b"] = [&] { ObjectUserLink::Release(b); }; }, {"c", "b", "a", "mirror"}},
        {"c clears the list", [&] { gOnReceive["c"] = [&] { ObjectUserList::Clear(asset); }; }, {"c"}},
    };
    MessageData data;
    for (const Case& c : cases)
    {
        gReceived.clear();
        gOnReceive.clear();
        c.setUp();
        ObjectUserList::SendMessageToAll(asset, kLayersChanged, data);
        EXPECT_EQ(gReceived, c.received) << c.name;
        ExpectConsistent(asset);
    }
}
} // namespace
