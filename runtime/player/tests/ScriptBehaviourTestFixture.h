// Script behaviours in a running player: the player loop's test rig with the
// managed runtime started over the scripting fixtures, a scripting manager
// whose assemblies hold the behaviour fixture scripts, the script classes
// registered, and the journal that the fixture scripts write.
#pragma once

#include "runtime/player/tests/PlayerLoopTestFixture.h"
#include "runtime/scripting/MonoBehaviour.h"
#include "runtime/scripting/MonoManager.h"

#include <functional>
#include <string>
#include <vector>

struct RecordedLogEntry
{
    std::string text;
    int mode;
    int instanceID;
};

class ScriptBehaviourTest : public PlayerLoopTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    void AddStandIns(std::vector<StandInClass>& standIns) override;

    MonoClass* FixtureClass(const char* name);
    // A new script component of the fixture class on the game object, added
    // as scripts add components (awake included).
    MonoBehaviour* AddScript(Qorta::GameObject* gameObject, const char* className);
    // What the fixture scripts wrote since the last call, comma-separated.
    std::string TakeJournal();
    void SetJournalString(const char* field, const char* value);
    void SetJournalVictim(Object* victim);
    MonoObject* Box(int value);
    MonoObject* Box(float value);
    MonoObject* TypeObject(const char* className);
    MonoObject* EngineTypeObject(const char* className);

    // The log entries dispatched since SetUp (or the last clear).
    static std::vector<RecordedLogEntry>& LogEntries();
    // What a fixture script's `Journal.Act` does to it; cleared at tear-down.
    static std::function<void(MonoBehaviour&)>& JournalAct();

    MonoManager* m_Manager = nullptr;
};
