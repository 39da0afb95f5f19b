// Which behaviours run the built-in "Terrain" script: level loading shifts
// only those terrains' lightmap indices, through the slot the player fills.
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/player/BuiltinResources.h"
#include "runtime/player/PlayerRegistrations.h"
#include "runtime/player/PlayerStartup.h"
#include "runtime/player/SavedPlayerStartupSlots.h"
#include "runtime/player/tests/ScriptBehaviourTestFixture.h"
#include "runtime/scripting/MonoScript.h"
#include "runtime/scripting/ScriptingRegistrations.h"
#include "runtime/serialize/PathNamePersistentManager.h"
#include "runtime/serialize/PersistentManager.h"
#include "runtime/settings/SettingsRegistrations.h"

namespace
{
class BuiltinTerrainScriptTest : public ScriptBehaviourTest
{
protected:
    void SetUp() override
    {
        ScriptBehaviourTest::SetUp();
        PathNamePersistentManager::Create();
        DestroyBuiltinResourceTables();
        CreateBuiltinResourceTables();
        InitializeBuiltinResources();
    }
    void TearDown() override
    {
        if (m_TerrainScriptID != 0)
            Object::DestroyByInstanceID(m_TerrainScriptID);
        DestroyBuiltinResourceTables();
        ScriptBehaviourTest::TearDown();
        PersistentManager::DestroyGlobal();
    }
    // The built-in script object, alive under the table's instance ID as if
    // the default resources had loaded it.
    int MakeTerrainScript()
    {
        const BuiltinResources::Entry* entry = BuiltinResourcesInstance().Find(kClassMonoScript, "Terrain");
        if (entry == nullptr)
            return 0;
        MonoScript* script = static_cast<MonoScript*>(
            Object::CreateByClassID(kClassMonoScript, entry->instanceID, kMemScriptManager, kCreateObjectDefault));
        script->Init(EngineString(), "Terrain", "QortaEngine", "QortaEngine.dll", false);
        m_TerrainScriptID = entry->instanceID;
        return m_TerrainScriptID;
    }

    int m_TerrainScriptID = 0;
};

TEST_F(BuiltinTerrainScriptTest, OnlyBehavioursOfTheBuiltinTerrainScriptAnswer)
{
    Qorta::GameObject* ground = NewObject("Ground");
    MonoBehaviour* terrain = AddScript(ground, "Bumper");
    MonoBehaviour* other = AddScript(ground, "Recorder");
    ASSERT_NE(terrain, nullptr);
    ASSERT_NE(other, nullptr);

    // Each record the start-up fills goes back as it was, also when a check
    // below stops the test early.
    const SavedPlayerStartupSlots saved;
    InstallPlayerStartupSlots();
    bool (*runs)(Object*) = Registered<MonoBehaviourSlots>().RunsBuiltinTerrainScript;
    ASSERT_NE(runs, nullptr);
    EXPECT_FALSE(runs(terrain)) << "no built-in script loaded yet";

    const int scriptID = MakeTerrainScript();
    ASSERT_NE(scriptID, 0);
    terrain->SetStoredScriptReference(scriptID);
    struct Case
    {
        Object* object;
        bool runs;
    } cases[] = {{terrain, true}, {other, false}, {ground, false}, {nullptr, false}};
    for (const Case& c : cases)
        EXPECT_EQ(runs(c.object), c.runs) << (c.object != nullptr ? c.object->GetInstanceID() : 0);
}
} // namespace
