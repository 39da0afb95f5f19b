// Script fields of the GUI's style and rect-offset types: stored with the
// style's own body, null fields written as new defaults, a read that rebuilds
// the script's objects, and the style's references in the remap.
#include "runtime/core/utility/Registration.h"
#include "runtime/player/tests/ScriptFieldTestSupport.h"
#include "runtime/scripting/serialize/ScriptFieldValueTypes.h"
#include "runtime/transfer/GenerateIDFunctor.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
std::string StyleBytesAt(const std::string& bytes, size_t at, size_t count) { return bytes.substr(at, count); }

class StyleReferenceCollector : public GenerateIDFunctor
{
public:
    std::function<int(int)> answer;
    std::vector<int> seen;
    int GenerateInstanceID(int instanceID, uint32_t) override
    {
        seen.push_back(instanceID);
        return answer ? answer(instanceID) : instanceID;
    }
};

std::vector<int> StyleReferences(MonoObject* style)
{
    int32_t ids[9] = {};
    Registered<ScriptFieldStyleSlots>().getReferences(ScriptFields::NativeValueOf(style), ids);
    return std::vector<int>(ids, ids + 9);
}
} // namespace

TEST_F(ScriptFieldTest, NullStyleAndOffsetFieldsAreWrittenAsNewOnesAndStayNull)
{
    MonoObject* instance = NewInstance("Styles");
    const std::string stored = Write(instance);
    // A default style (312 bytes with its empty name), a zero offset, two empty arrays.
    ASSERT_EQ(stored.size(), 312u + 16u + 4u + 4u);
    EXPECT_EQ(StyleBytesAt(stored, 0, 4), std::string(4, '\0'));
    EXPECT_EQ(StyleBytesAt(stored, 280, 4), std::string("\x00\x01\x00\x00", 4)) << "word wrap off, rich text on";
    EXPECT_EQ(StyleBytesAt(stored, 308, 4), std::string("\x01\x00\x00\x00", 4)) << "stretch width on, height off";
    EXPECT_EQ(StyleBytesAt(stored, 312, 24), std::string(24, '\0'));
    EXPECT_EQ(Call(instance, "Null"), "True");
}

TEST_F(ScriptFieldTest, StylesAndOffsetsRoundTripByteForByte)
{
    MonoObject* written = NewInstance("Styles");
    Call(written, "Fill");
    const std::string stored = Write(written);
    // The style named "ab" (316), the offset, two styles (one named "first",
    // one null and so a default), a list of one offset.
    ASSERT_EQ(stored.size(), 316u + 16u + 4u + 320u + 312u + 4u + 16u);
    EXPECT_EQ(StyleBytesAt(stored, 0, 8), std::string("\x02\x00\x00\x00\x61\x62\x00\x00", 8));
    const int padding[] = {1, 2, 3, 4};
    EXPECT_EQ(StyleBytesAt(stored, 8 + 192 + 32, 16), std::string(reinterpret_cast<const char*>(padding), 16));
    const int offset[] = {5, 6, 7, 8};
    EXPECT_EQ(StyleBytesAt(stored, 316, 16), std::string(reinterpret_cast<const char*>(offset), 16));

    MonoObject* read = NewInstance("Styles");
    Read(stored, read);
    EXPECT_EQ(Call(read, "Describe"), "ab|14|True|3.5,-2|0.75|1,4|6|2:first,''|1:1");
    EXPECT_EQ(Write(read), stored);
}

TEST_F(ScriptFieldTest, AStyleGivesItsBackgroundsBeforeItsFontToTheRemap)
{
    MonoObject* instance = NewInstance("Styles");
    Call(instance, "Fill");
    MonoObject* style = GetObject(instance, "style");
    ASSERT_NE(style, nullptr);
    const int32_t ids[9] = {11, 12, 13, 14, 15, 16, 17, 18, 20};
    Registered<ScriptFieldStyleSlots>().setReferences(ScriptFields::NativeValueOf(style), ids);

    StyleReferenceCollector collector;
    Remap(instance, collector, false);
    // The style field, then the two styles of the array (the null one gets a new style).
    ASSERT_EQ(collector.seen.size(), 27u);
    EXPECT_EQ(std::vector<int>(collector.seen.begin(), collector.seen.begin() + 9), std::vector<int>(ids, ids + 9));
    EXPECT_EQ(std::vector<int>(collector.seen.begin() + 9, collector.seen.end()), std::vector<int>(18, 0));
    EXPECT_EQ(Call(instance, "Describe"), "ab|14|True|3.5,-2|0.75|1,4|6|2:first,''|1:1") << "the null style became a new one";

    StyleReferenceCollector replacing;
    replacing.answer = [](int id) { return id == 0 ? 0 : id + 100; };
    Remap(instance, replacing, true);
    EXPECT_EQ(StyleReferences(style), (std::vector<int>{111, 112, 113, 114, 115, 116, 117, 118, 120}));
}
