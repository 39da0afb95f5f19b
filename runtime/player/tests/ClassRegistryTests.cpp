/*
 * Registers classes and then asks the registry about them: their records and base links, who
 * derives from whom, and the translation between names and IDs. The first three tests register the
 * test classes directly, while the last two hand callbacks to the registry by class ID and then
 * run them in bulk with RegisterAllClasses or InitializeAllClasses. Registrations are reached
 * through static and free functions, so they are shared state, not members of the fixture. ID 7
 * serves throughout as an ID inside the table that has no class.
 */
#include "runtime/player/CoreClassList.h"
#include "runtime/scene/tests/ObjectTestClasses.h"

#include <set>

namespace
{
class ClassRegistry : public ObjectModelTest {};

// Raised by CountInitialize. The test sets it to zero just before the registration it measures, so
// earlier calls do not count.
int gInitializeCalls = 0;
void CountInitialize() { ++gInitializeCalls; }
} // namespace

TEST_F(ClassRegistry, RegisteringAClassPullsInItsBasesOnce)
{
    TestDerived::RegisterClass();
    for (ClassID id : std::initializer_list<ClassID>{kClassTestDerived, kClassTestReceiver, kClassTestBase, kClassEditorExtension, kClassObject})
        EXPECT_NE(Object::FindClassRecord(id), nullptr) << "class " << id;
    // The address is compared, not the contents. A second registration has to find the bases
    // already there and leave their records in place, or pointers taken earlier, like this one,
    // would no longer match.
    const ClassRecord* before = Object::FindClassRecord(kClassTestReceiver);
    TestDerived::RegisterClass();
    EXPECT_EQ(Object::FindClassRecord(kClassTestReceiver), before);
    EXPECT_EQ(Object::BaseClassIDOf(kClassTestDerived), kClassTestReceiver);
    // Object is its own base, so a walk up the base IDs has to stop at kClassObject; it does not
    // meet kClassIDNone there.
    EXPECT_EQ(Object::BaseClassIDOf(kClassObject), kClassObject);
    EXPECT_EQ(Object::BaseClassIDOf(7), kClassIDNone) << "unregistered";
}

