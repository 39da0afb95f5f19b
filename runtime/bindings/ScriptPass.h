// The pass a script activated last with Material.SetPass: the material's
// shader (by instance ID, 0 at start) and a copy of the channel binding the
// pass returned (the pass's own can go with a reloaded shader). Renderer.Render
// and the immediate mesh draws use that pass, and only while its shader still
// resolves. Main thread only.
#pragma once

#include "runtime/gfx/ShaderChannelBinding.h"
#include "runtime/gfx/VBO.h"

struct ScriptPassRecord
{
    int shaderInstanceID = 0;
    bool hasChannels = false;
    ChannelAssigns channels;
};

ScriptPassRecord& LastScriptPass();
// The channel binding of the last pass when its shader still resolves, else null.
const ChannelAssigns* CurrentScriptPassChannels();
