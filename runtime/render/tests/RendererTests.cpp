// The renderer base: its stored form, joining and leaving the scene through
// the update list, the visibility messages, and material slots.
#include "runtime/render/tests/RendererSceneFixture.h"

#include "runtime/scene/tests/SerializeTestSupport.h"
#include "runtime/shaders/Material.h"
#include "runtime/transfer/TypeTree.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
// The length is explicit in the range constructor, so zero bytes stay in the string. Building from
// a char pointer would end at the first zero, and the expected forms below are full of them.
std::string Bytes(std::initializer_list<uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }
// Copies the four raw bytes of each float in the machine's own byte order, with no count or
// padding, so {2, 3, 0.5f, 0.25f} gives the 16 bytes of a bare Vector4f.
std::string RendererFloats(std::initializer_list<float> values)
{
    std::string bytes;
    for (float v : values)
        bytes.append(reinterpret_cast<const char*>(&v), 4);
    return bytes;
}
// Two raw bytes with no padding; a caller that needs four-byte alignment adds the two zero bytes
// itself, as the stored form does after the sorting order.
std::string Short(int16_t value) { return std::string(reinterpret_cast<const char*>(&value), 2); }

// Walks the tree parent first and prints one line per node: type, name, byte size in decimal and
// meta flag in hex. Children follow their parent in stored order, so comparing the text also
// compares field order and nesting.
void DumpFields(const TypeTree& node, int depth, std::string& out)
{
    char line[256];
    // The star takes its width from the argument list: an empty string padded to depth * 2 gives
    // the indent, so depth 2 starts with four spaces.
    snprintf(line, sizeof(line), "%*s%s %s %d 0x%x\n", depth * 2, "", node.m_Type.c_str(), node.m_Name.c_str(),
             node.m_ByteSize, node.m_MetaFlag);
    out += line;
    for (const TypeTree& child : node.m_Children)
        DumpFields(child, depth + 1, out);
}

// Collects event codes in the order they arrive. The callback is a plain function pointer, so the
// log travels as the untyped first argument and is cast back in Record; the pointer registered
// must therefore be an EventLog.
struct EventLog
{
    std::vector<int> events;
    static void Record(void* self, Object*, int code) { static_cast<EventLog*>(self)->events.push_back(code); }
};
} // namespace

