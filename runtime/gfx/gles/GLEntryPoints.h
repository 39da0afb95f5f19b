// Lookup of OpenGL ES entry points by name: the running process's own image
// first, then EGL. The driver library exports only core names; extension
// functions ("glGetProgramBinaryOES", "glDiscardFramebufferEXT") come only from
// EGL, which answers non-null even for names no driver has, so no capability
// may rest on a non-null entry alone.
#pragma once

using GLEntryPointResolver = void* (*)(const char* name);

void* LookupGLEntryPoint(const char* name);

// Tests answer lookups themselves; null restores the process and EGL lookup.
void SetGLEntryPointResolver(GLEntryPointResolver resolver);
