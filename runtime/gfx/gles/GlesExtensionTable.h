// The table of optional OpenGL ES entry points (queries, program binaries,
// buffer mapping, multisampling, debug output ...): one instance per API,
// filled at device creation, reached through the active-table pointer. A null
// entry is a function the driver lacks.
#pragma once

enum GlesExtensionEntry
{
    kGlesPushGroupMarker = 0,
    kGlesPopGroupMarker = 1,
    kGlesGenQueries = 2,
    kGlesDeleteQueries = 3,
    kGlesBeginQuery = 4,
    kGlesEndQuery = 5,
    kGlesGetQueryObjectuiv = 6,
    kGlesGetProgramBinary = 7,
    kGlesProgramBinary = 8,
    kGlesGetActiveUniformBlockiv = 9,
    kGlesGetActiveUniformBlockName = 10,
    kGlesUniformBlockBinding = 11,
    kGlesGetActiveUniformsiv = 12,
    kGlesBindBufferBase = 13,
    kGlesMapBufferRange = 14,
    kGlesUnmapBuffer = 15,
    kGlesFlushMappedBufferRange = 16,
    kGlesRenderbufferStorageMultisample = 17,
    kGlesAlphaFuncQCOM = 18,
    kGlesDebugMessageControl = 19,
    kGlesDebugMessageCallback = 20,
    kGlesQueryCounter = 21,
    kGlesGetQueryObjectui64v = 22,
    kGlesDiscardFramebuffer = 23,
    kGlesMapBuffer = 24,
    kGlesResolveMultisampleFramebufferAPPLE = 25,
    kGlesFramebufferTexture2DMultisample = 26,
    kGlesDrawBuffers = 27,
    kGlesExtensionEntryCount = 28
};

struct GlesExtensionTable
{
    void* entries[kGlesExtensionEntryCount];

    template<class Function>
    Function Get(GlesExtensionEntry entry) const { return reinterpret_cast<Function>(entries[entry]); }
};

extern GlesExtensionTable gGles20ExtensionTable;
extern GlesExtensionTable gGles30ExtensionTable;
// The instance the chosen API filled; null before device creation.
extern GlesExtensionTable* gActiveGlesExtensionTable;

// Entries 0, 1 and 18-22; the API loaders call it first.
void LoadCommonGLEntryPoints(GlesExtensionTable& table);

// Empties both instances and the active pointer, for tests that create
// devices of both APIs in one process.
void ResetGlesExtensionTables();
