// Whether a script behaviour runs the builtin "Terrain" script (from the
// builtin resources). Empty until the scripting side fills it; while empty no
// behaviour is told to shift its lightmap index.
#pragma once

class Object;

struct MonoBehaviourSlots
{
    bool (*RunsBuiltinTerrainScript)(Object* behaviour);
};

MonoBehaviourSlots& GetMonoBehaviourSlots();
