// The spawner's pool and field lists, its repeating timer, bursts, clearing
// the field, and the pop effects played where collections finish.
using System;
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace GameScripts.Tests
{
    [TestFixture]
    public class SpawnerTests : CreatureScene
    {
        CreatureSpawnController Spawner(int pooled, float interval = 100f)
        {
            GameObject go = Keep(new GameObject("spawner"));
            go.SetActive(false);
            CreatureSpawnController spawner = go.AddComponent<CreatureSpawnController>();
            spawner.wanderMin = BoxMin;
            spawner.wanderMax = BoxMax;
            spawner.spawnInterval = interval;
            for (int i = 0; i < pooled; ++i)
            {
                CreaturesResponseController creature = Creature(0, true, new Vector3(500f, 500f, 0f), false);
                creature.name = "creature" + i;
                spawner.pool.Add(creature.gameObject);
            }
            go.SetActive(true);
            return spawner;
        }

        static string Names(List<GameObject> objects)
        {
            return string.Join(" ", objects.ConvertAll(o => o.name).ToArray());
        }

        [Test]
        public void ASpawnBringsTheOldestPooledCreatureToARandomPointWhereItIdles()
        {
            CreatureSpawnController spawner = Spawner(3);
            // A woken creature may choose to walk at once: every spawn must still stand where it was put.
            for (int round = 0; round < 8; ++round)
            {
                var log = new LogRecord();
                using (log)
                    spawner.SpawnOne();
                GameObject go = spawner.active[spawner.active.Count - 1];
                Vector3 put = go.transform.localPosition;
                // The console tells where it came and what it shows.
                string told = string.Format(System.Globalization.CultureInfo.InvariantCulture,
                                            "CreatureSpawnController: {0} at ({1:F2}, {2:F2}) shows {3}", go.name, put.x,
                                            put.y, go.GetComponent<CreaturesResponseController>().sprite.spriteName);
                Assert.IsTrue(log.Any(told), told + " in " + string.Join("\n", log.Lines.ToArray()));
                Assert.IsTrue(go.activeSelf);
                Assert.That(put.x >= BoxMin.x && put.x <= BoxMax.x && put.y >= BoxMin.y && put.y <= BoxMax.y, put.ToString());
                TestEngine.Frames(5);
                Assert.AreEqual(put, go.transform.localPosition);
                Assert.AreEqual(0, go.GetComponent<CreaturesResponseController>().State);
                spawner.ReturnToPool(go);
            }
            Assert.AreEqual(0, spawner.active.Count);
        }

        [Test]
        public void SpawnsTakeThePoolInOrder()
        {
            CreatureSpawnController spawner = Spawner(3);
            spawner.SpawnOne();
            spawner.SpawnOne();
            Assert.AreEqual("creature0 creature1", Names(spawner.active));
            Assert.AreEqual("creature2", Names(spawner.pool));
        }

        [Test]
        public void APooledObjectWithoutACreatureIsReportedAndStaysFirst()
        {
            CreatureSpawnController spawner = Spawner(1);
            GameObject bare = Keep(new GameObject("bare"));
            spawner.pool.Insert(0, bare);
            using (var log = new LogRecord())
            {
                spawner.SpawnOne();
                spawner.SpawnOne();
                Assert.AreEqual(2, log.Count(LogType.Warning));
            }
            Assert.AreEqual("bare creature0", Names(spawner.pool));
            Assert.AreEqual(0, spawner.active.Count);
        }

        // Active creatures before, the ones left on the field after.
        [TestCase(3, "creature0")]
        [TestCase(1, "creature0")]
        [TestCase(0, "")]
        public void ClearingTheFieldKeepsTheFirstSpawnedCreature(int spawned, string left)
        {
            CreatureSpawnController spawner = Spawner(3);
            for (int i = 0; i < spawned; ++i)
                spawner.SpawnOne();
            GameObject button = Keep(new GameObject("clear"));
            FieldActionButton clear = button.AddComponent<FieldActionButton>();
            clear.spawner = spawner;
            clear.action = FieldAction.ClearField;
            button.SendMessageNameOnly("OnTapped");
            Assert.AreEqual(left, Names(spawner.active));
            Assert.AreEqual(3 - (left.Length > 0 ? 1 : 0), spawner.pool.Count);
            foreach (GameObject go in spawner.pool)
            {
                Assert.IsFalse(go.activeSelf, go.name);
                Assert.IsFalse(go.GetComponent<CreaturesResponseController>().AnyInvokePending(), go.name);
            }
        }

        [Test]
        public void ReturningTheLastCreatureEmptiesTheFieldOnce()
        {
            CreatureSpawnController spawner = Spawner(2);
            spawner.SpawnOne();
            spawner.SpawnOne();
            int emptied = 0;
            Action heard = () => ++emptied;
            CreatureSpawnController.FieldEmptied += heard;
            try
            {
                GameObject first = spawner.active[0], second = spawner.active[1];
                spawner.ReturnToPool(first);
                Assert.AreEqual(0, emptied);
                spawner.ReturnToPool(second);
                Assert.AreEqual(1, emptied);
                using (var log = new LogRecord())
                {
                    spawner.ReturnToPool(second);
                    Assert.AreEqual(1, log.Count(LogType.Warning));
                }
                Assert.AreEqual(1, emptied);
                Assert.AreEqual("creature0 creature1", Names(spawner.pool));
            }
            finally
            {
                CreatureSpawnController.FieldEmptied -= heard;
            }
        }

        [Test]
        public void AnAlreadyPooledCreatureStillLeavesTheField()
        {
            CreatureSpawnController spawner = Spawner(1);
            spawner.SpawnOne();
            GameObject go = spawner.active[0];
            spawner.pool.Add(go);
            spawner.ReturnToPool(go);
            Assert.AreEqual(0, spawner.active.Count);
            Assert.AreEqual(1, spawner.pool.Count);
        }

        [Test]
        public void TheTimerSpawnsEveryIntervalAndANewIntervalStartsFromNow()
        {
            CreatureSpawnController spawner = Spawner(5, 2f);
            // The timer starts with the first frame.
            Run(1.8, 0.1);
            Assert.AreEqual(0, spawner.active.Count);
            Run(0.4, 0.1);
            Assert.AreEqual(1, spawner.active.Count);
            spawner.SetSpawnInterval(1f);
            Run(0.9, 0.1);
            Assert.AreEqual(1, spawner.active.Count);
            Run(0.2, 0.1);
            Assert.AreEqual(2, spawner.active.Count);
            Run(1.0, 0.1);
            Assert.AreEqual(3, spawner.active.Count);
        }

        // The engine's timer cannot repeat at these: the running timer stays.
        [TestCase(0f)]
        [TestCase(-1f)]
        [TestCase(float.NaN)]
        [TestCase(float.PositiveInfinity)]
        public void AnIntervalTheTimerCannotRepeatAtIsRefused(float seconds)
        {
            CreatureSpawnController spawner = Spawner(5, 1f);
            using (var log = new LogRecord())
            {
                spawner.SetSpawnInterval(seconds);
                Assert.AreEqual(1, log.Count(LogType.Warning));
            }
            Assert.AreEqual(1f, spawner.spawnInterval);
            Run(2.3, 0.1);
            Assert.AreEqual(2, spawner.active.Count);
        }

        [Test]
        public void ABurstSpawnsOneAFrameWhileThePoolLasts()
        {
            CreatureSpawnController spawner = Spawner(2);
            spawner.RunCoroutine(spawner.SpawnBurst(3));
            Assert.AreEqual(1, spawner.active.Count);
            TestEngine.Frames(1);
            Assert.AreEqual(2, spawner.active.Count);
            TestEngine.Frames(2);
            Assert.AreEqual(2, spawner.active.Count);
            Assert.AreEqual(0, spawner.pool.Count);
        }

        [Test]
        public void ASecondSpawnerRemovesItself()
        {
            CreatureSpawnController first = Spawner(0);
            using (var log = new LogRecord())
            {
                GameObject second = Keep(new GameObject("second"));
                second.AddComponent<CreatureSpawnController>();
                Assert.IsTrue(second == null);
                Assert.AreEqual(1, log.Count(LogType.Warning));
            }
            Assert.AreSame(first, CreatureSpawnController.Instance);
        }

        // --- pop effects

        PopEffectPool Effects(int count, float seconds = 0.5f)
        {
            GameObject go = Keep(new GameObject("effects"));
            go.SetActive(false);
            PopEffectPool pool = go.AddComponent<PopEffectPool>();
            pool.container = go.transform;
            pool.startOffset = new Vector3(0f, 10f, 0f);
            pool.endOffset = new Vector3(0f, 60f, 0f);
            for (int i = 0; i < count; ++i)
            {
                GameObject e = Keep(new GameObject("effect" + i));
                e.transform.parent = go.transform;
                PopEffect effect = e.AddComponent<PopEffect>();
                effect.pool = pool;
                effect.moveTween = e.AddComponent<UIPositionTween>();
                effect.tweenB = e.AddComponent<UIAlphaTween>();
                effect.tweenC = e.AddComponent<UIScaleTween>();
                foreach (UITweenBase tween in new UITweenBase[] { effect.moveTween, effect.tweenB, effect.tweenC })
                {
                    tween.enabled = false;
                    tween.durationSeconds = seconds;
                }
                // The two other tweens end with the move, and say so too.
                effect.tweenB.AddFinishedCallback(effect.OnFinished);
                effect.tweenC.AddFinishedCallback(effect.OnFinished);
                effect.visual = Keep(new GameObject("visual" + i)).AddComponent<UIWidget>();
                effect.visual.transform.parent = e.transform;
                effect.visual.enabled = false;
            }
            go.SetActive(true);
            pool.CollectEffects();
            return pool;
        }

        [Test]
        public void APopPlaysTheFrontEffectAndItComesBackOnceWhenDone()
        {
            PopEffectPool pool = Effects(2);
            CreaturesResponseController catcher = StillCreature(1, new Vector3(30f, -40f, 0f));
            catcher.FinishDash();
            PopEffect played = pool.CollectComponentsBelowTyped<PopEffect>()[0];
            Assert.AreEqual("effect1", string.Join(" ", pool.available.ConvertAll(e => e.name).ToArray()));
            Assert.IsTrue(played.visual.enabled);
            Assert.AreEqual(new Vector3(30f, -30f, 0f), played.moveTween.from);
            Assert.AreEqual(new Vector3(30f, 20f, 0f), played.moveTween.to);
            Run(0.3, 0.05);
            Assert.AreEqual(1, pool.available.Count);
            Run(0.3, 0.05);
            Assert.AreEqual(new Vector3(30f, 20f, 0f), played.transform.localPosition);
            Assert.IsFalse(played.visual.enabled);
            Assert.AreEqual("effect1 effect0", string.Join(" ", pool.available.ConvertAll(e => e.name).ToArray()));
        }

        [Test]
        public void WithNoFreeEffectAPopShowsNothing()
        {
            PopEffectPool pool = Effects(1);
            pool.PlayAt(Vector3.zero);
            PopEffect playing = pool.CollectComponentsBelowTyped<PopEffect>()[0];
            playing.moveTween.from = new Vector3(1f, 2f, 3f);
            pool.PlayAt(new Vector3(50f, 50f, 0f));
            Assert.AreEqual(new Vector3(1f, 2f, 3f), playing.moveTween.from);
            Assert.AreEqual(0, pool.available.Count);
        }

        [Test]
        public void ASecondEffectPoolRemovesItselfAndTheFirstStillPlays()
        {
            PopEffectPool first = Effects(1);
            using (var log = new LogRecord())
            {
                GameObject second = Keep(new GameObject("second"));
                second.AddComponent<PopEffectPool>();
                Assert.AreEqual(1, log.Count(LogType.Warning));
            }
            Assert.AreSame(first, PopEffectPool.Instance);
            first.OnPopped(Vector3.zero);
            Assert.AreEqual(0, first.available.Count);
        }
    }
}
