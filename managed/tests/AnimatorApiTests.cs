// The Animator, its information records, Avatar, AvatarBuilder and HumanTrait
// as scripts see them, on the demo's bent strip: a generic avatar, the
// "Straight" and "Bend" states and the "Bend" and "Straighten" parameters
// (and, where a call takes a layer, the strip under a second layer too).
using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    static class AnimatorTestCalls
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern GameObject MakeBentStrip();
        // The same strip under a two-layer controller: "First Layer" as the
        // demo's, and "Second Layer" (weight 0) of "Rest" (its default),
        // "Bend" and "Wave", none leaving by itself.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern GameObject MakeTwoLayerStrip();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Object CopyThroughStoredForm(Object asset);
    }

    // The objects a test made, destroyed after it, and the strip it plays.
    public abstract class BentStripFixture
    {
        readonly List<Object> m_Objects = new List<Object>();

        [TearDown]
        public void DestroyObjects()
        {
            foreach (Object o in m_Objects)
                if (o != null)
                    Object.DestroyImmediateDefault(o);
            m_Objects.Clear();
        }

        protected T Keep<T>(T o) where T : Object
        {
            m_Objects.Add(o);
            return o;
        }

        protected Animator MakeStrip()
        {
            GameObject strip = Keep(AnimatorTestCalls.MakeBentStrip());
            Assert.IsNotNull(strip);
            Animator animator = strip.GetComponent<Animator>();
            Assert.IsNotNull(animator);
            return animator;
        }

        protected Animator MakeTwoLayerStrip()
        {
            GameObject strip = Keep(AnimatorTestCalls.MakeTwoLayerStrip());
            Assert.IsNotNull(strip);
            Animator animator = strip.GetComponent<Animator>();
            Assert.IsNotNull(animator);
            return animator;
        }

        // The second bone's turn about z.
        protected static float BoneDegrees(Animator animator)
        {
            Quaternion turn = animator.transform.Find("Strip Bone 1").localRotation;
            return 2.0f * Mathf.Atan2(turn.z, turn.w) * 57.2957795f;
        }
    }

    // Steps its own animator again from "OnAnimatorMove", as a careless script might.
    public class AnimatorSelfUpdater : MonoBehaviour
    {
        public int moves;

        void OnAnimatorMove()
        {
            ++moves;
            FindComponentTyped<Animator>().Update(0.1f);
        }
    }

    public class AnimatorApiTests : BentStripFixture
    {
        static int Hash(string name) { return Animator.StringToHash(name); }
        static Animator NoAnimator() { return null; }

        [Test]
        public void BendOneThroughSetFloatTurnsTheSecondBoneNinetyDegrees()
        {
            Animator animator = MakeStrip();
            animator.WriteFloatParameter("Bend", 1.0f);
            animator.PlayByName("Bend");
            animator.Update(1.0f);
            Assert.AreEqual(1.0f, animator.ReadFloatParameter("Bend"));
            Assert.AreEqual(90.0f, BoneDegrees(animator), 0.1f);
        }

        [Test]
        public void StringToHashIsTheSignedCrc32AndZeroForNullOrEmpty()
        {
            Assert.AreEqual(unchecked((int)0x352441C2u), Animator.StringToHash("abc"));
            Assert.AreEqual(0, Animator.StringToHash(null));
            Assert.AreEqual(0, Animator.StringToHash(""));
            // Characters below 128 are hashed whole, a zero among them too;
            // other text as UTF-8 up to its first zero byte.
            Assert.AreEqual(367556721, Animator.StringToHash("a\0b"));
            Assert.AreEqual(1278270915, Animator.StringToHash(new string('x', 300) + "\0y"));
            Assert.AreEqual(235179326, Animator.StringToHash("\u00e9\0x"));
        }

        // The states of the two-layer strip by their paths.
        static readonly string[] s_StatePaths = {
            "First Layer.Straight", "First Layer.Bend", "Second Layer.Rest", "Second Layer.Bend", "Second Layer.Wave" };

        static string At(AnimatorStateInfo info)
        {
            foreach (string path in s_StatePaths)
                if (info.statePathHash == Hash(path))
                    return At(path, info.normalizedTime);
            return At(info.statePathHash.ToString(), info.normalizedTime);
        }

        static string At(string path, float time) { return string.Format("{0} {1:F4}", path, time); }

        // A layer's state and time, and in a transition the next state's.
        static string LayerOutcome(Animator animator, int layer)
        {
            string current = At(animator.GetCurrentAnimatorStateInfo(layer));
            return animator.IsInTransition(layer) ? current + " to " + At(animator.GetNextAnimatorStateInfo(layer)) : current;
        }

        // Both layers and the parameters one update after a call.
        static string Outcome(Animator animator)
        {
            return Outcome(LayerOutcome(animator, 0), LayerOutcome(animator, 1), animator.ReadFloatParameter("Bend"),
                           animator.ReadBoolParameter("Straighten"));
        }

        static string Outcome(string baseLayer, string secondLayer, float bend, bool trigger)
        {
            return string.Format("{0} | {1} | bend {2:F3} trigger {3}", baseLayer, secondLayer, bend, trigger);
        }

        // Each pair makes the same engine call: the states and parameters it
        // reaches after one update must be the same, and what the call means
        // (a layer of -1 finds the first layer holding the state's name or
        // path, a time of -infinity keeps the time of a state already
        // playing), from a fresh strip and from one a quarter of a second into
        // the first layer's "Bend" and halfway into the second layer's. The
        // layers hold different states (and "Bend" each under its own path),
        // so a default that names the wrong layer shows. Every clip lasts a
        // second; the update starts a named state at the time given (0 for
        // -infinity) and steps it on, and leaves the current state (hash 0)
        // at the time given.
        [Test]
        public void ByNameAndByHashFormsMakeTheSameCall()
        {
            const float noTime = float.NegativeInfinity;
            string straight = At("First Layer.Straight", 0.0625f), bend = At("First Layer.Bend", 0.3125f);
            string rest = At("Second Layer.Rest", 0.0625f), secondBend = At("Second Layer.Bend", 0.5625f);
            string wave = At("Second Layer.Wave", 0.0625f), bendOnSecond = At("Second Layer.Bend", 0.0625f);
            string intoBend = At("First Layer.Bend", 0.0625f);
            var cases = new[] {
                new { name = "Play full", a = (Action<Animator>)(x => x.PlayByName("Bend", -1, noTime)),
                      b = (Action<Animator>)(x => x.PlayByHash(Hash("Bend"), -1, noTime)),
                      fresh = Outcome(intoBend, rest, 0.5f, false), moved = Outcome(bend, secondBend, 0.5f, false) },
                new { name = "Play one argument", a = (Action<Animator>)(x => x.PlayByName("Bend")),
                      b = (Action<Animator>)(x => x.PlayByHash(Hash("Bend"), -1, noTime)),
                      fresh = Outcome(intoBend, rest, 0.5f, false), moved = Outcome(bend, secondBend, 0.5f, false) },
                new { name = "Play by hash one argument", a = (Action<Animator>)(x => x.PlayByHash(Hash("Bend"))),
                      b = (Action<Animator>)(x => x.PlayByHash(Hash("Bend"), -1, noTime)),
                      fresh = Outcome(intoBend, rest, 0.5f, false), moved = Outcome(bend, secondBend, 0.5f, false) },
                new { name = "Play with layer", a = (Action<Animator>)(x => x.PlayByName("Bend", 0)),
                      b = (Action<Animator>)(x => x.PlayByHash(Hash("Bend"), 0, noTime)),
                      fresh = Outcome(intoBend, rest, 0.5f, false), moved = Outcome(bend, secondBend, 0.5f, false) },
                new { name = "Play by hash with layer", a = (Action<Animator>)(x => x.PlayByHash(Hash("Bend"), 0)),
                      b = (Action<Animator>)(x => x.PlayByHash(Hash("Bend"), 0, noTime)),
                      fresh = Outcome(intoBend, rest, 0.5f, false), moved = Outcome(bend, secondBend, 0.5f, false) },
                new { name = "Play Wave one argument", a = (Action<Animator>)(x => x.PlayByName("Wave")),
                      b = (Action<Animator>)(x => x.PlayByHash(Hash("Wave"), -1, noTime)),
                      fresh = Outcome(straight, wave, 0.5f, false), moved = Outcome(bend, wave, 0.5f, false) },
                new { name = "Play Wave by hash one argument", a = (Action<Animator>)(x => x.PlayByHash(Hash("Wave"))),
                      b = (Action<Animator>)(x => x.PlayByHash(Hash("Wave"), -1, noTime)),
                      fresh = Outcome(straight, wave, 0.5f, false), moved = Outcome(bend, wave, 0.5f, false) },
                new { name = "Play Wave with layer", a = (Action<Animator>)(x => x.PlayByName("Wave", 1)),
                      b = (Action<Animator>)(x => x.PlayByHash(Hash("Wave"), 1, noTime)),
                      fresh = Outcome(straight, wave, 0.5f, false), moved = Outcome(bend, wave, 0.5f, false) },
                new { name = "Play Wave by hash with layer", a = (Action<Animator>)(x => x.PlayByHash(Hash("Wave"), 1)),
                      b = (Action<Animator>)(x => x.PlayByHash(Hash("Wave"), 1, noTime)),
                      fresh = Outcome(straight, wave, 0.5f, false), moved = Outcome(bend, wave, 0.5f, false) },
                new { name = "Play Wave at a time", a = (Action<Animator>)(x => x.PlayByName("Wave", -1, 0.75f)),
                      b = (Action<Animator>)(x => x.PlayByHash(Hash("Wave"), -1, 0.75f)),
                      fresh = Outcome(straight, At("Second Layer.Wave", 0.8125f), 0.5f, false),
                      moved = Outcome(bend, At("Second Layer.Wave", 0.8125f), 0.5f, false) },
                new { name = "Play Bend on the second layer", a = (Action<Animator>)(x => x.PlayByName("Bend", 1)),
                      b = (Action<Animator>)(x => x.PlayByHash(Hash("Bend"), 1, noTime)),
                      fresh = Outcome(straight, bendOnSecond, 0.5f, false), moved = Outcome(bend, secondBend, 0.5f, false) },
                new { name = "Play the second layer's Bend by its path",
                      a = (Action<Animator>)(x => x.PlayByName("Second Layer.Bend")),
                      b = (Action<Animator>)(x => x.PlayByHash(Hash("Second Layer.Bend"), -1, noTime)),
                      fresh = Outcome(straight, bendOnSecond, 0.5f, false), moved = Outcome(bend, secondBend, 0.5f, false) },
                new { name = "Play Bend by hash on the second layer", a = (Action<Animator>)(x => x.PlayByHash(Hash("Bend"), 1)),
                      b = (Action<Animator>)(x => x.PlayByHash(Hash("Bend"), 1, noTime)),
                      fresh = Outcome(straight, bendOnSecond, 0.5f, false), moved = Outcome(bend, secondBend, 0.5f, false) },
                new { name = "CrossFadeByName", a = (Action<Animator>)(x => x.CrossFadeByName("Bend", 0.0f)),
                      b = (Action<Animator>)(x => x.CrossFadeByHash(Hash("Bend"), 0.0f, -1, noTime)),
                      fresh = Outcome(intoBend, rest, 0.5f, false), moved = Outcome(bend, secondBend, 0.5f, false) },
                new { name = "CrossFade by hash", a = (Action<Animator>)(x => x.CrossFadeByHash(Hash("Bend"), 0.0f)),
                      b = (Action<Animator>)(x => x.CrossFadeByHash(Hash("Bend"), 0.0f, -1, noTime)),
                      fresh = Outcome(intoBend, rest, 0.5f, false), moved = Outcome(bend, secondBend, 0.5f, false) },
                new { name = "CrossFade Wave", a = (Action<Animator>)(x => x.CrossFadeByName("Wave", 0.5f)),
                      b = (Action<Animator>)(x => x.CrossFadeByHash(Hash("Wave"), 0.5f, -1, noTime)),
                      fresh = Outcome(straight, rest + " to " + wave, 0.5f, false),
                      moved = Outcome(bend, secondBend + " to " + wave, 0.5f, false) },
                new { name = "CrossFade Wave by hash", a = (Action<Animator>)(x => x.CrossFadeByHash(Hash("Wave"), 0.5f)),
                      b = (Action<Animator>)(x => x.CrossFadeByHash(Hash("Wave"), 0.5f, -1, noTime)),
                      fresh = Outcome(straight, rest + " to " + wave, 0.5f, false),
                      moved = Outcome(bend, secondBend + " to " + wave, 0.5f, false) },
                new { name = "CrossFade Wave with layer", a = (Action<Animator>)(x => x.CrossFadeByName("Wave", 0.5f, 1)),
                      b = (Action<Animator>)(x => x.CrossFadeByHash(Hash("Wave"), 0.5f, 1, noTime)),
                      fresh = Outcome(straight, rest + " to " + wave, 0.5f, false),
                      moved = Outcome(bend, secondBend + " to " + wave, 0.5f, false) },
                new { name = "CrossFade Wave by hash with layer",
                      a = (Action<Animator>)(x => x.CrossFadeByHash(Hash("Wave"), 0.5f, 1)),
                      b = (Action<Animator>)(x => x.CrossFadeByHash(Hash("Wave"), 0.5f, 1, noTime)),
                      fresh = Outcome(straight, rest + " to " + wave, 0.5f, false),
                      moved = Outcome(bend, secondBend + " to " + wave, 0.5f, false) },
                new { name = "CrossFade Bend with layer", a = (Action<Animator>)(x => x.CrossFadeByName("Bend", 0.5f, 0)),
                      b = (Action<Animator>)(x => x.CrossFadeByHash(Hash("Bend"), 0.5f, 0, noTime)),
                      fresh = Outcome(straight + " to " + intoBend, rest, 0.5f, false), moved = Outcome(bend, secondBend, 0.5f, false) },
                new { name = "CrossFade Bend by hash with layer", a = (Action<Animator>)(x => x.CrossFadeByHash(Hash("Bend"), 0.5f, 0)),
                      b = (Action<Animator>)(x => x.CrossFadeByHash(Hash("Bend"), 0.5f, 0, noTime)),
                      fresh = Outcome(straight + " to " + intoBend, rest, 0.5f, false), moved = Outcome(bend, secondBend, 0.5f, false) },
                new { name = "CrossFade Bend on the second layer", a = (Action<Animator>)(x => x.CrossFadeByName("Bend", 0.5f, 1)),
                      b = (Action<Animator>)(x => x.CrossFadeByHash(Hash("Bend"), 0.5f, 1, noTime)),
                      fresh = Outcome(straight, rest + " to " + bendOnSecond, 0.5f, false),
                      moved = Outcome(bend, secondBend, 0.5f, false) },
                new { name = "CrossFade Bend by hash on the second layer",
                      a = (Action<Animator>)(x => x.CrossFadeByHash(Hash("Bend"), 0.5f, 1)),
                      b = (Action<Animator>)(x => x.CrossFadeByHash(Hash("Bend"), 0.5f, 1, noTime)),
                      fresh = Outcome(straight, rest + " to " + bendOnSecond, 0.5f, false),
                      moved = Outcome(bend, secondBend, 0.5f, false) },
                new { name = "CrossFade Wave full", a = (Action<Animator>)(x => x.CrossFadeByName("Wave", 0.5f, -1, 0.25f)),
                      b = (Action<Animator>)(x => x.CrossFadeByHash(Hash("Wave"), 0.5f, -1, 0.25f)),
                      fresh = Outcome(straight, rest + " to " + At("Second Layer.Wave", 0.3125f), 0.5f, false),
                      moved = Outcome(bend, secondBend + " to " + At("Second Layer.Wave", 0.3125f), 0.5f, false) },
                new { name = "ForceNormalizedTime", a = (Action<Animator>)(x => x.ForceNormalizedTime(0.5f)),
                      b = (Action<Animator>)(x => x.PlayByHash(0, 0, 0.5f)),
                      fresh = Outcome(At("First Layer.Straight", 0.5f), rest, 0.5f, false),
                      moved = Outcome(At("First Layer.Bend", 0.5f), secondBend, 0.5f, false) },
                new { name = "WriteFloatParameter", a = (Action<Animator>)(x => x.WriteFloatParameter("Bend", 0.25f)),
                      b = (Action<Animator>)(x => x.WriteFloatParameter(Hash("Bend"), 0.25f)),
                      fresh = Outcome(straight, rest, 0.25f, false), moved = Outcome(bend, secondBend, 0.25f, false) },
                new { name = "SetTriggerByName", a = (Action<Animator>)(x => x.SetTriggerByName("Straighten")),
                      b = (Action<Animator>)(x => x.SetTriggerByHash(Hash("Straighten"))),
                      fresh = Outcome(straight, rest, 0.5f, true), moved = (string)null },
            };
            foreach (var c in cases)
                for (int start = 0; start < 2; ++start)
                {
                    string[] seen = new string[2];
                    for (int k = 0; k < 2; ++k)
                    {
                        Animator animator = MakeTwoLayerStrip();
                        if (start == 1)
                        {
                            animator.PlayByHash(Hash("Bend"), 0, 0.25f);
                            animator.PlayByHash(Hash("Bend"), 1, 0.5f);
                            animator.Update(0.0f);
                        }
                        (k == 0 ? c.a : c.b)(animator);
                        animator.Update(0.0625f);
                        Assert.AreEqual("Second Layer", animator.GetLayerName(1));
                        seen[k] = Outcome(animator);
                    }
                    string where = c.name + (start == 0 ? ", fresh" : ", moved");
                    Assert.AreEqual(seen[1], seen[0], where);
                    string expected = start == 0 ? c.fresh : c.moved;
                    if (expected != null) // (when "Bend" takes the trigger is the transition tests' matter)
                        Assert.AreEqual(expected, seen[0], where);
                }
        }

        [Test]
        public void RefusedParametersChangeNothingAndRaiseNothing()
        {
            Animator animator = MakeStrip();
            animator.Update(0.0f);
            animator.SetTriggerByName("No Such Trigger");
            animator.ResetTriggerByName("No Such Trigger");
            animator.WriteIntParameter("Bend", 3);  // another type
            animator.WriteBoolParameter("Bend", true);
            Assert.AreEqual(0.5f, animator.ReadFloatParameter("Bend"));
            Assert.AreEqual(0, animator.ReadIntParameter("Bend"));
            Assert.AreEqual(0.0f, animator.ReadFloatParameter("No Such Float"));
            Assert.IsFalse(animator.IsParameterDrivenByCurve("Bend"));
            animator.WriteVectorParameter("Bend", Vector3.one);
            animator.WriteRotationParameter(Hash("Bend"), new Quaternion(0, 1, 0, 0));
            Assert.AreEqual(Vector3.zero, animator.ReadVectorParameter("Bend"));
            Assert.AreEqual(Vector3.zero, animator.ReadVectorParameter(Hash("Bend")));
            Assert.AreEqual(Quaternion.identity, animator.ReadRotationParameter("Bend"));
            Assert.AreEqual(Quaternion.identity, animator.ReadRotationParameter(Hash("Bend")));
            Assert.AreEqual(0.5f, animator.ReadFloatParameter("Bend"));
        }

        // Out-of-range indices are refused with the engine's messages; values
        // that are no numbers reach the engine without harm.
        [Test]
        public void HostileArgumentsAreRefusedOrHarmless()
        {
            Animator animator = MakeStrip();
            animator.Update(0.0f);
            NativeCalls.StartLogCapture();
            string log;
            try
            {
                animator.SetIKPosition((AvatarIKGoal)(-1), Vector3.one);
                animator.SetIKPositionWeight((AvatarIKGoal)4, 1.0f);
                animator.SetTarget(99, 0.5f);
                animator.MatchTarget(Vector3.zero, Quaternion.identity, -3, default(MatchTargetWeightMask), 0.0f);
                animator.SetLayerWeight(int.MinValue, float.NaN);
                animator.GetCurrentAnimatorStateInfo(int.MaxValue);
                animator.PlayByHash(Animator.StringToHash("No Such State"), 0, float.NaN);
                animator.CrossFadeByName("Bend", float.NaN, 7, float.PositiveInfinity);
                animator.WriteFloatParameterDamped("Bend", float.NaN, float.NaN, float.NegativeInfinity);
                animator.speed = float.NaN;
                animator.Update(float.NaN);
                animator.speed = 1.0f;
                animator.Update(-1.0f);
                animator.Update(0.25f);
            }
            finally { log = NativeCalls.StopLogCapture(); }
            StringAssert.Contains("Invalid Goal Index", log);
            StringAssert.Contains("Invalid Target Index", log);
            StringAssert.Contains("Invalid Layer Index", log);
            Assert.AreEqual(Vector3.zero, animator.GetIKPosition((AvatarIKGoal)(-1)));
            Assert.AreEqual(0.0f, animator.GetIKPositionWeight((AvatarIKGoal)17));
        }

        // The "Bend" state at 0.5 holds the bone at 45 degrees whatever way
        // or however far its looping time runs, and a step after a huge one
        // still moves the state's time.
        [Test]
        public void ReversedAndHugeStepsKeepTheLoopingPoseAndTheStateMoving()
        {
            var cases = new[] {
                new { name = "speed -1", speed = -1.0f, steps = new[] { 0.25f, 0.25f, 0.25f, 0.25f, 0.25f } },
                new { name = "negative steps", speed = 1.0f, steps = new[] { -0.25f, -0.25f, -0.25f, -0.25f, -0.25f } },
                new { name = "a huge step", speed = 1.0f, steps = new[] { 1e30f, 0.25f } },
                new { name = "a huge step back", speed = 1.0f, steps = new[] { -1e30f, -0.25f } },
                new { name = "the largest steps", speed = 1.0f, steps = new[] { float.MaxValue, float.MaxValue } },
                new { name = "a huge speed", speed = 1e30f, steps = new[] { 0.25f, 0.25f } },
            };
            foreach (var c in cases)
            {
                Animator animator = MakeStrip();
                animator.PlayByName("Bend");
                animator.Update(0.0f);
                animator.speed = c.speed;
                for (int i = 0; i < c.steps.Length; ++i)
                {
                    animator.Update(c.steps[i]);
                    Assert.AreEqual(45.0f, BoneDegrees(animator), 0.1f, c.name + ", step " + i);
                }
                animator.speed = 1.0f;
                float before = animator.GetCurrentAnimatorStateInfo(0).normalizedTime;
                Assert.Less(Mathf.Abs(before), 65537.0f, c.name);
                animator.Update(0.25f);
                float after = animator.GetCurrentAnimatorStateInfo(0).normalizedTime;
                Assert.AreEqual(0.25f, after - before, 1e-3f, c.name + ": the state still moves");
                Assert.AreEqual(45.0f, BoneDegrees(animator), 0.1f, c.name);
            }
        }

        // Root and body values that are not finite are refused by name and
        // leave what was there.
        [Test]
        public void RootAndBodySettersRefuseValuesThatAreNotFinite()
        {
            Animator animator = MakeStrip();
            animator.Update(0.0f);
            animator.rootPosition = new Vector3(1, 2, 3);
            Quaternion turn = new Quaternion(0, 0.25881904f, 0, 0.96592583f);
            animator.rootRotation = turn;
            var cases = new[] {
                new { name = "rootPosition", set = (Action)(() => animator.rootPosition = new Vector3(float.NaN, 0, 0)) },
                new { name = "rootPosition", set = (Action)(() => animator.rootPosition = new Vector3(0, float.PositiveInfinity, 0)) },
                new { name = "rootRotation", set = (Action)(() => animator.rootRotation = new Quaternion(0, 0, 0, float.NaN)) },
                new { name = "bodyPosition", set = (Action)(() => animator.bodyPosition = new Vector3(0, 0, float.NegativeInfinity)) },
                new { name = "bodyRotation", set = (Action)(() => animator.bodyRotation = new Quaternion(float.NaN, 0, 0, 1)) },
            };
            foreach (var c in cases)
            {
                StringAssert.Contains("Animator." + c.name + ": a value that is not finite is refused",
                                      RenderTestCalls.Logged(c.set), c.name);
                Assert.AreEqual(new Vector3(1, 2, 3), animator.rootPosition, c.name);
                Assert.AreEqual(1.0f, Mathf.Abs(Quaternion.Dot(turn, animator.rootRotation)), 1e-5f, c.name);
            }
        }

        // A script that updates its own animator from "OnAnimatorMove" gets
        // a refusal: the step runs once and the handler is heard once.
        [Test]
        public void AnUpdateFromTheAnimatorsOwnHandlerIsRefused()
        {
            Animator animator = MakeStrip();
            AnimatorSelfUpdater script = animator.gameObject.AddComponent<AnimatorSelfUpdater>();
            animator.PlayByName("Bend");
            NativeCalls.StartLogCapture();
            string log;
            try { animator.Update(0.25f); }
            finally { log = NativeCalls.StopLogCapture(); }
            Assert.AreEqual(1, script.moves);
            StringAssert.Contains("Animator.Update is refused while the same Animator is updating", log);
            Assert.AreEqual(0.25f, animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 1e-4f);
            Assert.AreEqual(45.0f, BoneDegrees(animator), 0.1f);
            // Outside the handler the animator steps again.
            script.enabled = false;
            animator.Update(0.25f);
            Assert.AreEqual(0.5f, animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 1e-4f);
        }

        [Test]
        public void AnimatePhysicsIsUpdateModeOneAndFalseWritesZero()
        {
            Animator animator = MakeStrip();
            animator.updateMode = 2;
            Assert.IsFalse(animator.physicsUpdate);
            animator.physicsUpdate = false;
            Assert.AreEqual(0, animator.updateMode);
            animator.physicsUpdate = true;
            Assert.AreEqual(1, animator.updateMode);
            Assert.IsTrue(animator.physicsUpdate);
        }

        [Test]
        public void StateInfoNamesByEitherHashAndReportsThePath()
        {
            Animator animator = MakeStrip();
            animator.Update(0.0f);
            Assert.AreEqual(1, animator.layerCount);
            Assert.AreEqual("First Layer", animator.GetLayerName(0));
            NativeCalls.StartLogCapture();
            string missing;
            try { missing = animator.GetLayerName(1); }
            finally { StringAssert.Contains("Invalid Layer Index", NativeCalls.StopLogCapture()); }
            Assert.IsNull(missing);
            AnimatorStateInfo info = animator.GetCurrentAnimatorStateInfo(0);
            Assert.IsTrue(info.MatchesName("Straight"));
            Assert.IsTrue(info.MatchesName("First Layer.Straight"));
            Assert.IsFalse(info.MatchesName("Bend"));
            Assert.IsFalse(info.MatchesName(null));
            Assert.AreEqual(Hash("First Layer.Straight"), info.statePathHash);
            Assert.IsTrue(info.loop);
            Assert.AreEqual(1.0f, info.length);
            // Outside a transition the next state is the zeroed record.
            Assert.IsFalse(animator.IsInTransition(0));
            Assert.AreEqual(0, animator.GetNextAnimatorStateInfo(0).statePathHash);
            Assert.IsTrue(default(AnimatorStateInfo).MatchesName(null));
            Assert.IsTrue(default(AnimatorStateInfo).MatchesTag(""));
            Assert.IsTrue(default(AnimatorTransitionInfo).MatchesName(null));
        }

        // The transition's record and each state's clips with their weights:
        // "Straight" plays its one clip whole; halfway through the exit-time
        // transition into "Bend" (a tree at 0.5 over two clips) the two
        // states share the layer, the tree's clips half each of their half.
        [Test]
        public void TransitionAndClipStatesShareTheLayerByTheBlend()
        {
            Animator animator = MakeStrip();
            CollectionAssert.IsEmpty(animator.GetCurrentAnimationClipState(0), "not ready before its first update");
            animator.Update(0.0f);
            AnimationInfo[] straight = animator.GetCurrentAnimationClipState(0);
            Assert.AreEqual(1, straight.Length);
            Assert.AreEqual(1.0f, straight[0].weight);
            Assert.IsNotNull(straight[0].clip);
            CollectionAssert.IsEmpty(animator.GetNextAnimationClipState(0), "no next state outside a transition");
            Assert.AreEqual(0, animator.GetAnimatorTransitionInfo(0).transitionNameHash);
            Assert.AreEqual(0.0f, animator.GetAnimatorTransitionInfo(0).normalizedTime);
            float step = 0.0625f;
            for (int i = 0; i < 64 && !animator.IsInTransition(0); ++i)
                animator.Update(step);
            Assert.IsTrue(animator.IsInTransition(0), "the exit time starts the transition");
            animator.Update(step);
            AnimatorTransitionInfo transition = animator.GetAnimatorTransitionInfo(0);
            Assert.Greater(transition.normalizedTime, 0.0f);
            Assert.Less(transition.normalizedTime, 1.0f);
            float current = 0.0f, next = 0.0f;
            foreach (AnimationInfo info in animator.GetCurrentAnimationClipState(0))
                current += info.weight;
            AnimationInfo[] bend = animator.GetNextAnimationClipState(0);
            Assert.AreEqual(2, bend.Length);
            foreach (AnimationInfo info in bend)
            {
                Assert.IsNotNull(info.clip);
                next += info.weight;
            }
            Assert.AreEqual(1.0f, current + next, 1e-5f);
            Assert.AreEqual(bend[0].weight, bend[1].weight, 1e-5f, "the tree's default 0.5 halves its share");
            Assert.AreEqual(transition.normalizedTime, next, 1e-5f);
        }

        // A recording keeps its first and last times (setting them does
        // nothing), plays back inside them and ends with StopPlayback; the
        // strip's generic avatar has no human bones or body, and its root
        // moves where a script puts it.
        [Test]
        public void RecordingRootAndBonesOfAGenericAvatar()
        {
            Animator animator = MakeStrip();
            animator.Update(0.0f);
            Assert.AreEqual(-1.0f, animator.recorderStartTime);
            animator.StartRecording(0);
            for (int i = 0; i < 4; ++i)
                animator.Update(0.25f);
            animator.StopRecording();
            float start = animator.recorderStartTime, stop = animator.recorderStopTime;
            Assert.Less(start, stop);
            animator.recorderStartTime = 100.0f;
            animator.recorderStopTime = -100.0f;
            Assert.AreEqual(start, animator.recorderStartTime);
            Assert.AreEqual(stop, animator.recorderStopTime);
            animator.StartPlayback();
            animator.playbackTime = (start + stop) / 2;
            Assert.AreEqual((start + stop) / 2, animator.playbackTime, 1e-5f);
            animator.StopPlayback();
            Assert.AreEqual(-1.0f, animator.playbackTime, "outside playback");

            Assert.IsNull(animator.GetBoneTransform(0), "no human bones");
            Assert.IsFalse(animator.IsBoneTransform(animator.transform.Find("Strip Bone 1")));
            Assert.AreEqual(Vector3.zero, animator.bodyPosition);
            animator.rootPosition = new Vector3(1.0f, 2.0f, 3.0f);
            Assert.AreEqual(new Vector3(1.0f, 2.0f, 3.0f), animator.rootPosition);
            animator.logWarnings = false;
            Assert.IsFalse(animator.logWarnings);
            animator.fireEvents = false;
            Assert.IsFalse(animator.fireEvents);
        }

        // Optimising folds the strip's bone Transforms away but for the one
        // named; deoptimising brings them back with the same names.
        [Test]
        public void OptimisingKeepsTheExposedBoneAndDeoptimisingRestoresTheRest()
        {
            Animator animator = MakeStrip();
            animator.Update(0.0f);
            Assert.IsTrue(animator.isOptimizable);
            AnimatorUtility.OptimizeTransformHierarchy(animator.gameObject, new[] { "Strip Bone 1", null });
            Assert.IsFalse(animator.hasTransformHierarchy);
            Assert.IsNull(animator.transform.Find("Strip Bone 0"));
            Assert.IsNotNull(animator.transform.Find("Strip Bone 1"), "exposed, a direct child");
            AnimatorUtility.DeoptimizeTransformHierarchy(animator.gameObject);
            Assert.IsTrue(animator.hasTransformHierarchy);
            Assert.IsNotNull(animator.transform.Find("Strip Bone 0"));
            Assert.Throws<NullReferenceException>(() => AnimatorUtility.OptimizeTransformHierarchy(null, new string[0]));
        }

        [Test]
        public void InfoRecordsHaveTheEngineLayouts()
        {
            Assert.AreEqual(24, Marshal.SizeOf(typeof(AnimatorStateInfo)));
            Assert.AreEqual(12, Marshal.SizeOf(typeof(AnimatorTransitionInfo)));
            Assert.AreEqual(8, Marshal.SizeOf(typeof(AnimationInfo)));
            Assert.AreEqual(16, Marshal.SizeOf(typeof(MatchTargetWeightMask)));
            Assert.IsNull(default(AnimationInfo).clip);
            Assert.AreEqual(0.0f, default(AnimationInfo).weight);
            var mask = default(MatchTargetWeightMask);
            Assert.AreEqual(Vector3.zero, mask.positionWeights);
            Assert.AreEqual(0.0f, mask.rotationWeight);
            mask = new MatchTargetWeightMask(new Vector3(1, 2, 3), 4);
            Assert.AreEqual(new Vector3(1, 2, 3), mask.positionWeights);
            Assert.AreEqual(4.0f, mask.rotationWeight);
        }

        [Test]
        public void ControllerAndAvatarSettersTakeNullAsClear()
        {
            Animator animator = MakeStrip();
            Avatar avatar = animator.avatar;
            RuntimeAnimatorController controller = animator.runtimeAnimatorController;
            Assert.IsNotNull(avatar);
            Assert.IsNotNull(controller);
            Assert.IsTrue(avatar.isValid);
            Assert.IsFalse(avatar.isHuman);
            Assert.IsFalse(animator.isHuman);
            Assert.IsTrue(animator.isInManagerList);
            animator.avatar = null;
            Assert.IsNull(animator.avatar);
            // Without an avatar the animator builds its own skeleton-less data and still plays.
            animator.WriteFloatParameter("Bend", 1.0f);
            animator.PlayByName("Bend");
            animator.Update(1.0f);
            Assert.AreEqual(90.0f, BoneDegrees(animator), 0.1f);
            animator.runtimeAnimatorController = null;
            Assert.IsNull(animator.runtimeAnimatorController);
            Assert.IsFalse(animator.isInManagerList);
            Assert.AreEqual(0, animator.layerCount);
            animator.runtimeAnimatorController = controller;
            animator.avatar = avatar;
            Assert.AreSame(avatar, animator.avatar);
            Assert.IsTrue(animator.isInManagerList);
        }

        // A controller set on a live animator takes a call before the next
        // update, whatever its layer count: the setter builds the animator's
        // data for it at once.
        [Test]
        public void APlayRightAfterSwappingTheControllerTakesEffect()
        {
            Animator animator = MakeStrip();
            RuntimeAnimatorController own = animator.runtimeAnimatorController;
            RuntimeAnimatorController twoLayers = MakeTwoLayerStrip().runtimeAnimatorController;
            animator.PlayByName("Bend", 0, 0.25f);
            animator.Update(0.1f);
            animator.runtimeAnimatorController = twoLayers;
            Assert.AreEqual(2, animator.layerCount);
            animator.PlayByName("Wave");
            animator.PlayByName("Bend", 0, 0.5f);
            animator.Update(0.0625f);
            Assert.AreEqual(Outcome(At("First Layer.Bend", 0.5625f), At("Second Layer.Wave", 0.0625f), 0.5f, false),
                            Outcome(animator));
            animator.runtimeAnimatorController = own;
            Assert.AreEqual(1, animator.layerCount);
            animator.PlayByName("Bend", -1, 0.75f);
            animator.Update(0.0625f);
            Assert.AreEqual(At("First Layer.Bend", 0.8125f), At(animator.GetCurrentAnimatorStateInfo(0)));
        }

        [Test]
        public void EveryInstanceCallOnADestroyedObjectRaisesNullReference()
        {
            Animator animator = MakeStrip();
            Avatar avatar = animator.avatar;
            Transform bone = animator.transform.Find("Strip Bone 1");
            var animatorCalls = new Dictionary<string, Action<Animator>> {
                { "isHuman", a => { bool v = a.isHuman; } },
                { "hasRootMotion", a => { bool v = a.hasRootMotion; } },
                { "humanScale", a => { float v = a.humanScale; } },
                { "leftFeetBottomHeight", a => { float v = a.leftFeetBottomHeight; } },
                { "rightFeetBottomHeight", a => { float v = a.rightFeetBottomHeight; } },
                { "deltaPosition", a => { Vector3 v = a.deltaPosition; } },
                { "deltaRotation", a => { Quaternion v = a.deltaRotation; } },
                { "GetIKPosition", a => a.GetIKPosition(AvatarIKGoal.LeftFoot) },
                { "SetIKPosition", a => a.SetIKPosition(AvatarIKGoal.LeftFoot, Vector3.zero) },
                { "GetIKPositionWeight", a => a.GetIKPositionWeight(AvatarIKGoal.LeftFoot) },
                { "SetIKPositionWeight", a => a.SetIKPositionWeight(AvatarIKGoal.LeftFoot, 1) },
                { "MatchTarget", a => a.MatchTarget(Vector3.zero, Quaternion.identity, 0, default(MatchTargetWeightMask), 0) },
                { "InterruptMatchTarget", a => a.InterruptMatchTarget() },
                { "isMatchingTarget", a => { bool v = a.isMatchingTarget; } },
                { "SetTarget", a => a.SetTarget(0, 1) },
                { "CrossFade", a => a.CrossFadeByName("Bend", 0.1f) },
                { "Play", a => a.PlayByName("Bend") },
                { "get_speed", a => { float v = a.speed; } },
                { "set_speed", a => a.speed = 2 },
                { "IsControlled", a => a.IsControlled(bone) },
                { "avatarRoot", a => { Transform v = a.avatarRoot; } },
                { "SetFloatString", a => a.WriteFloatParameter("Bend", 1) },
                { "SetFloatID", a => a.WriteFloatParameter(1, 1) },
                { "GetFloatString", a => a.ReadFloatParameter("Bend") },
                { "GetFloatID", a => a.ReadFloatParameter(1) },
                { "SetBoolString", a => a.WriteBoolParameter("b", true) },
                { "SetBoolID", a => a.WriteBoolParameter(1, true) },
                { "GetBoolString", a => a.ReadBoolParameter("b") },
                { "GetBoolID", a => a.ReadBoolParameter(1) },
                { "SetIntegerString", a => a.WriteIntParameter("i", 1) },
                { "SetIntegerID", a => a.WriteIntParameter(1, 1) },
                { "GetIntegerString", a => a.ReadIntParameter("i") },
                { "GetIntegerID", a => a.ReadIntParameter(1) },
                { "SetTriggerString", a => a.SetTriggerByName("t") },
                { "SetTriggerID", a => a.SetTriggerByHash(1) },
                { "ResetTriggerString", a => a.ResetTriggerByName("t") },
                { "ResetTriggerID", a => a.ResetTriggerByHash(1) },
                { "IsParameterControlledByCurveString", a => a.IsParameterDrivenByCurve("b") },
                { "IsParameterControlledByCurveID", a => a.IsParameterDrivenByCurve(1) },
                { "SetFloatStringDamp", a => a.WriteFloatParameterDamped("Bend", 1, 0.1f, 0.1f) },
                { "SetFloatIDDamp", a => a.WriteFloatParameterDamped(1, 1, 0.1f, 0.1f) },
                { "layerCount", a => { int v = a.layerCount; } },
                { "GetLayerName", a => a.GetLayerName(0) },
                { "GetLayerWeight", a => a.GetLayerWeight(0) },
                { "SetLayerWeight", a => a.SetLayerWeight(0, 1) },
                { "GetCurrentAnimatorStateInfo", a => a.GetCurrentAnimatorStateInfo(0) },
                { "GetNextAnimatorStateInfo", a => a.GetNextAnimatorStateInfo(0) },
                { "IsInTransition", a => a.IsInTransition(0) },
                { "GetStats", a => a.GetStats() },
                { "get_applyRootMotion", a => { bool v = a.applyRootMotion; } },
                { "set_applyRootMotion", a => a.applyRootMotion = false },
                { "get_updateMode", a => { int v = a.updateMode; } },
                { "set_updateMode", a => a.updateMode = 0 },
                { "get_cullingMode", a => { int v = a.cullingMode; } },
                { "set_cullingMode", a => a.cullingMode = 0 },
                { "hasTransformHierarchy", a => { bool v = a.hasTransformHierarchy; } },
                { "get_runtimeAnimatorController", a => { RuntimeAnimatorController v = a.runtimeAnimatorController; } },
                { "set_runtimeAnimatorController", a => a.runtimeAnimatorController = null },
                { "get_avatar", a => { Avatar v = a.avatar; } },
                { "set_avatar", a => a.avatar = null },
                { "Rebind", a => a.Rebind() },
                { "isInManagerList", a => { bool v = a.isInManagerList; } },
                { "Update", a => a.Update(0.1f) },
                { "isOptimizable", a => { bool v = a.isOptimizable; } },
                { "get_rootPosition", a => { Vector3 v = a.rootPosition; } },
                { "set_rootPosition", a => a.rootPosition = Vector3.zero },
                { "get_rootRotation", a => { Quaternion v = a.rootRotation; } },
                { "set_rootRotation", a => a.rootRotation = Quaternion.identity },
                { "get_bodyPosition", a => { Vector3 v = a.bodyPosition; } },
                { "set_bodyPosition", a => a.bodyPosition = Vector3.zero },
                { "get_bodyRotation", a => { Quaternion v = a.bodyRotation; } },
                { "set_bodyRotation", a => a.bodyRotation = Quaternion.identity },
                { "gravityWeight", a => { float v = a.gravityWeight; } },
                { "pivotWeight", a => { float v = a.pivotWeight; } },
                { "pivotPosition", a => { Vector3 v = a.pivotPosition; } },
                { "get_feetPivotActive", a => { float v = a.feetPivotActive; } },
                { "set_feetPivotActive", a => a.feetPivotActive = 1 },
                { "get_stabilizeFeet", a => { bool v = a.stabilizeFeet; } },
                { "set_stabilizeFeet", a => a.stabilizeFeet = true },
                { "get_layersAffectMassCenter", a => { bool v = a.layersAffectMassCenter; } },
                { "set_layersAffectMassCenter", a => a.layersAffectMassCenter = true },
                { "GetIKRotation", a => a.GetIKRotation(AvatarIKGoal.LeftHand) },
                { "SetIKRotation", a => a.SetIKRotation(AvatarIKGoal.LeftHand, Quaternion.identity) },
                { "GetIKRotationWeight", a => a.GetIKRotationWeight(AvatarIKGoal.LeftHand) },
                { "SetIKRotationWeight", a => a.SetIKRotationWeight(AvatarIKGoal.LeftHand, 1) },
                { "SetLookAtPosition", a => a.SetLookAtPosition(Vector3.zero) },
                { "SetLookAtWeight", a => a.SetLookAtWeight(1) },
                { "targetPosition", a => { Vector3 v = a.targetPosition; } },
                { "targetRotation", a => { Quaternion v = a.targetRotation; } },
                { "IsBoneTransform", a => a.IsBoneTransform(bone) },
                { "GetBoneTransform", a => a.GetBoneTransform(0) },
                { "GetAnimatorTransitionInfo", a => a.GetAnimatorTransitionInfo(0) },
                { "GetCurrentAnimationClipState", a => a.GetCurrentAnimationClipState(0) },
                { "GetNextAnimationClipState", a => a.GetNextAnimationClipState(0) },
                { "StartPlayback", a => a.StartPlayback() },
                { "StopPlayback", a => a.StopPlayback() },
                { "get_playbackTime", a => { float v = a.playbackTime; } },
                { "set_playbackTime", a => a.playbackTime = 0 },
                { "StartRecording", a => a.StartRecording(0) },
                { "StopRecording", a => a.StopRecording() },
                { "get_recorderStartTime", a => { float v = a.recorderStartTime; } },
                { "set_recorderStartTime", a => a.recorderStartTime = 0 },
                { "get_recorderStopTime", a => { float v = a.recorderStopTime; } },
                { "set_recorderStopTime", a => a.recorderStopTime = 0 },
                { "get_allowConstantClipSamplingOptimization", a => { bool v = a.allowConstantClipSamplingOptimization; } },
                { "set_allowConstantClipSamplingOptimization", a => a.allowConstantClipSamplingOptimization = true },
                { "get_logWarnings", a => { bool v = a.logWarnings; } },
                { "set_logWarnings", a => a.logWarnings = true },
                { "get_fireEvents", a => { bool v = a.fireEvents; } },
                { "set_fireEvents", a => a.fireEvents = true },
            };
            var avatarCalls = new Dictionary<string, Action<Avatar>> {
                { "isValid", v => { bool b = v.isValid; } },
                { "isHuman", v => { bool b = v.isHuman; } },
                { "SetMuscleMinMax", v => v.SetMuscleMinMax(0, -10, 10) },
                { "SetParameter", v => v.SetParameter(0, 0.5f) },
                { "GetAxisLength", v => v.GetAxisLength(0) },
                { "GetPreRotation", v => v.GetPreRotation(0) },
                { "GetPostRotation", v => v.GetPostRotation(0) },
                { "GetZYPostQ", v => v.GetZYPostQ(0, Quaternion.identity, Quaternion.identity) },
                { "GetZYRoll", v => v.GetZYRoll(0, Vector3.zero) },
                { "GetLimitSign", v => v.GetLimitSign(0) },
                { "HumanTrait.HasCollider", v => HumanTrait.HasCollider(v, 0) },
            };
            // Alive, none raises.
            foreach (var call in animatorCalls)
                if (call.Key != "set_runtimeAnimatorController" && call.Key != "set_avatar")
                    call.Value(animator);
            foreach (var call in avatarCalls)
                call.Value(avatar);

            Object.DestroyImmediateDefault(animator);
            Object.DestroyImmediateDefault(avatar);
            foreach (var call in animatorCalls)
                Assert.Throws<NullReferenceException>(() => call.Value(animator), call.Key);
            foreach (var call in avatarCalls)
                Assert.Throws<NullReferenceException>(() => call.Value(avatar), call.Key);
            Animator none = NoAnimator();
            Assert.Throws<NullReferenceException>(() => none.PlayByName("Bend"));
        }

        [Test]
        public void HumanTraitAnswersWithoutAnyObject()
        {
            Assert.AreEqual(92, HumanTrait.MuscleCount);
            Assert.AreEqual(54, HumanTrait.BoneCount);
            Assert.AreEqual(92, HumanTrait.MuscleName.Length);
            Assert.AreEqual(54, HumanTrait.BoneName.Length);
            Assert.AreEqual("Left Little Distal", HumanTrait.BoneName[38]);
            Assert.AreEqual("Right Thumb Proximal", HumanTrait.BoneName[39]);
            Assert.AreEqual("Left Little 3 Stretched", HumanTrait.MuscleName[71]);
            Assert.AreEqual("Chest", HumanTrait.BoneName[8]);
            Assert.IsFalse(HumanTrait.RequiredBone(8));
            Assert.IsTrue(HumanTrait.RequiredBone(0));
            Assert.AreEqual(-1, HumanTrait.BoneFromMuscle(92));
        }

        [Test]
        public void HumanDescriptionRecordsHaveTheBuildersLayouts()
        {
            Assert.AreEqual(44, Marshal.SizeOf(typeof(HumanLimit)));
            Assert.AreEqual(IntPtr.Size == 8 ? 64 : 52, Marshal.SizeOf(typeof(HumanBone)));
            Assert.AreEqual(IntPtr.Size == 8 ? 56 : 48, Marshal.SizeOf(typeof(SkeletonBone)));
            object limit = new HumanLimit();
            typeof(HumanLimit).GetField("m_UseDefaultValues", System.Reflection.BindingFlags.NonPublic |
                                        System.Reflection.BindingFlags.Instance).SetValue(limit, 2);
            Assert.IsTrue(((HumanLimit)limit).useDefaultValues, "2 reads true");
            HumanLimit written = (HumanLimit)limit;
            written.useDefaultValues = true;
            Assert.AreEqual(1, typeof(HumanLimit).GetField("m_UseDefaultValues", System.Reflection.BindingFlags.NonPublic |
                                                           System.Reflection.BindingFlags.Instance).GetValue(written));
        }

        static string BuildHumanLog(GameObject root, HumanDescription description, out Avatar avatar)
        {
            NativeCalls.StartLogCapture();
            try { avatar = AvatarBuilder.BuildHuman(root, description); }
            finally { }
            return NativeCalls.StopLogCapture();
        }

        // The builder reads the description's bones by name: its first problem
        // names what it read; a failed build still answers an avatar, an invalid one.
        [Test]
        public void AFailedHumanBuildLogsWhatTheDescriptionNamedAndAnswersAnInvalidAvatar()
        {
            Animator animator = MakeStrip();
            Avatar avatar;
            StringAssert.Contains("AvatarBuilder 'Bent Strip': Required human bone 'Hips' not found",
                                  BuildHumanLog(animator.gameObject, new HumanDescription(), out avatar));
            Keep(avatar);
            Assert.IsFalse(avatar.isValid);
            var description = new HumanDescription();
            description.human = new HumanBone[2];
            description.human[0].boneName = "Strip Bone 0";
            description.human[0].humanName = "Hips";
            description.human[1].boneName = "Strip Bone 1";
            description.human[1].humanName = "Hips";
            description.skeleton = new SkeletonBone[0];
            // Hips was read from the array; the next required bone is missing.
            StringAssert.Contains("AvatarBuilder 'Bent Strip': Required human bone 'LeftUpperLeg' not found",
                                  BuildHumanLog(animator.gameObject, description, out avatar));
            Keep(avatar);
            Assert.IsFalse(avatar.isValid);
            Assert.IsFalse(avatar.isHuman);
            Assert.Throws<NullReferenceException>(() => AvatarBuilder.BuildHuman(null, description));
        }

        [Test]
        public void GenericAvatarsBuildFromTheHierarchyAndAFailedBuildLogsAnInvalidOne()
        {
            Animator animator = MakeStrip();
            Avatar built = AvatarBuilder.BuildGenericAvatar(animator.gameObject, "");
            Keep(built);
            Assert.IsTrue(built.isValid);
            Assert.IsFalse(built.isHuman);

            NativeCalls.StartLogCapture();
            Avatar failed;
            try { failed = AvatarBuilder.BuildGenericAvatar(animator.gameObject, "No Such Bone"); }
            finally { StringAssert.Contains("AvatarBuilder 'Bent Strip'", NativeCalls.StopLogCapture()); }
            Keep(failed);
            Assert.IsNotNull(failed);
            Assert.IsFalse(failed.isValid);
            Assert.Throws<NullReferenceException>(() => AvatarBuilder.BuildGenericAvatar(null, ""));
        }
    }
}
