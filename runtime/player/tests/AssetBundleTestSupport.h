// Test support for asset bundles: a fixture with the scene classes, the
// bundle classes and a Data folder, and bundle files built from game objects
// through the serialized-file writer, packed into web containers.
#pragma once

#include "runtime/serialize/AssetBundle.h"
#include "runtime/serialize/tests/SceneTestFixture.h"
#include "testing/WebContainerWriter.h"

#include <functional>
#include <string>
#include <vector>

// What goes into a bundle's main serialized file. The assets are the game
// objects "Hero" (with a TestPlain) and "Prop", made afresh for each file.
struct BundleFileSpec
{
    bool withBundle = true;
    // A PreloadData at local ID 1 puts the bundle at 2.
    bool preloadDataFirst = false;
    // Fills the bundle; the default maps "assets/hero.object" and
    // "assets/prop.object" with their preload ranges and Hero as main asset.
    std::function<void(AssetBundle& bundle, Qorta::GameObject& hero, Qorta::GameObject& prop)> fill;
};

// Stored objects align their fields to 4 bytes of the container (as the
// build places contained files): pads the header and the gaps so that every
// file starts at a multiple of 16, in the data area and in the whole file.
void AlignContainedFiles(WebContainerWriter& writer);

class AssetBundleTest : public StoredSceneTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    // The real class replaces the scene fixture's stand-in.
    void AddStandIns(std::vector<StandInClass>& standIns) override;

    std::string BundleFile(const BundleFileSpec& spec = BundleFileSpec());
    // A container of the named files, uncompressed unless asked.
    static std::string Container(const std::vector<std::pair<std::string, std::string>>& files,
                                 bool compressed = false);
    AssetBundle* LoadFromMemory(const std::string& container, bool checkCompatibility = true);
    // Messages logged while the block ran.
    template<class Block>
    std::string LoggedDuring(Block block)
    {
        ConsoleCapture capture;
        block();
        return capture.Finish();
    }
    std::string DataFolder() const { return m_Folder / "app/Data"; }
};
