// The method cache of a script class: which methods each slot keeps, what a
// rejected method reports, the script type of classes that cannot be
// scripts, the unmanaged entries, and how holders share one cache.
#include "runtime/scripting/tests/ScriptingTestSupport.h"

#include "runtime/core/utility/MurmurHash.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scripting/MonoScriptCache.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <mono/metadata/debug-helpers.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Builds caches for the fixture's script classes and checks the methods, type code, unmanaged
// entries, key hash and reference count they end up with. A Build gives its caller one reference,
// which the caller hands back with Release; the manager's registry holds another while the cache
// is listed there. When the registry's is the last one left, the cache is freed, so the counts in
// these tests depend on every Build being matched. BuildCaptured adds the log of the build, where
// rejected methods are reported.
class MonoScriptCacheRules : public ScriptCacheTest
{
protected:
    // Builds the class's cache with the log captured; the caller releases it.
    MonoScriptCache* BuildCaptured(MonoClass* klass, std::string& output)
    {
        // gtest allows one stdout capture at a time, so a caller must not have its own open. The
        // capture spans the build alone, which keeps other output out of the counts.
        testing::internal::CaptureStdout();
        MonoScriptCache* cache = MonoScriptCache::Build(klass, false, nullptr);
        output = testing::internal::GetCapturedStdout();
        return cache;
    }
};

// An empty slot gives the empty string, which lets the case table write "" for it. For an
// inherited method the name is that of the base class that declares it, not of the script.
std::string DeclaringClassName(const ScriptingMethod& method)
{
    return method.IsNull() ? std::string() : ScriptClassGetName(ScriptMethodGetClass(method.method));
}

// Engine messages follow the fixed slots in the same array: a message with index 3 in the handler
// table sits at kScriptMessageSlotCount + 3.
int MessageSlot(const char* messageName)
{
    return kScriptMessageSlotCount + MessageHandlerTableInstance()->MessageIndexForName(messageName);
}

