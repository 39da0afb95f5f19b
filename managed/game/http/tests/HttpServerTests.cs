// The embedded server read by curl, Python's http.client and raw sockets;
// every test's server listens on a port of its own choosing (port 0).
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Linq;
using System.Net;
using System.Net.Sockets;
using System.Text;
using System.Threading;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;
using HTTP.SocketIO;

namespace HTTP.Tests
{
    public class HelloResource : HttpResource
    {
        public override void OnGet(Request request) { request.response.Text = "hello"; }

        public override void OnPost(Request request)
        {
            request.response.Text = "got " + request.bytes.Length + ":" + Encoding.UTF8.GetString(request.bytes);
        }
    }

    public class BigResource : HttpResource
    {
        public static readonly byte[] body = new byte[16 * 1024 * 1024];
        public BigResource() { path = "/big"; }
        public override void OnGet(Request request) { request.response.bytes = body; }
    }

    // Leaves an answer that cannot be written.
    public class HeadlessResource : HttpResource
    {
        public HeadlessResource() { path = "/headless"; }
        public override void OnGet(Request request) { request.response.headers = null; }
    }

    public class ThrowingResource : HttpResource
    {
        public ThrowingResource() { path = "/throw"; }
        public override void OnGet(Request request) { throw new InvalidOperationException("handler broke"); }
    }

    public class HttpServerTests
    {
        HttpServer server;

        [SetUp]
        public void StartServer()
        {
            foreach (string name in new[] { "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY" })
                Environment.SetEnvironmentVariable(name, null);
            server = TestEngine.AddScript<HttpServer>("server");
            server.port = 0;
            server.logRequests = false;
            server.maxBodyBytes = 1024 * 1024;
            server.readTimeoutMilliseconds = 300;
            server.gameObject.AddComponent<HelloResource>();
            server.gameObject.AddComponent<ThrowingResource>();
            server.gameObject.AddComponent<BigResource>();
            server.gameObject.AddComponent<HeadlessResource>();
            WsPeer.FramesUntil(() => server.listeningPort != 0, 0.0);
        }

        [TearDown]
        public void StopServer()
        {
            server.Stop();
            QortaEngine.Object.DestroyImmediateDefault(server.gameObject);
        }

        // Runs a client program while frames go on (handlers run on the main thread).
        static string Run(string program, params string[] arguments)
        {
            ProcessStartInfo start = new ProcessStartInfo(program, string.Join(" ", arguments.Select(a => "'" + a + "'").ToArray()));
            start.UseShellExecute = false;
            start.RedirectStandardOutput = true;
            Process process = Process.Start(start);
            string output = null;
            Thread reader = new Thread(() => output = process.StandardOutput.ReadToEnd());
            reader.Start();
            WsPeer.FramesUntil(() => !reader.IsAlive, 0.0);
            process.WaitForExit();
            return output.Replace("\r\n", "\n");
        }

        static string Curl(params string[] arguments)
        {
            return Run("curl", new[] { "-s", "-i", "--noproxy", "*" }.Concat(arguments).ToArray());
        }

        // Raw bytes out, everything the server answers back (it closes after one).
        static string Raw(int port, byte[] request, bool thenWait = false)
        {
            string answer = null;
            Thread client = new Thread(() => {
                using (TcpClient tcp = new TcpClient("127.0.0.1", port))
                {
                    NetworkStream stream = tcp.GetStream();
                    stream.Write(request, 0, request.Length);
                    MemoryStream got = new MemoryStream();
                    stream.CopyTo(got);
                    answer = Encoding.UTF8.GetString(got.ToArray()).Replace("\r\n", "\n");
                }
            });
            client.Start();
            WsPeer.FramesUntil(() => !client.IsAlive, 0.0);
            return answer;
        }

        string Url(string path) { return "http://127.0.0.1:" + server.listeningPort + path; }

        [Test]
        public void CurlReadsResources()
        {
            string root = Curl(Url("/"));
            StringAssert.StartsWith("HTTP/1.1 200 OK\n", root);
            StringAssert.Contains("Connection: close\n", root);
            StringAssert.Contains("Content-Length: 5\n", root);
            StringAssert.EndsWith("\n\nhello", root);

            string missing = Curl(Url("/nothing?q=1"));
            StringAssert.StartsWith("HTTP/1.1 404 Not Found\n", missing);
            StringAssert.Contains("Content-Length: 10\n", missing);
            StringAssert.EndsWith("\n\nNot found.", missing);

            StringAssert.EndsWith("\n\ngot 5:abcde", Curl("-d", "abcde", Url("/")));
        }

