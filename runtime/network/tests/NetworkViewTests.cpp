// The network view component: its lists, group, scope and identifier, the
// lookup by identifier, the repair of scene identifiers and its stored form.
#include "runtime/network/tests/NetworkViewFixture.h"
#include "runtime/scene/transfer/LayoutTransfer.h"
#include "runtime/transfer/TypeTree.h"

#include <cstdio>
#include <string>

TEST_F(NetworkViewTest, GroupsOutsideZeroToThirtyOneAreRefused)
{
    NetworkView* view = NewView();
    // The rows depend on their order, as a refused group leaves the previous one in place: 32 and
    // -1 keep the 31 set first, and 1000 keeps the 0 set just before it.
    struct Case
    {
        int group;
        int kept;
        bool error;
    } cases[] = {{31, 31, false}, {32, 31, true}, {-1, 31, true}, {0, 0, false}, {1000, 0, true}};
    for (const Case& c : cases)
    {
        // Emptied for each row, so that a row expecting no error is not failed by the message of
        // the row before.
        nettest::RecordedLog().clear();
        view->SetGroup(c.group);
        EXPECT_EQ(view->GetGroup(), c.kept) << c.group;
        EXPECT_EQ(nettest::Logged("Groups must be between 0 and 31."), c.error) << c.group;
    }
}

TEST_F(NetworkViewTest, EnabledViewsJoinTheListOfTheirModeUntilTheNextEnable)
{
    NetworkView* synced = NewView("synced");
    // A next link to the list's end means the view is the last entry.
    EXPECT_EQ(synced->m_SyncListNode.next, m_Manager->GetSyncViews().End());
    EXPECT_TRUE(synced->m_AllViewsNode.IsLinked());
    Qorta::GameObject* object = NewGameObjectWithComponents("off", "Transform", nullptr);
    NetworkView* off = static_cast<NetworkView*>(AddComponentByClassID(*object, kClassNetworkView, nullptr, nullptr));
    // The list is chosen when a view is enabled, so the mode is changed while it is disabled and
    // takes effect at the enable below.
    off->ChangeEnabled(false);
    off->SetStateSynchronization(kStateSyncOff);
    off->ChangeEnabled(true);
    EXPECT_EQ(m_Manager->GetNonSyncViews().First(), &off->m_SyncListNode);
    // Switching an enabled view's mode waits for its next enable.
    off->SetStateSynchronization(kStateSyncUnreliable);
    // The view still sits in the list for its old mode, so code walking these lists cannot assume
    // that a view's current mode matches the list it is in.
    EXPECT_EQ(m_Manager->GetNonSyncViews().First(), &off->m_SyncListNode);
    off->ChangeEnabled(false);
    EXPECT_FALSE(off->m_SyncListNode.IsLinked());
    EXPECT_TRUE(off->m_AllViewsNode.IsLinked()) << "a disabled view stays in the all-views list";
    off->ChangeEnabled(true);
    // The entry after the first: the view joined behind the one already there, so enabling appends
    // to the list.
    EXPECT_EQ(m_Manager->GetSyncViews().Begin()->next, &off->m_SyncListNode);
    // The observed component defaults to the transform.
    EXPECT_EQ(synced->GetObserved(), synced->GetGameObject().FindComponentDerivedFrom(kClassTransform));
}

TEST_F(NetworkViewTest, LookupFindsEnabledViewsByAllThreeWords)
{
    NetworkView* a = NewView("a");
    NetworkView* b = NewView("b");
    // Both views use number 3 and differ only in kind, so a lookup by number alone would mix them
    // up.
    a->SetViewID(NetworkViewID::MakeSceneID(3));
    b->SetViewID(NetworkViewID::MakeAllocatedID(3));
    EXPECT_EQ(NetworkView::Find(NetworkViewID::MakeSceneID(3)), a);
    EXPECT_EQ(NetworkView::Find(NetworkViewID::MakeAllocatedID(3)), b);
    NetworkViewID prefixed = NetworkViewID::MakeSceneID(3);
    // Only this copy gets the prefix; view a keeps prefix 0, so the lookup misses, returns null
    // and logs the full identifier.
    prefixed.SetLevelPrefix(1);
    EXPECT_EQ(NetworkView::Find(prefixed), nullptr);
    EXPECT_TRUE(nettest::Logged("View ID SceneID: 3 Level Prefix: 1 not found during lookup. Strange behaviour may occur"));
}

