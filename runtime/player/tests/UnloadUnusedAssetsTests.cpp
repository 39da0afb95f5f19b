// The unused-asset pass in a running player with scripts: which objects
// survive through renderers, materials, statics, behaviours and coroutines,
// which go, and what the pass prints.
#include "runtime/player/tests/ScriptBehaviourTestFixture.h"

#include "runtime/core/files/BaseDirectory.h"
#include "runtime/player/GenericSlowGarbageCollector.h"
#include "runtime/player/PlayerRegistrations.h"
#include "runtime/player/PlayerStartup.h"
#include "runtime/player/SavedPlayerStartupSlots.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/settings/SettingsRegistrations.h"
#include "runtime/serialize/PathNamePersistentManager.h"
#include "runtime/serialize/PersistentManager.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/NamedObject.h"
#include "runtime/scripting/Coroutine.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/transfer/ReferenceRemapTransfer.h"
#include "testing/FileTestSupport.h"
#include "tools/writers/SerializedFileWriter.h"

#include <algorithm>
#include <regex>

namespace
{
// These tests build small graphs of engine and script objects, run the unused-asset pass and check
// by instance ID which objects are left. Simple engine classes registered under the IDs below
// report whatever references a test gives them, so a graph is made by filling their lists.
// Script-side references come from wrappers kept in a static, a behaviour's field or a coroutine.
// The usual course is to create the objects, note their IDs, run the pass, remove what kept them
// and run it again. The text printed by the pass is captured and checked as well.
enum : ClassID
{
    kTextureID = 28,
    kMaterialID = 21,
    kRendererID = 23,
    kBundleID = 142,
    kResourceTableID = 147,
};

// An engine object that names other objects by instance ID in its reference pass.
template<ClassID kID, class Base>
class Referrer : public Base
{
public:
    Referrer(MemoryLabel label, int mode) : Base(label, mode) {}
    int DynamicClassID() const override { return kID; }
    // The base class reports its own references first, then each listed ID goes to the functor,
    // which is how the pass can follow the edge. The functor's result is ignored, so the list
    // itself is never rewritten.
    void SerializeRemapReferences(ReferenceRemapTransfer& transfer) override
    {
        Base::SerializeRemapReferences(transfer);
        for (int id : references)
            transfer.GetGenerateIDFunctor()->GenerateInstanceID(id, 0);
    }
    // Holds instance IDs rather than pointers and owns nothing: an entry may outlive its object
    // without leaving a dangling pointer.
    std::vector<int> references;
};

typedef Referrer<kTextureID, NamedObject> TestTexture;
typedef Referrer<kMaterialID, NamedObject> TestMaterial;
// Derives from Component, unlike the other four, so that it can be attached to a game object and
// live and die with it.
typedef Referrer<kRendererID, Qorta::Component> TestRenderer;
typedef Referrer<kBundleID, NamedObject> TestBundle;
typedef Referrer<kResourceTableID, NamedObject> TestResourceTable;

// The base ID also picks the base's registration function: kClassComponent takes Component's, any
// other ID takes NamedObject's. A class with another base needs a further case here.
template<class T>
void RegisterReferrer(ClassID id, ClassID base, const char* name)
{
    RegisterClassWithBase(id, base, base == kClassComponent ? Qorta::Component::RegisterClass : NamedObject::RegisterClass, name,
                          sizeof(T), ProduceObject<T>, false);
}

class UnloadUnusedAssetsTest : public ScriptBehaviourTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        ScriptBehaviourTest::AddStandIns(standIns);
        // remove_if only moves the kept entries forward; the erase then cuts off the leftover
        // tail.
        standIns.erase(std::remove_if(standIns.begin(), standIns.end(),
                                      [](const StandInClass& c) { return c.classID == kRendererID || c.classID == kBundleID; }),
                       standIns.end());
        RegisterClassCallbacks(kTextureID, [] { RegisterReferrer<TestTexture>(kTextureID, kClassNamedObject, "Texture2D"); },
                               nullptr, nullptr, nullptr);
        RegisterClassCallbacks(kMaterialID, [] { RegisterReferrer<TestMaterial>(kMaterialID, kClassNamedObject, "Material"); },
                               nullptr, nullptr, nullptr);
        RegisterClassCallbacks(kRendererID, [] { RegisterReferrer<TestRenderer>(kRendererID, kClassComponent, "MeshRenderer"); },
                               nullptr, nullptr, nullptr);
        RegisterClassCallbacks(kBundleID, [] { RegisterReferrer<TestBundle>(kBundleID, kClassNamedObject, "AssetBundle"); },
                               nullptr, nullptr, nullptr);
        RegisterClassCallbacks(kResourceTableID,
                               [] { RegisterReferrer<TestResourceTable>(kResourceTableID, kClassNamedObject, "ResourceManager"); },
                               nullptr, nullptr, nullptr);
    }

    // Reloads the assemblies with the liveness fixture added. The class is looked up after the
    // reload, because a class pointer belongs to the assemblies loaded at that time.
    void SetUp() override
    {
        ScriptBehaviourTest::SetUp();
        testing::internal::CaptureStdout();
        m_Manager->SetAssemblyNames({"QortaEngine.dll", "", "BehaviourFixture.dll", "LivenessFixture.dll"});
        const int reload = m_Manager->ReloadAssembly();
        // The capture ends before the result is asserted: a failed assertion returns from SetUp at
        // once and would otherwise leave standard output captured.
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(kReloadSucceeded, reload);
        m_Graphs = m_Manager->FindClass("LivenessFixture.dll", "LivenessFixture", "Graphs");
        ASSERT_NE(m_Graphs, nullptr);
    }

    // Statics are cleared while the script runtime is still up, before the base class takes it
    // down. The null test covers a SetUp that returned early, when there is no class to call.
    void TearDown() override
    {
        if (m_Graphs != nullptr)
            CallGraphs("Clear", {});
        ScriptBehaviourTest::TearDown();
    }

    // The cast is unchecked, so id must be the one under which T was registered.
    template<class T>
    T* New(ClassID id)
    {
        return static_cast<T*>(Object::CreateByClassID(id, 0, kMemBaseObject, kCreateObjectDefault));
    }

    // Takes an ID instead of a pointer because the object may already be deleted, when even
    // reading its ID through the pointer would be invalid.
    static bool Alive(int instanceID) { return Object::InstanceIDToObjectNoLock(instanceID) != nullptr; }

    // Runs the pass and returns what it printed.
    std::string Unload()
    {
        // The texts are returned, so callers that only need the effect can ignore them.
        return Output([] { UnloadUnusedAssets(true); });
    }

    // Finds the static method by name and argument count, hence the null instance. An exception is
    // reported as a test failure with the method's name, and the result is still returned.
    MonoObject* CallGraphs(const char* name, std::vector<void*> arguments)
    {
        MonoMethod* method = mono_class_get_method_from_name(m_Graphs, name, (int)arguments.size());
        MonoObject* exception = nullptr;
        MonoObject* result = mono_runtime_invoke(method, nullptr, arguments.data(), &exception);
        EXPECT_EQ(exception, nullptr) << name;
        return result;
    }

    // The engine wrapper of an object whose class has no managed class of its own.
    MonoObject* WrapperOf(Object* object)
    {
        // The managed Texture class serves for every object, materials included: what counts for
        // the pass is the link from the wrapper to the native object, not the managed type.
        MonoObject* fresh = ScriptObjectNew(m_Manager->FindClass("QortaEngine.dll", "QortaEngine", "Texture"));
        return AttachManagedWrapper(fresh, object);
    }

    // Stays null until SetUp has found the class; TearDown relies on that.
    MonoClass* m_Graphs = nullptr;
};

