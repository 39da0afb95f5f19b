// The extension tables and the entries both OpenGL ES APIs look up alike.
#include "runtime/gfx/gles/GlesExtensionTable.h"

#include "runtime/gfx/gles/GLEntryPoints.h"

GlesExtensionTable gGles20ExtensionTable = {};
GlesExtensionTable gGles30ExtensionTable = {};
GlesExtensionTable* gActiveGlesExtensionTable = nullptr;

void LoadCommonGLEntryPoints(GlesExtensionTable& table)
{
    table.entries[kGlesPushGroupMarker] = LookupGLEntryPoint("glPushGroupMarkerEXT");
    table.entries[kGlesPopGroupMarker] = LookupGLEntryPoint("glPopGroupMarkerEXT");
    table.entries[kGlesAlphaFuncQCOM] = LookupGLEntryPoint("glAlphaFuncQCOM");

    table.entries[kGlesQueryCounter] = LookupGLEntryPoint("glQueryCounterEXT");
    if (!table.entries[kGlesQueryCounter])
        table.entries[kGlesQueryCounter] = LookupGLEntryPoint("glQueryCounterNV");
    table.entries[kGlesGetQueryObjectui64v] = LookupGLEntryPoint("glGetQueryObjectui64vEXT");
    if (!table.entries[kGlesGetQueryObjectui64v])
        table.entries[kGlesGetQueryObjectui64v] = LookupGLEntryPoint("glGetQueryObjectui64vNV");

    // The core names are a fallback for the pair, not per function: a driver
    // exporting one KHR name keeps it with a null partner.
    table.entries[kGlesDebugMessageControl] = LookupGLEntryPoint("glDebugMessageControlKHR");
    table.entries[kGlesDebugMessageCallback] = LookupGLEntryPoint("glDebugMessageCallbackKHR");
    if (!table.entries[kGlesDebugMessageControl] && !table.entries[kGlesDebugMessageCallback])
    {
        table.entries[kGlesDebugMessageControl] = LookupGLEntryPoint("glDebugMessageControl");
        table.entries[kGlesDebugMessageCallback] = LookupGLEntryPoint("glDebugMessageCallback");
    }
}

void ResetGlesExtensionTables()
{
    gGles20ExtensionTable = {};
    gGles30ExtensionTable = {};
    gActiveGlesExtensionTable = nullptr;
}