TEST_F(ClassRegistry, DerivationMatrixAnswersAndRefusesIDsOutsideTheTable)
{
    RegisterTestClasses();
    // A registered class derives from itself, but equal IDs are not enough: {7, 7} and
    // {0x7FFFFFFF, 0x7FFFFFFF} must answer false, so the table has to be consulted before the IDs
    // are compared. The range check covers both arguments, with kClassIDRange as the first ID too
    // large.
    struct Case { ClassID derived, base; bool expected; } cases[] = {
        {kClassTestDerived, kClassTestDerived, true}, {kClassTestDerived, kClassTestReceiver, true},
        {kClassTestDerived, kClassTestBase, true},    {kClassTestDerived, kClassEditorExtension, true},
        {kClassTestDerived, kClassObject, true},      {kClassTestReceiver, kClassTestDerived, false},
        {kClassTestHolder, kClassTestReceiver, false}, {7, 7, false}, {7, kClassObject, false},
        {kClassIDRange, kClassObject, false}, {kClassObject, kClassIDRange, false}, {-1, kClassObject, false},
        {kClassObject, -2, false}, {100000, kClassObject, false}, {0x7FFFFFFF, 0x7FFFFFFF, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Object::IsDerivedFromClassID(c.derived, c.base), c.expected) << c.derived << " from " << c.base;

    std::vector<ClassID> concrete, all;
    // With 1 as the last argument kClassTestBase is left out, and with 0 it comes first. Comparing
    // vectors also fixes the order of the results, a base ahead of the classes below it.
    Object::CollectDerivedClassIDs(kClassTestBase, concrete, 1);
    Object::CollectDerivedClassIDs(kClassTestBase, all, 0);
    EXPECT_EQ(concrete, (std::vector<ClassID>{kClassTestReceiver, kClassTestDerived, kClassTestHolder}));
    EXPECT_EQ(all, (std::vector<ClassID>{kClassTestBase, kClassTestReceiver, kClassTestDerived, kClassTestHolder}));
}

TEST_F(ClassRegistry, NamesAndIDsTranslateBothWays)
{
    RegisterTestClasses();
    struct Case { const char* name; ClassID id; } cases[] = {
        {"Object", 0}, {"EditorExtension", 18}, {"TestDerived", kClassTestDerived}, {"NoSuchClass", -1}, {"", -1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Object::ClassIDForName(c.name), c.id) << c.name;
        // -1 is the answer for a name that was not found, so those rows have no ID to translate
        // back.
        if (c.id >= 0)
        {
            EXPECT_STREQ(Object::ClassNameForID(c.id), c.name);
        }
    }
    EXPECT_EQ(Object::ClassIDForName(nullptr), -1);
    // EXPECT_STREQ tells null from an empty string, so an unknown ID must yield a real, empty
    // string.
    for (ClassID unregistered : std::initializer_list<ClassID>{7, -5, kClassIDRange, 100000})
        EXPECT_STREQ(Object::ClassNameForID(unregistered), "") << unregistered;
}

TEST_F(ClassRegistry, DuplicateCallbacksReportTheIDAndTheLaterFunctionsWin)
{
    // The first registration has no initialize function, so the single call counted below can come
    // only from the second one replacing it.
    RegisterClassCallbacks(kClassEditorExtension, EditorExtension::RegisterClass, nullptr, nullptr, nullptr);
    gInitializeCalls = 0;
    testing::internal::CaptureStdout();
    RegisterClassCallbacks(kClassEditorExtension, EditorExtension::RegisterClass, CountInitialize, nullptr, nullptr);
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("ClassID: 18 is already registered. ClassID's have to be unique"), std::string::npos) << output;
    InitializeAllClasses();
    EXPECT_EQ(gInitializeCalls, 1);

    // The captured text is dropped here, as the capture just keeps the test's output quiet. What
    // counts is that RegisterAllClasses gets through afterwards and leaves no record for
    // kClassIDRange.
    testing::internal::CaptureStdout();
    RegisterClassCallbacks(kClassIDRange, EditorExtension::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(-3, EditorExtension::RegisterClass, nullptr, nullptr, nullptr);
    testing::internal::GetCapturedStdout();
    RegisterAllClasses();
    EXPECT_EQ(Object::FindClassRecord(kClassIDRange), nullptr);
}

TEST_F(ClassRegistry, CoreListKeepsItsCallingOrder)
{
    int count = 0;
    const CoreClassListEntry* list = CoreClassList(&count);
    ASSERT_EQ(count, 84);
    // Samples of the order, from the first position to the last, 83. The list is not sorted by ID:
    // Mesh (43) stands at 15, ahead of MeshRenderer (23) at 16, so sorting it would fail here.
    struct Case { int position; const char* name; ClassID id; } cases[] = {
        {0, "GameObject", 1}, {11, "Pipeline", 17}, {12, "EditorExtension", 18}, {15, "Mesh", 43},
        {16, "MeshRenderer", 23}, {42, "LightProbes", 197}, {56, "NamedObject", 130}, {83, "SparseTexture", 171},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(list[c.position].name, c.name) << c.position;
        EXPECT_EQ(list[c.position].classID, c.id) << c.position;
    }
    // A repeated ID would collapse in the set and leave its size below 84.
    std::set<ClassID> unique;
    for (int i = 0; i < count; ++i)
        unique.insert(list[i].classID);
    EXPECT_EQ((int)unique.size(), count);

    RegisterCoreClassCallbacks();
    RegisterAllClasses();
    for (int i = 0; i < count; ++i)
    {
        // Entries without a stub are passed over, since the bulk registration is not expected to
        // make them known by name.
        if (list[i].stub != nullptr)
        {
            EXPECT_EQ(Object::ClassIDForName(list[i].name), list[i].classID) << list[i].name;
        }
    }
    EXPECT_EQ(Object::ClassIDForName("Object"), kClassObject);
}
