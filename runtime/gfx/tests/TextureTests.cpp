// The texture base: registration, stored settings, what reaches the device
// (anisotropy, equal setters), property entries, the ID map, and the global
// reloads by master limit and anisotropic filtering.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/Texture.h"
#include "runtime/gfx/TextureGlobalSettings.h"
#include "runtime/gfx/tests/RecordingGfxDevice.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/tests/SerializeTestSupport.h"
#include "runtime/scene/transfer/LayoutTransfer.h"
#include "runtime/settings/PlayerSettings.h"
#include "runtime/settings/SettingsRegistrations.h"
#include "runtime/transfer/TypeTree.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Texture is registered as abstract and has no factory, so the tests need a concrete class with
// its own ID before CreateByClassID can make one.
const ClassID kClassTestTexture = 233;

// Points at the event list of the running test. The hooks installed in SetUp are lambdas without
// captures and can't reach the fixture, so they go through this global. While it is null, Record
// drops the event.
std::vector<std::string>* gEvents = nullptr;
void Record(const std::string& event)
{
    if (gEvents != nullptr)
        gEvents->push_back(event);
}

// A concrete texture with fixed answers: 4x2 pixels and three levels (4x2, 2x1, 1x1). Dropping and
// restoring the device copy are written to the event list and do no device work, so tests can
// compare the exact order of a reload.
class TestTexture : public Texture
{
public:
    TestTexture(MemoryLabel label, int mode) : Texture(label, mode) {}
    int DynamicClassID() const override { return kClassTestTexture; }
    int ReadDimension() const override { return 2; }
    bool CopyImageOut(const PixelBufferView&, int) override { return false; }
    int ReadDataWidth() const override { return 4; }
    int ReadDataHeight() const override { return 2; }
    bool IncludesMipLevels() const override { return true; }
    int ReadMipCount() const override { return 3; }
    void DropDeviceCopy(bool force) override { Record("drop " + Name() + " force " + std::to_string(force)); }
    void RestoreDeviceCopy() override { Record("restore " + Name()); }
    std::string Name() const { return GetObjectName(); }

    static void RegisterClass()
    {
        // Texture::RegisterClass is handed over as the base's registration, and ProduceObject as
        // the factory behind CreateByClassID.
        RegisterClassWithBase(kClassTestTexture, kClassTexture, Texture::RegisterClass, "TestTexture",
                              sizeof(TestTexture), ProduceObject<TestTexture>, false);
    }
};

// Stands in for the procedural textures, which the global reloads skip.
class ProceduralStandIn : public TestTexture
{
public:
    ProceduralStandIn(MemoryLabel label, int mode) : TestTexture(label, mode) {}
    // This ID is what sets the object apart from other textures. It inherits the recording drop
    // and restore, so a reload that failed to skip it would show up as an extra event with its
    // name.
    int DynamicClassID() const override { return kClassProceduralTexture; }
    static void RegisterClass()
    {
        // The registry places this class directly under kClassTexture, although its C++ base is
        // TestTexture.
        RegisterClassWithBase(kClassProceduralTexture, kClassTexture, Texture::RegisterClass, "ProceduralTexture",
                              sizeof(ProceduralStandIn), ProduceObject<ProceduralStandIn>, false);
    }
};

// What a texture class stores of its settings.
struct SettingsHolder
{
    TextureSettings m_TextureSettings;
    // One template serves reading, writing and describing the layout, so the three can't disagree
    // about the field.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.Transfer(m_TextureSettings, "m_TextureSettings"); }
};

