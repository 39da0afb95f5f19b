// Scene object persistence: sequential ids, spawning by name, despawning,
// saving and restoring scene and spawned objects with their parents, and the
// stress routine's bounds.
using System;
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;
using Object = QortaEngine.Object;

namespace GameScripts.Tests
{
    [TestFixture]
    public class PersistenceTests
    {
        readonly List<GameObject> m_Made = new List<GameObject>();
        string m_Run;

        [SetUp]
        public void Fresh()
        {
            m_Run = Guid.NewGuid().ToString("N").Substring(0, 8);
        }

        // Also a test's way to end its first run.
        public void DestroyAll()
        {
            foreach (GameObject go in PrefabRegistry.Spawned.ToArray())
                if (go != null)
                    Object.DestroyImmediateDefault(go);
            PrefabRegistry.Spawned.Clear();
            for (int i = m_Made.Count - 1; i >= 0; --i)
                if (m_Made[i] != null)
                    Object.DestroyImmediateDefault(m_Made[i]);
            m_Made.Clear();
            // Despawned objects go at the frame's end.
            TestEngine.Frames(1);
        }

        [TearDown]
        public void ForgetTheRun()
        {
            DestroyAll();
            // The test's save files go too (their names carry its run's id).
            foreach (string file in System.IO.Directory.GetFiles(Application.persistentDataPath, "*" + m_Run + ".qsv"))
                System.IO.File.Delete(file);
        }

        GameObject Tracked(string name, string prefabName = "")
        {
            GameObject go = new GameObject(name);
            m_Made.Add(go);
            go.AddComponent<PersistentId>().prefabName = prefabName;
            return go;
        }

        // A registry over the scene objects and prefabs; the prefabs are live
        // objects here, so they take ids too.
        PrefabRegistry Registry(GameObject[] scene, params GameObject[] prefabs)
        {
            GameObject host = new GameObject("Registry");
            m_Made.Add(host);
            PrefabRegistry registry = host.AddComponent<PrefabRegistry>();
            registry.sceneObjects = scene;
            registry.prefabs = prefabs;
            return registry;
        }

        SceneSaver Saver()
        {
            GameObject host = new GameObject("Saver");
            m_Made.Add(host);
            SceneSaver saver = host.AddComponent<SceneSaver>();
            saver.sceneFile = "scene" + m_Run + ".qsv?tag=";
            saver.spawnedFile = "spawned" + m_Run + ".qsv?tag=";
            return saver;
        }

        [TestCase(2, 2)]
        [TestCase(0, 3)]
        public void TheNextIdFollowsTheLastListed(int destroyed, int next)
        {
            Assert.AreEqual(0, PersistentId.All.Count, "nothing else is alive");
            Assert.AreEqual(0, PersistentId.NextId());
            GameObject[] made = { Tracked("a"), Tracked("b"), Tracked("c") };
            Assert.AreEqual(0, made[0].GetComponent<PersistentId>().id);
            Object.DestroyImmediateDefault(made[destroyed]);
            Assert.AreEqual(next, Tracked("d").GetComponent<PersistentId>().id);
        }

        [Test]
        public void SpawningUsesTheLastPrefabOfTheNameAndRefusesOthers()
        {
            GameObject first = Tracked("Crate", "Crate");
            GameObject second = Tracked("Crate", "Crate");
            second.transform.localScale = new Vector3(2f, 2f, 2f);
            GameObject bare = new GameObject("Bare");
            m_Made.Add(bare);
            Registry(new GameObject[0], first, second, bare);
            GameObject copy = PrefabRegistry.Spawn("Crate", new Vector3(1f, 2f, 3f), Quaternion.identity);
            Assert.AreEqual(new Vector3(2f, 2f, 2f), copy.transform.localScale, "the later prefab");
            Assert.AreEqual(new Vector3(1f, 2f, 3f), copy.transform.position);
            CollectionAssert.AreEqual(new[] { copy }, PrefabRegistry.Spawned);
            StringAssert.StartsWith(PersistenceTexts.NoSuchPrefab, Assert.Throws<ArgumentException>(() => PrefabRegistry.Spawn("crate")).Message);
            StringAssert.StartsWith(PersistenceTexts.PrefabWithoutId, Assert.Throws<ArgumentException>(() => PrefabRegistry.Spawn("Bare")).Message);
            Assert.AreEqual(1, PrefabRegistry.Spawned.Count, "nothing more was listed");
            StringAssert.StartsWith(PersistenceTexts.NotSpawned, Assert.Throws<ArgumentException>(() => PrefabRegistry.Despawn(first)).Message);
            PrefabRegistry.Despawn(copy);
            Assert.AreEqual(0, PrefabRegistry.Spawned.Count);
        }

