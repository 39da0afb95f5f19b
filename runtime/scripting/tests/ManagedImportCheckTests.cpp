// The import check over the fixture assembly: each missing entry is named,
// and nothing else is reported.
#include "runtime/scripting/ManagedImportCheck.h"
#include "runtime/scripting/tests/NativeEntryTestSupport.h"
#include "runtime/scripting/tests/ScriptingTestSupport.h"
#include "testing/FileTestSupport.h"

#include <mono/metadata/image.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/row-indexes.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace
{
// Compares the internal calls and "__Internal" imports declared in an assembly's metadata with
// lists of registered native names, and expects one message for each mismatch.
// CompleteRegistrations supplies lists that fit the fixture; the cases alter a copy, and Lines
// joins the messages so that their text and order are compared together. For damaged metadata,
// ChangedFixture rewrites one index in the fixture's bytes and the test checks the result from a
// temporary folder. The tests that run the check start the scripting runtime first.
const char kRegisteredCall[] = "Fixtures.NativeImports::RegisteredCall";
const char kUnregisteredCall[] = "Fixtures.NativeImports::UnregisteredCall";
const char kNestedCall[] = "Fixtures.NativeImports/Nested::NestedCall";

// Every internal call and "__Internal" import of the fixture, plus a symbol of
// a plug-in whose managed side is not shipped.
NativeRegistrations CompleteRegistrations()
{
    // The cases edit these lists by position: internal call 0 is the registered one, 1 the
    // unregistered one and the last the nested one, while symbol 2 is the unregistered entry. Keep
    // that order when adding names. The plug-in symbol has no import and must stay unreported,
    // unlike an internal call without a method.
    return {{kRegisteredCall, kUnregisteredCall, kNestedCall},
            {"fixture_registered_entry", "fixture_replaced_entry", "fixture_unregistered_entry", "plugin_only_entry"}};
}

// The newline after each entry keeps one message "ab" distinct from two messages "a" and "b".
std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

std::string ReadWhole(const std::string& path)
{
    // Binary mode keeps the bytes as stored. A file that cannot be opened gives an empty string,
    // which then fails as an image.
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// One two-byte metadata index of a row rewritten (the fixture is small, so
// its indices are two bytes wide).
struct IndexChange
{
    int table;
    // Counted from 1, as in metadata tokens.
    int row;
    // Used only to read the old value through the runtime; the write goes by byteOffset, so both
    // must name the same column.
    int column;
    int byteOffset; // of the column within the row
    uint16_t value;
};

// The fixture's bytes with the change applied; the offset is checked against
// the runtime's own reading of the column first.
std::string ChangedFixture(const IndexChange& change)
{
    std::string bytes = ReadWhole(NativeImportsFixturePath());
    MonoImageOpenStatus status = MONO_IMAGE_OK;
    // The zero asks Mono not to copy the data, so the image points into this string. That makes
    // the pointer subtraction below valid, and it is why the string may be changed only after the
    // image is closed.
    MonoImage* image = mono_image_open_from_data_with_name(bytes.data(), (uint32_t)bytes.size(), 0, &status, 1, "fixture");
    EXPECT_NE(image, nullptr);
    if (image == nullptr)
        return bytes;
    // A token has the table number in its top byte and the row below it: row 2 of the type table
    // (0x02) is 0x02000002.
    const uint32_t token = ((uint32_t)change.table << 24) | (uint32_t)change.row;
    const size_t offset = (size_t)(mono_metadata_locate_token(image, token) - bytes.data()) + (size_t)change.byteOffset;
    // Metadata is little-endian. The casts to uint8_t stop a byte of 0x80 or more from being
    // sign-extended. The runtime's reader counts rows from 0, hence the row minus one in the
    // comparison.
    const uint32_t stored = (uint8_t)bytes[offset] | ((uint32_t)(uint8_t)bytes[offset + 1] << 8);
    EXPECT_EQ(stored, mono_metadata_decode_row_col(mono_image_get_table_info(image, change.table), change.row - 1, change.column));
    mono_image_close(image);
    // Low byte first: 0x7FFF is written as FF 7F.
    bytes[offset] = (char)(change.value & 0xFF);
    bytes[offset + 1] = (char)(change.value >> 8);
    return bytes;
}
} // namespace

TEST(ManagedImportCheck, NamesEachMissingEntry)
{
    ASSERT_TRUE(StartScriptingForTests());
    const std::string fixture = NativeImportsFixturePath();
    struct Case
    {
        const char* name;
        void (*change)(NativeRegistrations&);
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"everything registered", [](NativeRegistrations&) {}, {}},
        {"a signature-qualified registration matches its method",
         [](NativeRegistrations& r) { r.internalCalls[0] = std::string(kRegisteredCall) + "(int)"; },
         {}},
        {"an internal call without a function",
         [](NativeRegistrations& r) { r.internalCalls.erase(r.internalCalls.begin() + 1); },
         {"internal call without a registered function: Fixtures.NativeImports::UnregisteredCall (NativeImports.dll)"}},
        {"a nested class's internal call without a function",
         [](NativeRegistrations& r) { r.internalCalls.pop_back(); },
         {"internal call without a registered function: Fixtures.NativeImports/Nested::NestedCall (NativeImports.dll)"}},
        {"a registered name without a method",
         [](NativeRegistrations& r) { r.internalCalls.push_back("Fixtures.NativeImports::Gone"); },
         {"registered internal call without a method: Fixtures.NativeImports::Gone"}},
        {"an import declared under another entry point name",
         [](NativeRegistrations& r) { r.pinvokeSymbols.erase(r.pinvokeSymbols.begin() + 2); },
         {"__Internal import without a registered symbol: fixture_unregistered_entry "
          "(Fixtures.NativeImports::UnregisteredImport, NativeImports.dll)"}},
        {"nothing registered", [](NativeRegistrations& r) { r = {}; },
         {"internal call without a registered function: Fixtures.NativeImports::RegisteredCall (NativeImports.dll)",
          "internal call without a registered function: Fixtures.NativeImports::UnregisteredCall (NativeImports.dll)",
          "internal call without a registered function: Fixtures.NativeImports/Nested::NestedCall (NativeImports.dll)",
          "__Internal import without a registered symbol: fixture_registered_entry "
          "(Fixtures.NativeImports::fixture_registered_entry, NativeImports.dll)",
          "__Internal import without a registered symbol: fixture_replaced_entry "
          "(Fixtures.NativeImports::fixture_replaced_entry, NativeImports.dll)",
          "__Internal import without a registered symbol: fixture_unregistered_entry "
          "(Fixtures.NativeImports::UnregisteredImport, NativeImports.dll)"}},
    };
    for (const Case& c : cases)
    {
        // Each case starts from a complete set, so one case's edits do not reach the next.
        NativeRegistrations registrations = CompleteRegistrations();
        c.change(registrations);
        EXPECT_EQ(Lines(CheckManagedImports({fixture}, registrations)), Lines(c.expected)) << c.name;
    }
}