        [Test]
        public void PythonPostsWithAndWithoutALength()
        {
            string script = string.Join("\n", new[] {
                "import http.client, sys",
                "c = http.client.HTTPConnection('127.0.0.1', int(sys.argv[1]))",
                "c.request('POST', '/', body=b'12345')",
                "r = c.getresponse(); print(r.status, r.reason, r.getheader('Connection'), r.read().decode())",
                "c = http.client.HTTPConnection('127.0.0.1', int(sys.argv[1]))",
                "c.putrequest('POST', '/'); c.endheaders()",
                "r = c.getresponse(); print(r.status, r.read().decode())",
            });
            Directory.CreateDirectory(PeerPaths.Scratch);
            string file = Path.Combine(PeerPaths.Scratch, "post_client.py");
            File.WriteAllText(file, script + "\n");
            string output = Run("python3", file, server.listeningPort.ToString());
            Assert.AreEqual("200 OK close got 5:12345\n200 got 0:\n", output);
        }

        [TestCase("GARBAGE\r\n\r\n", "HTTP/1.1 400 Bad Request\n")]
        [TestCase("GET http://elsewhere/ HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request\n")]
        [TestCase("GET /throw HTTP/1.1\r\n\r\n", "HTTP/1.1 500 Internal Server Error\n")]
        [TestCase("POST / HTTP/1.1\r\nContent-Length: 2097152\r\n\r\n", "HTTP/1.1 413 Payload Too Large\n")]
        [TestCase("POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", "HTTP/1.1 400 Bad Request\n")]
        [TestCase("GET / HTTP/1.1\r\nX-Long: {8k}\r\n\r\n", "HTTP/1.1 431 Request Header Fields Too Large\n")]
        [TestCase("GET / HTTP/1.1\r\n", "HTTP/1.1 408 Request Timeout\n")]
        // A chunked body's trailer counts against the head's limit.
        [TestCase("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nabcde\r\n0\r\nX-T: {8k}\r\n\r\n",
                  "HTTP/1.1 431 Request Header Fields Too Large\n")]
        [TestCase("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nabcde\r\n0\r\nX-T: 1\r\n\r\n",
                  "HTTP/1.1 200 OK\n")]
        public void ABadClientIsAnsweredAndTheNextOneServed(string request, string statusLine)
        {
            using (LogRecorder log = new LogRecorder())
            {
                string text = request.Replace("{8k}", new string('x', 8192));
                StringAssert.StartsWith(statusLine, Raw(server.listeningPort, Encoding.ASCII.GetBytes(text)));
                if (statusLine.Contains("500"))
                    StringAssert.Contains("HttpServer: serving failed: a handler threw InvalidOperationException: handler broke", log.Text);
            }
            StringAssert.EndsWith("\n\nhello", Curl(Url("/")));
        }

        [Test]
        public void AClientDrippingItsHeadIsTimedOutAsAWhole()
        {
            using (Socket client = new Socket(AddressFamily.InterNetwork, SocketType.Stream, ProtocolType.Tcp))
            {
                client.Connect(IPAddress.Loopback, server.listeningPort);
                byte[] drip = Encoding.ASCII.GetBytes("GET / HTTP/1.1\r\nX-Slow: " + new string('x', 200));
                int sent = 0;
                // Each byte comes well inside the read time-out; the answer
                // must still come before the head would have ended.
                while (sent < drip.Length && !client.Poll(100 * 1000, SelectMode.SelectRead))
                    client.Send(drip, sent++, 1, SocketFlags.None);
                Assert.Less(sent, drip.Length, "the server waited for the whole drip");
                byte[] answer = new byte[64];
                int n = client.Receive(answer);
                StringAssert.StartsWith("HTTP/1.1 408", Encoding.ASCII.GetString(answer, 0, n));
            }
            StringAssert.EndsWith("\n\nhello", Curl(Url("/")));
        }

        // Silent connections wait beside the honest one: its request is read
        // and answered while they stay open (their deadlines are far off).
        [Test]
        public void AnHonestRequestIsAnsweredWhileSilentSocketsStayOpen()
        {
            server.readTimeoutMilliseconds = 60000;
            server.firstByteTimeoutMilliseconds = 60000;
            List<Socket> silent = new List<Socket>();
            try
            {
                for (int i = 0; i < 3; ++i)
                {
                    Socket quiet = new Socket(AddressFamily.InterNetwork, SocketType.Stream, ProtocolType.Tcp);
                    quiet.Connect(IPAddress.Loopback, server.listeningPort);
                    silent.Add(quiet);
                }
                StringAssert.EndsWith("\n\nhello", Curl("--max-time", "20", Url("/")));
                foreach (Socket quiet in silent)
                    Assert.IsFalse(quiet.Poll(0, SelectMode.SelectRead), "a silent socket was answered or closed");
            }
            finally
            {
                foreach (Socket quiet in silent)
                    quiet.Close();
            }
        }

