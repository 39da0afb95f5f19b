// Samples one clip at one time onto a game object, outside any playing
// state: each curve is bound below the object and its value written at once.
#pragma once

class AnimationClip;
namespace Qorta
{
class GameObject;
}

// Samples through the animator's own controller path; false when the game
// object has no animator, which leaves the clip to the legacy binding. The
// module that builds the animator installs it.
typedef bool (*AnimatorClipSampler)(Qorta::GameObject& gameObject, AnimationClip& clip, float time);
void SetAnimatorClipSampler(AnimatorClipSampler sampler);

// The time is wrapped into the clip's range by the wrap mode first. Without
// an animator, rotation, position, scale and float curves are bound with the
// legacy binder and written: transforms through their value addresses (then
// told of the change), other values through the bind kind's writer.
// Curves of fewer than two keys and object-reference curves are not sampled;
// a time that wraps to NaN or infinity writes nothing.
// Float curves run last, after the transforms were told: what they set off
// (a script switched off) may destroy objects, even the game object or the
// clip, whose remaining float curves then go unsampled.
void SampleAnimationClip(Qorta::GameObject& gameObject, AnimationClip& clip, float time, int wrapMode);
