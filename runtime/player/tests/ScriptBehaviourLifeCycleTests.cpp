// Script behaviours through the player loop: the order of the life-cycle
// messages in each case the engine distinguishes, engine messages with their
// payloads, and a throwing Update.
#include "runtime/core/log/Log.h"
#include "runtime/player/tests/ScriptBehaviourTestFixture.h"
#include "runtime/scene/clone/CloneObject.h"
#include "runtime/scene/delayedcall/DelayedCallManager.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/scene/transfer/LoadedObjectQueues.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/MonoScript.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <functional>
#include <map>
#include <gtest/gtest.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>

namespace
{
// Drives script behaviours frame by frame and compares the journal their scripts write with the
// expected message order. The strings throwIn, destroyIn and actIn name the message in which a
// script throws, destroys its behaviour or calls JournalAct. Taking the journal also empties it,
// so each check covers only what was sent since the previous one.
class ScriptLifeCycle : public ScriptBehaviourTest
{
protected:
    // The journal without the fixed and late updates, whose count depends on the clock.
    std::string Messages()
    {
        std::string kept;
        // The added comma closes the last entry, so the loop needs no extra step after it.
        // "Start,FixedUpdate,Update" becomes "Start,Update"; an empty journal becomes a single
        // comma, whose empty entry is skipped below.
        std::string journal = TakeJournal() + ",";
        for (size_t start = 0, end; (end = journal.find(',', start)) != std::string::npos; start = end + 1)
        {
            std::string entry = journal.substr(start, end - start);
            if (entry.empty() || entry == "FixedUpdate" || entry == "LateUpdate")
                continue;
            // The separator goes in front of every kept entry but the first, so dropped entries
            // leave no double commas.
            kept += (kept.empty() ? "" : ",") + entry;
        }
        return kept;
    }
};

TEST_F(ScriptLifeCycle, MessagesComeInTheEngineOrder)
{
    // One action and the messages it must cause. A null action stands for the add itself, which
    // has already happened when the steps begin.
    struct Step
    {
        const char* what;
        std::function<void(MonoBehaviour*&, Qorta::GameObject*)> action;
        const char* expected;
    };
    auto frame = [this](MonoBehaviour*&, Qorta::GameObject*) { RunFrame(); };
    auto disable = [](MonoBehaviour*& b, Qorta::GameObject*) { b->ChangeEnabled(false); };
    auto enable = [](MonoBehaviour*& b, Qorta::GameObject*) { b->ChangeEnabled(true); };
    // One life story of a behaviour. The act members come last with defaults, so rows that need no
    // callback can leave them out.
    struct Case
    {
        const char* name;
        bool active;
        const char* throwIn;
        const char* destroyIn;
        std::vector<Step> steps;
        const char* actIn = "";
        std::function<void(MonoBehaviour&)> act = nullptr;
    };
    auto disableSelf = [](MonoBehaviour& b) { b.ChangeEnabled(false); };
    auto deactivateObject = [](MonoBehaviour& b) { b.GetGameObjectPtr()->Deactivate(0); };
    // Awake and OnEnable arrive inside the add, while Start waits for the next frame and comes
    // directly before the first Update. An empty expectation is a check too: that step must send
    // nothing.
    const std::vector<Case> cases = {
        {"enabled on an active object: Start once, before the first Update", true, "", "",
         {{"add", nullptr, "Awake,OnEnable"}, {"frame 1", frame, "Start,Update"}, {"frame 2", frame, "Update"}}},
        {"Awake throws: disabled at once, no OnEnable, no Start", true, "Awake", "",
         {{"add", nullptr, "Awake,OnDisable"}, {"frame", frame, ""}}},
        {"Awake destroys its own behaviour: no OnEnable, no Start", true, "", "Awake",
         {{"add", nullptr, "Awake,OnDisable,OnDestroy"}, {"frame", frame, ""}}},
        {"disabled before the first frame: the start call waits for the next enable", true, "", "",
         {{"add", nullptr, "Awake,OnEnable"},
          {"disable", disable, "OnDisable"},
          {"frame", frame, ""},
          {"enable", enable, "OnEnable"},
          {"frame", frame, "Start,Update"}}},
        {"re-enabled after Start: OnEnable again, Start not again", true, "", "",
         {{"add", nullptr, "Awake,OnEnable"},
          {"frame", frame, "Start,Update"},
          {"disable", disable, "OnDisable"},
          {"enable", enable, "OnEnable"},
          {"frame", frame, "Update"}}},
        {"inactive object: nothing until it is activated", false, "", "",
         {{"add", nullptr, ""},
          {"frame", frame, ""},
          {"activate", [](MonoBehaviour*&, Qorta::GameObject* o) { o->Activate(); }, "Awake,OnEnable"},
          {"frame", frame, "Start,Update"},
          {"deactivate", [](MonoBehaviour*&, Qorta::GameObject* o) { o->Deactivate(0); }, "OnDisable"},
          {"frame", frame, ""}}},
        {"OnEnable destroys its own behaviour", true, "", "OnEnable",
         {{"add", nullptr, "Awake,OnEnable,OnDisable,OnDestroy"}, {"frame", frame, ""}}},
        {"Start destroys its own behaviour: no Update", true, "", "Start",
         {{"add", nullptr, "Awake,OnEnable"}, {"frame", frame, "Start,OnDisable,OnDestroy"}, {"frame", frame, ""}}},
        {"Update destroys its own behaviour", true, "", "Update",
         {{"add", nullptr, "Awake,OnEnable"}, {"frame", frame, "Start,Update,OnDisable,OnDestroy"}, {"frame", frame, ""}}},
        {"OnDisable destroys its own behaviour: OnDisable once", true, "", "OnDisable",
         {{"add", nullptr, "Awake,OnEnable"}, {"disable", disable, "OnDisable,OnDestroy"}, {"frame", frame, ""}}},
        {"OnEnable disables its behaviour: no Start", true, "", "",
         {{"add", nullptr, "Awake,OnEnable,OnDisable"}, {"frame", frame, ""}}, "OnEnable", disableSelf},
        {"Start disables its behaviour: no Update", true, "", "",
         {{"add", nullptr, "Awake,OnEnable"}, {"frame", frame, "Start,OnDisable"}, {"frame", frame, ""}},
         "Start", disableSelf},
        {"Update disables its behaviour", true, "", "",
         {{"add", nullptr, "Awake,OnEnable"}, {"frame", frame, "Start,Update,OnDisable"}, {"frame", frame, ""}},
         "Update", disableSelf},
        {"Awake deactivates its game object: no OnEnable, no Start", true, "", "",
         {{"add", nullptr, "Awake,OnDisable"}, {"frame", frame, ""}}, "Awake", deactivateObject},
        {"Update deactivates its game object", true, "", "",
         {{"add", nullptr, "Awake,OnEnable"}, {"frame", frame, "Start,Update,OnDisable"}, {"frame", frame, ""}},
         "Update", deactivateObject},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Qorta::GameObject* object = NewObject("scripted", c.active);
        // The journal strings and the callback are set before the script is added, because Awake
        // and OnEnable already run within the add.
        SetJournalString("throwIn", c.throwIn);
        SetJournalString("destroyIn", c.destroyIn);
        SetJournalString("actIn", c.actIn);
        JournalAct() = c.act;
        LogEntries().clear();
        // In the rows where the behaviour gets destroyed, the steps after that point are plain
        // frames, which don't use this pointer.
        MonoBehaviour* behaviour = AddScript(object, "Recorder");
        for (const Step& step : c.steps)
        {
            if (step.action)
                step.action(behaviour, object);
            EXPECT_EQ(step.expected, Messages()) << step.what;
        }
        // Cleared before the object is destroyed, so that the OnDisable and OnDestroy of this
        // cleanup don't set off the row's action again.
        SetJournalString("throwIn", "");
        SetJournalString("destroyIn", "");
        SetJournalString("actIn", "");
        DestroyGameObjectHierarchy(*object);
        // Drops the messages of the cleanup, which would otherwise show up in the next row's first
        // step.
        TakeJournal();
    }
}

// A script whose Awake destroys its game object, added alone and as the
// required component of another: the add answers null and goes no further.
TEST_F(ScriptLifeCycle, AnAwakeThatDestroysItsGameObjectEndsTheAdd)
{
    // A required script is added through its script asset.
    ASSERT_NE(FindOrCreateMonoScriptForClass(FixtureClass("Recorder")), nullptr);
    for (const char* added : {"Recorder", "NeedsRecorder"})
    {
        SCOPED_TRACE(added);
        Qorta::GameObject* object = NewObject("doomed", true);
        SetJournalString("actIn", "Awake");
        // Destroys the whole game object, not just the behaviour, while the add is still running
        // further up the stack.
        JournalAct() = [](MonoBehaviour& b) { DestroyGameObjectHierarchy(*b.GetGameObjectPtr()); };
        MonoClass* klass = FixtureClass(added);
        ASSERT_NE(klass, nullptr);
        EngineString error;
        // The object is gone when this call returns, so only the answer is compared and the object
        // isn't touched again.
        EXPECT_EQ(AddComponentByClassID(*object, kClassMonoBehaviour, reinterpret_cast<ScriptingClass*>(klass), &error),
                  nullptr);
        // Both rounds expect the same journal: for NeedsRecorder the required Recorder is added
        // first, and its Awake ends the object before the requested script gets its turn.
        EXPECT_EQ(Messages(), "Awake,OnDisable,OnDestroy") << "the Recorder alone woke";
        SetJournalString("actIn", "");
        JournalAct() = nullptr;
    }
}

TEST_F(ScriptLifeCycle, DeactivatingTheObjectMidPassStopsItsLaterUpdates)
{
    // The first behaviour's Update deactivates the game object while the
    // update list is walked: the second, still ahead in the list, gets none.
    Qorta::GameObject* object = NewObject("pair");
    AddScript(object, "Recorder");
    AddScript(object, "Recorder");
    EXPECT_EQ("Awake,OnEnable,Awake,OnEnable", Messages());
    SetJournalString("actIn", "Update");
    JournalAct() = [](MonoBehaviour& b) { b.GetGameObjectPtr()->Deactivate(0); };
    RunFrame();
    // Both Starts come before the first Update. That Update deactivates the object, which sends
    // OnDisable to both behaviours at once, and the second Update is missing.
    EXPECT_EQ("Start,Start,Update,OnDisable,OnDisable", Messages());
    RunFrame();
    EXPECT_EQ("", Messages());
}

// Three members a, b, c of one update list, started; in the message that actIn
// names, one of them changes the list while the walk runs. The walk reaches
// exactly the members the list holds when their turn comes; members that join
// wait for the next frame and come after the others.
TEST_F(ScriptLifeCycle, ChangesMadeDuringAWalkAreSeenAsTheListsHaveThem)
{
    // Gives the callbacks access to the three members by name. Object uses at(), so a name that
    // isn't in the map throws instead of yielding a null pointer.
    struct Members
    {
        std::map<std::string, MonoBehaviour*> byName;
        Qorta::GameObject* Object(const char* name) { return byName.at(name)->GetGameObjectPtr(); }
    };
    // The journal is checked twice, for the frame in which the change happens and for the one
    // after it, since a member that leaves and joins again only shows its new place in the second.
    struct Case
    {
        const char* name;
        const char* actIn;
        std::function<void(Members&)> act;
        const char* frame;
        const char* nextFrame;
    };
    const char* kSteady = "a.Update,b.Update,c.Update";
    // Entries carry the member's name in front of the message. The row without a callback is the
    // one in which b throws.
    const std::vector<Case> cases = {
        {"a disables c before its turn", "a.Update", [](Members& m) { m.byName["c"]->ChangeEnabled(false); },
         "a.Update,c.OnDisable,b.Update", "a.Update,b.Update"},
        {"a disables and enables c again: c comes last, next frame", "a.Update",
         [](Members& m) {
             // Leaving and joining again puts c at the end, where it already was. It misses the
             // rest of this walk, but the next frame has the usual order.
             m.byName["c"]->ChangeEnabled(false);
             m.byName["c"]->ChangeEnabled(true);
         },
         "a.Update,c.OnDisable,c.OnEnable,b.Update", kSteady},
        {"a moves b behind c", "a.Update",
         [](Members& m) {
             // Here the same pair of calls does change the order: b moves from the middle to the
             // end, so the next frame runs a, c, b.
             m.byName["b"]->ChangeEnabled(false);
             m.byName["b"]->ChangeEnabled(true);
         },
         "a.Update,b.OnDisable,b.OnEnable,c.Update", "a.Update,c.Update,b.Update"},
        {"a destroys b before its turn", "a.Update", [](Members& m) { DestroyGameObjectHierarchy(*m.Object("b")); },
         "a.Update,b.OnDisable,c.Update", "a.Update,c.Update"},
        {"a deactivates b's game object", "a.Update", [](Members& m) { m.Object("b")->Deactivate(0); },
         "a.Update,b.OnDisable,c.Update", "a.Update,c.Update"},
        {"b destroys itself and a, which already ran", "b.Update",
         [](Members& m) {
             // Takes away one entry the walk has passed and the one it stands on. The walk must
             // not lose its place: c still gets its call.
             DestroyGameObjectHierarchy(*m.Object("a"));
             DestroyGameObjectHierarchy(*m.Object("b"));
         },
         "a.Update,b.Update,a.OnDisable,b.OnDisable,c.Update", "c.Update"},
        {"c disables a after a's call", "c.Update", [](Members& m) { m.byName["a"]->ChangeEnabled(false); },
         "a.Update,b.Update,c.Update,a.OnDisable", "b.Update,c.Update"},
        {"b throws: logged, and c still runs", "", nullptr, "a.Update,b.Update,c.Update", kSteady},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Members members;
        // Cleanup goes by instance ID, because a callback may already have destroyed an object and
        // left its pointer dead.
        std::vector<int> objectIDs;
        for (const char* name : {"a", "b", "c"})
        {
            Qorta::GameObject* object = NewObject(name, true);
            objectIDs.push_back(object->GetInstanceID());
            members.byName[name] = AddScript(object, "PassMember");
        }
        // An undisturbed frame first, so that Awake, OnEnable and Start are over and the frames
        // under test hold only updates and the effects of the change.
        RunFrame();
        TakeJournal();
        // Limits the change to one time. actIn stays set through the next frame too, and a second
        // run would, for example, reach through the pointer to a destroyed b.
        bool acted = false;
        // Captures this round's locals by reference, so it has to be taken out again before the
        // round ends.
        JournalAct() = [&](MonoBehaviour&) {
            if (!acted && c.act)
                c.act(members);
            acted = true;
        };
        SetJournalString("actIn", c.actIn);
        const bool throws = c.act == nullptr;
        SetJournalString("throwIn", throws ? "b.Update" : "");
        LogEntries().clear();
        RunFrame();
        EXPECT_EQ(c.frame, Messages()) << "the frame of the change";
        if (throws)
        {
            int logged = 0;
            for (const RecordedLogEntry& entry : LogEntries())
                if (entry.text.find("b.Update failed on purpose") != std::string::npos)
                {
                    ++logged;
                    // The entry names the behaviour that threw, not the one being walked before or
                    // after it.
                    EXPECT_EQ(members.byName["b"]->GetInstanceID(), entry.instanceID);
                    // The trace has to show the script's own method and leave out the engine's
                    // calling helper.
                    EXPECT_NE(std::string::npos, entry.text.find("PassMember.Update")) << entry.text;
                    EXPECT_EQ(std::string::npos, entry.text.find("ScriptCompiledCall")) << entry.text;
                }
            EXPECT_EQ(1, logged);
        }
        SetJournalString("throwIn", "");
        RunFrame();
        EXPECT_EQ(c.nextFrame, Messages()) << "the next frame";
        SetJournalString("actIn", "");
        JournalAct() = nullptr;
        // The lookup answers null for objects that are already destroyed, and those are skipped.
        for (int id : objectIDs)
            if (Object* object = Object::InstanceIDToObjectLocked(id))
                DestroyGameObjectHierarchy(*static_cast<Qorta::GameObject*>(object));
        TakeJournal();
    }
}

// Update found in a base class, overridden, from a generic base or with a
// value result: every frame each member's own method, in the list's order.
TEST_F(ScriptLifeCycle, UpdateOfEveryShapeRunsInListOrder)
{
    // ShapeOverride appears twice with other classes in between, so a walk that grouped members by
    // class would run g right after b and fail.
    const char* kClasses[] = {"ShapeBase",       "ShapeOverride",    "ShapeInherit", "ShapeGenericString",
                              "ShapeGenericInt", "ShapeValueResult", "ShapeOverride"};
    // Each object gets the next letter, a to g, and the expected string relies on the two lists
    // matching in order.
    char name[] = "a";
    for (const char* klass : kClasses)
    {
        AddScript(NewObject(name, true), klass);
        ++name[0];
    }
    const std::string kFrame = "a.Base,b.Override,c.Base,d.String,e.Int32,f.Value,g.Override";
    // The first frame has to match as well, so adding and starting these scripts must leave
    // nothing in the journal.
    for (int frame = 0; frame < 3; ++frame)
    {
        RunFrame();
        EXPECT_EQ(kFrame, Messages()) << "frame " << frame;
    }
}

// A behaviour that leaves an update list leaves its script object to the
// collector once a walk has passed it, also while the list is not rebuilt
// (fewer than a quarter of it left), and when the list is left empty.
TEST_F(ScriptLifeCycle, ScriptObjectsOfBehavioursThatLeftAListCanBeCollected)
{
    const int kMembers = 40;
    // 40 / 5 = 8 members leave, a fifth of the list, which stays under the quarter at which it
    // would be rebuilt.
    const int kLeaving = kMembers / 5;
    std::vector<Qorta::GameObject*> objects;
    std::vector<uint32_t> weak;
    for (int i = 0; i < kMembers; ++i)
    {
        objects.push_back(NewObject("m", true));
        // A weak handle doesn't keep the script object alive, and its target reads as null once
        // the object has been collected.
        weak.push_back(mono_gchandle_new_weakref(AddScript(objects.back(), "LateMember")->GetInstance(), 0));
    }
    RunFrame();
    // Every fifth one, first and in the middle of runs of the same class.
    for (int i = 0; i < kMembers; i += kMembers / kLeaving)
        DestroyGameObjectHierarchy(*objects[(size_t)i]);
    // Needed before the collection: the entries of the members that left are let go only when a
    // walk passes them.
    RunFrame();
    // Collects up to the oldest generation, so objects that were promoted earlier are covered too.
    mono_gc_collect(mono_gc_max_generation());
    int alive = 0;
    for (int i = 0; i < kMembers; i += kMembers / kLeaving)
        alive += mono_gchandle_get_target(weak[(size_t)i]) != nullptr ? 1 : 0;
    // The collector scans the stack conservatively: a stray word may keep one.
    EXPECT_LE(alive, kLeaving / 2) << "a few left, the others stay";

    // The rest leave, and the list is left empty (a level without such
    // behaviours): the rig's own recorders leave it too.
    std::vector<Object*> behaviours;
    // Finds every behaviour in the scene. Those that aren't script behaviours leave their update
    // lists here, since the list can't become empty while they remain in it.
    Object::FindAllDerivedObjectPointers(kClassBehaviour, &behaviours, 0);
    for (Object* behaviour : behaviours)
        if (AsMonoBehaviour(behaviour) == nullptr)
            static_cast<Behaviour*>(behaviour)->LeaveUpdateLists();
    // Skips the multiples of five, whose objects are already destroyed and whose pointers are
    // dead.
    for (int i = 0; i < kMembers; ++i)
        if (i % (kMembers / kLeaving) != 0)
            DestroyGameObjectHierarchy(*objects[(size_t)i]);
    // If a member were left, the frame below would walk a filled list and the case of the empty
    // one would go untested.
    ASSERT_FALSE(LateBehaviourManagerInstance().HasMembers());
    RunFrame();
    mono_gc_collect(mono_gc_max_generation());
    alive = 0;
    // Counts all 40 handles, including the 8 that left first; up to 20 may survive because of the
    // stack scan.
    for (uint32_t handle : weak)
        alive += mono_gchandle_get_target(handle) != nullptr ? 1 : 0;
    EXPECT_LE(alive, kMembers / 2) << "the list left empty";
    // Weak handles are not released along with their targets and have to be freed one by one.
    for (uint32_t handle : weak)
        mono_gchandle_free(handle);
}

TEST_F(ScriptLifeCycle, DisabledBehaviourLoadedOnAnActiveObjectGetsAwakeOnly)
{
    Qorta::GameObject* object = NewObject("loaded");
    // Builds the behaviour by hand in the steps of a load: create, store the enabled flag, attach,
    // give the script, and only then awake.
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::CreateByClassID(kClassMonoBehaviour, 0, kMemBaseObject, 0));
    // Stored before the awake call, which has to find the behaviour disabled already.
    behaviour->SetEnabledStored(false);
    object->AddComponentInternal(behaviour);
    EXPECT_EQ("", Messages());
    // Receiving its class must not send anything; Awake waits for AwakeAfterLoad.
    behaviour->SetScriptFromClass(FixtureClass("Recorder"), nullptr);
    EXPECT_EQ("", Messages());
    behaviour->AwakeAfterLoad(kDidLoadFromDisk);
    EXPECT_EQ("Awake", Messages());
    RunFrame();
    EXPECT_EQ("", Messages());
    // A behaviour that was never enabled must not have entered the update lists, which is why the
    // frame above stayed silent.
    EXPECT_FALSE(behaviour->IsJoined());
}

