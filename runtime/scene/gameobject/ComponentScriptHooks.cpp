// The installed scripting hooks of adding and destroying components.
#include "runtime/scene/gameobject/ComponentScriptHooks.h"

namespace
{
const ComponentScriptHooks kNoScriptHooks = {};
const ComponentScriptHooks* gHooks = &kNoScriptHooks;
} // namespace

void SetComponentScriptHooks(const ComponentScriptHooks* hooks) { gHooks = hooks != nullptr ? hooks : &kNoScriptHooks; }

const ComponentScriptHooks& GetComponentScriptHooks() { return *gHooks; }