// Runs the same graph twice, with a texture made in memory and with one read from a file, since
// both kinds must be kept and unloaded alike. The chain is game object, renderer, material,
// texture.
TEST_F(UnloadUnusedAssetsTest, TextureKeptThroughMaterialAndRendererGoesWithBothAfterItsGameObject)
{
    // The stored texture comes from a file written by the serialized-file writer.
    TemporaryFolder folder;
    {
        TestTexture* model = New<TestTexture>(kTextureID);
        model->SetObjectName("Stored Texture");
        SerializedFileWriter writer;
        writer.AddObject(1, *model);
        folder.WriteFile("sharedassets0.assets", writer.Build());
        // The model is only a source for the file. With it gone, the stored round has to read its
        // texture from disk.
        DestroyObjectNoChecks(model);
    }
    // Remembers whether this test made the manager, so that the end of the test destroys only what
    // it created itself.
    bool ownsPersistentManager = PersistentManagerPointer() == nullptr;
    if (ownsPersistentManager)
        PathNamePersistentManager::Create();
    SetBaseDirectory(folder.Path());

    for (bool stored : {false, true})
    {
        // Resolving the ID for local ID 1 in the file loads the texture; the other round creates
        // one that is not persistent, as the check below confirms.
        Object* texture = stored ? PPtrResolve(PersistentManagerInstance().InstanceIdFor("sharedassets0.assets", 1))
                                 : New<TestTexture>(kTextureID);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->IsPersistent(), stored);
        TestMaterial* material = New<TestMaterial>(kMaterialID);
        material->references = {texture->GetInstanceID()};
        Qorta::GameObject* holder = NewObject("Holder");
        TestRenderer* renderer = Add<TestRenderer>(holder, kRendererID);
        renderer->references = {material->GetInstanceID()};
        // Both IDs are copied now, because after the second pass the two pointers no longer refer
        // to live objects.
        int textureID = texture->GetInstanceID(), materialID = material->GetInstanceID();

        // With the holder alive the pass reaches the renderer, from there the material, and from
        // there the texture.
        Unload();
        EXPECT_TRUE(Alive(textureID)) << "stored " << stored;
        EXPECT_TRUE(Alive(materialID)) << "stored " << stored;

        // The renderer goes with its game object, which removes the only reference to the material
        // and so, indirectly, to the texture.
        DestroyObjectWithChecks(holder, 0);
        std::string printed = Unload();
        EXPECT_FALSE(Alive(textureID)) << "stored " << stored;
        EXPECT_FALSE(Alive(materialID)) << "stored " << stored;
        // The count of 2 is the material and the texture, so nothing else may be unused at this
        // point.
        EXPECT_NE(printed.find("\nUnloading 2 unused Assets to reduce memory usage. Loaded Objects now: "), std::string::npos)
            << printed;
        if (stored)
        {
            EXPECT_NE(PPtrResolve(textureID), nullptr) << "an unloaded stored object loads again by its ID";
        }
    }
    // The check at the end of the stored round loaded the texture again, so one live copy is left
    // to remove before the manager goes.
    if (Object* reloaded = Object::InstanceIDToObjectNoLock(PersistentManagerInstance().InstanceIdFor("sharedassets0.assets", 1)))
        DestroyObjectNoChecks(reloaded);
    // The base directory points into this test's own folder and is set back to the fixture data
    // before that folder goes out of scope.
    SetBaseDirectory(std::string(QORTA_SCRIPTING_FIXTURES) + "/Data");
    if (ownsPersistentManager)
        PersistentManager::DestroyGlobal();
}

