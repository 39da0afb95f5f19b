// Internal calls of the managed Sprite, SpriteRenderer and Sprites.DataUtility
// classes: cutting a sprite from a texture region, reading its rectangles,
// border and packing, the renderer's sprite and colour, and the texture
// coordinates, padding and minimum size that sliced sprites are built from.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/core/math/AABB.h"
#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/core/math/Rectf.h"
#include "runtime/core/math/Vector2f.h"
#include "runtime/core/math/Vector4f.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/gfx/sprite/Sprite.h"
#include "runtime/mesh/SpriteRenderer.h"
#include "runtime/scene/object/Object.h"
#include "runtime/scene/transfer/PPtr.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <cmath>

namespace
{
// Converts the managed object into its native Sprite. The result can be null, so each caller below
// tests it before use and answers with a zero or empty value, or leaves its output parameter
// alone.
Sprite* SpriteSelf(MonoObject* self) { return ScriptingObjectToChecked<Sprite>(self, kClassSprite); }
SpriteRenderer* SpriteRendererSelf(MonoObject* self)
{
    return ScriptingObjectToChecked<SpriteRenderer>(self, kClassSpriteRenderer);
}

// Tight packing needs two bits read together: the packed bit set and the packing mode bit clear. A
// sprite that was never packed also has a clear mode bit, so testing that bit alone would refuse
// the texture rectangle of ordinary unpacked sprites.
bool IsTightlyPacked(const Sprite& sprite)
{
    const uint32_t word = sprite.GetRenderData().settingsRaw;
    return (word & kSpritePacked) != 0 && (word & kSpritePackingMode) == 0;
}

// A region that starts inside the texture and ends at its edge at the most;
// not-a-number coordinates and negative origins or sizes are refused too.
bool RegionInside(const Rectf& rect, int width, int height)
{
    // The far edges are compared inclusively. On a 64x64 texture a region with x 32 and width 32
    // ends at 64 and passes, while x 33 with the same width ends at 65 and fails. A zero width or
    // height is accepted.
    return rect.x >= 0.0f && rect.y >= 0.0f && rect.width >= 0.0f && rect.height >= 0.0f &&
           rect.x + rect.width <= (float)width && rect.y + rect.height <= (float)height;
}

// The edges the sprite's bounds are made of, as it computes them from the
// pivot, and their centre and size, all finite.
bool PivotBoundsFinite(const Rectf& rect, const Vector2f& pivot, float pixelsPerUnit)
{
    // Works out one axis. With start 0, size 100 and 100 pixels per unit, a pivot of 0 gives an
    // offset of -50 and edges 0 and 1; a pivot of 0.5 gives offset 0 and edges -0.5 and 0.5.
    auto axis = [pixelsPerUnit](float start, float size, float p) {
        // Distance in pixels from the middle of the rectangle to the pivot. In exact arithmetic
        // start would cancel out, but in floats it affects rounding and overflow, so dropping it
        // would test other numbers than the ones the bounds are made of.
        const float offset = (start + size * p) - (start + size * 0.5f);
        const float lo = (-size / 2 - offset) / pixelsPerUnit, hi = (size / 2 - offset) / pixelsPerUnit;
        // Two finite edges are not enough. Edges of -3e38 and 3e38 fit in a float, but their
        // difference of 6e38 does not, and two edges both near 3e38 overflow in the sum from which
        // the centre is taken. A NaN pivot makes both edges NaN and fails at the first test.
        return std::isfinite(lo) && std::isfinite(hi) && std::isfinite(hi - lo) && std::isfinite(lo + hi);
    };
    return axis(rect.x, rect.width, pivot.x) && axis(rect.y, rect.height, pivot.y);
}

// Every argument check comes before the native object is made, so a refused call leaves no
// half-built sprite behind. The rectangle, pivot and border are read through their pointers
// without a null test and must point at real values; extrude, meshType and border go on to
// Sprite::Create as given.
MonoObject* Sprite_Create(MonoObject* textureObject, const Rectf* rect, const Vector2f* pivot, float pixelsPerUnit,
                          uint32_t extrude, int meshType, const Vector4f* border)
{
    // A missing texture, or one whose instance ID is 0, gives a null sprite quietly, without an
    // exception and before the checked lookup is tried. Bad numbers further down do raise.
    if (textureObject == nullptr || ScriptingObjectToInstanceID(textureObject) == 0)
        return nullptr;
    Texture2D* texture = ScriptingObjectToChecked<Texture2D>(textureObject, kClassTexture2D);
    if (texture == nullptr)
        return nullptr;
    // These sizes are the limits for the region check, and the same two numbers appear in the
    // exception text.
    const int width = texture->ReadDataWidth();
    const int height = texture->ReadDataHeight();
    if (!RegionInside(*rect, width, height))
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowArgumentException("Could not create sprite (%f, %f, %f, %f) from a %dx%d texture.",
                                                             rect->x, rect->y, rect->width, rect->height, width, height),
                                      nullptr);
    // Bounds are the rectangle divided by it: zero, negative (inverted bounds)
    // and non-finite scales make no sprite.
    if (!(pixelsPerUnit > 0.0f) || !std::isfinite(pixelsPerUnit))
        SCRIPTINGAPI_RAISE_AND_RETURN(
            ThrowArgumentException("Could not create sprite with pixelsPerUnit %f: it must be a positive finite number.",
                                   pixelsPerUnit),
            nullptr);
    // A scale so small that the rectangle in units overflows is as bad: the
    // bounds come out infinite and their centre not a number.
    if (!std::isfinite(rect->width / pixelsPerUnit) || !std::isfinite(rect->height / pixelsPerUnit))
        SCRIPTINGAPI_RAISE_AND_RETURN(
            ThrowArgumentException("Could not create sprite with pixelsPerUnit %g: the rectangle would be infinitely large in units.",
                                   pixelsPerUnit),
            nullptr);
    // So is a pivot that is not a number, or so far out that the sprite's
    // edges in units overflow: its bounds would be NaN.
    if (!PivotBoundsFinite(*rect, *pivot, pixelsPerUnit))
        SCRIPTINGAPI_RAISE_AND_RETURN(
            ThrowArgumentException("Could not create sprite with pivot (%g, %g): the sprite's edges would not be finite.",
                                   pivot->x, pivot->y),
            nullptr);
    // The class ID passed here is what makes the static_cast valid; the two must be changed
    // together.
    Sprite* sprite = static_cast<Sprite*>(Object::CreateByClassID(kClassSprite, 0, kMemBaseObject, kCreateObjectDefault));
    if (sprite == nullptr)
        return nullptr;
    sprite->ResetToDefaults();
    // AwakeAfterLoad runs twice: here on the default state, and again once Create has filled in
    // the texture, rectangle and pivot, so that the second run sees the finished data.
    // ResetToDefaults has to stay ahead of Create, or it would wipe what Create set.
    sprite->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    sprite->Create(texture, *rect, *pivot, pixelsPerUnit, extrude, meshType, *border);
    sprite->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return GetOrCreateManagedWrapper(sprite);
}
AABB Sprite_get_bounds(MonoObject* self)
{
    Sprite* sprite = SpriteSelf(self);
    return sprite != nullptr ? sprite->ComputeLocalBounds(0.0f, 0.0f) : AABB();
}
Rectf Sprite_get_rect(MonoObject* self)
{
    Sprite* sprite = SpriteSelf(self);
    return sprite != nullptr ? sprite->GetRect() : Rectf();
}
float Sprite_get_pixelsPerUnit(MonoObject* self)
{
    Sprite* sprite = SpriteSelf(self);
    return sprite != nullptr ? sprite->GetPixelsToUnits() : 0.0f;
}
MonoObject* Sprite_get_texture(MonoObject* self)
{
    Sprite* sprite = SpriteSelf(self);
    return sprite != nullptr ? GetOrCreateManagedWrapper(sprite->GetRenderData().texture.Resolve()) : nullptr;
}
// Raises only for tightly packed sprites. Unpacked and rectangle-packed ones both return the
// stored rectangle.
Rectf Sprite_get_textureRect(MonoObject* self)
{
    Sprite* sprite = SpriteSelf(self);
    if (sprite == nullptr)
        return Rectf();
    if (IsTightlyPacked(*sprite))
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowQortaException("Sprite is not rectangle-packed. TextureRect is invalid."), Rectf());
    return sprite->GetRenderData().textureRect;
}
MonoBoolean Sprite_get_packed(MonoObject* self)
{
    Sprite* sprite = SpriteSelf(self);
    return sprite != nullptr && sprite->IsPacked() ? 1 : 0;
}
// Being packed is checked first, because the mode bit of an unpacked sprite would otherwise read
// as a valid mode 0. For a packed sprite 1 means the mode bit is set, which is the case
// IsTightlyPacked rejects, and 0 means tight.
int Sprite_get_packingMode(MonoObject* self)
{
    Sprite* sprite = SpriteSelf(self);
    if (sprite == nullptr)
        return 0;
    if (!sprite->IsPacked())
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowQortaException("Sprite is not packed."), 0);
    return (sprite->GetRenderData().settingsRaw & kSpritePackingMode) != 0 ? 1 : 0;
}
int Sprite_get_packingRotation(MonoObject* self)
{
    Sprite* sprite = SpriteSelf(self);
    if (sprite == nullptr)
        return 0;
    if (!sprite->IsPacked())
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowQortaException("Sprite is not packed."), 0);
    // The mask removes the other settings sharing this word, and the shift then brings the
    // rotation field down to start at bit 0.
    return (int)((sprite->GetRenderData().settingsRaw & kSpritePackingRotationMask) >> kSpritePackingRotationShift);
}
// The offset is written only on success. With no sprite, or a tightly packed one, the caller's
// vector keeps whatever it held.
void Sprite_Internal_GetTextureRectOffset(MonoObject* spriteObject, Vector2f* out)
{
    Sprite* sprite = SpriteSelf(spriteObject);
    if (sprite == nullptr)
        return;
    if (IsTightlyPacked(*sprite))
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowQortaException("Sprite is not rectangle-packed. TextureRectOffset is invalid."));
    *out = sprite->GetRenderData().textureRectOffset;
}
Vector4f Sprite_get_border(MonoObject* self)
{
    Sprite* sprite = SpriteSelf(self);
    return sprite != nullptr ? sprite->GetBorder() : Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
}

