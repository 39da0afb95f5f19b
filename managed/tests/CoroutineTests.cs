// Coroutines as scripts run them: what each yielded value waits for (the pass
// and frame the coroutine resumes in), their life with the behaviour, and the
// managed handle's release.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.Serialization;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    // Notes each pass of its own with the frame it ran in.
    public class PassRecorder : MonoBehaviour
    {
        public static List<string> log = new List<string>();
        public static void Note(string what) { log.Add(TestEngine.FrameCount() + " " + what); }

        void FixedUpdate() { Note("fixed"); }
        void Update() { Note("update"); OnUpdate(); }
        void LateUpdate() { Note("late"); }
        protected virtual void OnUpdate() {}
    }

    // Starts Run(yielded) from its first Update, as scripts usually do.
    public class Yielder : PassRecorder
    {
        public Func<object> yielded;
        public Coroutine started;
        bool done;

        protected override void OnUpdate()
        {
            if (done || yielded == null)
                return;
            done = true;
            started = RunCoroutine(Run(yielded()));
        }

        public IEnumerator Run(object value)
        {
            Note("start");
            yield return value;
            Note("resumed");
        }
    }

    public class CoroutineYieldTests
    {
        [SetUp]
        public void ClearLog() { PassRecorder.log.Clear(); }

        // The frame, relative to the start, and the entry before the resumption.
        static string Resumption(int startFrame)
        {
            List<string> log = PassRecorder.log;
            int at = log.FindIndex(line => line.EndsWith(" resumed"));
            if (at < 0)
                return "never: " + string.Join(", ", log.ToArray());
            int frame = int.Parse(log[at].Split(' ')[0]) - startFrame;
            return "+" + frame + " after " + log[at - 1].Substring(log[at - 1].IndexOf(' ') + 1);
        }

        static Yielder NewYielder()
        {
            return TestEngine.AddScript<Yielder>("yielder");
        }

        // Starts the coroutine from the yielder's Update in the next frame and
        // runs three more: the resumption relative to that frame.
        static string RunFromUpdate(Yielder yielder, Func<object> yielded)
        {
            PassRecorder.log.Clear();
            yielder.yielded = yielded;
            int startFrame = TestEngine.FrameCount();
            TestEngine.Frames(4, kFrameSeconds);
            return Resumption(startFrame);
        }

        // A little over one fixed step: every frame runs one.
        const double kFrameSeconds = 0.0201;

        static IEnumerator Inner(int frames)
        {
            for (int i = 0; i < frames; ++i)
                yield return null;
            PassRecorder.Note("inner done");
        }

        [TestCase("null", "+1 after update")]
        [TestCase("WaitForSeconds(0)", "+1 after update")]
        [TestCase("WaitForEndOfFrame", "+0 after late")]
        [TestCase("WaitForFixedUpdate", "+1 after fixed")]
        [TestCase("finished Coroutine", "+0 after start")]
        [TestCase("running Coroutine", "+2 after inner done")]
        [TestCase("other object", "+1 after update")]
        public void ResumesInThePassAndFrameOfWhatItYields(string kind, string expected)
        {
            Yielder yielder = NewYielder();
            Func<object> yielded;
            switch (kind)
            {
            case "null": yielded = () => null; break;
            case "WaitForSeconds(0)": yielded = () => new WaitForSeconds(0); break;
            case "WaitForEndOfFrame": yielded = () => new WaitForEndOfFrame(); break;
            case "WaitForFixedUpdate": yielded = () => new WaitForFixedUpdate(); break;
            case "finished Coroutine":
                Coroutine finished = yielder.RunCoroutine(Inner(1));
                TestEngine.Frames(2, kFrameSeconds);
                yielded = () => finished;
                break;
            case "running Coroutine": yielded = () => yielder.RunCoroutine(Inner(2)); break;
            default: yielded = () => "text"; break;
            }
            Assert.AreEqual(expected, RunFromUpdate(yielder, yielded));
            Object.DestroyNoDelay(yielder);
        }

        [Test]
        public void WaitForSecondsResumesOnceTheClockPassedIt()
        {
            Yielder yielder = NewYielder();
            PassRecorder.log.Clear();
            yielder.yielded = () => new WaitForSeconds(0.5f);
            int startFrame = TestEngine.FrameCount();
            TestEngine.Frames(1, kFrameSeconds);
            TestEngine.Frames(1, 0.3);
            Assert.AreEqual(-1, PassRecorder.log.FindIndex(line => line.EndsWith(" resumed")));
            TestEngine.Frames(1, 0.3);
            Assert.AreEqual("+2 after update", Resumption(startFrame));
            Object.DestroyNoDelay(yielder);
        }
    }
}