// Each test gets a fresh class registry, a recording device, hooks that write to m_Events, and
// global limits at their defaults. TearDown undoes this in an order that keeps the device and the
// registry in place while objects are destroyed.
class TextureTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Object::CleanupRegistry();
        Object::InitializeRegistry();
        Object::RegisterClass();
        // The derivation matrix is built from the class callbacks, which a
        // process registers once.
        static const bool registered = [] {
            // These callbacks must be in place before RegisterAllClasses runs. The static flag
            // holds them to one registration per process, whereas the registry itself is rebuilt
            // for every test.
            RegisterClassCallbacks(kClassTestTexture, TestTexture::RegisterClass, nullptr, nullptr, nullptr);
            RegisterClassCallbacks(kClassProceduralTexture, ProceduralStandIn::RegisterClass, nullptr, nullptr, nullptr);
            // The active colour space is read from the player settings.
            RegisterClassCallbacks(kClassPlayerSettings, PlayerSettings::RegisterClass, nullptr, nullptr, nullptr);
            return true;
        }();
        (void)registered;
        RegisterAllClasses();
        m_Device = QORTA_NEW(RecordingGfxDevice, kMemGfxDevice)();
        SetCurrentGfxDevice(m_Device);
        // Runs after the device is installed, because resetting the limits can push texture
        // settings, and before gEvents is set, so the reset leaves no events for the test to see.
        RestoreGlobals();
        gEvents = &m_Events;
        // The three hooks stand for linking an entry, sending it a mip bias and sending it a UV
        // scale. Entries are printed as plain numbers and never dereferenced, which lets tests
        // pass made-up addresses.
        Registered<TexturePropertyEntrySlots>() = TexturePropertyEntrySlots{
            [](TexturePropertyEntry* entry, Texture* texture, int index) {
                Record("link " + std::to_string((intptr_t)entry) + " -> " +
                       (texture ? static_cast<TestTexture*>(texture)->Name() : std::string("none")) + " at " +
                       std::to_string(index));
            },
            [](TexturePropertyEntry* entry, float bias) {
                Record("bias " + std::to_string((intptr_t)entry) + " " + std::to_string(bias));
            },
            [](TexturePropertyEntry* entry, float x, float y) {
                Record("uv " + std::to_string((intptr_t)entry) + " " + std::to_string(x) + " " + std::to_string(y));
            },
        };
        // The global reloads report procedural textures through this hook and sprites through the
        // next one, so each shows up as a single event after the ordinary textures.
        Registered<ProceduralMaterialSlots>().ReloadProceduralTextures = [](bool unload, bool reload) {
            Record("procedural " + std::to_string(unload) + " " + std::to_string(reload));
        };
        Registered<SpriteSlots>().MarkAllSpritesDirty = [] { Record("sprites dirty"); };
    }
    void TearDown() override
    {
        // Objects go first, while the current device and the class registry still exist for
        // whatever their destruction needs.
        for (Object* object : m_Objects)
            DestroyObjectNoChecks(object);
        // Cleared before RestoreGlobals and before the fixture's members end, so no later Record
        // call can write to a dead vector.
        gEvents = nullptr;
        Registered<TexturePropertyEntrySlots>() = {};
        Registered<ProceduralMaterialSlots>() = {};
        Registered<SpriteSlots>() = {};
        RestoreGlobals();
        SetCurrentGfxDevice(nullptr);
        Object::CleanupRegistry();
    }
    // The pair -1, -1 brings back the default limits 9 and 16. The mode is applied with force,
    // which goes through even when it is already the current one, and the master limit returns to
    // 0 without a reload.
    static void RestoreGlobals()
    {
        Texture::SetGlobalAnisotropicFilteringLimits(-1, -1);
        ApplyAnisotropicFilteringMode(kAnisotropicEnable, true);
        SetMasterTextureLimit(0, false);
    }

    // The cast holds for the two class IDs used here, since both factories make a TestTexture or a
    // class derived from it. The fixture owns the result and destroys it in TearDown, so a test
    // must not destroy it itself.
    TestTexture* NewTexture(const char* name, ClassID classID = kClassTestTexture)
    {
        auto* texture = static_cast<TestTexture*>(Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault));
        texture->SetObjectName(name);
        m_Objects.push_back(texture);
        return texture;
    }
    // Swapping hands over the log and leaves the device's own one empty, so the next call sees
    // just what happened in between. TakeEvents does the same for m_Events.
    std::vector<std::string> TakeDeviceLog()
    {
        std::vector<std::string> log;
        log.swap(m_Device->log);
        return log;
    }
    std::vector<std::string> TakeEvents()
    {
        std::vector<std::string> events;
        events.swap(m_Events);
        return events;
    }
    // The anisotropy of the one settings call that the push made.
    int SentAnisotropy(Texture& texture)
    {
        // Discards earlier calls, so the log afterwards holds this push alone.
        TakeDeviceLog();
        texture.PushSamplingSettings();
        const std::vector<std::string> log = TakeDeviceLog();
        // A wrong number of calls gives a value of -100 or lower, such as -102 for two calls,
        // which can't be confused with a real anisotropy and shows the count in the failure text.
        if (log.size() != 1)
            return -100 - (int)log.size();
        // The searched text is 7 characters long, so at + 7 is the first digit, and stoi stops at
        // the space behind the number.
        const size_t at = log[0].find(" aniso ");
        return std::stoi(log[0].substr(at + 7));
    }

    RecordingGfxDevice* m_Device = nullptr;
    std::vector<Object*> m_Objects;
    std::vector<std::string> m_Events;
};