MonoObject* SpriteRenderer_GetSprite_INTERNAL(MonoObject* self)
{
    SpriteRenderer* renderer = SpriteRendererSelf(self);
    return renderer != nullptr ? GetOrCreateManagedWrapper(renderer->GetSprite().Resolve()) : nullptr;
}
void SpriteRenderer_SetSprite_INTERNAL(MonoObject* self, MonoObject* sprite)
{
    // Only the instance ID of the sprite is handed over, wrapped in a PPtr. The sprite itself is
    // not resolved here; that happens when GetSprite_INTERNAL reads it back.
    if (SpriteRenderer* renderer = SpriteRendererSelf(self))
        renderer->SetSprite_INTERNAL(PPtr<Sprite>(ScriptingObjectToInstanceID(sprite)));
}
void SpriteRenderer_get_color(MonoObject* self, ColorRGBAf* out)
{
    if (SpriteRenderer* renderer = SpriteRendererSelf(self))
        *out = renderer->GetColor();
}
void SpriteRenderer_set_color(MonoObject* self, const ColorRGBAf* value)
{
    if (SpriteRenderer* renderer = SpriteRendererSelf(self))
        renderer->SetColor(*value);
}

// Shared fallback of the three getters below. For GetPadding it stands for zero padding rather
// than for texture coordinates.
const Vector4f kNoUV(0.0f, 0.0f, 0.0f, 0.0f);
Vector4f DataUtility_GetInnerUV(MonoObject* spriteObject)
{
    Sprite* sprite = SpriteSelf(spriteObject);
    return sprite != nullptr ? sprite->GetInnerUV() : kNoUV;
}
Vector4f DataUtility_GetOuterUV(MonoObject* spriteObject)
{
    Sprite* sprite = SpriteSelf(spriteObject);
    return sprite != nullptr ? sprite->GetOuterUV() : kNoUV;
}
Vector4f DataUtility_GetPadding(MonoObject* spriteObject)
{
    Sprite* sprite = SpriteSelf(spriteObject);
    return sprite != nullptr ? sprite->GetPadding() : kNoUV;
}
void DataUtility_Internal_GetMinSize(MonoObject* spriteObject, Vector2f* out)
{
    if (Sprite* sprite = SpriteSelf(spriteObject))
        *out = sprite->GetMinimumSize();
}