// A method of the right name can end in three ways: kept, dropped with one message in the log, or
// dropped silently. The table has rows for all three, and both the slot and the log are checked,
// since an empty slot alone doesn't tell the last two apart.
TEST_F(MonoScriptCacheRules, SlotsKeepOnlyMethodsThatPassTheirRule)
{
    // declaredBy: the class whose method the slot holds, "" when the slot is empty.
    // error: the one message the build reports, "" when it reports nothing.
    struct Case
    {
        const char* script;
        // Ignored when message is set; those rows hold 0 here as a filler.
        int slot;
        const char* message; // an engine message instead of a fixed slot
        const char* declaredBy;
        const char* error;
    };
    // A coroutine Start is no error: it leaves kSlotStart empty and goes to kSlotStartAnyReturn,
    // and Main does the same, whereas a coroutine Update is reported. Generic methods are passed
    // over without a message, while by-reference parameters count as a wrong type. Overrides shows
    // inheritance: Update comes from the script itself, LateUpdate from BaseScript.
    const Case cases[] = {
        {"StartCoroutine", kSlotStart, nullptr, "", ""},
        {"StartCoroutine", kSlotStartAnyReturn, nullptr, "StartCoroutine", ""},
        {"StartCoroutine", kSlotMain, nullptr, "", ""},
        {"StartCoroutine", kSlotMainAnyReturn, nullptr, "StartCoroutine", ""},
        {"StartCoroutine", kSlotAwake, nullptr, "StartCoroutine", ""},
        {"UpdateCoroutine", kSlotUpdate, nullptr, "", "Script error (UpdateCoroutine): Update() can not be a coroutine."},
        {"UpdateWithParameter", kSlotUpdate, nullptr, "", "Script error (UpdateWithParameter): Update() can not take parameters."},
        {"NetworkViewOne", kSlotSerializeNetworkView, nullptr, "NetworkViewOne", ""},
        {"NetworkViewTwo", kSlotSerializeNetworkView, nullptr, "NetworkViewTwo", ""},
        {"NetworkViewTwo", kSlotNetworkInstantiate, nullptr, "NetworkViewTwo", ""},
        {"NetworkViewWrongType", kSlotSerializeNetworkView, nullptr, "",
         "Script error(NetworkViewWrongType): OnSerializeNetworkView.\nThe function parameters have to be of type: "
         "BitStream and NetworkMessageInfo.\nThe function will be ignored."},
        {"AudioFilterObject", kSlotAudioFilterRead, nullptr, "AudioFilterObject", ""},
        {"AudioFilterArray", kSlotAudioFilterRead, nullptr, "AudioFilterArray", ""},
        {"AudioFilterOneParameter", kSlotAudioFilterRead, nullptr, "",
         "Script error (AudioFilterOneParameter): OnAudioFilterRead.\nThe function must have exactly 2 parameters.\n"
         "The function will be ignored."},
        {"RenderImage", kSlotRenderImage, nullptr, "RenderImage", ""},
        {"Overrides", kSlotUpdate, nullptr, "Overrides", ""},
        {"Overrides", kSlotGUI, nullptr, "Overrides", ""},
        {"Overrides", kSlotLateUpdate, nullptr, "BaseScript", ""},
        {"LevelLoadedInt", 0, "OnLevelWasLoaded", "LevelLoadedInt", ""},
        {"LevelLoadedInt", 0, "OnApplicationPause", "LevelLoadedInt", ""},
        {"LevelLoadedInt", 0, "OnApplicationFocus", "LevelLoadedInt", ""},
        {"LevelLoadedFloat", 0, "OnLevelWasLoaded", "",
         "Script error: OnLevelWasLoaded\nThis message parameter has to be of type: int\nThe message will be ignored."},
        {"LevelLoadedTwoParameters", 0, "OnLevelWasLoaded", "",
         "Script error: OnLevelWasLoaded\nThe message must have 0 or 1 parameters.\nThe message will be ignored."},
        {"QuitWithParameter", 0, "OnApplicationQuit", "",
         "Script error: OnApplicationQuit\nThe message may not have any parameters.\nThe message will be ignored."},
        {"LevelLoadedInt", 0, "OnTransformChanged", "", ""},
        {"GenericMethods", kSlotUpdate, nullptr, "", ""},
        {"GenericMethods", kSlotAwake, nullptr, "GenericMethods", ""},
        {"GenericMethods", 0, "OnLevelWasLoaded", "", ""},
        {"ByRefMessage", 0, "OnLevelWasLoaded", "",
         "Script error: OnLevelWasLoaded\nThis message parameter has to be of type: int\nThe message will be ignored."},
        // The any-type message names no type.
        {"ByRefAnyType", 0, "OnControllerColliderHit", "",
         "Script error: OnControllerColliderHit\nThis message parameter has to be of type: \n"
         "The message will be ignored."},
        {"ByRefFilter", kSlotAudioFilterRead, nullptr, "",
         "Script error(ByRefFilter): OnAudioFilterRead.\nThe function parameters have to be of type: Single[] and Int32.\n"
         "The function will be ignored."},
        {"StaticOverloads", kSlotUpdate, nullptr, "", ""},
        {"StaticOverloads", kSlotLateUpdate, nullptr, "StaticOverloads", ""},
        {"StaticOverloads", 0, "OnLevelWasLoaded", "", ""},
    };
    for (const Case& c : cases)
    {
        const int slot = c.message != nullptr ? MessageSlot(c.message) : c.slot;
        // Many rows share a script and differ in the slot alone, so the trace names the script,
        // the slot and the message.
        SCOPED_TRACE(testing::Message() << c.script << " slot " << slot << (c.message ? " " : "") << (c.message ? c.message : ""));
        MonoClass* klass = CacheClass(c.script);
        ASSERT_NE(nullptr, klass);
        std::string output;
        MonoScriptCache* cache = BuildCaptured(klass, output);
        ASSERT_NE(nullptr, cache);
        EXPECT_EQ(kScriptTypeMonoBehaviour, cache->GetScriptType());
        // Fatal, because the slot used next may be one of the message slots, which lie within the
        // array only if it has this full length.
        ASSERT_EQ(kScriptMessageSlotCount + MessageHandlerTableInstance()->MessageCount(), cache->GetMethodCount());
        EXPECT_EQ(c.declaredBy, DeclaringClassName(cache->GetMethod(slot)));
        if (c.error[0] != '\0')
        {
            EXPECT_EQ(1, CountOccurrences(output, c.error)) << output;
        }
        // Counts the common beginning of all the reports, so a second, different error is noticed
        // too. It covers the whole class and not just the row's slot: a fixture class with one bad
        // method can't also serve in a row that expects no error.
        EXPECT_EQ(c.error[0] != '\0' ? 1 : 0, CountOccurrences(output, "Script error")) << output;
        // Without this the next row for the same script would be handed this cache again instead
        // of a new build.
        MonoScriptCache::Release(cache);
    }
}

