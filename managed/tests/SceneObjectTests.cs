// Scripts working on a scene through the object handles: creating, finding,
// cloning and destroying game objects, adding script components, logging,
// and the handles of destroyed objects.
using System;
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class Marker : MonoBehaviour
    {
        public int value;
    }

    // A list class of the game's own, filled like the class library's.
    public class ComponentList : List<Component> {}

    // Destroys its game object in Awake once armed.
    public class SelfDestroyer : MonoBehaviour
    {
        public static bool armed;
        void Awake()
        {
            if (armed)
                DestroyImmediateDefault(gameObject);
        }
    }

    // Notes the messages it gets, with their value.
    public class MessageTaker : MonoBehaviour
    {
        public List<string> heard = new List<string>();
        void Hear(string value) { heard.Add(name + ":" + value); }
    }

    [Serializable]
    public class Record
    {
        public string name;
        public int count;
        public Mesh asset;

        public override string ToString() { return name + ":" + count + ":" + (asset == null ? "none" : asset.instanceId.ToString()); }
    }

    public class RecordHolder : MonoBehaviour
    {
        public List<Record> list = new List<Record>();
        public Record[] array = new Record[0];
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

            Object.DestroyNoDelay(a);
            Assert.IsTrue(a != null, "alive for the rest of the frame");
            TestEngine.Frames(1);
            Assert.IsTrue(a == null, "gone after the delayed-call pass");
            Assert.IsTrue(b != null);
            Assert.Throws<NullReferenceException>(() => { string n = a.name; });
            Assert.AreEqual("null", a.ToString());
            Object.DestroyNoDelay(b);
            Object.DestroyNoDelay(clone);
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
            int id = marker.instanceId;
            GameObject holder = marker.gameObject;
            Object.DestroyNoDelay(marker);
            TestEngine.Frames(1);
            Assert.IsTrue(marker == null);
            Assert.IsTrue(marker.Equals(3), "a dead handle compares as null");
            Assert.Throws<NullReferenceException>(() => { GameObject g = marker.gameObject; });
            Assert.AreEqual(id, marker.instanceId);
            Assert.AreEqual(id, marker.GetHashCode());
            Assert.IsNull(holder.GetComponent<Marker>());
            Object.DestroyNoDelay(holder);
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
                Assert.IsTrue(Object.InstantiateAt(source, Vector3.one, Quaternion.identity) == null, "clone at a pose");
            }
            finally { SelfDestroyer.armed = false; }
            Assert.AreEqual(1, Object.FindObjectsOfType(typeof(SelfDestroyer)).Length, "only the source is left");
            Object.DestroyNoDelay(source.gameObject);
            TestEngine.Frames(1);
        }

        static Marker Marked(string name, Transform parent, int value)
        {
            GameObject made = new GameObject(name);
            made.transform.parent = parent;
            if (value == 0)
                return null;
            Marker marker = made.AddComponent<Marker>();
            marker.value = value;
            return marker;
        }

        [Test]
        public void SearchesBelowAndAboveSeeActiveObjectsOnly()
        {
            // root - first - firstLeaf(1)
            //      \ second - secondMid - secondLeaf(2)
            GameObject root = new GameObject("searchRoot");
            Marked("first", root.transform, 0);
            Marked("firstLeaf", GameObject.Find("searchRoot/first").transform, 1);
            Marked("second", root.transform, 0);
            Marked("secondMid", GameObject.Find("searchRoot/second").transform, 0);
            Marked("secondLeaf", GameObject.Find("searchRoot/second/secondMid").transform, 2);
            Assert.AreEqual(1, root.FindComponentInChildren<Marker>().value, "the first child's subtree first");
            Assert.AreEqual(1, root.transform.FindComponentBelowTyped<Marker>().value, "through a component");
            GameObject.Find("searchRoot/first").SetActive(false);
            Assert.AreEqual(2, root.FindComponentInChildren<Marker>().value, "an inactive subtree is passed over");
            Assert.AreEqual(2, root.GetComponentsRecursive<Marker>(true).Length, "inactive ones on request");
            Assert.AreEqual(1, root.GetComponentsRecursive<Marker>().Length);
            root.SetActive(false);
            Assert.IsNull(root.FindComponentInChildren(typeof(Marker)), "nothing under an inactive root");
            root.SetActive(true);

            // grand(3) - parent(4, inactive) - child
            Marker grand = Marked("grand", null, 3);
            Marker parent = Marked("parentOfChild", grand.transform, 4);
            GameObject child = new GameObject("child");
            child.transform.parent = parent.transform;
            parent.gameObject.SetActive(false);
            Assert.AreEqual(3, child.FindComponentInParents<Marker>().value, "the inactive parent is skipped");
            parent.gameObject.SetActive(true);
            Assert.AreEqual(4, child.FindComponentInParents<Marker>().value);
            Assert.AreEqual(4, parent.FindComponentAboveTyped<Marker>().value, "this object first");

            Object.DestroyNoDelay(root);
            Object.DestroyNoDelay(grand.gameObject);
            TestEngine.Frames(1);
        }

        // The search below walks the hierarchy in the engine: a copy made
        // without handles to its inner objects is searched without making
        // any (nor an enumerator per level), past inactive subtrees too.
        [Test]
        public void TheSearchBelowMakesNoHandlesOnTheWay()
        {
            GameObject model = new GameObject("deepModel");
            Transform level = model.transform;
            for (int i = 0; i < 4; ++i)
            {
                Marker passed = Marked("inactive" + i, level, 10 + i);
                Marked("underInactive" + i, passed.transform, 20 + i);
                passed.gameObject.SetActive(false);
                Marked("empty" + i, level, 0);
                GameObject next = new GameObject("level" + i);
                next.transform.parent = level;
                level = next.transform;
            }
            Marked("leaf", level, 7);
            GameObject copy = (GameObject)Object.Instantiate(model);
            Assume.That(TestEngine.WrappedObjectsBelow(copy), Is.EqualTo(0), "the copy's inner objects have handles already");
            Assert.AreEqual(7, copy.FindComponentInChildren<Marker>().value);
            Assert.AreEqual(7, ((Marker)copy.FindComponentInChildren(typeof(Marker))).value);
            Assert.AreEqual(0, TestEngine.WrappedObjectsBelow(copy), "handles made by the search");
            Assert.Throws<ArgumentException>(() => copy.FindComponentInChildren(null));
            Object.DestroyImmediateDefault(copy);
            Object.DestroyImmediateDefault(model);
        }

        [Test]
        public void TheConstructorWithTypesAddsThemInOrderAndSkipsRefusedOnes()
        {
            NativeCalls.StartLogCapture();
            GameObject made = new GameObject("typed", typeof(Marker), typeof(string), typeof(SelfDestroyer));
            string log = NativeCalls.StopLogCapture();
            Component[] all = made.GetComponents(typeof(Component));
            Assert.AreEqual(3, all.Length);
            Assert.IsInstanceOf<Transform>(all[0]);
            Assert.IsInstanceOf<Marker>(all[1]);
            Assert.IsInstanceOf<SelfDestroyer>(all[2]);
            StringAssert.Contains("Can't add component because class 'String' doesn't exist!", log);
            GameObject unnamed = new GameObject();
            Assert.AreEqual("New Game Object", unnamed.name);
            Assert.IsNotNull(unnamed.transform);
            Assert.Throws<NullReferenceException>(() => new GameObject("noTypes", null));
            Assert.IsNotNull(GameObject.Find("noTypes"), "the object exists before the null array raises");
            Object.DestroyNoDelay(made);
            Object.DestroyNoDelay(unnamed);
            Object.DestroyNoDelay(GameObject.Find("noTypes"));
            TestEngine.Frames(1);
        }

        [Test]
        public void AComponentForwardsToItsGameObject()
        {
            MessageTaker top = new GameObject("top").AddComponent<MessageTaker>();
            MessageTaker middle = new GameObject("middle").AddComponent<MessageTaker>();
            MessageTaker bottom = new GameObject("bottom").AddComponent<MessageTaker>();
            middle.transform.parent = top.transform;
            bottom.transform.parent = middle.transform;

            middle.SendMessageWithValue("Hear", "1");
            middle.SendMessageUpwardsWithValue("Hear", "2");
            middle.BroadcastMessageWithValue("Hear", "3");
            CollectionAssert.AreEqual(new[] { "top:2" }, top.heard);
            CollectionAssert.AreEqual(new[] { "middle:1", "middle:2", "middle:3" }, middle.heard);
            CollectionAssert.AreEqual(new[] { "bottom:3" }, bottom.heard);

            middle.tag = "Finish";
            Assert.AreEqual("Finish", middle.gameObject.tag);
            Assert.IsTrue(middle.transform.CompareTag("Finish"));
            middle.active = false;
            Assert.IsFalse(middle.gameObject.activeSelf);
            Assert.IsFalse(bottom.active, "active reads the hierarchy");
            Assert.IsFalse(bottom.isActiveAndEnabled);
            Assert.IsTrue(bottom.enabled);
            middle.gameObject.SetActive(true);
            Assert.IsTrue(bottom.isActiveAndEnabled);
            Assert.AreEqual(3, top.CollectComponentsBelowTyped<MessageTaker>().Length);
            Object.DestroyNoDelay(top.gameObject);
            TestEngine.Frames(1);
        }

        // The clone's records are copies of its source's, equal in every field,
        // whose references still point at the same asset.
        [Test]
        public void AClonedScriptKeepsItsListsAndArraysOfRecords()
        {
            Mesh mesh = new Mesh();
            RecordHolder source = new GameObject("records").AddComponent<RecordHolder>();
            source.list.Add(new Record { name = "first", count = 3, asset = mesh });
            source.list.Add(new Record { name = "", count = -1 });
            source.array = new[] { new Record { name = "only", count = 7, asset = mesh } };
            RecordHolder clone = ((GameObject)Object.Instantiate(source.gameObject)).GetComponent<RecordHolder>();
            CollectionAssert.AreEqual(source.list.ConvertAll(r => r.ToString()), clone.list.ConvertAll(r => r.ToString()));
            CollectionAssert.AreEqual(Array.ConvertAll(source.array, r => r.ToString()), Array.ConvertAll(clone.array, r => r.ToString()));
            Assert.AreNotSame(source.list[0], clone.list[0]);
            Assert.AreSame(mesh, clone.list[0].asset);
            Assert.AreSame(mesh, clone.array[0].asset);
            Object.DestroyImmediateDefault(clone.gameObject);
            Object.DestroyImmediateDefault(source.gameObject);
            Object.DestroyImmediateDefault(mesh);
        }

        [Test]
        public void InstantiateOfNullThrowsBeforeTheEngineIsAsked()
        {
            Assert.Throws<ArgumentException>(() => Object.CloneSingle(null));
            Assert.Throws<ArgumentException>(() => Object.InstantiateAt(null, Vector3.zero, Quaternion.identity));
            GameObject gone = new GameObject("gone");
            Object.DestroyImmediateDefault(gone);
            Assert.Throws<NullReferenceException>(() => Object.Instantiate(gone), "a dead handle passes the managed test");
        }

        [Test]
        public void AddComponentFailuresLogAndAnswerNull()
        {
            GameObject holder = new GameObject("adds");
            NativeCalls.StartLogCapture();
            Component byName = holder.AddComponent("NoSuchComponent");
            Component byType = holder.AddComponentByType(typeof(string));
            string log = NativeCalls.StopLogCapture();
            Assert.IsNull(byName);
            Assert.IsNull(byType);
            StringAssert.Contains("Can't add component because class 'NoSuchComponent' doesn't exist!", log);
            StringAssert.Contains("Can't add component because class 'String' doesn't exist!", log);
            Assert.AreEqual(1, holder.GetComponents(typeof(Component)).Length, "only its Transform");
            Object.DestroyNoDelay(holder);
            TestEngine.Frames(1);
        }

        [Test]
        public void DebugLevelsReachTheLog()
        {
            NativeCalls.StartLogCapture();
            Debug.LogMessage("plain");
            Debug.LogLevel1("careful");
            Debug.LogLevel2((object)null);
            string log = NativeCalls.StopLogCapture();
            Assert.AreEqual("plain\n\ncareful\n\nNull\n\n", log);
            Assert.Throws<NullReferenceException>(() => Debug.LogLevel1(null), "a warning takes the message's own text");
        }
        static Component[] SlotsOf<T>(List<T> list)
        {
            object items = typeof(List<T>).GetField("_items", System.Reflection.BindingFlags.NonPublic |
                                                              System.Reflection.BindingFlags.Instance).GetValue(list);
            Array array = (Array)items;
            Component[] slots = new Component[array.Length];
            for (int i = 0; i < array.Length; ++i)
                slots[i] = (Component)array.GetValue(i);
            return slots;
        }

        // Fills into more list classes than the engine keeps the fields of,
        // in turn and twice over, each with its own element type; a refill
        // with fewer components empties exactly the places no longer used.
        [Test]
        public void ListFillsServeEveryListClassAndLeaveNoStaleSlots()
        {
            GameObject holder = new GameObject("listFills");
            Marker first = holder.AddComponent<Marker>();
            Marker second = holder.AddComponent<Marker>();
            List<Component> components = new List<Component>();
            List<Transform> transforms = new List<Transform>();
            List<Marker> markers = new List<Marker>();
            List<MonoBehaviour> behaviours = new List<MonoBehaviour>();
            List<Behaviour> plainBehaviours = new List<Behaviour>();
            ComponentList own = new ComponentList();
            for (int round = 0; round < 2; ++round)
            {
                holder.GetComponents(typeof(Component), components);
                holder.GetComponents(transforms);
                holder.GetComponents(markers);
                holder.GetComponents(behaviours);
                holder.GetComponents(plainBehaviours);
                holder.GetComponents(typeof(Marker), own);
                Assert.AreEqual(3, components.Count, "round " + round);
                Assert.AreSame(holder.transform, transforms[0]);
                Assert.AreEqual(1, transforms.Count);
                Assert.AreEqual(new[] { first, second }, markers.ToArray());
                Assert.AreEqual(new MonoBehaviour[] { first, second }, behaviours.ToArray());
                Assert.AreEqual(2, plainBehaviours.Count);
                Assert.AreEqual(new Component[] { first, second }, own.ToArray());
            }

            List<Component> pooled = new List<Component>(64);
            holder.GetComponents(typeof(Component), pooled);
            Object.DestroyImmediateDefault(first);
            Object.DestroyImmediateDefault(second);
            holder.GetComponents(typeof(Component), pooled);
            Assert.AreEqual(1, pooled.Count);
            Component[] slots = SlotsOf(pooled);
            Assert.AreEqual(64, slots.Length, "the list keeps its capacity");
            for (int i = 1; i < slots.Length; ++i)
                Assert.IsTrue((object)slots[i] == null, "slot " + i + " is empty");
            Object.DestroyImmediateDefault(holder);
        }
    }
}
