// Writes a --game Data folder with every assembly the player ships (the
// controllers reach the plug-in kits), as the player tests of the game use it.
#pragma once

#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/Object.h"
#include "tools/databuilder/DataFolderBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

inline void WriteGameDataFolder(const std::string& dataFolder, const DataFolderOptions::PlayFieldOptions& field = {})
{
    CleanupAllClasses();
    Object::CleanupRegistry();
    RegisterClassesForDataBuilding();
    DataFolderOptions options;
    options.game = true;
    options.appConfig.name = kGameConfigName;
    options.appConfig.identifier = "com.qorta.game";
    options.engineAssembly = QORTA_ENGINE_ASSEMBLY;
    options.gameAssemblies = {QORTA_GAME_ASSEMBLY};
    for (const auto& entry : std::filesystem::directory_iterator(QORTA_PLAYER_MANAGED_FOLDER))
    {
        const std::string name = entry.path().filename().string();
        if (name != "QortaEngine.dll" && name != "Assembly-CSharp.dll" && entry.path().extension() == ".dll")
            options.gameAssemblies.push_back(entry.path().string());
    }
    options.playField = field;
    std::string error;
    ASSERT_TRUE(WriteDataFolder(dataFolder, options, error)) << error;
    for (int slot = 0; slot < kGlobalManagerSlotCount; ++slot)
        SetGlobalManagerSlot(slot, nullptr);
    UnregisterClassesForDataBuilding();
}