// Even a class that can't be a script, or none at all, yields a cache, never null. Negative type
// codes mark the unusable ones, and those caches have no slots.
TEST_F(MonoScriptCacheRules, ClassesThatCannotBeScriptsGetACodeAndNoMethods)
{
    struct Case
    {
        const char* script; // null: the script's class was not found
        int type;
    };
    // IScript is an interface but gets the abstract code, since interfaces are marked abstract in
    // their metadata as well. ClosedGeneric is accepted, unlike the generic class below it.
    const Case cases[] = {
        {"Counter", kScriptTypeMonoBehaviour}, {"Settings", kScriptTypeScriptableObject},
        {"ClosedGeneric", kScriptTypeMonoBehaviour}, {"NotAScript", kScriptTypeNotDerived},
        {"AbstractScript", kScriptTypeAbstract}, {"IScript", kScriptTypeAbstract},
        {"GenericScript`1", kScriptTypeGeneric}, {nullptr, kScriptTypeMissing},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.script ? c.script : "no class");
        MonoClass* klass = c.script != nullptr ? CacheClass(c.script) : nullptr;
        // A misspelled fixture name stops here, before its null class could be mistaken for the
        // missing script case.
        ASSERT_TRUE(c.script == nullptr || klass != nullptr);
        std::string output;
        MonoScriptCache* cache = BuildCaptured(klass, output);
        EXPECT_EQ(c.type, cache->GetScriptType());
        EXPECT_EQ(klass, cache->GetClass());
        // Ties the two facts together in both directions: a negative code means no slots, and no
        // slots means a negative code.
        EXPECT_EQ(c.type < 0, cache->GetMethodCount() == 0);
        // For the unusable classes this asks a cache without slots for one, and the answer has to
        // be a null method and not a read past the empty array.
        EXPECT_TRUE(cache->GetMethod(kSlotUpdate).IsNull() || c.type >= 0);
        // A class that is refused as a whole is described by its code alone, and nothing goes to
        // the log while the cache is built.
        EXPECT_EQ(std::string::npos, output.find("Script error")) << output;
        MonoScriptCache::Release(cache);
    }
}

TEST(ScriptTypeErrors, TextsNameTheClassOrUnknown)
{
    struct Case
    {
        int code;
        const char* className;
        const char* text;
        bool usable;
    };
    // A null name and an empty one both become 'Unknown', and the text for a missing script leaves
    // the name out. Codes 2 and 3 both give an empty text though just one of them is usable, so
    // callers must ask IsUsableScriptType and not judge by the text.
    const Case cases[] = {
        {kScriptTypeMissing, "Player", "The referenced script on this Behaviour is missing!", false},
        {kScriptTypeGeneric, "Pool`1", "The class named 'Pool`1' is generic. Generic MonoBehaviours are not supported!", false},
        {kScriptTypeInterface, "IPlayer", "The class named 'IPlayer' is an interface. The script can't be an interface!", false},
        {kScriptTypeAbstract, "", "The class named 'Unknown' is abstract. The script class can't be abstract!", false},
        {kScriptTypeClassDoesNotExist, "Gone", "The class named 'Gone' does not exist!", false},
        {kScriptTypeNotDerived, "Plain", "The class named 'Plain' is not derived from MonoBehaviour or ScriptableObject!", false},
        {kScriptTypeNotInitialized, nullptr, "The class named 'Unknown' is not yet initialized!", false},
        {kScriptTypeMonoBehaviour, "Player", "", true},
        {kScriptTypeScriptableObject, "Player", "", true},
        {2, "Player", "", true},
        {3, "Player", "", false},
    };
    for (const Case& c : cases)
    {
        // Starts out filled so that the rows expecting an empty text prove that the old contents
        // are cleared.
        EngineString text = "stale";
        FormatScriptTypeError(text, c.code, c.className);
        EXPECT_EQ(c.text, std::string(text.c_str())) << c.code;
        EXPECT_EQ(c.usable, IsUsableScriptType(c.code)) << c.code;
    }
}

// Global because the callback is a plain function without a context argument. Each user has to
// clear it first.
std::vector<std::string> gRemoteMethods;
void CollectRemoteMethod(const char* name) { gRemoteMethods.push_back(name); }