// One pass judges all rows together. Each object has at most one possible reason to survive, so a
// wrong result points to a single rule.
TEST_F(UnloadUnusedAssetsTest, WhatKeepsAnObjectAndWhatDoesNot)
{
    TestTexture* flagged = New<TestTexture>(kTextureID);
    flagged->ApplyHideFlags(4);
    TestTexture* inBundle = New<TestTexture>(kTextureID);
    TestBundle* bundle = New<TestBundle>(kBundleID);
    bundle->references = {inBundle->GetInstanceID()};
    TestTexture* inTable = New<TestTexture>(kTextureID);
    TestResourceTable* table = New<TestResourceTable>(kResourceTableID);
    // The flag keeps the table itself alive. That its texture still goes shows that the table's
    // references do not count, rather than that the table was unloaded too.
    table->ApplyHideFlags(4);
    table->references = {inTable->GetInstanceID()};
    // A texture never follows its references.
    TestMaterial* onlyFromTexture = New<TestMaterial>(kMaterialID);
    // The texture is certain to survive through its flag, so the material's loss can only mean
    // that the edge from the texture was not followed.
    flagged->references = {onlyFromTexture->GetInstanceID()};

    struct Case
    {
        const char* name;
        int instanceID;
        bool survives;
    } cases[] = {
        {"hide flag 4 with no reference", flagged->GetInstanceID(), true},
        {"a run-time asset bundle", bundle->GetInstanceID(), true},
        {"referenced by an asset bundle only", inBundle->GetInstanceID(), false},
        {"referenced by the resource table only", inTable->GetInstanceID(), false},
        {"referenced by a texture only", onlyFromTexture->GetInstanceID(), false},
    };
    Unload();
    for (const Case& c : cases)
        EXPECT_EQ(Alive(c.instanceID), c.survives) << c.name;
}

// Covers the path from a managed static through a wrapper to the native object, for a texture and
// for a material.
TEST_F(UnloadUnusedAssetsTest, ObjectHeldByAScriptStaticSurvivesUntilTheStaticIsCleared)
{
    for (ClassID id : {kTextureID, kMaterialID})
    {
        Object* asset = Object::CreateByClassID(id, 0, kMemBaseObject, kCreateObjectDefault);
        int instanceID = asset->GetInstanceID();
        // The inner call runs first and returns a managed object holding the wrapper; the outer
        // call stores that object in the static. The native asset is therefore reached through two
        // managed steps.
        CallGraphs("HoldInStatic", {CallGraphs("Holding", {WrapperOf(asset)})});
        Unload();
        EXPECT_TRUE(Alive(instanceID)) << "class " << id;
        // Clearing the static is the only change between the two passes, so it alone explains why
        // the asset goes.
        CallGraphs("Clear", {});
        Unload();
        EXPECT_FALSE(Alive(instanceID)) << "class " << id;
    }
}