// Writes a renderer whose fields differ from one another, compares the raw bytes, reads them into
// a second renderer and writes that again. A field swapped, dropped or padded differently shows up
// in one of the comparisons. The second half pins names, sizes and flags of the type tree.
TEST_F(RendererSceneTest, StoredFormIsTheComponentThenTheRendererFields)
{
    TestRenderer* renderer = NewRenderer("stored");
    renderer->SetMaterialCount(2);
    // Only slot 0 gets a material, so the stored form covers both a set pointer and an empty one.
    renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(5));
    renderer->AssignSubsetIndex(0, 5);
    renderer->SetCastShadows(true);
    renderer->SetReceiveShadows(false);
    renderer->SetLightmapIndex(3);
    renderer->SetLightmapTilingOffset(Vector4f(2, 3, 0.5f, 0.25f));
    renderer->SetUseLightProbes(true);
    renderer->SetSortingOrder(-2);

    // Reads in field order: game object pointer (8 bytes), four single-byte fields, the tiling
    // vector (16), two material pointers behind a count (20), two sub-mesh indices behind a count
    // (12), batch root (8), the probe flag filled up to 4, probe anchor (8), layer ID (4), and the
    // order with two bytes of fill. That is 88 bytes in total. Sub-mesh index 1 was never assigned
    // and is stored as 1.
    const std::string expected = Words({renderer->GetGameObject().GetInstanceID(), 0}) + Bytes({1, 1, 0, 3}) +
                                 RendererFloats({2, 3, 0.5f, 0.25f}) + Words({2, 5, 0, 0, 0}) + Words({2, 5, 1}) +
                                 Words({0, 0}) + Bytes({1, 0, 0, 0}) + Words({0, 0}) + Words({0}) + Short(-2) +
                                 Bytes({0, 0});
    const std::string written = WriteWithBody(*renderer);
    EXPECT_EQ(written, expected);

    TestRenderer* loaded = NewRenderer("loaded", Vector3f(), false);
    // The first word names the owning game object. It is swapped for the loaded renderer's own,
    // otherwise the read would point the second renderer at the first one's game object.
    const std::string own = Words({loaded->GetGameObject().GetInstanceID()});
    // The returned count must equal the full size: a smaller one would mean that trailing fields
    // were left unread.
    EXPECT_EQ(ReadWithBody(*loaded, own + written.substr(4)), written.size());
    EXPECT_EQ(WriteWithBody(*loaded), own + expected.substr(4));
    EXPECT_EQ(loaded->GetLightmapIndex(), 3);
    EXPECT_EQ(loaded->ReadSubsetIndex(1), 1);
    EXPECT_EQ(loaded->GetSortingLayerIndex(), 0) << "a layer ID the tag manager does not know reads as index 0";

    TypeTree layout;
    BuildObjectLayout(*renderer, layout, 0);
    std::string dump;
    DumpFields(layout, 0, dump);
    // Cuts off the component's own fields, which come before m_Enabled. The two leading spaces
    // match a direct child of the root, and everything from there to the end is compared, so a
    // field added at the end fails too.
    const std::string fields = dump.substr(dump.find("  bool m_Enabled"));
    // A size of -1 marks the nodes whose length depends on their content, here the two vectors and
    // their arrays. Any change to this text is a change to the stored layout, and data written
    // earlier depends on it.
    EXPECT_EQ(fields, "  bool m_Enabled 1 0x1\n"
                      "  bool m_CastShadows 1 0x0\n"
                      "  bool m_ReceiveShadows 1 0x0\n"
                      "  UInt8 m_LightmapIndex 1 0x800001\n"
                      "  Vector4f m_LightmapTilingOffset 16 0xa00001\n"
                      "    float x 4 0xa00001\n    float y 4 0xa00001\n    float z 4 0xa00001\n    float w 4 0xa00001\n"
                      "  vector m_Materials -1 0x0\n"
                      "    Array Array -1 0x0\n"
                      "      int size 4 0x0\n"
                      "      PPtr<Material> data 8 0x0\n"
                      "        int m_FileID 4 0x1\n        int m_PathID 4 0x1\n"
                      "  vector m_SubsetIndices -1 0x1\n"
                      "    Array Array -1 0x1\n"
                      "      int size 4 0x1\n"
                      "      unsigned int data 4 0x1\n"
                      "  PPtr<Transform> m_StaticBatchRoot 8 0x1\n"
                      "    int m_FileID 4 0x1\n    int m_PathID 4 0x1\n"
                      "  bool m_UseLightProbes 1 0x4000\n"
                      "  PPtr<Transform> m_LightProbeAnchor 8 0x4000\n"
                      "    int m_FileID 4 0x1\n    int m_PathID 4 0x1\n"
                      "  unsigned int m_SortingLayerID 4 0x1\n"
                      "  SInt16 m_SortingOrder 2 0x4001\n");
}

