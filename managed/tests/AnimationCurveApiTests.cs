// Curves as scripts build and edit them: sorted keys, key indexes checked
// with the call's name, wrap modes, and the two factories.
using System;
using System.Reflection;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class AnimationCurveApiTests
    {
        static float[] Times(AnimationCurve curve)
        {
            Keyframe[] keys = curve.keys;
            float[] times = new float[keys.Length];
            for (int i = 0; i < keys.Length; ++i)
                times[i] = keys[i].time;
            return times;
        }

        [Test]
        public void KeysAreKeptSortedByTime()
        {
            var curve = new AnimationCurve(new Keyframe(2, 20), new Keyframe(0, 0), new Keyframe(1, 10));
            CollectionAssert.AreEqual(new[] { 0f, 1f, 2f }, Times(curve));
            curve.keys = new[] { new Keyframe(5, 1), new Keyframe(3, 1) };
            CollectionAssert.AreEqual(new[] { 3f, 5f }, Times(curve));
            curve.keys = null;
            Assert.AreEqual(0, curve.length);
        }

        [Test]
        public void ACurveWithoutKeysEvaluatesToZero()
        {
            var curve = new AnimationCurve();
            Assert.AreEqual(0, curve.length);
            Assert.AreEqual(0f, curve.Evaluate(0.5f));
            Assert.AreEqual(0, curve.keys.Length);
        }

        [Test]
        public void AddingAKeyAtATakenTimeGivesMinusOneAndChangesNothing()
        {
            var curve = new AnimationCurve(new Keyframe(0, 0), new Keyframe(1, 1));
            Assert.AreEqual(-1, curve.AddKey(1, 5));
            Assert.AreEqual(-1, curve.AddKey(new Keyframe(0, 7)));
            Assert.AreEqual(2, curve.length);
            Assert.AreEqual(1f, curve[1].value);
            Assert.AreEqual(1, curve.AddKey(0.5f, 3));
            Assert.AreEqual(3, curve.AddKey(new Keyframe(2, 4)));
            CollectionAssert.AreEqual(new[] { 0f, 0.5f, 1f, 2f }, Times(curve));
        }

        [Test]
        public void MoveAndRemoveKeepTheKeysInOrder()
        {
            var curve = new AnimationCurve(new Keyframe(0, 0), new Keyframe(1, 1), new Keyframe(2, 2));
            Assert.AreEqual(2, curve.MoveKey(0, new Keyframe(3, 9)));
            CollectionAssert.AreEqual(new[] { 1f, 2f, 3f }, Times(curve));
            curve.RemoveKey(0);
            CollectionAssert.AreEqual(new[] { 2f, 3f }, Times(curve));
        }

        [Test]
        public void KeyIndexesOutsideTheKeysRaiseWithTheCallsName()
        {
            var curve = new AnimationCurve(new Keyframe(0, 0), new Keyframe(1, 1));
            var cases = new[] {
                new { name = "GetKey", call = (Action)(() => { Keyframe k = curve[-1]; }) },
                new { name = "GetKey", call = (Action)(() => { Keyframe k = curve[2]; }) },
                new { name = "MoveKey", call = (Action)(() => curve.MoveKey(2, new Keyframe(4, 4))) },
                new { name = "RemoveKey", call = (Action)(() => curve.RemoveKey(-1)) },
                new { name = "SmoothTangents", call = (Action)(() => curve.SmoothTangents(5, 0)) },
            };
            foreach (var c in cases)
            {
                IndexOutOfRangeException raised = Assert.Throws<IndexOutOfRangeException>(() => c.call(), c.name);
                Assert.AreEqual(c.name, raised.Message);
            }
            Assert.AreEqual(2, curve.length);
        }

        [Test]
        public void AGoneCurveRaisesGetRefAfterTheNegativeIndexCheck()
        {
            var curve = new AnimationCurve(new Keyframe(0, 0));
            MethodInfo cleanup = typeof(AnimationCurve).GetMethod("Cleanup", BindingFlags.NonPublic | BindingFlags.Instance);
            cleanup.Invoke(curve, null);
            IndexOutOfRangeException negative = Assert.Throws<IndexOutOfRangeException>(() => { Keyframe k = curve[-1]; });
            Assert.AreEqual("GetKey", negative.Message);
            var calls = new[] {
                new { name = "GetKey", call = (Action)(() => { Keyframe k = curve[0]; }) },
                new { name = "Evaluate", call = (Action)(() => curve.Evaluate(0)) },
                new { name = "keys", call = (Action)(() => curve.keys = new Keyframe[0]) },
                new { name = "AddKey", call = (Action)(() => curve.AddKey(1, 1)) },
                new { name = "length", call = (Action)(() => { int n = curve.length; }) },
            };
            foreach (var c in calls)
            {
                NullReferenceException raised = Assert.Throws<NullReferenceException>(() => c.call(), c.name);
                Assert.AreEqual("GetRef", raised.Message, c.name);
            }
        }

        [Test]
        public void WrapModesReadBackAsLoopPingPongOrClamp()
        {
            AnimationCurve curve = AnimationCurve.CreateLinear(0, 0, 1, 1);
            var cases = new[] {
                new { set = TimeWrap.Loop, read = TimeWrap.Loop },
                new { set = TimeWrap.PingPong, read = TimeWrap.PingPong },
                new { set = TimeWrap.Once, read = TimeWrap.ClampForever },
                new { set = TimeWrap.Default, read = TimeWrap.ClampForever },
            };
            foreach (var c in cases)
            {
                curve.preWrapMode = c.set;
                curve.postWrapMode = c.set;
                Assert.AreEqual(c.read, curve.preWrapMode, c.set.ToString());
                Assert.AreEqual(c.read, curve.postWrapMode, c.set.ToString());
            }
            curve.postWrapMode = TimeWrap.Loop;
            Assert.AreEqual(0.25f, curve.Evaluate(1.25f), 1e-5f);
        }

        [Test]
        public void FactoriesMakeTwoKeys()
        {
            Keyframe[] linear = AnimationCurve.CreateLinear(0, 0, 2, 1).keys;
            Assert.AreEqual(2, linear.Length);
            Assert.AreEqual(new Keyframe(0, 0, 0, 0.5f), linear[0]);
            Assert.AreEqual(new Keyframe(2, 1, 0.5f, 0), linear[1]);
            Keyframe[] ease = AnimationCurve.CreateEaseInOut(0, 1, 3, 2).keys;
            Assert.AreEqual(new Keyframe(0, 1, 0, 0), ease[0]);
            Assert.AreEqual(new Keyframe(3, 2, 0, 0), ease[1]);
            Assert.IsTrue(float.IsInfinity(AnimationCurve.CreateLinear(1, 0, 1, 1).keys[0].outSlope));
        }

        [Test]
        public void AKeyframeHasFlatSlopesAndNoTangentMode()
        {
            var key = new Keyframe(1, 2);
            Assert.AreEqual(0f, key.inSlope);
            Assert.AreEqual(0f, key.outSlope);
            key.tangentMode = 3;
            Assert.AreEqual(0, key.tangentMode);
        }
    }
}
