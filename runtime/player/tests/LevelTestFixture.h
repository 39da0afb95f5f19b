// Scenes for the level tests: the scene fixture with stored files, stand-ins
// for a global and a scene manager, the preload list class and a lightmap
// settings class whose list is a count.
#pragma once

#include "runtime/player/LevelLoading.h"
#include "runtime/player/PreloadData.h"
#include "runtime/scene/managers/GameManager.h"
#include "runtime/serialize/tests/SceneTestFixture.h"

enum : ClassID
{
    kClassStandInTimeManager = 5,      // a global manager: never read with a level
    kClassStandInRenderSettings = 104, // a scene manager
};

class TestLightmapSettings : public LevelGameManager
{
public:
    TestLightmapSettings(MemoryLabel label, int mode) : LevelGameManager(label, mode) {}
    int DynamicClassID() const override { return kClassLightmapSettings; }
    int lightmapCount = 0;
    int lightmapsMode = 0;
};

class LevelTest : public StoredSceneTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override;
    void SetUp() override;
    void TearDown() override;

    // A root "<name>" with a Transform and a TestPlain.
    Qorta::GameObject* NewPlainObject(const char* name);
    // Stores the game objects with their components under local IDs from 1
    // (then the extra objects), and destroys the originals.
    void WriteLevel(const char* fileName, const std::vector<Qorta::GameObject*>& gameObjects,
                    const std::vector<Object*>& extraObjects = {});
    static Qorta::GameObject* FindLive(const char* name);
};
