// The save kit's web transfer against the save web peer on loopback: typed and
// raw uploads read back, every server code and a refused connection, two-
// and three-character answers, addresses without the identifier's parameters,
// the password digest, file names, the local copy, and refused addresses.
using System;
using System.Collections;
using System.Diagnostics;
using System.Text.RegularExpressions;
using HTTP;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace GameScripts.Tests
{
    static class SaveWebPeer
    {
        public const string User = "web-user";
        public const string Password = "web-secret";
        static Process process;
        static int port;

        public static string Address
        {
            get
            {
                if (process == null)
                {
                    ProcessStartInfo start = new ProcessStartInfo("python3", "\"" + ScriptPaths.SaveWebPeer + "\" " + User + " " + Password);
                    start.UseShellExecute = false;
                    start.RedirectStandardInput = true;
                    start.RedirectStandardOutput = true;
                    process = Process.Start(start);
                    string line = process.StandardOutput.ReadLine();
                    if (line == null)
                        throw new InvalidOperationException("the save web peer did not start");
                    port = int.Parse(Regex.Match(line, "\"http\": (\\d+)").Groups[1].Value);
                    AppDomain.CurrentDomain.ProcessExit += (sender, args) => {
                        try { process.Kill(); } catch (Exception) {}
                    };
                }
                return "http://127.0.0.1:" + port;
            }
        }

        public static string[] Seen()
        {
            Request log = new Request("GET", Address + "/_log");
            log.Send();
            BackendPeer.Until(() => log.isDone);
            return log.response.Text.Split(new[] { '\n' }, StringSplitOptions.RemoveEmptyEntries);
        }
    }

    public class WebHost : MonoBehaviour
    {
        public bool finished;
        public IEnumerator Run(IEnumerator inner)
        {
            yield return StartCoroutine(inner);
            finished = true;
        }
    }

    [TestFixture]
    public class SaveWebTests
    {
        WebHost m_Host;

        [SetUp]
        public void Host()
        {
            TestEngine.UseNetworkDownloads(true);
            m_Host = TestEngine.AddScript<WebHost>("web");
        }

        [TearDown]
        public void Drop()
        {
            TestEngine.UseNetworkDownloads(false);
            QortaEngine.Object.DestroyImmediate(m_Host.gameObject);
        }

        // Every object's last request, freed after the test (the engine keeps
        // a request's connection until it is disposed or collected).
        static readonly System.Collections.Generic.List<TolqWeb> s_Made = new System.Collections.Generic.List<TolqWeb>();

        [TearDown]
        public void FreeRequests()
        {
            foreach (TolqWeb web in s_Made)
                if (web.request != null)
                    web.request.Dispose();
            s_Made.Clear();
        }

        static TolqWeb Kept(TolqWeb web)
        {
            s_Made.Add(web);
            return web;
        }

        void Run(IEnumerator request)
        {
            m_Host.finished = false;
            m_Host.StartCoroutine(m_Host.Run(request));
            BackendPeer.Until(() => m_Host.finished);
        }

        static TolqWeb Web(string path, string file, string tag = "")
        {
            TolqSettings settings = new TolqSettings();
            settings.webFilename = file;
            settings.tag = tag;
            settings.webUsername = SaveWebPeer.User;
            settings.webPassword = SaveWebPeer.Password;
            return Kept(new TolqWeb(SaveWebPeer.Address + path, settings));
        }

        static string Unique() { return "f" + Guid.NewGuid().ToString("N").Substring(0, 10); }

        [Test]
        public void ATypedUploadReadsBackAndTheParametersStayOutOfTheAddress()
        {
            string file = Unique();
            SaveWebPeer.Seen();
            TolqWeb up = Web("/save.php?pw=hidden&tag=score", file, "score");
            Run(up.Upload(1234));
            Assert.IsFalse(up.isError, up.errorMessage);
            Assert.IsTrue(up.isDone);
            TolqWeb down = Web("/save.php?tag=score", file, "");
            Run(down.Download());
            Assert.IsFalse(down.isError, down.errorMessage);
            Assert.AreEqual(1234, down.Load<int>("score"));
            Run(down.UploadRaw("raw text"));
            Run(down.Delete());
            Run(down.DownloadFilenames());
            CollectionAssert.AreEqual(new[] { "POST /save.php | upload", "POST /save.php | download", "POST /save.php | upload",
                                              "POST /save.php | delete", "POST /save.php | filenames" },
                                      SaveWebPeer.Seen(), "no request carries the identifier's parameters");
        }

        [Test]
        public void ThePasswordGoesAsItsLowerCaseDigestUnlessAskedOtherwise()
        {
            TolqWeb web = Web("/save.php", Unique());
            StringAssert.IsMatch("^[0-9a-f]{32}$", web.PasswordText());
            web.sendPasswordAsIs = true;
            Assert.AreEqual(SaveWebPeer.Password, web.PasswordText());
            Run(web.Download());
            Assert.AreEqual("02", web.errorCode, "the server checks the digest");
        }

        [TestCase("wrong user", "02")]
        [TestCase("nothing stored", "01")]
        [TestCase("empty upload", "03")]
        [TestCase("nothing to delete", "04")]
        public void EachServerCodeIsAFailureWithItsMessage(string what, string code)
        {
            TolqWeb web = Web("/save.php", Unique());
            if (what == "wrong user")
            {
                web.settings.webUsername = "someone";
                Run(web.Download());
            }
            else if (what == "nothing stored")
                Run(web.Download());
            else if (what == "empty upload")
                Run(web.UploadRaw(new byte[0]));
            else
                Run(web.Delete());
            Assert.IsTrue(web.isError);
            Assert.AreEqual(code, web.errorCode);
            Assert.IsNotEmpty(web.errorMessage);
        }

        [TestCase("05", true)]
        [TestCase("zz", false)]
        [TestCase("01x", false)]
        public void OnlyTheFiveCodesAloneAreFailures(string answer, bool failure)
        {
            TolqWeb web = Web("/_answer/" + answer, Unique());
            Run(web.Download());
            Assert.AreEqual(failure, web.isError, web.errorMessage);
            Assert.AreEqual(failure ? answer : "", web.errorCode);
        }

        [Test]
        public void ARefusedConnectionIsATransportFailure()
        {
            TolqWeb web = Kept(new TolqWeb("http://127.0.0.1:1/save.php", new TolqSettings()));
            Run(web.Download());
            Assert.IsTrue(web.isError);
            Assert.AreEqual(TolqWeb.TransportErrorCode, web.errorCode);
        }

        [TestCase("http://example.com/save.php")]
        [TestCase("ftp://127.0.0.1/save.php")]
        public void AnAddressThatIsNotHttpsSendsNothing(string address)
        {
            TolqWeb web = new TolqWeb(address, new TolqSettings());
            Run(web.Download());
            Assert.IsTrue(web.isError);
            Assert.IsNull(web.request, "no request was made");
        }

        [Test]
        public void FileNamesDropBlankLinesAndALocalCopyKeepsTheBytes()
        {
            string file = Unique();
            TolqWeb web = Web("/save.php", file);
            Run(web.UploadRaw("kept bytes"));
            Run(web.DownloadFilenames());
            CollectionAssert.Contains(web.GetFilenames(), file);
            CollectionAssert.DoesNotContain(web.GetFilenames(), "");
            Run(web.Download());
            Assert.AreEqual("kept bytes", web.text);
            TolqSettings local = new TolqSettings(TolqLocation.PlayerPrefs);
            string copy = Unique() + ".sav";
            web.SaveToFile(copy, local);
            CollectionAssert.AreEqual(System.Text.Encoding.UTF8.GetBytes("kept bytes"), Tolq.LoadRaw(copy, local));
            Tolq.Delete(copy, local);
        }
    }
}
