// Engine calls made from a worker thread are refused with an exception and
// change nothing; calls that only compute or log run anywhere, and the main
// thread's calls go on as before.
using System;
using System.Threading;
using NUnit.Framework;
using QortaEngine;
using Object = QortaEngine.Object;

namespace QortaEngine.Tests
{
    [TestFixture]
    public class MainThreadCallTests
    {
        // Runs the call on a new thread and waits for that thread to end.
        static Exception OnWorker(Action call)
        {
            Exception caught = null;
            Thread worker = new Thread(() =>
            {
                try { call(); }
                catch (Exception e) { caught = e; }
            });
            worker.Start();
            worker.Join();
            return caught;
        }

        [Test]
        public void EngineCallsOffTheMainThreadRaise()
        {
            GameObject held = new GameObject("held off-thread");
            held.transform.position = new Vector3(1, 2, 3);
            Mesh mesh = new Mesh();
            Transform heldTransform = held.transform;
            var block = new MaterialPropertyBlock();
            var refused = new[]
            {
                new { call = "Resources.UnloadUnusedAssets", run = (Action)(() => Resources.UnloadUnusedAssets()) },
                new { call = "Resources.Load", run = (Action)(() => Resources.LoadDefaultType("anything")) },
                new { call = "GameObject.Internal_CreateGameObject", run = (Action)(() => new GameObject("made off-thread")) },
                new { call = "Transform.INTERNAL_set_position", run = (Action)(() => heldTransform.position = Vector3.zero) },
                new { call = "Object.get_name", run = (Action)(() => { string name = mesh.name; }) },
                new { call = "Object.Destroy", run = (Action)(() => Object.DestroyNoDelay(held)) },
                new { call = "Mesh.set_subMeshCount", run = (Action)(() => mesh.subMeshCount = 3) },
                new { call = "Application.LoadLevelAsync", run = (Action)(() => Application.LoadLevelAsyncByName("level0")) },
                new { call = "Time.get_deltaTime", run = (Action)(() => { float dt = Time.deltaTime; }) },
                // Results the caller finds through a hidden address, and in two integer registers.
                new { call = "MaterialPropertyBlock.GetMatrix", run = (Action)(() => block.GetMatrix(7).ToString()) },
                new { call = "Screen.get_currentResolution", run = (Action)(() => Screen.currentResolution.ToString()) },
            };
            foreach (var c in refused)
            {
                Exception error = OnWorker(c.run);
                Assert.IsInstanceOf<QortaException>(error, c.call);
                StringAssert.Contains(c.call + " can only be called from the main thread.", error.Message, c.call);
            }

            // Nothing ran: the main thread sees the engine as it was.
            TestEngine.Frames(1);
            Assert.IsTrue(held != null, "not destroyed");
            Assert.AreEqual(new Vector3(1, 2, 3), heldTransform.position);
            Assert.AreEqual(1, mesh.subMeshCount);
            Assert.IsNull(GameObject.Find("made off-thread"));
            Assert.IsFalse(Application.isLoadingLevel);
            Object.DestroyImmediateDefault(held);
            Object.DestroyImmediateDefault(mesh);
        }

        [Test]
        public void ComputingAndLoggingRunOnAnyThread()
        {
            float noise = 0f, seconds = -1f;
            Exception error = OnWorker(() =>
            {
                noise = Mathf.PerlinNoise(0.25f, 0.5f);
                seconds = Time.realtimeSinceStartup;
                Debug.LogMessage("logged off the main thread");
            });
            Assert.IsNull(error);
            Assert.AreEqual(Mathf.PerlinNoise(0.25f, 0.5f), noise);
            Assert.GreaterOrEqual(seconds, 0f);
        }
    }
}
