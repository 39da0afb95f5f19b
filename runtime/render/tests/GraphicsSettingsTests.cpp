// Graphics settings: the stored list of always-included shaders byte for
// byte, its type tree, the manager slot, and the class set-up that makes and
// ends the camera render driver.
#include "runtime/render/GraphicsSettings.h"
#include "runtime/render/RenderRegistrations.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/serialize/ObjectMemoryCopy.h"
#include "runtime/transfer/TypeTree.h"
#include "tools/writers/SerializedFileWriter.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Copies the four bytes in host memory order, so an expected string built from words matches what
// a native write puts in memory. Zero bytes are kept because the length is passed explicitly.
std::string Word(int32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); }

// One line a node: depth, type, name, byte size, version, array mark and meta flags.
void DumpLayout(const TypeTree& node, int depth, std::string& out)
{
    // A line longer than 255 characters is cut by snprintf rather than overflowing the buffer. The
    // empty string printed at width depth * 2 makes the indent, so a node at depth 2 starts after
    // four spaces.
    char line[256];
    snprintf(line, sizeof(line), "%*s%s %s size=%d v=%d array=%d meta=0x%x\n", depth * 2, "", node.m_Type.c_str(),
             node.m_Name.c_str(), node.m_ByteSize, node.m_Version, node.m_IsArray, node.m_MetaFlag);
    out += line;
    // Children follow their parent depth first, so the dump lists the nodes in tree order and one
    // string comparison checks names, nesting and order together.
    for (const TypeTree& child : node.m_Children)
        DumpLayout(child, depth + 1, out);
}

class GraphicsSettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Starting from a cleaned registry keeps the classes of an earlier test out of this one.
        // The classes must be registered before CreateByClassID, which makes the object from its
        // class ID.
        Object::CleanupRegistry();
        Object::InitializeRegistry();
        Object::RegisterClass();
        GraphicsSettings::RegisterClass();
        m_Settings = static_cast<GraphicsSettings*>(
            Object::CreateByClassID(kClassGraphicsSettings, 0, kMemManager, kCreateObjectDefault));
    }
    void TearDown() override
    {
        // The object goes while its class is still registered, and the registry is cleaned after
        // that. Emptying the driver slots last keeps the recorder functions of one test from being
        // called in the next.
        DestroyObjectNoChecks(m_Settings);
        Object::CleanupRegistry();
        Registered<CameraRenderDriverSlots>() = {};
    }

    std::string Write(uint32_t flags = 0)
    {
        DynamicArray<UInt8> written;
        // Returned as a string so that a failed comparison prints the bytes. The size is taken
        // from the array, since a stored list is full of zero bytes that would end a C string
        // early.
        WriteObjectToMemory(*m_Settings, written, flags);
        return std::string(reinterpret_cast<const char*>(written.data()), written.size());
    }
    // Reads into the existing m_Settings and not into a new object, so whatever the list held
    // before the call is part of what a test checks.
    void Read(const std::string& stored)
    {
        DynamicArray<UInt8> data;
        data.assign(stored.begin(), stored.end());
        ReadObjectFromMemory(*m_Settings, data, 0);
    }
    // Compares references by instance ID alone, which lets the tests use numbers such as 12 or -6
    // with no shader object behind them.
    std::vector<int> ShaderIDs() const
    {
        std::vector<int> ids;
        for (const PPtr<Shader>& shader : m_Settings->m_AlwaysIncludedShaders)
            ids.push_back(shader.GetInstanceID());
        return ids;
    }

    GraphicsSettings* m_Settings = nullptr;
};

// Stands in for the real driver functions. The functions are static, so they can be put in the
// slots without an object, and they share one list that records the order of calls. That list
// outlives a test case and has to be cleared before each one.
struct DriverRecorder
{
    static std::vector<std::string> calls;
    static void Create() { calls.push_back("create"); }
    static void Destroy() { calls.push_back("destroy"); }
};
std::vector<std::string> DriverRecorder::calls;
} // namespace