namespace QortaEngine.Tests
{
    public class Runner : PassRecorder
    {
        public IEnumerator Never() { Note("never ran"); yield break; }

        public IEnumerator Named(string tag)
        {
            while (true)
            {
                Note("named " + tag);
                yield return null;
            }
        }

        public IEnumerator Loop()
        {
            while (true)
            {
                Note("loop");
                yield return null;
            }
        }

        public IEnumerator Frames(int count)
        {
            for (int i = 0; i < count; ++i)
                yield return null;
            Note("frames done");
        }

        public IEnumerator WaitForRequest(object request)
        {
            yield return request;
            Note("request resumed");
        }

        public IEnumerator WaitFor(object what, string tag)
        {
            yield return what;
            Note(tag + " resumed");
        }
    }

    // Start may itself be a coroutine.
    public class CoroutineStart : PassRecorder
    {
        IEnumerator Start()
        {
            Note("start");
            yield return null;
            Note("resumed");
        }
    }

    public class CoroutineLifeTests
    {
        Runner runner;

        [SetUp]
        public void NewRunner()
        {
            PassRecorder.log.Clear();
            runner = TestEngine.AddScript<Runner>("runner");
        }

        [TearDown]
        public void DestroyRunner()
        {
            if (runner)
                Object.DestroyImmediateDefault(runner);
        }

        // The coroutines' own notes, in order, without frames and passes.
        static string[] Events()
        {
            List<string> events = new List<string>();
            foreach (string line in PassRecorder.log)
            {
                string what = line.Substring(line.IndexOf(' ') + 1);
                if (what != "fixed" && what != "update" && what != "late")
                    events.Add(what);
            }
            return events.ToArray();
        }

        static int Count(string what)
        {
            return PassRecorder.log.FindAll(line => line.EndsWith(" " + what)).Count;
        }

        [Test]
        public void ACoroutineThatNeverYieldsGivesNoHandle()
        {
            Assert.IsNull(runner.RunCoroutine(runner.Never()));
            Assert.AreEqual(1, Count("never ran"));
            Assert.IsNotNull(runner.RunCoroutine(runner.Frames(1)));
        }

        [Test]
        public void StopByNameStopsTheFirstAndCancelsEveryResumptionOfTheName()
        {
            runner.StartCoroutine("Named", "a");
            runner.StartCoroutine("Named", "b");
            runner.RunCoroutineByName("Loop");
            TestEngine.Frames(1);
            Assert.AreEqual(2, Count("named a"));
            runner.StopCoroutine("Named");
            TestEngine.Frames(2);
            Assert.AreEqual(2, Count("named a"));
            Assert.AreEqual(2, Count("named b"));
            Assert.AreEqual(4, Count("loop"));
        }

        [Test]
        public void StoppingByEnumeratorOrHandleStopsOnlyThatOne()
        {
            IEnumerator first = runner.Named("a");
            runner.RunCoroutine(first);
            Coroutine second = runner.RunCoroutine(runner.Named("b"));
            runner.RunCoroutine(runner.Named("c"));
            runner.StopCoroutineByEnumerator(first);
            runner.StopCoroutineByHandle(second);
            TestEngine.Frames(1);
            Assert.AreEqual(new[] { 1, 1, 2 }, new[] { Count("named a"), Count("named b"), Count("named c") });
        }

