// The OpenGL extension string of the current context, asked for whole
// extension names. The back ends and the platform code read capabilities
// from it.
#pragma once

// Whether the space-separated list holds the name as a whole word. A null or
// empty name, a name with a space, or a null list is never found.
bool FindWordInSpaceList(const char* list, const char* name);

// Whether the current context's extension string lists the name. The string
// is asked for once and kept; while the driver gives none (no context yet)
// the answer is false and the next call asks again.
bool HasGLExtensionString(const char* name);

// Where the extension string comes from: by default glGetString through the
// active GL entry-point table. Setting a source (null restores the default)
// forgets the kept string.
typedef const char* (*GLExtensionStringSource)();
void SetGLExtensionStringSource(GLExtensionStringSource source);
// Forgets the kept string, so the next question asks the driver again (a new
// context of another API lists other extensions).
void ResetGLExtensionStringCache();

// Points the engine's extension slot (GLExtensionSlots) at HasGLExtensionString.
void RegisterGLExtensionSlots();
