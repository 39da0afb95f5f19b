// Script assets: registration, the stored form through the serialized-file
// writer, resolving the names to a class and its cache, scripts made at run
// time, and the manager's searches of its scripts.
#include "runtime/scripting/tests/ScriptingTestSupport.h"

#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/tests/SerializeTestSupport.h"
#include "runtime/scripting/MonoScript.h"
#include "runtime/scripting/MonoScriptCache.h"
#include "runtime/transfer/TypeTree.h"
#include "tools/writers/SerializedFileWriter.h"

#include <string>

namespace
{
class MonoScriptAsset : public ScriptCacheTest
{
protected:
    void TearDown() override
    {
        for (MonoScript* script : m_Made)
            DestroyObjectNoChecks(script);
        ScriptCacheTest::TearDown();
    }

    MonoScript* NewScript(const char* className, const char* nameSpace, const char* assembly)
    {
        MonoScript* script = static_cast<MonoScript*>(Object::CreateByClassID(kClassMonoScript, 0, kMemScriptManager, 0));
        script->Init(EngineString(), className, nameSpace, assembly, false);
        m_Made.push_back(script);
        return script;
    }

    std::vector<MonoScript*> m_Made;
};

TEST_F(MonoScriptAsset, RegistersAsAConcreteTextAsset)
{
    const struct
    {
        ClassID classID;
        const char* name;
        ClassID base;
    } cases[] = {{kClassMonoScript, "MonoScript", kClassTextAsset}, {kClassTextAsset, "TextAsset", kClassNamedObject}};
    for (const auto& c : cases)
    {
        const ClassRecord* record = Object::FindClassRecord(c.classID);
        ASSERT_NE(nullptr, record) << c.name;
        EXPECT_STREQ(c.name, record->name);
        EXPECT_FALSE(record->isAbstract) << c.name;
        EXPECT_EQ(c.base, Object::BaseClassIDOf(c.classID)) << c.name;
    }
    MonoScript* script = NewScript("Counter", "CacheFixtures", "ScriptCacheFixture.dll");
    EXPECT_EQ(1, script->ClassTraitFlag());
    EXPECT_EQ(kClassMonoScript, script->GetClassID());
}

TEST_F(MonoScriptAsset, StoredFormRoundTripsThroughTheFileWriter)
{
    MonoScript* source = NewScript("Player", "Game.Logic", "Scripts.dll");
    source->Init("text a script never stores", "Player", "Game.Logic", "Scripts.dll", true);
    source->SetObjectName("Run");
    source->SetExecutionOrder(-3);
    source->SetPropertiesHash(0xCAFEF00Du);

    SerializedFileWriter writer;
    writer.AddObject(1, *source);
    const std::string body = writer.WriteBody(*source);
    // The name, the two words, the three names each padded to 4, the flag byte.
    const std::string expected = Words({3}) + std::string("Run\0", 4) + Words({-3, (int32_t)0xCAFEF00Du, 6}) +
                                 std::string("Player\0\0", 8) + Words({10}) + std::string("Game.Logic\0\0", 12) +
                                 Words({11}) + std::string("Scripts.dll\0", 12) + std::string("\x01", 1);
    EXPECT_EQ(expected, body);

    MonoScript* copy = NewScript("Old", "Old", "Old.dll");
    TestMemoryBlocks blocks(body, 16);
    BinaryReadTransfer read(0);
    read.GetCursor().Begin(blocks.Reader(), 0, body.size());
    copy->SerializeRead(read);
    EXPECT_EQ(body.size(), read.GetCursor().EndReading());
    EXPECT_STREQ("Run", copy->GetObjectName());
    EXPECT_EQ(-3, copy->GetExecutionOrder());
    EXPECT_EQ(0xCAFEF00Du, copy->GetPropertiesHash());
    EXPECT_EQ("Player", copy->GetScriptClassName());
    EXPECT_EQ("Game.Logic", copy->GetNameSpace());
    EXPECT_EQ("Scripts.dll", copy->GetAssemblyName());
    EXPECT_TRUE(copy->IsEditorScript());
    EXPECT_EQ(nullptr, copy->GetScriptCache()) << "reading does not resolve";
}

TEST_F(MonoScriptAsset, LayoutNamesTheFieldsOfVersionFour)
{
    MonoScript* script = NewScript("Counter", "CacheFixtures", "ScriptCacheFixture.dll");
    TypeTree layout;
    BuildObjectLayout(*script, layout, 0);
    EXPECT_STREQ("Base", layout.m_Name.c_str());
    EXPECT_STREQ("MonoScript", layout.m_Type.c_str());
    EXPECT_EQ(4, layout.m_Version);
    const struct
    {
        const char* path;
        const char* type;
        uint32_t flags;
    } fields[] = {
        {"m_Name", "string", kMetaFlag1},
        {"m_ExecutionOrder", "int", kMetaFlag10},
        {"m_PropertiesHash", "unsigned int", kMetaFlag10},
        {"m_ClassName", "string", kMetaFlag10},
        {"m_ClassName.Array.data", "char", kMetaFlag10},
        {"m_Namespace", "string", kMetaFlag10},
        {"m_AssemblyName", "string", kMetaFlag10},
        {"m_IsEditorScript", "bool", kMetaFlag1},
    };
    for (const auto& field : fields)
    {
        const TypeTree* node = TypeTree::FindByPath(layout, field.path);
        ASSERT_NE(nullptr, node) << field.path;
        EXPECT_STREQ(field.type, node->m_Type.c_str()) << field.path;
        EXPECT_EQ(field.flags, node->m_MetaFlag & field.flags) << field.path;
    }
    EXPECT_EQ(nullptr, TypeTree::FindByPath(layout, "m_Script")) << "the text is not stored for scripts";
    EXPECT_EQ(nullptr, TypeTree::FindByPath(layout, "m_PathName"));
}

TEST_F(MonoScriptAsset, NamesResolveToAClassAndItsCache)
{
    const struct
    {
        const char* className;
        const char* nameSpace;
        const char* assembly;
        bool found;
        int type;
        const char* fullName;
    } cases[] = {
        {"Counter", "CacheFixtures", "ScriptCacheFixture.dll", true, kScriptTypeMonoBehaviour, "CacheFixtures.Counter"},
        {"GlobalScript", "", "ScriptCacheFixture.dll", true, kScriptTypeMonoBehaviour, "GlobalScript"},
        {"Settings", "CacheFixtures", "ScriptCacheFixture.dll", true, kScriptTypeScriptableObject, "CacheFixtures.Settings"},
        {"NotAScript", "CacheFixtures", "ScriptCacheFixture.dll", true, kScriptTypeNotDerived, "CacheFixtures.NotAScript"},
        // Not a listed assembly name, but the name of a loaded assembly.
        {"Counter", "CacheFixtures", "ScriptCacheFixture", true, kScriptTypeMonoBehaviour, "CacheFixtures.Counter"},
        {"Missing", "CacheFixtures", "ScriptCacheFixture.dll", false, kScriptTypeMissing, "CacheFixtures.Missing"},
        {"Uri", "System", "System.dll", false, kScriptTypeMissing, "System.Uri"}, // neither listed nor loaded
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.assembly << " " << c.className);
        MonoScript* script = NewScript(c.className, c.nameSpace, c.assembly);
        EXPECT_EQ(nullptr, script->GetClass());
        EXPECT_EQ(kScriptTypeNotInitialized, script->GetScriptType()) << "no cache before the awake step";
        script->AwakeAfterLoad(kDidLoadFromDisk);
        EXPECT_EQ(c.found, script->GetClass() != nullptr);
        EXPECT_EQ(c.type, script->GetScriptType());
        EXPECT_EQ(c.fullName, script->GetScriptFullClassName());
        EXPECT_EQ(c.className, script->ReadScriptName());
    }
}