        [Test]
        public void DeactivationStopsEveryCoroutineAndReactivationRestartsNone()
        {
            runner.RunCoroutine(runner.Loop());
            runner.RunCoroutine(runner.Named("a"));
            runner.gameObject.SetActive(false);
            runner.gameObject.SetActive(true);
            TestEngine.Frames(2);
            Assert.AreEqual(1, Count("loop"));
            Assert.AreEqual(1, Count("named a"));
        }

        [Test]
        public void StartingOnAnInactiveObjectLogsAndGivesNothing()
        {
            runner.gameObject.SetActive(false);
            NativeCalls.StartLogCapture();
            Assert.IsNull(runner.RunCoroutine(runner.Loop()));
            Assert.IsNull(runner.RunCoroutineByName("Loop"));
            string log = NativeCalls.StopLogCapture();
            StringAssert.Contains("Coroutine couldn't be started because the the game object 'runner' is inactive!", log);
            StringAssert.Contains("Coroutine 'Loop' couldn't be started because the the game object 'runner' is inactive!", log);
            Assert.AreEqual(0, Count("loop"));
        }

        [Test]
        public void ArgumentsAndDestroyedBehavioursRaiseBeforeAnythingStarts()
        {
            Assert.Throws<NullReferenceException>(() => runner.RunCoroutine((IEnumerator)null));
            Assert.Throws<NullReferenceException>(() => runner.StartCoroutine((string)null, null));
            Assert.AreEqual("(null)", Assert.Throws<NullReferenceException>(() => runner.StopCoroutineByHandle((Coroutine)null)).Message);
            NativeCalls.StartLogCapture();
            runner.RunCoroutineByName("Missing");
            StringAssert.Contains("Coroutine 'Missing' couldn't be started!", NativeCalls.StopLogCapture());
            Runner destroyed = runner;
            Object.DestroyImmediateDefault(runner);
            Assert.Throws<NullReferenceException>(() => destroyed.RunCoroutine(destroyed.Loop()));
            Assert.AreEqual(0, Count("loop"));
        }

        [Test]
        public void AStartThatYieldsRunsAsACoroutine()
        {
            CoroutineStart script = TestEngine.AddScript<CoroutineStart>("start");
            TestEngine.Frames(2);
            Assert.AreEqual(new[] { "start", "resumed" }, Events());
            Object.DestroyImmediateDefault(script);
        }

        [Test]
        public void UseGUILayoutIsOnUntilTurnedOff()
        {
            Assert.IsTrue(runner.useGUILayout);
            runner.useGUILayout = false;
            Assert.IsFalse(runner.useGUILayout);
        }

        [Test]
        public void OnlyTheFirstOfTwoWaitersIsResumedByTheCoroutine()
        {
            Coroutine awaited = runner.RunCoroutine(runner.Frames(1));
            runner.RunCoroutine(runner.WaitFor(awaited, "first"));
            NativeCalls.StartLogCapture();
            runner.RunCoroutine(runner.WaitFor(awaited, "second"));
            StringAssert.Contains("Another coroutine is already waiting for this coroutine!", NativeCalls.StopLogCapture());
            TestEngine.Frames(3);
            Assert.AreEqual(new[] { "frames done", "first resumed" }, Events());
        }
    }
}

namespace QortaEngine.Tests
{
    // Start waits on an operation, then stops its own coroutines or destroys
    // itself, from the step the operation resumed or a later one.
    public class SelfStopper : PassRecorder
    {
        public static object awaited;
        public static int framesAfter;
        public static string how;

