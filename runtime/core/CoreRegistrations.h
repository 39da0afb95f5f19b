// The tables through which the core calls the modules above it. Each owner
// fills its own table at start-up; an empty entry is skipped.
#pragma once

#include "runtime/core/utility/Registration.h"

#include <cstdint>

class Polygon2D;
class Sprite;
namespace Qorta
{
class GameObject;
}

// What a 2D polygon outline asks of the sprites: the outline generator,
// filled by the sprites, and the sprite a game object shows, filled by the
// sprite renderers. Empty, a sprite gives no paths and no object shows one.
struct Polygon2DSlots
{
    void (*GenerateSpriteOutline)(const Sprite* sprite, float detail, uint8_t alphaTolerance, bool holeDetection,
                                  Polygon2D& out);
    const Sprite* (*ShownSprite)(const Qorta::GameObject& gameObject);
};
