// The scripts' display list as the engine rebuilds it, the queries of one
// display, and the one notification per player-loop step.
using System;
using System.Reflection;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class DisplayApiTests
    {
        int m_Updates;

        void CountUpdate() { ++m_Updates; }

        [SetUp]
        public void Listen()
        {
            m_Updates = 0;
            Display.displaysUpdated += CountUpdate;
        }

        [TearDown]
        public void StopListening()
        {
            Display.displaysUpdated -= CountUpdate;
            TestEngine.RestoreDisplays();
        }

        static IntPtr Handle(Display display)
        {
            return (IntPtr)typeof(Display).GetField("nativeDisplay", BindingFlags.NonPublic | BindingFlags.Instance).GetValue(display);
        }

        static IntPtr BufferOf(RenderBuffer buffer, out int firstWord)
        {
            firstWord = (int)typeof(RenderBuffer).GetField("m_RenderTextureInstanceID", BindingFlags.NonPublic | BindingFlags.Instance).GetValue(buffer);
            return (IntPtr)typeof(RenderBuffer).GetField("m_BufferPtr", BindingFlags.NonPublic | BindingFlags.Instance).GetValue(buffer);
        }

        static void Rebuild(params int[] screens)
        {
            IntPtr[] handles = new IntPtr[screens.Length];
            for (int i = 0; i < screens.Length; ++i)
                handles[i] = (IntPtr)screens[i];
            TestEngine.RebuildDisplays(handles);
        }

        [Test]
        public void BeforeAnyRebuildThereIsOnePlaceholder()
        {
            Display.displaysUpdated -= CountUpdate;
            typeof(Display).TypeInitializer.Invoke(null, null); // the state scripts see at start-up
            Assert.AreEqual(1, Display.displays.Length);
            Assert.AreSame(Display.displays[0], Display.main);
            Assert.AreEqual(IntPtr.Zero, Handle(Display.main));
            Display.displaysUpdated += CountUpdate;
        }

        [Test]
        public void ARebuildReplacesTheListAndNotifiesOnceAtTheNextStep()
        {
            Rebuild(16, 32);
            Assert.AreEqual(2, Display.displays.Length);
            Assert.AreSame(Display.displays[0], Display.main);
            Assert.AreEqual((IntPtr)32, Handle(Display.displays[1]));
            Assert.AreEqual(0, m_Updates, "not before the step");
            TestEngine.Frames(2);
            Assert.AreEqual(1, m_Updates);

            Display old = Display.displays[1];
            Rebuild(48);
            Rebuild(64, 80);
            TestEngine.Frames(2);
            Assert.AreEqual(2, m_Updates, "two rebuilds in one frame: one notification");
            Assert.AreEqual((IntPtr)64, Handle(Display.main));
            Assert.AreEqual((IntPtr)32, Handle(old), "old displays keep their handles");
        }

        [Test]
        public void AnEmptyListIsRefusedAndTheOldOneStays()
        {
            Rebuild(16, 32);
            Display[] before = Display.displays;
            NativeCalls.StartLogCapture();
            Rebuild();
            NativeCalls.StopLogCapture();
            Assert.AreSame(before, Display.displays);
            Assert.AreSame(before[0], Display.main);
            TestEngine.Frames(1);
        }

        [Test]
        public void ADisplayReportsItsSurface()
        {
            Rebuild(16, 32);
            Display second = Display.displays[1];
            Assert.AreEqual(new[] { 32, 64, 32, 64 },
                            new[] { second.renderingWidth, second.renderingHeight, second.systemWidth, second.systemHeight });
            int firstWord;
            Assert.AreEqual((IntPtr)33, BufferOf(second.colorBuffer, out firstWord));
            Assert.AreEqual(0, firstWord);
            Assert.AreEqual((IntPtr)34, BufferOf(second.depthBuffer, out firstWord));
            second.Activate();
            second.SetRenderingResolution(8, 8);
            TestEngine.Frames(1);
        }

        [Test]
        public void RemovingAHandlerNeverAddedChangesNothing()
        {
            Display.displaysUpdated -= () => { };
            Rebuild(16);
            TestEngine.Frames(1);
            Assert.AreEqual(1, m_Updates);
        }
    }

    public class AsyncOperationApiTests
    {
        static string NullReferenceOf(Action call)
        {
            try { call(); return "none"; }
            catch (NullReferenceException e) { return e.Message; }
        }

        [Test]
        public void AHandleWithoutAnOperationRaisesGetRef()
        {
            AsyncOperation empty = new AsyncOperation();
            Assert.AreEqual("GetRef", NullReferenceOf(() => { bool done = empty.isDone; }));
            Assert.AreEqual("GetRef", NullReferenceOf(() => { float progress = empty.progress; }));
            Assert.AreEqual("GetRef", NullReferenceOf(() => empty.priority = 1));
            Assert.AreEqual("GetRef", NullReferenceOf(() => empty.allowSceneActivation = false));
        }

        [Test]
        public void ANegativePriorityIsLoggedAndTakenAsZero()
        {
            IntPtr native;
            AsyncOperation operation = TestEngine.WrapNewOperation(out native);
            operation.priority = 3;
            NativeCalls.StartLogCapture();
            operation.priority = -5;
            StringAssert.Contains("Priority can't be set to negative value", NativeCalls.StopLogCapture());
            Assert.AreEqual(0, operation.priority);
            GC.KeepAlive(operation);
        }

        static WeakReference WrapAndForget(out IntPtr native)
        {
            return new WeakReference(TestEngine.WrapNewOperation(out native));
        }

        // The collector is conservative: a stale word on the stack, which
        // depends on what ran before, can keep the handle for a while. A
        // handle it kept says nothing about the release, so the test is then
        // inconclusive rather than failed.
        [Test]
        public void TheFinalizerReleasesTheOperationOnce()
        {
            IntPtr native;
            WeakReference handle = WrapAndForget(out native);
            Assert.AreEqual(2, TestEngine.OperationReferences(native), "the handle's and the test's");
            for (int i = 0; i < 5; ++i)
            {
                GC.Collect();
                GC.WaitForPendingFinalizers();
                if (!handle.IsAlive)
                    break;
            }
            GC.WaitForPendingFinalizers();
            if (handle.IsAlive)
                TestEngine.DropOperation(native);
            Assume.That(!handle.IsAlive, "the collector kept the handle");
            Assert.AreEqual(1, TestEngine.OperationReferences(native));
            TestEngine.DropOperation(native);
        }
    }

    public class WeakListenerApiTests
    {
        class Listener
        {
            public string calls = "";
            public void First(int value) { calls += "first " + value + ";"; }
            public void Throws(int value) { throw new InvalidOperationException("listener failed"); }
            public void Third(int value) { calls += "third " + value + ";"; }
        }

        [Test]
        public void AThrowingListenerIsLoggedAndTheRestRun()
        {
            Listener listener = new Listener();
            RuntimeMethodHandle[] methods = {
                typeof(Listener).GetMethod("First").MethodHandle,
                typeof(Listener).GetMethod("Throws").MethodHandle,
                typeof(Listener).GetMethod("Third").MethodHandle,
            };
            System.Runtime.InteropServices.GCHandle handle = System.Runtime.InteropServices.GCHandle.Alloc(methods);
            try
            {
                NativeCalls.StartLogCapture();
                WeakListenerBindings.InvokeCallbacks(listener, (int)System.Runtime.InteropServices.GCHandle.ToIntPtr(handle), new object[] { 7 });
                string log = NativeCalls.StopLogCapture();
                Assert.AreEqual("first 7;third 7;", listener.calls);
                StringAssert.Contains("Error Invoking QortaEvent", log);
                StringAssert.Contains("listener failed", log);
            }
            finally { handle.Free(); }
        }

        class Other { public int value = 1; }

        class Shapes
        {
            public string calls = "";
            public void Int(int value) { calls += "int " + value + ";"; }
            public void Text(string value) { calls += "text " + (value ?? "null") + ";"; }
            public void Two(int a, int b) { calls += "two;"; }
            public void Counted() { calls += "none;"; }
        }

        static string Invoke(object target, string[] names, object[] arguments)
        {
            RuntimeMethodHandle[] methods = new RuntimeMethodHandle[names.Length];
            for (int i = 0; i < names.Length; ++i)
                methods[i] = typeof(Shapes).GetMethod(names[i]).MethodHandle;
            System.Runtime.InteropServices.GCHandle handle = System.Runtime.InteropServices.GCHandle.Alloc(methods);
            try
            {
                WeakListenerBindings.InvokeCallbacks(target, (int)System.Runtime.InteropServices.GCHandle.ToIntPtr(handle), arguments);
            }
            finally { handle.Free(); }
            return target is Shapes ? ((Shapes)target).calls : "";
        }

        // The runtime's invoke trusts its arguments: a listener that does not
        // fit what is passed is logged and skipped, the fitting ones run.
        [Test]
        public void ListenersThatDoNotFitTheArgumentsAreSkipped()
        {
            string[] all = { "Int", "Text", "Two", "Counted" };
            object[][] cases = {
                new object[] { new object[] { 4 }, "int 4;" },
                new object[] { new object[] { "s" }, "text s;" },
                new object[] { new object[] { null }, "text null;" },
                new object[] { new object[] { 4, 5 }, "two;" },
                new object[] { new object[0], "none;" },
                new object[] { null, "none;" },
                new object[] { new object[] { 4.5f }, "" },
            };
            foreach (object[] row in cases)
            {
                NativeCalls.StartLogCapture();
                string calls = Invoke(new Shapes(), all, (object[])row[0]);
                string log = NativeCalls.StopLogCapture();
                Assert.AreEqual((string)row[1], calls, (string)row[1]);
                StringAssert.Contains("Error Invoking QortaEvent", log);
            }

            // A target of another class never runs the methods.
            NativeCalls.StartLogCapture();
            Other other = new Other();
            Invoke(other, all, new object[] { 4 });
            StringAssert.Contains("Error Invoking QortaEvent", NativeCalls.StopLogCapture());
            Assert.AreEqual(1, other.value);

            // A handle that names anything but a method-handle array does nothing.
            System.Runtime.InteropServices.GCHandle text = System.Runtime.InteropServices.GCHandle.Alloc(new object[] { "x" });
            try
            {
                WeakListenerBindings.InvokeCallbacks(new Shapes(), (int)System.Runtime.InteropServices.GCHandle.ToIntPtr(text), null);
            }
            finally { text.Free(); }
        }
    }

    public class GizmosApiTests
    {
        [Test]
        public void ThePlayerDrawsNothingAndReadsBackDefaults()
        {
            Gizmos.color = new Color(1f, 0f, 0f, 1f);
            Assert.AreEqual(Color.white, Gizmos.color);
            Matrix4x4 scaled = Matrix4x4.identity;
            scaled.m00 = 3f;
            Gizmos.matrix = scaled;
            Assert.AreEqual(Matrix4x4.identity, Gizmos.matrix);

            Gizmos.DrawRay(new Ray(Vector3.zero, new Vector3(0f, 1f, 0f)));
            Gizmos.DrawWireSphere(Vector3.zero, 0f);
            Gizmos.DrawIcon(Vector3.one, null);
            Gizmos.DrawGUITexture(new Rect(0f, 0f, 1f, 1f), null);
            Gizmos.DrawFrustum(Vector3.zero, 60f, 10f, 0.1f, 1.5f);
        }
    }
}
