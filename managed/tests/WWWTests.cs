// Web requests as scripts make and read them, over downloads that the tests
// answer (or over no network back end at all).
using System;
using System.Collections;
using System.Collections.Generic;
using System.IO;
using System.Reflection;
using System.Runtime.CompilerServices;
using System.Runtime.Serialization;
using System.Text;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class WWWTests
    {
        const BindingFlags kHidden = BindingFlags.NonPublic | BindingFlags.Instance | BindingFlags.Static;

        [SetUp]
        public void AnswerDownloads() { TestEngine.UseScriptedDownloads(true); }

        [TearDown]
        public void NoBackEnd() { TestEngine.UseScriptedDownloads(false); }

        static byte[] Ascii(string text) { return Encoding.ASCII.GetBytes(text); }

        // A finished download of the body with the header block.
        static WWW Finished(byte[] body, string headerBlock)
        {
            WWW www = new WWW("test://page");
            TestEngine.AnswerLastDownload(body, headerBlock, true);
            return www;
        }

        static object CallHidden(object target, string name, params object[] arguments)
        {
            MethodInfo method = typeof(WWW).GetMethod(name, kHidden);
            try { return method.Invoke(target, arguments); }
            catch (TargetInvocationException e) { throw e.InnerException; }
        }

        [TestCase(new[] { "A", "1", "B" }, "A: 1\n", TestName = "an unpaired last name is left out")]
        [TestCase(new[] { "A", "1", "A", "2" }, "A: 2\n", TestName = "a repeated name keeps the last value")]
        [TestCase(new[] { "B", "1", "b", "2" }, "B: 1\nb: 2\n", TestName = "names differing in case are both sent")]
        [TestCase(new string[0], "", TestName = "an empty array sends none")]
        [TestCase(null, "", TestName = "a null array sends none")]
        public void InitWWWPairsTheFlatHeaderArray(string[] flat, string expected)
        {
            WWW www = (WWW)FormatterServices.GetUninitializedObject(typeof(WWW));
            CallHidden(www, "InitWWW", "test://headers", null, flat);
            Assert.AreEqual(expected, TestEngine.LastRequestHeaders());
            Assert.IsNull(TestEngine.LastPostData());
            www.Dispose();
        }

        [Test]
        public void ConstructorsPassPostDataAndFlattenedHeaders()
        {
            new WWW("test://get").Dispose();
            Assert.IsNull(TestEngine.LastPostData(), "a plain GET");

            new WWW("test://empty", new byte[0]).Dispose();
            CollectionAssert.IsEmpty(TestEngine.LastPostData(), "empty post data is still post data");

            Hashtable table = new Hashtable();
            table[7] = 1.5;
            new WWW("test://table", Ascii("xyz"), table).Dispose();
            Assert.AreEqual("7: 1.5\n", TestEngine.LastRequestHeaders(), "keys and values in their text form");
            CollectionAssert.AreEqual(Ascii("xyz"), TestEngine.LastPostData());

            Dictionary<string, string> dictionary = new Dictionary<string, string> { { "K", "v" }, { "L", "w" } };
            new WWW("test://dictionary", Ascii("p"), dictionary).Dispose();
            Assert.AreEqual("K: v\nL: w\n", TestEngine.LastRequestHeaders());

            WebForm form = new WebForm();
            form.AddTextField("a", "1 2");
            new WWW("test://form", form).Dispose();
            Assert.AreEqual("Content-Type: application/x-www-form-urlencoded\n", TestEngine.LastRequestHeaders());
            CollectionAssert.AreEqual(form.body, TestEngine.LastPostData());
        }

        // A table whose entries are not key/value pairs.
        class StrangeTable : Hashtable
        {
            public StrangeEntries entries = new StrangeEntries();
            public override int Count { get { return 1; } }
            public override IDictionaryEnumerator GetEnumerator() { return entries; }
        }

        class StrangeEntries : IDictionaryEnumerator, IDisposable
        {
            bool m_Moved;
            public bool disposed;
            public bool MoveNext() { bool first = !m_Moved; m_Moved = true; return first; }
            public void Reset() { m_Moved = false; }
            public object Current { get { return "not an entry"; } }
            public DictionaryEntry Entry { get { throw new InvalidOperationException(); } }
            public object Key { get { return null; } }
            public object Value { get { return null; } }
            public void Dispose() { disposed = true; }
        }

        [Test]
        public void AHeaderTableEntryThatIsNoPairIsAnInvalidCastAndTheEnumeratorIsDisposed()
        {
            StrangeTable table = new StrangeTable();
            Assert.Throws<InvalidCastException>(() => new WWW("test://strange", null, table));
            Assert.IsTrue(table.entries.disposed);
        }

        [Test]
        public void ReadsBeforeAndAfterTheDownloadFinished()
        {
            using (WWW www = new WWW("test://page"))
            {
                TestEngine.AnswerLastDownload(Ascii("par"), "", false);
                Assert.IsFalse(www.isDone);
                Assert.IsNotNull(www.bytes);
                Assert.AreEqual(0, www.bytes.Length, "nothing before done, not null");
                Assert.AreEqual(0, www.size);
                Assert.AreEqual(3, www.bytesDownloaded);
                Assert.Throws<QortaException>(() => { var unused = www.text; });
                Assert.Throws<QortaException>(() => { var unused = www.responseHeaders; });

                TestEngine.AnswerLastDownload(Ascii("tial"), "", true);
                Assert.IsTrue(www.isDone);
                Assert.IsNull(www.error);
                CollectionAssert.AreEqual(Ascii("partial"), www.bytes);
                Assert.AreEqual(7, www.size);
                Assert.AreEqual("partial", www.text);
                Assert.AreEqual("partial", www.data);
                Assert.AreEqual("test://page", www.url);
                Assert.AreEqual(1f, www.progress);
                Assert.AreEqual(ThreadPriority.Normal, www.threadPriority);
                www.threadPriority = ThreadPriority.High;
                Assert.AreEqual(ThreadPriority.High, www.threadPriority);
            }
        }

        // The counts are ints: past 2 GiB they read as the largest, never negative.
        [Test]
        public void ByteCountsPastTwoGibibytesReadAsTheLargestInt()
        {
            var cases = new[] {
                new { bytes = (long)int.MaxValue, read = int.MaxValue },
                new { bytes = (long)int.MaxValue + 1, read = int.MaxValue },
                new { bytes = 3L << 30, read = int.MaxValue },
                new { bytes = (5L << 30) + 7, read = int.MaxValue },
            };
            foreach (var c in cases)
                using (WWW www = new WWW("test://huge"))
                {
                    TestEngine.AnswerLastDownload(Ascii("par"), "", false);
                    TestEngine.ClaimLastDownloadSize(c.bytes);
                    Assert.AreEqual(c.read, www.bytesDownloaded, c.bytes + " bytes on the way");
                    TestEngine.AnswerLastDownload(Ascii("tial"), "", true);
                    Assert.AreEqual(c.read, www.size, c.bytes + " bytes done");
                }
        }

        [Test]
        public void AFailedDownloadGivesItsErrorText()
        {
            using (WWW www = new WWW("test://missing"))
            {
                TestEngine.FailLastDownload("404: not found");
                Assert.IsTrue(www.isDone);
                Assert.AreEqual("404: not found", www.error);
            }
        }

        [Test]
        public void WithoutABackEndARequestIsDoneWithAnError()
        {
            TestEngine.UseScriptedDownloads(false);
            using (WWW www = new WWW("http://example.com/"))
            {
                Assert.IsTrue(www.isDone);
                StringAssert.Contains("back end", www.error);
                Assert.AreEqual(0, www.bytes.Length);
                Assert.AreEqual("", www.text);
            }
            Assert.AreEqual("", CallHidden(null, "GetURL", "http://example.com/"));
        }

        [Test]
        public void EveryInstanceCallAfterDisposeRaisesAndDisposeTwiceIsQuiet()
        {
            WWW www = new WWW("test://page");
            www.Dispose();
            www.Dispose();
            var calls = new Dictionary<string, Action>
            {
                { "bytes", () => { var v = www.bytes; } },
                { "size", () => { var v = www.size; } },
                { "error", () => { var v = www.error; } },
                { "isDone", () => { var v = www.isDone; } },
                { "progress", () => { var v = www.progress; } },
                { "uploadProgress", () => { var v = www.uploadProgress; } },
                { "bytesDownloaded", () => { var v = www.bytesDownloaded; } },
                { "url", () => { var v = www.url; } },
                { "threadPriority", () => { var v = www.threadPriority; } },
                { "threadPriority =", () => { www.threadPriority = ThreadPriority.Low; } },
                { "LoadQortaWeb", () => www.LoadQortaWeb() },
                { "responseHeaders", () => { var v = www.responseHeaders; } },
                { "text", () => { var v = www.text; } },
                { "responseHeadersString", () => CallHidden(www, "get_responseHeadersString") },
            };
            foreach (var call in calls)
            {
                var e = Assert.Throws<NullReferenceException>(() => call.Value(), call.Key);
                Assert.AreEqual("WWW class has already been disposed.", e.Message, call.Key);
            }
        }

        [Test]
        public void LoadQortaWebLogsOnceDoneOnly()
        {
            using (WWW www = new WWW("test://game.qorta3d"))
            {
                NativeCalls.StartLogCapture();
                www.LoadQortaWeb();
                Assert.AreEqual("", NativeCalls.StopLogCapture(), "not done: nothing");
                TestEngine.AnswerLastDownload(Ascii("x"), "", true);
                NativeCalls.StartLogCapture();
                www.LoadQortaWeb();
                StringAssert.Contains("Requested loading qorta web file test://game.qorta3d. This will only be loaded in the web player.",
                                      NativeCalls.StopLogCapture());
            }
        }

        [Test]
        public void GetURLGivesOnlyWhatIsAlreadyThere()
        {
            Assert.AreEqual("", CallHidden(null, "GetURL", "test://later"));
            Assert.IsFalse((bool)CallHidden(null, "enforceWebSecurityRestrictions"));
        }

        [Test]
        public void ACachedDownloadGivesNoBytes()
        {
            string root = Path.Combine(Path.GetTempPath(), "qorta-www-" + Guid.NewGuid().ToString("N"));
            Directory.CreateDirectory(root);
            string previous = TestEngine.UseDeviceRoot(root);
            try
            {
                using (WWW www = WWW.OpenCached("http://example.com/level.bundle", 3))
                {
                    NativeCalls.StartLogCapture();
                    Assert.IsNull(www.bytes);
                    StringAssert.Contains("WWWCached data can only be accessed using the assetBundle property!", NativeCalls.StopLogCapture());
                    Assert.AreEqual("http://example.com/level.bundle", www.url);
                }
            }
            finally
            {
                TestEngine.UseDeviceRoot(previous);
                Directory.Delete(root, true);
            }
        }

        [Test]
        public void ACoroutineYieldingARequestResumesOnceItIsDone()
        {
            Runner runner = TestEngine.AddScript<Runner>("www runner");
            PassRecorder.log.Clear();
            using (WWW www = new WWW("test://slow"))
            {
                runner.RunCoroutine(runner.WaitFor(www, "www"));
                TestEngine.Frames(2);
                TestEngine.AnswerLastDownload(Ascii("part"), "", false);
                TestEngine.Frames(2);
                Assert.AreEqual(-1, PassRecorder.log.FindIndex(line => line.EndsWith(" www resumed")));
                TestEngine.AnswerLastDownload(Ascii("rest"), "", true);
                TestEngine.Frames(2);
                Assert.AreEqual(1, PassRecorder.log.FindAll(line => line.EndsWith(" www resumed")).Count);
            }
            Object.DestroyImmediateDefault(runner);
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        static void DropRequests(int count)
        {
            for (int i = 0; i < count; ++i)
                new WWW("test://dropped");
        }

        [Test]
        public void FinalizedRequestsReleaseTheirDownloads()
        {
            DropRequests(8);
            TestEngine.AnswerLastDownload(Ascii("done"), "", true);
            TestEngine.UseScriptedDownloads(false);
            for (int i = 0; i < 3 && TestEngine.LiveDownloads() > 0; ++i)
            {
                GC.Collect();
                GC.WaitForPendingFinalizers();
            }
            Assert.AreEqual(0, TestEngine.LiveDownloads());
        }

        [TestCase("HTTP/1.1 200 OK\nContent-Type: text/plain\n", "STATUS=HTTP/1.1 200 OK;CONTENT-TYPE=text/plain",
                  TestName = "a first status line is kept whole")]
        [TestCase("X: 1\nHTTP/1.1: 2\n", "X=1;HTTP/1.1=2", TestName = "the status prefix later is an ordinary line")]
        [TestCase("a: 1\r\nA: 2\r\nb: 3", "A=2;B=3", TestName = "names upper-cased, the later value kept")]
        [TestCase("none\nkey:value\nName:  spaced \n", "NAME= spaced ", TestName = "lines without separator skipped, values kept as they are")]
        [TestCase("", "", TestName = "an empty block")]
        public void ResponseHeaderBlocks(string block, string expected)
        {
            using (WWW www = Finished(Ascii(""), block))
            {
                List<string> pairs = new List<string>();
                foreach (var pair in www.responseHeaders)
                    pairs.Add(pair.Key + "=" + pair.Value);
                Assert.AreEqual(expected, string.Join(";", pairs.ToArray()));
            }
        }

        [Test]
        public void ANullHeaderBlockIsAnArgumentError()
        {
            Assert.Throws<ArgumentException>(() => CallHidden(null, "ParseHeaderBlock", new object[] { null }));
        }

        [TestCase("Content-Type: text/html; Charset=\"utf-16\"\n", "utf-16", false, TestName = "quoted utf-16")]
        [TestCase("Content-Type: text/html; charset=iso-8859-1; format=flowed\n", "iso-8859-1", false, TestName = "cut at the next parameter")]
        [TestCase("Content-Type: text/html; charset=\"iso-8859-1\"; format=flowed\n", "iso-8859-1", false, TestName = "quoted and followed by a parameter")]
        [TestCase("Content-Type: text/plain; CHARSET = 'utf-16' ;\n", "utf-16", false, TestName = "apostrophes and spaces")]
        [TestCase("Content-Type: text/plain; charset=x-no-such-text\n", "utf-8", true, TestName = "an unknown charset is logged")]
        [TestCase("Content-Type: text/plain\n", "utf-8", false, TestName = "no charset")]
        [TestCase("Content-Type: text/plain; charset\n", "utf-8", false, TestName = "a charset without value")]
        [TestCase("", "utf-8", false, TestName = "no content type")]
        public void TextIsDecodedInThePagesCharset(string block, string sentIn, bool logged)
        {
            const string page = "Café ünïcode";
            using (WWW www = Finished(Encoding.GetEncoding(sentIn).GetBytes(page), block))
            {
                NativeCalls.StartLogCapture();
                Assert.AreEqual(page, www.text);
                string log = NativeCalls.StopLogCapture();
                if (logged)
                    StringAssert.Contains("'x-no-such-text'", log);
                else
                    Assert.AreEqual("", log);
            }
        }

        [Test]
        public void EscapingFrontEnds()
        {
            string plain = string.Concat("no", "escapes");
            Assert.AreSame(plain, WWW.UnescapeUrl(plain), "text without escapes comes back as itself");
            Assert.AreEqual("", WWW.EscapeUrl(""));
            Assert.IsNull(WWW.EscapeUrl("a", null));
            Assert.IsNull(WWW.EscapeUrl(null));
            Assert.IsNull(WWW.UnescapeUrl(null));
            Assert.AreEqual("a+b%26c%f0%9f%98%80", WWW.EscapeUrl("a b&c\U0001F600"));
            Assert.AreEqual("a b&c\U0001F600", WWW.UnescapeUrl("a+b%26c%f0%9f%98%80"));
            Assert.AreEqual("caf\u00e9", WWW.UnescapeUrl("caf%e9", Encoding.GetEncoding("iso-8859-1")));
        }
    }
}