        IEnumerator Start()
        {
            yield return awaited;
            for (int i = 0; i < framesAfter; ++i)
                yield return null;
            Note("stopping");
            if (how == "destroy")
                Object.DestroyImmediateDefault(this);
            else
                StopAllCoroutines();
            yield return null;
            Note("after stop");
        }
    }

    public class CoroutineOperationTests
    {
        Runner runner;
        IntPtr operation;

        [SetUp]
        public void NewRunnerAndOperation()
        {
            PassRecorder.log.Clear();
            runner = TestEngine.AddScript<Runner>("runner");
            operation = TestEngine.NewOperation();
        }

        [TearDown]
        public void DropThem()
        {
            if (runner)
                Object.DestroyImmediateDefault(runner);
            TestEngine.DropOperation(operation);
        }

        static bool Resumed(string tag) { return PassRecorder.log.Exists(line => line.EndsWith(" " + tag + " resumed")); }

        [Test]
        public void AnOperationResumesItsFirstWaiterOnCompletionAndTheSecondNextFrame()
        {
            TestOperation yielded = new TestOperation(operation);
            runner.RunCoroutine(runner.WaitFor(yielded, "first"));
            Assert.AreEqual(2, TestEngine.OperationReferences(operation));
            NativeCalls.StartLogCapture();
            runner.RunCoroutine(runner.WaitFor(yielded, "second"));
            StringAssert.Contains("This asynchronous operation is already being yielded from another coroutine.",
                                  NativeCalls.StopLogCapture());
            TestEngine.Frames(2);
            Assert.IsTrue(Resumed("second"));
            Assert.IsFalse(Resumed("first"));
            TestEngine.CompleteOperation(operation);
            Assert.IsTrue(Resumed("first"));
            Assert.AreEqual(1, TestEngine.OperationReferences(operation));
        }

        // The record is the script's own (no handle): a second release of it
        // would delete it twice.
        [TestCase(0, "stop all")]
        [TestCase(1, "stop all")]
        [TestCase(0, "destroy")]
        [TestCase(1, "destroy")]
        public void ACoroutineResumedByTheOperationCanStopItself(int framesAfter, string how)
        {
            SelfStopper.awaited = new TestOperation(operation);
            SelfStopper.framesAfter = framesAfter;
            SelfStopper.how = how;
            // Records of handles that earlier tests dropped go back on the
            // main thread after a collection: let them go first, so that the
            // counts below are this test's own.
            GC.Collect();
            GC.WaitForPendingFinalizers();
            TestEngine.Frames(1);
            int live = TestEngine.LiveCoroutines();
            SelfStopper script = TestEngine.AddScript<SelfStopper>("stopper");
            TestEngine.Frames(1);
            Assert.AreEqual(live + 1, TestEngine.LiveCoroutines());
            TestEngine.CompleteOperation(operation);
            TestEngine.Frames(2 + framesAfter);
            Assert.IsTrue(PassRecorder.log.Exists(line => line.EndsWith(" stopping")));
            Assert.IsFalse(PassRecorder.log.Exists(line => line.EndsWith(" after stop")));
            Assert.AreEqual(live, TestEngine.LiveCoroutines());
            Assert.AreEqual(1, TestEngine.OperationReferences(operation));
            if (script)
                Object.DestroyImmediateDefault(script);
        }

        [Test]
        public void ADoneOperationResumesNextFrame()
        {
            TestEngine.CompleteOperation(operation);
            runner.RunCoroutine(runner.WaitFor(new TestOperation(operation), "done"));
            Assert.IsFalse(Resumed("done"));
            TestEngine.Frames(1);
            Assert.IsTrue(Resumed("done"));
            Assert.AreEqual(1, TestEngine.OperationReferences(operation));
        }