TEST_F(MonoScriptAsset, AwakeResolvesUnlessTheLoadingThreadDid)
{
    const struct
    {
        int mode;
        bool resolves;
    } cases[] = {{kDidLoadFromDisk, true}, {kInstantiateOrCreateFromCodeAwakeFromLoad, true},
                 {kDidLoadFromBundle, false}, {kDidLoadThreaded, false}};
    for (const auto& c : cases)
    {
        MonoScript* script = NewScript("Counter", "CacheFixtures", "ScriptCacheFixture.dll");
        script->AwakeAfterLoad(c.mode);
        EXPECT_EQ(c.resolves, script->GetScriptCache() != nullptr) << "mode " << c.mode;
    }
    MonoScript* threaded = NewScript("Counter", "CacheFixtures", "ScriptCacheFixture.dll");
    threaded->AwakeOnLoadingThread();
    EXPECT_EQ(CacheClass("Counter"), threaded->GetClass());
}

TEST_F(MonoScriptAsset, ScriptsOfOneClassShareACacheFreedAfterBoth)
{
    MonoScript* first = NewScript("Counter", "CacheFixtures", "ScriptCacheFixture.dll");
    MonoScript* second = NewScript("Counter", "CacheFixtures", "ScriptCacheFixture.dll");
    first->Rebuild();
    second->Rebuild();
    MonoScriptCache* cache = first->GetScriptCache();
    ASSERT_NE(nullptr, cache);
    EXPECT_EQ(cache, second->GetScriptCache());
    EXPECT_EQ(3, MonoScriptCache::RefCount(cache));
    const uint32_t keyHash = cache->GetKeyHash();

    second->Rebuild(); // lets go of its reference before taking the same cache again
    EXPECT_EQ(cache, second->GetScriptCache());
    EXPECT_EQ(3, MonoScriptCache::RefCount(cache));

    m_Made.erase(m_Made.begin(), m_Made.begin() + 1);
    DestroyObjectNoChecks(first);
    EXPECT_EQ(cache, m_Manager->FindScriptCache(keyHash));
    EXPECT_EQ(2, MonoScriptCache::RefCount(second->GetScriptCache()));
    EXPECT_EQ(CacheClass("Counter"), second->GetClass());

    m_Made.clear();
    DestroyObjectNoChecks(second);
    EXPECT_EQ(nullptr, m_Manager->FindScriptCache(keyHash));
    EXPECT_EQ(0, m_Manager->ScriptCacheCount());
}

