// The tag and layer tables with their registration messages, the built-in
// tags and layers, the sorting-layer queries and the TagManager class.
#include "runtime/scene/tags/TagManager.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/utility/StartupShutdownHooks.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"

#include <cstring>
#include <map>
#include <string>

namespace
{
typedef std::basic_string<char, std::char_traits<char>, StlAllocator<char, kMemResource>> ResourceString;
// The transparent std::less<> lets find compare a plain C string with the keys, without building a
// ResourceString for each lookup.
typedef std::map<ResourceString, int, std::less<>, StlAllocator<std::pair<const ResourceString, int>, kMemResource>> NameToIDMap;
typedef std::map<uint32_t, ResourceString, std::less<uint32_t>, StlAllocator<std::pair<const uint32_t, ResourceString>, kMemResource>> IDToNameMap;

struct TagTables
{
    NameToIDMap tagIDs;
    IDToNameMap tagNames;
    NameToIDMap layerIndices;
};

TagTables* gTables = nullptr;
// The layer names exist from program load, before the tables do.
ResourceString gLayerNames[kLayerCount];

struct BuiltinName
{
    uint32_t id;
    const char* name;
};
// Registration order matters: the first registration of a name or ID stays.
const BuiltinName kBuiltinTags[] = {
    {0, "Untagged"}, {1, "Respawn"}, {2, "Finish"}, {3, "EditorOnly"}, {5, "MainCamera"}, {7, "GameController"}, {6, "Player"},
};
// Indices 3, 6 and 7 have no name here, and since they lie below kFirstUserLayer the read pass
// does not register stored names for them either.
const BuiltinName kBuiltinLayers[] = {
    {0, "Default"}, {1, "TransparentFX"}, {2, "Ignore Raycast"}, {4, "Water"}, {5, "UI"},
};

const char kDefaultSortingLayerName[] = "Default";
const char kUnknownSortingLayerName[] = "<unknown layer>";

// The message carries the manager's instance ID when one exists; registration also works without a
// manager, and then the ID is 0.
void LogAlreadyRegistered(const char* prefix, const char* name)
{
    TempString message(prefix);
    message += name;
    message += " already registered";
    TagManager* manager = TagManagerPointer();
    LogString(kLogModeMessage, message.c_str(), manager != nullptr ? manager->GetInstanceID() : 0);
}

// Ties the tables' lifetime to start-up and shut-down. While they do not exist, registrations
// return without storing and lookups by name report -1.
void* gTagTablesHook = AddStartupShutdownHook(&gTagTablesHook, TagManager::CreateTables, TagManager::DestroyTables, 0);
} // namespace

// The dynamic_cast also yields null when the slot holds a manager of another type, so callers have
// a single case to check.
TagManager* TagManagerPointer() { return dynamic_cast<TagManager*>(GlobalManagerAt(kTagManagerSlot)); }

// --- the tables

void TagManager::CreateTables()
{
    if (gTables == nullptr)
        gTables = QORTA_NEW(TagTables, kMemResource)();
}

// Layer names are static and outlive the tables, so each is swapped with an empty string to give
// its memory back, which clear() need not do. The null pointer lets CreateTables build the tables
// again.
void TagManager::DestroyTables()
{
    QORTA_DELETE(gTables, kMemResource);
    gTables = nullptr;
    for (ResourceString& name : gLayerNames)
        ResourceString().swap(name);
}

// The two maps are filled independently, and in each the first entry stays. With the built-ins
// present, registering 20000 as "Player" logs a message and leaves the name mapped to 6, yet ID
// 20000 still gets the name "Player".
void TagManager::RegisterTag(uint32_t tagID, const char* name)
{
    if (gTables == nullptr || name == nullptr)
        return;
    // An empty name may come again without a message, as unnamed tags in stored data do.
    if (!gTables->tagIDs.emplace(ResourceString(name), (int)tagID).second && name[0] != '\0')
        LogAlreadyRegistered("Default GameObject Tag: ", name);
    if (!gTables->tagNames.emplace(tagID, ResourceString(name)).second)
        LogAlreadyRegistered("Default GameObject Tag for name: ", name);
}

void TagManager::RegisterLayer(uint32_t layerIndex, const char* name)
{
    // Layers are named only while the tables exist, so that names and indices agree.
    if (gTables == nullptr || name == nullptr || layerIndex >= (uint32_t)kLayerCount)
        return;
    if (!gTables->layerIndices.emplace(ResourceString(name), (int)layerIndex).second && name[0] != '\0')
        LogAlreadyRegistered("Default GameObject BitMask: ", name);
    // An empty slot counts as free, so an index first registered with an empty name can still be
    // named later. The slot is filled even if the name already belongs to another index.
    ResourceString& layerName = gLayerNames[layerIndex];
    if (layerName.empty())
        layerName = name;
    else
        LogAlreadyRegistered("Default GameObject BitMask for name: ", name);
}

