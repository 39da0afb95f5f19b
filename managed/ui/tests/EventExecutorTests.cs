// Delivering one event: which components are called, what the sender hears
// back, walks up the hierarchy, and a walk started from inside another.
using System;
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine.EventSystems;
using QortaEngine.Tests;

namespace QortaEngine.UI.Tests
{
    public class ThrowingSubmit : MonoBehaviour, ISubmitHandler
    {
        public void HandleSubmit(BaseEventData d) { EventLog.Add(this, "throws"); throw new InvalidOperationException("handler fault"); }
    }

    // Submitting here walks again, from another object, for cancel.
    public class NestedWalkSubmit : MonoBehaviour, ISubmitHandler
    {
        public GameObject other;
        public GameObject nestedResult;
        public void HandleSubmit(BaseEventData d)
        {
            EventLog.Add(this, "submit");
            nestedResult = EventExecutor.ExecuteUpward(other, d, EventExecutor.cancelCall);
        }
    }

    [TestFixture]
    public class EventExecutorTests
    {
        UiEventScene scene;
        BaseEventData data;

        [SetUp]
        public void Make()
        {
            scene = new UiEventScene();
            data = new BaseEventData(null);
        }

        [TearDown]
        public void Clear() { scene.TearDown(); }

        [Test]
        public void OnlyLiveEnabledHandlersOnActiveObjectsAreCalled()
        {
            Assert.IsFalse(EventExecutor.Execute(null, data, EventExecutor.submitCall), "a null target");

            GameObject parent = scene.Make("Parent");
            GameObject child = scene.Make("Child", parent);
            child.AddComponent<SelectionLog>();
            parent.SetActive(false);
            Assert.IsFalse(EventExecutor.Execute(child, data, EventExecutor.submitCall), "inside an inactive parent");
            parent.SetActive(true);

            SelectionLog second = child.AddComponent<SelectionLog>();
            second.enabled = false;
            Assert.IsTrue(EventExecutor.Execute(child, data, EventExecutor.submitCall));
            Assert.AreEqual("Child submit", EventLog.Joined(), "the disabled one is skipped");
            Assert.IsFalse(EventExecutor.ComponentAcceptsEvent<ISubmitHandler>(child.transform), "a component without the interface");
        }

        // The handlers found on an object are kept from one event to the next:
        // every change made between two deliveries must reach the next one.
        [Test]
        public void ChangesBetweenTwoEventsReachTheNextOne()
        {
            GameObject parent = scene.Make("Parent");
            GameObject child = scene.Make("Child", parent);
            Func<string> deliver = () =>
            {
                EventLog.lines.Clear();
                EventExecutor.Execute(child, data, EventExecutor.submitCall);
                return EventLog.Joined();
            };
            Assert.AreEqual("", deliver());
            SelectionLog first = child.AddComponent<SelectionLog>();
            Assert.AreEqual("Child submit", deliver(), "a handler added");
            Assert.AreEqual("Child submit", deliver());
            SelectionLog adder = child.AddComponent<SelectionLog>();
            Assert.AreEqual("Child submit, Child submit", deliver());
            first.enabled = false;
            Assert.AreEqual("Child submit", deliver(), "a handler disabled");
            first.enabled = true;
            parent.SetActive(false);
            Assert.AreEqual("", deliver(), "the parent deactivated");
            parent.SetActive(true);
            Assert.AreEqual("Child submit, Child submit", deliver(), "and activated again");
            child.transform.SetParent(null, false);
            parent.transform.SetParent(child.transform, false);
            parent.SetActive(false);
            Assert.AreEqual("Child submit, Child submit", deliver(), "an inactive object below it is no matter");
            Object.DestroyImmediateDefault(adder);
            Assert.AreEqual("Child submit", deliver(), "a handler destroyed");
            Object.DestroyImmediateDefault(first);
            Assert.AreEqual("", deliver(), "the last handler destroyed");
        }

