// Handler references: resolution by name (base classes, results, arguments),
// the methods stored names may not reach, and the list helpers' one-shot,
// mid-run and duplicate rules.
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;
using Object = QortaEngine.Object;

namespace UiKit.Tests
{
    public class HandlerBaseProbe : MonoBehaviour
    {
        public List<string> calls = new List<string>();
        public void FromBase() { calls.Add("FromBase"); }
    }

    public class HandlerProbe : HandlerBaseProbe
    {
        public int publicField = 7;
        public int Broken { get { throw new System.InvalidOperationException("broken getter"); } }
        public int Counted() { return 1; }
        public void Plain() { calls.Add("Plain"); }
        public void Take(int value) { calls.Add("Take " + value); }
        public void TakeObject(Object value) { calls.Add("TakeObject " + (value != null ? value.name : "null")); }
        public void TakeString(string value) { calls.Add("TakeString " + value); }
        public void Generic<T>() { calls.Add("Generic"); }
        public static void StaticOne() { }
        void Secret() { calls.Add("Secret"); }
        protected void Guarded() { calls.Add("Guarded"); }
        void Hidden() { calls.Add("Hidden"); }
        public HandlerCallback HiddenCallback() { return Hidden; }
    }

    [TestFixture]
    public class EventHandlerRefTests
    {
        GameObject go;
        HandlerProbe probe;

        [SetUp]
        public void MakeProbe()
        {
            go = new GameObject("Handlers");
            probe = go.AddComponent<HandlerProbe>();
        }

        [TearDown]
        public void DestroyProbe() { Object.DestroyImmediateDefault(go); }

        // Runs the handler with the log captured: (result, log).
        static bool RunCaptured(EventHandlerRef handler, out string log)
        {
            NativeCalls.StartLogCapture();
            bool ran = handler.RunHandler();
            log = NativeCalls.StopLogCapture();
            return ran;
        }

        static int Lines(string log) { return log.Length == 0 ? 0 : log.Trim('\n').Split('\n').Length; }

        [TestCase("Plain", "Plain")]
        [TestCase("FromBase", "FromBase")]
        public void AMethodOfTheClassOrABaseClassRuns(string method, string logged)
        {
            EventHandlerRef handler = new EventHandlerRef(probe, method);
            string log;
            Assert.IsTrue(RunCaptured(handler, out log));
            Assert.AreEqual("", log);
            CollectionAssert.AreEqual(new[] { logged }, probe.calls);
        }

        // Stored names reach only public methods returning nothing, declared
        // below MonoBehaviour: everything else is one missing-method error.
        [TestCase("Counted")]
        [TestCase("Secret")]
        [TestCase("Guarded")]
        [TestCase("StaticOne")]
        [TestCase("Generic")]
        [TestCase("SendMessage")]
        [TestCase("Invoke")]
        [TestCase("CancelInvoke")]
        [TestCase("StopAllCoroutines")]
        [TestCase("Missing")]
        public void NamesOutsideTheBindableMethodsAreRefusedWithOneError(string method)
        {
            EventHandlerRef handler = new EventHandlerRef(probe, method);
            string log;
            Assert.IsFalse(RunCaptured(handler, out log));
            Assert.AreEqual(1, Lines(log), log);
            StringAssert.Contains(method, log);
            CollectionAssert.IsEmpty(probe.calls);
            Assert.IsFalse(handler.RunHandler());
        }

        [Test]
        public void ACallbackFromCodeToAPrivateMethodStaysCallable()
        {
            EventHandlerRef handler = new EventHandlerRef(probe.HiddenCallback());
            Assert.AreSame(probe, handler.handlerTarget);
            Assert.AreEqual("Hidden", handler.handlerMethodName);
            string log;
            Assert.IsTrue(RunCaptured(handler, out log));
            Assert.AreEqual("", log);
            CollectionAssert.AreEqual(new[] { "Hidden" }, probe.calls);
        }

        [Test]
        public void RenamingForgetsTheBinding()
        {
            EventHandlerRef handler = new EventHandlerRef(probe, "Plain");
            handler.RunHandler();
            handler.handlerMethodName = "FromBase";
            handler.RunHandler();
            CollectionAssert.AreEqual(new[] { "Plain", "FromBase" }, probe.calls);
        }

