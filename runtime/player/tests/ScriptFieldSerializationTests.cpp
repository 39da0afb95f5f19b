// Script fields in the engine's passes: the stored bytes of each kind, a
// round trip of every admitted kind, which fields are stored, nesting limits,
// arrays and lists, type trees, reference remapping and the callbacks.
#include "runtime/core/log/Log.h"
#include "runtime/player/tests/ScriptFieldTestSupport.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/serialize/ScriptFieldSerialization.h"
#include "runtime/transfer/GenerateIDFunctor.h"

#include <functional>
#include <gtest/gtest.h>
#include <mono/metadata/object.h>

namespace
{
// Appends one char per value, so zero bytes stay in the string, which a string literal would end
// at. A value such as 255 becomes the single byte ff.
std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (int value : values)
        bytes += (char)value;
    return bytes;
}

std::string Hex(const std::string& bytes)
{
    std::string out;
    char text[4];
    // Taken as unsigned char so that byte ff prints as "ff " and is not sign-extended to
    // "ffffffff". The four chars of the buffer hold two digits, the space and the terminator.
    for (unsigned char c : bytes)
    {
        snprintf(text, sizeof(text), "%02x ", c);
        out += text;
    }
    return out;
}

// Counts entries that contain the pattern, not occurrences: an entry with the pattern twice still
// adds one.
int CountEntries(const std::vector<RecordedLogEntry>& entries, const std::string& pattern)
{
    int count = 0;
    for (const RecordedLogEntry& entry : entries)
        count += entry.text.find(pattern) != std::string::npos ? 1 : 0;
    return count;
}

// Stands in for a pass that visits references. It notes each ID and its flags in the order of the
// visit; without an answer function it hands the ID back unchanged, so a storing pass keeps its
// references.
class Collector : public GenerateIDFunctor
{
public:
    std::function<int(int)> answer;
    std::vector<int> seen;
    std::vector<uint32_t> flags;
    int GenerateInstanceID(int instanceID, uint32_t metaFlags) override
    {
        seen.push_back(instanceID);
        flags.push_back(metaFlags);
        return answer ? answer(instanceID) : instanceID;
    }
};
} // namespace

