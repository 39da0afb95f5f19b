// The bundle's stored form and its lookups by path and type, loading an
// asset's preload range, and unloading.
#include "runtime/serialize/tests/AssetBundleTestSupport.h"

#include "runtime/player/PreloadLevelOperation.h"
#include "runtime/player/PreloadManager.h"
#include "runtime/serialize/AssetBundleAsyncLoad.h"
#include "runtime/serialize/AssetBundleLoading.h"
#include "runtime/serialize/AssetBundleUnload.h"
#include "runtime/serialize/PersistentManager.h"
#include "runtime/serialize/tests/SerializeTestSupport.h"
#include "testing/SerializedFileWriter.h"

namespace
{
// A new bundle as the class factory makes it; the tests fill it by hand, so its defaults are still
// visible at first.
AssetBundle* NewBundle()
{
    return static_cast<AssetBundle*>(Object::CreateByClassID(kClassAssetBundle, 0, kMemBaseObject, kCreateObjectDefault));
}

// The stored form of a string: a length word, the characters, then zeros up to a multiple of four.
// The padding can be counted from the text alone because the length word itself takes four bytes.
std::string Padded(const std::string& text)
{
    std::string bytes = Words({int32_t(text.size())}) + text;
    // The outer remainder turns a padding of four into none: "Mover" has 5 characters and gets 3
    // zeros, "Game" has 4 and gets 0.
    bytes.append((4 - text.size() % 4) % 4, '\0');
    return bytes;
}
} // namespace

TEST_F(AssetBundleTest, StoredFormMatchesHandWrittenBytes)
{
    AssetBundle* bundle = NewBundle();
    EXPECT_EQ(bundle->GetHideFlags(), 4);
    EXPECT_EQ(bundle->m_RuntimeCompatibility, 1u);
    AssetBundle* other = NewBundle();
    bundle->SetObjectName("b");
    bundle->m_PreloadTable = {PPtr<Object>(other)};
    bundle->m_Container.insert({"ab", AssetInfo{0, 1, PPtr<Object>(other)}});
    bundle->m_MainAsset = AssetInfo{0, 1, PPtr<Object>(other)};
    bundle->m_ScriptCompatibility.push_back({"Mover", "Game", "Game.dll", 0x1234});
    bundle->m_ClassCompatibility.push_back({4, 0xABCD});
    SerializedFileWriter writer;
    writer.AddObject(1, *bundle);
    // The 2 given here comes back in the expected bytes: a reference to this object is stored as
    // the pair 0, 2.
    writer.AddObject(2, *other);
    const std::string body = writer.WriteBody(*bundle);
    const std::string expected = Padded("b") + Words({1, 0, 2}) + Words({1}) + Padded("ab") + Words({0, 1, 0, 2}) +
                                 Words({0, 1, 0, 2}) + Words({1}) + Padded("Mover") + Padded("Game") +
                                 Padded("Game.dll") + Words({0x1234}) + Words({1, 4, 0xABCD}) + Words({1});
    EXPECT_EQ(body, expected);

    AssetBundle* copy = NewBundle();
    EXPECT_EQ(ReadWithBody(*copy, body), body.size());
    EXPECT_EQ(copy->m_Container.count("ab"), 1u);
    ASSERT_EQ(copy->m_ScriptCompatibility.size(), 1u);
    EXPECT_EQ(copy->m_ScriptCompatibility[0].assemblyName, "Game.dll");
    EXPECT_EQ(copy->m_ClassCompatibility, bundle->m_ClassCompatibility);
    EXPECT_EQ(copy->m_RuntimeCompatibility, 1u);
    // Bytes that end before the last field read it as incompatible.
    AssetBundle* old = NewBundle();
    // Cutting four bytes removes just the runtime word. A new bundle starts with 1 there, so the 0
    // below must come from the read.
    ReadWithBody(*old, body.substr(0, body.size() - 4));
    EXPECT_EQ(old->m_RuntimeCompatibility, 0u);
}
