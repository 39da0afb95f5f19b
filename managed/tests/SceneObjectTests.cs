// Scripts working on a scene through the object handles: creating, finding,
// cloning and destroying game objects, adding script components, logging,
// and the handles of destroyed objects.
using System;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class Marker : MonoBehaviour
    {
        public int value;
    }

    // Destroys its game object in Awake once armed.
    public class SelfDestroyer : MonoBehaviour
    {
        public static bool armed;
        void Awake()
        {
            if (armed)
                DestroyImmediate(gameObject);
        }
    }

    public class SceneObjectTests
    {
        [Test]
        public void CreateFindCloneAndDestroyAcrossAFrame()
        {
            GameObject a = new GameObject("SceneA");
            GameObject b = new GameObject("SceneB");
            a.tag = "Player";
            Assert.AreEqual(a, GameObject.Find("SceneA"), "by name");
            Assert.AreEqual(a, GameObject.FindWithTag("Player"), "by tag");
            Assert.AreSame(b, b.gameObject, "a game object's gameObject is itself");

            GameObject clone = (GameObject)Object.Instantiate(a);
            Assert.AreEqual("SceneA(Clone)", clone.name);
            Assert.AreEqual("Player", clone.tag, "the clone keeps the tag");
            Assert.AreNotEqual(a, clone);

            Object.Destroy(a);
            Assert.IsTrue(a != null, "alive for the rest of the frame");
            TestEngine.Frames(1);
            Assert.IsTrue(a == null, "gone after the delayed-call pass");
            Assert.IsTrue(b != null);
            Assert.Throws<NullReferenceException>(() => { string n = a.name; });
            Assert.AreEqual("null", a.ToString());
            Object.Destroy(b);
            Object.Destroy(clone);
            TestEngine.Frames(1);
            Assert.IsTrue(b == null && clone == null);
        }

        [Test]
        public void ADestroyedScriptNeverRevivesAndKeepsItsID()
        {
            Marker marker = new GameObject("holder").AddComponent<Marker>();
            Assert.IsNotNull(marker, "added by type as a script component");
            Assert.AreEqual("holder (QortaEngine.Tests.Marker)", marker.ToString());
            Assert.AreEqual(marker, marker.gameObject.GetComponent<Marker>());
            int id = marker.GetInstanceID();
            GameObject holder = marker.gameObject;
            Object.Destroy(marker);
            TestEngine.Frames(1);
            Assert.IsTrue(marker == null);
            Assert.IsTrue(marker.Equals(3), "a dead handle compares as null");
            Assert.Throws<NullReferenceException>(() => { GameObject g = marker.gameObject; });
            Assert.AreEqual(id, marker.GetInstanceID());
            Assert.AreEqual(id, marker.GetHashCode());
            Assert.IsNull(holder.GetComponent<Marker>());
            Object.Destroy(holder);
            TestEngine.Frames(1);
        }

        [Test]
        public void ACloneDestroyedInItsAwakeComesBackDead()
        {
            SelfDestroyer source = new GameObject("fragile").AddComponent<SelfDestroyer>();
            SelfDestroyer.armed = true;
            try
            {
                Assert.IsTrue(Object.Instantiate(source.gameObject) == null, "clone");
                Assert.IsTrue(Object.Instantiate(source, Vector3.one, Quaternion.identity) == null, "clone at a pose");
            }
            finally { SelfDestroyer.armed = false; }
            Assert.AreEqual(1, Object.FindObjectsOfType(typeof(SelfDestroyer)).Length, "only the source is left");
            Object.Destroy(source.gameObject);
            TestEngine.Frames(1);
        }

        [Test]
        public void InstantiateOfNullThrowsBeforeTheEngineIsAsked()
        {
            Assert.Throws<ArgumentException>(() => Object.Instantiate(null));
            Assert.Throws<ArgumentException>(() => Object.Instantiate(null, Vector3.zero, Quaternion.identity));
            GameObject gone = new GameObject("gone");
            Object.DestroyImmediate(gone);
            Assert.Throws<NullReferenceException>(() => Object.Instantiate(gone), "a dead handle passes the managed test");
        }

        [Test]
        public void AddComponentFailuresLogAndAnswerNull()
        {
            GameObject holder = new GameObject("adds");
            NativeCalls.StartLogCapture();
            Component byName = holder.AddComponent("NoSuchComponent");
            Component byType = holder.AddComponent(typeof(string));
            string log = NativeCalls.StopLogCapture();
            Assert.IsNull(byName);
            Assert.IsNull(byType);
            StringAssert.Contains("Can't add component because class 'NoSuchComponent' doesn't exist!", log);
            StringAssert.Contains("Can't add component because class 'String' doesn't exist!", log);
            Assert.AreEqual(1, holder.GetComponents(typeof(Component)).Length, "only its Transform");
            Object.Destroy(holder);
            TestEngine.Frames(1);
        }

        [Test]
        public void DebugLevelsReachTheLog()
        {
            NativeCalls.StartLogCapture();
            Debug.Log("plain");
            Debug.LogWarning("careful");
            Debug.LogError((object)null);
            string log = NativeCalls.StopLogCapture();
            Assert.AreEqual("plain\n\ncareful\n\nNull\n\n", log);
            Assert.Throws<NullReferenceException>(() => Debug.LogWarning(null), "a warning takes the message's own text");
        }
    }
}