TEST_F(TextureTest, RegistersAsAbstractUnderNamedObject)
{
    // SetUp has already registered every class. Starting again from an empty registry shows that
    // Texture::RegisterClass brings in its own bases.
    Object::CleanupRegistry();
    Object::InitializeRegistry();
    Texture::RegisterClass(); // NamedObject and its bases come first
    const ClassRecord* record = Object::FindClassRecord(kClassTexture);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->name, "Texture");
    EXPECT_TRUE(record->isAbstract);
    // Without a factory, the class can't be instantiated by its ID; the derived classes supply
    // their own.
    EXPECT_EQ(record->factory, nullptr);
    ASSERT_NE(record->base, nullptr);
    EXPECT_EQ(record->base->classID, kClassNamedObject);
    TestTexture::RegisterClass();
    ProceduralStandIn::RegisterClass();
}

// IDs are handed out at creation: non-zero and different for each texture. The other checks fix
// the defaults that later tests start from, such as filter 1, aniso 1 and wrap 0.
TEST_F(TextureTest, NewTextureHasDefaultsAndAnID)
{
    TestTexture* a = NewTexture("a");
    TestTexture* b = NewTexture("b");
    EXPECT_NE(a->GetTextureID(), 0);
    EXPECT_NE(a->GetTextureID(), b->GetTextureID());
    EXPECT_EQ(a->ReadSamplingTextureID(), a->GetTextureID());
    EXPECT_EQ(a->GetSettings().m_FilterMode, 1);
    EXPECT_EQ(a->GetSettings().m_Aniso, 1);
    EXPECT_EQ(a->GetSettings().m_WrapMode, 0);
    EXPECT_EQ(a->GetUVScale()[0], 1.0f);
    EXPECT_EQ(a->GetTexelSize()[1], 1.0f);
    EXPECT_EQ(a->GetGLWidth(), 4);
    EXPECT_EQ(a->ClassTraitFlag(), 1);
    EXPECT_FALSE(a->SupportsNPOTSize());
    EXPECT_TRUE(a->IsDerivedFrom(kClassTexture));
}