TEST_F(GraphicsSettingsTest, ANewManagerListsNoShadersAndResetKeepsTheList)
{
    EXPECT_TRUE(m_Settings->m_AlwaysIncludedShaders.empty());
    // An empty list is stored as its count alone: four zero bytes and nothing after them.
    EXPECT_EQ(Write(), Word(0));
    m_Settings->m_AlwaysIncludedShaders.assign({PPtr<Shader>(4), PPtr<Shader>(8)});
    m_Settings->ResetToDefaults();
    EXPECT_EQ(ShaderIDs(), (std::vector<int>{4, 8}));
}

// In memory a reference is stored as (instance ID, 0); the list reads over
// whatever it held before.
TEST_F(GraphicsSettingsTest, StoredListRoundTripsByteForByte)
{
    struct Case
    {
        const char* name;
        std::vector<int> before;
        std::vector<int> stored;
    };
    const Case cases[] = {
        {"three in order", {}, {12, -6, 40}},
        {"empty over a filled list", {2, 4, 6}, {}},
        {"one over a longer list", {2, 4, 6}, {98}},
        {"null reference kept", {}, {0, 14}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // The cases share one settings object, so the list left by the previous case is removed
        // before this one's starting content is added.
        m_Settings->m_AlwaysIncludedShaders.clear();
        for (int id : test.before)
            m_Settings->m_AlwaysIncludedShaders.emplace_back(id);
        // The expected form is a count followed by eight bytes a reference. For {12, -6, 40} that
        // is 4 + 3 x 8 = 28 bytes; a null reference still takes its eight.
        std::string stored = Word((int32_t)test.stored.size());
        for (int id : test.stored)
            stored += Word(id) + Word(0);
        Read(stored);
        EXPECT_EQ(ShaderIDs(), test.stored);
        // Writing back what was just read must give the same bytes, which shows that reading
        // neither drops nor reorders references.
        EXPECT_EQ(Write(), stored);
    }
}

// A count that the stored bytes cannot hold is corrupt: the list reads empty
// (whatever it held before) instead of growing to the count.
TEST_F(GraphicsSettingsTest, ACorruptCountReadsAnEmptyList)
{
    struct Case
    {
        const char* name;
        std::string stored;
    };
    // A reference needs eight bytes. The count of 3 asks for 24 but only 16 follow, and the count
    // of 1 asks for 8 but only 4 follow. A whole reference that does fit is not kept either: the
    // list is emptied, not shortened.
    const Case cases[] = {
        {"count past the bytes", Word(0x7fffffff) + Word(5) + Word(0)},
        {"negative count", Word(-1) + Word(5) + Word(0)},
        {"one reference short", Word(3) + Word(5) + Word(0) + Word(6) + Word(0)},
        {"half a reference", Word(1) + Word(5)},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // Filled beforehand so that an empty result proves the read cleared the list, not merely
        // that it added nothing.
        m_Settings->m_AlwaysIncludedShaders.assign({PPtr<Shader>(2), PPtr<Shader>(4)});
        Read(test.stored);
        EXPECT_TRUE(m_Settings->m_AlwaysIncludedShaders.empty());
        EXPECT_EQ(Write(), Word(0));
    }
}

// In a file each reference becomes (m_FileID, m_PathID) of the shader's file.
TEST_F(GraphicsSettingsTest, FileFormNamesEachShaderByFileAndLocalID)
{
    // The null reference sits between two mapped ones to show that it keeps its place and is
    // written as (0, 0) instead of being skipped.
    m_Settings->m_AlwaysIncludedShaders.assign({PPtr<Shader>(1000), PPtr<Shader>(), PPtr<Shader>(1002)});
    SerializedFileWriter writer;
    // The returned file index is used in the expected bytes below, so the test does not depend on
    // which number the writer hands out.
    int resources = writer.AddExternalFile("resources/builtin");
    writer.MapExternalObject(1000, resources, 7);
    writer.MapExternalObject(1002, resources, 9);
    EXPECT_EQ(writer.WriteBody(*m_Settings),
              Word(3) + Word(resources) + Word(7) + Word(0) + Word(0) + Word(resources) + Word(9));
}

// The reference's two words carry the shared 0x1 mark of every stored reference.
TEST_F(GraphicsSettingsTest, TypeTreeIsTheManagerThenTheShaderList)
{
    TypeTree layout;
    BuildObjectLayout(*m_Settings, layout, 0);
    std::string dump;
    DumpLayout(layout, 0, dump);
    // A size of -1 marks the nodes whose length depends on the list, up to the root that contains
    // it. The reference has a fixed size: two ints of 4 bytes make 8. Changing a field's name,
    // order or version changes this string.
    EXPECT_EQ(dump, "GraphicsSettings Base size=-1 v=2 array=0 meta=0x0\n"
                    "  vector m_AlwaysIncludedShaders size=-1 v=1 array=0 meta=0x0\n"
                    "    Array Array size=-1 v=1 array=1 meta=0x0\n"
                    "      int size size=4 v=1 array=0 meta=0x0\n"
                    "      PPtr<Shader> data size=8 v=1 array=0 meta=0x0\n"
                    "        int m_FileID size=4 v=1 array=0 meta=0x1\n"
                    "        int m_PathID size=4 v=1 array=0 meta=0x1\n");
}

TEST_F(GraphicsSettingsTest, InstanceIsTheManagerOfSlotSix)
{
    // Creating the manager in SetUp does not make it the global instance; that happens only when
    // the slot is set.
    EXPECT_EQ(GraphicsSettingsInstance(), nullptr);
    SetGlobalManagerSlot(kGraphicsSettingsSlot, m_Settings);
    EXPECT_EQ(GraphicsSettingsInstance(), m_Settings);
    // Emptied before TearDown destroys the object, so the global slot never points at a dead
    // manager.
    SetGlobalManagerSlot(kGraphicsSettingsSlot, nullptr);
    EXPECT_STREQ(GlobalManagerClassName(kGraphicsSettingsSlot), "GraphicsSettings");
    EXPECT_STREQ(Object::ClassNameForID(kClassGraphicsSettings), "GraphicsSettings");
    const ClassRecord* record = Object::FindClassRecord(kClassGraphicsSettings);
    // These two checks stop the test at a null pointer, because the lines after them dereference
    // the record and its base.
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->base, nullptr);
    EXPECT_EQ(record->base->classID, kClassGlobalGameManager);
    EXPECT_FALSE(record->isAbstract);
}