        // What was found on one object is kept past changes on others, and
        // still sees every change on itself, also one that comes from above.
        [Test]
        public void AChangeOnOneObjectReachesItAndLeavesTheOthersRight()
        {
            GameObject a = scene.Make("A");
            GameObject holder = scene.Make("Holder");
            GameObject b = scene.Make("B", holder);
            GameObject inactive = scene.Make("Inactive");
            inactive.SetActive(false);
            a.AddComponent<SelectionLog>();
            b.AddComponent<SelectionLog>();
            Func<GameObject, string> deliver = target =>
            {
                EventLog.lines.Clear();
                EventExecutor.Execute(target, data, EventExecutor.submitCall);
                return EventLog.Joined();
            };
            Assert.AreEqual("A submit", deliver(a));
            Assert.AreEqual("B submit", deliver(b));
            b.AddComponent<SelectionLog>();
            Assert.AreEqual("A submit", deliver(a), "a handler added elsewhere");
            Assert.AreEqual("B submit, B submit", deliver(b), "a handler added here");
            a.transform.SetParent(inactive.transform, false);
            Assert.AreEqual("B submit, B submit", deliver(b), "another object moved");
            Assert.AreEqual("", deliver(a), "moved under an inactive object");
            a.transform.SetParent(null, false);
            Assert.AreEqual("A submit", deliver(a), "moved out again");
            holder.SetActive(false);
            Assert.AreEqual("A submit", deliver(a), "another object's parent deactivated");
            Assert.AreEqual("", deliver(b), "its own parent deactivated");
            holder.SetActive(true);
            Object.DestroyImmediateDefault(a);
            Assert.AreEqual("B submit, B submit", deliver(b), "another object destroyed");
            Assert.AreEqual("", deliver(a), "a destroyed object");
        }

        [Test]
        public void AThrowingHandlerIsLoggedAndTheNextStillRuns()
        {
            GameObject target = scene.Make("Target");
            target.AddComponent<ThrowingSubmit>();
            target.AddComponent<SelectionLog>();
            NativeCalls.StartLogCapture();
            bool handled = EventExecutor.Execute(target, data, EventExecutor.submitCall);
            string log = NativeCalls.StopLogCapture();
            Assert.IsTrue(handled);
            Assert.AreEqual("Target throws, Target submit", EventLog.Joined());
            StringAssert.Contains("handler fault", log);
        }

        [Test]
        public void AWrongRecordIsLoggedAsAHandlerFault()
        {
            GameObject target = scene.MakeTarget("Target");
            NativeCalls.StartLogCapture();
            Assert.IsTrue(EventExecutor.Execute(target, data, EventExecutor.pointerDownCall));
            StringAssert.Contains("PointerEventData", NativeCalls.StopLogCapture());
            Assert.AreEqual("", EventLog.Joined());
        }

        [Test]
        public void WalksUpwardFindTheNearestHandler()
        {
            GameObject top = scene.Make("Top");
            top.AddComponent<SelectionLog>();
            GameObject grandparent = scene.Make("Grandparent", top);
            grandparent.AddComponent<SelectionLog>();
            GameObject parent = scene.Make("Parent", grandparent);
            GameObject child = scene.Make("Child", parent);
            Assert.AreSame(grandparent, EventExecutor.ExecuteUpward(child, data, EventExecutor.submitCall));
            Assert.AreEqual("Grandparent submit", EventLog.Joined());
            Assert.AreSame(grandparent, EventExecutor.FindHandler<ISubmitHandler>(grandparent), "itself");
            Assert.IsNull(EventExecutor.FindHandler<IDropHandler>(child));
            Assert.Throws<ArgumentException>(() => EventExecutor.CollectHandlers<ISubmitHandler>(child, null));
        }

        [Test]
        public void AWalkFromInsideAHandlerLeavesTheOuterWalkIntact()
        {
            GameObject parent = scene.Make("Parent");
            GameObject child = scene.Make("Child", parent);
            GameObject otherTop = scene.Make("Other Top");
            otherTop.AddComponent<SelectionLog>();
            GameObject otherLeaf = scene.Make("Other Leaf", scene.Make("Other Middle", otherTop));
            NestedWalkSubmit nested = parent.AddComponent<NestedWalkSubmit>();
            nested.other = otherLeaf;
            Assert.AreSame(parent, EventExecutor.ExecuteUpward(child, data, EventExecutor.submitCall));
            Assert.AreSame(otherTop, nested.nestedResult);
            Assert.AreEqual("Parent submit, Other Top cancel", EventLog.Joined());
        }
    }
}