// The names are announced while the cache is being built, so the callback is set before Build and
// taken away right after it; left in place, it would go on collecting from later builds. Comparing
// whole vectors checks the order and rules out duplicates in one go.
TEST_F(MonoScriptCacheRules, RemoteMethodsAreAnnouncedInNameOrder)
{
    gRemoteMethods.clear();
    SetRPCRegistrationCallback(CollectRemoteMethod);
    MonoScriptCache* cache = MonoScriptCache::Build(CacheClass("Remote"), false, nullptr);
    SetRPCRegistrationCallback(nullptr);
    MonoScriptCache::Release(cache);
    EXPECT_EQ(std::vector<std::string>({"Answer", "Ping"}), gRemoteMethods);
}

TEST_F(MonoScriptCacheRules, UnmanagedEntriesCallTheMethodAndHandBackItsException)
{
    MonoClass* klass = CacheClass("Counter");
    MonoScriptCache* cache = MonoScriptCache::Build(klass, false, nullptr);
    // Fatal, because this entry and the next are called as functions further down.
    ASSERT_NE(nullptr, cache->GetThunk(kSlotUpdate));
    ASSERT_NE(nullptr, cache->GetThunk(kSlotFixedUpdate));
    EXPECT_EQ(nullptr, cache->GetThunk(kSlotLateUpdate)) << "no method, no entry";
    EXPECT_EQ(cache->GetSlots()[kSlotUpdate].thunk, cache->GetThunk(kSlotUpdate));

    MonoObject* instance = ScriptObjectNew(klass);
    // ScriptObjectNew only allocates, so the constructor has to be run separately before the
    // object's methods are called.
    ScriptObjectRunConstructor(instance);
    // The cast fits slots whose method takes no arguments: the entry then receives the instance
    // and a place for the exception. A slot with parameters would need another function type.
    ScriptNoArgsThunk update = reinterpret_cast<ScriptNoArgsThunk>(cache->GetThunk(kSlotUpdate));
    MonoException* exception = nullptr;
    update(instance, &exception);
    update(instance, &exception);
    EXPECT_EQ(nullptr, exception);
    int updates = 0;
    mono_field_get_value(instance, ScriptClassGetFieldFromName(klass, "updates"), &updates);
    // Two calls through the entry raise the counter from 0 to 2, which shows that they reached
    // this very instance.
    EXPECT_EQ(2, updates);

    ScriptNoArgsThunk fixedUpdate = reinterpret_cast<ScriptNoArgsThunk>(cache->GetThunk(kSlotFixedUpdate));
    // The managed exception doesn't unwind through the native caller. It is stored in the
    // variable, so callers have to look at it after each call.
    fixedUpdate(instance, &exception);
    ASSERT_NE(nullptr, exception);
    EXPECT_STREQ("InvalidOperationException", ScriptClassGetName(ScriptObjectGetClass((MonoObject*)exception)));
    MonoScriptCache::Release(cache);
}

// The key leaves out the .dll ending and keeps both colons when the namespace is empty, as in the
// second row, so a global class can't share a key with one in a namespace.
TEST_F(MonoScriptCacheRules, KeysNameAssemblyNamespaceAndClass)
{
    struct Case
    {
        MonoClass* klass;
        const char* key;
    };
    const Case cases[] = {
        {CacheClass("Counter"), "ScriptCacheFixture:CacheFixtures:Counter"},
        {m_Manager->FindClass("ScriptCacheFixture.dll", "", "GlobalScript"), "ScriptCacheFixture::GlobalScript"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.key, std::string(ScriptingClassKey(c.klass).c_str()));
        MonoScriptCache* cache = MonoScriptCache::Build(c.klass, false, nullptr);
        // The hash covers the characters without the terminating zero, and the seed has to be the
        // one that Build uses.
        EXPECT_EQ(MurmurHash2A(c.key, strlen(c.key), 0xd00dd00d), cache->GetKeyHash()) << c.key;
        MonoScriptCache::Release(cache);
    }
    MonoScriptCache* missing = MonoScriptCache::Build(nullptr, false, nullptr);
    // A null class has no names to form a key from, so a fixed text of 13 characters is hashed in
    // its place.
    EXPECT_EQ(MurmurHash2A("ClassNotFound", 13, 0xd00dd00d), missing->GetKeyHash());
    MonoScriptCache::Release(missing);
}

