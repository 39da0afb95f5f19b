// GameObject.SampleAnimation on objects without an Animator: script-made
// legacy clips written onto the object and below it, the clip's wrap mode,
// missing receivers and clips, and scripts that destroy objects while a
// sampled float curve switches them off. Also the length of a clip compiled
// for the animator.
using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    static class AnimationClipTestCalls
    {
        // Gives the clip the animation type and a constant spanning start to stop.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CompileClipConstant(AnimationClip clip, int animationType, float start, float stop);
    }

    // Destroys its victim when it is switched off.
    public class SampleAnimationDestroyer : MonoBehaviour
    {
        public Object victim;

        void OnDisable()
        {
            if (victim != null)
                Object.DestroyImmediateDefault(victim);
        }
    }

    // Counts how often it is switched off.
    public class SampleAnimationSwitched : MonoBehaviour
    {
        public int disabled;

        void OnDisable() { ++disabled; }
    }

    public class SampleAnimationApiTests
    {
        readonly List<GameObject> m_Objects = new List<GameObject>();

        [TearDown]
        public void DestroyObjects()
        {
            foreach (GameObject o in m_Objects)
                if (o != null)
                    Object.DestroyImmediateDefault(o);
            m_Objects.Clear();
        }

        GameObject Track(GameObject o)
        {
            m_Objects.Add(o);
            return o;
        }

        static void SetRotationCurves(AnimationClip clip, string path, AnimationCurve[] xyzw)
        {
            string[] names = { "localRotation.x", "localRotation.y", "localRotation.z", "localRotation.w" };
            for (int i = 0; i < 4; ++i)
                clip.SetCurve(path, typeof(Transform), names[i], xyzw[i]);
        }

        static Quaternion Evaluate(AnimationCurve[] xyzw, float time)
        {
            var q = new Quaternion(xyzw[0].Evaluate(time), xyzw[1].Evaluate(time), xyzw[2].Evaluate(time), xyzw[3].Evaluate(time));
            float length = Mathf.Sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
            return new Quaternion(q.x / length, q.y / length, q.z / length, q.w / length);
        }

        static void AssertNear(Quaternion expected, Quaternion actual, string what)
        {
            // q and -q are one rotation.
            float dot = expected.x * actual.x + expected.y * actual.y + expected.z * actual.z + expected.w * actual.w;
            Assert.AreEqual(1f, Mathf.Abs(dot), 1e-4f, what + ": " + actual);
        }

        [Test]
        public void AScriptMadeClipIsWrittenOntoTheObjectAndBelowIt()
        {
            GameObject root = Track(new GameObject("sampled"));
            var child = new GameObject("child");
            child.transform.parent = root.transform;

            // A turn about y from 0 to 90 degrees over two seconds on the root,
            // a move on the child, both from key values the curves interpolate.
            float s = (float)Math.Sin(Math.PI / 4), c = (float)Math.Cos(Math.PI / 4);
            AnimationCurve[] turn = {
                AnimationCurve.CreateLinear(0, 0, 2, 0), AnimationCurve.CreateLinear(0, 0, 2, s),
                AnimationCurve.CreateLinear(0, 0, 2, 0), AnimationCurve.CreateLinear(0, 1, 2, c),
            };
            AnimationCurve moveX = AnimationCurve.CreateLinear(0, 1, 2, 5);
            AnimationCurve moveY = AnimationCurve.CreateLinear(0, -2, 2, 2);
            var clip = new AnimationClip();
            SetRotationCurves(clip, "", turn);
            clip.SetCurve("child", typeof(Transform), "localPosition.x", moveX);
            clip.SetCurve("child", typeof(Transform), "localPosition.y", moveY);

            foreach (float time in new[] { 0.5f, 1.5f })
            {
                root.SampleAnimation(clip, time);
                AssertNear(Evaluate(turn, time), root.transform.localRotation, "rotation at " + time);
                Vector3 position = child.transform.localPosition;
                Assert.AreEqual(moveX.Evaluate(time), position.x, 1e-5f, "x at " + time);
                Assert.AreEqual(moveY.Evaluate(time), position.y, 1e-5f, "y at " + time);
                Assert.AreEqual(0f, position.z, "z at " + time);
                // The change reached the world position below the turned root.
                Vector3 world = child.transform.position;
                Vector3 expected = root.transform.localRotation * position;
                Assert.AreEqual(expected.x, world.x, 1e-4f, "world x at " + time);
                Assert.AreEqual(expected.z, world.z, 1e-4f, "world z at " + time);
            }
        }

        [Test]
        public void TheTimeWrapsByTheClipsWrapModeAndUnboundCurvesAreLeftOut()
        {
            var cases = new[] {
                new { mode = TimeWrap.Default, time = 3.5f, x = 8f },
                new { mode = TimeWrap.Loop, time = 3.5f, x = 6f },
                new { mode = TimeWrap.PingPong, time = 3.5f, x = 2f },
                new { mode = TimeWrap.Loop, time = 2.5f, x = 2f },
                new { mode = TimeWrap.PingPong, time = 2.5f, x = 6f },
                new { mode = TimeWrap.ClampForever, time = -1f, x = 0f },
            };
            foreach (var c in cases)
            {
                GameObject holder = Track(new GameObject("wrapped"));
                var clip = new AnimationClip();
                clip.SetCurve("", typeof(Transform), "localPosition.x", AnimationCurve.CreateLinear(0, 0, 2, 8));
                clip.SetCurve("nobody", typeof(Transform), "localPosition.y", AnimationCurve.CreateLinear(0, 0, 2, 8));
                clip.SetCurve("", typeof(Transform), "localScale.y", new AnimationCurve(new Keyframe(0, 3)));
                clip.wrapMode = c.mode;
                holder.SampleAnimation(clip, c.time);
                Assert.AreEqual(c.x, holder.transform.localPosition.x, 1e-4f, c.mode + " at " + c.time);
                Assert.AreEqual(0f, holder.transform.localPosition.y, c.mode + " at " + c.time);
                // A curve of one key is not sampled.
                Assert.AreEqual(1f, holder.transform.localScale.y, c.mode + " at " + c.time);
            }
        }

        [Test]
        public void AMissingObjectOrClipRaisesWithoutAMessage()
        {
            var clip = new AnimationClip();
            clip.SetCurve("", typeof(Transform), "localPosition.x", AnimationCurve.CreateLinear(0, 0, 1, 1));
            GameObject holder = Track(new GameObject("holder"));
            var destroyed = new GameObject("destroyed");
            Object.DestroyImmediateDefault(destroyed);
            var destroyedClip = new AnimationClip();
            Object.DestroyImmediateDefault(destroyedClip);
            var cases = new[] {
                new { name = "null clip", call = (Action)(() => holder.SampleAnimation(null, 0.5f)) },
                new { name = "destroyed clip", call = (Action)(() => holder.SampleAnimation(destroyedClip, 0.5f)) },
                new { name = "destroyed object", call = (Action)(() => destroyed.SampleAnimation(clip, 0.5f)) },
            };
            foreach (var c in cases)
            {
                NullReferenceException raised = Assert.Throws<NullReferenceException>(() => c.call(), c.name);
                Assert.AreEqual("", raised.Message, c.name);
            }
            Assert.AreEqual(0f, holder.transform.localPosition.x);
        }

        [Test]
        public void AScriptSwitchedOffBySamplingMayDestroyAWrittenObjectOrTheClip()
        {
            foreach (string victim in new[] { "child", "clip" })
            {
                GameObject root = Track(new GameObject("sampled"));
                var child = new GameObject("child");
                child.transform.parent = root.transform;
                SampleAnimationDestroyer script = TestEngine.AddScript<SampleAnimationDestroyer>("switch");
                script.transform.parent = root.transform;

                var clip = new AnimationClip();
                clip.SetCurve("child", typeof(Transform), "localPosition.x", AnimationCurve.CreateLinear(0, 0, 1, 4));
                clip.SetCurve("", typeof(Transform), "localPosition.z", AnimationCurve.CreateLinear(0, 0, 1, 2));
                // The first float curve switches the script's object off; the
                // next one runs only while the clip is left.
                clip.SetCurve("switch", typeof(GameObject), "m_IsActive", AnimationCurve.CreateLinear(0, 0, 1, 0));
                clip.SetCurve("", typeof(GameObject), "m_IsActive", AnimationCurve.CreateLinear(0, 0, 1, 0));
                script.victim = victim == "child" ? (Object)child : clip;

                root.SampleAnimation(clip, 0.5f);
                Assert.AreEqual(victim != "clip", clip != null, victim);
                Assert.AreEqual(victim != "child", child != null, victim);
                Assert.IsFalse(script.gameObject.activeSelf, victim);
                Assert.AreEqual(1f, root.transform.localPosition.z, 1e-5f, victim);
                Assert.AreEqual(victim == "clip", root.activeSelf, victim);
                if (victim == "clip")
                    Assert.AreEqual(2f, child.transform.localPosition.x, 1e-5f);
            }
        }

        [Test]
        public void AnEnabledCurveOfAScriptSwitchesItOffAndOn()
        {
            GameObject root = Track(new GameObject("sampled"));
            SampleAnimationSwitched script = TestEngine.AddScript<SampleAnimationSwitched>("switched");
            script.transform.parent = root.transform;
            Assert.IsTrue(DeviceTestCalls.RegisterScriptOfType(typeof(SampleAnimationSwitched)));
            var clip = new AnimationClip();
            clip.SetCurve("switched", typeof(SampleAnimationSwitched), "m_Enabled", AnimationCurve.CreateLinear(0, 0, 1, 1));

            root.SampleAnimation(clip, 0f);
            Assert.IsFalse(script.enabled);
            Assert.AreEqual(1, script.disabled);
            root.SampleAnimation(clip, 1f);
            Assert.IsTrue(script.enabled);
            Assert.AreEqual(1, script.disabled);
        }

        [Test]
        public void AClipCompiledForTheAnimatorMeasuresItsConstant()
        {
            var cases = new[] {
                new { type = 2, start = 1f, stop = 3f, length = 2f },
                new { type = 3, start = 0.5f, stop = 0.75f, length = 0.25f },
                // A legacy clip answers its curves' stop whatever its constant.
                new { type = 1, start = 1f, stop = 2f, length = 3f },
            };
            foreach (var c in cases)
            {
                var clip = new AnimationClip();
                clip.SetCurve("", typeof(Transform), "localPosition.x", AnimationCurve.CreateLinear(1, 0, 3, 1));
                Assert.AreEqual(3f, clip.length, "before, type " + c.type);
                AnimationClipTestCalls.CompileClipConstant(clip, c.type, c.start, c.stop);
                Assert.AreEqual(c.length, clip.length, 1e-6f, "type " + c.type);
                Assert.AreEqual(1f, clip.startTime, "type " + c.type);
                Assert.AreEqual(3f, clip.stopTime, "type " + c.type);
            }
        }
    }
}