        // Argument sources: a public field by name, a property by name, the
        // source itself for an empty name.
        [TestCase("Take", "publicField", "Take 7")]
        [TestCase("TakeString", "name", "TakeString Handlers")]
        [TestCase("TakeObject", "", "TakeObject Handlers")]
        public void ArgumentsComeFromTheSourcesMember(string method, string member, string logged)
        {
            EventHandlerRef handler = new EventHandlerRef(probe, method);
            HandlerArgument[] arguments = handler.handlerArguments;
            Assert.AreEqual(1, arguments.Length);
            arguments[0].source = member == "name" || member == "" ? (Object)go : probe;
            arguments[0].memberName = member;
            Assert.IsTrue(handler.RunHandler());
            CollectionAssert.AreEqual(new[] { logged }, probe.calls);
        }

        // A value of the wrong type, and a stored member whose getter throws:
        // both are a failing call, logged, and the run still counts.
        [TestCase(false, "")]
        [TestCase(true, "Broken")]
        public void AFailingCallWithArgumentsLogsAndStillReportsARun(bool fromProbe, string member)
        {
            EventHandlerRef handler = new EventHandlerRef(probe, "Take");
            handler.handlerArguments[0].source = fromProbe ? (Object)probe : go;
            handler.handlerArguments[0].memberName = member;
            string log;
            Assert.IsTrue(RunCaptured(handler, out log));
            StringAssert.Contains("Take", log);
            CollectionAssert.IsEmpty(probe.calls);
        }

        [Test]
        public void RunAllRemovesOneShotsAndStopsWhenEmptied()
        {
            List<EventHandlerRef> list = new List<EventHandlerRef>();
            List<string> order = new List<string>();
            EventHandlerRef.AddCallback(list, () => order.Add("once"), true);
            EventHandlerRef.AddCallback(list, () => order.Add("always"));
            EventHandlerRef.RunAll(list);
            EventHandlerRef.RunAll(list);
            CollectionAssert.AreEqual(new[] { "once", "always", "always" }, order);
            Assert.AreEqual(1, list.Count);

            order.Clear();
            list.Clear();
            EventHandlerRef.AddCallback(list, () => { order.Add("clears"); list.Clear(); });
            EventHandlerRef.AddCallback(list, () => order.Add("never"));
            EventHandlerRef.RunAll(list);
            CollectionAssert.AreEqual(new[] { "clears" }, order);
        }

        [Test]
        public void AddingTheSameCallbackTwiceKeepsOne()
        {
            List<EventHandlerRef> list = new List<EventHandlerRef>();
            HandlerCallback callback = probe.Plain;
            EventHandlerRef first = EventHandlerRef.AddCallback(list, callback);
            Assert.AreSame(first, EventHandlerRef.AddCallback(list, callback, true));
            Assert.IsFalse(first.oneShot);
            EventHandlerRef.AddHandler(list, new EventHandlerRef(probe, "Plain"));
            Assert.AreEqual(1, list.Count);
            Assert.IsTrue(EventHandlerRef.RemoveCallback(list, callback));
            Assert.IsFalse(EventHandlerRef.RemoveCallback(list, callback));
            Assert.IsNull(EventHandlerRef.AddCallback(null, callback));
        }

        [Test]
        public void EqualityAndText()
        {
            EventHandlerRef empty = new EventHandlerRef();
            Assert.IsTrue(empty.Equals(null));
            EventHandlerRef named = new EventHandlerRef(probe, "Plain");
            Assert.IsFalse(named.Equals(null));
            Assert.IsTrue(named.Equals(new EventHandlerRef(probe, "Plain")));
            Assert.IsTrue(named.Equals((HandlerCallback)probe.Plain));
            Assert.AreEqual(empty.GetHashCode(), named.GetHashCode());
            Assert.AreEqual("HandlerProbe/Plain", named.ToString());
            Assert.IsNull(empty.ToString());
        }

        [Test]
        public void EnabledFollowsTheTarget()
        {
            EventHandlerRef handler = new EventHandlerRef(probe, "Plain");
            Assert.IsTrue(handler.isHandlerEnabled);
            probe.enabled = false;
            Assert.IsFalse(handler.isHandlerEnabled);
            Assert.IsTrue(new EventHandlerRef(() => { }).isHandlerEnabled);
            Assert.IsFalse(new EventHandlerRef().isHandlerEnabled);
        }
    }
}