TEST_F(NetworkViewTest, SceneIdentifiersThatRepeatOrAreZeroBecomeTheHighestPlusOne)
{
    NetworkView* first = NewView("first");
    NetworkView* second = NewView("second");
    NetworkView* third = NewView("third");
    first->SetViewID(NetworkViewID::MakeSceneID(4));
    second->SetViewID(NetworkViewID::MakeSceneID(9));
    // An allocated identifier must not count towards the highest scene number. If it did, the
    // repairs below would give 71 instead of 10.
    third->SetViewID(NetworkViewID::MakeAllocatedID(70));
    // The highest scene number in use is 9, so each repair gives 10. The number 5 is free and
    // kept, 9 is held by another view, 0 is not valid, and an allocated identifier is replaced by
    // a scene one.
    struct Case
    {
        NetworkViewID given;
        uint32_t expected;
        bool logged;
    } cases[] = {
        {NetworkViewID::MakeSceneID(5), 5, false},
        {NetworkViewID::MakeSceneID(9), 10, true},
        {NetworkViewID::MakeSceneID(0), 10, true},
        {NetworkViewID::MakeAllocatedID(2), 10, true},
    };
    for (const Case& c : cases)
    {
        nettest::RecordedLog().clear();
        NetworkViewID id = m_Manager->ValidateSceneViewID(first, c.given);
        EXPECT_EQ(id.m_ID, c.expected) << c.given.GetString();
        EXPECT_EQ(id.m_Type, 1u);
        EXPECT_EQ(nettest::Logged("Fixing invalid scene view ID"), c.logged) << c.given.GetString();
    }
    // Its own identifier stands for the view that has it.
    EXPECT_EQ(m_Manager->ValidateSceneViewID(second, NetworkViewID::MakeSceneID(9)).m_ID, 9u);
}

TEST_F(NetworkViewTest, SceneViewsLoadedFromAFileTakeTheLevelPrefix)
{
    // The manager's prefix has to be set before the views awake, since that is when it is copied
    // into them.
    m_Manager->SetLevelPrefix(4);
    NetworkView* scene = NewView("scene");
    NetworkView* allocated = NewView("allocated");
    scene->SetViewID(NetworkViewID::MakeSceneID(2));
    allocated->SetViewID(NetworkViewID::MakeAllocatedID(2));
    scene->AwakeAfterLoad(kDidLoadFromDisk);
    allocated->AwakeAfterLoad(kDidLoadFromDisk);
    EXPECT_EQ(scene->GetViewID().m_LevelPrefix, 4u);
    // The load flag is not enough: an allocated identifier keeps prefix 0 even when it comes from
    // a file.
    EXPECT_EQ(allocated->GetViewID().m_LevelPrefix, 0u);
    NetworkView* created = NewView("created");
    created->SetViewID(NetworkViewID::MakeSceneID(3));
    created->AwakeAfterLoad(0);
    EXPECT_EQ(created->GetViewID().m_LevelPrefix, 0u) << "only a load from a file takes the prefix";
}

