// Taps turned into the catcher's moves: catching a free creature, the dash
// queue of caught ones, the pop and the return to the pool, the celebration
// at a stage change, and a finger's tap reaching a creature through the UI
// camera.
using System;
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace GameScripts.Tests
{
    [TestFixture]
    public class CatchingTests : CreatureScene
    {
        CatchController catching;
        CreaturesResponseController catcher;
        CreatureSpawnController spawner;
        StageCelebration celebration;
        ParticleSystem sparks, stars;

        [SetUp]
        public void MakeCatching()
        {
            catcher = StillCreature(1, Vector3.zero);
            GameObject go = Keep(new GameObject("catching"));
            go.SetActive(false);
            spawner = go.AddComponent<CreatureSpawnController>();
            spawner.spawnInterval = 1000f;
            celebration = go.AddComponent<StageCelebration>();
            // One effect named by its system, one by its game object's transform.
            sparks = Keep(new GameObject("sparks")).AddComponent<ParticleSystem>();
            stars = Keep(new GameObject("stars")).AddComponent<ParticleSystem>();
            sparks.StopWithChildren();
            stars.StopWithChildren();
            celebration.particles = new Component[] { sparks, stars.transform };
            catching = go.AddComponent<CatchController>();
            catching.catcher = catcher;
            catching.spawner = spawner;
            catching.celebration = celebration;
            go.SetActive(true);
        }

        // An ordinary creature on the field at x, standing still.
        CreaturesResponseController OnField(float x)
        {
            CreaturesResponseController creature = StillCreature(0, new Vector3(x, -50f, 0f));
            spawner.active.Add(creature.gameObject);
            return creature;
        }

        CreaturesResponseController Caught(float x)
        {
            CreaturesResponseController creature = OnField(x);
            creature.GetCaughtBy(catcher.transform.localPosition);
            Run(0.3, 0.05);
            Assert.AreEqual(3, creature.State);
            return creature;
        }

        [Test]
        public void ATapOnAFreeCreatureCatchesItAndSendsTheCatcher()
        {
            CreaturesResponseController creature = OnField(40f);
            CreaturesResponseController.RaiseTapped(creature);
            Assert.AreEqual(2, catcher.State);
            Assert.AreEqual(new Vector3(40f, -50f, 0f), catcher.moveTween.to);
            Run(0.3, 0.05);
            Assert.AreEqual(3, creature.State);
            Assert.AreEqual(new Vector3(40f, -50f, 0f), catcher.transform.localPosition);
        }

        [Test]
        public void ACaughtCreatureTappedIsDashedToPoppedAndPooled()
        {
            CreaturesResponseController creature = Caught(40f);
            var pops = new List<Vector3>();
            Action<Vector3> heard = p => pops.Add(p);
            CreaturesResponseController.PoppedAt += heard;
            try
            {
                CreaturesResponseController.RaiseTapped(creature);
                Assert.AreEqual(4, catcher.State);
                Assert.IsTrue(catcher.Busy);
                Assert.AreEqual(0, catching.queue.Count);
                Run(0.3, 0.05);
                Assert.IsFalse(creature.gameObject.activeSelf);
                Assert.AreEqual(0, spawner.active.Count);
                CollectionAssert.AreEqual(new[] { creature.gameObject }, spawner.pool);
                Run(0.5, 0.05);
                CollectionAssert.AreEqual(new[] { new Vector3(40f, -50f, 0f) }, pops);
                Assert.IsFalse(catcher.Busy);
                Assert.AreEqual(0, catcher.State);
            }
            finally
            {
                CreaturesResponseController.PoppedAt -= heard;
            }
        }

        [Test]
        public void CaughtCreaturesQueueOnceEachAndAreDashedToInTapOrder()
        {
            CreaturesResponseController first = Caught(-60f), second = Caught(20f), third = Caught(70f);
            CreaturesResponseController.RaiseTapped(first);
            CreaturesResponseController.RaiseTapped(third);
            CreaturesResponseController.RaiseTapped(second);
            CreaturesResponseController.RaiseTapped(third);
            CollectionAssert.AreEqual(new[] { third, second }, catching.queue);
            // A free creature tapped while the queue waits changes nothing.
            CreaturesResponseController free = OnField(0f);
            CreaturesResponseController.RaiseTapped(free);
            Assert.AreEqual(0, free.State);
            Assert.AreEqual(new Vector3(-60f, -50f, 0f), catcher.moveTween.to);
            Run(0.8, 0.05);
            Assert.AreEqual(new Vector3(70f, -50f, 0f), catcher.moveTween.to);
            Run(0.8, 0.05);
            Assert.AreEqual(new Vector3(20f, -50f, 0f), catcher.moveTween.to);
            Run(0.8, 0.05);
            Assert.AreEqual(0, catching.queue.Count);
            Assert.AreEqual(4, spawner.pool.Count + (free.gameObject.activeSelf ? 1 : 0));
        }

        [Test]
        public void APopWhileTheCatcherIsBusyWaitsForTheNextFrameAfterItIsFree()
        {
            CreaturesResponseController waiting = Caught(30f);
            catcher.DashTo(new Vector3(-10f, 0f, 0f));
            CreaturesResponseController.RaiseTapped(waiting);
            CollectionAssert.AreEqual(new[] { waiting }, catching.queue);
            OnField(0f).FinishDash();
            CollectionAssert.AreEqual(new[] { waiting }, catching.queue);
            catcher.CancelInvoke("FinishDash");
            catcher.busy = false;
            Assert.AreEqual(1, catching.queue.Count);
            TestEngine.Frames(1);
            Assert.AreEqual(0, catching.queue.Count);
            Assert.AreEqual(new Vector3(30f, -50f, 0f), catcher.moveTween.to);
        }

        [Test]
        public void TheCelebrationFinishesAfterItsDurationAndIsNotRestartedMeanwhile()
        {
            int finished = 0;
            Action heard = () => ++finished;
            StageCelebration.Finished += heard;
            try
            {
                celebration.Play();
                Assert.IsTrue(sparks.isPlaying && stars.isPlaying);
                sparks.StopWithChildren();
                stars.StopWithChildren();
                Run(2.0, 0.1);
                celebration.Play();
                Assert.IsFalse(sparks.isPlaying || stars.isPlaying, "not played again meanwhile");
                Run(1.4, 0.1);
                Assert.AreEqual(0, finished);
                Assert.IsTrue(celebration.IsPlaying());
                Run(0.2, 0.1);
                Assert.AreEqual(1, finished);
                Assert.IsFalse(celebration.IsPlaying());
                Run(2.0, 0.1);
                Assert.AreEqual(1, finished);
            }
            finally
            {
                StageCelebration.Finished -= heard;
            }
        }

        [Test]
        public void AStageChangeDarkensTheCatcherUntilTheCelebrationRevealsTheNewStage()
        {
            UIAlphaTween reveal = catcher.gameObject.AddComponent<UIAlphaTween>();
            reveal.enabled = false;
            catcher.revealTweenA = reveal;
            catcher.transform.localPosition = new Vector3(60f, -80f, 0f);
            CreaturesResponseController creature = OnField(40f);
            save.data.stage = 3;
            RaiseStatic(typeof(GameDirector), "StageChanged", 3);
            Assert.IsTrue(celebration.IsPlaying());
            Assert.AreEqual(Vector3.zero, catcher.transform.localPosition);
            Assert.AreEqual(new Color(0f, 0f, 0f, 1f), catcher.sprite.color);
            Assert.AreEqual("atlas1", catcher.sprite.atlas.name);
            Assert.AreEqual("atlas3", creature.sprite.atlas.name);
            // Nothing on the field is caught while the celebration plays.
            Assert.IsFalse(CatchController.CanAct());
            CreaturesResponseController.RaiseTapped(creature);
            Assert.AreEqual(0, creature.State);
            Run(3.6, 0.1);
            Assert.IsFalse(celebration.IsPlaying());
            Assert.AreEqual("atlas3", catcher.sprite.atlas.name);
            Assert.IsTrue(reveal.enabled);
            Assert.IsTrue(CatchController.CanAct());
        }

        [TestCase(true)]
        [TestCase(false)]
        public void TheBonusSetsTheCatchersSpeed(bool fast)
        {
            catching.SetCatcherFast(fast);
            Assert.AreEqual(fast, catcher.fastMode);
        }

        [Test]
        public void ASecondCatchControllerRemovesItselfAndTapsAreHandledOnce()
        {
            using (var log = new LogRecord())
            {
                Keep(new GameObject("second")).AddComponent<CatchController>();
                Assert.AreEqual(1, log.Count(LogType.Warning));
            }
            Assert.AreSame(catching, CatchController.Instance);
            CreaturesResponseController waiting = Caught(30f);
            catcher.DashTo(Vector3.zero);
            CreaturesResponseController.RaiseTapped(waiting);
            CollectionAssert.AreEqual(new[] { waiting }, catching.queue);
        }

        // The UI camera probes the creature's 2D box; the kit's click reaches
        // the relay there, and the catch follows. Screen pixels are world units.
        [Test]
        public void AFingerTapOnACreatureCatchesIt()
        {
            int oldWidth, oldHeight, w, h;
            TestEngine.SetScreenSize(320, 480, out oldWidth, out oldHeight);
            TestEngine.ResetTouches();
            try
            {
                GameObject eye = Keep(new GameObject("UI Camera"));
                eye.transform.position = new Vector3(160f, 240f, -100f);
                Camera view = eye.AddComponent<Camera>();
                view.orthographic = true;
                view.orthographicSize = 240f;
                eye.AddComponent<UICamera>().hitMode = UIHitMode.Widgets2D;
                CreaturesResponseController creature = OnField(0f);
                creature.transform.localPosition = new Vector3(100f, 100f, 0f);
                BoxCollider2D box = creature.gameObject.AddComponent<BoxCollider2D>();
                box.size = new Vector2(40f, 40f);
                box.isTrigger = true;
                creature.gameObject.AddComponent<CreatureTapRelay>().creature = creature;
                TestEngine.InputFrame();
                TestEngine.FeedTouch(0, (int)TouchStage.Began, 105f, 480f - 95f, 100.0, 1);
                TestEngine.InputFrame();
                TestEngine.FeedTouch(0, (int)TouchStage.Ended, 105f, 480f - 95f, 100.05, 1);
                TestEngine.InputFrame();
                Assert.AreEqual(2, catcher.State);
                Assert.AreEqual(new Vector3(100f, 100f, 0f), catcher.moveTween.to);
            }
            finally
            {
                TestEngine.SetScreenSize(oldWidth, oldHeight, out w, out h);
                TestEngine.ResetTouches();
                TestEngine.ForgetFingers();
                TestEngine.InputFrame();
                UICamera.hoverTarget = null;
                UICamera.touchPointers.Clear();
                for (int i = 0; i < 3; ++i)
                    UICamera.mousePointers[i] = new UICamera.MouseOrTouch();
            }
        }
    }
}