        [Test]
        public void DestroyingTheWaitingBehaviourReleasesCallbackAndReference()
        {
            runner.RunCoroutine(runner.WaitFor(new TestOperation(operation), "waiting"));
            Assert.IsTrue(TestEngine.OperationHasCallback(operation));
            Object.DestroyImmediateDefault(runner);
            Assert.IsFalse(TestEngine.OperationHasCallback(operation));
            Assert.AreEqual(1, TestEngine.OperationReferences(operation));
            TestEngine.CompleteOperation(operation);
            Assert.IsFalse(Resumed("waiting"));
        }
    }

    public class CoroutineHandleTests
    {
        // The handle and the record it holds; the handle is dropped at once.
        static WeakReference StartAndForget(Runner runner, out IntPtr record)
        {
            Coroutine handle = runner.RunCoroutine(runner.Frames(1));
            record = (IntPtr)typeof(Coroutine).GetField("m_Ptr", BindingFlags.NonPublic | BindingFlags.Instance).GetValue(handle);
            return new WeakReference(handle);
        }

        // A weak reference is cleared before the finalizer runs, and a
        // collection of its own may have cleared it already: always wait for
        // the pending finalizers at least once.
        static void CollectUntilGone(WeakReference handle)
        {
            for (int i = 0; i < 5; ++i)
            {
                GC.Collect();
                GC.WaitForPendingFinalizers();
                if (!handle.IsAlive)
                    break;
            }
        }

        // The collector may finalize other tests' handles at any time, so the
        // checks follow this record and only bound the counts.
        [Test]
        public void AFinalizedHandleIsReleasedOnTheMainThreadBeforeTheNextPass()
        {
            Runner runner = TestEngine.AddScript<Runner>("runner");
            IntPtr record;
            WeakReference handle = StartAndForget(runner, out record);
            TestEngine.Frames(1);
            CollectUntilGone(handle);
            Assume.That(!handle.IsAlive, "the collector kept the handle");
            // Finished, and queued: the record waits for the main thread.
            Assert.IsTrue(TestEngine.CoroutineReleaseQueued(record));
            int live = TestEngine.LiveCoroutines();
            TestEngine.Frames(1);
            Assert.IsFalse(TestEngine.CoroutineReleaseQueued(record));
            Assert.LessOrEqual(TestEngine.LiveCoroutines(), live - 1);
            Object.DestroyImmediateDefault(runner);
        }

        static readonly FieldInfo kRecordField = typeof(Coroutine).GetField("m_Ptr", BindingFlags.NonPublic | BindingFlags.Instance);
        static void Release(Coroutine handle) { typeof(Coroutine).GetMethod("ReleaseCoroutine", BindingFlags.NonPublic | BindingFlags.Instance).Invoke(handle, null); }

