// Scripts read and edit terrain data: every call registered once, the
// height block checks, the script-made asset, the plain waving-grass stores,
// the two checked compositions and the terrain collider's data.
#include "runtime/bindings/BindingArrays.h"
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/tests/PhysicsBindingsFixture.h"
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/Texture.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/gfx/tests/RecordingGfxDevice.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/object/MessageIdentifier.h"
#include "runtime/scene/object/NamedObject.h"
#include "runtime/terrain/TerrainCollider.h"
#include "runtime/terrain/TerrainData.h"

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
// The list is a function-local static because the handler that fills it is a lambda with no
// captures, which cannot reach a fixture member. It outlives each test, so SetUp clears it.
std::vector<int>& TerrainNotices()
{
    static std::vector<int> notices;
    return notices;
}

// Joins the physics bindings fixture to a recording graphics device and the terrain classes. The
// base class drives the two registration hooks, and the tests then work through NewTerrain and
// Probe.
class TerrainDataBindingsTest : public PhysicsBindingsTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        PhysicsBindingsTest::AddStandIns(standIns);
        RegisterClass_NamedObject();
        RegisterClass_Texture();
        RegisterClass_Texture2D();
        RegisterClass_TerrainCollider();
        RegisterClass_TerrainData();
    }
    void RegisterMoreHandlers() override
    {
        // The test listener records the integer carried by each terrain-changed message, so a test
        // can tell a silent store from one that notified the users of the asset.
        RegisterMessageHandler(
            kClassTestListener, kTerrainChanged,
            [](Object*, int, MessageData& data) { TerrainNotices().push_back(data.GetInt()); }, kMessageParameterInt);
    }
    void SetUp() override
    {
        // Notices left by an earlier test would otherwise be counted in this one.
        TerrainNotices().clear();
        // The device becomes current before the base SetUp runs, so whatever is made there or
        // later finds it in place.
        m_Device = QORTA_NEW(RecordingGfxDevice, kMemGfxDevice)();
        SetCurrentGfxDevice(m_Device);
        PhysicsBindingsTest::SetUp();
    }
    void TearDown() override
    {
        // Terrain data (scripts' too) goes first: it destroys the textures it
        // made, which the fixture's sweep would otherwise meet freed.
        std::vector<Object*> terrains;
        // The pointers are gathered into a vector first, so the search over live objects has ended
        // before the first one is destroyed.
        Object::FindAllDerivedObjectPointers(kClassTerrainData, &terrains, 0);
        for (Object* object : terrains)
            DestroyObjectNoChecks(object);
        PhysicsBindingsTest::TearDown();
        // The device goes last, as the objects destroyed above may still release their resources
        // through it.
        SetCurrentGfxDevice(nullptr);
    }
    TerrainData* NewTerrain()
    {
        TerrainData* terrain = static_cast<TerrainData*>(
            Object::CreateByClassID(kClassTerrainData, 0, kMemBaseObject, kCreateObjectDefault));
        // A map of 33 samples a side has 32 intervals. The dimensions expected by the height and
        // size tests all follow from this number.
        terrain->GetHeightmap().SetResolution(33);
        return terrain;
    }
    std::string Probe(const char* operation, Object* self, float x = 0.0f)
    {
        // The managed side answers with text, and an exception comes back as its class and
        // message, so results and failures are compared in the same way.
        return RunProbe("TerrainProbe", operation, self, x);
    }
    RecordingGfxDevice* m_Device = nullptr;
};
} // namespace

TEST_F(TerrainDataBindingsTest, EveryTerrainDataAndColliderCallIsRegisteredOnce)
{
    std::set<std::string> names;
    std::map<std::string, int> perClass;
    for (const InternalCallRow& row : GeneratedInternalCallRows())
    {
        // The second member of the insert result is false when the name was already in the set.
        // The check covers the whole table, not only the terrain rows.
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        const std::string name = row.name;
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test. The "::" in the prefix keeps a longer class name beginning with
        // "TerrainData" from being counted.
        for (const char* kind : {"TerrainData", "TerrainCollider"})
            if (name.rfind(std::string("QortaEngine.") + kind + "::", 0) == 0)
                ++perClass[kind];
    }
    // The prototype and tree-instance rows come with the prototype types.
    EXPECT_GE(perClass["TerrainData"], 57);
    // The collider's count is exact, so a third row fails here, while the count above is a lower
    // bound that lets rows be added.
    EXPECT_EQ(perClass["TerrainCollider"], 2);
    for (const char* name : {"Internal_Create", "GetHeights", "Internal_SetHeights", "Internal_SetHeightsDelayLOD",
                             "INTERNAL_get_size", "INTERNAL_set_wavingGrassTint", "GetSupportedLayers",
                             "Internal_SetDetailLayer", "INTERNAL_CALL_RemoveTrees", "GetAlphamaps",
                             "Internal_SetAlphamaps", "get_alphamapTextureCount", "HasUser", "RemoveUser"})
        EXPECT_EQ(names.count(std::string("QortaEngine.TerrainData::") + name), 1u) << name;
}

