// The object-model fixture of the mesh asset, scene query and layer tests:
// the navigation classes registered, assets made from tile-writer sets.
#pragma once

#include "runtime/core/tests/LogCapture.h"
#include "runtime/navigation/NavMeshAsset.h"
#include "runtime/navigation/NavMeshLayers.h"
#include "runtime/navigation/NavigationModule.h"
#include "runtime/navigation/tests/NavMeshTestMeshes.h"
#include "runtime/scene/managers/GameManager.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/NamedObject.h"
#include "runtime/scene/tests/ObjectTestClasses.h"

#include <string>
#include <vector>

// Brings up the object model for a test and turns tile-writer output into live mesh assets. SetUp
// registers the class callbacks first and initialises the classes last, so objects can be created
// once the test body starts. From there a tile goes through SetOf to become a set blob, NewAsset
// stores the blob and runs Create on it, and Errors reads back what was written to the console
// meanwhile.
class NavMeshAssetTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        RegisterTestClassCallbacks();
        RegisterGlobalGameManagerClassCallbacks();
        RegisterClass_NamedObject();
        RegisterNavigationClassCallbacks(nullptr);
        RegisterAllClasses();
        InitializeAllClasses();
    }

    // A one-tile set (slot 0, 64 polygons a tile at most).
    static std::string SetOf(const NavMeshTileWriter& tile, int maxTiles = 4)
    {
        NavMeshSetWriter set;
        set.tileWidth = tile.bmax[0] - tile.bmin[0];
        set.tileHeight = tile.bmax[2] - tile.bmin[2];
        set.maxTiles = maxTiles;
        set.maxPolys = 64;
        // The record's reference packs salt, slot and polygon. With 64 polygons (6 bits) and 4
        // slots (2 bits), 1 << 8 is salt 1 in slot 0; a maxTiles that needs another number of slot
        // bits changes what this constant means.
        set.records = {{1u << 8, tile.Build()}};
        return set.Build();
    }

    NavMesh* NewAsset(const std::string& blob)
    {
        NavMesh* asset = NewTestObject<NavMesh>(kClassNavMesh);
        asset->SetData(reinterpret_cast<const uint8_t*>(blob.data()), blob.size());
        asset->Create();
        return asset;
    }

    static std::vector<std::string> Errors(LogCapture& log)
    {
        std::vector<std::string> texts;
        // Keeps the first line of each captured entry, whatever its severity. An entry without a
        // newline is kept whole, since find then returns npos.
        for (const CapturedConsoleLine& line : log.Lines())
            texts.push_back(line.text.substr(0, line.text.find('\n')));
        return texts;
    }
};
