// A creature on the field: depth by height, the states' names and flipbook
// settings, facing by the art's direction, stage looks, idling without
// roaming, fast moves, being caught and released, taps and presses.
using System;
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace GameScripts.Tests
{
    [TestFixture]
    public class CreatureTests : CreatureScene
    {
        // The box reaches 200 below the centre line and 50 above it.
        [TestCase(0, 0f, 0)]
        [TestCase(0, 50f, -100)]
        [TestCase(0, -200f, 100)]
        [TestCase(0, -100f, 50)]
        [TestCase(0, 12.5f, -25)]
        [TestCase(0, -0.5f, 0)]
        [TestCase(1, 0f, 1)]
        [TestCase(1, -200f, 101)]
        [TestCase(1, 50f, -99)]
        public void DepthFollowsTheHeightOnTheField(int role, float y, int depth)
        {
            CreaturesResponseController creature = StillCreature(role, new Vector3(10f, y, 0f));
            TestEngine.Frames(1);
            Assert.AreEqual(depth, creature.sprite.depth);
        }

        // A box with no extent below (or above) the centre line sorts that side at 0.
        [TestCase(0f, 50f, -5f, 0)]
        [TestCase(-200f, 0f, 5f, 0)]
        public void ABoxWithoutExtentOnOneSideSortsItAtZero(float minY, float maxY, float y, int depth)
        {
            CreaturesResponseController creature = StillCreature(0, new Vector3(0f, y, 0f));
            creature.wanderMin.y = minY;
            creature.wanderMax.y = maxY;
            TestEngine.Frames(1);
            Assert.AreEqual(depth, creature.sprite.depth);
        }

        [TestCase(0, "idle", true, 1)]
        [TestCase(1, "walk", true, 3)]
        [TestCase(2, "run", false, 2)]
        [TestCase(3, "held", false, 5)]
        [TestCase(4, "pop", false, 1)]
        public void AStateNamesItsFramesAndSetsTheFlipbook(int state, string suffix, bool loop, int rate)
        {
            CreaturesResponseController creature = StillCreature(0, Vector3.zero);
            foreach (bool fast in new[] { false, true })
            {
                creature.fastMode = fast;
                creature.SetState(state);
                string name = "cat_1_" + suffix + "_";
                Assert.AreEqual(name + "1", creature.sprite.spriteName);
                Assert.AreEqual(loop, creature.animation.repeat);
                Assert.AreEqual(fast ? rate * 5 : rate, creature.animation.frameRate);
                Assert.AreEqual(name, creature.animation.framePrefix);
                Assert.IsTrue(creature.animation.IsRunning);
                Assert.AreEqual(0, creature.animation.currentFrame);
                Assert.AreEqual(state, creature.State);
                Assert.AreEqual(state == 4, creature.Busy);
            }
        }

        // A restart: the creatures wake before the save is loaded. Once it is,
        // they show the saved stage's look, the same as creatures that woke
        // with the stage already in (as after a stage-up).
        [TestCase(1)]
        [TestCase(0)]
        public void TheSavedStagesLookIsAppliedOnceTheSaveIsLoaded(int role)
        {
            save.data = new PlayerSaveData { stage = 2 };
            CreaturesResponseController live = Creature(role, false, Vector3.zero);
            string liveName = live.sprite.spriteName;
            UISpriteAtlas liveAtlas = live.sprite.atlas;
            SaveDataController.SaveRecord(save.fileName, new PlayerSaveData { stage = 2 });
            save.data = null;
            CreaturesResponseController restarted = Creature(role, false, Vector3.zero);
            Assert.AreNotSame(liveAtlas, restarted.sprite.atlas, "before the load the stage reads 1");
            save.Load();
            Assert.AreEqual(2, save.data.stage);
            Assert.AreEqual(new object[] { live.lookIndex, liveName, liveAtlas },
                            new object[] { restarted.lookIndex, restarted.sprite.spriteName, restarted.sprite.atlas });
            Assert.AreSame(role == 1 ? atlases[2] : alternates[1], restarted.sprite.atlas);
        }

        [Test]
        public void TheEndOfFastModeRestoresTheBaseRateOnly()
        {
            CreaturesResponseController creature = StillCreature(0, Vector3.zero);
            creature.fastMode = true;
            creature.SetState(1);
            Assert.AreEqual(15, creature.animation.frameRate);
            RaiseStatic(typeof(BonusModeController), "BonusEnded");
            Assert.AreEqual(3, creature.animation.frameRate);
            Assert.AreEqual("cat_1_walk_", creature.animation.framePrefix);
            Assert.AreEqual(1, creature.State);
            Assert.AreEqual("cat_1_walk_1", creature.sprite.spriteName);
        }

        // From x = 0 with an x scale of 2; a target straight above counts as left.
        [TestCase(0, -50f, 2f)]
        [TestCase(1, -50f, -2f)]
        [TestCase(0, 50f, -2f)]
        [TestCase(1, 50f, 2f)]
        [TestCase(0, 0f, 2f)]
        [TestCase(1, 0f, -2f)]
        public void AMoveFacesItsTargetAsTheArtIsDrawn(int artFacesRight, float targetX, float scaleX)
        {
            CreaturesResponseController creature = StillCreature(1, Vector3.zero);
            creature.artFacesRight = artFacesRight;
            creature.ApproachPoint(new Vector3(targetX, 10f, 0f));
            Assert.AreEqual(new Vector3(scaleX, 3f, 1f), creature.transform.localScale);
        }

        [TestCase(1, "atlas1")]
        [TestCase(2, "alternate1")]
        [TestCase(3, "atlas3")]
        [TestCase(9, "atlas3")]
        public void AnOrdinaryCreatureTakesTheLookOfTheSavedStage(int stage, string atlas)
        {
            save.data.stage = stage;
            CreaturesResponseController creature = Creature(0, false, Vector3.zero);
            Assert.AreEqual(atlas, creature.sprite.atlas.name);
        }

        [TestCase(true, 5)]
        [TestCase(false, 7)]
        [TestCase(true, -1)]
        public void ALookOutsideItsAtlasesKeepsTheAtlasWithAWarning(bool alternate, int index)
        {
            CreaturesResponseController creature = Creature(0, false, Vector3.zero);
            creature.stageLooks[1] = Look(alternate, index);
            using (var log = new LogRecord())
            {
                creature.ApplyStageLook();
                Assert.AreEqual(1, log.Count(LogType.Warning));
            }
            Assert.AreEqual("atlas1", creature.sprite.atlas.name);
        }

        [Test]
        public void WithoutRoamingAnOrdinaryCreatureIdlesForEver()
        {
            CreaturesResponseController creature = Creature(0, false, new Vector3(5f, 5f, 0f));
            TestEngine.Frames(300, 0.1);
            Assert.AreEqual(0, creature.State);
            Assert.AreEqual(new Vector3(5f, 5f, 0f), creature.transform.localPosition);
            Assert.IsFalse(creature.IsInvoking("ChooseNextAction"));
        }

        [TestCase(0)]
        [TestCase(1)]
        public void ARoamingCreatureWandersInsideTheBox(int role)
        {
            CreaturesResponseController creature = Creature(role, true, Vector3.zero);
            var seen = new HashSet<Vector3>();
            for (int i = 0; i < 300; ++i)
            {
                TestEngine.Frames(1, 0.1);
                Vector3 p = creature.transform.localPosition;
                seen.Add(p);
                Assert.That(p.x >= BoxMin.x && p.x <= BoxMax.x && p.y >= BoxMin.y && p.y <= BoxMax.y, p.ToString());
            }
            Assert.Greater(seen.Count, 10);
        }

        // A dash lasts 0.05 s and pops after 0.75 s; in fast mode both take 0.01 s.
        [TestCase(false, 0.05f, 0.75)]
        [TestCase(true, 0.01f, 0.01)]
        public void ADashEndsInAPopWhereItArrives(bool fast, float moveSeconds, double popAfter)
        {
            CreaturesResponseController catcher = StillCreature(1, Vector3.zero);
            catcher.fastMode = fast;
            var pops = new List<Vector3>();
            Action<Vector3> heard = p => pops.Add(p);
            CreaturesResponseController.PoppedAt += heard;
            try
            {
                Vector3 target = new Vector3(40f, -20f, 0f);
                catcher.DashTo(target);
                Assert.AreEqual(moveSeconds, catcher.moveTween.durationSeconds);
                Assert.IsTrue(catcher.Busy);
                Run(popAfter * 0.8);
                Assert.AreEqual(0, pops.Count);
                Run(popAfter * 0.4);
                Assert.IsFalse(catcher.Busy);
                CollectionAssert.AreEqual(new[] { target }, pops);
            }
            finally
            {
                CreaturesResponseController.PoppedAt -= heard;
            }
        }

        [Test]
        public void FastMovesLastAHundredthOfASecond()
        {
            CreaturesResponseController creature = StillCreature(0, Vector3.zero);
            creature.fastMode = true;
            creature.ApproachPoint(new Vector3(30f, 30f, 0f));
            TestEngine.Frames(1, 0.02);
            Assert.AreEqual(new Vector3(30f, 30f, 0f), creature.transform.localPosition);
        }

        [TestCase(false, 0.25)]
        [TestCase(true, 0.01)]
        public void ACaughtCreatureIsReleasedAfterItsTimeout(bool fast, double caughtAfter)
        {
            CreaturesResponseController creature = StillCreature(0, Vector3.zero);
            creature.fastMode = fast;
            creature.caughtTimeout = 5f;
            int released = 0;
            Action heard = () => ++released;
            CreaturesResponseController.Released += heard;
            try
            {
                creature.GetCaughtBy(new Vector3(50f, 0f, 0f));
                Run(caughtAfter * 0.5, caughtAfter * 0.5);
                Assert.AreEqual(0, creature.State);
                Run(caughtAfter, caughtAfter);
                Assert.AreEqual(3, creature.State);
                Run(4.8, 0.1);
                Assert.AreEqual(0, released);
                Run(0.3, 0.1);
                Assert.AreEqual(1, released);
                Assert.AreEqual(0, creature.State);
            }
            finally
            {
                CreaturesResponseController.Released -= heard;
            }
        }

        // Put away (cleared from the field or despawned) while it is being
        // caught or waits caught: nothing of it runs on in the pool.
        [TestCase(0.1)]
        [TestCase(1.0)]
        public void ACreaturePutAwayWhileBeingCaughtStaysPutAway(double putAwayAfter)
        {
            CreaturesResponseController creature = StillCreature(0, Vector3.zero);
            creature.caughtTimeout = 5f;
            int released = 0;
            Action heard = () => ++released;
            CreaturesResponseController.Released += heard;
            try
            {
                creature.GetCaughtBy(new Vector3(50f, 0f, 0f));
                Run(putAwayAfter, 0.05);
                creature.gameObject.SetActiveRecursively(false);
                Run(8.0, 0.1);
                Assert.AreEqual(0, released);
                Assert.IsFalse(creature.AnyInvokePending());
            }
            finally
            {
                CreaturesResponseController.Released -= heard;
            }
        }

        [TestCase(0, 1)]
        [TestCase(1, 0)]
        public void ATapOnTheRelayRaisesTappedForOrdinaryCreaturesOnly(int role, int raised)
        {
            CreaturesResponseController creature = StillCreature(role, Vector3.zero);
            CreatureTapRelay relay = creature.sprite.gameObject.AddComponent<CreatureTapRelay>();
            relay.creature = creature;
            var heard = new List<CreaturesResponseController>();
            Action<CreaturesResponseController> tapped = c => heard.Add(c);
            CreaturesResponseController.Tapped += tapped;
            try
            {
                relay.SendMessageNameOnly("OnTapped");
                Assert.AreEqual(raised, heard.Count);
                if (raised == 1)
                    Assert.AreSame(creature, heard[0]);
            }
            finally
            {
                CreaturesResponseController.Tapped -= tapped;
            }
        }

        [Test]
        public void APressHoldsTheFlipbookUntilHalfASecondAfterRelease()
        {
            CreaturesResponseController creature = StillCreature(0, Vector3.zero);
            creature.SendMessageWithValue("OnUiPress", true);
            Assert.IsFalse(creature.animation.enabled);
            creature.SendMessageWithValue("OnUiPress", false);
            TestEngine.Frames(1, 0.4);
            Assert.IsFalse(creature.animation.enabled);
            TestEngine.Frames(1, 0.2);
            Assert.IsTrue(creature.animation.enabled);
        }

        [Test]
        public void DespawningPutsItAwayOnItsStillPicture()
        {
            CreaturesResponseController creature = Creature(0, true, Vector3.zero);
            creature.Despawn();
            Assert.IsFalse(creature.gameObject.activeSelf);
            Assert.IsFalse(creature.sprite.gameObject.activeSelf);
            Assert.AreEqual("cat_1_still", creature.sprite.spriteName);
            Assert.IsFalse(creature.IsInvoking("ChooseNextAction"));
        }
    }
}
