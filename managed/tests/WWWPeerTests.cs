// Web requests as scripts make them, through the player's own network back
// end (the device's URL connections under the shell's delegate) to the
// loopback peer, with the main run loop turned between frames as the player
// turns it.
using System;
using System.Collections;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Reflection;
using System.Runtime.Serialization;
using System.Text;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class WWWPeerTests
    {
        [SetUp]
        public void UseTheNetwork()
        {
            TestEngine.UseNetworkDownloads(true);
            TestEngine.PeerSeen();
        }

        [TearDown]
        public void NoBackEnd() { TestEngine.UseNetworkDownloads(false); }

        // Frames, each followed by a turn of the run loop, until the request is
        // done; between frames the connection's reports are waited for.
        public static void FramesUntil(Func<bool> done, double seconds = 20)
        {
            DateTime end = DateTime.UtcNow.AddSeconds(seconds);
            while (!done())
            {
                if (DateTime.UtcNow > end)
                    Assert.Fail("not done in " + seconds + " s");
                TestEngine.TurnRunLoop(0.01);
                TestEngine.Frames(1);
            }
        }

        static WWW Finished(WWW www)
        {
            FramesUntil(() => www.isDone);
            return www;
        }

        static string[] Seen() { return TestEngine.PeerSeen().Split(new[] { '\n' }, StringSplitOptions.RemoveEmptyEntries); }

        // The values of the named request header in a line of the peer's log.
        static string[] HeaderValues(string seenLine, string name)
        {
            string prefix = name.ToLowerInvariant() + ": ";
            return seenLine.Split(new[] { " | " }, StringSplitOptions.None)
                .Where(p => p.ToLowerInvariant().StartsWith(prefix))
                .Select(p => p.Substring(prefix.Length)).ToArray();
        }

        // A file of the peer's, served by /wwwfile in small pieces with pauses.
        static string SlowFileUrl(string name, byte[] bytes, int largestPiece = 2048)
        {
            string path = Path.Combine(TestEngine.PeerScratchFolder(), name);
            File.WriteAllBytes(path, bytes);
            return TestEngine.PeerUrl("/wwwfile?largest=" + largestPiece + "&seed=4&path=" + WWW.EscapeUrl(path));
        }

        [TestCase(new[] { "A", "1", "B" }, "1", TestName = "an unpaired last name is not sent")]
        [TestCase(new[] { "A", "1", "A", "2" }, "2", TestName = "a repeated name is sent once with its last value")]
        [TestCase(new[] { "A", "1", "a", "2" }, "2", TestName = "names are compared without case")]
        public void TheServerSeesTheFlatHeaderArrayPaired(string[] flat, string valueOfA)
        {
            WWW www = (WWW)FormatterServices.GetUninitializedObject(typeof(WWW));
            typeof(WWW).GetMethod("InitWWW", BindingFlags.NonPublic | BindingFlags.Instance)
                .Invoke(www, new object[] { TestEngine.PeerUrl("/seen"), null, flat });
            using (Finished(www))
            {
                Assert.IsNull(www.error);
                string[] seen = Seen();
                Assert.AreEqual(1, seen.Length, string.Join("\n", seen));
                StringAssert.StartsWith("direct GET /seen ", seen[0]);
                CollectionAssert.AreEqual(new[] { valueOfA }, HeaderValues(seen[0], "A"), seen[0]);
                CollectionAssert.IsEmpty(HeaderValues(seen[0], "B"), seen[0]);
            }
        }

        // A script's flood of header fields is set in time linear in their
        // number: 100,000 of them once stalled the main thread for many
        // seconds. The peer refuses so many; the request ends all the same.
        [Test]
        public void AFloodOfHeaderFieldsIsSetWithoutStallingTheFrame()
        {
            const int fields = 100000;
            var headers = new Dictionary<string, string>(fields);
            for (int i = 0; i < fields; ++i)
                headers["X-Field-" + i] = "v";
            WWW www;
            using (new HangDeadline("starting a WWW with " + fields + " header fields"))
                www = new WWW(TestEngine.PeerUrl("/seen"), null, headers);
            using (new HangDeadline("finishing a WWW with " + fields + " header fields", 30))
            using (Finished(www))
                Assert.IsNotNull(www.error, "the peer refuses so many fields");
        }

        // Posted forms as the peer's own parsers read them back (JSON, non-ASCII as \u escapes).
        [TestCase("/urlencoded", false, new[] { "\"pairs\": [[\"name\", \"Ann \\u00e9\"], [\"n\", \"7\"]]" },
                  TestName = "text fields URL-encoded")]
        [TestCase("/multipart", true, new[] { "{\"name\": \"name\", \"filename\": null, ", "\"hex\": \"416e6e20c3a9\"}",
                                              "{\"name\": \"n\", \"filename\": null, ", "\"hex\": \"37\"}",
                                              "{\"name\": \"file\", \"filename\": \"f\\u00e9.bin\", \"content_type\": \"application/octet-stream\", \"hex\": \"00ff0d0a\"}" },
                  TestName = "text parts and a file part with an encoded-word file name")]
        public void APostedFormReachesTheServer(string path, bool withFile, string[] echoed)
        {
            WebForm form = new WebForm();
            form.AddTextField("name", "Ann \u00e9");
            form.AddIntegerField("n", 7);
            if (withFile)
                form.AddFileData("file", new byte[] { 0, 255, 13, 10 }, "f\u00e9.bin", "application/octet-stream");
            using (WWW www = Finished(new WWW(TestEngine.PeerUrl(path), form)))
            {
                Assert.IsNull(www.error, www.error);
                foreach (string part in echoed)
                    StringAssert.Contains(part, www.text);
                string[] seen = Seen();
                StringAssert.StartsWith("direct POST " + path + " ", seen[0]);
                Assert.AreEqual(form.headers["Content-Type"], HeaderValues(seen[0], "Content-Type").Single());
                Assert.AreEqual(form.body.Length.ToString(), HeaderValues(seen[0], "Content-Length").Single());
            }
        }

        // The page's bytes in its codec, its Content-Type as given.
        [TestCase("utf-16-le", "text/html; charset=\"utf-16\"", false, TestName = "quoted utf-16")]
        [TestCase("latin-1", "text/plain; charset=iso-8859-1; format=flowed", false, TestName = "iso-8859-1 followed by a parameter")]
        [TestCase("latin-1", "text/plain; charset=\"iso-8859-1\"; format=flowed", false, TestName = "quoted iso-8859-1 followed by a parameter")]
        [TestCase("utf-8", "text/plain; charset=x-no-such-text", true, TestName = "an unknown charset reads as UTF-8 after a log line")]
        public void TextIsReadInThePagesCharset(string codec, string contentType, bool logged)
        {
            const string page = "Caf\u00e9 \u00fcn\u00efcode";
            string url = TestEngine.PeerUrl("/charset?enc=" + codec + "&text=" + WWW.EscapeUrl(page) + "&ct=" + WWW.EscapeUrl(contentType));
            using (WWW www = Finished(new WWW(url)))
            {
                Assert.IsNull(www.error, www.error);
                Assert.AreEqual(contentType, www.responseHeaders["CONTENT-TYPE"]);
                NativeCalls.StartLogCapture();
                string text = www.text;
                string log = NativeCalls.StopLogCapture();
                Assert.AreEqual(page, text);
                int lines = log.Split(new[] { "'x-no-such-text'" }, StringSplitOptions.None).Length - 1;
                Assert.AreEqual(logged ? 1 : 0, lines, log);
            }
        }

        [Test]
        public void ANotFoundPageIsAnErrorWithItsHeadersKept()
        {
            using (WWW www = Finished(new WWW(TestEngine.PeerUrl("/status?code=404"))))
            {
                Assert.AreEqual("404: not found", www.error);
                Assert.AreEqual("4", www.responseHeaders["CONTENT-LENGTH"]);
                Assert.AreEqual(0, www.bytes.Length, "the body of a refused status is not kept");
            }
        }

        [Test]
        public void BytesAreEmptyUntilDoneThenTheWholeBody()
        {
            byte[] body = new byte[120000];
            new System.Random(9).NextBytes(body);
            using (WWW www = new WWW(SlowFileUrl("bytes.bin", body)))
            {
                bool sawPartial = false;
                FramesUntil(() => {
                    if (www.isDone)
                        return true;
                    Assert.AreEqual(0, www.bytes.Length, "before done");
                    sawPartial = sawPartial || www.bytesDownloaded > 0;
                    return false;
                });
                Assert.IsTrue(sawPartial, "some bytes arrived before the end");
                Assert.IsNull(www.error, www.error);
                CollectionAssert.AreEqual(body, www.bytes);
                Assert.AreEqual(body.Length, www.size);
                Assert.AreEqual(1f, www.progress);
            }
        }

        [Test]
        public void ACoroutineYieldingARequestResumesWhenTheDownloadIsDone()
        {
            Runner runner = TestEngine.AddScript<Runner>("www peer runner");
            PassRecorder.log.Clear();
            byte[] body = new byte[60000];
            using (WWW www = new WWW(SlowFileUrl("coroutine.bin", body)))
            {
                runner.RunCoroutine(runner.WaitFor(www, "www"));
                int framesWaiting = 0;
                Func<bool> resumed = () => PassRecorder.log.Exists(line => line.EndsWith(" www resumed"));
                FramesUntil(() => {
                    if (!resumed())
                    {
                        framesWaiting += www.isDone ? 0 : 1;
                        return false;
                    }
                    Assert.IsTrue(www.isDone, "resumed before the download was done");
                    return true;
                });
                Assert.Greater(framesWaiting, 1, "the coroutine waited while the body arrived");
                Assert.AreEqual(body.Length, www.bytes.Length);
            }
            Object.DestroyImmediateDefault(runner);
        }
    }

    // A script that does what a game does over the network: reads a page,
    // posts a form, then opens a bundle from the cache or the network, twice.
    public class NetworkVisitor : MonoBehaviour
    {
        public bool finished;
        public string page, pageError, posted, postError;
        public string[] cachedErrors = new string[2];
        public bool cachedAfterFirst;

        public IEnumerator Visit(string pageUrl, string formUrl, string bundleUrl, int version)
        {
            using (WWW www = new WWW(pageUrl))
            {
                yield return www;
                page = www.text;
                pageError = www.error;
            }
            WebForm form = new WebForm();
            form.AddTextField("player", "visitor");
            form.AddTextField("score", "42");
            using (WWW www = new WWW(formUrl, form))
            {
                yield return www;
                posted = www.text;
                postError = www.error;
            }
            for (int i = 0; i < 2; ++i)
            {
                using (WWW www = WWW.OpenCached(bundleUrl, version))
                {
                    yield return www;
                    cachedErrors[i] = www.error;
                }
                if (i == 0)
                    cachedAfterFirst = Caching.IsVersionCached(bundleUrl, version);
            }
            finished = true;
        }
    }

    public class WWWPeerScriptTests
    {
        string m_Root;
        string m_PreviousRoot;

        [SetUp]
        public void UseTheNetworkAndAnEmptyCache()
        {
            TestEngine.UseNetworkDownloads(true);
            m_Root = Path.Combine(Path.GetTempPath(), "qorta-wwwpeer-" + Guid.NewGuid().ToString("N"));
            Directory.CreateDirectory(m_Root);
            m_PreviousRoot = TestEngine.UseDeviceRoot(m_Root);
            TestEngine.WaitForCacheScan();
            TestEngine.PeerSeen();
        }

        [TearDown]
        public void Restore()
        {
            TestEngine.UseNetworkDownloads(false);
            TestEngine.UseDeviceRoot(m_PreviousRoot);
            Directory.Delete(m_Root, true);
        }

        [Test]
        public void AScriptDownloadsPostsAFormAndStreamsABundleIntoTheCache()
        {
            string container = Path.Combine(TestEngine.PeerScratchFolder(), "hero.qortaweb");
            Assert.IsTrue(TestEngine.WriteBundleContainer(container));
            string bundleUrl = TestEngine.PeerUrl("/wwwfile?largest=700&seed=8&path=" + WWW.EscapeUrl(container));
            Assert.IsFalse(Caching.IsVersionCached(bundleUrl, 5));

            NetworkVisitor visitor = TestEngine.AddScript<NetworkVisitor>("network visitor");
            visitor.RunCoroutine(visitor.Visit(TestEngine.PeerUrl("/hello"), TestEngine.PeerUrl("/urlencoded"), bundleUrl, 5));
            WWWPeerTests.FramesUntil(() => visitor.finished, 30);

            Assert.IsNull(visitor.pageError, visitor.pageError);
            StringAssert.StartsWith("direct GET /hello HTTP/1.1", visitor.page);
            Assert.IsNull(visitor.postError, visitor.postError);
            StringAssert.Contains("\"pairs\": [[\"player\", \"visitor\"], [\"score\", \"42\"]]", visitor.posted);
            Assert.IsNull(visitor.cachedErrors[0], visitor.cachedErrors[0]);
            Assert.IsTrue(visitor.cachedAfterFirst, "cached after the first download");
            Assert.IsNull(visitor.cachedErrors[1], visitor.cachedErrors[1]);

            string[] seen = TestEngine.PeerSeen().Split(new[] { '\n' }, StringSplitOptions.RemoveEmptyEntries);
            Assert.AreEqual(3, seen.Length, "the second bundle comes from the cache:\n" + string.Join("\n", seen));
            StringAssert.StartsWith("direct GET /hello ", seen[0]);
            StringAssert.StartsWith("direct POST /urlencoded ", seen[1]);
            StringAssert.StartsWith("direct GET /wwwfile?", seen[2]);
            Object.DestroyImmediateDefault(visitor);
        }
    }
}