// Loading runs no check here: a sub-mesh table shorter than the material
// slots is fitted on awake, so reading slot i never passes its end.
TEST_F(RendererSceneTest, AwakeFitsAShortSubMeshTable)
{
    TestRenderer* renderer = NewRenderer("batched");
    renderer->SetMaterialCount(1);
    renderer->AssignSubsetIndex(0, 4);
    std::string stored = WriteWithBody(*renderer);
    // Three material slots stored beside the one sub-mesh index.
    const size_t materials = 8 + 4 + 16;
    // Replaces 12 bytes, the count 1 and one 8-byte pointer, with 28 bytes, the count 3 and three
    // null pointers. The replacement starts at offset 28, past the owner, the four byte fields and
    // the tiling vector. The sub-mesh table behind it moves along unchanged, still holding the
    // single index 4.
    stored.replace(materials, 12, Words({3, 0, 0, 0, 0, 0, 0}));
    TestRenderer* loaded = NewRenderer("loaded", Vector3f(), false);
    stored.replace(0, 4, Words({loaded->GetGameObject().GetInstanceID()}));
    ReadWithBody(*loaded, stored);
    // Stops here if the patched bytes were not read as three slots, since the checks after the
    // awake would then prove nothing.
    ASSERT_EQ(loaded->GetMaterialArray().size(), 3u);
    // The awake grows the table from one entry to three. The stored 4 is kept, and an added entry
    // gets its own position, so slot 2 reads 2.
    loaded->AwakeAfterLoad(0);
    ASSERT_EQ(loaded->GetSubsetIndices().size(), 3u);
    EXPECT_EQ(loaded->ReadSubsetIndex(0), 4);
    EXPECT_EQ(loaded->ReadSubsetIndex(2), 2);
}

// Each case first joins with everything on and only then applies its flags, so the four failing
// cases cover leaving the scene rather than never having entered it.
TEST_F(RendererSceneTest, JoiningTheSceneFollowsEnabledRenderableAndActive)
{
    struct Case
    {
        bool enabled, renderable, active;
        bool inScene;
    };
    // All three on, each one off by itself, then all off: any single condition is enough to keep
    // the renderer out.
    const Case cases[] = {
        {true, true, true, true},    {false, true, true, false},  {true, false, true, false},
        {true, true, false, false},  {false, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.enabled << c.renderable << c.active);
        TestRenderer* renderer = NewRenderer("r");
        Prepare();
        ASSERT_TRUE(renderer->IsInScene());
        renderer->GetGameObject().SetActive(c.active);
        renderer->SetEnabled(c.enabled);
        renderer->SetRenderable(c.renderable);
        Prepare();
        EXPECT_EQ(renderer->IsInScene(), c.inScene);
        // The preparation takes the renderer off the update list whether or not it joined. One
        // that stayed queued would be handled again at every preparation.
        EXPECT_FALSE(renderer->IsInUpdateList());
        if (c.inScene)
        {
            // The handle has to lead back to this very renderer. The cast gives the base pointer
            // that the entry holds.
            EXPECT_EQ(Scene().EntryAt(renderer->GetSceneHandle()).renderer, static_cast<BaseRenderer*>(renderer));
        }
        // Empties the scene before the next case, and the entry count proves that destruction
        // leaves no entry behind.
        DestroyRootHierarchies();
        EXPECT_EQ(Scene().GetEntryCount(), 0);
    }
}

// Leaving takes effect at once, while joining is only queued. Code that enables a renderer must
// not expect a scene handle until the next preparation has run.
TEST_F(RendererSceneTest, JoiningWaitsForThePreparationAndOffAndOnLinksOnce)
{
    TestRenderer* renderer = NewRenderer("r", Vector3f(4, 0, 0));
    EXPECT_FALSE(renderer->IsInScene());
    EXPECT_TRUE(renderer->IsInUpdateList());
    Prepare();
    // The first entry of an empty scene gets handle 0, so 0 is a valid handle and cannot stand for
    // "not in the scene".
    ASSERT_EQ(renderer->GetSceneHandle(), 0);
    EXPECT_EQ(Scene().BoundsAt(0).m_Center, Vector3f(4, 0, 0));

    EventLog log;
    // Registered after the first join, so the log holds only what the off and on cause.
    Object::AddEventCallback(renderer, EventLog::Record, &log);
    renderer->SetEnabled(false);
    EXPECT_FALSE(renderer->IsInScene());
    renderer->SetEnabled(true);
    EXPECT_TRUE(renderer->IsInUpdateList());
    EXPECT_FALSE(renderer->IsInScene()) << "back only after the next preparation";
    Prepare();
    EXPECT_TRUE(renderer->IsInScene());
    // One event for the whole round trip: leaving sends the invisible message although nothing had
    // seen the renderer, and joining again sends none.
    EXPECT_EQ(log.events, (std::vector<int>{kRendererEventBecameInvisible}));
    // The log lives on this stack frame while the renderer outlives the test body, so the callback
    // has to go before the log does.
    Object::RemoveEventCallback(renderer, EventLog::Record, &log);
}