        [Test]
        public void NothingSpawnedSavesACountOfZeroAndLoadsNothing()
        {
            GameObject thing = Tracked("Thing");
            Registry(new[] { thing });
            SceneSaver saver = Saver();
            saver.SaveAll();
            Assert.AreEqual(0, Tolq.Load<int>(saver.spawnedFile + PersistenceTexts.SpawnedCount));
            Assert.IsFalse(Tolq.Exists(saver.spawnedFile + PersistenceTexts.Id + 0));
            saver.LoadAll();
            Assert.AreEqual(0, PrefabRegistry.Spawned.Count);
        }

        [Test]
        public void ADamagedCountStopsAtTheFirstMissingObject()
        {
            GameObject prefab = Tracked("Crate", "Crate");
            Registry(new GameObject[0], prefab);
            SceneSaver saver = Saver();
            saver.SaveAll();
            Tolq.Save(int.MaxValue, saver.spawnedFile + PersistenceTexts.SpawnedCount);
            using (LogRecord log = new LogRecord())
            {
                saver.LoadAll();
                Assert.IsTrue(log.Any(PersistenceTexts.MissingObject + 0));
            }
            Assert.AreEqual(0, PrefabRegistry.Spawned.Count);
        }

        // Saved data is outside data: parent links that form a loop or name
        // the object itself, an id of another type and a prefab the scene no
        // longer has load what they can and leave a sound hierarchy.
        [Test]
        public void HostileSavedLinksLeaveASoundHierarchy()
        {
            GameObject prefab = Tracked("Crate", "Crate");
            GameObject a = Tracked("A"), b = Tracked("B"), c = Tracked("C");
            Registry(new[] { a, b, c }, prefab);
            SceneSaver saver = Saver();
            saver.SaveAll();
            int idA = a.GetComponent<PersistentId>().id, idB = b.GetComponent<PersistentId>().id, idC = c.GetComponent<PersistentId>().id;
            Tolq.Save(idB, saver.sceneFile + PersistenceTexts.Parent + 0);
            Tolq.Save(idA, saver.sceneFile + PersistenceTexts.Parent + 1);
            Tolq.Save(idC, saver.sceneFile + PersistenceTexts.Parent + 2);
            Tolq.Save(1, saver.spawnedFile + PersistenceTexts.SpawnedCount);
            Tolq.Save("not a number", saver.spawnedFile + PersistenceTexts.Id + 0);
            Tolq.Save("Gone", saver.spawnedFile + PersistenceTexts.PrefabName + 0);
            Assert.Throws<ArgumentException>(() => saver.LoadAll(), "the missing prefab reaches the caller");
            Assert.AreSame(b.transform, a.transform.parent, "the first link of the loop");
            Assert.IsNull(b.transform.parent, "the link that closes the loop is refused");
            Assert.IsNull(c.transform.parent, "no object is its own parent");
            Assert.AreEqual(0, PrefabRegistry.Spawned.Count);
        }

        // Objects destroyed without the registry stay listed; a save passes
        // over them rather than stopping there and losing the rest.
        [Test]
        public void ASaveSkipsObjectsDestroyedWithoutTheRegistry()
        {
            GameObject prefab = Tracked("Crate", "Crate");
            GameObject gone = Tracked("Gone"), kept = Tracked("Kept");
            kept.transform.localScale = new Vector3(2f, 2f, 2f);
            Registry(new[] { gone, kept }, prefab);
            SceneSaver saver = Saver();
            GameObject lost = PrefabRegistry.Spawn("Crate");
            GameObject crate = PrefabRegistry.Spawn("Crate");
            crate.transform.localScale = new Vector3(3f, 3f, 3f);
            Object.DestroyImmediateDefault(lost);
            Object.DestroyImmediateDefault(gone);
            saver.SaveAll();
            Assert.AreEqual(1, Tolq.Load<int>(saver.sceneFile + PersistenceTexts.SceneCount));
            Assert.AreEqual(1, Tolq.Load<int>(saver.spawnedFile + PersistenceTexts.SpawnedCount));
            Assert.AreEqual("Crate", Tolq.Load<string>(saver.spawnedFile + PersistenceTexts.PrefabName + 0));
            GameObject probe = new GameObject("Probe");
            m_Made.Add(probe);
            Tolq.LoadInto(saver.spawnedFile + PersistenceTexts.TransformValue + 0, probe.transform);
            Assert.AreEqual(new Vector3(3f, 3f, 3f), probe.transform.localScale, "the live crate's values");

            PrefabInstanceSaver copies = new GameObject("Copies").AddComponent<PrefabInstanceSaver>();
            m_Made.Add(copies.gameObject);
            copies.prefab = prefab;
            copies.file = "copies" + m_Run + ".qsv?tag=";
            copies.SpawnRandom();
            copies.SpawnRandom();
            m_Made.AddRange(copies.instances);
            Object.DestroyImmediateDefault(copies.instances[0]);
            copies.SaveAll();
            Assert.AreEqual(1, Tolq.Load<int>(copies.file + PersistenceTexts.CopyCount));
        }

