// The pass a script activated last with Material.SetPass: the material's
// shader (by instance ID, 0 at start) and the channel binding the pass
// returned. Renderer.Render and the immediate mesh draws use that pass, and
// only while its shader still resolves. Main thread only.
#pragma once

class ShaderChannelBinding;
class Shader;

struct ScriptPassRecord
{
    int shaderInstanceID = 0;
    const ShaderChannelBinding* channels = nullptr;
};

ScriptPassRecord& LastScriptPass();
// The channel binding of the last pass when its shader still resolves, else null.
const ShaderChannelBinding* CurrentScriptPassChannels();