TEST_F(RendererSceneTest, LeavingWhileVisibleSaysSoBeforeTheEntryGoes)
{
    TestRenderer* renderer = NewRenderer("seen");
    Prepare();
    // Marks entry 0, the only renderer here, as seen, which sends the visible message.
    See({0});
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"seen visible"}));
    EXPECT_TRUE(renderer->IsVisible());
    EventLog log;
    Object::AddEventCallback(renderer, EventLog::Record, &log);
    renderer->GetGameObject().SetActive(false);
    // Only the new message is listed: taking the log also empties it, so "seen visible" does not
    // come back.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"seen invisible"}));
    EXPECT_FALSE(renderer->IsVisible());
    EXPECT_FALSE(renderer->IsInScene());
    EXPECT_EQ(log.events, (std::vector<int>{kRendererEventBecameInvisible}));
    Object::RemoveEventCallback(renderer, EventLog::Record, &log);
}

TEST_F(RendererSceneTest, MaterialSlotsAndSubMeshIndices)
{
    TestRenderer* renderer = NewRenderer("r");
    Prepare();
    renderer->SetMaterialCount(1);
    renderer->AssignSubsetIndex(0, 5);
    // Flushes the bounds queued by the first setup, so that the empty list checked next speaks for
    // the repeated count alone.
    Scene().ApplyPendingBounds();
    renderer->SetMaterialCount(1);
    EXPECT_TRUE(Scene().PendingBoundsList().empty()) << "the same count marks nothing";
    renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(9));
    renderer->SetMaterialCount(3);
    // Growing from one slot to three keeps the assigned 5 and gives each new slot its own index.
    // The material in slot 0 survives as well, and slot 2 starts out empty.
    EXPECT_EQ(renderer->GetSubsetIndices(), (Renderer::SubsetIndices{5, 1, 2}));
    EXPECT_EQ(renderer->GetMaterialSlot(0).GetInstanceID(), 9);
    EXPECT_EQ(renderer->GetMaterialSlot(2).GetInstanceID(), 0);
    EXPECT_EQ(Scene().PendingBoundsList(), (std::vector<int>{0})) << "queued once";

    TestRenderer* other = NewRenderer("o");
    other->SetMaterialCount(2);
    // Slot 4 does not exist among two, so the 7 is dropped, yet the call still creates the table.
    other->AssignSubsetIndex(4, 7);
    EXPECT_EQ(other->GetSubsetIndices(), (Renderer::SubsetIndices{0, 1})) << "out of range: identity table only";
    other->ClearSubsetIndices();
    // With no table stored, reading a slot falls back to the slot's own index.
    EXPECT_EQ(other->ReadSubsetIndex(1), 1);
}

// The order fills the upper 16 bits and the layer index the lower 16, so order decides first and
// layer breaks ties. Order 3 on layer 0 gives 196608. The key is signed: order -1 sets the upper
// half to ones and sorts below 0.
TEST_F(RendererSceneTest, SortKeyIsOrderOverLayerIndex)
{
    TestRenderer* renderer = NewRenderer("r");
    renderer->SetSortingOrder(3);
    EXPECT_EQ(renderer->GetSortingKey(), 3 << 16);
    renderer->SetSortingOrder(-1);
    EXPECT_EQ(uint32_t(renderer->GetSortingKey()), 0xFFFF0000u);
    EXPECT_STREQ(renderer->GetSortingLayerName(), "");
    EXPECT_EQ(renderer->GetSortingLayerID(), 0);
}

