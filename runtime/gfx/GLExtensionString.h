// The OpenGL extension string of the current device's context, asked for
// whole extension names. The back ends and the platform code read
// capabilities from it; it knows nothing of a back end's GL table: the back
// end hands it the string's source when its device is made.
#pragma once

// Whether the space-separated list holds the name as a whole word. A null or
// empty name, a name with a space, or a null list is never found.
bool FindWordInSpaceList(const char* list, const char* name);

// Whether the current context's extension string lists the name. The string
// is asked for once and kept; while the source gives none (no source, or no
// context yet) the answer is false and the next call asks again.
bool HasGLExtensionString(const char* name);

// Where the extension string comes from: the device's back end sets its
// source as it makes the device and clears it (null) when the device goes.
// Either forgets the kept string, so each device is asked afresh.
typedef const char* (*GLExtensionStringSource)();
void SetGLExtensionStringSource(GLExtensionStringSource source);
// Forgets the kept string, so the next question asks the source again.
void ResetGLExtensionStringCache();

// Points the engine's extension slot (GLExtensionSlots) at HasGLExtensionString.
void RegisterGLExtensionSlots();