// Two textures hang on one behaviour, one through a field of its instance and one through a
// running coroutine. Stopping the coroutine must release the second without touching the first.
TEST_F(UnloadUnusedAssetsTest, BehaviourInstanceAndCoroutineLocalsKeepTheirObjects)
{
    Qorta::GameObject* gameObject = NewObject("Scripted");
    EngineString error;
    MonoClass* keeperClass = m_Manager->FindClass("LivenessFixture.dll", "LivenessFixture", "Keeper");
    ASSERT_NE(keeperClass, nullptr);
    MonoBehaviour* keeper =
        AsMonoBehaviour(AddComponentByClassID(*gameObject, kClassMonoBehaviour, reinterpret_cast<ScriptingClass*>(keeperClass), &error));
    ASSERT_NE(keeper, nullptr);
    TestTexture* inField = New<TestTexture>(kTextureID);
    TestTexture* inCoroutine = New<TestTexture>(kTextureID);
    int fieldID = inField->GetInstanceID(), coroutineID = inCoroutine->GetInstanceID();
    mono_field_set_value(keeper->GetInstance(), mono_class_get_field_from_name(keeperClass, "kept"), WrapperOf(inField));
    void* arguments[] = {WrapperOf(inCoroutine)};
    MonoObject* exception = nullptr;
    // Hold returns the enumerator, which keeps the wrapper passed to it. After this the enumerator
    // is what ties the second texture to the coroutine.
    MonoObject* enumerator =
        mono_runtime_invoke(mono_class_get_method_from_name(keeperClass, "Hold", 1), keeper->GetInstance(), arguments, &exception);
    ASSERT_EQ(exception, nullptr);
    // Started natively: no managed Coroutine shares the record, which the
    // behaviour's list alone owns until it stops.
    ASSERT_NE(CreateCoroutine(*keeper, enumerator, kNullScriptingMethod), nullptr);

    Unload();
    EXPECT_TRUE(Alive(fieldID));
    EXPECT_TRUE(Alive(coroutineID));

    // Once stopped, the coroutine no longer keeps its enumerator, so the second texture loses its
    // last holder. The behaviour and its field remain, and the first texture with them.
    StopAllCoroutines(*keeper);
    Unload();
    EXPECT_TRUE(Alive(fieldID));
    EXPECT_FALSE(Alive(coroutineID));
}

TEST_F(UnloadUnusedAssetsTest, PassWithNothingToUnloadPrintsZeroAndEveryTiming)
{
    // A first pass clears whatever set-up left unused, so that the measured pass really finds
    // nothing.
    Unload();
    TestTexture* kept = New<TestTexture>(kTextureID);
    kept->ApplyHideFlags(4);
    // Counted after the flagged texture is made, so the number includes it and must equal both the
    // count after the pass and the one printed.
    int live = Object::LiveObjectCount();
    std::string printed = Unload();
    EXPECT_EQ(Object::LiveObjectCount(), live);
    std::smatch match;
    ASSERT_TRUE(std::regex_search(printed, match,
                                  std::regex("\nUnloading 0 unused Assets to reduce memory usage\\. Loaded Objects now: ([0-9]+)\\.\n")))
        << printed;
    EXPECT_EQ(std::stoi(match[1]), live);
    // Every timing is a decimal with exactly six digits after the point, such as 0.123456. The
    // pattern checks the form and not the values, which differ from run to run.
    const char* number = "[0-9]+\\.[0-9]{6}";
    // The two spaces before DeleteObjects and the blank line at the end are part of the expected
    // text.
    std::string timings = std::string("Total: ") + number + " ms \\(FindLiveObjects: " + number + " ms CreateObjectMapping: " + number +
                          " ms MarkObjects: " + number + " ms  DeleteObjects: " + number + " ms\\)\n\n";
    EXPECT_TRUE(std::regex_search(printed, std::regex(timings))) << printed;
}

TEST_F(UnloadUnusedAssetsTest, ReplacingLevelCleanUpRunsThePassThroughTheStartUpRegistration)
{
    // Constructed before the start-up slots are installed, so that it sees them as they were; the
    // order of these two lines matters.
    const SavedPlayerStartupSlots saved;
    InstallPlayerStartupSlots();
    TestTexture* garbage = New<TestTexture>(kTextureID);
    int garbageID = garbage->GetInstanceID();
    // The pass is reached through the registered slot instead of a direct call, so the test fails
    // if the installation does not connect the two.
    std::string printed = Output([] { Registered<PlayerStartupSlots>().PostLoadStep(); });
    EXPECT_FALSE(Alive(garbageID));
    EXPECT_NE(printed.find("unused Assets to reduce memory usage. Loaded Objects now: "), std::string::npos) << printed;
    EXPECT_NE(printed.find("Total: "), std::string::npos) << printed;
}
} // namespace
