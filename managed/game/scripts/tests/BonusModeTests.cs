// The bonus counter saved at every change, the timed bonus mode switching the
// spawner between the director's intervals, a start during a running mode,
// and a second controller.
using System;
using System.Reflection;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace GameScripts.Tests
{
    // A play field with what the bonus mode reaches: the saved record, the
    // spawner, the catcher, the director and the bonus controller.
    sealed class BonusScene : IDisposable
    {
        public readonly GameObject root;
        public readonly SaveDataController save;
        public readonly CreatureSpawnController spawner;
        public readonly GameDirector director;
        public readonly BonusModeController bonus;

        public BonusScene(int bonusPoints)
        {
            PlayerPrefs.DeleteAll();
            ScriptTestSetUp.DeleteKeptSaves();
            ScriptTestSetUp.Config();
            root = new GameObject("play field");
            save = root.AddComponent<SaveDataController>();
            spawner = root.AddComponent<CreatureSpawnController>();
            root.AddComponent<CatchController>();
            director = root.AddComponent<GameDirector>();
            bonus = root.AddComponent<BonusModeController>();
            if (save.data == null)
                save.Load();
            // Past every start-up, so the director's own settings do not
            // replace the ones a test chooses.
            TestEngine.Frames(1);
            save.data.bonusPoints = bonusPoints;
            save.Save();
        }

        // The bonus points as stored, read back from the save.
        public int StoredBonusPoints { get { return SaveHelper.LoadXml<PlayerSaveData>(save.fileName).bonusPoints; } }

        public void Dispose() { QortaEngine.Object.DestroyImmediateDefault(root); }
    }

    // Raises a class's static event from outside, as its owner would.
    static class StaticEvents
    {
        static FieldInfo Field(Type type, string name)
        {
            return type.GetField(name, BindingFlags.Static | BindingFlags.NonPublic);
        }

        public static void Raise(Type type, string name, params object[] arguments)
        {
            Delegate handlers = (Delegate)Field(type, name).GetValue(null);
            if (handlers != null)
                handlers.DynamicInvoke(arguments);
        }

        // How many handlers of the event belong to the object.
        public static int HandlersOf(Type type, string name, object target)
        {
            Delegate handlers = (Delegate)Field(type, name).GetValue(null);
            if (handlers == null)
                return 0;
            return Array.FindAll(handlers.GetInvocationList(), h => ReferenceEquals(h.Target, target)).Length;
        }
    }

    // The kit's value bar, starting empty, counting the changes it reports.
    public class BarProbe : ValueBar
    {
        public int writes;

        void Awake()
        {
            rawValue = 0f;
            EventHandlerRef.AddCallback(onChange, () => ++writes);
        }
    }

    // Counts an event's raises while it lives.
    sealed class Heard : IDisposable
    {
        readonly Action<Action> remove;
        readonly Action handler;
        public int count;

        public Heard(Action<Action> add, Action<Action> remove)
        {
            this.remove = remove;
            handler = () => ++count;
            add(handler);
        }

        public void Dispose() { remove(handler); }
    }

    [TestFixture]
    public class BonusModeTests
    {
        BonusScene scene;

        [TearDown]
        public void Drop()
        {
            if (scene != null)
                scene.Dispose();
            scene = null;
        }

        static Heard CounterChanged()
        {
            return new Heard(h => BonusModeController.CounterChanged += h, h => BonusModeController.CounterChanged -= h);
        }

        // Saved points, the change (-1: reset, 0: add one), what is stored after and
        // how often CounterChanged is raised. A damaged record's negative count
        // counts as none, and a count at the top of the range stays there.
        [TestCase(1, 2, 3, 1)]
        [TestCase(4, 0, 5, 1)]
        [TestCase(5, -1, 0, 0)]
        [TestCase(0, -1, 0, 0)]
        [TestCase(-40, 2, 2, 1)]
        [TestCase(int.MaxValue, 2, int.MaxValue, 1)]
        [TestCase(int.MaxValue - 1, 0, int.MaxValue, 1)]
        public void TheCounterIsSavedAtEveryChange(int saved, int change, int stored, int raised)
        {
            scene = new BonusScene(saved);
            using (Heard heard = CounterChanged())
            {
                if (change < 0)
                    BonusModeController.ResetCounter();
                else if (change == 0)
                    BonusModeController.AddOne();
                else
                    BonusModeController.AddToCounter(change);
                Assert.AreEqual(raised, heard.count);
            }
            Assert.AreEqual(stored, scene.StoredBonusPoints);
        }

        [Test]
        public void TheModeRunsAtTheBonusIntervalForTheBonusDuration()
        {
            scene = new BonusScene(2);
            scene.director.bonusSpawnInterval = 0.25f;
            scene.director.normalSpawnInterval = 12f;
            scene.director.bonusDuration = 5;
            using (Heard counter = CounterChanged())
            using (Heard started = new Heard(h => BonusModeController.BonusStarted += h, h => BonusModeController.BonusStarted -= h))
            using (Heard ended = new Heard(h => BonusModeController.BonusEnded += h, h => BonusModeController.BonusEnded -= h))
            {
                scene.bonus.StartBonus();
                Assert.AreEqual(new object[] { true, 0.25f, 0, 1, 0 },
                                new object[] { scene.bonus.isActive, scene.spawner.spawnInterval, scene.StoredBonusPoints, started.count, counter.count });
                TestEngine.Frames(49, 0.1);
                Assert.IsTrue(scene.bonus.isActive);
                TestEngine.Frames(2, 0.1);
                Assert.AreEqual(new object[] { false, 12f, 1 },
                                new object[] { scene.bonus.isActive, scene.spawner.spawnInterval, ended.count });
            }
        }

        // A second start 3 s into a 5 s mode runs it 5 s from then, ending once.
        [Test]
        public void AStartDuringTheModeBeginsItAnew()
        {
            scene = new BonusScene(0);
            scene.director.bonusDuration = 5;
            using (Heard ended = new Heard(h => BonusModeController.BonusEnded += h, h => BonusModeController.BonusEnded -= h))
            {
                scene.bonus.StartBonus();
                TestEngine.Frames(30, 0.1);
                scene.bonus.StartBonus();
                TestEngine.Frames(30, 0.1);
                Assert.AreEqual(0, ended.count, "the first start's end is cancelled");
                Assert.IsTrue(scene.bonus.isActive);
                TestEngine.Frames(21, 0.1);
                Assert.AreEqual(1, ended.count);
                Assert.IsFalse(scene.bonus.isActive);
                TestEngine.Frames(60, 0.1);
                Assert.AreEqual(1, ended.count);
            }
        }

        [Test]
        public void ASecondControllerRemovesOnlyItself()
        {
            scene = new BonusScene(0);
            GameObject other = new GameObject("other");
            BonusModeController second = other.AddComponent<BonusModeController>();
            Assert.IsTrue(second == null);
            Assert.IsTrue(other != null, "its game object stays");
            Assert.IsTrue(other.GetComponent<BonusModeController>() == null);
            Assert.AreSame(scene.bonus, BonusModeController.Instance);
            QortaEngine.Object.DestroyImmediateDefault(other);
        }
    }
}