        // Clients that announce a body and send none wait in the same room as
        // silent ones: an honest request is answered meanwhile, and a body
        // that comes later is still read whole.
        [Test]
        public void BodiesThatDoNotComeHoldUpNoOne()
        {
            server.readTimeoutMilliseconds = 60000;
            server.firstByteTimeoutMilliseconds = 60000;
            List<Socket> waiting = new List<Socket>();
            try
            {
                byte[] head = Encoding.ASCII.GetBytes("POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n");
                for (int i = 0; i < 3; ++i)
                {
                    Socket poster = new Socket(AddressFamily.InterNetwork, SocketType.Stream, ProtocolType.Tcp);
                    poster.Connect(IPAddress.Loopback, server.listeningPort);
                    poster.Send(head);
                    waiting.Add(poster);
                }
                StringAssert.EndsWith("\n\nhello", Curl("--max-time", "20", Url("/")));
                foreach (Socket poster in waiting)
                    Assert.IsFalse(poster.Poll(0, SelectMode.SelectRead), "a waiting body was answered or closed");
                // Frames go on while the late body is answered (handlers run on the main thread).
                MemoryStream got = new MemoryStream();
                Thread late = new Thread(() => {
                    waiting[1].Send(Encoding.ASCII.GetBytes(new string('b', 100)));
                    byte[] block = new byte[4096];
                    int n;
                    while ((n = waiting[1].Receive(block)) > 0)
                        got.Write(block, 0, n);
                });
                late.Start();
                WsPeer.FramesUntil(() => !late.IsAlive, 0.0);
                StringAssert.EndsWith("\r\n\r\ngot 100:" + new string('b', 100), Encoding.ASCII.GetString(got.ToArray()));
            }
            finally
            {
                foreach (Socket poster in waiting)
                    poster.Close();
            }
        }

        // A client that asks for a large answer and never reads it holds up
        // no one; its connection is closed once the answer's deadline passes.
        [TestCase(60000, false)]
        [TestCase(300, true)]
        public void AClientThatDoesNotReadItsAnswerHoldsUpNoOne(int timeout, bool closedAtTheDeadline)
        {
            server.readTimeoutMilliseconds = timeout;
            using (Socket reader = new Socket(AddressFamily.InterNetwork, SocketType.Stream, ProtocolType.Tcp))
            {
                reader.ReceiveBufferSize = 4096;
                reader.Connect(IPAddress.Loopback, server.listeningPort);
                reader.Send(Encoding.ASCII.GetBytes("GET /big HTTP/1.1\r\nHost: x\r\n\r\n"));
                WsPeer.FramesUntil(() => server.AnsweringCount == 1, 0.0);
                if (closedAtTheDeadline)
                {
                    WsPeer.FramesUntil(() => server.AnsweringCount == 0, 0.0);
                }
                else
                {
                    StringAssert.EndsWith("\n\nhello", Curl("--max-time", "20", Url("/")));
                    Assert.AreEqual(1, server.AnsweringCount, "the big answer is still on its way");
                }
            }
        }

        [Test]
        public void AnAnswerThatCannotBeWrittenIs500AndTheServerGoesOn()
        {
            using (LogRecorder log = new LogRecorder())
            {
                StringAssert.StartsWith("HTTP/1.1 500 Internal Server Error\n", Curl("--max-time", "20", Url("/headless")));
                StringAssert.Contains("an answer could not be written", log.Text);
            }
            StringAssert.EndsWith("\n\nhello", Curl("--max-time", "20", Url("/")));
        }

        // One that sends nothing by the first-byte deadline is closed
        // unanswered, long before the request deadline.
        [Test]
        public void ASilentConnectionIsClosedAtTheFirstByteDeadline()
        {
            server.readTimeoutMilliseconds = 60000;
            server.firstByteTimeoutMilliseconds = 50;
            using (Socket quiet = new Socket(AddressFamily.InterNetwork, SocketType.Stream, ProtocolType.Tcp))
            {
                quiet.Connect(IPAddress.Loopback, server.listeningPort);
                quiet.ReceiveTimeout = 30000;
                byte[] answer = new byte[64];
                Assert.AreEqual(0, quiet.Receive(answer), "closed with no answer");
            }
            StringAssert.EndsWith("\n\nhello", Curl(Url("/")));
        }