TEST_F(NetworkViewTest, ScopeFollowsThePlayerSlots)
{
    m_Manager->SetLogLevel(2);
    // A return value of 0 is success. The clients need a running server, because JoinClient reads
    // its port from the manager.
    ASSERT_EQ(m_Manager->InitializeServer(8, 0, false), 0);
    // The first client to join takes scope slot 0, which the checks on player a below rely on.
    qnet::Peer* a = JoinClient();
    JoinClient();
    JoinClient();
    ASSERT_EQ(m_Manager->GetScopeSlotCount(), 3u);
    NetworkView* view = NewView();
    view->SetViewID(NetworkViewID::MakeAllocatedID(7));
    // The set has one bit for each of the three player slots, and they all start in scope.
    EXPECT_EQ(view->GetScope().count, 3u);
    for (uint32_t slot = 0; slot < 3; ++slot)
        EXPECT_TRUE(view->GetScope().Test(slot)) << slot;
    // The owner of an identifier from player 1's batch is player 1's address.
    view->SetViewID(NetworkViewID::MakeAllocatedID(60));
    EXPECT_EQ(view->GetOwnerAddress().port, a->GetBoundPort());

    // Slot 5 on a 2-bit set: slots 2-4 out of scope, 5 as given.
    NetworkView* small = NewView("small");
    // This view has been given no identifier, so its set grows only through the bits written here,
    // to a count of 2.
    small->SetScopeBit(0, true);
    small->SetScopeBit(1, true);
    ASSERT_EQ(small->GetScope().count, 2u);
    // Writing slot 5 stretches the count from 2 to 6. The slots skipped on the way are filled as
    // out of scope, so they do not default to in scope.
    small->SetScopeBit(5, false);
    EXPECT_EQ(small->GetScope().count, 6u);
    for (uint32_t slot = 2; slot < 5; ++slot)
        EXPECT_FALSE(small->GetScope().Test(slot)) << slot;
    EXPECT_FALSE(small->GetScope().Test(5));
    EXPECT_TRUE(nettest::Logged("New scope index 5 is now out of scope for"));
    // A slot first seen through the scope test is in scope.
    EXPECT_TRUE(small->IsInScope(7));
    EXPECT_FALSE(small->GetScope().Test(6));

    // SetScope takes a player index and finds the slot from it, while IsInScope and SetScopeBit
    // take the slot directly. An unknown player changes nothing it can name, so the call returns
    // false and logs.
    EXPECT_TRUE(view->SetScope(PlayerOf(a), false));
    EXPECT_FALSE(view->IsInScope(0));
    EXPECT_FALSE(view->SetScope(42, true));
    EXPECT_TRUE(nettest::Logged("Player index 42 not found when setting scope in network view AllocatedID: 60"));

    // With no players the set empties; a disconnect forgets the initial states.
    view->SetInitialStateSent(2, true);
    EXPECT_TRUE(view->GetInitialStateSent(2));
    m_Manager->Disconnect(0, true);
    EXPECT_FALSE(view->GetInitialStateSent(2));
    EXPECT_EQ(view->GetOwnerAddress().ip, 0u);
    // Giving a view a new identifier sizes its scope again from the current players. None are left
    // after the disconnect, so the count drops from 3 to 0.
    view->SetViewID(NetworkViewID::MakeAllocatedID(8));
    EXPECT_EQ(view->GetScope().count, 0u);
}

namespace
{
// Writes one line for a node and then its children in order, indented two spaces per level, so the
// layout can be compared as plain text.
void DumpViewLayout(const TypeTree& node, int depth, std::string& out)
{
    char line[160];
    // The width argument pads an empty string, so depth 2 gives four spaces. A line too long for
    // the buffer is cut short.
    snprintf(line, sizeof(line), "%*s%s %s size %d flags 0x%x\n", depth * 2, "", node.m_Type.c_str(),
             node.m_Name.c_str(), node.m_ByteSize, node.m_MetaFlag);
    out += line;
    for (const TypeTree& child : node.m_Children)
        DumpViewLayout(child, depth + 1, out);
}
} // namespace

TEST_F(NetworkViewTest, StoredTypeTreeIsBehavioursThenTheThreeFields)
{
    TypeTree root;
    BuildObjectLayout(*NewView(), root, 0);
    std::string text;
    DumpViewLayout(root, 0, text);
    // Behaviour's fields first; the level prefix, the owner and the state
    // records are not stored.
    EXPECT_EQ(text.rfind("NetworkView Base ", 0), 0u) << text;
    // Only the end of the dump is compared, so fields that come earlier are not checked here. The
    // identifier's size of 8 is its two stored words of 4 bytes each.
    const std::string own = "  UInt8 m_Enabled size 1 flags 0x4101\n"
                            "  int m_StateSynchronization size 4 flags 0x0\n"
                            "  PPtr<Component> m_Observed size 8 flags 0x0\n"
                            "    int m_FileID size 4 flags 0x1\n"
                            "    int m_PathID size 4 flags 0x1\n"
                            "  NetworkViewID m_ViewID size 8 flags 0x10\n"
                            "    unsigned int m_ID size 4 flags 0x10\n"
                            "    unsigned int m_Type size 4 flags 0x10\n";
    // This has to stop the test, because the subtraction below is unsigned and would wrap if the
    // dump were shorter than the expected text.
    ASSERT_GE(text.size(), own.size());
    EXPECT_EQ(text.substr(text.size() - own.size()), own) << text;
}