// Returns to the built-in state. The read pass calls this before adding stored names, so names
// from an earlier read do not block the new ones. Clearing has to precede registering because the
// first registration wins.
void TagManager::RegisterDefaultTagsAndLayers()
{
    if (gTables != nullptr)
    {
        gTables->tagIDs.clear();
        gTables->tagNames.clear();
        gTables->layerIndices.clear();
    }
    for (ResourceString& name : gLayerNames)
        name.clear();
    // Sorting layers fall back to the default entry alone; the read pass transfers the stored list
    // after this.
    if (TagManager* manager = TagManagerPointer())
        manager->ResetSortingLayers();
    for (const BuiltinName& tag : kBuiltinTags)
        RegisterTag(tag.id, tag.name);
    for (const BuiltinName& layer : kBuiltinLayers)
        RegisterLayer(layer.id, layer.name);
}

// Unknown names give -1 because 0 is a real ID, that of "Untagged".
int TagManager::TagNameToID(const char* name)
{
    if (gTables == nullptr || name == nullptr)
        return -1;
    NameToIDMap::const_iterator found = gTables->tagIDs.find(name);
    return found == gTables->tagIDs.end() ? -1 : found->second;
}

// The returned pointer refers to the string inside the map, so it must not be kept across
// RegisterDefaultTagsAndLayers or DestroyTables.
const char* TagManager::TagIDToName(uint32_t tagID)
{
    if (gTables == nullptr)
        return "";
    IDToNameMap::const_iterator found = gTables->tagNames.find(tagID);
    return found == gTables->tagNames.end() ? "" : found->second.c_str();
}

// As with tags, -1 means unknown, since 0 is the index of "Default".
int TagManager::LayerNameToIndex(const char* name)
{
    if (gTables == nullptr || name == nullptr)
        return -1;
    NameToIDMap::const_iterator found = gTables->layerIndices.find(name);
    return found == gTables->layerIndices.end() ? -1 : found->second;
}

// Reads the static array, not the tables, so it can be called before they exist. An unnamed layer
// gives an empty string without a message; an index of 32 or more is logged.
const char* TagManager::LayerIndexToName(uint32_t layerIndex)
{
    if (layerIndex >= (uint32_t)kLayerCount)
    {
        LogString(kLogModeError, "Layer index out of bounds");
        return "";
    }
    return gLayerNames[layerIndex].c_str();
}

void TagManager::CollectStoredTags(TagNameList& tags)
{
    if (gTables != nullptr)
    {
        // Starts at the first ID from 20000 on, which skips the built-in tags, and stops after
        // 30000. Only names are stored, and the read numbers them by position from 20000, so IDs
        // survive a round trip only if they have no gaps.
        IDToNameMap::const_iterator it = gTables->tagNames.lower_bound((uint32_t)kFirstUserTag);
        for (; it != gTables->tagNames.end() && it->first <= (uint32_t)kLastStoredUserTag; ++it)
            tags.emplace_back(it->second.c_str());
    }
    // Reading registers the closing empty name too; it is written only once.
    if (tags.empty() || !tags.back().empty())
        tags.emplace_back();
}

// --- the manager

TagManager::TagManager(MemoryLabel label, int creationMode)
    : GlobalGameManager(label, creationMode), m_DefaultSortingLayerIndex(0)
{
}

TagManager::~TagManager() {}

Object* TagManager::Factory(MemoryLabel label, int creationMode) { return ProduceObject<TagManager>(label, creationMode); }

void TagManager::RegisterClass()
{
    RegisterClassWithBase(kClassTagManager, kClassGlobalGameManager, GlobalGameManager::RegisterClass, "TagManager",
                          sizeof(TagManager), Factory, false);
}

