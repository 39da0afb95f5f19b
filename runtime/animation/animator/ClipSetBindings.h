// The merged value table of the clips a controller plays: every distinct
// curve of all its clips becomes one animated value (or, for a transform
// curve equal and constant in every clip that has it, one constant), and
// each clip's curves are mapped onto those values in the runtime's
// animation set.
#pragma once

#include "runtime/scene/animation/AnimationBinding.h"
#include "runtime/scene/transfer/PPtr.h"

#include <cstdint>

class AnimationClip;
struct ClipMuscleConstant;
struct ClipBindingConstant;
namespace tavrine
{
struct AnimationSet;
struct ControllerConstant;
namespace memory
{
class Allocator;
}
} // namespace tavrine

struct TransformBinding
{
    uint32_t path;
    uint32_t attribute; // 1 position, 2 rotation, 3 scale
};

struct ClipSetBindings
{
    uint32_t floatBindingCount = 0;
    GenericBinding* floatBindings = nullptr;
    uint32_t objectReferenceBindingCount = 0;
    GenericBinding* objectReferenceBindings = nullptr;
    int animatedTransformCount = 0; // the first this many are animated in some clip
    uint32_t transformBindingCount = 0;
    TransformBinding* transformBindings = nullptr;
    uint32_t constantValueCount = 0;
    float* constantValues = nullptr; // 3 per position or scale, 4 per rotation
    tavrine::AnimationSet* animationSet = nullptr;
};

// One clip as the builder reads it; a null constant takes part without curves.
struct ClipSetSource
{
    const ClipMuscleConstant* constant = nullptr;
    const ClipBindingConstant* bindings = nullptr;
};

uint32_t TransformAttributeValueCount(uint32_t attribute);
// The merge order: transforms first (by attribute, then path), then by
// object-reference flag, custom type, path, script and attribute.
bool GenericBindingLess(const GenericBinding& a, const GenericBinding& b);
bool IsMuscleBinding(const GenericBinding& binding);

// Null without a controller; also null (logged) when the set cannot be
// made or a clip's curve indices do not fit the 16-bit maps.
ClipSetBindings* BuildAnimationSetForSources(const tavrine::ControllerConstant* controller, const ClipSetSource* clips,
                                             uint32_t clipCount, tavrine::memory::Allocator& allocator);
ClipSetBindings* BuildAnimationSetForClips(const tavrine::ControllerConstant* controller,
                                           const PPtr<AnimationClip>* clips, uint32_t clipCount,
                                           tavrine::memory::Allocator& allocator);
void DestroyClipSetBindings(ClipSetBindings* bindings, tavrine::memory::Allocator& allocator);