// Mode 0 sends 1 whatever is stored. Mode 1 keeps the level between 1 and the maximum, ignoring
// the minimum: limits 4 and 8 send 2 for 2, and 8 for 10. Mode 2 also raises the level to the
// minimum, so 2 becomes 9 by default, but a stored 0 still sends 1. Filter 0 sends 1 in modes 1
// and 2.
TEST_F(TextureTest, AnisotropySentForModeLevelFilterAndLimits)
{
    struct Case
    {
        int mode;
        int minimum, maximum; // the global pair, -1 for the defaults 9 and 16
        int aniso, filter;
        int sent;
    } const cases[] = {
        {1, -1, -1, 0, 1, 1},  {1, -1, -1, 8, 0, 1},  {1, -1, -1, 20, 1, 16}, {1, -1, -1, 4, 2, 4},
        {1, -1, -1, 1, 1, 1},  {2, -1, -1, 2, 1, 9},  {2, -1, -1, 0, 1, 1},   {2, -1, -1, 12, 2, 12},
        {2, -1, -1, 20, 1, 16}, {2, -1, -1, 4, 0, 1}, {0, -1, -1, 8, 1, 1},   {0, -1, -1, 20, 2, 1},
        {2, 4, 8, 2, 1, 4},    {2, 4, 8, 10, 1, 8},   {1, 4, 8, 2, 1, 2},     {1, 4, 8, 10, 1, 8},
    };
    TestTexture* texture = NewTexture("t");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " limits (" << c.minimum << ", " << c.maximum
                                        << ") aniso " << c.aniso << " filter " << c.filter);
        Texture::SetGlobalAnisotropicFilteringLimits(c.minimum, c.maximum);
        SetAnisotropicFilteringMode(c.mode);
        // Written straight into the settings, because SentAnisotropy empties the log and makes the
        // one push that counts.
        texture->AccessSettings().m_Aniso = c.aniso;
        texture->AccessSettings().m_FilterMode = c.filter;
        EXPECT_EQ(SentAnisotropy(*texture), c.sent);
    }
}

// There are two pairs: the forced limits, set globally, and the effective limits that the mode
// derives from them. Mode 2 uses the forced pair as it is, mode 1 lowers the minimum to 1, and
// mode 0 sets both to 1.
TEST_F(TextureTest, DefaultLimitsGiveTheEffectivePairOfEachMode)
{
    struct Case
    {
        int mode, minimum, maximum;
    } const cases[] = { {2, 9, 16}, {1, 1, 16}, {0, 1, 1} };
    // Moves the limits away from their defaults first, so that the -1 pair has something to reset.
    Texture::SetGlobalAnisotropicFilteringLimits(3, 5);
    Texture::SetGlobalAnisotropicFilteringLimits(-1, -1);
    int forcedMinimum, forcedMaximum;
    ReadForcedAnisotropyLimits(forcedMinimum, forcedMaximum);
    EXPECT_EQ(forcedMinimum, 9);
    EXPECT_EQ(forcedMaximum, 16);
    for (const Case& c : cases)
    {
        SetAnisotropicFilteringMode(c.mode);
        EXPECT_EQ(ReadAnisotropicFilteringMode(), c.mode);
        int minimum, maximum;
        ReadEffectiveAnisotropyLimits(minimum, maximum);
        EXPECT_EQ(minimum, c.minimum) << "mode " << c.mode;
        EXPECT_EQ(maximum, c.maximum) << "mode " << c.mode;
    }
}

TEST_F(TextureTest, GlobalAnisotropyChangesPushEveryTextureOnce)
{
    NewTexture("a");
    NewTexture("b");
    // Creating the textures may already have reached the device; those calls must not count
    // towards the first step.
    TakeDeviceLog();
    struct Step
    {
        const char* what;
        void (*apply)();
        // With two textures alive, a change costs two pushes and an equal value none. The steps
        // build on one another: the third repeats the mode set by the second, and the fourth
        // passes 9 and -1, which both resolve to the limits already in force.
        size_t pushes;
    } const steps[] = {
        {"same mode", [] { SetAnisotropicFilteringMode(kAnisotropicEnable); }, 0},
        {"new mode", [] { SetAnisotropicFilteringMode(kAnisotropicForceEnable); }, 2},
        {"forced same mode", [] { ApplyAnisotropicFilteringMode(kAnisotropicForceEnable, true); }, 2},
        {"same limits", [] { Texture::SetGlobalAnisotropicFilteringLimits(9, -1); }, 0},
        {"new limits", [] { Texture::SetGlobalAnisotropicFilteringLimits(2, 4); }, 2},
    };
    for (const Step& step : steps)
    {
        step.apply();
        EXPECT_EQ(TakeDeviceLog().size(), step.pushes) << step.what;
    }
}

