// A script's RenderBuffer: the owning render texture's instance ID (0 for a
// display) and a surface handle the engine hands out but never follows back.
// Surfaces are always taken from the render texture the ID names, so a buffer
// kept across Release and re-creation reaches the texture's current surfaces
// and a stale handle is never touched.
#pragma once

class RenderTexture;

struct ScriptRenderBuffer
{
    int renderTextureInstanceID;
    void* surface;
};
static_assert(sizeof(ScriptRenderBuffer) == 2 * sizeof(void*), "laid out as the managed record");

// The render texture the buffer names, created again when it was released;
// null for a display's buffer (the back buffer). False, with an error logged,
// when the ID names no render texture any more.
bool ResolveScriptRenderBuffer(const ScriptRenderBuffer& buffer, RenderTexture*& texture);
