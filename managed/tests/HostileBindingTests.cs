// Handles and arguments that scripts should not pass but do: dead handles
// and log texts that look like formats.
using System;
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class HostileBindingTests
    {
        [Test]
        public void DeadHandlesRaiseOnEveryInstanceCall()
        {
            GameObject go = new GameObject("deadSelf");
            Transform t = go.transform;
            Transform other = new GameObject("deadSelfOther").transform;
            Object.DestroyImmediateDefault(go);
            Action[] calls = {
                () => { var x = go.transform; }, () => { var x = go.layer; }, () => go.layer = 3,
                () => go.SetActive(true), () => { var x = go.activeSelf; }, () => go.tag = "Player",
                () => go.CompareTag("Player"), () => go.AddComponent("Transform"), () => go.AddComponentByType(typeof(Marker)),
                () => go.GetComponent(typeof(Transform)), () => go.GetComponentByName("Transform"),
                () => go.GetComponents(typeof(Component)), () => go.SendMessageNameOnly("X"), () => go.SetActiveRecursively(true),
                () => go.name = "x", () => go.hideFlags = 0, () => { var x = go.isStatic; },
                () => { var x = t.position; }, () => t.position = Vector3.one, () => t.parent = other,
                () => t.SetParent(other, false), () => t.FacePoint(Vector3.one), () => t.DetachChildren(),
                () => t.Find("a"), () => t.GetChild(0), () => t.SetSiblingIndex(0), () => t.IsChildOf(other),
                () => other.IsChildOf(t), () => { var x = t.gameObject; }, () => t.tag = "Player",
                () => t.SendMessageNameOnly("X"), () => { var x = t.active; }, () => { var x = t.root; },
                () => t.SpinAroundWorldAxis(Vector3.axisY, 1f),
            };
            for (int i = 0; i < calls.Length; ++i)
                Assert.Throws<NullReferenceException>(() => calls[i](), "call " + i);
            Assert.AreEqual(0, other.childCount);
            Object.DestroyNoDelay(other.gameObject);
            Object.DontDestroyOnLoad(go);
            Object.DestroyNoDelay(go);
            Object.DestroyImmediateDefault(go);
            Object.DestroyNoDelay(null);
            TestEngine.Frames(1);
        }

        // The list fill writes wrappers into the list's own array: called
        // through reflection with a list of values or of an unrelated class,
        // it refuses the list instead of storing components into it.
        [Test]
        public void AListFillRefusesAListThatCannotHoldComponents()
        {
            GameObject go = new GameObject("wrongLists");
            System.Reflection.MethodInfo fill = typeof(GameObject).GetMethod("GetComponentsForListInternal",
                System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance);
            object[] lists = { new List<int>(), new List<int>(8), new List<string>(), new List<string>(8) };
            foreach (object list in lists)
            {
                var e = Assert.Throws<System.Reflection.TargetInvocationException>(
                    () => fill.Invoke(go, new object[] { typeof(Transform), typeof(Transform), false, true, false, list }),
                    list.GetType().Name);
                Assert.IsInstanceOf<ArgumentException>(e.InnerException);
                Assert.AreEqual(0, ((System.Collections.ICollection)list).Count);
            }
            List<object> anything = new List<object>();
            fill.Invoke(go, new object[] { typeof(Transform), typeof(Transform), false, true, false, anything });
            Assert.AreSame(go.transform, anything[0], "a list of a base class of Component holds them");
            Object.DestroyImmediateDefault(go);
        }

        [Test]
        public void LogTextIsNeverAFormat()
        {
            NativeCalls.StartLogCapture();
            Debug.LogMessage("%s%n%x");
            Debug.LogMessage(null);
            string log = NativeCalls.StopLogCapture();
            Assert.AreEqual("%s%n%x\n\nNull\n\n", log);
        }
    }
}
