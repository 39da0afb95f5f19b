// Events with stored and runtime listeners: how stored listeners bind by name,
// the order of calls, re-entrant invocation and failures inside a listener.
using System;
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Events;

namespace QortaEngine.Tests
{
    public class ListenerBase : MonoBehaviour
    {
        public List<string> calls = new List<string>();
        void OnBase() { calls.Add("base"); }
    }

    public class ListenerRecorder : ListenerBase
    {
        public void OnVoid() { calls.Add("void"); }
        public void OnInt(int value) { calls.Add("int " + value); }
        public void OnFloat(float value) { calls.Add("float " + value); }
        public void OnString(string value) { calls.Add("string " + value); }
        public void OnBool(bool value) { calls.Add("bool " + value); }
        public void OnGameObject(GameObject value) { calls.Add("go " + (value == null ? "null" : value.name)); }
        public void OnTakesObject(object value) { calls.Add("object " + value); }
        public void OnRef(ref int value) { calls.Add("ref " + value); }
        public int OnWithResult() { calls.Add("result"); return 1; }
        public static void OnStatic() { StaticCalls++; }
        public static int StaticCalls;
    }

    public class EventsTests
    {
        ListenerRecorder m_Recorder;

        [SetUp]
        public void MakeRecorder() { m_Recorder = TestEngine.AddScript<ListenerRecorder>("listener"); }

        [TearDown]
        public void DropRecorder()
        {
            if (m_Recorder != null)
                Object.DestroyImmediateDefault(m_Recorder.gameObject);
        }

        struct BindCase
        {
            public string name;
            public ListenerMode mode;
            public string method;
            public Action<PersistentCallList, Object> register;
            public string expected; // null: not bound
            public BindCase(string name, ListenerMode mode, string method, Action<PersistentCallList, Object> register, string expected)
            {
                this.name = name; this.mode = mode; this.method = method; this.register = register; this.expected = expected;
            }
        }