// The registry looks caches up by hash, so two classes with equal hashes must still be told apart
// by their class, or one script would run with the other's methods.
TEST_F(MonoScriptCacheRules, ClassesWhoseKeysHashAlikeKeepTheirOwnCaches)
{
    MonoClass* behaviour = CacheClass("Twin51897");
    MonoClass* settings = CacheClass("Twin195361");
    MonoScriptCache* first = MonoScriptCache::Build(behaviour, false, nullptr);
    MonoScriptCache* second = MonoScriptCache::Build(settings, false, nullptr);
    // The rest depends on this collision. A change to the key's format, the hash or its seed ends
    // it, and then the fixture needs a new pair of names.
    ASSERT_EQ(first->GetKeyHash(), second->GetKeyHash()) << "the fixture's two names must collide";
    ASSERT_NE(first, second);
    EXPECT_EQ(behaviour, first->GetClass());
    EXPECT_EQ(settings, second->GetClass());
    EXPECT_EQ(kScriptTypeScriptableObject, second->GetScriptType());
    // Enable filled and Update empty show that the second cache was built from its own class and
    // doesn't repeat the methods of the first.
    EXPECT_FALSE(second->GetMethod(kSlotEnable).IsNull());
    EXPECT_TRUE(second->GetMethod(kSlotUpdate).IsNull());

    // Releasing either one leaves the other whole, in either order.
    MonoScriptCache* again = MonoScriptCache::Build(behaviour, false, nullptr);
    EXPECT_EQ(first, again);
    MonoScriptCache::Release(second);
    EXPECT_EQ(first, m_Manager->FindScriptCache(first->GetKeyHash()));
    // Two builds of the first class and the registry make 3, and releasing the colliding cache has
    // taken nothing from that.
    EXPECT_EQ(3, MonoScriptCache::RefCount(first));
    MonoScriptCache::Release(first);
    MonoScriptCache* later = MonoScriptCache::Build(settings, false, nullptr);
    EXPECT_EQ(settings, later->GetClass());
    MonoScriptCache::Release(again);
    // The registry counts no caches although later is still held: a cache that lost its place to a
    // colliding one lives by its holder's reference, outside the count. The line after this reads
    // it to show that it outlives the listed cache.
    EXPECT_EQ(0, m_Manager->ScriptCacheCount());
    EXPECT_EQ(settings, later->GetClass());
    MonoScriptCache::Release(later);
}

// The count for Counter goes from 3 with two builds to 4 with Retain and back to 3, then to 2 when
// the first holder lets go. The last holder's release leaves the registry alone with the cache,
// and that frees it.
TEST_F(MonoScriptCacheRules, HoldersShareOneCacheThatTheLastReleaseFrees)
{
    MonoClass* klass = CacheClass("Counter");
    MonoScriptCache* first = MonoScriptCache::Build(klass, false, nullptr);
    MonoScriptCache* second = MonoScriptCache::Build(klass, false, nullptr);
    ASSERT_EQ(first, second);
    EXPECT_EQ(first, m_Manager->FindScriptCache(first->GetKeyHash()));
    EXPECT_EQ(3, MonoScriptCache::RefCount(first)) << "two holders and the registry";
    MonoScriptCache::Retain(first);
    EXPECT_EQ(4, MonoScriptCache::RefCount(first));
    MonoScriptCache::Release(first);

    // A second class shows that freeing one cache leaves the other listed: the total goes from 2
    // to 1, not to 0.
    MonoScriptCache* other = MonoScriptCache::Build(CacheClass("Settings"), false, nullptr);
    EXPECT_NE(first, other);
    EXPECT_EQ(2, m_Manager->ScriptCacheCount());

    MonoScriptCache::Release(first);
    // Copied now because the release below frees the cache, and the look-up after it needs the
    // hash without touching that memory.
    const uint32_t keyHash = second->GetKeyHash();
    EXPECT_EQ(2, MonoScriptCache::RefCount(second));
    EXPECT_EQ(second, m_Manager->FindScriptCache(keyHash));
    MonoScriptCache::Release(second);
    EXPECT_EQ(nullptr, m_Manager->FindScriptCache(keyHash));
    EXPECT_EQ(1, m_Manager->ScriptCacheCount());
    MonoScriptCache::Release(other);
    EXPECT_EQ(0, m_Manager->ScriptCacheCount());
}
} // namespace
