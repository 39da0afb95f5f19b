// Internal calls through which the UI kit's managed tests find the kit's
// shaders by name, as the player finds the ones the data builder lists.
#include "managed/host/TestInternalCalls.h"

#include "runtime/scripting/ScriptingConversions.h"

#include "runtime/scene/object/Object.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "testing/UiKitShaderText.h"

#include <mono/metadata/loader.h>

namespace
{
// The host has no Data folder, so it makes the script mapper on first use.
ScriptMapper& Mapper()
{
    ScriptMapper* mapper = ScriptMapperInstance();
    if (mapper == nullptr)
    {
        mapper = static_cast<ScriptMapper*>(Object::CreateByClassID(kClassScriptMapper, 0, kMemBaseObject, 0));
        SetGlobalManagerSlot(kScriptMapperSlot, mapper);
    }
    return *mapper;
}

void MapUiKitShaders()
{
    ScriptMapper* mapper = &Mapper();
    for (const UiKitShader& kit : UiKitShaderTexts())
    {
        if (mapper->FindShaderByName(kit.name) != nullptr)
            continue;
        Shader* shader = static_cast<Shader*>(Object::CreateByClassID(kClassShader, 0, kMemShader, kCreateObjectDefault));
        shader->AssignScript(EngineString(kit.text.c_str()));
        mapper->AddShader(shader, kit.name.c_str());
    }
}

// A new copy of one kit shader listed under another name.
void MapUiKitShaderAs(MonoString* kitName, MonoString* name)
{
    const std::string wanted(ScriptingStringToStdString(kitName).c_str());
    for (const UiKitShader& kit : UiKitShaderTexts())
        if (kit.name == wanted)
        {
            Shader* shader = static_cast<Shader*>(Object::CreateByClassID(kClassShader, 0, kMemShader, kCreateObjectDefault));
            shader->AssignScript(EngineString(kit.text.c_str()));
            Mapper().AddShader(shader, std::string(ScriptingStringToStdString(name).c_str()));
        }
}
} // namespace

void RegisterUiKitTestCalls()
{
    mono_add_internal_call("QortaEngine.Tests.TestEngine::MapUiKitShaders", (const void*)MapUiKitShaders);
    mono_add_internal_call("QortaEngine.Tests.TestEngine::MapUiKitShaderAs", (const void*)MapUiKitShaderAs);
}