TEST_F(TerrainDataBindingsTest, ScriptMadeTerrainDataHasTheSmallestHeightMap)
{
    // No native asset is passed in, because the script makes its own. TearDown finds that one by
    // its class and destroys it.
    EXPECT_EQ(Probe("create", nullptr), "33 33 33 True");
}

TEST_F(TerrainDataBindingsTest, HeightBlocksAreCheckedAgainstTheMap)
{
    TerrainData* terrain = NewTerrain();
    const std::string outside = "ArgumentException: Trying to access out-of-bounds terrain height information.";
    struct Case
    {
        const char* operation;
        std::string expected;
    };
    // The cases share one terrain and run in order, so the round trip, which edits the heights,
    // stands last.
    const Case cases[] = {
        {"heights all", "33x33"},
        {"heights past row", outside},
        {"heights empty", "0"},
        // A negative width whose sum still lands on the map makes no array.
        {"heights negative width", outside},
        {"set heights null", "NullReferenceException: Object reference not set to an instance of an object."},
        {"heights round trip", "0.1 0.2 0.3 0.4 0.5 0.6 | 0.6"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Probe(c.operation, terrain), c.expected) << c.operation;
    // Before the engine: a block at -1 is refused even where it would fit.
    EXPECT_EQ(Probe("set heights at -1", terrain).rfind("ArgumentException: ", 0), 0u);
}

TEST_F(TerrainDataBindingsTest, ShortArraysAreRefusedRatherThanReadPastTheirEnd)
{
    // The registered function is called directly with an array built here, so the block size can
    // be made to disagree with the array length.
    TerrainData* terrain = NewTerrain();
    MonoObject* self = GetOrCreateManagedWrapper(terrain);
    // Nothing checks this signature against the registered function: the cast below takes it as
    // given, so it has to change together with the native one.
    typedef void (*SetBlock)(MonoObject*, int, int, int, int, MonoArray*);
    SetBlock set = reinterpret_cast<SetBlock>(Row("QortaEngine.TerrainData::Internal_SetHeights"));
    ASSERT_NE(set, nullptr);
    // The array holds a single float, while the first call below claims a block of 20 by 20, which
    // would need 400.
    MonoArray* one = ScriptArrayNew2D(BindingBuiltinClass(kBuiltinSingle), 1, 1);
    *static_cast<float*>(ScriptArrayElementAddress(one, 0, sizeof(float))) = 0.5f;
    set(self, 0, 0, 20, 20, one);
    // The sample is still 0, so a refused block writes nothing, not even the one value that was
    // present.
    EXPECT_EQ(terrain->GetHeightmap().GetRawSample(0, 0), 0);
    set(self, 0, 0, 1, 1, one);
    // The same array with a block that fits is stored, 0.5 becoming the raw sample 16383. This
    // shows that the 0 above came from the refusal and not from a setter that stores nothing.
    EXPECT_EQ(terrain->GetHeightmap().GetRawSample(0, 0), 16383);
}

TEST_F(TerrainDataBindingsTest, WavingGrassSettersStoreAndNotifyNobody)
{
    TerrainData* terrain = NewTerrain();
    Qorta::GameObject* user = NewObject("user");
    Add<TestListener>(user, kClassTestListener);
    terrain->AddUser(user);
    // Cleared after AddUser, so that a notice sent while the user joined is not blamed on the
    // setters.
    TerrainNotices().clear();
    EXPECT_EQ(Probe("waving", terrain, 2.5f), "0.25 0.75 2.5 0.1 0.2 0.3 0.4");
    EXPECT_TRUE(TerrainNotices().empty());
    // The 2.5 handed to the probe must also be in the native database, so the script did not
    // merely read back a copy of its own.
    EXPECT_FLOAT_EQ(terrain->GetDetailDatabase().GetWavingGrassSpeed(), 2.5f);
    // The listener hears what does notify: a script's refresh reaches it.
    EXPECT_EQ(Probe("refresh", terrain), "refreshed");
    EXPECT_FALSE(TerrainNotices().empty());
}

// A script's refresh rebuilds the detail prototypes there and then, not at
// the next draw.
TEST_F(TerrainDataBindingsTest, ARefreshRebuildsTheDetailPrototypesAtOnce)
{
    TerrainData* terrain = NewTerrain();
    terrain->GetDetailDatabase().SetDetailPrototypesDirty();
    EXPECT_EQ(Probe("refresh", terrain), "refreshed");
    // Nothing is drawn between marking the prototypes dirty and this check, so the refresh itself
    // must have cleared the flag.
    EXPECT_FALSE(terrain->GetDetailDatabase().ArePrototypesDirty());
}

TEST_F(TerrainDataBindingsTest, SizeAndSplatCallsAnswerForTheAsset)
{
    TerrainData* terrain = NewTerrain();
    // The figures fit 33 samples a side: 32 intervals of 2 make 64, and 32 intervals of 1 make 32.
    EXPECT_EQ(Probe("size", terrain), "2 20 1 | 64 20 32");
    EXPECT_EQ(Probe("alphamaps at -1", terrain), "ArgumentException: Invalid argument for GetAlphaMaps");
    // Only the start of the answer is compared, which fixes the exception's class and leaves its
    // message free.
    EXPECT_EQ(Probe("alphamaps layers", terrain).rfind("Exception: ", 0), 0u);
    EXPECT_EQ(Probe("alphamap textures", terrain), "0 0");
    // A block of negative size makes no array.
    EXPECT_EQ(Probe("detail layer negative", terrain), "ArgumentException: Invalid argument for GetDetailLayer");
}

TEST_F(TerrainDataBindingsTest, ADestroyedAssetRaisesTheEmptyNullReference)
{
    TerrainData* terrain = NewTerrain();
    // The wrapper has to be fetched while the asset is alive, since the native pointer must not be
    // used after the destruction below.
    MonoObject* wrapper = GetOrCreateManagedWrapper(terrain);
    ASSERT_NE(wrapper, nullptr);
    DestroyObjectNoChecks(terrain);
    // Probe takes a native object, which no longer exists here, so the call is put together by
    // hand around the wrapper that was kept.
    ScriptingInvocation call(FixtureClass("TerrainProbe"), "Run");
    call.arguments.PushString("width");
    call.arguments.PushObject(wrapper);
    call.arguments.PushFloat(0.0f);
    MonoObject* returned = call.Call();
    ASSERT_NE(returned, nullptr);
    // Nothing follows the colon: a destroyed asset gives an empty message, unlike the null array
    // in the height block test, whose message has text.
    EXPECT_EQ(std::string(ScriptStringToUTF8String(reinterpret_cast<MonoString*>(returned)).c_str()),
              "NullReferenceException: ");
}

TEST_F(TerrainDataBindingsTest, TheColliderKeepsItsDataWhenGivenItAgain)
{
    TerrainData* terrain = NewTerrain();
    TerrainCollider* collider = Add<TerrainCollider>(NewObject("ground"), kClassTerrainCollider);
    collider->SetTerrainData(PPtr<TerrainData>(terrain));
    ASSERT_NE(collider->GetShape(), nullptr);
    // The shape's address is remembered to show that handing the collider the data it already has
    // leaves the shape in place.
    const qphys::Shape* shape = collider->GetShape();
    EXPECT_EQ(Probe("collider data", collider), "33 True");
    EXPECT_EQ(collider->GetShape(), shape);
    EXPECT_EQ(Probe("collider clear", collider), "True");
    // Taking the data away must also drop the shape that was built from it.
    EXPECT_EQ(collider->GetShape(), nullptr);
}

// The expected figures are sums of the counts given below: 64 x 9 makes 576 calls, and 39 + 63 +
// 63 makes 165 raised exceptions.
TEST_F(TerrainDataBindingsTest, BlocksNearTheIntLimitsRaiseOrStayInsideTheirArrays)
{
    TerrainData* terrain = NewTerrain();
    // Two splat and two detail prototypes, with a detail resolution of 64, give the layer calls
    // something to address, so they are not turned away merely because the asset is empty.
    terrain->GetSplatDatabase().SetSplatPrototypes(std::vector<SplatPrototype>(2));
    terrain->GetDetailDatabase().GetDetailPrototypes().resize(2);
    terrain->GetDetailDatabase().SetDetailResolution(64, 16);
    LogCapture log; // the alphamaps report rectangles past them
    // 64 places x 9 calls; raised: the alphamaps at a negative start (39
    // places) and the height blocks anywhere but (0, 0) (63 places, both the
    // getter and the checked setter).
    EXPECT_EQ(Probe("extreme blocks", terrain), "576 165");
}
