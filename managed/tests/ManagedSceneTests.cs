// One scene driven from scripts end to end: objects made, found by name and
// tag, parented, moved, walked, cloned and destroyed, with a coroutine waiting
// for the next frame and for the clock.
using System.Collections;
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class SceneDriver : MonoBehaviour
    {
        public List<string> log = new List<string>();

        public IEnumerator WaitNextFrameThenForTheClock()
        {
            log.Add("started");
            yield return null;
            log.Add("next frame");
            yield return new WaitForSeconds(1f);
            log.Add("clock passed");
        }
    }

    public class ManagedSceneTests
    {
        static void AssertNear(Vector3 expected, Vector3 actual, string what)
        {
            Assert.IsTrue((expected - actual).lengthSquared < 1e-8f, what + ": expected " + expected + ", got " + actual);
        }

        [Test]
        public void ScriptsDriveAScene()
        {
            GameObject a = new GameObject("DrivenA");
            GameObject b = new GameObject("DrivenB");
            a.tag = "Respawn";
            Assert.IsTrue(GameObject.Find("DrivenA") == a, "by name");
            Assert.IsTrue(GameObject.FindWithTag("Respawn") == a, "by tag");

            a.transform.position = new Vector3(10f, 0f, 0f);
            b.transform.position = new Vector3(1f, 2f, 3f);
            b.transform.parent = a.transform;
            AssertNear(new Vector3(1f, 2f, 3f), b.transform.position, "B keeps its world pose");
            a.transform.position = new Vector3(10f, 5f, 0f);
            AssertNear(new Vector3(1f, 7f, 3f), b.transform.position, "B follows A");

            List<string> children = new List<string>();
            foreach (Transform child in a.transform)
                children.Add(child.name);
            CollectionAssert.AreEqual(new[] { "DrivenB" }, children);
            Assert.IsTrue(a.transform.Find("DrivenB") == b.transform);

            GameObject clone = (GameObject)Object.Instantiate(a);
            Assert.AreEqual("DrivenA(Clone)", clone.name);
            Assert.AreEqual(1, clone.transform.childCount);

            SceneDriver driver = TestEngine.AddScript<SceneDriver>("driver");
            driver.RunCoroutine(driver.WaitNextFrameThenForTheClock());
            CollectionAssert.AreEqual(new[] { "started" }, driver.log, "yielding null waits for the next frame");
            TestEngine.Frames(1, 0.02);
            CollectionAssert.AreEqual(new[] { "started", "next frame" }, driver.log);
            TestEngine.Frames(4, 0.2);
            Assert.AreEqual(2, driver.log.Count, "0.8 s of the 1 s wait");
            TestEngine.Frames(2, 0.2);
            CollectionAssert.AreEqual(new[] { "started", "next frame", "clock passed" }, driver.log);

            Object.DestroyNoDelay(a);
            Assert.IsTrue(a != null && b != null, "alive for the rest of the frame");
            TestEngine.Frames(1);
            Assert.IsTrue(a == null, "A is gone after a frame");
            Assert.IsTrue(b == null, "B went with its parent");
            Assert.IsTrue(clone != null, "the clone is its own hierarchy");
            Object.DestroyNoDelay(clone);
            Object.DestroyNoDelay(driver.gameObject);
            TestEngine.Frames(1);
        }
    }
}