        [Test]
        public void EachAnswerIsLoggedOnOneLine()
        {
            server.logRequests = true;
            using (LogRecorder log = new LogRecorder())
            {
                StringAssert.EndsWith("\n\nhello", Curl(Url("/")));
                WsPeer.FramesUntil(() => log.Text.Contains(" 200 GET / (5)"), 0.0);
                StringAssert.IsMatch(@"Log: \d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d\d 200 GET / \(5\)", log.Text);
            }
        }

        [Test]
        public void AWholeTwoMebibyteBodyIsRefused()
        {
            string file = Path.Combine(PeerPaths.Scratch, "two-mebibytes");
            Directory.CreateDirectory(PeerPaths.Scratch);
            File.WriteAllBytes(file, new byte[2 * 1024 * 1024]);
            string output = Curl("--data-binary", "@" + file, Url("/"));
            StringAssert.StartsWith("HTTP/1.1 413 Payload Too Large\n", output);
            StringAssert.EndsWith("\n\nhello", Curl(Url("/")));
        }

        [Test]
        public void StopFreesThePortAndABusyPortIsLogged()
        {
            int port = server.listeningPort;
            server.Stop();
            TcpListener again = new TcpListener(IPAddress.Loopback, port);
            again.Start();   // the port is free once Stop returns
            try
            {
                using (LogRecorder log = new LogRecorder())
                {
                    HttpServer second = TestEngine.AddScript<HttpServer>("second server");
                    second.port = port;
                    WsPeer.FramesUntil(() => log.Text.Contains("cannot listen on port " + port), 0.0);
                    Assert.AreEqual(0, second.listeningPort);
                    QortaEngine.Object.DestroyImmediateDefault(second.gameObject);
                }
            }
            finally
            {
                again.Stop();
            }
        }

        [Test]
        public void CurlReadsTheServerWhileSocketIOChatsAcrossAReconnect()
        {
            SocketIOConnection chat = TestEngine.AddScript<SocketIOConnection>("chat client");
            chat.url = WsPeer.Url("io", "");
            chat.autoReconnect = true;
            List<string> events = new List<string>();
            List<string> heard = new List<string>();
            foreach (string name in new[] { SocketIOConnection.kConnect, SocketIOConnection.kDisconnect,
                                            SocketIOConnection.kReconnecting, SocketIOConnection.kReconnect })
            {
                string seen = name;
                chat.On(name, (c, m) => events.Add(seen));
            }
            chat.On("chat", (c, m) => heard.Add(m.name + " " + m.args[0]));
            try
            {
                WsPeer.FramesUntil(() => events.Contains(SocketIOConnection.kConnect), 0.0);
                chat.Emit("chat", new object[] { "one" });
                StringAssert.EndsWith("\n\nhello", Curl(Url("/")));
                WsPeer.FramesUntil(() => heard.Count == 1, 0.0);

                chat.Emit("kick", new object[0]);
                WsPeer.FramesUntil(() => events.Contains(SocketIOConnection.kReconnect), 0.0);
                StringAssert.StartsWith("HTTP/1.1 500 Internal Server Error\n", Curl(Url("/throw")));
                chat.Emit("chat", new object[] { "two" });
                WsPeer.FramesUntil(() => heard.Count == 2, 0.0);
                TestEngine.Frames(3, 0.0);
                CollectionAssert.AreEqual(new[] { "chat one", "chat two" }, heard);
                CollectionAssert.AreEqual(new[] { SocketIOConnection.kConnect, SocketIOConnection.kDisconnect,
                    SocketIOConnection.kReconnecting, SocketIOConnection.kReconnect }, events);
            }
            finally
            {
                if (chat.websocket != null)
                    chat.websocket.Close(1000, "");
                QortaEngine.Object.DestroyImmediateDefault(chat.gameObject);
            }
        }

        [Test]
        public void ListensOnTheLoopbackOnlyByDefault()
        {
            Assert.IsFalse(server.listenOnAllAddresses);
            GameObject fresh = new GameObject("fresh", typeof(HttpServer));
            int port = fresh.GetComponent<HttpServer>().port;
            QortaEngine.Object.DestroyImmediateDefault(fresh);   // before it starts on 8080
            Assert.AreEqual(8080, port);
        }
    }
}
