// The save kit's web transfer against the save web peer on loopback: typed and
// raw uploads read back, every server code and a refused connection, two-
// and three-character answers, addresses without the identifier's parameters,
// the password digest, file names, the local copy, and refused addresses.
using System;
using System.Collections;
using System.Diagnostics;
using System.IO;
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
        static int port, logPort;

        // The script's address, over TLS with the HTTP peer's server
        // certificate (its CA is trusted while network downloads are on).
        public static string Address
        {
            get
            {
                if (process == null)
                {
                    string certificates = Path.Combine(TestEngine.PeerScratchFolder(), "certs");
                    ProcessStartInfo start = new ProcessStartInfo("python3", "\"" + ScriptPaths.SaveWebPeer + "\" " + User + " " + Password +
                                                                  " \"" + Path.Combine(certificates, "server.pem") + "\" \"" +
                                                                  Path.Combine(certificates, "server.key") + "\"");
                    start.UseShellExecute = false;
                    start.RedirectStandardInput = true;
                    start.RedirectStandardOutput = true;
                    process = Process.Start(start);
                    string line = process.StandardOutput.ReadLine();
                    if (line == null)
                        throw new InvalidOperationException("the save web peer did not start");
                    port = int.Parse(Regex.Match(line, "\"https\": (\\d+)").Groups[1].Value);
                    logPort = int.Parse(Regex.Match(line, "\"http\": (\\d+)").Groups[1].Value);
                    AppDomain.CurrentDomain.ProcessExit += (sender, args) => {
                        try { process.Kill(); } catch (Exception) {}
                    };
                }
                return "https://127.0.0.1:" + port;
            }
        }

        // The requests the script saw, read over the peer's plain port.
        public static string[] Seen()
        {
            string unused = Address;
            Request log = new Request("GET", "http://127.0.0.1:" + logPort + "/_log");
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
            yield return RunCoroutine(inner);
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
            QortaEngine.Object.DestroyImmediateDefault(m_Host.gameObject);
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
            m_Host.RunCoroutine(m_Host.Run(request));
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

namespace GameScripts.Tests
{
    // The texture web transfer against the same peer: an upload from one
    // object, a download onto another (the same pixels, then deleted there),
    // the silent end when nothing is stored, and a material whose main
    // texture is no Texture2D.
    [TestFixture]
    public class TextureWebTransferTests
    {
        const string Shader = "Shader \"Test/Main\" { Properties { _MainTex (\"Base\", 2D) = \"white\" { } } SubShader { Pass { } } }";
        readonly System.Collections.Generic.List<QortaEngine.Object> m_Made = new System.Collections.Generic.List<QortaEngine.Object>();
        string m_File;

        // The test material's pass has no programs: without fixed-function
        // passes it falls back to the default shader and loses its texture.
        [TestFixtureSetUp]
        public void AllowPassesWithoutPrograms() { RenderTestCalls.UseFixedFunctionPasses(); }

        [SetUp]
        public void Network()
        {
            TestEngine.UseNetworkDownloads(true);
            m_File = "t" + Guid.NewGuid().ToString("N").Substring(0, 10);
        }

        [TearDown]
        public void Drop()
        {
            TestEngine.UseNetworkDownloads(false);
            for (int i = m_Made.Count - 1; i >= 0; --i)
                if (m_Made[i] != null)
                    QortaEngine.Object.DestroyImmediateDefault(m_Made[i]);
            m_Made.Clear();
        }

        // An object with a renderer whose material shows the texture, and the
        // transfer component, configured before its start.
        TextureWebTransfer Transfer(string name, Texture texture, bool download)
        {
            GameObject go = new GameObject(name);
            m_Made.Add(go);
            Material material = new Material(Shader);
            m_Made.Add(material);
            material.fixedNameTexture = texture;
            go.AddComponent<MeshRenderer>().material = material;
            TextureWebTransfer transfer = go.AddComponent<TextureWebTransfer>();
            transfer.url = SaveWebPeer.Address + "/save.php";
            transfer.webFilename = m_File;
            transfer.webUsername = SaveWebPeer.User;
            transfer.webPassword = SaveWebPeer.Password;
            transfer.download = download;
            return transfer;
        }

        // Until the line, or a failure logged instead of it.
        static void Until(LogRecord log, string line)
        {
            BackendPeer.Until(() => log.Any(line) || log.Count(LogType.Error) > 0);
            Assert.IsTrue(log.Any(line), string.Join("\n", log.Lines.ToArray()));
        }

        [Test]
        public void AnUploadedTextureComesDownElsewhereOnceThenNothingIsLeft()
        {
            Texture2D picture = new Texture2D(3, 2);
            m_Made.Add(picture);
            Color32[] pixels = new Color32[6];
            for (int i = 0; i < pixels.Length; ++i)
                pixels[i] = new Color32((byte)(40 * i), (byte)(255 - 30 * i), 7, 255);
            picture.SetPixels32(pixels);
            picture.ApplyDefault();
            using (LogRecord log = new LogRecord())
            {
                Transfer("Source", picture, false);
                Until(log, TextureWebTransfer.Uploaded);
                TextureWebTransfer target = Transfer("Target", null, true);
                Until(log, TextureWebTransfer.Downloaded);
                Texture2D shown = target.GetTexture();
                Assert.IsNotNull(shown);
                m_Made.Add(shown);
                CollectionAssert.AreEqual(pixels, shown.GetPixels32());
                Assert.IsFalse(log.Lines.Exists(l => l.Contains(SaveWebPeer.Password)), "no line holds the password");
                Assert.AreEqual(0, log.Count(LogType.Error));
            }
            // The download deleted it: a second one finds nothing and says nothing.
            SaveWebPeer.Seen();
            using (LogRecord log = new LogRecord())
            {
                TextureWebTransfer late = Transfer("Late", null, true);
                BackendPeer.Until(() => late.finished);
                CollectionAssert.AreEqual(new[] { "POST /save.php | download" }, SaveWebPeer.Seen(), "no delete follows");
                Assert.IsEmpty(log.Lines.FindAll(l => l.Contains("TextureWebTransfer") || l.StartsWith("Error")));
            }
        }

        [Test]
        public void AMainTextureThatIsNoTexture2DIsNotUploaded()
        {
            RenderTexture target = new RenderTexture(4, 4, 0);
            m_Made.Add(target);
            SaveWebPeer.Seen();
            using (LogRecord log = new LogRecord())
            {
                TextureWebTransfer transfer = Transfer("Render target", target, false);
                BackendPeer.Until(() => transfer.finished);
                Assert.IsNull(transfer.GetTexture());
                Assert.AreEqual(1, log.Count(LogType.Error));
            }
            CollectionAssert.IsEmpty(SaveWebPeer.Seen(), "nothing was sent");
        }
    }
}