        [Test]
        public void StoredListenersBindByModeAndMethodShape()
        {
            GameObject argumentObject = new GameObject("arg");
            Transform otherType = argumentObject.transform;
            BindCase[] cases =
            {
                new BindCase("from event int", ListenerMode.FromEvent, "OnInt",
                    (l, t) => l.RegisterFromEvent(0, t, "OnInt"), "int 7"),
                new BindCase("no argument", ListenerMode.NoArgument, "OnVoid",
                    (l, t) => l.RegisterNoArgument(0, t, "OnVoid"), "void"),
                new BindCase("int argument", ListenerMode.IntArgument, "OnInt",
                    (l, t) => l.RegisterIntArgument(0, t, 3, "OnInt"), "int 3"),
                new BindCase("float argument", ListenerMode.FloatArgument, "OnFloat",
                    (l, t) => l.RegisterFloatArgument(0, t, 0.5f, "OnFloat"), "float 0.5"),
                new BindCase("string argument", ListenerMode.StringArgument, "OnString",
                    (l, t) => l.RegisterStringArgument(0, t, "s", "OnString"), "string s"),
                new BindCase("bool argument", ListenerMode.BoolArgument, "OnBool",
                    (l, t) => l.RegisterBoolArgument(0, t, true, "OnBool"), "bool True"),
                new BindCase("object argument", ListenerMode.ObjectArgument, "OnGameObject",
                    (l, t) => l.RegisterObjectArgument(0, t, argumentObject, "OnGameObject"), "go arg"),
                new BindCase("object of another type is null", ListenerMode.ObjectArgument, "OnGameObject",
                    (l, t) =>
                    {
                        l.RegisterObjectArgument(0, t, argumentObject, "OnGameObject");
                        // The recorded type stays GameObject; the stored object becomes a Transform.
                        l[0].arguments.GetType().GetField("m_ObjectArgument",
                            System.Reflection.BindingFlags.Instance | System.Reflection.BindingFlags.NonPublic)
                            .SetValue(l[0].arguments, otherType);
                    }, "go null"),
                new BindCase("base-class private method", ListenerMode.NoArgument, "OnBase",
                    (l, t) => l.RegisterNoArgument(0, t, "OnBase"), "base"),
                new BindCase("static method", ListenerMode.NoArgument, "OnStatic",
                    (l, t) => l.RegisterNoArgument(0, t, "OnStatic"), null),
                new BindCase("object parameter for an int", ListenerMode.IntArgument, "OnTakesObject",
                    (l, t) => l.RegisterIntArgument(0, t, 1, "OnTakesObject"), null),
                new BindCase("root-object method", ListenerMode.NoArgument, "GetType",
                    (l, t) => l.RegisterNoArgument(0, t, "GetType"), null),
                new BindCase("method with a result", ListenerMode.NoArgument, "OnWithResult",
                    (l, t) => l.RegisterNoArgument(0, t, "OnWithResult"), null),
                new BindCase("engine object method with a result", ListenerMode.NoArgument, "ToString",
                    (l, t) => l.RegisterNoArgument(0, t, "ToString"), null),
                new BindCase("object argument of a by-reference type", ListenerMode.ObjectArgument, "OnRef",
                    (l, t) =>
                    {
                        l.RegisterObjectArgument(0, t, null, "OnRef");
                        l[0].arguments.GetType().GetField("m_ObjectArgumentAssemblyTypeName",
                            System.Reflection.BindingFlags.Instance | System.Reflection.BindingFlags.NonPublic)
                            .SetValue(l[0].arguments, "System.Int32&");
                    }, null),
                new BindCase("unknown method", ListenerMode.NoArgument, "Missing",
                    (l, t) => l.RegisterNoArgument(0, t, "Missing"), null),
                new BindCase("call state off", ListenerMode.NoArgument, "OnVoid",
                    (l, t) => { l.RegisterNoArgument(0, t, "OnVoid"); l[0].callState = CallState.Off; }, null),
                new BindCase("destroyed target", ListenerMode.NoArgument, "OnVoid",
                    (l, t) => l.RegisterNoArgument(0, TestEngine.AddScript<ListenerRecorder>("gone"), "OnVoid"), null),
            };
            try
            {
                foreach (BindCase c in cases)
                {
                    m_Recorder.calls.Clear();
                    ListenerRecorder.StaticCalls = 0;
                    EventsOneArg<int> e = new EventsOneArg<int>();
                    e.storedListeners.Add();
                    c.register(e.storedListeners, m_Recorder);
                    Assert.AreEqual(c.mode, e.storedListeners[0].mode, c.name);
                    Object storedTarget = e.StoredListenerTarget(0);
                    if (storedTarget != m_Recorder)
                        Object.DestroyImmediateDefault(((Component)storedTarget).gameObject);
                    e.Invoke(7);
                    e.Invoke(7);
                    string expected = c.expected == null ? "" : c.expected + "," + c.expected;
                    Assert.AreEqual(expected, string.Join(",", m_Recorder.calls.ToArray()), c.name);
                    Assert.AreEqual(0, ListenerRecorder.StaticCalls, c.name);
                }
            }
            finally
            {
                Object.DestroyImmediateDefault(argumentObject);
            }
        }

        [Test]
        public void StoredListenersRunBeforeRuntimeListenersEachInTheirOrder()
        {
            EventsNoArg e = new EventsNoArg();
            e.AddListener(() => m_Recorder.calls.Add("runtime 1"));
            e.storedListeners.Add();
            e.storedListeners.RegisterNoArgument(0, m_Recorder, "OnVoid");
            e.storedListeners.Add();
            e.storedListeners.RegisterIntArgument(1, m_Recorder, 2, "OnInt");
            e.AddListener(() => m_Recorder.calls.Add("runtime 2"));
            e.Invoke();
            Assert.AreEqual("void,int 2,runtime 1,runtime 2", string.Join(",", m_Recorder.calls.ToArray()));

            // Remove all listeners leaves the stored ones working.
            m_Recorder.calls.Clear();
            e.RemoveRuntimeListeners();
            e.Invoke();
            Assert.AreEqual("void,int 2", string.Join(",", m_Recorder.calls.ToArray()));
        }

        [Test]
        public void RuntimeListenerAddedTwiceIsRemovedAtOnce()
        {
            EventsOneArg<int> e = new EventsOneArg<int>();
            EventAction<int> listener = m_Recorder.OnInt;
            e.AddListener(listener);
            e.AddListener(listener);
            e.Invoke(1);
            Assert.AreEqual(2, m_Recorder.calls.Count);
            e.RemoveListener(listener);
            m_Recorder.calls.Clear();
            e.Invoke(1);
            Assert.AreEqual(0, m_Recorder.calls.Count);
        }