void RegisterClass_TagManager()
{
    RegisterClassCallbacks(kClassTagManager, TagManager::RegisterClass, nullptr, nullptr, nullptr);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(TagManager)

void TagManager::ResetSortingLayers()
{
    m_SortingLayers.clear();
    // Keeps userID and uniqueID at their initial 0, the mark of the default layer, so index 0
    // below is correct.
    SortingLayerEntry entry;
    entry.name = kDefaultSortingLayerName;
    m_SortingLayers.push_back(entry);
    m_DefaultSortingLayerIndex = 0;
}

// Inserting at the front moves the other entries up by one, so a default index found earlier is
// stale; the read pass calls FindDefaultSortingLayerIndex right after this.
void TagManager::EnsureDefaultSortingLayer()
{
    for (const SortingLayerEntry& entry : m_SortingLayers)
        if (entry.userID == 0)
            return;
    SortingLayerEntry entry;
    entry.name = kDefaultSortingLayerName;
    m_SortingLayers.insert(m_SortingLayers.begin(), entry);
}

void TagManager::FindDefaultSortingLayerIndex()
{
    m_DefaultSortingLayerIndex = 0;
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
        if (m_SortingLayers[i].userID == 0)
        {
            m_DefaultSortingLayerIndex = (int)i;
            return;
        }
}

// Order numbers count from the default layer. With five layers and the default at position 2, -2
// names the first entry, 2 the last, and 3 gives null.
const SortingLayerEntry* TagManager::EntryForOrderNumber(int orderNumber) const
{
    // Summed in 64 bits so that an order number near the int limit cannot overflow before the
    // range check.
    int64_t index = (int64_t)orderNumber + m_DefaultSortingLayerIndex;
    if (index < 0 || index >= (int64_t)m_SortingLayers.size())
        return nullptr;
    return &m_SortingLayers[(size_t)index];
}

// --- sorting-layer queries

namespace
{
// Position of the first entry that matches, -1 when none (or no manager).
template<class Match>
int FindSortingLayer(const TagManager* manager, Match match)
{
    // Without a manager the result is -1, which is why callers may dereference the manager once
    // they have an index of 0 or more.
    if (manager == nullptr)
        return -1;
    const TagManager::SortingLayers& layers = manager->GetSortingLayers();
    for (size_t i = 0; i < layers.size(); ++i)
        if (match(layers[i]))
            return (int)i;
    return -1;
}

// An exact, case-sensitive match; equal lengths are checked first so that memcmp stays inside both
// strings.
bool HasName(const SortingLayerEntry& entry, const char* name)
{
    size_t length = strlen(name);
    return entry.name.size() == length && memcmp(entry.name.data(), name, length) == 0;
}
} // namespace

const char* TagManager::SortingLayerNameForIndex(int orderNumber)
{
    TagManager* manager = TagManagerPointer();
    const SortingLayerEntry* entry = manager != nullptr ? manager->EntryForOrderNumber(orderNumber) : nullptr;
    return entry != nullptr ? entry->name.c_str() : "";
}

// An order number outside the list gives 0, the same value as the default layer's userID.
uint32_t TagManager::SortingLayerUserIDForIndex(int orderNumber)
{
    TagManager* manager = TagManagerPointer();
    const SortingLayerEntry* entry = manager != nullptr ? manager->EntryForOrderNumber(orderNumber) : nullptr;
    return entry != nullptr ? entry->userID : 0;
}

// An unknown or empty name gives 0, which renderers read as the default layer, so the result alone
// does not show that the name was missing.
uint32_t TagManager::SortingLayerIDForName(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return 0;
    TagManager* manager = TagManagerPointer();
    int i = FindSortingLayer(manager, [name](const SortingLayerEntry& e) { return HasName(e, name); });
    return i < 0 ? 0 : manager->m_SortingLayers[(size_t)i].uniqueID;
}

// ID 0 is answered without the list, so it works with no manager and gives "Default" even if the
// stored entry has another name.
const char* TagManager::SortingLayerNameForID(uint32_t uniqueID)
{
    if (uniqueID == 0)
        return kDefaultSortingLayerName;
    TagManager* manager = TagManagerPointer();
    int i = FindSortingLayer(manager, [uniqueID](const SortingLayerEntry& e) { return e.uniqueID == uniqueID; });
    return i < 0 ? kUnknownSortingLayerName : manager->m_SortingLayers[(size_t)i].name.c_str();
}

// Turns a list position into an order number, the reverse of EntryForOrderNumber: position 0 with
// the default at 2 gives -2. Unknown IDs give 0, the default layer's order.
int TagManager::SortingLayerIndexForID(uint32_t uniqueID)
{
    if (uniqueID == 0)
        return 0;
    TagManager* manager = TagManagerPointer();
    int i = FindSortingLayer(manager, [uniqueID](const SortingLayerEntry& e) { return e.uniqueID == uniqueID; });
    return i < 0 ? 0 : i - manager->m_DefaultSortingLayerIndex;
}

uint32_t TagManager::SortingLayerIDForUserID(uint32_t userID)
{
    TagManager* manager = TagManagerPointer();
    int i = FindSortingLayer(manager, [userID](const SortingLayerEntry& e) { return e.userID == userID; });
    return i < 0 ? 0 : manager->m_SortingLayers[(size_t)i].uniqueID;
}

int TagManager::SortingLayerIndexForName(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return 0;
    TagManager* manager = TagManagerPointer();
    int i = FindSortingLayer(manager, [name](const SortingLayerEntry& e) { return HasName(e, name); });
    return i < 0 ? 0 : i - manager->m_DefaultSortingLayerIndex;
}

// Tells an unknown ID from the default layer, which the other queries by ID do not all do; 0 is
// valid even without a manager.
bool TagManager::IsValidSortingLayerID(uint32_t uniqueID)
{
    if (uniqueID == 0)
        return true;
    return FindSortingLayer(TagManagerPointer(), [uniqueID](const SortingLayerEntry& e) { return e.uniqueID == uniqueID; }) >= 0;
}