// The setter reports a bad bound but does not clamp it, so a reader of the effective pair can see
// values outside 1 to 16. Each bound is checked on its own: -1 and 20 give two messages, the
// minimum first.
TEST_F(TextureTest, EffectiveLimitsOutOfRangeAreLoggedAndKept)
{
    struct Case
    {
        int minimum, maximum;
        std::vector<std::string> messages;
    } const cases[] = {
        {1, 16, {}},
        {0, 16, {"gUserMinAniso < 1"}},
        {2, 17, {"gUserMaxAniso > 16"}},
        {-1, 20, {"gUserMinAniso < 1", "gUserMaxAniso > 16"}},
    };
    for (const Case& c : cases)
    {
        // Made anew for each row, so messages from one pair don't carry over to the next.
        LogCapture log;
        SetEffectiveAnisotropyLimits(c.minimum, c.maximum);
        std::vector<std::string> messages;
        // Keeps the first line of each message. If there is no line break, find returns npos and
        // substr keeps the whole text.
        for (const std::string& text : log.Messages())
            messages.push_back(text.substr(0, text.find('\n')));
        EXPECT_EQ(messages, c.messages) << c.minimum << ", " << c.maximum;
        int minimum, maximum;
        ReadEffectiveAnisotropyLimits(minimum, maximum);
        EXPECT_EQ(minimum, c.minimum);
        EXPECT_EQ(maximum, c.maximum);
    }
}

TEST_F(TextureTest, EqualSettersMakeNoDeviceCall)
{
    TestTexture* texture = NewTexture("t");
    texture->SetObjectName("t");
    struct Case
    {
        const char* what;
        // Taking every value as an int lets one table cover all setters; the mip bias is converted
        // to float on the way.
        void (*set)(Texture&, int);
        // The first value must be what the texture holds when its row runs. The last row starts at
        // 1 because the colour space row before it left 1 behind, so these rows can't be reordered
        // freely.
        int current, changed;
        bool pushes;
    } const cases[] = {
        {"filter", [](Texture& t, int v) { t.SetFilterMode(v); }, 1, 2, true},
        {"aniso", [](Texture& t, int v) { t.SetAnisoLevel(v); }, 1, 4, true},
        {"mip bias", [](Texture& t, int v) { t.SetMipMapBias((float)v); }, 0, -1, true},
        {"wrap", [](Texture& t, int v) { t.SetWrapMode(v); }, 0, 1, true},
        {"lightmap format", [](Texture& t, int v) { t.SetLightmapFormat(v); }, 0, 6, true},
        {"colour space", [](Texture& t, int v) { t.SetColorSpace(v); }, 0, 1, true},
        {"stored colour space", [](Texture& t, int v) { t.StoreColorSpace(v); }, 1, 0, false},
    };
    for (const Case& c : cases)
    {
        TakeDeviceLog();
        c.set(*texture, c.current);
        EXPECT_TRUE(TakeDeviceLog().empty()) << c.what << ": the current value touches nothing";
        c.set(*texture, c.changed);
        // StoreColorSpace changes the stored value without a push, so a caller that wants the
        // device to know must push the settings afterwards.
        EXPECT_EQ(TakeDeviceLog().size(), c.pushes ? 1u : 0u) << c.what;
    }
    // The last row left the colour space at 0. Setting it to 1 makes sure the 0 expected below
    // comes from the missing linear colour space and not from the texture.
    texture->SetColorSpace(1);
    TakeDeviceLog();
    texture->PushSamplingSettings();
    const std::vector<std::string> log = TakeDeviceLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "texture params id " + std::to_string(texture->GetTextureID()) +
                          " dimension 2 filter 2 wrap 1 aniso 4 mips 1 colour space 0")
        << "without a linear active colour space the device is sent 0";
}