TEST_F(GraphicsSettingsTest, ClassSetUpMakesAndEndsTheCameraRenderDriver)
{
    struct Case
    {
        const char* name;
        bool filled;
        std::vector<std::string> afterInitialize;
        std::vector<std::string> afterCleanup;
    };
    const Case cases[] = {
        {"driver present", true, {"create"}, {"create", "destroy"}},
        {"no driver yet: skipped", false, {}, {}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        DriverRecorder::calls.clear();
        // Both functions start empty in each case, so the second case really runs without a driver
        // and does not inherit the first one's functions.
        Registered<CameraRenderDriverSlots>() = {};
        if (test.filled)
        {
            Registered<CameraRenderDriverSlots>().CreateDriver = DriverRecorder::Create;
            Registered<CameraRenderDriverSlots>().DestroyDriver = DriverRecorder::Destroy;
        }
        // The order matters: the class set-up is announced, then registered, then initialised, and
        // the driver is expected once initialisation has run.
        RegisterClass_GraphicsSettings();
        RegisterAllClasses();
        InitializeAllClasses();
        EXPECT_EQ(DriverRecorder::calls, test.afterInitialize);
        CleanupAllClasses();
        // The list is not cleared between the two checks, so it holds the whole history: "create"
        // from initialisation followed by "destroy" from cleanup.
        EXPECT_EQ(DriverRecorder::calls, test.afterCleanup);
    }
}