namespace
{
// The renderer scene with real materials.
class RendererMaterials : public RendererSceneTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        RendererSceneTest::AddStandIns(standIns);
        standIns.erase(std::remove_if(standIns.begin(), standIns.end(),
                                      [](const StandInClass& c) { return c.classID == Qorta::Material::kClassID; }),
                       standIns.end());
        RegisterClass_Material();
    }
    // Notes a material for destruction in TearDown and hands it straight back. Null passes through
    // unrecorded, so a failed creation reaches the caller's own check. Wrap each material only
    // once, because a second entry would destroy it twice.
    Qorta::Material* Keep(Qorta::Material* material)
    {
        if (material != nullptr)
            m_Materials.push_back(material);
        return material;
    }
    // Destroys the kept materials while the base fixture is still up, and only then lets the base
    // take its own parts down.
    void TearDown() override
    {
        for (Qorta::Material* material : m_Materials)
            DestroyObjectNoChecks(material);
        RendererSceneTest::TearDown();
    }
    std::vector<Qorta::Material*> m_Materials;
};
} // namespace

// A slot is copied only while its material is not owned by the asking renderer. The new instance
// records that renderer as owner, and a second call recognises it by this.
TEST_F(RendererMaterials, OneInstancePerSlot)
{
    Qorta::Material* shared = Keep(Qorta::Material::CreateEmpty(kInstantiateOrCreateFromCodeAwakeFromLoad));
    ASSERT_NE(shared, nullptr);
    shared->SetObjectName("Shared");
    TestRenderer* renderer = NewRenderer("r");
    TestRenderer* other = NewRenderer("o");
    // Both renderers hold the same material in both slots, so any sharing of instances across
    // slots or renderers would show.
    for (TestRenderer* r : {renderer, other})
    {
        r->SetMaterialCount(2);
        r->SetMaterialSlot(0, PPtr<Qorta::Material>(shared));
        r->SetMaterialSlot(1, PPtr<Qorta::Material>(shared));
    }

    Qorta::Material* first = Keep(renderer->GetOrCreateMaterialInstance(0));
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, shared);
    EXPECT_STREQ(first->GetObjectName(), "Shared (Instance)");
    EXPECT_EQ(first->GetOwner(), renderer->GetInstanceID());
    EXPECT_EQ(renderer->GetMaterialSlot(0).GetInstanceID(), first->GetInstanceID());
    EXPECT_EQ(renderer->GetMaterialSlot(1).GetInstanceID(), shared->GetInstanceID()) << "only the asked slot";
    // Not wrapped in Keep: this is the instance already recorded above.
    EXPECT_EQ(renderer->GetOrCreateMaterialInstance(0), first) << "a second call: the same instance";

    Qorta::Material* second = Keep(renderer->GetOrCreateMaterialInstance(1));
    EXPECT_NE(second, first) << "each slot its own instance, though both held the same material";
    EXPECT_EQ(renderer->GetMaterialSlot(1).GetInstanceID(), second->GetInstanceID());
    EXPECT_EQ(renderer->GetMaterialArray().size(), 2u);

    // Another renderer holding the first's instance gets its own copy of it.
    other->SetMaterialSlot(0, PPtr<Qorta::Material>(first));
    Qorta::Material* others = Keep(other->GetOrCreateMaterialInstance(0));
    EXPECT_NE(others, first);
    // The material in the slot was already an instance, but with a foreign owner, so it is copied
    // again. The first renderer's slot must not notice.
    EXPECT_EQ(others->GetOwner(), other->GetInstanceID());
    EXPECT_EQ(renderer->GetMaterialSlot(0).GetInstanceID(), first->GetInstanceID());

    // A slot that cannot exist gets nothing, and the slots stay as they are.
    for (int index : {-1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()})
        EXPECT_EQ(renderer->GetOrCreateMaterialInstance(index), nullptr) << index;
    EXPECT_EQ(renderer->GetMaterialArray().size(), 2u);
}