// The texture's own colour space of 1 reaches the device just when player settings exist, they
// select 1 and the device supports sRGB textures. Each of the other rows breaks one of these
// conditions and expects 0.
TEST_F(TextureTest, DeviceGetsTheOwnColourSpaceOnlyWhileLinearIsActive)
{
    auto* settings = static_cast<PlayerSettings*>(
        Object::CreateByClassID(kClassPlayerSettings, 0, kMemManager, kCreateObjectDefault));
    m_Objects.push_back(settings);
    // Static, so that the support hook, a lambda without captures, can read the value each row
    // sets.
    static bool sRGB;
    Registered<GfxDeviceSlots>().HasSRGBTextureSupport = +[]() { return sRGB; };
    TestTexture* texture = NewTexture("t");
    texture->StoreColorSpace(1);
    struct Case
    {
        const char* what;
        bool settingsExist, supported;
        int stored, sent;
    } const cases[] = {
        {"linear with sRGB", true, true, 1, 1},
        {"gamma", true, true, 0, 0},
        {"linear without sRGB", true, false, 1, 0},
        {"no player settings", false, true, 1, 0},
    };
    for (const Case& c : cases)
    {
        SetGlobalManagerSlot(kPlayerSettingsSlot, c.settingsExist ? settings : nullptr);
        sRGB = c.supported;
        settings->m_ActiveColorSpace = c.stored;
        TakeDeviceLog();
        texture->PushSamplingSettings();
        const std::vector<std::string> log = TakeDeviceLog();
        ASSERT_EQ(log.size(), 1u) << c.what;
        // The colour space is the last word of the logged line, so the text after the final space
        // is the value sent.
        EXPECT_EQ(log[0].substr(log[0].rfind(' ') + 1), std::to_string(c.sent)) << c.what << ": " << log[0];
    }
    // The manager slot must be emptied before TearDown destroys the settings object, or it would
    // keep pointing at freed memory. TearDown doesn't reset the sRGB hook either, so that is
    // cleared here as well.
    SetGlobalManagerSlot(kPlayerSettingsSlot, nullptr);
    Registered<GfxDeviceSlots>().HasSRGBTextureSupport = nullptr;
}

// Loading keeps the stored numbers as they are; CheckConsistency then limits the filter to 0 to 2
// and the wrap mode to 0 or 1. A stored filter of 5 becomes 2 and a wrap of -3 becomes 0, while
// aniso and mip bias pass through unchanged.
TEST_F(TextureTest, StoredSettingsAreClampedOnLoad)
{
    struct Case
    {
        int32_t filter, aniso;
        float bias;
        int32_t wrap;
        int32_t loadedFilter, loadedWrap;
    } const cases[] = {
        {5, 3, 0.5f, -3, 2, 0}, {-1, 0, 0.0f, 7, 0, 1}, {2, 16, -1.0f, 1, 2, 1}, {0, 1, 0.0f, 0, 0, 0},
    };
    TestTexture* texture = NewTexture("t");
    for (const Case& c : cases)
    {
        // The stored form is four 4-byte values in the order filter, aniso, bias, wrap, which
        // makes the 16 bytes expected from the read.
        std::string bytes = Words({ c.filter, c.aniso }) + std::string((const char*)&c.bias, 4) + Words({ c.wrap });
        SettingsHolder holder;
        EXPECT_EQ(ReadWithBody(holder, bytes), 16u);
        texture->AccessSettings() = holder.m_TextureSettings;
        texture->CheckConsistency();
        EXPECT_EQ(texture->GetSettings().m_FilterMode, c.loadedFilter) << "stored filter " << c.filter;
        EXPECT_EQ(texture->GetSettings().m_WrapMode, c.loadedWrap) << "stored wrap " << c.wrap;
        EXPECT_EQ(texture->GetSettings().m_Aniso, c.aniso);
        EXPECT_EQ(texture->GetSettings().m_MipBias, c.bias);
        // The clamping touched the texture's copy, not the holder, so writing the holder gives
        // back the original bytes, including values out of range.
        EXPECT_EQ(WriteWithBody(holder), bytes) << "written back as read";
    }

    SettingsHolder holder;
    TypeTree root;
    LayoutTransfer layout(root, 0, &holder, sizeof(holder));
    layout.BeginField("Base", "Holder", &holder, 0);
    holder.Transfer(layout);
    layout.EndField();
    ASSERT_EQ(root.m_Children.size(), 1u);
    const TypeTree& settings = root.m_Children.front();
    EXPECT_EQ(std::string(settings.m_Type.c_str()), "GLTextureSettings");
    std::vector<std::string> names;
    for (const TypeTree& field : settings.m_Children)
        names.push_back(field.m_Name.c_str());
    // This is the same order as the bytes built above. Moving or renaming a field would change the
    // described layout of stored settings.
    EXPECT_EQ(names, (std::vector<std::string>{ "m_FilterMode", "m_Aniso", "m_MipBias", "m_WrapMode" }));
}

