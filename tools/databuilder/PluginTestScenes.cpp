// The plug-in test menu and screens, and the persistence scene.
#include "tools/databuilder/DataFolderParts.h"
#include "tools/databuilder/DataFolderBuilder.h"

#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scripting/MonoScript.h"
#include "tools/writers/SerializedFileWriter.h"

#include <cstdint>
#include <vector>

using namespace DataFolderParts;

namespace DataFolderParts
{
// A plug-in test scene's one object: "Plugin Tests" with its menu or screen script.
void AddPluginTestScreen(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                         MonoScript* script)
{
    if (script == nullptr)
        return;
    Qorta::GameObject* host = NewGameObjectWithComponents("Plugin Tests", "Transform", nullptr);
    AddScript(*host, *script);
    roots.push_back(host);
    WriteGameObject(writer, localID, *host);
}

// The persistence scene's one object: "Persistence Scene" with DemoPersistenceScene.
void AddPersistenceScene(SerializedFileWriter& writer, int64_t& localID, std::vector<Qorta::GameObject*>& roots,
                         MonoScript* script)
{
    if (script == nullptr)
        return;
    Qorta::GameObject* host = NewGameObjectWithComponents("Persistence Scene", "Transform", nullptr);
    AddScript(*host, *script);
    roots.push_back(host);
    WriteGameObject(writer, localID, *host);
}
} // namespace DataFolderParts
