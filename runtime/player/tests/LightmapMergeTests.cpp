// An additive level's lightmaps: appended to the current list, the loaded
// renderers' indices shifted past it, the loaded settings destroyed.
#include "runtime/player/PlayerRegistrations.h"
#include "runtime/player/tests/LevelTestFixture.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/transfer/LoadedObjectQueues.h"

#include <map>

namespace
{
const ClassID kClassStandInMeshRenderer = 23;

// Stands in for the renderers' own index field. Looking up a renderer that has no entry creates
// one with index 0, so each case sets its indices before the merge.
std::map<Object*, int> gLightmapIndices;
// One line for each append call, the loaded count first: "2 after 3" means 2 lightmaps appended to
// a list of 3.
std::vector<std::string> gAppends;

// The cast is unchecked, so it holds only for objects created with the lightmap settings class ID.
TestLightmapSettings& Settings(Object* object) { return *static_cast<TestLightmapSettings*>(object); }

class LightmapMerge : public LevelTest
{
protected:
    void SetUp() override
    {
        LevelTest::SetUp();
        gLightmapIndices.clear();
        gAppends.clear();
        // The slots are filled by position: count, mode, append. The append only records the call
        // and leaves the current count as it was, so a shift is checked against the count from
        // before the append.
        Registered<LightmapSettingsSlots>() = {[](Object* s) { return Settings(s).lightmapCount; },
                                      [](Object* s) { return Settings(s).lightmapsMode; },
                                      [](Object* current, Object* loaded) {
                                          gAppends.push_back(std::to_string(Settings(loaded).lightmapCount) +
                                                             " after " +
                                                             std::to_string(Settings(current).lightmapCount));
                                      }};
        Registered<RendererSlots>() = {[](Object* r) { return gLightmapIndices[r]; },
                              [](Object* r, int index) { gLightmapIndices[r] = index; }};
    }
    void TearDown() override
    {
        // The slots are global, so they are emptied here to keep later tests from calling these
        // recorders.
        Registered<LightmapSettingsSlots>() = {};
        Registered<RendererSlots>() = {};
        LevelTest::TearDown();
    }

    TestLightmapSettings* NewSettings(int count, int mode)
    {
        TestLightmapSettings* settings = static_cast<TestLightmapSettings*>(
            Object::CreateByClassID(kClassLightmapSettings, 0, kMemBaseObject, 0));
        settings->lightmapCount = count;
        settings->lightmapsMode = mode;
        return settings;
    }
};
} // namespace

TEST_F(LightmapMerge, AppendsShiftsAndDestroysTheLoadedSettings)
{
    struct Case
    {
        const char* name;
        int currentCount; // -1: no current settings
        int currentMode;
        int loadedCount;  // -1: no loaded settings
        int loadedMode;
        // The shift is the current count: with 3 current lightmaps, 0 becomes 3 and 253 becomes
        // 256, while 254 and -1 stay as they are. With a current count of 0 nothing moves.
        std::vector<int> shiftedIndices; // of renderers stored with 0, 253, 254, -1
        std::vector<std::string> appends;
        // A part of the expected output, matched anywhere in it; null means that no text about the
        // lightmaps mode may appear.
        const char* warning;
    };
    // The last two cases keep every index although the current list holds 3: an empty or absent
    // loaded list causes neither a shift nor an append.
    const Case cases[] = {
        {"same mode", 3, 1, 2, 1, {3, 256, 254, -1}, {"2 after 3"}, nullptr},
        {"different modes: the current one wins", 3, 1, 2, 2, {3, 256, 254, -1}, {"2 after 3"},
         "The loaded level has a different lightmaps mode than the current one. Current: Dual Lightmaps. Loaded: "
         "Directional Lightmaps. Will use: Dual Lightmaps."},
        {"a scene without lightmaps", 0, 0, 2, 3, {0, 253, 254, -1}, {"2 after 0"},
         "Current: Single Lightmaps. Loaded: RNM. Will use: Single Lightmaps."},
        {"a loaded list that is empty", 3, 1, 0, 1, {0, 253, 254, -1}, {}, nullptr},
        {"no loaded settings", 3, 1, -1, 0, {0, 253, 254, -1}, {}, nullptr},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        gAppends.clear();
        TestLightmapSettings* current = test.currentCount >= 0 ? NewSettings(test.currentCount, test.currentMode) : nullptr;
        SetGlobalManagerSlot(kLightmapSettingsSlot, current);
        LoadedObjectQueues queues;
        queues.Init(kMemTempAlloc);
        int loadedID = 0;
        if (test.loadedCount >= 0)
        {
            TestLightmapSettings* loaded = NewSettings(test.loadedCount, test.loadedMode);
            // The ID is taken before the merge, because the merge destroys the object and the
            // pointer can't be used to ask for it afterwards.
            loadedID = loaded->GetInstanceID();
            queues.Add(loaded);
        }
        std::vector<Object*> renderers;
        // The order of these indices must match the order of shiftedIndices, since the results are
        // compared by position.
        for (int index : {0, 253, 254, -1})
        {
            renderers.push_back(Object::CreateByClassID(kClassStandInMeshRenderer, 0, kMemBaseObject, 0));
            gLightmapIndices[renderers.back()] = index;
            queues.Add(renderers.back());
        }

        const std::string output = Output([&] { MergeLoadedLightmapSettings(queues); });
        for (size_t i = 0; i < renderers.size(); ++i)
            EXPECT_EQ(gLightmapIndices[renderers[i]], test.shiftedIndices[i]) << "renderer " << i;
        EXPECT_EQ(gAppends, test.appends);
        if (test.warning != nullptr)
        {
            EXPECT_NE(output.find(test.warning), std::string::npos) << output;
        }
        else
        {
            EXPECT_EQ(output.find("lightmaps mode"), std::string::npos) << output;
        }
        // An ID of 0 means that this case queued no settings; otherwise the lookup by ID must find
        // nothing.
        if (loadedID != 0)
        {
            EXPECT_EQ(Object::InstanceIDToObjectNoLock(loadedID), nullptr) << "the loaded settings are destroyed";
        }
        EXPECT_EQ(GlobalManagerAt(kLightmapSettingsSlot), current) << "the current settings stay";

        // The queues are emptied before the renderers are destroyed, so they don't hold pointers
        // to dead objects.
        queues.ClearAll();
        for (Object* renderer : renderers)
            DestroyObjectWithChecks(renderer, 0);
        if (current != nullptr)
            DestroyObjectWithChecks(current, 0);
        // The slot still points to the settings destroyed just above, so it is emptied as well.
        SetGlobalManagerSlot(kLightmapSettingsSlot, nullptr);
    }
}
