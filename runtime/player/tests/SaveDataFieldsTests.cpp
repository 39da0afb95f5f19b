// The data builder stores the save kit's behaviours without running managed
// code: the field bytes it appends must be what the engine's script-field
// passes read into, and write from, the game's own classes.
#include "runtime/player/tests/ScriptFieldTestSupport.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "tools/databuilder/DataFolderBuilder.h"

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/object.h>

namespace
{
// Compares the builder's output with real instances of the game's managed classes: stored bytes
// are read into an instance and checked field by field, or an instance is written out and its
// bytes are compared with the builder's.
class SaveDataFields : public ScriptFieldTest
{
protected:
    // The constructor runs on the new object, so its fields hold the class's own initial values,
    // which the tests of defaults rely on. A failure is recorded with EXPECT and returned as null,
    // because ASSERT needs a function returning void; callers assert on the result instead.
    MonoObject* NewGameInstance(const char* className)
    {
        // Being static, the assembly is opened on the first call and reused by later tests in the
        // process.
        static MonoAssembly* assembly = mono_domain_assembly_open(mono_domain_get(), QORTA_GAME_ASSEMBLY);
        EXPECT_NE(assembly, nullptr) << QORTA_GAME_ASSEMBLY;
        if (assembly == nullptr)
            return nullptr;
        MonoClass* klass = mono_class_from_name(mono_assembly_get_image(assembly), "", className);
        EXPECT_NE(klass, nullptr) << className;
        if (klass == nullptr)
            return nullptr;
        MonoObject* instance = ScriptObjectNew(klass);
        ScriptObjectConstructLogged(instance);
        return instance;
    }
    // The static method's result for one text argument; null when it raised.
    static MonoObject* CallStatic(MonoObject* probe, const char* method, const std::string& text)
    {
        // The probe only supplies the class to search. The method is found by name and by its
        // count of one parameter.
        MonoMethod* found = mono_class_get_method_from_name(mono_object_get_class(probe), method, 1);
        EXPECT_NE(found, nullptr) << method;
        if (found == nullptr)
            return nullptr;
        void* arguments[] = {mono_string_new(mono_domain_get(), text.c_str())};
        MonoObject* exception = nullptr;
        // The method is static, so no target object is passed. A managed exception lands in the
        // last argument, and the result is then not used.
        MonoObject* result = mono_runtime_invoke(found, nullptr, arguments, &exception);
        EXPECT_EQ(exception, nullptr);
        return exception == nullptr ? result : nullptr;
    }
    static std::string Text(MonoObject* instance, const char* name)
    {
        MonoString* text = reinterpret_cast<MonoString*>(GetObject(instance, name));
        // A null string gets a text of its own, so a check against "" passes only for a string
        // that exists and is empty.
        return text != nullptr ? ScriptStringToUTF8String(text).c_str() : "<null>";
    }
};

TEST_F(SaveDataFields, ThePrefabsSaveDefaultsReadIntoTheGameClassAndWriteBackTheSame)
{
    // The five texts differ in value and length (5, 13, 15, 4 and 3 characters), so two texts
    // stored in the wrong order would show up in the checks below.
    DataFolderOptions::SaveDefaults defaults;
    defaults.firstPlatformFolder = "first";
    defaults.secondPlatformFolder = "second folder";
    defaults.encryptionPassword = "deployment pass";
    defaults.webUsername = "user";
    defaults.webPassword = "web";
    defaults.streamToFile = 1;
    defaults.encrypt = true;
    defaults.encryptionType = 1;
    defaults.bufferSize = 8192;
    const std::string stored = SaveDefaultsStoredFields(defaults);

    MonoObject* instance = NewGameInstance("TolqDefaults");
    ASSERT_NE(instance, nullptr);
    Read(stored, instance);
    EXPECT_EQ("first", Text(instance, "firstPlatformFolder"));
    EXPECT_EQ("second folder", Text(instance, "secondPlatformFolder"));
    EXPECT_EQ("deployment pass", Text(instance, "encryptionPassword"));
    EXPECT_EQ("user", Text(instance, "webUsername"));
    EXPECT_EQ("web", Text(instance, "webPassword"));
    EXPECT_EQ(1, Get<int32_t>(instance, "streamToFile"));
    EXPECT_TRUE(Get<MonoBoolean>(instance, "encrypt"));
    EXPECT_EQ(1, Get<int32_t>(instance, "encryptionType"));
    EXPECT_EQ(8192, Get<int32_t>(instance, "bufferSize"));
    // Comparing whole byte strings also catches what the field checks can't see, such as surplus
    // bytes or a field that they don't name.
    EXPECT_EQ(stored, Write(instance)) << "the engine writes the builder's bytes back";

    // Unconfigured, the prefab stores what a new behaviour holds (texts empty).
    MonoObject* fresh = NewGameInstance("TolqDefaults");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(SaveDefaultsStoredFields(DataFolderOptions::SaveDefaults()), Write(fresh));
}

TEST_F(SaveDataFields, TheLegacyDefaultsCarryTheDeploymentPasswordAndTheClassDefaults)
{
    MonoObject* fresh = NewGameInstance("BrenwickOldDefaults");
    ASSERT_NE(fresh, nullptr);
    // An empty password must give exactly the bytes of a newly constructed object, so a default
    // changed in the class but not in the builder fails here.
    EXPECT_EQ(LegacySaveDefaultsStoredFields(""), Write(fresh)) << "the other fields keep the class's values";

    // The password is the default held by the options. The test fixes its length and then compares
    // the read field with the same variable, so the value itself isn't repeated here.
    const std::string password = DataFolderOptions().legacySavePassword;
    EXPECT_EQ(16u, password.size());
    MonoObject* instance = NewGameInstance("BrenwickOldDefaults");
    ASSERT_NE(instance, nullptr);
    Read(LegacySaveDefaultsStoredFields(password), instance);
    EXPECT_EQ(password, Text(instance, "encryptionPassword"));
    // Only the password was passed to the builder; this text and the two numbers below are values
    // that the builder supplies itself. The float can be compared exactly because 10 has an exact
    // binary form.
    EXPECT_EQ("brwold", Text(instance, "text1"));
    EXPECT_EQ(4098, Get<int32_t>(instance, "bufferSize"));
    EXPECT_EQ(10.0f, Get<float>(instance, "timeout"));
}
TEST_F(SaveDataFields, TheBuiltInConfigurationReadsAsTheGamesRecord)
{
    DataFolderOptions::AppConfigKeys keys;
    keys.name = "Live";
    keys.identifier = "com.example.game";
    keys.version = "2.4";
    // The angle brackets, ampersand and quotes have meaning in XML, so the builder must escape
    // them for the parser to return the same text. The bare ampersand in the page address below
    // tests the same.
    keys.backendApiKey = "key <with> & \"quotes\"";
    keys.webPageUrl = "https://example.com/?a=1&b=2";
    MonoObject* probe = NewGameInstance("AppConfig");
    ASSERT_NE(probe, nullptr);
    MonoObject* config = CallStatic(probe, "FromXml", AppConfigXml(keys));
    ASSERT_NE(config, nullptr);
    EXPECT_EQ("Live", Text(config, "name"));
    EXPECT_EQ("com.example.game", Text(config, "identifier"));
    EXPECT_EQ("2.4", Text(config, "version"));
    EXPECT_EQ(keys.backendApiKey, Text(config, "backendApiKey"));
    EXPECT_EQ(keys.webPageUrl, Text(config, "webPageUrl"));
    EXPECT_EQ("", Text(config, "analyticsKey")) << "keys not given stay empty";

    // A key is set by its name in text form. A known name returns true and changes the matching
    // member, while a name that isn't a key returns false.
    DataFolderOptions::AppConfigKeys named;
    EXPECT_TRUE(SetAppConfigKey(named, "analyticsKey", "a"));
    EXPECT_EQ("a", named.analyticsKey);
    EXPECT_FALSE(SetAppConfigKey(named, "password", "p"));
}

TEST_F(SaveDataFields, TheBuiltInGameDataReadsAsTheGamesRecord)
{
    MonoObject* probe = NewGameInstance("GameData");
    ASSERT_NE(probe, nullptr);
    MonoObject* data = CallStatic(probe, "FromXml", DefaultGameDataXml());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(1, Get<int32_t>(data, "version"));
    EXPECT_EQ(-1, Get<int32_t>(data, "adKind"));
    // The promotion: one unit of each placement (0..3 in order), a tab of each layout.
    MonoObject* promotion = GetObject(data, "promotion");
    ASSERT_NE(promotion, nullptr);
    // Each row names a list of the promotion, the field to read from its items and the values
    // expected in list order. A missing, extra or reordered item makes the vectors differ.
    const struct
    {
        const char* list;
        const char* field;
        std::vector<int32_t> values;
    } kLists[] = {{"units", "type", {0, 1, 2, 3}}, {"categories", "layout", {0, 1}}};
    for (const auto& expected : kLists)
    {
        MonoObject* list = GetObject(promotion, expected.list);
        ASSERT_NE(list, nullptr) << expected.list;
        std::vector<int32_t> values;
        MonoArray* items = reinterpret_cast<MonoArray*>(GetObject(list, "_items"));
        // The bound is _size and not the array's length, because the backing array of a managed
        // list can have spare null slots at its end: a list grown by adding two items usually has
        // room for four.
        for (int32_t i = 0; i < Get<int32_t>(list, "_size"); ++i)
            values.push_back(Get<int32_t>(mono_array_get(items, MonoObject*, i), expected.field));
        EXPECT_EQ(expected.values, values) << expected.list;
    }
}
} // namespace