        // A handle whose field a script wrote (an unmapped address, one inside
        // a live record, a record already let go, another kind's record) is
        // stopped as a missing one, waited for as a finished one, and its
        // release frees nothing.
        [Test]
        public void AHandleWithAForgedRecordIsRefusedAndReleasesNothing()
        {
            Runner runner = TestEngine.AddScript<Runner>("forged handles");
            var forged = (Coroutine)FormatterServices.GetUninitializedObject(typeof(Coroutine));
            Coroutine live = null;
            try
            {
                live = runner.RunCoroutine(runner.Loop());
                IntPtr liveRecord = (IntPtr)kRecordField.GetValue(live);
                Coroutine gone = runner.RunCoroutine(runner.Frames(1));
                IntPtr goneRecord = (IntPtr)kRecordField.GetValue(gone);
                TestEngine.Frames(2);
                Release(gone);
                kRecordField.SetValue(gone, IntPtr.Zero);
                TestEngine.Frames(1);
                Assert.IsFalse(TestEngine.CoroutineReleaseQueued(goneRecord));
                var anotherKind = new MaterialPropertyBlock();
                var addresses = new[] {
                    // First, while no record was made since it was let go.
                    new KeyValuePair<string, IntPtr>("let go", goneRecord),
                    new KeyValuePair<string, IntPtr>("unmapped", new IntPtr(0x40)),
                    new KeyValuePair<string, IntPtr>("inside", new IntPtr(liveRecord.ToInt64() + 8)),
                    new KeyValuePair<string, IntPtr>("another kind", (IntPtr)typeof(MaterialPropertyBlock).GetField("m_Ptr", BindingFlags.NonPublic | BindingFlags.Instance).GetValue(anotherKind)),
                };
                foreach (var address in addresses)
                {
                    PassRecorder.log.Clear();
                    kRecordField.SetValue(forged, address.Value);
                    Assert.Throws<NullReferenceException>(() => runner.StopCoroutineByHandle(forged), address.Key);
                    runner.RunCoroutine(runner.WaitFor(forged, address.Key));
                    Release(forged);
                    TestEngine.Frames(2);
                    Assert.IsTrue(PassRecorder.log.Exists(line => line.EndsWith(" " + address.Key + " resumed")), address.Key);
                    Assert.IsTrue(PassRecorder.log.Exists(line => line.EndsWith(" loop")), "the live coroutine runs on past a " + address.Key + " address");
                }
                // A copy of the live handle's field lets go of that record
                // once: the live handle then reads as a missing one, and its
                // own release frees nothing more.
                kRecordField.SetValue(forged, liveRecord);
                runner.StopCoroutineByHandle(forged);
                Release(forged);
                TestEngine.Frames(1);
                Assert.IsFalse(TestEngine.CoroutineReleaseQueued(liveRecord));
                Assert.Throws<NullReferenceException>(() => runner.StopCoroutineByHandle(live), "the copied record went");
                Release(live);
                TestEngine.Frames(1);
                GC.KeepAlive(anotherKind);
            }
            finally
            {
                kRecordField.SetValue(forged, IntPtr.Zero);
                if (live != null)
                    kRecordField.SetValue(live, IntPtr.Zero);
                Object.DestroyImmediateDefault(runner);
                PassRecorder.log.Clear();
            }
        }
    }
}

namespace QortaEngine.Tests
{
    public class CoroutineRequestTests
    {
        Runner runner;
        IntPtr request;

        [SetUp]
        public void NewRunnerAndRequest()
        {
            PassRecorder.log.Clear();
            runner = TestEngine.AddScript<Runner>("runner");
            request = TestEngine.NewRequest();
        }

        [TearDown]
        public void DropThem()
        {
            if (runner)
                Object.DestroyImmediateDefault(runner);
            TestEngine.DeleteRequest(request);
        }

        static int Resumptions() { return PassRecorder.log.FindAll(line => line.EndsWith(" request resumed")).Count; }

        [Test]
        public void ARequestResumesOnceOnTheFirstPassAfterItFinished()
        {
            runner.RunCoroutine(runner.WaitFor(new TestRequest(request), "request"));
            TestEngine.Frames(2);
            Assert.AreEqual(0, Resumptions());
            TestEngine.FinishRequest(request);
            Assert.AreEqual(0, Resumptions());
            TestEngine.Frames(2);
            Assert.AreEqual(1, Resumptions());
        }

        [Test]
        public void WithoutANativeRequestTheCoroutineIsLeftWaiting()
        {
            runner.RunCoroutine(runner.WaitFor(new TestRequest(IntPtr.Zero), "request"));
            TestEngine.Frames(2);
            Assert.AreEqual(0, Resumptions());
        }

        [Test]
        public void StoppingEveryCoroutineDropsThePoll()
        {
            Assert.IsNotNull(runner.StartCoroutine("WaitForRequest", new TestRequest(request)));
            runner.StopAllCoroutines();
            TestEngine.FinishRequest(request);
            NativeCalls.StartLogCapture();
            TestEngine.Frames(2);
            // A poll left behind would deliver to the stopped record.
            StringAssert.DoesNotContain("Coroutine continue failure", NativeCalls.StopLogCapture());
            Assert.AreEqual(0, Resumptions());
        }
    }
}