// A behaviour given another script has another managed face: what a search
// kept on its object found is stale, so that object's own count of component
// changes moves (and no other's).
TEST_F(ScriptLifeCycle, ABehaviourGivenAnotherScriptMovesItsObjectsOwnChangeCount)
{
    Qorta::GameObject* object = NewObject("rescripted");
    Qorta::GameObject* other = NewObject("other");
    MonoBehaviour* behaviour = AddScript(object, "Recorder");
    ASSERT_NE(behaviour, nullptr);
    TakeJournal();
    // Both counts are taken after the add, so only the change of script can move them.
    const uint32_t before = object->OwnComponentSetChanges();
    const uint32_t otherBefore = other->OwnComponentSetChanges();
    behaviour->SetScriptFromClass(FixtureClass("Pinged"), nullptr);
    // Confirms that the new class was really taken over; otherwise the counts below would say
    // nothing.
    ASSERT_EQ(behaviour->CachedScriptClass(), FixtureClass("Pinged"));
    // Only a difference matters, not its size: a stored search result is stale as soon as the
    // count is not the one it was made with.
    EXPECT_NE(object->OwnComponentSetChanges(), before);
    EXPECT_EQ(other->OwnComponentSetChanges(), otherBefore);
    // A behaviour on no object changes its script without fault.
    MonoBehaviour* loose = static_cast<MonoBehaviour*>(Object::CreateByClassID(kClassMonoBehaviour, 0, kMemBaseObject, 0));
    loose->SetScriptFromClass(FixtureClass("Recorder"), nullptr);
    EXPECT_EQ(loose->CachedScriptClass(), FixtureClass("Recorder"));
    DestroyObjectNoChecks(loose);
    TakeJournal();
}

