// Text assets: assigned text that is not valid UTF-8 keeps only its plain
// bytes unless the bytes are kept on purpose; the stored form keeps both texts.
#include "runtime/scripting/tests/ScriptingTestSupport.h"

#include "runtime/scene/tests/SerializeTestSupport.h"
#include "runtime/scripting/TextAsset.h"
#include "tools/writers/SerializedFileWriter.h"

namespace
{
class TextAssetText : public ScriptingTest {};

TEST_F(TextAssetText, InvalidTextKeepsOnlyPlainBytesUnlessAsked)
{
    const struct
    {
        std::string text;
        bool keepBytes;
        std::string stored;
    } cases[] = {
        {"plain", false, "plain"},
        {"gr\xc3\xbc\xc3\x9f" "e", false, "gr\xc3\xbc\xc3\x9f" "e"}, // valid UTF-8 stays
        {"a\xff" "b\x7f" "c", false, "abc"},
        {"a\xff" "b", true, "a\xff" "b"},
    };
    for (const auto& c : cases)
    {
        TextAsset* asset = static_cast<TextAsset*>(Object::CreateByClassID(kClassTextAsset, 0, kMemTextAsset, 0));
        EXPECT_TRUE(asset->AssignScriptText(EngineString(c.text.data(), c.text.size()), c.keepBytes));
        EXPECT_EQ(c.stored, std::string(asset->GetScript().c_str(), asset->GetScript().size())) << c.text;
        EXPECT_EQ("", asset->ReadScriptName());
        DestroyObjectNoChecks(asset);
    }
}

TEST_F(TextAssetText, StoresTheTextThenThePathName)
{
    TextAsset* asset = static_cast<TextAsset*>(Object::CreateByClassID(kClassTextAsset, 0, kMemTextAsset, 0));
    asset->SetObjectName("Notes");
    asset->SetScriptRaw("hello");
    SerializedFileWriter writer;
    const std::string body = writer.WriteBody(*asset);
    EXPECT_EQ(Words({5}) + std::string("Notes\0\0\0", 8) + Words({5}) + std::string("hello\0\0\0", 8) + Words({0}), body);
    DestroyObjectNoChecks(asset);
}
} // namespace