namespace QortaEngine.Tests
{
    // An enumerator that ends its own coroutine from inside one of its steps:
    // from MoveNext or from the Current getter, in one of the four ways, and
    // then yields what it was given; or throws from one of the two instead.
    public class SelfEndingEnumerator : IEnumerator
    {
        public MonoBehaviour owner;
        public string where; // "MoveNext" or "Current"
        public string how;   // "StopCoroutine", "StopAllCoroutines", "deactivate", "destroy" or "throw"
        public int atStep;
        public object yielded;
        public int steps;

        public bool MoveNext()
        {
            ++steps;
            if (where == "MoveNext" && steps == atStep)
                End();
            return steps <= atStep + 2;
        }

        public object Current
        {
            get
            {
                if (where == "Current" && steps == atStep)
                    End();
                return steps == atStep ? yielded : null;
            }
        }

        public void Reset() {}

        void End()
        {
            switch (how)
            {
            case "StopCoroutine": owner.StopCoroutineByEnumerator(this); break;
            case "StopAllCoroutines": owner.StopAllCoroutines(); break;
            case "deactivate": owner.gameObject.SetActive(false); break;
            case "destroy": Object.DestroyImmediateDefault(owner); break;
            default: throw new InvalidOperationException("step " + steps + " failed");
            }
        }
    }

    // Runs the enumerator it is given as its Start coroutine: the record is
    // the script's own (no handle keeps it), so it goes when the coroutine ends.
    public class EnumeratorStarter : PassRecorder
    {
        public static SelfEndingEnumerator next;

        IEnumerator Start()
        {
            next.owner = this;
            return next;
        }
    }

    // Coroutines that wait for each other: Outer waits for Middle, which
    // waits for Inner; with fail set, Inner throws after its first frame.
    public class Nested : PassRecorder
    {
        public bool fail;

        public IEnumerator Outer(bool threeLevels)
        {
            yield return RunCoroutine(threeLevels ? Middle() : Inner());
            Note("outer done");
        }

        public IEnumerator Middle()
        {
            yield return RunCoroutine(Inner());
            Note("middle done");
        }

        public IEnumerator Inner()
        {
            yield return null;
            if (fail)
                throw new InvalidOperationException("inner failed");
            yield return null;
            Note("inner done");
        }
    }

    public class CoroutineEndingTests
    {
        GameObject holder;
        IntPtr operation;
        int live;

        [SetUp]
        public void NewOperation()
        {
            PassRecorder.log.Clear();
            live = TestEngine.LiveCoroutines();
            operation = TestEngine.NewOperation();
        }

        [TearDown]
        public void DropThem()
        {
            if (holder)
                Object.DestroyImmediateDefault(holder);
            TestEngine.DropOperation(operation);
        }