// The load queues awaken behaviours in the order the scripting bridge answers:
// the behaviour's script's execution order.
TEST_F(ScriptLifeCycle, TheLoadQueuesTakeABehavioursOrderFromItsScript)
{
    MonoScript* script = static_cast<MonoScript*>(Object::CreateByClassID(kClassMonoScript, 0, kMemScriptManager, 0));
    script->Init(EngineString(), "Recorder", "BehaviourFixtures", "BehaviourFixture.dll", false);
    // A value other than 0 tells the script's order from the answer for a behaviour without a
    // script.
    script->SetExecutionOrder(-7);
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::CreateByClassID(kClassMonoBehaviour, 0, kMemBaseObject, 0));
    NewObject("ordered")->AddComponentInternal(behaviour);
    // The script is referenced by instance ID, so once it is destroyed the reference leads nowhere
    // and the order falls back to 0.
    behaviour->SetScriptReference(script->GetInstanceID(), nullptr);
    EXPECT_EQ(ScriptExecutionOrderOf(behaviour), -7);
    DestroyObjectNoChecks(script);
    EXPECT_EQ(ScriptExecutionOrderOf(behaviour), 0) << "a behaviour without its script";
}

// A cloned behaviour takes its source's script class before the data arrives
// (the scripting bridge's clone adoption): without it the clone has no class
// and no instance.
TEST_F(ScriptLifeCycle, AClonedBehaviourRunsItsSourcesScript)
{
    MonoBehaviour* source = AddScript(NewObject("source"), "Recorder");
    ASSERT_NE(source, nullptr);
    // Cloning the game object brings its components along, and the cloned behaviour is then looked
    // up on the new object.
    Qorta::GameObject* clone = Qorta::AsGameObject(CloneObject(&source->GetGameObject()));
    ASSERT_NE(clone, nullptr);
    MonoBehaviour* cloned = AsMonoBehaviour(clone->FindComponentExactClass(kClassMonoBehaviour));
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->CachedScriptClass(), source->CachedScriptClass());
    // The class alone isn't enough: the clone needs a script object of its own to receive
    // messages.
    EXPECT_NE(cloned->GetInstance(), nullptr);
}