TEST_F(ScriptFieldTest, StoredBytesOfEachKind)
{
    // Filled in by the list row when its fill function runs, and checked after the loop to show
    // that the row was reached with a class.
    MonoClass* listOfInt = nullptr;
    // One case of the table. A null fill leaves the new instance as its constructor made it, which
    // is how the BoolInt row gets true and 5 and the null array row gets its null.
    struct Row
    {
        const char* name;
        const char* className;
        std::function<void(MonoObject*)> fill;
        std::string stored;
        // What the stored bytes read back as, written again (empty: the same bytes).
        std::string rewritten;
    };
    // Copies each int as it lies in memory, so ints({3}) is 03 00 00 00 on a little-endian
    // machine. The Bytes rows of the table spell out that same order.
    auto ints = [](std::initializer_list<int> values) {
        std::string bytes;
        for (int v : values)
            bytes += std::string(reinterpret_cast<const char*>(&v), 4);
        return bytes;
    };
    // Takes the length separately so that a text may hold a zero character: "a\0b" with length 3
    // gives a managed string of three characters. A null text sets the field to null, which is not
    // the same as an empty string.
    auto setString = [](const char* text, int length) {
        return [text, length](MonoObject* o) {
            SetObject(o, "s", text == nullptr ? nullptr : (MonoObject*)ScriptStringNewUTF8Len(text, length));
        };
    };
    auto setBytes = [](const char* className, std::vector<int> values) {
        return [className, values](MonoObject* o) {
            // The element class has to match the field's array type. Both are one byte wide, so
            // the same uint8_t store serves them: 255 put into an sbyte array is the value -1 with
            // the byte ff.
            MonoClass* element = std::string(className) == "SBytes" ? mono_get_sbyte_class() : mono_get_byte_class();
            MonoArray* array = NewArray(element, (int)values.size());
            int i = 0;
            for (int v : values)
                mono_array_set(array, uint8_t, i++, (uint8_t)v);
            SetObject(o, "values", (MonoObject*)array);
        };
    };
    // The expected stored form: the floats 0 to 15 in rising order, which are the elements of the
    // matrix taken row by row.
    std::string matrixRows;
    for (int i = 0; i < 16; ++i)
    {
        float f = (float)i;
        matrixRows += std::string(reinterpret_cast<const char*>(&f), 4);
    }
    // Held column by column: element (row, column) at column * 4 + row.
    float matrixColumns[16];
    // For example, row 1, column 2 holds 1 * 4 + 2 = 6 and lies at index 2 * 4 + 1 = 9. Storing
    // the memory as it is would put 4 second instead of 1, so the row fails if the order is not
    // turned round.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            matrixColumns[column * 4 + row] = (float)(row * 4 + column);
    // Strings and byte arrays start with a four-byte count and are filled up with zeros to a
    // multiple of four: "abc" takes 4 + 3 + 1 = 8 bytes, and byte[5] takes 4 + 5 + 3 = 12. The
    // count is that of the data, without the padding.
    const std::vector<Row> rows = {
        {"bool true, then int 5", "BoolInt", nullptr, Bytes({1, 0, 0, 0, 5, 0, 0, 0}), ""},
        {"\"abc\"", "OneString", setString("abc", 3), ints({3}) + "abc" + Bytes({0}), ""},
        {"\"\"", "OneString", setString("", 0), ints({0}), ""},
        {"null reads back as \"\"", "OneString", setString(nullptr, 0), ints({0}), ""},
        {"\"a\", U+0000, \"b\" is cut at the zero", "OneString", setString("a\0b", 3), ints({1}) + "a" + Bytes({0, 0, 0}), ""},
        {"byte[5]", "Bytes5", setBytes("Bytes5", {1, 2, 3, 4, 5}), ints({5}) + Bytes({1, 2, 3, 4, 5, 0, 0, 0}), ""},
        {"sbyte[] stores the same bytes", "SBytes", setBytes("SBytes", {255}), ints({1}) + Bytes({255, 0, 0, 0}), ""},
        {"int[2]", "Ints2",
         [](MonoObject* o) {
             MonoArray* array = NewArray(mono_get_int32_class(), 2);
             mono_array_set(array, int32_t, 0, 7);
             mono_array_set(array, int32_t, 1, -1);
             SetObject(o, "values", (MonoObject*)array);
         },
         ints({2, 7, -1}), ""},
        {"{\"a\", \"\"}", "Strings2",
         [](MonoObject* o) {
             MonoArray* array = NewArray(mono_get_string_class(), 2);
             mono_array_setref(array, 0, ScriptStringNewUTF8("a"));
             mono_array_setref(array, 1, ScriptStringNewUTF8(""));
             SetObject(o, "values", (MonoObject*)array);
         },
         ints({2, 1}) + "a" + Bytes({0, 0, 0}) + ints({0}), ""},
        {"a list of capacity 8 and size 3", "IntList",
         [&listOfInt](MonoObject* o) {
             // The list class is a generic instance, so it is taken from the type of the field and
             // not looked up by name.
             listOfInt = mono_class_from_mono_type(mono_field_get_type(Field(o, "values")));
             MonoObject* list = ScriptObjectNew(listOfInt);
             ScriptObjectConstructLogged(list);
             MonoArray* items = NewArray(mono_get_int32_class(), 8);
             // All eight slots get a value, 1 to 8, while the size is set to 3. Storing by
             // capacity would therefore show up as a count of 8 and five more ints.
             for (int i = 0; i < 8; ++i)
                 mono_array_set(items, int32_t, i, i + 1);
             mono_field_set_value(list, mono_class_get_field_from_name(listOfInt, "_items"), items);
             int size = 3;
             // A field of value type takes the address of the value, whereas the array above is
             // passed as the object itself.
             mono_field_set_value(list, mono_class_get_field_from_name(listOfInt, "_size"), &size);
             SetObject(o, "values", list);
         },
         ints({3, 1, 2, 3}), ""},
        {"a null array stores count 0", "Ints2", nullptr, ints({0}), ""},
        {"Color32 1, 2, 3, 4", "OneColor32",
         [](MonoObject* o) { Set<uint32_t>(o, "value", 0x04030201u); }, Bytes({1, 2, 3, 4}), ""},
        {"Matrix4x4 row by row", "OneMatrix",
         [&matrixColumns](MonoObject* o) {
             // The offset of a field in a class counts from the start of the object, header
             // included, so it is added to the object pointer directly.
             memcpy((uint8_t*)o + mono_field_get_offset(Field(o, "value")), matrixColumns, sizeof(matrixColumns));
         },
         matrixRows, ""},
        // A matrix inside a script's struct is read at the runtime's offset.
        {"a struct of int 7, then a Matrix4x4", "OneTaggedMatrix",
         [&matrixColumns](MonoObject* o) {
             MonoClassField* outer = Field(o, "value");
             MonoClass* inner = mono_class_from_mono_type(mono_field_get_type(outer));
             // Offsets inside a value type also count an object header, which a struct embedded in
             // another object does not have. Taking one header off the base evens this out: with a
             // 16-byte header, an outer offset of 16 and a tag offset of 16, the tag lies at 16 -
             // 16 + 16 = 16 in the object.
             uint8_t* value = (uint8_t*)o + mono_field_get_offset(outer) - sizeof(MonoObject);
             const int tag = 7;
             memcpy(value + mono_field_get_offset(mono_class_get_field_from_name(inner, "tag")), &tag, sizeof(tag));
             memcpy(value + mono_field_get_offset(mono_class_get_field_from_name(inner, "matrix")), matrixColumns,
                    sizeof(matrixColumns));
         },
         ints({7}) + matrixRows, ""},
        {"long and short[] are not stored; a list of long is", "OneLong",
         [](MonoObject* o) {
             // The array has three elements, so if the field were stored its count of 3 would
             // appear. The only bytes expected are the zero count of the list.
             SetObject(o, "refused", (MonoObject*)NewArray(mono_get_int16_class(), 3));
         },
         ints({0}), ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        MonoObject* source = NewInstance(row.className);
        if (row.fill)
            row.fill(source);
        // Compared as hex text so that a failure prints readable bytes, zeros included.
        EXPECT_EQ(Hex(row.stored), Hex(Write(source)));
        MonoObject* copy = NewInstance(row.className);
        // Reads the expected bytes, not the ones just written, so a fault shared by the write and
        // the read cannot hide. Writing the copy again shows what the read really left in the
        // fields.
        Read(row.stored, copy);
        EXPECT_EQ(Hex(row.rewritten.empty() ? row.stored : row.rewritten), Hex(Write(copy)));
    }
    EXPECT_NE(listOfInt, nullptr);

    // Invalid UTF-8 reads as "".
    MonoObject* invalid = NewInstance("OneString");
    // The count says two bytes, and ff fe is not valid UTF-8 whatever follows; the two zeros are
    // padding. The field must end up with an empty string object, not null.
    Read(ints({2}) + Bytes({0xff, 0xfe, 0, 0}), invalid);
    MonoObject* text = GetObject(invalid, "s");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(0, mono_string_length(reinterpret_cast<MonoString*>(text)));
}

// A bool is one stored byte; any byte but 0 reads as true, and is held as 1
// (a managed bool of another value compares unequal to true).
TEST_F(ScriptFieldTest, BoolBytesReadAsZeroOrOne)
{
    auto ints = [](std::initializer_list<int> values) {
        std::string bytes;
        for (int v : values)
            bytes += std::string(reinterpret_cast<const char*>(&v), 4);
        return bytes;
    };
    // Here the stored bytes are ones the write pass would not produce for bools, so what comes
    // back is given in its own column. Four bools fill a word and need no padding; a single one is
    // followed by three zeros.
    const struct
    {
        const char* name;
        const char* className;
        std::string stored;
        std::string rewritten;
    } rows[] = {
        {"bool field 2", "BoolInt", Bytes({2, 0, 0, 0, 5, 0, 0, 0}), Bytes({1, 0, 0, 0, 5, 0, 0, 0})},
        {"bool field 255", "BoolInt", Bytes({255, 0, 0, 0, 5, 0, 0, 0}), Bytes({1, 0, 0, 0, 5, 0, 0, 0})},
        {"bool field 0", "BoolInt", Bytes({0, 0, 0, 0, 5, 0, 0, 0}), Bytes({0, 0, 0, 0, 5, 0, 0, 0})},
        {"bool array 0, 7, 255, 1", "Bools", ints({4}) + Bytes({0, 7, 255, 1}), ints({4}) + Bytes({0, 1, 1, 1})},
        {"bool array 128", "Bools", ints({1}) + Bytes({128, 0, 0, 0}), ints({1}) + Bytes({1, 0, 0, 0})},
        // Bytes are not bools: they keep their values.
        {"sbyte array 0, 7, 255", "SBytes", ints({3}) + Bytes({0, 7, 255, 0}), ints({3}) + Bytes({0, 7, 255, 0})},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        MonoObject* copy = NewInstance(row.className);
        Read(row.stored, copy);
        // Writing shows the byte held in memory. A bool kept as 2 would come out as 02 here, even
        // if managed code took it for true in a condition.
        EXPECT_EQ(Hex(row.rewritten), Hex(Write(copy)));
    }
}

// The stored count of an array of a nested class is bounded by the bytes
// left and the fewest bytes one element takes (8 for Counted), so a damaged
// count constructs nothing rather than elements the data cannot hold.
TEST_F(ScriptFieldTest, NestedClassArrayCountIsBoundedByTheBytesLeft)
{
    auto ints = [](std::initializer_list<int> values) {
        std::string bytes;
        for (int v : values)
            bytes += std::string(reinterpret_cast<const char*>(&v), 4);
        return bytes;
    };
    // Eight bytes: the int 7 and a string count of 0 with no text after it. This is also the
    // smallest size an element can have, which the limit is worked out from.
    const std::string element = ints({7, 0}); // a = 7, s = ""
    // Three elements need 3 * 8 = 24 bytes and just fit; four need 32 and are refused. 4096
    // elements would need 32768 bytes where 4096 are left, so comparing the count with the bytes
    // alone would not be enough. The last count times 8 does not fit in 32 bits. A refused count
    // gives an empty array, not a shortened one.
    const struct
    {
        const char* name;
        std::string stored;
        const char* length;
        const char* made;
    } rows[] = {
        {"two elements", ints({2}) + element + element, "2", "2"},
        {"three elements in 24 bytes", ints({3}) + element + element + element, "3", "3"},
        {"four elements in 24 bytes", ints({4}) + element + element + element, "0", "0"},
        {"4096 elements in 4096 bytes", ints({4096}) + std::string(4096, '\0'), "0", "0"},
        {"a count near the int limit", ints({0x7ffffff0}) + std::string(64, '\0'), "0", "0"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        MonoObject* target = NewInstance("CountedArray");
        // Reset after the instance is made and before the read, so that the number asked for below
        // covers only the elements constructed by the read.
        Call(target, "ResetMade");
        Read(row.stored, target);
        EXPECT_EQ(row.length, Call(target, "Length"));
        EXPECT_EQ(row.made, Call(target, "Made"));
    }
}

TEST_F(ScriptFieldTest, EveryAdmittedKindSurvivesAWriteAndARead)
{
    Qorta::GameObject* first = NewObject("first");
    Qorta::GameObject* second = NewObject("second");
    MonoBehaviour* source = AddFieldScript(first, "KitchenSink");
    MonoBehaviour* partner = AddFieldScript(second, "KitchenSink");
    // Reference arguments go to the invoke as the objects themselves. The partner is a second live
    // behaviour, so the script-typed reference points at something other than the source.
    MonoObject* arguments[] = {GetOrCreateManagedWrapper(first), GetOrCreateManagedWrapper(TransformOf(first)),
                               partner->GetInstance()};
    Call(source->GetInstance(), "Fill", reinterpret_cast<void**>(arguments), 3);

    const std::string stored = Write(source->GetInstance(), source->GetScriptCache());
    // The cached lists and a list built for one call store the same bytes.
    EXPECT_EQ(Hex(stored), Hex(Write(source->GetInstance())));
    MonoObject* copy = NewInstance("KitchenSink");
    // The copy is a bare managed instance with no behaviour behind it; it can use the source's
    // cache because both are of the same class.
    Read(stored, copy, source->GetScriptCache());

    // Comparing the two descriptions alone would also pass if Fill had set nothing. The lines
    // looked for below pin the values themselves, among them the ends of the integer ranges, an
    // empty string and a non-ASCII text.
    const std::string expected = Call(source->GetInstance(), "Describe");
    EXPECT_EQ(expected, Call(copy, "Describe"));
    for (const char* line : {"numbers=[1;-2;3;]", "texts=[a;;ccc;]", "longList=L[9223372036854775807;-1;]",
                             "ushortList=L[65535;1;2;]", "color32=C32(1,2,3,4)", "mask=LM(85)", "byteEnum=B",
                             "holder=H(held,[4;5;])", "holders=L[H(first,[]);]", "nothing=null", "text=héllo",
                             "curve=AC(0:1:0:0,1:3:0.5:0.25,)", "curves=[AC(2:2:0:0,);AC();]",
                             "gradient=G(100@0,001@0.5000076,010@1,1@0,0.2@1,)"})
        EXPECT_NE(expected.find(line), std::string::npos) << line << "\n" << expected;
    // Instance IDs differ from run to run, so these two lines are put together from the live
    // objects.
    EXPECT_NE(expected.find("target=" + std::to_string(first->GetInstanceID())), std::string::npos);
    EXPECT_NE(expected.find("other=" + std::to_string(partner->GetInstanceID())), std::string::npos);
}

TEST_F(ScriptFieldTest, CutOrCorruptKitchenSinkBytesReadWithoutHarm)
{
    Qorta::GameObject* first = NewObject("first");
    MonoBehaviour* source = AddFieldScript(first, "KitchenSink");
    // The behaviour serves as its own partner here, so one game object is enough to fill every
    // reference.
    MonoObject* arguments[] = {GetOrCreateManagedWrapper(first), GetOrCreateManagedWrapper(TransformOf(first)),
                               source->GetInstance()};
    Call(source->GetInstance(), "Fill", reinterpret_cast<void**>(arguments), 3);
    const std::string stored = Write(source->GetInstance(), source->GetScriptCache());
    // Every cut, and every word turned into a huge count, reads into a live
    // instance (the address sanitizer build checks the memory).
    MonoObject* target = NewInstance("KitchenSink");
    // A step of three makes the cuts fall at each position within a word: lengths 0, 3, 6 and 9
    // leave 0, 3, 2 and 1 bytes over. Counts, values and padding are thus cut in the middle too.
    for (size_t length = 0; length < stored.size(); length += 3)
        Read(stored.substr(0, length), target, source->GetScriptCache());
    // The bound keeps the four-byte copy inside the string. Each round starts from a new copy of
    // the good bytes, so a single word is damaged at a time.
    for (size_t at = 0; at + 4 <= stored.size(); at += 4)
    {
        std::string corrupt = stored;
        const int32_t huge = 0x7ffffff0;
        memcpy(&corrupt[at], &huge, 4);
        // The same target takes every damaged read in turn, so each one also meets whatever the
        // one before left in the fields.
        Read(corrupt, target, source->GetScriptCache());
    }
    // The instance is still whole: a good read restores every value.
    Read(stored, target, source->GetScriptCache());
    EXPECT_EQ(Call(source->GetInstance(), "Describe"), Call(target, "Describe"));
}

TEST_F(ScriptFieldTest, WhichFieldsAreStored)
{
    struct Case
    {
        const char* className;
        const char* nodes; // the top-level field nodes, in order
    };
    const Case cases[] = {
        // Base fields first; long, short[], readonly, static, private,
        // [NonSerialized], delegates and compiler-made fields are left out; a
        // serializable class holding its own type keeps its other fields; a
        // script holding its own type stores a reference.
        {"Selection", "baseField,privateKept,selfHolding,selfReference,longList"},
        {"PrivatesKept", "hidden"},
        {"ShortEnumHolder", "after"},
    };
    // Only the top-level nodes are compared, joined with commas. The order counts as much as the
    // names, since the fields are stored one after another in it.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.className);
        std::string layout = Layout(NewInstance(c.className));
        std::string names;
        size_t start = 0;
        // Walks the layout line by line and relies on each line ending in a newline. A child node
        // is indented, so a line that does not begin with a space is a top-level one, and its name
        // runs up to the first space.
        while (start < layout.size())
        {
            size_t end = layout.find('\n', start);
            if (layout[start] != ' ')
                names += (names.empty() ? "" : ",") + layout.substr(start, layout.find(' ', start) - start);
            start = end + 1;
        }
        EXPECT_EQ(c.nodes, names) << layout;
    }
    const std::string selection = Layout(NewInstance("Selection"));
    // The class that holds its own type keeps one child, value, and its size of 4 shows that
    // nothing else is counted. A script field of its own type is instead a reference of 8 bytes.
    EXPECT_NE(selection.find("selfHolding SelfHolding 4 800 v1\n  value int 4 800"), std::string::npos) << selection;
    EXPECT_NE(selection.find("selfReference PPtr<$Selection> 8"), std::string::npos) << selection;
}

TEST_F(ScriptFieldTest, DepthLimitAndUnsupportedEnumMessages)
{
    const char* depth = "Serialization depth limit exceeded at 'FieldFixtures::Cycle";
    const char* unsupported = "Unsupported enum type";
    Qorta::GameObject* object = NewObject("nesting");
    MonoBehaviour* cycle = AddFieldScript(object, "Cycle");
    // Drops anything logged while the component was added, so that the counts below cover only the
    // list building.
    LogEntries().clear();
    // The four lists of the class are built together: one message.
    EXPECT_GT(ScriptFieldCommandCount(cycle->GetScriptCache(), 1), 0);
    EXPECT_GT(ScriptFieldCommandCount(cycle->GetScriptCache(), 7), -1);
    Write(cycle->GetInstance(), cycle->GetScriptCache());
    // Two lookups and a write have gone through the cache by now. A count of one shows that the
    // write used the lists already built.
    EXPECT_EQ(1, CountEntries(LogEntries(), depth));
    // Without a cache every transfer builds and reports again.
    Write(cycle->GetInstance());
    Write(cycle->GetInstance());
    // One message from the cached build and one from each of the two writes without a cache: 1 + 2
    // = 3.
    EXPECT_EQ(3, CountEntries(LogEntries(), depth));
    // The nesting is cut, not the fields above the limit.
    MonoObject* start = GetObject(cycle->GetInstance(), "start");
    ASSERT_NE(start, nullptr);
    EXPECT_NE(GetObject(start, "b"), nullptr);

    // Structures nest deeper than the limit.
    MonoObject* deep = NewInstance("DeepStructs");
    // An int argument is passed by address, unlike the object arguments elsewhere. The innermost
    // value goes through a write and a read into a second instance, so a limit applied to structs
    // would bring back something other than 42.
    int value = 42;
    void* argument[] = {&value};
    Call(deep, "SetDeepest", argument, 1);
    MonoObject* copy = NewInstance("DeepStructs");
    Read(Write(deep), copy);
    MonoObject* result = nullptr;
    ScriptingMethod deepest = ScriptClassFindMethodByName(mono_object_get_class(copy), "Deepest", 0);
    result = ScriptMethodInvokeArgs(deepest.method, copy, nullptr, nullptr);
    // The method returns an int, which the invoke hands back boxed; it has to be unboxed before it
    // can be compared.
    EXPECT_EQ(42, *static_cast<int*>(mono_object_unbox(result)));

    // An enum on short is reported at each build and not stored.
    LogEntries().clear();
    MonoObject* holder = NewInstance("ShortEnumHolder");
    Set<int>(holder, "after", 9);
    // Only the four bytes of after are there: the refused field leaves no gap and no padding in
    // the data.
    EXPECT_EQ(Hex(Bytes({9, 0, 0, 0})), Hex(Write(holder)));
    Write(holder);
    // No cache is passed, so each of the two writes builds the list anew and reports the field
    // once. The last entry has to name the field.
    EXPECT_EQ(2, CountEntries(LogEntries(), unsupported));
    EXPECT_NE(LogEntries().back().text.find("value"), std::string::npos);
}

TEST_F(ScriptFieldTest, ReadingArraysAndLists)
{
    auto ints = [](std::initializer_list<int> values) {
        std::string bytes;
        for (int v : values)
            bytes += std::string(reinterpret_cast<const char*>(&v), 4);
        return bytes;
    };
    struct Case
    {
        const char* name;
        int heldLength; // -1: null
        bool keepsArray;
    };
    // Each case reads the same data, the count 3 and then 4, 5, 6, into a different held array.
    // Only a held array of exactly the stored length can be filled in place.
    const Case cases[] = {{"3 into 3 keeps the array", 3, true}, {"3 into 5 gives a new one", 5, false},
                          {"3 into null gives a new one", -1, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MonoObject* target = NewInstance("Ints2");
        MonoArray* held = c.heldLength < 0 ? nullptr : NewArray(mono_get_int32_class(), c.heldLength);
        SetObject(target, "values", (MonoObject*)held);
        Read(ints({3, 4, 5, 6}), target);
        MonoArray* now = reinterpret_cast<MonoArray*>(GetObject(target, "values"));
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(3u, mono_array_length(now));
        // Compares object identity, not contents. In the null case held is null and now is not, so
        // the two cannot be equal.
        EXPECT_EQ(c.keepsArray, now == held);
        EXPECT_EQ(6, mono_array_get(now, int32_t, 2));
    }

    MonoObject* listHolder = NewInstance("IntList");
    // The count read becomes the list's _size; the length of the array behind it is not checked,
    // as it may be larger.
    Read(ints({2, 8, 9}), listHolder);
    MonoObject* list = GetObject(listHolder, "values");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(2, Get<int>(list, "_size"));

    // A count that cannot fit is reported once and read as empty.
    for (int count : {-1, 0x7fffffff})
    {
        SCOPED_TRACE(count);
        LogEntries().clear();
        MonoObject* target = NewInstance("Ints2");
        Read(ints({count, 1, 2}), target);
        MonoArray* now = reinterpret_cast<MonoArray*>(GetObject(target, "values"));
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(0u, mono_array_length(now));
        EXPECT_EQ(1u, LogEntries().size());
    }
}

TEST_F(ScriptFieldTest, TypeTreeNodes)
{
    const std::string sink = Layout(NewInstance("KitchenSink"));
    // Each node is a line with its name, type and size first, indented by two spaces per level.
    // Size is -1 where it depends on the data, as with strings, arrays and curves, and fixed
    // otherwise: 12 for three floats. Patterns of several lines also check which children a node
    // has and in which order. They end in a newline, so nothing may follow the version.
    for (const char* node : {
             "flag UInt8 1 900 A v1\n", "small UInt8 1 800 A v1\n", "signedSmall SInt8 1 800 A v1\n",
             "v3 Vector3f 12 200800 v1\n  x float 4 200800 v1\n", "area Rectf 16 800 v2\n",
             "color32 ColorRGBA 4 800 v2\n  rgba unsigned int 4 801 v1\n",
             "mask BitField 4 800 v2\n  m_Bits unsigned int 4 400801 v1\n",
             "matrix Matrix4x4f 64 800 v1\n  e00 float 4 800 v1\n  e01 float 4 800 v1\n",
             "text string -1 800 v1\n  Array Array -1 801 A v1\n    size int 4 801 v1\n    data char 1 801 v1\n",
             "flags vector -1 900 A v1\n  Array Array -1 900 A v1\n    size int 4 900 v1\n    data UInt8 1 900 v1\n",
             "longList vector -1 800 v1\n  Array Array -1 800 v1\n    size int 4 800 v1\n    data SInt64 8 800 v1\n",
             "shortList vector -1 800 A v1\n", "target PPtr<$GameObject> 8 800 v1\n  m_FileID int 4 801 v1\n",
             "other PPtr<$KitchenSink> 8 800 v1\n", "inner Inner 16 800 v1\n  a int 4 800 v1\n",
             "inners Inner -1 800 v1\n  Array Array -1 800 v1\n    size int 4 800 v1\n    data Generic Mono 16 800 v1\n",
             "curve AnimationCurve -1 800 v2\n  m_Curve vector -1 801 v1\n    Array Array -1 801 v1\n",
             "      data Keyframe 16 801 v1\n        time float 4 801 v1\n",
             "  m_PreInfinity int 4 801 v1\n  m_PostInfinity int 4 801 v1\ngradient GradientNEW 66 800 v1\n",
             "  m_NumAlphaKeys UInt8 1 800 A v1\ncurves vector -1 800 v1\n  Array Array -1 800 v1\n    size int 4 800 v1\n    data AnimationCurve -1 800 v2\n",
             "box AABB 24 800 v1\n  m_Center Vector3f 12 200800 v1\n", "intEnum int 4 800 v1\n", "byteEnum UInt8 1 800 A v1\n"})
        EXPECT_NE(sink.find(node), std::string::npos) << node << "\n" << sink;
}

TEST_F(ScriptFieldTest, LongClassNamesKeepTheirWholeReferenceTypeName)
{
    // A script class name of 130 characters: the stored type name holds all of it.
    const std::string name = "L" + std::string(128, 'o') + "g";
    EXPECT_EQ("PPtr<$" + name + ">", std::string(MakeScriptPPtrTypeName(FieldClass(name.c_str())).c_str()));
    const std::string layout = Layout(NewInstance("LongNameHolder"));
    // The holder's layout must be this text and nothing else, so the name has to survive in the
    // type tree as well as in the helper called above.
    EXPECT_EQ("target PPtr<$" + name + "> 8 800 v1\n  m_FileID int 4 801 v1\n  m_PathID int 4 801 v1\n", layout);
}

TEST_F(ScriptFieldTest, ReferencesReadOnlyIntoFittingFields)
{
    Qorta::GameObject* object = NewObject("referenced");
    MonoObject* references = NewInstance("References");
    // The ID of a game object in the bytes of a Transform field reads as null.
    const int gameObjectID = object->GetInstanceID();
    // In these reads a reference is two words: the instance ID in the first and 0 in the second,
    // in the place of the two IDs that the type tree names.
    std::string bytes(reinterpret_cast<const char*>(&gameObjectID), 4);
    // The empty array, the empty list and the nested class's null reference follow.
    const std::string rest(16, '\0');
    bytes += std::string(4, '\0') + rest;
    Read(bytes, references);
    EXPECT_EQ(nullptr, GetObject(references, "single"));
    const int transformID = TransformOf(object)->GetInstanceID();
    bytes = std::string(reinterpret_cast<const char*>(&transformID), 4) + std::string(4, '\0') + rest;
    Read(bytes, references);
    // The same layout with the transform's ID is accepted, which shows that the null above came
    // from the type and not from the bytes. The field holds the object's one wrapper, so the
    // pointers can be compared.
    EXPECT_EQ(GetOrCreateManagedWrapper(TransformOf(object)), GetObject(references, "single"));
}

TEST_F(ScriptFieldTest, ReadingIntoAnArrayOfANarrowerClassReplacesIt)
{
    // The fields hold a Transform[] and a DerivedItem[] of the stored length;
    // the stored component is a script and the stored item a new BaseItem,
    // neither of which those arrays can hold.
    Qorta::GameObject* object = NewObject("narrow");
    MonoBehaviour* script = AddFieldScript(object, "NarrowArrays");
    MonoObject* instance = NewInstance("NarrowArrays");
    MonoObject* transform = GetOrCreateManagedWrapper(TransformOf(object));
    // The array is made from the wrapper's own class, Transform, though the field accepts more.
    // Its length of 1 equals the stored count, so length alone would let it be filled in place.
    MonoArray* transforms = NewArray(mono_object_get_class(transform), 1);
    mono_array_setref(transforms, 0, transform);
    SetObject(instance, "components", (MonoObject*)transforms);
    SetObject(instance, "items", (MonoObject*)NewArray(FieldClass("DerivedItem"), 1));

    // In order: one component, its reference as instance ID and 0, one item, and the item's int 7.
    const int words[] = {1, script->GetInstanceID(), 0, 1, 7};
    Read(std::string(reinterpret_cast<const char*>(words), sizeof(words)), instance);
    for (const char* name : {"components", "items"})
    {
        SCOPED_TRACE(name);
        MonoArray* array = reinterpret_cast<MonoArray*>(GetObject(instance, name));
        ASSERT_NE(array, nullptr);
        ASSERT_EQ(1u, mono_array_length(array));
        MonoObject* element = mono_array_get(array, MonoObject*, 0);
        ASSERT_NE(element, nullptr);
        // Asks the array object for its element class, not the field. An array filled in place
        // would hold an element that its own class does not admit, and this is where that would
        // show.
        MonoClass* holds = mono_class_get_element_class(mono_object_get_class((MonoObject*)array));
        EXPECT_TRUE(mono_class_is_assignable_from(holds, mono_object_get_class(element)));
    }
    EXPECT_EQ(script->GetInstance(), mono_array_get(reinterpret_cast<MonoArray*>(GetObject(instance, "components")), MonoObject*, 0));
}

TEST_F(ScriptFieldTest, RemappingReferences)
{
    Qorta::GameObject* object = NewObject("target");
    Transform* transform = TransformOf(object);
    MonoObject* wrapper = GetOrCreateManagedWrapper(transform);
    MonoClass* transformClass = mono_object_get_class(wrapper);

    // A collecting pass sees 0 for null elements and keeps the array.
    MonoObject* references = NewInstance("References");
    // Slot 1 is left null on purpose, so that the visit has a null element between two set ones.
    MonoArray* many = NewArray(transformClass, 3);
    mono_array_setref(many, 0, wrapper);
    mono_array_setref(many, 2, wrapper);
    SetObject(references, "many", (MonoObject*)many);
    SetObject(references, "single", wrapper);
    Collector collector;
    Remap(references, collector, false);
    const int id = transform->GetInstanceID();
    // The single field, the array in order, then the nested class's null reference.
    EXPECT_EQ((std::vector<int>{id, id, 0, id, 0}), collector.seen);
    EXPECT_EQ(0x800u, collector.flags[0]);
    // The same array object must still be in the field, and the null list must still be null:
    // without storing, the pass changes neither.
    EXPECT_EQ((MonoObject*)many, GetObject(references, "many"));
    EXPECT_EQ(nullptr, GetObject(references, "list"));
    // A nested class with a reference is visited, its null field filled.
    EXPECT_NE(nullptr, GetObject(references, "nested"));

    // A storing pass turns the null list into an empty one and takes the answers.
    Collector replacing;
    // Answers 0 for every ID, which means no object, so each reference that is stored back becomes
    // null.
    replacing.answer = [](int) { return 0; };
    Remap(references, replacing, true);
    MonoObject* list = GetObject(references, "list");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(0, Get<int>(list, "_size"));
    EXPECT_EQ(nullptr, GetObject(references, "single"));
    // Looked up through the local pointer to the old array, so this also shows that its elements
    // were replaced in place.
    EXPECT_EQ(nullptr, mono_array_get(many, MonoObject*, 0));

    // A destroyed target's ID still reaches the functor; the field ends null.
    SetObject(references, "single", wrapper);
    DestroyGameObjectHierarchy(*object);
    Collector afterDestroy;
    Remap(references, afterDestroy, false);
    ASSERT_FALSE(afterDestroy.seen.empty());
    EXPECT_EQ(id, afterDestroy.seen[0]);
    // The functor gave the ID back unchanged, but no live object answers to it any more, so it
    // cannot be turned into a reference.
    EXPECT_EQ(nullptr, GetObject(references, "single"));
}

TEST_F(ScriptFieldTest, CallbacksOfEachPass)
{
    MonoClass* klass = FieldClass("Callbacks");
    struct Case
    {
        const char* name;
        std::function<void(MonoObject*)> pass;
        const char* journal;
    };
    Collector collector;
    // The number in after(...) is the instance's field when the callback runs. Reading gives 3,
    // the stored int, so the callback cannot have run before the field was set; the remap changes
    // no number and shows the 0 of a new instance.
    const Case cases[] = {
        {"read: after, once all fields are in", [](MonoObject* o) { Read(Bytes({3, 0, 0, 0}), o); }, "after(3),"},
        {"write: before", [](MonoObject* o) { Write(o); }, "before,"},
        {"layout: none", [](MonoObject* o) { Layout(o); }, ""},
        {"collecting remap: before", [&collector](MonoObject* o) { Remap(o, collector, false); }, "before,"},
        {"storing remap: before and after", [&collector](MonoObject* o) { Remap(o, collector, true); }, "before,after(0),"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MonoObject* instance = NewInstance("Callbacks");
        // The journal is static and shared by the instances of the class. It is cleared after the
        // instance is made, so only the calls of the pass are in it.
        SetStaticString(klass, "journal", "");
        c.pass(instance);
        EXPECT_EQ(c.journal, StaticString(klass, "journal"));
    }
}

TEST_F(ScriptFieldTest, ABehaviourDestroyedByItsCallbackIsStillWrittenWhole)
{
    // The behaviour holds the only reference to its class's cache besides the
    // manager: destroying it inside the callback must not free the list that
    // the pass is running.
    MonoBehaviour* behaviour = AddFieldScript(NewObject("doomed"), "DestroyedWhileWritten");
    ASSERT_NE(behaviour, nullptr);
    MonoObject* instance = behaviour->GetInstance();
    // Both the instance and the ID are taken before the write, because the behaviour is gone when
    // it returns and its pointer must not be used again.
    const int id = behaviour->GetInstanceID();
    const std::string stored = Write(instance, behaviour->GetScriptCache());
    // Shows that the callback did destroy the behaviour; without this the test could pass with the
    // object still alive.
    EXPECT_EQ(nullptr, Object::InstanceIDToObjectNoLock(id));
    // The bytes are a word of 5, then the string count 4 and the text "kept", which fills its word
    // and needs no padding. All fields were written after the callback had run.
    EXPECT_EQ(Hex(Bytes({5, 0, 0, 0, 4, 0, 0, 0}) + "kept"), Hex(stored));
}

TEST_F(ScriptFieldTest, CurvesAndGradientsInScriptFields)
{
    auto words = [](std::initializer_list<int> values) {
        std::string bytes;
        for (int v : values)
            bytes += std::string(reinterpret_cast<const char*>(&v), 4);
        return bytes;
    };
    auto floats = [](std::initializer_list<float> values) {
        std::string bytes;
        for (float v : values)
            bytes += std::string(reinterpret_cast<const char*>(&v), 4);
        return bytes;
    };
    // A curve without keys takes 12 bytes: the key count 0, then one word each for the mode before
    // the first key and after the last.
    const std::string keylessClamped = words({0, 2, 2});

    // Null fields are written as the defaults of new objects and stay null.
    MonoObject* empty = NewInstance("Values");
    MonoClass* curveClass = mono_class_from_mono_type(mono_field_get_type(Field(empty, "curve")));
    SetObject(empty, "curves", (MonoObject*)NewArray(curveClass, 2));
    const std::string stored = Write(empty);
    // Curve 12, gradient 68, array count 4, and two curves of 12 each: 108 bytes in all. The
    // gradient is 8 colours of 4 bytes, 8 colour times and 8 alpha times of 2 bytes each, and 2
    // key counts, which is 66 bytes filled up to 68.
    ASSERT_EQ(12u + 68u + 4u + 24u, stored.size());
    EXPECT_EQ(Hex(keylessClamped), Hex(stored.substr(0, 12)));
    // The array starts at 12 + 68 = 80. Both of its elements are null, yet each is written as a
    // whole curve.
    EXPECT_EQ(Hex(words({2}) + keylessClamped + keylessClamped), Hex(stored.substr(80)));
    EXPECT_EQ(nullptr, GetObject(empty, "curve"));

    // A gradient stored with one colour key reads as two keys of that colour
    // at both ends; a null curve field reads into a new curve; null curve
    // elements come back as curves.
    std::string gradient = words({(int)0xff0000ffu, 0, 0, 0, 0, 0, 0, 0});
    gradient += std::string(16, '\0');                               // colour times
    gradient += std::string(2, '\0') + "\xff\xff" + std::string(12, '\0'); // alpha times
    // One colour key, two alpha keys and two bytes of padding. The length is given because the
    // literal contains zeros, at which it would otherwise end.
    gradient += std::string("\x01\x02\0\0", 4);
    // The curve has one key with time 0.5, value 2 and zero slopes, so it takes 4 + 16 + 8 = 28
    // bytes. The array part is taken over from the earlier write.
    const std::string bytes = words({1}) + floats({0.5f, 2, 0, 0}) + words({1, 2}) + gradient + stored.substr(80);
    MonoObject* values = NewInstance("Values");
    Read(bytes, values);
    MonoObject* curve = GetObject(values, "curve");
    ASSERT_NE(curve, nullptr);
    // Calls a method that returns an int. A negative argument stands for none and selects the
    // method without parameters, so only indices from 0 up can be passed on.
    auto intResult = [&](const char* method, int argument = -1) {
        void* arguments[] = {&argument};
        ScriptingMethod found = ScriptClassFindMethodByName(mono_object_get_class(values), method, argument < 0 ? 0 : 1);
        MonoObject* result = ScriptMethodInvokeArgs(found.method, values, argument < 0 ? nullptr : arguments, nullptr);
        return *static_cast<int*>(mono_object_unbox(result));
    };
    EXPECT_EQ(1, intResult("CurveKeys"));
    EXPECT_EQ(2, intResult("ColorKeys"));
    EXPECT_EQ("1,1@0,1", Call(values, "ColorOfKeys"));
    EXPECT_EQ(0, intResult("ElementKeys", 0));
    EXPECT_EQ(0, intResult("ElementKeys", 1));
    // A key count that cannot fit is reported and read as no keys.
    LogEntries().clear();
    // The data stops after the curve's 12 bytes, so the rest of the fields find nothing to read.
    // The single entry counted below shows that only the key count is reported.
    Read(words({0x7fffffff, 2, 2}), values);
    EXPECT_EQ(0, intResult("CurveKeys"));
    EXPECT_EQ(1u, LogEntries().size());
    Read(bytes, values);
    // Read back, the curve writes the bytes it was read from.
    EXPECT_EQ(Hex(bytes.substr(0, 28)), Hex(Write(values).substr(0, 28)));
}

TEST_F(ScriptFieldTest, AHeldStringWithTheStoredTextIsKept)
{
    // Builds a string as it is stored: count, text, and zeros up to the next multiple of four.
    // "label" takes 4 + 5 = 9 bytes, and (9 + 3) with the two low bits cleared is 12.
    auto stored = [](const std::string& text) {
        const int length = (int)text.size();
        std::string bytes(reinterpret_cast<const char*>(&length), 4);
        bytes += text;
        bytes.resize((bytes.size() + 3) & ~(size_t)3, '\0');
        return bytes;
    };
    struct Case
    {
        const char* name;
        std::string held;
        std::string text;
        bool kept;
        const char* after;
    };
    // In the third case the stored text is cut at its zero byte and reads as "a", while the held
    // string has three characters, so the two differ. In the last case the texts are equal, but
    // the two bytes c3 a9 stand for one character, and a new string is made all the same.
    const Case cases[] = {
        {"the same text keeps the held string", "label", "label", true, "label"},
        {"other text gives a new string", "label", "other", false, "other"},
        {"a held text longer than the text before a zero byte", std::string("a\0b", 3), std::string("a\0b", 3), false, "a"},
        {"non-ASCII text is converted", "h\xc3\xa9", "h\xc3\xa9", false, "h\xc3\xa9"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MonoObject* instance = NewInstance("OneString");
        // Made with an explicit length, so the held string of the third case keeps its zero
        // character and the letter behind it.
        MonoString* held = ScriptStringNewUTF8Len(c.held.data(), (int)c.held.size());
        SetObject(instance, "s", (MonoObject*)held);
        Read(stored(c.text), instance);
        MonoString* now = reinterpret_cast<MonoString*>(GetObject(instance, "s"));
        // Identity tells a kept string from a new one with the same text, which the comparison of
        // contents below cannot do.
        EXPECT_EQ(c.kept, now == held);
        EXPECT_EQ(std::string(c.after), ScriptStringToUTF8String(now).c_str());
    }
}
