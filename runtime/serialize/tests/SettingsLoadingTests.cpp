// The settings managers as start-up loads them: read from a "mainData" that
// the engine's own write pass produced, awakened (the remembered quality
// level applies), or created from code when the file lacks them.
#include "platform/ios/DeviceContainer.h"
#include "runtime/core/files/BaseDirectory.h"
#include "runtime/device/PlayerPrefs.h"
#include "runtime/serialize/GlobalManagerLoading.h"
#include "runtime/serialize/PathNamePersistentManager.h"
#include "runtime/serialize/PersistentManager.h"
#include "runtime/serialize/tests/SettingsTestSupport.h"
#include "runtime/settings/PlayerSettings.h"
#include "runtime/settings/QualitySettings.h"
#include "testing/FileTestSupport.h"
#include "tools/writers/SerializedFileWriter.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
class SettingsLoadingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        DeviceContainer::SetRoot(m_Root.Path());
        PlayerPrefs::DeleteAll();
        // The class lists and the object registry are shared by the whole process, so whatever an
        // earlier test left is cleared before the classes are registered again.
        CleanupAllClasses();
        Object::CleanupRegistry();
        Object::InitializeRegistry();
        RegisterGameManagerClassCallbacks();
        RegisterGlobalGameManagerClassCallbacks();
        RegisterClass_PlayerSettings();
        RegisterClass_QualitySettings();
        RegisterAllClasses();
        InitializeAllClasses();
        GlobalManagerTable::SetupClassIDs();
        PathNamePersistentManager::Create();
        SetBaseDirectory(m_Data.Path());
    }
    void TearDown() override
    {
        std::vector<Object*> live;
        // The live objects are collected into a list first, so destroying them does not disturb
        // the search. This also catches managers that the loading made and no test holds.
        Object::FindAllDerivedObjectPointers(kClassObject, &live, 0);
        for (Object* object : live)
            DestroyObjectNoChecks(object);
        // The slots would otherwise keep pointers to the managers just destroyed, and the next
        // test would find them.
        for (int slot = 0; slot < kGlobalManagerSlotCount; ++slot)
            SetGlobalManagerSlot(slot, nullptr);
        PersistentManager::DestroyGlobal();
        ClearBaseDirectory();
        CleanupAllClasses();
    }

    // Writes "mainData" with the given managers and destroys them, as a
    // build would leave the player nothing but the file.
    void WriteMainData(const std::vector<Object*>& managers)
    {
        SerializedFileWriter writer;
        // Local IDs start at 1 and follow the order of the list: the first manager gets 1, the
        // second 2.
        for (size_t i = 0; i < managers.size(); ++i)
            writer.AddObject((int64_t)i + 1, *managers[i]);
        m_Data.WriteFile("mainData", writer.Build());
        // The caller's pointers are dead after this call, so a test must look up the loaded
        // managers anew.
        for (Object* manager : managers)
            DestroyObjectNoChecks(manager);
    }
    template<class T>
    T* CreateFromCode(ClassID classID)
    {
        // The cast is not checked, so T must be the class that classID names. Nothing records the
        // object: WriteMainData destroys it, or TearDown finds it among the live ones.
        return static_cast<T*>(Object::CreateByClassID(classID, 0, kMemManager, kCreateObjectDefault));
    }

    // One folder is the device container's root and the other the base directory that holds
    // "mainData", so saved preferences and game data stay apart.
    TemporaryFolder m_Root;
    TemporaryFolder m_Data;
};
} // namespace

