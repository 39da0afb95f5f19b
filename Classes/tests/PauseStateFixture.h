// Test support for code that pauses and resumes the player: the pause state
// changes only once the build settings exist, so the fixture makes them and
// leaves the player running at the end.
#pragma once

#include "runtime/player/PlayerStartup.h"
#include "runtime/serialize/BuildSettings.h"
#include "runtime/serialize/tests/SettingsTestSupport.h"

#include <gtest/gtest.h>

class PauseStateTest : public testing::Test, protected SettingsRegistryTest
{
protected:
    void SetUp() override
    {
        SetUpRegistry({BuildSettings::RegisterClass});
        m_Build = static_cast<BuildSettings*>(
            Object::CreateByClassID(kClassBuildSettings, 0, kMemManager, kCreateObjectDefault));
        SetGlobalManagerSlot(kBuildSettingsSlot, m_Build);
        SetPlayerPause(0);
    }
    void TearDown() override
    {
        SetPlayerPause(0);
        SetGlobalManagerSlot(kBuildSettingsSlot, nullptr);
        DestroyObjectNoChecks(m_Build);
        TearDownRegistry();
    }

    BuildSettings* m_Build = nullptr;
};