TEST_F(ScriptLifeCycle, StartAsCoroutineRunsOnceBeforeTheFirstUpdate)
{
    AddScript(NewObject("coroutine"), "CoroutineStart");
    RunFrame();
    RunFrame();
    // Start belongs to the first of the two frames and comes before its Update; the second frame
    // adds just one more Update.
    EXPECT_EQ("Start,Update,Update", TakeJournal());
}

TEST_F(ScriptLifeCycle, DestroyingAgainFromOnDestroyIsRefusedOnce)
{
    Qorta::GameObject* object = NewObject("twice");
    MonoBehaviour* behaviour = AddScript(object, "Recorder");
    TakeJournal();
    // Makes the script ask for its own destruction again while it is already being destroyed.
    SetJournalString("destroyIn", "OnDestroy");
    LogEntries().clear();
    DestroyObjectImmediateFromScript(behaviour);
    // A single OnDestroy shows that the second request didn't start another round.
    EXPECT_EQ("OnDisable,OnDestroy", Messages());
    int errors = 0;
    // The mode is a set of flags, so the error bit is tested instead of comparing the whole value.
    for (const RecordedLogEntry& entry : LogEntries())
        errors += (entry.mode & kLogModeError) != 0 ? 1 : 0;
    EXPECT_EQ(1, errors);
}

