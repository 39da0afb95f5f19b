// Web requests used the awkward ways scripts use them: waits that are stopped
// or shared, disposal from several threads, odd URLs, header arrays and
// charset names.
using System;
using System.Collections;
using System.Reflection;
using System.Runtime.Serialization;
using System.Text;
using System.Threading;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class WWWReviewTests
    {
        [SetUp]
        public void AnswerDownloads() { TestEngine.UseScriptedDownloads(true); }

        [TearDown]
        public void NoBackEnd() { TestEngine.UseScriptedDownloads(false); }

        // Downloads still alive once the scripted back end lets go of the last one.
        static int LiveDownloads()
        {
            TestEngine.UseScriptedDownloads(false);
            int live = TestEngine.LiveDownloads();
            TestEngine.UseScriptedDownloads(true);
            return live;
        }

        static byte[] Ascii(string text) { return Encoding.ASCII.GetBytes(text); }

        static int Resumptions(string tag) { return PassRecorder.log.FindAll(line => line.EndsWith(" " + tag + " resumed")).Count; }

        [TestCase("enumerator", true, TestName = "stopped by its enumerator")]
        [TestCase("record", true, TestName = "stopped by its Coroutine")]
        [TestCase("all", true, TestName = "stopped with all the others")]
        [TestCase("enumerator", false, TestName = "stopped by its enumerator, the server never answers")]
        [TestCase("record", false, TestName = "stopped by its Coroutine, the server never answers")]
        public void ACoroutineStoppedWhileWaitingNeverResumesAndLetsGoOfTheDownload(string how, bool answered)
        {
            int before = TestEngine.LiveDownloads();
            Runner runner = TestEngine.AddScript<Runner>("stopped www runner");
            PassRecorder.log.Clear();
            WWW www = new WWW("test://stopped");
            IEnumerator routine = runner.WaitFor(www, "stopped");
            Coroutine started = runner.RunCoroutine(routine);
            TestEngine.Frames(2);
            if (how == "enumerator")
                runner.StopCoroutineByEnumerator(routine);
            else if (how == "record")
                runner.StopCoroutineByHandle(started);
            else
                runner.StopAllCoroutines();
            NativeCalls.StartLogCapture();
            if (answered)
                TestEngine.AnswerLastDownload(Ascii("late"), "", true);
            TestEngine.Frames(3);
            string logged = NativeCalls.StopLogCapture();
            www.Dispose();
            int live = LiveDownloads();
            Object.DestroyImmediateDefault(runner);
            Assert.AreEqual(0, Resumptions("stopped"));
            Assert.AreEqual("", logged, "a stopped wait ends quietly");
            Assert.AreEqual(before, live, "nothing holds the download once the request is disposed");
        }

        [Test]
        public void TwoCoroutinesYieldingOneRequestBothResumeOnce()
        {
            int before = TestEngine.LiveDownloads();
            Runner runner = TestEngine.AddScript<Runner>("shared www runner");
            PassRecorder.log.Clear();
            using (WWW www = new WWW("test://shared"))
            {
                runner.RunCoroutine(runner.WaitFor(www, "first"));
                runner.RunCoroutine(runner.WaitFor(www, "second"));
                TestEngine.Frames(2);
                TestEngine.AnswerLastDownload(Ascii("body"), "", true);
                TestEngine.Frames(3);
                Assert.AreEqual(1, Resumptions("first"));
                Assert.AreEqual(1, Resumptions("second"));
            }
            Object.DestroyImmediateDefault(runner);
            Assert.AreEqual(before, LiveDownloads());
        }

        [Test]
        public void DisposingWhileACoroutineWaitsKeepsTheWaitSafe()
        {
            int before = TestEngine.LiveDownloads();
            Runner runner = TestEngine.AddScript<Runner>("disposed www runner");
            PassRecorder.log.Clear();
            WWW www = new WWW("test://disposed-while-waiting");
            runner.RunCoroutine(runner.WaitFor(www, "disposed"));
            TestEngine.Frames(1);
            www.Dispose();
            TestEngine.AnswerLastDownload(Ascii("x"), "", true);
            TestEngine.Frames(3);
            Assert.LessOrEqual(Resumptions("disposed"), 1);

            // A request disposed before it is yielded gives nothing to wait for.
            runner.RunCoroutine(runner.WaitFor(www, "already disposed"));
            TestEngine.Frames(3);
            Assert.AreEqual(0, Resumptions("already disposed"));
            Object.DestroyImmediateDefault(runner);
            Assert.AreEqual(before, LiveDownloads());
        }

        [Test]
        public void ConcurrentDisposeDropsTheDownloadOnce()
        {
            int before = TestEngine.LiveDownloads();
            for (int round = 0; round < 200; ++round)
            {
                WWW www = new WWW("test://raced");
                using (Barrier start = new Barrier(2))
                {
                    Thread other = new Thread(() => { start.SignalAndWait(); www.Dispose(); });
                    other.Start();
                    start.SignalAndWait();
                    www.Dispose();
                    other.Join();
                }
                Assert.AreEqual(before, LiveDownloads(), "round " + round);
            }
        }

        [TestCase("test://nul\0after", TestName = "a NUL inside the URL")]
        [TestCase("test://lone\uD800surrogate", TestName = "a lone high surrogate")]
        [TestCase("test://lone\uDC00low", TestName = "a lone low surrogate")]
        [TestCase("", TestName = "an empty URL")]
        [TestCase(null, TestName = "a null URL")]
        public void OddUrlsMakeAnOrdinaryRequest(string url)
        {
            using (WWW www = new WWW(url))
            {
                Assert.IsNotNull(www.url);
                Assert.IsFalse(www.isDone);
            }
            Assert.AreEqual("", typeof(WWW).GetMethod("GetURL", BindingFlags.NonPublic | BindingFlags.Static)
                                           .Invoke(null, new object[] { url }));
        }

        [TestCase(new[] { null, "1" }, ": 1\n", TestName = "a null name is the empty name")]
        [TestCase(new[] { "A", null }, "A: \n", TestName = "a null value is the empty value")]
        [TestCase(new string[] { null, null, null }, ": \n", TestName = "all null, odd length")]
        public void NullsInTheHeaderArrayAreEmptyText(string[] flat, string expected)
        {
            WWW www = (WWW)FormatterServices.GetUninitializedObject(typeof(WWW));
            typeof(WWW).GetMethod("InitWWW", BindingFlags.NonPublic | BindingFlags.Instance)
                       .Invoke(www, new object[] { "test://nulls", null, flat });
            Assert.AreEqual(expected, TestEngine.LastRequestHeaders());
            www.Dispose();
        }

        [Test]
        public void AHugeHeaderArrayIsPassedWhole()
        {
            string[] flat = new string[20001];
            for (int i = 0; i < 20000; i += 2)
            {
                flat[i] = "N" + i.ToString("D5");
                flat[i + 1] = new string('v', 64);
            }
            flat[20000] = "Unpaired";
            WWW www = (WWW)FormatterServices.GetUninitializedObject(typeof(WWW));
            typeof(WWW).GetMethod("InitWWW", BindingFlags.NonPublic | BindingFlags.Instance)
                       .Invoke(www, new object[] { "test://many", null, flat });
            string sent = TestEngine.LastRequestHeaders();
            Assert.AreEqual(10000, sent.Split('\n').Length - 1);
            StringAssert.DoesNotContain("Unpaired", sent);
            www.Dispose();
        }

        [TestCase("Content-Type: text/plain; charset=\n", TestName = "an empty name")]
        [TestCase("Content-Type: text/plain; charset=\"\"\n", TestName = "only quotes")]
        [TestCase("Content-Type: text/plain; charset=65001\n", TestName = "a code page number as text")]
        [TestCase("Content-Type: text/plain; charset=utf-8\0x\n", TestName = "a NUL inside the name")]
        [TestCase("Content-Type: text/plain; charset=\uD800\n", TestName = "a lone surrogate")]
        public void RejectedCharsetNamesFallBackToUtf8(string block)
        {
            byte[] body = Encoding.UTF8.GetBytes("h\u00e9");
            WWW www = new WWW("test://charset");
            TestEngine.AnswerLastDownload(body, block, true);
            using (www)
            {
                NativeCalls.StartLogCapture();
                string text;
                try { text = www.text; }
                finally { NativeCalls.StopLogCapture(); }
                Assert.AreEqual("h\u00e9", text);
            }
        }
    }
}