TEST(ManagedImportCheck, AnAssemblyThatCannotBeReadIsReported)
{
    ASSERT_TRUE(StartScriptingForTests());
    const std::string corrupt = FixtureDataFolder() + "/Managed/Corrupt.dll";
    const std::string missing = FixtureDataFolder() + "/Managed/Missing.dll";
    // Two unreadable files give two messages in the order passed: the first failure does not end
    // the check.
    EXPECT_EQ(Lines(CheckManagedImports({corrupt, missing}, {})),
              Lines({"assembly that cannot be read: " + corrupt, "assembly that cannot be read: " + missing}));
}

TEST(ManagedImportCheck, IndicesOutsideTheirTablesMakeAnAssemblyUnreadable)
{
    ASSERT_TRUE(StartScriptingForTests());
    TemporaryFolder folder;
    const std::string path = folder.Path() + "/NativeImports.dll";
    const std::string unreadable = "assembly that cannot be read: " + path;
    // Type row 1 is <Module>; the fixture's only nesting row puts Nested (row 3) in NativeImports (row 2).
    const int kTypeMethodList = 12;
    // Once Nested encloses itself, its name is built from Nested alone and loses the
    // "Fixtures.NativeImports" part. The registration is renamed to match, so an empty result
    // shows that the check arrives at the same name.
    NativeRegistrations selfNested = CompleteRegistrations();
    selfNested.internalCalls.back() = "Nested/Nested::NestedCall";
    struct Case
    {
        const char* name;
        IndexChange change;
        NativeRegistrations registrations;
        std::vector<std::string> expected;
    };
    // The byte offsets follow from two-byte indices. A nesting row holds the nested class and then
    // the enclosing one, at 2. In a type row the method list follows four bytes of flags and four
    // two-byte columns, 4 + 4 * 2 = 12. The unreadable cases register nothing, so any entry still
    // read from the assembly would add a message and fail the comparison.
    const Case cases[] = {
        {"an enclosing class past the type table",
         {MONO_TABLE_NESTEDCLASS, 1, MONO_NESTED_CLASS_ENCLOSING, 2, 0x7FFF}, {}, {unreadable}},
        {"an enclosing class of row 0", {MONO_TABLE_NESTEDCLASS, 1, MONO_NESTED_CLASS_ENCLOSING, 2, 0}, {}, {unreadable}},
        {"a method list that starts at row 0", {MONO_TABLE_TYPEDEF, 2, MONO_TYPEDEF_METHOD_LIST, kTypeMethodList, 0}, {},
         {unreadable}},
        // No loop to follow: the runtime names a nested class after its direct enclosing class only.
        {"a class nested in itself", {MONO_TABLE_NESTEDCLASS, 1, MONO_NESTED_CLASS_ENCLOSING, 2, 3}, selfNested, {}},
    };
    for (const Case& c : cases)
    {
        // Every case overwrites the same file, so the path in the expected message stays the same.
        folder.WriteFile("NativeImports.dll", ChangedFixture(c.change));
        EXPECT_EQ(Lines(CheckManagedImports({path}, c.registrations)), Lines(c.expected)) << c.name;
    }
}

TEST(ManagedImportCheck, AFolderListsItsAssembliesByName)
{
    const std::string managed = FixtureDataFolder() + "/Managed";
    // The list is sorted and holds full paths. Corrupt.dll and NotAnAssembly.dll are in it, so the
    // listing does not depend on whether a file can be read as an assembly. A fixture assembly
    // added to this folder has to be added here too.
    EXPECT_EQ(AssembliesInFolder(managed),
              (std::vector<std::string>{managed + "/AnimationEventsFixture.dll", managed + "/BehaviourFixture.dll", managed + "/BridgeFixture.dll", managed + "/Corrupt.dll", managed + "/LivenessFixture.dll", managed + "/NotAnAssembly.dll",
                                        managed + "/QortaEngine.dll", managed + "/ScriptAssembly.dll",
                                        managed + "/ScriptCacheFixture.dll", managed + "/ScriptFieldsFixture.dll"}));
    // A folder that does not exist gives an empty list.
    EXPECT_TRUE(AssembliesInFolder(managed + "/Missing").empty());
}