TEST_F(TextureTest, PropertyEntriesKeepDenseBackLinks)
{
    TestTexture* texture = NewTexture("t");
    // Made-up addresses that serve as identities. The hooks print them in decimal, so 0x10, 0x20
    // and 0x30 appear as 16, 32 and 48.
    auto* a = reinterpret_cast<TexturePropertyEntry*>(0x10);
    auto* b = reinterpret_cast<TexturePropertyEntry*>(0x20);
    auto* c = reinterpret_cast<TexturePropertyEntry*>(0x30);
    texture->AddPropertyEntry(a);
    texture->AddPropertyEntry(b);
    texture->AddPropertyEntry(c);
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{ "link 16 -> t at 0", "link 32 -> t at 1", "link 48 -> t at 2" }));

    // Removal swaps instead of shifting: the last entry takes place 0 and is told its new index
    // first, then the removed one is unlinked. Entries store their own index, so skipping the
    // first message would leave a wrong back link. The order is now c, b.
    texture->UnlinkPropertyEntry(a, 0);
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{ "link 48 -> t at 0", "link 16 -> none at 0" }))
        << "the last entry moves into the freed place";
    ASSERT_EQ(texture->PropertyEntryCount(), 2);
    EXPECT_EQ(texture->PropertyEntryAt(0), c);
    EXPECT_EQ(texture->PropertyEntryAt(1), b);

    // Both values reach the entries in their current order, c before b. The UV scale is set and
    // then pushed explicitly, and each entry hears of it once.
    texture->SetMipMapBias(0.5f);
    texture->SetUVScale(0.25f, 2.0f);
    texture->PushUVScaleToProperties();
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{ "bias 48 0.500000", "bias 32 0.500000", "uv 48 0.250000 2.000000",
                                                        "uv 32 0.250000 2.000000" }));

    const int id = texture->GetTextureID();
    // The map entry is added by hand so the release has something to remove; the lookup below must
    // then find nothing under the old ID.
    TextureIDMap::InsertUnique(id, texture);
    TakeDeviceLog();
    EXPECT_TRUE(texture->ReleaseMainThreadResources());
    // Every entry is unlinked without being told of a new place, since the whole list goes away.
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{ "link 48 -> none at 0", "link 32 -> none at 0" }));
    EXPECT_EQ(TakeDeviceLog(), (std::vector<std::string>{ "release texture id " + std::to_string(id) }));
    EXPECT_EQ(texture->GetTextureID(), 0);
    EXPECT_EQ(texture->PropertyEntryCount(), 0);
    EXPECT_EQ(TextureIDMap::Find(id), nullptr);
    // The first release set the texture ID to 0, so this one has no device texture to give back.
    texture->ReleaseMainThreadResources();
    EXPECT_TRUE(TakeDeviceLog().empty()) << "a second release has nothing left to return";
}

TEST_F(TextureTest, TextureIDMapKeepsTheFirstTexture)
{
    TestTexture* a = NewTexture("a");
    TestTexture* b = NewTexture("b");
    TextureIDMap::InsertUnique(7001, a);
    // A second insert under a used ID is ignored and does not replace the first texture.
    TextureIDMap::InsertUnique(7001, b);
    EXPECT_EQ(TextureIDMap::Find(7001), a);
    TextureIDMap::Erase(7001);
    EXPECT_EQ(TextureIDMap::Find(7001), nullptr);
    // Erasing an ID that is no longer in the map must do nothing, which lets release code call it
    // without looking first.
    TextureIDMap::Erase(7001);
}

