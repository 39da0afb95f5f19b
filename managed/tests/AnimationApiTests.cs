// The legacy Animation component and its states as scripts drive them: the
// overloads' defaults, state wrappers, the state enumerator and the checks
// the internal calls make.
using System;
using System.Collections;
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class AnimationApiTests
    {
        readonly List<GameObject> m_Objects = new List<GameObject>();

        [TearDown]
        public void DestroyObjects()
        {
            foreach (GameObject o in m_Objects)
                Object.DestroyImmediateDefault(o);
            m_Objects.Clear();
        }

        // A legacy clip that moves x from 0 to 1 over length seconds.
        static AnimationClip MakeClip(float length)
        {
            var clip = new AnimationClip();
            clip.SetCurve("", typeof(Transform), "localPosition.x", AnimationCurve.CreateLinear(0, 0, length, 1));
            return clip;
        }

        Animation MakeAnimation(params string[] stateNames)
        {
            var holder = new GameObject("animated");
            m_Objects.Add(holder);
            Animation animation = holder.AddComponent<Animation>();
            foreach (string name in stateNames)
                animation.AddClip(MakeClip(1), name);
            return animation;
        }

        static string Describe(Animation animation)
        {
            var parts = new List<string>();
            foreach (AnimationState state in animation)
                parts.Add(string.Format("{0} on={1} w={2:F4} t={3:F4}", state.name, state.enabled, state.weight, state.time));
            return string.Join("; ", parts.ToArray());
        }

        [Test]
        public void ShortOverloadsBehaveAsTheirDefaultsSpelledOut()
        {
            var cases = new[] {
                new { name = "CrossFadeDefault", short_ = (Action<Animation>)(a => a.CrossFadeDefault("b")),
                      full = (Action<Animation>)(a => a.CrossFade("b", 0.3f, AnimationStopScope.StopTargetLayer)) },
                new { name = "CrossFade with length", short_ = (Action<Animation>)(a => a.CrossFade("b", 0.5f)),
                      full = (Action<Animation>)(a => a.CrossFade("b", 0.5f, AnimationStopScope.StopTargetLayer)) },
                new { name = "Blend", short_ = (Action<Animation>)(a => a.Blend("b")),
                      full = (Action<Animation>)(a => a.Blend("b", 1.0f, 0.3f)) },
                new { name = "Blend with weight", short_ = (Action<Animation>)(a => a.Blend("b", 0.5f)),
                      full = (Action<Animation>)(a => a.Blend("b", 0.5f, 0.3f)) },
                new { name = "CrossFadeQueued", short_ = (Action<Animation>)(a => a.CrossFadeQueued("b")),
                      full = (Action<Animation>)(a => a.CrossFadeQueued("b", 0.3f, AnimationQueueStart.WhenOthersEnd, AnimationStopScope.StopTargetLayer)) },
                new { name = "PlayQueued", short_ = (Action<Animation>)(a => a.PlayQueued("b")),
                      full = (Action<Animation>)(a => a.PlayQueued("b", AnimationQueueStart.WhenOthersEnd, AnimationStopScope.StopTargetLayer)) },
                new { name = "PlayByName", short_ = (Action<Animation>)(a => a.PlayByName("b")),
                      full = (Action<Animation>)(a => a.Play("b", AnimationStopScope.StopTargetLayer)) },
            };
            foreach (var c in cases)
            {
                Animation shortForm = MakeAnimation("a", "b");
                Animation fullForm = MakeAnimation("a", "b");
                shortForm.PlayByName("a");
                fullForm.PlayByName("a");
                TestEngine.Frames(2, 0.1);
                c.short_(shortForm);
                c.full(fullForm);
                TestEngine.Frames(1, 0.1);
                Assert.AreEqual(Describe(fullForm), Describe(shortForm), c.name);
                TestEngine.Frames(9, 0.1);
                Assert.AreEqual(Describe(fullForm), Describe(shortForm), c.name + " later");
            }
        }

        [Test]
        public void AddClipWithANameAddsTheWholeClip()
        {
            Animation animation = MakeAnimation();
            AnimationClip clip = MakeClip(2);
            animation.AddClip(clip, "whole");
            animation.AddClip(clip, "spelled", int.MinValue, int.MaxValue, false);
            Assert.AreEqual(2, animation.GetClipCount());
            Assert.AreEqual(2f, animation["whole"].length);
            Assert.AreEqual(animation["spelled"].length, animation["whole"].length);
            Assert.AreEqual("whole", animation["whole"].name);
        }

        [Test]
        public void AStateKeepsOneWrapperUntilItGoes()
        {
            Animation animation = MakeAnimation("walk");
            AnimationState state = animation["walk"];
            Assert.AreSame(state, animation["walk"]);
            foreach (AnimationState walked in animation)
                Assert.AreSame(state, walked);
            animation.RemoveClip("walk");
            Assert.IsNull(animation["walk"]);
            Assert.IsFalse(state);
            NullReferenceException raised = Assert.Throws<NullReferenceException>(() => { float t = state.time; });
            Assert.AreEqual("GetRef", raised.Message);
        }

        [Test]
        public void AStateWhoseWrapperWasCollectedGetsANewOne()
        {
            Animation animation = MakeAnimation("walk");
            WeakReference first = DropWrapper(animation);
            GC.Collect();
            GC.WaitForPendingFinalizers();
            AnimationState state = animation["walk"];
            Assert.IsTrue(state);
            Assert.AreEqual("walk", state.name);
            Assert.AreSame(state, animation["walk"]);
            GC.KeepAlive(first);
        }

        static WeakReference DropWrapper(Animation animation) { return new WeakReference(animation["walk"]); }

        [Test]
        public void TheEnumeratorWalksEveryStateAndStartsOverAfterAReset()
        {
            Animation animation = MakeAnimation("a", "b", "c");
            IEnumerator walk = animation.GetEnumerator();
            for (int round = 0; round < 2; ++round)
            {
                var names = new List<string>();
                while (walk.MoveNext())
                    names.Add(((AnimationState)walk.Current).name);
                CollectionAssert.AreEqual(new[] { "a", "b", "c" }, names, "round " + round);
                walk.Reset();
            }
        }

        [Test]
        public void AStateIndexOutsideTheStatesRaises()
        {
            Animation animation = MakeAnimation("a", "b");
            IEnumerator walk = animation.GetEnumerator();
            QortaException before = Assert.Throws<QortaException>(() => { object o = walk.Current; });
            Assert.AreEqual("Animation State out of bounds!", before.Message);
            while (walk.MoveNext()) {}
            QortaException after = Assert.Throws<QortaException>(() => { object o = walk.Current; });
            Assert.AreEqual("Animation State out of bounds!", after.Message);
        }

        [Test]
        public void MissingStatesReadAsNullAndPlayStillAnswersTrue()
        {
            Animation animation = MakeAnimation("a");
            var logged = new List<string>();
            Application.RegisterLogCallback((message, stack, type) => logged.Add(message));
            try
            {
                Assert.IsTrue(animation.PlayByName("nothing"));
                Assert.IsNull(animation.CrossFadeQueued("nothing"));
                Assert.IsNull(animation.PlayQueued("nothing"));
            }
            finally
            {
                Application.RegisterLogCallback(null);
            }
            Assert.IsNotEmpty(logged);
            Assert.IsNull(animation.GetClipOfState("nothing"));
            Assert.IsNull(animation["nothing"]);
            Assert.IsNotNull(animation.GetClipOfState("a"));
        }

        [Test]
        public void QueuedStatesComeBackAsNewStates()
        {
            Animation animation = MakeAnimation("a");
            animation.PlayByName("a");
            AnimationState queued = animation.CrossFadeQueued("a", 0.1f, AnimationQueueStart.PlayNow);
            Assert.IsNotNull(queued);
            Assert.AreNotSame(animation["a"], queued);
            TestEngine.Frames(3, 0.1);
            Assert.IsFalse(animation["a"].enabled);
            Assert.IsTrue(queued.enabled);
            Assert.IsTrue(animation.IsPlaying("a"));
        }

        [Test]
        public void SettingsReadBackAsTheComponentKeepsThem()
        {
            Animation animation = MakeAnimation("a");
            var culling = new[] {
                new { set = AnimationCulling.AlwaysAnimate, read = AnimationCulling.AlwaysAnimate, onlyIfVisible = false },
                new { set = AnimationCulling.BasedOnRenderers, read = AnimationCulling.BasedOnRenderers, onlyIfVisible = true },
                new { set = AnimationCulling.RenderersAlias2, read = AnimationCulling.BasedOnRenderers, onlyIfVisible = true },
                new { set = AnimationCulling.RenderersAlias3, read = AnimationCulling.BasedOnRenderers, onlyIfVisible = true },
            };
            foreach (var c in culling)
            {
                animation.cullingType = c.set;
                Assert.AreEqual(c.read, animation.cullingType, c.set.ToString());
                Assert.AreEqual(c.onlyIfVisible, animation.animateOnlyIfVisible, c.set.ToString());
            }
            animation.animateOnlyIfVisible = false;
            Assert.AreEqual(AnimationCulling.AlwaysAnimate, animation.cullingType);

            AnimationClip clip = MakeClip(1);
            animation.clip = clip;
            Assert.AreEqual(clip, animation.clip);
            animation.clip = null;
            Assert.IsNull(animation.clip);
            Assert.IsFalse(animation.PlayDefault());

            animation.localBounds = new Bounds(Vector3.one, Vector3.one);
            Assert.AreEqual(new Bounds(Vector3.zero, Vector3.zero), animation.localBounds);
        }

        [Test]
        public void CallsOnADestroyedComponentRaiseAnEmptyNullReference()
        {
            Animation animation = MakeAnimation("a");
            Object.DestroyImmediateDefault(animation);
            var calls = new[] {
                new { name = "localBounds", call = (Action)(() => animation.localBounds = new Bounds()) },
                new { name = "PlayByName", call = (Action)(() => animation.PlayByName("a")) },
                new { name = "GetClipCount", call = (Action)(() => animation.GetClipCount()) },
            };
            foreach (var c in calls)
            {
                NullReferenceException raised = Assert.Throws<NullReferenceException>(() => c.call(), c.name);
                Assert.AreEqual("", raised.Message, c.name);
            }
        }

        [Test]
        public void NormalizedSpeedSetsBothSpeedsFromTheLength()
        {
            Animation animation = MakeAnimation();
            animation.AddClip(MakeClip(1.5f), "slow");
            AnimationState state = animation["slow"];
            state.normalizedSpeed = 2;
            Assert.AreEqual(3f, state.speed);
            Assert.AreEqual(2f, state.normalizedSpeed);
            state.speed = 1.5f;
            Assert.AreEqual(1f, state.normalizedSpeed);
            state.normalizedTime = 0.5f;
            Assert.AreEqual(0.75f, state.time);
            state.layer = 3;
            Assert.AreEqual(3, state.layer);
            state.name = "renamed";
            Assert.AreSame(state, animation["renamed"]);
            NullReferenceException raised = Assert.Throws<NullReferenceException>(() => state.AddMixingTransform(null));
            Assert.AreEqual("", raised.Message);
        }
    }
}
