// The auto-save behaviour: defaults that save nothing though the periodic
// save runs, the interval, objects of one name sharing entries, parts without
// entries left alone, a mesh filter added to load a mesh, and no save once
// the quit handler saved.
using System;
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;
using Object = QortaEngine.Object;

namespace SaveTests
{
    [TestFixture]
    public class AutoSaveTests
    {
        readonly List<GameObject> m_Made = new List<GameObject>();
        string m_File;

        [SetUp]
        public void Fresh()
        {
            SaveTypeRegistration.RegisterSaveTypes();
            m_File = "auto" + Guid.NewGuid().ToString("N").Substring(0, 8) + ".sav";
        }

        [TearDown]
        public void Drop()
        {
            foreach (GameObject go in m_Made)
                if (go != null)
                    Object.DestroyImmediateDefault(go);
            m_Made.Clear();
            Tolq.Delete(m_File, new TolqSettings(TolqLocation.PlayerPrefs));
        }

        TolqAutoSave Saver(string name, Action<TolqAutoSave> setUp = null)
        {
            TolqAutoSave saver = TestEngine.AddScript<TolqAutoSave>(name);
            m_Made.Add(saver.gameObject);
            saver.fileIdentifier = m_File;
            saver.saveLocation = (int)TolqLocation.PlayerPrefs;
            if (setUp != null)
                setUp(saver);
            TestEngine.Frames(1);
            return saver;
        }

        bool Stored(TolqAutoSave saver, string suffix) { return Tolq.Exists(saver.GetIdentifier(suffix), saver.settings); }

        static void GameSeconds(double seconds)
        {
            for (double t = 0; t < seconds; t += 0.25)
            {
                TestEngine.AdvanceClock(0.25);
                TestEngine.RunFrame();
            }
        }

        static readonly string[] AllParts =
        {
            TolqAutoSave.PositionSuffix, TolqAutoSave.RotationSuffix, TolqAutoSave.ScaleSuffix, TolqAutoSave.MeshSuffix,
            TolqAutoSave.SphereColliderSuffix, TolqAutoSave.BoxColliderSuffix, TolqAutoSave.CapsuleColliderSuffix,
            TolqAutoSave.MeshColliderSuffix,
        };

        [Test]
        public void TheDefaultsSaveNothingThoughThePeriodicSaveRuns()
        {
            TolqAutoSave saver = Saver("Idle");
            Assert.AreEqual(20f, saver.interval);
            Assert.IsTrue(saver.saveAtInterval && saver.saveOnLeave && saver.loadOnFirstEvent);
            Assert.IsFalse(saver.loadAtStart || saver.loadOnSecondEvent || saver.suspended || saver.encrypt);
            GameSeconds(45);
            foreach (string part in AllParts)
                Assert.IsFalse(Stored(saver, part), part);

            TolqAutoSave timed = Saver("Timed", s => { s.savePosition = true; s.interval = 1f; });
            Assert.IsFalse(Stored(timed, TolqAutoSave.PositionSuffix), "the first save waits one interval");
            GameSeconds(2);
            Assert.IsTrue(Stored(timed, TolqAutoSave.PositionSuffix));
        }

        [Test]
        public void ObjectsOfOneNameShareTheirEntriesAndMissingOnesAreLeftAlone()
        {
            TolqAutoSave first = Saver("Crate", s => { s.savePosition = true; s.saveScale = true; s.saveAtInterval = false; });
            first.transform.position = new Vector3(1f, 2f, 3f);
            first.SavePosition();
            TolqAutoSave second = Saver("Crate", s => { s.savePosition = true; s.saveScale = true; s.saveRotation = true; s.saveAtInterval = false; });
            second.transform.localScale = new Vector3(4f, 4f, 4f);
            second.LoadAll();
            Assert.AreEqual(new Vector3(1f, 2f, 3f), second.transform.position, "the first crate's entry");
            Assert.AreEqual(new Vector3(4f, 4f, 4f), second.transform.localScale, "no scale entry: left alone");
            Assert.AreEqual("Crate", second.objectKey);
        }

        [Test]
        public void LoadingAMeshAddsAFilterWhereThereIsNone()
        {
            TolqAutoSave source = Saver("Shape", s => { s.saveMesh = true; s.saveAtInterval = false; });
            Mesh mesh = new Mesh();
            mesh.vertices = new[] { new Vector3(0, 0, 0), new Vector3(1, 0, 0), new Vector3(0, 1, 0) };
            mesh.triangles = new[] { 0, 1, 2 };
            source.gameObject.AddComponent<MeshFilter>().sharedMesh = mesh;
            source.SaveAll();
            Object.DestroyImmediateDefault(source.gameObject);
            Object.DestroyImmediateDefault(mesh);
            TolqAutoSave target = Saver("Shape", s => { s.saveMesh = true; s.saveAtInterval = false; });
            Assert.IsNull(target.FindComponentTyped<MeshFilter>());
            target.LoadAll();
            MeshFilter filter = target.FindComponentTyped<MeshFilter>();
            Assert.IsNotNull(filter);
            Assert.AreEqual(3, filter.sharedMesh.vertexCount);
            Object.DestroyImmediateDefault(filter.sharedMesh);
        }

        [Test]
        public void AfterTheQuitSaveALeaveSavesNothingMore()
        {
            TolqAutoSave saver = Saver("Player", s => { s.savePosition = true; s.saveAtInterval = false; });
            saver.transform.position = new Vector3(5f, 0f, 0f);
            saver.gameObject.SendMessageNameOnly("OnApplicationQuit");
            Assert.IsTrue(saver.finalSaveDone);
            saver.transform.position = new Vector3(9f, 0f, 0f);
            saver.gameObject.SendMessageWithValue("OnApplicationPause", true);
            Assert.AreEqual(new Vector3(5f, 0f, 0f), Tolq.Load<Vector3>(saver.GetIdentifier(TolqAutoSave.PositionSuffix), saver.settings));

            // A quit during the periodic save's wait: the wait's end saves nothing.
            TolqAutoSave timed = Saver("Timed", s => { s.savePosition = true; s.interval = 1f; });
            timed.transform.position = new Vector3(2f, 0f, 0f);
            GameSeconds(0.5);
            timed.gameObject.SendMessageNameOnly("OnApplicationQuit");
            timed.transform.position = new Vector3(7f, 0f, 0f);
            GameSeconds(2);
            Assert.AreEqual(new Vector3(2f, 0f, 0f), Tolq.Load<Vector3>(timed.GetIdentifier(TolqAutoSave.PositionSuffix), timed.settings),
                            "the quit save stays the last");

            TolqAutoSave quiet = Saver("Quiet", s => { s.savePosition = true; s.saveAtInterval = false; s.suspended = true; });
            quiet.gameObject.SendMessageNameOnly("OnApplicationQuit");
            quiet.gameObject.SendMessageWithValue("OnApplicationPause", true);
            Assert.IsFalse(quiet.finalSaveDone);
            Assert.IsFalse(Stored(quiet, TolqAutoSave.PositionSuffix), "a suspended behaviour saves nothing");
        }
    }
}
