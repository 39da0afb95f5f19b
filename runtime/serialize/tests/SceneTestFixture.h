// Scene-graph test support: component and behaviour classes that record what
// happens to them, stand-ins for engine classes named by the component rules
// and the managers, and a fixture with the scene classes registered.
#pragma once

#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/BaseBehaviourManager.h"
#include "runtime/scene/gameobject/Behaviour.h"
#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/RectTransform.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/tests/ObjectTestClasses.h"
#include "testing/FileTestSupport.h"

#include <functional>
#include <string>
#include <vector>

enum : ClassID
{
    kClassTestPlain = 226,     // base Component: records awake and deactivation
    kClassTestListener = 227,  // base TestPlain: also handles the transform messages
    kClassTestBehaviour = 228, // base Behaviour: a member of BehaviourManager
};

// What the recording classes saw, in order: "<game object name> <what>".
std::vector<std::string>& SceneLog();

// Destroys every live game object hierarchy from its root, through the destroy
// rules, so that no transform is left pointing at a freed parent.
void DestroyRootHierarchies();

class TestPlain : public Qorta::Component
{
public:
    TestPlain(MemoryLabel label, int mode) : Qorta::Component(label, mode) {}
    int DynamicClassID() const override { return kClassTestPlain; }
    void AwakeAfterLoad(int mode) override;
    void OnDeactivate(int mode) override;
    void Note(const std::string& what) const;
    std::function<void(TestPlain&)> onDeactivate;
};

class TestListener : public TestPlain
{
public:
    TestListener(MemoryLabel label, int mode) : TestPlain(label, mode) {}
    int DynamicClassID() const override { return kClassTestListener; }
    std::vector<int> changedMasks;
    int parentChanged = 0;
    int childrenChanged = 0;
    int beforeParentChanged = 0;
};

class TestBehaviour : public Behaviour
{
public:
    TestBehaviour(MemoryLabel label, int mode) : Behaviour(label, mode) { m_Node.behaviour = this; }
    ~TestBehaviour() override { m_Node.Unlink(); }
    int DynamicClassID() const override { return kClassTestBehaviour; }
    void FrameUpdate() override;
    void JoinUpdateLists() override;
    void LeaveUpdateLists() override;

    int queue = 0;
    int joins = 0;
    int leaves = 0;
    std::function<void(TestBehaviour&)> onUpdate;

private:
    BehaviourListNode m_Node;
};

// Engine classes the rules name, by their registered names and IDs.
struct StandInClass
{
    ClassID classID;
    ClassID baseClassID;
    const char* name;
    bool isAbstract;
};

class SceneTest : public ObjectModelTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Registers more stand-in classes (before the scene classes are built).
    virtual void AddStandIns(std::vector<StandInClass>&) {}
    // Registers more message handlers (before the table is built, which
    // takes every handler registered until then).
    virtual void RegisterMoreHandlers() {}

    // A game object with a Transform (activated unless told otherwise).
    Qorta::GameObject* NewObject(const char* name, bool active = true);
    Qorta::GameObject* NewBareObject(const char* name);
    Transform* NewChild(Transform* parent, const char* name, bool active = true);
    template<class T>
    T* Add(Qorta::GameObject* gameObject, ClassID classID)
    {
        return static_cast<T*>(AddComponentByClassID(*gameObject, classID, nullptr, nullptr));
    }
    static Transform* TransformOf(Qorta::GameObject* gameObject) { return gameObject->FindTransformComponent(); }

    // Runs the call and returns what it printed.
    static std::string Output(const std::function<void()>& call);
};

class SerializedFileWriter;

// Scene classes with a fresh global persistent manager whose base directory
// is a temporary folder, so that files written there load by their names
// ("mainData", "level0").
class StoredSceneTest : public SceneTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    void WriteFixture(const std::string& name, const SerializedFileWriter& writer);
    // Loads every object of a scene file as the loading thread does (block
    // mode, not stored in the file) and moves them into the queues, entered
    // in the object map but not yet awakened.
    void LoadSceneIntoQueues(const char* name, LoadedObjectQueues& queues);

    TemporaryFolder m_Folder;
};