TEST_F(MonoScriptAsset, ScriptsMadeForAClassAreRegisteredAndResolved)
{
    MonoClass* klass = CacheClass("Counter");
    MonoScript* script = FindOrCreateMonoScriptForClass(klass);
    ASSERT_NE(nullptr, script);
    m_Made.push_back(script);
    EXPECT_LT(script->GetInstanceID(), 0) << "a run-time object";
    EXPECT_EQ("Counter", script->GetScriptClassName());
    EXPECT_EQ("CacheFixtures", script->GetNameSpace());
    EXPECT_EQ("ScriptCacheFixture.dll", script->GetAssemblyName());
    EXPECT_FALSE(script->IsEditorScript());
    EXPECT_EQ(0u, script->GetPropertiesHash());
    EXPECT_EQ(klass, script->GetClass());
    EXPECT_EQ(1u, m_Manager->GetScripts().count(PPtr<MonoScript>(script->GetInstanceID())));
    EXPECT_EQ(script, FindOrCreateMonoScriptForClass(klass)) << "the existing script is reused";
    EXPECT_EQ(nullptr, FindOrCreateMonoScriptForClass(nullptr));
}

TEST_F(MonoScriptAsset, SearchesFindTheFirstMatchAndForgetDeadScripts)
{
    MonoScript* counter = NewScript("Counter", "CacheFixtures", "ScriptCacheFixture.dll");
    MonoScript* global = NewScript("GlobalScript", "", "ScriptCacheFixture.dll");
    MonoScript* sameName = NewScript("Counter", "Other", "Other.dll");
    for (MonoScript* script : {counter, global, sameName})
        script->Rebuild();
    const int deadID = sameName->GetInstanceID() - 1000;
    m_Manager->GetScripts().insert(PPtr<MonoScript>(deadID));

    // Run-time scripts count down: the last made has the lowest instance ID.
    EXPECT_EQ(sameName, m_Manager->FindScriptByClassName("Counter"));
    EXPECT_EQ(0u, m_Manager->GetScripts().count(PPtr<MonoScript>(deadID))) << "dead references are dropped on the way";
    EXPECT_EQ(global, m_Manager->FindScriptByClassName("GlobalScript"));
    EXPECT_EQ(nullptr, m_Manager->FindScriptByClassName("Count"));

    const struct
    {
        const char* className;
        const char* nameSpace;
        const char* assembly;
        MonoScript* expected;
    } cases[] = {
        {"Counter", "CacheFixtures", "ScriptCacheFixture.dll", counter},
        {"Counter", "Other", "Other.dll", sameName},
        {"GlobalScript", "", "ScriptCacheFixture.dll", global},
        {"Counter", "CacheFixtures", "ScriptCacheFixture", nullptr},
        {"Counter", "", "ScriptCacheFixture.dll", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, m_Manager->FindScript(c.className, c.nameSpace, c.assembly)) << c.nameSpace << " " << c.assembly;

    EXPECT_EQ(counter, m_Manager->FindScriptByClass(CacheClass("Counter")));
    EXPECT_EQ(nullptr, m_Manager->FindScriptByClass(CacheClass("Settings")));
    EXPECT_EQ(nullptr, m_Manager->FindScriptByClass(nullptr));
}
} // namespace