TEST_F(ScriptLifeCycle, EngineMessagesArriveWithTheirPayloads)
{
    Qorta::GameObject* object = NewObject("receiver");
    MonoBehaviour* behaviour = AddScript(object, "Recorder");
    TakeJournal();
    // One message with its payload and the journal entry expected from the script. The floats
    // 1234.5 and -0.25 are exact in binary, so their printed text has no rounding in it.
    struct Case
    {
        const MessageIdentifier* message;
        std::function<void(MessageData&)> fill;
        bool enabled;
        const char* expected;
    };
    const Case cases[] = {
        // The float's bits travel in the payload word: the value must arrive as sent.
        {&kOnJointBreak, [](MessageData& d) { d.SetFloat(1234.5f); }, true, "OnJointBreak 1234.5"},
        {&kOnJointBreak, [](MessageData& d) { d.SetFloat(-0.25f); }, true, "OnJointBreak -0.25"},
        {&kLevelWasLoaded, [](MessageData& d) { d.SetInt(3); }, true, "OnLevelWasLoaded 3"},
        // Sent to disabled scripts unless the message says otherwise.
        {&kLevelWasLoaded, [](MessageData& d) { d.SetInt(4); }, false, "OnLevelWasLoaded 4"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        behaviour->ChangeEnabled(c.enabled);
        // Changing the enabled state may send OnEnable or OnDisable, and these must not mix with
        // the message under test.
        TakeJournal();
        MessageData data;
        c.fill(data);
        object->SendMessageToComponents(*c.message, data);
        // The unfiltered journal can be compared here because no frame runs between the send and
        // the check.
        EXPECT_EQ(c.expected, TakeJournal());
    }
}

TEST_F(ScriptLifeCycle, ThrowInUpdateIsLoggedOnceAndUpdateRunsAgainNextFrame)
{
    Qorta::GameObject* object = NewObject("thrower");
    MonoBehaviour* behaviour = AddScript(object, "Recorder");
    // Gets Start out of the way, so the throwing frame holds nothing but Update.
    RunFrame();
    TakeJournal();
    SetJournalString("throwIn", "Update");
    LogEntries().clear();
    RunFrame();
    // The script writes its entry before it throws, so the call shows in the journal although it
    // failed.
    EXPECT_EQ("Update", Messages());
    std::vector<RecordedLogEntry> thrown;
    // Picks entries by the exception's text, so other log lines of the frame don't disturb the
    // count.
    for (const RecordedLogEntry& entry : LogEntries())
        if (entry.text.find("Update failed on purpose") != std::string::npos)
            thrown.push_back(entry);
    ASSERT_EQ(1u, thrown.size());
    EXPECT_EQ(behaviour->GetInstanceID(), thrown[0].instanceID);
    EXPECT_NE(std::string::npos, thrown[0].text.find("Recorder.Update")) << thrown[0].text;
    RunFrame();
    // throwIn is still set, so this Update throws as well. A throw in Update leaves the behaviour
    // enabled, unlike a throw in Awake, which disables it.
    EXPECT_EQ("Update", Messages());
}
} // namespace