        // Whatever way the coroutine ends in whichever step, it gets no
        // further step, its record goes, and nothing it yielded after its
        // end keeps a resumption: no call for a missing owner, no operation
        // callback or reference.
        [TestCase("Current", "StopCoroutine", 1, "operation")]
        [TestCase("Current", "StopAllCoroutines", 1, "operation")]
        [TestCase("Current", "deactivate", 1, "operation")]
        [TestCase("Current", "destroy", 1, "operation")]
        [TestCase("Current", "StopCoroutine", 2, "operation")]
        [TestCase("Current", "StopAllCoroutines", 2, "operation")]
        [TestCase("Current", "deactivate", 2, "operation")]
        [TestCase("Current", "destroy", 2, "operation")]
        [TestCase("Current", "StopCoroutine", 1, "seconds")]
        [TestCase("Current", "StopAllCoroutines", 1, "seconds")]
        [TestCase("Current", "deactivate", 1, "seconds")]
        [TestCase("Current", "destroy", 1, "seconds")]
        [TestCase("Current", "StopCoroutine", 2, "seconds")]
        [TestCase("Current", "StopAllCoroutines", 2, "seconds")]
        [TestCase("Current", "deactivate", 2, "seconds")]
        [TestCase("Current", "destroy", 2, "seconds")]
        [TestCase("Current", "throw", 1, "operation")]
        [TestCase("Current", "throw", 2, "seconds")]
        [TestCase("MoveNext", "StopCoroutine", 1, "operation")]
        [TestCase("MoveNext", "StopAllCoroutines", 2, "operation")]
        [TestCase("MoveNext", "deactivate", 2, "seconds")]
        [TestCase("MoveNext", "destroy", 1, "seconds")]
        [TestCase("MoveNext", "throw", 1, "operation")]
        [TestCase("MoveNext", "throw", 2, "seconds")]
        public void ACoroutineEndedInsideItsStepGetsNoResumption(string where, string how, int atStep, string yielded)
        {
            // The wait is long: a resumption left behind would hold the record.
            SelfEndingEnumerator routine = new SelfEndingEnumerator {
                where = where, how = how, atStep = atStep,
                yielded = yielded == "operation" ? (object)new TestOperation(operation) : new WaitForSeconds(1000f)
            };
            EnumeratorStarter.next = routine;
            NativeCalls.StartLogCapture();
            holder = TestEngine.AddScript<EnumeratorStarter>("starter").gameObject;
            TestEngine.Frames(4);
            TestEngine.CompleteOperation(operation);
            TestEngine.Frames(2);
            string log = NativeCalls.StopLogCapture();

            Assert.AreEqual(atStep, routine.steps, "steps taken");
            StringAssert.DoesNotContain("Coroutine continue failure", log);
            if (how == "throw")
                StringAssert.Contains("step " + atStep + " failed", log);
            Assert.IsFalse(TestEngine.OperationHasCallback(operation));
            Assert.AreEqual(1, TestEngine.OperationReferences(operation));
            // Other tests' handles may be finalized meanwhile: a bound.
            Assert.LessOrEqual(TestEngine.LiveCoroutines(), live, "records left");
        }

        [Test]
        public void ThreeLevelsFinishInnermostFirstWithinOneStep()
        {
            Nested nested = TestEngine.AddScript<Nested>("nested");
            nested.RunCoroutine(nested.Outer(true));
            TestEngine.Frames(3);
            string[] done = PassRecorder.log.FindAll(line => line.EndsWith(" done")).ToArray();
            Assert.AreEqual(3, done.Length, string.Join(", ", PassRecorder.log.ToArray()));
            Assert.AreEqual(new[] { "inner done", "middle done", "outer done" },
                            Array.ConvertAll(done, line => line.Substring(line.IndexOf(' ') + 1)));
            // One frame for all three.
            Assert.AreEqual(done[0].Split(' ')[0], done[2].Split(' ')[0]);
            Object.DestroyImmediateDefault(nested.gameObject);
        }

        // The waiting coroutine ends with the one it waits for, and the log
        // says which one ended.
        [TestCase(false)]
        [TestCase(true)]
        public void AnInnerExceptionEndsTheCoroutinesWaitingForIt(bool threeLevels)
        {
            Nested nested = TestEngine.AddScript<Nested>("nested");
            nested.fail = true;
            NativeCalls.StartLogCapture();
            nested.RunCoroutine(nested.Outer(threeLevels));
            TestEngine.Frames(3);
            string log = NativeCalls.StopLogCapture();
            StringAssert.Contains("inner failed", log);
            StringAssert.Contains("Coroutine '<Outer>", log);
            if (threeLevels)
                StringAssert.Contains("Coroutine '<Middle>", log);
            StringAssert.Contains("ends because the coroutine it waits for failed", log);
            Assert.IsFalse(PassRecorder.log.Exists(line => line.EndsWith(" done")));
            Object.DestroyImmediateDefault(nested.gameObject);
        }
    }
}
