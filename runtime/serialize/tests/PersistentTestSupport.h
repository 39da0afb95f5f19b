// Test support for the persistent manager: one stored test class that stands
// in for the engine classes the load queues sort (each registered under its
// class ID), a log of awakenings, and a fixture with a fresh registry.
#pragma once

#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/EditorExtension.h"
#include "runtime/scene/transfer/TransferPasses.h"
#include "testing/FileTestSupport.h"

#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <vector>

enum : ClassID
{
    kClassTestRigidbody2D = 50,
    kClassTestRigidbody = 54,
    kClassTestAnimator = 95,
    kClassTestTerrainData = 156,
    kClassTestCanvas = 223,
    kClassTestManager = 176,          // base GameManager
    kClassTestComponent = 177,        // base Component
    kClassTestAsset = 178,            // base EditorExtension
    kClassTestAnimatorSubclass = 179, // base Animator
    kClassTestAbstract = 180,         // abstract, base EditorExtension
};

// What the stored objects report. Awakenings on the main thread are listed;
// the loading thread only counts.
struct StoredObjectLog
{
    std::vector<int> awakened;
    std::vector<int> awakeModes;
    std::atomic<int> loadingThreadAwakes{0};
    // Runs inside every AwakeOnLoadingThread while set.
    void (*onLoadingThreadAwake)(Object* object) = nullptr;
    // Runs inside every AwakeAfterLoad while set.
    void (*onAwake)(Object* object) = nullptr;
    // While set, reading an object resolves its reference during the read,
    // as script fields and hierarchy links do.
    bool resolveOnRead = false;
};
StoredObjectLog& StoredLog();

class StoredTestObject : public EditorExtension
{
public:
    StoredTestObject(MemoryLabel label, int mode) : EditorExtension(label, mode) {}
    int DynamicClassID() const override { return m_ClassID; }
    void AwakeAfterLoad(int mode) override;
    void AwakeOnLoadingThread() override;

    QORTA_DECLARE_OBJECT_SERIALIZE(StoredTestObject)

    ClassID m_ClassID = kClassTestAsset;
    int32_t m_Value = 0;
    PPtr<Object> m_Reference;
    // Awakening resolves the reference, as classes that reach their
    // neighbours on awake do (and so may load further objects).
    bool m_ResolveOnAwake = true;
    // What the reference resolved to during the read (with resolveOnRead).
    Object* m_ResolvedOnRead = nullptr;
};

// An object made as the loading thread makes it: outside the object map.
Object* NewUnregisteredStoredObject(ClassID classID, int instanceID);

class StoredObjectTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
};

class PathNamePersistentManager;
class SerializedFileWriter;

// Stored bytes of a StoredTestObject: its value and its reference (m_FileID, m_PathID).
std::string StoredTestBody(int32_t value, int32_t fileID, int32_t pathID);
// Adds a StoredTestObject entry of the class to a fixture file.
void AddStoredEntry(SerializedFileWriter& writer, int64_t localID, ClassID classID, int32_t value, int32_t fileID = 0,
                    int32_t pathID = 0);

// A fresh global persistent manager per test, over a temporary folder.
class PersistentManagerTest : public StoredObjectTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes the fixture file under the folder; returns its absolute path.
    std::string WriteFixture(const std::string& name, const SerializedFileWriter& writer);
    // Messages logged while the block ran.
    template<class Block>
    std::string LoggedDuring(Block block)
    {
        ConsoleCapture capture;
        block();
        return capture.Finish();
    }

    TemporaryFolder m_Folder;
    PathNamePersistentManager* m_Manager = nullptr;
};
