// Storage of the slots that the player loop calls, one record per owning
// service; every slot starts empty.
#include "runtime/player/AudioSlots.h"
#include "runtime/player/DisplayLinkSlots.h"
#include "runtime/player/GUISlots.h"
#include "runtime/player/GameCenterSlots.h"
#include "runtime/player/ParticleSlots.h"
#include "runtime/player/ShaderSlots.h"
#include "runtime/player/SkinningSlots.h"
#include "runtime/player/WebStreamSlots.h"

// Each getter here owns one table as a function-local static, built on the first call and handed
// out by reference, so code that runs during another file's static initialisation still gets a
// constructed table.
WebStreamSlots& GetWebStreamSlots()
{
    static WebStreamSlots slots{};
    return slots;
}

AudioSlots& GetAudioSlots()
{
    static AudioSlots slots{};
    return slots;
}

ParticleSlots& GetParticleSlots()
{
    // The braces leave the function pointers null, which is what an empty slot means.
    static ParticleSlots slots{};
    return slots;
}

SkinningSlots& GetSkinningSlots()
{
    static SkinningSlots slots{};
    return slots;
}

GUISlots& GetGUISlots()
{
    static GUISlots slots{};
    return slots;
}

ShaderSlots& GetShaderSlots()
{
    static ShaderSlots slots{};
    return slots;
}

GameCenterSlots& GetGameCenterSlots()
{
    static GameCenterSlots slots{};
    return slots;
}

DisplayLinkSlots& GetDisplayLinkSlots()
{
    static DisplayLinkSlots slots{};
    // Writes through this reference reach later callers; a copied struct would miss them.
    return slots;
}
