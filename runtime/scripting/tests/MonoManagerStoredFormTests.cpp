// The scripting manager as a global game manager: its slot in the manager
// table, and its stored form (the scripts and the assembly names) through the
// engine's transfer passes, down to an awake step that loads what was read.
#include "runtime/scripting/tests/ScriptingTestSupport.h"

#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/tests/SerializeTestSupport.h"
#include "runtime/scripting/ManagedLookup.h"
#include "runtime/scripting/MonoManagerAccess.h"
#include "runtime/scripting/ScriptingGlue.h"

namespace
{
// Creates managers by class ID, fills in their scripts and assembly names, and sends them through
// the write, read, layout and remap transfers. The results are compared with hand-built bytes,
// field paths and instance IDs. WriteStoredForm and ReadStoredForm are the two halves of a round
// trip through a byte string. Reading only fills in the names, and the images appear once
// AwakeAfterLoad has run. The manager also sits in a global slot that the access functions read,
// so the tests destroy what they create.
MonoManager* NewManager()
{
    return static_cast<MonoManager*>(Object::CreateByClassID(kClassMonoManager, 0, kMemScriptManager, 0));
}

// The bytes are taken after Finish has reported success, so they hold the complete form. The check
// is an EXPECT because a fatal gtest assertion returns without a value and does not compile in a
// function that returns one.
std::string WriteStoredForm(MonoManager& manager)
{
    TestBlockWriter writer(16);
    BinaryWriteTransfer transfer(0);
    transfer.GetCursor().Begin(writer);
    manager.SerializeWrite(transfer);
    EXPECT_TRUE(transfer.GetCursor().Finish());
    return writer.Bytes();
}

size_t ReadStoredForm(MonoManager& manager, const std::string& bytes)
{
    // Declared before the transfer, whose cursor reads through it, so that it is destroyed after
    // the transfer.
    TestMemoryBlocks blocks(bytes, 16);
    BinaryReadTransfer transfer(0);
    transfer.GetCursor().Begin(blocks.Reader(), 0, bytes.size());
    manager.SerializeRead(transfer);
    return transfer.GetCursor().EndReading();
}

// Keeps the container's own order, which is ascending by instance ID, so callers compare against
// sorted lists whatever order they assigned.
std::vector<int> ScriptIDs(MonoManager& manager)
{
    std::vector<int> ids;
    for (const PPtr<MonoScript>& script : manager.GetScripts())
        ids.push_back(script.GetInstanceID());
    return ids;
}

std::vector<EngineString> AssemblyNames(const MonoManager& manager)
{
    std::vector<EngineString> names;
    for (int i = 0; i < manager.AssemblyNameCount(); ++i)
        names.push_back(manager.AssemblyName(i));
    return names;
}

// Doubling changes any ID but 0, so a rewritten script is easy to tell from one that was merely
// visited.
class DoublingFunctor : public GenerateIDFunctor
{
public:
    int GenerateInstanceID(int instanceID, uint32_t) override { return instanceID * 2; }
};

TEST(MonoManagerSlot, TheManagerLivesInSlotFiveOfTheTable)
{
    ASSERT_TRUE(StartScriptingForTests());
    EXPECT_EQ(kClassGlobalGameManager, Object::BaseClassIDOf(kClassMonoManager));

    MonoManager* manager = NewManager();
    ASSERT_NE(nullptr, manager);
    EXPECT_TRUE(manager->IsDerivedFrom(kClassGlobalGameManager));
    // The slot holds the GameManager base pointer, so the manager is cast to that base before the
    // addresses are compared.
    EXPECT_EQ(static_cast<GameManager*>(manager), GlobalManagerByIndex(kMonoManagerSlot));
    EXPECT_EQ(manager, MonoManagerPointer());
    EXPECT_EQ(manager, &MonoManagerInstance());
    EXPECT_EQ(manager, &MonoManagerInstance2());
    EXPECT_STREQ("MonoManager", manager->GetObjectName());

    DestroyTestManager(manager);
    EXPECT_EQ(nullptr, GlobalManagerByIndex(kMonoManagerSlot));
    EXPECT_EQ(nullptr, MonoManagerPointer());
    // With no manager in the slot there is no class table to consult, and the request for a new
    // object yields null instead of failing.
    EXPECT_EQ(nullptr, ScriptingObjectNewForClassID(kClassMonoBehaviour));
}

TEST(MonoManagerStoredForm, WriteThenReadGivesTheScriptsAndAssemblyNamesBack)
{
    ASSERT_TRUE(StartScriptingForTests());
    MonoManager* source = NewManager();
    source->GetScripts() = {PPtr<MonoScript>(12), PPtr<MonoScript>(-4), PPtr<MonoScript>(6)};
    source->SetAssemblyNames({"QortaEngine.dll", "", "Assembly-CSharp.dll"});

    std::string bytes = WriteStoredForm(*source);
    // Scripts in ascending instance-ID order, each (m_FileID, m_PathID); then
    // the names, each a count, its bytes and padding to 4.
    std::string expected = Words({3, -4, 0, 6, 0, 12, 0, 3, 15}) + std::string("QortaEngine.dll") + std::string(1, '\0') +
                           Words({0, 19}) + std::string("Assembly-CSharp.dll") + std::string(1, '\0');
    // The leading 3 counts the scripts, and the IDs assigned as 12, -4, 6 come out as -4, 6, 12,
    // each followed by a path ID of 0. The next 3 counts the names. The 15 characters of the first
    // name take one zero byte to reach 16, the empty name is a bare count of 0, and the 19
    // characters of the last take one byte to reach 20.
    EXPECT_EQ(expected, bytes);

    MonoManager* copy = NewManager();
    // The copy starts with a script and a name that the stored form lacks, so a read that added to
    // the old contents instead of replacing them would fail the comparisons below.
    copy->GetScripts() = {PPtr<MonoScript>(100)};
    copy->SetAssemblyNames({"Old.dll"});
    // Equal sizes mean that the read consumed the whole form, padding after the last name
    // included.
    EXPECT_EQ(bytes.size(), ReadStoredForm(*copy, bytes));
    EXPECT_EQ(std::vector<int>({-4, 6, 12}), ScriptIDs(*copy));
    EXPECT_EQ(AssemblyNames(*source), AssemblyNames(*copy));

    DestroyTestManager(copy);
    DestroyTestManager(source);
}

TEST(MonoManagerStoredForm, LayoutNamesEveryStoredField)
{
    ASSERT_TRUE(StartScriptingForTests());
    MonoManager* manager = NewManager();
    TypeTree layout;
    BuildObjectLayout(*manager, layout, 0);
    EXPECT_EQ("Base", std::string(layout.m_Name.c_str()));
    EXPECT_EQ("MonoManager", std::string(layout.m_Type.c_str()));
    EXPECT_EQ(2, layout.m_Version);
    EXPECT_EQ(2u, layout.m_Children.size());

    const struct { const char* path; const char* type; } fields[] = {
        {"m_Scripts", "set"},
        {"m_Scripts.Array", "Array"},
        {"m_Scripts.Array.data", "PPtr<MonoScript>"},
        {"m_Scripts.Array.data.m_FileID", "int"},
        {"m_Scripts.Array.data.m_PathID", "int"},
        {"m_AssemblyNames", "vector"},
        {"m_AssemblyNames.Array", "Array"},
        {"m_AssemblyNames.Array.data", "string"},
        {"m_AssemblyNames.Array.data.Array.data", "char"},
    };
    for (const auto& field : fields)
    {
        const TypeTree* node = TypeTree::FindByPath(layout, field.path);
        // Fatal, because the next line dereferences the node.
        ASSERT_NE(nullptr, node) << field.path;
        EXPECT_EQ(field.type, std::string(node->m_Type.c_str())) << field.path;
    }
    const TypeTree* characters = TypeTree::FindByPath(layout, "m_AssemblyNames.Array.data.Array");
    ASSERT_NE(nullptr, characters);
    // The flag sits on the character array inside the name, and it stands for the same padding
    // that the round trip spells out as zero bytes.
    EXPECT_NE(0u, characters->m_MetaFlag & kAlignAfterFieldMeta) << "a stored name pads to 4";
    DestroyTestManager(manager);
}

TEST(MonoManagerStoredForm, RemapPassRewritesEveryScriptWhenAskedTo)
{
    ASSERT_TRUE(StartScriptingForTests());
    MonoManager* manager = NewManager();
    manager->GetScripts() = {PPtr<MonoScript>(3), PPtr<MonoScript>(-5)};
    DoublingFunctor functor;
    // The visiting pass has to come first: it leaves 3 and -5 alone, so the storing pass starts
    // from the same IDs and turns them into 6 and -10. In the other order the first pass would
    // already have changed what the second expects to see.
    for (bool storeBack : {false, true})
    {
        SCOPED_TRACE(storeBack ? "store back" : "visit only");
        ReferenceRemapTransfer remap(0, storeBack);
        remap.SetGenerateIDFunctor(&functor);
        manager->SerializeRemapReferences(remap);
        EXPECT_EQ(storeBack ? std::vector<int>({-10, 6}) : std::vector<int>({-5, 3}), ScriptIDs(*manager));
    }
    DestroyTestManager(manager);
}

TEST(MonoManagerStoredForm, CorruptNameCountLeavesTheNamesEmpty)
{
    ASSERT_TRUE(StartScriptingForTests());
    MonoManager* manager = NewManager();
    manager->SetAssemblyNames({"Old.dll"});
    testing::internal::CaptureStdout();
    // One script (8, 0), then a count of a million names with a single word left behind it. The
    // script precedes the damage and is kept, while the old name is dropped along with the
    // unreadable ones.
    ReadStoredForm(*manager, Words({1, 8, 0, 1000000, 4}));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::vector<int>({8}), ScriptIDs(*manager));
    EXPECT_EQ(0, manager->AssemblyNameCount());
    DestroyTestManager(manager);
}

TEST(MonoManagerStoredForm, AwakeLoadsTheAssembliesThatWereRead)
{
    ASSERT_TRUE(StartScriptingForTests());
    MonoManager* stored = NewManager();
    stored->SetAssemblyNames({"QortaEngine.dll", "", "BridgeFixture.dll"});
    std::string bytes = WriteStoredForm(*stored);
    // Gone before the next manager is created, so the images checked below can't be left over from
    // this one.
    DestroyTestManager(stored);

    MonoManager* manager = NewManager();
    ReadStoredForm(*manager, bytes);
    testing::internal::CaptureStdout();
    manager->AwakeAfterLoad(kDidLoadFromDisk);
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(nullptr, manager->GetImage(0));
    // The empty name keeps its place in the list, so BridgeFixture.dll stays at index 2 and its
    // image is found there.
    EXPECT_EQ(nullptr, manager->GetImage(1));
    EXPECT_NE(nullptr, manager->GetImage(2));
    EXPECT_NE(nullptr, manager->FindClass("BridgeFixture.dll", "Fixtures", "Methods"));
    EXPECT_EQ(std::string::npos, output.find("Failed")) << output;
    DestroyTestManager(manager);
}
} // namespace
