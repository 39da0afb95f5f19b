// The legacy Animation component: plays, cross-fades, blends and queues the
// states of its clips by name. The overloads here supply the defaults (a
// fade of 0.3 s, play mode StopSameLayer, queue mode CompleteOthers, the
// whole clip) and forward to one internal call each.
using System;
using System.Collections;
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public sealed class Animation : Behaviour, IEnumerable
    {
        const float kDefaultFadeLength = 0.3f;

        public Animation() {}

        public extern AnimationClip clip
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool playAutomatically
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern TimeWrap wrapMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool animatePhysics
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool animateOnlyIfVisible
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern AnimationCulling cullingType
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool isPlaying { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool IsPlaying(string name);

        public void Stop() { INTERNAL_CALL_Stop(this); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Stop(Animation self);
        public void Stop(string name) { Internal_StopByName(name); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Internal_StopByName(string name);

        public void Rewind() { INTERNAL_CALL_Rewind(this); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Rewind(Animation self);
        public void Rewind(string name) { Internal_RewindByName(name); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Internal_RewindByName(string name);

        public void SampleNow() { INTERNAL_CALL_Sample(this); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Sample(Animation self);

        public bool PlayDefault() { return PlayDefaultAnimation(AnimationStopScope.StopTargetLayer); }
        public bool PlayDefault(AnimationStopScope mode) { return PlayDefaultAnimation(mode); }
        public bool PlayDefault(AnimationPlayKind mode) { return PlayDefaultAnimation((AnimationStopScope)mode); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern bool PlayDefaultAnimation(AnimationStopScope mode);
        public bool PlayByName(string animation) { return Play(animation, AnimationStopScope.StopTargetLayer); }
        public bool Play(string animation, AnimationPlayKind mode) { return Play(animation, (AnimationStopScope)mode); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool Play(string animation, AnimationStopScope mode);

        public void CrossFadeDefault(string animation) { CrossFade(animation, kDefaultFadeLength, AnimationStopScope.StopTargetLayer); }
        public void CrossFade(string animation, float fadeLength) { CrossFade(animation, fadeLength, AnimationStopScope.StopTargetLayer); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void CrossFade(string animation, float fadeLength, AnimationStopScope mode);

        public void Blend(string animation) { Blend(animation, 1.0f, kDefaultFadeLength); }
        public void Blend(string animation, float targetWeight) { Blend(animation, targetWeight, kDefaultFadeLength); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Blend(string animation, float targetWeight, float fadeLength);

        public AnimationState CrossFadeQueued(string animation)
        {
            return CrossFadeQueued(animation, kDefaultFadeLength, AnimationQueueStart.WhenOthersEnd, AnimationStopScope.StopTargetLayer);
        }
        public AnimationState CrossFadeQueued(string animation, float fadeLength)
        {
            return CrossFadeQueued(animation, fadeLength, AnimationQueueStart.WhenOthersEnd, AnimationStopScope.StopTargetLayer);
        }
        public AnimationState CrossFadeQueued(string animation, float fadeLength, AnimationQueueStart queue)
        {
            return CrossFadeQueued(animation, fadeLength, queue, AnimationStopScope.StopTargetLayer);
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern AnimationState CrossFadeQueued(string animation, float fadeLength, AnimationQueueStart queue, AnimationStopScope mode);

        public AnimationState PlayQueued(string animation) { return PlayQueued(animation, AnimationQueueStart.WhenOthersEnd, AnimationStopScope.StopTargetLayer); }
        public AnimationState PlayQueued(string animation, AnimationQueueStart queue) { return PlayQueued(animation, queue, AnimationStopScope.StopTargetLayer); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern AnimationState PlayQueued(string animation, AnimationQueueStart queue, AnimationStopScope mode);

        // The whole clip: from the smallest to the largest frame number.
        public void AddClip(AnimationClip clip, string newName) { AddClip(clip, newName, int.MinValue, int.MaxValue); }
        public void AddClip(AnimationClip clip, string newName, int firstFrame, int lastFrame)
        {
            AddClip(clip, newName, firstFrame, lastFrame, false);
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void AddClip(AnimationClip clip, string newName, int firstFrame, int lastFrame, bool addLoopFrame);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RemoveClip(AnimationClip clip);
        public void RemoveClip(string clipName) { RemoveClip2(clipName); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void RemoveClip2(string clipName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int GetClipCount();

        public void SyncLayer(int layer) { INTERNAL_CALL_SyncLayer(this, layer); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SyncLayer(Animation self, int layer);

        public AnimationState this[string name] { get { return GetState(name); } }
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern AnimationState GetState(string name);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern AnimationState GetStateAtIndex(int index);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern int GetStateCount();

        public AnimationClip GetClipOfState(string name)
        {
            AnimationState state = GetState(name);
            if (!state)
                return null;
            return state.clip;
        }

        public Bounds localBounds
        {
            get { Bounds value; INTERNAL_get_localBounds(out value); return value; }
            set { INTERNAL_set_localBounds(ref value); }
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_localBounds(out Bounds value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_localBounds(ref Bounds value);

        public IEnumerator GetEnumerator() { return new Enumerator(this); }

        // Reads the count anew on every step: states added or removed during
        // the walk move where it ends.
        sealed class Enumerator : IEnumerator
        {
            readonly Animation m_Outer;
            int m_CurrentIndex = -1;

            internal Enumerator(Animation outer) { m_Outer = outer; }

            public object Current { get { return m_Outer.GetStateAtIndex(m_CurrentIndex); } }

            public bool MoveNext()
            {
                m_CurrentIndex++;
                return m_CurrentIndex < m_Outer.GetStateCount();
            }

            public void Reset() { m_CurrentIndex = -1; }
        }
    }
}
