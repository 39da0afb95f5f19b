// Player tests over a Data folder with the demo's scripts: the folder is
// written with the options the test chooses, and the player program runs
// over it as a child process, its console gathered.
#pragma once

#include "Classes/tests/PlayerCommand.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/Object.h"
#include "testing/FileTestSupport.h"
#include "testing/MovieToolSupport.h"
#include "tools/databuilder/DataFolderBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>

class DemoDataPlayerTest : public testing::Test
{
protected:
    // <bundle>/Data with the demo's assemblies and the chosen options.
    void WriteDemoData(DataFolderOptions options)
    {
        CleanupAllClasses();
        Object::CleanupRegistry();
        RegisterClassesForDataBuilding();
        options.engineAssembly = QORTA_ENGINE_ASSEMBLY;
        options.gameAssemblies = {QORTA_GAME_ASSEMBLY, QORTA_BRENWICK_SECURITY_ASSEMBLY, QORTA_DEMO_ASSEMBLY,
                                  QORTA_UI_ASSEMBLY};
        std::string error;
        EXPECT_TRUE(WriteDataFolder(m_Bundle / "Data", options, error)) << error;
        for (int slot = 0; slot < kGlobalManagerSlotCount; ++slot)
            SetGlobalManagerSlot(slot, nullptr);
        UnregisterClassesForDataBuilding();
    }

    // Runs the player over the Data folder on Mesa, without sound, under
    // the command prefix (a time limit, say); its exit status (-1 when it did
    // not exit) and console, standard output and error together.
    int RunPlayer(const std::string& arguments, std::string& console, const std::string& prefix = std::string())
    {
        const std::string command = "QORTA_DEVICE_ROOT=" + QuotedForShell(m_Root.Path()) +
                                    " QORTA_AUDIO_OUTPUT=none LIBGL_ALWAYS_SOFTWARE=1 " + prefix + " " +
                                    QuotedForShell(QORTA_PLAYER) + " " + QuotedForShell(m_Bundle / "Data") + " " +
                                    arguments + " 2>&1";
        int status = 0;
        console = RunPlayerCommand(command, status);
        return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    TemporaryFolder m_Bundle;
    TemporaryFolder m_Root;
};
