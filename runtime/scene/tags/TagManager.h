// Tags, layers and sorting layers: the process-wide tables from tag and layer
// names to their IDs and back, and TagManager, the global manager that stores
// the project's user tags, layer names and sorting layers and answers the
// sorting-layer questions of renderers and canvases.
#pragma once

#include "runtime/core/memory/StlAllocator.h"
#include "runtime/scene/managers/GameManager.h"
#include "runtime/scene/transfer/TransferPasses.h"

#include <cstdint>
#include <cstdio>
#include <vector>

enum : ClassID
{
    kClassTagManager = 78,
};

enum : int
{
    kLayerCount = 32,
    kFirstUserLayer = 8,
    kFirstUserTag = 20000,
    kLastStoredUserTag = 30000,
};

struct SortingLayerEntry
{
    EngineString name;
    uint32_t userID = 0;   // 0 marks the default layer
    uint32_t uniqueID = 0; // what renderers store; 0 always means the default layer
    uint8_t flag = 0;      // not stored

    static const char* GetTypeString() { return "SortingLayerEntry"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(userID, "userID");
        transfer.Transfer(uniqueID, "uniqueID");
        transfer.AlignTo4();
    }
};

class TagManager : public GlobalGameManager
{
public:
    typedef std::vector<SortingLayerEntry, StlAllocator<SortingLayerEntry, kMemManager>> SortingLayers;

    TagManager(MemoryLabel label, int creationMode);
    ~TagManager() override;
    int ClassTraitFlag() const override { return 1; }
    int DynamicClassID() const override { return kClassTagManager; }

    QORTA_DECLARE_OBJECT_SERIALIZE(TagManager)

    static const char* GetClassStringStatic() { return "TagManager"; }
    static void RegisterClass();
    static Object* Factory(MemoryLabel label, int creationMode);

    // --- the tables (main thread; not locked)
    static void RegisterTag(uint32_t tagID, const char* name);
    static void RegisterLayer(uint32_t layerIndex, const char* name);
    static void RegisterDefaultTagsAndLayers();
    static int TagNameToID(const char* name);
    static const char* TagIDToName(uint32_t tagID);
    static int LayerNameToIndex(const char* name);
    static const char* LayerIndexToName(uint32_t layerIndex);

    // --- sorting layers of the manager in slot 2 (an empty list without one)
    static const char* SortingLayerNameForIndex(int orderNumber);
    static uint32_t SortingLayerUserIDForIndex(int orderNumber);
    static uint32_t SortingLayerIDForName(const char* name);
    static const char* SortingLayerNameForID(uint32_t uniqueID);
    static int SortingLayerIndexForID(uint32_t uniqueID);
    static uint32_t SortingLayerIDForUserID(uint32_t userID);
    static int SortingLayerIndexForName(const char* name);
    static bool IsValidSortingLayerID(uint32_t uniqueID);

    const SortingLayers& GetSortingLayers() const { return m_SortingLayers; }
    int GetDefaultSortingLayerIndex() const { return m_DefaultSortingLayerIndex; }
    // Gives the list a "Default" entry (userID 0) at the front when it has none.
    void EnsureDefaultSortingLayer();

    // Start-up and shut-down of the tables.
    static void CreateTables();
    static void DestroyTables();

private:
    typedef std::vector<TempString, StlAllocator<TempString, kMemTempAlloc>> TagNameList;
    // The names of the user tags in ID order, ending with one empty name.
    static void CollectStoredTags(TagNameList& tags);
    void ResetSortingLayers();
    void FindDefaultSortingLayerIndex();
    // The entry at order number + default index, null outside the list.
    const SortingLayerEntry* EntryForOrderNumber(int orderNumber) const;

    SortingLayers m_SortingLayers;
    int m_DefaultSortingLayerIndex;
};

// The manager of slot 2 of the global manager table, null when there is none.
TagManager* TagManagerPointer();

void RegisterClass_TagManager();

// Everything stored is in the tables, not in the object, so the passes part
// ways: the read registers names, the write lists them, the layout names the
// fields and the reference pass has nothing to visit.
template<class TransferFunction>
void TagManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    if constexpr (TransferFunction::kIsRemapping)
        return;
    else
    {
        TagNameList tags;
        if constexpr (TransferFunction::kIsWriting)
            CollectStoredTags(tags);
        transfer.Transfer(tags, "tags", kMetaFlag800);
        if constexpr (TransferFunction::kIsReading)
        {
            RegisterDefaultTagsAndLayers();
            for (size_t i = 0; i < tags.size(); ++i)
                RegisterTag((uint32_t)(kFirstUserTag + i), tags[i].c_str());
        }

        for (int layer = 0; layer < kLayerCount; ++layer)
        {
            char fieldName[32];
            bool builtin = layer < kFirstUserLayer;
            snprintf(fieldName, sizeof(fieldName), builtin ? "Builtin Layer %d" : "User Layer %d", layer);
            TempString name;
            if constexpr (TransferFunction::kIsWriting)
                name = LayerIndexToName((uint32_t)layer);
            transfer.Transfer(name, fieldName, builtin ? kMetaFlag10 : kNoMetaFlags);
            // Built-in names are fixed by the code, whatever the data says.
            if constexpr (TransferFunction::kIsReading)
                if (!builtin)
                    RegisterLayer((uint32_t)layer, name.c_str());
        }

        transfer.Transfer(m_SortingLayers, "m_SortingLayers");
        if constexpr (TransferFunction::kIsReading)
        {
            EnsureDefaultSortingLayer();
            FindDefaultSortingLayerIndex();
        }
    }
}