// Builds the managed name and the native function from one token: get_rect becomes
// "QortaEngine.Sprite::get_rect" and &Sprite_get_rect. Renaming a native function therefore also
// changes the managed name it is registered under.
#define SPRITE_ROW(Name) INTERNAL_CALL_ROW("QortaEngine.Sprite::" #Name, &Sprite_##Name)
#define UTILITY_ROW(Name) INTERNAL_CALL_ROW("QortaEngine.Sprites.DataUtility::" #Name, &DataUtility_##Name)

// Create is written out in full because its managed name carries a prefix that the native function
// lacks, as do the colour rows. The renderer rows belong to another managed class, so SPRITE_ROW
// would give them the wrong one.
const InternalCallRow kSpriteRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.Sprite::INTERNAL_CALL_Create", &Sprite_Create),
    SPRITE_ROW(get_bounds),
    SPRITE_ROW(get_rect),
    SPRITE_ROW(get_pixelsPerUnit),
    SPRITE_ROW(get_texture),
    SPRITE_ROW(get_textureRect),
    SPRITE_ROW(get_packed),
    SPRITE_ROW(get_packingMode),
    SPRITE_ROW(get_packingRotation),
    SPRITE_ROW(Internal_GetTextureRectOffset),
    SPRITE_ROW(get_border),
    INTERNAL_CALL_ROW("QortaEngine.SpriteRenderer::GetSprite_INTERNAL", &SpriteRenderer_GetSprite_INTERNAL),
    INTERNAL_CALL_ROW("QortaEngine.SpriteRenderer::SetSprite_INTERNAL", &SpriteRenderer_SetSprite_INTERNAL),
    INTERNAL_CALL_ROW("QortaEngine.SpriteRenderer::INTERNAL_get_color", &SpriteRenderer_get_color),
    INTERNAL_CALL_ROW("QortaEngine.SpriteRenderer::INTERNAL_set_color", &SpriteRenderer_set_color),
    UTILITY_ROW(GetInnerUV),
    UTILITY_ROW(GetOuterUV),
    UTILITY_ROW(GetPadding),
    UTILITY_ROW(Internal_GetMinSize),
};
#undef SPRITE_ROW
#undef UTILITY_ROW
} // namespace

// The one function here with external linkage. The table has static storage, so its rows remain
// valid after this returns.
InternalCallGroup SpriteBindingRows() { return MakeInternalCallGroup(kSpriteRows); }