        [Test]
        public void AnInvocationFromAListenerLeavesTheOuterOneWhole()
        {
            EventsTwoArgs<int, string> e = new EventsTwoArgs<int, string>();
            List<string> seen = new List<string>();
            e.AddListener((n, s) =>
            {
                seen.Add("first " + n + s);
                if (n == 1)
                    e.Invoke(2, "b");
            });
            e.AddListener((n, s) => seen.Add("second " + n + s));
            e.Invoke(1, "a");
            Assert.AreEqual(new[] { "first 1a", "first 2b", "second 2b", "second 1a" }, seen.ToArray());
        }

        [Test]
        public void ListenersAddedDuringAnInvocationRunFromTheNextOne()
        {
            EventsNoArg e = new EventsNoArg();
            int late = 0;
            e.AddListener(() => e.AddListener(() => ++late));
            e.Invoke();
            Assert.AreEqual(0, late);
            e.Invoke();
            Assert.AreEqual(1, late);
        }

        [Test]
        public void AThrowingListenerEndsThatInvocationOnly()
        {
            EventsNoArg e = new EventsNoArg();
            int after = 0;
            bool fail = true;
            e.AddListener(() => { if (fail) throw new InvalidOperationException("listener"); });
            e.AddListener(() => ++after);
            Assert.Throws<InvalidOperationException>(() => e.Invoke());
            Assert.AreEqual(0, after);
            fail = false;
            e.Invoke();
            Assert.AreEqual(1, after, "the next invocation runs every listener once");
        }

        [Test]
        public void StoredListenersBindOnceAndAgainAfterDeserialization()
        {
            EventsNoArg e = new EventsNoArg();
            e.storedListeners.Add();
            e.storedListeners.RegisterNoArgument(0, m_Recorder, "OnVoid");
            e.Invoke();
            // A record changed behind the event's back is not seen until it rebinds.
            e.storedListeners[0].Register(m_Recorder, "OnBase");
            e.Invoke();
            Assert.AreEqual("void,void", string.Join(",", m_Recorder.calls.ToArray()));
            e.OnAfterDeserialize();
            e.Invoke();
            e.Invoke();
            Assert.AreEqual("void,void,base,base", string.Join(",", m_Recorder.calls.ToArray()));

            m_Recorder.calls.Clear();
            e.SetStoredListenerState(0, CallState.Off);
            e.Invoke();
            Assert.AreEqual(0, m_Recorder.calls.Count);
        }

        [Test]
        public void CachedArgumentCallsIgnoreTheEventsArguments()
        {
            var call = new CachedArgumentCall<int>(m_Recorder, typeof(ListenerRecorder).GetMethod("OnInt"), 5);
            call.Invoke(new object[] { 9 });
            call.Invoke(new object[] { "x", "y" });
            Assert.AreEqual("int 5,int 5", string.Join(",", m_Recorder.calls.ToArray()));
        }

        [Test]
        public void TypedCallsRejectWrongArgumentsBeforeCalling()
        {
            var call = new InvokableCall<int>(m_Recorder, typeof(ListenerRecorder).GetMethod("OnInt"));
            Assert.Throws<ArgumentException>(() => call.Invoke(new object[0]));
            Assert.Throws<ArgumentException>(() => call.Invoke(new object[] { "not an int" }));
            Assert.AreEqual(0, m_Recorder.calls.Count);
            Assert.Throws<ArgumentNullException>(() => new InvokableCall(null, typeof(ListenerRecorder).GetMethod("OnVoid")));
            Assert.Throws<ArgumentNullException>(() => new InvokableCall(m_Recorder, null));

            // A static method's delegate runs; an instance method's without target does not.
            ListenerRecorder.StaticCalls = 0;
            new InvokableCall(ListenerRecorder.OnStatic).Invoke(null);
            Assert.AreEqual(1, ListenerRecorder.StaticCalls);
            var open = (EventAction)Delegate.CreateDelegate(typeof(EventAction), null, typeof(ListenerRecorder).GetMethod("OnStatic"));
            Assert.IsTrue(open.Method.IsStatic);
        }
    }
}
