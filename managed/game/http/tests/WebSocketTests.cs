// The WebSocket client against npm `ws` (raw frames where `ws` will not send
// them): framing, fragments, control frames, the close handshake, the message
// limit and failed handshakes.
using System;
using System.Collections.Generic;
using System.Linq;
using System.Net;
using System.Net.Sockets;
using System.Text;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace HTTP.Tests
{
    public class WebSocketTests
    {
        class Opened
        {
            public WebSocket socket = new WebSocket();
            public List<string> texts = new List<string>();
            public List<byte[]> blocks = new List<byte[]>();
            public int connects;
            public int closes;
        }

        static Opened Open(string path, bool handlers = true)
        {
            Opened opened = new Opened();
            opened.socket.OnConnect += () => opened.connects++;
            opened.socket.OnClose += () => opened.closes++;
            if (handlers)
            {
                opened.socket.OnTextMessage += t => opened.texts.Add(t);
                opened.socket.OnBinaryMessage += b => opened.blocks.Add(b);
            }
            opened.socket.Connect(WsPeer.Url("ws", path), null);
            WsPeer.FramesUntil(() => opened.socket.connectDone);
            return opened;
        }

        [SetUp]
        public void ForgetThePeersLog() { WsPeer.Forget(); }

        // The peer heard the client's close, or lost it (1006: the line
        // ended before the close frame was read); the first of the two counts.
        static void PeerHeardClose(string expected)
        {
            Func<string, bool> close = l => l == expected || l.StartsWith("close 1006", StringComparison.Ordinal);
            List<string> seen = WsPeer.SeenOnce(close);
            Assert.AreEqual(expected, seen.First(close), string.Join("\n", seen.ToArray()));
        }

        [Test]
        public void MessagesBothWaysThroughARealParser()
        {
            Opened echo = Open("/echo");
            Assert.IsTrue(echo.socket.isConnected);
            Assert.AreEqual(1, echo.connects);
            Assert.IsNull(echo.socket.error);
            string big = new string('z', 70000);
            echo.socket.Send("hello");
            echo.socket.Send(new byte[] { 1, 2, 3 });
            echo.socket.Send(big);
            WsPeer.FramesUntil(() => echo.texts.Count == 2 && echo.blocks.Count == 1);
            Assert.AreEqual("hello", echo.texts[0]);
            Assert.AreEqual(big, echo.texts[1]);
            CollectionAssert.AreEqual(new byte[] { 1, 2, 3 }, echo.blocks[0]);
            List<string> seen = WsPeer.Seen("binary 010203");
            CollectionAssert.Contains(seen, "upgrade /echo protocol=chat, superchat");

            echo.socket.Close(1000, "done");
            WsPeer.Seen("close 1000 done");
            WsPeer.FramesUntil(() => echo.closes == 1);
            Assert.IsFalse(echo.socket.isConnected);
        }

        [Test]
        public void ServerFramesAreDecoded()
        {
            Opened shortText = Open("/short");
            WsPeer.FramesUntil(() => shortText.texts.Count > 0);
            CollectionAssert.AreEqual(new[] { "abc" }, shortText.texts);

            Opened fragments = Open("/fragments");
            WsPeer.FramesUntil(() => fragments.texts.Count > 0);
            TestEngine.Frames(3);
            CollectionAssert.AreEqual(new[] { "one two three" }, fragments.texts);

            Opened binary = Open("/binary");
            WsPeer.FramesUntil(() => binary.blocks.Count > 0);
            CollectionAssert.AreEqual(new byte[] { 0, 1, 2, 255 }, binary.blocks[0]);

            Open("/ping");
            WsPeer.Seen("pong abc");
        }

        [Test]
        public void AServerCloseIsEchoedAndEndsTheSocket()
        {
            Opened bye = Open("/bye");
            WsPeer.FramesUntil(() => bye.closes == 1);
            Assert.AreEqual(1000, bye.socket.closeCode);
            Assert.AreEqual("bye", bye.socket.closeReason);
            WsPeer.Seen("close 1000 bye");

            Opened empty = Open("/emptyclose");
            WsPeer.FramesUntil(() => empty.closes == 1);
            Assert.AreEqual(1005, empty.socket.closeCode);
            Assert.AreEqual("", empty.socket.closeReason);
            // An empty close is answered empty: "no status" never travels.
            WsPeer.Seen("close 1005 ");
            TestEngine.Frames(3);
            Assert.AreEqual(1, empty.closes);
        }

        // A code kept for reports, or a payload too short for one, is
        // answered with an empty close.
        [TestCase("/close1006", 1006)]
        [TestCase("/oneclose", 1005)]
        public void AnUnsendableCloseIsAnsweredEmpty(string path, int code)
        {
            Opened odd = Open(path);
            WsPeer.FramesUntil(() => odd.closes == 1);
            Assert.AreEqual(code, odd.socket.closeCode);
            WsPeer.Seen("close 1005 ");
        }

        [Test]
        public void AServerThatNeverAnswersOurCloseIsDropped()
        {
            Opened deaf = Open("/deaf");
            Assert.IsTrue(deaf.socket.isConnected);
            deaf.socket.closeWaitMilliseconds = 50;
            deaf.socket.Close(1000, "done");
            WsPeer.Seen("deaf closed");
            WsPeer.FramesUntil(() => deaf.closes == 1);
        }

        [Test]
        public void UnknownOpcodesAndStrayContinuationsAreLoggedAndDropped()
        {
            using (LogRecorder log = new LogRecorder())
            {
                Opened strays = Open("/strays");
                WsPeer.FramesUntil(() => strays.texts.Count > 0);
                CollectionAssert.AreEqual(new[] { "after" }, strays.texts);
                StringAssert.Contains("Error: WebSocket: a frame with an unknown opcode", log.Text);
                StringAssert.Contains("Warning: WebSocket: continuation without a start", log.Text);
                Assert.IsTrue(strays.socket.isConnected);
            }
        }

        [Test]
        public void TextsWaitInOrderForAHandler()
        {
            Opened burst = Open("/burstthenbinary", false);
            List<byte[]> blocks = new List<byte[]>();
            burst.socket.OnBinaryMessage += b => blocks.Add(b);
            // The binary comes last on the wire: once it is in, the texts are too.
            WsPeer.FramesUntil(() => blocks.Count == 1);
            TestEngine.Frames(2);
            List<string> texts = new List<string>();
            burst.socket.OnTextMessage += t => texts.Add(t);
            TestEngine.Frames(1);
            CollectionAssert.AreEqual(new[] { "m0", "m1", "m2", "m3", "m4" }, texts);
        }

        [Test]
        public void AThrowingHandlerIsLoggedAndTheNextMessageStillDelivered()
        {
            using (LogRecorder log = new LogRecorder())
            {
                Opened burst = Open("/burstthenbinary", false);
                List<string> texts = new List<string>();
                burst.socket.OnTextMessage += t => {
                    texts.Add(t);
                    if (t == "m1")
                        throw new InvalidOperationException("handler broke");
                };
                WsPeer.FramesUntil(() => texts.Count == 5);
                CollectionAssert.AreEqual(new[] { "m0", "m1", "m2", "m3", "m4" }, texts);
                StringAssert.Contains("handler broke", log.Text);
            }
        }

        [TestCase("/huge")]
        [TestCase("/hugefragments")]
        public void AMessageOverTheLimitClosesWith1009(string path)
        {
            using (LogRecorder log = new LogRecorder())
            {
                Opened huge = Open(path);
                PeerHeardClose("close 1009 message too big");
                WsPeer.FramesUntil(() => huge.closes == 1);
                Assert.IsEmpty(huge.texts);
                Assert.IsEmpty(huge.blocks);
                Assert.AreEqual(1, log.Lines.Count(l => l.Contains("passes the limit")), log.Text);
            }
        }

        // What still comes after the client gave up on a message is taken
        // and dropped until the server ends the line: the server's write ends
        // well and its close handshake completes.
        [Test]
        public void BytesAfterAMessageOverTheLimitAreTakenUntilTheServerEnds()
        {
            using (LogRecorder log = new LogRecorder())
            {
                Opened flood = Open("/floodafterlimit");
                List<string> seen = WsPeer.SeenOnce(l => l.StartsWith("flood ", StringComparison.Ordinal));
                CollectionAssert.Contains(seen, "flood taken", string.Join("\n", seen.ToArray()));
                PeerHeardClose("close 1009 message too big");
                WsPeer.FramesUntil(() => flood.closes == 1);
                Assert.IsEmpty(flood.blocks);
                Assert.AreEqual(1, log.Lines.Count(l => l.Contains("passes the limit")), log.Text);
            }
        }

        [TestCase("/bigping")]
        [TestCase("/fragmentedping")]
        public void ABadControlFrameClosesWith1002(string path)
        {
            using (LogRecorder log = new LogRecorder())
            {
                Opened bad = Open(path);
                PeerHeardClose("close 1002 protocol error");
                WsPeer.FramesUntil(() => bad.closes == 1);
                StringAssert.Contains("a control frame over 125 bytes", log.Text);
                Assert.IsEmpty(bad.texts);
            }
        }

        [Test]
        public void FailedHandshakes()
        {
            Opened wrongKey = Open("/wrongkey");
            Assert.IsFalse(wrongKey.socket.isConnected);
            Assert.IsNull(wrongKey.socket.error);
            // The line it was handed is closed.
            WsPeer.Seen("wrongkey closed");

            Opened missing = Open("/nosuchscript");
            Assert.IsFalse(missing.socket.isConnected);
            Assert.IsNull(missing.socket.error);

            TcpListener free = new TcpListener(IPAddress.Loopback, 0);
            free.Start();
            int port = ((IPEndPoint)free.LocalEndpoint).Port;
            free.Stop();
            WebSocket refused = new WebSocket();
            refused.Connect("http://127.0.0.1:" + port + "/", null);
            WsPeer.FramesUntil(() => refused.connectDone);
            Assert.IsFalse(refused.isConnected);
            Assert.IsNotNull(refused.error);

            TestEngine.Frames(2);
            Assert.AreEqual(0, wrongKey.connects + missing.connects);
            Assert.AreEqual(0, wrongKey.closes + missing.closes);
        }
    }
}
