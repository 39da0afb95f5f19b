// The script's Collision object for a contact record: the other side's
// body and collider, the relative velocity and the contact points, all as
// the receiving side sees them.
#pragma once

typedef struct _MonoObject MonoObject;

// Null when the scripting classes are not loaded.
MonoObject* BuildScriptCollision(const void* record);