        [Test]
        public void SceneAndSpawnedObjectsComeBackWithTheirStateAndParents()
        {
            // The first run: a scene object under an untracked holder, a
            // second one switched off, and two spawned crates, the first under
            // the second (its parent comes later in the list) and the second
            // under the scene object.
            GameObject holder = new GameObject("Holder");
            m_Made.Add(holder);
            GameObject prefab = Tracked("Crate", "Crate");
            GameObject table = Tracked("Table");
            GameObject lamp = Tracked("Lamp");
            table.transform.parent = holder.transform;
            table.transform.localScale = new Vector3(0.5f, 0.25f, 0.75f);
            lamp.SetActive(false);
            Registry(new[] { table, lamp }, prefab);
            SceneSaver saver = Saver();
            GameObject first = PrefabRegistry.Spawn("Crate", new Vector3(4f, 0f, 0f), Quaternion.identity);
            GameObject second = PrefabRegistry.Spawn("Crate", new Vector3(0f, 5f, 0f), Quaternion.identity);
            second.transform.parent = table.transform;
            first.transform.parent = second.transform;
            first.transform.localScale = new Vector3(3f, 3f, 3f);
            Assert.AreEqual(-1, PersistentIdOfParent(table), "the holder carries no id");
            saver.SaveAll();
            Assert.AreEqual(-1, Tolq.Load<int>(saver.sceneFile + PersistenceTexts.Parent + 0));
            string sceneFile = saver.sceneFile, spawnedFile = saver.spawnedFile;
            DestroyAll();

            // The second run wakes the same scene objects in the same order.
            GameObject holder2 = new GameObject("Holder");
            m_Made.Add(holder2);
            GameObject prefab2 = Tracked("Crate", "Crate");
            GameObject table2 = Tracked("Table");
            GameObject lamp2 = Tracked("Lamp");
            Registry(new[] { table2, lamp2 }, prefab2);
            SceneSaver loader = Saver();
            loader.sceneFile = sceneFile;
            loader.spawnedFile = spawnedFile;
            loader.LoadAll();
            Assert.IsNull(table2.transform.parent, "a parent id of -1 leaves the parent");
            Assert.AreEqual(new Vector3(0.5f, 0.25f, 0.75f), table2.transform.localScale);
            Assert.IsFalse(lamp2.activeSelf);
            Assert.AreEqual(2, PrefabRegistry.Spawned.Count);
            GameObject firstBack = PrefabRegistry.Spawned[0], secondBack = PrefabRegistry.Spawned[1];
            Assert.AreEqual(new Vector3(3f, 3f, 3f), firstBack.transform.localScale);
            Assert.IsNull(firstBack.transform.parent, "its parent was loaded after it");
            Assert.AreSame(table2.transform, secondBack.transform.parent);
            Assert.AreEqual(0f, Vector3.Distance(new Vector3(0f, 5f, 0f), secondBack.transform.position), 1e-4f);
        }

        static int PersistentIdOfParent(GameObject go)
        {
            PersistentId parent = PersistentId.FindByTransform(go.transform.parent);
            return parent != null ? parent.id : -1;
        }

        [Test]
        public void TheStressRoutineKeepsBetweenOneAndTenSpawned()
        {
            GameObject prefab = Tracked("Crate", "Crate");
            GameObject thing = Tracked("Thing");
            Registry(new[] { thing }, prefab);
            GameObject host = new GameObject("Stress");
            m_Made.Add(host);
            host.AddComponent<PersistenceStressTest>();
            bool started = false;
            int most = 0;
            for (int frame = 0; frame < 400; ++frame)
            {
                TestEngine.Frames(1, 0.25);
                int count = PrefabRegistry.Spawned.Count;
                started |= count > 0;
                if (started)
                    Assert.That(count, Is.InRange(1, 10), "frame " + frame);
                most = Math.Max(most, count);
            }
            Assert.AreEqual(10, most, "it reached its ceiling");
            Object.DestroyImmediateDefault(host);
        }
    }
}
