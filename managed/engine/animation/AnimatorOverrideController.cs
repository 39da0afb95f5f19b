// A controller that plays as its base controller does with some of the
// base's clips replaced, found by name: of two base clips of one name only
// the first can be overridden.
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public sealed class OverrideClipPair
    {
        public AnimationClip originalClip;
        public AnimationClip overrideClip;
    }

    public sealed class AnimatorOverrideController : RuntimeAnimatorController
    {
        public AnimatorOverrideController() { Internal_CreateAnimationSet(this); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_CreateAnimationSet(AnimatorOverrideController self);

        public extern RuntimeAnimatorController runtimeAnimatorController
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // The clip an original clip name plays: its override, or the original
        // itself when the override is missing; null for a name no base clip has
        // or a clip without an override.
        public AnimationClip this[string name]
        {
            get { return Internal_GetClipByName(name, true); }
            set { Internal_SetClipByName(name, value); }
        }

        public AnimationClip this[AnimationClip clip]
        {
            get { return Internal_GetClip(clip, true); }
            set { Internal_SetClip(clip, value); }
        }

        // One pair per distinct base clip, in the base's order, with its override as stored.
        public OverrideClipPair[] clips
        {
            get
            {
                AnimationClip[] originals = GetOriginalClips();
                if (ShouldHideDuplicateOriginalClips())
                {
                    var seen = new Dictionary<AnimationClip, bool>(originals.Length);
                    var distinct = new List<AnimationClip>(originals.Length);
                    foreach (AnimationClip clip in originals)
                    {
                        // A missing clip has no wrapper to key by.
                        if (ReferenceEquals(clip, null) || seen.ContainsKey(clip))
                            continue;
                        seen[clip] = true;
                        distinct.Add(clip);
                    }
                    originals = distinct.ToArray();
                }
                var pairs = new OverrideClipPair[originals.Length];
                for (int i = 0; i < originals.Length; ++i)
                {
                    pairs[i] = new OverrideClipPair();
                    pairs[i].originalClip = originals[i];
                    pairs[i].overrideClip = Internal_GetClip(originals[i], false);
                }
                return pairs;
            }
            // In array order; a null array or element raises there, the pairs before it stay.
            set
            {
                for (int i = 0; i < value.Length; ++i)
                    Internal_SetClip(value[i].originalClip, value[i].overrideClip);
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)] extern AnimationClip Internal_GetClipByName(string name, bool returnEffectiveClip);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_SetClipByName(string name, AnimationClip clip);
        [MethodImpl(MethodImplOptions.InternalCall)] extern AnimationClip Internal_GetClip(AnimationClip originalClip, bool returnEffectiveClip);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_SetClip(AnimationClip originalClip, AnimationClip overrideClip);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool ShouldHideDuplicateOriginalClips();
        [MethodImpl(MethodImplOptions.InternalCall)] extern AnimationClip[] GetOriginalClips();
        [MethodImpl(MethodImplOptions.InternalCall)] extern AnimationClip[] GetOverrideClips();
    }
}
