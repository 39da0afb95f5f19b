// Test support for the resource lookups: a stored asset class that stands in
// for the engine classes the builtin table names (registered under their names
// and IDs), a log of the assets loaded, and a fixture with a fresh registry,
// a fresh persistent manager and a temporary folder for fixture files.
#pragma once

#include "runtime/scene/object/EditorExtension.h"
#include "runtime/scene/transfer/TransferPasses.h"
#include "testing/FileTestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

class PathNamePersistentManager;
class SerializedFileWriter;

enum : ClassID
{
    kClassTestMaterial = 21,
    kClassTestTexture2D = 28,
    kClassTestShader = 48,
    kClassTestFont = 128,
    kClassTestSprite = 213,
    kClassTestResourceAsset = 178,
};

// One 32-bit value; loading it (its awake) is logged.
class ResourceTestAsset : public EditorExtension
{
public:
    ResourceTestAsset(MemoryLabel label, int mode) : EditorExtension(label, mode) {}
    int DynamicClassID() const override { return m_ClassID; }
    void AwakeAfterLoad(int mode) override;

    QORTA_DECLARE_OBJECT_SERIALIZE(ResourceTestAsset)

    ClassID m_ClassID = kClassTestResourceAsset;
    int32_t m_Value = 0;
};

// Instance IDs of the assets awoken after a load, in order.
std::vector<int>& LoadedAssets();
// Run by every asset's awake after it is logged (an awake that destroys
// things); the fixture clears it.
std::function<void(ResourceTestAsset&)>& AssetAwakeHook();

// A log entry as the log hands it over.
struct LoggedEntry
{
    std::string text;
    int line;
    int mode;
};

class ResourceTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the fixture file under the folder; returns its absolute path.
    std::string WriteFixture(const std::string& name, const SerializedFileWriter& writer);
    // A file of test assets, value = local ID, each of the class given beside
    // its local ID; returns its absolute path.
    std::string WriteAssets(const std::string& name, const std::vector<std::pair<int, ClassID>>& assets);
    // Whether the object of the ID is alive (without loading it).
    static bool IsLoaded(int instanceID);
    // Log entries made while the block ran.
    template<class Block>
    std::vector<LoggedEntry> LoggedDuring(Block block)
    {
        BeginLogCapture();
        block();
        return EndLogCapture();
    }

    TemporaryFolder m_Folder;
    PathNamePersistentManager* m_Manager = nullptr;

private:
    void BeginLogCapture();
    std::vector<LoggedEntry> EndLogCapture();
};