TEST_F(TextureTest, MasterTextureLimitReloadsOnlyOnChange)
{
    TestTexture* x = NewTexture("x");
    NewTexture("procedural", kClassProceduralTexture);
    TestTexture* y = NewTexture("y");
    // Reloads run by instance ID, which need not follow the order of creation, so the expected
    // names are put in ID order first.
    const bool xFirst = x->GetInstanceID() < y->GetInstanceID();
    const std::string a = xFirst ? "x" : "y", b = xFirst ? "y" : "x";
    struct Step
    {
        int limit;
        bool reload;
        // The steps share the limit. Setting 1 without a reload and then 1 with a reload gives no
        // events, because the second call sees no change; a skipped reload is not made up later.
        // Going to 2 finally reloads both textures, one after the other.
        std::vector<std::string> events;
    } const steps[] = {
        {0, true, {}},
        {1, false, {}},
        {1, true, {}},
        {2, true, {"drop " + a + " force 0", "restore " + a, "drop " + b + " force 0", "restore " + b, "procedural 1 1",
                   "sprites dirty"}},
    };
    for (const Step& step : steps)
    {
        SetMasterTextureLimit(step.limit, step.reload);
        EXPECT_EQ(MasterTextureLimit(), step.limit);
        EXPECT_EQ(TakeEvents(), step.events) << "limit " << step.limit << " reload " << step.reload;
    }
}

TEST_F(TextureTest, ReloadAllTexturesInInstanceOrder)
{
    TestTexture* x = NewTexture("x");
    NewTexture("procedural", kClassProceduralTexture);
    TestTexture* y = NewTexture("y");
    const bool xFirst = x->GetInstanceID() < y->GetInstanceID();
    const std::string a = xFirst ? "x" : "y", b = xFirst ? "y" : "x";
    // The entry goes on the texture that is handled first, so its unlink event has a fixed place
    // in the expected list.
    TestTexture* linked = xFirst ? x : y;
    linked->AddPropertyEntry(reinterpret_cast<TexturePropertyEntry*>(0x10));
    TakeEvents();
    struct Case
    {
        bool unload, reload, force;
        // Each texture is dropped and restored before the next one starts. In the first case the
        // entry is unlinked between the two, so it never holds on to the dropped copy. That case
        // uses up the link, which is why the later rows list none and the order of the rows
        // matters.
        std::vector<std::string> events;
    } const cases[] = {
        {true, true, false,
         {"drop " + a + " force 0", "link 16 -> none at 0", "restore " + a, "drop " + b + " force 0", "restore " + b,
          "procedural 1 1", "sprites dirty"}},
        {true, false, true, {"drop " + a + " force 1", "drop " + b + " force 1", "procedural 1 0", "sprites dirty"}},
        {false, true, false, {"restore " + a, "restore " + b, "procedural 0 1", "sprites dirty"}},
    };
    for (const Case& c : cases)
    {
        ReloadAllTextures(c.unload, c.reload, c.force);
        EXPECT_EQ(TakeEvents(), c.events) << c.unload << c.reload << c.force;
    }
    // Reloading does not link the entry again; whoever needs it must add it anew.
    EXPECT_EQ(linked->PropertyEntryCount(), 0);
}

TEST_F(TextureTest, NPOTSupportByDeviceLevel)
{
    // The capabilities are global and TearDown does not reset them, so the test puts the level
    // back itself.
    const int saved = GetGfxCaps().npotLevel;
    struct Case
    {
        int level;
        // Level 1 covers textures without mip levels alone, and level 2 covers both kinds, so a
        // caller must say which kind it means to create.
        bool plain, mipMapped;
    } const cases[] = { {0, false, false}, {1, true, false}, {2, true, true} };
    for (const Case& c : cases)
    {
        GetGfxCaps().npotLevel = c.level;
        EXPECT_EQ(HasNPOTSupport(false), c.plain) << c.level;
        EXPECT_EQ(HasNPOTSupport(true), c.mipMapped) << c.level;
    }
    GetGfxCaps().npotLevel = saved;
}
} // namespace
