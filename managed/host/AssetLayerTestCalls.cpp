// Internal calls through which the managed tests of resources, layers, the
// cursor and quality levels make engine states scripts cannot make (an object
// among the build's resources, a named user layer) and read what a call handed
// the engine (the cursor's hotspot, the screen set up anew).
#include "managed/host/TestInternalCalls.h"

#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/core/memory/MemoryLabel.h"
#include "runtime/core/utility/Registration.h"
#include "runtime/player/CursorState.h"
#include "runtime/player/ResourceManager.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/Object.h"
#include "runtime/scene/tags/TagManager.h"
#include "runtime/scripting/ScriptingConversions.h"
#include "runtime/serialize/PathNamePersistentManager.h"
#include "runtime/settings/SettingsRegistrations.h"

#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

namespace
{
ResourceManager& ResourcesForAssetTests()
{
    if (ResourceManager* manager = ResourceManagerInstance())
        return *manager;
    ResourceManager* manager = static_cast<ResourceManager*>(
        Object::CreateByClassID(kClassResourceManager, 0, kMemManager, kCreateObjectDefault));
    SetGlobalManagerSlot(kResourceManagerSlot, manager);
    return *manager;
}

// Lists the object among the build's resources under the path (stored lower case).
void AddObjectResource(MonoString* path, MonoObject* object)
{
    if (Object* native = ScriptingObjectToObject(object))
        ResourcesForAssetTests().AddResource(ToLowerAsciiCopy(ScriptingStringToStdString(path)), native->GetInstanceID());
}

// Names a layer that has no name yet (a named one keeps its name).
void NameLayer(int layer, MonoString* name)
{
    if (layer >= 0 && TagManager::LayerIndexToName((uint32_t)layer)[0] == '\0')
        TagManager::RegisterLayer((uint32_t)layer, ScriptingStringToStdString(name).c_str());
}

// The current cursor's texture instance ID and hotspot.
int CurrentCursor(float* hotspotX, float* hotspotY)
{
    const CursorRecord& cursor = CursorStateInstance().CurrentCursor();
    *hotspotX = cursor.hotspotX;
    *hotspotY = cursor.hotspotY;
    return cursor.textureInstanceID;
}

// While counting, the screen is a 640 x 480 window with nothing pending and
// every resolution request is counted instead of made.
ScreenManagerSlots gScreenBeforeCounting;
bool gCountingScreenRequests = false;
int gScreenRequests = 0;

ScreenModeRequest NoPendingScreenRequest() { return {-1, -1, -1, -1}; }
ScreenModeRequest CountedScreenMode() { return {640, 480, 0, 60}; }
void CountScreenRequest(int, int, bool, int) { ++gScreenRequests; }

void CountScreenRequests(MonoBoolean on)
{
    if (on != 0 && !gCountingScreenRequests)
    {
        gScreenBeforeCounting = Registered<ScreenManagerSlots>();
        Registered<ScreenManagerSlots>() = {NoPendingScreenRequest, CountedScreenMode, CountScreenRequest};
    }
    else if (on == 0 && gCountingScreenRequests)
        Registered<ScreenManagerSlots>() = gScreenBeforeCounting;
    gCountingScreenRequests = on != 0;
    gScreenRequests = 0;
}

int ScreenRequests() { return gScreenRequests; }

struct AssetLayerTestCall
{
    const char* name;
    const void* function;
};

const AssetLayerTestCall kAssetLayerTestCalls[] = {
    {"QortaEngine.Tests.AssetLayerTestCalls::AddObjectResource", (const void*)AddObjectResource},
    {"QortaEngine.Tests.AssetLayerTestCalls::NameLayer", (const void*)NameLayer},
    {"QortaEngine.Tests.AssetLayerTestCalls::CurrentCursor", (const void*)CurrentCursor},
    {"QortaEngine.Tests.AssetLayerTestCalls::CountScreenRequests", (const void*)CountScreenRequests},
    {"QortaEngine.Tests.AssetLayerTestCalls::ScreenRequests", (const void*)ScreenRequests},
};
} // namespace

void RegisterAssetLayerTestCalls()
{
    for (const AssetLayerTestCall& call : kAssetLayerTestCalls)
        mono_add_internal_call(call.name, call.function);
}
