// Override controllers over the bent strip's controller, whose clip list is
// "Strip Straight" (twice: the straight state and the bend tree's first
// leaf) and "Strip Bent" (0 and 90 degrees on the second bone).
using System;
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class AnimatorOverrideControllerApiTests : BentStripFixture
    {
        AnimatorOverrideController Over(RuntimeAnimatorController baseController)
        {
            var over = Keep(new AnimatorOverrideController());
            over.runtimeAnimatorController = baseController;
            return over;
        }

        static string Describe(OverrideClipPair[] pairs)
        {
            var parts = new List<string>();
            foreach (OverrideClipPair pair in pairs)
                parts.Add((pair.originalClip != null ? pair.originalClip.name : "none") + "->" +
                          (pair.overrideClip != null ? pair.overrideClip.name : "none"));
            return string.Join(", ", parts.ToArray());
        }

        AnimationClip Clip(string name)
        {
            var clip = Keep(new AnimationClip());
            clip.name = name;
            return clip;
        }

        [Test]
        public void PairsReplaceClipsByNameAndReadBackAsStoredOrEffective()
        {
            Animator animator = MakeStrip();
            AnimatorOverrideController over = Over(animator.runtimeAnimatorController);
            Assert.AreSame(animator.runtimeAnimatorController, over.runtimeAnimatorController);
            // The straight clip serves two states: one pair.
            Assert.AreEqual("Strip Straight->none, Strip Bent->none", Describe(over.clips));
            Assert.IsNull(over["Strip Straight"], "no pair yet");

            AnimationClip x = Clip("X");
            over["Strip Straight"] = x;
            Assert.AreSame(x, over["Strip Straight"]);
            Assert.IsNull(over["Strip Bent"], "no pair for the other clip");
            AnimationClip bent = over.clips[1].originalClip;
            over[bent] = null;  // the pair (bent, none)
            Assert.AreSame(bent, over["Strip Bent"], "effective: the original");
            Assert.AreEqual("Strip Straight->X, Strip Bent->none", Describe(over.clips));

            // Names and originals no base clip has change nothing.
            over["No Such Clip"] = x;
            over[Clip("Strip Straight Copy")] = x;
            over[(AnimationClip)null] = x;
            over.clips = new OverrideClipPair[0];
            Assert.AreEqual("Strip Straight->X, Strip Bent->none", Describe(over.clips));

            // A null element raises there; the pairs before it stay applied.
            var pairs = new OverrideClipPair[] { new OverrideClipPair { originalClip = bent, overrideClip = x }, null };
            Assert.Throws<NullReferenceException>(() => over.clips = pairs);
            Assert.AreEqual("Strip Straight->X, Strip Bent->X", Describe(over.clips));
            Assert.Throws<NullReferenceException>(() => over.clips = null);

            // Without a base there are no clips to override.
            over.runtimeAnimatorController = null;
            Assert.AreEqual("", Describe(over.clips));
            Assert.IsNull(over["Strip Straight"]);
        }

        // The animator plays the base's states with the substituted clips, and
        // rebuilds its data when a pair changes, but not for a change that is none.
        [Test]
        public void AnAnimatorPlaysTheOverridesAndHearsOnlyRealChanges()
        {
            Animator animator = MakeStrip();
            AnimatorOverrideController over = Over(animator.runtimeAnimatorController);
            AnimationClip straight = over.clips[0].originalClip;
            animator.runtimeAnimatorController = over;
            Assert.AreSame(over, animator.runtimeAnimatorController);
            animator.WriteFloatParameter("Bend", 1.0f);
            animator.PlayByName("Bend");
            animator.Update(0.5f);
            Assert.AreEqual(90.0f, BoneDegrees(animator), 0.1f);
            Assert.AreEqual(1.0f, animator.ReadFloatParameter("Bend"), "the parameters of the base");

            var unchanged = new Action<AnimatorOverrideController>[] {
                o => o.runtimeAnimatorController = o.runtimeAnimatorController,
                o => o["No Such Clip"] = straight,
                o => o.clips = new OverrideClipPair[0],
            };
            foreach (var change in unchanged)
            {
                change(over);
                animator.Update(0.0f);
                Assert.AreEqual(1.0f, animator.ReadFloatParameter("Bend"), "kept its parameters");
                Assert.AreEqual(0.5f, animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 1e-4f);
            }

            // The bent clip replaced by the straight one: rebuilt (from the
            // defaults, at the next update).
            over["Strip Bent"] = straight;
            animator.Update(0.0f);
            Assert.AreEqual(0.5f, animator.ReadFloatParameter("Bend"), "rebuilt");
            animator.WriteFloatParameter("Bend", 1.0f);
            animator.PlayByName("Bend");
            animator.Update(0.5f);
            Assert.AreEqual(0.0f, BoneDegrees(animator), 0.1f);
            over["Strip Bent"] = null;
            animator.Update(0.0f);
            animator.WriteFloatParameter("Bend", 1.0f);
            animator.PlayByName("Bend");
            animator.Update(0.5f);
            Assert.AreEqual(90.0f, BoneDegrees(animator), 0.1f, "a missing override plays the original");
        }

        [Test]
        public void TheStoredFormKeepsTheBaseAndThePairs()
        {
            Animator animator = MakeStrip();
            AnimatorOverrideController over = Over(animator.runtimeAnimatorController);
            AnimationClip x = Clip("X");
            over["Strip Bent"] = x;
            over.name = "stored";
            var copy = Keep((AnimatorOverrideController)AnimatorTestCalls.CopyThroughStoredForm(over));
            Assert.AreEqual("stored", copy.name);
            Assert.AreSame(over.runtimeAnimatorController, copy.runtimeAnimatorController);
            Assert.AreEqual("Strip Straight->none, Strip Bent->X", Describe(copy.clips));
            Assert.AreSame(x, copy["Strip Bent"]);
        }

        [Test]
        public void ADestroyedBaseLeavesTheOverrideAndItsAnimatorWithoutAController()
        {
            Animator animator = MakeStrip();
            RuntimeAnimatorController baseController = animator.runtimeAnimatorController;
            AnimatorOverrideController over = Over(baseController);
            animator.runtimeAnimatorController = over;
            animator.Update(0.25f);
            Object.DestroyImmediateDefault(baseController);
            animator.Update(0.25f);
            Assert.IsNull(over.runtimeAnimatorController);
            Assert.AreEqual(0, over.clips.Length);
            Assert.AreEqual(0, animator.layerCount);
            Assert.AreEqual(0.0f, animator.ReadFloatParameter("Bend"));
        }

        [Test]
        public void AControllerCannotOverrideItself()
        {
            Animator animator = MakeStrip();
            AnimatorOverrideController first = Over(animator.runtimeAnimatorController);
            AnimatorOverrideController second = Over(first);
            Assert.AreSame(first, second.runtimeAnimatorController);
            Assert.AreEqual(2, second.clips.Length, "an override of an override sees the base's clips");
            first.runtimeAnimatorController = second;
            Assert.IsNull(first.runtimeAnimatorController, "a loop is refused");
            second.runtimeAnimatorController = second;
            Assert.IsNull(second.runtimeAnimatorController);
        }

        [Test]
        public void EveryInstanceCallOnADestroyedControllerRaisesNullReference()
        {
            Animator animator = MakeStrip();
            AnimationClip clip = Clip("X");
            var calls = new Dictionary<string, Action<AnimatorOverrideController>> {
                { "get_runtimeAnimatorController", o => { RuntimeAnimatorController c = o.runtimeAnimatorController; } },
                { "set_runtimeAnimatorController", o => o.runtimeAnimatorController = animator.runtimeAnimatorController },
                { "Internal_GetClipByName", o => { AnimationClip c = o["Strip Bent"]; } },
                { "Internal_SetClipByName", o => o["Strip Bent"] = clip },
                { "Internal_GetClip", o => { AnimationClip c = o[clip]; } },
                { "Internal_SetClip", o => o[clip] = clip },
                { "GetOriginalClips", o => { OverrideClipPair[] c = o.clips; } },
            };
            AnimatorOverrideController over = Over(animator.runtimeAnimatorController);
            foreach (var call in calls)
                call.Value(over);
            Object.DestroyImmediateDefault(over);
            foreach (var call in calls)
                Assert.Throws<NullReferenceException>(() => call.Value(over), call.Key);
        }
    }
}