TEST_F(SettingsLoadingTest, StoredManagersLoadWithTheirValues)
{
    struct Case
    {
        const char* name;
        int remembered; // -1: no preference
        int current;
    };
    // Both rounds store level 2 in the file. Only the second has a preference, and its 4 must win
    // over the stored value.
    for (const Case& test : {Case{"the stored level", -1, 2}, Case{"the remembered level", 4, 4}})
    {
        SCOPED_TRACE(test.name);
        // The framework has already run SetUp once. Taking everything down and up again gives each
        // round an empty registry, free slots and no preference from the round before.
        TearDown();
        SetUp();
        PlayerSettings* player = CreateFromCode<PlayerSettings>(kClassPlayerSettings);
        player->m_TargetIOSGraphics = 3;
        player->m_ProductName = "Demo Game";
        player->m_RunInBackground = true;
        player->m_ReservedStoreFlag = true;
        player->m_IPhoneBundleIdentifier = "com.qorta.demo";
        QualitySettings* quality = CreateFromCode<QualitySettings>(kClassQualitySettings);
        // The defaults are filled in before the edits, so that the edits are what gets written.
        quality->ResetToDefaults();
        quality->m_CurrentQuality = 2;
        // Level 4 is changed although level 2 is the current one, so the check after loading shows
        // that the other levels are stored too.
        quality->m_QualitySettings[4].shadowDistance = 33.0f;
        WriteMainData({player, quality});
        // The preference must be set before the loading, because the quality settings take it over
        // while they are awakened.
        if (test.remembered >= 0)
            PlayerPrefs::SetInt("QortaGraphicsQuality", test.remembered);

        EngineString result;
        PlayerLoadGlobalManagers(result, "mainData");
        EXPECT_EQ(result, "");
        PlayerSettings* loadedPlayer = PlayerSettingsPointer();
        QualitySettings* loadedQuality = QualitySettingsPointer();
        ASSERT_NE(loadedPlayer, nullptr);
        ASSERT_NE(loadedQuality, nullptr);
        EXPECT_TRUE(loadedPlayer->IsPersistent());
        EXPECT_TRUE(loadedQuality->IsPersistent());
        EXPECT_EQ(loadedPlayer->m_TargetIOSGraphics, 3);
        EXPECT_EQ(loadedPlayer->m_ProductName, "Demo Game");
        EXPECT_TRUE(loadedPlayer->m_RunInBackground);
        EXPECT_TRUE(loadedPlayer->m_ReservedStoreFlag);
        EXPECT_EQ(loadedPlayer->m_IPhoneBundleIdentifier, "com.qorta.demo");
        // The remembered level changes only the current index; the levels themselves still come
        // from the file.
        EXPECT_EQ(loadedQuality->GetCurrentIndex(), test.current);
        EXPECT_EQ(loadedQuality->m_QualitySettings[4].shadowDistance, 33.0f);
    }
}

TEST_F(SettingsLoadingTest, MissingManagersAreCreatedFromCode)
{
    PlayerPrefs::SetInt("QortaGraphicsQuality", 1);
    // An empty list still writes a valid file with no objects, so the loading finds "mainData" and
    // lacks only the managers.
    WriteMainData({});
    EngineString result;
    testing::internal::CaptureStdout();
    PlayerLoadGlobalManagers(result, "mainData");
    std::string output = testing::internal::GetCapturedStdout();
    // Missing managers are not an error: the result stays empty, and just the output tells that
    // they were created.
    EXPECT_EQ(result, "");
    EXPECT_NE(output.find("creating from code 129"), std::string::npos) << output;
    EXPECT_NE(output.find("creating from code 47"), std::string::npos) << output;
    ASSERT_NE(PlayerSettingsPointer(), nullptr);
    ASSERT_NE(QualitySettingsPointer(), nullptr);
    EXPECT_EQ(PlayerSettingsInstance().m_IPhoneBundleIdentifier, "com.Company.ProductName");
    EXPECT_EQ(QualitySettingsInstance().m_QualitySettings.size(), 6u);
    // Level 1 lies within the six default levels. A manager made from code must apply the
    // preference just as a loaded one does.
    EXPECT_EQ(QualitySettingsInstance().GetCurrentIndex(), 1) << "the preference still applies";
}
